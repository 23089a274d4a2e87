/*
 * Writes the header and every row by walking the same columns in the same order, so fields line up
 * under their captions. A missing cell still gets its tab and becomes an empty field.
 */
#include "recognition/table_tsv.h"

#include <string_view>

#include "recognition/col_type.h"
#include "recognition/pdf_table.h"

namespace {
void append_field(std::string& out, std::string_view text) {
  for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

void append_cell(std::string& out, const Data_Cell* cell) {
  if (cell == nullptr) return;
  bool first = true;
  for (const Pdf_Text* f : cell->fragments()) {
    // Skipped before the separator is written, so empty fragments leave no doubled or leading
    // blanks.
    if (f->text.empty()) continue;
    if (!first) out += ' ';
    append_field(out, f->text);
    first = false;
  }
}
}  // namespace

std::string data_table_tsv(const Data_Table& table) {
  std::string out = col_type_caption(COL_TYP);
  for (int c = FIRST_PRINTOUT_COLUMN; c < table.col_count(); ++c) {
    out += '\t';
    const int type = table.get_col_type(c);
    if (type == COL_NONE)
      out += "#" + std::to_string(c);
    else
      out += col_type_caption(type);
  }
  out += '\n';
  for (const Data_Row* r = table.first_row(); r; r = r->next_row()) {
    append_cell(out, r->cell(0));  // the row kind lives in data column 0 by default
    for (int c = FIRST_PRINTOUT_COLUMN; c < table.col_count(); ++c) {
      out += '\t';
      append_cell(out, r->cell(c));
    }
    out += '\n';
  }
  return out;
}
