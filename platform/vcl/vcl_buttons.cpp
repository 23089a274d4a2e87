/*
 * Draws push buttons and combo arrows, themed through the Qt style or with classic edges, and runs
 * a speed button's mouse handling and grouping. For a button that is not flat, Paint tries
 * draw_theme_background and falls back to DrawFrameControl when that returns false. In
 * TSpeedButton, down_ is the lasting toggle and state_ the look of the moment; MouseDown,
 * MouseMove and MouseUp share dragging_. Buttons with one parent and the same non-zero group index
 * raise each other.
 */
#include "platform/vcl/vcl_buttons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace vcl {

// --- Themed and classic button looks -----------------------------------------------------
namespace {

bool& visual_styles() {
  static bool enabled = true;
  return enabled;
}

// Pressed and disabled replace the starting flags instead of adding to them: Raised must not stay
// beside Sunken, nor Enabled on a disabled button.
QStyle::State style_state(int state) {
  QStyle::State s = QStyle::State_Enabled | QStyle::State_Raised;
  switch (state) {
    case tbs_hot: s |= QStyle::State_MouseOver; break;
    case tbs_pressed: s = QStyle::State_Enabled | QStyle::State_Sunken; break;
    case tbs_disabled: s = QStyle::State_Raised; break;
    default: break;
  }
  return s;
}

// The theme part drawn by the style on a transparent picture of r's size.
QImage themed_picture(Theme_Part part, int state, const TRect& r) {
  // At least one pixel each way, because QPainter cannot paint on an empty image.
  QImage picture(std::max(1, r.Width()), std::max(1, r.Height()), QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QStyle* style = QApplication::style();
  QPainter p(&picture);
  switch (part) {
    case Theme_Part::push_button: {
      QStyleOptionButton opt;
      opt.rect = QRect(0, 0, picture.width(), picture.height());
      opt.state = style_state(state);
      style->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, nullptr);
      break;
    }
    case Theme_Part::combo_arrow: {
      // The whole combo drawn wider, moved left: the picture holds its drop-down button.
      const int field = 40;
      QStyleOptionComboBox opt;
      opt.rect = QRect(0, 0, picture.width() + field, picture.height());
      opt.state = style_state(state);
      opt.editable = true;
      opt.frame = true;
      opt.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxArrow | QStyle::SC_ComboBoxEditField;
      if (state == tbs_pressed || state == tbs_hot) opt.activeSubControls = QStyle::SC_ComboBoxArrow;
      if (state == tbs_pressed) opt.state |= QStyle::State_On;
      // With a picture 17 wide the combo is 57 wide, and its pixels 40 to 56, the arrow end, land
      // on 0 to 16. The edit field falls outside the picture.
      p.translate(-field, 0);
      style->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, nullptr);
      break;
    }
  }
  return picture;
}

}  // namespace

bool visual_styles_enabled() { return visual_styles(); }
void set_visual_styles_enabled(bool enabled) { visual_styles() = enabled; }

// False means nothing was drawn, so the caller can draw the classic look instead.
bool draw_theme_background(TCanvas* canvas, Theme_Part part, int state, const TRect& r) {
  if (!visual_styles() || !canvas || r.Width() <= 0 || r.Height() <= 0) return false;
  TBitmap bitmap;
  bitmap.Assign(themed_picture(part, state, r));
  canvas->Draw(r.left, r.top, bitmap);
  return true;
}

bool DrawFrameControl(TCanvas* canvas, const TRect& rect, unsigned type, unsigned state) {
  // The low byte of state holds the kind of control; the pushed, inactive and flat flags lie above
  // it and are tested apart.
  const bool push = type == DFC_BUTTON && (state & 0xFF) == DFCS_BUTTONPUSH;
  const bool combo = type == DFC_SCROLL && (state & 0xFF) == DFCS_SCROLLCOMBOBOX;
  if (!canvas || (!push && !combo)) return false;
  const bool pushed = state & DFCS_PUSHED;
  TRect r = rect;
  canvas->Brush.Style = TBrushStyle::bsSolid;
  canvas->Brush.Color = clBtnFace;
  canvas->FillRect(r);
  if (pushed && (state & DFCS_FLAT)) {
    canvas->Brush.Color = clBtnShadow;
    canvas->FrameRect(r);
    // Shrunk by hand past the one-pixel frame, so the arrow is centred in what is left.
    r = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  } else {
    canvas->DrawEdge(r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  if (!combo) return true;
  // The arrow: a downward triangle in the middle, one pixel on when pushed.
  const int size = std::max(2, std::min(r.Width(), r.Height()) / 3);
  // The triangle is 2 * size - 1 wide and size high. In a 13 by 13 r, size is 4, and the arrow
  // starts 3 from the left and 4 from the top.
  int x = r.left + (r.Width() - (2 * size - 1)) / 2, y = r.top + (r.Height() - size) / 2;
  if (pushed) {
    ++x;
    ++y;
  }
  auto arrow = [&](int ax, int ay, TColor colour) {
    canvas->Brush.Color = colour;
    // Each row loses a pixel at both ends: size 4 gives rows of 7, 5, 3 and 1.
    for (int i = 0; i < size; ++i) canvas->FillRect(Rect(ax + i, ay + i, ax + 2 * size - 1 - i, ay + i + 1));
  };
  if (state & DFCS_INACTIVE) {
    // The highlight goes first, one pixel down and right, so the shadow-coloured arrow covers all
    // but its rim: the engraved look.
    arrow(x + 1, y + 1, clBtnHighlight);
    arrow(x, y, clBtnShadow);
  } else {
    arrow(x, y, clBtnText);
  }
  return true;
}

// --- TSpeedButton --------------------------------------------------------------------------
TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  click_on_mouse_up_ = false;  // MouseUp decides
  SetBounds(0, 0, 23, 22);
}

// A button outside a group (index 0) cannot stay down. Within one, going down raises the others,
// and going up needs allow_all_up_.
void TSpeedButton::SetDown(bool down) {
  if (group_index_ == 0) down = false;
  if (down == down_) return;
  if (down_ && !allow_all_up_) return;  // the group's one down button stays down
  down_ = down;
  if (down_) {
    if (state_ == TButtonState::bsUp) Invalidate();
    state_ = TButtonState::bsExclusive;
    raise_group_others();
  } else {
    state_ = TButtonState::bsUp;
  }
  Invalidate();
}

void TSpeedButton::raise_group_others() {
  TWinControl* parent = Parent();
  if (!parent || group_index_ == 0) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
    if (!other || other == this || other->group_index_ != group_index_ || !other->down_) continue;
    // Set directly, not through SetDown, which would refuse to raise a down button while
    // allow_all_up_ is false.
    other->down_ = false;
    other->state_ = TButtonState::bsUp;
    other->Invalidate();
  }
}

void TSpeedButton::SetGroupIndex(int index) {
  if (index == group_index_) return;
  group_index_ = index;
  if (group_index_ == 0 && down_) {
    down_ = false;
    state_ = TButtonState::bsUp;
    Invalidate();
  } else if (down_) {
    // A down button that joins another group wins there: the one that was down comes up.
    raise_group_others();
  }
}

void TSpeedButton::SetAllowAllUp(bool allow) {
  allow_all_up_ = allow;
  // The whole group follows.
  if (TWinControl* parent = Parent(); parent && group_index_ != 0)
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i)); other && other->group_index_ == group_index_)
        other->allow_all_up_ = allow;
}

void TSpeedButton::SetFlat(bool flat) {
  if (flat == flat_) return;
  flat_ = flat;
  Invalidate();
}

void TSpeedButton::SetEnabled(bool enabled) {
  TGraphicControl::SetEnabled(enabled);
  if (!enabled) {
    state_ = TButtonState::bsDisabled;
    mouse_in_control_ = false;
    // Ends a press under way, so the coming mouse release does not click.
    dragging_ = false;
  } else if (state_ == TButtonState::bsDisabled) {
    // down_ outlives the disabling, so a grouped button that was down comes back down.
    state_ = down_ && group_index_ != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
  }
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !Enabled()) return;
  // A button that is already down keeps its bsExclusive look while pressed again.
  if (!down_) {
    state_ = TButtonState::bsDown;
    Repaint();
  }
  dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!dragging_) return;
  // The look while the mouse is held outside the button: a press dragged off shows up again, and
  // dragged back shows down. A down button looks down in both places.
  TButtonState next = down_ ? TButtonState::bsExclusive : TButtonState::bsUp;
  if (inside(x, y)) next = down_ ? TButtonState::bsExclusive : TButtonState::bsDown;
  if (next == state_) return;
  state_ = next;
  Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!dragging_) return;
  dragging_ = false;
  const bool click = inside(x, y);
  if (group_index_ == 0) {
    state_ = TButtonState::bsUp;
    Invalidate();
  } else if (click) {
    // Toggles the button; when it is the group's down one and allow_all_up_ is false, SetDown
    // leaves it down, and Click still follows.
    SetDown(!down_);
    Repaint();
  } else {
    if (down_) state_ = TButtonState::bsExclusive;
    Repaint();
  }
  // Last, so that a click handler already sees the new down_ and state_. A release outside the
  // button does not click.
  if (click) Click();
}

void TSpeedButton::MouseEnter() {
  if (Enabled()) {
    mouse_in_control_ = true;
    Invalidate();
  }
  TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave() {
  // MouseEnter sets the flag only on an enabled button, so a disabled one is not repainted here.
  if (mouse_in_control_) {
    mouse_in_control_ = false;
    Invalidate();
  }
  TGraphicControl::MouseLeave();
}

void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool pressed = state_ == TButtonState::bsDown || state_ == TButtonState::bsExclusive;
  if (flat_) {
    // A flat button has an edge only while pressed or under the mouse; otherwise no background is
    // drawn.
    if (pressed || (mouse_in_control_ && Enabled())) {
      TRect edge = r;
      c->Brush.Color = EffectiveColor();
      c->FillRect(r);
      c->DrawEdge(edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  } else {
    const int state = !Enabled() ? tbs_disabled : pressed ? tbs_pressed : mouse_in_control_ ? tbs_hot : tbs_normal;
    if (!draw_theme_background(c, Theme_Part::push_button, state, r)) {
      unsigned frame = DFCS_BUTTONPUSH;
      if (pressed) frame |= DFCS_PUSHED;
      if (!Enabled()) frame |= DFCS_INACTIVE;
      DrawFrameControl(c, r, DFC_BUTTON, frame);
    }
  }
  // The picture and the caption side by side, centred; pressed, one pixel on.
  const int shift = pressed ? 1 : 0;
  const int spacing = !glyph_.Empty() && !Caption().empty() ? 4 : 0;
  const int glyph_w = glyph_.Empty() ? 0 : glyph_.Width();
  const int text_w = Caption().empty() ? 0 : c->TextWidth(Caption());
  // At the default 23 by 22, a 16 by 16 glyph without caption sits at 3, 3, and at 4, 4 when
  // pressed.
  int x = (Width() - glyph_w - spacing - text_w) / 2 + shift;
  if (!glyph_.Empty()) {
    TBitmap picture;
    picture.Assign(glyph_);
    // Set on a local bitmap, so glyph_ keeps its own setting.
    picture.Transparent = true;
    const int y = (Height() - glyph_.Height()) / 2 + shift;
    c->DrawState(DST_BITMAP | (Enabled() ? DSS_NORMAL : DSS_DISABLED), x, y, {}, &picture);
    x += glyph_w + spacing;
  }
  if (!Caption().empty()) {
    c->Brush.Style = TBrushStyle::bsClear;
    // The rectangle is the full height moved by shift; DT_VCENTER centres the caption in it, in
    // step with the picture.
    TRect text = Rect(x, shift, x + text_w, Height() + shift);
    if (!Enabled()) c->Font.Color = clGrayText;
    c->DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER);
  }
}

}  // namespace vcl
