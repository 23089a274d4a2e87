#pragma once
// The conversion of the recognised table into an estimate: one NodeData per view row,
// filled from the cells of the columns chosen in step 2, handed to the import in table
// order. The step-2 page's column rules supply the columns (Step2_Columns::type_positions).
#include "recognition/step2_columns.h"

class Koszt_Node;

// The display position of the view column that holds every column type; -1 for none.
using Import_Columns = Type_Positions;

struct Import_Choices {
  Import_Columns columns;       // a column counts only when typed, ticked and shown
  bool keep_basis = false;      // "keep the basis as written"
  bool expand = true;           // mark every previous node expanded
};

// Builds the tree under root from the view rows; then empty chapters, groups and
// elements among the root's children go and the estimate is marked modified. When an
// "Nr" column is chosen, the global settings keep the printed numbers.
void rows_to_estimate(const View_Table& view, Koszt_Node* root, const Import_Choices& choices);
