#include "kv/kvtxlib/xml_encoding.h"

#include <array>
#include <string>

#include "kv/kvtxlib/kv_cstr.h"
#include "platform/win/codepage.h"

namespace {

Xml_Encoding current_mode = Xml_Encoding::utf_8;

// Every byte of ISO-8859-2 as Windows-1250. Every character of ISO-8859-2 is in
// Windows-1250, at the same byte or another; its C1 control bytes 0x80-0x9F, which no
// text holds, stay as they are, so a file that put Windows-1250 bytes there still reads
// as it was meant.
const std::array<unsigned char, 256>& iso2_to_cp1250_table() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const int cp = c < 0xA0 ? c : win::unicode_to_cp1250(win::iso8859_2_to_unicode(static_cast<unsigned char>(c)));
      t[static_cast<size_t>(c)] = static_cast<unsigned char>(cp >= 0 ? cp : c);
    }
    return t;
  }();
  return table;
}

unsigned char iso2_byte_to_cp1250(unsigned char c) { return iso2_to_cp1250_table()[c]; }

// Every Windows-1250 byte from 0x80 on as an iso-8859-2 document holds it: the byte of
// the same character in ISO-8859-2, or, for a character that ISO-8859-2 lacks
// („ ” – — … € ± © µ ...), a character reference, which every reader resolves.
const std::array<std::string, 128>& cp1250_to_iso2_table() {
  static const std::array<std::string, 128> table = [] {
    std::array<std::string, 128> t;
    for (int b = 0x80; b < 0x100; ++b) {
      const char16_t code = win::cp1250_to_unicode(static_cast<unsigned char>(b));
      const int iso = win::unicode_to_iso8859_2(code);
      std::string& out = t[static_cast<size_t>(b - 0x80)];
      if (iso >= 0) out.push_back(static_cast<char>(iso));
      else out = "&#" + std::to_string(static_cast<unsigned>(code)) + ";";
    }
    return t;
  }();
  return table;
}

}  // namespace

void xml_set_encoding(Xml_Encoding mode) { current_mode = mode; }
Xml_Encoding xml_encoding() { return current_mode; }

const char* xml_encoding_name(Xml_Encoding mode) {
  switch (mode) {
    case Xml_Encoding::none: return "none";
    case Xml_Encoding::iso_8859_2: return "iso-8859-2";
    case Xml_Encoding::utf_8: return "utf-8";
  }
  return "none";
}

bool xml_encoding_from_name(std::string_view name, Xml_Encoding* mode) {
  struct Known { const char* name; Xml_Encoding mode; };
  static constexpr Known known[] = {
      {"none", Xml_Encoding::none},
      {"iso-8859-2", Xml_Encoding::iso_8859_2},
      {"utf-8", Xml_Encoding::utf_8},
      {"windows-1250", Xml_Encoding::none},  // what "none" holds
  };
  for (const Known& k : known) {
    if (equal_ignoring_ascii_case(name, k.name)) {
      *mode = k.mode;
      return true;
    }
  }
  return false;
}

void iso2_to_cp1250(char* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) *text = static_cast<char>(iso2_byte_to_cp1250(static_cast<unsigned char>(*text)));
}

void iso2_to_cp1250(std::string& text) {
  for (char& c : text) c = static_cast<char>(iso2_byte_to_cp1250(static_cast<unsigned char>(c)));
}

std::string xml_utf8_to_cp1250(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      out.push_back(text[pos++]);
      continue;
    }
    const size_t start = pos;
    char32_t code = win::next_utf8(text, pos);
    if (code == 0xFFFD && pos == start + 1) {
      out.push_back(text[start]);  // not UTF-8: most likely Windows-1250 already
      continue;
    }
    switch (code) {
      case 0x00A0: out.push_back(' '); continue;   // no-break space
      case 0x2013: out.push_back('-'); continue;   // en dash
      case 0x201D: out.push_back('"'); continue;   // right double quotation mark
      default: break;
    }
    out += win::cp1250_best_fit(code);
  }
  return out;
}

std::string xml_convert_input(std::string_view text) {
  switch (current_mode) {
    case Xml_Encoding::none: return std::string(text);
    case Xml_Encoding::iso_8859_2: {
      std::string out(text);
      iso2_to_cp1250(out);
      return out;
    }
    case Xml_Encoding::utf_8: return xml_utf8_to_cp1250(text);
  }
  return std::string(text);
}

std::string_view xml_iso2_form(unsigned char byte) {
  static const std::array<char, 128> ascii = [] {
    std::array<char, 128> t{};
    for (int c = 0; c < 128; ++c) t[static_cast<size_t>(c)] = static_cast<char>(c);
    return t;
  }();
  if (byte < 0x80) return {&ascii[byte], 1};
  return cp1250_to_iso2_table()[byte - 0x80];
}

void xml_append_output_byte(std::string& out, unsigned char byte, Xml_Encoding mode) {
  switch (mode) {
    case Xml_Encoding::none:
      out.push_back(static_cast<char>(byte));
      return;
    case Xml_Encoding::iso_8859_2:
      out += xml_iso2_form(byte);
      return;
    case Xml_Encoding::utf_8:
      win::append_utf8(out, win::cp1250_to_unicode(byte));
      return;
  }
}
