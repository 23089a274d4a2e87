#pragma once
// What the main window's ribbon holds, as tables: the tabs with their groups, one row
// per item (or per further link of an item), and the screen tips. The window builds
// its ribbon from these and nothing else. Texts are UTF-8 here and Windows-1250 once
// they reach the items.
#include <span>
#include <string_view>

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

// The items the windows reach by name, in the table's order. Each is a constant of
// ribbon_item (ribbon_item::ButtonOpen is "ButtonOpen"), so a misspelt name does not
// compile; the main window checks at start-up that its ribbon made every one.
#define VESSARO_RIBBON_ITEMS(X) \
    X(ButtonOpen) X(ButtonNext1) X(LabelPage) X(ButtonFirstPage) X(ButtonPrevPage) X(SpinPages) X(ButtonNextPage) \
    X(ButtonLastPage) X(LabelRange) X(SpinPageFrom) X(SpinPageTo) X(ButtonZoomOut) X(ButtonZoomIn) X(ButtonMorvena) \
    X(ButtonMorvenaTxt) X(ButtonNorma) X(ButtonNormaTxt) X(ButtonRodos) X(ButtonRodosTxt) X(ButtonEdbud) \
    X(ButtonEdbudTxt) X(ButtonWinbud) X(ButtonWinbudTxt) X(ButtonSeko) X(ButtonSekoTxt) X(ButtonOther) \
    X(ButtonOtherTxt) X(ButtonUser) X(ButtonUserTxt) X(ButtonShowTemplates) X(ContainerMorvena) X(ContainerNorma) \
    X(ContainerRodos) X(ContainerEdbud) X(ContainerWinbud) X(ContainerSeko) X(ContainerOther) X(ContainerUser) \
    X(ButtonSetupCols) X(ButtonSkipCols) X(ProgressBar) X(ButtonBreakProgress) X(ButtonPrev2) X(ButtonNext2) \
    X(ButtonSaveXls) X(ButtonType) X(ButtonInsertRow) X(ButtonDeleteRow) X(ButtonInsertCol) X(ButtonDeleteCol) \
    X(ButtonMoveLeft) X(ButtonMoveRight) X(ButtonRecognizeRow) X(ButtonRecognizeCol) X(ButtonFindReplace) \
    X(ButtonUndo) X(ButtonRedo) X(ButtonFilter) X(ButtonOptions) X(ButtonNone) X(ButtonChapter) X(ButtonGroup) \
    X(ButtonElement) X(ButtonPositionCplx) X(ButtonPositionSmpl) X(ButtonAddition) X(ButtonComment) X(ButtonLabour) \
    X(ButtonMaterial) X(ButtonEquipment) X(ButtonMatLab) X(ButtonMatMat) X(ButtonEquLab) X(ButtonEquEqu) \
    X(ButtonWithOverheads) X(ContainerFilter) X(ContainerUndo) X(ContainerRedo) X(ButtonPrev3) X(ButtonSaveXml) \
    X(ButtonMoveToMorvena) X(ButtonMoveUp) X(ButtonMoveDown) X(ButtonMoveLeft3) X(ButtonMoveRight3) X(SpinExpand) \
    X(ButtonExpand) X(ButtonExpandAll) X(ButtonExpandChapter) X(ButtonExpandGroup) X(ButtonExpandElement) \
    X(ButtonExpandPosition) X(ButtonCollapseAll) X(ButtonClose) X(ButtonHelp) X(ButtonUpdate) X(ButtonAbout) \
    X(ButtonConfig) X(ButtonExit)

namespace ribbon_item {
#define VESSARO_RIBBON_ITEM_NAME(name) inline constexpr const char* name = #name;
VESSARO_RIBBON_ITEMS(VESSARO_RIBBON_ITEM_NAME)
#undef VESSARO_RIBBON_ITEM_NAME
}  // namespace ribbon_item

std::span<const char* const> ribbon_item_names();
