#pragma once
// TScreenTip: the application's hint window. Whatever hint a control has, it shows the
// standard screen tip (header with its glyph over the description) that the show-hint
// event has just filled; the hint text itself is only a placeholder.
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_hintwindow.h"

class TScreenTip : public vcl::THintWindow {
public:
  explicit TScreenTip(vcl::TdxBarScreenTip* tip);  // not owned: the main window's
  vcl::TRect CalcHintRect(int max_width, std::string_view hint) override;
  void ActivateHint(const vcl::TRect& screen_rect, std::string_view hint) override;
  const vcl::TdxBarScreenTip* tip() const { return tip_; }

protected:
  void Paint() override;

private:
  vcl::TdxBarScreenTip* tip_;  // not owned
};
