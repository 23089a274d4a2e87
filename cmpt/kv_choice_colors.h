#pragma once
// The colour pairs of the library's choice controls: text and background while the
// control is left, and while it has the focus, set through one indexed setter
// (0 normal text, 1 normal background, 2 focused text, 3 focused background).
#include "platform/vcl/vcl_controls.h"

struct KV_choice_colors {
  vcl::TColor ColorNormFrgr = vcl::clWindowText;
  vcl::TColor ColorNormBkgr = vcl::clWindow;
  vcl::TColor ColorActvFrgr = vcl::clWindowText;
  vcl::TColor ColorActvBkgr = vcl::clWindow;

  // False for an index outside 0..3 (nothing is stored).
  bool set(int index, vcl::TColor color) {
    switch (index) {
      case 0: ColorNormFrgr = color; return true;
      case 1: ColorNormBkgr = color; return true;
      case 2: ColorActvFrgr = color; return true;
      case 3: ColorActvBkgr = color; return true;
      default: return false;
    }
  }
  // The control's font colour and background for its focus state, each assigned only
  // when it changes.
  void apply(vcl::TControl& control, bool focused) const {
    const vcl::TColor text = focused ? ColorActvFrgr : ColorNormFrgr;
    const vcl::TColor back = focused ? ColorActvBkgr : ColorNormBkgr;
    if (vcl::TColor(control.Font()->Color) != text) control.Font()->Color = text;
    if (control.Color() != back) control.SetColor(back);
  }
};
