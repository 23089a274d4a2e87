// Where a grid's cells are: the shown columns and rows, cell rectangles, the cell under a point.
#include "platform/vcl/vcl_grids.h"
#include "platform/vcl/vcl_grid_area.h"

#include <QScrollBar>
#include <algorithm>
#include <vector>

namespace vcl {

// --- geometry ------------------------------------------------------------------------
int TCustomGrid::col_extent(int col) const {
  // A negative stored width takes no room at all, not even for its line, while a column of width 0
  // still takes its line. With lines of 1, a width of 64 gives 65. The index is not checked here.
  const int w = col_widths_[size_t(col)];
  return w < 0 ? 0 : w + (options_.Contains(goVertLine) ? grid_line_width_ : 0);
}

int TCustomGrid::row_extent(int row) const {
  const int h = row_heights_[size_t(row)];
  return h < 0 ? 0 : h + (options_.Contains(goHorzLine) ? grid_line_width_ : 0);
}

namespace {

// Columns and rows share their geometry: each helper takes one axis as its count, its
// fixed cells, its first scrolled cell, the client extent and the cells' extents.
template <class Extent>
int axis_sum(int from, int to, Extent extent) {
  int sum = 0;
  for (int i = from; i < to; ++i) sum += extent(i);
  return sum;
}

// Where cell i starts on the screen; -1 when it is scrolled away or beyond the client.
template <class Extent>
int axis_start(int i, int count, int fixed, int first, int limit, Extent extent) {
  // Fixed cells are laid out from 0 whatever the scroll position, and their start is returned
  // without the limit test. Later cells follow the fixed ones, counted from first, so a cell
  // between fixed and first has no place on the screen.
  if (i < 0 || i >= count) return -1;
  if (i < fixed) return axis_sum(0, i, extent);
  if (i < first) return -1;
  int pos = axis_sum(0, fixed, extent);
  for (int c = first; c < i; ++c) {
    pos += extent(c);
    // Giving up at the limit keeps the walk to the shown cells, however many the axis has.
    if (pos >= limit) return -1;
  }
  return pos < limit ? pos : -1;
}

// The first scrolled cell that still shows the last cell whole.
template <class Extent>
int axis_last_first(int count, int fixed, int avail, Extent extent) {
  // Walks back from the last cell while one more still fits. With 10 cells of 30, one fixed and
  // avail 100, used goes 30, 60, 90 and the result is 7. The last cell is measured before any
  // test, so count must be at least 1, and a last cell larger than avail is still returned.
  int first = count - 1, used = extent(first);
  while (first > fixed && used + extent(first - 1) <= avail) used += extent(--first);
  return std::max(fixed, first);
}

// How many cells from first fit whole between start and limit.
template <class Extent>
int axis_visible(int count, int first, int start, int limit, Extent extent) {
  // A cell cut off by the limit does not count: from start 20 with cells of 30 and limit 100, the
  // ends are 50, 80 and 110, so the result is 2. A cell of extent 0 fits wherever start is within
  // the limit and is counted too.
  int i = first;
  while (i < count && start + extent(i) <= limit) start += extent(i++);
  return i - first;
}

}  // namespace

int TCustomGrid::fixed_width() const { return axis_sum(0, fixed_cols_, [this](int c) { return col_extent(c); }); }

int TCustomGrid::fixed_height() const { return axis_sum(0, fixed_rows_, [this](int r) { return row_extent(r); }); }

namespace {

// The shown cells of one axis from the start of the client area up to its limit: the
// fixed ones, then from the first scrolled one on.
template <class Size>
std::vector<TGridSpan> axis_spans(int count, int fixed, int first, int limit, int line, Size size_of) {
  std::vector<TGridSpan> out;
  int pos = 0;
  for (int i = 0; i < count && pos < limit; ++i) {
    // Jumps over the cells scrolled away: with one fixed cell and first at 4, the order is 0, 4, 5
    // and on. first must not be less than fixed, or the walk would return to the fixed cells
    // again. It may reach count, which the next test catches before size_of is called.
    if (i == fixed) i = first;
    if (i >= count) break;
    const int s = size_of(i);
    // A hidden cell adds neither a span nor a line. For the others only the start is held below
    // the limit, so the last span may reach past it.
    if (s < 0) continue;
    out.push_back({i, pos, s});
    pos += s + line;
  }
  return out;
}

}  // namespace

// Passes ColWidths and not col_extent, because axis_spans wants the bare size and adds the line
// itself. Using col_extent would count the line twice and turn hidden columns into spans of size
// 0.
std::vector<TGridSpan> TCustomGrid::shown_col_spans() const {
  const int line = options_.Contains(goVertLine) ? grid_line_width_ : 0;
  return axis_spans(ColCount(), fixed_cols_, top_left_.X, ClientWidth(), line, [this](int c) { return ColWidths(c); });
}

std::vector<TGridSpan> TCustomGrid::shown_row_spans() const {
  const int line = options_.Contains(goHorzLine) ? grid_line_width_ : 0;
  return axis_spans(RowCount(), fixed_rows_, top_left_.Y, ClientHeight(), line, [this](int r) { return RowHeights(r); });
}

int TCustomGrid::col_left(int col) const {
  return axis_start(col, ColCount(), fixed_cols_, top_left_.X, ClientWidth(), [this](int c) { return col_extent(c); });
}

int TCustomGrid::row_top(int row) const {
  return axis_start(row, RowCount(), fixed_rows_, top_left_.Y, ClientHeight(), [this](int r) { return row_extent(r); });
}

int TCustomGrid::max_left_col() const {
  return axis_last_first(ColCount(), fixed_cols_, ClientWidth() - fixed_width(), [this](int c) { return col_extent(c); });
}

int TCustomGrid::max_top_row() const {
  return axis_last_first(RowCount(), fixed_rows_, ClientHeight() - fixed_height(), [this](int r) { return row_extent(r); });
}

int TCustomGrid::VisibleRowCount() const {
  return axis_visible(RowCount(), top_left_.Y, fixed_height(), ClientHeight(), [this](int r) { return row_extent(r); });
}

int TCustomGrid::VisibleColCount() const {
  return axis_visible(ColCount(), top_left_.X, fixed_width(), ClientWidth(), [this](int c) { return col_extent(c); });
}

// Uses the grid's own show_vbar_ flag and the bar's size hint, so the result does not depend on
// whether Qt has laid the bar out yet. A width of 200 with a frame of 1 and a bar of 16 leaves
// 182.
int TCustomGrid::ClientWidth() const {
  const int frame = area_->frameWidth();
  const int bar = show_vbar_ ? area_->verticalScrollBar()->sizeHint().width() : 0;
  return std::max(0, Width() - 2 * frame - bar);
}

int TCustomGrid::ClientHeight() const {
  const int frame = area_->frameWidth();
  const int bar = show_hbar_ ? area_->horizontalScrollBar()->sizeHint().height() : 0;
  return std::max(0, Height() - 2 * frame - bar);
}

TRect TCustomGrid::CellRect(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
  if (IsColHidden(col) || IsRowHidden(row)) return {};
  const int x = col_left(col), y = row_top(row);
  if (x < 0 || y < 0) return {};
  // The rectangle leaves out the grid line, and it can run past the client edge when the cell is
  // partly shown.
  return Rect(x, y, x + ColWidths(col), y + RowHeights(row));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  // The reverse of axis_start, with the same jump from the fixed cells to first. With one fixed
  // cell of 20, first at 5 and cells of 30, position 55 passes 20 and 50 and lands in cell 6. A
  // cell's line counts as part of the cell.
  auto find = [](int pos, int count, int fixed, int first, int limit, auto extent) {
    if (pos < 0 || pos >= limit) return -1;
    int start = 0;
    for (int i = 0; i < count; ++i) {
      if (i == fixed) {
        if (first >= count) return -1;
        i = first;
      }
      const int e = extent(i);
      if (e > 0 && pos < start + e) return i;
      start += e;
      if (start >= limit) return -1;
    }
    return -1;
  };
  const int col = find(x, ColCount(), fixed_cols_, top_left_.X, ClientWidth(), [this](int c) { return col_extent(c); });
  const int row = find(y, RowCount(), fixed_rows_, top_left_.Y, ClientHeight(), [this](int r) { return row_extent(r); });
  // A miss on one axis discards the other too, so a caller that needs just a row or a column must
  // still pass a point that hits a cell on both.
  if (col < 0 || row < 0) return {-1, -1};
  return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  const TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

// Tests index itself first, then moves by step. An index outside from..to gives -1 at once, which
// lets callers pass one past either end.
int TCustomGrid::shown_col(int index, int step, int from, int to) const {
  for (int c = index; c >= from && c <= to; c += step)
    if (!IsColHidden(c)) return c;
  return -1;
}

int TCustomGrid::shown_row(int index, int step, int from, int to) const {
  for (int r = index; r >= from && r <= to; r += step)
    if (!IsRowHidden(r)) return r;
  return -1;
}

// Looks right first, then left. The result is -1 when each scrollable column is hidden or col lies
// outside their range.
int TCustomGrid::nearest_shown_col(int col) const {
  const int c = shown_col(col, 1, fixed_cols_, ColCount() - 1);
  return c >= 0 ? c : shown_col(col, -1, fixed_cols_, ColCount() - 1);
}

int TCustomGrid::nearest_shown_row(int row) const {
  const int r = shown_row(row, 1, fixed_rows_, RowCount() - 1);
  return r >= 0 ? r : shown_row(row, -1, fixed_rows_, RowCount() - 1);
}

bool TCustomGrid::cell_selectable(int col, int row) const {
  if (col < fixed_cols_ || row < fixed_rows_ || col >= ColCount() || row >= RowCount()) return false;
  if (IsRowHidden(row)) return false;
  // A hidden column is accepted under goRowSelect because KeyDown then puts the current cell in
  // the first scrollable column, which may itself be hidden.
  return options_.Contains(goRowSelect) || !IsColHidden(col);
}

}  // namespace vcl
