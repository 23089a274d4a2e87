/*
 * Prints a recognised view one line per row for inspection, the kind first and then the shown
 * columns. The header and the rows skip the same columns, so their tabs line up.
 */
#include "recognition/recognize_tsv.h"

#include "recognition/view_table.h"

namespace {

void append_cell(std::string& out, const View_Cell* cell) {
  if (cell == nullptr) return;
  for (int i = 0; i < cell->fragment_count(); ++i) {
    // The separator is written beside an empty fragment too, so the number of fragments stays
    // visible.
    if (i > 0) out += " | ";
    for (char c : cell->fragment(i)->text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
  }
}

}  // namespace

std::string view_table_tsv(const View_Table& view) {
  const int typ = view.role(ROLE_TYP);
  std::string out = "Typ";
  for (int d = 0; d < view.col_count(); ++d) {
    if (d == typ || !view.column_visible(view.find_column(d))) continue;
    out += '\t';
    out += std::to_string(d);
  }
  out += '\n';
  for (const View_Row* r = view.first_root(); r; r = r->next_row()) {
    append_cell(out, r->cell(typ));
    for (int d = 0; d < view.col_count(); ++d) {
      if (d == typ || !view.column_visible(view.find_column(d))) continue;
      out += '\t';
      append_cell(out, r->cell(d));
    }
    out += '\n';
  }
  return out;
}
