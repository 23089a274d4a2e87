/*
 * Writes a grid to a CSV file or an Excel workbook, and reads single cells for the workbook and
 * for other callers. The menu asks for a file name and calls one of the two export members, which
 * run the matching writer and show a message if it fails. A grid with its own export handler
 * supplies the whole content itself; otherwise the writer walks the rows and skips hidden columns.
 * The workbook path also carries over colours, fonts, sizes and merged cells, which CSV leaves
 * out.
 */
#include "cmpt/kv_grid_export.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cmpt/kv_column_grid.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/vcl/kv_save_dialog.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/workbook/xls_workbook.h"

using namespace vcl;

namespace {

constexpr long cs_merged_right = 0x20;  // the cell is merged with the one to its right
constexpr long cs_row_dropped = 0x400;  // the row stays out of the workbook
constexpr unsigned char formatted_text_marker = 0xFE;

using Export_Cell = GridCellDataType;

// Only fixed rows are marked; a cell in a fixed column gets no flag for it.
TGridDrawState draw_state(const KV_column_grid& grid, int row) {
  TGridDrawState state;
  if (row < grid.FixedRows()) state << gdFixed;
  return state;
}

// Hidden means a negative width; a column of width 0 is still exported.
bool is_hidden_position(const KV_column_grid& grid, int pos) { return grid.ColWidths(pos) < 0; }

xls::Xls_Rgb rgb_of(TColor color) {
  // System colours have to be resolved first, as the three channels can only be taken from a plain
  // RGB value.
  const TColor c = ColorToRGB(color);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

}  // namespace

GridCellDataType read_grid_cell(KV_column_grid& grid, int pos, int row) {
  GridCellDataType cell;
  // Set before the call so that GetCellData finds it in place.
  cell.draw_state = draw_state(grid, row);
  grid.GetCellData(pos, row, &cell);
  return cell;
}

// The grid's usual colours become exact palette entries 24 to 39: text and background
// of the text elements in this order.
void KV_column_grid::make_excel_palette(xls::XlsWorkbook& book) {
  const TEXT_ELEM* elements = KV_std_grid::DefTextElemTable;
  // Without a table of text elements the book keeps the palette it has.
  if (!elements) return;
  // Eight elements with two colours each fill the 16 entries: element 9 takes 24 and 25, element
  // 15 takes 38 and 39. The table must reach at least index 15.
  const int order[] = {9, 4, 8, 5, 14, 2, 1, 15};
  int index = 24;
  for (int e : order) {
    book.set_palette_color(index++, rgb_of(elements[e].text_color));
    book.set_palette_color(index++, rgb_of(elements[e].back_color));
  }
}

// The accessible grid names its cells by this text too, so a change here also changes what is read
// aloud.
std::string grid_cell_text(KV_column_grid& grid, int pos, int row) { return read_grid_cell(grid, pos, row).text; }

namespace {

xls::Xls_Format cell_format(KV_column_grid& grid, const xls::XlsWorkbook& book, const Export_Cell& cell) {
  xls::Xls_Format f;
  f.valign = xls::Xls_VAlign::top;
  f.wrap = (cell.text_format & DT_WORDBREAK) != 0;
  const TFont& font = grid.table_font(cell.te.font_index);
  f.font.name = win::cp1250_to_utf16(font.Name.get());
  // Workbook font heights are in twentieths of a point, so size 10 becomes 200. Sizes below 1 are
  // raised to 1.
  f.font.height = std::max(font.Size.get(), 1) * 20;
  // Bold, like strike-out below, may come from the font or from the state of the single cell.
  f.font.bold = (font.Style.get() & fsBold) || (cell.cell_state & cs_bold);
  f.font.italic = font.Style.get() & fsItalic;
  f.font.underline = font.Style.get() & fsUnderline;
  f.font.strike_out = (font.Style.get() & fsStrikeOut) || (cell.cell_state & cs_strike_out);
  f.font.charset = uint8_t(font.Charset.get());
  f.font.color = book.closest_color(rgb_of(cell.te.text_color));
  f.fill = book.closest_color(rgb_of(cell.te.back_color));
  f.left = f.right = f.top = f.bottom = {xls::Xls_Line::thin, 8};
  return f;
}

void show_export_failure(const Kv_Status& st) {
  Kv_Message_Request request;
  // A format error carries a text meant for the user, such as the one for a grid too large; other
  // failures get the general message.
  request.text = st.kind() == Kv_Status_Kind::format_error ? st.message() : loc_text("grid.cant_write_file");
  request.title = loc_text("warning.error");
  request.flags = kv_mb_ok | kv_mb_icon_error;
  kv_ui().show_message_dialog(request, nullptr);
}

}  // namespace

// --- pieces -----------------------------------------------------------------------------
std::string csv_field(std::string_view text, long text_format) {
  // Unquoted only when the format is exactly DT_RIGHT, with no other flag, and the text holds
  // nothing that would break the field. A right-aligned 12 gives 12; while a left-aligned one
  // gives "12"; with quotes. The separator follows each field, the last one included.
  const bool bare = text_format == DT_RIGHT && text.find_first_of(";\"\r\n") == std::string_view::npos;
  if (bare) return std::string(text) + ";";
  std::string out = "\"";
  for (char c : text) {
    // A quote inside the field is doubled, so a"b is written as "a""b";
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\";";
}

// Reads a number as the grid shows it: with a comma as separator, "1 234,50" gives 1234.5.
// Anything that is not wholly a number gives none, and the caller then writes text.
std::optional<double> cell_number(std::string_view text, char decimal_separator) {
  std::string cleaned;
  for (char c : text) {
    // Plain and non-breaking spaces group the digits and are dropped wherever they stand.
    if (c == ' ' || c == '\xA0') continue;
    cleaned += c == decimal_separator ? '.' : c;
  }
  // A sign may lead; the rest is digits with at most one point, one digit at least.
  std::string_view body = cleaned;
  const bool negative = !body.empty() && body[0] == '-';
  // The sign is taken off by hand because from_chars does not accept a leading plus.
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '.' || ++points > 1) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // A value out of double's range fails here and gives none.
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return negative ? -value : value;
}

std::string workbook_cell_text(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Only text that starts with the marker after trimming loses its markup; in other text a "<" is
  // an ordinary character. The marker followed by <b>Sum</b> gives Sum.
  if (text.empty() || static_cast<unsigned char>(text[0]) != formatted_text_marker) return std::string(text);
  std::string out;
  bool in_markup = false;
  for (char c : text.substr(1)) {
    // Drops everything up to the closing bracket; a tag left open swallows the rest of the text.
    if (in_markup) in_markup = c != '>';
    else if (c == '<') in_markup = true;
    else out += c;
  }
  return out;
}

// --- CSV ----------------------------------------------------------------------------------
Kv_Status write_grid_csv(KV_column_grid& grid, std::string_view cp1250_path) {
  std::vector<std::string> lines;
  if (grid.OnExportCSV) {
    // The handler supplies finished lines; only the line ends are added to them below.
    grid.OnExportCSV(&grid, lines);
  } else {
    for (int row = 0; row < grid.RowCount(); ++row) {
      std::string line;
      // Position 0 is left out here, while the workbook includes it.
      for (int pos = 1; pos < grid.ColCount(); ++pos) {
        if (is_hidden_position(grid, pos)) continue;
        long cell_state = 0, cell_type = 0, text_format = 0, draw_flags = 0;
        std::string text;
        // The defaults go in first, so the drawing handler need only change what differs.
        grid.set_default_cell_value(pos, row, draw_state(grid, row), cell_state, cell_type, text, text_format,
                                    draw_flags);
        // Nothing is drawn, so the handler gets an empty rectangle.
        TRect rect;
        if (grid.OnDrawCellSetData)
          grid.OnDrawCellSetData(&grid, pos, row, rect, cell_state, cell_type, text, text_format, draw_flags, false);
        // The cell keeps its field, with a blank in it, so that later columns stay in line.
        if (cell_state & cs_merged_right) text = " ";
        line += csv_field(text, text_format);
      }
      lines.push_back(std::move(line));
    }
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return win::write_file_atomically(cp1250_path, bytes);
}

// --- workbook -----------------------------------------------------------------------------
Kv_Status write_grid_xls(KV_column_grid& grid, std::string_view cp1250_path) {
  xls::XlsWorkbook book;
  // Must precede the cells: their formats pick the closest colours from this book.
  KV_column_grid::make_excel_palette(book);
  const Kv_Status too_large(Kv_Status_Kind::format_error, grid_too_large_for_xls);
  if (grid.OnExportXLS) {
    grid.OnExportXLS(&grid, book);
    return book.save(cp1250_path);
  }

  std::vector<int> positions;  // the visible ones, position 0 included
  for (int pos = 0; pos < grid.ColCount(); ++pos)
    if (!is_hidden_position(grid, pos)) positions.push_back(pos);
  // Only visible columns count towards the limit, and the test comes before any row is read.
  if (int(positions.size()) > xls::max_cols) return too_large;

  // Row heights are brought up to date first, because they are copied into the sheet below.
  if (grid.AutoRowHeight)
    for (int row = 0; row < grid.RowCount(); ++row) grid.check_row_height(row, true, true);

  xls::Xls_Sheet& sheet = book.sheet();
  const char separator = kv_decimal_separator();
  int out_row = 0;
  std::vector<Export_Cell> cells;
  for (int row = 0; row < grid.RowCount(); ++row) {
    cells.clear();
    bool dropped = false;
    for (int pos : positions) {
      cells.push_back(read_grid_cell(grid, pos, row));
      // One flagged cell drops the whole row. Hidden columns are not read, so a flag there has no
      // effect.
      if (cells.back().cell_state & cs_row_dropped) {
        dropped = true;  // the next grid row takes this output row
        break;
      }
    }
    if (dropped) continue;
    // Tested after the dropped rows are passed over, so they do not use up the limit. Returning
    // here leaves the file unwritten.
    if (out_row >= xls::max_rows) return too_large;
    for (size_t c = 0; c < cells.size(); ++c) {
      const Export_Cell& cell = cells[c];
      const int pos = positions[c];
      const int col = int(c);
      xls::Xls_Format format = cell_format(grid, book, cell);
      const std::string text = workbook_cell_text(cell.text);
      std::optional<double> number;
      // Centring is tested first, and such a cell is stored as text even if it looks like a
      // number. Only right-aligned cells are tried as numbers; one that cannot be read stays
      // right-aligned text.
      if (cell.text_format & DT_CENTER) {
        format.number_format = xls::format_text;
        format.halign = xls::Xls_HAlign::center;
      } else if (cell.text_format & DT_RIGHT) {
        number = cell_number(text, separator);
        if (number && *number == 0.0) number.reset();  // a zero keeps the text it shows
        format.halign = xls::Xls_HAlign::right;
      } else {
        format.number_format = xls::format_text;
      }
      // Comes after the choice above, so a header is centred whatever its own alignment, but may
      // still hold a number.
      if (cell.cell_type == gct_header) format.halign = xls::Xls_HAlign::center;
      if (number) sheet.set_number(col, out_row, *number, format);
      else sheet.set_string(col, out_row, win::cp1250_to_utf16(text), format);
      // Widths are set once, with the first row written, which need not be grid row 0.
      if (out_row == 0) sheet.set_col_width_px(col, grid.ColWidths(pos));
      if (col == 0) sheet.set_row_height_px(out_row, grid.RowHeights(row));  // -1: hidden
      // With a visible neighbour only; neighbours' runs join into one area.
      if ((cell.cell_state & cs_merged_right) && c + 1 < cells.size()) sheet.merge(col, out_row, col + 1, out_row);
    }
    ++out_row;
  }
  return book.save(cp1250_path);
}

// --- the members and the menu -------------------------------------------------------------
bool KV_column_grid::export_to_csv(const std::string& FileName) {
  // The message is shown before returning, so a caller only needs the result to decide what to do
  // next.
  const Kv_Status st = write_grid_csv(*this, FileName);
  if (!st) show_export_failure(st);
  return st.ok();
}

bool KV_column_grid::export_to_xls(const std::string& FileName) {
  const Kv_Status st = write_grid_xls(*this, FileName);
  if (!st) show_export_failure(st);
  return st.ok();
}

void export_grid_from_menu(KV_column_grid& grid) {
  KV_save_dialog* dialog = KV_column_grid::SaveDialog;
  if (!dialog) return;
  dialog->Filter = "Arkusz kalkulacyjny Excel|*.xls|Pliki CSV|*.csv";
  dialog->DefaultExt = "xls";
  dialog->FilterIndex = 0;
  dialog->FileName = grid.get_grid_title();
  if (!dialog->Execute()) return;
  // Filter numbers start at 1, so 2 is the CSV entry; any other value writes a workbook.
  const bool written = dialog->FilterIndex == 2 ? grid.export_to_csv(dialog->FileName)
                                                : grid.export_to_xls(dialog->FileName);
  // Opened only after a successful export; a failed one has already shown its message.
  if (written && dialog->OpenAfterwards) open_with_default_program(dialog->FileName);
}
