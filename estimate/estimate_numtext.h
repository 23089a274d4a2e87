#pragma once
// Small number services of the estimate model: the eight-character number texts of the
// step-3 grid, the rounding rules of norms and quantities, and the find pattern of
// find and replace. Texts come from the foundation's formatting ring (valid for the
// next 19 formatter calls).
#include <memory>
#include <string>

#include "platform/kv_status.h"

class Base_Node;
class Config_Round;
class Elpz_Node;

double round_3dp(double x);
double round_1dp(double x);
double round_2dp(double x);
double round_2dp(const double* x);

// x outside min..max gives width - 1 "*"; 0 without keep_zero gives width - 1 blanks;
// otherwise x printed with format (locale-free), grouped for width - 1, and cut from
// the left until it is shorter than width.
char* format_field(double x, double max, double min, int width, const char* format, bool keep_zero);
char* format_rms_factor_ex(double x, bool keep_zero);  // "%7.3lf" in 7, local separator
char* format_rms_factor(double x);                     // 0 prints as 0.000
char* format_km(double x);                             // "%5.1f km", local separator
double round_8chars(double x);
char* format_8chars(double x);  // fits eight characters; 0 gives eight blanks
// Removes trailing zeros after a '.', then a bare '.', unless keep_one puts one zero back.
char* strip_trailing_zeros(char* s, bool keep_one);
// The multiplicity of a position, empty when it is 1 and not asked to be shown.
const char* multiplicity_text(const Elpz_Node* position);
int magnitude_decimals(double x);
double round_by_magnitude(double x);
// With fixed norm rounding, round_naklad decimals; otherwise by magnitude. A missing
// settings object (a node outside any estimate) rounds by magnitude.
double round_norm_by_settings(double x, const Config_Round* rounding);
double round_norm_for(double x, const Base_Node* node);

// The steps one search of a cell may take (PCRE2's match and depth limits).
inline constexpr unsigned SEARCH_MATCH_LIMIT = 200000;

// A compiled find pattern. Works on Windows-1250 texts; offsets are byte offsets.
class Search_Regex {
public:
  ~Search_Regex();
  Search_Regex(const Search_Regex&) = delete;
  Search_Regex& operator=(const Search_Regex&) = delete;

  // First match at or after start; false when none, also when the search takes more
  // than SEARCH_MATCH_LIMIT steps. Gives its offset and length.
  bool search(const char* text, int start, int* match_start, int* match_length) const;
  bool matches(const char* text) const {
    int s = 0, n = 0;
    return search(text, 0, &s, &n);
  }
  const std::string& pattern() const { return pattern_; }  // UTF-8

private:
  friend Kv_Status make_search_regex(const char* text, bool match_case, std::unique_ptr<Search_Regex>& out);
  Search_Regex() = default;
  void* code_ = nullptr;  // pcre2_code_8, owned
  std::string pattern_;
};

// The pattern text for a find text: regex characters escaped, "*" any run (lazy), "?"
// any one character, blanks, tabs and no-break spaces "\s". Windows-1250 in and out.
std::string search_pattern_of(const char* text);
// Compiles the find text; ignores case unless match_case. A pattern that does not
// compile gives a format error and leaves out empty.
[[nodiscard]] Kv_Status make_search_regex(const char* text, bool match_case, std::unique_ptr<Search_Regex>& out);
