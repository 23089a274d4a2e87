#pragma once
// The rules that tell the kind of a printed row from its cells: positions, chapter,
// group and element headings, comments, the resource lines of a position and their
// totals, one-time equipment costs, and the summary and heading lines that are no rows
// of the estimate at all. Kinds are written as their codes into the "Typ" cell. Every
// rule does nothing when the row lacks a column it reads.
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "recognition/printout_words.h"
#include "recognition/recognize_context.h"

// True when the row is (now) typed; a typed row stays as it is.
bool classify_item(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
// Chapter, group, element and comment headings; no_scan leaves out the basis test and the
// look at the rows above.
void classify_structure(View_Row& row, const View_Table& view, const Recognition_Context& ctx, bool no_scan);
// Resource rows of a position; a typed row stays as it is.
void classify_resource(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
// Resource headings of the layout routes; true when the row is to be deleted.
bool classify_resource_heading(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
// One-time equipment costs of a Morvena estimate.
void classify_kjs(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
// Splits "calculation = norm unit/unit * price" of a Norma resource line.
void parse_norm_calculation(View_Row& row, const View_Table& view, const Recognition_Context& ctx);
// Norms of resources printed only as totals, from the position's quantity.
void derive_norms(View_Table& view, const Recognition_Context& ctx);

// True when the data row (or a run of rows, d then being its last) is left out of the
// view as a summary or heading line.
bool skip_summary_row(const View_Table& view, const Recognition_Context& ctx, Data_Row*& d);
// Every cell but Opis is empty and Opis equals (exact) or contains a resource keyword.
bool is_resource_heading_row(const View_Table& view, const Data_Row& d, bool exact);
// Winbud lines that are no rows of the estimate (the column numbering); true when left out.
bool winbud_data_row(const View_Table& view, const Recognition_Context& ctx, Data_Row& d);

// The trimmed text starts with a digit and holds "=", and what is before the first "="
// is a valid expression.
bool is_calculation(const Pdf_Cell* cell);
// Material supplied by the investor; sets the row's mat_inw.
bool is_investor_material(View_Row& row, const View_Table& view);

bool cell_contains_any(const Pdf_Cell* cell, const std::vector<std::string>& list);
bool cell_contains_any(const Pdf_Cell* cell, const Phrase_Set& phrases);
bool cell_equals_any(const Pdf_Cell* cell, std::span<const std::string> list);
bool cell_equals_any(const Pdf_Cell* cell, const Phrase_Set& phrases);

// The resource keywords ("-- Robocizna --", "Robocizna", ...), Windows-1250.
const std::vector<std::string>& resource_keywords();
