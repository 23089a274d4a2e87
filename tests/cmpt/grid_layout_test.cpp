/*
 * Checks the text form of a grid's column layout and the maps built from it. A layout string opens
 * with the align column id and two flags, then carries id, width and hidden flag for one column
 * after another. Positions are not written: the order of the groups gives them. layout_column_maps
 * turns the parsed records into maps in both directions, or refuses a layout that does not suit
 * the grid's columns.
 */
#include "cmpt/grid_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// The untouched order, in which position i shows column i. n must not be negative, since the cast
// would turn it into a huge size.
std::vector<int> identity(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

TEST(Grid_Layout_String, WrittenByteExact) {
  // Four columns, positions showing 0, 2, 1, 3, column 1 hidden, column 3 the align column.
  GridColumnsData d;
  d.align_col_id = 3;
  // Fields are id, position, width, hidden. The record at position 1 has id 2, so the second group
  // written is 2, 80, 0.
  d.records = {{0, 0, 20, false}, {2, 1, 80, false}, {1, 2, 120, true}, {3, 3, 200, false}};
  EXPECT_EQ(write_columns_string(d), "3, 0, 0, 0, 20, 0, 2, 80, 0, 1, 120, 1, 3, 200, 0");
}

TEST(Grid_Layout_String, ReadBackWithDefaults) {
  const GridColumnsData d = read_columns_string("2, 1, 0, 0, 30, 0, 2, 150, 0, 1, 80, 1");
  EXPECT_EQ(d.align_col_id, 2);
  EXPECT_TRUE(d.one_line_list);
  EXPECT_FALSE(d.align_col_fixed);
  ASSERT_EQ(d.records.size(), 3u);
  EXPECT_EQ(d.records[1].col_id, 2);
  EXPECT_EQ(d.records[1].position, 1);
  EXPECT_EQ(d.records[1].width, 150);
  EXPECT_TRUE(d.records[2].hidden);

  const GridColumnsData cut = read_columns_string("-1, 0, 0, 1, 50");
  ASSERT_EQ(cut.records.size(), 1u);
  EXPECT_EQ(cut.align_col_id, -1);  // signs are read
  EXPECT_EQ(cut.records[0].width, 50);
  EXPECT_TRUE(cut.records[0].hidden);  // a missing flag reads as hidden
  EXPECT_EQ(read_columns_string("").records.size(), 0u);
}

TEST(Grid_Layout_String, RoundTrip) {
  const std::string value = "-2, 1, 1, 1, 40, 0, 0, 33, 1, 2, -1, 0";
  EXPECT_EQ(write_columns_string(read_columns_string(value)), value);
}

TEST(Grid_Layout_Maps, AcceptedLayouts) {
  const auto maps = layout_column_maps(read_columns_string("2, 1, 0, 0, 30, 0, 2, 150, 0, 1, 80, 1"), identity(3));
  ASSERT_TRUE(maps);
  EXPECT_EQ(maps->position_to_id, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(maps->id_to_position, (std::vector<int>{0, 2, 1}));
  // Fewer records than columns: the positions without one keep their ids.
  const auto partial = layout_column_maps(read_columns_string("-1, 0, 0, 1, 30, 0, 0, 30, 0"), identity(3));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->position_to_id, (std::vector<int>{1, 0, 2}));
}

TEST(Grid_Layout_Maps, RefusedLayouts) {
  struct Row { const char* name; const char* value; int columns; };
  // In the fourth row position 0 shows id 2 while positions 1 and 2 keep their own ids, so id 2
  // would appear twice and id 0 nowhere.
  const Row rows[] = {
      {"a three-column layout on two columns", "2, 1, 0, 0, 30, 0, 2, 150, 0, 1, 80, 1", 2},
      {"an id below -1", "-1, 0, 0, -5, 30, 0", 3},
      {"an id given twice", "-1, 0, 0, 0, 30, 0, 0, 30, 0, 2, 30, 0", 3},
      {"a position left showing a moved id", "-1, 0, 0, 2, 30, 0", 3},
      {"a width below -1", "-1, 0, 0, 0, -7, 0", 3},
      {"an align column the grid lacks", "9, 0, 0", 3},
      {"garbage", "abc, def, ghi, jkl, mno, pqr, stu", 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(layout_column_maps(read_columns_string(r.value), identity(r.columns)));
  }
}

}  // namespace
