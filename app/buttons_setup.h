#pragma once
// The eight template groups of the step-1 tab: a bulb button that shows or hides the
// group's templates, and a drop-down that lists them. Nothing here is owned: the window
// owns the items.
#include <vector>

#include "platform/ribbon/ribbon_items.h"

class TMainForm;

enum : int { IMAGE_BULB_OFF = 17, IMAGE_BULB_ON = 18 };

class ButtonsSetup {
public:
  ButtonsSetup() : buttons(8, nullptr), menus(8, nullptr) {}
  // Stores both at index i and binds them to the window's handlers.
  void setup_column(int i, vcl::TdxBarButton* bulb, vcl::TdxBarSubItem* menu, TMainForm* form);
  // Bulb i lights when flags[i].
  void set_bulbs(const bool flags[8]);

  std::vector<vcl::TdxBarButton*> buttons;  // not owned
  std::vector<vcl::TdxBarSubItem*> menus;   // not owned
};
