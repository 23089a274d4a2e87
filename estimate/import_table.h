#pragma once
// The conversion of the recognised table into an estimate: one NodeData per view row,
// filled from the cells of the columns chosen in step 2, handed to the import in table
// order. The step-2 page supplies its column choices; the conversion harness takes
// them from the view itself.
#include <array>

#include "recognition/col_type.h"

class Koszt_Node;
class View_Table;

// The display position of the view column that holds every column type; -1 for none.
using Import_Columns = std::array<int, COL_TYPE_COUNT>;

struct Import_Choices {
  Import_Columns columns;       // a column counts only when typed, ticked and shown
  bool keep_basis = false;      // "keep the basis as written"
  bool expand = true;           // mark every previous node expanded
};

// The display position of every column type as the recognition left the view: the last
// shown column whose header gave it the type, else the shown column that holds the
// type's role (the "Typ" column has no header).
Import_Columns import_columns_of(const View_Table& view);

// Builds the tree under root from the view rows; then empty chapters, groups and
// elements among the root's children go and the estimate is marked modified. When an
// "Nr" column is chosen, the global settings keep the printed numbers.
void rows_to_estimate(const View_Table& view, Koszt_Node* root, const Import_Choices& choices);
