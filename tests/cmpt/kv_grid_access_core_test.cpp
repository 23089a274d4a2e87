// The accessibility answers of a grid, over a grid made of plain data.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "cmpt/kv_grid_access_core.h"
#include "platform/access/kv_accessible.h"
#include "platform/win/codepage.h"

using grid_access::Cell;
using grid_access::Model;

namespace {

// A grid of cols x rows whose cells read "c<col>r<row>", row 0 holding the headers.
struct Fake_Grid : grid_access::Source {
  // The model asks for these again on later calls, so a test may change a field after building it:
  // setting rows to 2 takes child_count from 15 to 10.
  int cols = 5, rows = 3;
  bool rows_selected = false;
  Cell at{1, 1};
  bool has_focus = false;
  std::map<int, std::string> headers;  // by column; "" when missing
  std::set<int> hidden;                // columns of width -1

  int col_count() const override { return cols; }
  int row_count() const override { return rows; }
  bool row_select() const override { return rows_selected; }
  Cell current() const override { return at; }
  bool focused() const override { return has_focus; }
  std::string grid_name() const override { return "Pozycje"; }
  std::string cell_text(int col, int row) const override {
    // Row 0 reads from the headers map, and a column missing there gives an empty text, the same
    // as a header that was left empty.
    if (row == 0) {
      auto it = headers.find(col);
      return it == headers.end() ? std::string() : it->second;
    }
    return "c" + std::to_string(col) + "r" + std::to_string(row);
  }
  bool col_hidden(int col) const override { return hidden.count(col) > 0; }
};

// An id is row * 1000 + column + 1, so 2005 splits into row 2 and column 4. The + 1 keeps 0 free
// for the grid itself.
TEST(Grid_Access_Ids, ChildrenAreTheCellsInsideTheGrid) {
  Fake_Grid grid;  // 5 columns, 3 rows
  Model model(grid);
  struct Row { const char* name; int id; std::optional<Cell> cell; };
  const Row rows[] = {
      {"1 is the first cell", 1, Cell{0, 0}},
      {"2005 is row 2, column 4", 2005, Cell{4, 2}},
      {"the last column of row 0", 5, Cell{4, 0}},
      {"a column past ColCount", 6, std::nullopt},
      {"row 1 starts at 1001", 1001, Cell{0, 1}},
      {"a row past RowCount", 3001, std::nullopt},
      {"the loose bound itself", model.id_bound(), std::nullopt},
      {"the grid itself", 0, std::nullopt},
      {"negative", -7, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(model.cell_of(r.id), r.cell);
    // The grid itself passes as a child but has no cell, so is_child(0) is true while index_of(0)
    // is negative.
    EXPECT_EQ(model.is_child(r.id), r.cell.has_value() || r.id == 0);
    EXPECT_EQ(model.index_of(r.id) >= 0, r.cell.has_value());
    if (!r.cell) {
      EXPECT_EQ(model.name(r.id).empty(), r.id != 0);
      EXPECT_EQ(model.role(r.id) == 0, r.id != 0);
      EXPECT_EQ(model.state(r.id) == 0, r.id != 0);
    }
  }
  // The last real id is 2005, so lying below the bound of 3005 does not make an id a valid one.
  EXPECT_EQ(model.id_bound(), 3005) << "ColCount + RowCount * 1000, as the child count reports it";
}

TEST(Grid_Access_Ids, DenseIndexWalksTheCellsRowAfterRow) {
  Fake_Grid grid;
  const Model model(grid);
  ASSERT_EQ(model.child_count(), 15);
  EXPECT_EQ(model.id_at(0), 1);
  EXPECT_EQ(model.id_at(4), 5);
  EXPECT_EQ(model.id_at(5), 1001);
  EXPECT_EQ(model.id_at(14), 2005);
  // An index out of range gives 0, which is also the grid's own id, so a caller must not take the
  // answer for a cell.
  EXPECT_EQ(model.id_at(15), 0);
  EXPECT_EQ(model.id_at(-1), 0);
  for (int i = 0; i < model.child_count(); ++i) EXPECT_EQ(model.index_of(model.id_at(i)), i);

  grid.rows = 2;  // the grid shrank: the ids of its old last row are no children now
  EXPECT_EQ(model.child_count(), 10);
  EXPECT_EQ(model.index_of(2005), -1);
}

TEST(Grid_Access_Ids, OnlyAThousandColumnsHaveIds) {
  Fake_Grid grid;
  grid.cols = 1200;
  grid.rows = 2;
  const Model model(grid);
  // Column 1000 of row 0 would get 0 * 1000 + 1000 + 1 = 1001, the id of the first cell of row 1.
  // Counting at most 1000 columns in a row keeps the ids unique: 2 rows give 2000 children, not
  // 2400.
  EXPECT_EQ(model.child_count(), 2000);
  EXPECT_EQ(model.cell_of(1000), (Cell{999, 0}));
  EXPECT_EQ(model.cell_of(1001), (Cell{0, 1})) << "not column 1000 of row 0";
}

TEST(Grid_Access_Ids, WithRowSelectTheChildrenAreTheRows) {
  Fake_Grid grid;
  grid.rows_selected = true;
  grid.at = {1, 2};
  grid.has_focus = true;
  Model model(grid);
  EXPECT_EQ(model.child_count(), 3);
  EXPECT_EQ(model.table_cols(), 1);
  // The current column is 1, so row 2 becomes 2 * 1000 + 1 + 1 = 2002. On the way back the column
  // part does not matter, and 2005 finds the same row.
  EXPECT_EQ(model.id_at(2), 2002) << "named by the current column, as the events name it";
  EXPECT_EQ(model.index_of(2005), 2);
  EXPECT_EQ(model.role(2002), KV::ROLE_SYSTEM_ROW);
  EXPECT_EQ(model.state(model.id_at(2)), 0x300004u);
  EXPECT_EQ(model.state(model.id_at(1)), 0x300000u);
  EXPECT_EQ(model.name(1002), "\n- c0r1\n- c1r1\n- c2r1\n- c3r1\n- c4r1");
}

TEST(Grid_Access_Answers, RolesStatesAndFocus) {
  Fake_Grid grid;
  grid.at = {2, 1};
  const Model model(grid);
  EXPECT_EQ(model.role(0), KV::ROLE_SYSTEM_TABLE);
  EXPECT_EQ(model.role(1003), KV::ROLE_SYSTEM_CELL);
  // The current cell is answered here although has_focus is still false; the focus itself shows
  // only in the states below.
  EXPECT_EQ(model.focus_child(), 1003);
  EXPECT_EQ(model.state(1003), 0x300000u) << "without the focus the current cell is not focused";
  EXPECT_EQ(model.state(0), unsigned(KV::STATE_SYSTEM_FOCUSABLE));
  grid.has_focus = true;
  // The focus adds 4 to the state of the current cell and to that of the grid, while the
  // neighbouring cell 1004 keeps its 0x300000.
  EXPECT_EQ(model.state(1003), 0x300004u);
  EXPECT_EQ(model.state(1004), 0x300000u);
  EXPECT_EQ(model.state(0), 0x100004u);
}

TEST(Grid_Access_Answers, HeaderAnnouncedOnceAfterEachColumnChange) {
  Fake_Grid grid;
  grid.headers = {{1, "Opis"}, {2, "Ilość"_cp}, {3, " \t"}};
  Model model(grid);
  EXPECT_EQ(model.name(0), "Pozycje");
  // The steps share one model and depend on their order, because it remembers the column it
  // announced last. Only the last one counts: coming back to column 1 by way of 2 and 3 says its
  // header again.
  struct Step { const char* name; Cell current; int id; const char* said; };
  const Step steps[] = {
      {"first read in column 1", {1, 1}, 1002, "Kolumna:Opis:c1r1"},
      {"the same cell again", {1, 1}, 1002, "c1r1"},
      {"down the same column", {1, 2}, 2002, "c1r2"},
      {"on to column 2", {2, 2}, 2003, "Kolumna:Ilość:c2r2"_cp},
      {"column 2 again", {2, 2}, 2003, "c2r2"},
      {"a blank header says nothing", {3, 2}, 2004, "c3r2"},
      {"and is not tried again", {3, 2}, 2004, "c3r2"},
      {"back in column 1", {1, 2}, 2002, "Kolumna:Opis:c1r2"},
      {"a column without a header", {0, 1}, 1001, "c0r1"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    grid.at = s.current;
    EXPECT_EQ(model.name(s.id), s.said);
  }
}

// A new model behaves as if column 0 had just been announced, so the first read there gives the
// bare cell text although the column has a header.
TEST(Grid_Access_Answers, ColumnZeroIsTakenAsAnnouncedAtFirst) {
  Fake_Grid grid;
  grid.headers = {{0, "Lp."}};
  grid.at = {0, 1};
  Model model(grid);
  EXPECT_EQ(model.name(1001), "c0r1");
}

}  // namespace

// Hidden columns are no cells of the table: its columns are the shown ones, and each
// cell still names the grid column it reads.
TEST(Grid_Access_Ids, HiddenColumnsAreLeftOutOfTheTable) {
  Fake_Grid grid;  // 5 columns, 3 rows
  grid.hidden = {1, 3};
  Model model(grid);
  EXPECT_EQ(model.table_cols(), 3);
  ASSERT_EQ(model.child_count(), 9);
  // Indexes count shown columns only, while ids keep the grid's own column. Index 4 is row 4 / 3 =
  // 1 and shown[4 % 3] = 2, which makes id 1003 with table column 1.
  const int shown[] = {0, 2, 4};
  for (int i = 0; i < model.child_count(); ++i) {
    SCOPED_TRACE(i);
    const int id = model.id_at(i);
    ASSERT_TRUE(model.cell_of(id));
    EXPECT_EQ(*model.cell_of(id), (Cell{shown[i % 3], i / 3}));
    EXPECT_EQ(model.table_col(model.cell_of(id)->col), i % 3);
    EXPECT_EQ(model.index_of(id), i);
  }
  // These are the ids 2 and 2004. Both lie within 5 columns and 3 rows, so it is only the hidden
  // column that makes the model refuse them.
  for (int id : {grid_access::child_id(1, 0), grid_access::child_id(3, 2)}) {
    EXPECT_EQ(model.index_of(id), -1) << id;
    EXPECT_FALSE(model.is_child(id)) << id;
  }
  EXPECT_EQ(model.name(grid_access::child_id(2, 1)), "c2r1");
  grid.rows_selected = true;
  EXPECT_EQ(model.name(grid_access::child_id(0, 1)), "\n- c0r1\n- c2r1\n- c4r1") << "a row names its shown cells";
  grid.hidden = {0, 1, 2, 3, 4};
  grid.rows_selected = false;
  // With no column shown there are no children even though the rows remain, and index 0 is then
  // already out of range.
  EXPECT_EQ(model.child_count(), 0);
  EXPECT_EQ(model.id_at(0), 0);
}
