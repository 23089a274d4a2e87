/*
 * Checks the bit array behind row marks and the running count of checked rows kept on top of it.
 * The array is exercised alone for growth and bounds, then Row_Checks is driven through a chain of
 * steps in which each one starts from the state left by the last.
 */
#include "cmpt/grid_checks.h"

#include <gtest/gtest.h>

namespace {

int checked_rows(const Row_Checks& c) {
  int n = 0;
  for (int r = 0; r < c.row_count(); ++r) n += c.get(r);
  return n;
}

// Sizes are rounded up to whole blocks of 100 bytes, or 800 bits: 1 becomes 800, and 801 becomes
// 1600 with the old bits kept.
TEST(Bool_Array, GrowsInHundredByteStepsAndIgnoresOutside) {
  TBoolArray a;
  EXPECT_FALSE(a.Get(0));
  a.Set(0, true);  // no room yet: not stored
  EXPECT_FALSE(a.Get(0));
  a.SetSize(1);
  EXPECT_EQ(a.Size(), 800);
  a.Set(799, true);
  EXPECT_TRUE(a.Get(799));
  EXPECT_FALSE(a.Get(800));
  EXPECT_FALSE(a.Get(-1));
  a.SetSize(10);  // never shrinks
  EXPECT_TRUE(a.Get(799));
  a.SetSize(801);
  EXPECT_EQ(a.Size(), 1600);
  EXPECT_TRUE(a.Get(799));
  a.Clear();
  EXPECT_FALSE(a.Get(799));
}

TEST(Row_Checks_Count, FollowsTheCheckedRowsThroughEveryStep) {
  Row_Checks c;
  int row_events = 0;
  c.on_row_changed = [&](int, bool) { ++row_events; };
  struct Step { const char* name; std::function<int(Row_Checks&)> run; int count; };
  const Step steps[] = {
      {"rows appear", [](Row_Checks& k) { k.set_row_count(10); return 0; }, 0},
      {"one row", [](Row_Checks& k) { return int(k.mark(3, true)); }, 1},
      {"the same row again changes nothing", [](Row_Checks& k) { return int(k.mark(3, true)); }, 1},
      {"all from the first data row", [](Row_Checks& k) { return k.set_all(1, true); }, 9},
      {"all again: nothing changed", [](Row_Checks& k) { return k.set_all(1, true); }, 9},
      {"more rows, still unchecked", [](Row_Checks& k) { k.set_row_count(2000); return 0; }, 9},
      {"a row far down", [](Row_Checks& k) { return int(k.mark(1999, true)); }, 10},
      {"fewer rows drop their marks", [](Row_Checks& k) { k.set_row_count(5); return 0; }, 4},
      {"a range backwards", [](Row_Checks& k) { return k.set_range(4, 0, false); }, 0},
      {"outside the rows", [](Row_Checks& k) { return int(k.mark(7, true)) + int(k.mark(-1, true)); }, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run(c);
    EXPECT_EQ(c.count(), s.count);
    // The stored count must agree with a fresh count over the rows.
    EXPECT_EQ(checked_rows(c), c.count());
  }
  // Events are raised per row that really changes: row 3, then the other 8 of rows 1 to 9, row
  // 1999, and rows 1 to 4 when cleared. Dropping rows by shrinking raises none.
  EXPECT_EQ(row_events, 1 + 8 + 1 + 4);
}

}  // namespace
