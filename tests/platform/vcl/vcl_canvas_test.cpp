/*
 * Checks a Qt-backed canvas and its fonts, pens, brushes and colours against the drawing rules of
 * Windows GDI. The drawing tests paint into a small in-memory bitmap through its canvas and read
 * single pixels back, so edges are pinned to the pixel without a window. Text measuring runs on a
 * canvas with no device at all, and font inheritance is tested on a form with controls. Larger
 * tests are tables run in one loop, where SCOPED_TRACE puts the row's name into a failure message.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"

using namespace vcl;

TEST(Vcl_Canvas, DrawsIntoABitmapPixelByPixel) {
  TBitmap bmp;
  bmp.SetSize(20, 10);
  TCanvas* c = bmp.Canvas();
  EXPECT_EQ(c->Pixel(0, 0), clWhite);
  c->Brush.Color = RGB(10, 20, 30);
  c->FillRect(Rect(2, 2, 6, 5));
  EXPECT_EQ(c->Pixel(2, 2), RGB(10, 20, 30));
  EXPECT_EQ(c->Pixel(5, 4), RGB(10, 20, 30));
  EXPECT_EQ(c->Pixel(6, 4), clWhite);  // the right and bottom edges are outside
  EXPECT_EQ(c->Pixel(5, 5), clWhite);
  c->Pen.Color = clRed;
  c->MoveTo(0, 8);
  c->LineTo(10, 8);  // the end point is left out, as GDI does
  EXPECT_EQ(c->Pixel(0, 8), clRed);
  EXPECT_EQ(c->Pixel(9, 8), clRed);
  EXPECT_EQ(c->Pixel(10, 8), clWhite);
  c->Brush.Color = clBlue;
  // FrameRect outlines with the brush, not with the red pen, and stays inside the rectangle: for
  // (12, 0, 20, 6) the last painted corner is (19, 5), and (15, 3) in the middle keeps the
  // bitmap's white.
  c->FrameRect(Rect(12, 0, 20, 6));
  EXPECT_EQ(c->Pixel(12, 0), clBlue);
  EXPECT_EQ(c->Pixel(19, 5), clBlue);
  EXPECT_EQ(c->Pixel(15, 3), clWhite);
}

TEST(Vcl_Canvas, SystemColoursResolveAndPlainColoursStay) {
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
  EXPECT_EQ(ColorToRGB(clWindow) & 0xFF000000, 0u);
  // A TColor keeps red in its lowest byte while QColor takes red first; swapped channels would
  // give (3, 2, 1) here.
  EXPECT_EQ(to_qcolor(RGB(1, 2, 3)), QColor(1, 2, 3));
}

TEST(Vcl_Canvas, DrawTextFlagsGiveTheExpectedRectangles) {
  // Measure-only: no device, as the report engine measures before its first page.
  TCanvas measure;
  measure.Font.Name = "Arial";
  measure.Font.Size = 10;
  ASSERT_FALSE(measure.HandleAllocated());
  const int line = measure.TextHeight("X");
  const int word = measure.TextWidth("alpha");
  ASSERT_GT(line, 0);
  struct Row {
    const char* name;
    const char* text;
    int width;
    unsigned flags;
    int expected_lines;
    bool width_is_text;  // the right edge is the single line's width
  };
  // The word-break row allows word + 2 pixels: one "alpha" fits and a second does not, so three
  // words give three lines whatever the font measures.
  const Row rows[] = {
      {"single line", "alpha beta", 20, DT_SINGLELINE, 1, true},
      {"line feeds make lines", "alpha\nbeta\ngamma", 500, 0, 3, false},
      {"word break wraps at the width", "alpha alpha alpha", word + 2, DT_WORDBREAK, 3, false},
      {"single line ignores line feeds", "alpha\nbeta", 500, DT_SINGLELINE, 1, false},
      {"end ellipsis keeps one line", "alpha beta gamma delta", 40, DT_SINGLELINE | DT_END_ELLIPSIS, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The starting height of 5 must be replaced by the measured one, while left 10 and top 20 stay
    // where they were.
    TRect r = Bounds(10, 20, row.width, 5);
    const int h = measure.DrawText(row.text, r, row.flags | DT_CALCRECT);
    EXPECT_EQ(h, row.expected_lines * line);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.Height(), row.expected_lines * line);
    if (row.width_is_text) {
      EXPECT_EQ(r.Width(), measure.TextWidth(row.text));
    }
    if (row.flags & DT_END_ELLIPSIS) {
      EXPECT_LE(r.Width(), row.width);
    }
  }
  // "&" marks a mnemonic unless DT_NOPREFIX.
  TRect a = Bounds(0, 0, 500, 5), b = a;
  measure.DrawText("&File", a, DT_SINGLELINE | DT_CALCRECT);
  measure.DrawText("&File", b, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(a.Width(), measure.TextWidth("File"));
  EXPECT_EQ(b.Width(), measure.TextWidth("&File"));
}

TEST(Vcl_Canvas, DrawTextAlignsInsideTheRectangle) {
  TBitmap bmp;
  bmp.SetSize(200, 40);
  TCanvas* c = bmp.Canvas();
  c->Font.Name = "Arial";
  c->Font.Size = 10;
  c->Font.Color = clBlack;
  // The scan below takes each pixel that is not white as ink, so the text must be the one thing
  // painted, with no background behind it.
  c->Brush.Style = TBrushStyle::bsClear;
  TRect r = Rect(0, 0, 200, 40);
  c->DrawText("IIII", r, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
  // Ink only in the right part and around the middle.
  int leftmost = 200, topmost = 40, bottommost = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (c->Pixel(x, y) != clWhite) {
        leftmost = std::min(leftmost, x);
        topmost = std::min(topmost, y);
        bottommost = std::max(bottommost, y);
      }
  EXPECT_GT(leftmost, 150);
  EXPECT_GT(topmost, 5);
  EXPECT_LT(bottommost, 35);
}

TEST(Vcl_Colours, TheTopBitMakesASystemColourFromTheWindowsTable) {
  struct Row {
    const char* name;
    TColor colour;
    TColor expected;
  };
  // The low byte is the index into the system table: 0x0F yields the same button face grey under
  // the mark 0x80 and under 0xFF.
  const Row rows[] = {
      {"button face, old form", 0x8000000F, RGB(240, 240, 240)},
      {"button face, new form", 0xFF00000F, RGB(240, 240, 240)},
      {"window", 0xFF000005, RGB(255, 255, 255)},
      {"window text", clWindowText, RGB(0, 0, 0)},
      {"highlight", clHighlight, RGB(0, 120, 215)},
      {"button shadow", 0xFF000010, RGB(160, 160, 160)},
      {"tooltip background", clInfoBk, RGB(255, 255, 225)},
      {"an index Windows does not know is black", 0xFF0000FF, RGB(0, 0, 0)},
      {"a plain colour stays", 0x00123456, 0x00123456},
  };
  TBitmap bmp;
  bmp.SetSize(2, 2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ColorToRGB(row.colour), row.expected);
    // The brush is given the unresolved value, so painting itself has to resolve it. The fill
    // covers the whole 2 x 2 bitmap and leaves nothing of the row before.
    bmp.Canvas()->Brush.Color = row.colour;
    bmp.Canvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(bmp.Canvas()->Pixel(1, 1), row.expected);
  }
}

// A font has to remember the pixel height it was given, since whole points cannot reproduce it: 55
// pixels at 600 ppi are 6.6 points, Size reads 7, and 7 points would come back as 58 pixels.
TEST(Vcl_Fonts, HeightsSetInPixelsComeBackAsSetAt600Ppi) {
  int off = 0;
  for (int h = 1; h <= 191; ++h) {
    TFont font;
    font.SetHeight(-h, 600);
    if (font.Height(600) != -h) ++off;
    EXPECT_EQ(font.Size, int(std::lround(h * 72.0 / 600))) << h;
    EXPECT_EQ(font.Height(96), int(std::lround(-h * 96.0 / 600))) << h;
  }
  EXPECT_EQ(off, 0);
  // Points set afterwards rule again.
  TFont font;
  font.SetHeight(-55, 600);
  font.Size = 10;
  // Setting Size drops the remembered -55: 10 * 600 / 72 = 83.3, rounded to 83, and the sign stays
  // negative.
  EXPECT_EQ(font.Height(600), -83);
  // A copy keeps the height.
  TFont copy;
  font.SetHeight(-55, 600);
  copy.Assign(font);
  EXPECT_EQ(copy.Height(600), -55);
  EXPECT_TRUE(copy == font);
}

TEST(Vcl_Fonts, GraphicsObjectsTellOfEveryChangeOnce) {
  struct Row {
    const char* name;
    void (*change)(TFont&, TPen&, TBrush&);
    int font_notices, pen_notices, brush_notices;
  };
  // A notice stands for one assignment that alters something: size 8 is what a new font already
  // has and gives none, the pen's colour and width give two, and Assign reports its three
  // differences as a single notice.
  const Row rows[] = {
      {"a new size", [](TFont& f, TPen&, TBrush&) { f.Size = 12; }, 1, 0, 0},
      {"the same size", [](TFont& f, TPen&, TBrush&) { f.Size = 8; }, 0, 0, 0},
      {"a style bit added", [](TFont& f, TPen&, TBrush&) { f.Style |= fsBold; }, 1, 0, 0},
      {"a name", [](TFont& f, TPen&, TBrush&) { f.Name = "Arial"; }, 1, 0, 0},
      {"a height", [](TFont& f, TPen&, TBrush&) { f.SetHeight(-15); }, 1, 0, 0},
      {"a font assigned with three differences",
       [](TFont& f, TPen&, TBrush&) {
         TFont other;
         other.Name = "Arial";
         other.Size = 11;
         other.Color = clRed;
         f.Assign(other);
       },
       1, 0, 0},
      {"an equal font assigned", [](TFont& f, TPen&, TBrush&) { f.Assign(TFont()); }, 0, 0, 0},
      {"pen colour and width", [](TFont&, TPen& p, TBrush&) {
         p.Color = clRed;
         p.Width = 2;
       }, 0, 2, 0},
      {"brush style", [](TFont&, TPen&, TBrush& b) { b.Style = TBrushStyle::bsClear; }, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TFont font;
    TPen pen;
    TBrush brush;
    int f = 0, p = 0, b = 0;
    font.OnChange = [&](TObject* sender) {
      EXPECT_EQ(sender, &font);
      ++f;
    };
    pen.OnChange = [&](TObject*) { ++p; };
    brush.OnChange = [&](TObject*) { ++b; };
    row.change(font, pen, brush);
    EXPECT_EQ(f, row.font_notices);
    EXPECT_EQ(p, row.pen_notices);
    EXPECT_EQ(b, row.brush_notices);
  }
}

TEST(Vcl_Fonts, ControlsFollowTheirParentsFontUntilTheyGetTheirOwn) {
  TForm form(nullptr);
  // The constructor argument is the owner, while SetParent sets the parent. The font comes from
  // the parent, which is why inner follows the panel although the form owns it.
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* inner = new TLabel(&form);
  inner->SetParent(panel);
  auto* own = new TLabel(&form);
  own->SetParent(&form);
  own->Font()->Style = fsBold;  // a font of its own
  EXPECT_FALSE(own->ParentFont());
  EXPECT_TRUE(inner->ParentFont());

  form.Font()->Size = 14;
  EXPECT_EQ(panel->Font()->Size, 14);
  EXPECT_EQ(inner->Font()->Size, 14);  // two levels down
  // Height reads negative here, so the widget's pixel size is its negation. The check shows that
  // the change reached the Qt widget and not just the font object.
  EXPECT_EQ(inner->widget()->font().pixelSize(), -inner->Font()->Height());
  EXPECT_TRUE(panel->ParentFont());
  EXPECT_EQ(own->Font()->Size, 8);

  // Following the parent again replaces the whole font, so the bold style goes along with the old
  // size.
  own->SetParentFont(true);
  EXPECT_EQ(own->Font()->Size, 14);
  EXPECT_EQ(own->Font()->Style, 0u);
}

TEST(Vcl_Canvas, ClippingAndSavedStatesNarrowAndComeBack) {
  TBitmap bmp;
  bmp.SetSize(40, 30);
  TCanvas* c = bmp.Canvas();
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 40, 30));
  EXPECT_EQ(TCanvas().ClipRect(), TRect());
  // SaveDC returns the depth after saving, counted from 1, and RestoreDC takes that number to go
  // back to the state saved there.
  const int level = c->SaveDC();
  EXPECT_EQ(level, 1);
  c->IntersectClipRect(Rect(10, 5, 30, 25));
  c->SaveDC();
  // A new clip narrows the current one: (10, 5, 30, 25) cut with (0, 0, 20, 20) leaves (10, 5, 20,
  // 20), so the full-size fill below paints just x 10..19 and y 5..19.
  c->IntersectClipRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(c->ClipRect(), Rect(10, 5, 20, 20));
  c->Brush.Color = clRed;
  c->FillRect(Rect(0, 0, 40, 30));
  EXPECT_EQ(c->Pixel(10, 5), clRed);
  EXPECT_EQ(c->Pixel(20, 10), clWhite);
  EXPECT_EQ(c->Pixel(5, 5), clWhite);
  EXPECT_TRUE(c->RestoreDC(level));  // both levels at once
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 40, 30));
  // Going back to level 1 removed the inner level as well, so nothing is left for a relative -1
  // and the call reports failure.
  EXPECT_FALSE(c->RestoreDC(-1));
  // The brush was made red after both saves and still paints red here: the restore brings back the
  // clip but leaves the Brush property alone.
  c->FillRect(Rect(0, 0, 40, 30));
  EXPECT_EQ(c->Pixel(0, 0), clRed);
}

TEST(Vcl_Canvas, DrawEdgeLightsTopLeftAndShadesBottomRight) {
  struct Row {
    const char* name;
    unsigned edge;
    TColor top_left, bottom_right, inner_top_left;
  };
  // An edge has an outer and an inner ring. When just the inner one is asked for it is drawn at
  // the border itself, so pixel (1, 1) in the last row is the bitmap's untouched white.
  const Row rows[] = {
      {"raised", EDGE_RAISED, ColorToRGB(cl3DLight), ColorToRGB(cl3DDkShadow), ColorToRGB(clBtnHighlight)},
      {"sunken", EDGE_SUNKEN, ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight), ColorToRGB(cl3DDkShadow)},
      {"raised inner only", BDR_RAISEDINNER, ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow), clWhite},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TRect r = Rect(0, 0, 10, 10);
    ASSERT_TRUE(bmp.Canvas()->DrawEdge(r, row.edge, BF_RECT | BF_ADJUST));
    EXPECT_EQ(bmp.Canvas()->Pixel(0, 0), row.top_left);
    EXPECT_EQ(bmp.Canvas()->Pixel(9, 9), row.bottom_right);
    EXPECT_EQ(bmp.Canvas()->Pixel(0, 9), row.bottom_right);  // the corner belongs to the bottom
    EXPECT_EQ(bmp.Canvas()->Pixel(1, 1), row.inner_top_left);
    // The low two bits select an outer ring and the next two an inner one. BF_ADJUST shrinks the
    // rectangle by one pixel per ring, so two rings give (2, 2, 8, 8) and one gives (1, 1, 9, 9).
    const int rings = (row.edge & 0x3 ? 1 : 0) + (row.edge & 0xC ? 1 : 0);
    EXPECT_EQ(r, Rect(rings, rings, 10 - rings, 10 - rings));
  }
  TRect r = Rect(0, 0, 5, 5);
  EXPECT_FALSE(TCanvas().DrawEdge(r, 0, BF_RECT));
}

TEST(Vcl_Canvas, BackgroundModeAndDisabledTextAndSymbolSigns) {
  // Counts exact matches of a colour, so a pixel blended at a glyph's edge is not counted; the
  // checks below therefore ask for a minimum or for none.
  auto ink = [](TBitmap& bmp, TColor colour) {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) n += bmp.Canvas()->Pixel(x, y) == colour;
    return n;
  };
  TBitmap bmp;
  bmp.SetSize(60, 20);
  TCanvas* c = bmp.Canvas();
  c->Font.Name = "Arial";
  c->Font.Size = 10;
  TRect r = Rect(0, 0, 60, 20);
  c->SetBkColor(clLime);
  EXPECT_EQ(c->SetBkMode(OPAQUE), TRANSPARENT);
  c->DrawText("Ab", r, DT_SINGLELINE);
  EXPECT_GT(ink(bmp, clLime), 20);
  EXPECT_EQ(c->Pixel(59, 19), clWhite);  // only behind the text
  // Wipes the bitmap white again; otherwise the lime left by the opaque text would still be
  // counted after the transparent one.
  bmp.Canvas()->Brush.Color = clWhite;
  bmp.Canvas()->FillRect(r);
  c->SetBkMode(TRANSPARENT);
  c->DrawText("Ab", r, DT_SINGLELINE);
  EXPECT_EQ(ink(bmp, clLime), 0);

  bmp.Canvas()->FillRect(r);
  c->Font.Color = clBlack;
  // Disabled text takes the button shadow colour instead of the font's, and the font must read
  // black again, or still, after the call.
  ASSERT_TRUE(c->DrawState(DST_TEXT | DSS_DISABLED, 2, 2, "Ab"));
  EXPECT_GT(ink(bmp, ColorToRGB(clBtnShadow)), 0);
  EXPECT_EQ(ink(bmp, clBlack), 0);
  EXPECT_EQ(c->Font.Color, clBlack);

  // The Symbol font's check mark and sum are the radical and summation signs.
  TCanvas symbol;
  symbol.Font.Name = "Symbol";
  symbol.Font.Size = 10;
  // The literal is split before the a because a hex escape takes in as many hex digits as follow,
  // and a is one of them: \xE5a would be read as a single escape.
  EXPECT_EQ(symbol.text_for_font("\xD6\xE5" "a"), QString::fromUtf8("\xE2\x88\x9A\xE2\x88\x91" "a"));
  TCanvas tahoma;
  EXPECT_EQ(tahoma.text_for_font("\xD6"), QString::fromUtf8("\xC3\x96"));  // Ö in any other font
}

// DrawState's mono look: the picture's dark parts in one colour (black unless one is
// given), its light parts leaving what is under them.
TEST(Vcl_Canvas, DrawStateMonoPaintsThePicturesShapeInOneColour) {
  TBitmap picture;
  picture.SetSize(4, 4);
  picture.Canvas()->Brush.Color = clWhite;
  picture.Canvas()->FillRect(Rect(0, 0, 4, 4));
  picture.Canvas()->Brush.Color = clNavy;
  // The navy square covers pixels 1..2 of the picture. Drawn at (3, 3) it lands on 4..5, and the
  // white border falls on 3 and 6, where the lime below has to show through.
  picture.Canvas()->FillRect(Rect(1, 1, 3, 3));
  struct Row {
    const char* name;
    bool colour_given;
    TColor expected;
  };
  const Row rows[] = {{"no colour: black", false, clBlack}, {"a colour given", true, clRed}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TCanvas* c = bmp.Canvas();
    c->Brush.Color = clLime;
    c->FillRect(Rect(0, 0, 10, 10));
    const bool drawn = row.colour_given ? c->DrawState(DST_BITMAP | DSS_MONO, 3, 3, {}, &picture, clRed)
                                        : c->DrawState(DST_BITMAP | DSS_MONO, 3, 3, {}, &picture);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(c->Pixel(4, 4), row.expected);
    EXPECT_EQ(c->Pixel(5, 5), row.expected);
    EXPECT_EQ(c->Pixel(3, 3), clLime);  // the picture's white part
    EXPECT_EQ(c->Pixel(6, 6), clLime);
  }
  TBitmap text;
  text.SetSize(40, 20);
  text.Canvas()->Font.Color = clBlue;
  ASSERT_TRUE(text.Canvas()->DrawState(DST_TEXT | DSS_MONO, 2, 2, "Ab", nullptr, clRed));
  int red = 0, blue = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      red += text.Canvas()->Pixel(x, y) == clRed;
      blue += text.Canvas()->Pixel(x, y) == clBlue;
    }
  EXPECT_GT(red, 5);
  EXPECT_EQ(blue, 0);
  EXPECT_EQ(text.Canvas()->Font.Color, clBlue);
}

// Two wide lines meeting at a corner, as a frame of single lines draws them: a flat end
// stops at the end point and leaves the corner's outer pixels open; a square end
// reaches half the width beyond it and closes the corner.
TEST(Vcl_Canvas, SquareEndedWideLinesCloseTheCornerThatFlatEndsLeaveOpen) {
  struct Row {
    const char* name;
    TPenEndCap cap;
    bool corner_painted;
    bool beyond_end_painted;
  };
  // A 3-pixel line along y = 5 covers y 4..6. With flat ends neither line touches (4, 4); square
  // ends add 1.5 pixels, which paints (4, 4) and (16, 5) but stops short of (18, 5).
  const Row rows[] = {{"flat", TPenEndCap::pecFlat, false, false}, {"square", TPenEndCap::pecSquare, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap bmp;
    bmp.SetSize(20, 20);
    TCanvas* c = bmp.Canvas();
    c->Pen.Color = clRed;
    c->Pen.Width = 3;
    c->Pen.EndCap = row.cap;
    c->MoveTo(5, 5);
    c->LineTo(15, 5);
    c->MoveTo(5, 5);
    c->LineTo(5, 15);
    EXPECT_EQ(c->Pixel(10, 4), clRed);  // three pixels across
    EXPECT_EQ(c->Pixel(10, 6), clRed);
    EXPECT_EQ(c->Pixel(4, 4) == clRed, row.corner_painted);
    EXPECT_EQ(c->Pixel(16, 5) == clRed, row.beyond_end_painted);
    EXPECT_EQ(c->Pixel(18, 5), clWhite);
  }
  TPen copy;
  TPen square;
  square.EndCap = TPenEndCap::pecSquare;
  // Assign has to carry the end cap too; a copied pen that lost it would leave corners open.
  copy.Assign(square);
  EXPECT_EQ(copy.EndCap, TPenEndCap::pecSquare);
}

TEST(Vcl_Canvas, BitmapsDrawBlendedAtTheirOpacity) {
  // A blue square drawn over white: the channels move from white towards blue by the
  // opacity; a transparent bitmap keeps its key colour out at any opacity.
  struct Case {
    const char* name;
    uint8_t opacity;
    bool transparent;
    int red_green;  // expected red and green of the square's centre
    int tolerance;
  };
  // White and blue both have a full blue channel, so just red and green move: 255 * (255 - 127) /
  // 255 = 128 for the half case, with 2 allowed for rounding.
  const Case cases[] = {
      {"opaque", 255, false, 0, 0},
      {"half", 127, false, 128, 2},
      {"nothing", 0, false, 255, 0},
      {"half, transparent", 127, true, 128, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap square;
    square.SetSize(4, 4);
    square.Canvas()->Brush.Color = clBlue;
    square.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // This is the lower left pixel. Drawn at (3, 3) it would land on (3, 6), which must stay white
    // when the bitmap is transparent.
    square.Canvas()->SetPixel(0, 3, clRed);  // the key colour of a transparent bitmap
    square.Transparent = c.transparent;
    TBitmap target;
    target.SetSize(10, 10);
    target.Canvas()->Draw(3, 3, square, c.opacity);
    const TColor centre = target.Canvas()->Pixel(5, 5);
    EXPECT_NEAR(int(centre & 0xFF), c.red_green, c.tolerance);
    EXPECT_NEAR(int((centre >> 8) & 0xFF), c.red_green, c.tolerance);
    EXPECT_EQ(int((centre >> 16) & 0xFF), 255);
    if (c.transparent) {
      EXPECT_EQ(target.Canvas()->Pixel(3, 6), clWhite);
    }
    EXPECT_EQ(target.Canvas()->Pixel(2, 2), clWhite);  // nothing outside the square
  }
  // The opacity belongs to the one call: the next opaque drawing is opaque again.
  TBitmap square, target;
  square.SetSize(2, 2);
  square.Canvas()->Brush.Color = clBlue;
  square.Canvas()->FillRect(Rect(0, 0, 2, 2));
  target.SetSize(6, 6);
  target.Canvas()->Draw(0, 0, square, 60);
  target.Canvas()->Draw(3, 3, square);
  EXPECT_EQ(target.Canvas()->Pixel(4, 4), clBlue);
}
