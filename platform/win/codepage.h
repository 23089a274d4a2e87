#pragma once
// Code pages of the product. Inside the product text is Windows-1250 bytes; these
// conversions are used only at its edges (Poppler's Unicode, file names, XML files,
// the window layer). Wide text is UTF-16 in char16_t, never wchar_t.
#include <cstdint>
#include <string>
#include <string_view>

namespace win {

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
// Windows-1250; null gives an empty text.
inline std::string cp(const char* utf8) { return utf8 ? utf8_to_cp1250(utf8) : std::string(); }

std::u16string utf8_to_utf16(std::string_view text);   // malformed bytes -> U+FFFD
std::string utf16_to_utf8(std::u16string_view text);   // lone surrogates -> U+FFFD

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t code);

// Decodes one UTF-8 sequence at text[pos], advancing pos; U+FFFD for a malformed one
// (pos then moves by one byte).
char32_t next_utf8(std::string_view text, size_t& pos);

}  // namespace win
