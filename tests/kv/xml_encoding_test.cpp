#include "kv/kvtxlib/xml_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_writer.h"
#include "support/temp_dir.h"

namespace {

const char* const kEncodingNames[] = {"Doc", "Text", "Value"};
enum { ID_DOC, ID_TEXT, ID_VALUE };

// "zażółć gęślą jaźń" and the upper-case Polish letters, in Windows-1250.
const std::string kPolish = "za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";

struct Round_Trip {
  std::string file;   // bytes on disk
  std::string text;   // read back from the element
  std::string value;  // read back from the attribute
};

Round_Trip round_trip(Xml_Encoding mode, const std::string& text) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("rt.xml");
  xml_set_encoding(mode);
  EXPECT_TRUE(xml_open_file(path, kEncodingNames, 3));
  xml_open_tag_attrs(ID_DOC, ID_VALUE, text.c_str(), -1);
  xml_text_element(ID_TEXT, text.c_str());
  xml_close_tag(ID_DOC);
  EXPECT_TRUE(xml_close_output().ok());

  Round_Trip result;
  result.file = test_support::read_file(path);
  Xml_Tree tree(kEncodingNames, 3);
  EXPECT_TRUE(xml_read_file(&tree, path));
  EXPECT_EQ(xml_encoding(), mode);  // as the declaration named it
  const Xml_Tree_Node* root = tree.root();
  if (root == nullptr || root->first_child() == nullptr) return result;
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

TEST(XmlEncodingRoundTrip, EveryTextByteSurvivesNoneAndUtf8) {
  // Every byte above the blank (leading blanks of a text are dropped). Under utf-8 the
  // reader turns the no-break space, the en dash and the right double quotation mark into
  // their plain forms.
  std::string all;
  for (int b = 0x21; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(round_trip(Xml_Encoding::none, all).text, all);
  std::string plain = all;
  for (char& c : plain) {
    if (c == '\xA0') c = ' ';
    if (c == '\x96') c = '-';
    if (c == '\x94') c = '"';
  }
  Round_Trip rt = round_trip(Xml_Encoding::utf_8, all);
  EXPECT_EQ(rt.text, plain);
  EXPECT_EQ(rt.value, plain);
}

TEST(XmlEncodingInput, Utf8ToWindows1250) {
  struct Row { const char* name; std::string utf8; std::string cp1250; };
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

TEST(XmlEncodingInput, IsoToWindows1250MovesOnlyTheSixLetters) {
  std::string all;
  for (int b = 1; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  std::string expected = all;
  const char* const pairs[][2] = {{"\xA1", "\xA5"}, {"\xA6", "\x8C"}, {"\xAC", "\x8F"},
                                  {"\xB1", "\xB9"}, {"\xB6", "\x9C"}, {"\xBC", "\x9F"}};
  for (const auto& p : pairs) expected[static_cast<unsigned char>(p[0][0]) - 1] = p[1][0];
  std::string converted = all;
  iso2_to_cp1250(converted);
  EXPECT_EQ(converted, expected);
  iso2_to_cp1250(all.data());
  EXPECT_EQ(all, expected);
}

TEST(XmlEncodingDeclaration, ReadingSetsTheMode) {
  struct Row { const char* name; std::string doc; Xml_Encoding mode; std::string text; };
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
