#pragma once
// The second wizard page: the recognised table, its column types and row kinds.
#include <string>

#include "app/page_calls.h"
#include "app/step2_estimate.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "recognition/pdf_config.h"

class View_Table;

class TFormStep2 : public TTabForm, public Template_Page, public Page_Calls {
public:
  explicit TFormStep2(vcl::TComponent* owner);

  // Shows the table (not owned) and marks the wizard as having reached step 2.
  void show_table(View_Table* table);
  View_Table* shown_table() const { return table_; }
  // What step 3 builds its estimate from: the shown table, the columns' positions (none
  // typed until the page has its column rules) and "Zachowaj oryginalne podstawy".
  Step2_Rows estimate_rows() const { return {table_, Step2_Rows::no_type_positions(), false}; }
  void build_estimate(Koszt_Node* root, bool expanded) const { build_step2_estimate(estimate_rows(), root, expanded); }
  void load_options() override { record("load_options"); }
  void ButtonOptionsClick(bool show) { record(show ? "options shown" : "options hidden"); }
  void close_cell_editor() { record("close_cell_editor"); }
  void layout_template_panel() { record("layout_template_panel"); }
  void apply_template(bool with_undo) { record(with_undo ? "apply_template undo" : "apply_template"); }
  bool filter_active = false;

private:
  View_Table* table_ = nullptr;  // not owned: the main window's
};

extern TFormStep2* FormStep2;

