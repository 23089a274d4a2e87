/*
 * Keeps a grid's layout, current cell, scrolling and in-place editor in step, and adds a
 * descendant that stores a text and an object per cell. A move normally runs from FocusCell
 * through move_current, which asks SelectCell, sets the cell and scrolls; update_edit then brings
 * the editor along. Typed text flows back through update_text to SetEditText, for the cell the
 * editor was loaded from, which may no longer be the current one. A change in the number of
 * columns or rows resizes the arrays first, then corrects the positions that point into them, and
 * only then calls SizeChanged.
 */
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
#include "platform/vcl/vcl_grid_area.h"

namespace vcl {

namespace {

using Grid_Widget = Bridge<Grid_Scroll_Area>;

// Where a cell index lands after the column or row at from moved to to.
void move_adjust(int& index, int from, int to) {
  if (index == from) {
    index = to;
    return;
  }
  const int lo = std::min(from, to), hi = std::max(from, to);
  if (index < lo || index > hi) return;
  // The cells between the two places shift one step to close the gap: moving 1 to 3 turns index 2
  // into 1 and 3 into 2, while moving 3 to 1 turns 1 into 2 and 2 into 3. This must agree with
  // move_element, or current_ and the stored data drift apart.
  index += from > to ? 1 : -1;
}

// Leaves the element at index to, counted after the removal: moving 0 to 2 in a b c d gives b c a
// d. Both indexes must lie inside the vector, which MoveColumn and MoveRow check beforehand. The
// copy is needed because erase destroys the element's old place.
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
  // Stays hidden until Move gets the rectangle of a cell.
  Hide();
}

void TInplaceEdit::Move(const TRect& r) {
  // An empty rectangle hides the editor but leaves its text loaded, so a later Move can show it
  // again as it was.
  if (r.Width() <= 0 || r.Height() <= 0) {
    Hide();
    return;
  }
  SetBounds(r.left, r.top, r.Width(), r.Height());
  Show();
  widget()->raise();
  // Takes the focus only from a focused grid, so that refreshing the editor does not pull the
  // focus away from another control.
  if (grid_ && grid_->Focused()) SetFocus();
}

void TInplaceEdit::UpdateContents() {
  if (!grid_) return;
  SetMaxLength(grid_->GetEditLimit());
  SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
}

void TInplaceEdit::Deselect() { qt_edit()->deselect(); }

// The zeroed key tells KeyDown that the grid has dealt with it, so the edit does not act on it as
// well. The caller must have checked grid_.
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
  // A side counts as reached when the caret stands there or the whole text is selected. With abc
  // fully selected, start is 0 and end is 3, so both sides are true; with only bc selected, start
  // is 1 and end is 3, both are false and the arrow key stays in the edit.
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
      // Without goAlwaysShowEditor these keys move only the caret. With it they leave the cell at
      // the edge of the text, or anywhere when Ctrl is held.
      if (forward_movement && (ctrl || left_side)) send_to_grid(key, shift);
      break;
    case VK_RIGHT: case VK_END:
      if (forward_movement && (ctrl || right_side)) send_to_grid(key, shift);
      break;
    case VK_DELETE:
      // Ctrl+Delete goes to the grid. Delete without Ctrl changes the text, so it is dropped when
      // CanEditModify refuses.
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
    // The grid goes first and may clear the key. The flag is up only during this call, to mark a
    // key that came from the editor.
    grid_->KeyPress(key);
    grid_->editor_forwarding_ = false;
  }
  switch (key) {
    // Tab, Escape and Enter are commands and not text, so they end here once the grid has seen
    // them.
    case '\t': case 27: case '\r': key = 0; break;
    default:
      // Only what grid_typed_character accepts is put to the two CanEdit questions; other keys go
      // on to the edit.
      if (grid_ && grid_typed_character(key) && (!grid_->CanEditModify() || !grid_->CanEditAcceptKey(key))) key = 0;
      break;
  }
  if (key != 0) TEdit::KeyPress(key);
}

// The grid hears of the focus before the edit on entering and after it on leaving, so the edit's
// own events fall inside those of the grid.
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
  // The base constructor was given a new Grid_Widget, which is what makes this cast valid.
  auto* bridge = static_cast<Grid_Widget*>(widget_);
  bridge->control = this;
  area_ = bridge;
  area_->grid = this;
  area_->setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the viewport before a paint, so Paint has to cover all of it, the room
  // beyond the last cells included.
  area_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  area_->viewport()->setAutoFillBackground(false);
  area_->viewport()->setMouseTracking(true);
  area_->set_frame_width(1);
  // With area_ as the context object, Qt drops both connections when that widget goes.
  QObject::connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, area_,
                   [this](int v) { qt_scrolled(true, v); });
  QObject::connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, area_,
                   [this](int v) { qt_scrolled(false, v); });
  // Does not call SizeChanged, which is why TStringGrid sizes its cells in its own constructor.
  resize_arrays(5, 5);
  SetColor(clWindow);
  SetBounds(0, 0, 320, 120);
  update_scroll_bars();
}

TCustomGrid::~TCustomGrid() {
  destroying_ = true;
  stop_scroll_timer();
  if (area_) area_->grid = nullptr;
  // The editor's methods test grid_ before they call back, so clearing it keeps late focus or key
  // events away from a grid that is being destroyed.
  if (inplace_edit_) inplace_edit_->SetGrid(nullptr);
}

// Columns and rows that remain keep their sizes, and new ones get the defaults. The revision has
// to rise with each change to col_widths_, as it also does in SetColWidths, SetDefaultColWidth and
// MoveColumn.
void TCustomGrid::resize_arrays(int cols, int rows) {
  col_widths_.resize(size_t(cols), default_col_width_);
  ++col_layout_revision_;
  tab_stops_.resize(size_t(cols), true);
  resize_giving_back(row_heights_, size_t(rows), default_row_height_);
}

void TCustomGrid::SetColCount(int count) {
  count = std::max(1, count);
  if (count == ColCount()) return;
  const int old_cols = ColCount(), old_rows = RowCount();
  resize_arrays(count, RowCount());
  // At least one column must stay outside the fixed ones: with 2 fixed columns, a new count of 2
  // leaves 1 fixed.
  if (fixed_cols_ >= count) fixed_cols_ = count - 1;
  anchor_.X = std::min(anchor_.X, count - 1);
  top_left_.X = std::clamp(top_left_.X, fixed_cols_, std::max(fixed_cols_, count - 1));
  // The normal move to the new last column is tried first. If that fails, for instance because
  // SelectCell refuses, the move is forced, since current_ must not point past the end.
  if (current_.X >= count && !move_current(count - 1, current_.Y, true, true)) set_current_unasked(count - 1, current_.Y);
  if (current_.X < fixed_cols_) set_current_unasked(fixed_cols_, current_.Y);
  update_scroll_bars();
  InvalidateGrid();
  // Comes last, when ColCount and RowCount already give the new size; the old counts are passed
  // along.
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

void TCustomGrid::SetFixedCols(int count) { set_fixed(fixed_cols_, std::clamp(count, 0, ColCount() - 1)); }

void TCustomGrid::SetFixedRows(int count) { set_fixed(fixed_rows_, std::clamp(count, 0, RowCount() - 1)); }

void TCustomGrid::set_fixed(int& fixed, int count) {
  if (count == fixed) return;
  // fixed refers to fixed_cols_ or fixed_rows_ itself, so this has to come before top_left_ is
  // built from the two.
  fixed = count;
  // As the VCL does: the view and the current cell start again after the fixed cells.
  top_left_ = {fixed_cols_, fixed_rows_};
  // SelectCell is not asked here. The anchor follows, which drops the old selection.
  set_current_unasked(fixed_cols_, fixed_rows_);
  anchor_ = current_;
  leave_hidden_current();
  update_scroll_bars();
  InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int width) {
  default_col_width_ = width;
  // Overwrites the widths set one by one through SetColWidths as well.
  std::fill(col_widths_.begin(), col_widths_.end(), width);
  ++col_layout_revision_;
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
  ++col_layout_revision_;
  ColWidthsChanged();
  // The new width may have hidden the current column, so the cell moves on before the scroll bars
  // and the editor are brought up to date.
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
  // Worked out before options_ is replaced, as it compares the old lines with the new ones.
  const bool line_change = options.Contains(goVertLine) != options_.Contains(goVertLine) ||
                           options.Contains(goHorzLine) != options_.Contains(goHorzLine);
  options_ = options;
  WantTabs = options_.Contains(goTabs);
  area_->verticalScrollBar()->setTracking(options_.Contains(goThumbTracking));
  area_->horizontalScrollBar()->setTracking(options_.Contains(goThumbTracking));
  if (options_.Contains(goRowSelect)) {
    // Marks the whole row: current_ goes to its first column after the fixed ones and the anchor
    // to its last, without asking SelectCell.
    current_.X = fixed_cols_;
    anchor_ = {ColCount() - 1, current_.Y};
  }
  // Hiding stores the editor's text under inplace_col_ and inplace_row_, so the change to current_
  // just above does not send it to another cell.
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
  // The frame holds the line and the border width together: bsSingle with a BorderWidth of 2 gives
  // 3. SetBorderWidth comes through here for the same sum.
  area_->set_frame_width((border_style_ == TBorderStyle::bsSingle ? 1 : 0) + BorderWidth());
  update_scroll_bars();
  area_->update();
}

void TCustomGrid::SetBorderWidth(int width) {
  TWinControl::SetBorderWidth(width);
  SetBorderStyle(border_style_);
}

// --- the current cell and the view ---------------------------------------------------
TGridRect TCustomGrid::Selection() const {
  // anchor_ and current_ are opposite corners in any order: anchor 3,1 and current 1,4 give Left
  // 1, Top 1, Right 3 and Bottom 4.
  TGridRect r{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y), std::max(current_.X, anchor_.X),
              std::max(current_.Y, anchor_.Y)};
  if (options_.Contains(goRowSelect)) {
    r.Left = fixed_cols_;
    r.Right = ColCount() - 1;
  }
  return r;
}

// The bottom right corner becomes the current cell. Indexes out of range or on fixed cells are
// brought to the nearest ordinary cell; SelectCell is not asked and the view does not scroll.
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

// False means that the cell cannot be selected or that SelectCell refused it. The editor follows
// only after a move that went through.
bool TCustomGrid::FocusCell(int col, int row, bool move_anchor) {
  if (!move_current(col, row, move_anchor, true)) return false;
  update_edit();
  return true;
}

void TCustomGrid::SetTopRow(int row) { MoveTopLeft(top_left_.X, row); }
void TCustomGrid::SetLeftCol(int col) { MoveTopLeft(col, top_left_.Y); }
void TCustomGrid::MoveTopLeft(int left_col, int top_row) { apply_top_left(left_col, top_row, true); }

// Checks, asks, sets the cell, moves the anchor and scrolls, and only then calls CurrentCellMoved,
// so that hook finds the selection and the view settled. Returns true even when the cell was
// already current.
bool TCustomGrid::move_current(int col, int row, bool move_anchor, bool ask) {
  if (options_.Contains(goRowSelect)) col = fixed_cols_;
  if (!cell_selectable(col, row)) return false;
  if (ask && !SelectCell(col, row)) return false;
  const bool moved = set_current_unasked(col, row, false);
  // Without goRangeSelect the anchor follows in any case, which keeps the selection to one cell
  // or, with goRowSelect, to one row.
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
  // The editor closes before current_ changes. Under goAlwaysShowEditor it stays open, and a
  // following update_edit takes it to the new cell.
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
  // A negative index means that nothing shown was found, so the current cell stays where it is.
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
        // Walks back from the wanted column while earlier ones still fit. With 200 pixels free,
        // columns of 65 and column 5 wanted, columns 5, 4 and 3 take 195 and 2 no longer fits, so
        // 3 becomes the left column. A column wider than the room is placed first by itself.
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
  // Both directions are worked out before this one call, so a diagonal scroll gives one
  // TopLeftChanged and not two.
  apply_top_left(tl.X, tl.Y, true);
}

void TCustomGrid::apply_top_left(int left_col, int top_row, bool notify) {
  // std::clamp needs an upper limit no lower than the lower one, so max_left_col and max_top_row
  // must not return less than the fixed counts.
  left_col = std::clamp(left_col, fixed_cols_, max_left_col());
  top_row = std::clamp(top_row, fixed_rows_, max_top_row());
  if (left_col == top_left_.X && top_row == top_left_.Y) return;
  top_left_ = {left_col, top_row};
  // Runs after top_left_ is set, because the bars take their values from it.
  update_scroll_bars();
  InvalidateGrid();
  if (editor_mode_ && inplace_edit_) update_edit();
  if (notify) TopLeftChanged();
}

void TCustomGrid::update_scroll_bars() {
  if (updating_bars_) return;
  // setRange and setValue can emit valueChanged, which arrives in qt_scrolled. The flag makes that
  // method, and any nested call of this one, return at once.
  updating_bars_ = true;
  const bool allow_v = scroll_bars_ == TScrollStyle::ssVertical || scroll_bars_ == TScrollStyle::ssBoth;
  const bool allow_h = scroll_bars_ == TScrollStyle::ssHorizontal || scroll_bars_ == TScrollStyle::ssBoth;
  // Each bar narrows the room of the other: two rounds settle it.
  show_vbar_ = show_hbar_ = false;
  for (int round = 0; round < 2; ++round) {
    // Both answers are worked out before either is stored, so each round sees the bars of the
    // round before. A view scrolled past its start also asks for its bar.
    const bool v = allow_v && (max_top_row() > fixed_rows_ || top_left_.Y > fixed_rows_);
    const bool h = allow_h && (max_left_col() > fixed_cols_ || top_left_.X > fixed_cols_);
    show_vbar_ = v;
    show_hbar_ = h;
  }
  area_->setVerticalScrollBarPolicy(show_vbar_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  area_->setHorizontalScrollBarPolicy(show_hbar_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QScrollBar* vbar = area_->verticalScrollBar();
  // The bars count rows and columns, not pixels, and begin after the fixed ones.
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
    // The thumb may stop at a hidden row, so the nearest shown one is taken. If there is none, the
    // raw value goes on and apply_top_left clamps it.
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

// --- the VCL's moments -----------------------------------------------------------------
bool TCustomGrid::SelectCell(int col, int row) {
  bool can_select = true;
  // The handler gets can_select by reference and refuses the cell by clearing it; without a
  // handler the answer is yes.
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

// These four accept the drag and leave the indexes as they are.
bool TCustomGrid::BeginColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndColumnDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::BeginRowDrag(int&, int&, const TPoint&) { return true; }
bool TCustomGrid::EndRowDrag(int&, int&, const TPoint&) { return true; }

void TCustomGrid::MoveColumn(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= ColCount() || to >= ColCount()) return;
  move_element(col_widths_, from, to);
  ++col_layout_revision_;
  std::vector<bool> stops(tab_stops_.begin(), tab_stops_.end());
  move_element(stops, from, to);
  tab_stops_ = stops;
  // The indexes follow their columns, so the same cell stays current and SelectCell is not asked.
  // inplace_col_ follows too, since the editor's text has to go back to the column it came from,
  // wherever that is now.
  move_adjust(current_.X, from, to);
  move_adjust(anchor_.X, from, to);
  if (inplace_col_ >= 0) move_adjust(inplace_col_, from, to);
  InvalidateGrid();
  // TStringGrid moves its texts in this call, so it has to come before update_edit, which may load
  // one of them.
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
  // A value of -1 means that the editor is not loaded for any cell.
  if (inplace_row_ >= 0) move_adjust(inplace_row_, from, to);
  InvalidateGrid();
  RowMoved(from, to);
  RowHeightsChanged();
  update_scroll_bars();
  if (editor_mode_) update_edit();
}

// --- focus -----------------------------------------------------------------------------
// Moving between the grid and its own editor is no entering or leaving of the grid.
void TCustomGrid::DoEnter() {
  // The flag was raised by editor_focus_left and serves for one return only.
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
  // Qt already reports the new focus widget when the old one is told of its loss, so this tells a
  // step into the editor from a real leaving. editor_focus_came lowers the flag again.
  if (inplace_edit_ && QApplication::focusWidget() == inplace_edit_->widget()) {
    going_to_editor_ = true;
    return;
  }
  TWinControl::DoExit();
  // Only the control is hidden. editor_mode_ and the loaded cell stay, so DoEnter can bring it
  // back through update_edit.
  if (inplace_edit_ && inplace_edit_->Visible() && !options_.Contains(goAlwaysShowEditor)) inplace_edit_->Hide();
}

void TCustomGrid::editor_focus_came() {
  if (going_to_editor_) {
    going_to_editor_ = false;
    return;
  }
  // The focus came into the editor from outside, which counts as entering the grid.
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
  // The grid can be the form's active control without having the focus, for instance while the
  // window is inactive.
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
  // Loading a cell selects its whole text; here the editor opens without that selection.
  if (inplace_edit_) inplace_edit_->Deselect();
}

void TCustomGrid::ShowEditor() {
  // The mode has to be on before update_edit, because CanEditShow refuses without it. If no editor
  // appears, the mode goes off again, unless editing is allowed and the cell merely has no room to
  // show it.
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
  // KeyPress may have set ch to 0, and then nothing is inserted. A freshly loaded editor has its
  // whole text selected, so the character replaces the old content, and 8, the backspace, deletes
  // it.
  if (ch == 0) return;
  if (ch == 8) inplace_edit_->qt_edit()->backspace();
  else inplace_edit_->qt_edit()->insert(to_qstring(std::string_view(&ch, 1)));
}

void TCustomGrid::InvalidateEditor() {
  // With -1 in place update_edit reads the text afresh, and update_text returns early, so the old
  // text is not written back over the new.
  inplace_col_ = -1;
  inplace_row_ = -1;
  update_edit();
}

void TCustomGrid::update_edit() {
  if (!CanEditShow()) return;
  auto load = [this] {
    inplace_col_ = current_.X;
    inplace_row_ = current_.Y;
    // Filling the edit emits textChanged; the flag keeps that from being stored as the user's
    // input.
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
    // Stores each change as it is typed, and not only when the editor closes.
    QObject::connect(edit->qt_edit(), &QLineEdit::textChanged, edit->qt_edit(), [this, edit](const QString&) {
      if (edit == inplace_edit_ && !loading_editor_) update_text();
    });
    load();
  } else if (current_.X != inplace_col_ || current_.Y != inplace_row_) {
    // Stores the old cell's text before load points the editor at the new cell.
    hide_edit();
    load();
  }
  // Asked again because hiding and loading run event handlers, which may have switched editing
  // off.
  if (CanEditShow()) inplace_edit_->Move(CellRect(current_.X, current_.Y));
}

// Leaves editor_mode_ alone, so update_edit can use it between two cells; HideEditor is what ends
// the mode.
void TCustomGrid::hide_edit() {
  if (!inplace_edit_) return;
  // Has to run before the indexes are reset, since update_text finds the cell by them.
  update_text();
  inplace_col_ = -1;
  inplace_row_ = -1;
  // Read before hiding, because a hidden control loses the focus.
  const bool had_focus = inplace_edit_->Focused();
  inplace_edit_->Hide();
  if (had_focus && CanFocus()) SetFocus();
  InvalidateGrid();
}

void TCustomGrid::update_text() {
  // Runs on each change and again on hiding, so SetEditText can get the same text twice.
  if (inplace_col_ < 0 || inplace_row_ < 0 || !inplace_edit_) return;
  SetEditText(inplace_col_, inplace_row_, inplace_edit_->Text());
}

// --- TStringGrid -----------------------------------------------------------------------
TStringGrid::TStringGrid(TComponent* owner) : TCustomGrid(owner) { cells_.resize(size_t(RowCount())); }

TStringGrid::~TStringGrid() = default;

// Fills the row out to ColCount on first use, so this version is the one for writing. The pointer
// holds only until the row is resized or moved.
TStringGrid::Cell* TStringGrid::cell(int col, int row) {
  if (row < 0 || col < 0 || row >= int(cells_.size()) || col >= ColCount()) return nullptr;
  std::vector<Cell>& cells = cells_[size_t(row)];
  if (cells.size() < size_t(ColCount())) cells.resize(size_t(ColCount()));
  return &cells[size_t(col)];
}

// Creates nothing: a row not yet written gives nullptr, as does an index out of range.
const TStringGrid::Cell* TStringGrid::cell(int col, int row) const {
  if (row < 0 || col < 0 || row >= int(cells_.size()) || col >= int(cells_[size_t(row)].size())) return nullptr;
  return &cells_[size_t(row)][size_t(col)];
}

const std::string& TStringGrid::Cells(int col, int row) const {
  // Static, so that the reference returned for a missing cell stays valid after the call.
  static const std::string empty;
  const Cell* c = cell(col, row);
  return c ? c->text : empty;
}

void TStringGrid::SetCells(int col, int row, std::string_view text) {
  if (text.empty() && !std::as_const(*this).cell(col, row)) return;  // a row never written stays without cells
  Cell* c = cell(col, row);
  // Equal text ends here without a repaint, which also covers the second write when the editor
  // closes.
  if (!c || c->text == text) return;
  c->text = text;
  InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
  const Cell* c = cell(col, row);
  return c ? c->object : nullptr;
}

void TStringGrid::SetObjects(int col, int row, TObject* object) {
  // Clearing an object in a row without cells does not create them.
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
  // Rows beyond the list are cleared and extra texts are ignored: two texts for five rows empty
  // rows 2 to 4.
  for (int r = 0; r < RowCount(); ++r) SetCells(col, r, r < int(texts.size()) ? texts[size_t(r)] : std::string());
}

std::vector<std::string> TStringGrid::Rows(int row) const {
  std::vector<std::string> out;
  if (row < 0 || row >= RowCount()) return out;
  for (int c = 0; c < ColCount(); ++c) out.push_back(Cells(c, row));
  return out;
}

void TStringGrid::SetRows(int row, const std::vector<std::string>& texts) {
  // The temporary string lives until SetCells returns, so the view passed to it stays valid.
  for (int c = 0; c < ColCount(); ++c) SetCells(c, row, c < int(texts.size()) ? texts[size_t(c)] : std::string());
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (DefaultDrawing) {
    // The clear brush keeps the background that Paint has filled in behind the text. The solid
    // style is back before OnDrawCell runs.
    canvas_.Brush.Style = TBrushStyle::bsClear;
    canvas_.TextRect(rect, rect.left + 2, rect.top + 2, Cells(col, row));
    canvas_.Brush.Style = TBrushStyle::bsSolid;
  }
  TCustomGrid::DrawCell(col, row, rect, state);
}

void TStringGrid::SizeChanged(int old_col_count, int old_row_count) {
  resize_giving_back(cells_, size_t(RowCount()));
  // Rows without cells stay that way. The others get exactly ColCount cells, so a smaller count
  // drops the texts beyond it.
  for (auto& row : cells_)
    if (!row.empty()) row.resize(size_t(ColCount()));
  TCustomGrid::SizeChanged(old_col_count, old_row_count);
}

void TStringGrid::ColumnMoved(int from, int to) {
  // A row that has cells has one for each column, as cell() and SizeChanged see to, so both
  // indexes fall inside it.
  for (auto& row : cells_)
    if (!row.empty()) move_element(row, from, to);
  TCustomGrid::ColumnMoved(from, to);
}

void TStringGrid::RowMoved(int from, int to) {
  // Moves whole rows, with or without cells, as cells_ has one entry per row.
  move_element(cells_, from, to);
  TCustomGrid::RowMoved(from, to);
}

std::string TStringGrid::GetEditText(int col, int row) {
  std::string value = Cells(col, row);
  // The handler starts with the cell's own text and can replace it.
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TStringGrid::SetEditText(int col, int row, const std::string& value) {
  // Stored first, so that an OnSetEditText handler reading Cells finds the new text.
  SetCells(col, row, value);
  TCustomGrid::SetEditText(col, row, value);
}

}  // namespace vcl
