/*
 * Runs a grid whose columns can be moved, hidden, locked and resized while callers keep addressing
 * them by a fixed id. Two inverse maps, pos_to_id_ and id_to_pos_, tie ids to grid positions;
 * whatever reorders columns changes both and then re-places the sort mark and align column. Set-up
 * through init_grid comes first: until it ends, ids equal positions and no layout is read or
 * written. Later width changes flow through ColWidthsChanged into widths_ and on to the INI entry
 * named by Id, unless the view is suspended. Painting and mouse handling add themed headers, a pin
 * and a corner menu button to the base grid.
 */
#include "cmpt/kv_column_grid.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "cmpt/kv_grid_access.h"
#include "cmpt/kv_grid_export.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/vcl/vcl_inifile.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/win/codepage.h"

using namespace vcl;

// Shared by all column grids. While it is empty, ReadColumnsFromIni and WriteColumnsToIni return
// at once, so layouts are not kept between runs.
std::u16string KV_column_grid::IniFilename;
KV_FONT* KV_column_grid::DefPrntTitleFont = nullptr;
KV_FONT* KV_column_grid::DefPrntHdrFtrFont = nullptr;
bool KV_column_grid::PrintGrid = true;
bool KV_column_grid::ExportGrid = true;
KV_save_dialog* KV_column_grid::SaveDialog = nullptr;
std::function<void(PrintRaport*, GridPrintRaportOptions*, bool&)> KV_column_grid::BeforePrint;
std::function<void(PrintRaport*, GridPrintRaportOptions*)> KV_column_grid::AfterPrint;
std::unique_ptr<TBitmap> KV_column_grid::m_pin_icon;
TImageList* KV_column_grid::Images = nullptr;

// Loads the picture on first use and hands out the shared copy. A failed load still leaves an
// object in m_pin_icon, which is what stops a second attempt.
const TBitmap& KV_column_grid::pin_icon() {
  if (!m_pin_icon) {
    m_pin_icon = std::make_unique<TBitmap>();
    // A missing picture stays empty: the header is drawn without it, not asked for it again.
    (void)m_pin_icon->LoadFromResourceName("PIN");
  }
  return *m_pin_icon;
}

namespace {

// The INI section that holds the layouts, one entry per grid Id; two grids with the same Id
// therefore read and overwrite the same entry.
constexpr const char* grids_section = "Grids";

// Guards a grid's view-update flag: cleared for the scope, put back after.
class View_Suspension {
public:
  // The earlier state is remembered so that scopes can nest: an inner one finds the view already
  // suspended and leaves it so, and the outermost one does the update. WriteColumnsToIni refuses
  // to run meanwhile, so a half-changed layout is not stored.
  explicit View_Suspension(KV_std_grid& grid) : grid_(grid), was_valid_(grid.view_valid()) { grid.DontUpdateView(); }
  ~View_Suspension() {
    if (was_valid_) grid_.UpdateView(-1, -1);
  }
  View_Suspension(const View_Suspension&) = delete;
  View_Suspension& operator=(const View_Suspension&) = delete;

private:
  KV_std_grid& grid_;
  bool was_valid_;
};

// The static local makes the rule register once, however many grids are constructed. The rule
// matches by dynamic_cast, so derived grids are caught too, and the static_cast below relies on
// that match.
void register_column_grid_look() {
  static const bool registered = [] {
    kv_register_look_rule({[](TControl* c) { return dynamic_cast<KV_column_grid*>(c) != nullptr; },
                           [](TControl* c, const Kv_Look_Context& ctx) {
                             static_cast<KV_column_grid*>(c)->apply_look(ctx, kv_look_scheme);
                             return true;
                           }});
    return true;
  }();
  (void)registered;
}

}  // namespace

// Recolours the grid and the text elements for a scheme: 0 picks blue, any other number silver.
// The view is suspended meanwhile and updated at the end if it was valid before, so a grid still
// being set up is not refreshed early.
void KV_column_grid::apply_look(const Kv_Look_Context& ctx, int scheme) {
  struct Scheme_Colors {
    TColor color, line, header_text, border_lo, gradient_hi, gradient_lo;
  };
  // TColor holds blue in the high byte and red in the low one: 0xFAF1E9 is red E9, green F1, blue
  // FA.
  const Scheme_Colors blue{0xFAF1E9, 0xE3B28D, 0x8B4215, 0xE3B28D, 0xFAF1E9, 0xFFDBBF};
  const TColor silver_line = lighten_color(0x8D8F8F, 40);
  const Scheme_Colors silver{0xF2EFEE, silver_line, 0x5C534C, silver_line, 0xF9F9F9, 0xDBD2CE};
  const Scheme_Colors& look = scheme == 0 ? blue : silver;

  // A grid without tables of its own falls back to the default ones. The text table may still be
  // null, hence the check before its elements are changed.
  KV_FONT* fonts = font_table() ? font_table() : KV_std_grid::DefFontTable;
  TEXT_ELEM* elems = text_elem_table() ? text_elem_table() : KV_std_grid::DefTextElemTable;
  set_tables(fonts, elems);
  const bool valid = view_valid();
  DontUpdateView();
  Font()->Color = ctx.element_text_color(te_basic_field);
  SetParentColor(false);
  SetColor(look.color);
  LineColor = look.line;
  Colors.set_color(kci_border_hi, clWhite);
  Colors.set_color(kci_border_lo, look.border_lo);
  Colors.set_color(kci_gradient_hi, look.gradient_hi);
  Colors.set_color(kci_gradient_lo, look.gradient_lo);
  if (elems) {
    // The table is the one the grids share: every grid shows the change.
    elems[te_table_header].text_color = look.header_text;
    // Color() already returns the scheme's colour here because SetColor ran above; moved before
    // it, these backgrounds would keep the previous scheme's colour.
    elems[te_table_header].back_color = Color();
    elems[te_unavailable_field].back_color = Color();
    Colors.set_gradient_colors(elems[te_marked_field].back_color, elems[te_active_field].back_color);
  }
  LineColorOn = true;
  FastRedraw = true;
  if (valid) UpdateView();
}

// Builds a usable but uninitialised grid: identity maps for the starting columns, gradients that
// follow Colors, and the corner menu. Captions, widths and the stored layout come with init_grid.
KV_column_grid::KV_column_grid(TComponent* owner) : KV_editors_grid(owner) {
  register_column_grid_look();
  install_grid_accessibility();
  SetBorderStyle(TBorderStyle::bsNone);
  SetBorderWidth(1);  // room for the frame of draw_grid_border
  LineColor = clBtnShadow;
  // The count does not change here; the call is made to size the maps and widths_ for the columns
  // the base grid starts with.
  set_col_count(ColCount());
  Colors.OnChange = [this](KV_Colors*) { change_colors(); };
  change_colors();
  menu_ = new TPopupMenu(this);
  // The order matters: button_click acts on an item's index in items_, the same index picks its
  // picture, and popup_menu addresses items 1 and 2 directly.
  const char* keys[] = {"grid.choose_columns", "grid.export_into_file", "grid.one_row_list", "grid.print"};
  for (int i = 0; i < 4; ++i) {
    auto* item = new TMenuItem(this);
    item->Caption = loc_text(keys[i]);
    item->ImageIndex = i;
    item->OnClick = [this](TObject* sender) { button_click(sender); };
    menu_->Items()->Add(item);
    items_.push_back(item);
  }
  // Hidden until init_grid has described the columns, which turns it on again through
  // set_menu_cols_visible.
  items_[0]->Visible = false;
  // ExportGrid and PrintGrid are read here, at construction; changing them later does not alter
  // the menu of a grid that already exists.
  if (!ExportGrid) {
    items_[1]->Enabled = false;
    items_[1]->OnClick = nullptr;
  }
  if (!PrintGrid) {
    items_[3]->Enabled = false;
    items_[3]->OnClick = nullptr;
  }
}

KV_column_grid::~KV_column_grid() {
  // Clients may hold the accessibility object longer: it must not read the grid from now on.
  if (accessible_) accessible_->disconnect();
  // The last chance to store the layout, done while the maps and widths still exist. It writes
  // nothing if the grid was not initialised, its view is suspended or the entry is already equal.
  WriteColumnsToIni();
  // The picture is shared, so another living grid loses it too; its next call of pin_icon() loads
  // it again.
  m_pin_icon.reset();
}

// --- set-up ---------------------------------------------------------------------------
void KV_column_grid::init_grid(const INIT_GRID* init, const GRID_COLUMN* columns) {
  // Turns the plain column table into Columns and passes on to the other overload, which does the
  // set-up. Null captions and masks become empty strings, since a std::string cannot be built from
  // null; a null table gives col_count default columns.
  if (!init) return;
  Columns.clear();
  for (int i = 0; i < init->col_count; ++i) {
    KV_column c;
    if (columns) {
      c.Caption = columns[i].caption ? columns[i].caption : "";
      c.Mask = columns[i].mask ? columns[i].mask : "";
      c.Width = columns[i].width;
      c.Hidden = columns[i].hidden;
    }
    Columns.push_back(c);
  }
  init_grid(init);
}

// Sets the grid up from the descriptor, and may be called again to start over. The order is fixed
// by initialised_: sizes and descriptor widths go in while it is false, then locked columns,
// stored layout and editors follow once ids can be mapped.
void KV_column_grid::init_grid(const INIT_GRID* init) {
  if (!init) return;
  // The handler is set aside so that cell selections caused by the set-up are not reported to the
  // client; it is put back before the first visible column is selected.
  auto saved_select = std::move(OnSelectCell);
  OnSelectCell = nullptr;
  init_ = *init;
  // The id is a fixed array copied from the caller; ending it here keeps the assignment to Id
  // within the array, cutting an id that fills it.
  init_.id[sizeof(init_.id) - 1] = 0;
  Id = init_.id;
  // With this false, get_col_nr returns ids unchanged and ColWidthsChanged does nothing of its
  // own, so the widths set below neither count as user changes nor reach the INI file.
  initialised_ = false;
  DontUpdateView();
  align_col_id_ = -1;
  // A grid keeps at least one column, though Columns may be empty: col_count 0 gives no
  // descriptors and one grid column.
  Columns.resize(size_t(std::max(init_.col_count, 0)));
  SetColCount(std::max(init_.col_count, 1));
  set_col_count(ColCount());
  // At least one row stays below the fixed ones: fixed_rows 1 with row_count 0 gives two rows, one
  // of them fixed.
  SetRowCount(std::max(init_.row_count, init_.fixed_rows + 1));
  SetFixedRows(std::clamp(init_.fixed_rows, 0, RowCount() - 1));
  locked_cols_ = init_.fixed_cols;
  SetFixedCols(std::clamp(init_.fixed_cols, 0, ColCount() - 1));
  const int arrow_room = init_.sort_arrow_room ? 3 * get_arrow_width() : 0;
  for (int i = 0; i < int(Columns.size()); ++i) {
    KV_column& c = Columns[size_t(i)];
    // Width 0 asks for a measured width. The caption of column 0 needs room beside the corner
    // button, the others room for the sort arrow if the descriptor wants it. The result is kept in
    // Columns, so set_to_default returns to it.
    if (c.Width == 0) c.Width = find_col_width(c.Mask, c.Caption, i == 0 ? button_width_ + 1 : arrow_room);
    SetColWidths(i, c.Width);
    widths_[size_t(i)] = c.Width;
    setColHidden(i, c.Hidden);
  }
  SetDefaultRowHeight(grid_cell_height(gct_normal, 1000, "Mg", DT_WORDBREAK));
  setAlignColId(init_.align_col_id);
  AutoRowHeight = true;
  set_use_checks(true);
  button_width_ = 15;
  UseChecksOptions = ucDrawCheck | ucDrawSelected;
  SetOptions(TGridOptions{goVertLine, goHorzLine, goColSizing, goEditing, goThumbTracking});
  initialised_ = true;
  // Repeated now that initialised_ is true: this time the fixed area is moved past hidden columns
  // instead of being just clamped.
  apply_locked_cols();
  // A stored layout overrides the descriptor's. The view is still suspended, so applying it does
  // not write it straight back.
  ReadColumnsFromIni();
  // Editors go in after the stored layout, because the position of a column's editor is known only
  // once that layout has settled the order.
  for (int i = 0; i < int(Columns.size()); ++i)
    if (Columns[size_t(i)].Editor) set_editor(get_col_nr(i), Columns[size_t(i)].Editor);
  set_menu_cols_visible(true);
  ShowMenu = true;
  OnSelectCell = std::move(saved_select);
  if (const int first = first_visible(-1); first < ColCount()) SetCol(first);
  UpdateView(-1, -1);
}

// Takes the wider of the mask in the field font and the caption's widest line in the header font
// plus extra, then adds 8 pixels. Mask 60, caption 50 and extra 16 give max(60, 66) + 8 = 74.
int KV_column_grid::find_col_width(const std::string& mask, const std::string& caption, int extra) {
  TCanvas measure;
  measure.Font.Assign(table_font(text_elem_table() ? text_elem_table()[te_basic_field].font_index : 0));
  const int mask_width = mask.empty() ? 0 : measure.TextWidth(mask);
  measure.Font.Assign(table_font(text_elem_table() ? text_elem_table()[te_table_header].font_index : 0));
  int caption_width = 0;
  // One turn per caption line. The test is <= so that an empty caption or an empty last line still
  // makes a turn, with start equal to the size, which substr allows.
  for (size_t start = 0; start <= caption.size();) {
    const size_t end = std::min(caption.find('\n', start), caption.size());
    caption_width = std::max(caption_width, measure.TextWidth(caption.substr(start, end - start)));
    start = end + 1;
  }
  return std::max(mask_width, caption_width + extra) + 8;
}

// Resets both maps to the identity, so an order the user made is lost here. A column hidden at
// this moment is remembered with width 0, not -1.
void KV_column_grid::set_col_count(int n) {
  if (n != ColCount()) SetColCount(n);
  pos_to_id_.resize(size_t(ColCount()));
  std::iota(pos_to_id_.begin(), pos_to_id_.end(), 0);
  id_to_pos_ = pos_to_id_;
  widths_.resize(size_t(ColCount()));
  for (int i = 0; i < ColCount(); ++i) widths_[size_t(i)] = std::max(ColWidths(i), 0);
}

// Position to id. Before set-up the two are equal, and -2 passes through unchanged because it is
// the align mode for several columns, not a position. Anything else out of range gives -1.
int KV_column_grid::get_col_id(int pos) const {
  if (!initialised_ || pos == -2) return pos;
  return pos >= 0 && pos < int(pos_to_id_.size()) ? pos_to_id_[size_t(pos)] : -1;
}

// The inverse of get_col_id, with the same treatment of -2 and of the time before set-up. Callers
// test for a negative result before using it as a position.
int KV_column_grid::get_col_nr(int id) const {
  if (!initialised_ || id == -2) return id;
  return id >= 0 && id < int(id_to_pos_.size()) ? id_to_pos_[size_t(id)] : -1;
}

void KV_column_grid::set_current_col_id(int id) {
  const int pos = get_col_nr(id);
  if (pos >= 0) SetCol(pos);
}

// Finds the first shown position after column id, or after the fixed columns for -1. It returns 0
// when there is none, so 0 alone does not prove success; rect_after checks the result against the
// column's own position.
int KV_column_grid::first_visible(int id) const {
  const int start = id == -1 ? FixedCols() : get_col_nr(id) + 1;
  for (int p = std::max(start, 0); p < ColCount(); ++p)
    if (ColWidths(p) >= 0) return p;
  return 0;
}

// Mirrors first_visible: searches backwards from just before column id, or from the end for -1,
// and stops at the fixed columns. Here too 0 stands for nothing found.
int KV_column_grid::last_visible(int id) const {
  const int end = id == -1 ? ColCount() : get_col_nr(id);
  for (int p = end - 1; p >= FixedCols(); --p)
    if (ColWidths(p) >= 0) return p;
  return 0;
}

// Counts shown columns from 0: with position 1 hidden, n = 1 gives position 2. The decrement
// stands after && so that hidden columns are not counted; too large or negative n gives -1.
int KV_column_grid::get_visible_col_nr(int n) const {
  for (int p = 0; p < ColCount(); ++p)
    if (ColWidths(p) >= 0 && n-- == 0) return p;
  return -1;
}

namespace {

// The union of the on-screen cells of a row between two positions (both included).
TRect row_span_rect(const TCustomGrid& grid, int row, int first, int last) {
  // Starts empty and stays empty when no cell of the span is on screen. Top and bottom come from
  // the first cell found, as all cells share the row.
  TRect box{};
  for (int p = std::max(first, 0); p <= last && p < grid.ColCount(); ++p) {
    const TRect cell = grid.CellRect(p, row);
    if (cell.right <= cell.left || cell.bottom <= cell.top) continue;  // hidden or scrolled away
    if (box.right <= box.left) box = cell;
    box.left = std::min(box.left, cell.left);
    box.right = std::max(box.right, cell.right);
  }
  return box;
}

}  // namespace

void KV_column_grid::rect_before(int id, int row, TRect& rect, bool from_start) const {
  const int pos = get_col_nr(id);
  rect = pos < 0 ? TRect{} : row_span_rect(*this, row, from_start ? 0 : FixedCols(), last_visible(id));
}

void KV_column_grid::rect_after(int id, int row, TRect& rect) const {
  const int pos = get_col_nr(id);
  const int first = first_visible(id);
  rect = pos < 0 || first <= pos ? TRect{} : row_span_rect(*this, row, first, ColCount() - 1);
}

// --- widths and hiding ------------------------------------------------------------------
int KV_column_grid::remembered_width(int id) const {
  // The width a column has or will have when shown again; unlike ColWidths it is not -1 for a
  // hidden column. An unknown id gives -1.
  return id >= 0 && id < int(widths_.size()) ? widths_[size_t(id)] : -1;
}

// The base grid wants a position, so an id is mapped, while -1 (none) and -2 (several columns)
// pass as they are. The mapping holds for the present order, so code that reorders columns calls
// this again afterwards.
void KV_column_grid::setAlignColId(int id) {
  align_col_id_ = id;
  SetAlignColNumber(id >= 0 ? get_col_nr(id) : id);
}

// With -2, divides the free width among the columns marked Align. For width 405, one other column
// of 100 and four 1-pixel lines, taken is 104; three marked columns get 301 / 3 = 100, 100 and the
// last 101. AlignColMinWidth is a floor, so in a narrow grid the sum may exceed the width.
void KV_column_grid::recalc_align_col_size(int width) {
  if (align_col_id_ != -2) return KV_editors_grid::recalc_align_col_size(width);
  // The columns marked Align share what the others leave, the last one the remainder.
  int taken = 0;
  std::vector<int> shared;
  for (int p = 0; p < ColCount(); ++p) {
    if (IsColHidden(p)) continue;
    taken += GridLineWidth();
    const int id = get_col_id(p);
    if (id >= 0 && id < int(Columns.size()) && Columns[size_t(id)].Align) shared.push_back(p);
    else taken += ColWidths(p);
  }
  if (shared.empty()) return;
  const int k = int(shared.size());
  const int each = std::max((width - taken) / k, AlignColMinWidth);
  const int last = std::max(width - taken - (k - 1) * each, AlignColMinWidth);
  for (int i = 0; i < k; ++i) {
    const int w = i + 1 < k ? each : last;
    // Setting an equal width is skipped, which spares a needless round of width notifications.
    if (ColWidths(shared[size_t(i)]) != w) SetColWidths(shared[size_t(i)], w);
  }
}

// Remembers the width, and applies it at once if the column is shown. A hidden column stays hidden
// and takes the new width when setColHidden shows it.
void KV_column_grid::set_width(int id, int width) {
  const int pos = get_col_nr(id);
  if (pos < 0 || id >= int(widths_.size())) return;
  widths_[size_t(id)] = width;
  if (id == align_col_id_) {
    // The align column's own width is the narrowest it gets; it takes what is left.
    AlignColMinWidth = width;
    update_cols_rows_sizes(-1);
    return;
  }
  if (ColWidths(pos) >= 0) SetColWidths(pos, width);
}

// The entry by position, for a width that should also be stored. An unchanged width returns early,
// and nothing is written while the view is suspended.
void KV_column_grid::set_col_widths(int pos, int width) {
  const int id = get_col_id(pos);
  if (id < 0 || id >= int(widths_.size()) || widths_[size_t(id)] == width) return;
  set_width(id, width);
  if (view_valid()) WriteColumnsToIni();
}

// Hidden means a base width of exactly -1. An id the grid does not know counts as hidden.
bool KV_column_grid::getColHidden(int id) const {
  const int pos = get_col_nr(id);
  return pos < 0 || ColWidths(pos) == -1;
}

void KV_column_grid::setColHidden(int id, bool hidden) {
  const int pos = get_col_nr(id);
  if (pos < 0 || id >= int(widths_.size())) return;
  in_widths_changed_ = true;  // hiding alone writes no layout
  // The width is saved only from a shown column. Hiding one of 80 keeps 80 in widths_ and puts -1
  // in the grid; hiding it again must not overwrite the 80, or showing it would have no width to
  // return to.
  if (ColWidths(pos) != -1) widths_[size_t(id)] = ColWidths(pos);
  SetColWidths(pos, hidden ? -1 : widths_[size_t(id)]);
  // Hiding or showing a column can change which one is the first visible after the locked ones, so
  // the fixed area is worked out again.
  apply_locked_cols();
  in_widths_changed_ = false;
}

// Called by the base grid after widths change. It brings shown columns up to at least 10 pixels,
// copies the results to widths_ and stores the layout.
void KV_column_grid::ColWidthsChanged() {
  KV_editors_grid::ColWidthsChanged();
  if (in_widths_changed_ || !initialised_) return;
  // SetColWidths below leads back into this method; the flag ends that inner call before it can
  // repeat the loop or write the file.
  in_widths_changed_ = true;
  for (int p = 0; p < ColCount(); ++p) {
    const int w = ColWidths(p);
    if (w == -1) continue;
    if (w < 10) SetColWidths(p, 10);
    const int id = get_col_id(p);
    if (id >= 0 && id < int(widths_.size())) widths_[size_t(id)] = ColWidths(p);
  }
  in_widths_changed_ = false;
  WriteColumnsToIni();
}

void KV_column_grid::set_fixed_cols(int n) {
  locked_cols_ = n;
  apply_locked_cols();
}

// Extends the fixed area over hidden columns so that it ends just before a shown one: with
// locked_cols_ 1 and position 1 hidden, FixedCols becomes 2. If nothing is shown from locked_cols_
// on, the fixed count stays as it was.
void KV_column_grid::apply_locked_cols() {
  if (!initialised_) {
    SetFixedCols(std::clamp(locked_cols_, 0, std::max(ColCount() - 1, 0)));
    return;
  }
  for (int p = std::max(locked_cols_, 0); p < ColCount(); ++p)
    if (ColWidths(p) >= 0) {
      if (p < ColCount()) SetFixedCols(std::min(p, ColCount() - 1));
      return;
    }
}

// The lock is not stored as a flag but read from the grid: the fixed area must end right after the
// align column, and that column must not be the last one shown. It uses the descriptor's align id,
// so it still answers while align_col_id_ is set to -1.
bool KV_column_grid::getAlignColFixed() const {
  if (!initialised_ || init_.align_col_id < 0) return false;
  const int pos = get_col_nr(init_.align_col_id);
  int last_visible = -1;
  for (int p = ColCount() - 1; p >= 0; --p)
    if (ColWidths(p) >= 0) {
      last_visible = p;
      break;
    }
  return FixedCols() == pos + 1 && last_visible != pos;
}

// Fixes the columns up to the align column, or goes back to the descriptor's count. locked_cols_
// is left alone, so a later apply_locked_cols undoes the lock; exchange_cols therefore sets it
// again as its last step.
void KV_column_grid::setAlignColFixed(bool on) {
  if (!initialised_) return;
  const int pos = init_.align_col_id >= 0 ? get_col_nr(init_.align_col_id) : -1;
  if (on && pos >= 0 && pos + 1 < ColCount())
    SetFixedCols(pos + 1);
  else
    SetFixedCols(std::clamp(init_.fixed_cols, 0, ColCount() - 1));
}

// Takes the column out of the user's hands and makes hidden its new default too, which
// set_to_default applies later.
void KV_column_grid::ColDisable(int id, bool hidden) {
  if (id < 0 || id >= int(Columns.size())) return;
  setColHidden(id, hidden);
  KV_column& c = Columns[size_t(id)];
  c.Disabled = true;
  c.Hidden = hidden;
  if (hidden) c.Visible = false;
}

void KV_column_grid::ColEnable(int id, bool hidden) {
  if (id < 0 || id >= int(Columns.size())) return;
  KV_column& c = Columns[size_t(id)];
  // Only a column that was disabled takes the given state; for one already enabled, what the user
  // has chosen stays and just the default in c.Hidden changes.
  if (c.Disabled) setColHidden(id, hidden);
  c.Disabled = false;
  c.Hidden = hidden;
  c.Visible = true;
}

// Swaps two columns in both maps, with their editors and, if asked, their widths. Equal or
// out-of-range positions change nothing.
void KV_column_grid::exchange_cols(int pos1, int pos2, bool swap_widths) {
  if (pos1 < 0 || pos2 < 0 || pos1 >= ColCount() || pos2 >= ColCount() || pos1 == pos2) return;
  View_Suspension suspend(*this);
  // SortColNumber is a position and the lock depends on the align column's position, so both are
  // read before the maps change and restored from the id afterwards.
  const int sort_id = get_col_id(SortColNumber);
  const bool locked = getAlignColFixed();
  const int align = align_col_id_;
  setAlignColId(-1);
  const int a = pos_to_id_[size_t(pos1)], b = pos_to_id_[size_t(pos2)];
  pos_to_id_[size_t(pos1)] = b;
  pos_to_id_[size_t(pos2)] = a;
  id_to_pos_[size_t(a)] = pos2;
  id_to_pos_[size_t(b)] = pos1;
  TWinControl* e1 = get_editor(pos1);
  TWinControl* e2 = get_editor(pos2);
  // Both positions are emptied first, so that neither editor belongs to two columns during the
  // swap.
  set_editor(pos1, nullptr);
  set_editor(pos2, nullptr);
  set_editor(pos1, e2);
  set_editor(pos2, e1);
  if (swap_widths) {
    const int w1 = ColWidths(pos1), w2 = ColWidths(pos2);
    in_widths_changed_ = true;
    SetColWidths(pos1, w2);
    SetColWidths(pos2, w1);
    in_widths_changed_ = false;
  }
  if (sort_id >= 0) SortColNumber = get_col_nr(sort_id);
  if (swap_widths && align >= 0) {
    in_widths_changed_ = true;
    // The align column's current width was stretched to fill the grid; it goes back to its
    // minimum, and setAlignColId then makes its new position the one that takes the free width.
    SetColWidths(get_col_nr(align), AlignColMinWidth);
    in_widths_changed_ = false;
  }
  setAlignColId(align);
  apply_locked_cols();
  if (locked) setAlignColFixed(true);
  Invalidate();
}

void KV_column_grid::ColumnMoved(int from, int to) {
  // The string grid moved the widths already; the ids follow one step at a time.
  KV_editors_grid::ColumnMoved(from, to);
  // Moving from 1 to 3 turns ids 0 1 2 3 into 0 2 1 3 and then 0 2 3 1: the moved column trades
  // places with one neighbour per step. Columns in between shift against the move, so a sort mark
  // at 2 goes to 1.
  const int step = to > from ? 1 : -1;
  for (int k = from; k != to; k += step) {
    const int a = pos_to_id_[size_t(k)], b = pos_to_id_[size_t(k + step)];
    pos_to_id_[size_t(k)] = b;
    pos_to_id_[size_t(k + step)] = a;
    id_to_pos_[size_t(a)] = k + step;
    id_to_pos_[size_t(b)] = k;
  }
  // The sort arrow stays with its column, whichever column moved.
  if (SortColNumber == from) SortColNumber = to;
  else if (SortColNumber >= std::min(from, to) && SortColNumber <= std::max(from, to)) SortColNumber -= step;
  if (align_col_id_ >= 0) set_align_col_number(get_col_nr(align_col_id_), true);
}

// Restores descriptor order, widths and hidden flags. Editors are collected by id before the maps
// are reset, because afterwards a position no longer tells which column its editor belonged to.
void KV_column_grid::set_to_default() {
  View_Suspension suspend(*this);
  setAlignColId(-1);
  std::vector<TWinControl*> by_id(static_cast<size_t>(ColCount()), nullptr);
  for (int p = 0; p < ColCount(); ++p) by_id[size_t(get_col_id(p))] = get_editor(p);
  for (int p = 0; p < ColCount(); ++p) set_editor(p, nullptr);
  const int sort_id = get_col_id(SortColNumber);
  std::iota(pos_to_id_.begin(), pos_to_id_.end(), 0);
  id_to_pos_ = pos_to_id_;
  in_widths_changed_ = true;
  for (int p = 0; p < ColCount() && p < int(Columns.size()); ++p) {
    set_editor(p, by_id[size_t(p)]);
    widths_[size_t(p)] = Columns[size_t(p)].Width;
    SetColWidths(p, Columns[size_t(p)].Hidden ? -1 : Columns[size_t(p)].Width);
  }
  in_widths_changed_ = false;
  // In the default order position equals id, so the saved id serves directly as the position.
  if (sort_id >= 0) SortColNumber = sort_id;
  setAlignColId(init_.align_col_id);
  apply_locked_cols();
}

void KV_column_grid::setColEditors(int id, TWinControl* editor) {
  const int pos = get_col_nr(id);
  if (pos >= 0) set_editor(pos, editor);
}

// Stores editors by position, not by column id; restoreColEditors puts them back on the same
// basis.
void KV_column_grid::saveColEditors(std::vector<TWinControl*>& editors) const {
  editors.assign(size_t(ColCount()), nullptr);
  for (int p = 0; p < ColCount(); ++p) editors[size_t(p)] = get_editor(p);
}

void KV_column_grid::restoreColEditors(const std::vector<TWinControl*>& editors) {
  // Every position lets go first: an editor may move to another position.
  for (int p = 0; p < ColCount(); ++p) set_editor(p, nullptr);
  for (int p = 0; p < ColCount() && p < int(editors.size()); ++p) set_editor(p, editors[size_t(p)]);
}

void KV_column_grid::get_default_colors(bool fixed, TEXT_ELEM& te) const {
  set_text_elem(te, fixed ? long(cs_fixed) : 0L, fixed ? long(gct_header) : long(gct_normal));
}

// Replaces the descriptions without touching the grid's widths or hidden flags; null leaves the
// present ones.
void KV_column_grid::set_columns(const KV_columns* columns) {
  if (columns) Columns = *columns;
}

void KV_column_grid::set_button_width(int width) {
  button_width_ = width;
  InvalidateCell(0, 0);
}

std::string KV_column_grid::get_grid_title() const {
  if (KosztorysName.empty()) return Id;
  if (Id.empty()) return KosztorysName;
  return KosztorysName + " - " + Id;
}

void KV_column_grid::set_koszt_name(const std::string& path) {
  // The folder is cut off before the dot is looked for, so a dot in a folder name does no harm.
  // Only the last extension goes: C:\prace\dom.v2.kst gives dom.v2.
  size_t start = path.find_last_of("\\/");
  start = start == std::string::npos ? 0 : start + 1;
  std::string name = path.substr(start);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  KosztorysName = name;
}

// --- layout ---------------------------------------------------------------------------
void KV_column_grid::setColumnsToData(GridColumnsData& data) const {
  // Writes one record per position, from left to right. Width and hidden flag are kept apart, so a
  // hidden column of 80 at position 2 is stored with width 80 and hidden true, and gets its width
  // back when shown.
  data.align_col_id = getAlignColId();
  data.one_line_list = OneLineList;
  data.align_col_fixed = getAlignColFixed();
  data.records.clear();
  for (int p = 0; p < ColCount(); ++p) {
    const int id = get_col_id(p);
    data.records.push_back({id, p, remembered_width(id), ColWidths(p) == -1});
  }
}

void KV_column_grid::WriteColumnsToString(std::string& value) const {
  GridColumnsData data;
  setColumnsToData(data);
  value = write_columns_string(data);
}

bool KV_column_grid::setColumnsFromData(const GridColumnsData& data) {
  // Everything is checked against the grid before anything changes.
  const auto maps = layout_column_maps(data, pos_to_id_);
  // No maps means the data does not suit this grid; nothing has been changed yet, so the caller
  // keeps the layout it had.
  if (!maps) return false;
  View_Suspension suspend(*this);
  setAlignColId(-1);
  std::vector<TWinControl*> editors;
  saveColEditors(editors);
  std::vector<int> width_of_id(static_cast<size_t>(ColCount()));
  // Current widths are gathered by id under the old order and laid out again under the new one, so
  // that columns carry their widths along before the records are applied.
  for (int p = 0; p < ColCount(); ++p) width_of_id[size_t(pos_to_id_[size_t(p)])] = ColWidths(p);
  pos_to_id_ = maps->position_to_id;
  id_to_pos_ = maps->id_to_position;
  in_widths_changed_ = true;
  for (int p = 0; p < ColCount(); ++p) SetColWidths(p, width_of_id[size_t(pos_to_id_[size_t(p)])]);
  in_widths_changed_ = false;
  for (const Grid_Column_Record& r : data.records) {
    // The align column's width depends on the space left over, so its record is not applied.
    if (r.col_id == data.align_col_id) continue;
    // The width goes first: setColHidden shows a column with the remembered width, and when it
    // hides one it remembers the width set here.
    set_width(r.col_id, r.width);
    setColHidden(r.col_id, r.hidden);
  }
  setAlignColId(data.align_col_id);
  setAlignColFixed(data.align_col_fixed);
  OneLineList = data.one_line_list;
  restoreColEditors(editors);
  return true;
}

bool KV_column_grid::ReadColumnsFromString(const std::string& value) {
  return setColumnsFromData(read_columns_string(value));
}

// Returns true only when a stored layout was found and accepted. A grid without an Id or a program
// without an INI file has nothing to read.
bool KV_column_grid::ReadColumnsFromIni() {
  if (!initialised_ || IniFilename.empty() || Id.empty()) return false;
  TIniFile ini(win::utf16_to_cp1250(IniFilename));
  const std::string value = ini.ReadString(grids_section, Id, "");
  if (value.empty()) return false;
  return ReadColumnsFromString(value);  // a refused value leaves the descriptor layout
}

void KV_column_grid::WriteColumnsToIni() {
  // The view test keeps a layout from being written in the middle of a change; code that suspends
  // the view must update it before calling this.
  if (!initialised_ || !view_valid() || IniFilename.empty() || Id.empty()) return;
  std::string value;
  WriteColumnsToString(value);
  TIniFile ini(win::utf16_to_cp1250(IniFilename));
  // The default given here cannot equal a written layout, so a missing entry counts as different
  // and gets written.
  if (ini.ReadString(grids_section, Id, "\x01") == value) return;  // nothing to write
  if (auto st = ini.WriteString(grids_section, Id, value); !st) report_write_failure(st);
}

void KV_column_grid::report_write_failure(const Kv_Status& status) {
  // Once per grid: the layout is written on every width change. The writer's text names
  // the file and why (a FIFO, a folder, a link, no rights, a full disk).
  if (write_failures_++ > 0) return;
  const std::string text = status.message().empty() ? loc_text("grid.cant_write_file") : status.message();
  message_box(0, this, "%s", text.c_str());
}

// --- drawing --------------------------------------------------------------------------
void KV_column_grid::change_colors() {
  // Works out the two header colours once per colour change, so that painting a header cell just
  // reads them.
  face_gradient_colors(&Colors, header_hi_, header_lo_);
  Invalidate();
}

// The area where a press opens the menu. A cell 20 high gives min(14, 17) = 14 pixels of width,
// one 12 high gives 9. If the cell is not on screen the result is empty and no point lies inside
// it.
TRect KV_column_grid::corner_button_rect() {
  const TRect cell = CellRect(0, 0);
  if (cell.bottom <= cell.top) return {};
  return {cell.left, cell.top, cell.left + std::min(14, cell.Height() - 3), cell.bottom};
}

void KV_column_grid::DrawCellSetData(int col, int row, TRect& rect, TGridDrawState state, long& cell_state,
                                     long& cell_type, std::string& text, long& text_format, long& draw_flags,
                                     bool edited) {
  // The caption is looked up by id, so a header follows its column when that is moved. Before
  // set-up the row is left to the base grid.
  if (row == 0 && initialised_ && FixedRows() > 0) {
    cell_type = gct_header;
    text_format |= DT_CENTER | DT_VCENTER;
    const int id = get_col_id(col);
    text = id >= 0 && id < int(Columns.size()) ? Columns[size_t(id)].Caption : std::string();
  }
  if (ColWidths(col) == -1 || RowHeights(row) == -1) return;
  KV_editors_grid::DrawCellSetData(col, row, rect, state, cell_state, cell_type, text, text_format, draw_flags, edited);
}

void KV_column_grid::draw_cell_finish(TCanvas* canvas, int col, int row, TRect& rect, long cell_state,
                                      long cell_type, long draw_flags, TEXT_ELEM& te, std::string& text) {
  KV_editors_grid::draw_cell_finish(canvas, col, row, rect, cell_state, cell_type, draw_flags, te, text);
  if (col == 0 && row == 0 && ShowMenu) {
    // The width must agree with the shift in draw_cell_text, or the caption of the corner cell
    // would run under the button.
    TRect button{rect.left, rect.top, rect.left + button_width_ + 1, rect.bottom + 1};
    draw_corner_button(canvas, button, button_pressed_, &Colors);
  }
}

// OnDrawBackground may paint the cell itself and clear default_drawing to suppress the standard
// background; cells of type gct_no_background do not reach it.
void KV_column_grid::grid_cell_draw_back(TCanvas* canvas, int col, int row, TEXT_ELEM* te, TRect& rect,
                                         long cell_type, long cell_state) {
  if (cell_type == gct_no_background) return;
  bool default_drawing = true;
  if (OnDrawBackground) OnDrawBackground(this, canvas, col, row, te, rect, cell_type, cell_state, default_drawing);
  if (default_drawing) draw_cell_background(canvas, col, row, rect, te->back_color, cell_type, cell_state);
}

// Picks the fill by priority: focus, then selection, then highlight, then header, then plain
// colour. A focused cell that is also selected is thus drawn as focused.
void KV_column_grid::draw_cell_background(TCanvas* canvas, int col, int row, const TRect& rect, TColor color,
                                          long cell_type, long cell_state) {
  // True in the last fixed column while the columns up to the align column are locked; it gets
  // another header shade, the pin and lines on both sides.
  const bool marker = getAlignColFixed() && col == FixedCols() - 1;
  const int mid = (rect.top + rect.bottom) / 2;
  auto halves = [&](TColor hi, TColor mid_color, TColor lo) {
    fill_gradient_rect(canvas, {rect.left, rect.top, rect.right, mid}, hi, lo);
    fill_gradient_rect(canvas, {rect.left, mid, rect.right, rect.bottom}, mid_color, lo);
  };
  if (cell_state & cs_focused) {
    halves(Colors.FocusGradientHi(), Colors.FocusGradientMid(), Colors.FocusGradientLo());
  } else if (cell_state & cs_selected) {
    halves(Colors.SelGradientHi(), Colors.SelGradientMid(), Colors.SelGradientLo());
  } else if (cell_state & cs_highlighted) {
    halves(blend_colors(Colors.FocusGradientHi(), color, 25), blend_colors(Colors.FocusGradientMid(), color, 25),
           blend_colors(Colors.FocusGradientLo(), color, 25));
  } else if (cell_type == gct_header || cell_type == gct_pressed_header || cell_type == gct_button) {
    TColor hi = header_hi_, lo = header_lo_;
    if (marker) {
      hi = lighten_color(hi, -80);
      lo = lighten_color(lo, -80);
    }
    const TRect r{rect.left + 1, rect.top + 1, rect.right, rect.bottom};
    // A pressed header uses the same two colours the other way round, which makes it look sunk.
    if (cell_type == gct_pressed_header)
      fill_gradient_rect(canvas, r, lo, hi);
    else
      fill_gradient_rect(canvas, r, hi, lo);
    if (marker && row == 0) {
      // The pin says the columns up to here stay put: embossed, then its dark strokes on top.
      const int x = rect.right - 12, y = (rect.top + rect.bottom) / 2 - 5;
      canvas->DrawState(DST_BITMAP | DSS_DISABLED, x, y, {}, &pin_icon());
      canvas->DrawState(DST_BITMAP | DSS_MONO, x, y, {}, &pin_icon());
    }
  } else {
    fill_rect_color(canvas, rect, color);
  }
  if (marker) {
    draw_vert_line(canvas, rect.right - 1, rect.top, rect.bottom, LineColor);
    draw_vert_line(canvas, rect.left, rect.top, rect.bottom, LineColor);
  }
}

namespace {
bool is_button_kind(long cell_type) {
  return cell_type == gct_header || cell_type == gct_pressed_header || cell_type == gct_button;
}
}  // namespace

// The scheme's frame in place of the base grid's grey one.
void KV_column_grid::draw_button(TCanvas* canvas, TRect rect, int, long cell_type) {
  // Works as a pair with draw_cell_frame, which skips these same cell types so that no second
  // frame is drawn over this one.
  if (is_button_kind(cell_type))
    draw_raised_frame(canvas, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, &Colors, true);
}

void KV_column_grid::draw_cell_frame(TCanvas* canvas, int col, int row, TRect rect, long draw_flags, long cell_type) {
  if (!is_button_kind(cell_type)) KV_editors_grid::draw_cell_frame(canvas, col, row, rect, draw_flags, cell_type);
}

void KV_column_grid::draw_cell_text(TCanvas* canvas, int col, int row, TRect rect, TEXT_ELEM& te,
                                    const std::string& text, long text_format, long cell_state) {
  if (col == 0 && row == 0 && ShowMenu) rect.left += button_width_ + 1;
  KV_editors_grid::draw_cell_text(canvas, col, row, rect, te, text, text_format, cell_state);
}

void KV_column_grid::PaintBorder(TCanvas* canvas, const TRect& window_rect) {
  // The base border is painted first, since the frame must end up on top of it.
  KV_editors_grid::PaintBorder(canvas, window_rect);
  draw_grid_border(canvas, window_rect);
}

// Draws a one-pixel frame, BorderLo on the top and left, BorderHi on the bottom and right. The
// second pair starts one pixel in, so the top-right and bottom-left corners keep BorderLo.
void KV_column_grid::draw_grid_border(TCanvas* canvas, const TRect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  canvas->Brush.Style = TBrushStyle::bsSolid;
  canvas->Brush.Color = Colors.BorderLo();
  canvas->FillRect({r.left, r.top, r.right, r.top + 1});
  canvas->FillRect({r.left, r.top, r.left + 1, r.bottom});
  canvas->Brush.Color = Colors.BorderHi();
  canvas->FillRect({r.left + 1, r.bottom - 1, r.right, r.bottom});
  canvas->FillRect({r.right - 1, r.top + 1, r.right, r.bottom});
}

// --- mouse and menu -------------------------------------------------------------------
void KV_column_grid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    // Noted before the early returns below; MouseMove uses the row and height of the press to
    // decide whether a row drag begins.
    mouse_pressed_ = true;
    press_y_ = y;
    press_row_ = MouseCoord(x, y).Y;
  }
  const TRect corner = corner_button_rect();
  if (ShowMenu && button == TMouseButton::mbLeft && x >= corner.left && x < corner.right && y >= corner.top &&
      y < corner.bottom) {
    button_pressed_ = true;
    InvalidateCell(0, 0);
    // The press stops here, and MouseUp holds back the matching release, so the base grid does not
    // see half a click.
    return;
  }
  if (FixedCols() > 0 && FixedRows() > 0) {
    const TRect last_fixed = CellRect(FixedCols() - 1, FixedRows() - 1);
    // A press within 5 pixels of the right edge of the fixed columns, in the header rows, is
    // dropped: with the edge at 100, x from 96 to 104. The base grid can therefore not start
    // resizing at that edge.
    if (last_fixed.right > last_fixed.left && std::abs(x - last_fixed.right) < 5 && y <= last_fixed.bottom) return;
  }
  KV_editors_grid::MouseDown(button, shift, x, y);
}

void KV_column_grid::MouseMove(TShiftState shift, int x, int y) {
  // A row drag starts after more than 10 pixels of vertical travel: pressed at 50, it begins at 61
  // or 39. If BeginRowDrag refuses, mouse_pressed_ stays set and the next move asks again.
  if (mouse_pressed_ && Options().Contains(goRowMoving) && GridState() != TGridState::gsRowMoving &&
      !is_editing() && std::abs(y - press_y_) > 10) {
    int origin = press_row_, destination = press_row_;
    if (origin >= 0 && BeginRowDrag(origin, destination, {x, y})) {
      // Cleared so that one press starts one drag.
      mouse_pressed_ = false;
      BeginRowMoving(origin);
    }
  }
  KV_editors_grid::MouseMove(shift, x, y);
}

bool KV_column_grid::BeginRowDrag(int& origin, int& destination, const TPoint& mouse_pt) {
  // The header rows stay where they are.
  if (origin < FixedRows()) return false;
  bool can = true;
  if (OnCanDragRow) OnCanDragRow(this, origin, destination, mouse_pt, can);
  return can;
}

// Without a handler the drop is allowed. Both row numbers are passed by reference, so OnCanDropRow
// may also change them.
bool KV_column_grid::EndRowDrag(int& origin, int& destination, const TPoint& mouse_pt) {
  bool can = true;
  if (OnCanDropRow) OnCanDropRow(this, origin, destination, mouse_pt, can);
  return can;
}

void KV_column_grid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) mouse_pressed_ = false;
  const TRect corner = corner_button_rect();
  const bool on_button = x >= corner.left && x < corner.right && y >= corner.top && y < corner.bottom;
  // The menu opens on release, and only if the pointer is still on the button; leaving it before
  // letting go cancels the click.
  if (button_pressed_) {
    button_pressed_ = false;
    InvalidateCell(0, 0);
    if (on_button && ShowMenu) {
      if (Enabled() && CanFocus()) SetFocus();
      popup_menu();
    }
    return;
  }
  KV_editors_grid::MouseUp(button, shift, x, y);
}

TMenuItem* KV_column_grid::menu_item(int position) const {
  return position >= 0 && position < int(items_.size()) ? items_[size_t(position)] : nullptr;
}

bool KV_column_grid::get_menu_cols_visible() const { return items_[0]->Visible; }
void KV_column_grid::set_menu_cols_visible(bool visible) { items_[0]->Visible = visible; }

// Opens the menu just below the corner cell. Visibility, check mark and pictures are set at each
// opening, because the values behind them can change after the grid was built.
void KV_column_grid::popup_menu() {
  const TRect cell = CellRect(0, 0);
  const TPoint at = ClientToScreen({cell.left, cell.bottom});
  items_[1]->Visible = SaveDialog != nullptr;  // the export needs a save dialog
  items_[2]->Checked = OneLineList;
  menu_->Images = Images;
  menu_->PopupComponent = this;
  menu_->Popup(at.x, at.y);
}

void KV_column_grid::button_click(TObject* sender) {
  const auto it = std::find(items_.begin(), items_.end(), sender);
  // A sender not in the menu gives -1 and falls to the default branch, which does nothing.
  switch (it == items_.end() ? -1 : int(it - items_.begin())) {
    case 0: execute_dialog(); break;
    case 1: export_grid_from_menu(*this); break;  // only with a SaveDialog, which this program never assigns
    case 2:
      DontUpdateView();
      OneLineList = !OneLineList;
      items_[2]->Checked = OneLineList;
      if (OnOneLineListChanged) OnOneLineListChanged(this);
      // The view must be valid again before the next line, as WriteColumnsToIni returns at once
      // while it is suspended and the new setting would not be stored.
      UpdateView(-1, -1);
      WriteColumnsToIni();
      break;
    case 3: print_all_data(); break;  // disabled in this program (PrintGrid false)
    default: break;
  }
}
