/*
 * Checks colour arithmetic, the colour set with its change notification, tree offsets, number
 * grouping and the grid's text drawing against exact values. The drawing tests paint into a small
 * TBitmap and read single pixels back, so right and bottom edges are tested at size minus one.
 * Text tests derive their expectations from the canvas itself (TextHeight, TextWidth, or a direct
 * DrawText), which keeps them independent of the metrics of the installed fonts. Each test builds
 * its own bitmap, tree or colour set, so their order does not matter.
 */
#include "cmpt/cmpt_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "kv/kvtxlib/smp_tree.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// lighten_color moves each channel by a percentage of its distance to 255, not of its own value.
// For 100 at 50 that is 155 * 50 / 100 = 77, giving 177. With -50 the same distance is subtracted,
// so darker channels lose more: 200 drops by 27 to 173, while 50 would drop by 102 and is held at
// 0. The blend row gives 50 + 100 + 25 = 175 for red, and its blue channel is clamped at 255.
TEST(Colour_Arithmetic, ChannelsStayInRange) {
  struct Row { const char* name; TColor got; TColor expected; };
  const Row rows[] = {
      {"shift up clamps", shift_color(RGB(250, 10, 100), 10), RGB(255, 20, 110)},
      {"shift down clamps", shift_color(RGB(5, 10, 100), -20), RGB(0, 0, 80)},
      {"lighten 50", lighten_color(RGB(0, 100, 255), 50), RGB(127, 177, 255)},
      {"negative lighten darkens", lighten_color(RGB(100, 200, 50), -50), RGB(23, 173, 0)},
      {"darken 80 never below 0", lighten_color(RGB(10, 10, 10), -80), RGB(0, 0, 0)},
      {"blend halves then adds", blend_colors(RGB(100, 0, 255), RGB(201, 0, 255), 25), RGB(175, 25, 255)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got, r.expected);
  }
}

// A system colour such as clBtnFace is an index, not channel values, so it has to be resolved
// before arithmetic. A shift of 0 makes that step visible: the result is the resolved colour, not
// the constant passed in.
TEST(Colour_Arithmetic, SystemColoursAreResolvedFirst) {
  EXPECT_EQ(shift_color(clBtnFace, 0), ColorToRGB(clBtnFace));
}

TEST(KV_Colors_Set, DefaultsSetterAndNotification) {
  KV_Colors c;
  int calls = 0;
  c.OnChange = [&](KV_Colors* sender) {
    EXPECT_EQ(sender, &c);
    ++calls;
  };
  EXPECT_EQ(c.BorderHi(), clBtnHighlight);
  EXPECT_EQ(c.SelGradientMid(), RGB(255, 218, 89));
  EXPECT_EQ(c.ErrorColor(), RGB(255, 0, 0));
  c.set_color(kci_gradient_lo, RGB(1, 2, 3));
  c.set_color(kci_gradient_lo, RGB(1, 2, 3));  // no comparison: notifies again
  c.set_color(11, RGB(9, 9, 9));               // out of range: nothing
  EXPECT_EQ(c.GradientLo(), RGB(1, 2, 3));
  EXPECT_EQ(calls, 2);
  // Both ends change in one call but raise a single notification, so the count goes from 2 to 3.
  // The selection and focus shades are derived from the two ends and replace the defaults checked
  // above, such as the 255, 218, 89 middle.
  c.set_gradient_colors(RGB(0, 0, 0), RGB(100, 100, 100));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(c.SelGradientMid(), RGB(25, 25, 25));
  EXPECT_EQ(c.SelGradientLo(), RGB(102, 102, 102));
  EXPECT_EQ(c.SelGradientHi(), RGB(204, 204, 204));
  EXPECT_EQ(c.FocusGradientMid(), RGB(115, 115, 115));
}

// The classes must match exactly: an object of a derived class is not accepted as a source,
// although it has the same colours. OnChange is raised in both cases, so a notification does not
// prove that a colour changed.
TEST(KV_Colors_Set, AssignCopiesOnlyFromTheSameClass) {
  struct Derived : KV_Colors {};
  KV_Colors source;
  source.set_color(kci_border_lo, RGB(7, 7, 7));
  Derived derived;
  derived.set_color(kci_border_lo, RGB(8, 8, 8));
  KV_Colors target;
  int calls = 0;
  target.OnChange = [&](KV_Colors*) { ++calls; };
  target.Assign(&derived);
  // Still the default, not the 8, 8, 8 of the derived source.
  EXPECT_EQ(target.BorderLo(), clBtnShadow);
  EXPECT_EQ(calls, 1);
  target.Assign(&source);
  EXPECT_EQ(target.BorderLo(), RGB(7, 7, 7));
  EXPECT_EQ(calls, 2);
}

// The 140 rows split into 14 bands of 10 rows, and red rises by 140 / 14 = 10 per band. Band k has
// red 10 * k, so the last one, k = 13, ends at 130 and the end colour 140 is not reached.
TEST(Gradient, FourteenBandsAndTheLastColourNeverDrawn) {
  TBitmap bmp;
  bmp.SetSize(4, 140);
  fill_gradient_rect(bmp.Canvas(), {0, 0, 4, 140}, RGB(0, 0, 0), RGB(140, 0, 0));
  std::set<TColor> seen;
  for (int y = 0; y < 140; ++y) seen.insert(bmp.Canvas()->Pixel(1, y));
  EXPECT_EQ(seen.size(), 14u);
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(bmp.Canvas()->Pixel(1, 139), RGB(130, 0, 0));
  EXPECT_EQ(seen.count(RGB(140, 0, 0)), 0u);

  fill_canvas_gradient(bmp.Canvas(), nullptr, clRed, clBlue);  // no rectangle: nothing
  const TRect whole{0, 0, 4, 140};
  // Equal end colours must give a solid fill. The two opposite corners show that the bands reach
  // the last row and column.
  fill_canvas_gradient(bmp.Canvas(), &whole, clGreen, clGreen);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), clGreen);
  EXPECT_EQ(bmp.Canvas()->Pixel(3, 139), clGreen);
}

TEST(Raised_Frame, EdgesInTheBorderColours) {
  TBitmap bmp;
  bmp.SetSize(10, 10);
  KV_Colors c;
  c.set_color(kci_border_hi, clRed);
  c.set_color(kci_border_lo, clBlue);
  // The rectangle's right and bottom are exclusive, so in a 10 x 10 frame the low edge lies at
  // pixel 9. The high colour goes on top and left, the low colour on bottom and right.
  draw_raised_frame(bmp.Canvas(), {0, 0, 10, 10}, &c, true);
  EXPECT_EQ(bmp.Canvas()->Pixel(5, 0), clRed);
  EXPECT_EQ(bmp.Canvas()->Pixel(0, 5), clRed);
  EXPECT_EQ(bmp.Canvas()->Pixel(5, 9), clBlue);
  EXPECT_EQ(bmp.Canvas()->Pixel(9, 5), clBlue);
  EXPECT_EQ(bmp.Canvas()->Pixel(5, 5), clWhite);
}

// A node with children is indented 10 pixels for each level, counting its own: 10 on the base
// level, 20 one below. The extra room adds 6, giving 26. The tree takes ownership of the nodes;
// the raw pointers kept here are valid as long as it lives.
TEST(Tree_Offset, BaseLevelLeavesAndDeeperNodes) {
  Smp_Tree tree;
  Smp_Node* leaf_root = tree.add(std::make_unique<Smp_Node>());
  Smp_Node* root = tree.add(std::make_unique<Smp_Node>());
  Smp_Node* child = root->add_child(std::make_unique<Smp_Node>());
  // This grandchild is there so that child counts as a node with children.
  child->add_child(std::make_unique<Smp_Node>());
  struct Row { const char* name; const Smp_Node* node; bool extra; int offset; };
  const Row rows[] = {
      {"childless on the base level", leaf_root, false, 0},
      {"root with children", root, false, 10},
      {"one level below with children", child, false, 20},
      {"with the extra room", child, true, 26},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(tree_node_offset(r.node, 0, r.extra), r.offset);
  }
  root->no_expand = 1;  // marked childless: drawn as a leaf
  EXPECT_EQ(tree_node_offset(root, 0, false), 0);
}

// Each sign fits in a 10-pixel cell, so two can stand side by side on one bitmap. The centre is at
// offset 4, 4, hence x = 14 for the second sign; the flag selects the minus.
TEST(Tree_Sign, PlusAndMinus) {
  TBitmap bmp;
  bmp.SetSize(20, 10);
  draw_tree_sign(bmp.Canvas(), {0, 0}, false);
  draw_tree_sign(bmp.Canvas(), {10, 0}, true);
  TCanvas* c = bmp.Canvas();
  EXPECT_EQ(c->Pixel(0, 0), kv_tree_line_color);
  EXPECT_EQ(c->Pixel(4, 4), clBlack);
  EXPECT_EQ(c->Pixel(4, 2), clBlack);   // the plus's upright
  EXPECT_EQ(c->Pixel(14, 4), clBlack);
  EXPECT_EQ(c->Pixel(14, 2), clWhite);  // the minus has none
}

// The marker is recognised as the first character and removed from the text, so what remains is
// plain markup ready for the renderer.
TEST(Utf_Text, MarkerSelectsMarkup) {
  EXPECT_FALSE(UTF_Text(u"").html);
  EXPECT_FALSE(UTF_Text(u"abc").html);
  const UTF_Text t(std::u16string(1, kv_html_marker) + u"<b>x</b>");
  EXPECT_TRUE(t.html);
  EXPECT_EQ(t.text, u"<b>x</b>");
}

TEST(Grid_Draw_Text, MeasuresWithPaddingAndCentresWrappedText) {
  TBitmap bmp;
  bmp.SetSize(200, 200);
  TCanvas* c = bmp.Canvas();
  c->Font.Name = "Tahoma";
  c->Font.Size = 8;
  const int line = c->TextHeight("Wy");
  TRect measure{0, 0, 60, 1000};
  // The height comes back as n * line + 4, two pixels above and two below the text. Subtracting 4
  // must therefore leave a whole number of lines.
  const int h = grid_draw_text(c, 6, clBlack, measure, "jeden dwa trzy cztery", DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GT(h, 2 * line);  // wrapped to several lines
  EXPECT_EQ((h - 4) % line, 0);

  // Drawn in a tall cell with DT_VCENTER: the ink sits in the middle, not at the top.
  TRect cell{0, 0, 60, 200};
  const int drawn = grid_draw_text(c, 6, clBlack, cell, "jeden dwa trzy cztery", DT_WORDBREAK | DT_VCENTER);
  // Drawing returns the same height as measuring, so a row sized by the first call fits the
  // second.
  EXPECT_EQ(drawn, h);
  int first_ink = -1, last_ink = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 60; ++x)
      if (c->Pixel(x, y) != clWhite) {
        if (first_ink < 0) first_ink = y;
        last_ink = y;
      }
  // Without ink both values would still be -1 and their average would say nothing about centring.
  ASSERT_GE(first_ink, 0);
  const int middle = (first_ink + last_ink) / 2;
  // One line of tolerance, because ascenders and descenders do not fill their line boxes evenly.
  EXPECT_NEAR(middle, 100, line);
}

// A number's thousands blanks hold its groups together; other blanks stay breaks.
TEST(Join_Number_Groups, ThousandsBlanksBecomeNoBreakSpaces) {
  struct Row {
    std::u16string text, joined;
    bool whole_number;
  };
  const Row rows[] = {
      {u"4 555,00", u"4\u00A0555,00", true},
      {u"-1 234 567.5", u"-1\u00A0234\u00A0567.5", true},
      {u"4  555,00", u"4\u00A0\u00A0555,00", true},  // two text runs, joined by the reader
      {u"Beton 12  345 m3", u"Beton 12\u00A0\u00A0345 m3", false},
      {u"4   555,00", u"4   555,00", false},  // three blanks part two numbers
      {u"12,50", u"12,50", true},
      {u"Beton 1 200 m3", u"Beton 1\u00A0200 m3", false},
      {u"rok 2024 100 sztuk", u"rok 2024 100 sztuk", false},  // four digits are no group
      {u"4 55", u"4 55", false},                               // nor are two
      {u"KNR 2-01 0101-01", u"KNR 2-01 0101-01", false},
      {u"m3", u"m3", false},
      {u"-,.", u"-,.", false},  // signs without a digit are no number
      {u"", u"", false},
  };
  for (const Row& r : rows) {
    // The text is edited in place, so each row works on a copy and the original remains for the
    // failure message.
    std::u16string t = r.text;
    EXPECT_EQ(join_number_groups(t), r.whole_number) << win::utf16_to_utf8(r.text);
    EXPECT_EQ(t, r.joined) << win::utf16_to_utf8(r.text);
  }
}

// In a column too narrow for it a number keeps one line: never "4" over "555,00".
TEST(Grid_Draw_Text, NumberStaysOneLineInANarrowCell) {
  TBitmap bmp;
  bmp.SetSize(200, 100);
  TCanvas* c = bmp.Canvas();
  c->Font.Name = "Tahoma";
  c->Font.Size = 8;
  const int line = c->TextHeight("Wy");
  const int wide = c->TextWidth("4 555,00");
  for (const char* text : {"4 555,00", "1 234 567,89", "4  555,00"}) {
    // Four pixels less than the shortest number needs, so DT_WORDBREAK would split it if its
    // blanks were ordinary ones. A height of line + 4 means exactly one line.
    TRect measure{0, 0, wide - 4, 1000};
    EXPECT_EQ(grid_draw_text(c, 6, clBlack, measure, text, DT_WORDBREAK | DT_RIGHT | DT_CALCRECT), line + 4) << text;
  }
}

TEST(Grid_Draw_Text, PolishLettersReachTheCanvas) {
  // "Zażółć" in Windows-1250 measures as six letters, not as bytes of another code page.
  TBitmap bmp;
  bmp.SetSize(10, 10);
  TCanvas* c = bmp.Canvas();
  TRect r{0, 0, 1000, 100};
  const std::string text = "Zażółć"_cp;
  // With DT_CALCRECT the measured size is written back into r, which is why the widths are
  // compared afterwards. Heights are left out because the routine adds its own vertical insets.
  grid_draw_text(c, 0, clBlack, r, text, DT_SINGLELINE | DT_CALCRECT);
  TRect expect{0, 0, 1000, 100};
  c->DrawText(std::u16string_view(u"Zażółć"), expect, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(r.Width(), expect.Width());
}

// In the Symbol font the bytes of its signs draw as those signs (the check mark and the
// summation sign), in any other font as the Windows-1250 letters they are.
TEST(Grid_Draw_Text, SymbolFontBytesDrawAsItsSigns) {
  struct Row {
    const char* name;
    const char* font;
    std::string text;
    std::u16string drawn;
  };
  const Row rows[] = {
      {"the check mark", "Symbol", "\xD6", u"\u221A"},
      {"the summation sign below a line feed", "Symbol", "\n\xE5", u"\n\u2211"},
      {"other bytes stay", "Symbol", "~1", u"~1"},
      {"the same bytes in Tahoma are letters", "Tahoma", "\xD6\xE5", u"\u00D6\u013A"},
  };
  // Every picture gets a new bitmap, so no font or ink carries over between the two ways of
  // drawing. The pixels are stored row by row, which makes two pictures comparable as vectors.
  auto picture = [](const char* font, auto draw) {
    TBitmap bmp;
    bmp.SetSize(40, 40);
    TCanvas* c = bmp.Canvas();
    c->Font.Name = font;
    c->Font.Size = 12;
    draw(c);
    std::vector<TColor> pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) pixels.push_back(c->Pixel(x, y));
    return pixels;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = picture(r.font, [&](TCanvas* c) {
      TRect rect{0, 0, 40, 40};
      grid_draw_text(c, 0, clBlack, rect, r.text, 0);
    });
    const auto expected = picture(r.font, [&](TCanvas* c) {
      TRect rect{0, 2, 40, 38};  // the routine's insets
      c->Font.Color = clBlack;
      c->DrawText(std::u16string_view(r.drawn), rect, DT_NOPREFIX | DT_EDITCONTROL);
    });
    EXPECT_TRUE(got == expected);
    // Two blank pictures would also be equal, so at least one pixel must differ from white.
    EXPECT_LT(std::count(got.begin(), got.end(), clWhite), long(got.size())) << "some ink";
  }
}

}  // namespace
