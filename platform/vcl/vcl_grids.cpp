#include "platform/vcl/vcl_grids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_forms.h"

namespace vcl {

// The Qt side of a grid: the viewport is painted by the grid, the frame around it by
// PaintBorder; keys, the wheel and scrolling are the grid's (whole cells), and mouse
// events end at the viewport instead of travelling up to the area a second time.
class Grid_Scroll_Area : public QAbstractScrollArea {
public:
  TCustomGrid* grid = nullptr;  // not owned; cleared when the grid goes
  void set_frame_width(int width) {
    setFrameStyle(width > 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(width);
  }

protected:
  bool viewportEvent(QEvent* e) override {
    if (e->type() == QEvent::Paint && grid) {
      QPainter painter(viewport());
      grid->qt_paint_viewport(painter, static_cast<QPaintEvent*>(e)->rect());
      return true;
    }
    // The control's size is the area's, not the viewport's: the grid works the client
    // size out itself.
    if (e->type() == QEvent::Resize) return false;
    return QAbstractScrollArea::viewportEvent(e);
  }
  bool event(QEvent* e) override {
    // The area's own paint event never reaches paintEvent (the scroll area hands it to
    // the frame's painting directly): the frame is the grid's.
    if (e->type() == QEvent::Paint && grid) {
      paintEvent(static_cast<QPaintEvent*>(e));
      return true;
    }
    const bool done = QAbstractScrollArea::event(e);
    if (e->type() == QEvent::Resize && grid) grid->qt_resized(width(), height());
    return done;
  }
  void paintEvent(QPaintEvent*) override {
    if (!grid) return;
    QPainter painter(this);
    grid->qt_paint_frame(painter);
  }
  void scrollContentsBy(int, int) override {}
  void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
};

namespace {

using Grid_Widget = Bridge<Grid_Scroll_Area>;

bool is_typed_character(char key) {
  const auto c = static_cast<unsigned char>(key);
  return c == 8 || c >= 32;
}

// Where a cell index lands after the column or row at from moved to to.
void move_adjust(int& index, int from, int to) {
  if (index == from) {
    index = to;
    return;
  }
  const int lo = std::min(from, to), hi = std::max(from, to);
  if (index < lo || index > hi) return;
  index += from > to ? 1 : -1;
}

template <class T>
void move_element(std::vector<T>& v, int from, int to) {
  T moved = v[size_t(from)];
  v.erase(v.begin() + from);
  v.insert(v.begin() + to, moved);
}

}  // namespace

// --- TInplaceEdit ----------------------------------------------------------------------
TInplaceEdit::TInplaceEdit(TComponent* owner) : TEdit(owner) {
  qt_edit()->setFrame(false);
  AutoSelect = false;
  SetTabStop(false);
  CellEditor = true;
  Hide();
}

void TInplaceEdit::Move(const TRect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) {
    Hide();
    return;
  }
  SetBounds(r.left, r.top, r.Width(), r.Height());
  Show();
  widget()->raise();
  if (grid_ && grid_->Focused()) SetFocus();
}

void TInplaceEdit::UpdateContents() {
  if (!grid_) return;
  SetMaxLength(grid_->GetEditLimit());
  SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
}

void TInplaceEdit::Deselect() { qt_edit()->deselect(); }

void TInplaceEdit::send_to_grid(uint16_t& key, TShiftState shift) {
  grid_->KeyDown(key, shift);
  key = 0;
}

void TInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (!grid_) return TEdit::KeyDown(key, shift);
  const bool forward_movement = grid_->Options().Contains(goAlwaysShowEditor);
  const bool ctrl = shift & ssCtrl;
  const QLineEdit* e = qt_edit();
  const int len = int(e->text().size());
  const int sel_start = e->hasSelectedText() ? int(e->selectionStart()) : int(e->cursorPosition());
  const int sel_end = e->hasSelectedText() ? sel_start + int(e->selectedText().size()) : sel_start;
  const bool left_side = sel_start == 0 && (sel_end == 0 || sel_end == len);
  const bool right_side = (sel_start == 0 || sel_end == sel_start) && sel_end == len;
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_ESCAPE:
      send_to_grid(key, shift);
      break;
    case VK_TAB:
      if (grid_->Options().Contains(goTabs) && !(shift & ssAlt)) send_to_grid(key, shift);
      break;
    case VK_LEFT: case VK_HOME:
      if (forward_movement && (ctrl || left_side)) send_to_grid(key, shift);
      break;
    case VK_RIGHT: case VK_END:
      if (forward_movement && (ctrl || right_side)) send_to_grid(key, shift);
      break;
    case VK_DELETE:
      if (ctrl) send_to_grid(key, shift);
      else if (!grid_->CanEditModify()) key = 0;
      break;
    default: break;
  }
  if (key == 0) return;
  // The grid's OnKeyDown sees the editor's keys too.
  if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, key, shift);
  if (key != 0) TEdit::KeyDown(key, shift);
}

void TInplaceEdit::KeyPress(char& key) {
  if (grid_) {
    grid_->editor_forwarding_ = true;
    grid_->KeyPress(key);
    grid_->editor_forwarding_ = false;
  }
  switch (key) {
    case '\t': case 27: case '\r': key = 0; break;
    default:
      if (grid_ && is_typed_character(key) && (!grid_->CanEditModify() || !grid_->CanEditAcceptKey(key))) key = 0;
      break;
  }
  if (key != 0) TEdit::KeyPress(key);
}

void TInplaceEdit::DoEnter() {
  if (grid_) grid_->editor_focus_came();
  TEdit::DoEnter();
}

void TInplaceEdit::DoExit() {
  TEdit::DoExit();
  if (grid_) grid_->editor_focus_left();
}

// --- TCustomGrid: construction and sizes ------------------------------------------------
TCustomGrid::TCustomGrid(TComponent* owner) : TWinControl(owner, new Grid_Widget(nullptr)) {
  auto* bridge = static_cast<Grid_Widget*>(widget_);
  bridge->control = this;
  area_ = bridge;
  area_->grid = this;
  area_->setFocusPolicy(Qt::StrongFocus);
  area_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  area_->viewport()->setAutoFillBackground(false);
  area_->viewport()->setMouseTracking(true);
  area_->set_frame_width(1);
  QObject::connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, area_,
                   [this](int v) { qt_scrolled(true, v); });
  QObject::connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, area_,
                   [this](int v) { qt_scrolled(false, v); });
  resize_arrays(5, 5);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
  update_scroll_bars();
}

TCustomGrid::~TCustomGrid() {
  destroying_ = true;
  stop_scroll_timer();
  if (area_) area_->grid = nullptr;
  if (inplace_edit_) inplace_edit_->SetGrid(nullptr);
}

void TCustomGrid::resize_arrays(int cols, int rows) {
  col_widths_.resize(size_t(cols), default_col_width_);
  tab_stops_.resize(size_t(cols), true);
  row_heights_.resize(size_t(rows), default_row_height_);
}

void TCustomGrid::SetColCount(int count) {
  count = std::max(1, count);
  if (count == ColCount()) return;
  const int old_cols = ColCount(), old_rows = RowCount();
  resize_arrays(count, RowCount());
  if (fixed_cols_ >= count) fixed_cols_ = count - 1;
  anchor_.X = std::min(anchor_.X, count - 1);
  top_left_.X = std::clamp(top_left_.X, fixed_cols_, std::max(fixed_cols_, count - 1));
  if (current_.X >= count && !move_current(count - 1, current_.Y, true, true)) set_current_unasked(count - 1, current_.Y);
  if (current_.X < fixed_cols_) set_current_unasked(fixed_cols_, current_.Y);
  update_scroll_bars();
  InvalidateGrid();
  SizeChanged(old_cols, old_rows);
}

void TCustomGrid::SetRowCount(int count) {
  count = std::max(1, count);
  if (count == RowCount()) return;
  const int old_cols = ColCount(), old_rows = RowCount();
  resize_arrays(ColCount(), count);
  if (fixed_rows_ >= count) fixed_rows_ = count - 1;
  anchor_.Y = std::min(anchor_.Y, count - 1);
  top_left_.Y = std::clamp(top_left_.Y, fixed_rows_, std::max(fixed_rows_, count - 1));
  if (current_.Y >= count && !move_current(current_.X, count - 1, true, true)) set_current_unasked(current_.X, count - 1);
  if (current_.Y < fixed_rows_) set_current_unasked(current_.X, fixed_rows_);
  update_scroll_bars();
  InvalidateGrid();
  SizeChanged(old_cols, old_rows);
}

void TCustomGrid::SetFixedCols(int count) {
  count = std::clamp(count, 0, ColCount() - 1);
  if (count == fixed_cols_) return;
  fixed_cols_ = count;
  // As the VCL does: the view and the current cell start again after the fixed cells.
  top_left_ = {fixed_cols_, fixed_rows_};
  set_current_unasked(fixed_cols_, fixed_rows_);
  anchor_ = current_;
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int count) {
  count = std::clamp(count, 0, RowCount() - 1);
  if (count == fixed_rows_) return;
  fixed_rows_ = count;
  top_left_ = {fixed_cols_, fixed_rows_};
  set_current_unasked(fixed_cols_, fixed_rows_);
  anchor_ = current_;
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int width) {
  default_col_width_ = width;
  std::fill(col_widths_.begin(), col_widths_.end(), width);
  ColWidthsChanged();
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int height) {
  default_row_height_ = height;
  std::fill(row_heights_.begin(), row_heights_.end(), height);
  RowHeightsChanged();
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
}

int TCustomGrid::ColWidths(int col) const {
  return col >= 0 && col < ColCount() ? col_widths_[size_t(col)] : 0;
}

void TCustomGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= ColCount() || col_widths_[size_t(col)] == width) return;
  col_widths_[size_t(col)] = width;
  ColWidthsChanged();
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
  if (editor_mode_) update_edit();
}

int TCustomGrid::RowHeights(int row) const {
  return row >= 0 && row < RowCount() ? row_heights_[size_t(row)] : 0;
}

void TCustomGrid::SetRowHeights(int row, int height) {
  if (row < 0 || row >= RowCount() || row_heights_[size_t(row)] == height) return;
  row_heights_[size_t(row)] = height;
  RowHeightsChanged();
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
  if (editor_mode_) update_edit();
}

bool TCustomGrid::TabStops(int col) const { return col >= 0 && col < ColCount() && tab_stops_[size_t(col)]; }

void TCustomGrid::SetTabStops(int col, bool stop) {
  if (col >= 0 && col < ColCount()) tab_stops_[size_t(col)] = stop;
}

void TCustomGrid::SetGridLineWidth(int width) {
  width = std::max(0, width);
  if (width == grid_line_width_) return;
  grid_line_width_ = width;
  update_scroll_bars();
  InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions options) {
  if (options == options_) return;
  const bool line_change = options.Contains(goVertLine) != options_.Contains(goVertLine) ||
                           options.Contains(goHorzLine) != options_.Contains(goHorzLine);
  options_ = options;
  WantTabs = options_.Contains(goTabs);
  area_->verticalScrollBar()->setTracking(options_.Contains(goThumbTracking));
  area_->horizontalScrollBar()->setTracking(options_.Contains(goThumbTracking));
  if (options_.Contains(goRowSelect)) {
    current_.X = fixed_cols_;
    anchor_ = {ColCount() - 1, current_.Y};
  }
  if (!options_.Contains(goEditing) || options_.Contains(goRowSelect)) HideEditor();
  else if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
  if (line_change) update_scroll_bars();
  InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor color) {
  fixed_color_ = color;
  InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle style) {
  scroll_bars_ = style;
  update_scroll_bars();
}

void TCustomGrid::SetBorderStyle(TBorderStyle style) {
  border_style_ = style == TBorderStyle::bsNone ? TBorderStyle::bsNone : TBorderStyle::bsSingle;
  area_->set_frame_width((border_style_ == TBorderStyle::bsSingle ? 1 : 0) + BorderWidth());
  update_scroll_bars();
  area_->update();
}

void TCustomGrid::SetBorderWidth(int width) {
  TWinControl::SetBorderWidth(width);
  SetBorderStyle(border_style_);
}

// --- geometry ------------------------------------------------------------------------
int TCustomGrid::col_extent(int col) const {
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
  if (i < 0 || i >= count) return -1;
  if (i < fixed) return axis_sum(0, i, extent);
  if (i < first) return -1;
  int pos = axis_sum(0, fixed, extent);
  for (int c = first; c < i; ++c) {
    pos += extent(c);
    if (pos >= limit) return -1;
  }
  return pos < limit ? pos : -1;
}

// The first scrolled cell that still shows the last cell whole.
template <class Extent>
int axis_last_first(int count, int fixed, int avail, Extent extent) {
  int first = count - 1, used = extent(first);
  while (first > fixed && used + extent(first - 1) <= avail) used += extent(--first);
  return std::max(fixed, first);
}

// How many cells from first fit whole between start and limit.
template <class Extent>
int axis_visible(int count, int first, int start, int limit, Extent extent) {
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
    if (i == fixed) i = first;
    if (i >= count) break;
    const int s = size_of(i);
    if (s < 0) continue;
    out.push_back({i, pos, s});
    pos += s + line;
  }
  return out;
}

}  // namespace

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
  return Rect(x, y, x + ColWidths(col), y + RowHeights(row));
}

TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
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
  if (col < 0 || row < 0) return {-1, -1};
  return {col, row};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  const TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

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
  return options_.Contains(goRowSelect) || !IsColHidden(col);
}

// --- the current cell and the view ---------------------------------------------------
TGridRect TCustomGrid::Selection() const {
  TGridRect r{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y), std::max(current_.X, anchor_.X),
              std::max(current_.Y, anchor_.Y)};
  if (options_.Contains(goRowSelect)) {
    r.Left = fixed_cols_;
    r.Right = ColCount() - 1;
  }
  return r;
}

void TCustomGrid::SetSelection(const TGridRect& s) {
  anchor_ = {std::clamp(s.Left, fixed_cols_, ColCount() - 1), std::clamp(s.Top, fixed_rows_, RowCount() - 1)};
  current_ = {std::clamp(s.Right, fixed_cols_, ColCount() - 1), std::clamp(s.Bottom, fixed_rows_, RowCount() - 1)};
  InvalidateGrid();
}

void TCustomGrid::SetCol(int col) {
  if (col != current_.X) FocusCell(col, current_.Y, true);
}

void TCustomGrid::SetRow(int row) {
  if (row != current_.Y) FocusCell(current_.X, row, true);
}

bool TCustomGrid::FocusCell(int col, int row, bool move_anchor) {
  if (!move_current(col, row, move_anchor, true)) return false;
  update_edit();
  return true;
}

void TCustomGrid::SetTopRow(int row) { MoveTopLeft(top_left_.X, row); }
void TCustomGrid::SetLeftCol(int col) { MoveTopLeft(col, top_left_.Y); }
void TCustomGrid::MoveTopLeft(int left_col, int top_row) { apply_top_left(left_col, top_row, true); }

bool TCustomGrid::move_current(int col, int row, bool move_anchor, bool ask) {
  if (options_.Contains(goRowSelect)) col = fixed_cols_;
  if (!cell_selectable(col, row)) return false;
  if (ask && !SelectCell(col, row)) return false;
  const bool moved = set_current_unasked(col, row, false);
  if (move_anchor || !options_.Contains(goRangeSelect)) {
    anchor_ = current_;
    if (options_.Contains(goRowSelect)) anchor_.X = ColCount() - 1;
  }
  ScrollInView(current_.X, current_.Y);
  if (moved) CurrentCellMoved();
  return true;
}

bool TCustomGrid::set_current_unasked(int col, int row, bool notify) {
  if (col == current_.X && row == current_.Y) return false;
  InvalidateCell(current_.X, current_.Y);
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  current_ = {col, row};
  InvalidateGrid();
  if (notify) CurrentCellMoved();
  return true;
}

// A current cell that became hidden moves to the nearest shown one.
void TCustomGrid::leave_hidden_current() {
  if (cell_selectable(current_.X, current_.Y)) return;
  const int col = options_.Contains(goRowSelect) ? fixed_cols_ : nearest_shown_col(current_.X);
  const int row = nearest_shown_row(current_.Y);
  if (col < 0 || row < 0) return;
  if (!move_current(col, row, true, true)) return;
  update_edit();
}

void TCustomGrid::ScrollInView(int col, int row) {
  TGridCoord tl = top_left_;
  if (col >= fixed_cols_ && col < ColCount() && !IsColHidden(col)) {
    if (col < tl.X) {
      tl.X = col;
    } else {
      const int avail = ClientWidth() - fixed_width();
      int used = 0;
      for (int c = tl.X; c <= col; ++c) used += col_extent(c);
      if (used > avail) {
        int left = col;
        used = col_extent(col);
        while (left > fixed_cols_ && used + col_extent(left - 1) <= avail) used += col_extent(--left);
        tl.X = left;
      }
    }
  }
  if (row >= fixed_rows_ && row < RowCount() && !IsRowHidden(row)) {
    if (row < tl.Y) {
      tl.Y = row;
    } else {
      const int avail = ClientHeight() - fixed_height();
      int used = 0;
      for (int r = tl.Y; r <= row; ++r) used += row_extent(r);
      if (used > avail) {
        int top = row;
        used = row_extent(row);
        while (top > fixed_rows_ && used + row_extent(top - 1) <= avail) used += row_extent(--top);
        tl.Y = top;
      }
    }
  }
  apply_top_left(tl.X, tl.Y, true);
}

void TCustomGrid::apply_top_left(int left_col, int top_row, bool notify) {
  left_col = std::clamp(left_col, fixed_cols_, max_left_col());
  top_row = std::clamp(top_row, fixed_rows_, max_top_row());
  if (left_col == top_left_.X && top_row == top_left_.Y) return;
  top_left_ = {left_col, top_row};
  update_scroll_bars();
  InvalidateGrid();
  if (editor_mode_ && inplace_edit_) update_edit();
  if (notify) TopLeftChanged();
}

void TCustomGrid::update_scroll_bars() {
  if (updating_bars_) return;
  updating_bars_ = true;
  const bool allow_v = scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth;
  const bool allow_h = scroll_bars_ == TScrollStyle::ssHorizontal || scroll_bars_ == TScrollStyle::ssBoth;
  // Each bar narrows the room of the other: two rounds settle it.
  show_vbar_ = show_hbar_ = false;
  for (int round = 0; round < 2; ++round) {
    const bool v = allow_v && (max_top_row() > fixed_rows_ || top_left_.Y > fixed_rows_);
    const bool h = allow_h && (max_left_col() > fixed_cols_ || top_left_.X > fixed_cols_);
    show_vbar_ = v;
    show_hbar_ = h;
  }
  area_->setVerticalScrollBarPolicy(show_vbar_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  area_->setHorizontalScrollBarPolicy(show_hbar_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QScrollBar* vbar = area_->verticalScrollBar();
  vbar->setRange(fixed_rows_, max_top_row());
  vbar->setPageStep(std::max(1, VisibleRowCount()));
  vbar->setSingleStep(1);
  vbar->setValue(top_left_.Y);
  QScrollBar* hbar = area_->horizontalScrollBar();
  hbar->setRange(fixed_cols_, max_left_col());
  hbar->setPageStep(std::max(1, VisibleColCount()));
  hbar->setSingleStep(1);
  hbar->setValue(top_left_.X);
  updating_bars_ = false;
}

void TCustomGrid::qt_scrolled(bool vertical, int value) {
  if (updating_bars_) return;
  if (vertical) {
    const int row = nearest_shown_row(value);
    apply_top_left(top_left_.X, row < 0 ? value : row, true);
  } else {
    const int col = nearest_shown_col(value);
    apply_top_left(col < 0 ? value : col, top_left_.Y, true);
  }
}

void TCustomGrid::qt_resized(int width, int height) {
  TWinControl::qt_resized(width, height);
  update_scroll_bars();
  // A larger window may show the last cells with less scrolling.
  apply_top_left(top_left_.X, top_left_.Y, true);
  if (editor_mode_) update_edit();
}

// --- painting ------------------------------------------------------------------------
void TCustomGrid::qt_paint_viewport(QPainter& painter, const QRect&) {
  canvas_.set_painter(&painter);
  canvas_.Font.Assign(*Font());
  canvas_.Brush.Color = EffectiveColor();
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  canvas_.Pen.Assign(TPen());
  Paint();
  canvas_.set_painter(nullptr);
}

void TCustomGrid::qt_paint_frame(QPainter& painter) {
  canvas_.set_painter(&painter);
  canvas_.Brush.Color = EffectiveColor();
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  PaintBorder(&canvas_, Rect(0, 0, area_->width(), area_->height()));
  canvas_.set_painter(nullptr);
}

void TCustomGrid::PaintBorder(TCanvas* canvas, const TRect& r) {
  canvas->Brush.Color = EffectiveColor();
  canvas->FillRect(r);
  if (border_style_ != TBorderStyle::bsSingle) return;
  canvas->Brush.Color = clBtnShadow;
  canvas->FrameRect(r);
}

void TCustomGrid::Paint() {
  const int cw = ClientWidth(), ch = ClientHeight();
  const int vline = options_.Contains(goVertLine) ? grid_line_width_ : 0;
  const int hline = options_.Contains(goHorzLine) ? grid_line_width_ : 0;
  const std::vector<TGridSpan> cols = shown_col_spans(), rows = shown_row_spans();
  const int right = cols.empty() ? 0 : cols.back().start + col_extent(cols.back().index);
  const int bottom = rows.empty() ? 0 : rows.back().start + row_extent(rows.back().index);

  // Grid lines first: a cell that paints over its own line has the last word.
  for (const TGridSpan& r : rows) {
    for (const TGridSpan& c : cols) {
      const bool fixed = c.index < fixed_cols_ || r.index < fixed_rows_;
      const bool draw_v = options_.Contains(fixed ? goFixedVertLine : goVertLine) || !fixed;
      const bool draw_h = options_.Contains(fixed ? goFixedHorzLine : goHorzLine) || !fixed;
      const TColor line = fixed ? clBlack : clSilver;
      if (vline > 0) {
        canvas_.Brush.Color = draw_v ? line : EffectiveColor();
        canvas_.FillRect(Rect(c.start + c.size, r.start, c.start + c.size + vline, r.start + r.size + hline));
      }
      if (hline > 0) {
        canvas_.Brush.Color = draw_h ? line : EffectiveColor();
        canvas_.FillRect(Rect(c.start, r.start + r.size, c.start + c.size + vline, r.start + r.size + hline));
      }
    }
  }

  const TGridRect sel = Selection();
  const bool focused = Focused();
  for (const TGridSpan& r : rows) {
    for (const TGridSpan& c : cols) {
      const TRect where = Rect(c.start, r.start, c.start + c.size, r.start + r.size);
      TGridDrawState state;
      const bool fixed = c.index < fixed_cols_ || r.index < fixed_rows_;
      if (fixed) {
        state << gdFixed;
      } else {
        if (focused && c.index == current_.X && r.index == current_.Y) state << gdFocused;
        if (c.index >= sel.Left && c.index <= sel.Right && r.index >= sel.Top && r.index <= sel.Bottom) state << gdSelected;
      }
      // The open editor covers its cell.
      if (state.Contains(gdFocused) && editor_mode_ && inplace_edit_ && inplace_edit_->Visible()) continue;
      canvas_.Font.Assign(*Font());
      canvas_.Pen.Assign(TPen());
      canvas_.Brush.Style = TBrushStyle::bsSolid;
      if (DefaultDrawing) {
        if (fixed) {
          canvas_.Brush.Color = fixed_color_;
        } else if (state.Contains(gdSelected) &&
                   (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect))) {
          canvas_.Brush.Color = clHighlight;
          canvas_.Font.Color = clHighlightText;
        } else {
          canvas_.Brush.Color = EffectiveColor();
        }
        canvas_.FillRect(where);
      }
      DrawCell(c.index, r.index, where, state);
      if (!DefaultDrawing) continue;
      if (fixed && options_.Contains(goFixedVertLine) && options_.Contains(goFixedHorzLine)) {
        // The raised look of the fixed cells.
        canvas_.Brush.Color = clBtnHighlight;
        canvas_.FillRect(Rect(where.left, where.top, where.right, where.top + 1));
        canvas_.FillRect(Rect(where.left, where.top, where.left + 1, where.bottom));
        canvas_.Brush.Color = clBtnShadow;
        canvas_.FillRect(Rect(where.left, where.bottom - 1, where.right, where.bottom));
        canvas_.FillRect(Rect(where.right - 1, where.top, where.right, where.bottom));
      }
      if (state.Contains(gdFocused) && !options_.Contains(goRowSelect) &&
          !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor))) {
        canvas_.Pen.Color = clBlack;
        canvas_.Pen.Style = TPenStyle::psDot;
        canvas_.Brush.Style = TBrushStyle::bsClear;
        canvas_.Rectangle(where);
      }
    }
  }

  // What lies beyond the last column and row.
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  canvas_.Brush.Color = EffectiveColor();
  if (right < cw) canvas_.FillRect(Rect(right, 0, cw, ch));
  if (bottom < ch) canvas_.FillRect(Rect(0, bottom, std::min(right, cw), ch));

  // The border being dragged, or where a moved column or row would land.
  canvas_.Brush.Color = clBlack;
  if (grid_state_ == TGridState::gsColSizing) canvas_.FillRect(Rect(sizing_pos_, 0, sizing_pos_ + 1, ch));
  if (grid_state_ == TGridState::gsRowSizing) canvas_.FillRect(Rect(0, sizing_pos_, cw, sizing_pos_ + 1));
  if (grid_state_ == TGridState::gsColMoving) {
    const int x = col_left(move_target_) + (move_target_ > move_index_ ? ColWidths(move_target_) : 0);
    if (x >= 0) canvas_.FillRect(Rect(x - 1, 0, x + 1, ch));
  }
  if (grid_state_ == TGridState::gsRowMoving) {
    const int y = row_top(move_target_) + (move_target_ > move_index_ ? RowHeights(move_target_) : 0);
    if (y >= 0) canvas_.FillRect(Rect(0, y - 1, cw, y + 1));
  }
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

QWidget* TCustomGrid::client_widget() const { return area_->viewport(); }

void TCustomGrid::InvalidateCell(int col, int row) {
  const TRect r = CellRect(col, row);
  if (r.Width() <= 0 && r.Height() <= 0) return;
  area_->viewport()->update(QRect(r.left, r.top, r.Width() + grid_line_width_, r.Height() + grid_line_width_));
}

void TCustomGrid::InvalidateRow(int row) {
  const int y = row_top(row);
  if (y < 0 || IsRowHidden(row)) return;
  area_->viewport()->update(QRect(0, y, ClientWidth(), RowHeights(row) + grid_line_width_));
}

void TCustomGrid::InvalidateCol(int col) {
  const int x = col_left(col);
  if (x < 0 || IsColHidden(col)) return;
  area_->viewport()->update(QRect(x, 0, ColWidths(col) + grid_line_width_, ClientHeight()));
}

// --- the VCL's moments -----------------------------------------------------------------
bool TCustomGrid::SelectCell(int col, int row) {
  bool can_select = true;
  if (OnSelectCell) OnSelectCell(this, col, row, can_select);
  return can_select;
}

void TCustomGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::ColumnMoved(int from_index, int to_index) {
  if (OnColumnMoved) OnColumnMoved(this, from_index, to_index);
}

void TCustomGrid::RowMoved(int from_index, int to_index) {
  if (OnRowMoved) OnRowMoved(this, from_index, to_index);
}

void TCustomGrid::ColWidthsChanged() {}
void TCustomGrid::RowHeightsChanged() {}

bool TCustomGrid::BeginColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::BeginRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndRowDrag(int&, int&, const TPoint&) { return true; }

void TCustomGrid::MoveColumn(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= ColCount() || to >= ColCount()) return;
  move_element(col_widths_, from, to);
  std::vector<bool> stops(tab_stops_.begin(), tab_stops_.end());
  move_element(stops, from, to);
  tab_stops_ = stops;
  move_adjust(current_.X, from, to);
  move_adjust(anchor_.X, from, to);
  if (inplace_col_ >= 0) move_adjust(inplace_col_, from, to);
  InvalidateGrid();
  ColumnMoved(from, to);
  ColWidthsChanged();
  update_scroll_bars();
  if (editor_mode_) update_edit();
}

void TCustomGrid::MoveRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount()) return;
  move_element(row_heights_, from, to);
  move_adjust(current_.Y, from, to);
  move_adjust(anchor_.Y, from, to);
  if (inplace_row_ >= 0) move_adjust(inplace_row_, from, to);
  InvalidateGrid();
  RowMoved(from, to);
  RowHeightsChanged();
  update_scroll_bars();
  if (editor_mode_) update_edit();
}

// --- keys ------------------------------------------------------------------------------
void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == 0) return;
  const bool ctrl = shift & ssCtrl;
  const bool row_select = options_.Contains(goRowSelect);
  const int last_col = ColCount() - 1, last_row = RowCount() - 1;
  const int page_h = std::max(1, VisibleRowCount() - 1);
  const int page_w = std::max(1, VisibleColCount() - 1);
  TGridCoord cur = current_, tl = top_left_;
  // A step looks for the next shown cell that way and stays when there is none; a
  // jump lands on the nearest shown one, looking the given way first.
  auto step_row = [&](int from, int dir) {
    const int r = shown_row(from + dir, dir, fixed_rows_, last_row);
    return r < 0 ? from : r;
  };
  auto step_col = [&](int from, int dir) {
    const int c = shown_col(from + dir, dir, fixed_cols_, last_col);
    return c < 0 ? from : c;
  };
  auto jump_row = [&](int to, int dir) {
    to = std::clamp(to, fixed_rows_, last_row);
    int r = shown_row(to, dir, fixed_rows_, last_row);
    if (r < 0) r = shown_row(to, -dir, fixed_rows_, last_row);
    return r < 0 ? cur.Y : r;
  };
  auto jump_col = [&](int to, int dir) {
    to = std::clamp(to, fixed_cols_, last_col);
    int c = shown_col(to, dir, fixed_cols_, last_col);
    if (c < 0) c = shown_col(to, -dir, fixed_cols_, last_col);
    return c < 0 ? cur.X : c;
  };
  bool move_anchor = !(shift & ssShift);
  if (ctrl) {
    switch (key) {
      case VK_UP: tl.Y = step_row(tl.Y, -1); break;
      case VK_DOWN: tl.Y = step_row(tl.Y, 1); break;
      case VK_LEFT:
        if (!row_select) {
          cur.X = jump_col(cur.X - page_w, -1);
          tl.X -= page_w;
        }
        break;
      case VK_RIGHT:
        if (!row_select) {
          cur.X = jump_col(cur.X + page_w, 1);
          tl.X += page_w;
        }
        break;
      case VK_PRIOR: cur.Y = jump_row(tl.Y, 1); break;
      case VK_NEXT: cur.Y = jump_row(tl.Y + std::max(1, VisibleRowCount()) - 1, -1); break;
      case VK_HOME:
        cur.X = jump_col(fixed_cols_, 1);
        cur.Y = jump_row(fixed_rows_, 1);
        break;
      case VK_END:
        cur.X = jump_col(last_col, -1);
        cur.Y = jump_row(last_row, -1);
        break;
      default: break;
    }
  } else {
    switch (key) {
      case VK_UP: cur.Y = step_row(cur.Y, -1); break;
      case VK_DOWN: cur.Y = step_row(cur.Y, 1); break;
      case VK_LEFT:
        if (row_select) tl.X = step_col(tl.X, -1);
        else cur.X = step_col(cur.X, -1);
        break;
      case VK_RIGHT:
        if (row_select) tl.X = step_col(tl.X, 1);
        else cur.X = step_col(cur.X, 1);
        break;
      case VK_NEXT:
        cur.Y = jump_row(cur.Y + page_h, 1);
        tl.Y += page_h;
        break;
      case VK_PRIOR:
        cur.Y = jump_row(cur.Y - page_h, -1);
        tl.Y -= page_h;
        break;
      case VK_HOME:
        if (row_select) cur.Y = jump_row(fixed_rows_, 1);
        else cur.X = jump_col(fixed_cols_, 1);
        break;
      case VK_END:
        if (row_select) cur.Y = jump_row(last_row, -1);
        else cur.X = jump_col(last_col, -1);
        break;
      case VK_TAB:
        if (!options_.Contains(goTabs) || (shift & ssAlt)) break;
        move_anchor = true;
        // Along the row to the next tab stop, wrapping to the next (previous) shown row.
        for (int guard = ColCount() * RowCount(); guard > 0; --guard) {
          const int dir = (shift & ssShift) ? -1 : 1;
          cur.X += dir;
          if (cur.X < fixed_cols_ || cur.X > last_col) {
            cur.X = dir > 0 ? fixed_cols_ : last_col;
            const int r = shown_row(cur.Y + dir, dir, fixed_rows_, last_row);
            cur.Y = r >= 0 ? r : shown_row(dir > 0 ? fixed_rows_ : last_row, dir, fixed_rows_, last_row);
          }
          if (cur == current_) break;
          if (TabStops(cur.X) && cell_selectable(cur.X, cur.Y)) break;
        }
        break;
      case VK_F2: SetEditorMode(true); return;
      default: break;
    }
  }
  if (row_select) cur.X = fixed_cols_;
  if (cur != current_) {
    // The cell is asked first, so a refusal leaves the view where it was too.
    if (!cell_selectable(cur.X, cur.Y) || !SelectCell(cur.X, cur.Y)) return;
    apply_top_left(tl.X, tl.Y, true);
    move_current(cur.X, cur.Y, move_anchor, false);
    update_edit();
    return;
  }
  apply_top_left(tl.X, tl.Y, true);
}

void TCustomGrid::KeyPress(char& key) {
  // A character typed on the grid itself opens the editor with it.
  if (!editor_forwarding_ && options_.Contains(goEditing) && is_typed_character(key)) {
    ShowEditorChar(key);
    key = 0;
    return;
  }
  TWinControl::KeyPress(key);
  if (key == '\r' && !options_.Contains(goAlwaysShowEditor)) {
    if (editor_mode_) HideEditor();
    else ShowEditor();
    key = 0;
  }
}

// --- mouse -----------------------------------------------------------------------------
TCustomGrid::Sizing_Hit TCustomGrid::sizing_hit(int x, int y) const {
  constexpr int reach = 4;  // pixels either side of a border
  Sizing_Hit hit;
  int best = reach + 1;
  if (options_.Contains(goColSizing) && y >= 0 && y < fixed_height()) {
    for (int c = 0; c < ColCount(); ++c) {
      if (IsColHidden(c)) continue;
      const int left = col_left(c);
      if (left < 0) continue;
      const int border = left + ColWidths(c);
      if (std::abs(x - border) < best) {
        best = std::abs(x - border);
        hit = {TGridState::gsColSizing, c, border - x};
      }
    }
  }
  if (hit.state == TGridState::gsNormal && options_.Contains(goRowSizing) && x >= 0 && x < fixed_width()) {
    for (int r = 0; r < RowCount(); ++r) {
      if (IsRowHidden(r)) continue;
      const int top = row_top(r);
      if (top < 0) continue;
      const int border = top + RowHeights(r);
      if (std::abs(y - border) < best) {
        best = std::abs(y - border);
        hit = {TGridState::gsRowSizing, r, border - y};
      }
    }
  }
  return hit;
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && !(shift & ssDouble)) {
    if (!Focused() && CanFocus() && !(inplace_edit_ && inplace_edit_->Focused())) SetFocus();
    const Sizing_Hit hit = sizing_hit(x, y);
    if (hit.state != TGridState::gsNormal) {
      grid_state_ = hit.state;
      sizing_index_ = hit.index;
      sizing_offset_ = hit.offset;
      sizing_pos_ = (hit.state == TGridState::gsColSizing ? x : y) + hit.offset;
      InvalidateGrid();
    } else {
      const TGridCoord cell = MouseCoord(x, y);
      if (cell.X >= fixed_cols_ && cell.Y >= fixed_rows_) {
        if (options_.Contains(goEditing)) {
          if (cell == current_) {
            ShowEditor();
          } else {
            move_current(cell.X, cell.Y, true, true);
            update_edit();
          }
          Click();
        } else {
          grid_state_ = TGridState::gsSelecting;
          if ((shift & ssShift) && options_.Contains(goRangeSelect)) {
            anchor_ = cell;
            InvalidateGrid();
          } else {
            move_current(cell.X, cell.Y, true, true);
          }
        }
      } else if (options_.Contains(goRowMoving) && cell.X >= 0 && cell.X < fixed_cols_ && cell.Y >= fixed_rows_) {
        int origin = cell.Y, destination = cell.Y;
        moving_mouse_ = {x, y};
        if (BeginRowDrag(origin, destination, {x, y})) {
          start_moving(TGridState::gsRowMoving, origin);
          move_target_ = destination;
        }
      } else if (options_.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fixed_rows_ && cell.X >= fixed_cols_) {
        int origin = cell.X, destination = cell.X;
        moving_mouse_ = {x, y};
        if (BeginColumnDrag(origin, destination, {x, y})) {
          start_moving(TGridState::gsColMoving, origin);
          move_target_ = destination;
        }
      }
    }
  }
  TWinControl::MouseDown(button, shift, x, y);
}

bool TCustomGrid::BeginRowMoving(int row) {
  if (grid_state_ != TGridState::gsNormal && grid_state_ != TGridState::gsSelecting) return false;
  if (row < fixed_rows_ || row >= RowCount() || IsRowHidden(row)) return false;
  start_moving(TGridState::gsRowMoving, row);
  InvalidateGrid();
  return true;
}

void TCustomGrid::start_moving(TGridState state, int index) {
  grid_state_ = state;
  move_index_ = index;
  move_target_ = index;
  if (!scroll_timer_) {
    scroll_timer_ = new QTimer(area_);
    scroll_timer_->setInterval(60);
    QObject::connect(scroll_timer_, &QTimer::timeout, area_, [this] { TimedScroll(); });
  }
  scroll_timer_->start();
}

void TCustomGrid::stop_scroll_timer() {
  if (scroll_timer_) scroll_timer_->stop();
}

bool TCustomGrid::ScrollTimerActive() const { return scroll_timer_ && scroll_timer_->isActive(); }

void TCustomGrid::TimedScroll() {
  const int x = moving_mouse_.x, y = moving_mouse_.y;
  if (grid_state_ == TGridState::gsRowMoving) {
    int top = -1;
    if (y < fixed_height()) top = shown_row(top_left_.Y - 1, -1, fixed_rows_, RowCount() - 1);
    else if (y >= ClientHeight()) top = shown_row(top_left_.Y + 1, 1, fixed_rows_, max_top_row());
    if (top < 0) return;
    MoveTopLeft(top_left_.X, top);
    // The row at the edge the mouse went past is where the moved row would land.
    const int edge = std::clamp(y, fixed_height(), std::max(fixed_height(), ClientHeight() - 1));
    if (const int row = MouseCoord(0, edge).Y; row >= fixed_rows_) move_target_ = row;
    InvalidateGrid();
  } else if (grid_state_ == TGridState::gsColMoving) {
    int left = -1;
    if (x < fixed_width()) left = shown_col(top_left_.X - 1, -1, fixed_cols_, ColCount() - 1);
    else if (x >= ClientWidth()) left = shown_col(top_left_.X + 1, 1, fixed_cols_, max_left_col());
    if (left < 0) return;
    MoveTopLeft(left, top_left_.Y);
    const int edge = std::clamp(x, fixed_width(), std::max(fixed_width(), ClientWidth() - 1));
    if (const int col = MouseCoord(edge, 0).X; col >= fixed_cols_) move_target_ = col;
    InvalidateGrid();
  }
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  moving_mouse_ = {x, y};
  switch (grid_state_) {
    case TGridState::gsSelecting: {
      const TGridCoord cell = MouseCoord(x, y);
      if (cell.X >= fixed_cols_ && cell.Y >= fixed_rows_) {
        if (options_.Contains(goRangeSelect)) {
          if (cell != anchor_) {
            anchor_ = cell;
            InvalidateGrid();
          }
        } else if (cell != current_) {
          move_current(cell.X, cell.Y, true, true);
        }
      }
      break;
    }
    case TGridState::gsColSizing:
    case TGridState::gsRowSizing:
      sizing_pos_ = (grid_state_ == TGridState::gsColSizing ? x : y) + sizing_offset_;
      InvalidateGrid();
      break;
    case TGridState::gsColMoving: {
      const TGridCoord cell = MouseCoord(std::clamp(x, fixed_width(), std::max(fixed_width(), ClientWidth() - 1)), 0);
      if (cell.X >= fixed_cols_ && cell.X != move_target_) {
        move_target_ = cell.X;
        InvalidateGrid();
      }
      break;
    }
    case TGridState::gsRowMoving: {
      const TGridCoord cell = MouseCoord(0, std::clamp(y, fixed_height(), std::max(fixed_height(), ClientHeight() - 1)));
      if (cell.Y >= fixed_rows_ && cell.Y != move_target_) {
        move_target_ = cell.Y;
        InvalidateGrid();
      }
      break;
    }
    case TGridState::gsNormal: {
      const TGridState over = sizing_hit(x, y).state;
      area_->viewport()->setCursor(over == TGridState::gsColSizing   ? Qt::SizeHorCursor
                                   : over == TGridState::gsRowSizing ? Qt::SizeVerCursor
                                                                     : Qt::ArrowCursor);
      break;
    }
  }
  TWinControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const TGridState state = grid_state_;
  switch (state) {
    case TGridState::gsSelecting:
      if (button == TMouseButton::mbLeft) Click();
      break;
    case TGridState::gsColSizing: {
      const int size = sizing_pos_ - col_left(sizing_index_);
      if (col_left(sizing_index_) >= 0 && size > 1) SetColWidths(sizing_index_, size);
      break;
    }
    case TGridState::gsRowSizing: {
      const int size = sizing_pos_ - row_top(sizing_index_);
      if (row_top(sizing_index_) >= 0 && size > 1) SetRowHeights(sizing_index_, size);
      break;
    }
    case TGridState::gsColMoving: {
      int origin = move_index_, destination = move_target_;
      if (EndColumnDrag(origin, destination, {x, y}) && origin != destination) MoveColumn(origin, destination);
      break;
    }
    case TGridState::gsRowMoving: {
      int origin = move_index_, destination = move_target_;
      if (EndRowDrag(origin, destination, {x, y}) && origin != destination) MoveRow(origin, destination);
      break;
    }
    case TGridState::gsNormal: update_edit(); break;
  }
  grid_state_ = TGridState::gsNormal;
  stop_scroll_timer();
  if (state != TGridState::gsNormal && state != TGridState::gsSelecting) InvalidateGrid();
  TWinControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TWinControl::DoMouseWheel(shift, delta, pos)) return true;
  // One row per notch, at least one for a smaller turn.
  const int dir = delta < 0 ? 1 : -1;
  const int steps = std::max(1, std::abs(delta) / 120);
  int row = current_.Y;
  for (int i = 0; i < steps; ++i) {
    const int next = shown_row(row + dir, dir, fixed_rows_, RowCount() - 1);
    if (next < 0) break;
    row = next;
  }
  if (row != current_.Y) FocusCell(current_.X, row, true);
  return true;
}

// --- focus -----------------------------------------------------------------------------
// Moving between the grid and its own editor is no entering or leaving of the grid.
void TCustomGrid::DoEnter() {
  if (returning_from_editor_) {
    returning_from_editor_ = false;
  } else {
    TWinControl::DoEnter();
    update_edit();
  }
  InvalidateGrid();
}

void TCustomGrid::DoExit() {
  InvalidateGrid();
  if (inplace_edit_ && QApplication::focusWidget() == inplace_edit_->widget()) {
    going_to_editor_ = true;
    return;
  }
  TWinControl::DoExit();
  if (inplace_edit_ && inplace_edit_->Visible() && !options_.Contains(goAlwaysShowEditor)) inplace_edit_->Hide();
}

void TCustomGrid::editor_focus_came() {
  if (going_to_editor_) {
    going_to_editor_ = false;
    return;
  }
  TWinControl::DoEnter();
}

void TCustomGrid::editor_focus_left() {
  if (QApplication::focusWidget() == widget()) {
    returning_from_editor_ = true;
    return;
  }
  TWinControl::DoExit();
}

// --- editing ---------------------------------------------------------------------------
bool TCustomGrid::CanEditShow() {
  if (!options_.Contains(goEditing) || options_.Contains(goRowSelect) || !editor_mode_) return false;
  if (options_.Contains(goAlwaysShowEditor)) return true;
  if (Focused() || (inplace_edit_ && inplace_edit_->Focused())) return true;
  const TCustomForm* form = GetParentForm(this);
  return form && form->ActiveControl() == this;
}

bool TCustomGrid::CanEditAcceptKey(char) { return true; }
bool TCustomGrid::CanEditModify() { return true; }

std::string TCustomGrid::GetEditText(int col, int row) {
  std::string value;
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TCustomGrid::SetEditText(int col, int row, const std::string& value) {
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

int TCustomGrid::GetEditLimit() { return 0; }

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGrid::SetEditorMode(bool on) {
  if (!on) return HideEditor();
  ShowEditor();
  if (inplace_edit_) inplace_edit_->Deselect();
}

void TCustomGrid::ShowEditor() {
  editor_mode_ = true;
  update_edit();
  if (!inplace_edit_ || !inplace_edit_->Visible()) editor_mode_ = CanEditShow() && editor_mode_;
}

void TCustomGrid::HideEditor() {
  editor_mode_ = false;
  hide_edit();
}

void TCustomGrid::ShowEditorChar(char ch) {
  ShowEditor();
  if (!inplace_edit_ || !inplace_edit_->Visible()) return;
  // The character arrives as if typed into the editor.
  inplace_edit_->KeyPress(ch);
  if (ch == 0) return;
  if (ch == 8) inplace_edit_->qt_edit()->backspace();
  else inplace_edit_->qt_edit()->insert(to_qstring(std::string_view(&ch, 1)));
}

void TCustomGrid::InvalidateEditor() {
  inplace_col_ = -1;
  inplace_row_ = -1;
  update_edit();
}

void TCustomGrid::update_edit() {
  if (!CanEditShow()) return;
  auto load = [this] {
    inplace_col_ = current_.X;
    inplace_row_ = current_.Y;
    loading_editor_ = true;
    inplace_edit_->UpdateContents();
    loading_editor_ = false;
    inplace_edit_->SelectAll();
  };
  if (!inplace_edit_) {
    inplace_edit_ = CreateEditor();
    inplace_edit_->SetGrid(this);
    inplace_edit_->SetParent(this);
    // Client coordinates are the viewport's.
    inplace_edit_->widget()->setParent(area_->viewport());
    inplace_edit_->widget()->hide();
    TInplaceEdit* edit = inplace_edit_;
    QObject::connect(edit->qt_edit(), &QLineEdit::textChanged, edit->qt_edit(), [this, edit](const QString&) {
      if (edit == inplace_edit_ && !loading_editor_) update_text();
    });
    load();
  } else if (current_.X != inplace_col_ || current_.Y != inplace_row_) {
    hide_edit();
    load();
  }
  if (CanEditShow()) inplace_edit_->Move(CellRect(current_.X, current_.Y));
}

void TCustomGrid::hide_edit() {
  if (!inplace_edit_) return;
  update_text();
  inplace_col_ = -1;
  inplace_row_ = -1;
  const bool had_focus = inplace_edit_->Focused();
  inplace_edit_->Hide();
  if (had_focus && CanFocus()) SetFocus();
  InvalidateGrid();
}

void TCustomGrid::update_text() {
  if (inplace_col_ < 0 || inplace_row_ < 0 || !inplace_edit_) return;
  SetEditText(inplace_col_, inplace_row_, inplace_edit_->Text());
}

// --- TStringGrid -----------------------------------------------------------------------
TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) { cells_.resize(size_t(RowCount())); }

TStringGrid::~TStringGrid() = default;

TStringGrid::Cell* TStringGrid::cell(int col, int row) {
  if (row < 0 || col < 0 || row >= int(cells_.size()) || col >= ColCount()) return nullptr;
  std::vector<Cell>& cells = cells_[size_t(row)];
  if (cells.size() < size_t(ColCount())) cells.resize(size_t(ColCount()));
  return &cells[size_t(col)];
}

const TStringGrid::Cell* TStringGrid::cell(int col, int row) const {
  if (row < 0 || col < 0 || row >= int(cells_.size()) || col >= int(cells_[size_t(row)].size())) return nullptr;
  return &cells_[size_t(row)][size_t(col)];
}

const std::string& TStringGrid::Cells(int col, int row) const {
  static const std::string empty;
  const Cell* c = cell(col, row);
  return c ? c->text : empty;
}

void TStringGrid::SetCells(int col, int row, std::string_view text) {
  if (text.empty() && !std::as_const(*this).cell(col, row)) return;  // a row never written stays without cells
  Cell* c = cell(col, row);
  if (!c || c->text == text) return;
  c->text = text;
  InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
  const Cell* c = cell(col, row);
  return c ? c->object : nullptr;
}

void TStringGrid::SetObjects(int col, int row, TObject* object) {
  if (!object && !std::as_const(*this).cell(col, row)) return;
  if (Cell* c = cell(col, row)) c->object = object;
}

std::vector<std::string> TStringGrid::Cols(int col) const {
  std::vector<std::string> out;
  if (col < 0 || col >= ColCount()) return out;
  for (int r = 0; r < RowCount(); ++r) out.push_back(Cells(col, r));
  return out;
}

void TStringGrid::SetCols(int col, const std::vector<std::string>& texts) {
  for (int r = 0; r < RowCount(); ++r) SetCells(col, r, r < int(texts.size()) ? texts[size_t(r)] : std::string());
}

std::vector<std::string> TStringGrid::Rows(int row) const {
  std::vector<std::string> out;
  if (row < 0 || row >= RowCount()) return out;
  for (int c = 0; c < ColCount(); ++c) out.push_back(Cells(c, row));
  return out;
}

void TStringGrid::SetRows(int row, const std::vector<std::string>& texts) {
  for (int c = 0; c < ColCount(); ++c) SetCells(c, row, c < int(texts.size()) ? texts[size_t(c)] : std::string());
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (DefaultDrawing) {
    canvas_.Brush.Style = TBrushStyle::bsClear;
    canvas_.TextRect(rect, rect.left + 2, rect.top + 2, Cells(col, row));
    canvas_.Brush.Style = TBrushStyle::bsSolid;
  }
  TCustomGrid::DrawCell(col, row, rect, state);
}

void TStringGrid::SizeChanged(int old_col_count, int old_row_count) {
  cells_.resize(size_t(RowCount()));
  for (auto& row : cells_)
    if (!row.empty()) row.resize(size_t(ColCount()));
  TCustomGrid::SizeChanged(old_col_count, old_row_count);
}

void TStringGrid::ColumnMoved(int from, int to) {
  for (auto& row : cells_)
    if (!row.empty()) move_element(row, from, to);
  TCustomGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
  move_element(cells_, from, to);
  TCustomGrid::RowMoved(from, to);
}

std::string TStringGrid::GetEditText(int col, int row) {
  std::string value = Cells(col, row);
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
  SetCells(col, row, value);
  TCustomGrid::SetEditText(col, row, value);
}

}  // namespace vcl
