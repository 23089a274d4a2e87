#pragma once
// What the undo actions reach of the step-2 page. The page implements it; the actions
// keep the page as this interface, so that they can be tested over a real table and
// column model without the grid.
//
// Positions are display positions of the view; a grid column is a position + 2.
#include "recognition/templates.h"

class View_Table;
class Step2_Columns;

class Step2_Undo_Target {
public:
  virtual ~Step2_Undo_Target() = default;

  // --- the table --------------------------------------------------------------------
  // The table shown (its source is view()->source); NULL before the first conversion.
  virtual View_Table* view() = 0;
  // The page's column model: types, check boxes, widths, hidden states, swaps.
  virtual Step2_Columns& columns() = 0;
  // The step-2 page is shown: undo and redo act only then.
  virtual bool is_page_visible() const = 0;
  // An open in-cell editor keeps its text (as a step of its own when it changed) and
  // closes: the history moves from the table the user sees.
  virtual void close_cell_editor() = 0;

  // --- showing changes (none of these runs the recognition) -----------------------------
  // Cell texts changed, the rows are the same objects: the grid repaints.
  virtual void repaint_grid() = 0;
  // Rows were inserted, deleted or replaced: the grid's root is set again and the rows
  // recounted, keeping the top row and left column where they can stay.
  virtual void rows_changed() = 0;
  // Column types, widths, hidden states, check boxes or order changed in columns():
  // the grid takes them over and repaints; the find page rebuilds its column list.
  virtual void columns_changed() = 0;

  // --- refills (the recognition runs over the view's source) ---------------------------
  // fill_grid(view, full, true); does nothing without a view.
  virtual void fill_grid(bool full) = 0;
  // fill_grid(view, false, false) keeping the top row and left column, then the grid's
  // root set again.
  virtual void refill_keep_scroll() = 0;

  // "Rozpoznaj typ kolumny" as the page runs it, recording nothing: every column whose
  // printout header names a type gets it, then a refill under the new roles.
  virtual void recognize_columns() = 0;

  // --- template and options ---------------------------------------------------------
  // Index in the template list of the current template.
  virtual int template_index() const = 0;
  // Checks the template's radio button and applies it as a click would, recording
  // nothing: the template becomes current, its options are loaded, a full refill.
  virtual void apply_template(int index) = 0;
  // The 19 option bytes of the current template, as the recognition reads them.
  virtual Template_Options& option_bytes() = 0;
  // Ticks every option check box from its option byte, running no click handler.
  virtual void load_options() = 0;

  // --- the page's column and row commands ----------------------------------------------
  // "Ukryj odznaczone kolumny": flips the setting and hides or shows the unticked columns.
  virtual void toggle_hidden_columns() = 0;
  // Flips a grid column's check box (hiding it when unticked columns are hidden).
  virtual void toggle_column_check(int grid_column) = 0;
  // Re-evaluates the row filter from the six filter boxes; row check marks are cleared.
  virtual void apply_filter() = 0;
  // Tells the main window that the filter changed (the "Filtr" button's caption follows).
  virtual void filter_changed() = 0;
  // A new empty column shown at the position / the column at the position deleted.
  virtual void insert_column(int position) = 0;
  virtual void delete_column(int position) = 0;
};
