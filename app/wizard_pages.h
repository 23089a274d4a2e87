#pragma once
// The three wizard pages as the main window sees them. Step 1 opens files (the open
// dialog, the recent files, dropped files all end in open_file); the rest of each page
// comes with its own window: until then a page keeps a record of what it was asked to
// do, which is also what the tests read.
#include <memory>
#include <string>
#include <vector>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_dialogs.h"
#include "recognition/pdf_config.h"

class View_Table;

// What a page was asked to do, in order ("show_table", "clear_preview", ...).
class Page_Calls {
public:
  void record(std::string call) { calls_.push_back(std::move(call)); }
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // How often a call starting with prefix was made.
  int count(std::string_view prefix) const;

private:
  std::vector<std::string> calls_;
};

class TFormStep1 : public TTabForm, public Page_Calls {
public:
  explicit TFormStep1(vcl::TComponent* owner);

  // Every road of opening ends here: the open dialog, a recent file, a dropped file, a
  // file given on the command line. Does nothing while the main window is busy.
  void open_file(const std::u16string& path);
  // The open dialog (Ctrl+O).
  void ButtonOpenClick(vcl::TObject* sender);
  void clear_preview();
  void show_templates(bool show);
  void scroll_to_template(int template_index);
  void layout_templates();

  vcl::TOpenDialog OpenDialog{this};
  int viewer_page_count = 0;  // the pages the viewer lays out
};

class TFormStep2 : public TTabForm, public Template_Page, public Page_Calls {
public:
  explicit TFormStep2(vcl::TComponent* owner);

  // Shows the table (not owned) and marks the wizard as having reached step 2.
  void show_table(View_Table* table);
  View_Table* shown_table() const { return table_; }
  void load_options() override { record("load_options"); }
  void ButtonOptionsClick(bool show) { record(show ? "options shown" : "options hidden"); }
  void close_cell_editor() { record("close_cell_editor"); }
  void layout_template_panel() { record("layout_template_panel"); }
  void apply_template(bool with_undo) { record(with_undo ? "apply_template undo" : "apply_template"); }
  bool filter_active = false;

private:
  View_Table* table_ = nullptr;  // not owned: the main window's
};

class TFormStep3 : public TTabForm, public Page_Calls {
public:
  explicit TFormStep3(vcl::TComponent* owner);
  void fill() { record("fill"); }
  void expand_to_type(int node_type) { record("expand_to_type " + std::to_string(node_type)); }
  // The deepest level of the tree (none yet: 0).
  int expand_to_depth(int depth) {
    record("expand_to_depth " + std::to_string(depth));
    return 0;
  }
};

extern TFormStep1* FormStep1;
extern TFormStep2* FormStep2;
extern TFormStep3* FormStep3;
