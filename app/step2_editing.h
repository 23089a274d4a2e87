#pragma once
// Editing the step-2 table in the grid: the in-cell editors (the row-kind combo of the
// "Typ" column, the column-type combo over header row 1, the two text editors) and the
// block of cells in one column that the mouse picks and drags onto another column.
// Every change goes through the page's write_cell_text, so that it is recorded in the
// history and written through the edit rule.
#include <cstdint>
#include <vector>

#include "cmpt/grid_editing.h"
#include "cmpt/kv_column_grid.h"
#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_graphics.h"

// Posted to the page when the cursor is about to move in fast-edit mode: the fast
// editor opens on the cell the cursor then stands on.
enum : unsigned { WM_OPEN_FAST_EDITOR = 0x0400 + 25 };

class TFormStep2;
class KV_tree_grid;
class KV_combo;
class KV_multi_edit;
class View_Row;

// One picked row of the move block.
struct SelectRow {
  int row = 0;
  std::uint8_t last = 0;           // the last picked row
  std::uint8_t top_border = 0;     // the row above is not picked
  std::uint8_t bottom_border = 0;  // the row below is not picked
  std::uint8_t changed = 0;        // its cell must be repainted
};

// The block of cells picked for moving, all in one column, with its frames and the
// 6 x 6 drag handle at the bottom right of its last cell.
class CellMove {
public:
  explicit CellMove(KV_tree_grid& grid) : grid_(grid) {}

  int source_column = -1;  // grid column of the picked cells; -1 none
  int target_column = -1;  // grid column the cells are dragged over; -1 none
  int anchor_row = -1;     // row of the last plain click; Shift-clicks and drags extend from it
  vcl::TRect column_rect{};  // a cell of the source column: only its left and right edges count
  vcl::TRect handle_rect{};  // the drag handle, as last drawn
  bool on_handle = false;    // the mouse is on the drag handle
  bool selecting = false;    // a drag that extends the block is under way
  bool on_edge = false;      // the mouse is within 3 pixels of a picked cell's left or right edge
  bool dragging = false;     // the block is being dragged to another column
  bool busy = false;         // no frames while the block changes
  vcl::TColor frame_color = vcl::TColor(0);
  vcl::TColor drag_color = vcl::TColor(0x808080);

  // Repaints and empties the old block; a new one in col with row picked.
  void start(int col, int row, const vcl::TRect& rect);
  // The whole column: every data row picked.
  void select_column(int col);
  void clear();
  void set_target(int col);
  // Rows above the data rows are ignored; a row picked already stays once.
  void add_row(int row);
  void remove_row(int row);
  bool contains(int row) const;
  void update_borders();
  // True on the handle, or within 3 pixels of an edge of a picked cell (on_edge).
  bool hit_test(int x, int y);
  struct Frame {
    bool last = false, top = false, bottom = false, target = false;
  };
  // Whether the cell is framed (a cell of the source column, or of the target column
  // while dragging), and how; false while busy.
  bool cell_state(int col, int row, Frame& frame) const;
  void invalidate_column(int col);
  // The frame of one cell, from the grid's paint; the handle's rectangle is kept.
  void draw(vcl::TCanvas& canvas, int col, int row, const vcl::TRect& rect);

  const std::vector<SelectRow>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }

private:
  void invalidate_rows(int col);
  std::vector<SelectRow> rows_;  // ascending, no duplicates, none below the data rows
  KV_tree_grid& grid_;           // not owned: the page's
};

// The editors and the mouse of the step-2 grid. Owned by the page; the controls are the
// page's components.
class Step2_Editing {
public:
  explicit Step2_Editing(TFormStep2& page);
  ~Step2_Editing();
  Step2_Editing(const Step2_Editing&) = delete;
  Step2_Editing& operator=(const Step2_Editing&) = delete;

  KV_combo* combo_typ = nullptr;           // in-cell editor of the "Typ" column
  KV_combo* combo = nullptr;               // column-type chooser over header row 1
  KV_multi_edit* EditText = nullptr;       // the in-cell text editor
  KV_multi_edit* edit_text_fast = nullptr; // the text editor of "Szybka edycja"
  CellMove cell_move;

  // True for row 1 from column 2, and for data rows of the "Typ" column.
  bool is_combo_cell(int col, int row) const;

  // --- the grid's events, called by the page ------------------------------------------
  void GridSelectCell(int col, int row, bool& can_select);
  void GridSelectNextCell(int old_col, int old_row, int& new_col, int& new_row, std::uint16_t exit_key);
  void grid_click_head(int col, int row);
  void grid_mouse_down(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void grid_mouse_move(vcl::TShiftState shift, int x, int y);
  void grid_mouse_up(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void grid_mouse_leave();
  // After a cell was painted: the move block's frame.
  void cell_finish(vcl::TCanvas& canvas, int col, int row, const vcl::TRect& rect);
  // The cell being edited: the grid asked for its data with the edit flag.
  void edit_started(View_Row* row, int col);
  // The grid was filled again: the rows the block and the editors knew are gone.
  void grid_refilled();
  // "Szybka edycja" switched.
  void fast_edit_changed();
  // Hides the in-cell editor of the current column, if it has one (its text kept).
  void close_cell_editor();
  // In fast-edit mode, after the cursor moved by key (or an editor left by key): the fast
  // editor opens on the current cell, when that is the cell the move went to and the
  // grid has the focus.
  void open_fast_editor_on_current();

  // Whether an open text editor holds a text its cell does not have: a change the
  // history gets when the editor closes, which the ribbon's rules count already.
  bool open_edit_changes() const;

  // --- the editors' events ----------------------------------------------------------------
  void EditTextExit(KV_multi_edit& editor);
  // The text of an editor changed (typed, or set as the editor opened or closed).
  void editor_text_changed();
  void combo_typ_enter();
  void combo_typ_key_press(char& key);
  void combo_typ_exit();
  void combo_enter();
  void combo_exit();
  void combo_close_up();

  // The list of column types opened over the column's header cell, as its click opens it.
  void open_column_type_list(int col);
  // A column type chosen (-1: none), one step of the history.
  void choose_column_type(int col, int type);

private:
  // Accessibility of the painted controls and of the cells (step2_access.cpp).
  void bind_accessibility();
  bool access_cell(int col, int row, KV_column_grid::Access_Cell& cell);
  void access_action(int col, int row, KV::Access_Action action);
  bool access_set_text(int col, int row, const std::string& text);
  void make_editors();
  // The editor's text, when it would change the cell of row at grid column col (a row
  // of the shown table); false when it would write nothing there.
  bool pending_text(const KV_multi_edit& editor, View_Row* row, int col, std::string& text) const;
  void move_block_to_target();
  void show_fast_editor(int col, int row);
  // The block's rows as the mouse moves from the previous row to row while selecting.
  void extend_selection(int row);
  void set_cursor(vcl::TCursor cursor);
  // The first column from col on in steps of step (from column 1 on) that is not hidden; -1 none.
  int shown_column(int col, int step) const;
  int typ_column() const;

  TFormStep2& page_;   // not owned: the owner
  KV_tree_grid& grid_; // not owned: the page's
  View_Row* edit_row_ = nullptr;  // not owned: the row of the cell being edited
  int edit_col_ = -1;             // its grid column, taken when editing started
  bool reported_open_change_ = false;  // what the page last heard of open_edit_changes()
  int mouse_row_ = -1;            // the row under the mouse while selecting
  int editor_taken_col_ = -1;     // the column whose editor the mouse took away for the moment
  vcl::TWinControl* taken_editor_ = nullptr;  // not owned: that editor
  Grid_Cell fast_target_{-1, -1}; // the cell the cursor moves to in fast-edit mode
  int combo_col_ = -1;            // the column the header combo stands over
  int down_x_ = -1;               // where the last press was, for the header's click
};
