/*
 * Checks how a number becomes text and back: a double printed by a picture such as 0.00, the
 * leading number read from typed text, the cleaning of such text by a range of permitted
 * characters, and a limit put into a message. Three of the tests are tables run by one loop, with
 * the row's name attached to a failure. The locale test changes state of the whole process and
 * puts it back at its end.
 */
#include "cmpt/kv_number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include "platform/win/codepage.h"

namespace {

TEST(Number_Picture, DigitsAndTheSeparatorAsThePictureSays) {
  struct Row { const char* name; double value; const char* picture; char sep; const char* text; };
  const Row rows[] = {
      {"whole number: no separator", 12, "0.########", ',', "12"},
      {"decimals without trailing zeros", 12.5, "0.########", ',', "12,5"},
      {"eight decimals at most, rounded", 1.123456789, "0.########", ',', "1,12345679"},
      {"a leading integer digit is always shown", 0.25, "0.########", '.', "0.25"},
      {"zero", 0, "0.########", ',', "0"},
      {"negative", -3.75, "0.########", ',', "-3,75"},
      {"a negative that rounds to zero has no sign", -0.0000000001, "0.########", ',', "0"},
      {"no grouping of large numbers", 1234567.5, "0.########", ',', "1234567,5"},
      {"'0' decimals are always shown", 2, "0.00", ',', "2,00"},
      {"mixed: '0' then '#'", 2.5, "0.0#", ',', "2,5"},
      {"mixed: rounded at the last place", 2.499, "0.0#", ',', "2,5"},
      {"integer picture rounds", 2.5, "0", ',', "3"},
      {"a half rounds away from zero", 0.125, "0.00", ',', "0,13"},
      {"'#' integer part hides a zero", 0.5, "#.##", ',', ",5"},
      {"padded integer digits", 7, "000", ',', "007"},
      {"text around the placeholders", 4.5, "ok 0.0 zl", ',', "ok 4,5 zl"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(format_picture(r.value, r.picture, r.sep), r.text);
  }
}

TEST(Number_Picture, DigitsDoNotFollowTheProcessLocale) {
  // A locale with a decimal comma must not change the digits or add a second separator.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(format_picture(1.5, "0.##", '.'), "1.5");
  EXPECT_EQ(format_limit_message("max %lf", 100), "max 100.000000");
  // The checks above are EXPECT, so a failed one still gets here and later tests do not inherit
  // the locale. The old name is held in a string because a later setlocale call may overwrite what
  // the first one returned.
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(Number_Reading, TheLeadingNumberWithTheFirstSeparatorAsAPoint) {
  // 400 nines exceed the largest double, about 1.8e308. The row holds only the pointer from
  // c_str(), so the string must outlive the table.
  static const std::string too_many_digits(400, '9');
  // An empty optional sets a number out of range apart from text without a number, which reads as
  // 0.0.
  struct Row { const char* name; const char* text; char sep; std::optional<double> value; };
  const Row rows[] = {
      {"plain", "12", ',', 12.0},
      {"decimal comma", "12,5", ',', 12.5},
      {"a dot reads as the point too", "12.5", ',', 12.5},
      {"the second separator ends the number", "1,5,7", ',', 1.5},
      {"stops at a letter", "3.5kg", ',', 3.5},
      {"negative", "-4,25", ',', -4.25},
      {"blanks before", "  7", ',', 7.0},
      {"nothing numeric reads as 0", "abc", ',', 0.0},
      {"a lone sign reads as 0", "-", ',', 0.0},
      {"empty reads as 0", "", ',', 0.0},
      {"exponent", "1e3", ',', 1000.0},
      {"an 'e' without digits is not an exponent", "2e", ',', 2.0},
      {"beyond a double", too_many_digits.c_str(), ',', std::nullopt},
      {"exponent beyond a double", "1e999", ',', std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(read_leading_number(r.text, r.sep), r.value);
  }
}

// Without the separator in the range the decimals are cut first and foreign characters dropped
// afterwards: 1.234,5 is cut at the comma to 1.234, then loses its dot and gives 1234.
TEST(Number_Cleaning, EntryTextKeepsOnlyWhatTheRangeAllows) {
  struct Row { const char* name; const char* text; const char* range; const char* cleaned; };
  const Row rows[] = {
      {"integer range cuts at the comma", "12,5", "0123456789-", "12"},
      {"integer range cuts at the dot without a comma", "12.75", "0123456789-", "12"},
      {"the comma wins over an earlier dot", "1.234,5", "0123456789-", "1234"},
      {"foreign characters go", "1 234 zl", "0123456789-", "1234"},
      {"a range with the separator keeps the decimals", "12,5", "0123456789-,", "12,5"},
      {"empty range keeps everything", "a,b", "", "a,b"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(remove_empty_places(r.text, r.range, ','), r.cleaned);
  }
}

// A comma and a point in the range both turn into the separator, so the second case ends in two
// points.
TEST(Number_Cleaning, TheRangesSeparatorBecomesTheLocalOne) {
  EXPECT_EQ(char_range_with_separator("0123456789-.", ','), "0123456789-,");
  EXPECT_EQ(char_range_with_separator("0123456789,.", '.'), "0123456789..");
  EXPECT_EQ(char_range_with_separator("0123456789-", ','), "0123456789-");
}

// Just the %lf is replaced, with printf's default of six decimals; a message without it comes back
// unchanged.
TEST(Number_Message, TheLimitPrintedAsPrintfWouldInTheCLocale) {
  EXPECT_EQ(format_limit_message("Zbyt duża wartość.\n\nMaksymalna wartość to %lf"_cp, 100),
            "Zbyt duża wartość.\n\nMaksymalna wartość to 100.000000"_cp);
  EXPECT_EQ(format_limit_message("min %lf", -0.5), "min -0.500000");
  EXPECT_EQ(format_limit_message("a text of a translation without the number", 1), "a text of a translation without the number");
  // A translation that carries other printf codes is not a format: nothing is read for them.
  EXPECT_EQ(format_limit_message("%s %lf %d", 2), "%s 2.000000 %d");
}

}  // namespace
