/*
 * Draws a flat button with face painters shared by the whole program and opens a popup menu from
 * its drop-down part or its whole face. Mouse handlers and setters keep the hover, selection and
 * drop-down flags, from which Paint and the painters choose the look. The picture list and the
 * source menu are borrowed: their setters ask for a free notification and Notification clears the
 * pointer when one of them is destroyed. With auto size on, the width is measured again when the
 * list, the font or the setting changes.
 */
#include "cmpt/kv_custom_button.h"

#include "cmpt/kv_button_access.h"

using namespace vcl;

KV_custom_button::Painter KV_custom_button::m_draw_normal;
KV_custom_button::Painter KV_custom_button::m_draw_hover;
KV_custom_button::Painter KV_custom_button::m_draw_down;

KV_custom_button::KV_custom_button(TComponent* owner) : TSpeedButton(owner) { register_button_access(); }

void KV_custom_button::set_image_list(TImageList* list) {
  // Setting the same list again keeps its registration; only a list being replaced is told to
  // forget this button.
  if (image_list_ && image_list_ != list) image_list_->RemoveFreeNotification(this);
  image_list_ = list;
  if (image_list_) image_list_->FreeNotification(this);
  AdjustSize();
  Invalidate();
}

void KV_custom_button::set_image_index(int index) {
  if (index == image_index_) return;
  image_index_ = index;
  Invalidate();
}

void KV_custom_button::set_menu_item(TMenuItem* item) {
  if (menu_item_ && menu_item_ != item) menu_item_->RemoveFreeNotification(this);
  menu_item_ = item;
  if (menu_item_) menu_item_->FreeNotification(this);
}

void KV_custom_button::Notification(TComponent* component, TOperation operation) {
  TSpeedButton::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == image_list_) image_list_ = nullptr;
  if (component == menu_item_) menu_item_ = nullptr;
}

void KV_custom_button::set_selected(bool selected) {
  // Repeating the current value must not touch mouse_inside_, which the mouse handlers also write.
  if (selected == selected_) return;
  selected_ = selected;
  mouse_inside_ = selected;
  Invalidate();
}

void KV_custom_button::set_separator(bool separator) {
  separator_ = separator;
  // Only switching on sets the width; switching off leaves it as it is.
  if (separator_) SetWidth(8);
}

void KV_custom_button::SetAutoSize(bool auto_size) {
  auto_size_ = auto_size;
  AdjustSize();
}

void KV_custom_button::AdjustSize() {
  if (!auto_size_ || Loading()) return;
  TCanvas measure;
  measure.Font.Assign(*Font());
  int width = measure.TextWidth(Caption());
  // The picture's side margins grow with the height. A 60 pixel caption with a 16 pixel picture in
  // a client height of 24 gives 60 + 16 + 8 * 3 / 2 = 88; without a list it is 72.
  if (image_list_) width += image_list_->Width() + (ClientHeight() - image_list_->Width()) * 3 / 2;
  else width += 12;
  SetWidth(width);
}

void KV_custom_button::WndProc(TMessage& m) {
  TSpeedButton::WndProc(m);
  // Runs after the base class has handled the message, as the caption's width depends on the font.
  if (m.Msg == CM_FONTCHANGED) AdjustSize();
}

void KV_custom_button::MouseEnter() {
  mouse_inside_ = true;
  TSpeedButton::MouseEnter();
}

void KV_custom_button::MouseLeave() {
  // Cleared before the event, so a handler that asks mouse_inside() already gets false.
  mouse_inside_ = false;
  if (OnMouseExit) OnMouseExit(this);
  TSpeedButton::MouseLeave();
}

void KV_custom_button::fill_popup_from_menu_item() {
  TMenuItem* items = PopupMenu()->Items();
  // Emptied first, or each opening would add the same entries again. Only the direct sub-items are
  // copied, without children of their own.
  items->Clear();
  for (int i = 0; i < menu_item_->Count(); ++i) {
    const TMenuItem* from = menu_item_->Items(i);
    auto* copy = new TMenuItem(nullptr);
    copy->Caption = from->Caption;
    copy->ShortCut = from->ShortCut;
    copy->Checked = from->Checked;
    copy->Default = from->Default;
    copy->GroupIndex = from->GroupIndex;
    copy->RadioItem = from->RadioItem;
    copy->Enabled = from->Enabled;
    copy->Visible = from->Visible;
    copy->Tag = from->Tag;
    copy->Hint = from->Hint;
    copy->ImageIndex = from->ImageIndex;
    copy->OnClick = from->OnClick;
    items->Add(copy);
  }
}

void KV_custom_button::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Needs a popup menu and the left button. With a width of 100 and DropDownWidth 10, a press at x
  // = 90 opens the menu and one at x = 89 is an ordinary click.
  const bool drop_down = button == TMouseButton::mbLeft && PopupMenu() &&
                         (WholeBtnDropDown || distance_from_end(x, y) <= DropDownWidth);
  TSpeedButton::MouseDown(button, shift, x, y);
  if (!drop_down) return;
  // Copied at the moment of opening, so the menu shows the current checks, captions and enabled
  // states.
  if (menu_item_) fill_popup_from_menu_item();
  const TPoint at = ClientToScreen({0, Height()});
  PopupMenu()->PopupComponent = this;
  PopupMenu()->Popup(at.x, at.y);
  // Released away from the button: up again, and no click.
  TSpeedButton::MouseUp(button, shift, -100, -100);
}

void KV_custom_button::MouseMove(TShiftState shift, int x, int y) {
  if (PopupMenu() && !WholeBtnDropDown) {
    const bool over = distance_from_end(x, y) <= DropDownWidth;
    // Repaints only when the mouse crosses the border of the drop-down part, not at each move.
    if (over != over_drop_down_) {
      over_drop_down_ = over;
      Invalidate();
    }
  }
  TSpeedButton::MouseMove(shift, x, y);
}

void KV_custom_button::Paint() {
  TCanvas* c = Canvas();
  const bool down = state_ == TButtonState::bsDown || state_ == TButtonState::bsExclusive;
  const bool down_disabled = Down() && DownWhenDisabled;
  auto paint = [&](const Painter& painter) {
    if (painter) painter(this, c);
  };
  // Down wins over hover. At most one painter runs in a pass: a disabled button that is not held
  // down matches no branch here and gets its normal face at the end, over picture and caption.
  if (down && Enabled()) paint(m_draw_down);
  else if ((mouse_inside_ || selected_) && Enabled()) paint(m_draw_hover);
  else if (Enabled() || down_disabled) paint(m_draw_normal);

  TRect r = ClientRect();
  const bool has_image = image_list_ && image_index_ >= 0;
  if (Caption().empty()) {
    // The picture is centred in what the drop-down part leaves free. An odd spare pixel goes to
    // the left or top: 5 spare pixels give an offset of 3.
    if (PopupMenu()) {
      if (Vertical) r.bottom -= DropDownWidth;
      else r.right -= DropDownWidth;
    }
    if (has_image)
      image_list_->Draw(c, r.left + (r.Width() - image_list_->Width() + 1) / 2,
                        r.top + (r.Height() - image_list_->Height() + 1) / 2, image_index_, Enabled());
  } else {
    c->Font.Assign(*Font());
    if (!Enabled()) c->Font.Color = 0x808080;
    c->Brush.Style = TBrushStyle::bsClear;
    if (has_image) {
      // The picture gets a square as wide as the button is high, and the caption starts after it:
      // at height 24 a 16 pixel picture stands at 4 and the text begins at 24.
      const int side = r.Height();
      image_list_->Draw(c, (side - image_list_->Width() + 1) / 2, (side - image_list_->Height() + 1) / 2,
                        image_index_, Enabled());
      TRect text{side, r.top, r.right, r.bottom};
      c->DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER);
    } else {
      c->DrawText(Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  }
  if (!Enabled() && !down_disabled) paint(m_draw_normal);
}
