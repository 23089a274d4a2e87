/*
 * Turns child ids into cells and back, and derives names, roles and states from what a source says
 * of its grid. Questions about the table's columns go through a list of shown columns, rebuilt
 * when the source's revision changes. With row select a child stands for a whole row, and the
 * column in its id no longer affects its index.
 */
#include "cmpt/kv_grid_access_core.h"

#include <algorithm>

#include "platform/access/kv_accessible.h"

namespace grid_access {

namespace {

bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

// The cap keeps ids unique: column 1000 of row 0 would get id 1001, which is column 0 of row 1.
int Model::cols() const { return std::clamp(grid_.col_count(), 0, ids_per_row); }

const Model::Shown_Columns& Model::shown() const {
  const std::optional<unsigned> revision = grid_.col_revision();
  // A source without a revision never matches, so the list is then rebuilt at each call.
  if (revision && shown_revision_ == revision) return shown_;
  const int n = cols();
  shown_.cols.clear();
  shown_.place.assign(size_t(n), -1);
  for (int c = 0; c < n; ++c) {
    if (grid_.col_hidden(c)) continue;
    shown_.place[size_t(c)] = int(shown_.cols.size());
    shown_.cols.push_back(c);
  }
  shown_revision_ = revision;
  return shown_;
}

int Model::shown_cols() const { return int(shown().cols.size()); }

int Model::nth_shown_col(int n) const {
  const Shown_Columns& s = shown();
  return n >= 0 && n < int(s.cols.size()) ? s.cols[size_t(n)] : -1;
}

int Model::table_col(int col) const {
  if (grid_.row_select()) return 0;
  const Shown_Columns& s = shown();
  // A hidden column's place is that of the next shown one, as counting the shown
  // columns before it gives.
  int n = 0;
  for (int c = 0; c < col && c < int(s.place.size()); ++c) n += s.place[size_t(c)] >= 0 ? 1 : 0;
  if (col < int(s.place.size()) && s.place[size_t(col)] >= 0) return s.place[size_t(col)];
  return n;
}

int Model::id_bound() const { return grid_.col_count() + grid_.row_count() * ids_per_row; }

std::optional<Cell> Model::cell_of(int id) const {
  if (id <= 0) return std::nullopt;
  // Id 3003 becomes 3002, which splits into column 2 and row 3.
  const Cell cell{(id - 1) % ids_per_row, (id - 1) / ids_per_row};
  if (cell.row >= grid_.row_count() || cell.col >= cols()) return std::nullopt;
  return cell;
}

int Model::table_cols() const { return grid_.row_select() ? 1 : shown_cols(); }

int Model::child_count() const {
  const int rows = std::max(grid_.row_count(), 0);
  // No shown columns means no children, even with row select. id_at relies on this: its range test
  // then returns before it clamps to cols() - 1 or divides by the column count.
  return shown_cols() == 0 ? 0 : rows * table_cols();
}

int Model::id_at(int index) const {
  if (index < 0 || index >= child_count()) return 0;
  // A row is named by the current column, as its events are.
  if (grid_.row_select()) return child_id(std::clamp(grid_.current().col, 0, cols() - 1), index);
  const int shown = table_cols();
  // With 3 shown columns, index 7 is the second shown column of row 2.
  return child_id(nth_shown_col(index % shown), index / shown);
}

int Model::index_of(int id) const {
  const std::optional<Cell> cell = cell_of(id);
  if (!cell) return -1;
  if (grid_.row_select()) return cell->row;
  if (grid_.col_hidden(cell->col)) return -1;
  return cell->row * table_cols() + table_col(cell->col);
}

int Model::role(int id) const {
  if (id == 0) return KV::ROLE_SYSTEM_TABLE;
  if (!cell_of(id)) return 0;
  return grid_.row_select() ? KV::ROLE_SYSTEM_ROW : KV::ROLE_SYSTEM_CELL;
}

unsigned Model::state(int id) const {
  if (id == 0) return KV::STATE_SYSTEM_FOCUSABLE | (grid_.focused() ? KV::STATE_SYSTEM_FOCUSED : 0u);
  if (!cell_of(id)) return 0;
  unsigned state = KV::STATE_SYSTEM_FOCUSABLE | KV::STATE_SYSTEM_SELECTABLE;
  const Cell current = grid_.current();
  // With row select only the id carrying the current column is focused, not the row's other ids.
  if (grid_.focused() && id == child_id(current.col, current.row)) state |= KV::STATE_SYSTEM_FOCUSED;
  return state;
}

int Model::focus_child() const {
  const Cell current = grid_.current();
  return child_id(current.col, current.row);
}

std::string Model::name(int id) {
  if (id == 0) return grid_.grid_name();
  const std::optional<Cell> cell = cell_of(id);
  if (!cell) return {};
  if (grid_.row_select()) {
    std::string name;
    for (int c = 0; c < grid_.col_count(); ++c)
      if (!grid_.col_hidden(c)) name += "\n- " + grid_.cell_text(c, cell->row);
    return name;
  }
  std::string text = grid_.cell_text(cell->col, cell->row);
  const int current_col = grid_.current().col;
  // Compares the grid's current column, not that of the cell being read. The column is remembered
  // even when its header is blank, so the header is fetched once per change.
  if (current_col != announced_col_) {
    const std::string header = grid_.cell_text(cell->col, 0);
    announced_col_ = current_col;
    if (!blank(header)) text = "Kolumna:" + header + ":" + text;
  }
  return text;
}

}  // namespace grid_access
