#pragma once
// Templates whose printouts do not suit the generic pass: the tagged printouts and the
// quantity layout of the newer Morvena printouts, and the plain route of Seko printouts
// (view rows only, no kinds).
#include <array>
#include <string>

#include "recognition/recognize_context.h"

// Columns of the quantity layout's header keywords, -1 = not found.
enum Header_Keyword : int {
  HK_NR, HK_KOD, HK_PODST, HK_OPIS, HK_JEDN, HK_ILOSC, HK_KROTN, HK_NORMA, HK_CENA, HK_WARTOSC, HK_RABAT,
  HEADER_KEYWORD_COUNT
};
using Header_Columns = std::array<int, HEADER_KEYWORD_COUNT>;

// The layout tag of the first data row: when found, the tag route does everything and
// the answer is true.
bool try_tag_route(View_Table& view, const Recognition_Context& ctx, Data_Row* first);
// The tag text of a fragment of data column 16 ("" when none); with remove the tag is cut
// out of the fragment.
std::string tag_text(Data_Row& d, bool remove);
void set_tag_columns(View_Table& view, const Recognition_Context& ctx);
void tag_route(View_Table& view, const Recognition_Context& ctx);
// Always true.
bool quantity_layout(View_Table& view, const Recognition_Context& ctx);
void plain_rows(View_Table& view, const Recognition_Context& ctx);

// Adds d to the current view row or starts a new one (true then).
bool append_data_row(View_Table& view, const Recognition_Context& ctx, Data_Row& d, View_Row*& cur);
void build_view_rows(View_Table& view, const Recognition_Context& ctx);
// Kinds and extractions of one finished view row; true when the row is to be deleted.
bool classify_joined_row(View_Table& view, const Recognition_Context& ctx, View_Row* row);
void classify_joined_rows(View_Table& view, const Recognition_Context& ctx);
bool find_header_columns(View_Table& view, const Recognition_Context& ctx, Data_Row& d, Header_Columns& result,
                         bool probe);
void move_header_columns(const View_Table& view, Data_Row& d, const Header_Columns& result);
bool is_layout_header_row(const View_Table& view, const Data_Row& d);
// Folds the quantity calculation starting at d into the item p; returns the row it ended
// at (NULL at the end of the table).
Data_Row* join_calculation_lines(View_Table& view, const Recognition_Context& ctx, Data_Row* d, Data_Row* p,
                                 const Header_Columns& result);
void mark_resource_list(const View_Table& view, Data_Row& d);

// The text between "<-" and "->" without blanks ("" when a mark is missing).
std::string cell_arrow_text(const Pdf_Cell* cell);
// The fragment texts joined without separator.
std::string cell_joined_text(const Pdf_Cell* cell);
