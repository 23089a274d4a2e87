/*
 * Expands printf-style patterns into a growing string, with one parser for two kinds of argument
 * list. The public entries wrap their arguments in an Arg_Source, and run_format walks the pattern
 * once, fills a Conversion for each "%" and hands it to the integer, floating or text formatter.
 * Each formatter pulls its own value from the source, so arguments are consumed strictly in
 * pattern order, "*" widths and precisions before the value they apply to. Digits come from
 * std::to_chars, and emit_number then places sign, prefix and padding. The source keeps the read
 * position, so it serves one pass only.
 */
#include "kv/kvtxlib/kv_message_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

// Beyond these, a format asks for more than any message can mean; the excess is ignored.
constexpr int max_width = 4096;
// The digit buffer in format_floating is sized from this limit, so the two must change together.
constexpr int max_precision = 400;

// The length modifier decides which type Va_Source reads; a wrong mapping would also misread the
// arguments that follow.
enum class Length { none, hh, h, l, ll, L, z, j, t };

// One parsed "%" item, starting from the defaults that hold when the pattern names no flag, width
// or precision.
struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  // Kept apart from 0, because "%.0f" and "%f" differ: 0 digits against the default 6.
  int precision = -1;  // -1: none
  Length length = Length::none;
  char conversion = 0;
};

// Where the arguments come from: a va_list or a typed list.
class Arg_Source {
public:
  virtual ~Arg_Source() = default;
  virtual int next_int() = 0;  // for "*"
  virtual long long next_signed(Length length) = 0;
  virtual unsigned long long next_unsigned(Length length) = 0;
  virtual long double next_double(Length length) = 0;
  virtual std::string next_text(Length length) = 0;  // Windows-1250
  virtual unsigned next_char(Length length) = 0;
  virtual uintptr_t next_pointer() = 0;
};

// Reads C varargs. The caller's types must match the pattern, since nothing here can check them.
class Va_Source : public Arg_Source {
public:
  // Works on its own copy, so the caller's list is left for the caller to end; the destructor ends
  // this one. Copying the object is disabled because va_end must run once for each va_copy.
  explicit Va_Source(va_list args) { va_copy(args_, args); }
  ~Va_Source() override { va_end(args_); }
  Va_Source(const Va_Source&) = delete;
  Va_Source& operator=(const Va_Source&) = delete;

  int next_int() override { return va_arg(args_, int); }
  // Types smaller than int arrive promoted to int, so they are read as int and then narrowed: 300
  // under "%hhd" becomes 44.
  long long next_signed(Length length) override {
    switch (length) {
      case Length::hh: return static_cast<signed char>(va_arg(args_, int));
      case Length::h: return static_cast<short>(va_arg(args_, int));
      case Length::l: return va_arg(args_, long);
      case Length::ll: return va_arg(args_, long long);
      case Length::z: return va_arg(args_, ptrdiff_t);
      case Length::j: return va_arg(args_, intmax_t);
      case Length::t: return va_arg(args_, ptrdiff_t);
      case Length::none:
      case Length::L: return va_arg(args_, int);
    }
    return 0;
  }
  unsigned long long next_unsigned(Length length) override {
    switch (length) {
      case Length::hh: return static_cast<unsigned char>(va_arg(args_, unsigned));
      case Length::h: return static_cast<unsigned short>(va_arg(args_, unsigned));
      case Length::l: return va_arg(args_, unsigned long);
      case Length::ll: return va_arg(args_, unsigned long long);
      case Length::z: return va_arg(args_, size_t);
      case Length::j: return va_arg(args_, uintmax_t);
      case Length::t: return static_cast<unsigned long long>(va_arg(args_, ptrdiff_t));
      case Length::none:
      case Length::L: return va_arg(args_, unsigned);
    }
    return 0;
  }
  long double next_double(Length length) override {
    if (length == Length::L) return va_arg(args_, long double);
    return va_arg(args_, double);
  }
  // A null pointer prints as "(null)". The whole text is copied before emit_text applies a
  // precision, so it must be zero-terminated even under "%.3s".
  std::string next_text(Length length) override {
    if (length == Length::l) {
      const char16_t* wide = va_arg(args_, const char16_t*);
      return wide ? win::utf16_to_cp1250(wide) : std::string("(null)");
    }
    const char* text = va_arg(args_, const char*);
    return text ? std::string(text) : std::string("(null)");
  }
  unsigned next_char(Length) override { return static_cast<unsigned>(va_arg(args_, int)); }
  uintptr_t next_pointer() override { return reinterpret_cast<uintptr_t>(va_arg(args_, void*)); }

private:
  va_list args_;
};

// Reads a checked list of variants. The stored kind decides what is returned, so a mismatch with
// the pattern yields a converted or empty value instead of a misread; the length modifiers are
// ignored.
class Typed_Source : public Arg_Source {
public:
  explicit Typed_Source(std::span<const Kv_Format_Arg> args) : args_(args) {}

  // Clamped before the narrowing to int, so a huge "*" value cannot wrap around into a small or
  // negative one.
  int next_int() override { return static_cast<int>(std::clamp<long long>(next_signed(Length::none), -max_width, max_width)); }
  long long next_signed(Length) override {
    const Kv_Format_Arg* a = next();
    if (!a) return 0;
    if (auto* i = std::get_if<long long>(a)) return *i;
    // A double is cut toward zero, 3.9 to 3. The bounds lie just inside the range of long long,
    // because converting a value outside it is undefined; NaN fails both comparisons and gives 0
    // too.
    if (auto* d = std::get_if<double>(a)) return *d >= -9.2e18 && *d <= 9.2e18 ? static_cast<long long>(*d) : 0;
    return 0;
  }
  // A negative value wraps modulo 2 to the 64th, so -1 under "%u" prints 18446744073709551615.
  unsigned long long next_unsigned(Length length) override {
    return static_cast<unsigned long long>(next_signed(length));
  }
  long double next_double(Length) override {
    const Kv_Format_Arg* a = next();
    if (!a) return 0;
    if (auto* d = std::get_if<double>(a)) return *d;
    if (auto* i = std::get_if<long long>(a)) return static_cast<long double>(*i);
    return 0;
  }
  // A number under "%s" gives an empty text; it is still consumed, so the next conversion gets the
  // next argument.
  std::string next_text(Length) override {
    const Kv_Format_Arg* a = next();
    if (!a) return {};
    if (auto* s = std::get_if<std::string>(a)) return *s;
    return {};
  }
  unsigned next_char(Length length) override { return static_cast<unsigned>(next_signed(length)); }
  uintptr_t next_pointer() override { return static_cast<uintptr_t>(next_signed(Length::none)); }

private:
  // Stays at the end once the list is used up and returns nullptr from then on, which the readers
  // turn into 0 or "".
  const Kv_Format_Arg* next() { return index_ < args_.size() ? &args_[index_++] : nullptr; }

  std::span<const Kv_Format_Arg> args_;
  size_t index_ = 0;
};

void pad(std::string& out, size_t count, char c) { out.append(count, c); }

// Sign/prefix, zero padding and width around a body of digits.
void emit_number(std::string& out, const Conversion& conv, std::string_view prefix, std::string_view body,
                 bool zero_pad_allowed) {
  // Width is a minimum: a longer text is written whole. Left alignment is tested before zero
  // padding and so wins over it. Zeros go between prefix and digits, blanks before the prefix: -42
  // in width 6 gives "-00042" or "   -42".
  const size_t len = prefix.size() + body.size();
  const size_t width = static_cast<size_t>(conv.width);
  if (len >= width) {
    out += prefix;
    out += body;
    return;
  }
  if (conv.left) {
    out += prefix;
    out += body;
    pad(out, width - len, ' ');
    return;
  }
  if (conv.zero && zero_pad_allowed) {
    out += prefix;
    pad(out, width - len, '0');
    out += body;
    return;
  }
  pad(out, width - len, ' ');
  out += prefix;
  out += body;
}

// For text the precision is a maximum length in bytes, which equals characters in Windows-1250.
// The zero flag is dropped so that text is padded with blanks.
void emit_text(std::string& out, const Conversion& conv, std::string_view text) {
  if (conv.precision >= 0 && text.size() > static_cast<size_t>(conv.precision))
    text = text.substr(0, static_cast<size_t>(conv.precision));
  Conversion plain = conv;
  plain.zero = false;
  emit_number(out, plain, {}, text, false);
}

// Splits the value into sign and magnitude, builds the digits, then applies precision and prefix,
// and leaves the width to emit_number.
void format_integer(std::string& out, const Conversion& conv, Arg_Source& args) {
  const char c = conv.conversion;
  const bool is_signed = c == 'd' || c == 'i';
  unsigned long long magnitude = 0;
  bool negative = false;
  if (is_signed) {
    const long long v = args.next_signed(conv.length);
    negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  } else {
    magnitude = args.next_unsigned(conv.length);
  }
  const int base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
  // Ample room: a 64-bit value has at most 22 digits, in octal.
  char digits[80];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, magnitude, base);
  std::string body(digits, end);
  if (c == 'X') std::transform(body.begin(), body.end(), body.begin(), [](char ch) { return ch >= 'a' && ch <= 'f' ? ch - 32 : ch; });
  if (conv.precision >= 0) {
    // An explicit precision of 0 prints the value 0 as no digits at all; any other precision is a
    // minimum digit count, so "%.5d" of 42 gives "00042".
    if (conv.precision == 0 && magnitude == 0) body.clear();
    if (body.size() < static_cast<size_t>(conv.precision)) body.insert(0, static_cast<size_t>(conv.precision) - body.size(), '0');
  }
  std::string prefix;
  if (is_signed) prefix = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
  // Runs after the precision step, so a leading zero that is already there is not doubled: "%#o"
  // of 8 gives "010", and "%#.0o" of 0 gives "0".
  if (conv.alt && c == 'o' && (body.empty() || body.front() != '0')) body.insert(0, "0");
  // Zero gets no prefix. The prefix is kept apart from the digits so that zero padding follows it:
  // "%#06x" of 255 gives "0x00ff".
  if (conv.alt && magnitude != 0 && c == 'x') prefix = "0x";
  if (conv.alt && magnitude != 0 && c == 'X') prefix = "0X";
  // A given precision switches the zero flag off: "%08.3d" of 5 gives five blanks and "005".
  emit_number(out, conv, prefix, body, conv.precision < 0);
}

// Formats the magnitude in lower case with a dot, then adjusts case and decimal separator, and
// passes the sign on as a prefix.
void format_floating(std::string& out, const Conversion& conv, Arg_Source& args, char decimal_point) {
  const char c = conv.conversion;
  const long double raw = args.next_double(conv.length);
  // Even a long double argument is printed with the precision and range of a double.
  const double value = static_cast<double>(raw);
  const bool upper = c == 'F' || c == 'E' || c == 'G' || c == 'A';
  const char lower = static_cast<char>(upper ? c + 32 : c);
  std::chars_format fmt = std::chars_format::fixed;
  if (lower == 'e') fmt = std::chars_format::scientific;
  if (lower == 'g') fmt = std::chars_format::general;
  if (lower == 'a') fmt = std::chars_format::hex;

  // The sign bit is read instead of comparing with 0, so that negative zero keeps its minus.
  const bool negative = std::signbit(value);
  const double magnitude = negative ? -value : value;
  std::string body;
  if (std::isnan(value)) {
    body = "nan";
  } else if (std::isinf(value)) {
    body = "inf";
  } else {
    // Without a precision, "%a" takes the shortest exact form, marked by -1; the others use 6
    // digits. For "%g" a precision of 0 counts as 1.
    int precision = conv.precision < 0 ? (lower == 'a' ? -1 : 6) : conv.precision;
    if (lower == 'g' && precision == 0) precision = 1;
    // The longest case is fixed notation: 309 digits before the point, the point and 400 decimals,
    // 710 characters in all.
    char digits[max_precision + 400];
    std::to_chars_result r = precision < 0 ? std::to_chars(digits, digits + sizeof digits, magnitude, fmt)
                                           : std::to_chars(digits, digits + sizeof digits, magnitude, fmt, precision);
    if (r.ec != std::errc()) r.ptr = digits;
    body.assign(digits, r.ptr);
    // "#" forces a decimal point even with no digits after it. It goes before the exponent:
    // "%#.0e" of 1 gives "1.e+00".
    if (conv.alt && body.find('.') == std::string::npos && body.find_first_of("ni") == std::string::npos) {
      const size_t exp = body.find_first_of(lower == 'a' ? "p" : "e");
      body.insert(exp == std::string::npos ? body.size() : exp, ".");
    }
    if (lower == 'a') body.insert(0, "0x");
  }
  // Comes after "0x" was inserted, so "%A" also prints "0X".
  if (upper) std::transform(body.begin(), body.end(), body.begin(), [](char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; });
  if (decimal_point != '.') std::replace(body.begin(), body.end(), '.', decimal_point);
  const std::string prefix = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
  // Infinity and NaN are padded with blanks, as zeros in front of them would make no sense.
  emit_number(out, conv, prefix, body, std::isfinite(value));
}

// Reads each item in the fixed order flags, width, precision, length, conversion letter. The
// decimal separator is fetched once, so one message uses one separator throughout.
std::string run_format(Kv_Decimal_Point point, std::string_view format, Arg_Source& args) {
  const char decimal_point = point == Kv_Decimal_Point::local ? kv_decimal_separator() : '.';
  std::string out;
  out.reserve(format.size() + 32);
  size_t i = 0;
  const size_t n = format.size();
  while (i < n) {
    const char ch = format[i];
    if (ch != '%') {
      out += ch;
      ++i;
      continue;
    }
    // Remembers where the item began, so that an unfinished or unknown one can be copied out
    // unchanged.
    const size_t start = i++;
    Conversion conv;
    for (; i < n; ++i) {
      const char f = format[i];
      if (f == '-') conv.left = true;
      else if (f == '+') conv.plus = true;
      else if (f == ' ') conv.space = true;
      else if (f == '#') conv.alt = true;
      else if (f == '0') conv.zero = true;
      else if (f == '\'') {}  // grouping: not used in messages
      else break;
    }
    if (i < n && format[i] == '*') {
      const int w = args.next_int();
      if (w < 0) conv.left = true;
      // A negative "*" width means left alignment in its absolute value: -8 acts like "%-8".
      conv.width = std::min(w < 0 ? -w : w, max_width);
      ++i;
    } else {
      while (i < n && format[i] >= '0' && format[i] <= '9') conv.width = std::min(conv.width * 10 + (format[i++] - '0'), max_width);
    }
    if (i < n && format[i] == '.') {
      ++i;
      // A point without digits means precision 0, so "%.f" prints no decimals.
      conv.precision = 0;
      if (i < n && format[i] == '*') {
        const int p = args.next_int();
        // A negative "*" precision counts as none given, and the conversion falls back to its
        // default.
        conv.precision = p < 0 ? -1 : std::min(p, max_precision);
        ++i;
      } else {
        // Capping after each digit keeps the product small, so a digit run of any length cannot
        // overflow the int.
        while (i < n && format[i] >= '0' && format[i] <= '9')
          conv.precision = std::min(conv.precision * 10 + (format[i++] - '0'), max_precision);
      }
    }
    if (i < n) {
      const char l = format[i];
      const char l2 = i + 1 < n ? format[i + 1] : 0;
      if (l == 'h' && l2 == 'h') { conv.length = Length::hh; i += 2; }
      else if (l == 'h') { conv.length = Length::h; ++i; }
      else if (l == 'l' && l2 == 'l') { conv.length = Length::ll; i += 2; }
      else if (l == 'l') { conv.length = Length::l; ++i; }
      else if (l == 'L') { conv.length = Length::L; ++i; }
      else if (l == 'z') { conv.length = Length::z; ++i; }
      else if (l == 'j') { conv.length = Length::j; ++i; }
      else if (l == 't') { conv.length = Length::t; ++i; }
    }
    if (i >= n) {  // a lone '%' at the end stands as it is
      out.append(format.substr(start));
      break;
    }
    conv.conversion = format[i++];
    switch (conv.conversion) {
      case '%': out += '%'; break;
      case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': format_integer(out, conv, args); break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        format_floating(out, conv, args, decimal_point);
        break;
      case 'c': {
        const unsigned code = args.next_char(conv.length);
        // With "l" the code is mapped to Windows-1250; otherwise its low byte is used as it is.
        // Code 0 still yields one character, because the string is built with an explicit length.
        std::string text = conv.length == Length::l ? win::cp1250_best_fit(code)
                                                    : std::string(1, static_cast<char>(code));
        // Only width and left alignment are passed on; with its precision kept, "%.0c" would print
        // nothing.
        emit_text(out, Conversion{conv.left, false, false, false, false, conv.width, -1, Length::none, 'c'}, text);
        break;
      }
      case 's': emit_text(out, conv, args.next_text(conv.length)); break;
      case 'p': {
        char digits[32];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, args.next_pointer(), 16);
        emit_number(out, conv, "0x", std::string_view(digits, static_cast<size_t>(end - digits)), false);
        break;
      }
      // The argument is still consumed, so that the conversions after it read their own values.
      case 'n': (void)args.next_pointer(); break;
      default: out.append(format.substr(start, i - start)); break;  // unknown: shown as written
    }
  }
  return out;
}

}  // namespace

std::string kv_vformat(Kv_Decimal_Point point, std::string_view format, va_list args) {
  Va_Source source(args);
  return run_format(point, format, source);
}

// A null format is treated as an empty one and gives "".
std::string kv_format(Kv_Decimal_Point point, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = kv_vformat(point, format ? format : "", args);
  va_end(args);
  return out;
}

std::string kv_format_args(Kv_Decimal_Point point, std::string_view format, std::span<const Kv_Format_Arg> args) {
  Typed_Source source(args);
  return run_format(point, format, source);
}
