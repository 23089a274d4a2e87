/*
 * Carries out the ribbon's row, column, recognition and template commands on the step-2 grid,
 * along with the check boxes of its letter row. Rows live in the view table, while column widths,
 * visibility, check marks and order live in the page's column state, so a column command has to
 * keep the two in step and then refresh the grid. Positions given to insert_column and
 * delete_column count from the first data column; other column indices are grid columns. An undo
 * action is built while what it needs to record still exists, so its place relative to the change
 * differs from command to command.
 */
#include "app/step2_commands.h"

#include <algorithm>
#include <memory>

#include "app/def_template_form.h"
#include "app/main_form.h"
#include "app/ribbon_table.h"
#include "app/step2_form.h"
#include "app/undo_actions.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"

using namespace vcl;

namespace {

constexpr int FIRST_ROW = 2;             // grid row of the first view row
constexpr int INSERTED_COLUMN_WIDTH = 80;
// An inserted column never moves onto display positions 0 to 2.
constexpr int LOWEST_INSERT_POSITION = 3;
// The check box of a letter cell, in pixels from the cell's left edge (both excluded).
constexpr int CHECK_BOX_FROM = 4;
constexpr int CHECK_BOX_TO = 17;

}  // namespace

Step2_Commands::Step2_Commands(TFormStep2& page) : page_(page) {}

void Step2_Commands::mark_modified() const { page_.mark_modified(); }

// The columns are shown anew first and the grid view updated after, so the update works on the new
// layout.
void Step2_Commands::show_columns_changed() {
  page_.show_columns();
  page_.Grid->UpdateView(-1, -1);
}

// --- rows -------------------------------------------------------------------------------
void Step2_Commands::insert_row() {
  View_Table* view = page_.view_;
  if (!view) return;
  View_Row* before = page_.row_at(page_.Grid->Row());
  View_Row* row = view->insert_row(before);
  if (!row) return;  // a table without a source takes no row
  mark_modified();
  page_.rows_changed();
  // The action refers to the inserted row, so unlike most commands this one can push it only after
  // the change.
  page_.push_undo(std::make_unique<Pdf_Undo_Insert_Row>(page_, *row));
}

std::vector<View_Row*> Step2_Commands::checked_rows() const {
  std::vector<View_Row*> rows;
  // Walks the grid and not the table, so a checked row that a filter keeps out of the grid is not
  // collected.
  for (int g = FIRST_ROW; g < page_.Grid->RowCount(); ++g)
    if (View_Row* r = page_.row_at(g); r && r->checked) rows.push_back(r);
  return rows;
}

void Step2_Commands::delete_rows() {
  View_Table* view = page_.view_;
  if (!view || !page_.Grid->root()) return;
  // The rows are collected first: deleting them while walking the grid would shift the
  // grid rows still to be visited.
  const std::vector<View_Row*> checked = checked_rows();
  if (!checked.empty()) {
    mark_modified();
    auto action = std::make_unique<UndoMultiDeleteRow>(page_);
    // The action takes the rows out itself, which is why this branch has no delete_row call on the
    // view.
    action->delete_rows(checked);
    page_.rows_changed();
    page_.push_undo(std::move(action));
    return;
  }
  View_Row* row = page_.row_at(page_.Grid->Row());
  if (!row) return;
  mark_modified();
  // Must come before delete_row: the action is built from the row while it is still in the table.
  page_.push_undo(std::make_unique<UndoDeleteRow>(page_, *row));
  view->delete_row(row);
  page_.rows_changed();
}

// --- columns ----------------------------------------------------------------------------
bool Step2_Commands::stepped_over(int c) const {
  // With cols_hidden on, a hidden column without a check mark counts as hidden only by that
  // option, so it is treated like a shown one.
  const Step2_Columns::Column& col = page_.columns_.column(c);
  return col.hidden && (col.checked || !page_.columns_.cols_hidden);
}

// Neither marks the document modified nor records a step; that is left to the caller.
bool Step2_Commands::swap_columns(int a, int b) {
  if (!page_.columns_.swap_columns(a, b)) return false;
  show_columns_changed();
  page_.Grid->SetCol(b);
  return true;
}

// The new column starts at the right end and moves left by swaps. With positions 0 to 5 taken and
// 4 asked for, it starts at 6, swaps with 5 and then 4, and stops at 4. If position 4 is stepped
// over, it swaps from 5 straight to 3, so the result can lie below the request and callers must
// keep the returned position.
int Step2_Commands::insert_column(int position) {
  View_Table* view = page_.view_;
  Step2_Columns& columns = page_.columns_;
  if (!view || columns.count() == 0) return -1;
  mark_modified();
  view->add_column();
  Step2_Columns::State s = columns.state();
  Step2_Columns::Column fresh;
  fresh.width = INSERTED_COLUMN_WIDTH;
  while (int(s.columns.size()) < view->col_count() + STEP2_FIRST_DATA_COLUMN) s.columns.push_back(fresh);
  columns.restore(s);
  int at = columns.count() - 1;
  while (at - STEP2_FIRST_DATA_COLUMN > position) {
    int left = at - 1;
    while (left >= STEP2_FIRST_DATA_COLUMN && stepped_over(left)) --left;
    // Asking for position 0 therefore ends at 3 once the table has columns that far.
    if (left - STEP2_FIRST_DATA_COLUMN < LOWEST_INSERT_POSITION) break;
    columns.swap_columns(at, left);
    at = left;
  }
  show_columns_changed();
  page_.Grid->set_root(view->first_root());
  return at - STEP2_FIRST_DATA_COLUMN;
}

void Step2_Commands::delete_column(int position) {
  View_Table* view = page_.view_;
  Step2_Columns& columns = page_.columns_;
  const int last = columns.count() - 1;
  int at = position + STEP2_FIRST_DATA_COLUMN;
  if (!view || position < 0 || at > last || last - STEP2_FIRST_DATA_COLUMN >= view->col_count()) return;
  // Back over the columns the insertion stepped over, in the opposite order.
  while (at < last) {
    int right = at + 1;
    while (right <= last && stepped_over(right)) ++right;
    if (right > last) right = last;  // hidden since: straight to the end
    if (!columns.swap_columns(at, right)) return;  // grid column 2 stays
    at = right;
  }
  view->delete_column(last - STEP2_FIRST_DATA_COLUMN);
  Step2_Columns::State s = columns.state();
  s.columns.pop_back();
  // The stretch column is an index into the list just shortened, so it must not keep pointing at
  // the removed entry.
  if (s.stretch_column == last) s.stretch_column = -1;
  columns.restore(s);
  show_columns_changed();
  page_.Grid->set_root(view->first_root());
}

void Step2_Commands::insert_column_click() {
  const int col = page_.Grid->Col();
  if (!page_.view_ || col < STEP2_FIRST_DATA_COLUMN) return;
  // A current column at position 0 or 1 is treated as position 2; the undo step gets the position
  // actually reached.
  const int position = insert_column(std::max(col - STEP2_FIRST_DATA_COLUMN, 2));
  if (position >= 0) page_.push_undo(std::make_unique<UndoInsertCol>(page_, position));
}

void Step2_Commands::empty_column() {
  View_Table* view = page_.view_;
  const int col = page_.Grid->Col();
  if (!view || col < STEP2_FIRST_DATA_COLUMN || col >= page_.columns_.count()) return;
  mark_modified();
  const int position = col - STEP2_FIRST_DATA_COLUMN;
  auto action = std::make_unique<Pdf_Undo_Delete_Col>(page_, col);
  for (int g = page_.Grid->RowCount() - 1; g >= FIRST_ROW; --g) {
    View_Row* r = page_.row_at(g);
    if (!r) continue;
    // Recorded before set_text, while the cell still holds its old text.
    action->add_part(*r, position, "");
    r->set_text(position, "");
  }
  page_.push_undo(std::move(action));
  Step2_Columns::State s = page_.columns_.state();
  if (s.stretch_column == col) s.stretch_column = -1;
  // The column is hidden and not removed, so the indices of the other columns stay as they are.
  s.columns[size_t(col)].hidden = true;
  page_.columns_.restore(s);
  show_columns_changed();
}

void Step2_Commands::move_column(int direction) {
  const int col = page_.Grid->Col();
  const int count = page_.columns_.count();
  if (!page_.view_ || col < 0 || col >= count) return;
  // Passes over every hidden column, whatever hid it: from column 5 with 6 hidden, moving right
  // gives 7. The target may run off either end, to -1 or count, and swap_columns then refuses it.
  // Direction must not be 0, or a hidden current column would loop forever.
  int target = col + direction;
  while (target >= 0 && target < count && page_.columns_.column(target).hidden) target += direction;
  page_.push_undo(std::make_unique<UndoSwapCols>(page_, col, target));
  if (swap_columns(col, target)) mark_modified();
}

// --- recognition and template -------------------------------------------------------------
void Step2_Commands::recognize_rows() {
  if (!page_.view_ || page_.columns_.roles()[COL_TYP] < 0) return;
  // Pushed before the refill, so the action is built while the old row kinds are still in place.
  page_.push_undo(std::make_unique<Pdf_Undo_Row_Type>(page_));
  page_.fill_grid(page_.view_, false, true);
}

void Step2_Commands::recognize_columns() {
  if (!page_.view_) return;
  page_.push_undo(std::make_unique<Pdf_Undo_Col_Type>(page_));
  page_.recognize_columns();
}

void Step2_Commands::save_template() {
  TMainForm* main = page_.document_.window;
  if (!main || !page_.view_) return;
  page_.close_cell_editor();
  main->template_dialog().save_from_step2(page_.columns_, &page_);
  // A new template is applied as it is stored, with the default column for every type
  // the page leaves untyped; the page's own columns keep deciding the roles.
  page_.columns_.restore(page_.columns_.state());
}

// --- column check boxes -------------------------------------------------------------------
int Step2_Commands::check_box_at(int x, int y) const {
  KV_tree_grid* grid = page_.Grid;
  const TGridCoord cell = grid->MouseCoord(x, y);
  if (cell.Y != 0 || cell.X < 1 || cell.X >= page_.columns_.count()) return -1;
  // Measured from the cell's left edge: with the edge at 100, x from 105 to 116 hits the box,
  // while 104 and 117 miss.
  const int dx = x - grid->CellRect(cell.X, 0).left;
  return dx > CHECK_BOX_FROM && dx < CHECK_BOX_TO ? cell.X : -1;
}

void Step2_Commands::head_mouse_down(int x, int y) { check_pending_ = check_box_at(x, y); }

void Step2_Commands::head_mouse_up(int x, int y) {
  const int pressed = check_pending_;
  // Cleared before any test, so a later release without its own press flips nothing.
  check_pending_ = -1;
  if (pressed < 0 || check_box_at(x, y) != pressed) return;
  tick_column(pressed);
}

void Step2_Commands::tick_column(int grid_column) {
  // The accessibility action passes its column on unchecked, so the range is tested here.
  if (grid_column < 1 || grid_column >= page_.columns_.count()) return;
  page_.push_undo(std::make_unique<Pdf_Undo_Check_Col>(page_, grid_column));
  page_.toggle_column_check(grid_column);
}
