/*
 * Turns numbers into fixed-width or compact text and rounds them by size or by the estimate's
 * settings; it also compiles and runs the user's wildcard searches. Numbers are rounded first,
 * then printed with a decimal point into a shared ring buffer, where zeros are stripped or
 * thousands grouped. The locale's separator goes in last, because the stripping looks for a point.
 * Ring texts are overwritten as later calls go round, so a caller that keeps one must copy it. A
 * search text passes from wildcard pattern to compiled UTF-8 regex, and matches are reported as
 * Windows-1250 character positions.
 */
#include "estimate/estimate_numtext.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "estimate/estimate_settings.h"
#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

double rounded(double x, double step) {
  round_to_step(&x, step);
  return x;
}

// Formats into a ring buffer without the C library's locale. A text that would not fit
// the ring's 50 characters becomes the exponent form, which always fits.
char* print_to_ring(const char* format, double x) {
  // The largest double has 309 digits before the point, so 512 bytes hold it uncut with a few
  // decimals.
  char big[512];
  {
    Kv_C_Locale_Scope c_locale;
    std::snprintf(big, sizeof big, format, x);
  }
  // 36 digits can gain up to 12 separators when grouped, making 48 characters, which still fits
  // the ring with its terminator.
  if (std::strlen(big) > 36) return fmt_fixed(x, 7, false);
  char* out = fmt_next_buffer();
  str_copy_n(out, big, kFmtBufferSize);
  return out;
}

// A negative count gives an empty text and a large one is cut to leave room for the terminator.
char* ring_fill(char c, int n) {
  char* out = fmt_next_buffer();
  if (n < 0) n = 0;
  if (n > kFmtBufferSize - 1) n = kFmtBufferSize - 1;
  std::memset(out, c, static_cast<std::size_t>(n));
  out[n] = 0;
  return out;
}

}  // namespace

double round_3dp(double x) { return rounded(x, 0.001); }
double round_1dp(double x) { return rounded(x, 0.1); }
double round_2dp(double x) { return rounded(x, 0.01); }
double round_2dp(const double* x) { return x ? rounded(*x, 0.01) : 0; }

// width counts the terminator, so a width of 8 gives at most seven characters. A value out of
// range fills the field with stars, and a zero leaves it blank unless keep_zero is set.
char* format_field(double x, double max, double min, int width, const char* format, bool keep_zero) {
  if (x < min || x > max) return ring_fill('*', width - 1);
  if (x == 0 && !keep_zero) return ring_fill(' ', width - 1);
  char* text = print_to_ring(format, x);
  group_thousands(text, width - 1);
  while (width > 0 && static_cast<int>(std::strlen(text)) >= width) str_delete_char(text, 0);
  return text;
}

// Rounding comes before the range test: 99.9996 becomes 100 and prints as seven stars instead of a
// text too long for the field.
char* format_rms_factor_ex(double x, bool keep_zero) {
  return dot_to_locale_sep(format_field(round_3dp(x), 99.999, -99.999, 8, "%7.3lf", keep_zero));
}

char* format_rms_factor(double x) { return format_rms_factor_ex(x, true); }

char* format_km(double x) { return dot_to_locale_sep(print_to_ring("%5.1f km", round_1dp(x))); }

namespace {

struct Eight_Char_Row {
  double step;
  const char* format;
};

// Picks the step and the matching format that keep the ungrouped text within eight characters; a
// minus sign costs one digit. The limits are tested before rounding: 99.999996 is above 99.99999,
// takes four decimals and prints as 100.0000, still eight characters.
Eight_Char_Row eight_char_row(double x) {
  if (x >= 0) {
    if (x <= 99.99999) return {0.00001, "%.5f"};
    if (x <= 999.9999) return {0.0001, "%.4f"};
    if (x <= 99999.99) return {0.01, "%.2f"};
    return {0.1, "%.1f"};
  }
  if (x >= -9.99999) return {0.00001, "%.5f"};
  if (x >= -99.9999) return {0.0001, "%.4f"};
  if (x >= -999.999) return {0.001, "%.3f"};
  if (x >= -9999.9) return {0.1, "%.1f"};
  return {1, "%.0f"};
}

}  // namespace

double round_8chars(double x) { return rounded(x, eight_char_row(x).step); }

// Uses the same row as round_8chars, so the printed and the rounded value agree. Zero, or a value
// that rounds to it, gives eight spaces.
char* format_8chars(double x) {
  const Eight_Char_Row row = eight_char_row(x);
  x = rounded(x, row.step);
  if (x == 0) return ring_fill(' ', 8);
  char* text = print_to_ring(row.format, x);
  strip_trailing_zeros(text, false);
  // The grouped text needs a third more room; the ring holds 50 characters.
  if (std::strlen(text) <= 36) group_thousands(text, 0);
  return dot_to_locale_sep(text);
}

// Works in place. "2.500" becomes "2.5"; "3.000" becomes "3", or "3.0" with keep_one. A text
// without a point is left alone, so "100" keeps its zeros.
char* strip_trailing_zeros(char* s, bool keep_one) {
  if (!s || !std::strchr(s, '.')) return s;
  std::size_t n = std::strlen(s);
  int removed = 0;
  while (n > 0 && s[n - 1] == '0') {
    s[--n] = 0;
    ++removed;
  }
  if (n > 0 && s[n - 1] == '.') {
    // At least one zero was removed here, so writing one back stays within the old length.
    if (keep_one && removed > 0) {
      s[n] = '0';
      s[n + 1] = 0;
    } else {
      s[n - 1] = 0;
    }
  }
  return s;
}

// A multiplicity of exactly 1 is hidden unless the position asks to show it; other values are
// shown with the position's own number of decimals.
const char* multiplicity_text(const Elpz_Node* position) {
  if (!position) return "";
  const POZ_KATALOG& rec = position->katalog;
  if (!rec.pokaz_krotnosc && rec.krotnosc == 1.0) return "";
  return fmt_fixed(rec.krotnosc, rec.krotnosc_dokl, true);
}

// The size is judged after rounding to two decimals: 9.996 counts as 10.00 and gets one decimal,
// not two.
int magnitude_decimals(double x) {
  const double r = round_2dp(x);
  if (r >= -9.99 && r <= 9.99) return 2;
  if (r >= -99.9 && r <= 99.9) return 1;
  return 0;
}

// Larger values keep fewer decimals, from five down to two: 1234.56789 becomes 1234.5679.
double round_by_magnitude(double x) {
  const double a = std::fabs(x);
  if (a <= 999.99999) return rounded(x, 0.00001);
  if (a <= 9999.9999) return rounded(x, 0.0001);
  if (a <= 99999.999) return rounded(x, 0.001);
  return rounded(x, 0.01);
}

// A fixed number of decimals applies only under ROUND_STALE; other modes, and missing settings,
// round by magnitude.
double round_norm_by_settings(double x, const Config_Round* rounding) {
  if (rounding && rounding->round_naklad_type == ROUND_STALE) return round_to_decimals(x, rounding->round_naklad);
  return round_by_magnitude(x);
}

double round_norm_for(double x, const Base_Node* node) {
  const Ktrd_Node* estimate = node ? node->estimate() : nullptr;
  return round_norm_by_settings(x, estimate ? estimate->rounding() : nullptr);
}

// --- Find pattern ---------------------------------------------------------------------

std::string search_pattern_of(const char* text) {
  // "*" and "?" are absent because they are handled as wildcards before this list is consulted.
  // For example, "5.5 m*" becomes "5\.5\sm.*?".
  static const char special[] = "[\\^$.|+()]-{}";
  std::string out;
  if (!text) return out;
  // One pass over what the user typed: the ".*?" made for a "*" is never rewritten.
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c == '*') {
      out += ".*?";
    } else if (c == '?') {
      out += '.';
    } else if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 0xA0) {
      out += "\\s";
    } else {
      if (std::strchr(special, c)) out += '\\';
      out += c;
    }
  }
  return out;
}

Search_Regex::~Search_Regex() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

// out is emptied first and filled only after a successful compile, so a failure never leaves an
// older search in place.
Kv_Status make_search_regex(const char* text, bool match_case, std::unique_ptr<Search_Regex>& out) {
  out.reset();
  std::unique_ptr<Search_Regex> regex(new Search_Regex);
  // PCRE2_UTF needs the pattern in UTF-8; the error message makes the opposite trip below.
  regex->pattern_ = win::cp1250_to_utf8(search_pattern_of(text));
  // UCP lets "\s" match the no-break spaces of the cell texts and case folding reach the
  // Polish letters.
  uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (!match_case) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex->pattern_.data()), regex->pattern_.size(),
                                   options, &error, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    return Kv_Status::failure(Kv_Status_Kind::format_error,
                              win::utf8_to_cp1250(reinterpret_cast<const char*>(message)));
  }
  regex->code_ = code;
  out = std::move(regex);
  return Kv_Status::success();
}

// start and the results count characters of text, not UTF-8 bytes. start may equal the length,
// where only an empty match is possible. On failure both results are zero.
bool Search_Regex::search(const char* text, int start, int* match_start, int* match_length) const {
  if (match_start) *match_start = 0;
  if (match_length) *match_length = 0;
  if (!text || !code_) return false;
  const int length = static_cast<int>(std::strlen(text));
  if (start < 0 || start > length) return false;
  // Every Windows-1250 byte is one code point, so offsets map through code point counts.
  const std::string utf8 = win::cp1250_to_utf8(text);
  // Holds the byte offset of each character plus the end. For "ż5" it is 0, 2, 3, so a match on
  // "5" at bytes 2 to 3 is reported as start 1, length 1.
  std::vector<std::size_t> byte_of_char;
  byte_of_char.reserve(static_cast<std::size_t>(length) + 1);
  for (std::size_t pos = 0; pos < utf8.size();) {
    byte_of_char.push_back(pos);
    win::next_utf8(utf8, pos);
  }
  byte_of_char.push_back(utf8.size());
  // A differing count would make the offsets point at wrong characters, so the search gives up.
  if (byte_of_char.size() != static_cast<std::size_t>(length) + 1) return false;

  pcre2_code* code = static_cast<pcre2_code*>(code_);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!data) return false;
  // Every "*" is a lazy run: on a long cell that does not match, several of them try
  // each way of cutting the text. The limit ends such a search as no match.
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  if (context) {
    pcre2_set_match_limit(context, SEARCH_MATCH_LIMIT);
    pcre2_set_depth_limit(context, SEARCH_MATCH_LIMIT);
  }
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(),
                             byte_of_char[static_cast<std::size_t>(start)], 0, data, context);
  pcre2_match_context_free(context);
  bool found = false;
  // Negative codes cover both no match and a reached limit. Zero cannot occur, since the match
  // data was sized from the pattern.
  if (rc > 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // Binary search for the first character starting at or after the byte; match ends fall on
    // character boundaries, so the hit is exact.
    auto char_index = [&](PCRE2_SIZE byte) {
      std::size_t lo = 0, hi = byte_of_char.size() - 1;
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (byte_of_char[mid] < byte) lo = mid + 1; else hi = mid;
      }
      return static_cast<int>(lo);
    };
    const int s = char_index(ovector[0]);
    const int e = char_index(ovector[1]);
    if (match_start) *match_start = s;
    if (match_length) *match_length = e - s;
    found = true;
  }
  // The offsets read above live inside this block, so it is freed only after they are converted.
  pcre2_match_data_free(data);
  return found;
}
