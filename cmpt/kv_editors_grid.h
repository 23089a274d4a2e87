#pragma once
// KV_editors_grid: each column may be edited in place by an edit control of the
// library. Editing is one explicit state (Grid_Edit_State): Enter, F2, a typed key
// (UseKeyPress) or a double click (DblClickActivateEditor) start it on the current
// cell with the column's editor, else the grid's own in-place editor (UseDefaultEditor);
// leaving the editor with Enter, Tab, Shift+Tab or Escape moves on to the next editable
// cell, Up and Down move the row. Editors reach the grid through KV_grid_editor, which
// the accepted edit controls implement; any other control is refused with an exception.
#include <stdexcept>
#include <string>
#include <vector>

#include "cmpt/grid_editing.h"
#include "cmpt/kv_std_grid.h"

class KV_editors_grid;

// What the grid needs of an in-cell editor (the edit controls' grid capability).
class KV_grid_editor {
public:
  virtual ~KV_grid_editor();
  virtual vcl::TWinControl* editor_control() = 0;
  virtual void set_editor_text(const std::string& text) = 0;  // caret after the text
  virtual std::string editor_text() const = 0;
  virtual void set_editor_font(const vcl::TFont& font, int margin) = 0;
  virtual bool right_aligned() const { return false; }  // a number edit
  virtual int line_count() const { return 1; }          // a multi-line edit
  // A combo box sits on the grid's parent over its cell (its list must not be clipped by
  // the grid) and takes the cell's height less its frame as the height of its items.
  virtual bool sits_beside_grid() const { return false; }
  virtual void set_editor_item_height(int height) { (void)height; }
  // The editor's own check before it lets go of the focus (a number that does not
  // read, say); false keeps it open and the grid where it is.
  virtual bool exit_allowed() { return true; }

  // Enter in an editor beeps.
  static inline bool BeepOnEnter = false;

  KV_editors_grid* bound_grid() const { return grid_; }
  // The edit control calls this from its KeyDown: true when the key left the editor
  // (Enter, Tab, Escape, Up, Down) and must not be handled by the control itself.
  bool key_down(uint16_t& key, vcl::TShiftState shift);
  // From its KeyPress: while bound, Enter is consumed (true), with a beep when
  // BeepOnEnter is set.
  bool key_press(char& key);
  // From its exit: the editor lost the focus elsewhere while bound; editing ends where
  // it is, the text goes to the cell.
  void do_exit();

private:
  friend class KV_editors_grid;
  KV_editors_grid* grid_ = nullptr;  // not owned
};

// The edit controls' grid capability under its other name.
using KV_grid_capability = KV_grid_editor;

// Raised for a control that is not one of the accepted editors.
class KV_editor_type_error : public std::logic_error {
public:
  KV_editor_type_error() : std::logic_error("Niedozwolony typ edytora w KV_editors_grid!") {}
};

using TSelectNextCellEvent = std::function<void(vcl::TObject* sender, int old_col, int old_row, int& new_col,
                                                int& new_row, uint16_t exit_key)>;

class KV_editors_grid : public KV_std_grid {
public:
  explicit KV_editors_grid(vcl::TComponent* owner);
  ~KV_editors_grid() override;

  bool UseDefaultEditor = false;
  bool UseKeyPress = false;
  bool DblClickActivateEditor = false;
  TSelectNextCellEvent OnSelectNextCell;

  // null for any position outside 0..ColCount - 1 or without an editor.
  vcl::TWinControl* get_editor(int col) const;
  // Binds the editor to the column (null clears it); a foreign control throws.
  void set_editor(int col, vcl::TWinControl* editor);
  void RemoveEditor(vcl::TWinControl* editor);
  void remove_capability(KV_grid_editor* editor);
  static KV_grid_editor* get_grid_capability(vcl::TWinControl* control);

  const Grid_Edit_State& edit_state() const { return edit_; }
  bool is_editing() const { return edit_.editing(); }
  // Starts editing the current cell; false when the cell may not be edited.
  bool start_editing(Edit_Trigger trigger, char typed = 0);
  // The editor was left with this key: editing ends and the cursor moves on. Key 0:
  // editing ends (a choice made with the mouse) and the cursor stays.
  void editor_exit(uint16_t exit_key, vcl::TShiftState shift);
  // The editor lost the focus without an exit key: editing ends, the cursor stays.
  void editor_left(KV_grid_editor* editor);
  // Before the cursor moves or a mouse press is handled: an open column editor is
  // closed (its text kept); false when the editor refused to close.
  bool CheckFinishEditing();
  virtual vcl::TRect editor_rect(int col, int row);
  // The grid and every parent up to its form are visible.
  bool is_Visible() const;

protected:
  void DrawCellSetData(int col, int row, vcl::TRect& rect, vcl::TGridDrawState state, long& cell_state,
                       long& cell_type, std::string& text, long& text_format, long& draw_flags, bool edited) override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;
  void DblClick() override;
  void TopLeftChanged() override;
  bool SelectCell(int col, int row) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  bool DoMouseWheel(vcl::TShiftState shift, int delta, vcl::TPoint pos) override;
  int calculate_cell_height(int font_index, vcl::TRect& rect, int min_lines, int col, int row, long cell_type,
                            long cell_state, const std::string& text, long text_format) override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  bool CanEditShow() override;
  void SetEditText(int col, int row, const std::string& value) override;
  virtual void set_editor_rect(int col, int row, vcl::TRect r, long cell_state);
  virtual void select_next_cell(uint16_t exit_key);
  // Whether the cursor may stand on a cell, asked without moving anything.
  virtual bool can_select_cell(int col, int row);
  // The editors move with their columns.
  void ColumnMoved(int from_index, int to_index) override;
  // The cell state for editing: defaults plus "editable", then the application.
  long edit_cell_state(int col, int row);

private:
  void place_editor();
  KV_grid_editor* column_editor(int col) const {
    return col >= 0 && col < int(editors_.size()) ? editors_[size_t(col)] : nullptr;
  }
  // The column editor being shown, or null.
  KV_grid_editor* open_editor() const;
  // Hides the column editor, keeps its text and gives the grid its menu back.
  void close_column_editor(KV_grid_editor* editor, Grid_Cell cell);
  vcl::TPopupMenu* saved_menu_ = nullptr;  // not owned: the grid's menu while an editor is open
  std::vector<KV_grid_editor*> editors_;  // by position; not owned (the form owns the controls)
  Grid_Edit_State edit_;
  bool in_exit_ = false;
};
