#include "kv/kvtxlib/kv_interp.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numbers>
#include <system_error>

#include "kv/kvtxlib/kv_darr.h"
#include "platform/win/codepage.h"

namespace {

// Windows-1250 texts, indexed by code.
const char* const error_texts[] = {
    nullptr,
    "Błąd syntaktyczny"_cp,                    // 1
    "Nieznany operator arytmetyczny: %s",             // 2
    "Nieznana funkcja: %s",                           // 3
    "Niepoprawny zapis funkcji: %s()",                // 4
    "Brak nawiasu ')'",                               // 5
    "Niezdefiniowana zmienna: %s",                    // 6
    "Dzielenie przez zero",                           // 7
    "Błędny argument funkcji: %s(%lf)"_cp,       // 8
    "Nieznany błąd w wyrażeniu"_cp,         // 9
    "Redefiniowana zmienna: %s",                      // 10
    "Zmienna %s jest zablokowana",                    // 11
    "Niewłaściwy zapis liczby: %s"_cp,         // 12
    "Błędne odwołanie do pozycji: %s"_cp,   // 13
    "Odwołanie do nieaktywnej pozycji: %s"_cp,      // 14
    "Brak nawiasu ']'",                               // 15
};

const char* const function_names[] = {"sqrt", "sin", "cos", "tan", "ctan"};

constexpr std::size_t max_name = 100;  // characters of a name the token keeps
constexpr int max_nesting = 200;      // deeper expressions are refused, not recursed into

// Character classes of the "C" locale, whatever locale the process runs in.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "%lf": six decimals, '.' as decimal point.
std::string fixed6(double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return "?";
  return std::string(buf, r.ptr);
}

// Decimal exponent of the leading digit of a number text "ddd.ddde[+-]ddd" that
// from_chars found out of range: above 0 it overflowed, otherwise it underflowed.
bool overflows(const std::string& num) {
  std::size_t e = num.find('e');
  std::string mant = num.substr(0, e);
  long long exp = 0;
  if (e != std::string::npos) {
    std::size_t i = e + 1;
    bool neg = false;
    if (i < num.size() && (num[i] == '+' || num[i] == '-')) neg = num[i++] == '-';
    for (; i < num.size(); ++i) {
      exp = exp * 10 + (num[i] - '0');
      if (exp > 100000000) break;  // far beyond any double either way
    }
    if (neg) exp = -exp;
  }
  std::size_t point = mant.find('.');
  if (point == std::string::npos) point = mant.size();
  std::size_t first = mant.find_first_not_of("0.");
  if (first == std::string::npos) return false;  // zero
  long long lead = first < point ? static_cast<long long>(point - first) - 1
                                 : -static_cast<long long>(first - point);
  return lead + exp > 0;
}

}  // namespace

// ---------------------------------------------------------------------------- errors

const char* KV_interp_error::text(int code) {
  if (code < 1 || code > 15) return nullptr;
  return error_texts[code];
}

std::string KV_interp_error::message() const {
  const char* f = text(code);
  if (!f) return {};
  std::string m;
  for (const char* p = f; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      m += arg;
      ++p;
    } else if (p[0] == '%' && p[1] == 'l' && p[2] == 'f') {
      m += fixed6(value);
      p += 2;
    } else {
      m += *p;
    }
  }
  return m;
}

// ---------------------------------------------------------------------------- variables

KV_simp_intprt_var_list::~KV_simp_intprt_var_list() { darr_free(&entries_); }

int KV_simp_intprt_var_list::count() const { return darr_count(entries_); }

const KV_simp_intprt_var_list::Entry* KV_simp_intprt_var_list::find(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0, n = count(); i < n; ++i)
    if (std::strcmp(entries_[i].name, name) == 0) return &entries_[i];
  return nullptr;
}

bool KV_simp_intprt_var_list::get_value(const char* name, double* out) const {
  const Entry* e = find(name);
  if (!e) return false;
  if (out) *out = e->value;
  return true;
}

bool KV_simp_intprt_var_list::set(const char* name, double value) {
  if (!name || !*name || std::strlen(name) >= sizeof(Entry::name)) return false;
  if (Entry* e = const_cast<Entry*>(find(name))) {
    e->value = value;
    return true;
  }
  if (!entries_) darr_create(&entries_, 2);
  Entry e{};
  e.value = value;
  std::strcpy(e.name, name);
  return darr_add(&entries_, &e) > 0;
}

// ---------------------------------------------------------------------------- engine

KV_simp_intprt::KV_simp_intprt(KV_simp_intprt_var_list* ext_list, const char* options) {
  error_.clear();
  init(nullptr, nullptr, ext_list, options);
}

void KV_simp_intprt::init(KV_simp_intprt_resolver resolver, void* user, KV_simp_intprt_var_list* ext_list,
                          const char* options) {
  // Numbers are converted by locale-free code, so the process locale is left alone.
  angle_factor_ = 1.0;
  group_separator_ = ' ';
  collecting_ = false;
  resolver_ = resolver;
  resolver_user_ = user;
  ext_list_ = ext_list;
  comment_open_ = comment_close_ = 0;
  if (options && options[0] && options[1]) {
    comment_open_ = options[0];
    comment_close_ = options[1];
  }
}

bool KV_simp_intprt::evaluate(const char* text, double* out) {
  double scratch;
  if (!out) out = &scratch;
  result_ = 0;
  if (!text) {
    *out = 0;
    return true;
  }
  try {
    error_.code = kv_interp_ok;
    collected_count_ = 0;
    pushed_waiting_ = false;
    nesting_ = 0;
    text_ = pos_ = text;
    next_token();
    if (tok_.kind == k_end) {
      *out = 0;
      return true;
    }
    double v = eval_expr() + 0.0;  // + 0.0: a result of -0 reads as 0
    if (!std::isfinite(v)) raise(kv_interp_unknown_error);  // e.g. a named value that is not a number
    *out = v;
    if (tok_.kind != k_end) raise(kv_interp_syntax);
    result_ = v;
    return true;
  } catch (const KV_interp_error& e) {
    error_ = e;
  } catch (...) {
    // Out of memory or a resolver that threw: still only a failed evaluation.
    error_.clear();
    error_.code = kv_interp_unknown_error;
  }
  return false;
}

void KV_simp_intprt::raise(std::uint8_t code, std::string arg, double value) {
  KV_interp_error e;
  e.code = code;
  e.arg = std::move(arg);
  e.value = value;
  throw e;
}

void KV_simp_intprt::push_back_token(const Token& t) {
  pushed_ = t;
  pushed_waiting_ = true;
}

void KV_simp_intprt::next_token() {
  if (pushed_waiting_) {
    tok_ = pushed_;
    pushed_waiting_ = false;
    return;
  }
  tok_.name.clear();
  tok_.value = 0;
  for (;;) {
    while (is_space(*pos_)) ++pos_;
    if (!comment_open_ || *pos_ != comment_open_) break;
    const char* close = std::strchr(pos_ + 1, comment_close_);
    pos_ = close ? close + 1 : pos_ + std::strlen(pos_);  // unclosed: to the end
  }
  const char* start = pos_;
  char c = *pos_;
  if (c == '\0') {
    tok_.kind = k_end;
    return;
  }
  if (is_letter(c)) {
    while (is_letter(*pos_) || is_digit(*pos_) || *pos_ == '_' || *pos_ == '[' || *pos_ == ']' || *pos_ == ':') {
      if (*pos_++ == ']') break;  // poz[12] is one name
    }
    std::size_t len = static_cast<std::size_t>(pos_ - start);
    for (int f = k_sqrt; f <= k_ctan; ++f) {
      if (len == std::strlen(function_names[f]) && std::memcmp(start, function_names[f], len) == 0) {
        tok_.kind = static_cast<Kind>(f);
        tok_.name = function_names[f];
        return;
      }
    }
    tok_.kind = k_name;
    tok_.name.assign(start, len < max_name ? len : max_name);
    return;
  }
  if (is_digit(c)) {
    read_number(start);
    return;
  }
  if (c == ',' || c == '.') {
    const char* end = pos_ + 1;
    while (is_digit(*end)) ++end;
    raise(kv_interp_bad_number, std::string(start, end));
  }
  ++pos_;
  switch (c) {
    case ')': tok_.kind = k_close; return;
    case '%': tok_.kind = k_percent; return;
    case '(': tok_.kind = k_open; return;
    case '*': tok_.kind = k_star; return;
    case '+': tok_.kind = k_plus; return;
    case ';': tok_.kind = k_semicolon; return;
    case '-': tok_.kind = k_minus; return;
    case '/': tok_.kind = k_slash; return;
    case '=': tok_.kind = k_equals; return;
    case '^': tok_.kind = k_caret; return;
    default: raise(kv_interp_unknown_operator, std::string(1, c));
  }
}

void KV_simp_intprt::read_number(const char* start) {
  // Collected with '.' as decimal point, blanks between digit groups dropped.
  std::string num;
  bool point = false;
  for (;;) {
    char c = *pos_;
    if (is_digit(c)) {
      num += c;
      ++pos_;
    } else if (c == ',' || c == '.') {
      if (point) raise(kv_interp_syntax);
      point = true;
      num += '.';
      ++pos_;
    } else if ((is_blank(c) || c == group_separator_) && is_digit(pos_[-1])) {
      const char* q = pos_;
      while (is_blank(*q) || *q == group_separator_) ++q;
      if (!is_digit(*q)) break;  // the blanks end the number
      pos_ = q;
    } else {
      break;
    }
  }
  if (num.back() == '.') num += '0';
  if (*pos_ == 'e' || *pos_ == 'E') {
    const char* q = pos_ + 1;
    if (*q == '+' || *q == '-') ++q;
    if (!is_digit(*q)) raise(kv_interp_syntax);
    num += 'e';
    num.append(pos_ + 1, q);
    pos_ = q;
    while (is_digit(*pos_)) num += *pos_++;
  }
  double v = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    if (overflows(num)) raise(kv_interp_bad_number, std::string(start, pos_));
    v = 0;  // below the smallest double
  } else if (r.ec != std::errc() || r.ptr != num.data() + num.size()) {
    raise(kv_interp_bad_number, std::string(start, pos_));
  }
  tok_.kind = k_number;
  tok_.value = v;
}

namespace {

// Sums and products may leave the range of double; such a result is not a number the
// estimate can carry.
double finite_or_raise(double v) {
  if (!std::isfinite(v)) {
    KV_interp_error e;
    e.code = kv_interp_unknown_error;
    throw e;
  }
  return v;
}

}  // namespace

double KV_simp_intprt::eval_expr() {
  double v = eval_term();
  while (tok_.kind == k_plus || tok_.kind == k_minus) {
    Kind op = tok_.kind;
    next_token();
    double r = eval_term();
    v = finite_or_raise(op == k_plus ? v + r : v - r);
  }
  return v;
}

double KV_simp_intprt::eval_term() {
  double v = eval_power();
  if (tok_.kind == k_percent) {
    Token percent = tok_;
    next_token();
    if (tok_.kind == k_star) {
      v *= 0.01;
    } else {
      // Not "%*": the percent stands where no level expects it.
      push_back_token(tok_);
      tok_ = percent;
    }
  }
  while (tok_.kind == k_star || tok_.kind == k_slash) {
    Kind op = tok_.kind;
    next_token();
    double r = eval_power();
    if (op == k_star) {
      if (tok_.kind == k_percent) {
        r *= 0.01;
        next_token();
      }
      v = finite_or_raise(v * r);
    } else {
      if (r == 0) raise(kv_interp_division_by_zero);
      v = finite_or_raise(v / r);
    }
  }
  return v;
}

double KV_simp_intprt::eval_power() {
  if (++nesting_ > max_nesting) raise(kv_interp_syntax);
  double v = eval_factor();
  if (tok_.kind == k_caret) {
    next_token();
    double r = eval_power();  // right-associative: 2^3^2 is 2^9
    double p = std::pow(v, r);
    if (!std::isfinite(p)) raise(kv_interp_bad_argument, "pow", v);
    v = p;
  }
  --nesting_;
  return v;
}

double KV_simp_intprt::eval_factor() {
  if (tok_.kind != k_open) return eval_primary();
  next_token();
  double v = eval_expr();
  if (tok_.kind != k_close) raise(kv_interp_missing_bracket);
  next_token();
  return v;
}

double KV_simp_intprt::eval_primary() {
  double v = 0;
  switch (tok_.kind) {
    case k_minus:
    case k_plus: {
      bool negate = tok_.kind == k_minus;
      next_token();
      if (tok_.kind <= k_number)  // a function, a name or a number
        v = eval_primary();
      else if (tok_.kind == k_open)
        v = eval_power();  // the sign covers the power: -(2)^2 is -4
      else
        raise(kv_interp_syntax);
      if (negate && v != 0) v = -v;
      return v;
    }
    case k_number:
      v = tok_.value;
      next_token();
      return v;
    case k_name:
      return eval_name();
    case k_sqrt:
    case k_sin:
    case k_cos:
    case k_tan:
    case k_ctan: {
      Kind f = tok_.kind;
      next_token();
      if (tok_.kind != k_open) raise(kv_interp_function_form, function_names[f]);
      if (++nesting_ > max_nesting) raise(kv_interp_syntax);
      next_token();
      double arg = eval_expr();
      if (tok_.kind != k_close) raise(kv_interp_missing_bracket);
      --nesting_;
      next_token();
      return eval_function(f, arg);
    }
    default:
      raise(kv_interp_syntax);
  }
}

double KV_simp_intprt::eval_function(Kind f, double arg) {
  const char* name = function_names[f];
  if (f == k_sqrt) {
    if (arg < 0) raise(kv_interp_bad_argument, name, arg);
    return std::sqrt(arg);
  }
  double rad = arg * (1.0 / 180) * angle_factor_ * std::numbers::pi;
  double v = 0;
  switch (f) {
    case k_sin: v = std::sin(rad); break;
    case k_cos: v = std::cos(rad); break;
    case k_tan: v = std::tan(rad); break;
    default: v = 1 / std::tan(rad); break;  // ctan
  }
  // ctan(0) and its like have no value.
  if (!std::isfinite(v)) raise(kv_interp_bad_argument, name, arg);
  return v;
}

double KV_simp_intprt::eval_name() {
  std::string name = tok_.name;
  next_token();
  if (collecting_) {
    if (collected_count_ < 10) {
      std::memcpy(collected_[collected_count_], name.c_str(), name.size() + 1);
      ++collected_count_;
    }
    return 1.0;
  }
  double v = 0;
  if (vars_.get_value(name.c_str(), &v)) return v;
  if (resolver_) {
    switch (resolver_(name.c_str(), &v, resolver_user_)) {
      case 0: return v;
      case 2: raise(kv_interp_locked_name, name);
      case 3: raise(kv_interp_bad_position, name);
      case 4: raise(kv_interp_inactive_position, name);
      case 5: raise(kv_interp_missing_square_bracket, name);
      default: break;
    }
  }
  if (ext_list_ && ext_list_->get_value(name.c_str(), &v)) return v;
  raise(kv_interp_undefined_name, name);
}

// ---------------------------------------------------------------------------- entries

namespace {

// A text that is one plain number ("1", "0,0123", "12.5"): digits with at most one
// decimal separator between digits. It reads as the engine reads it, without the engine.
bool plain_number(const char* text, double* out) {
  char num[32];
  std::size_t n = 0;
  bool point = false;
  // The digits as an integer and how many follow the point, while they are few.
  std::uint64_t digits = 0;
  int decimals = 0;
  for (const char* p = text; *p; ++p) {
    if (n + 1 >= sizeof num) return false;
    if (is_digit(*p)) {
      num[n++] = *p;
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      if (point) ++decimals;
    } else if ((*p == ',' || *p == '.') && !point && n > 0 && is_digit(p[1])) {
      point = true;
      num[n++] = '.';
    } else {
      return false;
    }
  }
  if (n == 0) return false;
  // Up to 15 digits the integer and the power of ten are exact doubles, and their
  // quotient rounds as reading the decimal rounds: no need for from_chars.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n - (point ? 1 : 0) <= 15 && decimals < static_cast<int>(std::size(powers))) {
    if (out) *out = static_cast<double>(digits) / powers[decimals];
    return true;
  }
  double v = 0;
  const auto r = std::from_chars(num, num + n, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != num + n || !std::isfinite(v)) return false;
  if (out) *out = v;
  return true;
}

}  // namespace

bool evaluate_expression(const char* text, double* out) {
  if (text && plain_number(text, out)) return true;
  // On the stack: the import evaluates every number cell, and the engine is too large for
  // the allocator's quick path, so a heap engine per call cost more than the evaluation.
  // Building it allocates nothing and evaluating never throws.
  KV_simp_intprt engine(nullptr, "{}");
  return engine.evaluate(text, out);
}

bool check_expression(const char* text) {
  double dropped = 0;
  return evaluate_expression(text, &dropped);
}
