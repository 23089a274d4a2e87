/*
 * Writes numbers and dates as short texts in a ring of static buffers, rounds values and reads
 * numbers back. Digits come from std::to_chars with a '.', and finish() then adds the thousands
 * grouping and the user's decimal separator where a formatter wants them. The separator is one
 * process-wide setting, taken from the environment on first use and shared by the formatters,
 * count_decimals and str_to_double. A formatter takes its buffer first, so even an empty result
 * uses up one place in the ring.
 */
#include "kv/kvtxlib/kv_numtext.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kv/kvtxlib/kv_cstr.h"

namespace {

// Passed to std::to_chars as the end of the buffer, which leaves the 51st byte for the terminator.
constexpr int kMaxChars = kFmtBufferSize - 1;

// A digit or a sign as separator would make a formatted number ambiguous to read back.
bool is_acceptable_separator(char c) {
  return c != 0 && !(c >= '0' && c <= '9') && c != '-' && c != '+';
}

bool is_c_locale_name(const char* name) {
  return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

// The radix character of the locale the environment names, or 0 when it names none
// that is installed (or names the C locale, which is no regional setting).
char radix_of_environment_locale() {
  const char* name = nullptr;
  // The first variable that is set and not empty decides alone: with LC_ALL=C and a Polish LANG
  // the result is 0, and LANG is not tried.
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      name = value;
      break;
    }
  }
  if (!name || is_c_locale_name(name)) return 0;
  locale_t loc = newlocale(LC_NUMERIC_MASK, name, locale_t(0));
  if (!loc) return 0;
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  // The setting is a single char, so a radix of several bytes is rejected. It is copied before
  // freelocale, which ends the life of the string.
  char c = (radix && radix[0] && !radix[1]) ? radix[0] : 0;
  freelocale(loc);
  return is_acceptable_separator(c) ? c : 0;
}

char& separator_setting() {
  static char separator = [] {
    const char* forced = std::getenv("VESSARO_DECIMAL_SEPARATOR");
    // An empty variable gives a zero byte here, which is refused, so the locale is asked next.
    if (forced && is_acceptable_separator(forced[0])) return forced[0];
    char from_locale = radix_of_environment_locale();
    return from_locale ? from_locale : ',';
  }();
  return separator;
}

locale_t c_locale() {
  // Kept for the whole process, since a thread may be using it through Kv_C_Locale_Scope.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

// Writes text into the buffer, terminated. The caller guarantees it fits.
void put_text(char* buf, const char* text) {
  size_t n = std::strlen(text);
  if (n > size_t(kMaxChars)) n = kMaxChars;
  std::memcpy(buf, text, n);
  buf[n] = 0;
}

// "%.18e", which always fits: sign, 1 + 1 + 18 digits and point, "e+308" at most.
void write_exponent(char* buf, double x) {
  auto r = std::to_chars(buf, buf + kMaxChars, x, std::chars_format::scientific, 18);
  if (r.ec != std::errc()) {
    put_text(buf, "");
    return;
  }
  *r.ptr = 0;
}

// "%.*f"; a text longer than the buffer falls back to the "%.18e" form.
void write_fixed(char* buf, double x, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxChars) {
    write_exponent(buf, x);
    return;
  }
  auto r = std::to_chars(buf, buf + kMaxChars, x, std::chars_format::fixed, decimals);
  // Reached when the digits exceed 50 characters: 1e40 with 15 decimals needs 41 + 1 + 15 = 57.
  if (r.ec != std::errc()) {
    write_exponent(buf, x);
    return;
  }
  *r.ptr = 0;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The common tail of the grouped, local formatters.
char* finish(char* buf, bool group, bool local) {
  // Grouping works on the text while its point is still '.'; the separator is swapped last.
  if (group) group_thousands(buf, kMaxChars);
  if (local) dot_to_locale_sep(buf);
  return buf;
}

}  // namespace

char kv_decimal_separator() { return separator_setting(); }

void kv_set_decimal_separator(char separator) {
  if (is_acceptable_separator(separator)) separator_setting() = separator;
}

Kv_C_Locale_Scope::Kv_C_Locale_Scope() {
  locale_t loc = c_locale();
  // uselocale affects the calling thread alone, so the scope has to end on the thread that began
  // it. Without a "C" locale previous_ stays null and the destructor does nothing.
  previous_ = loc ? static_cast<void*>(uselocale(loc)) : nullptr;
}

Kv_C_Locale_Scope::~Kv_C_Locale_Scope() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

char* fmt_next_buffer() {
  static char ring[kFmtRingSize][kFmtBufferSize];
  static int next = 0;
  next = next == 0 ? kFmtRingSize - 1 : next - 1;
  // Cleared at once, because formatters that show nothing for a value return the buffer as it is.
  ring[next][0] = 0;
  return ring[next];
}

char* fmt_amount_2(double x) {
  char* buf = fmt_next_buffer();
  // 0.0005 gives "", while 0.004 is past the limit and gives "0,00" with a comma separator. NaN
  // fails both comparisons and is written by write_fixed.
  if (std::fabs(x) < 0.001) return buf;
  if (std::fabs(x) > 1e18)
    write_exponent(buf, x);
  else
    write_fixed(buf, x, 2);
  return finish(buf, true, true);
}

char* fmt_number_n(double x, int n) {
  char* buf = fmt_next_buffer();
  if (x == 0.0) return buf;
  if (std::fabs(x) > 1e18)
    write_exponent(buf, x);
  else
    write_fixed(buf, x, clamp(n, 0, 6));
  return finish(buf, true, true);
}

char* fmt_fixed(double x, int n, bool group) {
  char* buf = fmt_next_buffer();
  // The upper limit is 7, not 6, so a count above 7 also selects the exponent form.
  n = clamp(n, 0, 7);
  if (n == 7)
    write_exponent(buf, x);
  else
    write_fixed(buf, x, n);
  return finish(buf, group, true);
}

char* fmt_factor(double x, int n) {
  char* buf = fmt_next_buffer();
  if (x == 1.0) return buf;
  write_fixed(buf, x, clamp(n, 0, 6));
  return finish(buf, true, true);
}

char* fmt_int(int i) {
  char* buf = fmt_next_buffer();
  auto r = std::to_chars(buf, buf + kMaxChars, i);
  *r.ptr = 0;
  return buf;
}

char* fmt_plain_2(double x) {
  char* buf = fmt_next_buffer();
  write_fixed(buf, x, 2);
  return buf;
}

char* fmt_g15(double x, bool local) {
  char* buf = fmt_next_buffer();
  auto r = std::to_chars(buf, buf + kMaxChars, x, std::chars_format::general, 15);
  if (r.ec != std::errc()) {
    write_exponent(buf, x);
  } else {
    *r.ptr = 0;
  }
  return finish(buf, false, local);
}

char* fmt_prec(double x, int p, bool local) {
  char* buf = fmt_next_buffer();
  write_fixed(buf, x, p);
  return finish(buf, false, local);
}

char* fmt_hex64(const uint64_t* v) {
  char* buf = fmt_next_buffer();
  // A null pointer gives "", which differs from the "0" of a zero value.
  if (!v) return buf;
  auto r = std::to_chars(buf, buf + kMaxChars, *v, 16);
  *r.ptr = 0;
  for (char* p = buf; *p; ++p)
    if (*p >= 'a' && *p <= 'f') *p = char(*p - 'a' + 'A');
  return buf;
}

char* fmt_short_date(Kv_Short_Date d) {
  if (!d.is_set()) return nullptr;
  char* buf = fmt_next_buffer();
  int year = d.year();
  int month = d.month();
  int day = d.day();
  const char digits[] = "0123456789";
  char* p = buf;
  *p++ = digits[year / 1000 % 10];
  *p++ = digits[year / 100 % 10];
  *p++ = digits[year / 10 % 10];
  *p++ = digits[year % 10];
  *p++ = '-';
  *p++ = digits[month / 10];
  *p++ = digits[month % 10];
  *p++ = '-';
  *p++ = digits[day / 10];
  *p++ = digits[day % 10];
  *p = 0;
  return buf;
}

double* round_to_step(double* x, double step) {
  // Written as a negation so that a NaN step is refused too.
  if (!x || !(step > 0)) return x;
  bool negative = *x < 0;
  double v = negative ? -*x : *x;
  // The extra 1e-7 makes up for binary fractions: 2.675 / 0.01 comes out just below 267.5, yet
  // gives 268 steps and 2.68. The sign is set aside because floor would pull negative halves the
  // wrong way: -2.5 with step 1 gives -3.
  v = std::floor(v / step + 0.5000001) * step;
  *x = negative ? -v : v;
  return x;
}

double round_to_decimals(double x, int n) {
  static const double steps[] = {1, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};
  round_to_step(&x, steps[clamp(n, 0, 6)]);
  return x;
}

double round_to_cents(double x) {
  round_to_step(&x, 0.01);
  return x;
}

char* dot_to_locale_sep(char* s) {
  if (!s) return s;
  char sep = kv_decimal_separator();
  if (sep == '.') return s;
  for (char* p = s; *p; ++p)
    if (*p == '.') *p = sep;
  return s;
}

int count_decimals(const char* s) {
  if (!s) return 0;
  // The regional separator is looked for first, even when a '.' stands before it. Counting stops
  // at the first non-digit, so "1,5e3" has one decimal under ','.
  const char* point = std::strchr(s, kv_decimal_separator());
  if (!point) point = std::strchr(s, '.');
  if (!point) return 0;
  int n = 0;
  for (const char* p = point + 1; n < 6 && *p >= '0' && *p <= '9'; ++p) ++n;
  return n;
}

bool str_to_double(const char* s, double* out) {
  if (!out) return false;
  *out = 0;
  if (!s) return false;
  char sep = kv_decimal_separator();
  auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (is_blank(*s)) ++s;
  // Works on a copy, so the caller's text keeps its separator.
  std::string text(s);
  while (!text.empty() && is_blank(text.back())) text.pop_back();
  // Every '.' becomes the regional separator, which is the one decimal point: a text
  // holding both (under ',' "1.234,5") has two points and is no number.
  for (char& c : text)
    if (c == sep) c = '.';
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  // std::from_chars accepts a leading '-' but no '+'.
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return false;
  // Only decimal digits, a point, a sign and an exponent: no "inf", "nan" or hex.
  for (const char* p = begin; p < end; ++p) {
    char c = *p;
    // Blanks inside the number fail here as well, so a grouped text such as "1 234,50" does not
    // read back.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return false;
  }
  double value = 0;
  auto r = std::from_chars(begin, end, value, std::chars_format::general);
  // Text left over, as in "1.5-2", and values out of range, as in "1e999", are failures.
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return false;
  *out = value;
  return true;
}
