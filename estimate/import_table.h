#pragma once
#include <string>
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
// The same for a caller that keeps neither the view nor its source table: the data rows
// the view rows merge go first (the import reads only the view's texts), then each view
// row as soon as it is imported, so the estimate grows in the memory they free instead
// of on top of them. The view is left without rows; the source keeps only the rows no
// view row showed.
void rows_to_estimate_releasing(View_Table& view, Koszt_Node* root, const Import_Choices& choices);

// The rule both roads keep: an estimate that rows_to_estimate left without any node is
// never saved, since an empty file would only hide that nothing was recognised.
bool estimate_is_empty(const Koszt_Node* root);
// No column of the printout is typed (the row-kind column does not count): the
// template types nothing by itself.
bool no_printout_column_typed(const Import_Choices& choices);
// Why an empty estimate is not saved, for the user (Windows-1250, one line).
std::string empty_estimate_message(const Import_Choices& choices);
