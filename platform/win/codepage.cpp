#include "platform/win/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace win {
namespace {

#include "platform/win/codepage_tables.inc"

// Reverse lookup for the high half: code point -> byte, built once. The letters of
// Latin-1 and Latin Extended-A (below U+0180: the Polish ones and most others the code
// pages hold) are looked up directly; the rest (carons, dashes, quotes, the euro) by
// search.
struct Reverse_Table {
  static constexpr char32_t direct_codes = 0x180;
  std::array<std::pair<char16_t, unsigned char>, 128> entries{};
  std::array<unsigned char, direct_codes> direct{};  // the byte of a code below direct_codes; 0: none

  explicit Reverse_Table(const char16_t (&high)[128]) {
    for (int i = 0; i < 128; ++i) entries[i] = {high[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(entries.begin(), entries.end());
    // A code that two bytes share takes the lower byte, as the search finds it.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->first >= 0x80 && it->first < direct_codes) direct[it->first] = it->second;
  }

  int find(char32_t code) const {
    if (code < 0x80) return static_cast<int>(code);
    if (code < direct_codes) return direct[code] != 0 ? direct[code] : -1;
    if (code > 0xFFFF) return -1;
    auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<char16_t, unsigned char>(char16_t(code), 0));
    return (it != entries.end() && it->first == code) ? it->second : -1;
  }
};

const Reverse_Table& cp1250_reverse() {
  static const Reverse_Table table(cp1250_high);
  return table;
}

const Reverse_Table& iso8859_2_reverse() {
  static const Reverse_Table table(iso8859_2_high);
  return table;
}

void append_cp1250(std::string& out, char32_t code) {
  int byte = unicode_to_cp1250(code);
  if (byte >= 0) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out += cp1250_best_fit(code);
}

}  // namespace

char16_t cp1250_to_unicode(unsigned char byte) { return byte < 0x80 ? byte : cp1250_high[byte - 0x80]; }
char16_t iso8859_2_to_unicode(unsigned char byte) { return byte < 0x80 ? byte : iso8859_2_high[byte - 0x80]; }
int unicode_to_cp1250(char32_t code) { return cp1250_reverse().find(code); }
int unicode_to_iso8859_2(char32_t code) { return iso8859_2_reverse().find(code); }

std::string cp1250_best_fit(char32_t code) {
  int byte = unicode_to_cp1250(code);
  if (byte >= 0) return std::string(1, static_cast<char>(byte));
  auto it = std::lower_bound(std::begin(best_fit_1250), std::end(best_fit_1250), code,
                             [](const Best_Fit& entry, char32_t c) { return entry.code < c; });
  if (it != std::end(best_fit_1250) && it->code == code) return it->text;
  return "?";
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

char32_t next_utf8(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) {
    ++pos;
    return 0xFFFD;
  }
  char32_t code = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += extra + 1;
  return code;
}

std::string cp1250_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) append_utf8(out, cp1250_to_unicode(c));
  return out;
}

std::u16string cp1250_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (unsigned char c : text) out.push_back(cp1250_to_unicode(c));
  return out;
}

namespace {

// The code points of a Unicode text, decoded one by one by next (which advances the
// index), in Windows-1250; a malformed sequence (U+FFFD) becomes "?". ASCII is the same
// in both, and most text is ASCII: its runs are copied as they stand, between the
// letters that are converted.
template <class Text, class Next>
std::string unicode_to_cp1250(Text text, Next next) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t ascii_end = i;
    while (ascii_end < text.size() && static_cast<std::uint32_t>(text[ascii_end]) < 0x80) ++ascii_end;
    if constexpr (sizeof(text[0]) == 1) {
      out.append(text.data() + i, ascii_end - i);
    } else {
      for (; i < ascii_end; ++i) out.push_back(static_cast<char>(text[i]));
    }
    i = ascii_end;
    if (i == text.size()) break;
    const char32_t code = next(text, i);
    append_cp1250(out, code == 0xFFFD ? U'?' : code);
  }
  return out;
}

// Decodes the UTF-16 unit at text[i] (a surrogate pair takes two), advancing i;
// U+FFFD for a lone surrogate.
char32_t next_utf16(std::u16string_view text, size_t& i) {
  char16_t unit = text[i++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    char32_t code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i] - 0xDC00);
    ++i;
    return code;
  }
  return 0xFFFD;
}

}  // namespace

std::string utf8_to_cp1250(std::string_view text) {
  // Most words are ASCII alone: they are copied whole.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(text);
  return unicode_to_cp1250(text, next_utf8);
}

std::string utf16_to_cp1250(std::u16string_view text) { return unicode_to_cp1250(text, next_utf16); }

std::u16string utf8_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t code = next_utf8(text, pos);
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size();) append_utf8(out, next_utf16(text, i));
  return out;
}

}  // namespace win
