#pragma once
// The column grid's printout (KV_column_grid::print_all_data lives in kv_grid_print.cpp):
// the grid as the screen shows it, on pages of the report engine.
//
// Column widths and row heights are the screen's, scaled to the printer by the two
// resolutions (a column's width + 1, for its grid line, and a row's height); hidden
// columns and rows stay out. Columns that do not fit the page width go to further pages
// across, rows that do not fit the body to further pages down. The grid's fixed rows are
// the report's item header, so they head every page (down and across). The title heads
// the first page. Every page's footer carries the footer text at the left, the page's
// place in the grid ("%d%c": the row page and a letter for each page across) in the
// middle when the grid is more than one page wide, and "%d/%d" (the page and the count
// of all pages) at the right. The count is known before the first page is written: the
// pages are planned first, then written as planned.
#include <memory>
#include <string>
#include <vector>

#include "cmpt/kv_raport.h"
#include "cmpt/kv_std_grid.h"
#include "kv/kvtxlib/kv_config_print.h"

class KV_column_grid;

// The options of one grid printout. The fonts are none unless set (BeforePrint may set
// them): the title font then falls back on KV_column_grid::DefPrntTitleFont, else Tahoma
// 12 bold; the page header and footer font on DefPrntHdrFtrFont, else Tahoma 8.
struct GridPrintRaportOptions : KV_print_config {
  PRINT_TYPE print_type = PRINT_PREVIEW;
  std::string title;                 // Windows-1250
  std::string footer = "Vessaro";    // the footer's text
  const KV_FONT* title_font = nullptr;         // not owned
  const KV_FONT* header_footer_font = nullptr;  // not owned
};

// One page of a grid printout as planned: where each cell stands, in printer pixels of
// the page (the report's left and top included).
struct Grid_Print_Cell {
  int pos = 0, row = 0;  // the grid's display position and row
  vcl::TRect rect;
};
struct Grid_Print_Page {
  int row_page = 0, col_page = 0;  // from 0
  std::string place;               // "%d%c"; empty when the grid is one page wide
  std::string number;              // "%d/%d"
  int body_top = 0, body_bottom = 0;  // the room of the header rows and rows
  std::vector<Grid_Print_Cell> cells;
};

// The report font table: the title font, the page header and footer font, then the
// grid's ten cell fonts and the same ten in bold (for the cells drawn bold).
enum : int { grid_print_title_font = 0, grid_print_hdr_ftr_font = 1, grid_print_cell_fonts = 2 };

class KV_grid_raport : public PrintRaport {
public:
  KV_grid_raport(KV_column_grid& grid, const GridPrintRaportOptions& options, KV_printer* printer);

  // Makes the font table and the pens again from the options (after they changed).
  void make_tables();

  // Lays the grid out on the report (begun by the caller, ended by it).
  bool write_raport(KV_raport* raport) override;
  // The pages of the last write_raport.
  const std::vector<Grid_Print_Page>& pages() const { return pages_; }

private:
  KV_grid_raport(KV_column_grid& grid, const GridPrintRaportOptions& options, KV_printer* printer,
                 const std::vector<KV_FONT>& fonts);

  KV_column_grid& grid_;
  const GridPrintRaportOptions& options_;
  std::vector<Grid_Print_Page> pages_;
};

// The letters of the pages across: a ... z, then aa, ab ...
std::string grid_print_column_letters(int col_page);
