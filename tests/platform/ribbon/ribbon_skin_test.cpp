// The ribbon's look lent to other controls: the scheme painter's state codes and the
// face picture that stretches with its borders kept.
#include <gtest/gtest.h>

#include <string>

#include "platform/ribbon/ribbon_skin.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

constexpr TColor border_colour = RGB(200, 0, 0);
constexpr TColor inner_colour = RGB(0, 0, 200);
constexpr TColor corner_colour = RGB(0, 160, 0);

// A 22 x 22 picture: a 2-pixel border, a different top-left corner pixel, a plain inside.
void draw_bordered(TBitmap& b) {
  b.SetSize(22, 22);
  b.Canvas()->Brush.Color = border_colour;
  b.Canvas()->FillRect(Rect(0, 0, 22, 22));
  b.Canvas()->Brush.Color = inner_colour;
  b.Canvas()->FillRect(Rect(2, 2, 20, 20));
  b.Canvas()->SetPixel(0, 0, corner_colour);
}

TColor pixel(const TBitmap& b, int x, int y) { return from_qcolor(b.image().pixelColor(x, y)) & 0xFFFFFF; }

int channel(TColor c, int shift) { return int((c >> shift) & 0xFF); }

}  // namespace

TEST(TdxSkinnedRect, StretchesTheMiddleAndKeepsTheBorders) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"wider and taller", 40, 30}, {"same size", 22, 22}, {"smaller", 10, 8}};
  TBitmap source;
  draw_bordered(source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdxSkinnedRect face;
    face.LoadFromBitmap(source, Rect(0, 0, 22, 22), Rect(2, 2, 2, 2));
    face.CheckCalculate(c.width, c.height);
    const TBitmap& out = face.picture();
    ASSERT_EQ(out.Width(), c.width);
    ASSERT_EQ(out.Height(), c.height);
    EXPECT_EQ(pixel(out, 0, 0), corner_colour);
    // Two pixels of border on every side, whatever the size; the inside after them.
    for (const int at : {0, 1}) {
      EXPECT_EQ(pixel(out, at, c.height / 2), border_colour) << "left " << at;
      EXPECT_EQ(pixel(out, c.width - 1 - at, c.height / 2), border_colour) << "right " << at;
      EXPECT_EQ(pixel(out, c.width / 2, at), border_colour) << "top " << at;
      EXPECT_EQ(pixel(out, c.width / 2, c.height - 1 - at), border_colour) << "bottom " << at;
    }
    EXPECT_EQ(pixel(out, 2, c.height / 2), inner_colour);
    EXPECT_EQ(pixel(out, c.width - 3, c.height / 2), inner_colour);
    EXPECT_EQ(pixel(out, c.width / 2, c.height / 2), inner_colour);
  }
}

TEST(TdxSkinnedRect, DrawsAtItsAlphaAndTinySizesStayWhole) {
  TBitmap source;
  draw_bordered(source);
  TdxSkinnedRect face;
  face.LoadFromBitmap(source, Rect(0, 0, 22, 22), Rect(2, 2, 2, 2));
  face.Alpha = 127;
  TBitmap target;
  target.SetSize(50, 30);
  face.Draw(target.Canvas(), Rect(5, 5, 45, 25));
  // Half of the inside's blue over white; nothing outside the rectangle.
  const TColor middle = target.Canvas()->Pixel(25, 15);
  EXPECT_NEAR(channel(middle, 0), 128, 2);
  EXPECT_NEAR(channel(middle, 8), 128, 2);
  EXPECT_NEAR(channel(middle, 16), 228, 2);
  EXPECT_EQ(target.Canvas()->Pixel(4, 15), clWhite);
  EXPECT_EQ(target.Canvas()->Pixel(45, 15), clWhite);

  // Sizes below the two borders, and an empty face, draw without fault.
  for (const int side : {0, 1, 3}) {
    face.CheckCalculate(side, side);
    EXPECT_EQ(face.picture().Width(), side);
  }
  TdxSkinnedRect empty;
  empty.LoadFromBitmap(TBitmap(), Rect(0, 0, 22, 22), Rect(2, 2, 2, 2));
  EXPECT_TRUE(empty.Empty());
  empty.Draw(target.Canvas(), Rect(0, 0, 10, 10));
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clWhite);
}

TEST(TdxCustomRibbonSkin, EachStateCodeHasItsOwnLookAndOthersDrawNothing) {
  TdxCustomRibbonSkin blue("Blue");
  TColor seen_fill[8] = {};
  for (const int state : {rss_hot, rss_hot_other, rss_pressed, rss_checked_hot, rss_checked}) {
    SCOPED_TRACE(state);
    TColor fill = 0, frame = 0;
    ASSERT_TRUE(blue.state_colors(state, fill, frame));
    TBitmap b;
    b.SetSize(30, 20);
    blue.DrawSmallButton(b.Canvas(), Rect(0, 0, 30, 20), state);
    EXPECT_EQ(b.Canvas()->Pixel(15, 10), fill);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), frame);  // a small button's frame is square
    EXPECT_EQ(b.Canvas()->Pixel(29, 19), frame);
    TBitmap large;
    large.SetSize(30, 20);
    blue.DrawLargeButton(large.Canvas(), Rect(0, 0, 30, 20), state);
    EXPECT_EQ(large.Canvas()->Pixel(0, 0), clWhite);  // a large one's corners are cut
    EXPECT_EQ(large.Canvas()->Pixel(1, 0), frame);
    EXPECT_EQ(large.Canvas()->Pixel(15, 10), fill);
    seen_fill[state] = fill;
  }
  // The parts a user tells apart look apart.
  EXPECT_NE(seen_fill[rss_hot], seen_fill[rss_hot_other]);
  EXPECT_NE(seen_fill[rss_hot], seen_fill[rss_pressed]);
  EXPECT_NE(seen_fill[rss_checked], seen_fill[rss_checked_hot]);
  for (const int unknown : {0, 1, 5, 8}) {
    SCOPED_TRACE(unknown);
    TBitmap b;
    b.SetSize(30, 20);
    blue.DrawSmallButton(b.Canvas(), Rect(0, 0, 30, 20), unknown);
    EXPECT_EQ(b.Canvas()->Pixel(15, 10), clWhite);
    EXPECT_EQ(b.Canvas()->Pixel(0, 0), clWhite);
  }
}

TEST(TdxCustomRibbonSkin, SchemesFrameApartAndTheArrowStaysInItsRectangle) {
  TColor fill_blue = 0, frame_blue = 0, fill_black = 0, frame_black = 0;
  ASSERT_TRUE(TdxCustomRibbonSkin("Blue").state_colors(rss_hot, fill_blue, frame_blue));
  ASSERT_TRUE(TdxCustomRibbonSkin("Black").state_colors(rss_hot, fill_black, frame_black));
  EXPECT_NE(frame_blue, frame_black);
  // A name the painter does not know paints as "Blue".
  TColor fill_other = 0, frame_other = 0;
  ASSERT_TRUE(TdxCustomRibbonSkin("Green").state_colors(rss_hot, fill_other, frame_other));
  EXPECT_EQ(frame_other, frame_blue);

  for (const int state : {rss_hot_other, rss_pressed}) {
    SCOPED_TRACE(state);
    TdxCustomRibbonSkin skin("Silver");
    TBitmap b;
    b.SetSize(12, 10);
    const TRect arrow = Rect(3, 3, 8, 7);  // 5 x 4, as a split button's arrow
    skin.DrawArrowDown(b.Canvas(), arrow, state);
    int inside = 0, outside = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool in = x >= arrow.left && x < arrow.right && y >= arrow.top && y < arrow.bottom;
        if (b.Canvas()->Pixel(x, y) == skin.arrow_color(state)) (in ? inside : outside)++;
      }
    EXPECT_EQ(inside, 5 + 3 + 1);  // rows of 5, 3 and 1 pixels, pointing down
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(b.Canvas()->Pixel(5, 5), skin.arrow_color(state));  // the tip
  }
  EXPECT_NE(TdxCustomRibbonSkin("Blue").arrow_color(rss_pressed), TdxCustomRibbonSkin("Blue").arrow_color(rss_hot_other));
}
