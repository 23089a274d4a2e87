#pragma once
// What the wizard works on: the table of the last conversion and its view, the estimate
// step 3 built from it, the history of the table's corrections, how far the wizard has
// come and whether an operation runs. The main window owns it; every page receives it
// when it is made and reads and changes the document through it, never through
// another page. Settings that hold for the whole program stay in PdfConfig.
#include <array>
#include <functional>
#include <memory>

#include "convert/conversion_stages.h"
#include "estimate/estimate_nodes.h"
#include "recognition/pdf_config.h"
#include "recognition/pdf_table.h"
#include "recognition/view_table.h"

class TMainForm;
class UndoRedoPdf;

// How far the wizard has come.
enum class Wizard_Step {
  none,      // nothing converted (or just opened or closed)
  table,     // the step-2 table is shown
  estimate,  // the step-3 estimate is built
};

struct Wizard_Document {
  Wizard_Document() = default;
  Wizard_Document(const Wizard_Document&) = delete;
  Wizard_Document& operator=(const Wizard_Document&) = delete;
  // Members go in the reverse of their order here: the estimate before the view, the view,
  // which reads its source table, before the table.
  std::unique_ptr<Data_Table> data_table;  // the last complete conversion
  std::unique_ptr<View_Table> view_table;  // its view, shown by step 2
  // The estimate of step 3, built anew from step 2's rows at every entry.
  std::unique_ptr<Mor_Tree8> estimate_tree;
  Koszt_Node* estimate = nullptr;  // the root of estimate_tree
  // What step 3 builds from: the table as step 2 shows it (its typed, ticked and shown
  // columns); set by the step-2 page, empty without one.
  std::function<Step2_Rows()> table_rows;
  Step2_Rows rows() const { return table_rows ? table_rows() : Step2_Rows{}; }
  // The step-2 page, whose boxes show the options of a template applied (not owned;
  // null without one).
  Template_Page* options_page = nullptr;

  // Every change of the step-2 table is pushed here; emptied when a conversion starts and
  // when a user template is changed or deleted. Not owned (its buttons are the ribbon's):
  // null for a page made on its own.
  UndoRedoPdf* undo = nullptr;

  Wizard_Step step = Wizard_Step::none;
  bool busy = false;    // a load, conversion or step change runs
  bool cancel = false;  // "Anuluj" was pressed during it
  // Raised by every change of the step-2 table (a new table, an edit, its undo or redo):
  // step 3 builds its estimate again when it is entered after one.
  long step2_revision = 0;
  bool table_modified = false;      // step-2 corrections not yet saved to a file
  bool conversion_pending = false;  // the shown table is not of the file's pages as set now
  // The moments of a page's show and hide the ribbon's rules read: the step-3 page is on
  // the screen, the step-2 page is on the screen.
  bool estimate_shown = false;
  bool table_shown = false;
  // The page buttons as the step-1 viewer last allowed them, by Viewer_Item.
  std::array<bool, 8> viewer_items{};

  // The window that shows the document (its ribbon, progress and dialogs); not owned,
  // null for a page made on its own.
  TMainForm* window = nullptr;
};
