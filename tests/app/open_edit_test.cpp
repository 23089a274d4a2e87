// A correction typed into the step-2 cell editor and not yet left is a correction: every
// command of the ribbon, the close question and the step change keep it first, in the
// cell it was opened on, as if the user had left the editor before pressing; the undo
// rules and keys count it as the change it is.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/main_form.h"
#include "app/ribbon_commands.h"
#include "app/ribbon_table.h"
#include "app/step2_editing.h"
#include "app/step2_form.h"
#include "app/step3_form.h"
#include "app/undo_history.h"
#include "app/undo_item.h"
#include "app/undo_target.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/ribbon/ribbon_items.h"
#include "recognition/col_type.h"
#include "recognition/row_type.h"
#include "support/desktop_seams.h"
#include "support/png_output.h"
#include "support/qt_app.h"
#include "support/road_save_values.h"
#include "support/screen_match.h"
#include "support/step2_window.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

constexpr int TEMPLATE_RODOS = 12;  // the sample's columns, typed, and its rows given kinds
constexpr const char* TYPED = "trzecia";

std::string read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Open_Edit : public Step2_Window_Test {
public:
  void SetUp() override {
    Step2_Window_Test::SetUp();
    form->SetBounds(0, 0, 1400, 900);
    static_cast<Step2_Undo_Target*>(page())->apply_template(TEMPLATE_RODOS);
    Application->ProcessMessages();
    for (int c = 2; c < page()->Grid->ColCount(); ++c) {
      if (page()->column_type(c) == COL_OPIS) description = c - 2;
      if (page()->column_type(c) == COL_TYP) kind = c - 2;
    }
    ASSERT_GE(description, 0);
    ASSERT_GE(kind, 0);
    // Positions with a description: their rows reach the estimate with it.
    for (int r = FIRST_ROW; r < page()->Grid->RowCount() && rows.size() < 2; ++r)
      if (View_Row* row = row_at(r); row && !row->get_text(description).empty() && row->get_text(kind) == "P")
        rows.push_back(r);
    ASSERT_EQ(rows.size(), 2u);
    for (int r : rows) before.push_back(text(r));
  }
  static TFormStep2* page() { return main_window()->step2_page(); }
  static View_Row* row_at(int grid_row) { return static_cast<View_Row*>(page()->Grid->get_node(grid_row)); }
  std::string text(int grid_row) const { return row_at(grid_row)->get_text(description); }
  static bool editor_open() { return page()->editing().EditText->Visible(); }
  // A click on the description cell, Enter opens its editor, the text typed over it.
  void edit(int grid_row, const char* typed) {
    const TRect r = page()->Grid->CellRect(description + 2, grid_row);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Application->ProcessMessages();
    key(Qt::Key_Return);
    ASSERT_TRUE(editor_open());
    key(Qt::Key_A, Qt::ControlModifier);
    type(typed);
  }
  // Every cell of the table, by data column: a moved column keeps its cells. The blank
  // that joins a cell's fragments reads as a space (a row put back by an undo has one
  // fragment a cell).
  std::string cells() const {
    std::ostringstream out;
    View_Table* v = view();
    int i = 0;
    for (View_Row* r = v->first_root(); r; r = r->next_row(), ++i) {
      out << "row " << i;
      for (int d = 0; d < v->col_count(); ++d) out << " |" << r->get_text(v->find_column(d));
      out << '\n';
    }
    std::string text = out.str();
    std::replace(text.begin(), text.end(), '\xA0', ' ');
    return text;
  }
  // On to step 3 from wherever the command left the window, and the file saved there.
  std::string saved_file(Desktop_Seams& desktop, const fs::path& file) {
    if (form->tab(0)->Active() && form->item("ButtonNext1")->Enabled()) press("ButtonNext1");
    if (form->tab(1)->Active()) press("ButtonNext2");
    if (!form->tab(2)->Active() || !form->item("ButtonSaveXml")->Enabled()) return "(no estimate)";
    main_window()->step3_page()->save_values = road_save_values(*main_window()->step3_page());
    desktop.answers = {file.string()};
    press("ButtonSaveXml");
    return read_whole(file);
  }
  static void press(const char* item) {
    main_window()->item(item)->Click();
    Application->ProcessMessages();
    if (main_window()->Manager) main_window()->Manager->close_popups();
    Application->ProcessMessages();
  }
  int description = -1, kind = -1;
  std::vector<int> rows;
  std::vector<std::string> before;
};

// The items of the ribbon the user reaches while the table is shown: the tab "Krok 2",
// the row kinds of "Ustaw typ", the application menu and the quick-access bar.
// The menu or bar an item lies in.
std::string menu_of(const std::string& item) {
  for (const Ribbon_Row& r : ribbon_rows())
    if (item == r.name && r.kind != Ribbon_Item_Kind::link) return r.place;
  return {};
}

std::vector<std::string> step2_commands() {
  std::set<std::string> places = {"MenuType", "MenuApplication", "MenuApplicationButtons", "BarQuick"};
  for (const Ribbon_Bar_Row& b : ribbon_bars())
    if (std::string_view(b.tab) == "TabStep2") places.insert(b.name);
  std::set<std::string> on_step2;
  for (const Ribbon_Row& r : ribbon_rows())
    if (places.contains(r.place)) on_step2.insert(r.name);
  std::vector<std::string> out;
  for (const Ribbon_Command& c : ribbon_commands())
    if (c.run && on_step2.contains(c.item)) out.push_back(c.item);
  return out;
}

}  // namespace

// Each command pressed with "trzecia" typed into an open description editor keeps the
// text first, as a step of its own, in the cell it was opened on: the estimate and the
// file have it (unless the command takes it away), and once the command's own steps are
// taken back the table is the table with that one correction.
TEST_F(Open_Edit, EveryCommandKeepsTheOpenEditFirstInItsCell) {
  UndoRedoPdf& history = form->undo_history();
  const std::string unedited = cells();
  edit(rows[0], TYPED);
  page()->close_cell_editor();
  const std::string edited = cells();
  ASSERT_NE(edited, unedited);
  history.UndoStep();
  ASSERT_EQ(cells(), unedited);
  // The row kinds of "Ustaw typ" are one command with sixteen kinds: one window for them.
  std::vector<std::string> commands, kinds;
  for (const std::string& c : step2_commands()) (menu_of(c) == "MenuType" ? kinds : commands).push_back(c);
  ASSERT_GT(commands.size(), 20u);
  ASSERT_EQ(kinds.size(), 16u);
  test_support::Temp_Dir dir;
  // Dialogs a command opens are left at once; questions are answered "Anuluj".
  bool dialog_shown = false;
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm& dialog) {
    dialog_shown = true;
    dialog.SetModalResult(mrCancel);
  });
  // Nothing to redo (the open edit cuts it), and never offered.
  const std::set<std::string> disabled = {"ButtonRedo", "ButtonSaveXls", "ButtonUpdate"};
  // What takes the typed text away again: the row, the column, the edit itself.
  const std::set<std::string> taking_it = {"ButtonDeleteRow", "ButtonDeleteCol", "ButtonUndo"};
  // One window: each command starts from the table as converted, its history taken back.
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    Desktop_Seams desktop;
    // The edited cell is the current one: a column command acts on its column.
    edit(rows[0], TYPED);
    ASSERT_EQ(form->item(command)->Enabled(), !disabled.contains(command));
    if (disabled.contains(command)) continue;
    ui.dialog_answers = {kv_id_cancel, kv_id_cancel, kv_id_cancel};
    dialog_shown = false;
    press(command.c_str());
    ui.dialog_answers.clear();
    // The desktop gives the window back its activation once a dialog closes; the
    // offscreen platform leaves that to its client.
    if (dialog_shown) {
      form->widget()->activateWindow();
      Application->ProcessMessages();
    }
    EXPECT_FALSE(editor_open());
    EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "open_edit_" + command));
    save_png(form->widget(), ("open_edit_" + command + ".png").c_str());
    ASSERT_GE(history.count(), 1);
    EXPECT_EQ(history.action(0)->caption, std::string("Edycja: ") + TYPED) << "the edit is the first step";
    const std::string file = saved_file(desktop, dir.path() / (command + ".xml"));
    EXPECT_EQ(file.find(TYPED) != std::string::npos, !taking_it.contains(command)) << file.substr(0, 400);
    // Back on the table, the command's own steps taken back: the edit alone is left.
    if (form->tab(2)->Active()) press("ButtonPrev3");
    if (form->tab(0)->Active()) press("ButtonNext1");
    ASSERT_TRUE(form->tab(1)->Active());
    while (history.current() > 0) history.UndoStep();
    EXPECT_EQ(cells(), command == "ButtonUndo" ? unedited : edited);
    while (history.current() >= 0) history.UndoStep();
    ASSERT_EQ(cells(), unedited);
  }
  TCustomForm::set_modal_hook(std::move(previous));

  // The kinds, each with a new text open in the row's description.
  for (const std::string& command : kinds) {
    SCOPED_TRACE(command);
    const std::string typed = std::string(TYPED) + " " + command;
    edit(rows[0], typed.c_str());
    press(command.c_str());
    EXPECT_FALSE(editor_open());
    const std::string code = row_type_code(int(form->item(command)->Tag));
    ASSERT_GE(history.count(), 2);
    EXPECT_EQ(history.action(history.count() - 2)->caption, "Edycja: " + typed);
    EXPECT_EQ(history.action(history.count() - 1)->caption, "Edycja: " + code);
    EXPECT_EQ(text(rows[0]), typed);
    EXPECT_EQ(row_at(rows[0])->get_text(kind), code);
    EXPECT_EQ(text(rows[1]), before[1]);
  }
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "open_edit_kinds"));
}

// The window closed with the editor open, answered "Zapisz jako xml": the file holds
// the typed text, and nothing is left unsaved.
TEST_F(Open_Edit, TheCloseQuestionKeepsTheOpenEditInTheSavedFile) {
  test_support::Temp_Dir dir;
  const fs::path saved = dir.path() / "zamkniecie.xml";
  Desktop_Seams desktop;
  desktop.answers = {saved.string()};
  edit(rows[1], TYPED);
  ui.dialog_answers = {kv_id_yes};
  EXPECT_TRUE(form->CloseQuery());
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].captions, "Zapisz jako xml|Odrzuć poprawki|Anuluj"_cp);
  EXPECT_FALSE(editor_open());
  EXPECT_EQ(text(rows[1]), TYPED);
  EXPECT_EQ(text(rows[0]), before[0]);
  EXPECT_FALSE(form->document().table_modified);
  const std::string file = read_whole(saved);
  EXPECT_NE(file.find(TYPED), std::string::npos);
  EXPECT_EQ(file.find(win::cp1250_to_utf8(before[1])), std::string::npos) << "the old description is gone";
}

// The only change still in the open editor: "Cofnij" may take it back and "Przywróć"
// has nothing to redo (the change cuts what could be), by the buttons as by the keys.
TEST_F(Open_Edit, AnOpenEditCountsForTheUndoRulesAndKeys) {
  UndoRedoPdf& history = form->undo_history();
  TdxBarItem* undo = form->item("ButtonUndo");
  TdxBarItem* redo = form->item("ButtonRedo");
  // Nothing corrected yet: the typing alone may be taken back, until the cell's own text
  // is typed back.
  edit(rows[1], TYPED);
  EXPECT_TRUE(undo->Enabled());
  key(Qt::Key_A, Qt::ControlModifier);
  type(win::cp1250_to_utf8(before[1]).c_str());
  EXPECT_FALSE(undo->Enabled());
  key(Qt::Key_Escape);
  EXPECT_EQ(history.count(), 0);
  // An earlier correction in another row, taken back: it could be redone.
  edit(rows[0], "pierwsza");
  key(Qt::Key_Return);
  press("ButtonUndo");
  ASSERT_EQ(text(rows[0]), before[0]);
  ASSERT_EQ(history.current(), -1);
  EXPECT_FALSE(undo->Enabled());
  EXPECT_TRUE(redo->Enabled());

  edit(rows[1], TYPED);
  EXPECT_TRUE(undo->Enabled()) << "the open edit can be taken back";
  EXPECT_FALSE(redo->Enabled()) << "the open edit cuts what could be redone";
  EXPECT_TRUE(screen_shows_fresh_render(form->Ribbon->widget(), "open_edit_ribbon"));
  // Ctrl+Y in the editor redoes nothing in the other row, and leaves the typing alone.
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(text(rows[0]), before[0]);
  EXPECT_TRUE(editor_open());
  EXPECT_EQ(page()->editing().EditText->get_text(), TYPED);
  // Ctrl+Z takes the road of "Cofnij": the edit becomes a step and is taken back.
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(editor_open());
  EXPECT_EQ(text(rows[1]), before[1]);
  EXPECT_EQ(text(rows[0]), before[0]);
  ASSERT_EQ(history.count(), 1);
  EXPECT_EQ(history.current(), -1);
  EXPECT_FALSE(undo->Enabled());
  EXPECT_TRUE(redo->Enabled());
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(text(rows[1]), TYPED);
  EXPECT_EQ(text(rows[0]), before[0]);

  // Its "Cofnij" with the editor open again: the new typing first, then the step before.
  edit(rows[0], "x");
  press("ButtonUndo");
  EXPECT_EQ(text(rows[0]), before[0]);
  EXPECT_EQ(text(rows[1]), TYPED);
  press("ButtonUndo");
  EXPECT_FALSE(editor_open());
  EXPECT_EQ(text(rows[1]), before[1]);
  EXPECT_EQ(history.count(), 2);
  EXPECT_TRUE(redo->Enabled());
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "open_edit_undone"));
}
