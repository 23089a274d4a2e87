// In-place text functions: trimming, grouping with the no-break space, natural
// comparison, hashes and binary search.
#include "kv/kvtxlib/kv_cstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "platform/win/codepage.h"

// Neighbouring literals merge into one and the _cp suffix then applies to the whole text, so "1"
// NB "234" is a single code-page string.
#define NB "\u00A0"_cp

namespace {

// The compare functions are held only to the sign of their result, so it is reduced to -1, 0 or 1
// before checking.
int sign(int v) { return (v > 0) - (v < 0); }

// The two ends are trimmed by different rules: on the right both blanks and no-break spaces go, on
// the left only blanks. In the newline row, CR LF gives one blank and the CR at the end leaves
// nothing behind.
TEST(TextEdits, TrimDeleteCopyConcatAndFolding) {
  struct Row {
    const char* name;
    char* (*edit)(char*);
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"rtrim blanks and no-break spaces", str_rtrim, "ab " NB " ", "ab"},
      {"trim keeps a leading no-break space", str_trim, NB " x " NB, NB " x"},
      {"trim removes leading blanks", str_trim, "   x", "x"},
      {"trim of only blanks", str_trim, "   ", ""},
      {"upper Polish letters", str_upper_pl, "zażółć gęś\x6Cą jaźń"_cp, "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"_cp},
      {"upper leaves other bytes", str_upper_pl, "1-\u00A0·"_cp, "1-\u00A0·"_cp},
      {"fold newlines", str_fold_newlines, "a\r\nb\nc\r", "a b c"},
      {"no-break spaces to blanks", nbsp_to_space, "1" NB "234" NB, "1 234 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The functions edit in place, so each row gets a writable copy; a string literal must not be
    // changed. The returned pointer is what gets compared, not the start of the copy.
    std::string text = row.text;
    EXPECT_STREQ(row.edit(text.data()), row.expected);
  }
  // A null text comes back as null from all five functions, so callers may chain them without a
  // check.
  for (auto edit : {str_rtrim, str_trim, str_upper_pl, str_fold_newlines, nbsp_to_space})
    EXPECT_EQ(edit(nullptr), nullptr);

  // The calls share one buffer: the first leaves "acd", so index 3 is then the terminator, and
  // neither it nor a negative index may change anything.
  char text[] = "abcd";
  EXPECT_STREQ(str_delete_char(text, 1), "acd");
  EXPECT_STREQ(str_delete_char(text, 3), "acd");  // beyond the end: nothing
  EXPECT_STREQ(str_delete_char(text, -1), "acd");
  char removed[] = "a-b_c-d";
  EXPECT_STREQ(str_remove_chars(removed, '-', '_'), "abcd");
}

TEST(TextEdits, BoundedCopiesNeverPassTheirSize) {
  char dst[6];
  std::memset(dst, 'X', sizeof dst);
  // The size counts the terminator: 4 leaves room for "abc" and a zero in dst[3]. The X still
  // standing in dst[4] proves that nothing was written past the limit.
  EXPECT_STREQ(str_copy_n(dst, "abcdefgh", 4), "abc");
  EXPECT_EQ(dst[4], 'X');
  EXPECT_STREQ(str_copy_n(dst, nullptr, 4), "");
  // Six characters are offered to a buffer of 6, so the last one is cut to keep room for the
  // terminator.
  EXPECT_STREQ(str_concat_n(dst, 6, "ab", "cd", "ef", nullptr), "abcde");
  // The first null ends the argument list, so "ef" is not reached; a null text in the middle hides
  // all that follow.
  EXPECT_STREQ(str_concat_n(dst, 6, "ab", nullptr, "ef", nullptr), "ab");
  EXPECT_STREQ(str_concat_n(dst, 1, "ab", nullptr), "");
  char16_t wide[8];
  EXPECT_EQ(std::u16string(wstr_concat2(wide, u"ab", u"\u0105c")), u"ab\u0105c");
  EXPECT_EQ(std::u16string(wstr_concat2(wide, nullptr, u"z")), u"z");
  char* copy = str_dup("kopia");
  EXPECT_STREQ(copy, "kopia");
  // The copy belongs to the caller and is released with free, not delete.
  std::free(copy);
  EXPECT_EQ(str_dup(nullptr), nullptr);
  EXPECT_EQ(abs_int(-5), 5);
  // The negative of INT_MIN does not fit in an int, so the result stops at INT_MAX.
  EXPECT_EQ(abs_int(INT_MIN), INT_MAX);
}

// Grouping is all or nothing. "1234567.5" has 9 characters and needs 2 separators, which just fits
// a width of 11; with a minus it needs 12 and stays ungrouped. The change from comma to dot adds
// no length, so it happens even when the separators do not fit.
TEST(GroupThousands, NoBreakSpacesBetweenGroupsWithinTheWidth) {
  struct Row {
    const char* name;
    const char* text;
    int width;
    const char* expected;
  };
  const Row rows[] = {
      {"two groups and decimals", "1234567.89", 50, "1" NB "234" NB "567.89"},
      {"comma becomes a dot first", "1234,5", 50, "1" NB "234.5"},
      {"three digits unchanged", "-123.45", 50, "-123.45"},
      {"minus stays with its digits", "-123456", 50, "-123" NB "456"},
      {"no decimal point", "1000000", 50, "1" NB "000" NB "000"},
      {"does not fit: only the comma changes", "1234567,5", 10, "1234567.5"},
      {"fits exactly", "1234567.5", 11, "1" NB "234" NB "567.5"},
      {"sign needs room too", "-1234567.5", 11, "-1234567.5"},
      {"letters after the digits: every insertion must fit", "12345678a", 10, "12345678a"},
      {"width 0 means no limit", "12345678", 0, "12" NB "345" NB "678"},
      {"exponent form has nothing to group", "2.000000000000000000e+18", 50, "2.000000000000000000e+18"},
      {"not a number", "nan", 50, "nan"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The text grows in place, so the buffer has to be larger than the text; the width limits the
    // result and says nothing about the memory.
    char buffer[64] = {};
    std::strcpy(buffer, row.text);
    EXPECT_STREQ(group_thousands(buffer, row.width), row.expected);
    if (row.width > 0) {
      EXPECT_LE(std::strlen(buffer), size_t(row.width));
    }
  }
}

// Settings names, XML names and encoding names are matched this way.
TEST(AsciiCase, OnlyLatinLettersFoldAndLengthsMustMatch) {
  struct Row {
    const char* name;
    std::string_view a, b;
    bool equal;
  };
  // The last row picks bytes that differ by 0x20, just as upper and lower case do: '@' is 0x40 and
  // '`' is 0x60. Folding by that bit alone, without a check for letters, would wrongly call them
  // equal.
  const Row rows[] = {
      {"case folded both ways", "Utf-8", "uTF-8", true},
      {"equal texts", "xml", "xml", true},
      {"empty texts", "", "", true},
      {"one more byte", "True", "True ", false},
      {"a prefix is not equal", "inf", "-inf", false},
      {"Polish letters do not fold", "Ł"_cp, "ł"_cp, false},
      {"the bytes around A-Z do not fold", "@[", "`{", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(equal_ignoring_ascii_case(row.a, row.b), row.equal);
    EXPECT_EQ(equal_ignoring_ascii_case(row.b, row.a), row.equal);
  }
}

// Digits are compared as whole numbers, so "x2" comes before "x10", and a comma or a dot may start
// the decimals. Equal numbers do not end the comparison; the text after them still decides.
TEST(NaturalCompare, NumbersByValueAndThePolishAlphabet) {
  struct Row {
    const char* name;
    const char* a;
    const char* b;
    int expected_sign;
  };
  const Row rows[] = {
      {"poz 10 after poz 9", "poz 10", "poz 9", 1},
      {"equal texts", "poz 9", "poz 9", 0},
      {"1,5 equals 1.50 and goes on", "a 1,5 b", "a 1.50 b", 0},
      {"after an equal number the rest decides", "a 1,5 c", "a 1.50 b", 1},
      {"case does not matter", "Abc", "aBC", 0},
      {"A with ogonek between A and B", "Ą"_cp, "B", -1},
      {"a with ogonek after a", "ą"_cp, "a", 1},
      {"L with stroke between L and M", "ł"_cp, "m", -1},
      {"Z dot before Z acute", "Ż"_cp, "ź"_cp, -1},
      {"Z acute after Z", "Ź"_cp, "z", 1},
      {"middle dot sorts as a blank", "a·b"_cp, "a b", 0},
      {"shorter first", "abc", "abcd", -1},
      {"bracket after every letter", "[", "Ź"_cp, 1},
      {"numbers of different length", "x2", "x10", -1},
      {"NULL counts as empty", nullptr, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(sign(str_compare_natural(row.a, row.b)), row.expected_sign);
    // Swapping the arguments has to flip the sign; a sort relying on this order could go wrong
    // otherwise.
    EXPECT_EQ(sign(str_compare_natural(row.b, row.a)), -row.expected_sign);
  }
}

// The 26 Latin and 9 Polish letters take the 35 keys from 0x41 to 0x63, with both cases sharing a
// key. The characters that follow Z in ASCII have to move up, so '[' goes from 0x5B to 0x64.
TEST(NaturalCompare, CollationKeysFollowThePolishAlphabet) {
  EXPECT_EQ(pl_collation_key('A'), 0x41);
  EXPECT_EQ(pl_collation_key(0xB9), 0x42);  // ą
  EXPECT_EQ(pl_collation_key(0x8F), 0x63);  // Ź, the last letter
  EXPECT_EQ(pl_collation_key('['), 0x64);
  EXPECT_EQ(pl_collation_key('7'), '7');
  EXPECT_EQ(pl_collation_key(0xB7), 0x20);
  // Every byte has a key and different non-letters keep their order.
  EXPECT_LT(pl_collation_key('['), pl_collation_key('{'));
  EXPECT_LT(pl_collation_key('{'), pl_collation_key(0xFF));
}

// The last argument set to true ignores case. With false, case only breaks a tie between equal
// letters, so "A" still comes before "b".
TEST(WordSort, LowerCaseBeforeUpperCaseOfTheSameLetter) {
  EXPECT_LT(str_collate_pl("a", "A", false), 0);
  EXPECT_EQ(str_collate_pl("a", "A", true), 0);
  EXPECT_LT(str_collate_pl("A", "b", false), 0);  // the alphabet before case
  EXPECT_LT(str_collate_pl("Ą"_cp, "b", false), 0);
  EXPECT_GT(str_collate_pl("ą"_cp, "a", true), 0);
  EXPECT_EQ(str_collate_pl(nullptr, "", false), 0);
}

TEST(Hashes, FnvOverBytesAndOverVisibleBytes) {
  // FNV-1 with the usual 32-bit offset basis.
  EXPECT_EQ(fnv_hash_text(""), 2166136261u);
  // FNV-1 multiplies first and then mixes in the byte. The product is unsigned and wraps at 32
  // bits, as the hash requires.
  EXPECT_EQ(fnv_hash_text("a"), (2166136261u * 16777619u) ^ 'a');
  // The text hash skips blanks, tabs, no-break spaces and middle dots, so texts that differ only
  // in these get the same value.
  EXPECT_EQ(fnv_hash_text("a b"), fnv_hash_text("ab"));
  EXPECT_EQ(fnv_hash_text("a·\u00A0\tb"_cp), fnv_hash_text("ab"));
  EXPECT_NE(fnv_hash_text("ab"), fnv_hash_text("ba"));
  // No separator is mixed in between the two parts, so the pair hashes like the joined text.
  EXPECT_EQ(fnv_hash_pair("ab", "cd"), fnv_hash_text("abcd"));
  EXPECT_EQ(fnv_hash_visible(7, nullptr), 7u);
  // fnv_hash takes every byte as a signed char.
  EXPECT_EQ(fnv_hash(1, "\xE9"), (1u * 16777619u) ^ 0xFFFFFFE9u);
  // Unlike the hash of visible bytes, this one counts the blank.
  EXPECT_EQ(fnv_hash(1, " "), (1u * 16777619u) ^ 0x20u);
  EXPECT_EQ(fnv_hash(5, nullptr), 5u);
}

// The key comes first and the element second. Comparing instead of subtracting avoids overflow
// with large values of opposite sign.
int compare_int_keys(const void* key, const void* element) {
  int a = *static_cast<const int*>(key);
  int b = *static_cast<const int*>(element);
  return (a > b) - (a < b);
}

TEST(BinarySearch, FindsOrGivesTheInsertionPoint) {
  const int sorted[] = {10, 20, 30, 40, 50};
  for (int key = 5; key <= 55; key += 5) {
    SCOPED_TRACE(key);
    // Starts as a pointer that is neither null nor a slot, so both outcomes below show that the
    // search really wrote to it.
    void* at = reinterpret_cast<void*>(1);
    void* found = bin_search(&key, sorted, 5, sizeof(int), &at, compare_int_keys);
    // The same slot serves both cases: key 20 is found at index 1, while key 25 belongs at index
    // 2. Key 55 gives the position one past the last element.
    const int* expected_slot = std::lower_bound(std::begin(sorted), std::end(sorted), key);
    if (key % 10 == 0) {
      EXPECT_EQ(found, expected_slot);
      EXPECT_EQ(at, nullptr);
    } else {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(at, expected_slot);
    }
  }
  int key = 3;
  void* at = nullptr;
  EXPECT_EQ(bin_search(&key, sorted, 0, sizeof(int), &at, compare_int_keys), nullptr);
  // With no elements the insertion point is the start of the array.
  EXPECT_EQ(at, sorted);
}

}  // namespace
