/*
 * Decides whether a trigger opens an editor, which editor a cell gets and where the cursor goes
 * afterwards, and records the one cell being edited. The free functions keep no state;
 * Grid_Edit_State moves from idle to editing in start and back in finish or cancel.
 */
#include "cmpt/grid_editing.h"

bool edit_trigger_starts(Edit_Trigger trigger, const Edit_Options& options) {
  switch (trigger) {
    case Edit_Trigger::enter_key:
    case Edit_Trigger::f2_key: return true;
    case Edit_Trigger::typed_key: return options.use_key_press;
    case Edit_Trigger::double_click: return options.dbl_click_activates;
  }
  return false;
}

Editor_Kind editor_for_cell(bool column_has_editor, const Edit_Options& options, long cell_state) {
  if ((cell_state & kv_cell_disabled) || !(cell_state & kv_cell_editable)) return Editor_Kind::none;
  if (column_has_editor) return Editor_Kind::column_editor;
  return options.use_default_editor ? Editor_Kind::default_editor : Editor_Kind::none;
}

Exit_Move exit_move_for(std::uint16_t key, vcl::TShiftState) {
  switch (key) {
    case vcl::VK_RETURN:
    case vcl::VK_TAB:  // with or without Shift
    case vcl::VK_ESCAPE: return Exit_Move::next_cell;
    case vcl::VK_UP: return Exit_Move::row_up;
    case vcl::VK_DOWN: return Exit_Move::row_down;
    default: return Exit_Move::stay_in_editor;
  }
}

// The cell `from` itself is not tested. With 5 columns, 1 of them fixed, the search from column 4
// of row 2 goes on at column 1 of row 3.
std::optional<Grid_Cell> next_editable_cell(Grid_Cell from, int col_count, int row_count, int fixed_cols,
                                            const std::function<bool(const Grid_Cell&)>& accepts) {
  Grid_Cell c = from;
  for (;;) {
    if (++c.col >= col_count) {
      c.col = fixed_cols;
      ++c.row;
    }
    if (c.row >= row_count) return std::nullopt;
    if (accepts(c)) return c;
  }
}

bool Grid_Edit_State::start(Grid_Cell cell, Editor_Kind kind, long cell_state, char typed) {
  if (kind == Editor_Kind::none || editing()) return false;
  kind_ = kind;
  cell_ = cell;
  cell_state_ = cell_state;
  // The unsigned cast keeps letters above 127, negative in a signed char, from failing the test;
  // control characters other than backspace are dropped.
  pending_char_ = static_cast<unsigned char>(typed) >= 32 || typed == '\b' ? typed : 0;
  return true;
}

Exit_Move Grid_Edit_State::finish(std::uint16_t exit_key, vcl::TShiftState shift) {
  const Exit_Move move = exit_move_for(exit_key, shift);
  if (!editing() || move == Exit_Move::stay_in_editor) return Exit_Move::stay_in_editor;
  cancel();
  return move;
}

// The cell and its state keep their last values, so they mean something only while editing() is
// true.
void Grid_Edit_State::cancel() {
  kind_ = Editor_Kind::none;
  pending_char_ = 0;
}
