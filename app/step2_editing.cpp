/*
 * Turns mouse presses and editor exits in the step-2 grid into recorded changes of the view table.
 * An editor closes, its handler compares what it holds with the cell, and the page's
 * write_cell_text marks the page modified, pushes an undo action and sets the text. Mouse moves
 * set hit flags on the block of picked cells; a later press reads those flags to choose between a
 * drag, an extension and a new pick, and the release carries out the move. Row pointers kept
 * between events are valid only until the grid is refilled, so they are looked up in the view
 * again before use.
 */
#include "app/step2_editing.h"

#include <algorithm>
#include <cctype>

#include "app/step2_form.h"
#include "app/undo_actions.h"
#include "cmpt/kv_combo.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_tree_grid.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/row_type.h"
#include "recognition/view_table.h"

using namespace vcl;

namespace {

constexpr int FIRST_ROW = 2;          // grid row of the first view row
constexpr int EDGE = 3;               // pixels from a picked cell's edge that start a drag
constexpr int HANDLE = 6;             // the drag handle's side
constexpr int BAR = 3;                // the frame's thickness
constexpr int CHECK_BOX_RIGHT = 17;   // the column check box of a letter cell ends here
constexpr int LETTER_RIGHT_MARGIN = 4;
constexpr int COMBO_WIDTH = 250;      // the narrowest open list of both combos
constexpr int TYP_ARROW_WIDTH = 16;   // the row-kind cell's drop-down arrow, at its right edge

// Right and bottom edges count as inside, although FillRect leaves them out: a handle painted over
// x 93 to 98 from Rect(93, ..., 99, ...) also answers at 99.
bool inside(const TRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

}  // namespace

// ---- writing cells (the page's one road) ------------------------------------------------

namespace {

// The row is one of the view's, the position one of its cells, and the cell has a
// fragment to hold the text or can be given one: the write lands.
bool writable(const View_Table* view, const View_Row& row, int position) {
  // The range check comes before map_column, which therefore gets only positions below col_count.
  // The owner test keeps out rows of another table.
  if (!view || row.owner() != view || position < 0 || position >= view->col_count()) return false;
  const int d = view->map_column(position);
  if (d < 0 || d >= row.cell_count()) return false;
  const View_Cell* cell = row.cell(d);
  // A cell without fragments passes only if the row has entries in rows, from which a fragment can
  // be made.
  return (cell && cell->fragment_count() > 0) || !row.rows.empty();
}

}  // namespace

bool TFormStep2::write_cell_text(View_Row& row, int position, std::string_view text, Cell_Write kind) {
  // An equal text ends here, before mark_modified, so leaving an unchanged cell adds no undo step
  // and does not make the page modified.
  if (!writable(view_, row, position) || row.get_text(position) == text) return false;
  mark_modified();
  std::string t(text);
  // The undo action is built while the row still holds its old text; set_text must stay after it.
  if (kind == Cell_Write::replace)
    push_undo(std::make_unique<UndoReplace>(*this, row, position, t));
  else
    push_undo(std::make_unique<UndoText>(*this, row, position, t));
  row.set_text(position, t);
  repaint_grid();
  return true;
}

// Part of a larger step: the change is added to group, and nothing is pushed or repainted here.
// The caller must hand the group to push_group once its writes are done, or the changes stay out
// of the history.
bool TFormStep2::write_cell_text(UndoMultiText& group, View_Row& row, int position, std::string_view text) {
  if (!writable(view_, row, position) || row.get_text(position) == text) return false;
  mark_modified();
  group.add_part(row, position, std::string(text));
  row.set_text(position, text);
  return true;
}

bool TFormStep2::push_group(std::unique_ptr<UndoMultiText> group) {
  // A group in which no write landed is dropped, so the history gets no step that would undo
  // nothing.
  if (!group || group->part_count() == 0) return false;
  push_undo(std::move(group));
  repaint_grid();
  return true;
}

// ---- CellMove -----------------------------------------------------------------------------

void CellMove::invalidate_rows(int col) {
  // Column -1 stands for no column, so callers may pass source_column or target_column unchecked.
  if (col < 0) return;
  for (const SelectRow& r : rows_) grid_.InvalidateCell(col, r.row);
}

// The old cells are invalidated before rows_ is emptied, because invalidate_rows walks that list;
// the other order would leave old frames on the screen. anchor_row is not touched: callers that
// want a new anchor set it themselves.
void CellMove::start(int col, int row, const TRect& rect) {
  invalidate_rows(source_column);
  invalidate_rows(target_column);
  rows_.clear();
  source_column = col;
  target_column = -1;
  column_rect = rect;
  add_row(row);
  update_borders();
}

void CellMove::select_column(int col) {
  // Row -1 is ignored by add_row, so the block starts empty in this column. Header row 1 supplies
  // the left and right edges for hit_test.
  start(col, -1, grid_.CellRect(col, 1));
  for (int r = FIRST_ROW; r < grid_.RowCount(); ++r) add_row(r);
  update_borders();
}

// Columns are reset last, since both invalidate_rows calls still need them and the rows.
void CellMove::clear() {
  on_handle = selecting = on_edge = dragging = busy = false;
  invalidate_rows(source_column);
  invalidate_rows(target_column);
  rows_.clear();
  source_column = target_column = -1;
  anchor_row = -1;
}

void CellMove::set_target(int col) {
  if (col == target_column) return;
  // Called with the old and then the new target, so the grey frames vanish from one column and
  // appear in the other. Passing -1 only removes them.
  invalidate_rows(target_column);
  target_column = col;
  invalidate_rows(target_column);
}

// The insertion point from lower_bound keeps rows_ ascending and free of duplicates, which
// contains, cell_state and update_borders depend on. Borders are stale until update_borders runs,
// so callers finish a series of additions with it.
void CellMove::add_row(int row) {
  if (row < FIRST_ROW) return;
  auto at = std::lower_bound(rows_.begin(), rows_.end(), row, [](const SelectRow& s, int r) { return s.row < r; });
  if (at != rows_.end() && at->row == row) return;
  SelectRow s;
  s.row = row;
  // Forces a first repaint in update_borders, even if the computed borders equal the defaults of
  // zero.
  s.changed = 1;
  rows_.insert(at, s);
}

void CellMove::remove_row(int row) {
  auto at = std::find_if(rows_.begin(), rows_.end(), [row](const SelectRow& s) { return s.row == row; });
  if (at == rows_.end()) return;
  rows_.erase(at);
  // The row has left rows_, so update_borders can no longer reach it; its frame must be wiped
  // here.
  if (source_column >= 0) grid_.InvalidateCell(source_column, row);
}

bool CellMove::contains(int row) const {
  return std::binary_search(rows_.begin(), rows_.end(), SelectRow{row},
                            [](const SelectRow& a, const SelectRow& b) { return a.row < b.row; });
}

// Works out the borders from neighbours in the sorted list. With rows 4, 5 and 7 picked, 4 gets a
// top, 5 a bottom, and 7 both as well as last, which puts the handle there. Cells are repainted
// only where a flag differs or the row is new.
void CellMove::update_borders() {
  for (size_t i = 0; i < rows_.size(); ++i) {
    SelectRow& s = rows_[i];
    const std::uint8_t last = i + 1 == rows_.size();
    const std::uint8_t top = i == 0 || rows_[i - 1].row < s.row - 1;
    const std::uint8_t bottom = i + 1 == rows_.size() || rows_[i + 1].row > s.row + 1;
    if (last != s.last || top != s.top_border || bottom != s.bottom_border) s.changed = 1;
    s.last = last;
    s.top_border = top;
    s.bottom_border = bottom;
    if (!s.changed) continue;
    s.changed = 0;
    if (source_column >= 0) grid_.InvalidateCell(source_column, s.row);
    // The target column mirrors the same borders during a drag, so its cell has to follow.
    if (target_column >= 0 && dragging) grid_.InvalidateCell(target_column, s.row);
  }
}

bool CellMove::hit_test(int x, int y) {
  on_edge = false;
  // The handle is tested before the edges because it lies partly within the right edge's band; at
  // that corner, extending the block wins over dragging it.
  on_handle = !rows_.empty() && inside(handle_rect, x, y);
  if (on_handle) return true;
  if (rows_.empty() || x < column_rect.left || x > column_rect.right) return false;
  // With edges at 100 and 200, x from 104 to 196 is the cell's inside and no hit; 100 to 103 and
  // 197 to 200 go on to the row test.
  if (x > column_rect.left + EDGE && x < column_rect.right - EDGE) return false;
  for (const SelectRow& s : rows_) {
    const TRect r = grid_.CellRect(source_column, s.row);
    // A row whose rectangle has no height is passed over, so it cannot be hit.
    if (r.bottom > r.top && y >= r.top && y <= r.bottom) {
      on_edge = true;
      return true;
    }
  }
  return false;
}

bool CellMove::cell_state(int col, int row, Frame& frame) const {
  // The test for col < 0 matters because source_column is -1 when nothing is picked, and would
  // otherwise match.
  if (busy || col < 0 || !(col == source_column || (dragging && col == target_column))) return false;
  auto at = std::lower_bound(rows_.begin(), rows_.end(), row, [](const SelectRow& s, int r) { return s.row < r; });
  if (at == rows_.end() || at->row != row) return false;
  frame.last = at->last;
  frame.top = at->top_border;
  frame.bottom = at->bottom_border;
  frame.target = dragging && col == target_column;
  return true;
}

void CellMove::invalidate_column(int col) { invalidate_rows(col); }

void CellMove::draw(TCanvas& canvas, int col, int row, const TRect& cell) {
  Frame f;
  if (!cell_state(col, row, f)) return;
  // Cells of neighbouring picked rows meet: their frame runs across the grid line.
  TRect r = cell;
  // Without a border on this side the rectangle grows by one pixel, so the side bars of adjoining
  // picked rows join up.
  if (!f.top) r.top -= 1;
  if (!f.bottom) r.bottom += 1;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = f.target ? drag_color : frame_color;
  const bool handle = f.last && !f.target && col == source_column;
  // Leaves room for the handle. For a cell ending at right 100 and bottom 40, the handle fills 93
  // to 99 by 33 to 39, while the right bar stops at y 32 and the bottom bar at x 92: one pixel of
  // gap.
  const int short_by = handle ? HANDLE + 2 : 0;
  if (f.top) canvas.FillRect(Rect(r.left, r.top, r.right, r.top + BAR));
  canvas.FillRect(Rect(r.left, r.top, r.left + BAR, r.bottom));
  canvas.FillRect(Rect(r.right - BAR, r.top, r.right, r.bottom - short_by));
  if (f.bottom) canvas.FillRect(Rect(r.left, r.bottom - BAR, r.right - short_by, r.bottom));
  if (!handle) return;
  // Kept for hit_test, which therefore knows the handle only where it was last painted.
  handle_rect = Rect(r.right - 1 - HANDLE, r.bottom - 1 - HANDLE, r.right - 1, r.bottom - 1);
  canvas.FillRect(handle_rect);
}

// ---- Step2_Editing ----------------------------------------------------------------------

Step2_Editing::Step2_Editing(TFormStep2& page) : cell_move(*page.Grid), page_(page), grid_(*page.Grid) {
  make_editors();
}

Step2_Editing::~Step2_Editing() {
  // The controls outlive this object inside the page: the grid lets go of the editors
  // and no event of theirs reaches here any more.
  for (int c = 0; c < grid_.ColCount(); ++c) grid_.set_editor(c, nullptr);
  grid_.OnSelectNextCell = nullptr;
  for (KV_combo* c : {combo_typ, combo}) {
    c->OnEnter = c->OnExit = c->OnCloseUp = nullptr;
    c->OnKeyPress = nullptr;
  }
  for (KV_multi_edit* e : {EditText, edit_text_fast}) {
    e->OnExit = nullptr;
    e->OnChange = nullptr;
  }
}

void Step2_Editing::make_editors() {
  combo_typ = new KV_combo(&page_);
  combo_typ->Name = "combo_typ";
  combo_typ->SetStyle(TComboBoxStyle::csDropDownList);
  combo_typ->SetParent(&grid_);
  combo_typ->Hide();
  // Entries are added in kind order, so ItemIndex is the kind itself; combo_typ_exit passes it
  // straight to row_type_code.
  for (int k = 0; k < ROW_TYPE_COUNT; ++k) combo_typ->Items()->Add(row_type_caption(k));
  combo_typ->OnEnter = [this](TObject*) { combo_typ_enter(); };
  combo_typ->OnExit = [this](TObject*) { combo_typ_exit(); };
  combo_typ->OnKeyPress = [this](TObject*, char& key) { combo_typ_key_press(key); };
  combo_typ->OnCloseUp = [this](TObject*) { combo_close_up(); };

  combo = new KV_combo(&page_);
  combo->Name = "combo";
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  combo->SetParent(grid_.Parent() ? grid_.Parent() : &grid_);
  combo->Hide();
  // This entry takes index 0 and means no type, so type t stands at index t + 1. combo_enter adds
  // the one and combo_exit takes it off again.
  combo->Items()->Add("---");
  for (int t = 0; t < COL_TYPE_COUNT; ++t) combo->Items()->Add(col_type_caption(t));
  combo->OnEnter = [this](TObject*) { combo_enter(); };
  combo->OnExit = [this](TObject*) { combo_exit(); };
  combo->OnCloseUp = [this](TObject*) { combo_close_up(); };
  bind_accessibility();

  EditText = new KV_multi_edit(&page_);
  EditText->Name = "EditText";
  EditText->WantReturns = false;  // one line: Enter leaves it
  EditText->SetParent(&grid_);
  EditText->Hide();
  EditText->OnExit = [this](TObject*, bool&) { EditTextExit(*EditText); };
  EditText->OnChange = [this](TObject*) { editor_text_changed(); };

  edit_text_fast = new KV_multi_edit(&page_);
  edit_text_fast->Name = "edit_text_fast";
  edit_text_fast->SetParent(&grid_);
  edit_text_fast->Hide();
  edit_text_fast->OnExit = [this](TObject*, bool&) { EditTextExit(*edit_text_fast); };
  edit_text_fast->OnChange = [this](TObject*) { editor_text_changed(); };

  grid_.OnSelectNextCell = [this](TObject*, int oc, int orow, int& nc, int& nr, std::uint16_t key) {
    GridSelectNextCell(oc, orow, nc, nr, key);
  };
}

int Step2_Editing::typ_column() const { return page_.typ_column(); }

bool Step2_Editing::is_combo_cell(int col, int row) const {
  if (row == 1) return col >= STEP2_FIRST_DATA_COLUMN;
  return row >= FIRST_ROW && col >= STEP2_FIRST_DATA_COLUMN && col == typ_column();
}

// ---- in-cell editors --------------------------------------------------------------------

void Step2_Editing::GridSelectCell(int col, int row, bool& can_select) {
  // Over the block's handle or edge, or while selecting, a press belongs to the block, so the
  // cursor must not move.
  if (cell_move.on_handle || cell_move.selecting || cell_move.on_edge) {
    can_select = false;
    return;
  }
  if (row < FIRST_ROW || col < STEP2_FIRST_DATA_COLUMN) return;
  if (!page_.row_at(row)) {
    grid_.set_editor(col, nullptr);  // "Brak wyników" is no cell
    return;
  }
  if (is_combo_cell(col, row)) {
    grid_.set_editor(col, combo_typ);
    return;
  }
  // The editor is chosen anew at selection, so a switch of fast-edit mode takes effect with the
  // next cell.
  grid_.set_editor(col, page_.fast_edit_ ? edit_text_fast : EditText);
  if (!page_.fast_edit_) return;
  // The cursor is not there yet (and may be only asked about): the editor opens once it is.
  fast_target_ = {col, row};
  PostMessage(&page_, WM_OPEN_FAST_EDITOR);
}

void Step2_Editing::open_fast_editor_on_current() {
  const Grid_Cell target = fast_target_;
  // Cleared before the checks, so one target serves at most one message. After two quick moves the
  // later target has replaced the earlier, and only the cell where the cursor really stands can
  // match.
  fast_target_ = {-1, -1};
  if (!page_.fast_edit_ || !grid_.Focused() || target != Grid_Cell{grid_.Col(), grid_.Row()}) return;
  show_fast_editor(target.col, target.row);
}

void Step2_Editing::GridSelectNextCell(int old_col, int old_row, int& new_col, int& new_row, std::uint16_t exit_key) {
  // Enter goes on down the column; Tab and the others where the grid chose.
  if (exit_key == VK_RETURN && old_row >= FIRST_ROW) {
    new_col = old_col;
    // On the last row Enter stays put: with 10 rows, row 8 leads to 9, and 9 stays 9.
    new_row = old_row + 1 < grid_.RowCount() ? old_row + 1 : old_row;
  }
  // The picked cell goes along with the cursor: one row is current, the one a command
  // acts on.
  if (!cell_move.empty() && !cell_move.selecting && !cell_move.dragging && new_row >= FIRST_ROW &&
      new_col >= STEP2_FIRST_DATA_COLUMN && (new_col != old_col || new_row != old_row))
    cell_move.start(new_col, new_row, grid_.CellRect(new_col, new_row));
}

void Step2_Editing::edit_started(View_Row* row, int col) {
  edit_row_ = row;
  edit_col_ = col;
  // -1 marks that nothing has been chosen yet; combo_typ_exit writes only for an index of 0 or
  // more, and combo_typ_enter sets the real one.
  if (col == typ_column()) combo_typ->SetItemIndex(-1);
}

// text receives the editor's text unaltered; the replaced blanks serve the comparison only. A cell
// holding "12\xA0kg" and an editor showing "12 kg" count as equal, so the result is false.
bool Step2_Editing::pending_text(const KV_multi_edit& editor, View_Row* row, int col, std::string& text) const {
  if (!row || col < STEP2_FIRST_DATA_COLUMN) return false;
  const View_Table* view = page_.view_;
  // The row may have gone with a refill while the editor was open.
  if (!view || view->row_index(row) >= view->row_count()) return false;
  // The editor shows the blank between a cell's fragments as a space: a text that
  // differs from the cell only there is no change, and records nothing.
  auto plain = [](std::string t) {
    std::replace(t.begin(), t.end(), '\xA0', ' ');
    return t;
  };
  text = editor.get_text();
  return plain(text) != plain(row->get_text(col - STEP2_FIRST_DATA_COLUMN));
}

void Step2_Editing::EditTextExit(KV_multi_edit& editor) {
  std::string text;
  if (pending_text(editor, edit_row_, edit_col_, text))
    page_.write_cell_text(*edit_row_, edit_col_ - STEP2_FIRST_DATA_COLUMN, text);
  // Run after the write, so the page hears of the closed editor once the cell already has its new
  // text.
  editor_text_changed();  // no text open any more
}

bool Step2_Editing::open_edit_changes() const {
  // The cell being edited is the current one (the cursor moves only once the editor is
  // left); asked as the editor opens too, before the cell has been painted as edited.
  if (!grid_.is_editing()) return false;
  std::string text;
  // Both editors are tried, but only the one now assigned to the current column counts, so text
  // left in the other cannot be reported.
  for (const KV_multi_edit* editor : {EditText, edit_text_fast})
    if (grid_.get_editor(grid_.Col()) == editor && pending_text(*editor, page_.row_at(grid_.Row()), grid_.Col(), text))
      return true;
  return false;
}

void Step2_Editing::editor_text_changed() {
  // The ribbon's rules count the open change: refreshed when it comes or goes.
  const bool changes = open_edit_changes();
  // Only a switch between changed and unchanged is passed on: typing five letters into a cell
  // reports once, and restoring its old text reports once more.
  if (changes == reported_open_change_) return;
  reported_open_change_ = changes;
  page_.open_edit_changed();
}

void Step2_Editing::combo_typ_enter() {
  const View_Row* row = edit_row_ ? edit_row_ : page_.row_at(grid_.Row());
  combo_typ->SetItemIndex(row ? row_type_index_of(page_.kind_code(*row)) : 0);
  if (combo_typ->Width() < COMBO_WIDTH) combo_typ->SetDropDownWidth(COMBO_WIDTH);
  combo_typ->SetDroppedDown(true);
}

void Step2_Editing::combo_typ_key_press(char& key) {
  // The codes are capitals: "r" chooses "R - Rozdział".
  key = char(std::toupper(static_cast<unsigned char>(key)));
}

void Step2_Editing::combo_typ_exit() {
  const int kind = combo_typ->ItemIndex();
  View_Row* row = edit_row_;
  const int col = edit_col_;
  View_Table* view = page_.view_;
  // The row pointer is looked up in the view before it is dereferenced, as a refill may have
  // removed the row. Choosing the code the cell already shows records nothing, because
  // write_cell_text refuses equal text.
  if (kind >= 0 && row && col >= STEP2_FIRST_DATA_COLUMN && view && view->row_index(row) < view->row_count())
    page_.write_cell_text(*row, col - STEP2_FIRST_DATA_COLUMN, row_type_code(kind));
  // The grid's editing ends with the choice (a combo reports no exit to the grid).
  grid_.editor_exit(0, TShiftState());
  grid_.Invalidate();
}

void Step2_Editing::combo_enter() {
  const int type = combo_col_ >= 0 ? page_.column_type(combo_col_) : -1;
  // With no column the type is -1, which selects entry 0, "---".
  combo->SetItemIndex(type + 1);
  if (combo->Width() < COMBO_WIDTH) {
    const int grid_right = grid_.Left() + grid_.Width();
    int left = combo->Left();
    // A list that would stick out is shifted left to end at the grid's right edge: at left 500
    // with the edge at 600, 500 + 250 is too far, so it moves to 350. It never goes below 0.
    if (left + COMBO_WIDTH > grid_right) left = std::max(0, grid_right - COMBO_WIDTH);
    combo->SetBounds(left, combo->Top(), COMBO_WIDTH, combo->Height());
  }
  combo->SetDroppedDown(true);
}

void Step2_Editing::combo_exit() {
  const int col = combo_col_;
  const int entry = combo->ItemIndex();
  // Cleared before Hide: should hiding raise the exit again, the handler would find column -1 and
  // choose_column_type would turn it down.
  combo_col_ = -1;
  combo->Hide();
  if (entry >= 0) choose_column_type(col, entry - 1);
}

void Step2_Editing::choose_column_type(int col, int type) {
  if (col < STEP2_FIRST_DATA_COLUMN || col >= page_.columns_.count()) return;
  // Built before set_column_type, while the column still has its former type.
  page_.push_undo(std::make_unique<Pdf_Undo_Set_Col_Type>(page_, col, type));
  page_.set_column_type(col, type);
  page_.columns_changed();
}

// Giving the focus to the grid takes it from the combo, whose OnExit then applies the choice. The
// loop checks the grid and its parents first, since a control that is hidden or disabled, itself
// or through a parent, cannot take the focus.
void Step2_Editing::combo_close_up() {
  for (TControl* c = &grid_; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return;
  if (grid_.CanFocus()) grid_.SetFocus();
}

void Step2_Editing::close_cell_editor() {
  if (grid_.get_editor(grid_.Col())) grid_.CheckFinishEditing();
}

void Step2_Editing::fast_edit_changed() {
  close_cell_editor();
  cell_move.clear();
}

// Forgetting edit_row_ makes pending_text and combo_typ_exit write nothing for an editor still
// open, instead of using a pointer to a row that is gone.
void Step2_Editing::grid_refilled() {
  cell_move.clear();
  edit_row_ = nullptr;
  edit_col_ = -1;
}

void Step2_Editing::show_fast_editor(int col, int row) {
  // The cursor must already stand on the cell; a press on another cell before the cursor has moved
  // there opens nothing here.
  if (grid_.Col() != col || grid_.Row() != row || !page_.row_at(row)) return;
  if (grid_.get_editor(col) == edit_text_fast && !grid_.is_editing()) grid_.start_editing(Edit_Trigger::enter_key);
}

// ---- the header ----------------------------------------------------------------------------

void Step2_Editing::grid_click_head(int col, int row) {
  if (col < STEP2_FIRST_DATA_COLUMN || col >= grid_.ColCount()) return;
  if (row == 0) {
    if (page_.hot_column_ == col) cell_move.select_column(col);  // on the letter, not its check box
    return;
  }
  if (row != 1) return;
  const TRect r = grid_.CellRect(col, row);
  // Uses the x of the press, not of the release: for a header from 100 to 200 the list opens for
  // presses at 104 to 196.
  if (down_x_ <= r.left + EDGE || down_x_ >= r.right - EDGE) return;  // sizing the column, not choosing
  open_column_type_list(col);
}

void Step2_Editing::open_column_type_list(int col) {
  if (col < STEP2_FIRST_DATA_COLUMN || col >= grid_.ColCount()) return;
  const TRect r = grid_.CellRect(col, 1);
  // An open cell editor is finished before the cursor changes column, so its text goes to the cell
  // it was typed in.
  page_.close_cell_editor();
  grid_.SetCol(col);
  // Must be set before SetFocus below, because combo_enter reads it to preselect the column's
  // present type.
  combo_col_ = col;
  // In the grid's parent, over the cell, as the grid places its combo editors.
  combo->SetBounds(r.left + grid_.Left() + (grid_.Width() - grid_.ClientWidth()) / 2,
                   r.top + grid_.Top() + (grid_.Height() - grid_.ClientHeight()) / 2, r.Width() + 1, r.Height() + 1);
  combo->Show();
  combo->BringToFront();
  combo->SetFocus();
}

// ---- the mouse -------------------------------------------------------------------------------

void Step2_Editing::grid_mouse_down(TMouseButton button, TShiftState shift, int x, int y) {
  // Noted before the button and row checks, since grid_click_head needs it for presses in the
  // header, which return early here.
  down_x_ = x;
  if (button != TMouseButton::mbLeft || (shift & ssDouble)) return;
  const TGridCoord cell = grid_.MouseCoord(x, y);
  if (cell.Y < FIRST_ROW || cell.X < STEP2_FIRST_DATA_COLUMN) return;
  if (page_.fast_edit_) {
    show_fast_editor(cell.X, cell.Y);
    // The click goes on into the editor, which puts its caret where the user clicked.
    if (edit_text_fast->Visible() && grid_.is_editing()) {
      const TRect r = grid_.CellRect(cell.X, cell.Y);
      edit_text_fast->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x - r.left + 1, y - r.top + 1));
    }
    return;
  }
  if (shift & ssShift) {
    if (cell_move.source_column < 0 || cell_move.anchor_row < FIRST_ROW) {
      // Nothing picked yet to extend: the click picks its cell.
      cell_move.anchor_row = cell.Y;
      cell_move.start(cell.X, cell.Y, grid_.CellRect(cell.X, cell.Y));
      return;
    }
    // Shift only adds: with the anchor at 5, a click on 8 picks 5 to 8, and a further one on 6
    // removes nothing. The rows join the existing source column, whichever column was clicked.
    for (int r = std::min(cell_move.anchor_row, cell.Y); r <= std::max(cell_move.anchor_row, cell.Y); ++r)
      cell_move.add_row(r);
    cell_move.update_borders();
    return;
  }
  if (shift & ssCtrl) {
    if (cell_move.source_column < 0) {
      cell_move.anchor_row = cell.Y;
      cell_move.start(cell.X, cell.Y, grid_.CellRect(cell.X, cell.Y));
      return;
    }
    // Ctrl toggles one row in the source column and leaves the anchor where it was.
    if (cell_move.contains(cell.Y)) cell_move.remove_row(cell.Y);
    else cell_move.add_row(cell.Y);
    cell_move.update_borders();
    return;
  }
  // on_edge comes from the last mouse move's hit_test. The block is kept and the drag starts;
  // grid_mouse_up ends it.
  if (cell_move.on_edge) {
    cell_move.dragging = true;
    cell_move.set_target(cell.X);
    return;
  }
  if (cell.X == typ_column()) {
    // The small arrow at the cell's top-right corner opens the kind list, as F2 does.
    const TRect r = grid_.CellRect(cell.X, cell.Y);
    if (x >= r.right - TYP_ARROW_WIDTH && grid_.Col() == cell.X && grid_.Row() == cell.Y && !grid_.is_editing())
      grid_.start_editing(Edit_Trigger::f2_key);
    return;
  }
  if (!cell_move.on_handle) {
    cell_move.anchor_row = cell.Y;
    cell_move.start(cell.X, cell.Y, grid_.CellRect(cell.X, cell.Y));
  }
  cell_move.selecting = true;
  // A drag from the handle goes on from the block's last row, where the handle sits, and keeps
  // block and anchor; otherwise it starts at the pressed cell.
  mouse_row_ = cell_move.on_handle && !cell_move.empty() ? cell_move.rows().back().row : cell.Y;
}

void Step2_Editing::set_cursor(TCursor cursor) {
  if (grid_.Cursor() != cursor) grid_.SetCursor(cursor);
}

void Step2_Editing::grid_mouse_move(TShiftState shift, int x, int y) {
  const TGridCoord cell = grid_.MouseCoord(x, y);
  // The letter under the mouse, outside its check box and its sizing edge.
  int hot = -1;
  if (cell.Y == 0 && cell.X >= 1 && cell.X != typ_column()) {
    const TRect r = grid_.CellRect(cell.X, 0);
    // For a letter cell from 100 to 160 the hot zone is x 117 to 155.
    if (x - r.left >= CHECK_BOX_RIGHT && r.right - x > LETTER_RIGHT_MARGIN) hot = cell.X;
  }
  if (hot != page_.hot_column_) {
    if (page_.hot_column_ >= 0) grid_.InvalidateCell(page_.hot_column_, 0);
    page_.hot_column_ = hot;
    if (hot >= 0) grid_.InvalidateCell(hot, 0);
  }

  // Over the block's edge or handle, or with Shift or Ctrl, a press picks or drags
  // cells: the column's editor stays out of the way meanwhile.
  const bool picking = cell_move.hit_test(x, y) || (shift & (ssShift | ssCtrl));
  if (picking && !grid_.is_editing()) {
    // Only one editor is held at a time. Its column is kept with it, so it returns to the right
    // place even when the mouse has moved to another column meanwhile.
    if (taken_editor_ == nullptr && cell.X >= 0 && grid_.get_editor(cell.X)) {
      editor_taken_col_ = cell.X;
      taken_editor_ = grid_.get_editor(cell.X);
      grid_.set_editor(cell.X, nullptr);
    }
  } else if (taken_editor_ && !picking) {
    grid_.set_editor(editor_taken_col_, taken_editor_);
    taken_editor_ = nullptr;
    editor_taken_col_ = -1;
  }
  set_cursor(cell_move.on_handle ? TCursor::crSizeNS : cell_move.on_edge ? TCursor::crSizeWE : TCursor::crDefault);

  if (cell_move.selecting) {
    int row = cell.Y;
    if (y < 0 || y >= grid_.ClientHeight() || x < 0 || x >= grid_.ClientWidth() || row < 0) {
      // Outside the client area the vertical half decides: with a height of 400, y 450 extends to
      // the last row, while leaving sideways at y 100 extends to the first data row.
      row = y >= grid_.ClientHeight() / 2 ? grid_.RowCount() - 1 : FIRST_ROW;
    } else if (row < FIRST_ROW) {
      // Over the header rows the grid scrolls up one row per mouse move, and the top visible row
      // becomes the block's end.
      if (grid_.TopRow() > FIRST_ROW) grid_.SetTopRow(grid_.TopRow() - 1);
      row = grid_.TopRow();
    } else if (row + 1 < grid_.RowCount() && row + 1 >= grid_.TopRow() + grid_.VisibleRowCount()) {
      grid_.SetTopRow(grid_.TopRow() + 1);
    }
    extend_selection(row);
  }
  if (cell_move.dragging) {
    // One shown column per move: hidden ones in between would scroll nothing into view.
    if (cell.X == 0 && cell.Y >= 0) {
      if (const int left = shown_column(grid_.LeftCol() - 1, -1); left >= 1) grid_.SetLeftCol(left);
    } else if (cell.X >= 0 && cell.X + 1 < grid_.ColCount() &&
               cell.X + 1 >= grid_.LeftCol() + grid_.VisibleColCount()) {
      if (const int left = shown_column(grid_.LeftCol() + 1, 1); left >= 1) grid_.SetLeftCol(left);
    }
    if (cell.X >= STEP2_FIRST_DATA_COLUMN) cell_move.set_target(cell.X);
  }
}

int Step2_Editing::shown_column(int col, int step) const {
  // A negative width marks a hidden column. step must be 1 or -1 to visit the columns one by one;
  // leaving the range ends the search with -1.
  for (; col >= 1 && col < grid_.ColCount(); col += step)
    if (grid_.ColWidths(col) >= 0) return col;
  return -1;
}

void Step2_Editing::extend_selection(int row) {
  if (row < FIRST_ROW || row == mouse_row_ || cell_move.anchor_row < FIRST_ROW) return;
  const int previous = mouse_row_ < FIRST_ROW ? cell_move.anchor_row : mouse_row_;
  const int lo = std::min(cell_move.anchor_row, row), hi = std::max(cell_move.anchor_row, row);
  // Covers the rows between the last and the new position, so a fast mouse skips none. With anchor
  // 5 and a jump from 9 to 3, rows 3 to 5 are added and 6 to 9 removed.
  for (int r = std::min(previous, row); r <= std::max(previous, row); ++r) {
    if (r >= lo && r <= hi) cell_move.add_row(r);
    else cell_move.remove_row(r);
  }
  mouse_row_ = row;
  cell_move.update_borders();
}

void Step2_Editing::grid_mouse_up(TMouseButton, TShiftState, int, int) {
  cell_move.selecting = false;
  mouse_row_ = -1;
  if (!cell_move.dragging) return;
  // Cleared before the move, so that repainted cells are no longer framed as a drag target.
  cell_move.dragging = false;
  if (cell_move.target_column >= STEP2_FIRST_DATA_COLUMN && cell_move.target_column != cell_move.source_column) {
    move_block_to_target();
  } else {
    cell_move.invalidate_column(cell_move.source_column);
  }
  cell_move.set_target(-1);
}

void Step2_Editing::move_block_to_target() {
  const int source = cell_move.source_column, target = cell_move.target_column;
  const int sp = source - STEP2_FIRST_DATA_COLUMN, tp = target - STEP2_FIRST_DATA_COLUMN;
  auto action = std::make_unique<Pdf_Undo_Move_Cells>(page_);
  cell_move.busy = true;
  // A copy, so the loop does not depend on the block's own list while cells are being written.
  const std::vector<SelectRow> rows = cell_move.rows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    View_Row* row = page_.row_at(it->row);
    if (!row) continue;
    // The blank goes in also before an empty target: the texts stay apart if moved back.
    const std::string text = row->get_text(tp) + " " + row->get_text(sp);
    page_.write_cell_text(*action, *row, tp, text);
    page_.write_cell_text(*action, *row, sp, "");
  }
  cell_move.invalidate_column(source);
  // The block follows its text: the same rows stay picked, now in the target column. start is not
  // used, as it would empty the list. column_rect must follow too, or hit_test would look for the
  // edges in the old column.
  cell_move.source_column = target;
  cell_move.column_rect = grid_.CellRect(target, rows.empty() ? FIRST_ROW : rows.front().row);
  // Frames are allowed again before push_group repaints, so that repaint already shows them at the
  // new place.
  cell_move.busy = false;
  page_.push_group(std::move(action));
}

void Step2_Editing::grid_mouse_leave() {
  if (page_.hot_column_ < 0) return;
  grid_.InvalidateCell(page_.hot_column_, 0);
  page_.hot_column_ = -1;
}

void Step2_Editing::cell_finish(TCanvas& canvas, int col, int row, const TRect& rect) {
  // Header cells get no frame, as rows_ holds data rows only.
  if (row >= FIRST_ROW) cell_move.draw(canvas, col, row, rect);
}
