// The step-2 commands on rows and columns, the recognition buttons, "Zapisz szablon",
// the column check boxes, and the way back to step 1 and forward again, through the
// ribbon and the grid of the program with the sample converted.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/step2_window.h"

using namespace vcl;

namespace {

class Step2_Commands_Test : public Step2_Window_Test {
public:  // the cases reach the fixture through a reference
  void click(const char* item) { form->item(item)->Click(); }
  void current(int col, int row = FIRST_ROW) {
    main_window()->step2_page()->Grid->SetCol(col);
    main_window()->step2_page()->Grid->SetRow(row);
  }
  UndoRedoPdf& history() { return form->undo_history(); }
  std::string last_caption() { return history().action(history().current())->caption; }
  // The row-kind column the template did not give.
  void type_kind_column() {
    if (column_role_table()[COL_TYP] < 0)
      main_window()->step2_page()->set_column_type(view()->find_column(view()->role(ROLE_TYP)) + 2, COL_TYP);
    ASSERT_GE(column_role_table()[COL_TYP], 0);
  }
  // Kinds written by hand into view rows (by their place), unrecorded.
  void set_kind(int row, const char* code) {
    View_Row* r = view()->row_at(row);
    ASSERT_NE(r, nullptr);
    r->set_cell_text(column_role_table()[COL_TYP] >= 0 ? column_role_table()[COL_TYP] : view()->role(ROLE_TYP), code);
    r->rebuild_texts();
  }
  // Rows 0 and 2 of the table are positions that "Pozycje" hides: grid row 2 shows table
  // row 1 and grid row 3 table row 3.
  void filter_out_rows_0_and_2() {
    type_kind_column();
    for (int i = 0; i < 4; ++i) set_kind(i, i % 2 == 0 ? "P" : "");
    main_window()->step2_page()->filter_boxes[FILTER_POSITIONS]->SetCheckedWithoutClick(false);
    main_window()->step2_page()->apply_filter();
    ASSERT_EQ(main_window()->step2_page()->Grid->get_node(FIRST_ROW), view()->row_at(1));
    ASSERT_EQ(main_window()->step2_page()->Grid->get_node(FIRST_ROW + 1), view()->row_at(3));
  }
  // Every column shown, so that the places of an inserted column follow the rule alone.
  void show_all_columns() {
    Step2_Columns::State s = main_window()->step2_page()->columns().state();
    for (auto& c : s.columns) c.hidden = false;
    main_window()->step2_page()->columns().restore(s);
    main_window()->step2_page()->columns_changed();
  }
  void hide_column(int c) {
    main_window()->step2_page()->columns().set_column_hidden(c, true);
    main_window()->step2_page()->columns_changed();
  }
  // The grid column of the longest text in table row 1: the description printed.
  int text_column() const {
    int best = -1;
    size_t longest = 0;
    for (int p = 1; p < view()->col_count(); ++p)
      if (view()->row_at(1)->get_text(p).size() > longest) {
        longest = view()->row_at(1)->get_text(p).size();
        best = p + 2;
      }
    return best;
  }
  int typ_column() const {
    for (int c = 2; c < main_window()->step2_page()->Grid->ColCount(); ++c)
      if (main_window()->step2_page()->column_type(c) == COL_TYP) return c;
    return -1;
  }
  // A deleted row comes back with the texts its cells showed, each into one fragment:
  // the hard spaces between the fragments' lines come back as blanks.
  std::string state_folding_hard_spaces() const {
    std::string s = page_state();
    std::replace(s.begin(), s.end(), '\xA0', ' ');
    return s;
  }
  // The grid column that shows data column d.
  int grid_column_of(int d) const { return view()->find_column(d) + 2; }
  QPoint header_point(int col, int dx) const {
    const TRect r = main_window()->step2_page()->Grid->CellRect(col, 0);
    return QPoint(r.left + dx, (r.top + r.bottom) / 2);
  }
};

}  // namespace

TEST_F(Step2_Commands_Test, EachCommandIsOneActionThatUndoesAndRedoes) {
  struct Case {
    const char* name;
    std::function<void(Step2_Commands_Test&)> prepare;  // not recorded
    const char* item;
    std::string caption;
    bool rows_rebuilt = false;  // deleted rows come back from their texts
    bool edits = true;          // an edit of the table (sets the settings' modified flag)
  };
  auto at = [](int col, int row) { return [col, row](Step2_Commands_Test& t) { t.current(col, row); }; };
  const Case cases[] = {
      {"a row inserted before the current one", at(2, FIRST_ROW + 2), "ButtonInsertRow", "Wstaw wiersz"},
      {"the current row deleted", at(2, FIRST_ROW + 2), "ButtonDeleteRow", "Usuń wiersz"_cp, true},
      {"checked rows deleted, two of them adjacent",
       [](Step2_Commands_Test& t) {
         for (int g : {FIRST_ROW, FIRST_ROW + 1, FIRST_ROW + 3}) t.ctrl_click_row(g);
       },
       "ButtonDeleteRow", "Usuń wiele wierszy"_cp, true},
      // Under a filter a grid row is not the table's row - 2.
      {"a row inserted under a filter",
       [](Step2_Commands_Test& t) {
         t.filter_out_rows_0_and_2();
         t.current(2, FIRST_ROW + 1);
       },
       "ButtonInsertRow", "Wstaw wiersz"},
      {"checked rows deleted under a filter",
       [](Step2_Commands_Test& t) {
         t.filter_out_rows_0_and_2();
         for (int g : {FIRST_ROW, FIRST_ROW + 1}) t.ctrl_click_row(g);
       },
       "ButtonDeleteRow", "Usuń wiele wierszy"_cp, true},
      {"the current row deleted under a filter",
       [](Step2_Commands_Test& t) {
         t.filter_out_rows_0_and_2();
         t.current(2, FIRST_ROW + 1);
       },
       "ButtonDeleteRow", "Usuń wiersz"_cp, true},
      {"a column inserted", at(7, FIRST_ROW), "ButtonInsertCol", "Wstaw kolumnę"_cp},
      {"a column inserted past a hidden one",
       [](Step2_Commands_Test& t) {
         t.show_all_columns();
         t.hide_column(6);
         t.current(7);
       },
       "ButtonInsertCol", "Wstaw kolumnę"_cp},
      // Its undo and redo refill the grid, which lays the columns out again.
      {"a column emptied",
       [](Step2_Commands_Test& t) {
         if (pdf_config()->cols_hidden)
           main_window()->step2_page()->toggle_hidden_columns();  // the untyped columns shown
         t.current(t.text_column());
         ASSERT_EQ(main_window()->step2_page()->Grid->Col(), t.text_column());
       },
       "ButtonDeleteCol", "Usuń kolumnę"_cp},
      {"a column moved right",
       [](Step2_Commands_Test& t) {
         t.show_all_columns();
         t.current(4);
       },
       "ButtonMoveRight", "Przesuń kolumnę"_cp},
      {"a column moved left over a hidden one",
       [](Step2_Commands_Test& t) {
         t.show_all_columns();
         t.hide_column(5);
         t.current(6);
       },
       "ButtonMoveLeft", "Przesuń kolumnę"_cp},
      {"the row kinds recognised again",
       [](Step2_Commands_Test& t) {
         t.type_kind_column();
         for (int i = 0; i < 3; ++i) t.set_kind(i, "KST");
       },
       "ButtonRecognizeRow", "Rozpoznaj typ wiersza", false, false},
      {"the column types recognised", [](Step2_Commands_Test&) {}, "ButtonRecognizeCol", "Rozpoznaj typ kolumny", false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!form) SetUp();  // each case from a fresh conversion
    ASSERT_NE(view(), nullptr);
    ASSERT_GE(view()->row_count(), 5);
    c.prepare(*this);
    const int count = history().count();
    auto state = [&] { return c.rows_rebuilt ? state_folding_hard_spaces() : page_state(); };
    const std::string before = state();
    click(c.item);
    const std::string after = state();
    ASSERT_NE(after, before) << "the command changed nothing";
    ASSERT_EQ(history().count(), count + 1) << "one action per command";
    EXPECT_EQ(last_caption(), c.caption);
    if (c.edits) {
      EXPECT_TRUE(main_window()->document().table_modified);
    }

    click("ButtonUndo");
    EXPECT_EQ(state(), before);
    click("ButtonRedo");
    EXPECT_EQ(state(), after);
    click("ButtonUndo");
    EXPECT_EQ(state(), before) << "a second undo";
    EXPECT_EQ(history().count(), count + 1) << "undo and redo record nothing";
    TearDown();
    form = nullptr;
  }
}

TEST_F(Step2_Commands_Test, RowsAreFoundByTheirRowObjectNotByTheirGridRow) {
  ASSERT_NE(view(), nullptr);
  filter_out_rows_0_and_2();
  View_Row* shown = view()->row_at(3);
  current(2, FIRST_ROW + 1);
  click("ButtonInsertRow");
  EXPECT_EQ(view()->row_at(4), shown) << "the new row stands before the current row's";
  EXPECT_EQ(view()->row_at(3)->inserted, 1);
  click("ButtonUndo");
  EXPECT_EQ(view()->row_at(3), shown);

  // Deleting the rows shown at grid rows 2 and 3 takes table rows 1 and 3, and the undo
  // puts both back in their places.
  const int p = text_column() - 2;
  const std::string row1 = view()->row_at(1)->get_text(p);
  const std::string row3 = view()->row_at(3)->get_text(p);
  ASSERT_NE(row1, row3);
  const int rows = view()->row_count();
  ctrl_click_row(FIRST_ROW);
  ctrl_click_row(FIRST_ROW + 1);
  click("ButtonDeleteRow");
  EXPECT_EQ(view()->row_count(), rows - 2);
  click("ButtonUndo");
  ASSERT_EQ(view()->row_count(), rows);
  auto folded = [](std::string s) {
    std::replace(s.begin(), s.end(), '\xA0', ' ');
    return s;
  };
  EXPECT_EQ(folded(view()->row_at(1)->get_text(p)), folded(row1));
  EXPECT_EQ(folded(view()->row_at(3)->get_text(p)), folded(row3));
}

TEST_F(Step2_Commands_Test, InsertAndDeleteOnTheGridInsertAndDeleteRowsAsTheRibbon) {
  ASSERT_NE(view(), nullptr);
  KV_tree_grid* grid = main_window()->step2_page()->Grid;
  current(2, FIRST_ROW + 1);
  View_Row* shown = view()->row_at(1);
  const int rows = view()->row_count();
  const int count = history().count();
  grid->SetFocus();
  Application->ProcessMessages();
  auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k, m);
    Application->ProcessMessages();
  };
  press(Qt::Key_Insert);
  ASSERT_EQ(view()->row_count(), rows + 1);
  EXPECT_EQ(view()->row_at(2), shown) << "the new row stands before the current row's";
  EXPECT_EQ(history().count(), count + 1);
  press(Qt::Key_Delete);  // the new, current row
  EXPECT_EQ(view()->row_count(), rows);
  EXPECT_EQ(view()->row_at(1), shown);
  EXPECT_EQ(history().count(), count + 2);
  press(Qt::Key_Delete, Qt::ControlModifier);  // not the key
  EXPECT_EQ(view()->row_count(), rows);
}

TEST_F(Step2_Commands_Test, AnInsertedColumnStandsRightOfColumnsTwoToFour) {
  struct Case {
    int current;   // grid column
    int expected;  // grid column of the new one
  };
  // Grid columns 2 to 4 keep their places; from 5 on the new column takes the current
  // column's place and the current column moves one to the right.
  const Case cases[] = {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE("current column " + std::to_string(c.current));
    if (!form) SetUp();
    ASSERT_NE(view(), nullptr);
    show_all_columns();
    current(c.current);
    const int was_there = view()->map_column(c.expected - 2);
    const int fresh = view()->col_count();  // the data column the insertion adds
    click("ButtonInsertCol");
    EXPECT_EQ(grid_column_of(fresh), c.expected);
    EXPECT_EQ(grid_column_of(was_there), c.expected + 1);
    EXPECT_EQ(main_window()->step2_page()->column_type(c.expected), COL_NONE);
    EXPECT_EQ(main_window()->step2_page()->Grid->ColWidths(c.expected), 80);
    EXPECT_EQ(view()->row_at(0)->get_text(c.expected - 2), "");
    TearDown();
    form = nullptr;
  }
}

TEST_F(Step2_Commands_Test, DeletingAColumnEmptiesAndHidesItUntilUndone) {
  ASSERT_NE(view(), nullptr);
  show_all_columns();
  const int col = text_column();
  const int width = main_window()->step2_page()->Grid->ColWidths(col);
  const std::string text = view()->row_at(1)->get_text(col - 2);
  ASSERT_FALSE(text.empty());
  current(col);
  click("ButtonDeleteCol");
  EXPECT_EQ(view()->row_at(1)->get_text(col - 2), "");
  EXPECT_LE(main_window()->step2_page()->Grid->ColWidths(col), 0) << "not shown";
  click("ButtonUndo");
  EXPECT_EQ(view()->row_at(1)->get_text(col - 2), text);
  EXPECT_EQ(main_window()->step2_page()->Grid->ColWidths(col), width);
}

TEST_F(Step2_Commands_Test, ARefusedMoveChangesNothingButIsRecorded) {
  ASSERT_NE(view(), nullptr);
  show_all_columns();
  const int last = main_window()->step2_page()->Grid->ColCount() - 1;
  struct Case {
    const char* name;
    int col;
    const char* item;
  };
  const Case cases[] = {
      {"left from the leftmost movable column", 3, "ButtonMoveLeft"},
      {"left from grid column 2", 2, "ButtonMoveLeft"},
      {"right from the last column", last, "ButtonMoveRight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current(c.col);
    const std::string before = page_state();
    const int count = history().count();
    click(c.item);
    EXPECT_EQ(page_state(), before);
    EXPECT_EQ(history().count(), count + 1);
    EXPECT_EQ(last_caption(), "Przesuń kolumnę"_cp);
  }
}

TEST_F(Step2_Commands_Test, CommandsLackingWhatTheyNeedDoNothing) {
  ASSERT_NE(view(), nullptr);
  struct Case {
    const char* name;
    std::function<void(Step2_Commands_Test&)> prepare;
    const char* item;
  };
  auto at = [](int col) {
    return [col](Step2_Commands_Test& t) {
      t.show_all_columns();  // "Info" too
      t.current(col);
      ASSERT_EQ(main_window()->step2_page()->Grid->Col(), col);
    };
  };
  auto no_table = [](Step2_Commands_Test&) { main_window()->step2_page()->fill_grid(nullptr, true, true); };
  const Case cases[] = {
      {"a column inserted at \"Info\"", at(1), "ButtonInsertCol"},
      {"\"Info\" emptied", at(1), "ButtonDeleteCol"},
      {"row kinds recognised without a row-kind column",
       [](Step2_Commands_Test& t) {
         ASSERT_GE(t.typ_column(), 0);
         main_window()->step2_page()->set_column_type(t.typ_column(), COL_NONE);
         ASSERT_LT(column_role_table()[COL_TYP], 0);
       },
       "ButtonRecognizeRow"},
      {"a row inserted without a table", no_table, "ButtonInsertRow"},
      {"a row deleted without a table", no_table, "ButtonDeleteRow"},
      {"a column inserted without a table", no_table, "ButtonInsertCol"},
      {"a column emptied without a table", no_table, "ButtonDeleteCol"},
      {"a column moved without a table", no_table, "ButtonMoveRight"},
      {"row kinds recognised without a table", no_table, "ButtonRecognizeRow"},
      {"column types recognised without a table", no_table, "ButtonRecognizeCol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!form) SetUp();
    c.prepare(*this);
    const std::string before = page_state();
    const int count = history().count();
    click(c.item);
    EXPECT_EQ(page_state(), before);
    EXPECT_EQ(history().count(), count);
    EXPECT_TRUE(ui.dialogs.empty() && ui.boxes.empty()) << "nothing is said";
    TearDown();
    form = nullptr;
  }
}

TEST_F(Step2_Commands_Test, DeletingTheLastRowsLeavesAnEmptyTableThatDeletesNothing) {
  ASSERT_NE(view(), nullptr);
  while (view()->row_count() > 0) {
    current(2, FIRST_ROW);
    const int rows = view()->row_count();
    click("ButtonDeleteRow");
    ASSERT_EQ(view()->row_count(), rows - 1);
  }
  EXPECT_EQ(main_window()->step2_page()->cell_look(2, FIRST_ROW).text, win::utf8_to_cp1250("Brak wyników"));
  const int count = history().count();
  click("ButtonDeleteRow");
  EXPECT_EQ(history().count(), count);
  // A row inserted into the empty table is its first.
  click("ButtonInsertRow");
  EXPECT_EQ(view()->row_count(), 1);
  click("ButtonUndo");
  EXPECT_EQ(view()->row_count(), 0);
}

TEST_F(Step2_Commands_Test, AColumnCheckBoxAnswersOnlyInsideItsBox) {
  ASSERT_NE(view(), nullptr);
  if (pdf_config()->cols_hidden)
    main_window()->step2_page()->toggle_hidden_columns();  // an unticked column stays in place
  show_all_columns();
  const int col = 3;
  struct Case {
    int press_dx, release_dx;
    int release_col;
    bool flips;
  };
  const Case cases[] = {
      {10, 10, col, true},        // inside the box
      {5, 16, col, true},         // its edges, 4 and 17 pixels in, belong to the letter
      {4, 4, col, false},  {17, 17, col, false}, {2, 2, col, false}, {30, 30, col, false},
      {10, 10, col + 1, false},   // released in another column's box
      {30, 10, col, false},       // pressed outside the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("press " + std::to_string(c.press_dx) + " release " + std::to_string(c.release_dx) + " in " +
                 std::to_string(c.release_col));
    const bool checked = main_window()->step2_page()->column_checked(col);
    const int count = history().count();
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, header_point(col, c.press_dx));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, header_point(c.release_col, c.release_dx));
    EXPECT_EQ(main_window()->step2_page()->column_checked(col), c.flips ? !checked : checked);
    EXPECT_EQ(history().count(), count + (c.flips ? 1 : 0));
    if (c.flips) {
      EXPECT_EQ(last_caption(), "Zaznacz/odznacz kolumnę"_cp);
    }
  }
  // Column C unticked, an empty column inserted at F, as the user sees them.
  QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, header_point(col + 1, 10));
  current(5);
  click("ButtonInsertCol");
  Application->ProcessMessages();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    form->widget()->grab().save(QString(dir) + "/step2_column_commands.png");
}

TEST_F(Step2_Commands_Test, AFillShowsTheHiddenColumnsSettingInItsBox) {
  ASSERT_NE(view(), nullptr);
  for (bool hidden : {true, false, true}) {
    pdf_config()->cols_hidden = hidden;
    main_window()->step2_page()->fill_grid(view(), false, true);
    EXPECT_EQ(main_window()->step2_page()->CheckHideCols->Checked(), hidden);
  }
}

TEST_F(Step2_Commands_Test, SaveTemplateMakesTheColumnsAUserTemplate) {
  ASSERT_NE(view(), nullptr);
  type_kind_column();
  main_window()->step2_page()->set_column_type(grid_column_of(view()->role(ROLE_OPIS)), COL_OPIS);
  const Col_Roles roles = column_role_table();
  const std::string before = page_state();
  const int templates = pdf_templates().count();
  const int count = history().count();
  main_window()->step2_page()->btn_save_szablon->Click();
  ASSERT_EQ(pdf_templates().count(), templates + 1);
  PdfTemplate* saved = pdf_templates().at(templates);
  EXPECT_EQ(saved->name, "kosztorys.pdf - Sta") << "the file and the template, cut as generated names are";
  EXPECT_EQ(pdf_config()->current_template, saved->id);
  EXPECT_EQ(column_role_table(), roles) << "the page's columns keep their roles";
  EXPECT_EQ(history().count(), count);
  // The table and its columns stay as they were; the page now names the new template.
  const std::string after = page_state();
  EXPECT_EQ(after.substr(after.find('\n')), before.substr(before.find('\n')));
}

TEST_F(Step2_Commands_Test, BackToStepOneAndForwardKeepsTheTableAndItsHistory) {
  ASSERT_NE(view(), nullptr);
  const Data_Table* converted = form->data_table();
  current(2, FIRST_ROW + 1);
  click("ButtonInsertRow");
  click("ButtonDeleteRow");
  click("ButtonUndo");  // one action left to redo
  const std::string edited = page_state();
  const int count = history().count();
  const int done = history().current();

  click("ButtonPrev2");
  EXPECT_TRUE(form->tab(0)->Active());
  click("ButtonNext1");
  EXPECT_TRUE(form->tab(1)->Active());
  EXPECT_EQ(form->data_table(), converted) << "not converted again";
  EXPECT_EQ(page_state(), edited);
  EXPECT_EQ(history().count(), count);
  EXPECT_EQ(history().current(), done);
  click("ButtonRedo");
  click("ButtonUndo");
  EXPECT_EQ(page_state(), edited);

  // A template chosen on step 1 meanwhile changes the table shown, as one action.
  click("ButtonPrev2");
  main_window()->step1_page()->ButtonTemplateMouseUp(
      main_window()->step1_page()->template_button(TEMPLATE_STANDARD - 1), TMouseButton::mbLeft);
  EXPECT_EQ(history().count(), done + 2);
  EXPECT_EQ(last_caption(), "Zmień szablon na "_cp + pdf_templates().at(TEMPLATE_STANDARD - 1)->name);
  click("ButtonNext1");
  EXPECT_EQ(form->data_table(), converted);
  EXPECT_EQ(history().count(), done + 2);

  // Another page range is another conversion, which starts a new history. (The new
  // table may take the freed one's address: its rows tell it apart.)
  click("ButtonPrev2");
  const auto rows_of_every_page = form->view_table()->row_count();
  auto* to = form->item_as<TdxBarSpinEdit>("SpinPageTo");
  ASSERT_GT(to->Value(), 1);
  to->SetValue(to->Value() - 1);
  ui.dialogs.clear();
  ui.dialog_answers = {kv_id_no};  // the corrected table goes: asked, and the user said so
  click("ButtonNext1");
  EXPECT_EQ(ui.dialogs.size(), 1u);
  EXPECT_TRUE(form->tab(1)->Active());
  EXPECT_LT(form->view_table()->row_count(), rows_of_every_page) << "converted again, one page fewer";
  EXPECT_EQ(history().count(), 0);
  EXPECT_FALSE(main_window()->document().conversion_pending);
  // And once converted, the next way there converts nothing.
  const Data_Table* again = form->data_table();
  click("ButtonPrev2");
  click("ButtonNext1");
  EXPECT_EQ(form->data_table(), again);
}

namespace {

// The page alone, in a window of its own, over a table of a few data columns and no rows.
class Step2_Narrow_Table : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::remove_all(std::filesystem::path(win::posix_path(program_data_folder())));
    ASSERT_TRUE(program_startup_windows());
    make_templates(pdf_templates(), pdf_config()->szablony);
    host.SetBounds(0, 0, 900, 500);
    Application->MainForm = &host;
    page = new TFormStep2(nullptr, document);
    page->embed(&host, TAlign::alClient, true);
    host.Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    delete page;
    view.reset();
    Application->MainForm = nullptr;
    pdf_templates().clear();
    program_shutdown_windows();
  }
  void show(int data_columns) {
    view.reset();
    table = std::make_unique<Data_Table>();
    table->set_col_count(data_columns);
    view = std::make_unique<View_Table>();
    view->source = table.get();
    page->show_table(view.get());
  }

  Wizard_Document document;  // the page's, with no window

  TForm host{nullptr};
  TFormStep2* page = nullptr;
  std::unique_ptr<Data_Table> table;
  std::unique_ptr<View_Table> view;
};

}  // namespace

// An insertion there leaves the new column last, below display position 2, where the
// undo of the insertion must still find it.
TEST_F(Step2_Narrow_Table, AColumnInsertedIntoOneOrTwoColumnsStaysLastAndGoesAgain) {
  for (int columns : {1, 2}) {
    SCOPED_TRACE(std::to_string(columns) + " data columns");
    show(columns);
    page->Grid->SetCol(2);
    const int position = page->commands().insert_column(2);
    EXPECT_EQ(position, columns);
    EXPECT_EQ(view->col_count(), columns + 1);
    EXPECT_EQ(page->Grid->ColCount(), columns + 3);
    EXPECT_EQ(view->map_column(position), columns) << "the new data column shown last";
    page->delete_column(position);  // what "Cofnij" runs
    EXPECT_EQ(view->col_count(), columns);
    EXPECT_EQ(page->Grid->ColCount(), std::max(columns + 2, 3));
  }
}
