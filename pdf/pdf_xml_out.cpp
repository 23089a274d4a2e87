#include "pdf/pdf_xml_out.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "kv/kvtxlib/xml_encoding.h"

namespace {

// A Windows-1250 character that ISO-8859-2 lacks, as its character reference; empty for
// the others.
std::string_view symbol_reference(unsigned char byte) {
  const std::string_view form = xml_iso2_form(byte);
  return form.size() > 1 ? form : std::string_view();
}

// A Windows-1250 character that ISO-8859-2 has, as its ISO-8859-2 byte.
unsigned char iso_letter(unsigned char byte) { return static_cast<unsigned char>(xml_iso2_form(byte)[0]); }

const char* entity(unsigned char byte) {
  switch (byte) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
  }
}

// v x 10^4 rounded to the nearest integer, as "%.4f" rounds it, and its sign.
struct Fixed4_Units {
  bool negative;
  std::uint64_t units;
};

inline Fixed4_Units fixed4_units(double v) {
  // Nearly every number written is a float of a page object's: its 24-bit mantissa times
  // 10^4 takes 38 bits, so v x 10^4 is exact in a double, and adding and taking away 2^52
  // rounds it to the nearest integer, ties to even, as below (the magnitude is tested
  // first, so that a double beyond a float's range is never narrowed to one).
  const double magnitude = std::fabs(v);
  if (magnitude <= 1e9 && static_cast<double>(static_cast<float>(v)) == v) {
    constexpr double two_52 = 4503599627370496.0;
    const double rounded = (magnitude * 1e4 + two_52) - two_52;
    return {std::signbit(v), static_cast<std::uint64_t>(rounded)};
  }
  // The exact value is m x 2^e; m x 10^4 takes at most 67 bits, so v x 10^4 rounded to
  // the nearest integer (ties to even, as printf and std::to_chars round the exact value)
  // is found in 128-bit integers, without the general shortest-digits machinery.
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const bool negative = bits >> 63;
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= std::uint64_t{1} << 52;
  const int exponent = (biased != 0 ? biased : 1) - 1075;
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 10000u;
  std::uint64_t units = 0;  // v x 10^4, rounded
  if (exponent >= 0) {
    units = static_cast<std::uint64_t>(scaled << exponent);  // an integer within the range: exact
  } else if (exponent > -128) {
    const int shift = -exponent;
    const unsigned __int128 whole = scaled >> shift;
    const unsigned __int128 rest = scaled - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    units = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && (units & 1))) ++units;
  }  // (below 2^-74 the value rounds to zero)
  return {negative, units};
}

// The value a reader parses from the text of f. The text is the digits of units with a
// point before the last four: the reader (xml_scan_double) takes them as units / 10^4,
// an exact integer below 2^53 divided by an exact power of ten, which is the correctly
// rounded decimal; the sign goes on last, so "-0.0000" is -0.0 there as here.
double value_of(Fixed4_Units f) {
  const double value = static_cast<double>(f.units) / 1e4;
  return f.negative ? -value : value;
}

// format_fixed4, which also hands over the rounding it wrote.
char* write_fixed4(double v, char* out, Fixed4_Units& rounded) {
  rounded = fixed4_units(v);
  const auto [negative, units] = rounded;
  if (negative) *out++ = '-';  // "-0.0000" for a negative value that rounds to zero, as printf
  static constexpr char pairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849505152535455"
      "5657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  auto pair = [&](unsigned two) {
    std::memcpy(out, pairs + 2 * two, 2);
    out += 2;
  };
  auto integral = static_cast<unsigned>(units / 10000);  // at most 10^7 within the range
  const auto fraction = static_cast<unsigned>(units % 10000);
  // The integral digits written from the last one back, in place.
  int count = 1;
  for (unsigned above = 10; count < 10 && integral >= above; above *= 10) ++count;
  char* const end = out + count;
  char* d = end;
  for (; integral >= 100; integral /= 100) {
    d -= 2;
    std::memcpy(d, pairs + 2 * (integral % 100), 2);
  }
  if (integral >= 10) {
    d -= 2;
    std::memcpy(d, pairs + 2 * integral, 2);
  } else {
    *--d = static_cast<char>('0' + integral);
  }
  out = end;
  *out++ = '.';
  pair(fraction / 100);
  pair(fraction % 100);
  return out;
}

}  // namespace

double fixed4_value(double v) { return value_of(fixed4_units(v)); }

char* format_fixed4(double v, char* out) {
  Fixed4_Units rounded;
  return write_fixed4(v, out, rounded);
}

namespace {

// A number as the file holds it: nothing that is no number, nothing past the range.
double file_number(double v) {
  if (!std::isfinite(v)) v = 0;  // a broken PDF must not put "inf" into the file
  return std::clamp(v, -pdf2xml_max_number, pdf2xml_max_number);
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

void Pdf_Xml_Out::number(double v) {
  char buf[32];
  bytes_.append(buf, format_fixed4(file_number(v), buf));
}

void Pdf_Xml_Out::integer(long long v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  bytes_.append(buf, res.ptr);
}

void Pdf_Xml_Out::text_element(int indent, const Pdf_Box& box, std::string_view escaped_str, bool str_reads_back) {
  ++page_elements_;
  // In one piece, the text too when it fits: the file holds little else, element by element.
  char buf[256];
  char* p = std::fill_n(buf, std::clamp(indent, 0, 64), ' ');
  p = put(p, "<text id=\"");
  p = std::to_chars(p, p + 16, next_id_++).ptr;
  Fixed4_Units x, y, width, height;
  p = put(p, "\" x=\"");
  p = write_fixed4(file_number(box.x), p, x);
  p = put(p, "\" y=\"");
  p = write_fixed4(file_number(box.y), p, y);
  p = put(p, "\" width=\"");
  p = write_fixed4(file_number(box.width), p, width);
  p = put(p, "\" height=\"");
  p = write_fixed4(file_number(box.height), p, height);
  p = put(p, "\" str=\"");
  if (escaped_str.size() + 3 <= static_cast<std::size_t>(buf + sizeof buf - p)) {
    p = put(p, escaped_str);
    p = put(p, "\"/>");
    bytes_.append(buf, p);
  } else {
    bytes_.append(buf, p);
    bytes_ += escaped_str;
    bytes_ += "\"/>";
  }
  if (sink_)
    sink_->text_element(next_id_ - 1, value_of(x), value_of(y), value_of(width), value_of(height), escaped_str,
                        str_reads_back);
}

namespace {

// What xml_escape writes for one byte of a word.
std::string word_form(unsigned char byte) {
  if (const char* e = entity(byte)) return e;
  if (const std::string_view ref = symbol_reference(byte); !ref.empty()) return std::string(ref);
  if (byte == '\v' || byte == '\f') return " ";  // no XML 1.0 character: a standard parser would refuse the file
  if (byte == '\t' || byte == '\n' || byte == '\r' || byte >= 32)
    return std::string(1, static_cast<char>(iso_letter(byte)));
  return "?";
}

// The forms of all 256 bytes, and which bytes stand for themselves (most of a word).
struct Word_Forms {
  std::array<std::string, 256> form;
  std::array<bool, 256> same{};
};

const Word_Forms& word_forms() {
  static const Word_Forms forms = [] {
    Word_Forms f;
    for (int b = 0; b < 256; ++b) {
      f.form[b] = word_form(static_cast<unsigned char>(b));
      f.same[b] = f.form[b].size() == 1 && static_cast<unsigned char>(f.form[b][0]) == b;
    }
    return f;
  }();
  return forms;
}

}  // namespace

std::string_view xml_escaped(std::string_view cp1250_text, std::string& room) {
  const Word_Forms& forms = word_forms();
  std::size_t i = 0;
  while (i < cp1250_text.size() && forms.same[static_cast<unsigned char>(cp1250_text[i])]) ++i;
  if (i == cp1250_text.size()) return cp1250_text;
  room.clear();
  std::size_t run = 0;  // the bytes from here on stand for themselves so far
  for (; i < cp1250_text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp1250_text[i]);
    if (forms.same[byte]) continue;
    room.append(cp1250_text.data() + run, i - run);
    room += forms.form[byte];
    run = i + 1;
  }
  room.append(cp1250_text.data() + run, cp1250_text.size() - run);
  return room;
}

std::string_view xml_escaped(std::string_view cp1250_text, std::string& room, bool& reads_back) {
  // The bytes a reader takes back as themselves unescaped: those that stand for
  // themselves but tab, LF and CR (which it turns), and from 0x80 up only the ISO-8859-2
  // byte of the same character.
  static const std::array<bool, 256> read_back = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const std::string form = word_form(static_cast<unsigned char>(b));
      std::string read(1, static_cast<char>(b));
      iso2_to_cp1250(read);
      t[b] = form.size() == 1 && static_cast<unsigned char>(form[0]) == b && b != '\t' && b != '\n' && b != '\r' &&
             (b < 0x80 || static_cast<unsigned char>(read[0]) == b);
    }
    return t;
  }();
  std::size_t i = 0;
  while (i < cp1250_text.size() && read_back[static_cast<unsigned char>(cp1250_text[i])]) ++i;
  reads_back = i == cp1250_text.size();
  return reads_back ? cp1250_text : xml_escaped(cp1250_text, room);
}

std::string xml_escape(std::string_view cp1250_text) {
  std::string room;
  return std::string(xml_escaped(cp1250_text, room));
}

std::string xml_escape_picture_text(std::string_view cp1250_text) {
  std::string out;
  for (char ch : cp1250_text) {
    auto byte = static_cast<unsigned char>(ch);
    if (const char* e = entity(byte)) {
      out += e;
    } else if (const std::string_view ref = symbol_reference(byte); !ref.empty()) {
      out += ref;
    } else if (byte < 32 && byte != '\t' && byte != '\n' && byte != '\r') {
      out += ' ';  // no XML 1.0 character: a standard parser would refuse the file
    } else {
      out += static_cast<char>(iso_letter(byte));
    }
  }
  return out;
}

void write_line_element(Pdf_Xml_Out& out, double xa, double ya, double xb, double yb) {
  double length = std::sqrt((xa - xb) * (xa - xb) + (ya - yb) * (ya - yb));
  if (!(length >= 5.0)) return;
  out.count_element();
  Fixed4_Units x1, y1, x2, y2;
  char buf[160];  // in one piece, as a text element
  char* p = put(buf, "      <line x1=\"");
  p = write_fixed4(file_number(std::min(xa, xb)), p, x1);
  p = put(p, "\" y1=\"");
  p = write_fixed4(file_number(std::min(ya, yb)), p, y1);
  p = put(p, "\" x2=\"");
  p = write_fixed4(file_number(std::max(xa, xb)), p, x2);
  p = put(p, "\" y2=\"");
  p = write_fixed4(file_number(std::max(ya, yb)), p, y2);
  p = put(p, "\"></line>\r\n");
  out.append(std::string_view(buf, static_cast<std::size_t>(p - buf)));
  if (Layout_Element_Sink* sink = out.element_sink())
    sink->line_element(value_of(x1), value_of(y1), value_of(x2), value_of(y2));
}

bool is_rule_colour(std::uint32_t colorref) {
  unsigned r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  if (r > 245 && g > 245 && b > 245) return false;  // near white
  if (r > 240 && g < 10 && b < 10) return false;    // red
  if (g > 240 && r < 10 && b < 10) return false;    // green
  if (b > 240 && r < 10 && g < 10) return false;    // blue
  if (r > 240 && g > 240 && b < 10) return false;   // yellow
  if (r > 240 && g < 10 && b > 240) return false;   // magenta
  if (r < 10 && g > 240 && b > 240) return false;   // cyan
  return true;
}
