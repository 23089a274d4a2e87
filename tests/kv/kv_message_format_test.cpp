/*
 * Checks the printf-like message formatter in two ways: against the C library for ordinary
 * conversions, and against fixed texts where the two are meant to differ. The differences are the
 * user's decimal separator, wide texts, %n, unknown conversions and capped widths. kv_format takes
 * C variadic arguments, while kv_format_args takes a typed list that it can check against the
 * format. The decimal separator is process-wide, so a test that changes it must set it back.
 */
#include "kv/kvtxlib/kv_message_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

// Some rows feed the formatter what printf would reject, on purpose.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-overflow"

namespace {

std::string c_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string c_printf(const char* format, ...) {
  // vsnprintf cuts at 511 characters, so a row with longer output would compare against a
  // shortened text.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

}  // namespace

// The formatter must agree with the C library (in the "C" locale) on every conversion
// the messages use.
TEST(KvMessageFormat, AgreesWithPrintfInTheCLocale) {
// One argument list is expanded twice, once for each formatter, so the arguments must have no side
// effects. The result initialises one Row: the format, our text and the library's text.
#define ROW(fmt, ...) {fmt, kv_format(Kv_Decimal_Point::dot, fmt, __VA_ARGS__), c_printf(fmt, __VA_ARGS__)}
  struct Row { const char* format; std::string ours; std::string libc; };
  const Row rows[] = {
      ROW("%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, -42, 7, 7),
      ROW("%i %ld %lld %hd %hhd", -1, -2L, -3LL, (short)-4, (signed char)-5),
      ROW("%u %x %X %#x %o %#o", 4000000000u, 255u, 255u, 255u, 8u, 8u),
      ROW("%.3d|%.0d|%8.3d", 5, 0, -5),
      ROW("%lf|%.2lf|%10.3f|%-10.1f|%+.0f", 1.5, 2.345, -3.14159, 2.0, 2.5),
      ROW("%e|%E|%.2e", 12345.678, 0.000123, -1e300),
      ROW("%g|%g|%G|%.3g|%g", 0.0001, 123456789.0, 1e-10, 3.14159, 100.0),
      ROW("%f|%f|%F", 1.0 / 0.0, -1.0 / 0.0, 1.0 / 0.0),
      ROW("%s|%10s|%-6s|%.2s|%c|%3c|%%", "abc", "right", "left", "cut", 'x', 'y'),
      ROW("%*d|%-*d|%.*f|%.*lf", 6, 1, 4, 2, 2, 3.14159, 1, 0.25),
      ROW("%#.0f|%#x", 3.0, 0u),
  };
#undef ROW
  for (const Row& r : rows) {
    SCOPED_TRACE(r.format);
    EXPECT_EQ(r.ours, r.libc);
  }
}

TEST(KvMessageFormat, FloatingConversionsTakeTheUsersDecimalSeparatorOnlyWhenLocal) {
  kv_set_decimal_separator(',');
  // Local affects the decimal point alone: the exponent is untouched and 1000 gets no digit
  // grouping.
  EXPECT_EQ(kv_format(Kv_Decimal_Point::local, "%lf %.2e %d", 1.5, 1250.0, 1000), "1,500000 1,25e+03 1000");
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "%lf", 1.5), "1.500000");
  // Whatever the process locale says, the digits stay the same.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string saved = previous ? previous : "C";
  // setlocale returns null when a locale is not installed; with neither present this check is
  // passed over.
  if (std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "%.1f", 2.5), "2.5");
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  kv_set_decimal_separator('.');
  EXPECT_EQ(kv_format(Kv_Decimal_Point::local, "%.1f", 2.5), "2.5");
  kv_set_decimal_separator(',');
}

TEST(KvMessageFormat, TextsOfAnyLengthAndPercentInArgumentsComeThroughWhole) {
  const std::string long_path = "/home/u/" + std::string(5000, 'a') + "/plik.pdf";
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "\"%s\".", long_path.c_str()), "\"" + long_path + "\".");
  // Argument text is copied and not scanned again, so percent signs inside a path or name stay as
  // they are.
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "[%s]", "100% %s %d"), "[100% %s %d]");
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "%s", static_cast<const char*>(nullptr)), "(null)");
  // Absurd widths are capped rather than allocated.
  EXPECT_LE(kv_format(Kv_Decimal_Point::dot, "%999999999d", 1).size(), 4096u);
}

TEST(KvMessageFormat, WideTextsAreConvertedAndPercentNWritesNothing) {
  const char16_t* wide = u"Ząb";
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "%ls|%hs", wide, "x"), "Ząb|x"_cp);
  int target = 77;
  // %n produces no text and leaves its target at 77.
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "a%nb", &target), "ab");
  EXPECT_EQ(target, 77);
  // A lone percent at the end and an unknown conversion are copied to the output as they stand.
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "50%"), "50%");
  EXPECT_EQ(kv_format(Kv_Decimal_Point::dot, "%q"), "%q");
}

TEST(KvMessageFormat, TypedArgumentsFillMissingOrMismatchedOnesWithZeroOrEmpty) {
  const Kv_Format_Arg args[] = {std::string("plik"), 3LL, 2.5};
  EXPECT_EQ(kv_format_args(Kv_Decimal_Point::dot, "%s %d %.1f", args), "plik 3 2.5");
  // A mismatched argument is still used up: %d meets the string and gives 0, then %s meets 3 and
  // the next %s meets 2.5, both giving empty text. That leaves the two blanks before the bar.
  EXPECT_EQ(kv_format_args(Kv_Decimal_Point::dot, "%d %s %s|", args), "0  |");
  // Once the three arguments are used up, the extra %s gives an empty text and the extra %d gives
  // 0.
  EXPECT_EQ(kv_format_args(Kv_Decimal_Point::dot, "%s %d %.1f %s %d", args), "plik 3 2.5  0");
}
