#pragma once
// The column dialog of a column grid ("Wybierz kolumny"): one item per listed column,
// checked while the column is shown, greyed where the user may not change it; moving
// columns up and down; the descriptor layout back; and the two check boxes "Dolicz
// kolumnę" (the align column takes the remaining width) and "Zablokuj do kolumny" (lock
// the columns up to it). The model holds the dialog's state; the form shows it.
#include <string>
#include <vector>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

namespace vcl {
class TImageList;
class TListView;
class TListItem;
}  // namespace vcl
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

// A 28 x 28 button showing one picture of an image list, raised, sunk while pressed.
class Cols_Glyph_Button : public vcl::TCustomControl {
public:
  Cols_Glyph_Button(vcl::TComponent* owner, vcl::TImageList* images, int image_index);

protected:
  void Paint() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
  vcl::TImageList* images_;  // not owned: the dialog's
  int image_index_;
  bool pressed_ = false;
};

// The modal form over the model: the list of columns with their check pictures (a press
// and release on the same picture toggles), the two boxes under it, the buttons that
// move the selected column and restore the defaults, and "Zamknij".
class Tdlg_cols : public TSizeForm {
public:
  Tdlg_cols(vcl::TComponent* owner, KV_column_grid* grid);
  ~Tdlg_cols() override;

  Cols_Dialog_Model& model() { return model_; }
  // Fills the list and both boxes from the model.
  void load_cols_to_list();
  // Takes the boxes into the model and closes it (the grid writes its layout).
  void apply_and_close();
  // The list row's position in the list (the selected one: list->ItemIndex()).
  void move_selected(bool up);

  void DoShow() override;

  vcl::TListView* list;
  vcl::TPanel* pnl_check;
  vcl::TCheckBox* btn_dolicz;
  vcl::TCheckBox* check_fixed;
  vcl::TPanel* pnl_top;
  Cols_Glyph_Button* btn_move_up;
  Cols_Glyph_Button* btn_move_down;
  Cols_Glyph_Button* btn_default;
  vcl::TPanel* pnl_bottom;
  vcl::TButton* btn_ok;
  vcl::TImageList* images_checks;  // unchecked, checked, the same two greyed
  vcl::TImageList* images_cols;    // defaults, up, down

private:
  void list_mouse_down(vcl::TMouseButton button, int x, int y);
  void list_mouse_up(vcl::TMouseButton button, int x, int y);
  void show_lock_box();
  Cols_Dialog_Model model_;
  vcl::TListItem* pressed_item_ = nullptr;  // not owned: the list's
  bool loading_ = false;
};
