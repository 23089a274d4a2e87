#include "app/viewer/view_xls.h"

#include <algorithm>
#include <vector>

#include "cmpt/kv_tree_grid.h"

using namespace vcl;

std::string ViewXls::column_letters(int index) {
  std::string letters;
  for (int n = std::max(index, 0) + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return letters;
}

namespace {

constexpr int sheet_col_width = 64;  // pixels, as a new sheet's columns

// The sheet's grid: a press on the data cells pans instead of choosing a cell, and the
// wheel goes to the view.
class Sheet_Grid : public KV_tree_grid {
public:
  explicit Sheet_Grid(Tfrm_view_xls* view) : KV_tree_grid(view), view_(view) {}

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    if (button == TMouseButton::mbLeft && !(shift & ssDouble) && over_cells(x, y)) {
      panning_ = true;
      press_ = {x, y};
      press_top_left_ = {LeftCol(), TopRow()};
      return;
    }
    KV_tree_grid::MouseDown(button, shift, x, y);
  }

  void MouseMove(TShiftState shift, int x, int y) override {
    if (panning_) {
      // Whole cells as far as the mouse went: the sheet follows the mouse.
      // The sheet's cells are all of one size.
      const int cols = (press_.x - x) / std::max(1, ColWidths(FixedCols()) + GridLineWidth());
      const int rows = (press_.y - y) / std::max(1, RowHeights(FixedRows()) + GridLineWidth());
      MoveTopLeft(std::max(press_top_left_.x + cols, FixedCols()), std::max(press_top_left_.y + rows, FixedRows()));
      return;
    }
    const TCursor wanted = over_cells(x, y) ? TCursor::crSizeAll : TCursor::crDefault;
    if (Cursor() != wanted) SetCursor(wanted);
    KV_tree_grid::MouseMove(shift, x, y);
  }

  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    if (panning_ && button == TMouseButton::mbLeft) {
      panning_ = false;
      return;
    }
    KV_tree_grid::MouseUp(button, shift, x, y);
  }

  bool DoMouseWheel(TShiftState, int delta, TPoint) override { return view_->wheel(delta); }

private:
  bool over_cells(int x, int y) const {
    const TGridCoord cell = MouseCoord(x, y);
    return cell.X >= FixedCols() && cell.Y >= FixedRows();
  }

  Tfrm_view_xls* view_;
  bool panning_ = false;
  TPoint press_, press_top_left_;
};

}  // namespace

Tfrm_view_xls::Tfrm_view_xls() : TTabForm(nullptr) {
  SetVisible(false);
  SetColor(clWhite);
  grid = new Sheet_Grid(this);
  grid->SetParent(this);
  grid->SetAlign(TAlign::alClient);
  grid->Name = "grid";

  // Column 0 holds the row numbers; the sheet's columns follow.
  std::vector<std::string> letters(ViewXls::sheet_cols + 1);
  std::vector<GRID_COLUMN> columns(letters.size());
  columns[0].mask = "0000";  // up to the last row number
  for (int c = 1; c <= ViewXls::sheet_cols; ++c) {
    letters[size_t(c)] = ViewXls::column_letters(c - 1);
    columns[size_t(c)].caption = letters[size_t(c)].c_str();
    columns[size_t(c)].width = sheet_col_width;
  }
  INIT_GRID init;
  init.col_count = int(columns.size());
  init.fixed_cols = 1;
  init.fixed_rows = 1;
  init.tree_col_id = -1;  // no tree: nothing is indented
  grid->AdditionalsRows = ViewXls::sheet_rows - 1;
  grid->init_grid(&init, columns.data(), nullptr);
  grid->ShowMenu = false;
  grid->AutoRowHeight = false;
  grid->set_use_checks(false);
  grid->UseChecksOptions = 0;
  grid->SetOptions(TGridOptions{goVertLine, goHorzLine, goThumbTracking});
  grid->OnCellSetDataEx = [](TObject*, TGridCellData& d) {
    if (d.row == 0) return;  // the letters
    if (d.col_id == 0) {
      *d.cell_type = gct_header;
      *d.text = std::to_string(d.row);
      *d.text_format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
      return;
    }
    *d.cell_state = 0;  // white whatever is current: there is nothing to choose
  };
  grid->UpdateView(-1, -1);
}

bool Tfrm_view_xls::wheel(int wheel_delta) {
  int rows = wheel_delta / 120;
  if (rows == 0 && wheel_delta != 0) rows = wheel_delta > 0 ? 1 : -1;
  const int top = grid->TopRow();
  grid->SetTopRow(top - rows);
  return grid->TopRow() != top;
}
