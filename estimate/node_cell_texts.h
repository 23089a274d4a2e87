#pragma once
// The cell texts of the step-3 estimate grid: for most columns the page's cell-data
// handler calls one of these, which give the text and adjust the format and state words
// by node type and sub-type; and the comparisons that sort grid rows by a node column.
// Texts are Windows-1250; number texts come from the formatting ring.
#include <array>
#include <string>

class Base_Node;
class Naklad_Node;

// The cell words these functions touch (DrawText flags and the grid's draw flags).
enum : long {
  ncf_right = 0x2,             // DT_RIGHT
  ncf_quantity_format = 0x2012, // right-aligned, word break, edit-control wrapping
  ncs_fixed = 8,               // the fixed look
  ncs_editable = 16,           // the editable look
  ncs_marked = 128,            // the cell is marked
  nct_blocked = 8,             // cell type of a blocked value
};

void node_cell_cpv(const Base_Node* node, std::string& text);
void node_cell_kod_ind(const Base_Node* node, long& state, std::string& text);
void node_cell_stwior(const Base_Node* node, long& state, std::string& text);
void node_cell_jm(const Base_Node* node, long& state, std::string& text, bool edit);
void node_cell_norma(const Base_Node* node, long& state, std::string& text, long& format);
void node_cell_ilosc(const Base_Node* node, long& state, long& cell_type, std::string& text, long& format, bool edit);
void node_cell_price(const Base_Node* node, long& state, std::string& text, long& format);
// The unit price of a resource: final (after discount and purchase costs) or starting.
void resource_price_text(const Naklad_Node* node, long& state, std::string& text, long& format, bool final_price);
void node_cell_krotnosc(const Base_Node* node, long& state, long& cell_type, std::string& text, long& format,
                        bool texts);
// The resource captions of the exchange format, blanks included: labour, materials,
// equipment, total with overheads (without VAT).
extern const std::array<const char*, 4> wte_resource_captions;
// The "Opis robót" text of a simplified position's resource of kind 0..4 (Naklad_Kind),
// through the grid's kind map [0, 1, 3, 2, 0]: equipment (2) reads the fourth caption
// and other resources (3) the third. "" for another kind.
const char* simplified_resource_caption(int kind);
// The "Podstawa" text of a node; empty for nodes without a catalogue basis.
std::string node_basis_text(const Base_Node* node, bool long_form);

// Row comparisons by grid column: negative, 0 or positive. Text columns compare
// case-insensitively in Polish order; number columns treat differences below their
// resolution (0.0001 for quantities, 0.01 for values) as equal.
using Node_Compare = int (*)(const Base_Node* a, const Base_Node* b);
struct Node_Sort_Pair {
  Node_Compare descending = nullptr;  // the negated comparison
  Node_Compare ascending = nullptr;
};
inline constexpr int node_sort_column_count = 23;
// Indexed by grid column; columns without a sort hold two nulls.
extern const std::array<Node_Sort_Pair, node_sort_column_count> node_sort_columns;
