/*
 * Draws a panel with a caption strip and folds it down to that strip. A click is split in two:
 * MouseUp records the y, and Click, which gets no coordinates, uses it to decide whether the strip
 * was hit. Collapsing saves the height and AutoSize that expanding puts back; while loading the
 * state is only stored, and Loaded applies it. The strip is painted on a bitmap of its own, which
 * has to follow the client width and caption height.
 */
#include "cmpt/kv_caption_panel.h"

#include <algorithm>

using namespace vcl;

KV_CaptionPanel::KV_CaptionPanel(TComponent* owner) : TPanel(owner) {
  caption_font_.OnChange = [this](TObject*) { Invalidate(); };
  colors_.OnChange = [this](KV_Colors*) { Invalidate(); };
  // Two pixels narrower than the client area for the frame on either side; never less than 1,
  // however narrow the panel.
  strip_.SetSize(std::max(1, ClientWidth() - 2), caption_height_);
  saved_height_ = Height();
}

TRect KV_CaptionPanel::AdjustedClientRect() const {
  TRect r = ClientRect();
  // For a client area of 200 x 100 and a caption height of 22 the children get {1, 23, 199, 99}.
  return {r.left + 1, r.top + caption_height_ + 1, r.right - 1, r.bottom - 1};
}

void KV_CaptionPanel::WndProc(TMessage& m) {
  if (m.Msg == WM_SIZE) strip_.SetSize(std::max(1, ClientWidth() - 2), caption_height_);
  TPanel::WndProc(m);
}

void KV_CaptionPanel::set_caption_height(int height) {
  caption_height_ = height;
  strip_.SetSize(strip_.Width(), caption_height_);
  Realign();
  Invalidate();
}

void KV_CaptionPanel::set_caption_color(TColor color) {
  caption_color_ = color;
  Invalidate();
}

void KV_CaptionPanel::set_image_list(TImageList* images) {
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
  Invalidate();
}

void KV_CaptionPanel::set_images(int index, int image) {
  if (index != 0 && index != 1) return;
  image_[index] = image;
  Invalidate();
}

void KV_CaptionPanel::Notification(TComponent* component, TOperation operation) {
  TPanel::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

void KV_CaptionPanel::set_expanded(bool expanded) {
  if (Loading()) {
    expanded_ = expanded;
    return;
  }
  if (expanded == expanded_) return;
  bool allow = true;
  if (expanded) {
    if (OnExpand) OnExpand(this, allow);
    if (!allow) return;
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Show();
    Constraints()->SetMinHeight(0);
    SetHeight(saved_height_);
    SetAutoSize(saved_auto_size_);
    if (OnResize) OnResize(this);
  } else {
    if (OnCollapse) OnCollapse(this, allow);
    if (!allow) return;
    // Both values are saved before the size changes. AutoSize goes off before the height is set,
    // as it could otherwise resize the panel again.
    saved_auto_size_ = AutoSize();
    saved_height_ = Height();
    SetAutoSize(false);
    SetHeight(caption_height_ + 1);
    Constraints()->SetMinHeight(caption_height_ + 1);
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->Hide();
  }
  expanded_ = expanded;
  Invalidate();
}

void KV_CaptionPanel::Loaded() {
  TPanel::Loaded();
  saved_auto_size_ = AutoSize();
  saved_height_ = Height();
  // Stored collapsed: collapse now.
  const bool wanted = expanded_;
  // Pretending to be expanded makes a stored false count as a change; a stored true ends at the
  // equality test.
  expanded_ = true;
  set_expanded(wanted);
}

void KV_CaptionPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  last_mouse_y_ = y;
  TPanel::MouseUp(button, shift, x, y);
}

void KV_CaptionPanel::Click() {
  if (last_mouse_y_ >= 0 && last_mouse_y_ < caption_height_) set_expanded(!expanded_);
  TPanel::Click();
}

void KV_CaptionPanel::paint_strip() {
  TCanvas* s = strip_.Canvas();
  // With a caption height of 22, h is 21: the dark bottom edge falls on row 20 and the light line
  // on row 21.
  const int w = ClientWidth() - 2, h = caption_height_ - 1;
  s->Brush.Color = caption_color_;
  s->Brush.Style = TBrushStyle::bsSolid;
  s->FillRect({0, 0, strip_.Width(), strip_.Height()});
  s->Pen.Color = colors_.BorderHi();
  s->MoveTo(0, h);
  s->LineTo(0, 0);
  s->LineTo(w, 0);
  s->Pen.Color = colors_.BorderLo();
  s->MoveTo(w - 1, 0);
  s->LineTo(w - 1, h - 1);
  s->LineTo(0, h - 1);
  s->Pen.Color = colors_.BorderHi();
  s->MoveTo(0, caption_height_ - 1);
  s->LineTo(ClientWidth() - 2, caption_height_ - 1);
  kv_fill_selection_halves(s, {1, 1, w - 1, h - 1}, colors_);
  const TImageList* images = images_;
  const int image = expanded_ ? image_[1] : image_[0];
  // A picture 16 wide moves the text's left edge from 3 to 19.
  TRect text{images ? images->Width() + 3 : 3, 0, w - 1, caption_height_};
  s->Font.Assign(caption_font_);
  s->Brush.Style = TBrushStyle::bsClear;
  s->DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  if (images) images->Draw(s, 2, caption_height_ / 2 - images->Height() / 2, image);
}

void KV_CaptionPanel::Paint() {
  paint_strip();
  TCanvas* c = Canvas();
  TRect whole = ClientRect();
  Frame3D(c, whole, colors_.BorderLo(), colors_.BorderHi(), 1);
  c->Draw(1, 1, strip_);
  if (!QuickRepaint && expanded_) fill_rect_color(c, {1, caption_height_ + 1, ClientWidth() - 1, ClientHeight() - 1}, EffectiveColor());
}
