// KvStr: assigning, appending and growing, with the block layout that other code reads
// (length at pointer - 4, capacity at pointer - 8) kept true at every step.
#include "kv/kvtxlib/kv_str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "platform/win/codepage.h"

namespace {

// Reads the number just in front of the text, so the string must own a block; on a never-assigned
// one data() is null and this must not be called.
int32_t stored_length(const KvStr& s) { return reinterpret_cast<const int32_t*>(s.data())[-1]; }
int32_t stored_capacity(const KvStr& s) { return reinterpret_cast<const int32_t*>(s.data())[-2]; }

// The block must hold the text and its terminator within the recorded capacity.
void expect_consistent(const KvStr& s, const char* text) {
  EXPECT_STREQ(s.c_str(), text);
  if (!s.data()) return;
  EXPECT_EQ(stored_length(s), int32_t(std::strlen(text)));
  // Strictly greater, because the capacity counts the terminator too: a text of 5 bytes needs at
  // least 6.
  EXPECT_GT(stored_capacity(s), stored_length(s));
}

TEST(KvStr, NeverAssignedReadsAsEmpty) {
  KvStr s;
  EXPECT_EQ(s.data(), nullptr);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.length(), 0);
  EXPECT_TRUE(s.is_empty());
  // Null is treated differently by the two calls: equals never matches it, here even on an empty
  // string, while compare ranks it level with empty text.
  EXPECT_FALSE(s.equals(nullptr));
  EXPECT_TRUE(s.equals(""));
  EXPECT_EQ(s.compare(nullptr), 0);
  EXPECT_TRUE(KvStr::empty_string().is_empty());
  s.clear();
  s.assign("");
  EXPECT_EQ(s.data(), nullptr);  // nothing to keep, nothing allocated
}

TEST(KvStr, AssignVariants) {
  struct Row {
    const char* name;
    void (*act)(KvStr&);
    const char* expected;
  };
  // The last four rows pass a pointer into the string's own block, so source and target overlap
  // and the text must survive its own copy. From "start", offset 2 gives "art", and assign_n with
  // size 3 copies 2 bytes, "st".
  const Row rows[] = {
      {"assign", [](KvStr& s) { s.assign("Ilość"_cp); }, "Ilość"_cp},
      {"assign NULL empties", [](KvStr& s) { s.assign(nullptr); }, ""},
      {"assign_n copies size - 1", [](KvStr& s) { s.assign_n("abcdef", 4); }, "abc"},
      {"assign_n stops at the terminator", [](KvStr& s) { s.assign_n("ab", 10); }, "ab"},
      {"assign_n size 0 empties", [](KvStr& s) { s.assign_n("abc", 0); }, ""},
      {"assign_n size 1 empties", [](KvStr& s) { s.assign_n("abc", 1); }, ""},
      {"assign from std::string", [](KvStr& s) { s = std::string("tekst"); }, "tekst"},
      {"assign its own tail", [](KvStr& s) { s.assign(s.c_str() + 2); }, "art"},
      {"assign_n its own head", [](KvStr& s) { s.assign_n(s.c_str(), 3); }, "st"},
      {"assign_n its own tail", [](KvStr& s) { s.assign_n(s.c_str() + 1, 10); }, "tart"},
      {"assign its own text", [](KvStr& s) { s.assign(s.c_str()); }, "start"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KvStr s("start");
    row.act(s);
    expect_consistent(s, row.expected);
  }
}

// An emptied string differs from a never-assigned one: its pointer stays valid and the block
// serves the next assign. Use is_empty, which covers both, rather than a null test on data().
TEST(KvStr, EmptyingKeepsTheBlock) {
  KvStr s("abcdef");
  char* block = s.data();
  s.assign("");
  EXPECT_EQ(s.data(), block);
  EXPECT_EQ(s.length(), 0);
  EXPECT_TRUE(s.is_empty());
  s.assign("xyz");
  s.clear();
  EXPECT_NE(s.data(), nullptr);
  expect_consistent(s, "");
}

TEST(KvStr, CopyAndMove) {
  KvStr a("jeden");
  KvStr b;
  b = a;
  EXPECT_NE(a.data(), b.data());
  expect_consistent(b, "jeden");
  KvStr never;
  b = never;  // a never-assigned source empties
  expect_consistent(b, "");
  KvStr emptied("x");
  emptied.clear();
  KvStr fresh;
  fresh = emptied;  // an allocated but empty source
  expect_consistent(fresh, "");
  KvStr kept("kept");
  KvStr& same = kept;
  kept = same;  // self-assignment keeps the text
  expect_consistent(kept, "kept");
  KvStr c(std::move(a));
  EXPECT_EQ(a.data(), nullptr);
  expect_consistent(c, "jeden");
  KvStr d(c);
  expect_consistent(d, "jeden");
}

TEST(KvStr, AppendingGrowsWithinTheBlock) {
  KvStr s;
  s += "a";  // on a never-assigned string this is an assign
  expect_consistent(s, "a");
  s += nullptr;
  // Adding a zero byte would put a terminator inside the text, and the stored length would then
  // disagree with strlen. The null and zero-length appends around it are likewise ignored.
  s.append_char(0);
  s.append("xyz", 0);
  s.append(nullptr, 3);
  expect_consistent(s, "a");
  std::string expected = "a";
  for (int i = 0; i < 300; ++i) {
    char c = char('a' + i % 26);
    s.append_char(c);
    expected.push_back(c);
    ASSERT_EQ(s.length(), int(expected.size()));
    ASSERT_GT(stored_capacity(s), stored_length(s));
  }
  expect_consistent(s, expected.c_str());
  s.append("0123456789", 4);
  expected += "0123";
  expect_consistent(s, expected.c_str());
  // Appending the string to itself survives the move of its block.
  KvStr twice("abc");
  // Each round doubles the text, so six rounds make 3 * 64 = 192 bytes. The argument points into
  // the block that may have to move, which is the case being tried.
  for (int i = 0; i < 6; ++i) twice += twice.c_str();
  EXPECT_EQ(twice.length(), 3 * 64);
  EXPECT_EQ(std::string(twice.c_str(), 6), "abcabc");
}

TEST(KvStr, GrowAndReserveRecordWhatTheBlockHolds) {
  KvStr s;
  s.reserve(10);
  EXPECT_GT(stored_capacity(s), 10);
  char* block = s.data();
  s.reserve(5);
  EXPECT_EQ(s.data(), block);  // large enough: kept
  s.assign("abcd");
  s.grow(1000);
  // grow counts on top of the present length, so 4 + 1000 bytes and a terminator must fit.
  // reserve, above, takes the whole text length instead.
  EXPECT_GE(stored_capacity(s), 4 + 1000 + 1);
  expect_consistent(s, "abcd");
  s.set_length(2);
  expect_consistent(s, "ab");
  s.set_length(40);
  EXPECT_EQ(s.length(), 40);
  // Lengthening moves the terminator to the new end. What lies between the old text and byte 40 is
  // not checked, so callers should fill it themselves.
  EXPECT_EQ(s.c_str()[40], 0);
  EXPECT_GT(stored_capacity(s), 40);
}

TEST(KvStr, SprintfSetsExactlyTheFormattedText) {
  KvStr s("old text that is longer");
  s.sprintf("%d-%s", 12, "ab");
  expect_consistent(s, "12-ab");
  s.cat_sprintf("/%.2f", 1.5);
  expect_consistent(s, "12-ab/1.50");
  s.sprintf("%s", "");
  expect_consistent(s, "");
  KvStr self("abc");
  // The arguments point into the string being replaced, so the result has to be complete before
  // the old text is overwritten: four times "abc" is 12 bytes.
  self.sprintf("%s%s%s%s", self.c_str(), self.c_str(), self.c_str(), self.c_str());
  expect_consistent(self, "abcabcabcabc");
  KvStr big;
  big.sprintf("%0500d", 7);
  EXPECT_EQ(big.length(), 500);
}

TEST(KvStr, Comparisons) {
  KvStr s("Kosztorys.xml");
  EXPECT_TRUE(s.ends_with(".xml"));
  EXPECT_TRUE(s.ends_with(""));
  EXPECT_FALSE(s.ends_with(".XML"));
  EXPECT_FALSE(KvStr("a").ends_with("xml"));
  EXPECT_FALSE(s.ends_with(nullptr));
  EXPECT_TRUE(s.equals("Kosztorys.xml"));
  EXPECT_FALSE(s.equals("kosztorys.xml"));
  EXPECT_TRUE(s.equals_nocase("KOSZTORYS.XML"));
  EXPECT_EQ(s.compare_nocase(KvStr("kosztorys.xml")), 0);
  EXPECT_LT(KvStr("a").compare("b"), 0);
  // The order is that of the language, not of byte values: ł is encoded above 0x7F, past m, yet
  // sorts before it. The "abc" and "Abc" case below shows the same, as plain bytes would put the
  // capital first.
  EXPECT_LT(KvStr("łó\x64ź"_cp).compare("m"), 0);  // łódź before m in Polish order
  EXPECT_GT(KvStr("b").compare(nullptr), 0);
  EXPECT_LT(KvStr("abc").compare("Abc"), 0);
  EXPECT_TRUE(KvStr("Ą"_cp).equals_nocase("ą"_cp));  // Ą and ą
}

}  // namespace
