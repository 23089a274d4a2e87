// Number texts of the step-3 grid, rounding rules, the find pattern and the price lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "estimate/currency_set.h"
#include "estimate/estimate_numtext.h"
#include "estimate/estimate_settings.h"
#include "estimate/price_lists.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

// The decimal separator is a process-wide setting of the number formatter, so the fixture saves
// the old one, sets a comma and puts the saved one back. Tests outside this fixture rely on that:
// Strip_Trailing_Zeros and Number_Field expect a point and would fail if the comma stayed set.
class Comma_Separator : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = kv_decimal_separator();
    kv_set_decimal_separator(',');
  }
  // GoogleTest calls TearDown even after a failed assertion in the test body, so the separator is
  // restored on that path too.
  void TearDown() override { kv_set_decimal_separator(saved_); }
  char saved_ = '.';
};

using Number_Texts = Comma_Separator;

// The limit is one of value, not of width: 123.4 would fit as "123,400", seven characters, yet
// stars are expected. The lowest accepted sample, -12.5, fills all seven places as "-12,500".
TEST_F(Number_Texts, RmsFactorInSevenCharacters) {
  struct Row {
    const char* name;
    double x;
    bool keep_zero;
    const char* text;
  };
  const Row rows[] = {
      {"rounded to three decimals, right-aligned", 1.2345, false, "  1,235"},
      {"zero without keep_zero is blank", 0, false, "       "},
      {"zero with keep_zero", 0, true, "  0,000"},
      {"above the range is stars", 123.4, false, "*******"},
      {"below the range is stars", -100, true, "*******"},
      {"negative", -12.5, false, "-12,500"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(format_rms_factor_ex(r.x, r.keep_zero), r.text);
  }
  // The one-argument form has no switch for zero; it gives the same text as format_rms_factor_ex
  // with keep_zero set.
  EXPECT_STREQ(format_rms_factor(0), "  0,000");
}

// The number of decimals shrinks as the value grows, so that digits, sign and separator fit in
// eight characters. Grouping comes on top: 12345.678 becomes "12345,68", eight characters, and
// then nine with the group blank.
TEST_F(Number_Texts, EightCharacterNumbers) {
  struct Row {
    const char* name;
    double x;
    const char* text;
  };
  // The group separator is a no-break space, so an ordinary blank in an expected text would not
  // match. The tiny value shows that the test for a blank result must follow the rounding:
  // 0.000001 is not zero, but it is at five decimals.
  const Row rows[] = {
      {"trailing zeros go", 12.5, "12,5"},
      {"negative thousands keep one decimal and get grouped", -1234.56, "-1\u00A0234,6"_cp},
      {"zero is eight blanks", 0, "        "},
      {"tiny value rounds to zero", 0.000001, "        "},
      {"five decimals for small values", 1.234567, "1,23457"},
      {"four decimals up to 999.9999", 123.45678, "123,4568"},
      {"two decimals up to 99999.99", 12345.678, "12\u00A0345,68"_cp},
      {"one decimal above", 123456.78, "123\u00A0456,8"_cp},
      {"whole number loses its point", 3.0, "3"},
      {"large negative has no decimals", -12345.6, "-12\u00A0346"_cp},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(format_8chars(r.x), r.text);
  }
}

// Written out in full, 1e300 has 301 digits. Only the length is checked, since the aim is that the
// text stays bounded; a strict "less than" leaves one byte of the buffer for the terminating null.
TEST_F(Number_Texts, HugeValuesStayInsideTheRingBuffer) {
  const char* text = format_8chars(1e300);
  EXPECT_LT(std::strlen(text), static_cast<std::size_t>(kFmtBufferSize));
  EXPECT_LT(std::strlen(format_km(-1e200)), static_cast<std::size_t>(kFmtBufferSize));
}

// The number is padded on the left to five characters before " km", so 12.34 gives one leading
// blank and 0.05, rounded up to 0,1, gives two.
TEST_F(Number_Texts, KilometresWithOneDecimal) {
  EXPECT_STREQ(format_km(12.34), " 12,3 km");
  EXPECT_STREQ(format_km(0.05), "  0,1 km");
}

// These functions return doubles, so the separator fixture is not needed. Each limit crossed costs
// one decimal: 1234.567891 keeps four and gives 1234.5679, while 12345.67891 keeps three and gives
// 12345.679.
TEST(Number_Rounding, ByMagnitudeAndEightCharacters) {
  struct Row {
    const char* name;
    double x;
    double by_magnitude;
  };
  const Row rows[] = {
      {"up to 999.99999: five decimals", 1.234567, 1.23457},
      {"thousands: four decimals", 1234.567891, 1234.5679},
      {"tens of thousands: three decimals", 12345.67891, 12345.679},
      {"larger: two decimals", 123456.789, 123456.79},
      {"negative uses the absolute value", -1234.567891, -1234.5679},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_DOUBLE_EQ(round_by_magnitude(r.x), r.by_magnitude);
  }
  // Just below the limit two decimals still apply, so 99999.984 goes to 99999.98 and not to
  // 100000.
  EXPECT_DOUBLE_EQ(round_8chars(99999.984), 99999.98);
  EXPECT_DOUBLE_EQ(round_8chars(99999.994), 100000.0);  // past 99999.99: steps of 0.1
  EXPECT_DOUBLE_EQ(round_8chars(-9999.86), -9999.9);
  // The negative side changes step earlier because the sign takes a character. With one decimal
  // -9999.94 would give -9999.9; the expected -10000 shows that past -9999.9 the step is a whole
  // number.
  EXPECT_DOUBLE_EQ(round_8chars(-9999.94), -10000.0);
  EXPECT_DOUBLE_EQ(round_3dp(2.0005), 2.001);
  // A half goes away from zero. The value -0.25 is exact in binary, so rounding halves to even
  // would give -0.2 here.
  EXPECT_DOUBLE_EQ(round_1dp(-0.25), -0.3);
  // The double nearest to 2.675 lies slightly below it, so rounding the stored value exactly would
  // give 2.67. The expected 2.68 requires the function to round the decimal number that was meant.
  // Unlike the other rounding calls here, this one takes its value by pointer.
  const double x = 2.675;
  EXPECT_DOUBLE_EQ(round_2dp(&x), 2.68);
}

// The limits are 10 and 100 on the absolute value: below 10 two decimals, from 10 one, from 100
// none. The sample -9.994 keeps two because its sign is ignored.
TEST(Number_Rounding, MagnitudeDecimals) {
  EXPECT_EQ(magnitude_decimals(9.99), 2);
  EXPECT_EQ(magnitude_decimals(-9.994), 2);
  EXPECT_EQ(magnitude_decimals(10), 1);
  EXPECT_EQ(magnitude_decimals(99.9), 1);
  EXPECT_EQ(magnitude_decimals(100), 0);
}

TEST(Number_Rounding, NormsBySettings) {
  Config_Round fixed;
  fixed.round_naklad_type = ROUND_STALE;
  fixed.round_naklad = 2;
  EXPECT_DOUBLE_EQ(round_norm_by_settings(1.23456, &fixed), 1.23);
  Config_Round by_value;  // ROUND_ZALEZNE_OD_WART
  EXPECT_DOUBLE_EQ(round_norm_by_settings(1.234567, &by_value), 1.23457);
  EXPECT_DOUBLE_EQ(round_norm_by_settings(1.234567, nullptr), 1.23457);
  EXPECT_DOUBLE_EQ(round_norm_for(1.234567, nullptr), 1.23457);
}

TEST(Strip_Trailing_Zeros, Cases) {
  struct Row {
    const char* name;
    const char* in;
    bool keep_one;
    const char* out;
  };
  // Only zeros behind a point may go; without the check for a point, "1200" would turn into "12".
  // The keep_one switch preserves an existing zero but adds none, so "12." loses its point and
  // does not become "12.0".
  const Row rows[] = {
      {"zeros after decimals", "12.50000", false, "12.5"},
      {"whole number", "12.00000", false, "12"},
      {"whole number keeps one zero when asked", "12.00000", true, "12.0"},
      {"no point: left alone", "1200", false, "1200"},
      {"bare point without zeros is removed even with keep_one", "12.", true, "12"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The function edits the text in place, so every literal is first copied into a writable
    // array. The longest input has eight characters, well within the 32 bytes.
    char text[32];
    std::strcpy(text, r.in);
    EXPECT_STREQ(strip_trailing_zeros(text, r.keep_one), r.out);
  }
}

// The format "%6.1f" yields "   5.0", six characters, and the last three are kept: with the
// terminating null they fill the width of 4. A zero that is not to be shown gives blanks of the
// same length.
TEST(Number_Field, FormatFieldCutsFromTheLeft) {
  EXPECT_STREQ(format_field(5, 10, -10, 4, "%6.1f", true), "5.0");
  EXPECT_STREQ(format_field(0, 10, -10, 4, "%6.1f", false), "   ");
}

// --- Find pattern ----------------------------------------------------------------------------

TEST(Search_Regex, PatternOfAFindText) {
  struct Row {
    const char* name;
    const char* find;
    const char* pattern;
  };
  // A star becomes a lazy run, a question mark any one character, and a blank, tab or no-break
  // space becomes \s. All other characters that mean something in a regular expression need a
  // backslash, or a user's "1.5" would also find "105".
  const Row rows[] = {
      {"wildcards and a blank", "a*b? c", "a.*?b.\\sc"},
      {"regex characters are escaped", "1.5 (m2)", "1\\.5\\s\\(m2\\)"},
      {"brackets, braces, dash, bar, caret, dollar, plus", "[x]{y}-|^$+", "\\[x\\]\\{y\\}\\-\\|\\^\\$\\+"},
      {"a backslash is escaped", "a\\b", "a\\\\b"},
      {"tab and no-break space", "a\t\u00A0b"_cp, "a\\s\\sb"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(search_pattern_of(r.find), r.pattern);
  }
}

TEST(Search_Regex, CompiledAndMatchedWithPcre2) {
  std::unique_ptr<Search_Regex> re;
  // The second argument is match_case, so false means a caseless search. Success is asserted
  // because the regex is dereferenced further down.
  ASSERT_TRUE(make_search_regex("a*b? c", false, re).ok());
  ASSERT_NE(re, nullptr);
  struct Row {
    const char* name;
    const char* text;
    bool found;
    int start, length;
  };
  // In the first row the match starts at the "a" at offset 3 and spans "aZZbQ c", seven bytes. In
  // the last row the question mark takes the blank after "b", so nothing is left for \s to match
  // before "c", and the search fails.
  const Row rows[] = {
      {"lazy run and one character", "xx aZZbQ c", true, 3, 7},
      {"case ignored", "AxxBy C", true, 0, 7},
      {"no-break space counts as a blank", "ab1\u00A0c"_cp, true, 0, 5},
      {"missing character before the blank", "ab c", false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int s = -1, n = -1;
    EXPECT_EQ(re->search(r.text, 0, &s, &n), r.found);
    if (!r.found) continue;
    EXPECT_EQ(s, r.start);
    EXPECT_EQ(n, r.length);
  }
}

TEST(Search_Regex, PointMatchesOnlyAPoint) {
  std::unique_ptr<Search_Regex> re;
  ASSERT_TRUE(make_search_regex("1.5", true, re).ok());
  EXPECT_TRUE(re->matches("x 1.5 m"));
  EXPECT_FALSE(re->matches("x 105 m"));
}

// Ignoring case for Polish letters needs character tables for the code page, as ASCII folding
// would leave them unequal. The length of 4 shows one byte per letter; in UTF-8 the same word
// would take six bytes.
TEST(Search_Regex, CaseOfPolishLettersAndMatchCase) {
  std::unique_ptr<Search_Regex> caseless;
  ASSERT_TRUE(make_search_regex("łąka"_cp, false, caseless).ok());  // łąka
  EXPECT_TRUE(caseless->matches("ŁĄKA"_cp));                        // ŁĄKA
  int s = 0, n = 0;
  ASSERT_TRUE(caseless->search("zielona ŁĄKA"_cp, 0, &s, &n));
  EXPECT_EQ(s, 8);  // byte offsets of the Windows-1250 text
  EXPECT_EQ(n, 4);
  // The word starts at offset 8, so a search from 9 sees only its last three letters and must
  // fail. The start offset limits the match; it is not just a hint.
  EXPECT_FALSE(caseless->search("zielona ŁĄKA"_cp, 9, &s, &n));

  std::unique_ptr<Search_Regex> exact;
  ASSERT_TRUE(make_search_regex("Beton", true, exact).ok());
  EXPECT_FALSE(exact->matches("BETON"));
  EXPECT_TRUE(exact->matches("Beton B20"));
  // Offset 99 lies far behind the five characters of the text; the search has to return false
  // without reading there.
  EXPECT_FALSE(exact->search("Beton", 99, &s, &n));
}

// Lazy runs on a long cell that cannot match try every way of cutting the text; the
// step limit ends the search as no match, and a cell that matches is still found.
TEST(Search_Regex, SeveralStarsOnALongCellEnd) {
  // The cell is 2000 times "abc" plus "z", so it holds no "d". Each star can stop at very many
  // places, and their combinations grow roughly with the cube of the length, which is what the
  // step limit has to cut short.
  std::string cell;
  for (int i = 0; i < 2000; ++i) cell += "abc";
  cell += "z";
  std::unique_ptr<Search_Regex> re;
  ASSERT_TRUE(make_search_regex("a*b*c*d*z", false, re).ok());
  int s = -1, n = -1;
  EXPECT_FALSE(re->search(cell.c_str(), 0, &s, &n));
  // Both outputs started at -1, so this shows that a failed search writes a length of 0 and does
  // not leave the caller's old value.
  EXPECT_EQ(n, 0);
  // With a "d" before the final "z" the first three letters match at once and one lazy run walks
  // forward to the "d". That takes few steps, so the whole cell, 6002 bytes, is found within the
  // limit.
  cell.insert(cell.size() - 1, "d");
  ASSERT_TRUE(re->search(cell.c_str(), 0, &s, &n));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(n, int(cell.size()));
}

// --- Price lists --------------------------------------------------------------------------------

TEST(Cenniki_Set, EntryAppendsUnnamedEntries) {
  // The kind is set before entries are made because a new entry takes it over into bajty[2].
  // Asking an empty list for entry 2 creates entries 0 to 2, and the next add returns the index 3.
  Cennik_Item_Vct list;
  list.rodzaj = CENNIK_MAT;
  Cenn_Name& third = list.entry(2);
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(third.nazwa[0], 0);
  EXPECT_EQ(third.bajty[2], CENNIK_MAT);
  EXPECT_EQ(list.add("Sekocenbud II kw."), 3u);
  EXPECT_STREQ(list.at(3).name_text(), "Sekocenbud II kw.");
}

// Names are held as UTF-16 and converted back on reading, so index 14 counts letters and holds the
// ł. A name of 300 characters is cut to 259.
TEST(Cenniki_Set, NamesAreWideAndComeBackInWindows1250) {
  Cennik_Item_Vct list;
  list.add("Cennik materiałów"_cp);  // materiałów
  EXPECT_STREQ(list.at(0).name_text(), "Cennik materiałów"_cp);
  EXPECT_EQ(list.at(0).nazwa[14], u'\u0142');
  list.add(std::u16string(300, u'x'));
  EXPECT_EQ(std::strlen(list.at(1).name_text()), 259u);
}

TEST(Cenniki_Set, ConstructionCopyAndNamedEntries) {
  Cenniki_Set set;
  EXPECT_EQ(set.flaga, 1);
  for (int k = 0; k < CENNIK_KINDS; ++k) EXPECT_EQ(price_list(set, k).rodzaj, k);
  EXPECT_FALSE(set.has_named_entry());
  // An entry created by index has no name and must not count; only a name makes the set count as
  // filled.
  price_list(set, CENNIK_ROB).entry(0);
  EXPECT_FALSE(set.has_named_entry());
  price_list(set, CENNIK_SPRZ).add("Sprzęt 2024"_cp);
  // This field is set to show what a copy drops: after assign the name, the list's flag and the
  // labour rate arrive, but slowo is back at 0.
  price_list(set, CENNIK_SPRZ).entry(0).slowo = 9;
  price_list(set, CENNIK_SPRZ).flaga = 1;
  EXPECT_TRUE(set.has_named_entry());
  set.stawka.set_starting_price(1, 25);

  Cenniki_Set copy;
  copy.assign(set);
  EXPECT_TRUE(copy.has_named_entry());
  EXPECT_EQ(price_list(copy, CENNIK_SPRZ).flaga, 1);
  EXPECT_EQ(price_list(copy, CENNIK_SPRZ).at(0).slowo, 0u);
  EXPECT_DOUBLE_EQ(copy.stawka.cena_pocz, 25);
  copy.clear();
  EXPECT_FALSE(copy.has_named_entry());
}

// Filling replaces and does not merge: the labour list loses "old" because the defaults name
// nothing for that kind. The rate is rounded to two decimals on the way, 23.456 to 23.46.
TEST(Cenniki_Set, FillFromDefaults) {
  Default_Estimate_Settings defaults;
  defaults.price_list_names[CENNIK_MAT] = {"A", "B"};
  defaults.price_list_flags[CENNIK_MAT] = 1;
  defaults.labour_rate = 23.456;
  Cenniki_Set set;
  price_list(set, CENNIK_ROB).add("old");
  Cenniki_Set::fill_from_defaults(defaults, set);
  EXPECT_EQ(price_list(set, CENNIK_ROB).count(), 0u);
  EXPECT_EQ(price_list(set, CENNIK_MAT).count(), 2u);
  EXPECT_EQ(price_list(set, CENNIK_MAT).flaga, 1);
  EXPECT_DOUBLE_EQ(set.stawka.cena_pocz, 23.46);
}

TEST(Fill_Currencies, FromTheCodeListOfTheDefaults) {
  Waluty set;
  set.put(std::make_unique<WALUTA_NBP>(WALUTA_NBP{3, 1, 4.0, 1}));
  fill_currencies(nullptr, set);
  EXPECT_EQ(set.count(), 1u);  // no defaults: untouched

  Default_Estimate_Settings defaults;
  // The list mixes the cases the parser must survive: the zloty (1), a non-number, an unknown code
  // (99) and a comma without a blank. Codes 2 and 4 remain, and currency 3 from before is gone, as
  // the set is rebuilt.
  defaults.currencies = "2, 1, x, 4,99";
  fill_currencies(&defaults, set);
  ASSERT_EQ(set.count(), 2u);  // the zloty and the unknown code stay out
  EXPECT_NE(set.find(2), nullptr);
  // Unary plus passes a promoted copy of the field, so the macro does not bind a reference to the
  // field itself.
  EXPECT_EQ(+set.find(2)->przelicznik, 1);
  EXPECT_NE(set.find(4), nullptr);
  EXPECT_EQ(set.find(3), nullptr);
  // The zloty is not counted in the set, yet a lookup still finds it with a rate of 1, so callers
  // need no special case for it.
  EXPECT_DOUBLE_EQ(set.find(CURRENCY_PLN)->kurs, 1.0);
}

}  // namespace
