/*
 * Edits grid cells in place with controls bound to columns by position. start_editing puts the
 * cell into edit_, loads its text and font into the column's editor and shows it. An exit key
 * returns through key_down to editor_exit, a lost focus through do_exit to editor_left, and a
 * cursor move or mouse press goes through CheckFinishEditing. These paths meet in
 * close_column_editor, which stores the text and hides the control. Hiding or focusing a control
 * can call back into the grid, so edit_ and in_exit_ must be up to date before that happens.
 */
#include "cmpt/kv_editors_grid.h"

#include <algorithm>

#include "platform/vcl/vcl_beep.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

using namespace vcl;

// The derived control is already destroyed here, so remove_capability must not call the editor's
// virtual methods; it compares the pointer and clears the links.
KV_grid_editor::~KV_grid_editor() {
  if (grid_) grid_->remove_capability(this);
}

bool KV_grid_editor::key_down(uint16_t& key, TShiftState shift) {
  if (!grid_ || exit_move_for(key, shift) == Exit_Move::stay_in_editor) return false;
  const uint16_t k = key;
  // Cleared before the exit runs, with a copy kept for the grid, so the control does not act on
  // the same key afterwards.
  key = 0;
  grid_->editor_exit(k, shift);
  return true;
}

bool KV_grid_editor::key_press(char& key) {
  if (!grid_ || key != '\r') return false;
  key = 0;
  if (BeepOnEnter) MessageBeep(MB_OK);
  return true;
}

void KV_grid_editor::do_exit() {
  if (grid_) grid_->editor_left(this);
}

KV_editors_grid::KV_editors_grid(TComponent* owner) : KV_std_grid(owner) {}

// Editors may outlive the grid. Without clearing their link, their destructors would call
// remove_capability on a grid that is gone.
KV_editors_grid::~KV_editors_grid() {
  for (KV_grid_editor* e : editors_)
    if (e) e->grid_ = nullptr;
}

TWinControl* KV_editors_grid::get_editor(int col) const {
  // editors_ reaches only as far as the highest column bound or moved so far, so a valid column
  // can still lie beyond its end.
  if (col < 0 || col >= ColCount() || col >= int(editors_.size()) || !editors_[size_t(col)]) return nullptr;
  return editors_[size_t(col)]->editor_control();
}

// Null passes through as null, which lets set_editor clear a column; a control without the
// capability throws.
KV_grid_editor* KV_editors_grid::get_grid_capability(TWinControl* control) {
  if (!control) return nullptr;
  auto* editor = dynamic_cast<KV_grid_editor*>(control);
  if (!editor) throw KV_editor_type_error();
  return editor;
}

void KV_editors_grid::set_editor(int col, TWinControl* control) {
  if (col < 0 || col >= ColCount()) return;
  KV_grid_editor* editor = get_grid_capability(control);  // throws before anything changes
  if (int(editors_.size()) <= col) editors_.resize(size_t(col) + 1, nullptr);
  if (KV_grid_editor* old = editors_[size_t(col)]; old && old != editor) old->grid_ = nullptr;
  editors_[size_t(col)] = editor;
  if (!editor) return;
  editor->grid_ = this;
  // An editor that sits beside the grid goes on the grid's parent if there is one; otherwise the
  // grid itself is the parent, and set_editor_rect tells the two cases apart.
  control->SetParent(editor->sits_beside_grid() && Parent() ? Parent() : this);
  control->WantAllKeys = true;  // Tab, Enter and Escape reach it, not the form
  control->CellEditor = true;
  control->SetTabStop(false);  // reached through its cell, never by Tab from the grid's neighbours
  // Flat in its cell: no 3-D border, and no scroll bars over a multi-line text.
  if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetCtl3D(false);
  if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
    memo->SetCtl3D(false);
    memo->SetScrollBars(TScrollStyle::ssNone);
  }
  // Stays hidden until start_editing shows it; open_editor relies on this visibility.
  control->Hide();
}

void KV_editors_grid::ColumnMoved(int from, int to) {
  KV_std_grid::ColumnMoved(from, to);
  if (from == to || from < 0 || to < 0) return;
  const size_t lo = size_t(std::min(from, to)), hi = size_t(std::max(from, to));
  if (lo >= editors_.size()) return;
  // Empty slots have to take part in the move too. With editors A, B, C, D, moving column 0 to 2
  // gives B, C, A, D, and moving 2 to 0 gives C, A, B, D.
  if (hi >= editors_.size()) editors_.resize(hi + 1, nullptr);
  const auto first = editors_.begin() + std::ptrdiff_t(lo), last = editors_.begin() + std::ptrdiff_t(hi) + 1;
  // The moved column's editor lands at to; the ones between shift by one towards from.
  if (from < to) std::rotate(first, first + 1, last);
  else std::rotate(first, last - 1, last);
  place_editor();
}

void KV_editors_grid::RemoveEditor(TWinControl* control) {
  for (KV_grid_editor* e : editors_)
    if (e && e->editor_control() == control) {
      // This sets entries to null but never resizes the vector, so the loop can go on, and an
      // editor bound to several columns is cleared from all of them at once.
      remove_capability(e);
      control->CellEditor = false;
    }
}

void KV_editors_grid::remove_capability(KV_grid_editor* editor) {
  for (size_t col = 0; col < editors_.size(); ++col) {
    if (editors_[col] != editor) continue;
    // Editing is cancelled without reading the text back, because the call may come from the
    // editor's destructor, where editor_text can no longer be called.
    if (edit_.editing() && edit_.kind() == Editor_Kind::column_editor && edit_.cell().col == int(col)) edit_.cancel();
    editors_[col] = nullptr;
  }
  editor->grid_ = nullptr;
}

long KV_editors_grid::edit_cell_state(int col, int row) { return focused_cell_state(col, row, cs_editable, true); }

void KV_editors_grid::DrawCellSetData(int col, int row, TRect& rect, TGridDrawState state, long& cell_state,
                                      long& cell_type, std::string& text, long& text_format, long& draw_flags,
                                      bool edited) {
  KV_grid_editor* editor = col >= 0 && col < int(editors_.size()) ? editors_[size_t(col)] : nullptr;
  if (cell_type != gct_header && editor && editor->right_aligned()) text_format |= DT_RIGHT;
  if (!editor && !UseDefaultEditor && !state.Contains(gdFixed)) cell_state |= cs_disabled;
  KV_std_grid::DrawCellSetData(col, row, rect, state, cell_state, cell_type, text, text_format, draw_flags, edited);
  // Runs after the base class so that the text being typed replaces the stored one while the cell
  // is open.
  if (edit_.editing() && edit_.kind() == Editor_Kind::column_editor && edit_.cell() == Grid_Cell{col, row} && editor)
    text = editor->editor_text();
}

// Returns false with nothing shown when editing is already on, the trigger is switched off,
// goEditing is missing, the cell is fixed or edit_ refuses to start.
bool KV_editors_grid::start_editing(Edit_Trigger trigger, char typed) {
  const Edit_Options options{UseKeyPress, DblClickActivateEditor, UseDefaultEditor};
  if (edit_.editing() || !edit_trigger_starts(trigger, options) || !Options().Contains(goEditing)) return false;
  const int col = Col(), row = Row();
  if (col < FixedCols() || row < FixedRows()) return false;
  KV_grid_editor* editor = col < int(editors_.size()) ? editors_[size_t(col)] : nullptr;
  const long state = edit_cell_state(col, row);
  const Editor_Kind kind = editor_for_cell(editor != nullptr, options, state);
  if (!edit_.start({col, row}, kind, state, typed)) return false;
  if (kind == Editor_Kind::default_editor) {
    // edit_ must have started by now: CanEditShow lets the built-in editor appear only while edit_
    // is in the default_editor state.
    SetEditorMode(true);
    if (const char c = edit_.take_pending_char()) ShowEditorChar(c);
    return true;
  }
  std::string text = UseCells ? get_cells(col, row) : std::string();
  // The cell's own kind gives the editor its font; the application may change it, and
  // the text it shows for the cell.
  long cell_type = gct_normal;
  {
    TGridDrawState ds;
    ds << gdFocused;
    long s = 0, f = 0, d = 0;
    TRect r = CellRect(col, row);
    std::string shown = text;
    set_default_cell_value(col, row, ds, s, cell_type, shown, f, d);
    if (OnDrawCellSetData) {
      // The base version is called by name on purpose. edit_ is already editing this cell, so the
      // override would replace the text with whatever the editor still holds from before.
      KV_std_grid::DrawCellSetData(col, row, r, ds, s, cell_type, shown, f, d, false);
      text = shown;
    }
  }
  // The typed character extends the text instead of replacing it: typing 3 on a cell with 12 opens
  // the editor with 123.
  if (const char c = edit_.take_pending_char()) text += c;
  editor->set_editor_text(text);
  TEXT_ELEM te;
  set_text_elem(te, state, cell_type);
  TFont font;
  font.Assign(table_font(te.font_index));
  if (state & cs_bold) font.Style |= fsBold;
  if (state & cs_strike_out) font.Style |= fsStrikeOut;
  const int margin = table_char_width(te.font_index) / 2;
  editor->set_editor_font(font, margin);
  set_editor_rect(col, row, editor_rect(col, row), state);
  saved_menu_ = PopupMenu();
  SetPopupMenu(nullptr);  // the editor's own menu while it is open
  editor->editor_control()->Show();
  // Has to follow Show: open_editor ignores a hidden control, and calculate_cell_height would then
  // miss the editor's line count.
  check_row_height(row, true, true);
  if (Focused() || (GetParentForm(this) && GetParentForm(this)->Visible())) editor->editor_control()->SetFocus();
  Invalidate();
  return true;
}

TRect KV_editors_grid::editor_rect(int col, int row) { return CellRect(col, row); }

void KV_editors_grid::set_editor_rect(int col, int, TRect r, long) {
  KV_grid_editor* editor = column_editor(col);
  if (!editor) return;
  TWinControl* control = editor->editor_control();
  // For a cell at 10,20 sized 80 by 22, in a grid at 100,50 that is 4 larger than its client area
  // both ways, the control lands at 112,72 sized 81 by 23, with items 16 high.
  if (editor->sits_beside_grid() && control->Parent() != this) {
    // In the parent's coordinates, one pixel wider and higher to cover the grid lines.
    control->SetBounds(r.left + Left() + (Width() - ClientWidth()) / 2, r.top + Top() + (Height() - ClientHeight()) / 2,
                       r.Width() + 1, r.Height() + 1);
    editor->set_editor_item_height(r.Height() - 6);
    return;
  }
  control->SetBounds(r.left, r.top, r.Width(), r.Height());
}

void KV_editors_grid::place_editor() {
  if (!edit_.editing() || edit_.kind() != Editor_Kind::column_editor) return;
  const Grid_Cell c = edit_.cell();
  set_editor_rect(c.col, c.row, editor_rect(c.col, c.row), edit_.cell_state());
}

void KV_editors_grid::editor_exit(uint16_t exit_key, TShiftState shift) {
  if (!edit_.editing() || in_exit_) return;
  // Hiding the editor and focusing the grid take the focus from the control, which can report back
  // through editor_left. The flag makes that call, and a nested editor_exit, return at once.
  in_exit_ = true;
  // Cell and kind are read before edit_ is cancelled or finished, as they are needed afterwards to
  // close the right editor.
  const Grid_Cell cell = edit_.cell();
  const Editor_Kind kind = edit_.kind();
  KV_grid_editor* editor = cell.col < int(editors_.size()) ? editors_[size_t(cell.col)] : nullptr;
  const Exit_Move move = exit_key == 0 ? (edit_.cancel(), Exit_Move::stay_in_editor) : edit_.finish(exit_key, shift);
  // A key that is no exit key leaves the editor open; key 0 also gives stay_in_editor but has
  // already cancelled editing, so it goes on to close.
  if (move == Exit_Move::stay_in_editor && exit_key != 0) {
    in_exit_ = false;
    return;
  }
  if (kind == Editor_Kind::column_editor && editor) {
    close_column_editor(editor, cell);
  } else {
    SetEditorMode(false);
  }
  if (CanFocus()) SetFocus();
  check_row_height(cell.row, true, true);
  Invalidate();
  switch (move) {
    case Exit_Move::next_cell: select_next_cell(exit_key); break;
    // The grid's own key moves the row, past hidden rows.
    case Exit_Move::row_up:
    case Exit_Move::row_down: {
      uint16_t k = move == Exit_Move::row_up ? VK_UP : VK_DOWN;
      KeyDown(k, shift);
      break;
    }
    case Exit_Move::stay_in_editor: break;
  }
  in_exit_ = false;
}

void KV_editors_grid::editor_left(KV_grid_editor* editor) {
  // The focus went elsewhere (a click on another control): editing ends where it is and
  // the focus stays where the user put it.
  if (in_exit_ || open_editor() != editor) return;
  const Grid_Cell cell = edit_.cell();
  in_exit_ = true;
  edit_.cancel();
  close_column_editor(editor, cell);
  check_row_height(cell.row, true, true);
  Invalidate();
  in_exit_ = false;
}

KV_grid_editor* KV_editors_grid::open_editor() const {
  if (!edit_.editing() || edit_.kind() != Editor_Kind::column_editor) return nullptr;
  KV_grid_editor* editor = column_editor(edit_.cell().col);
  // Between edit_.start and Show the control is still hidden and does not count as open.
  return editor && editor->editor_control()->Visible() ? editor : nullptr;
}

// The cell is passed in because the callers have already ended edit_. The text is stored only with
// UseCells; otherwise the grid keeps no copy here.
void KV_editors_grid::close_column_editor(KV_grid_editor* editor, Grid_Cell cell) {
  if (UseCells) set_cells(cell.col, cell.row, editor->editor_text());
  editor->editor_control()->Hide();
  SetPopupMenu(saved_menu_);
  saved_menu_ = nullptr;
}

bool KV_editors_grid::CheckFinishEditing() {
  KV_grid_editor* editor = open_editor();
  if (!editor || in_exit_) return true;
  // Asked before anything changes, so a refusal leaves the editor, its text and the cursor as they
  // were.
  if (!editor->exit_allowed()) return false;
  const Grid_Cell cell = edit_.cell();
  // Cancelled before the control is hidden, so a focus loss caused by hiding finds no open editor
  // in editor_left and does not close it twice.
  edit_.cancel();
  close_column_editor(editor, cell);
  check_row_height(cell.row, true, true);
  Invalidate();
  if (CanFocus()) SetFocus();
  return true;
}

bool KV_editors_grid::SelectCell(int col, int row) {
  if (!CheckFinishEditing()) return false;
  return KV_std_grid::SelectCell(col, row);
}

void KV_editors_grid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // When the editor refuses to close, the press is dropped and the base grid does not see it.
  if (!CheckFinishEditing()) return;
  KV_std_grid::MouseDown(button, shift, x, y);
}

bool KV_editors_grid::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (open_editor()) return true;  // the rows stay while a cell is edited
  return KV_std_grid::DoMouseWheel(shift, delta, pos);
}

int KV_editors_grid::calculate_cell_height(int font_index, TRect& rect, int min_lines, int col, int row, long cell_type,
                                           long cell_state, const std::string& text, long text_format) {
  // The open cell grows with the text being typed: three lines in the editor raise a minimum of
  // one to three.
  if (KV_grid_editor* editor = open_editor(); editor && edit_.cell() == Grid_Cell{col, row})
    min_lines = std::max(min_lines, editor->line_count());
  return KV_std_grid::calculate_cell_height(font_index, rect, min_lines, col, row, cell_type, cell_state, text,
                                            text_format);
}

bool KV_editors_grid::can_select_cell(int col, int row) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return false;
  if (ColWidths(col) < 0 || RowHeights(row) < 0) return false;
  // Without a handler the cell is allowed. The bounds and hidden checks come first, so the handler
  // is asked only about visible cells of the grid.
  bool ok = true;
  if (OnSelectCell) OnSelectCell(this, col, row, ok);
  return ok;
}

bool KV_editors_grid::is_Visible() const {
  for (const TWinControl* c = this; c; c = c->Parent()) {
    if (!c->Visible()) return false;
    // The form's own visibility counts, but whatever contains the form is not asked.
    if (dynamic_cast<const TCustomForm*>(c)) break;
  }
  return true;
}

void KV_editors_grid::select_next_cell(uint16_t exit_key) {
  if (!exit_key || !is_Visible()) return;
  // The handler is set aside while the cursor moves, since row and column change in two steps.
  // Going from column 4, row 2 to column 1, row 3 passes through column 4, row 3, which the
  // application should neither refuse nor take for the target.
  auto saved = std::move(OnSelectCell);
  OnSelectCell = nullptr;
  Grid_Cell target{Col(), Row()};
  auto accepts = [&](const Grid_Cell& c) {
    if (ColWidths(c.col) < 0 || RowHeights(c.row) < 0) return false;  // hidden: never probed
    bool ok = true;
    if (saved) saved(this, c.col, c.row, ok);
    return ok && !(get_cell_state(c.col, c.row) & (cs_fixed | cs_disabled));
  };
  if (auto next = next_editable_cell(target, ColCount(), RowCount(), FixedCols(), accepts)) target = *next;
  int new_col = target.col, new_row = target.row;
  // The application may redirect the move through new_col and new_row. They start as the cell
  // found, or as the current cell when none was accepted.
  if (OnSelectNextCell && view_valid()) OnSelectNextCell(this, Col(), Row(), new_col, new_row, exit_key);
  if (new_row != Row()) SetRow(new_row);
  if (new_col != Col()) SetCol(new_col);
  OnSelectCell = std::move(saved);
  // One notice for the cell finally reached; its answer is not used, as the cursor already stands
  // there.
  if (OnSelectCell) {
    bool ok = true;
    OnSelectCell(this, Col(), Row(), ok);
  }
}

void KV_editors_grid::KeyDown(uint16_t& key, TShiftState shift) {
  if (!edit_.editing() && !(shift & (ssShift | ssCtrl | ssAlt)) && (key == VK_F2 || key == VK_RETURN)) {
    if (start_editing(key == VK_F2 ? Edit_Trigger::f2_key : Edit_Trigger::enter_key)) {
      key = 0;
      return;
    }
  }
  // The built-in editor has no KV_grid_editor to call key_down, so its exit keys are caught here.
  if (edit_.editing() && edit_.kind() == Editor_Kind::default_editor && exit_move_for(key, shift) != Exit_Move::stay_in_editor) {
    const uint16_t k = key;
    key = 0;
    editor_exit(k, shift);
    return;
  }
  KV_std_grid::KeyDown(key, shift);
}

void KV_editors_grid::KeyPress(char& key) {
  // Tested before the typing rule, so a plus neither starts editing nor reaches the base grid.
  if (key == '+') {
    key = 0;
    return;
  }
  if (key == '\r') {  // Enter opened (or closed) the editor in KeyDown already
    key = 0;
    return;
  }
  // Backspace starts editing like a printable key. The cast keeps letters above 127 on the
  // printable side where char is signed.
  if (UseKeyPress && !edit_.editing() && (key == '\b' || static_cast<unsigned char>(key) >= 32)) {
    if (start_editing(Edit_Trigger::typed_key, key)) {
      key = 0;
      return;
    }
  }
  if (edit_.editing()) return;
  KV_std_grid::KeyPress(key);
}

void KV_editors_grid::DblClick() {
  if (DblClickActivateEditor && Col() >= FixedCols() && Row() >= FixedRows() && start_editing(Edit_Trigger::double_click))
    return;
  KV_std_grid::DblClick();
}

void KV_editors_grid::TopLeftChanged() {
  KV_std_grid::TopLeftChanged();
  place_editor();  // the editor follows its cell after scrolling
}

void KV_editors_grid::ColWidthsChanged() {
  KV_std_grid::ColWidthsChanged();
  place_editor();
}

void KV_editors_grid::RowHeightsChanged() {
  // A new height moves the rows below and resizes the cell, so an open editor is placed again.
  KV_std_grid::RowHeightsChanged();
  place_editor();
}

// Keeps the base grid from showing its built-in editor unless start_editing has chosen it for the
// cell.
bool KV_editors_grid::CanEditShow() {
  return edit_.editing() && edit_.kind() == Editor_Kind::default_editor && KV_std_grid::CanEditShow();
}

void KV_editors_grid::SetEditText(int col, int row, const std::string& value) {
  if (UseCells) KV_std_grid::SetEditText(col, row, value);
}
