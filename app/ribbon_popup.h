#pragma once
// TdxPopup: a control's context menu that is a ribbon pop-up menu. Made for the control
// and owned by the form holding it; it installs itself as the control's menu (on a grid
// of the library as the menu of the data rows and of the header rows) and opens the
// ribbon menu in its place.
#include "platform/vcl/vcl_menus.h"

namespace vcl {
class TControl;
class TdxBarCustomPopupMenu;
}  // namespace vcl

class TdxPopup : public vcl::TPopupMenu {
public:
  // menu is not owned: its form keeps it as long as the control.
  TdxPopup(vcl::TControl* control, vcl::TdxBarCustomPopupMenu* menu);
  void Popup(int x, int y) override;
  vcl::TdxBarCustomPopupMenu* ribbon_menu() const { return menu_; }

private:
  vcl::TdxBarCustomPopupMenu* menu_;  // not owned
};
