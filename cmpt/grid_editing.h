#pragma once
// In-cell editing of the editors grid as one explicit state: idle, or editing one cell
// with one editor. Editing starts on Enter, F2, a typed character (with UseKeyPress) or
// a double click (with DblClickActivateEditor); the cell takes the column's editor, else
// the grid's default editor (with UseDefaultEditor); a cell the application marks
// disabled or not editable is never edited. It ends when the editor is left, and the
// key it was left with says where the cursor goes. Plain code; the grid drives it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/vcl_types.h"

// Cell-state bits the editing reads.
enum : long { kv_cell_disabled = 8, kv_cell_editable = 0x10 };

enum class Edit_Trigger { enter_key, f2_key, typed_key, double_click };
enum class Editor_Kind { none, column_editor, default_editor };
enum class Exit_Move { stay_in_editor, next_cell, row_up, row_down };

struct Edit_Options {
  bool use_key_press = false;
  bool dbl_click_activates = false;
  bool use_default_editor = false;
};

// Whether the trigger opens an editor under these options.
bool edit_trigger_starts(Edit_Trigger trigger, const Edit_Options& options);
// The editor a cell gets: none for a disabled or not editable cell.
Editor_Kind editor_for_cell(bool column_has_editor, const Edit_Options& options, long cell_state);
// Where a key pressed in an editor leads: Enter, Tab, Shift+Tab and Escape move on to
// the next cell, Up and Down leave the editor and move the row; other keys stay.
Exit_Move exit_move_for(std::uint16_t key, vcl::TShiftState shift);

struct Grid_Cell {
  int col = 0, row = 0;
  bool operator==(const Grid_Cell&) const = default;
};
// The first cell after `from`, to the right and wrapping to the first unlocked column
// of the next row, that `accepts`; nullopt past the last row. Hidden cells are the
// caller's to refuse.
std::optional<Grid_Cell> next_editable_cell(Grid_Cell from, int col_count, int row_count, int fixed_cols,
                                            const std::function<bool(const Grid_Cell&)>& accepts);

class Grid_Edit_State {
public:
  bool editing() const { return kind_ != Editor_Kind::none; }
  Editor_Kind kind() const { return kind_; }
  Grid_Cell cell() const { return cell_; }
  long cell_state() const { return cell_state_; }
  // The character that opened the editor, handed to it once (0 when none).
  char take_pending_char() {
    const char c = pending_char_;
    pending_char_ = 0;
    return c;
  }

  // Starts editing the cell with that editor; false (and nothing changes) for none
  // or while a cell is already edited.
  bool start(Grid_Cell cell, Editor_Kind kind, long cell_state, char typed = 0);
  // Ends editing; where the cursor moves after the key the editor was left with.
  Exit_Move finish(std::uint16_t exit_key, vcl::TShiftState shift);
  // Ends editing without moving (the grid lost its editor).
  void cancel();

private:
  Editor_Kind kind_ = Editor_Kind::none;
  Grid_Cell cell_;
  long cell_state_ = -1;
  char pending_char_ = 0;
};
