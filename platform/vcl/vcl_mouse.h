#pragma once
// The mouse as the VCL offers it: the cursor position and the control under a point.
#include "platform/vcl/vcl_controls.h"

namespace vcl {

class TMouse {
public:
  // Screen pixels.
  TPoint CursorPos() const;
  void SetCursorPos(TPoint p);
};

extern TMouse* Mouse;

// The control under a screen point (the innermost one), or null; disabled controls
// only with allow_disabled.
TControl* FindDragTarget(TPoint screen, bool allow_disabled);

// A left click on the control as the mouse gives it, near its left end (a radio
// button's circle, a button's face away from its drop-down end): for the keyboard and
// accessibility clients that press what paints itself.
void click_like_mouse(TControl& control);

}  // namespace vcl
