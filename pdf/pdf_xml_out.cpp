#include "pdf/pdf_xml_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

}  // namespace

void Pdf_Xml_Out::number(double v) {
  char buf[64];
  if (!std::isfinite(v)) v = 0;  // a broken PDF must not put "inf" into the file
  v = std::clamp(v, -pdf2xml_max_number, pdf2xml_max_number);
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  if (res.ec != std::errc()) {
    bytes_ += "0.0000";
    return;
  }
  bytes_.append(buf, res.ptr);
}

void Pdf_Xml_Out::integer(long long v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  bytes_.append(buf, res.ptr);
}

void Pdf_Xml_Out::text_element(int indent, const Pdf_Box& box, std::string_view escaped_str) {
  ++page_elements_;
  bytes_.append(static_cast<size_t>(indent), ' ');
  bytes_ += "<text id=\"";
  integer(next_id_++);
  bytes_ += "\" x=\"";
  number(box.x);
  bytes_ += "\" y=\"";
  number(box.y);
  bytes_ += "\" width=\"";
  number(box.width);
  bytes_ += "\" height=\"";
  number(box.height);
  bytes_ += "\" str=\"";
  bytes_ += escaped_str;
  bytes_ += "\"/>";
}

std::string xml_escape(std::string_view cp1250_text) {
  std::string out;
  out.reserve(cp1250_text.size() + 8);
  for (char ch : cp1250_text) {
    auto byte = static_cast<unsigned char>(ch);
    if (const char* e = entity(byte)) {
      out += e;
    } else if (const std::string_view ref = symbol_reference(byte); !ref.empty()) {
      out += ref;
    } else if (byte == '\v' || byte == '\f') {
      out += ' ';  // no XML 1.0 character: a standard parser would refuse the file
    } else if (byte == '\t' || byte == '\n' || byte == '\r' || byte >= 32) {
      out += static_cast<char>(iso_letter(byte));
    } else {
      out += '?';
    }
  }
  return out;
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
  out.append("      <line x1=\"");
  out.number(std::min(xa, xb));
  out.append("\" y1=\"");
  out.number(std::min(ya, yb));
  out.append("\" x2=\"");
  out.number(std::max(xa, xb));
  out.append("\" y2=\"");
  out.number(std::max(ya, yb));
  out.append("\"></line>");
  out.end_line();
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
