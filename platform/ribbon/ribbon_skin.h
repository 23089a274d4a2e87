#pragma once
// The ribbon's look lent to other controls: the colour scheme's painter of button
// backgrounds (TdxCustomRibbonSkin) and a face picture that stretches to any size with
// its borders kept (TdxSkinnedRect). Both draw on a TCanvas, in flat colours of our own.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vcl/vcl_graphics.h"

namespace vcl {

// The painter's state codes (those the program passes).
enum : int {
  rss_hot = 2,           // the part under the mouse
  rss_hot_other = 3,     // the other part of a split button under the mouse or pressed
  rss_pressed = 4,       // the pressed part
  rss_checked_hot = 6,   // a button that is down, under the mouse
  rss_checked = 7,       // a button that is down, at rest
};

// The background painter of one colour scheme ("Blue", "Silver", "Black"; another name
// paints as "Blue"). A state code it does not know draws nothing.
class TdxCustomRibbonSkin {
public:
  explicit TdxCustomRibbonSkin(std::string_view scheme_name);
  const std::string& scheme_name() const { return scheme_; }

  void DrawSmallButton(TCanvas* canvas, const TRect& r, int state);
  void DrawSmallButtonGlyphBackground(TCanvas* canvas, const TRect& r, int state);
  void DrawSmallButtonDropButton(TCanvas* canvas, const TRect& r, int state);
  void DrawLargeButton(TCanvas* canvas, const TRect& r, int state);
  void DrawLargeButtonGlyphBackground(TCanvas* canvas, const TRect& r, int state);
  void DrawLargeButtonDropButton(TCanvas* canvas, const TRect& r, int state);
  // A downward arrow filling r (5 x 4 for a small button).
  void DrawArrowDown(TCanvas* canvas, const TRect& r, int state);

  // The fill and frame of a state; false for a code the painter does not know.
  bool state_colors(int state, TColor& fill, TColor& frame) const;
  TColor arrow_color(int state) const;

private:
  // round: the corner pixels stay as they are (large buttons).
  void draw_background(TCanvas* canvas, const TRect& r, int state, bool round);
  std::string scheme_;
  int index_ = 0;  // 0 "Blue", 1 "Silver", 2 "Black"
};

// A face picture in nine parts: the corners as they are, the edges stretched along
// their side, the middle both ways; drawn at Alpha over what is under it.
class TdxSkinnedRect {
public:
  // Takes the part source of bitmap; margins (left, top, right, bottom) are the widths
  // of the borders kept. An empty bitmap or source leaves the face empty.
  void LoadFromBitmap(const TBitmap& bitmap, const TRect& source, const TRect& margins);
  uint8_t Alpha = 255;
  bool Empty() const { return source_.Empty(); }

  // Makes the picture for a size; nothing happens while the size stays.
  void CheckCalculate(int width, int height);
  // The picture of the last CheckCalculate.
  const TBitmap& picture() const { return picture_; }
  // Draws the picture at r's top left (its size made first when r's differs).
  void Draw(TCanvas* canvas, const TRect& r);

private:
  TBitmap source_;
  TRect margins_{};
  TBitmap picture_;  // the face at the size of the last CheckCalculate
  int width_ = -1, height_ = -1;
};

}  // namespace vcl
