// Undecodable glyphs: tokens to labels and labels to the characters the user gives,
// with codes that share their leading digits and characters that look like labels.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/glyph_replacements.h"
#include "pdf/pdf_nodes.h"
#include "pdf/pdf_tree.h"
#include "platform/win/codepage.h"

namespace {

// A tree with one page to put words on. The page owns each string, so the pointers that word()
// returns are good only while this object lives. The strings share the same vertical position,
// which leaves x and width to decide the gaps between them.
struct Words {
  Pdf_Tree tree{nullptr};
  Pdf_Page* page = nullptr;
  Words() { page = tree.add(std::make_unique<Pdf_Page>(595, 842)); }
  Pdf_String* word(const std::string& text, float x, float width = 30, float height = 10) {
    return page->add_child(std::make_unique<Pdf_String>(0, Pdf_Box{x, 100, width, height}, text));
  }
};

}  // namespace

TEST(Glyph_Replacements, CodesSharingLeadingDigitsStayApart) {
  Words w;
  Pdf_String* a = w.word("aFONT:7ZNAK:1b", 0);
  Pdf_String* b = w.word("FONT:7ZNAK:12FONT:7ZNAK:1", 100);
  Pdf_String* c = w.word("FONT:71ZNAK:1x", 200);
  Glyph_Replacements glyphs;
  ASSERT_TRUE(glyphs.collect(w.tree));
  ASSERT_EQ(glyphs.count(), 3);
  // A code runs to its last digit, so 12 is a glyph of its own and not glyph 1 followed by a "2".
  // The font number is read the same way, which keeps 7 and 71 apart.
  EXPECT_EQ(glyphs.glyph(0).token, "FONT:7ZNAK:1");
  EXPECT_EQ(glyphs.glyph(1).token, "FONT:7ZNAK:12");
  EXPECT_EQ(glyphs.glyph(2).token, "FONT:71ZNAK:1");
  EXPECT_EQ(a->get_text(), "a_0_b");
  EXPECT_EQ(b->get_text(), "_1__0_");
  EXPECT_EQ(c->get_text(), "_2_x");
  EXPECT_EQ(glyphs.glyph(0).occurrences.size(), 2u);

  EXPECT_TRUE(glyphs.replace(0, 'e'));
  EXPECT_TRUE(glyphs.replace(1, '\xB9'));  // "ą"
  glyphs.write_back();
  EXPECT_EQ(a->get_text(), "aeb");
  EXPECT_EQ(b->get_text(), "ąe"_cp);
  EXPECT_EQ(c->get_text(), "_2_x") << "without a replacement the label stays";
}

TEST(Glyph_Replacements, TokenReplacementLeavesLongerCodesAlone) {
  struct Row {
    const char* name;
    const char* text;
    const char* out;
  };
  // A match counts only if no digit follows it. In the second row the first hit is followed by "5"
  // and is left alone, while the one at the end becomes the label.
  const Row rows[] = {
      {"alone", "FONT:3ZNAK:4", "_0_"},
      {"longer code after it", "FONT:3ZNAK:45FONT:3ZNAK:4", "FONT:3ZNAK:45_0_"},
      {"twice", "FONT:3ZNAK:4-FONT:3ZNAK:4", "_0_-_0_"},
      {"followed by a letter", "FONT:3ZNAK:4x", "_0_x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(replace_glyph_token(row.text, "FONT:3ZNAK:4", "_0_"), row.out);
  }
}

TEST(Glyph_Replacements, ACharacterThatCompletesAnotherLabelIsNotReplacedAgain) {
  Words w;
  // "_" + label 0 + label 1: glyph 0 becoming "1" forms "_1_", which must stay text.
  Pdf_String* a = w.word("_FONT:1ZNAK:1_FONT:1ZNAK:2", 0);
  Glyph_Replacements glyphs;
  ASSERT_TRUE(glyphs.collect(w.tree));
  EXPECT_EQ(a->get_text(), "__0___1_");
  EXPECT_TRUE(glyphs.replace(0, '1'));
  EXPECT_TRUE(glyphs.replace(1, 'z'));
  // Replacing one label after the other would first give "_1__1_", and a search for label 1 would
  // then hit the "_1_" at the start and give "z_1_". The expected "_1_z" needs each label found in
  // the text as it was before any replacement.
  glyphs.write_back();
  EXPECT_EQ(a->get_text(), "_1_z");
}

TEST(Glyph_Replacements, ButtonsOnlyChangeWhatTheyMay) {
  Words w;
  w.word("FONT:1ZNAK:1", 0);
  w.word("FONT:1ZNAK:2", 100);
  w.word("FONT:1ZNAK:3", 200);
  Glyph_Replacements glyphs;
  ASSERT_TRUE(glyphs.collect(w.tree));
  EXPECT_TRUE(glyphs.replace(1, 'a'));
  EXPECT_FALSE(glyphs.replace(1, 'b')) << "a replacement is taken back first";
  EXPECT_EQ(glyphs.glyph(1).replacement[0], 'a');
  EXPECT_FALSE(glyphs.all_replaced());
  // Fills in only the glyphs that have no replacement yet, so glyph 1 keeps its "a".
  glyphs.replace_all('c');
  EXPECT_EQ(glyphs.glyph(0).replacement[0], 'c');
  EXPECT_EQ(glyphs.glyph(1).replacement[0], 'a');
  EXPECT_EQ(glyphs.glyph(2).replacement[0], 'c');
  EXPECT_TRUE(glyphs.all_replaced());
  EXPECT_TRUE(glyphs.restore(2));
  // Nothing is left to take back the second time, so restore reports false.
  EXPECT_FALSE(glyphs.restore(2));
  EXPECT_EQ(glyphs.glyph(2).replaced, 0);
  EXPECT_FALSE(glyphs.all_replaced());
}

TEST(Glyph_Replacements, ContextJoinsNeighboursByTheirGap) {
  Words w;
  w.word("Ko", 0, 20, 10);                 // gap 2 to the word: glued (0.2 x 10 = 2)
  w.page->add_child(std::make_unique<Pdf_Line>(0, 0, 1, 1));  // not a word: skipped over
  // This word spans 22 to 42. The next starts at 45, and its gap of 3 is over the limit of 2 (0.2
  // of the height 10), so a blank goes between them.
  w.word("szFONT:5ZNAK:9", 22, 20, 10);
  w.word("rys", 45, 20, 10);               // gap 3: a blank
  Glyph_Replacements glyphs;
  ASSERT_TRUE(glyphs.collect(w.tree));
  Font_Znak& g = glyphs.glyph(0);
  ASSERT_EQ(g.occurrences.size(), 1u);
  EXPECT_EQ(g.occurrences[0]->context, "Kosz_0_ rys");
  // The context follows replace and restore at once, without a write_back in between.
  glyphs.replace(0, 't');
  EXPECT_EQ(g.occurrences[0]->context, "Koszt rys");
  glyphs.restore(0);
  EXPECT_EQ(g.occurrences[0]->context, "Kosz_0_ rys");
}

TEST(Glyph_Replacements, NoTokenNoGlyphsAndBrokenTokensAreText) {
  Words w;
  // Each piece lacks a number: a letter stands for the font, the code is empty, or the text ends
  // after the colon. Nothing is collected and the text must stay as it was.
  Pdf_String* a = w.word("FONT:xZNAK:1 FONT:2ZNAK: FONT:", 0);
  Glyph_Replacements glyphs;
  EXPECT_FALSE(glyphs.collect(w.tree));
  EXPECT_EQ(a->get_text(), "FONT:xZNAK:1 FONT:2ZNAK: FONT:");
}

TEST(Glyph_Replacements, FortyWordsGiveFortyOccurrences) {
  Words w;
  // The same token in forty words is one glyph, but each word has to be recorded as an occurrence
  // of its own.
  for (int i = 0; i < 40; ++i) w.word("FONT:9ZNAK:65", float(i * 10));
  Glyph_Replacements glyphs;
  ASSERT_TRUE(glyphs.collect(w.tree));
  ASSERT_EQ(glyphs.count(), 1);
  EXPECT_EQ(glyphs.glyph(0).occurrences.size(), 40u);
}
