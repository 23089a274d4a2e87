// Number texts: the ring, the formatters under both decimal separators, rounding, and
// texts that stay inside their 51-byte buffers whatever the value.
#include "kv/kvtxlib/kv_numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "kv/kvtxlib/kv_str.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

// Adjacent string literals are joined before the suffix is applied, so "-1" NB "234,50" is a
// single _cp literal and the whole text is converted.
#define NB "\u00A0"_cp  // the no-break space between digit groups

namespace {

// Sets the process-wide decimal separator for one scope and restores the old one at its end, also
// when a failed assertion leaves the test early.
class With_Separator {
public:
  // The old separator is read in the initialiser, before the body replaces it.
  explicit With_Separator(char sep) : saved_(kv_decimal_separator()) { kv_set_decimal_separator(sep); }
  ~With_Separator() { kv_set_decimal_separator(saved_); }

private:
  char saved_;
};

struct Text_Row {
  const char* name;
  char separator;
  // A function and not a finished text, because the formatting must run after the row's separator
  // has been set.
  std::function<const char*()> format;
  const char* expected;
};

TEST(NumberTexts, FormattersUnderCommaAndDotSeparators) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  // The formatters differ in what they leave blank. Amounts are blank below 0.001 in size, numbers
  // only at exact zero, factors at 1.0, while fmt_fixed shows zero. Above 1e18 the amount and
  // number formatters switch to an exponent form with 18 decimals; 1e18 itself is still written
  // out in groups. That many decimals show the stored binary value, which is why 1e300 ends in 53.
  const Text_Row rows[] = {
      {"amount below 0.001 is empty", ',', [] { return fmt_amount_2(0.0009); }, ""},
      {"negative amount below 0.001 is empty", ',', [] { return fmt_amount_2(-0.0009); }, ""},
      {"amount 0.001 is shown", ',', [] { return fmt_amount_2(0.001); }, "0,00"},
      {"negative amount grouped, comma", ',', [] { return fmt_amount_2(-1234.5); }, "-1" NB "234,50"},
      {"negative amount grouped, dot", '.', [] { return fmt_amount_2(-1234.5); }, "-1" NB "234.50"},
      {"three groups", ',', [] { return fmt_amount_2(1234567.891); }, "1" NB "234" NB "567,89"},
      {"three digits need no group", ',', [] { return fmt_amount_2(-123.45); }, "-123,45"},
      {"amount at 1e18 stays fixed", ',', [] { return fmt_amount_2(1e18); },
       "1" NB "000" NB "000" NB "000" NB "000" NB "000" NB "000,00"},
      {"amount above 1e18 in exponent form", ',', [] { return fmt_amount_2(2e18); }, "2,000000000000000000e+18"},
      {"amount NaN takes the formatting path", ',', [=] { return fmt_amount_2(kNaN); }, "nan"},
      {"number exactly zero is empty", ',', [] { return fmt_number_n(0.0, 3); }, ""},
      {"number negative zero is empty", ',', [] { return fmt_number_n(-0.0, 3); }, ""},
      {"number tiny but not zero", ',', [] { return fmt_number_n(0.0001, 3); }, "0,000"},
      {"number rounded to two decimals", ',', [] { return fmt_number_n(1234.5678, 2); }, "1" NB "234,57"},
      {"number with no decimals", '.', [] { return fmt_number_n(1234567, 0); }, "1" NB "234" NB "567"},
      {"number decimals cut to six", ',', [] { return fmt_number_n(12, 9); }, "12,000000"},
      {"number huge negative in exponent form", ',', [] { return fmt_number_n(-5e20, 2); },
       "-5,000000000000000000e+20"},
      {"fixed without groups", ',', [] { return fmt_fixed(1234.5, 1, false); }, "1234,5"},
      {"fixed with groups", ',', [] { return fmt_fixed(1234.5, 1, true); }, "1" NB "234,5"},
      {"fixed zero is shown", ',', [] { return fmt_fixed(0.0, 2, true); }, "0,00"},
      {"fixed index 7 is the exponent form", '.', [] { return fmt_fixed(1234.5, 7, true); },
       "1.234500000000000000e+03"},
      {"fixed too long for the buffer falls back to exponent", ',', [] { return fmt_fixed(1e300, 6, true); },
       "1,000000000000000053e+300"},
      {"factor 1.0 is empty", ',', [] { return fmt_factor(1.0, 2); }, ""},
      {"factor 1.5", ',', [] { return fmt_factor(1.5, 2); }, "1,50"},
      {"factor grouped", ',', [] { return fmt_factor(-12345.0, 0); }, "-12" NB "345"},
      {"int", ',', [] { return fmt_int(-42); }, "-42"},
      {"int minimum", ',', [] { return fmt_int(std::numeric_limits<int>::min()); }, "-2147483648"},
      {"plain 2 keeps the dot under a comma", ',', [] { return fmt_plain_2(1234.5); }, "1234.50"},
      {"g15 local", ',', [] { return fmt_g15(0.1, true); }, "0,1"},
      {"g15 not local", ',', [] { return fmt_g15(2.5, false); }, "2.5"},
      {"g15 small in exponent form", ',', [] { return fmt_g15(1e-20, false); }, "1e-20"},
      {"g15 cuts to 15 digits", ',', [] { return fmt_g15(123456789012345678.0, true); }, "1,23456789012346e+17"},
      {"prec local", ',', [] { return fmt_prec(2.5, 3, true); }, "2,500"},
      {"prec not local", ',', [] { return fmt_prec(2.5, 3, false); }, "2.500"},
      {"prec negative counts as 0", ',', [] { return fmt_prec(2.4, -3, false); }, "2"},
  };
  for (const Text_Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Must come before row.format(), and its scope is one pass of the loop, so no row inherits the
    // separator of another.
    With_Separator sep(row.separator);
    EXPECT_STREQ(row.format(), row.expected);
  }
}

TEST(NumberTexts, HexadecimalWithoutLeadingZeros) {
  struct Row {
    const char* name;
    uint64_t value;
    const char* expected;
  };
  const Row rows[] = {
      {"zero", 0, "0"},
      {"small", 0x00AB12, "AB12"},
      {"all bits", ~uint64_t(0), "FFFFFFFFFFFFFFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The value is passed by address. Leading zeros are dropped, but zero itself keeps one digit.
    EXPECT_STREQ(fmt_hex64(&row.value), row.expected);
  }
  // A null address gives an empty text, not a null pointer.
  EXPECT_STREQ(fmt_hex64(nullptr), "");
}

TEST(NumberTexts, ShortDateYearMonthDay) {
  // An empty date, or one with day 0, gives a null pointer and not an empty text, so a caller has
  // to check before using it as a string.
  EXPECT_EQ(fmt_short_date(Kv_Short_Date()), nullptr);
  EXPECT_EQ(fmt_short_date(Kv_Short_Date(2016, 5, 0)), nullptr);
  EXPECT_STREQ(fmt_short_date(Kv_Short_Date(2016, 3, 7)), "2016-03-07");
  // Year bits 16 are 2016: 16 << 9 | day 31 << 4 | month 12.
  EXPECT_STREQ(fmt_short_date(Kv_Short_Date::from_packed(16 << 9 | 31 << 4 | 12)), "2016-12-31");
}

TEST(NumberTexts, EveryTextFitsItsBufferWhateverTheValue) {
  // Signs matter as much as size here, because a minus takes one character more. The list also
  // covers values that are not finite and both ends of the exponent range.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::min(),
                           1e18,
                           -1e18,
                           -999999999999999999.99,
                           -123456789012345678.0,
                           1e17,
                           -1e30,
                           -1e37,  // 38 digits: grouped they would fill 50 without the sign
                           -1e48};
  for (char sep : {',', '.'}) {
    With_Separator with(sep);
    for (double x : values) {
      SCOPED_TRACE(std::string("separator ") + sep + ", value " + std::to_string(x));
      // The range runs from negative counts, which must not break the format, to more decimals
      // than a whole buffer could hold.
      for (int n = -2; n <= 60; ++n) {
        SCOPED_TRACE("decimals " + std::to_string(n));
        // Fifty characters and the closing zero byte fill the 51-byte buffer exactly.
        EXPECT_LE(std::strlen(fmt_fixed(x, n, true)), 50u);
        EXPECT_LE(std::strlen(fmt_fixed(x, n, false)), 50u);
        EXPECT_LE(std::strlen(fmt_number_n(x, n)), 50u);
        EXPECT_LE(std::strlen(fmt_factor(x, n)), 50u);
        EXPECT_LE(std::strlen(fmt_prec(x, n, true)), 50u);
      }
      EXPECT_LE(std::strlen(fmt_amount_2(x)), 50u);
      EXPECT_LE(std::strlen(fmt_plain_2(x)), 50u);
      EXPECT_LE(std::strlen(fmt_g15(x, true)), 50u);
    }
  }
}

TEST(NumberTexts, ResultStaysValidForNineteenCallsAndTheTwentyFirstReusesTheFirst) {
  char* first = fmt_int(1);
  // Copied at once, because the pointer refers to a shared buffer that later calls will overwrite.
  std::string saved = first;
  char* results[20] = {first};
  // These are the nineteen later calls, with values from 101 to 119, so an overwritten first text
  // would no longer read 1.
  for (int i = 1; i < 20; ++i) results[i] = fmt_int(100 + i);
  EXPECT_EQ(std::string(first), saved);  // 19 later calls left it alone
  for (int i = 1; i < 20; ++i) EXPECT_NE(results[i], first) << i;
  char* twenty_first = fmt_int(7);
  // The ring has 20 buffers, so call 21 comes back to the first one. A caller that needs a text
  // for longer must copy it.
  EXPECT_EQ(twenty_first, first);
  EXPECT_STREQ(first, "7");
}

TEST(NumberTexts, RingHandsOutBuffersFromNineteenDown) {
  char* a = fmt_next_buffer();
  char* b = fmt_next_buffer();
  // Consecutive buffers are neighbours of one array walked downwards (or wrap 0 -> 19).
  ptrdiff_t step = a - b;
  // Walking down, the first buffer lies one size above the second. At the wrap from index 0 to 19
  // the difference is minus 19 sizes, and which case occurs depends on how many calls came before.
  EXPECT_TRUE(step == kFmtBufferSize || step == -(kFmtRingSize - 1) * kFmtBufferSize) << step;
}

TEST(Rounding, HalvesAwayFromZeroToTheStep) {
  struct Row {
    const char* name;
    double value;
    int decimals;
    double expected;
  };
  // 2.675 is stored as slightly less than 2.675, so plain rounding would give 2.67; a small
  // tolerance lifts it to 2.68. The rows bound that tolerance: 2.49999995 still counts as a half
  // and becomes 3, while 2.4999 is too far below and becomes 2.
  const Row rows[] = {
      {"2.675 to cents rounds up despite its binary value", 2.675, 2, 2.68},
      {"-2.5 to integer away from zero", -2.5, 0, -3},
      {"2.5 to integer", 2.5, 0, 3},
      {"2.4999999 within the tolerance rounds up", 2.49999995, 0, 3},
      {"2.4999 rounds down", 2.4999, 0, 2},
      {"negative below half", -1.234, 2, -1.23},
      {"six decimals", 0.1234565, 6, 0.123457},
      {"decimals above six cut to six", 0.1234565, 9, 0.123457},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(round_to_decimals(row.value, row.decimals), row.expected);
  }
  EXPECT_DOUBLE_EQ(round_to_cents(10.005), 10.01);
  double x = 7.3;
  // The value is rounded in place and its own address is returned. 7.3 is 14.6 steps of 0.5, which
  // rounds to 15 steps, or 7.5.
  EXPECT_EQ(round_to_step(&x, 0.5), &x);
  EXPECT_DOUBLE_EQ(x, 7.5);
  double unchanged = 7.3;
  // A step of 0 has no multiples to round to, so the value stays as it is.
  round_to_step(&unchanged, 0);
  EXPECT_DOUBLE_EQ(unchanged, 7.3);
}

TEST(DecimalSeparator, LocalTextsAndCountingAndParsing) {
  {
    With_Separator comma(',');
    char text[] = "1.5 and 2.25";
    // All dots in the text are replaced, not just the first one.
    EXPECT_STREQ(dot_to_locale_sep(text), "1,5 and 2,25");
    EXPECT_EQ(count_decimals("12,345"), 3);
    EXPECT_EQ(count_decimals("12.3"), 1);  // no comma: the dot counts
    // Nine decimals are counted as 6, the same limit that the formatters and the rounding use.
    EXPECT_EQ(count_decimals("1,123456789"), 6);
    EXPECT_EQ(count_decimals("12"), 0);
    EXPECT_EQ(count_decimals(nullptr), 0);
  }
  {
    With_Separator dot('.');
    char text[] = "1.5";
    EXPECT_STREQ(dot_to_locale_sep(text), "1.5");
    // Under a dot the comma is ignored: one digit follows the dot, so the count is 1.
    EXPECT_EQ(count_decimals("1,25.5"), 1);
  }
  kv_set_decimal_separator('7');  // refused: a digit cannot be a separator
  // A refused character leaves the earlier separator in force.
  EXPECT_NE(kv_decimal_separator(), '7');
}

TEST(DecimalSeparator, TextToNumber) {
  struct Row {
    const char* name;
    char separator;
    const char* text;
    bool ok;
    double value;
  };
  // Under a comma either point is accepted, but not both in one text; under a dot the comma is
  // rejected. The whole text must be a number apart from blanks around it, and the result must be
  // finite.
  const Row rows[] = {
      {"comma under comma", ',', "12,5", true, 12.5},
      {"dot under comma", ',', "12.5", true, 12.5},
      {"dot under dot", '.', "12.5", true, 12.5},
      {"comma under dot is no number", '.', "12,5", false, 0},
      {"both points is no number", ',', "1.234,5", false, 0},
      {"blanks around", ',', "  -3,25 ", true, -3.25},
      {"plus sign", ',', "+4", true, 4},
      {"exponent", ',', "1,5e3", true, 1500},
      {"empty", ',', "", false, 0},
      {"letters", ',', "12a", false, 0},
      {"infinity is no number", ',', "inf", false, 0},
      {"overflow is no number", ',', "1e400", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    With_Separator sep(row.separator);
    // Starts at 99 so that the failing rows prove that 0 is written on failure, instead of the
    // variable being left alone.
    double out = 99;
    EXPECT_EQ(str_to_double(row.text, &out), row.ok);
    EXPECT_DOUBLE_EQ(out, row.value);
  }
  double out = 99;
  EXPECT_FALSE(str_to_double(nullptr, &out));
  EXPECT_EQ(out, 0);
}

// The setting is read once per process, so each case runs in a fresh child process.
TEST(DecimalSeparatorDeathTest, ReadOnceFromTheEnvironment) {
  // In this style the child starts the test program afresh. A plain fork would inherit a separator
  // that the parent had already read, and the new environment would have no effect.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* name;
    const char* forced;  // VESSARO_DECIMAL_SEPARATOR, NULL for unset
    const char* locale;  // LC_ALL
    char expected;
  };
  // A valid forced character wins over the locale. A refused one is treated as if it were unset,
  // so "5" under the C locale ends at the default comma.
  const Row rows[] = {
      {"forced dot", ".", "C.UTF-8", '.'},
      {"forced comma", ",", "C.UTF-8", ','},
      {"C locale means the Polish default", nullptr, "C.UTF-8", ','},
      {"locale not installed falls back to the default", nullptr, "xx_XX.UTF-8", ','},
      {"a digit is refused", "5", "C", ','},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.forced)
      setenv("VESSARO_DECIMAL_SEPARATOR", row.forced, 1);
    else
      unsetenv("VESSARO_DECIMAL_SEPARATOR");
    // LC_ALL overrides the other locale variables, so the settings of the machine do not influence
    // the row.
    setenv("LC_ALL", row.locale, 1);
    // The child reports its comparison through the exit code: 0 when the separator is the expected
    // one, 1 otherwise. The empty pattern accepts whatever is on stderr.
    EXPECT_EXIT(std::exit(kv_decimal_separator() == row.expected ? 0 : 1), testing::ExitedWithCode(0), "");
  }
  // The environment belongs to the whole process, so the last row's values must not reach later
  // tests.
  unsetenv("VESSARO_DECIMAL_SEPARATOR");
  setenv("LC_ALL", "C.UTF-8", 1);
}

TEST(DecimalSeparator, FormattingIgnoresTheProcessLocale) {
  // A locale with a decimal comma, as Qt would set for a Polish user.
  const char* candidates[] = {"pl_PL.UTF-8", "pl_PL.utf8", "de_DE.UTF-8", "fr_FR.UTF-8"};
  // Restores the numeric locale in its destructor, so that it also happens when the test is
  // skipped or an ASSERT returns early. The name is kept as a string because setlocale may reuse
  // its own buffer.
  struct Restore_Locale {
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ~Restore_Locale() {
      std::setlocale(LC_NUMERIC, saved.c_str());
      unsetenv("LOCPATH");
    }
  } restore;
  bool switched = false;
  for (const char* name : candidates)
    if (std::setlocale(LC_NUMERIC, name)) {
      switched = true;
      break;
    }
  // Declared outside the block below, so the folder still exists while the test uses a locale
  // built in it.
  test_support::Temp_Dir locales;
  if (!switched) {
    // Build a Polish locale of our own when the machine has the sources (package "locales").
    std::string command = "localedef -i pl_PL -f UTF-8 '" + locales.file("pl_PL.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      // The C library looks for locales in LOCPATH, so it has to be set before setlocale is called
      // again.
      setenv("LOCPATH", locales.path().c_str(), 1);
      switched = std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") != nullptr;
    }
  }
  // Without a comma locale nothing would be tested, so the test is skipped and does not count as
  // passed.
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma is available";
  char probe[16];
  // The C library's own output must show a comma first; otherwise the checks below would pass
  // without proving anything.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale switch did not take";
  // With the separator set to a dot, a comma in the results could come only from the process
  // locale.
  With_Separator dot('.');
  EXPECT_STREQ(fmt_plain_2(1.5), "1.50");
  EXPECT_STREQ(fmt_g15(0.25, false), "0.25");
  KvStr s;
  s.sprintf("%.2f", 1.5);
  EXPECT_STREQ(s.c_str(), "1.50");
  double out = 0;
  // A parser that followed the locale would stop at the dot and not read 2.5.
  EXPECT_TRUE(str_to_double("2.5", &out));
  EXPECT_DOUBLE_EQ(out, 2.5);
}

}  // namespace
