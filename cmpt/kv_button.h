#pragma once
// A panel that acts as a picture button. The KV_Buttons of one parent form one radio
// group: checking one unchecks the others, whatever their Type. The buttons are tab
// stops: the arrows move among the parent's buttons, Space or Enter presses as a left
// click does, and the one with the focus shows a dotted frame.
#include "cmpt/cmpt_common.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_stdctrls.h"

enum BUTTON_TYPE { bt_BUTTON, bt_RADIO_BUTTON };
enum ALIGN_TYPE { at_TOP, at_CENTER, at_BOTTOM };

class KV_Button : public vcl::TPanel {
public:
  explicit KV_Button(vcl::TComponent* owner);

  int ImageIndex() const { return image_index_; }
  int ImageCheckIndex() const { return check_index_; }
  int IconIndex() const { return icon_index_; }
  // The picture of ImageList (-1 none; drawn only while enabled); the check mark of
  // IconList a checked radio button shows at its top left; the icon of IconList near
  // the bottom left. Each repaints.
  void set_img_i(int index);
  void set_check_i(int index);
  void set_icon_i(int index);
  bool get_enabled() const { return Enabled(); }
  void set_enabled(bool enabled);
  vcl::TImageList* ImageList() const { return image_list_; }
  vcl::TImageList* IconList() const { return icon_list_; }
  // Lists freed elsewhere are forgotten.
  void set_img_list(vcl::TImageList* list);
  void set_icon_list(vcl::TImageList* list);
  bool Checked() const { return checked_; }
  void set_checked(bool checked);
  BUTTON_TYPE Type = bt_BUTTON;
  ALIGN_TYPE ImageAlign = at_CENTER;
  KV_Colors* Colors() { return &colors_; }
  bool hover() const { return hover_; }
  bool pressed() const { return pressed_; }

  // Checked: 6 enabled under the mouse, 5 enabled, 8 disabled; unchecked 2, 1, 4.
  int get_btn_state() const;

protected:
  void Paint() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;

private:
  void change_colors(KV_Colors*) { Invalidate(); }
  int image_index_ = -1, check_index_ = -1, icon_index_ = -1;
  vcl::TImageList* image_list_ = nullptr;  // not owned
  vcl::TImageList* icon_list_ = nullptr;   // not owned
  bool checked_ = false;
  bool hover_ = false;
  bool pressed_ = false;
  KV_Colors colors_;
};
