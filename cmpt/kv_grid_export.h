#pragma once
// The column grids' export (the members export_to_csv and export_to_xls of
// KV_column_grid live in kv_grid_export.cpp). Both ask the grid for every cell as it is
// drawn, so the file holds the visible columns in their current order.
//
// CSV: one line per grid row, header rows included, display position 0 left out; text in
// Windows-1250, each field ended by ';', each line by CR LF, no byte-order mark.
// Workbook: an Excel 97-2003 file with the cells' texts or numbers, fonts, colours,
// borders, alignment, wrapping, merged neighbours and the grid's column widths and row
// heights. Either file is written whole or not at all.
#include <optional>
#include <string>
#include <string_view>

#include "cmpt/kv_std_grid.h"
#include "platform/kv_status.h"
#include "platform/win/codepage.h"

class KV_column_grid;

// Shown, instead of writing anything, for a grid a sheet cannot hold.
inline constexpr const char* grid_too_large_for_xls =
    "Tabela jest zbyt duża dla arkusza Excel 97-2003 (najwyżej 65 536 wierszy i 256 kolumn)."_cp;

// One CSV field with its closing ';'. A right-aligned field (text format exactly
// DT_RIGHT) stands bare unless it holds ';', '"', CR or LF; every other field is quoted,
// a '"' inside doubled.
std::string csv_field(std::string_view text, long text_format);

// The number a right-aligned cell shows, when its whole text is one: blanks and
// non-breaking spaces (0xA0) between the digits are left out, decimal_separator reads
// as the point, a sign may lead. nullopt for anything else ("1+2", "5-", "12 szt.").
std::optional<double> cell_number(std::string_view text, char decimal_separator);

// A cell text as it goes into the workbook: leading and trailing blanks and control
// characters removed; a formatted text (first byte 0xFE) loses the marker and every
// "<...>" of its markup.
std::string workbook_cell_text(std::string_view text);

// A cell as the grid draws it, without the selection, a header row's drawn as fixed.
GridCellDataType read_grid_cell(KV_column_grid& grid, int pos, int row);

// A cell's text as the grid draws it, without the selection (accessibility reads the
// cells so too).
std::string grid_cell_text(KV_column_grid& grid, int pos, int row);

// The writers under the members, with their failure not shown: format_error (the grid
// is too large, message grid_too_large_for_xls) or the writer's io_error. Nothing is
// written on failure.
[[nodiscard]] Kv_Status write_grid_csv(KV_column_grid& grid, std::string_view cp1250_path);
[[nodiscard]] Kv_Status write_grid_xls(KV_column_grid& grid, std::string_view cp1250_path);

// The grid menu's export entry: asks for the file in KV_column_grid::SaveDialog (nothing
// without one), writes the chosen kind and, only when that succeeded and the dialog's
// check box says so, opens the file with its default program.
void export_grid_from_menu(KV_column_grid& grid);
