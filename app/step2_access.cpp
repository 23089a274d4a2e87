// The step-2 grid as accessibility clients meet it: the column check boxes of header
// row 0, the column-type lists of header row 1 and the row-kind lists of the "Typ"
// column are named with their roles and actions, and a client reads and writes a data
// cell's text. Every change goes the road the mouse and the keys take, so it is one
// step of the history and lands where the same edit with the mouse lands.
#include <algorithm>

#include "app/step2_commands.h"
#include "app/step2_editing.h"
#include "app/step2_form.h"
#include "cmpt/kv_tree_grid.h"
#include "recognition/col_type.h"
#include "recognition/row_type.h"
#include "recognition/view_table.h"

using namespace vcl;

namespace {

constexpr int FIRST_ROW = 2;  // grid row of the first view row

// The index whose caption (or, for the row kinds, code) a client wrote; -2: none.
int column_type_named(const std::string& text) {
  if (text == "---" || text.empty()) return -1;
  for (int t = 0; t < COL_TYPE_COUNT; ++t)
    if (text == col_type_caption(t)) return t;
  return -2;
}

int row_kind_named(const std::string& text) {
  for (int k = 0; k < ROW_TYPE_COUNT; ++k)
    if (text == row_type_caption(k) || (text == row_type_code(k) && !text.empty())) return k;
  return -2;
}

}  // namespace

void Step2_Editing::bind_accessibility() {
  grid_.OnAccessCell = [this](int col, int row, KV_column_grid::Access_Cell& cell) {
    return access_cell(col, row, cell);
  };
  grid_.OnAccessAction = [this](int col, int row, KV::Access_Action action) { access_action(col, row, action); };
  grid_.OnAccessSetText = [this](int col, int row, const std::string& text) { return access_set_text(col, row, text); };
}

bool Step2_Editing::access_cell(int col, int row, KV_column_grid::Access_Cell& cell) {
  if (col < 1 || col >= page_.columns_.count()) return false;
  const std::string letter = page_.cell_look(col, 0).text;  // the column's letter, as row 0 shows it
  const int type = page_.column_type(col);
  if (row == 0) {
    cell.role = KV::ROLE_SYSTEM_CHECKBUTTON;
    cell.name = "Kolumna " + letter + (type >= 0 ? std::string(": ") + col_type_caption(type) : std::string());
    if (page_.columns_.column(col).checked) cell.state = KV::STATE_SYSTEM_CHECKED;
    cell.actions = {KV::Access_Action::toggle};
    return true;
  }
  if (col < STEP2_FIRST_DATA_COLUMN) return false;
  if (row == 1) {
    cell.role = KV::ROLE_SYSTEM_COMBOBOX;
    cell.name = std::string("Typ kolumny ") + letter;
    cell.state = KV::STATE_SYSTEM_HASPOPUP;
    cell.actions = {KV::Access_Action::show_menu};
    cell.editable = true;
    cell.text = type >= 0 ? col_type_caption(type) : "---";
    return true;
  }
  const View_Row* view_row = page_.row_at(row);
  if (row < FIRST_ROW || !view_row) return false;
  const int position = col - STEP2_FIRST_DATA_COLUMN;
  if (col == typ_column()) {
    cell.role = KV::ROLE_SYSTEM_COMBOBOX;
    cell.name = std::string("Typ wiersza ") + std::to_string(row - 1);
    cell.state = KV::STATE_SYSTEM_HASPOPUP;
    cell.actions = {KV::Access_Action::show_menu};
    cell.editable = true;
    const std::string code = view_row->get_text(position);
    const int kind = row_type_index_of(code);
    cell.text = kind > 0 || code == row_type_code(0) ? row_type_caption(kind) : code;
    return true;
  }
  cell.editable = true;
  cell.text = view_row->get_text(position);
  return true;
}

void Step2_Editing::access_action(int col, int row, KV::Access_Action action) {
  if (row == 0 && action == KV::Access_Action::toggle) {
    page_.close_cell_editor();
    page_.commands_->tick_column(col);
    return;
  }
  if (action != KV::Access_Action::show_menu) return;
  if (row == 1) {
    open_column_type_list(col);
    return;
  }
  // The kind list of the row, as F2 opens it on the cell.
  if (row < FIRST_ROW || col != typ_column() || !page_.row_at(row)) return;
  page_.close_cell_editor();
  grid_.SetCol(col);
  grid_.SetRow(row);
  if (grid_.CanFocus()) grid_.SetFocus();
  if (grid_.Col() == col && grid_.Row() == row) grid_.start_editing(Edit_Trigger::f2_key);
}

bool Step2_Editing::access_set_text(int col, int row, const std::string& text) {
  if (col < STEP2_FIRST_DATA_COLUMN || col >= page_.columns_.count()) return false;
  if (row == 1) {
    const int type = column_type_named(text);
    if (type < -1) return false;
    page_.close_cell_editor();
    if (type != page_.column_type(col)) choose_column_type(col, type);
    return true;
  }
  View_Row* view_row = page_.row_at(row);
  if (row < FIRST_ROW || !view_row) return false;
  page_.close_cell_editor();
  const int position = col - STEP2_FIRST_DATA_COLUMN;
  if (col == typ_column()) {
    const int kind = row_kind_named(text);
    if (kind < 0) return false;
    const std::string code = row_type_code(kind);
    return page_.write_cell_text(*view_row, position, code) || view_row->get_text(position) == code;
  }
  return page_.write_cell_text(*view_row, position, text) || view_row->get_text(position) == text;
}
