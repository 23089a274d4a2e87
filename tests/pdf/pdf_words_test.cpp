// How strings become words, in the fonts and turns real producers write: subset fonts
// without a blank or "A" glyph, two-byte subsets, turned text drawn glyph by glyph,
// text drawn twice as fake bold, and Type 3 fonts of numbered bitmap glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_test_util.h"
#include "support/tiny_pdf.h"

using namespace pdf_test;

namespace {

struct Word {
  std::string text;
  float x, y, width, height;
};

// The words of a PDF of one page: its content, its font /F1 (object 5) and the objects after it.
std::vector<Word> words_of(const std::string& content, const std::vector<std::string>& font_objects) {
  std::vector<std::string> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 "
                                   "R >> >> /Contents 4 0 R >>",
                                   test_support::pdf_stream(content)};
  bodies.insert(bodies.end(), font_objects.begin(), font_objects.end());
  test_support::Temp_Dir dir;
  test_support::write_file(dir.path() / "in.pdf", test_support::pdf_of_objects(bodies));
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  std::vector<Word> out;
  EXPECT_TRUE(loader.open(dir.file("in.pdf")));
  if (loader.document() == nullptr) return out;
  for (Pdf_String* w : objects<Pdf_String>(*loader.document(), 1, pdf_kind_string))
    out.push_back({w->get_text(), w->get_x(), w->get_y(), w->get_width(), w->get_height()});
  return out;
}

std::vector<std::string> texts(const std::vector<Word>& words) {
  std::vector<std::string> out;
  for (const Word& w : words) out.push_back(w.text);
  return out;
}

// A ToUnicode map of one-byte or two-byte codes 1.. to the letters of text.
std::string to_unicode(const std::string& letters, int code_bytes) {
  std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def\n1 "
                    "begincodespacerange <" +
                    std::string(2 * code_bytes, '0') + "> <" + std::string(2 * code_bytes, 'F') +
                    "> endcodespacerange\n" + std::to_string(letters.size()) + " beginbfchar\n";
  char line[32];
  for (size_t i = 0; i < letters.size(); ++i) {
    std::snprintf(line, sizeof line, code_bytes == 1 ? "<%02zX> <%04X>\n" : "<%04zX> <%04X>\n", i + 1,
                  static_cast<unsigned char>(letters[i]));
    map += line;
  }
  return map + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

// The letters of "Lorem ipsum" on codes 1..8 in the order they come, as office suites
// number a subset's glyphs: no glyph at code 32 nor at 65.
const std::string subset_letters = "Loremipsu";
const std::string lorem = "<0102> 30 <0304> -30 <05>";                // "Lorem", kerned
const std::string ipsum = "<06> 30 <0708> -30 <0905>";                // "ipsum"
const std::string lorem2 = "<00010002> 30 <00030004> -30 <0005>";

TEST(PdfWords, SubsetFontsWithoutBlankOrAGlyphJoinTheirKernedPieces) {
  const std::vector<std::string> truetype{
      "<< /Type /Font /Subtype /TrueType /BaseFont /BAAAAA+LiberationSans /FirstChar 1 /LastChar 9 /Widths [600 "
      "600 600 600 600 600 600 600 600] /ToUnicode 6 0 R >>",
      test_support::pdf_stream(to_unicode(subset_letters, 1))};
  // Words set apart by a fifth of the font size are two words; kerned pieces are one.
  EXPECT_EQ(texts(words_of("BT /F1 10 Tf 72 800 Td [" + lorem + " -200 " + ipsum + "] TJ ET", truetype)),
            (std::vector<std::string>{"Lorem", "ipsum"}));
  const std::vector<std::string> identity{
      "<< /Type /Font /Subtype /Type0 /BaseFont /CAAAAA+DejaVuSans /Encoding /Identity-H /DescendantFonts [6 0 R] "
      "/ToUnicode 7 0 R >>",
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CAAAAA+DejaVuSans /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /DW 0 /W [1 [600 600 600 600 600 600 600 600 600]] /CIDToGIDMap "
      "/Identity >>",
      test_support::pdf_stream(to_unicode(subset_letters, 2))};
  EXPECT_EQ(texts(words_of("BT /F1 10 Tf 72 800 Td [" + lorem2 + "] TJ ET", identity)),
            (std::vector<std::string>{"Lorem"}));
}

const std::vector<std::string> helvetica{"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};

TEST(PdfWords, TurnedTextDrawnGlyphByGlyphIsOneWordBoxedWhereItIsDrawn) {
  // Reading upwards from (100, 700): Helvetica's "A" and "B" are 6.67 units each at 10.
  const std::string up = "BT /F1 10 Tf 0 1 -1 0 100 700 Tm (A) Tj ET BT /F1 10 Tf 0 1 -1 0 100 706.67 Tm (B) Tj ET";
  std::vector<Word> w = words_of(up, helvetica);
  ASSERT_EQ(texts(w), (std::vector<std::string>{"AB"}));
  // Across the text one font size from the descent line, the glyphs' tops to the left.
  EXPECT_NEAR(w[0].x, 100 - (1 - 0.207) * 10, 0.01);
  EXPECT_NEAR(w[0].width, 10, 0.01);
  EXPECT_NEAR(w[0].y, 842 - 713.34, 0.01);
  EXPECT_NEAR(w[0].height, 13.34, 0.01);

  // Reading downwards the same way; a gap along the text parts two words.
  const std::string down =
      "BT /F1 10 Tf 0 -1 1 0 300 700 Tm (A) Tj ET BT /F1 10 Tf 0 -1 1 0 300 693.33 Tm (B) Tj ET "
      "BT /F1 10 Tf 0 -1 1 0 300 680 Tm (C) Tj ET";
  w = words_of(down, helvetica);
  EXPECT_EQ(texts(w), (std::vector<std::string>{"AB", "C"}));
  ASSERT_FALSE(w.empty());
  EXPECT_NEAR(w[0].y, 142, 0.01);
  EXPECT_GT(w[0].width, 0);
}

// A page's words, fonts and rules reach the page in the order they were drawn, also past
// the calls the reading holds back at once: words in two sizes, each with its rule. A
// word is taken once the next string shows it ended, so each rule comes before its word.
TEST(PdfWords, WordsFontsAndRulesKeepTheirOrderOnAPageOfThousands) {
  constexpr int rows = 1200;
  std::string content;
  for (int i = 0; i < rows; ++i) {
    const double y = 830 - (i % 300) * 2.7, x = 20 + (i / 300) * 120.0;
    content += "BT /F1 " + std::string(i % 3 == 0 ? "3" : "2") + " Tf " + std::to_string(x) + " " +
               std::to_string(y) + " Td (w" + std::to_string(i) + ") Tj ET ";
    content += std::to_string(x) + " " + std::to_string(y - 0.4) + " 40 0.1 re f\n";
  }
  test_support::Temp_Dir dir;
  test_support::write_file(dir.path() / "in.pdf", test_support::tiny_pdf({content}));
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  ASSERT_TRUE(loader.open(dir.file("in.pdf")));
  const Pdf_Page* page = loader.document()->page(1);
  ASSERT_NE(page, nullptr);
  int words = 0, fills = 0;
  std::uint16_t large_font = 0, small_font = 0;  // of the first word in each size
  for (const Smp_Node* n = page->first_child(); n; n = n->next()) {
    const auto* node = static_cast<const Pdf_Node*>(n);
    if (node->get_type() == pdf_kind_fill) {
      EXPECT_EQ(fills++, words) << "each rule right before its word";
      continue;
    }
    ASSERT_EQ(node->get_type(), pdf_kind_string);
    const auto* word = static_cast<const Pdf_String*>(node);
    ASSERT_EQ(word->get_text(), "w" + std::to_string(words)) << "the words in their order";
    std::uint16_t& font = words % 3 == 0 ? large_font : small_font;
    if (words < 2) font = word->font_index();
    EXPECT_EQ(word->font_index(), font) << "word " << words << " in the font it was drawn in";
    ++words;
  }
  EXPECT_EQ(words, rows);
  EXPECT_EQ(fills, rows);
  EXPECT_NE(large_font, small_font);
}

TEST(PdfWords, TextDrawnTwiceInOtherRunsIsReadOnce) {
  // Fake bold: the copy 0.3 units to the right, cut into other runs.
  const std::string bold = "BT /F1 10 Tf 72 800 Td [(Pod) 10 (sumo) -10 (wanie)] TJ ET "
                           "BT /F1 10 Tf 72.3 800 Td [(Podsu) 10 (mowanie)] TJ ET";
  EXPECT_EQ(texts(words_of(bold, helvetica)), (std::vector<std::string>{"Podsumowanie"}));
  // A word inside another's trailing blanks (the next column of a table) is no copy.
  const std::string columns = "BT /F1 10 Tf 72 800 Td (03/01/2016                    ) Tj ET "
                              "BT /F1 10 Tf 140 800 Td (03/01/2016) Tj ET";
  EXPECT_EQ(texts(words_of(columns, helvetica)), (std::vector<std::string>{"03/01/2016 ", "03/01/2016"}));
}

// Two subset fonts on one page give the same codes other letters, and the strings go
// from one font to the other and back: each code reads as its own font has it, also a
// code whose text (three euro signs) is longer than one character's.
TEST(PdfWords, EachFontReadsTheSameCodesAsItsOwn) {
  const auto font = [](int to_unicode_object) {
    return "<< /Type /Font /Subtype /TrueType /BaseFont /BAAAAA+LiberationSans /FirstChar 1 /LastChar 3 /Widths [600 "
           "600 600] /ToUnicode " +
           std::to_string(to_unicode_object) + " 0 R >>";
  };
  const auto map = [](const std::string& entries) {
    return test_support::pdf_stream(
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def\n1 begincodespacerange <00> "
        "<FF> endcodespacerange\n3 beginbfchar\n" +
        entries + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end");
  };
  const std::string content = "BT /F1 10 Tf 72 800 Td <010203> Tj ET BT /F2 10 Tf 72 700 Td <010203> Tj ET "
                              "BT /F1 10 Tf 72 600 Td <030201> Tj ET BT /F2 10 Tf 72 500 Td <0302> Tj ET";
  const std::vector<std::string> bodies{
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> "
      "/Contents 4 0 R >>",
      test_support::pdf_stream(content), font(7), font(8), map("<01> <0041>\n<02> <0042>\n<03> <0043>\n"),
      map("<01> <0078>\n<02> <0079>\n<03> <20AC20AC20AC>\n")};
  test_support::Temp_Dir dir;
  test_support::write_file(dir.path() / "in.pdf", test_support::pdf_of_objects(bodies));
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  ASSERT_TRUE(loader.open(dir.file("in.pdf")));
  std::vector<std::string> words;
  for (Pdf_String* w : objects<Pdf_String>(*loader.document(), 1, pdf_kind_string)) words.push_back(w->get_text());
  EXPECT_EQ(words, (std::vector<std::string>{"ABC", "xy\x80\x80\x80", "CBA", "\x80\x80\x80y"}));
}

// A Type 3 font of bitmap glyphs named by number, as TeX's drivers write them, with
// no ToUnicode map: codes 32 (a blank), 49 and 65, and 200 and 201.
std::vector<std::string> type3_font() {
  std::string widths;
  for (int c = 32; c <= 201; ++c) widths += "500 ";
  return {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs "
          "<< /space 6 0 R /a49 6 0 R /a65 6 0 R /g200 6 0 R /g201 6 0 R >> /Encoding << /Type /Encoding "
          "/Differences [32 /space 49 /a49 65 /a65 200 /g200 /g201] >> /FirstChar 32 /LastChar 201 /Widths [" +
              widths + "] /Resources << >> >>",
          test_support::pdf_stream("500 0 0 0 500 500 d1 0 0 500 500 re f")};
}

TEST(PdfWords, Type3GlyphsNamedByNumberAreLettersOrTokensWithTheirBlanks) {
  std::vector<Word> w = words_of("BT /F1 10 Tf 72 800 Td (A1 A) Tj ET", type3_font());
  EXPECT_EQ(texts(w), (std::vector<std::string>{"A1 A"}));
  // Glyphs without text between blanks keep their tokens, the blank between them too.
  w = words_of("BT /F1 10 Tf 72 700 Td (\\310 \\311) Tj ET", type3_font());
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].text.find("FONT:"), 0u) << w[0].text;
  EXPECT_NE(w[0].text.find("ZNAK:200 FONT:"), std::string::npos) << w[0].text;
  EXPECT_NE(w[0].text.find("ZNAK:201"), std::string::npos) << w[0].text;
}

}  // namespace
