/*
 * Fills and redraws the rows of a grid bound to application objects, and of a grid that lists a
 * tree of nodes. A change of data, order or expansion ends in force_redraw, where the virtual
 * count_grid_rows gives the number of rows and, for the tree, refills the list of row items; a
 * cell request then finds its item by row and hands it to the application's handler. The tree grid
 * keeps expansion and marks in the nodes themselves, so its rows can be rebuilt from them. The
 * grids share one hint window for cut text and one pair of variables that carries a running sort
 * to its comparison.
 */
#include "cmpt/kv_tree_grid.h"

#include <algorithm>
#include <array>

#include "cmpt/kv_hint_window.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/smp_tree.h"
#include "kv/kvtxlib/ui/kv_font_objects.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/win/codepage.h"

using namespace vcl;

// --- the library's own scheme ---------------------------------------------------------
TEXT_ELEM* KV_common_grid::DefElems() {
  // Built on the first call and kept for the life of the program, so the returned pointer stays
  // valid and every caller gets the same table: a colour changed through it changes for all who
  // use it.
  static std::array<TEXT_ELEM, kv_text_elem_count> elems = [] {
    std::array<TEXT_ELEM, kv_text_elem_count> e{{
        {"Markowany tekst", 0, 0, clHighlightText, clHighlight},
        {"Nagłówek tabeli"_cp, 0, 2, clBtnText, clBtnFace},
        {"Nakład zablokowany"_cp, 0, 7, clWindowText, clWhite},
        {"Pole aktywne", 0, 0, clBlack, clHighlight},
        {"Pole wyróżnione"_cp, 0, 0, clBlack, RGB(192, 192, 192)},
        {"Nazwa elementu", 0, 6, clRed, clWhite},
        {"Opis opcji", 0, 0, clBlack, clWhite},
        {"Pole edytowane", 0, 0, clBlack, RGB(255, 255, 128)},
        {"Pole niedostępne"_cp, 0, 0, clBlack, RGB(233, 241, 250)},
        {"Pole podstawowe", 0, 0, clBlack, clWhite},
        {"Tekst stały"_cp, 0, 0, clBlack, clWhite},
        {"Teksty przeglądane"_cp, 0, 3, clBlack, clWhite},
        {"Zakładka aktywna"_cp, 0, 1, clRed, clBtnFace},
        {"Zakładka nieaktywna"_cp, 0, 1, clBlack, clBtnFace},
        {"Nazwa grupy", 0, 5, clBlue, clWhite},
        {"Nazwa rozdziału"_cp, 0, 4, RGB(0, 128, 0), clWhite},
        {"Błędny wpis"_cp, 0, 0, clRed, clWhite},
        {"Notatka", 0, 8, clBlack, clWhite},
        {"Nazwa kosztorysu", 0, 9, RGB(255, 0, 255), clWhite},
    }};
    return e;
  }();
  return elems.data();
}

KV_FONT* KV_common_grid::DefFonts() {
  static std::array<KV_FONT, kv_screen_font_count> fonts = [] {
    struct Font_Elem { const char* name; int size; Kv_Font_Pitch pitch; unsigned styles; };
    const Font_Elem list[kv_screen_font_count] = {
        {"Tahoma", 8, Kv_Font_Pitch::default_pitch, 0}, {"Tahoma", 8, Kv_Font_Pitch::default_pitch, 0},
        {"Tahoma", 8, Kv_Font_Pitch::default_pitch, 0}, {"Tahoma", 8, Kv_Font_Pitch::default_pitch, 0},
        {"Arial", 10, Kv_Font_Pitch::default_pitch, kv_font_bold}, {"Arial", 10, Kv_Font_Pitch::default_pitch, kv_font_bold},
        {"Arial", 10, Kv_Font_Pitch::default_pitch, kv_font_bold}, {"Tahoma", 8, Kv_Font_Pitch::default_pitch, kv_font_italic},
        {"Courier New", 9, Kv_Font_Pitch::fixed, 0}, {"Arial", 10, Kv_Font_Pitch::default_pitch, kv_font_bold},
    };
    std::array<KV_FONT, kv_screen_font_count> out{};
    // The metrics are measured here, once, with the real font on a scratch canvas. The canvas is
    // made anew in each round, so nothing set for one font carries over to the next.
    for (int i = 0; i < kv_screen_font_count; ++i) {
      out[size_t(i)].font = Kv_Font_Request{list[i].name, list[i].size, list[i].pitch, list[i].styles, 238};
      TCanvas measure;
      kv_font_object(out[size_t(i)].font, measure.Font);
      out[size_t(i)].metrics.text_height = measure.TextHeight("Wy");
      // The mean over the 52 letters, in whole pixels: a width of 312 gives 6, and 311 gives 5. At
      // least 1, so that a division by it cannot be one by zero.
      out[size_t(i)].metrics.average_char_width =
          std::max(1, measure.TextWidth("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52);
    }
    return out;
  }();
  return fonts.data();
}

// --- common grid ----------------------------------------------------------------------
namespace {

// Raised in the constructor and lowered in the destructor; it decides when the shared hint may be
// made and when it must go.
int common_grid_count = 0;                 // the common grids alive
std::unique_ptr<KV_HintWindow> cut_hint;   // theirs, made on first use

}  // namespace

KV_HintWindow* KV_common_grid::shared_hint() {
  // Only while a common grid lives: the last one frees it before the application ends.
  if (!cut_hint && common_grid_count > 0) cut_hint = std::make_unique<KV_HintWindow>(nullptr);
  return cut_hint.get();
}

KV_common_grid::KV_common_grid(TComponent* owner) : KV_column_grid(owner) {
  ++common_grid_count;
  // Both tables are set together even if just one is missing, so that the elements and the fonts
  // they refer to come from the same scheme.
  if (!font_table() || !text_elem_table()) set_tables(DefFonts(), DefElems());
  // The base class has an event of the same name, hidden by this class's own, hence the qualified
  // name. It is routed to the virtual on_cell_set_data, so a derived grid's override sees the
  // request before the application does.
  KV_std_grid::OnDrawCellSetData = [this](TObject*, int col, int row, TRect& rect, long& cell_state, long& cell_type,
                                          std::string& text, long& text_format, long& draw_flags, bool edited) {
    on_cell_set_data(col, row, rect, cell_state, cell_type, text, text_format, draw_flags, edited);
  };
}

KV_common_grid::~KV_common_grid() {
  // The last grid frees the hint. Any earlier one just takes its window down, since it may be
  // showing the text of a cell of the grid now going away.
  if (--common_grid_count == 0) cut_hint.reset();
  else if (cut_hint) cut_hint->ReleaseHandle();
}

// Gets the cell's text by the same steps as drawing does, measures it in the cell's font and shows
// the hint only if it does not fit. Each way out without a hint hides the one shown before, so no
// text of a cell the mouse has left remains.
void KV_common_grid::update_cut_text_hint(int x, int y) {
  const TGridCoord cell = MouseCoord(x, y);
  auto hide = [] {
    if (cut_hint) cut_hint->ReleaseHandle();
  };
  if (cell.X <= 0 || cell.Y < 0) return hide();
  const int col_id = get_col_id(cell.X);
  // A one-line list wants the hint for all its columns, except while a cell is edited; otherwise
  // the column's own Hint flag decides. The id is checked against the size of Columns before it is
  // used as an index there.
  const bool wanted = (OneLineList && !is_editing()) ||
                      (initialised() && col_id >= 0 && col_id < int(Columns.size()) && Columns[size_t(col_id)].Hint);
  if (!wanted || (!OnDrawCellSetData && !OnCellSetDataEx)) return hide();

  // The cell's values as it is drawn.
  TGridDrawState state;
  if (cell.X < FixedCols() || cell.Y < FixedRows()) state << gdFixed;
  else if (cell.X == Col() && cell.Y == Row() && Focused()) state << gdFocused;
  long cell_state = 0, cell_type = 0, text_format = 0, draw_flags = 0;
  std::string text;
  TRect rect = CellRect(cell.X, cell.Y);
  // Kept before the handlers and the tree's offset get the rectangle, since both may change it;
  // the test for cut text needs the true edge of the cell.
  const int cell_right = rect.right, cell_bottom = rect.bottom;
  set_default_cell_value(cell.X, cell.Y, state, cell_state, cell_type, text, text_format, draw_flags);
  on_cell_set_data(cell.X, cell.Y, rect, cell_state, cell_type, text, text_format, draw_flags, false);
  // Measuring must start where the text is drawn. Without the tree's indentation a cut text in a
  // tree cell would seem to fit.
  offset_hint_rect(col_id, rect, get_item(cell.Y));
  if (text.empty()) return hide();

  KV_HintWindow* hint = shared_hint();
  if (!hint) return;
  TEXT_ELEM te{};
  set_text_elem(te, cell_state, cell_type);
  TCanvas* canvas = hint->Canvas();
  select_cell_font(canvas, te, cell_state);
  hint->Font()->Assign(canvas->Font);
  TRect measured = rect;
  // With DT_CALCRECT nothing is drawn, and the right edge is moved to the end of the text. For a
  // text starting at 100 in a cell that ends at 180, a width of 70 ends at 170 and needs no hint;
  // a width of 80 ends at 180 and gets one.
  canvas->DrawText(text, measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  if (measured.right < cell_right) return hide();

  const TPoint top_left = ClientToScreen({measured.left - 1, measured.top - 1});
  const TPoint bottom_right = ClientToScreen({measured.right + 6, cell_bottom - 3});
  TRect screen_rect{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
  const int screen_width = Screen ? Screen->Width() : 0;
  // Without a Screen the width is 0 and the hint stays on one line.
  hint->multi_line = screen_width > 0 && screen_rect.Width() > screen_width;
  if (hint->multi_line) {
    // Across the whole screen, as many lines as the words need.
    TRect wrapped = Rect(1, screen_rect.top, screen_width - 1, screen_rect.top);
    // Here DT_CALCRECT keeps the width and moves the bottom down to the last wrapped line. The
    // larger of the two bottoms is taken below, so the hint is never lower than its one-line form.
    canvas->DrawText(text, wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    screen_rect = Rect(1, screen_rect.top, screen_width - 1, std::max(screen_rect.bottom, wrapped.bottom));
  }
  hint->ActivateHint(screen_rect, text);
}

void KV_common_grid::MouseMove(TShiftState shift, int x, int y) {
  update_cut_text_hint(x, y);
  KV_column_grid::MouseMove(shift, x, y);
}

void KV_common_grid::DoExit() {
  if (cut_hint) cut_hint->ReleaseHandle();
  KV_column_grid::DoExit();
}

// Null for a row outside the list, so callers may ask for row -1 of a point beyond the cells, or
// for the row after the last one. Null is also the item of fixed and additional rows in the tree
// grid.
void* KV_common_grid::get_item(int row) const {
  return row >= 0 && row < int(items_.size()) ? items_[size_t(row)] : nullptr;
}

// OnCellSetDataEx goes first, and when it is set OnDrawCellSetData is not called. Its data holds
// pointers to the caller's own variables, so what the handler writes through them takes effect at
// once, with nothing copied back.
void KV_common_grid::on_cell_set_data(int col, int row, TRect& rect, long& cell_state, long& cell_type,
                                      std::string& text, long& text_format, long& draw_flags, bool edited) {
  if (OnCellSetDataEx) {
    TGridCellData data;
    data.col_id = get_col_id(col);
    data.row = row;
    data.text = &text;
    data.rect = &rect;
    data.cell_state = &cell_state;
    data.cell_type = &cell_type;
    data.text_format = &text_format;
    data.draw_flags = &draw_flags;
    data.edited = edited;
    data.grid_item = get_item(row);
    OnCellSetDataEx(this, data);
    // The extra text is for display only: "A" with the extra "B" is shown as "A", a line of dashes
    // and "B". For an editor it is left out, or it would become part of the edited value.
    if (!edited && !data.extra_text.empty()) text += "\n---\n" + data.extra_text;
    return;
  }
  if (OnDrawCellSetData)
    OnDrawCellSetData(this, get_col_id(col), row, rect, cell_state, cell_type, text, text_format, draw_flags, edited,
                      get_item(row));
}

void KV_common_grid::force_redraw(bool full) {
  // Repainting is allowed again at the end only if it was allowed on entry, so a caller who has
  // denied it for several steps keeps it denied.
  const bool could_repaint = CanRepaint();
  DenyRepaint();
  DontUpdateView();
  in_redraw_ = true;
  win_events_suppressed_ = true;
  // At least one row follows the fixed ones, even for empty data: with one fixed row and nothing
  // counted, n is 2. In the tree grid this call also refills the item list, so it must come before
  // the resize.
  const int n = std::max(count_grid_rows(), FixedRows() + 1);
  // The list gets its full length before the row count changes, so that every row the grid then
  // asks about has an entry.
  vcl::resize_giving_back(items_, size_t(n), nullptr);
  SetRowCount(n);
  if (Row() >= n) SetRow(n - 1);
  in_redraw_ = false;
  win_events_suppressed_ = false;
  // The marks of node rows live in the nodes: the row bits are taken from them again.
  for (int r = 0; r < RowCount(); ++r) checks().load(r, get_checks(r));
  if (full) UpdateView(-1, -1);
  if (could_repaint) AllowRepaint();
}

void KV_common_grid::sort(int col_id) {
  // SortColNumber holds a position, not an id. A second click on the same column turns the
  // direction round; another column takes over the direction in force.
  const int pos = get_col_nr(col_id);
  if (pos == SortColNumber)
    SortColType = SortColType == sctDown ? sctUp : sctDown;
  else
    SortColNumber = pos;
  sort();
}

// The rows are the application's objects, whose order this class does not know. An override does
// the ordering, and the caller rebuilds the rows afterwards.
void KV_common_grid::sort() {}

void KV_common_grid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (cut_hint) cut_hint->ReleaseHandle();
  const TGridCoord cell = MouseCoord(x, y);
  if (button == TMouseButton::mbLeft && !(shift & ssDouble) && OnSortCol && cell.Y >= 0 && cell.Y < FixedRows() &&
      cell.X >= 0) {
    const TRect r = CellRect(cell.X, cell.Y);
    // Four pixels at each side of a header are left to column sizing: in a cell from 100 to 180 a
    // press at 100 to 103, or from 177 on, does not sort.
    const bool on_border = Options().Contains(goColSizing) && (x - r.left < 4 || r.right - x < 4);
    const int id = get_col_id(cell.X);
    if (!on_border && (!OnCanSortCol || OnCanSortCol(this, id))) {
      // The repaint is allowed again before force_redraw, which would otherwise find it denied and
      // leave it so.
      DenyRepaint();
      sort(id);
      AllowRepaint();
      force_redraw(true);
      return;
    }
  }
  KV_column_grid::MouseDown(button, shift, x, y);
}

// --- tree grid ------------------------------------------------------------------------
namespace {

KV_tree_grid* sort_grid = nullptr;  // the grid of the sort in progress (one at a time)
int sort_col_id = -1;

// The array sorted holds node pointers, so each argument is a pointer to a pointer. A comparison
// of this form has no room for context, so the grid and the column come from the two variables
// above, which must be set before the sort starts.
int compare_nodes(const void* a, const void* b) {
  Smp_Node* na = *static_cast<Smp_Node* const*>(a);
  Smp_Node* nb = *static_cast<Smp_Node* const*>(b);
  const int result = sort_grid->OnSortCol(sort_grid, sort_col_id, na, nb);
  return sort_grid->SortColType == sctUp ? -result : result;
}

}  // namespace

KV_tree_grid::KV_tree_grid(TComponent* owner) : KV_common_grid(owner) {
  auto* separator = new TMenuItem(this);
  separator->Caption = "-";
  expand_item_ = new TMenuItem(this);
  expand_item_->Caption = loc_text("grid.expand_all");
  expand_item_->ImageIndex = 4;
  expand_item_->OnClick = [this](TObject*) { change_all_state(true); };
  collapse_item_ = new TMenuItem(this);
  collapse_item_->Caption = loc_text("grid.collapse_all");
  collapse_item_->ImageIndex = 5;
  collapse_item_->OnClick = [this](TObject*) { change_all_state(false); };
  // These three must stay the last items of the menu: set_root finds them by counting back from
  // its end. They stay hidden until there is a root.
  for (TMenuItem* item : {separator, expand_item_, collapse_item_}) {
    item->Visible = false;
    grid_menu()->Items()->Add(item);
  }
}

void KV_tree_grid::init_grid(const INIT_GRID* init, const GRID_COLUMN* columns, Smp_Node* root) {
  // The columns come first, because set_root rebuilds the rows and asks for cell data at once.
  // Without init the tree column stays as it was.
  KV_column_grid::init_grid(init, columns);
  if (init) TreeColId = init->tree_col_id;
  set_root(root);
}

void KV_tree_grid::set_root(Smp_Node* root) {
  root_ = root;
  for (int i = grid_menu()->Items()->Count() - 3; i < grid_menu()->Items()->Count(); ++i)
    grid_menu()->Items()->Items(i)->Visible = root != nullptr;
  force_redraw(true);
}

int KV_tree_grid::get_node_offset(const Smp_Node* node, bool extra) const {
  return tree_node_offset(node, root_ ? root_->depth() : 0, extra);
}

void KV_tree_grid::change_all_state(bool expand) {
  for (Smp_Node* r = root_; r; r = r->next()) {
    // A walk in depth without recursion. For r with children a and b, where a has a child a1, it
    // goes r, a, a1, climbs back to a, moves to b, climbs to r and stops there; the outer loop
    // takes r's next sibling. A node marked no_expand is left as it is, and so is all below it.
    for (Smp_Node* n = r; n;) {
      const bool has_children = n->first_child() && !n->no_expand;
      if (has_children) n->expanded = expand ? 1 : 0;
      if (has_children) {
        n = n->first_child();
        continue;
      }
      // Up to the next sibling inside r's subtree.
      while (n && n != r && !n->next()) n = n->parent();
      n = (n && n != r) ? n->next() : nullptr;
    }
  }
  set_root(root_);
}

int KV_tree_grid::count_grid_rows() {
  std::vector<void*>& list = items();
  // The fixed rows come first, with no item, so that an index in this list is a row number of the
  // grid.
  list.assign(size_t(FixedRows()), nullptr);
  Smp_Node* first = root_;
  while (first && first->hidden) first = first->next();
  if (!root_) {
    // Without a tree one empty row is kept besides the additional ones.
    list.resize(list.size() + size_t(AdditionalsRows) + 1, nullptr);
    return int(list.size());
  }
  const int base = root_->depth();
  // OnNodeCount is called twice for each node, in the counting pass and in the listing pass, so
  // its answer should not depend on the number of calls. A node it refuses loses its own row only;
  // the walk still goes on to its children.
  auto counts = [&](Smp_Node* n) {
    bool counted = true;
    if (OnNodeCount) OnNodeCount(this, n, counted);
    return counted;
  };
  // The rows are counted before they are listed, so that the list takes just their room:
  // grown by doubling, a large table's list kept up to half as much again unused, and
  // how much depended on the room the list had before.
  size_t shown = 0;
  // The depth test ends the walk when it climbs out of the root's level, as it can when the root
  // is itself a node inside a larger tree.
  for (Smp_Node* n = first; n && n->depth() >= base; n = n->next_visible()) shown += counts(n);
  list.reserve(list.size() + shown + size_t(AdditionalsRows));
  for (Smp_Node* n = first; n && n->depth() >= base; n = n->next_visible())
    if (counts(n)) list.push_back(n);
  const int rows = int(list.size());
  list.resize(list.size() + size_t(AdditionalsRows), nullptr);
  return rows + AdditionalsRows;
}

void KV_tree_grid::offset_hint_rect(int col_id, TRect& rect, void* item) {
  if (!item || !is_tree_col(get_col_nr(col_id))) return;
  rect.left += get_node_offset(static_cast<const Smp_Node*>(item), true);
}

// TreeColId has two meanings. Normally it is a column id; with TreeColFixed it is a place among
// the columns whose width is not -1. With TreeColId 1 and widths 20, -1, 80 the tree is in column
// 2, wherever the user has moved the columns.
bool KV_tree_grid::is_tree_col(int col) const {
  if (!TreeColFixed) return get_col_id(col) == TreeColId;
  int n = 0;
  for (int p = 0; p < ColCount(); ++p) {
    if (ColWidths(p) == -1) continue;
    if (n++ == TreeColId) return p == col;
  }
  return false;
}

void KV_tree_grid::on_cell_set_data(int col, int row, TRect& rect, long& cell_state, long& cell_type,
                                    std::string& text, long& text_format, long& draw_flags, bool edited) {
  // The flag is set before the application's handler runs, so the handler can see it or clear it.
  // Drawing and measuring test this flag, not the column.
  if (is_tree_col(col)) cell_state |= cs_tree_cell;
  KV_common_grid::on_cell_set_data(col, row, rect, cell_state, cell_type, text, text_format, draw_flags, edited);
}

bool KV_tree_grid::get_checks(int row) const {
  if (!get_use_checks()) return false;
  if (const Smp_Node* node = get_node(row)) return node->checked != 0;
  return KV_common_grid::get_checks(row);
}

bool KV_tree_grid::mark_row(int row, bool state) {
  Smp_Node* node = get_node(row);
  // The row's bit is brought up to date from the node first, so that the base class compares the
  // new state with the real mark.
  if (node) checks().load(row, node->checked != 0);  // the node's byte is the mark
  const bool changed = KV_common_grid::mark_row(row, state);
  // The state goes down to the children that have a row, and by recursion to theirs; children
  // without one keep their marks. A child's row is below its parent's, so the search starts there.
  // The result speaks for the given row alone.
  if (node && SelectMode == GSM_WHOLE_NODES) {
    for (Smp_Node* child = node->first_child(); child; child = child->next())
      for (int r = row + 1; r < RowCount(); ++r)
        if (get_node(r) == child) {
          mark_row(r, state);
          break;
        }
  }
  return changed;
}

void KV_tree_grid::mark_changed(int row, bool state) {
  if (Smp_Node* node = get_node(row)) node->checked = state ? 1 : 0;
}

void KV_tree_grid::sort() {
  KV_common_grid::sort();
  if (!OnSortCol || !root_) return;
  sort_grid = this;
  sort_col_id = get_col_id(SortColNumber);
  // The children of each top node are sorted; the chain of top nodes keeps its order. The row list
  // still has the old order until force_redraw.
  for (Smp_Node* r = root_; r; r = r->next()) r->sort_children(compare_nodes, true);
  sort_grid = nullptr;
}

void KV_tree_grid::grid_cell_draw_back(TCanvas* canvas, int col, int row, TEXT_ELEM* te, TRect& rect, long cell_type,
                                       long cell_state) {
  // The background goes first, or it would paint over the tree lines.
  KV_common_grid::grid_cell_draw_back(canvas, col, row, te, rect, cell_type, cell_state);
  if (!(cell_state & cs_tree_cell)) return;
  if (const Smp_Node* node = get_node(row)) {
    canvas->Font.Assign(table_font(te->font_index));
    draw_tree_lines(canvas, node, get_node(row + 1), root_, false, rect.left, rect.top, rect.bottom + 1, 0);
  }
}

void KV_tree_grid::draw_cell_text(TCanvas* canvas, int col, int row, TRect rect, TEXT_ELEM& te,
                                  const std::string& text, long text_format, long cell_state) {
  if ((cell_state & cs_tree_cell) && get_node(row)) rect.left += get_node_offset(get_node(row), true);
  KV_common_grid::draw_cell_text(canvas, col, row, rect, te, text, text_format, cell_state);
}

int KV_tree_grid::calculate_cell_height(int font_index, TRect& rect, int min_lines, int col, int row, long cell_type,
                                        long cell_state, const std::string& text, long text_format) {
  // The height must be measured with the same indentation as draw_cell_text uses: a narrower cell
  // wraps into more lines, and the last ones would be cut off.
  if ((cell_state & cs_tree_cell) && get_node(row)) rect.left += get_node_offset(get_node(row), true);
  return KV_common_grid::calculate_cell_height(font_index, rect, min_lines, col, row, cell_type, cell_state, text,
                                               text_format);
}

void KV_tree_grid::set_editor_rect(int col, int row, TRect r, long cell_state) {
  if (is_tree_col(col) && get_node(row)) r.left += get_node_offset(get_node(row), true) - 2;
  KV_common_grid::set_editor_rect(col, row, r, cell_state);
}

void KV_tree_grid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const TGridCoord cell = MouseCoord(x, y);
  Smp_Node* node = get_node(cell.Y);
  if (button == TMouseButton::mbLeft && !(shift & ssDouble) && node && node->first_child() && is_tree_col(cell.X) &&
      cell.Y >= FixedRows()) {
    const TRect r = CellRect(cell.X, cell.Y);
    const int off = get_node_offset(node, true);
    // The sign takes the 18 pixels before the text: with the cell at 50 and an offset of 40, a
    // press from 73 to 89 counts. It is used up even when no_expand forbids the change.
    if (x > r.left + off - 18 && x < r.left + off) {
      // A press in another cell goes through the normal handling first, so that the current cell
      // moves as with any click.
      if (cell.X != Col() || cell.Y != Row()) KV_common_grid::MouseDown(button, shift, x, y);
      if (!node->no_expand) {
        bool expanded = !node->expanded;
        if (OnTreeSignClick) OnTreeSignClick(this, node, expanded);
        node->expanded = expanded ? 1 : 0;
      }
      // The node's row number stays right after the rebuild, since expanding or collapsing changes
      // only the rows below it.
      SetRow(cell.Y);
      force_redraw(true);
      return;
    }
  }
  KV_common_grid::MouseDown(button, shift, x, y);
}

void KV_tree_grid::KeyDown(uint16_t& key, TShiftState shift) {
  Smp_Node* node = get_current_node();
  if ((shift & ssShift) && !(shift & (ssCtrl | ssAlt)) && node &&
      (key == VK_SPACE || key == VK_LEFT || key == VK_RIGHT)) {
    if (key == VK_SPACE) {
      node->toggle_expanded();
      // Clearing the key does not hold back the character that follows, so KeyPress is told to
      // drop one space; it would otherwise act as a plain Space.
      swallow_space_ = true;
    }
    else
      node->expanded = key == VK_RIGHT ? 1 : 0;
    key = 0;
    force_redraw(true);
    return;
  }
  KV_common_grid::KeyDown(key, shift);
}

void KV_tree_grid::KeyPress(char& key) {
  if (key == ' ' && swallow_space_) {  // Shift+Space toggled the node already
    swallow_space_ = false;
    key = 0;
    return;
  }
  KV_common_grid::KeyPress(key);
}
