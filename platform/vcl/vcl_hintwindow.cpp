/*
 * Shows a hint as a top-level tool-tip window that takes no focus. A caller gets a size from
 * CalcHintRect, moves that rectangle to its place on the screen and passes it to ActivateHint,
 * which stores the text as the caption, fits the rectangle onto the desktop and shows the window.
 * Paint then draws from the caption, colour, font and border style, and ReleaseHandle only hides
 * the window, so it can be activated again.
 */
#include "platform/vcl/vcl_hintwindow.h"

#include <QWidget>
#include <algorithm>

#include "platform/vcl/vcl_forms.h"

namespace vcl {

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  widget_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
  widget_->setAttribute(Qt::WA_ShowWithoutActivating);
  widget_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  // Set again after SetTabStop, so that no focus is the policy that stands whatever that call does
  // to it.
  widget_->setFocusPolicy(Qt::NoFocus);
  SetColor(clInfoBk);
  if (Screen) {
    Font()->Assign(Screen->HintFont);
    FontChanged();
  }
  TControl::SetVisible(false);
}

void THintWindow::SetVisible(bool visible) {
  // A window of its own: shown without a parent, unlike other controls.
  TControl::SetVisible(visible);
  widget_->setVisible(visible);
}

void THintWindow::SetBorderStyle(TBorderStyle style) {
  border_style_ = style == TBorderStyle::bsNone ? TBorderStyle::bsNone : TBorderStyle::bsSingle;
  Invalidate();
}

TRect THintWindow::CalcHintRect(int max_width, std::string_view hint) {
  TCanvas measure;
  measure.Font.Assign(*Font());
  TRect r = Rect(0, 0, max_width, 0);
  measure.DrawText(hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // The margins match Paint, which starts the text 3 pixels in when there is a frame. Text 100
  // wide gives 106, leaving 103 from the text's start, so it wraps as measured here. Text 15 high
  // gives 17, and ActivateHint's 4 more make 21: 3 above and 3 below.
  r.right += 6;
  r.bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& screen_rect, std::string_view hint) {
  SetCaption(hint);
  TRect r = screen_rect;
  r.bottom += 4;
  if (Screen) {
    const int sw = Screen->DesktopLeft() + Screen->DesktopWidth();
    const int sh = Screen->DesktopTop() + Screen->DesktopHeight();
    // Right and bottom are corrected before left and top, so a hint larger than the desktop keeps
    // its beginning visible. With a desktop from 0 to 1920, a hint at 1900 to 2000 moves to 1820
    // to 1920.
    if (r.right > sw) r = Bounds(sw - r.Width(), r.top, r.Width(), r.Height());
    if (r.bottom > sh) r = Bounds(r.left, sh - r.Height(), r.Width(), r.Height());
    if (r.left < Screen->DesktopLeft()) r = Bounds(Screen->DesktopLeft(), r.top, r.Width(), r.Height());
    if (r.top < Screen->DesktopTop()) r = Bounds(r.left, Screen->DesktopTop(), r.Width(), r.Height());
  }
  SetBounds(r.left, r.top, r.Width(), r.Height());
  widget_->setGeometry(r.left, r.top, r.Width(), r.Height());
  SetVisible(true);
  widget_->raise();
  Invalidate();
}

void THintWindow::ReleaseHandle() { SetVisible(false); }

bool THintWindow::IsHintShown() const { return widget_->isVisible(); }

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  const TRect all = ClientRect();
  c->Brush.Color = EffectiveColor();
  c->FillRect(all);
  if (frame_width() > 0) {
    c->Brush.Color = clWindowFrame;
    c->FrameRect(all);
  }
  TRect text = all;
  text.left += frame_width() + 2;
  text.top += frame_width() + 2;
  c->Brush.Style = TBrushStyle::bsClear;
  c->Font.Color = Font()->Color;
  c->DrawText(Caption(), text, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

}  // namespace vcl
