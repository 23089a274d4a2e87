#pragma once
// THintWindow: a small window without focus that shows a text over everything else,
// at a screen rectangle, until it is released. Caption is the text; Paint writes it
// word-wrapped two pixels in from the frame, as the VCL's hint does.
#include <string_view>

#include "platform/vcl/vcl_controls.h"

namespace vcl {

class THintWindow : public TCustomControl {
public:
  explicit THintWindow(TComponent* owner);

  // Shows the window with the text on the screen rectangle (4 pixels more at the
  // bottom, as the VCL gives it), moved back onto the screen where it would leave it.
  virtual void ActivateHint(const TRect& screen_rect, std::string_view hint);
  // The rectangle (from 0, 0) that shows the text word-wrapped to max_width.
  virtual TRect CalcHintRect(int max_width, std::string_view hint);
  void ReleaseHandle();
  bool IsHintShown() const;

  // bsSingle: a one-pixel frame; bsNone: none.
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  void SetVisible(bool visible) override;

protected:
  void Paint() override;
  // The frame, when there is one, inside the window's rectangle.
  int frame_width() const { return border_style_ == TBorderStyle::bsNone ? 0 : 1; }

private:
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
};

}  // namespace vcl
