#include <gtest/gtest.h>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_graphics.h"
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
  c->FrameRect(Rect(12, 0, 20, 6));
  EXPECT_EQ(c->Pixel(12, 0), clBlue);
  EXPECT_EQ(c->Pixel(19, 5), clBlue);
  EXPECT_EQ(c->Pixel(15, 3), clWhite);
}

TEST(Vcl_Canvas, SystemColoursResolveAndPlainColoursStay) {
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
  EXPECT_EQ(ColorToRGB(clWindow) & 0xFF000000, 0u);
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
  const Row rows[] = {
      {"single line", "alpha beta", 20, DT_SINGLELINE, 1, true},
      {"line feeds make lines", "alpha\nbeta\ngamma", 500, 0, 3, false},
      {"word break wraps at the width", "alpha alpha alpha", word + 2, DT_WORDBREAK, 3, false},
      {"single line ignores line feeds", "alpha\nbeta", 500, DT_SINGLELINE, 1, false},
      {"end ellipsis keeps one line", "alpha beta gamma delta", 40, DT_SINGLELINE | DT_END_ELLIPSIS, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRect r = Bounds(10, 20, row.width, 5);
    const int h = measure.DrawText(row.text, r, row.flags | DT_CALCRECT);
    EXPECT_EQ(h, row.expected_lines * line);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.Height(), row.expected_lines * line);
    if (row.width_is_text) EXPECT_EQ(r.Width(), measure.TextWidth(row.text));
    if (row.flags & DT_END_ELLIPSIS) EXPECT_LE(r.Width(), row.width);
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
