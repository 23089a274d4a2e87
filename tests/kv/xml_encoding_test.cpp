/*
 * Checks the conversion between Windows-1250 text in memory and XML in the modes none, iso-8859-2
 * and utf-8. Some tests write a file and read it back, one hands it to an outside parser, and the
 * others call the converters or the parser directly. The mode is one global setting:
 * xml_set_encoding() fixes it for the writer, and reading a document replaces it with what that
 * document calls for. A test that writes must therefore set the mode before it opens the output.
 */
#include "kv/kvtxlib/xml_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_writer.h"
#include "platform/win/codepage.h"
#include "support/temp_dir.h"
#include "support/xml_dump.h"

namespace {

// The position in this table is the id, so the enum below has to keep the same order; the length 3
// is passed separately.
const char* const kEncodingNames[] = {"Doc", "Text", "Value"};
enum { ID_DOC, ID_TEXT, ID_VALUE };

// "zażółć gęślą jaźń" and the upper-case Polish letters, in Windows-1250.
const std::string kPolish = "za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";

struct Round_Trip {
  std::string file;   // bytes on disk
  std::string text;   // read back from the element
  std::string value;  // read back from the attribute
};

// Writes the same text once as an attribute and once as element content, reads the file back and
// returns both along with the raw bytes, so that callers can compare each separately.
Round_Trip round_trip(Xml_Encoding mode, const std::string& text) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("rt.xml");
  xml_set_encoding(mode);
  EXPECT_TRUE(xml_open_file(path, kEncodingNames, 3));
  xml_open_tag_attrs(ID_DOC, ID_VALUE, text.c_str(), -1);
  xml_text_element(ID_TEXT, text.c_str());
  xml_close_tag(ID_DOC);
  // Closed before the file is read, so that the bytes on disk are complete.
  EXPECT_TRUE(xml_close_output().ok());

  Round_Trip result;
  result.file = test_support::read_file(path);
  Xml_Tree tree(kEncodingNames, 3);
  EXPECT_TRUE(xml_read_file(&tree, path));
  EXPECT_EQ(xml_encoding(), mode);  // as the declaration named it
  const Xml_Tree_Node* root = tree.root();
  // EXPECT checks do not stop the function, and ASSERT cannot be used where a value is returned,
  // so a broken tree is caught here before it is followed.
  if (root == nullptr || root->first_child() == nullptr) return result;
  // "(null)" keeps a missing value apart from an empty one, and a std::string must not be built
  // from a null pointer.
  result.value = root->attr(ID_VALUE) != nullptr ? root->attr(ID_VALUE) : "(null)";
  result.text = root->first_child()->text() != nullptr ? root->first_child()->text() : "(null)";
  return result;
}

TEST(XmlEncodingRoundTrip, PolishTextSurvivesEveryDeclaration) {
  struct Row { const char* name; Xml_Encoding mode; };
  const Row rows[] = {
      {"none", Xml_Encoding::none},
      {"iso-8859-2", Xml_Encoding::iso_8859_2},
      {"utf-8", Xml_Encoding::utf_8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Round_Trip rt = round_trip(r.mode, kPolish);
    EXPECT_EQ(rt.text, kPolish);
    EXPECT_EQ(rt.value, kPolish);
  }
}

TEST(XmlEncodingRoundTrip, BytesOnDiskFollowTheDeclaration) {
  // In mode none the bytes are not converted, so the Windows-1250 text stands in the file as it
  // was given.
  EXPECT_NE(round_trip(Xml_Encoding::none, kPolish).file.find(kPolish), std::string::npos);
  // Under iso-8859-2: s acute 0xB6, a ogonek 0xB1, z acute 0xBC; the letters both code
  // pages share stay.
  const std::string iso = "za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1 \xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF";
  EXPECT_NE(round_trip(Xml_Encoding::iso_8859_2, kPolish).file.find(iso), std::string::npos);
  const std::string utf8 =
      "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 "
      "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB";
  EXPECT_NE(round_trip(Xml_Encoding::utf_8, kPolish).file.find(utf8), std::string::npos);
}

TEST(XmlEncodingRoundTrip, EveryWindows1250CharacterSurvivesEveryDeclaration) {
  // Every byte above the blank (leading blanks of a text are dropped). Under utf-8 the
  // reader turns the no-break space, the en dash and the right double quotation mark into
  // their plain forms.
  std::string all;
  // The 223 bytes include <, & and both quotes, so the test covers escaping along with the code
  // page.
  for (int b = 0x21; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(round_trip(Xml_Encoding::none, all).text, all);
  Round_Trip iso = round_trip(Xml_Encoding::iso_8859_2, all);
  EXPECT_EQ(iso.text, all);
  EXPECT_EQ(iso.value, all);
  std::string plain = all;
  // Only the utf-8 reading changes these three: 0xA0, 0x96 and 0x94 come back as plain blank,
  // minus and quote, where mode iso-8859-2 returned them unchanged.
  for (char& c : plain) {
    if (c == '\xA0') c = ' ';
    if (c == '\x96') c = '-';
    if (c == '\x94') c = '"';
  }
  Round_Trip rt = round_trip(Xml_Encoding::utf_8, all);
  EXPECT_EQ(rt.text, plain);
  EXPECT_EQ(rt.value, plain);
}

// An outside reader (python's XML parser) gets from a file in either declared encoding
// the very characters the program wrote: under iso-8859-2 those it lacks arrive as
// character references.
TEST(XmlEncodingRoundTrip, AStandardParserReadsEveryWindows1250Character) {
  std::string all;
  for (int b = 0x21; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  for (Xml_Encoding mode : {Xml_Encoding::iso_8859_2, Xml_Encoding::utf_8}) {
    SCOPED_TRACE(xml_encoding_name(mode));
    test_support::Temp_Dir dir;
    const std::string path = dir.file("outside.xml");
    xml_set_encoding(mode);
    ASSERT_TRUE(xml_open_file(path, kEncodingNames, 3));
    xml_open_tag_attrs(ID_DOC, ID_VALUE, all.c_str(), -1);
    xml_text_element(ID_TEXT, all.c_str());
    xml_close_tag(ID_DOC);
    ASSERT_TRUE(xml_close_output().ok());
    const test_support::Xml_Dump dump = test_support::dump_xml(path);
    ASSERT_EQ(dump.exit_code, 0) << dump.complaint;
    const std::u32string expected = test_support::cp1250_unicode(all);
    EXPECT_TRUE(dump["0:Doc@Value"] == expected);
    EXPECT_TRUE(dump["1:Text"] == expected);
  }
}

TEST(XmlEncodingOutput, WhatIso88592LacksIsWrittenAsAReference) {
  struct Row { const char* name; std::string cp1250; std::string iso; };
  // The low quote, for example, is byte 0x84 in Windows-1250 and U+201E in Unicode, which is 8222,
  // hence &#8222;. The last row splits its literal because \xA0 followed directly by 250 would be
  // read as one long hex escape.
  const Row rows[] = {
      {"quotes and plus-minus", "Zasypanie „gruntem” ±5 cm"_cp, "Zasypanie &#8222;gruntem&#8221; &#177;5 cm"},
      {"dashes, ellipsis, euro, per mille", "– — … € ‰"_cp, "&#8211; &#8212; &#8230; &#8364; &#8240;"},
      {"symbols", "© ® µ ¶ · « » ¦ ¬ • ™ ‹ ›"_cp,
       "&#169; &#174; &#181; &#182; &#183; &#171; &#187; &#166; &#172; &#8226; &#8482; &#8249; &#8250;"},
      // Letters both code pages hold, at another byte in ISO-8859-2.
      {"letters with caron", "Š š Ž ž Ť ť Ľ ľ ˇ"_cp, "\xA9 \xB9 \xAE \xBE \xAB \xBB \xA5 \xB5 \xB7"},
      {"Polish letters", "Ą ą Ś ś Ź ź"_cp, "\xA1 \xB1 \xA6 \xB6 \xAC \xBC"},
      {"letters at the same byte", "ćęłńóżĆĘŁŃÓŻ"_cp, "ćęłńóżĆĘŁŃÓŻ"_cp},
      {"no-break space stays", "1\xA0" "250", "1\xA0" "250"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out;
    // Each byte is one character in Windows-1250, so it can be converted without its neighbours.
    // The result is appended because one byte may become several, as the seven of &#8222;.
    for (char c : r.cp1250) xml_append_output_byte(out, static_cast<unsigned char>(c), Xml_Encoding::iso_8859_2);
    EXPECT_EQ(out, r.iso);
  }
}

TEST(XmlEncodingInput, Utf8ToWindows1250) {
  struct Row { const char* name; std::string utf8; std::string cp1250; };
  // One character may become several: the half sign takes two bytes in UTF-8 and gives the three
  // of 1/2, so the result can be longer than the input. Bytes that form no whole UTF-8 sequence
  // are copied, which lets stray Windows-1250 letters through unchanged.
  const Row rows[] = {
      {"Polish letters", "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
      {"superscript three: best fit", "m\xC2\xB3", "m3"},
      {"square metre: best fit", "m\xC2\xB2", "m2"},
      {"accented letter absent from the code page", "\xC3\xA0", "a"},
      {"middle dot kept", "\xC2\xB7", "\xB7"},
      {"dot above kept", "\xCB\x99", "\xFF"},
      {"no-break space as a blank", "1\xC2\xA0" "000", "1 000"},
      {"en dash as minus", "\xE2\x80\x93", "-"},
      {"right double quotation mark as a quote", "\xE2\x80\x9D", "\""},
      {"letter of another alphabet of the same block: base letter", "\xC4\x88", "C"},
      {"Latin Extended-B: base letter", "\xC7\x8D", "A"},
      {"fraction: longer than the UTF-8", "\xC2\xBD", "1/2"},
      {"no fit at all", "\xE4\xB8\xAD", "?"},
      {"bytes that are no UTF-8 stay", "\xB9\x9C", "\xB9\x9C"},
      {"truncated sequence stays", "x\xC5", "x\xC5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(xml_utf8_to_cp1250(r.utf8), r.cp1250);
  }
}

// Every ISO-8859-2 character is read as the Windows-1250 byte of the same character; the
// C1 bytes, which ISO-8859-2 leaves to controls, stay as they are.
TEST(XmlEncodingInput, IsoToWindows1250KeepsEveryCharacter) {
  std::string all;
  // Starts at 1 because the char* form used below works on zero-terminated text. Byte b therefore
  // stands at index b - 1.
  for (int b = 1; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  std::string converted = all;
  iso2_to_cp1250(converted);
  ASSERT_EQ(converted.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    const auto iso = static_cast<unsigned char>(all[i]);
    const auto cp = static_cast<unsigned char>(converted[i]);
    if (iso < 0xA0) {
      EXPECT_EQ(cp, iso);
    } else {
      EXPECT_EQ(win::cp1250_to_unicode(cp), win::iso8859_2_to_unicode(iso)) << "byte " << int(iso);
    }
  }
  EXPECT_EQ(converted.substr(0xA1 - 1, 1), "\xA5");  // A ogonek
  EXPECT_EQ(converted.substr(0xA9 - 1, 1), "\x8A");  // S caron
  // This overload converts in place in a zero-terminated buffer, which data() provides, and must
  // agree with the one taking a std::string.
  iso2_to_cp1250(all.data());
  EXPECT_EQ(all, converted);
}

TEST(XmlEncodingDeclaration, ReadingSetsTheMode) {
  struct Row { const char* name; std::string doc; Xml_Encoding mode; std::string text; };
  // The last row writes the same letter twice: byte 0xB1 is converted from ISO-8859-2 and &#261;
  // from its Unicode number, and both give 0xB9.
  const Row rows[] = {
      {"no declaration: utf-8", "<Doc>\xC5\xBC</Doc>", Xml_Encoding::utf_8, "\xBF"},
      {"no declaration, Windows-1250 bytes", "<Doc>\xB9</Doc>", Xml_Encoding::utf_8, "\xB9"},
      {"iso-8859-2", "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><Doc>\xB1\xB6</Doc>", Xml_Encoding::iso_8859_2, "\xB9\x9C"},
      {"ISO-8859-2 in capitals", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><Doc>\xB1</Doc>", Xml_Encoding::iso_8859_2, "\xB9"},
      {"none", "<?xml version=\"1.0\"  encoding=\"none\"?><Doc>\xB1</Doc>", Xml_Encoding::none, "\xB1"},
      {"windows-1250 reads as none", "<?xml version='1.0' encoding='windows-1250'?><Doc>\xB1</Doc>", Xml_Encoding::none, "\xB1"},
      {"unknown name leaves utf-8", "<?xml version=\"1.0\" encoding=\"koi8\"?><Doc>\xC5\xBC</Doc>", Xml_Encoding::utf_8, "\xBF"},
      {"reference under iso-8859-2", "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><Doc>\xB1&#261;</Doc>", Xml_Encoding::iso_8859_2, "\xB9\xB9"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starting from none makes the utf-8 rows meaningful: the parse itself has to set that mode,
    // even when the document has no declaration.
    xml_set_encoding(Xml_Encoding::none);
    Xml_Tree tree(kEncodingNames, 3);
    xml_parse_buffer(&tree, r.doc.data(), r.doc.size());
    EXPECT_EQ(xml_encoding(), r.mode);
    ASSERT_NE(tree.root(), nullptr);
    ASSERT_NE(tree.root()->text(), nullptr);
    EXPECT_EQ(tree.root()->text(), r.text);
  }
}

}  // namespace
