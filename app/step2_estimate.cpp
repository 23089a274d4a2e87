/*
 * Packs the page's column positions and switches into the import choices for rows_to_estimate; a
 * missing view only marks the root modified, a null root does nothing.
 */
#include "app/step2_estimate.h"

#include "estimate/estimate_nodes.h"
#include "estimate/import_table.h"
#include "recognition/view_table.h"

void build_step2_estimate(const Step2_Rows& rows, Koszt_Node* root, bool expanded) {
  if (!root) return;
  if (!rows.view) {
    root->set_modified();
    return;
  }
  Import_Choices choices;
  choices.columns = rows.positions;
  choices.keep_basis = rows.keep_basis;
  choices.expand = expanded;
  rows_to_estimate(*rows.view, root, choices);
}
