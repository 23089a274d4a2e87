/*
 * Extends a string grid with table-driven fonts and colours, row marks, measured row heights and
 * one column that absorbs spare width. Painting and measuring send a cell down the same path:
 * default values, then the application's event, then colours from the element table. Until
 * UpdateView marks the data valid, the event is not asked and no row is measured. Width changes,
 * resizes and updates meet in update_cols_rows_sizes, which settles the align column first and the
 * row heights after it, with flags that turn away calls coming back from the setters.
 */
#include "cmpt/kv_std_grid.h"

#include <algorithm>
#include <utility>

#include "kv/kvtxlib/kv_assert.h"
#include "kv/kvtxlib/ui/kv_font_objects.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {
// The height of a horizontal scroll bar, as the window system draws it.
constexpr int kv_horizontal_bar_height = 17;
}  // namespace

// The constructor reads both defaults once, so they must be set before a grid is created; a later
// change does not reach existing grids.
KV_FONT* KV_std_grid::DefFontTable = nullptr;
TEXT_ELEM* KV_std_grid::DefTextElemTable = nullptr;

namespace {

// Only row 0 counts as the header; cells in further fixed rows are fixed but keep the normal type.
bool is_header_row_cell(TGridDrawState state, int row) { return state.Contains(gdFixed) && row == 0; }

// The caller's error of reaching the string grid's storage (or the marks) while its
// switch is off: asserted, and false.
bool storage_on(bool on, const char* property, const char* flag) {
  // With assertions inactive the refusal is silent, and the message is not even built.
  if (on || !kv_assertions_active) return on;
  const std::string message =
      std::string("Próba użycia KV_std_grid->"_cp) + property + " przy wyłączonym "_cp + flag + "!";
  return kv_assert(false, message, "..\\cmpt\\kvstdgrd");
}
bool cells_on(bool on, const char* property) { return storage_on(on, property, "UseCells"); }

}  // namespace

KV_std_grid::KV_std_grid(TComponent* owner) : TStringGrid(owner) {
  set_tables(DefFontTable, DefTextElemTable);
  // The hook receives the state before the change: mark_changed gets its negation, the new state,
  // while the event passes the old one on.
  checks_.on_row_changed = [this](int row, bool old_state) {
    mark_changed(row, !old_state);
    if (OnCheckRowChanged) OnCheckRowChanged(this, row, old_state);
    InvalidateRow(row);
  };
}

KV_std_grid::~KV_std_grid() {
  m_up_icon.reset();
  m_down_icon.reset();
}

// Drawn on first use and kept for each direction. For up, i = 0 puts one pixel in row 2 and i = 3
// seven pixels in row 5; for down the same rows run from 5 back to 2.
const TBitmap& KV_std_grid::sort_arrow_picture(bool up) {
  std::unique_ptr<TBitmap>& icon = up ? m_up_icon : m_down_icon;
  if (icon) return *icon;
  icon = std::make_unique<TBitmap>();
  icon->SetSize(7, 8);
  TCanvas* c = icon->Canvas();
  fill_rect_color(c, {0, 0, 7, 8}, clWhite);
  // A triangle four rows high, its point one row in from the top (up) or the bottom.
  for (int i = 0; i < 4; ++i) draw_horz_line(c, 3 - i, up ? 2 + i : 5 - i, 4 + i, clBlack);
  c->release_painter();
  return *icon;
}

// Keeps the pointers, not copies, so both tables must outlive their use by the grid. References
// from table_font die here, because the fonts are built anew. Nothing is measured or repainted;
// UpdateView does that.
void KV_std_grid::set_tables(KV_FONT* fonts, TEXT_ELEM* elements) {
  font_table_ = fonts;
  te_table_ = elements;
  fonts_.clear();
  // Runs without a table too, leaving default fonts, so that table_font has an entry 0 to fall
  // back on.
  for (int i = 0; i < kv_screen_font_count; ++i) {
    fonts_.push_back(std::make_unique<TFont>());
    if (font_table_) kv_font_object(font_table_[i].font, *fonts_.back());
  }
}

// Used as the text margin when drawing and measuring cells; without a font table it is 0.
int KV_std_grid::table_char_width(int index) const {
  return font_table_ ? font_table_[std::clamp(index, 0, kv_screen_font_count - 1)].metrics.average_char_width : 0;
}

TFont& KV_std_grid::table_font(int index) {
  if (index < 0 || index >= int(fonts_.size())) index = 0;
  return *fonts_[size_t(index)];
}

// SizeChanged sets the count whatever the switch says, so the marks match the rows as soon as the
// switch goes on.
void KV_std_grid::set_use_checks(bool on) {
  use_checks_ = on;
  checks_.set_row_count(RowCount());
}

// This accessor and those that follow go through the UseCells check: with the switch off a read
// gives an empty result and a write is dropped.
std::string KV_std_grid::get_cells(int col, int row) const {
  return cells_on(UseCells, "Cells") ? Cells(col, row) : std::string();
}

void KV_std_grid::set_cells(int col, int row, std::string_view text) {
  if (cells_on(UseCells, "Cells")) SetCells(col, row, text);
}

std::vector<std::string> KV_std_grid::get_cols(int col) const {
  return cells_on(UseCells, "Cols") ? Cols(col) : std::vector<std::string>();
}

void KV_std_grid::set_cols(int col, const std::vector<std::string>& texts) {
  if (cells_on(UseCells, "Cols")) SetCols(col, texts);
}

std::vector<std::string> KV_std_grid::get_rows(int row) const {
  return cells_on(UseCells, "Rows") ? Rows(row) : std::vector<std::string>();
}

void KV_std_grid::set_rows(int row, const std::vector<std::string>& texts) {
  if (cells_on(UseCells, "Rows")) SetRows(row, texts);
}

TObject* KV_std_grid::get_objects(int col, int row) const {
  return cells_on(UseCells, "Objects") ? Objects(col, row) : nullptr;
}

void KV_std_grid::set_objects(int col, int row, TObject* object) {
  if (cells_on(UseCells, "Objects")) SetObjects(col, row, object);
}

// --- checks ---------------------------------------------------------------------------
bool KV_std_grid::get_checks(int row) const {
  // Asserts when the switch is off, which is why the grid's own painting and mouse code tests
  // use_checks_ before calling.
  return storage_on(use_checks_, "Checks", "UseChecks") && checks_.get(row);
}

// Does not raise OnCheckChanged; that event comes from the SetCheck methods, CheckAll and
// ClearChecks.
void KV_std_grid::set_checks(int row, bool state) {
  if (storage_on(use_checks_, "Checks", "UseChecks")) mark_row(row, state);
}

// The result tells whether the mark changed; CheckAll and ClearChecks add these results up to
// decide whether to raise their event.
bool KV_std_grid::mark_row(int row, bool state) {
  if (!use_checks_) return false;
  return checks_.mark(row, state);
}

// Toggles the row and reports it as a range of one row.
void KV_std_grid::SetCheckAdd(int row) {
  if (!use_checks_) return;
  mark_row(row, !get_checks(row));
  if (OnCheckChanged) OnCheckChanged(this, row, row);
}

void KV_std_grid::SetCheckOnly(int row) {
  if (!use_checks_) return;
  // Clearing first means the toggle in SetCheckAdd finds the row unmarked and so marks it. If
  // marks were cleared, OnCheckChanged comes twice: once for the whole grid, once for this row.
  ClearChecks();
  checks_.set_anchor(row);
  SetCheckAdd(row);
  set_row(row);
}

void KV_std_grid::SetCheckUpTo(int row, bool keep_current) {
  if (!use_checks_) return;
  // With no marks yet, the range starts from the row that was current before the mouse press,
  // since the press itself may already have moved the cursor. A row of 0 or less there means the
  // target row itself, and the start is never a fixed row.
  if (CheckCount() == 0) checks_.set_anchor(std::max(row_at_press_ > 0 ? row_at_press_ : row, FixedRows()));
  const int anchor = checks_.anchor();
  const int step = row >= anchor ? 1 : -1;
  // The test follows the marking, so the target is included and a range of one row works. Anchor 5
  // and row 3 mark 5, 4 and 3. Rows marked earlier outside the range stay marked.
  for (int r = anchor;; r += step) {
    mark_row(r, true);
    if (r == row) break;
  }
  // The reported range leaves out the anchor: from 5 down to 3 it is 3 to 4, from 2 up to 5 it is
  // 3 to 5.
  if (OnCheckChanged && row != anchor)
    OnCheckChanged(this, step > 0 ? anchor + 1 : row, step > 0 ? row : anchor - 1);
  if (!keep_current) set_row(row);
}

void KV_std_grid::CheckAll() {
  if (!use_checks_) return;
  int changed = 0;
  // Fixed rows are passed over here, while ClearChecks starts at row 0 and so also removes marks
  // that set_checks put on them.
  for (int r = FixedRows(); r < RowCount(); ++r) changed += mark_row(r, true);
  if (changed && OnCheckChanged) OnCheckChanged(this, 0, RowCount() - 1);
}

void KV_std_grid::ClearChecks() {
  if (!use_checks_) return;
  int changed = 0;
  for (int r = 0; r < RowCount(); ++r) changed += mark_row(r, false);
  if (changed && OnCheckChanged) OnCheckChanged(this, 0, RowCount() - 1);
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires:
// with one fixed row and no data rows both are 1.
void KV_std_grid::set_row(int row) { SetRow(std::clamp(row, FixedRows(), std::max(FixedRows(), RowCount() - 1))); }

void KV_std_grid::set_col_widths(int col, int width) {
  // Every negative width becomes -1; check_row_height leaves columns of negative width out of the
  // measuring.
  width = std::max(width, -1);
  // The align column's own width is the narrowest it gets; it takes what is left.
  if (col >= 0 && col == align_col_number_ && width >= 0) AlignColMinWidth = width;
  // Comes after the new minimum is stored, because the width change leads to ColWidthsChanged and
  // a recalculation that reads that minimum.
  SetColWidths(col, width);
}

// Only ever raises the default height. Rows already measured take the new minimum at their next
// check_row_height.
void KV_std_grid::SetMinRowHeight(int height) {
  min_row_height_ = height;
  if (DefaultRowHeight() < height) SetDefaultRowHeight(height);
}

void KV_std_grid::SizeChanged(int old_cols, int old_rows) {
  TStringGrid::SizeChanged(old_cols, old_rows);
  // The bits follow RowCount whatever FixedCols is; rows that go lose their marks.
  checks_.set_row_count(RowCount());
  // Before the first UpdateView there is nothing to measure, so building up the columns and rows
  // costs no layout.
  if (data_valid_) update_cols_rows_sizes(-1);
}

// --- cells ----------------------------------------------------------------------------
void KV_std_grid::set_default_cell_value(int col, int row, TGridDrawState state, long& cell_state, long& cell_type,
                                         std::string& text, long& text_format, long& draw_flags) {
  draw_flags = df_all;
  cell_type = gct_normal;
  text_format = DT_WORDBREAK;
  // Reads the switch directly, because get_cells would assert for a grid that runs with UseCells
  // off.
  text = UseCells ? Cells(col, row) : std::string();
  // The first match wins: a fixed cell is never shown as selected, and a focused one gets both
  // bits.
  if (state.Contains(gdFixed)) {
    cell_state = cs_fixed;
    if (is_header_row_cell(state, row)) cell_type = gct_header;
  } else if (state.Contains(gdFocused)) {
    cell_state = cs_selected | cs_focused;
  } else if (state.Contains(gdSelected)) {
    // With whole-row selection in a focused grid the entire row takes the focused look, not just
    // the cell under the cursor.
    cell_state = Options().Contains(goRowSelect) && Focused() ? cs_selected | cs_focused : cs_selected;
  } else {
    cell_state = 0;
  }
}

void KV_std_grid::DrawCellSetData(int col, int row, TRect& rect, TGridDrawState, long& cell_state, long& cell_type,
                                  std::string& text, long& text_format, long& draw_flags, bool edited) {
  // Without a handler or valid data the defaults stand, and a marked row gets no selected look
  // either.
  if (!OnDrawCellSetData || !data_valid_) return;
  // An edit drops the marks before the application is asked, so the handler already sees them
  // cleared.
  if (edited && use_checks_ && FixedRows() > 0 && CheckCount() > 0) ClearChecks();
  OnDrawCellSetData(this, col, row, rect, cell_state, cell_type, text, text_format, draw_flags, edited);
  // Done after the event, since the handler may assign cell_state outright and would wipe the bit.
  if (use_checks_ && col >= FixedCols() && get_checks(row) && (UseChecksOptions & ucDrawSelected))
    cell_state |= cs_selected;
}

// Types without an entry of their own, buttons and pressed headers among them, use the basic
// field.
int KV_std_grid::get_te_idx(long cell_type) const {
  switch (cell_type) {
    case gct_header: return te_table_header;
    case gct_estimate_name: return te_estimate_name;
    case gct_chapter_name: return te_chapter_name;
    case gct_group_name: return te_group_name;
    case gct_element_name: return te_element_name;
    case gct_blocked_resource: return te_blocked_resource;
    case gct_browsed_text: return te_browsed_text;
    default: return te_basic_field;
  }
}

void KV_std_grid::set_text_elem(TEXT_ELEM& te, long cell_state, long cell_type) const {
  if (!te_table_) return;
  // The type's entry supplies the font and the starting colours; the states below replace colours
  // only, so the font index stays that of the type.
  te = te_table_[get_te_idx(cell_type)];
  auto take = [&](int index, bool text_too) {
    if (text_too) te.text_color = te_table_[index].text_color;
    te.back_color = te_table_[index].back_color;
  };
  // The order is the priority, as each later state overwrites the earlier: a selected and focused
  // cell ends in the active field's colours. A disabled cell of a special type keeps its text
  // colour and changes only the background.
  if (cell_state & cs_disabled) take(te_unavailable_field, cell_type == gct_normal);
  if (cell_state & cs_fixed) take(te_table_header, true);
  if (cell_state & cs_selected) take(te_marked_field, true);
  if (cell_state & cs_focused) take(te_active_field, true);
}

// The caller supplies draw_state in the structure; the other values are reset and filled in here.
// A negative width or height gives an empty rectangle.
void KV_std_grid::GetCellData(int col, int row, GridCellDataType* data) {
  if (!data) return;
  data->rect = {0, 0, std::max(ColWidths(col), 0), std::max(RowHeights(row), 0)};
  data->cell_state = data->cell_type = data->text_format = data->draw_flags = 0;
  data->text.clear();
  set_default_cell_value(col, row, data->draw_state, data->cell_state, data->cell_type, data->text, data->text_format,
                         data->draw_flags);
  DrawCellSetData(col, row, data->rect, data->draw_state, data->cell_state, data->cell_type, data->text,
                  data->text_format, data->draw_flags, false);
  // Must precede set_text_elem, so that the colours are the cell's own, untouched by cursor,
  // selection or mark.
  data->cell_state &= ~(cs_selected | cs_focused);
  set_text_elem(data->te, data->cell_state, data->cell_type);
  if (BeforeDrawCell) BeforeDrawCell(this, col, row, data->te);
  data->filled = 1;
  data->word = 0;
}

// Answers as if the cell had the focus, wherever the cursor really is.
long KV_std_grid::get_cell_state(int col, int row) { return focused_cell_state(col, row, 0, false); }

long KV_std_grid::focused_cell_state(int col, int row, long added_state, bool edited) {
  TGridDrawState state;
  state << gdFocused;
  long cell_state = 0, cell_type = 0, format = 0, flags = 0;
  std::string text;
  TRect r = CellRect(col, row);
  set_default_cell_value(col, row, state, cell_state, cell_type, text, format, flags);
  // Added before the event, so the handler can see these bits and change them.
  cell_state |= added_state;
  DrawCellSetData(col, row, r, state, cell_state, cell_type, text, format, flags, edited);
  return cell_state;
}

// --- painting -------------------------------------------------------------------------
void KV_std_grid::Paint() {
  if (!repaint_) return;
  // Has to run before the spans are read below, because it may change widths and heights.
  if (!data_valid_) UpdateView(-1, -1);
  if (!te_table_ || !font_table_) {
    TStringGrid::Paint();
    return;
  }
  const int cw = ClientWidth(), ch = ClientHeight();
  const TGridRect sel = Selection();
  const bool focused = Focused();
  int right = 0, bottom = 0;
  // The geometry of the shown cells is found once: measuring each cell on its own walks
  // the rows above it.
  const std::vector<TGridSpan> cols = shown_col_spans(), rows = shown_row_spans();
  for (const TGridSpan& rs : rows) {
    const int r = rs.index;
    for (const TGridSpan& cs : cols) {
      const int c = cs.index;
      const TRect where = Rect(cs.start, rs.start, cs.start + cs.size, rs.start + rs.size);
      // A cell without area is skipped, so the application's event is not raised for it during
      // painting.
      if (where.right <= where.left || where.bottom <= where.top) continue;
      TGridDrawState state;
      // A fixed cell gets this state alone, even when the selection covers its row or column.
      if (c < FixedCols() || r < FixedRows()) {
        state << gdFixed;
      } else {
        if (focused && c == Col() && r == Row()) state << gdFocused;
        if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom) state << gdSelected;
      }
      DrawCell(c, r, where, state);
      right = std::max(right, where.right + GridLineWidth());
      bottom = std::max(bottom, where.bottom + GridLineWidth());
    }
  }
  // The area past the last column and below the last row.
  fill_rect_color(&canvas_, {right, 0, cw, ch}, Color());
  // Stops at right, because the strip filled just before already runs the full height beyond it.
  fill_rect_color(&canvas_, {0, bottom, right, ch}, Color());
}

void KV_std_grid::select_cell_font(TCanvas* canvas, const TEXT_ELEM& te, long cell_state) {
  // Assign comes first to drop the styles of the cell drawn before; otherwise bold or strike-out
  // would carry over.
  canvas->Font.Assign(table_font(te.font_index));
  if (cell_state & cs_bold) canvas->Font.Style |= fsBold;
  if (cell_state & cs_strike_out) canvas->Font.Style |= fsStrikeOut;
}

void KV_std_grid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (!te_table_ || !font_table_) {
    TStringGrid::DrawCell(col, row, rect, state);
    return;
  }
  // From here the order of the steps decides what lies on top: background, text with its sort
  // arrow, raised edge, grid lines, and last the mark and the application's own finish.
  drawing_ = true;
  long cell_state = 0, cell_type = 0, text_format = 0, draw_flags = 0;
  std::string text;
  // The event gets a copy. find_row_height reads a changed rectangle as a wish for more height;
  // while drawing, the cell keeps the rectangle it was given.
  TRect r = rect;
  set_default_cell_value(col, row, state, cell_state, cell_type, text, text_format, draw_flags);
  DrawCellSetData(col, row, r, state, cell_state, cell_type, text, text_format, draw_flags, false);
  TEXT_ELEM te;
  set_text_elem(te, cell_state, cell_type);
  TCanvas* canvas = Canvas();
  // Gives BeforeDrawCell a canvas with the element's plain font. Changes meant for the text belong
  // in te, as draw_cell_text selects the font again from there.
  select_cell_font(canvas, te, 0);
  if (BeforeDrawCell) BeforeDrawCell(this, col, row, te);

  TRect local = rect;  // the cell; its lines lie just right of and below it
  if (draw_flags & df_background) grid_cell_draw_back(canvas, col, row, &te, local, cell_type, cell_state);
  if ((draw_flags & df_text) && !text.empty()) {
    TRect text_rect = local;
    if (OnDrawCellText) OnDrawCellText(this, col, row, text_rect);
    draw_cell_text(canvas, col, row, text_rect, te, text, text_format, cell_state);
    // Has to follow draw_cell_text, since the arrow's place is measured with the font selected
    // there. A header with empty text gets no arrow.
    if (cell_type == gct_header && col == SortColNumber) draw_sort_arrow(canvas, local, text, text_format);
  }
  if (draw_flags & df_background) draw_button(canvas, local, col, cell_type);
  draw_cell_frame(canvas, col, row, local, draw_flags, cell_type);
  draw_cell_finish(canvas, col, row, local, cell_state, cell_type, draw_flags, te, text);
  drawing_ = false;
}

void KV_std_grid::grid_cell_draw_back(TCanvas* canvas, int col, int, TEXT_ELEM* te, TRect& rect, long cell_type,
                                      long) {
  if (cell_type == gct_no_background) return;
  TRect r = rect;
  // A header also covers the grid lines of the zero-width columns directly to its right: two such
  // columns with a line width of 1 widen it by 2 pixels.
  if (cell_type == gct_header)
    for (int c = col + 1; c < ColCount() && ColWidths(c) == 0; ++c) r.right += GridLineWidth();
  fill_rect_color(canvas, r, te->back_color);
}

void KV_std_grid::draw_button(TCanvas* canvas, TRect rect, int, long cell_type) {
  if (cell_type != gct_header && cell_type != gct_pressed_header && cell_type != gct_button) return;
  KV_Colors edge;
  // Swapping the light and dark edges makes the same raised frame look pressed in.
  if (cell_type == gct_pressed_header) {
    edge.set_color(kci_border_hi, clBtnShadow);
    edge.set_color(kci_border_lo, clBtnHighlight);
  }
  draw_raised_frame(canvas, rect, &edge, true);
}

void KV_std_grid::draw_cell_frame(TCanvas* canvas, int, int, TRect rect, long draw_flags, long) {
  const int line = GridLineWidth();
  if (rect.right <= rect.left || rect.bottom <= rect.top || line == 0) return;
  // Grown by the line width, because the lines lie outside the cell: a cell from 0 to 20 with a
  // line of 1 gets its bottom line at y = 20.
  rect.right += line;
  rect.bottom += line;
  if (draw_flags & df_bottom_line) draw_horz_line(canvas, rect.left, rect.bottom - 1, rect.right, LineColor);
  if (draw_flags & df_right_line) draw_vert_line(canvas, rect.right - 1, rect.top, rect.bottom, LineColor);
}

void KV_std_grid::draw_cell_text(TCanvas* canvas, int, int row, TRect rect, TEXT_ELEM& te, const std::string& text,
                                 long text_format, long cell_state) {
  // An error overrides the element's text colour only; the background stays as already filled.
  const TColor color = (cell_state & cs_error) && te_table_ ? te_table_[te_wrong_entry].text_color : te.text_color;
  // Fixed rows are exempt, so headers can still wrap in a one-line list.
  if (OneLineList && row >= FixedRows()) text_format = (text_format & ~long(DT_WORDBREAK)) | DT_SINGLELINE | DT_END_ELLIPSIS;
  if (text_format & DT_RIGHT) text_format |= DT_NOCLIP;
  select_cell_font(canvas, te, cell_state);
  const int margin = table_char_width(te.font_index);
  grid_draw_text(canvas, margin, color, rect, text, unsigned(text_format));
}

void KV_std_grid::draw_sort_arrow(TCanvas* canvas, const TRect& r, const std::string& text, long text_format) {
  const int tw = canvas->TextWidth(text);
  // The arrow stands after left or centred text and before right-aligned text. In a cell from 0 to
  // 100 with text 30 wide, x is 36 for left, 70 for centred and 58 for right alignment.
  int x = (text_format & DT_CENTER) ? (r.left + r.right) / 2 + tw / 2 + 5
          : (text_format & DT_RIGHT) ? r.right - tw - 12
                                     : r.left + tw + 6;
  // Keeps the seven-pixel arrow within the right edge when the text fills the cell.
  x = std::min(x, r.right - 8);
  const int y = (r.top + r.bottom) / 2 - (SortColType == sctUp ? 4 : 3);
  // Pressed into the header: the light edge of the disabled look below and right, the
  // arrow itself in black over its shadow.
  const TBitmap& arrow = sort_arrow_picture(SortColType == sctUp);
  canvas->DrawState(DST_BITMAP | DSS_DISABLED, x, y, {}, &arrow);
  canvas->DrawState(DST_BITMAP | DSS_MONO, x, y, {}, &arrow);
}

void KV_std_grid::draw_cell_finish(TCanvas* canvas, int col, int row, TRect& rect, long cell_state, long cell_type,
                                   long draw_flags, TEXT_ELEM& te, std::string& text) {
  if (!data_valid_) return;
  // The mark is drawn in column 0 alone and before the event, so the application can paint over
  // it.
  if (col == 0 && use_checks_ && (UseChecksOptions & ucDrawCheck) && get_checks(row)) {
    TRect r = rect;
    draw_symbol(CHECK, te, r);
  }
  if (OnDrawCellFinish) OnDrawCellFinish(this, canvas, col, row, rect, cell_state, cell_type, draw_flags, te, text);
}

// Copied from the grid's font on each call, so a changed size is picked up. The reference is to
// one shared member that the next call rewrites.
const TFont& KV_std_grid::symbol_font() {
  symbol_font_.Assign(*Font());
  symbol_font_.Name = "Symbol";
  return symbol_font_;
}

void KV_std_grid::draw_symbol(const char* symbol, TEXT_ELEM& te, TRect& rect) {
  // The element's font entry with the Symbol font in place of its own.
  draw_text_in_cell(symbol_font(), table_char_width(te.font_index), te.text_color, rect, symbol, 0, false);
}

int KV_std_grid::grid_cell_draw_text(const KV_FONT* font, const TEXT_ELEM* te, TRect& rect, std::string_view text,
                                     long text_format, bool arrow_room) {
  if (!font || !te) return 0;
  TFont face;
  // A pointer into the font table is turned into its index to reuse the font already built; for
  // any other entry a font is made for this call.
  if (font_table_ && font >= font_table_ && font < font_table_ + kv_screen_font_count)
    face.Assign(table_font(int(font - font_table_)));
  else
    kv_font_object(font->font, face);
  return draw_text_in_cell(face, font->metrics.average_char_width, te->text_color, rect, text, text_format,
                           arrow_room);
}

int KV_std_grid::draw_text_in_cell(const TFont& face, int char_width, TColor color, TRect& rect,
                                   std::string_view text, long text_format, bool arrow_room) {
  TCanvas* canvas = Canvas();
  // The canvas font is put back at the end, so a call from an event in the middle of a cell does
  // not disturb the drawing that follows.
  TFont saved;
  saved.Assign(canvas->Font);
  canvas->Font.Assign(face);
  TRect r = rect;
  // Narrows a copy, so the caller's rectangle keeps its width.
  if (arrow_room) r.right -= 3 * get_arrow_width();
  const int height = grid_draw_text(canvas, char_width, color, r, text, unsigned(text_format));
  canvas->Font.Assign(saved);
  return height;
}

// --- row heights ----------------------------------------------------------------------
int KV_std_grid::calculate_cell_height(int font_index, TRect& rect, int min_lines, int col, int row, long,
                                       long cell_state, const std::string& text, long text_format) {
  // Measures on a canvas of its own, with the same font and styles that select_cell_font would
  // set, so lines wrap as they will when drawn.
  TCanvas measure;
  measure.Font.Assign(table_font(font_index));
  if (cell_state & cs_bold) measure.Font.Style |= fsBold;
  if (cell_state & cs_strike_out) measure.Font.Style |= fsStrikeOut;
  // The handler may change rect. A narrower one makes the text wrap sooner, and a taller one
  // reaches find_row_height through the reference.
  if (OnDrawCellText) OnDrawCellText(this, col, row, rect);
  const int margin = table_char_width(font_index);
  TRect r{rect.left, 0, rect.right, 10000};
  int height = grid_draw_text(&measure, margin, clBlack, r, text, unsigned(text_format) | DT_CALCRECT);
  // At least 1, as the next line divides by it.
  const int line = std::max(1, measure.TextHeight("Wy"));
  // The 4 is vertical padding. With a line of 16 and a minimum of one line, a height of 12 gives
  // (12 - 4) / 16 = 0 lines and is raised to 20.
  if ((height - 4) / line < min_lines) height = min_lines * line + 4;
  return height;
}

int KV_std_grid::find_row_height(int row, int col) {
  // Without valid data the present height is the answer, so the row stays as it is.
  if (!data_valid_) return RowHeights(row);
  ++metering_;
  TGridDrawState state;
  if (col < FixedCols() || row < FixedRows()) state << gdFixed;
  else if (col == Col() && row == Row()) state << (Focused() ? gdFocused : gdSelected);
  long cell_state = 0, cell_type = 0, text_format = 0, draw_flags = 0;
  std::string text;
  // Starts only one grid line high, so that a height set by the application stands out from
  // start_height.
  TRect r{0, 0, ColWidths(col) + GridLineWidth() - 1, GridLineWidth()};
  const int start_height = r.Height();
  set_default_cell_value(col, row, state, cell_state, cell_type, text, text_format, draw_flags);
  DrawCellSetData(col, row, r, state, cell_state, cell_type, text, text_format, draw_flags, false);
  if (OneLineList && row >= FixedRows()) text_format = (text_format & ~long(DT_WORDBREAK)) | DT_SINGLELINE;
  int extra = 0;
  if (OnCountHeight) OnCountHeight(this, row, extra);
  int height = RowHeights(row);
  if (te_table_ && font_table_) {
    TEXT_ELEM te;
    set_text_elem(te, cell_state, cell_type);
    const int line = font_table_[std::clamp(te.font_index, 0, kv_screen_font_count - 1)].metrics.text_height;
    // A cell without text still gets one line of its font plus the padding of 4.
    height = (draw_flags & df_text) && !text.empty()
                 ? calculate_cell_height(te.font_index, r, 1, col, row, cell_type, cell_state, text, text_format)
                 : line + 4;
  }
  // The application (or OnDrawCellText) may give the cell its own height in the rectangle.
  if (r.Height() != start_height && r.Height() > height) height = r.Height();
  --metering_;
  // Each column's result carries the extra, but check_row_height takes the maximum, so an equal
  // extra counts once for the row.
  return height + extra;
}

int KV_std_grid::check_row_height(int row, bool apply, bool all_cols) {
  int height = 0;
  // Without all_cols the align column alone decides (the others keep one line).
  const int align = align_col_number_;
  // An align column that is out of range or hidden cannot decide the height, so then all columns
  // are measured after all.
  const bool align_only = !all_cols && align >= 0 && align < ColCount() && !IsColHidden(align);
  for (int c = 0; c < ColCount(); ++c)
    if (ColWidths(c) >= 0 && (!align_only || c == align)) height = std::max(height, find_row_height(row, c));
  DrawCellSetRowHeight(row, height);
  // Applied after the event, so the application cannot push a row below the minimum.
  height = std::max(height, min_row_height_);
  // Hidden rows, with a negative height, stay hidden, and an unchanged height is not set again,
  // which saves the notifications.
  if (apply && RowHeights(row) >= 0 && RowHeights(row) != height) SetRowHeights(row, height);
  return height;
}

void KV_std_grid::DrawCellSetRowHeight(int row, int& height) {
  if (OnDrawCellSetRowHeight && data_valid_) OnDrawCellSetRowHeight(this, row, height);
}

int KV_std_grid::grid_cell_height(long cell_type, int width, std::string_view text, long text_format) {
  TCanvas measure;
  // Needs no cell: the type alone picks the font, and the margin is 0, so the result is the bare
  // text's height at the given width.
  measure.Font.Assign(table_font(te_table_ ? te_table_[get_te_idx(cell_type)].font_index : 0));
  unsigned format = unsigned(text_format);
  if (OneLineList) format = (format & ~unsigned(DT_WORDBREAK)) | DT_SINGLELINE;
  TRect r{0, 0, width, 0};
  return grid_draw_text(&measure, 0, clBlack, r, text, format | DT_CALCRECT);
}

void KV_std_grid::check_visible_rows_height() {
  if (!AutoRowHeight || measuring_rows_ || RowCount() == 0 || !data_valid_) return;
  // Changing a height can move the view, and TopLeftChanged then calls back here; the flag turns
  // that inner call away.
  measuring_rows_ = true;
  for (int r = 0; r < FixedRows(); ++r) check_row_height(r, true, true);
  // The rows in view as the heights now stand: rows above that get lower bring rows
  // below into view, which are measured too.
  for (int r = TopRow(); r <= std::min(RowCount() - 1, TopRow() + VisibleRowCount()); ++r) check_row_height(r, true, true);
  measuring_rows_ = false;
  Invalidate();
}

void KV_std_grid::UpdateView(int from_row, int to_row) {
  // Must be set before the sizes are updated, since measuring is skipped while the data is not
  // valid.
  data_valid_ = true;
  // Two negative arguments keep the range of an earlier call; if either is given, both are
  // replaced, and a negative one then means no limit on its side.
  if (from_row >= 0 || to_row >= 0) {
    range_from_ = from_row;
    range_to_ = to_row;
  }
  update_cols_rows_sizes(-1);
  Invalidate();
}

void KV_std_grid::set_align_col_number(int col, bool keep_min_width) {
  align_col_number_ = col;
  // Taken before the update below, which may already stretch or shrink the column.
  if (col > -1 && !keep_min_width) AlignColMinWidth = ColWidths(col);
  update_cols_rows_sizes(-1);
}

void KV_std_grid::recalc_align_col_size(int width) {
  const int align = align_col_number_;
  if (align < 0 || align >= ColCount() || IsColHidden(align)) return;
  // Shown columns take their width and one grid line; hidden ones take nothing.
  int taken = GridLineWidth();
  for (int c = 0; c < ColCount(); ++c)
    if (c != align && !IsColHidden(c)) taken += ColWidths(c) + GridLineWidth();
  int w = width - taken;
  // Remembered for check_all_rows_height, which adds room for a scroll bar when the columns no
  // longer fit.
  align_at_min_ = w < AlignColMinWidth;
  if (align_at_min_) w = AlignColMinWidth;
  if (ColWidths(align) != w) SetColWidths(align, w);
}

void KV_std_grid::update_cols_rows_sizes(int width) {
  // Setting widths, heights or the grid's own size can lead back here through ColWidthsChanged or
  // qt_resized.
  if (recalculating_) return;
  recalculating_ = true;
  const bool valid = data_valid_;
  data_valid_ = false;  // widths set here are no user's change
  recalc_align_col_size(width < 0 ? ClientWidth() : width);
  // Restored before the heights, which are measured only for valid data; they come after the
  // widths because wrapping depends on them.
  data_valid_ = valid;
  if (AutoSize) check_all_rows_height();
  else check_visible_rows_height();
  recalculating_ = false;
}

void KV_std_grid::check_all_rows_height() {
  if (measuring_all_ || RowCount() == 0 || !data_valid_) return;
  measuring_all_ = true;
  const int from = range_from_ >= 0 && range_from_ < RowCount() ? range_from_ : 0;
  // The end is exclusive, so RowCount itself is allowed; a value out of range falls back to all
  // rows.
  const int to = range_to_ >= 0 && range_to_ <= RowCount() ? range_to_ : RowCount();
  int sum = 0;
  for (int r = from; r < to; ++r) {
    const int h = AutoRowHeight ? check_row_height(r, true, true) : RowHeights(r);
    if (RowHeights(r) >= 0) sum += h + GridLineWidth();
  }
  if (OnRowSizeChanged) OnRowSizeChanged(this);
  if (AutoSize) {
    // Room for the horizontal bar when the columns are wider than the client.
    const int bar = align_at_min_ && ScrollBars() != vcl::TScrollStyle::ssNone &&
                            ScrollBars() != vcl::TScrollStyle::ssVertical
                        ? kv_horizontal_bar_height
                        : 0;
    // Three rows of 20 with lines of 1 give 63, plus 2 makes 65, or 82 with the bar. An equal
    // height is not set again.
    if (Height() != sum + 2 + bar) SetHeight(sum + 2 + bar);
  } else {
    Invalidate();
  }
  measuring_all_ = false;
}

void KV_std_grid::qt_resized(int width, int height) {
  TStringGrid::qt_resized(width, height);
  if (data_valid_ && repaint_) update_cols_rows_sizes(-1);
}

void KV_std_grid::ColWidthsChanged() {
  // The user's drag; widths the grid sets meanwhile (the align column) are not.
  if (GridState() == TGridState::gsColSizing && !recalculating_) col_sized_by_user_ = true;
  TStringGrid::ColWidthsChanged();
  // A change in another column alters what is left for the align column and may rewrap text.
  if (data_valid_) update_cols_rows_sizes(-1);
}

void KV_std_grid::TopLeftChanged() {
  TStringGrid::TopLeftChanged();
  // Rows scrolled into view may never have been measured.
  check_visible_rows_height();
}

// --- mouse and keys -------------------------------------------------------------------
void KV_std_grid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Read before the inherited handler moves the cursor; SetCheckUpTo may start its range from this
  // row.
  row_at_press_ = Row();
  last_mouse_ = {x, y};
  if (OnBeforeMouseDown) OnBeforeMouseDown(this, button, shift, x, y);
  const TGridCoord cell = MouseCoord(x, y);
  // A right press moves the cursor first, so a menu opened by it finds the clicked cell current.
  if (button == TMouseButton::mbRight && cell.X >= FixedCols() && cell.Y >= FixedRows()) {
    SetCol(cell.X);
    SetRow(cell.Y);
  }
  // The menu the press may open: the header rows' or the data rows'.
  if (button == TMouseButton::mbRight && (cells_menu_ || head_menu_) && cell.Y >= 0)
    SetPopupMenu(cell.Y < FixedRows() ? head_menu_ : cells_menu_);
  press_row_ = cell.Y;
  TStringGrid::MouseDown(button, shift, x, y);
  // A double press is left out here, as DblClick reports it through OnDblClickHead.
  if (button == TMouseButton::mbLeft && !(shift & ssDouble) && cell.Y >= 0 && cell.Y < FixedRows() && data_valid_ &&
      OnClickHead)
    OnClickHead(this, cell.X, cell.Y);
}

// Index 0 is the data rows' menu, 1 the header's; other values are ignored. The grid does not own
// the menus: it asks for notice of their end and clears its pointers in Notification.
void KV_std_grid::set_popup_menu(int index, TPopupMenu* menu) {
  if (index != 0 && index != 1) return;
  TPopupMenu*& slot = index == 0 ? cells_menu_ : head_menu_;
  TPopupMenu* other = index == 0 ? head_menu_ : cells_menu_;
  if (slot && slot != other) slot->RemoveFreeNotification(this);  // the other slot still needs word of its end
  slot = menu;
  if (menu) menu->FreeNotification(this);
  if (index == 0) SetPopupMenu(menu);
}

void KV_std_grid::Notification(TComponent* component, TOperation operation) {
  TStringGrid::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Compared before the slots are cleared, or the match would be lost. One menu may fill both
  // slots, so both are tested below.
  if (component == PopupMenu() && (component == cells_menu_ || component == head_menu_)) SetPopupMenu(nullptr);
  if (component == cells_menu_) cells_menu_ = nullptr;
  if (component == head_menu_) head_menu_ = nullptr;
}

void KV_std_grid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  const TGridCoord cell = MouseCoord(x, y);
  // Marks react only if press and release hit the same row; the reset that follows makes a release
  // without its own press count for nothing.
  const bool same_row = press_row_ >= 0 && cell.Y == press_row_;
  press_row_ = -1;
  if (use_checks_ && FixedCols() >= 1 && same_row && cell.X >= 0 && button != TMouseButton::mbRight) {
    // A left click on a data row marks if it hits a fixed column, comes with Shift or Ctrl, or
    // lands on a marked row. A plain click on an unmarked row's data cell clears all marks
    // instead.
    const bool check_click = button == TMouseButton::mbLeft && !(shift & ssAlt) && cell.Y >= FixedRows() &&
                             (cell.X < FixedCols() || (shift & (ssShift | ssCtrl)) || get_checks(cell.Y));
    if (check_click) {
      if (shift & ssShift)
        SetCheckUpTo(cell.Y, false);
      else if (shift & ssCtrl)
        SetCheckAdd(cell.Y);
      else
        SetCheckOnly(cell.Y);
    } else if (CheckCount() > 0) {
      ClearChecks();
    }
  }
  // Reset before the inherited call, which ends the drag and may set the final width; the exchange
  // below then sees just that change.
  col_sized_by_user_ = false;
  TStringGrid::MouseUp(button, shift, x, y);
  // Once per drag of a column border, after every width it caused has settled.
  if (std::exchange(col_sized_by_user_, false) && OnColSizeChanged) OnColSizeChanged(this);
}

void KV_std_grid::DblClick() {
  // The event brings no position, so the one stored by the last MouseDown is used.
  const TGridCoord cell = MouseCoord(last_mouse_.x, last_mouse_.y);
  if (cell.Y >= 0 && cell.Y < FixedRows()) {
    if (data_valid_ && OnDblClickHead) OnDblClickHead(this, cell.X, cell.Y);
    // A double click on a header stops here, with or without a handler.
    return;
  }
  TStringGrid::DblClick();
}

void KV_std_grid::KeyDown(uint16_t& key, TShiftState shift) {
  if (ArrowsChangeRow && !(shift & (ssShift | ssCtrl | ssAlt)) && (key == VK_RIGHT || key == VK_LEFT)) {
    // Past the row's last shown cell the cursor wraps to the next shown row, in one move
    // that SelectCell may refuse as a whole.
    const int step = key == VK_RIGHT ? 1 : -1;
    // Returns the first index from the start that is not hidden, or -1 once the range is left.
    auto shown = [](int from, int step, int lo, int hi, auto hidden) {
      for (int i = from; i >= lo && i <= hi; i += step)
        if (!hidden(i)) return i;
      return -1;
    };
    auto col_hidden = [this](int c) { return IsColHidden(c); };
    auto row_hidden = [this](int r) { return IsRowHidden(r); };
    if (shown(Col() + step, step, FixedCols(), ColCount() - 1, col_hidden) < 0) {
      const int row = shown(Row() + step, step, FixedRows(), RowCount() - 1, row_hidden);
      const int col = shown(step > 0 ? FixedCols() : ColCount() - 1, step, FixedCols(), ColCount() - 1, col_hidden);
      // With one fixed column of four, Right in column 3 of row 2 goes to column 1 of row 3.
      // Without a further shown row the key goes on to the inherited handling.
      if (row >= 0 && col >= 0) {
        FocusCell(col, row, true);
        key = 0;
        return;
      }
    }
  }
  // Ctrl with Alt is excluded because Windows reports AltGr that way, and AltGr+A types a letter
  // on some keyboards.
  if (key == 'A' && (shift & ssCtrl) && !(shift & ssAlt) && use_checks_) {
    DontUpdateView();
    CheckAll();
    UpdateView(-1, -1);
    key = 0;
    return;
  }
  // Toggles the row being left, so it must run before the inherited handler moves the cursor.
  if (use_checks_ && (shift & ssShift) && (key == VK_UP || key == VK_DOWN)) SetCheckAdd(Row());
  TStringGrid::KeyDown(key, shift);
}

void KV_std_grid::KeyPress(char& key) {
  // Enter opens no editor on a cell the application disabled (a whole-row cursor has
  // no cell of its own to refuse).
  if (key == '\r' && !Options().Contains(goRowSelect) && Col() >= FixedCols() && Row() >= FixedRows() &&
      (get_cell_state(Col(), Row()) & cs_disabled)) {
    key = 0;
    return;
  }
  TStringGrid::KeyPress(key);
}

bool KV_std_grid::DoMouseWheel(TShiftState, int delta, TPoint) {
  // One wheel notch is 120, positive when turned away from the user. Smaller deltas give 0 here.
  int steps = delta / 120;
  if (m_use_win_scrolling) {
    // As the scroll bar would: a line for one notch, else the thumb dragged by the notches.
    if (steps == 1 || steps == -1) {
      // Moves the top row by one shown row, skipping hidden ones; if none is left in that
      // direction the view stays.
      int top = TopRow() - steps;
      while (top >= FixedRows() && top < RowCount() && IsRowHidden(top)) top -= steps;
      if (top >= FixedRows() && top < RowCount()) SetTopRow(top);
    } else if (steps != 0) {
      // Two notches towards the user, a delta of -240, give steps = -2, so a top row of 5 becomes
      // 7.
      qt_scrolled(true, std::clamp(TopRow() - steps, FixedRows(), std::max(FixedRows(), RowCount() - 1)));
    }
    return true;
  }
  // When the wheel moves the cursor, a partial notch counts as a whole one: a delta of -40 goes
  // one row down, and set_row keeps the result within the data rows.
  if (steps == 0 && delta != 0) steps = delta > 0 ? 1 : -1;
  set_row(Row() - steps);
  return true;
}
