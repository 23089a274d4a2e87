#pragma once
// The speed button and the button looks other controls borrow: the themed push button
// and combo arrow (the visual styles, drawn by Qt's style) and the classic frame controls
// (DrawFrameControl), for every button state.
//
// A speed button is a graphic control: it takes no focus. Pressed, it shows down while
// the mouse stays over it and clicks when released over it; a release elsewhere clicks
// nothing. With a GroupIndex it stays down after the click; of the buttons of one
// parent with the same GroupIndex at most one is down, and with AllowAllUp a click
// raises the one that is.
#include "platform/vcl/vcl_controls.h"

namespace vcl {

// --- Themed and classic button looks ---------------------------------------------------
enum class Theme_Part {
  push_button,  // the "button" theme's push button
  combo_arrow,  // the "combobox" theme's drop-down button with its arrow
};
// The states as the visual styles number them.
enum : int { tbs_normal = 1, tbs_hot = 2, tbs_pressed = 3, tbs_disabled = 4 };

// Whether the themed looks are drawn (on unless switched off, as tests do for the
// classic look).
bool visual_styles_enabled();
void set_visual_styles_enabled(bool enabled);

// Draws part in state into r on canvas. False without visual styles (nothing drawn).
bool draw_theme_background(TCanvas* canvas, Theme_Part part, int state, const TRect& r);

// The classic frame controls (the Win32 values).
enum : unsigned {
  DFC_SCROLL = 3, DFC_BUTTON = 4,
  DFCS_SCROLLCOMBOBOX = 0x5, DFCS_BUTTONPUSH = 0x10,
  DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_FLAT = 0x4000,
};
// A push button (DFC_BUTTON, DFCS_BUTTONPUSH) or the combo box arrow button (DFC_SCROLL,
// DFCS_SCROLLCOMBOBOX) in r; pushed sinks it (flat: one shadow line round it), inactive
// greys the arrow. False for another kind (nothing drawn).
bool DrawFrameControl(TCanvas* canvas, const TRect& r, unsigned type, unsigned state);

// --- TSpeedButton ------------------------------------------------------------------------
enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* owner);

  bool Down() const { return down_; }
  // Only a button of a group stays down; going down raises the others of its group,
  // and the one down button of a group without AllowAllUp stays down.
  void SetDown(bool down);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool allow);
  // A flat button shows its frame only while the mouse is over it or it is down.
  bool Flat() const { return flat_; }
  void SetFlat(bool flat);
  // The picture; its bottom-left pixel's colour is transparent. Changes repaint after
  // GlyphChanged.
  TBitmap* Glyph() { return &glyph_; }
  void GlyphChanged() { Invalidate(); }
  bool MouseInControl() const { return mouse_in_control_; }
  TButtonState State() const { return state_; }

  void Click() override;
  void SetEnabled(bool enabled) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  // Releases the button; a click only when released over it.
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool inside(int x, int y) const { return x >= 0 && x < Width() && y >= 0 && y <= Height(); }
  bool mouse_in_control_ = false;
  TButtonState state_ = TButtonState::bsUp;

private:
  void raise_group_others();
  bool down_ = false;
  bool dragging_ = false;
  int group_index_ = 0;
  bool allow_all_up_ = false;
  bool flat_ = false;
  TBitmap glyph_;
};

}  // namespace vcl
