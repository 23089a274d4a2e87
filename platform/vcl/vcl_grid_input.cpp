// A grid's keys and mouse: moving the current cell, sizing and moving columns and rows, the wheel.
#include "platform/vcl/vcl_grids.h"
#include "platform/vcl/vcl_grid_area.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_forms.h"

namespace vcl {

// --- keys ------------------------------------------------------------------------------
void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
  // The inherited handling runs first and can use the key up by setting it to 0. After that the
  // move is worked out on cur and tl, copies of the current cell and the scroll position, and the
  // grid itself changes at the end.
  TWinControl::KeyDown(key, shift);
  if (key == 0) return;
  const bool ctrl = shift & ssCtrl;
  const bool row_select = options_.Contains(goRowSelect);
  const int last_col = ColCount() - 1, last_row = RowCount() - 1;
  // A page is one row less than the whole rows in view, so one row carries over: 10 visible rows
  // make a page of 9. The minimum of 1 keeps the key working in a very small grid.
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
    // std::clamp needs its lower bound not above its upper one, so there must be at least one row
    // after the fixed ones.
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
  // With Shift held the anchor stays behind while the current cell moves, which stretches the
  // selection between them.
  bool move_anchor = !(shift & ssShift);
  if (ctrl) {
    switch (key) {
      // Ctrl with up or down scrolls the view alone. cur stays equal to current_, so control
      // reaches the last apply_top_left without asking SelectCell.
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
      // Ctrl with page up or down moves within the view: to its top row, or to the last row that
      // fits whole. With top row 5 and 10 visible rows that is row 14.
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
        // The current column is pinned under goRowSelect, so left and right scroll the columns
        // instead.
        if (row_select) tl.X = step_col(tl.X, -1);
        else cur.X = step_col(cur.X, -1);
        break;
      case VK_RIGHT:
        if (row_select) tl.X = step_col(tl.X, 1);
        else cur.X = step_col(cur.X, 1);
        break;
      case VK_NEXT:
        // The cell and the view move by the same distance, so the cell keeps its place on the
        // screen where there is room: with a page of 9, row 12 under top row 10 becomes row 21
        // under top row 19.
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
        // Shift means backwards for Tab, so it must not hold the anchor back as it does for the
        // arrow keys.
        move_anchor = true;
        // Along the row to the next tab stop, wrapping to the next (previous) shown row.
        for (int guard = ColCount() * RowCount(); guard > 0; --guard) {
          const int dir = (shift & ssShift) ? -1 : 1;
          cur.X += dir;
          // Past the end of a row the walk goes on at the other end of the next shown row, and
          // after the last row at the first one. With one fixed column and four in all, Tab from
          // column 3 steps to 4 and wraps to column 1.
          if (cur.X < fixed_cols_ || cur.X > last_col) {
            cur.X = dir > 0 ? fixed_cols_ : last_col;
            const int r = shown_row(cur.Y + dir, dir, fixed_rows_, last_row);
            cur.Y = r >= 0 ? r : shown_row(dir > 0 ? fixed_rows_ : last_row, dir, fixed_rows_, last_row);
          }
          // Back at the starting cell there is no other tab stop, and cur equal to current_ means
          // no move. The guard ends the loop in cases where the walk never meets that cell.
          if (cur == current_) break;
          if (TabStops(cur.X) && cell_selectable(cur.X, cur.Y)) break;
        }
        break;
      case VK_F2: SetEditorMode(true); return;
      default: break;
    }
  }
  // Must come before the comparison with current_, since Home, End and Tab may have changed the
  // column.
  if (row_select) cur.X = fixed_cols_;
  if (cur != current_) {
    // The cell is asked first, so a refusal leaves the view where it was too.
    if (!cell_selectable(cur.X, cur.Y) || !SelectCell(cur.X, cur.Y)) return;
    apply_top_left(tl.X, tl.Y, true);
    move_current(cur.X, cur.Y, move_anchor, false);
    update_edit();
    return;
  }
  // Reached when the cell stays but the view may scroll, as with Ctrl and up, or left and right
  // under goRowSelect.
  apply_top_left(tl.X, tl.Y, true);
}

// Zeroing key marks it as used. While editor_forwarding_ is set, a typed character skips the
// editor branch and goes to the inherited handler like other keys.
void TCustomGrid::KeyPress(char& key) {
  // A character typed on the grid itself opens the editor with it.
  if (!editor_forwarding_ && options_.Contains(goEditing) && grid_typed_character(key)) {
    ShowEditorChar(key);
    key = 0;
    return;
  }
  TWinControl::KeyPress(key);
  // Enter is 13, which grid_typed_character refuses, so it gets past the branch above. The key is
  // tested after the inherited call, so a handler that changed it also stops the editor from
  // opening or closing.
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
  // Starting one above reach lets a border exactly 4 pixels away count. The nearest border wins
  // and a tie goes to the lower index: with borders at 100 and 106, x 103 takes the first and x
  // 104 the second.
  int best = reach + 1;
  if (options_.Contains(goColSizing) && y >= 0 && y < fixed_height()) {
    for (int c = 0; c < ColCount(); ++c) {
      if (IsColHidden(c)) continue;
      const int left = col_left(c);
      if (left < 0) continue;
      const int border = left + ColWidths(c);
      if (std::abs(x - border) < best) {
        best = std::abs(x - border);
        // The offset is the distance from the mouse to the border, so the border does not jump to
        // the pointer when dragged. Grabbing border 100 at x 97 gives 3, and moving to x 117 puts
        // it at 120.
        hit = {TGridState::gsColSizing, c, border - x};
      }
    }
  }
  // Rows are tried only when no column border was hit, so columns win in the corner where fixed
  // rows and columns meet.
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

// Chooses what a left press starts: sizing, a cell move, a range selection, or moving a row or
// column. The choice is kept in grid_state_, which MouseMove and MouseUp then follow. A double
// click goes straight to the inherited handler.
void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && !(shift & ssDouble)) {
    // An in-place editor that has the focus keeps it, so a press on the grid does not pull it away
    // here.
    if (!Focused() && CanFocus() && !(inplace_edit_ && inplace_edit_->Focused())) SetFocus();
    const Sizing_Hit hit = sizing_hit(x, y);
    if (hit.state != TGridState::gsNormal) {
      grid_state_ = hit.state;
      sizing_index_ = hit.index;
      sizing_offset_ = hit.offset;
      // Starts exactly on the border, so a press and release without a move works out the size the
      // column or row already has.
      sizing_pos_ = (hit.state == TGridState::gsColSizing ? x : y) + hit.offset;
      InvalidateGrid();
    } else {
      const TGridCoord cell = MouseCoord(x, y);
      if (cell.X >= fixed_cols_ && cell.Y >= fixed_rows_) {
        // With goEditing a press on another cell moves there, and a press on the current cell
        // opens the editor. grid_state_ stays gsNormal, so no selection is dragged, and Click has
        // to be called here because MouseUp calls it just for gsSelecting.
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
            // In a range selection by mouse the anchor is the end that moves, and current_ stays
            // where the selection began.
            anchor_ = cell;
            InvalidateGrid();
          } else {
            move_current(cell.X, cell.Y, true, true);
          }
        }
      } else if (options_.Contains(goRowMoving) && cell.X >= 0 && cell.X < fixed_cols_ && cell.Y >= fixed_rows_) {
        int origin = cell.Y, destination = cell.Y;
        // Set before the drag starts, so TimedScroll has a position to work with even if the mouse
        // does not move.
        moving_mouse_ = {x, y};
        if (BeginRowDrag(origin, destination, {x, y})) {
          start_moving(TGridState::gsRowMoving, origin);
          // start_moving resets move_target_ to the index it is given, so the destination must be
          // stored after it.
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

// Starts the same row move from code, without the BeginRowDrag question. It is refused during
// sizing or another move, and for fixed, hidden or missing rows. MouseMove and MouseUp then carry
// it on as for a mouse press.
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
    // Created at the first move and used again later. area_ is its parent, so Qt deletes the timer
    // with the area, and area_ as the connection's context ends the calls to the lambda then as
    // well.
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

// Scrolls one shown row or column per tick while the mouse is held past the edge. It works from
// moving_mouse_, since a mouse held still sends no moves. With the mouse inside the scrolled area
// it does nothing.
void TCustomGrid::TimedScroll() {
  const int x = moving_mouse_.x, y = moving_mouse_.y;
  if (grid_state_ == TGridState::gsRowMoving) {
    int top = -1;
    // Going up stops at the first scrollable row, and going down stops at max_top_row, where the
    // last row is already in view. In both cases top stays -1.
    if (y < fixed_height()) top = shown_row(top_left_.Y - 1, -1, fixed_rows_, RowCount() - 1);
    else if (y >= ClientHeight()) top = shown_row(top_left_.Y + 1, 1, fixed_rows_, max_top_row());
    if (top < 0) return;
    // Must come before the target is looked up, because MouseCoord reads the new scroll position.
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
    // With fixed columns 50 wide and a client width of 300, x 340 becomes 299, the last pixel
    // inside. The inner max keeps the bounds in order when the fixed columns fill the client area.
    const int edge = std::clamp(x, fixed_width(), std::max(fixed_width(), ClientWidth() - 1));
    if (const int col = MouseCoord(edge, 0).X; col >= fixed_cols_) move_target_ = col;
    InvalidateGrid();
  }
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  // Recorded in each state, so the timer sees the latest position, even one outside the control.
  moving_mouse_ = {x, y};
  switch (grid_state_) {
    case TGridState::gsSelecting: {
      const TGridCoord cell = MouseCoord(x, y);
      if (cell.X >= fixed_cols_ && cell.Y >= fixed_rows_) {
        if (options_.Contains(goRangeSelect)) {
          // Repaints when the mouse enters another cell, not at each pixel.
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
      // A pointer beside the scrollable columns is taken as being at their nearest edge, so a
      // target stays chosen. y is 0 because MouseCoord must hit a row as well, though just the
      // column is used.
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
      // Off the borders the control's own Cursor shows (the viewport takes its parent's).
      const TGridState over = sizing_hit(x, y).state;
      if (over == TGridState::gsColSizing) area_->viewport()->setCursor(Qt::SizeHorCursor);
      else if (over == TGridState::gsRowSizing) area_->viewport()->setCursor(Qt::SizeVerCursor);
      else area_->viewport()->unsetCursor();
      break;
    }
  }
  TWinControl::MouseMove(shift, x, y);
}

// Completes what MouseDown began. The state is copied first because it is reset before the repaint
// test below needs it.
void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const TGridState state = grid_state_;
  switch (state) {
    case TGridState::gsSelecting:
      if (button == TMouseButton::mbLeft) Click();
      break;
    case TGridState::gsColSizing: {
      // The new size runs from the column's start to the dragged border: start 100 and border 180
      // give 80. Sizes of 1 or less are dropped, and so is the change if the column has been
      // scrolled out of view, where col_left is -1.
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
      // EndColumnDrag has the last word and can refuse the move. It is asked even when the column
      // was dropped where it began, but then nothing moves.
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
  // Reset before the inherited MouseUp, so code called from there finds the grid idle and can
  // begin another move.
  grid_state_ = TGridState::gsNormal;
  stop_scroll_timer();
  if (state != TGridState::gsNormal && state != TGridState::gsSelecting) InvalidateGrid();
  TWinControl::MouseUp(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TWinControl::DoMouseWheel(shift, delta, pos)) return true;
  // One row per notch, at least one for a smaller turn.
  const int dir = delta < 0 ? 1 : -1;
  // A delta of 240 gives 2 steps, and one of 40 divides to 0 and is raised to 1.
  const int steps = std::max(1, std::abs(delta) / 120);
  int row = current_.Y;
  for (int i = 0; i < steps; ++i) {
    // Hidden rows are passed over without using up a step, and the loop ends early at the first or
    // last shown row.
    const int next = shown_row(row + dir, dir, fixed_rows_, RowCount() - 1);
    if (next < 0) break;
    row = next;
  }
  // The wheel moves the current cell, not just the view. The event counts as handled even when the
  // cell is already at the end.
  if (row != current_.Y) FocusCell(current_.X, row, true);
  return true;
}

}  // namespace vcl
