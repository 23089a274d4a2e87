#pragma once
// The import of typed rows into the estimate tree: every row, in table order, becomes a
// node (or the resources and prices of a position) placed after the row before it.
#include <vector>

#include "estimate/catalogue_record.h"
#include "estimate/node_data.h"
#include "estimate/resource_summary_entry.h"

class Base_Node;
class Elpz_Node;
class Koszt_Node;

// A resource row as the import read it: what its resource is made from.
struct Import_Line {
  std::int8_t typ_wiersza = 0;
  KvStr opis;
  KvStr jedn;      // already the unit of its kind
  KvStr wsk_rms[3];
  double ilosc = 0;
  double norma = 0;
  double cena = 0;
  bool mat_inw = false;
  bool stala_ilosc = false;
  int part = -1;   // the transport part the row priced
};

// The resource rows after a transport position. While they are its parts (each names
// one not yet priced, by wording or else by order, at most four) they price and size
// them; a row that is not makes the position a detailed one, and every row read so far
// becomes one of its resources, so none is lost.
struct Transport_Lines {
  Elpz_Node* position = nullptr;  // not owned: the transport position the rows follow
  POZ_KATALOG detailed_record{};  // its record as a detailed position from its row
  std::vector<Import_Line> lines;
};

// What the import remembers between the rows of one build. A build starts with a fresh
// state, so nothing of an earlier build leaks into the next one.
struct Import_State {
  Elpz_Node* current_position = nullptr;  // not owned: the last position made from a position row
  bool basis_parsed = false;              // that position's basis was read into its fields
  Transport_Lines transport;              // the lines of the last transport position
  Ktrd_Zest entry;                        // the summary entry a resource row makes, reset for each
};

// Adds one row below context (the estimate root, or the last chapter after a chapter
// row) after previous (the root for the first row). Returns the node that is previous
// for the next row. A row the tree has no place for is skipped.
Base_Node* add_import_row(Import_State& state, Base_Node*& context, Base_Node* previous, NodeData& row);
// A resource row (node type 7); called by add_import_row. The row's unit becomes its
// kind's, and its description may gain the apostrophes that tell its price from another.
Base_Node* add_import_resource(Import_State& state, Base_Node*& context, Base_Node* previous, NodeData& row);

// The end of a build: nodes that the rows left directly under the root of an estimate
// with chapters go into a chapter of their own at their place (number and name empty),
// so they keep their positions; then chapters, groups and elements without children
// among the root's children are deleted and the estimate is marked modified.
void finish_import(Koszt_Node* root);

// The scan of a basis that the catalogue tables do not know: prefix and three or four
// numbers, optionally a variant in parentheses. True when it was read into rec.
bool scan_free_basis(POZ_KATALOG& rec, const char* basis);
// A quantity cell: "x" as multiplication, "~" dropped, then evaluated; a text with more
// than one decimal separator keeps only the last one. 0 when nothing evaluates.
double parse_import_quantity(const char* text);
