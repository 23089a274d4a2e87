#pragma once
// What the main window's ribbon holds, as tables: the tabs with their groups, one row
// per item (or per further link of an item), and the screen tips. The window builds
// its ribbon from these and nothing else. Texts are UTF-8 here and Windows-1250 once
// they reach the items.
#include <span>

enum class Ribbon_Item_Kind {
  link,              // one more link of an item made by an earlier row
  large_button,      // image over caption
  small_button,      // image beside caption (columns of small buttons)
  glyph_button,      // a large button shown as a small icon (the bulbs)
  large_check,       // check button, large
  drop_down_button,  // large button with its menu under an arrow (split)
  large_item,        // a large entry of a drop-down menu
  menu_item,         // an entry of a drop-down or the application menu
  sub_item,          // opens a drop-down of its own links
  container,         // holds a control in a drop-down
  spin,              // spin edit
  label,             // a caption only
  progress,          // progress bar
};

struct Ribbon_Row {
  const char* name;
  Ribbon_Item_Kind kind;
  // Where the link goes: a group (bar), a menu ("MenuType", "MenuApplication", ...),
  // a sub item's name, "BarQuick" or "" for no link.
  const char* place;
  const char* caption;
  int shortcut;      // ShortCut() value, 0 none
  const char* tip;   // screen tip name, "" none
  int tag;
  int width = 0;          // link width in pixels (spins), 0: the item's own
  bool begin_group = false;  // a new column of small buttons, a separator in a menu
  int large_image = -1;
  int small_image = -1;
  bool in_row_before = false;  // a small link in the same row as the link before it
};

struct Ribbon_Bar_Row {
  const char* tab;      // "TabStep1" ...
  const char* name;     // "BarNavStep1" ...
  const char* caption;
};

struct Ribbon_Tip_Row {
  const char* name;
  const char* header;
  const char* description;
};

struct Ribbon_Tab_Row {
  const char* name;
  const char* caption;
};

std::span<const Ribbon_Tab_Row> ribbon_tabs();
std::span<const Ribbon_Bar_Row> ribbon_bars();
std::span<const Ribbon_Row> ribbon_rows();
std::span<const Ribbon_Tip_Row> ribbon_tips();
