#pragma once
// The step-2 table as an estimate: what the step-3 page builds its tree from. The page of
// step 2 hands over its shown table, the positions of its typed, ticked and shown columns
// (Step2_Columns::type_positions) and its "Zachowaj oryginalne podstawy"; the conversion
// itself is the estimate core's (rows_to_estimate).
#include "recognition/step2_columns.h"

class Koszt_Node;
class View_Table;

struct Step2_Rows {
  const View_Table* view = nullptr;  // not owned; none gives an estimate without rows
  Type_Positions positions = no_type_positions();
  bool keep_basis = false;           // "Zachowaj oryginalne podstawy"

  static Type_Positions no_type_positions() {
    Type_Positions p;
    p.fill(-1);
    return p;
  }
};

// Fills root, which the caller has just made, from the top-level rows of the view; with
// expanded, every node a row is added after is marked expanded. The root is marked
// modified even when no row was carried.
void build_step2_estimate(const Step2_Rows& rows, Koszt_Node* root, bool expanded);
