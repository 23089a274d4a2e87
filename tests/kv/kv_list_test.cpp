/*
 * Exercises the helpers that keep a list as one separated string: the cutting ones take the first
 * item off the front and leave the rest in the caller's string, the adding ones append at the end.
 * That string is the state passed from call to call, so the assertions inside a test depend on
 * their order.
 */
#include "kv/kvtxlib/kv_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ListHelpers, CutListIntWalksTheList) {
  std::string list = "12, 7";
  EXPECT_EQ(cut_list_int(list, -1), 12);
  EXPECT_EQ(list, " 7");
  EXPECT_EQ(cut_list_int(list, -1), 7);
  EXPECT_EQ(list, "");
  // With nothing left to cut, the second argument comes back as the answer.
  EXPECT_EQ(cut_list_int(list, -1), -1);
}

TEST(ListHelpers, CutListIntOddInput) {
  struct Row { const char* name; std::string list; int value; std::string rest; };
  // An item that is present but has no digits gives 0 and not the fallback -1, as "x" and the
  // empty item show. The item leaves the list whatever its text was.
  const Row rows[] = {
      {"negative", "-5,3", -5, "3"},
      {"no digits", "x,3", 0, "3"},
      {"digits stop at a letter", "42ab,1", 42, "1"},
      {"too large clamps", "99999999999999999999,1", 2147483647, "1"},
      {"too small clamps", "-99999999999999999999", -2147483647 - 1, ""},
      {"empty item", ",4", 0, "4"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string list = r.list;
    EXPECT_EQ(cut_list_int(list, -1), r.value);
    EXPECT_EQ(list, r.rest);
  }
}

TEST(ListHelpers, CutListItem) {
  struct Row { const char* name; std::string list; const char* sep; std::string item; std::string rest; };
  const Row rows[] = {
      {"trimmed item, list keeps the rest", " Arial , 8, 1", ",", "Arial", " 8, 1"},
      {"no separator: all of it", "  Tahoma ", ",", "Tahoma", ""},
      {"empty list", "", ",", "", ""},
      {"two-character separator cuts after its first character", "a; b; c", "; ", "a", " b; c"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string list = r.list;
    EXPECT_EQ(cut_list_item(list, r.sep), r.item);
    EXPECT_EQ(list, r.rest);
  }
}

TEST(ListHelpers, AddListItemAndInt) {
  std::string list;
  add_list_item(list, "a");
  EXPECT_EQ(list, "a");
  add_list_item(list, "b");
  EXPECT_EQ(list, "a, b");
  // Empty and null items add neither text nor a separator.
  add_list_item(list, "");
  add_list_item(list, nullptr);
  EXPECT_EQ(list, "a, b");
  // A blank follows a custom separator too, so ";" joins as "; ".
  add_list_item(list, "c", ";");
  EXPECT_EQ(list, "a, b; c");
  std::string numbers;
  add_list_int(numbers, 5);
  add_list_int(numbers, -12);
  EXPECT_EQ(numbers, "5, -12");
}

TEST(ListHelpers, FontStylesRoundTrip) {
  std::string list;
  add_list_font_style(list, kv_font_bold | kv_font_underline);
  // Four style bits are kept, so 0xFF is stored as 15.
  add_list_font_style(list, 0xFF);
  EXPECT_EQ(list, "5, 15");
  EXPECT_EQ(cut_list_font_style(list), kv_font_bold | kv_font_underline);
  EXPECT_EQ(cut_list_font_style(list), 15u);
  // An exhausted list gives no styles at all.
  EXPECT_EQ(cut_list_font_style(list), 0u);
}

}  // namespace
