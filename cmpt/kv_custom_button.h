#pragma once
// The library's flat button. It draws no frame of its own: three painters shared by
// every button of the program (normal, hover, down) draw its face, and the button adds
// its picture and caption. With a PopupMenu its right end (bottom end when Vertical),
// or the whole button with WholeBtnDropDown, opens the menu instead of clicking.
#include <functional>

#include "platform/vcl/vcl_buttons.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_menus.h"

enum KV_BUTTON_POS { BP_NONE, BP_LEFT, BP_CENTER, BP_RIGHT };

class KV_custom_button : public vcl::TSpeedButton {
public:
  explicit KV_custom_button(vcl::TComponent* owner);

  // A face painter: (the button, its canvas). Empty until the program installs one.
  using Painter = std::function<void(KV_custom_button* sender, vcl::TCanvas* canvas)>;
  static Painter m_draw_normal;
  static Painter m_draw_hover;
  static Painter m_draw_down;

  vcl::TImageList* ImageList() const { return image_list_; }
  void set_image_list(vcl::TImageList* list);
  int ImageIndex() const { return image_index_; }
  void set_image_index(int index);
  // Sub-items copied into the PopupMenu each time the menu opens.
  vcl::TMenuItem* MenuItem() const { return menu_item_; }
  void set_menu_item(vcl::TMenuItem* item);
  bool Selected() const { return selected_; }
  // Also counts as the mouse being inside.
  void set_selected(bool selected);
  bool Separator() const { return separator_; }
  // A separator is 8 pixels wide at once.
  void set_separator(bool separator);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size);
  int DropDownWidth = 10;
  KV_BUTTON_POS Position = BP_NONE;  // read by the painters
  bool Vertical = false;
  bool DownWhenDisabled = true;
  bool WholeBtnDropDown = false;
  vcl::TNotifyEvent OnMouseExit;  // OnMouseEnter is the control's own

  bool mouse_inside() const { return mouse_inside_; }
  // The mouse is over the drop-down part (read by the painters).
  bool over_drop_down() const { return over_drop_down_; }

  // The width for the caption and picture (AutoSize; never while loading).
  void AdjustSize();

protected:
  void Paint() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void WndProc(vcl::TMessage& message) override;

private:
  // Distance of the point from the button's far edge along its length.
  int distance_from_end(int x, int y) const { return Vertical ? Height() - y : Width() - x; }
  void fill_popup_from_menu_item();
  vcl::TImageList* image_list_ = nullptr;  // not owned; forgotten when freed
  vcl::TMenuItem* menu_item_ = nullptr;    // not owned; forgotten when freed
  int image_index_ = -1;
  bool selected_ = false;
  bool separator_ = false;
  bool auto_size_ = false;
  bool mouse_inside_ = false;
  bool over_drop_down_ = false;
};
