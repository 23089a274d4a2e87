/*
 * Ties the ribbon items to plain functions: one that runs the item's command and one that tells
 * whether it may be pressed, joined in a constant table that is handed out whole. The handlers
 * keep no state. Those that act on a wizard page ask the window for it at the moment of the click
 * and do nothing when it has none. The rules only read the document and the window's facts, so
 * they can be run again after any command.
 */
#include "app/ribbon_commands.h"

#include "app/find_replace_form.h"
#include "app/main_form.h"
#include "app/ribbon_table.h"
#include "app/step2_commands.h"
#include "app/undo_history.h"
#include "app/wizard_document.h"
#include "app/wizard_pages.h"
#include "platform/ribbon/ribbon_items.h"

using namespace vcl;

namespace {

using W = TMainForm;
using D = Wizard_Document;
using F = Ribbon_Facts;

// --- handlers ------------------------------------------------------------------------------
void step(W& w, TObject* s) { w.ButtonPrevNextClick(s); }
// The method is a template argument, not a stored value, so each use in the table is a function of
// its own whose plain pointer fits Ribbon_Command::run; a lambda with captures would not.
template <void (TFormStep1::*click)(TObject*)>
void on_step1(W& w, TObject* s) {
  if (TFormStep1* p = w.step1_page()) (p->*click)(s);
}
// Needs the page and its view, and either may be null. The button's state is not passed on; the
// view is only told that it changed.
void setup_cols(W& w, TObject*) {
  if (TFormStep1* p = w.step1_page(); p && p->page_view()) p->page_view()->setup_cols_changed();
}
// Hands over the button's own down state instead of flipping a flag, so the page follows what the
// button shows even if a click was missed.
void show_templates(W& w, TObject*) {
  if (TFormStep1* p = w.step1_page())
    p->show_templates(w.item_as<TdxBarButton>(ribbon_item::ButtonShowTemplates)->Down());
}
void options(W& w, TObject*) {
  if (TFormStep2* p = w.step2_page())
    p->ButtonOptionsClick(w.item_as<TdxBarButton>(ribbon_item::ButtonOptions)->Down());
}
void filter(W& w, TObject* s) {
  if (TFormStep2* p = w.step2_page()) p->btn_filtr_click(s);
}
// Works as a toggle: with the page hidden, page_shown() is false and the second argument becomes
// true; with it shown, the argument is false.
void find_replace(W& w, TObject*) {
  if (TFormStep2* p = w.step2_page(); p && p->find_page())
    p->find_page()->show_page(false, !p->find_page()->page_shown());
}
// Shared by the row kind buttons, so the sender must be passed on: it alone carries which kind was
// pressed.
void row_kind(W& w, TObject* s) {
  if (TFormStep2* p = w.step2_page()) p->ButtonTypeClick(s);
}
// The step 2 counterpart of on_step1, for commands without arguments; the sender is dropped, so a
// command that depends on the button cannot go through here.
template <void (Step2_Commands::*command)()>
void on_table(W& w, TObject*) {
  if (TFormStep2* p = w.step2_page()) (p->commands().*command)();
}
void move_left(W& w, TObject*) {
  if (TFormStep2* p = w.step2_page()) p->commands().move_column(-1);
}
void move_right(W& w, TObject*) {
  if (TFormStep2* p = w.step2_page()) p->commands().move_column(+1);
}
// No test here for a step to take back; can_undo and can_redo keep the buttons disabled without
// one.
void undo(W& w, TObject*) { w.undo_history().UndoStep(); }
void redo(W& w, TObject*) { w.undo_history().RedoStep(); }
void save(W& w, TObject* s) {
  if (TFormStep3* p = w.step3_page()) p->save(s);
}
void expand(W& w, TObject* s) { w.ButtonExpandClick(s); }
void expand_spin(W& w, TObject* s) { w.SpinExpandChange(s); }
// One handler for all the template buttons, told apart by the sender.
void bulb(W& w, TObject* s) { w.ButtonBulbClick(s); }
void close_file(W& w, TObject* s) { w.ButtonCloseClick(s); }
void break_progress(W& w, TObject* s) { w.ButtonBreakProgressClick(s); }
void skip_cols(W& w, TObject* s) { w.ButtonSkipColsClick(s); }
void help(W& w, TObject* s) { w.ButtonHelpClick(s); }
void about(W& w, TObject* s) { w.ButtonAboutClick(s); }
void config(W& w, TObject* s) { w.ButtonConfigClick(s); }
void exit_program(W& w, TObject*) { w.Close(); }
// Fills the handler of rows whose rule is never, so they have something to bind although the item
// stays disabled.
void nothing(W&, TObject*) {}

// --- enabled rules -------------------------------------------------------------------------
bool never(const D&, const F&) { return false; }
// True as soon as a file is open, even before its pages are loaded; items that need the pages use
// pdf_loaded.
bool file_open(const D&, const F& f) { return f.file; }
bool pdf_loaded(const D&, const F& f) { return f.pdf; }
// The page buttons as the viewer last set them for the page it shows.
template <Viewer_Item item>
bool viewer_allows(const D& d, const F& f) {
  // The flags are the last ones the viewer set and may outlast its pages, so f.pdf has to hold as
  // well.
  return f.pdf && d.viewer_items[size_t(item)];
}
bool marker_lines_used(const D&, const F& f) { return f.pdf && f.marker_lines; }
bool user_templates(const D&, const F& f) { return f.user_templates; }
bool table_shown(const D& d, const F&) { return d.table_shown; }
// An estimate without a single node is no result: nothing to save.
bool estimate_to_save(const D& d, const F&) {
  return d.estimate_shown && d.estimate && d.estimate->first_child_node() != nullptr;
}
// current() is the index of the last step done, -1 when there is none. An open edit counts as a
// step, so with it undo is allowed even at -1.
bool can_undo(const D& d, const F& f) { return d.undo && (f.open_edit || d.undo->current() >= 0); }
// With 3 steps and current() at 1, 2 < 3 allows redo; at 2, 3 < 3 does not. An open edit rules it
// out, since storing it cuts the steps ahead.
bool can_redo(const D& d, const F& f) { return d.undo && !f.open_edit && d.undo->current() + 1 < d.undo->count(); }

namespace ri = ribbon_item;
using S1 = TFormStep1;
using C2 = Step2_Commands;
using VI = Viewer_Item;

// Either pointer in a row may be null, so callers must test both before calling. Step 2 rows
// mostly have no rule and rely on their handlers finding the page.
const Ribbon_Command commands[] = {
    // Krok 1
    {ri::ButtonOpen, on_step1<&S1::ButtonOpenClick>, nullptr},
    {ri::ButtonNext1, step, file_open},
    {ri::LabelPage, nullptr, pdf_loaded},
    {ri::ButtonFirstPage, on_step1<&S1::ButtonFirstPageClick>, viewer_allows<VI::first_page>},
    {ri::ButtonPrevPage, on_step1<&S1::ButtonPrevPageClick>, viewer_allows<VI::prev_page>},
    {ri::SpinPages, on_step1<&S1::SpinPagesCurChange>, pdf_loaded},
    {ri::ButtonNextPage, on_step1<&S1::ButtonNextPageClick>, viewer_allows<VI::next_page>},
    {ri::ButtonLastPage, on_step1<&S1::ButtonLastPageClick>, viewer_allows<VI::last_page>},
    {ri::LabelRange, nullptr, pdf_loaded},
    {ri::SpinPageFrom, nullptr, pdf_loaded},
    {ri::SpinPageTo, nullptr, pdf_loaded},
    {ri::ButtonZoomOut, on_step1<&S1::ButtonZoomOutClick>, viewer_allows<VI::zoom_out>},
    {ri::ButtonZoomIn, on_step1<&S1::ButtonZoomInClick>, viewer_allows<VI::zoom_in>},
    {ri::ButtonMorvena, bulb, nullptr},
    {ri::ButtonNorma, bulb, nullptr},
    {ri::ButtonRodos, bulb, nullptr},
    {ri::ButtonEdbud, bulb, nullptr},
    {ri::ButtonWinbud, bulb, nullptr},
    {ri::ButtonSeko, bulb, nullptr},
    {ri::ButtonOther, bulb, nullptr},
    {ri::ButtonUser, bulb, user_templates},
    {ri::ButtonShowTemplates, show_templates, nullptr},
    {ri::ButtonSetupCols, setup_cols, pdf_loaded},
    {ri::ButtonSkipCols, skip_cols, marker_lines_used},
    {ri::ButtonBreakProgress, break_progress, nullptr},
    // Krok 2
    {ri::ButtonPrev2, step, nullptr},
    {ri::ButtonNext2, step, nullptr},
    {ri::ButtonSaveXls, save, never},  // the sheet is not written from here
    {ri::ButtonType, row_kind, nullptr},
    {ri::ButtonInsertRow, on_table<&C2::insert_row>, nullptr},
    {ri::ButtonDeleteRow, on_table<&C2::delete_rows>, nullptr},
    {ri::ButtonInsertCol, on_table<&C2::insert_column_click>, nullptr},
    {ri::ButtonDeleteCol, on_table<&C2::empty_column>, nullptr},
    {ri::ButtonMoveLeft, move_left, nullptr},
    {ri::ButtonMoveRight, move_right, nullptr},
    {ri::ButtonRecognizeRow, on_table<&C2::recognize_rows>, nullptr},
    {ri::ButtonRecognizeCol, on_table<&C2::recognize_columns>, nullptr},
    {ri::ButtonFindReplace, find_replace, table_shown},
    {ri::ButtonUndo, undo, can_undo},
    {ri::ButtonRedo, redo, can_redo},
    {ri::ButtonFilter, filter, nullptr},
    {ri::ButtonOptions, options, nullptr},
    {ri::ButtonNone, row_kind, nullptr},
    {ri::ButtonChapter, row_kind, nullptr},
    {ri::ButtonGroup, row_kind, nullptr},
    {ri::ButtonElement, row_kind, nullptr},
    {ri::ButtonPositionCplx, row_kind, nullptr},
    {ri::ButtonPositionSmpl, row_kind, nullptr},
    {ri::ButtonAddition, row_kind, nullptr},
    {ri::ButtonComment, row_kind, nullptr},
    {ri::ButtonLabour, row_kind, nullptr},
    {ri::ButtonMaterial, row_kind, nullptr},
    {ri::ButtonEquipment, row_kind, nullptr},
    {ri::ButtonMatLab, row_kind, nullptr},
    {ri::ButtonMatMat, row_kind, nullptr},
    {ri::ButtonEquLab, row_kind, nullptr},
    {ri::ButtonEquEqu, row_kind, nullptr},
    {ri::ButtonWithOverheads, row_kind, nullptr},
    // Krok 3
    {ri::ButtonPrev3, step, nullptr},
    {ri::ButtonSaveXml, save, estimate_to_save},
    {ri::ButtonMoveToMorvena, nothing, never},
    {ri::SpinExpand, expand_spin, nullptr},
    {ri::ButtonExpand, expand, nullptr},
    {ri::ButtonExpandAll, expand, nullptr},
    {ri::ButtonExpandChapter, expand, nullptr},
    {ri::ButtonExpandGroup, expand, nullptr},
    {ri::ButtonExpandElement, expand, nullptr},
    {ri::ButtonExpandPosition, expand, nullptr},
    {ri::ButtonCollapseAll, expand, nullptr},
    // The application menu
    {ri::ButtonClose, close_file, file_open},
    {ri::ButtonHelp, help, nullptr},
    {ri::ButtonUpdate, nothing, never},
    {ri::ButtonAbout, about, nullptr},
    {ri::ButtonConfig, config, nullptr},
    {ri::ButtonExit, exit_program, nullptr},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed, and the table
// lives as long as the program.
std::span<const Ribbon_Command> ribbon_commands() { return commands; }
