#include "cmpt/kv_grid_print.h"

#include <algorithm>

#include "cmpt/kv_column_grid.h"
#include "cmpt/kv_grid_export.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "kv/kvtxlib/ui/kv_font_objects.h"
#include "platform/vcl/vcl_printers.h"
#include "platform/win/codepage.h"

using vcl::TRect;

namespace {

constexpr const char* print_failed = "Nie możliwy jest wydruk tej tabeli."_cp;

constexpr int cell_font_count = kv_screen_font_count;
constexpr int inner_pen = 0;

KV_FONT font_entry(const Kv_Font_Request& request) {
  KV_FONT entry;
  entry.font = request;
  return entry;
}

// One grid row or column of the printout: its place in the grid and its printed size.
struct Band_Item {
  int index = 0;
  int size = 0;
};

// Consecutive items, each band as long as fits into room (an item longer than room
// alone, cut to it). At least one band, empty when there are no items.
std::vector<std::vector<Band_Item>> split_into_bands(const std::vector<Band_Item>& items, int room) {
  std::vector<std::vector<Band_Item>> bands(1);
  int used = 0;
  for (Band_Item item : items) {
    item.size = std::min(item.size, room);
    if (!bands.back().empty() && used + item.size > room) {
      bands.emplace_back();
      used = 0;
    }
    bands.back().push_back(item);
    used += item.size;
  }
  return bands;
}

int band_length(const std::vector<Band_Item>& band) {
  int n = 0;
  for (const Band_Item& b : band) n += b.size;
  return n;
}

// The title font, the page header and footer font, the grid's ten cell fonts, the ten
// in bold.
std::vector<KV_FONT> grid_print_fonts(KV_column_grid& grid, const GridPrintRaportOptions& options) {
  std::vector<KV_FONT> entries;
  const KV_FONT* title = options.title_font ? options.title_font : KV_column_grid::DefPrntTitleFont;
  const KV_FONT* hdr_ftr = options.header_footer_font ? options.header_footer_font : KV_column_grid::DefPrntHdrFtrFont;
  entries.push_back(title ? *title : font_entry({"Tahoma", 12, Kv_Font_Pitch::default_pitch, kv_font_bold, 238}));
  entries.push_back(hdr_ftr ? *hdr_ftr : font_entry({"Tahoma", 8, Kv_Font_Pitch::default_pitch, 0, 238}));
  for (int bold = 0; bold < 2; ++bold)
    for (int i = 0; i < cell_font_count; ++i) {
      KV_FONT entry = font_entry(kv_font_request(grid.table_font(i)));
      if (bold) entry.font.styles |= kv_font_bold;
      entries.push_back(entry);
    }
  return entries;
}

}  // namespace

std::string grid_print_column_letters(int col_page) {
  std::string letters;
  for (int n = col_page + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('a' + (n - 1) % 26));
  return letters;
}

KV_grid_raport::KV_grid_raport(KV_column_grid& grid, const GridPrintRaportOptions& options, KV_printer* printer)
    : KV_grid_raport(grid, options, printer, grid_print_fonts(grid, options)) {}

KV_grid_raport::KV_grid_raport(KV_column_grid& grid, const GridPrintRaportOptions& options, KV_printer* printer,
                               const std::vector<KV_FONT>& fonts)
    : PrintRaport(printer, nullptr, fonts, int(fonts.size()), nullptr, options.print_type), grid_(grid),
      options_(options) {}

void KV_grid_raport::make_tables() {
  const std::vector<KV_FONT> fonts = grid_print_fonts(grid_, options_);
  PrintRaport::make_tables(nullptr, fonts, int(fonts.size()), nullptr, options_.print_type);
}

bool KV_grid_raport::write_raport(KV_raport* r) {
  pages_.clear();
  const int screen_ppi = grid_.Canvas()->PixelsPerInch > 0 ? grid_.Canvas()->PixelsPerInch : 96;
  const int res_x = r->get_resolution_x(), res_y = r->get_resolution_y();
  const int page_width = r->get_page_width() + 1, page_height = r->get_page_height() + 1;
  const TRect page = r->get_page_rect();  // before any page: its left and top
  const int left = page.left, top = page.top;

  // Columns and rows in printer pixels.
  std::vector<Band_Item> cols, header_rows, rows;
  for (int pos = 0; pos < grid_.ColCount(); ++pos)
    if (grid_.ColWidths(pos) > 0) cols.push_back({pos, win::MulDiv(grid_.ColWidths(pos) + 1, res_x, screen_ppi)});
  for (int row = 0; row < grid_.RowCount(); ++row) {
    if (grid_.RowHeights(row) <= 0) continue;
    const Band_Item item{row, win::MulDiv(grid_.RowHeights(row), res_y, screen_ppi)};
    (row < grid_.FixedRows() ? header_rows : rows).push_back(item);
  }
  if (cols.empty() || (header_rows.empty() && rows.empty())) return true;  // nothing to print: no page

  // The title and the footer.
  const int gap = r->mm_to_ptY(2);
  TRect title_rect = vcl::Rect(0, 0, page_width, 0);
  r->set_font(grid_print_title_font);
  const int title_text = options_.title.empty() ? 0 : r->calc_text(options_.title, title_rect, vcl::DT_WORDBREAK, 0, 0);
  const int title_height = title_text > 0 ? title_text + gap : 0;
  const int footer_line = r->calc_blank_lines(1, grid_print_hdr_ftr_font, 0);
  const int footer_height = gap + footer_line;

  // The header rows head every page, unless they leave no room for a row: then they
  // are printed once, as rows.
  const int body_room = page_height - footer_height - title_height;
  int header_height = band_length(header_rows);
  int tallest_row = 0;
  for (const Band_Item& row : rows) tallest_row = std::max(tallest_row, row.size);
  if (header_height > 0 && header_height + std::min(tallest_row, body_room / 2) > body_room) {
    rows.insert(rows.begin(), header_rows.begin(), header_rows.end());
    header_rows.clear();
    header_height = 0;
  }

  // The plan: the first rows have the room under the title, on every page across.
  const auto col_bands = split_into_bands(cols, page_width);
  std::vector<std::vector<Band_Item>> row_bands;
  {
    std::vector<Band_Item> rest = rows;
    const auto first = split_into_bands(rest, std::max(1, body_room - header_height));
    row_bands.push_back(first.front());
    rest.erase(rest.begin(), rest.begin() + std::ptrdiff_t(first.front().size()));
    if (!rest.empty()) {
      const auto more = split_into_bands(rest, std::max(1, page_height - footer_height - header_height));
      row_bands.insert(row_bands.end(), more.begin(), more.end());
    }
  }
  const int page_count = int(row_bands.size() * col_bands.size());

  // The title is the first page's header.
  if (title_height > 0) {
    r->begin_page_header(PAGE_HF_FIRST);
    r->font(grid_print_title_font);
    r->font_color(vcl::clBlack);
    r->text(options_.title, vcl::Rect(0, 0, page_width, title_text), vcl::DT_WORDBREAK, 0, 0);
    r->end_page_header(PAGE_HF_FIRST, title_height);
  }

  // One cell's records; y0 is the cell's top within the item or header.
  auto cell_records = [&](int x, int y0, int width, int row, int pos, int height) {
    const GridCellDataType cell = read_grid_cell(grid_, pos, row);
    const TRect rect = vcl::Rect(x, y0, x + width, y0 + height);
    const vcl::TColor back = vcl::ColorToRGB(cell.te.back_color);
    if ((cell.draw_flags & df_background) && cell.cell_type != gct_no_background && back != vcl::clWhite) {
      // The outline on the grid lines around the cell: its own right and bottom ones, its
      // neighbours' (or the grid's edge) at the left and top.
      r->rectangle(vcl::Rect(std::max(0, x - 1), std::max(0, y0 - 1), x + width - 1, y0 + height - 1), int32_t(back));
    }
    if ((cell.draw_flags & df_text) && !cell.text.empty()) {
      const int font_index = std::clamp(cell.te.font_index, 0, cell_font_count - 1);
      const int font = grid_print_cell_fonts + font_index + ((cell.cell_state & cs_bold) ? cell_font_count : 0);
      const TEXT_ELEM* elements = grid_.text_elem_table();
      const vcl::TColor color =
          (cell.cell_state & cs_error) && elements ? elements[te_wrong_entry].text_color : cell.te.text_color;
      long format = cell.text_format;
      if (grid_.OneLineList && row >= grid_.FixedRows())
        format = (format & ~long(vcl::DT_WORDBREAK)) | vcl::DT_SINGLELINE | vcl::DT_END_ELLIPSIS;
      // The margins the grid leaves: half a character at each side, 2 pixels above and below.
      const int char_width = grid_.table_char_width(font_index);
      const int hmargin = win::MulDiv(char_width / 2, res_x, screen_ppi);
      const int vmargin = win::MulDiv(2, res_y, screen_ppi);
      TRect text_rect = rect;
      if ((format & vcl::DT_VCENTER) && (format & vcl::DT_WORDBREAK)) {
        // Centred by hand, as the grid does: the device centres single lines only.
        r->set_font(font);
        TRect measure = rect;
        const int h = r->calc_text(cell.text, measure, unsigned(format), hmargin, vmargin);
        if (h < rect.Height()) text_rect.top += (rect.Height() - h) / 2;
      }
      r->font(font);
      r->font_color(color);
      r->text(cell.text, text_rect, format | vcl::DT_EDITCONTROL, hmargin, vmargin);
    }
    r->line_type(inner_pen);
    if (cell.draw_flags & df_bottom_line) r->horiz_line(x, x + width, rect.bottom - 1);
    if (cell.draw_flags & df_right_line) r->vert_line(x + width - 1, rect.top, rect.bottom);
  };
  // One grid row across a column band at y0 of the item or header; y is its top on the
  // page, for the plan.
  auto row_records = [&](const std::vector<Band_Item>& band, const Band_Item& row, int y0, int y, Grid_Print_Page& out) {
    int x = 0;
    r->line_type(inner_pen);
    r->vert_line(0, y0, y0 + row.size);  // the grid's left edge
    for (const Band_Item& col : band) {
      const int width = std::min(col.size, page_width - x);
      cell_records(x, y0, width, row.index, col.index, row.size);
      out.cells.push_back({col.index, row.index, vcl::Rect(left + x, y, left + x + width, y + row.size)});
      x += width;
    }
  };

  for (size_t rb = 0; rb < row_bands.size(); ++rb)
    for (size_t cb = 0; cb < col_bands.size(); ++cb) {
      Grid_Print_Page out;
      out.row_page = int(rb);
      out.col_page = int(cb);
      const int number = int(rb * col_bands.size() + cb) + 1;
      out.number = std::to_string(number) + "/" + std::to_string(page_count);
      if (col_bands.size() > 1) out.place = std::to_string(rb + 1) + grid_print_column_letters(int(cb));
      // The pages across the first rows leave the title's room empty too, so that pages
      // side by side show their rows level.
      out.body_top = top + (rb == 0 ? title_height : 0);
      out.body_bottom = top + page_height - footer_height;

      // This page's footer: written with the page when its first row is placed.
      r->begin_page_footer(PAGE_HF_ALL);
      r->line_type(inner_pen);
      r->horiz_line(0, page_width, gap / 2);
      r->font(grid_print_hdr_ftr_font);
      r->font_color(vcl::clBlack);
      const TRect line = vcl::Rect(0, gap, page_width, gap + footer_line);
      r->text(options_.footer, line, vcl::DT_SINGLELINE | vcl::DT_LEFT, 0, 0);
      if (!out.place.empty()) r->text(out.place, line, vcl::DT_SINGLELINE | vcl::DT_CENTER, 0, 0);
      r->text(out.number, line, vcl::DT_SINGLELINE | vcl::DT_RIGHT, 0, 0);
      r->end_page_footer(PAGE_HF_ALL, footer_height);

      if (rb == 0 && cb > 0 && title_height > 0) {
        r->begin_item();
        r->end_item(title_height);
      }

      int y = out.body_top;
      r->begin_item_header();
      r->line_type(inner_pen);
      if (!header_rows.empty()) r->horiz_line(0, band_length(col_bands[cb]), 0);  // the grid's top edge
      int header_y = 0;  // the header rows stand one under the other within the header
      for (const Band_Item& row : header_rows) {
        row_records(col_bands[cb], row, header_y, y + header_y, out);
        header_y += row.size;
      }
      r->end_item_header(header_height);
      y += header_height;

      if (row_bands[rb].empty()) {
        r->begin_item();  // a grid of header rows only: the header alone
        r->end_item(0);
      }
      for (const Band_Item& row : row_bands[rb]) {
        r->begin_item();
        row_records(col_bands[cb], row, 0, y, out);
        r->end_item(row.size);
        y += row.size;
      }
      r->force_new_page();
      pages_.push_back(std::move(out));
    }
  return true;
}

// --- KV_column_grid::print_all_data ---------------------------------------------------
void KV_column_grid::print_all_data() {
  try {
    GridPrintRaportOptions options;
    options.title = get_grid_title();
    KV_grid_raport report(*this, options, KV_printer::active_printer());
    bool ok = true;
    if (BeforePrint) {
      BeforePrint(&report, &options, ok);
    } else {
      vcl::TPrinterSetupDialog setup(nullptr);
      ok = setup.Execute();
    }
    if (!ok) return;
    report.make_tables();  // the options' fonts, the print type and the printer may have changed
    // A printout that fails is reported by the dialog itself.
    (void)report.Execute(options.title.c_str(), options.print_type, &options, true);
    if (AfterPrint) AfterPrint(&report, &options);
  } catch (...) {
    message_box(0, this, "%s", print_failed);
  }
}
