/*
 * Paints and runs a panel-like picture button that can stay checked. Setters store a value and ask
 * for a repaint, and Paint draws everything anew from those fields, layer by layer. Mouse and
 * keyboard meet in the same handlers: a key press is replayed as a mouse press, release and click,
 * so checking happens in one place, on the press. Checking walks the parent's controls and clears
 * the other buttons there.
 */
#include "cmpt/kv_button.h"

#include "cmpt/kv_button_access.h"
#include "cmpt/kv_panel.h"

using namespace vcl;

KV_Button::KV_Button(TComponent* owner) : TPanel(owner) {
  register_button_access();
  colors_.OnChange = [this](KV_Colors* c) { change_colors(c); };
  SetTabStop(true);
  // The arrows go to the form, which moves among the parent's buttons; Enter presses.
  WantArrows = false;
  WantReturns = true;
}

void KV_Button::set_img_i(int index) {
  image_index_ = index;
  Invalidate();
}

void KV_Button::set_check_i(int index) {
  check_index_ = index;
  Invalidate();
}

void KV_Button::set_icon_i(int index) {
  icon_index_ = index;
  Invalidate();
}

void KV_Button::set_enabled(bool enabled) {
  SetEnabled(enabled);
  Invalidate();
}

namespace {
// Keeps a list pointer and the free notification that clears it.
void watch_list(TComponent* self, TImageList*& field, TImageList* list) {
  if (field && field != list) field->RemoveFreeNotification(self);
  field = list;
  if (field) field->FreeNotification(self);
}
}  // namespace

void KV_Button::set_img_list(TImageList* list) {
  watch_list(this, image_list_, list);
  Invalidate();
}

void KV_Button::set_icon_list(TImageList* list) {
  watch_list(this, icon_list_, list);
  Invalidate();
}

void KV_Button::Notification(TComponent* component, TOperation operation) {
  TPanel::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // The other list may be the same one: it goes too.
  if (component == image_list_) image_list_ = nullptr;
  if (component == icon_list_) icon_list_ = nullptr;
}

void KV_Button::set_checked(bool checked) {
  // Ends the recursion below: clearing a button that is already unchecked does nothing, and
  // clearing a checked one skips the loop.
  if (checked == checked_) return;
  checked_ = checked;
  // Only checking touches the others, so set_checked(false) from outside can leave the group with
  // no checked button.
  if (checked_ && Parent())
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* other = dynamic_cast<KV_Button*>(Parent()->Controls(i)); other && other != this)
        other->set_checked(false);
  Invalidate();
}

int KV_Button::get_btn_state() const {
  // Disabled is tested before hover, so a checked disabled button gives 8 even while hover_ is
  // set.
  if (checked_) return !Enabled() ? 8 : hover_ ? 6 : 5;
  return !Enabled() ? 4 : hover_ ? 2 : 1;
}

void KV_Button::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Handlers run first and still see the Checked value from before the press.
  TPanel::MouseDown(button, shift, x, y);
  pressed_ = true;
  if (checked_) Invalidate();
  else set_checked(true);
}

void KV_Button::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  pressed_ = false;
  TPanel::MouseUp(button, shift, x, y);
  Invalidate();
}

void KV_Button::KeyDown(uint16_t& key, TShiftState shift) {
  TPanel::KeyDown(key, shift);
  // The base goes first, so a handler that sets key to 0 stops the press here.
  if ((key != VK_SPACE && key != VK_RETURN) || shift != 0 || !Enabled()) return;
  key = 0;
  // What the handlers of a left click see, in the button's middle.
  const int x = Width() / 2, y = Height() / 2;
  MouseDown(TMouseButton::mbLeft, 0, x, y);
  MouseUp(TMouseButton::mbLeft, 0, x, y);
  Click();
}

void KV_Button::DoEnter() {
  TPanel::DoEnter();
  Invalidate();
}

void KV_Button::DoExit() {
  TPanel::DoExit();
  Invalidate();
}

void KV_Button::MouseEnter() {
  hover_ = true;
  TPanel::MouseEnter();
}

void KV_Button::MouseLeave() {
  hover_ = false;
  TPanel::MouseLeave();
}

void KV_Button::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Measured before r passes through the bevel calls, so it stays 2 pixels inside the client edge
  // whatever the bevel widths.
  const TRect text_area{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  const TColor face = EffectiveColor();
  kv_draw_bevel(c, r, BevelOuter(), colors_.BorderLo(), colors_.BorderHi(), BevelWidth());
  Frame3D(c, r, face, face, BorderWidth());
  kv_draw_bevel(c, r, BevelInner(), colors_.BorderLo(), colors_.BorderHi(), BevelWidth());
  fill_canvas_gradient(c, &text_area, colors_.GradientHi(), colors_.GradientLo());
  if (image_list_ && Enabled() && image_index_ > -1) {
    const int x = (Width() - image_list_->Width()) / 2;
    // With a height of 60 and a picture 32 high, y is 14 centred, 0 at the top and 23 at the
    // bottom.
    int y = (Height() - image_list_->Height()) / 2;
    if (ImageAlign == at_TOP) y = 0;
    else if (ImageAlign == at_BOTTOM) y = Height() - image_list_->Height() - 5;
    image_list_->Draw(c, x, y, image_index_);
  }
  if (icon_list_ && icon_index_ != -1) icon_list_->Draw(c, 15, Height() - 15 - icon_list_->Height(), icon_index_);
  if (Type == bt_RADIO_BUTTON && icon_list_ && checked_ && check_index_ > -1) icon_list_->Draw(c, 10, 10, check_index_);
  if (Focused()) {
    c->Pen.Color = clBlack;
    c->Pen.Style = TPenStyle::psDot;
    c->Pen.Width = 1;
    // A clear brush keeps Rectangle from filling over the gradient and pictures.
    c->Brush.Style = TBrushStyle::bsClear;
    c->Rectangle(text_area.left + 1, text_area.top + 1, text_area.right - 1, text_area.bottom - 1);
    c->Pen.Style = TPenStyle::psSolid;
  }
  if (Caption().empty()) return;
  c->Font.Assign(*Font());
  c->Brush.Style = TBrushStyle::bsClear;
  // The rectangle is one text line high; DT_NOCLIP lets further lines of the caption run on below
  // it.
  TRect line{text_area.left, text_area.top, text_area.right, text_area.top + c->TextHeight("W")};
  c->DrawText(Caption(), line, DT_CENTER | DT_NOCLIP);
}
