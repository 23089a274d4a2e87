#pragma once
// Code pages of the product. Inside the product text is Windows-1250 bytes; these
// conversions are used only at its edges (Poppler's Unicode, file names, XML files,
// the window layer). Wide text is UTF-16 in char16_t, never wchar_t.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win {

#include "platform/win/cp1250_high.inc"

// Unicode code point of one Windows-1250 / ISO-8859-2 byte. Bytes the code page leaves
// undefined map to the C1 control of the same value (as Windows does), so every byte
// round-trips.
char16_t cp1250_to_unicode(unsigned char byte);
char16_t iso8859_2_to_unicode(unsigned char byte);

// The Windows-1250 byte of a code point, or -1 when the code page has none.
int unicode_to_cp1250(char32_t code);
int unicode_to_iso8859_2(char32_t code);

// Windows-1250 text for a code point the code page lacks: the best fit that Windows
// itself applies ("²" -> "2", "À" -> "A", "−" -> "-", "ﬁ" -> "fi"), "?" where there is
// none. For a code point the code page has, its own byte.
std::string cp1250_best_fit(char32_t code);

std::string cp1250_to_utf8(std::string_view text);
std::u16string cp1250_to_utf16(std::string_view text);
// Unicode into Windows-1250 with best fit. Malformed UTF-8 bytes and lone surrogates
// become "?"; nothing is dropped silently except zero-width characters.
std::string utf8_to_cp1250(std::string_view text);
std::string utf16_to_cp1250(std::u16string_view text);

// A text a user reads, written in the source as a UTF-8 literal, in the product's
// Windows-1250; null gives an empty text. A literal written in place takes the suffix
// instead ("Usuń wiersz"_cp, below), which the compiler converts.
inline std::string cp(const char* utf8) { return utf8 ? utf8_to_cp1250(utf8) : std::string(); }

namespace detail {

template <std::size_t N>
struct Utf8_Literal {
  char text[N]{};
  constexpr Utf8_Literal(const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
};

constexpr int cp1250_byte_of(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (int i = 0; i < 128; ++i)
    if (cp1250_high[i] == code) return 0x80 + i;
  return -1;
}

// Reads one UTF-8 sequence of a literal; a malformed one stops the compilation (a throw
// is not a constant expression).
constexpr char32_t next_literal_code(const char* text, std::size_t size, std::size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || i + length > size) throw "malformed UTF-8 in a _cp literal";
  char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
  for (int k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) throw "malformed UTF-8 in a _cp literal";
    code = (code << 6) | (next & 0x3F);
  }
  i += length;
  return code;
}

template <Utf8_Literal S>
constexpr std::size_t cp1250_literal_length() {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.text); ++count) next_literal_code(S.text, sizeof(S.text) - 1, i);
  return count;
}

template <Utf8_Literal S>
struct Cp1250_Literal {
  char bytes[cp1250_literal_length<S>() + 1]{};
};

// The Windows-1250 bytes of a UTF-8 literal; a character the code page lacks stops the
// compilation.
template <Utf8_Literal S>
constexpr Cp1250_Literal<S> cp1250_literal_bytes() {
  Cp1250_Literal<S> out;
  std::size_t o = 0;
  for (std::size_t i = 0; i + 1 < sizeof(S.text);) {
    int byte = cp1250_byte_of(next_literal_code(S.text, sizeof(S.text) - 1, i));
    if (byte < 0) throw "a _cp literal holds a character that Windows-1250 lacks";
    out.bytes[o++] = static_cast<char>(byte);
  }
  return out;
}

template <Utf8_Literal S>
inline constexpr Cp1250_Literal<S> cp1250_literal = cp1250_literal_bytes<S>();

}  // namespace detail

std::u16string utf8_to_utf16(std::string_view text);   // malformed bytes -> U+FFFD
std::string utf16_to_utf8(std::u16string_view text);   // lone surrogates -> U+FFFD

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code);

// Decodes one UTF-8 sequence at text[pos], advancing pos; U+FFFD for a malformed one
// (pos then moves by one byte).
char32_t next_utf8(std::string_view text, size_t& pos);

}  // namespace win

// "Usuń wiersz"_cp: the literal's Windows-1250 bytes, made by the compiler. Like a plain
// literal it is a constant array of char with its terminating null (so sizeof counts the
// bytes and texts in constant tables stay constant).
template <win::detail::Utf8_Literal S>
constexpr const auto& operator""_cp() {
  return win::detail::cp1250_literal<S>.bytes;
}
