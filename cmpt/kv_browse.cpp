/*
 * Shows lines of text in a grid where a row is painted as one strip across the columns, so a
 * column is only a horizontal scroll step. Lines come from the GetTextLine callback, either
 * together in fill or one by one from DrawCell after prepare has marked the rows unread. Both ways
 * end in add_line, which splits frame codes from the text and widens the grid to fit. Painting
 * relies on the letter sizes measured by set_font, so a font change has to go through it.
 */
#include "cmpt/kv_browse.h"

#include "cmpt/kv_browse_frames.h"
#include "kv/kvtxlib/ui/kv_look.h"

using namespace vcl;

namespace {

constexpr const char* no_data_function = "Brak funkcji danych !";
constexpr int max_columns = 20;

int divide_up(int value, int by) { return by > 0 ? (value + by - 1) / by : value; }

void apply_browse_look(TControl* c, const Kv_Look_Context& ctx) {
  auto* grid = static_cast<KV_browse*>(c);
  TFont font;
  ctx.element_font(te_browsed_text, font);
  grid->set_font(&font);
  grid->set_color(0, ctx.element_text_color(te_basic_field));
  grid->set_color(1, ctx.element_back_color(te_basic_field));
  grid->set_color(2, ctx.element_text_color(te_edited_field));
  grid->set_color(3, ctx.element_back_color(te_edited_field));
}

}  // namespace

void kv_register_browse_look_rule() {
  static const bool registered = [] {
    kv_register_look_rule({[](TControl* c) { return dynamic_cast<KV_browse*>(c) != nullptr; },
                           [](TControl* c, const Kv_Look_Context& ctx) {
                             apply_browse_look(c, ctx);
                             return true;
                           }});
    return true;
  }();
  (void)registered;
}

KV_browse::KV_browse(TComponent* owner) : TStringGrid(owner) {
  kv_register_browse_look_rule();
  SetFixedRows(0);
  SetFixedCols(0);
  SetGridLineWidth(0);
  SetColCount(2);
  SetRowCount(1);
  DefaultDrawing = false;
  SetOptions(TGridOptions{goThumbTracking});
  // The base constructor cannot reach this class's SizeChanged override, so the flags are sized
  // here for the rows that exist already.
  unread_.assign(size_t(RowCount()), false);
  // The strokes line up with the text only in a fixed-pitch font.
  Font()->Name = "Courier New";
  Font()->Size = 10;
  Font()->Pitch = TFontPitch::fpFixed;
  Font()->Color = colors_[0];
  SetColor(colors_[1]);
  frame_brush_.Color = colors_[0];
  // The window exists from the start: the metrics follow the font at once.
  set_font(Font());
}

// --- lines ----------------------------------------------------------------------------
void KV_browse::clear() {
  SetRowCount(1);
  SetColCount(2);
  SetCells(0, 0, "");
  widest_row_ = 0;
}

// Marks the rows unread and returns; DrawCell fetches each one when it is first painted. A
// non-zero width, in characters, sets the scroll range at row 0, as later lines are not known yet;
// with 0 each line is measured as it arrives.
void KV_browse::prepare(void* param, int width, int rows) {
  clear();
  fixed_width_ = width;
  data_ = param;
  SetRowCount(rows);
  if (GetTextLine) {
    unread_.assign(size_t(RowCount()), true);
    return;
  }
  std::fill(unread_.begin(), unread_.end(), false);
  add_line(no_data_function, 0);
}

void KV_browse::fill(void* param, int rows) {
  clear();
  fixed_width_ = 0;
  data_ = param;
  if (rows > 0) SetRowCount(rows);
  std::fill(unread_.begin(), unread_.end(), false);
  if (!GetTextLine) {
    SetRowCount(1);
    add_line(no_data_function, 0);
    return;
  }
  int read = 0;
  for (;;) {
    if (rows > 0 && read >= RowCount()) break;
    std::string line;
    if (!GetTextLine(this, read, line, data_)) break;
    add_line(std::move(line), read);
    ++read;
  }
  // Drops the rows the source did not fill: a limit of 100 with 40 lines delivered leaves 40. An
  // empty source still keeps one row.
  SetRowCount(std::max(1, read));
}

void KV_browse::add_line(std::string text, int row) {
  if (row < 0) return;
  // Row 0 starts the measurement afresh. Two columns are the least, because text and frames are
  // stored in columns 0 and 1.
  if (row == 0) {
    set_default_dimentions();
    SetColCount(2);
    widest_row_ = 0;
  }
  if (RowCount() <= row) SetRowCount(row + 1);
  if (fixed_width_ == 0 || row == 0) reset_cols_width(text, row);
  std::string graph;
  if (DrawFrames) {
    graph = text;
    // Each byte lands in one string and a blank in the other, so a position means the same place
    // in both. In the full set a, 0xB3, b gives the text a, blank, b and the graph blank, 0xB3,
    // blank.
    for (size_t i = 0; i < text.size(); ++i) {
      if (is_frame_code(uint8_t(text[i]), FullGrahics)) text[i] = ' ';
      else graph[i] = ' ';
    }
  }
  if (ChangeText) ChangeText(this, row, text, graph);
  if (DrawFrames) SetCells(1, row, graph);
  SetCells(0, row, text);
  if (fixed_width_ == 0) {
    reset_cols_width(text, row);
    reset_cols_width(graph, row);
  }
}

void KV_browse::read_line_data(int row) {
  std::string line;
  // A failed fetch stores an empty line and the flag is cleared all the same, so the row is not
  // asked for again at every repaint.
  if (!GetTextLine || !GetTextLine(this, row, line, data_)) line.clear();
  add_line(std::move(line), row);
  if (row < int(unread_.size())) unread_[size_t(row)] = false;
}

void KV_browse::SizeChanged(int old_col_count, int old_row_count) {
  unread_.resize(size_t(RowCount()), false);
  TStringGrid::SizeChanged(old_col_count, old_row_count);
}

// --- metrics --------------------------------------------------------------------------
void KV_browse::set_default_dimentions() {
  // The row height doubles as the scroll step until a long line widens it. The 4 extra pixels
  // leave room for the 2-pixel offset in draw_text.
  col_width_ = Canvas()->TextHeight("Wy") + 4;
  SetDefaultRowHeight(col_width_);
}

void KV_browse::reset_rows_height() { set_default_dimentions(); }

void KV_browse::set_letters_dimentions() {
  letter_width_ = Canvas()->TextWidth("W");
  letter_height_ = Canvas()->TextHeight("W");
  pen_width_ = std::max(1, int(letter_height_ / 15.0 + 0.5));
  if (Font()->Style & fsBold) pen_width_ *= 2;
}

// A line that fits the present columns changes nothing. With a fixed width only row 0 counts, and
// a run of that many W stands in for the line.
void KV_browse::reset_cols_width(const std::string& line, int row) {
  int measured;
  if (fixed_width_ != 0) {
    if (row != 0) return;
    measured = Canvas()->TextWidth(std::string(size_t(std::max(0, fixed_width_)), 'W')) + 4;
  } else {
    measured = Canvas()->TextWidth(line) + 4;
  }
  int cols = divide_up(measured, col_width_);
  if (cols <= ColCount()) return;
  widest_row_ = row;
  // Past the limit the step grows instead. A line of 804 pixels at a step of 20 needs 41 columns,
  // so the step becomes 41 and 20 columns suffice.
  if (cols > max_columns) {
    col_width_ = divide_up(measured, max_columns);
    cols = divide_up(measured, col_width_);
  }
  SetColCount(cols);
  SetDefaultColWidth(col_width_);
}

void KV_browse::set_font(const TFont* font) {
  if (font && font != Font()) Font()->Assign(*font);
  // Measuring goes through the canvas, so its font has to match first. The row height comes before
  // the columns because it resets the step they are counted in.
  Canvas()->Font.Assign(*Font());
  set_letters_dimentions();
  reset_rows_height();
  reset_cols_width(Cells(0, widest_row_), widest_row_);
  Invalidate();
}

// --- colours ----------------------------------------------------------------------------
void KV_browse::set_color(int index, TColor color) {
  if (index < 0 || index > 3) return;
  colors_[index] = color;
  Update();
}

TColor KV_browse::get_color(int index) const { return index >= 0 && index <= 3 ? colors_[index] : clNone; }

void KV_browse::Update() {
  const bool focused = Focused();
  const TColor foreground = colors_[focused ? 2 : 0];
  const TColor background = colors_[focused ? 3 : 1];
  // The block fills take the text colour whatever else is already right (a frame brush
  // left at its own default would fill the blocks in the background's white).
  const bool frame_changed = frame_brush_.Color != foreground;
  frame_brush_.Style = TBrushStyle::bsSolid;
  frame_brush_.Color = foreground;
  if (Color() == background && Font()->Color == foreground && !frame_changed) return;
  if (Color() != background) SetColor(background);
  if (Font()->Color != foreground) Font()->Color = foreground;
  Invalidate();
}

void KV_browse::DoEnter() {
  Update();
  TStringGrid::DoEnter();
}

void KV_browse::DoExit() {
  Update();
  TStringGrid::DoExit();
}

// --- painting ---------------------------------------------------------------------------
bool KV_browse::check_draw(int col, int row) {
  // A sweep cut short at column 0 leaves column 1 as the next to skip. If the view then scrolls to
  // start at 1, that cell has to paint, so the sequence restarts at the left column.
  if (col == LeftCol()) thin_next_col_ = -1;
  const bool skip = thin_last_row_ == row && thin_next_col_ == col;
  thin_last_row_ = row;
  thin_next_col_ = col + 1;
  // The sequence ends at the last visible column: with 200 pixels, a step of 20 and column 0
  // leftmost, cell 9 makes the next 10, which becomes -1.
  if (LeftCol() + divide_up(ClientWidth(), col_width_) == thin_next_col_) thin_next_col_ = -1;
  return !skip;
}

void KV_browse::DrawCell(int col, int row, const TRect& rect, TGridDrawState) {
  // The line is fetched before the thinning test, as storing it can change the column width that
  // test divides by.
  if (row_unread(row)) read_line_data(row);
  if (!check_draw(col, row)) return;
  TRect row_rect = rect;
  row_rect.right = row_rect.left + ClientWidth();
  const std::string& text = Cells(0, row);
  prepare_draw(text, row_rect, col, row);
  draw_text(text, row_rect, col, row);
  if (DrawFrames) draw_graphics(Cells(1, row), row_rect, col);
}

void KV_browse::prepare_draw(const std::string&, const TRect& row_rect, int, int) {
  Canvas()->Brush.Style = TBrushStyle::bsSolid;
  Canvas()->FillRect(row_rect);
}

void KV_browse::draw_text(const std::string& text, const TRect& row_rect, int col, int) {
  TCanvas* c = Canvas();
  const TBrushStyle style = c->Brush.Style;
  c->Brush.Style = TBrushStyle::bsClear;
  // left_move goes back to where column 0 would start, so the text stays continuous across cells:
  // cell 3 at x 0 with a step of 20 starts it at -58.
  c->TextRect(row_rect, left_move(row_rect, col) + 2, row_rect.top + 2, text);
  c->Brush.Style = style;
}

void KV_browse::draw_graphics(const std::string& graph, const TRect& row_rect, int col) {
  TCanvas* c = Canvas();
  c->Pen.Color = c->Font.Color;
  c->Pen.Width = pen_width_;
  c->Pen.Style = TPenStyle::psSolid;
  // A wide pen ends squared off half its width beyond the ends, so the strokes of
  // neighbouring boxes meet; a 1-pixel pen ends as the strokes place it.
  c->Pen.EndCap = pen_width_ > 1 ? TPenEndCap::pecSquare : TPenEndCap::pecFlat;
  Canvas_Frame_Painter painter(*c, frame_brush_.Color);
  const int origin = left_move(row_rect, col);
  for (size_t i = 0; i < graph.size(); ++i) {
    const uint8_t code = uint8_t(graph[i]);
    if (code == ' ') continue;
    const Frame_Box box = frame_box(origin, row_rect.top, int(i), letter_width_, letter_height_);
    if (box.left > row_rect.right) break;
    if (box.right < row_rect.left) continue;
    draw_frame_code(painter, box, code, FullGrahics, pen_width_);
  }
}

// --- keys -------------------------------------------------------------------------------
void KV_browse::KeyDown(uint16_t& key, TShiftState shift) {
  SetRow(TopRow());
  switch (key) {
    case VK_UP:
    case VK_DOWN: shift |= ssCtrl; break;
    case VK_PRIOR:
    case VK_NEXT: shift &= ~TShiftState(ssCtrl); break;
    case VK_RIGHT:
      key = 0;
      // Scrolls only while the columns from the left one on exceed the window: 16 columns of 41
      // pixels make 656, so a 640-pixel window moves once more, and the remaining 615 stop it.
      if (ClientWidth() < (ColCount() - LeftCol()) * col_width_) {
        SetLeftCol(LeftCol() + 1);
        SetCol(LeftCol());
      }
      return;
    case VK_LEFT:
      key = 0;
      if (LeftCol() > 0) {
        SetLeftCol(LeftCol() - 1);
        SetCol(LeftCol());
      }
      return;
    default: break;
  }
  TStringGrid::KeyDown(key, shift);
}
