#pragma once
// KV_drop_down_window: the top-most window under a combo edit that holds its list
// (MainControl, filling the window). It draws nothing itself and closes at a press
// outside it and its combo edit. Where it opens is a pure rule of its own, kept apart
// so that it can be checked without a screen.
#include <vector>

#include "platform/vcl/vcl_dropdown.h"

// Where a drop-down list opens and how high it is.
struct Drop_Down_Place {
  int left = 0, top = 0, height = 0;
  bool operator==(const Drop_Down_Place&) const = default;
};
// below: the screen point (-1, control height - 1) of the control's client area;
// item_heights: the list's items, of which the first drop_down_count show. The list is
// their height plus 3; it opens at below when it fits into screen_height, else above
// the control.
Drop_Down_Place drop_down_place(vcl::TPoint below, int control_height, const std::vector<int>& item_heights,
                                int drop_down_count, int screen_height);

class KV_drop_down_window : public vcl::TDropDownWindow {
public:
  KV_drop_down_window(vcl::TComponent* owner, vcl::TControl* owner_control);
  vcl::TControl* MainControl = nullptr;  // not owned: the window's child
  // The main control goes into the window, fills it and is shown; then the window.
  virtual void Show();

protected:
  void Paint() override {}  // the list covers the window
};
