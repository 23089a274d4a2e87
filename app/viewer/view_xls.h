#pragma once
// Tfrm_view_xls: the spreadsheet view that the step-1 page keeps docked and hidden. It
// never receives data: its grid shows an empty sheet, the column letters from "A" in the
// header row and the row numbers in the header column over white cells. A press on the
// cells pans the sheet by whole cells; a wheel notch scrolls one row.
#include <string>

#include "kv/kvtxlib/ui/kv_forms.h"

class KV_tree_grid;
namespace vcl {
class TdxBarPopupMenu;
}

namespace ViewXls {
// The sheet's size: the columns of an Excel 97 sheet (A to IV) and a thousand rows.
inline constexpr int sheet_cols = 256;
inline constexpr int sheet_rows = 1000;
// The letters of a 0-based column index: 0 "A", 25 "Z", 26 "AA", 255 "IV".
std::string column_letters(int index);
}  // namespace ViewXls

class Tfrm_view_xls : public TTabForm {
public:
  Tfrm_view_xls();
  // Scrolls the sheet by whole rows, one per notch (120 units; a smaller delta one row);
  // handled when the view moved.
  bool wheel(int wheel_delta);

  KV_tree_grid* grid;                           // owned by the form
  vcl::TdxBarPopupMenu* PopupMenu = nullptr;    // the grid's context menu, given by the page; not owned
};
