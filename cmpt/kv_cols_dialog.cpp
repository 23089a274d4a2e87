#include "cmpt/kv_cols_dialog.h"

#include <utility>

#include "cmpt/kv_column_grid.h"
#include "kv/kvtxlib/kv_locale.h"

void Cols_Dialog_Model::load() {
  items_.clear();
  const INIT_GRID& init = grid_->init_data();
  for (int p = 0; p < grid_->ColCount(); ++p) {
    const int id = grid_->get_col_id(p);
    if (id < 0 || id >= int(grid_->Columns.size())) continue;
    const KV_column& c = grid_->Columns[size_t(id)];
    if (!c.Visible) continue;
    Cols_Dialog_Item item;
    item.name = c.Caption;
    for (char& ch : item.name)
      if (ch == '\n' || ch == '\r') ch = ' ';
    if (p == 0 && item.name.empty()) item.name = loc_text("grid.selection");
    item.position = p;
    item.state = grid_->getColHidden(id) ? 0 : 1;
    if (id == init.align_col_id || id == 0 || c.Disabled || c.Align) item.state += 2;
    items_.push_back(item);
  }
  const int align = init.align_col_id;
  const std::string align_caption =
      align >= 0 && align < int(grid_->Columns.size()) ? grid_->Columns[size_t(align)].Caption : std::string();
  add_up_box.enabled = align != -1;
  add_up_box.checked = grid_->getAlignColId() != -1;
  add_up_box.caption = align < 0 ? loc_text("grid.calc_columns") : loc_text("grid.calc_column") + " " + align_caption;
  lock_box.enabled = align >= 0;
  lock_box.checked = grid_->getAlignColFixed();
  lock_box.caption = align < 0 ? loc_text("grid.lock_columns") : loc_text("grid.lock_column") + " " + align_caption;
}

void Cols_Dialog_Model::toggle(int i) {
  if (i < 0 || i >= int(items_.size()) || items_[size_t(i)].state >= 2) return;
  Cols_Dialog_Item& item = items_[size_t(i)];
  item.state = 1 - item.state;
  const int id = grid_->get_col_id(item.position);
  if (grid_->getColHidden(id) != (item.state == 0)) grid_->setColHidden(id, item.state == 0);
}

bool Cols_Dialog_Model::move_up(int i) {
  if (i <= 1 || i >= int(items_.size())) return false;
  grid_->exchange_cols(items_[size_t(i)].position, items_[size_t(i - 1)].position, true);
  std::swap(items_[size_t(i)].name, items_[size_t(i - 1)].name);
  std::swap(items_[size_t(i)].state, items_[size_t(i - 1)].state);
  lock_box.checked = grid_->getAlignColFixed();
  return true;
}

bool Cols_Dialog_Model::move_down(int i) {
  if (i < 0 || i + 1 >= int(items_.size())) return false;
  grid_->exchange_cols(items_[size_t(i)].position, items_[size_t(i + 1)].position, true);
  std::swap(items_[size_t(i)].name, items_[size_t(i + 1)].name);
  std::swap(items_[size_t(i)].state, items_[size_t(i + 1)].state);
  lock_box.checked = grid_->getAlignColFixed();
  return true;
}

void Cols_Dialog_Model::set_defaults() {
  grid_->set_to_default();
  load();
}

void Cols_Dialog_Model::set_lock(bool checked) {
  grid_->setAlignColFixed(checked);
  lock_box.checked = grid_->getAlignColFixed();
}

void Cols_Dialog_Model::close() {
  const INIT_GRID& init = grid_->init_data();
  if (add_up_box.enabled) {
    if (add_up_box.checked) {
      grid_->setAlignColId(init.align_col_id);
      if (init.align_col_id >= 0 && init.align_col_id < int(grid_->Columns.size()))
        grid_->set_width(init.align_col_id, grid_->Columns[size_t(init.align_col_id)].Width);
    } else {
      grid_->setAlignColId(-1);
    }
  }
  if (lock_box.enabled) grid_->setAlignColFixed(lock_box.checked);
  grid_->WriteColumnsToIni();
}

void KV_column_grid::execute_dialog() {
  Cols_Dialog_Model model(this);
  // FIXME: the modal form over the model (list view, buttons) is not built yet; the
  // hook answers it (tests), without one the dialog closes as shown.
  if (dialog_hook) dialog_hook(model);
  model.close();
}
