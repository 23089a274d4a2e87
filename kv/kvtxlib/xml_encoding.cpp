#include "kv/kvtxlib/xml_encoding.h"

#include "kv/kvtxlib/kv_cstr.h"
#include "platform/win/codepage.h"

namespace {

Xml_Encoding current_mode = Xml_Encoding::utf_8;

// The six letters that Windows-1250 and ISO-8859-2 place differently, as the writers
// and readers of this program exchange them: {Windows-1250, ISO-8859-2}.
constexpr unsigned char swapped_letters[6][2] = {
    {0xA5, 0xA1},  // A ogonek
    {0x8C, 0xA6},  // S acute
    {0x8F, 0xAC},  // Z acute
    {0xB9, 0xB1},  // a ogonek
    {0x9C, 0xB6},  // s acute
    {0x9F, 0xBC},  // z acute
};
constexpr unsigned char middle_dot = 0xB7;

unsigned char iso2_byte_to_cp1250(unsigned char c) {
  for (const auto& pair : swapped_letters) {
    if (c == pair[1]) return pair[0];
  }
  return c;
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

void xml_append_output_byte(std::string& out, unsigned char byte, Xml_Encoding mode) {
  switch (mode) {
    case Xml_Encoding::none:
      out.push_back(static_cast<char>(byte));
      return;
    case Xml_Encoding::iso_8859_2:
      if (byte == middle_dot) {
        out.push_back(' ');
        return;
      }
      for (const auto& pair : swapped_letters) {
        if (byte == pair[0]) {
          out.push_back(static_cast<char>(pair[1]));
          return;
        }
      }
      out.push_back(static_cast<char>(byte));
      return;
    case Xml_Encoding::utf_8:
      win::append_utf8(out, win::cp1250_to_unicode(byte));
      return;
  }
}
