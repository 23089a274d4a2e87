#pragma once
// The step-2 page's commands on rows and columns, the recognition buttons, "Zapisz
// szablon" and the column check boxes of header row 0. Each command builds its undo
// action from the state before the change and pushes it with the change; a command
// that lacks what it needs (a table, rows, a current cell, a row-kind column) does
// nothing and says nothing.
//
// Rows are kept by their place among the view's rows (View_Table::row_index of the row
// object): under a filter a grid row is not the table's row - 2.
#include <vector>

class TFormStep2;
class TMainForm;
class View_Row;

class Step2_Commands {
public:
  explicit Step2_Commands(TFormStep2& page);
  Step2_Commands(const Step2_Commands&) = delete;
  Step2_Commands& operator=(const Step2_Commands&) = delete;

  // The main window's command table calls them from the ribbon.

  // --- rows -------------------------------------------------------------------------
  // "Wstaw wiersz": an empty row before the current row's (the first row when the grid
  // shows none).
  void insert_row();
  // "Usuń wiersz": the checked rows shown, else the current row.
  void delete_rows();

  // --- columns ------------------------------------------------------------------------
  // "Wstaw kolumnę" on the current column (from grid column 2).
  void insert_column_click();
  // A new empty column moved left, one shown column at a time, to display position p;
  // it never passes a column at position 2 or lower. Returns the position where it
  // stopped, -1 without a table.
  int insert_column(int position);
  // The column at display position p (where an insertion left it) taken out of the
  // table again.
  void delete_column(int position);
  // "Usuń kolumnę": the current column's cells emptied, the column no longer shown.
  void empty_column();
  // "Przesuń w lewo" (-1) / "Przesuń w prawo" (+1): the current column exchanged with
  // the nearest shown column on that side; a refused exchange is still recorded.
  void move_column(int direction);
  // Exchanges two grid columns with all they carry; the current column follows to b.
  // Refused (false) unless both lie from grid column 3 up inside the grid and differ.
  bool swap_columns(int a, int b);

  // --- recognition and template ---------------------------------------------------------
  // "Rozpoznaj typ wiersza": the kinds recognised again (only with a row-kind column).
  void recognize_rows();
  // "Rozpoznaj typ kolumny".
  void recognize_columns();
  // "Zapisz szablon": the page's column roles and the options as a user template.
  void save_template();

  // --- column check boxes of header row 0 -------------------------------------------
  // A press inside a letter cell's check box notes the column; the release inside the
  // same box flips it (recorded). Anywhere else in the cell nothing is flipped.
  void head_mouse_down(int x, int y);
  void head_mouse_up(int x, int y);
  // A column's check box flipped as its click flips it, one step of the history.
  void tick_column(int grid_column);
  // The grid column whose check box holds (x, y); -1 none.
  int check_box_at(int x, int y) const;

private:
  void mark_modified() const;
  // A grid column an insertion or its undo steps over: hidden for a reason of its own,
  // not only by "Ukryj odznaczone kolumny" (which these lift for their duration).
  bool stepped_over(int grid_column) const;
  // The data rows the grid shows whose check mark is set, from the top.
  std::vector<View_Row*> checked_rows() const;
  void show_columns_changed();

  TFormStep2& page_;  // not owned: the page owns this object
  int check_pending_ = -1;  // grid column whose check box was pressed
};
