#pragma once
// Pieces of a printed description moved into the columns they belong to: the position
// number, the catalogue basis ("KNR 2-02 0123-01"), the multiplier, the ST (STWiOR),
// CPV and individual codes, the R, M and S indices, the measured quantity and the
// quantity calculation. Every move goes through the view cells, so the text stays where
// the PDF put it in the data table. Each operation does nothing when the row lacks a
// column it reads.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "recognition/recognize_context.h"

// The role's cell, when it is no "Typ" cell and no fragment of it holds what the test
// looks for, needs no joined text: its list is tidied as rebuilding the text would tidy
// it (the kind alone is read from a text as last built), and the answer is true. Any
// other cell is left as it is.
template <class Test>
bool tidy_unless_any(const Role_Cells& rc, Role_Index r, Test holds) {
  View_Cell* c = rc.get(r);
  if (c == nullptr || rc.col(r) == rc.col(ROLE_TYP) ||
      std::any_of(c->fragments().begin(), c->fragments().end(), [&holds](const Pdf_Text* f) { return holds(f->text); }))
    return false;
  c->drop_empty();
  return true;
}

// --- Pure text functions ------------------------------------------------------------------

inline constexpr int CATALOGUE_PREFIX_COUNT = 53;
// The catalogue-basis prefixes (Windows-1250), duplicates included, in table order.
const char* catalogue_prefix(int row);

struct Catalogue_Match {
  int row;        // row of the prefix table
  size_t end;     // index just after the prefix in the text
  size_t start;   // index where the prefix starts
};
// The catalogue prefix in text: at the text's start or after a blank or no-break space,
// the earliest such place, and there the longest prefix that fits.
std::optional<Catalogue_Match> find_catalogue_symbol(std::string_view text);
// The same with the given signature: true when a prefix occurs.
bool FindCatalogueSymbol(std::string_view text, int* index, int* position);

// A number as printed: blanks, 0xA0 and "~" are skipped; with a "," in the text every
// "." is a thousands separator and "," the decimal point. def when nothing is read.
double parse_number(std::string_view text, double def);

// The number at text[i] (bytes of set, up to width bytes), its digit groups parted by
// thousands separators included: "1 250,50", "12 345 678,9", the groups parted by a blank
// or a no-break space (a narrow no-break space reaches our text as one). i moves past it.
std::string scan_number(std::string_view text, size_t& i, size_t width, std::string_view set = "0123456789.,-");

// The number in the general format with '.' (up to 15 significant digits).
std::string float_to_text(double value);

// The keyword's value in text: the first occurrence not preceded by a letter or digit,
// then "=", blanks and 0xA0 skipped, then digits and ", . - + * /" and blanks (trailing
// blanks cut). On success value := the value, text := from the keyword to the end of the
// value, row.value := the value. An occurrence after a letter or digit makes the search
// go on in the text after it (text is replaced by that rest).
bool find_keyword_value(View_Row& row, std::string_view keyword, std::string& text, std::string& value);

// --- Operations on view rows -------------------------------------------------------------
// Each is switched by its option or sub-group flag of the context (the individual code
// always runs).

void extract_number(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void extract_basis(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void extract_multiplier(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void extract_stwior(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void extract_individual_code(View_Row& row, const View_Table& view);
// From the cell of role source (Opis or Podstawa) into Kod CPV.
void extract_cpv(View_Row& row, const View_Table& view, const Recognition_Context& ctx, Role_Index source);
// last_item: the last row whose resource flag is 0 (may be NULL).
void extract_rms(View_Row& row, const View_Table& view, const Recognition_Context& ctx, View_Row* last_item);
void extract_quantity(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void split_unit_quantity(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void extract_calculations(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void fill_empty_description(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void split_quantity_unit_columns(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
void split_quantity_unit_text(View_Row& row, const View_Table& view, const Recognition_Context& ctx);

// Splits fragment f (owned by a data cell) at [pos, pos + len): the text before becomes
// a fragment of its own before f (not shown by any view cell; dropped when empty), the
// piece another one after it (returned, not shown either), and f keeps the rest.
Pdf_Text* cut_piece(Pdf_Text* f, size_t pos, size_t len);
