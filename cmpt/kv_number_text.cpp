/*
 * Turns numbers into text and typed text back into numbers. format_picture splits a picture into
 * prefix, placeholders and suffix, has fixed_digits round the value, then trims or pads the digits
 * to the placeholder counts. In the other direction remove_empty_places strips what the character
 * range does not hold, and read_leading_number parses what is left. Digits are printed under a C
 * locale scope and parsed by std::from_chars, which ignores the locale, so the local separator
 * comes in as a parameter.
 */
#include "cmpt/kv_number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kv/kvtxlib/kv_numtext.h"

namespace {

bool is_placeholder(char c) { return c == '0' || c == '#'; }

// The digits of |value| rounded to decimals places: integer digits and fraction digits.
void fixed_digits(double value, int decimals, std::string& integer, std::string& fraction) {
  // Halves round away from zero, as the picture format always did (printf would round
  // an exact half to even); beyond the exact range of a double there is nothing to round.
  double magnitude = std::fabs(value);
  const double scale = std::pow(10.0, decimals);
  // With 0 decimals 2.5 becomes 3 here, where printf alone would print 2.
  if (magnitude * scale < 9007199254740992.0) magnitude = std::round(magnitude * scale) / scale;
  std::vector<char> buffer(400);
  int n = 0;
  {
    Kv_C_Locale_Scope c_locale;
    n = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, magnitude);
    // snprintf returns the length it needed, so a result that does not fit is printed again into a
    // buffer grown for it and its final zero byte.
    if (n >= int(buffer.size())) {
      buffer.resize(size_t(n) + 1);
      n = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, magnitude);
    }
  }
  const std::string text(buffer.data(), size_t(std::max(0, n)));
  const size_t point = text.find('.');
  integer = text.substr(0, point);
  fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
}

}  // namespace

std::string format_picture(double value, std::string_view picture, char separator) {
  const size_t first = picture.find_first_of("0#.");
  // A picture without placeholders comes back unchanged, whatever the value.
  if (first == std::string_view::npos) return std::string(picture);
  const size_t last = picture.find_last_of("0#.");
  const std::string_view prefix = picture.substr(0, first);
  const std::string_view suffix = picture.substr(last + 1);
  // Other characters between the placeholders fall into the body and are not copied: "#,##0" shows
  // 1234 as "1234".
  const std::string_view body = picture.substr(first, last - first + 1);

  const size_t point = body.find('.');
  const std::string_view int_part = body.substr(0, point);
  const std::string_view frac_part = point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  // Integer digits always shown: the placeholders from the first '0' on.
  int int_min = 0;
  if (const size_t zero = int_part.find('0'); zero != std::string_view::npos)
    for (char c : int_part.substr(zero)) int_min += is_placeholder(c) ? 1 : 0;
  // Decimals: as many as there are placeholders, those up to the last '0' always.
  int frac_max = 0, frac_min = 0;
  // "0.0##" gives frac_max 3 and frac_min 1, so with '.' as separator 2 shows as "2.0" and 1.25 as
  // "1.25".
  for (char c : frac_part) {
    if (!is_placeholder(c)) continue;
    ++frac_max;
    if (c == '0') frac_min = frac_max;
  }

  if (!std::isfinite(value)) return std::string(prefix) + (std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF") + std::string(suffix);
  std::string integer, fraction;
  fixed_digits(value, frac_max, integer, fraction);
  while (int(fraction.size()) > frac_min && fraction.back() == '0') fraction.pop_back();
  size_t lead = 0;
  while (lead < integer.size() && integer[lead] == '0') ++lead;
  // Dropping the leading zeros first leaves the decision to int_min: 0.5 is "0.5" under "0.##" but
  // ".5" under "#.##".
  integer.erase(0, lead);
  if (int(integer.size()) < int_min) integer.insert(0, size_t(int_min) - integer.size(), '0');

  const bool shows_nonzero = integer.find_first_not_of('0') != std::string::npos ||
                             fraction.find_first_not_of('0') != std::string::npos;
  std::string out(prefix);
  // The sign goes by the rounded digits: -0.004 under "0.00" shows "0.00".
  if (value < 0 && shows_nonzero) out += '-';
  out += integer;
  if (!fraction.empty()) {
    out += separator;
    out += fraction;
  }
  out += suffix;
  return out;
}

std::optional<double> read_leading_number(std::string_view text, char separator) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    // A plus is skipped and not copied, because std::from_chars accepts no leading plus.
    if (text[i] == '-') number += '-';
    ++i;
  }
  // The longest run that can be a decimal number, with the separator read as '.'.
  bool point = false, digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (!point && (c == separator || c == '.')) {
      // With ',' as separator both "1,5" and "1.5" give 1.5. A second separator ends the number,
      // so "1.2.3" gives 1.2.
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  // An exponent only when digits follow it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exponent += text[j++];
    const size_t digits_from = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') exponent += text[j++];
    // "12e" stays 12, while "12e+3" gives 12000.
    if (j > digits_from) number += exponent;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) return std::nullopt;
  if (error != std::errc()) return 0.0;
  (void)end;
  return value;
}

std::string remove_empty_places(std::string_view text, std::string_view range, char separator) {
  std::string s(text);
  if (range.empty()) return s;
  if (range.find(separator) == std::string_view::npos) {
    // The cut has to come before the filter, which would turn "12,50" into "1250". The comma is
    // looked for first even when a point stands before it: "1.234,50" is cut to "1.234" and, with
    // a range of digits, ends as "1234".
    size_t cut = s.find(',');
    if (cut == std::string::npos) cut = s.find('.');
    if (cut == std::string::npos) cut = s.find(separator);
    if (cut != std::string::npos) s.erase(cut);
  }
  std::string kept;
  for (char c : s)
    if (range.find(c) != std::string_view::npos) kept += c;
  return kept;
}

std::string char_range_with_separator(std::string_view range, char separator) {
  std::string s(range);
  size_t at = s.find(',');
  if (at == std::string::npos) at = s.find('.');
  if (at != std::string::npos) s[at] = separator;
  return s;
}

std::string format_limit_message(std::string_view message, double limit) {
  std::string out(message);
  const size_t at = out.find("%lf");
  if (at == std::string::npos) return out;
  // The largest double prints 309 integer digits, a point and six decimals, which fits here with a
  // sign and the final zero byte.
  char number[400];
  {
    Kv_C_Locale_Scope c_locale;
    std::snprintf(number, sizeof number, "%lf", limit);
  }
  // The message is searched and never used as a format string, so other percent signs in it stay
  // plain text.
  out.replace(at, 3, number);
  return out;
}
