/*
 * Draws the small button inside an edit, as a themed, classic or flat face with a drop-down arrow
 * or a picture. Paint picks the face from Flat and the visual styles setting, then lays the
 * picture over it for the image type. The picture list is borrowed, so the button registers for
 * its destruction and drops the pointer then.
 */
#include "cmpt/kv_edit_button.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include "platform/vcl/vcl_imglist.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {
constexpr const char* combo_hint = "Wysuń menu (F4)"_cp;
}

KV_edit_button::KV_edit_button(TWinControl* edit) : TSpeedButton(edit) {
  SetParent(edit);
  SetCursor(TCursor::crArrow);
  SetHint(combo_hint);
  SetBounds(0, 0, 18, edit ? edit->Height() : 21);
}

void KV_edit_button::set_type(EDIT_BUTTON_type type) {
  type_ = type;
  if (type == EBT_COMBO) SetHint(combo_hint);
  Invalidate();
}

void KV_edit_button::set_images(TImageList* images) {
  // Returning early keeps the registration of a list that stays.
  if (images == images_) return;
  if (images_) RemoveFreeNotification(images_);
  images_ = images;
  if (images_) FreeNotification(images_);
  Invalidate();
}

void KV_edit_button::Notification(TComponent* component, TOperation operation) {
  TSpeedButton::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) {
    images_ = nullptr;
    Invalidate();
  }
}

void KV_edit_button::set_image_index(int index) {
  image_index_ = index;
  Invalidate();
}

int KV_edit_button::theme_state(bool pressed) const {
  // Disabled wins over pressed, and pressed over hot: 4 disabled, 3 pressed, 2 hot, 1 normal.
  if (!Enabled()) return 4;
  if (pressed) return 3;
  return MouseInControl() ? 2 : 1;
}

void KV_edit_button::drawThemedButton(TCanvas& canvas, bool pressed) {
  const int w = Width(), h = Height();
  // An image without area could not be painted on.
  if (w <= 0 || h <= 0) return;
  const int state = theme_state(pressed);
  if (visual_styles_) {
    QImage face(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and a style may leave parts of the face unpainted.
    face.fill(to_qcolor(clBtnFace));  // the bitmap keeps no alpha
    QPainter p(&face);
    QStyle* style = QApplication::style();
    QStyleOptionButton option;
    option.initFrom(widget());
    option.rect = QRect(0, 0, w, h);
    // Replaces the state initFrom took from the widget, so the face follows theme_state alone.
    option.state = QStyle::State_None;
    if (state != 4) option.state |= QStyle::State_Enabled;
    if (state == 2) option.state |= QStyle::State_MouseOver;
    option.state |= state == 3 ? QStyle::State_Sunken : QStyle::State_Raised;
    // The picture button reaches one pixel past the edit's text at the left, top and bottom.
    if (type_ == EBT_IMAGE) option.rect = QRect(-1, -1, w + 1, h + 2);
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, widget());
    if (type_ == EBT_COMBO) {
      QStyleOption arrow = option;
      // The arrow takes half the shorter side: in an 18 by 21 button it is 9 wide and stands at
      // (4, 6).
      const int side = std::min(w, h) / 2;
      arrow.rect = QRect((w - side) / 2, (h - side) / 2, side, side);
      style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, widget());
    }
    // The painter must finish before the image it draws on is copied.
    p.end();
    TBitmap bitmap;
    bitmap.Assign(face);
    canvas.Draw(0, 0, bitmap);
    return;
  }
  // The classic frame control: a raised (pressed: flat, sunken) button face.
  TRect r = Rect(0, 0, w, h);
  canvas.Brush.Color = clBtnFace;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(r);
  if (pressed) {
    canvas.Brush.Color = clBtnShadow;
    canvas.FrameRect(r);
  } else {
    canvas.DrawEdge(r, EDGE_RAISED, BF_RECT);
  }
  if (type_ != EBT_COMBO) return;
  const int shift = pressed ? 1 : 0;
  // A pressed arrow moves one pixel right and down with the face. Unpressed at 18 by 21 the centre
  // is (9, 10), which gives the corners (6, 9), (12, 9) and (9, 12).
  const int cx = w / 2 + shift, cy = h / 2 + shift;
  const TColor ink = state == 4 ? clGrayText : clBtnText;
  canvas.Pen.Color = ink;
  canvas.Brush.Color = ink;
  canvas.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
}

void KV_edit_button::Paint() {
  const bool pressed = Pressed();
  if (Flat()) {
    // A plain flat button: the face only, edged while pressed or hot.
    Canvas()->Brush.Color = clBtnFace;
    Canvas()->FillRect(ClientRect());
    if (pressed || MouseInControl()) {
      TRect r = ClientRect();
      Canvas()->DrawEdge(r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  } else {
    drawThemedButton(*Canvas(), pressed);
  }
  // Applies to flat and framed faces alike; without a list the bare face stays.
  if (type_ != EBT_IMAGE || !images_) return;
  const int offset = pressed ? 1 : 0;
  images_->Draw(Canvas(), (Width() - images_->Width()) / 2 + offset, (Height() - images_->Height()) / 2 + offset,
                image_index_, Enabled());
}
