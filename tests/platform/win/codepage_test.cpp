#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Fit_Row {
  const char* name;
  const char* utf8;
  const char* cp1250;
};

TEST(Codepage, Utf8IntoCp1250UsesTheCodePageThenTheBestFit) {
  const Fit_Row rows[] = {
      {"Polish letters are single bytes", "Ilość ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż", "Ilo\x9C\xE6 \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF \xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
      {"superscript cube becomes a plain digit", "m³", "m3"},
      {"superscript square and one", "m² ¹", "m2 1"},
      {"accent the code page lacks drops to the base letter", "Àà ñ", "Aa n"},
      {"minus sign becomes hyphen", "−5", "-5"},
      {"ligature is spelled out", "ﬁrma", "firma"},
      {"en dash and hard space are in the code page", "a–b\xC2\xA0" "c", "a\x96" "b\xA0" "c"},
      {"no fit at all gives a question mark", "漢", "?"},
      {"malformed UTF-8 gives a question mark", "a\xC3(b", "a?(b"},
  };
  for (const Fit_Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(win::utf8_to_cp1250(row.utf8), row.cp1250);
  }
}

TEST(Codepage, EveryCp1250ByteRoundTripsThroughUtf8AndUtf16) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(win::utf8_to_cp1250(win::cp1250_to_utf8(all)), all);
  EXPECT_EQ(win::utf16_to_cp1250(win::cp1250_to_utf16(all)), all);
}

// Each code point up to U+2FFF is the lowest byte that stands for it, or none: the
// letters looked up directly and those searched for alike.
TEST(Codepage, EachCodePointFindsTheByteThatStandsForIt) {
  for (char32_t code = 0; code < 0x3000; ++code) {
    int cp1250 = -1, iso = -1;
    for (int b = 255; b >= 0; --b) {
      if (win::cp1250_to_unicode(static_cast<unsigned char>(b)) == code) cp1250 = b;
      if (win::iso8859_2_to_unicode(static_cast<unsigned char>(b)) == code) iso = b;
    }
    ASSERT_EQ(win::unicode_to_cp1250(code), cp1250) << std::hex << static_cast<std::uint32_t>(code);
    ASSERT_EQ(win::unicode_to_iso8859_2(code), iso) << std::hex << static_cast<std::uint32_t>(code);
  }
}

TEST(Codepage, Utf16AndUtf8ConvertBothWaysIncludingSurrogatePairs) {
  const std::string text = "zażółć 🙂 €";
  EXPECT_EQ(win::utf16_to_utf8(win::utf8_to_utf16(text)), text);
  EXPECT_EQ(win::utf8_to_utf16("🙂").size(), 2u);
  EXPECT_EQ(win::utf16_to_utf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(Codepage, Iso8859_2DiffersFromCp1250InTheSixLetters) {
  // Ą Ś Ź ą ś ź sit at other bytes in ISO-8859-2; the rest of the Polish letters agree.
  const struct { char32_t code; int cp1250; int iso; } rows[] = {
      {0x0104, 0xA5, 0xA1}, {0x015A, 0x8C, 0xA6}, {0x0179, 0x8F, 0xAC},
      {0x0105, 0xB9, 0xB1}, {0x015B, 0x9C, 0xB6}, {0x017A, 0x9F, 0xBC},
      {0x0141, 0xA3, 0xA3}, {0x017B, 0xAF, 0xAF}, {0x00F3, 0xF3, 0xF3},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(win::unicode_to_cp1250(row.code), row.cp1250);
    EXPECT_EQ(win::unicode_to_iso8859_2(row.code), row.iso);
  }
}

}  // namespace

// The literal is made by the compiler: it must give the bytes the run-time conversion gives,
// be a constant, and count its bytes like a plain literal.
static_assert(sizeof("Usuń wiersz"_cp) == 12);
static_assert("Usuń"_cp[3] == '\xF1');

TEST(Codepage, Cp1250LiteralEqualsTheRunTimeConversion) {
  EXPECT_EQ(std::string("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"_cp), win::utf8_to_cp1250("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"));
  EXPECT_EQ(std::string("„cudzysłów” – … • ±2 °C\u00A0x"_cp), win::utf8_to_cp1250("„cudzysłów” – … • ±2 °C\u00A0x"));
  EXPECT_STREQ("plain ASCII"_cp, "plain ASCII");
  constexpr const char* table[] = {"Ilość"_cp, "Sprzęt"_cp};
  EXPECT_EQ(std::string(table[1]), "Sprz\xEAt");
}
