// The page builder on its own: words, box growth, and subpaths longer than a sub-node holds.
#include <gtest/gtest.h>

#include "pdf/pdf_library.h"
#include "pdf/pdf_read.h"
#include "pdf/pdf_tree.h"
#include "platform/win/codepage.h"

namespace {

// A one-page document with the page builder writing straight into it, so a test can feed words,
// strokes and fonts without a PDF file. doc must stay declared before read: members are
// constructed in declaration order and read is given doc's address. The constructor opens the page
// that the tests look up as page 1.
struct Builder {
  Pdf_Tree doc{nullptr};
  Pdf_Read read{&doc};
  Builder() { read.start_page(595, 842); }
  std::vector<std::string> words() const {
    std::vector<std::string> out;
    // The page's children can be of several kinds, so the kind is checked before the cast to a
    // string node.
    for (Smp_Node* n = doc.page(1)->first_child(); n; n = n->next())
      if (static_cast<Pdf_Node*>(n)->get_type() == pdf_kind_string) out.push_back(static_cast<Pdf_String*>(n)->get_text());
    return out;
  }
};

}  // namespace

TEST(PdfRead, WordTextsInWindows1250) {
  struct Row {
    const char* name;
    const char* utf8;
    std::vector<std::string> words;
  };
  // The no-break space row splits its literal before "000" because a hex escape takes every hex
  // digit that follows and would swallow the zeros.
  const Row rows[] = {
      {"three blanks keep one", "a   b", {"a b"}},
      {"leading and trailing blanks keep one each", "  a  ", {" a "}},
      {"no-break spaces are blanks", "1\xC2\xA0\xC2\xA0" "000", {"1 000"}},
      {"blanks only: no word", "   ", {}},
      {"no-break spaces only: no word", "\xC2\xA0\xC2\xA0", {}},
      {"tab and blanks only: no word", " \t ", {}},
      {"Polish letters", "źdźbło", {win::utf8_to_cp1250("źdźbło")}},
      {"outside the code page", "\xE4\xB8\xAD", {"?"}},
      {"best fit", "m\xC2\xB2", {"m2"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fresh builder for each row keeps the words of earlier rows out of the comparison.
    Builder b;
    b.read.add_word(r.utf8, Pdf_Box{1, 2, 3, 4});
    EXPECT_EQ(b.words(), r.words);
  }
}

TEST(PdfRead, BoxesGrowToTheExactBoxOfBoth) {
  struct Row {
    const char* name;
    // Boxes are x, y, width, height, and zero width alone makes one empty. A union spans both
    // outer edges: 10 to 20.5 joined with 18 to 21.156 gives width 11.156.
    Pdf_Box r, b, expected;
  };
  const Row rows[] = {
      {"empty box takes the new one", {0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},
      {"empty new box changes nothing", {5, 6, 7, 8}, {1, 1, 0, 3}, {5, 6, 7, 8}},
      {"to the right where the last glyph ends", {10, 10, 10.5f, 5}, {20.5f, 10, 10.7f, 5}, {10, 10, 21.2f, 5}},
      // A word's box past its last glyph would eat the gap before the next word.
      {"a fraction past the box", {10, 10, 10.5f, 5}, {18, 10, 3.156f, 5}, {10, 10, 11.156f, 5}},
      {"to the left exactly", {10, 10, 10, 5}, {8.25f, 10, 2, 5}, {8.25f, 10, 11.75f, 5}},
      {"downwards exactly", {0, 10, 5, 5}, {0, 12, 5, 4.9f}, {0, 10, 5, 6.9f}},
      {"inside changes nothing", {0, 10, 5, 5}, {1, 11, 2, 2}, {0, 10, 5, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Pdf_Box box = r.r;
    rect_union(box, r.b);
    EXPECT_FLOAT_EQ(box.x, r.expected.x);
    EXPECT_FLOAT_EQ(box.y, r.expected.y);
    EXPECT_FLOAT_EQ(box.width, r.expected.width);
    EXPECT_FLOAT_EQ(box.height, r.expected.height);
  }
}

TEST(PdfRead, LongSubpathsAreSplitWithoutLosingASegment) {
  Builder b;
  Pdf_Raw_Subpath sub;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    sub.points.push_back({static_cast<float>(i), 0});
    sub.curve.push_back(false);
  }
  b.read.stroke(0, 0, 0, 1, {sub});
  auto* path = static_cast<Pdf_Path*>(b.doc.page(1)->first_child());
  auto* first = static_cast<Pdf_Sub_Path*>(path->first_child());
  // The fatal assertions stop the test before a missing piece is dereferenced.
  ASSERT_NE(first, nullptr);
  auto* second = static_cast<Pdf_Sub_Path*>(first->next());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->next(), nullptr);
  EXPECT_EQ(first->count(), pdf_max_sub_points);
  EXPECT_EQ(first->count() + second->count(), n + 1);  // the joint point is in both
  // The second piece starts where the first ended; otherwise the segment between them would be
  // lost.
  EXPECT_FLOAT_EQ(second->points().front().x, first->points().back().x);
  EXPECT_EQ(second->types().front(), pdf_point_move_to);
  EXPECT_EQ(b.doc.max_points(), pdf_max_sub_points);
}

TEST(PdfRead, FontsAreSharedByFaceStyleHeightAndColour) {
  Builder b;
  // Both style flags are false, so bold can only come from the name, whose subset prefix is
  // dropped.
  b.read.set_font("ABCDEF+Arial,Bold", 10, 0, false, false);
  int first = b.read.font_index();
  EXPECT_TRUE(b.read.font().bold);  // by name
  EXPECT_EQ(b.read.font().name, "Arial");
  b.read.set_font("XYZ+Arial,Bold", 10, 0, false, false);
  EXPECT_EQ(b.read.font_index(), first);  // another subset, the same font
  b.read.set_font("Arial-Bold", 10, 0x0000FF, false, false);
  EXPECT_NE(b.read.font_index(), first);  // another colour
  b.read.set_font("Arial-Oblique", 12, 0, false, false);
  EXPECT_TRUE(b.read.font().italic);
  EXPECT_EQ(b.read.font().height, -12);
  // Black bold, coloured bold and italic make three; the second subset adds none. The count covers
  // the whole library, so fonts left from elsewhere would break it.
  EXPECT_EQ(pdf_library().fonts.size(), 3u);
}
