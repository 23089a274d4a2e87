/*
 * Checks the rules of in-cell editing without a window: which keys and clicks start it, which
 * editor a cell gets, what leaves it and where the cursor goes next. Grid_Edit_State holds the one
 * open cell between start and finish or cancel, while the other functions are pure decisions on
 * their arguments. The cell-by-cell search takes the acceptance test as a callback, so refusals
 * are simulated with a plain set.
 */
#include "cmpt/grid_editing.h"

#include <gtest/gtest.h>

#include <set>

using namespace vcl;

namespace {

TEST(Grid_Editing, ExitKeyTable) {
  struct Row { const char* name; uint16_t key; TShiftState shift; Exit_Move move; };
  const Row rows[] = {
      {"Enter", VK_RETURN, 0, Exit_Move::next_cell},
      {"Tab", VK_TAB, 0, Exit_Move::next_cell},
      {"Shift+Tab moves on like Enter", VK_TAB, ssShift, Exit_Move::next_cell},
      {"Escape moves on like Enter", VK_ESCAPE, 0, Exit_Move::next_cell},
      {"Up", VK_UP, 0, Exit_Move::row_up},
      {"Down", VK_DOWN, 0, Exit_Move::row_down},
      {"Left stays in the editor", VK_LEFT, 0, Exit_Move::stay_in_editor},
      {"a letter stays", 'A', 0, Exit_Move::stay_in_editor},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(exit_move_for(r.key, r.shift), r.move);
    // A new state for each row, because finish closes the editor on all keys but those that stay
    // in it. The result must match exit_move_for, the table it is based on.
    Grid_Edit_State s;
    ASSERT_TRUE(s.start({2, 3}, Editor_Kind::column_editor, kv_cell_editable));
    EXPECT_EQ(s.finish(r.key, r.shift), r.move);
    EXPECT_EQ(s.editing(), r.move == Exit_Move::stay_in_editor);
  }
}

TEST(Grid_Editing, TriggersAndEditorChoice) {
  struct Row { const char* name; Edit_Trigger trigger; Edit_Options options; bool starts; };
  const Row rows[] = {
      {"Enter always", Edit_Trigger::enter_key, {}, true},
      {"F2 always", Edit_Trigger::f2_key, {}, true},
      {"typing without UseKeyPress", Edit_Trigger::typed_key, {}, false},
      {"typing with UseKeyPress", Edit_Trigger::typed_key, {true, false, false}, true},
      {"double click without the option", Edit_Trigger::double_click, {}, false},
      {"double click with it", Edit_Trigger::double_click, {false, true, false}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(edit_trigger_starts(r.trigger, r.options), r.starts);
  }
  const Edit_Options plain{}, with_default{false, false, true};
  EXPECT_EQ(editor_for_cell(true, plain, kv_cell_editable), Editor_Kind::column_editor);
  EXPECT_EQ(editor_for_cell(false, plain, kv_cell_editable), Editor_Kind::none);
  EXPECT_EQ(editor_for_cell(false, with_default, kv_cell_editable), Editor_Kind::default_editor);
  // The disabled flag wins even when the editable flag is set as well.
  EXPECT_EQ(editor_for_cell(true, plain, kv_cell_editable | kv_cell_disabled), Editor_Kind::none);
  EXPECT_EQ(editor_for_cell(true, plain, 0), Editor_Kind::none);  // the application cleared "editable"
}

TEST(Grid_Editing, OneCellAtATimeAndThePendingCharacter) {
  Grid_Edit_State s;
  EXPECT_FALSE(s.start({1, 1}, Editor_Kind::none, kv_cell_editable));
  EXPECT_FALSE(s.editing());
  ASSERT_TRUE(s.start({1, 1}, Editor_Kind::default_editor, kv_cell_editable, 'x'));
  // A second start is refused while a cell is open and leaves the first cell and its pending
  // character untouched.
  EXPECT_FALSE(s.start({2, 2}, Editor_Kind::default_editor, kv_cell_editable));
  EXPECT_EQ(s.cell(), (Grid_Cell{1, 1}));
  EXPECT_EQ(s.take_pending_char(), 'x');
  EXPECT_EQ(s.take_pending_char(), 0);  // handed over once
  // Needed before the next start, which would be refused while the cell is still open.
  s.cancel();
  ASSERT_TRUE(s.start({1, 1}, Editor_Kind::default_editor, kv_cell_editable, '\r'));
  EXPECT_EQ(s.take_pending_char(), 0);  // control characters are not typed into it
}

// The search runs to the right and then from the first unlocked column of the next row. From
// column 1, row 1, columns 2 and 3 are refused, so it wraps to column 1 of row 2. Past the last
// row it returns no cell instead of starting again at the top.
TEST(Grid_Editing, NextCellSkipsRefusedCellsAndStopsAfterTheLastRow) {
  // 4 columns, 1 locked; 3 rows; column 2 is disabled everywhere, row 1 column 3 too.
  const std::set<std::pair<int, int>> refused = {{2, 0}, {2, 1}, {2, 2}, {3, 1}};
  auto accepts = [&](const Grid_Cell& c) { return !refused.count({c.col, c.row}); };
  struct Row { const char* name; Grid_Cell from; std::optional<Grid_Cell> to; };
  const Row rows[] = {
      {"the next column", {0, 0}, Grid_Cell{1, 0}},
      {"over a refused column", {1, 0}, Grid_Cell{3, 0}},
      {"wraps past the locked column", {3, 0}, Grid_Cell{1, 1}},
      {"over refused cells into the next row", {1, 1}, Grid_Cell{1, 2}},
      {"nothing after the last cell", {3, 2}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(next_editable_cell(r.from, 4, 3, 1, accepts), r.to);
  }
}

}  // namespace
