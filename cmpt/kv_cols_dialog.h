#pragma once
// The column dialog of a column grid ("Wybierz kolumny"): one item per listed column,
// checked while the column is shown, greyed where the user may not change it; moving
// columns up and down; the descriptor layout back; and the two check boxes "Dolicz
// kolumnę" (the align column takes the remaining width) and "Zablokuj do kolumny" (lock
// the columns up to it). The model holds the dialog's state; the form shows it.
#include <string>
#include <vector>

class KV_column_grid;

struct Cols_Dialog_Item {
  std::string name;  // Windows-1250; line feeds as blanks
  int position = 0;  // the grid position it mirrors
  int state = 0;     // 0 hidden, 1 shown; + 2 greyed (cannot be changed)
};

struct Cols_Check_Box {
  std::string caption;
  bool enabled = false;
  bool checked = false;
};

class Cols_Dialog_Model {
public:
  explicit Cols_Dialog_Model(KV_column_grid* grid) : grid_(grid) { load(); }
  // load_cols_to_list: the items and both boxes from the grid.
  void load();
  const std::vector<Cols_Dialog_Item>& items() const { return items_; }
  // Toggles the item's column at once (greyed items do not change).
  void toggle(int item);
  // Moves the item up or down with its column; false when it cannot move.
  bool move_up(int item);
  bool move_down(int item);
  void set_defaults();
  // The lock box acts at once.
  void set_lock(bool checked);
  Cols_Check_Box add_up_box, lock_box;
  // Closing: the check boxes are applied first, then the layout is written, so the
  // written layout is the one the user sees.
  void close();

private:
  KV_column_grid* grid_;  // not owned
  std::vector<Cols_Dialog_Item> items_;
};
