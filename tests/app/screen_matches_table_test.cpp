// What the screen shows is the table: after every command of the step-2 and step-3
// pages, the window's backing store holds what a fresh rendering of the grid paints. A
// command that changes the table, the cursor or the scrolling without repainting the
// cells leaves the old picture, and the user edits a cell other than the one they see.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QScreen>
#include <cstdlib>
#include <functional>

#include "app/main_form.h"
#include "app/step2_editing.h"
#include "app/step2_form.h"
#include "app/step2_table.h"
#include "app/step3_form.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/ribbon/ribbon_items.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/screen_match.h"
#include "support/step2_window.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

class Screen_Matches_Table : public Step2_Window_Test {
public:  // the cases reach the fixture through a reference
  static constexpr int DESCRIPTION = 20;  // the sample's description column (template "Standard")

  void SetUp() override {
    Step2_Window_Test::SetUp();
    ASSERT_NE(view(), nullptr);
    form->SetBounds(0, 0, 1400, 900);
    main_window()->step2_page()->ButtonOptionsClick(true);  // the filter, option and template boxes
    if (column_role_table()[COL_TYP] < 0)
      main_window()->step2_page()->set_column_type(view()->find_column(view()->role(ROLE_TYP)) + 2, COL_TYP);
    // The sample's texts stand in untyped columns: shown, as the user would have them.
    if (pdf_config()->cols_hidden) main_window()->step2_page()->toggle_hidden_columns();
    Application->ProcessMessages();
    ASSERT_GT(main_window()->step2_page()->Grid->ColWidths(DESCRIPTION), 0);
  }
  static void click_box(TControl* box) {
    QTest::mouseClick(box->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, box->Height() / 2));
    Application->ProcessMessages();
  }
  void click_cell(KV_tree_grid* grid, int col, int row) {
    const TRect r = grid->CellRect(col, row);
    auto* area = static_cast<QAbstractScrollArea*>(grid->widget());
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Application->ProcessMessages();
  }
  void click(const char* item) {
    form->item(item)->Click();
    Application->ProcessMessages();
  }
  static TRadioButton* template_radio(int template_index) {
    const int id = pdf_templates().at(template_index)->id;
    for (int i = 0; i < main_window()->step2_page()->GroupTemplate->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(main_window()->step2_page()->GroupTemplate->Controls(i));
          r && r->Tag == id)
        return r;
    return nullptr;
  }
  static void save_screen(QWidget* window, const char* name) {
    if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
      window->screen()->grabWindow(window->winId()).save(QString::fromLocal8Bit(dir) + "/" + name);
  }
  struct Command {
    const char* name;
    std::function<void(Screen_Matches_Table&)> run;
  };
  void run_and_compare(const char* page, const Command* begin, const Command* end, QWidget* shown) {
    for (const Command* c = begin; c != end; ++c) {
      c->run(*this);
      EXPECT_TRUE(screen_shows_fresh_render(shown, std::string(page) + "_" + c->name));
    }
  }
};

}  // namespace

// Each command runs on the state the commands before it left, as a user's session does.
TEST_F(Screen_Matches_Table, Step2AfterEveryCommand) {
  using T = Screen_Matches_Table;
  const Command commands[] = {
      {"click_row", [](T& t) { t.click_cell(main_window()->step2_page()->Grid, DESCRIPTION, FIRST_ROW + 1); }},
      {"ribbon_kind_comment", [](T& t) { t.click("ButtonComment"); }},
      {"undo_button", [](T& t) { t.click("ButtonUndo"); }},
      {"redo_button", [](T& t) { t.click("ButtonRedo"); }},
      {"ctrl_z", [](T&) { key(Qt::Key_Z, Qt::ControlModifier); }},
      {"ctrl_y", [](T&) { key(Qt::Key_Y, Qt::ControlModifier); }},
      {"down_down",
       [](T&) {
         key(Qt::Key_Down);
         key(Qt::Key_Down);
       }},
      {"right", [](T&) { key(Qt::Key_Right); }},
      {"page_down", [](T&) { key(Qt::Key_PageDown); }},
      {"ctrl_end", [](T&) { key(Qt::Key_End, Qt::ControlModifier); }},
      {"ctrl_home", [](T&) { key(Qt::Key_Home, Qt::ControlModifier); }},
      {"end", [](T&) { key(Qt::Key_End); }},
      {"home", [](T&) { key(Qt::Key_Home); }},
      // A narrow description wraps; written shorter, its row gets lower.
      {"narrow_description",
       [](T&) {
         main_window()->step2_page()->Grid->SetColWidths(DESCRIPTION, 90);
         Application->ProcessMessages();
       }},
      {"shortening_edit",
       [](T& t) {
         t.click_cell(main_window()->step2_page()->Grid, DESCRIPTION, FIRST_ROW + 2);
         key(Qt::Key_Return);
         type("Zasyp");
         key(Qt::Key_Return);
       }},
      {"undo_shortening", [](T& t) { t.click("ButtonUndo"); }},
      {"filter_positions", [](T&) { T::click_box(main_window()->step2_page()->filter_boxes[FILTER_POSITIONS]); }},
      {"filter_off", [](T&) { T::click_box(main_window()->step2_page()->filter_boxes[FILTER_POSITIONS]); }},
      {"hide_unticked_columns", [](T&) { T::click_box(main_window()->step2_page()->CheckHideCols); }},
      {"hide_unticked_columns_again", [](T&) { T::click_box(main_window()->step2_page()->CheckHideCols); }},
      {"template_switch", [](T&) { T::click_box(T::template_radio(1)); }},
      {"undo_template", [](T& t) { t.click("ButtonUndo"); }},
  };
  run_and_compare("step2", std::begin(commands), std::end(commands), main_window()->step2_page()->Grid->widget());
}

// An undo or redo that gives a cell more or fewer lines measures its row again: the
// restored text is not cut off and the rows below stand where a fresh layout puts them.
// grab() paints with the heights the grid holds, so the heights are checked beside it,
// from the narrowed column on (a row that comes into view while the rows above it are
// measured again is measured too).
TEST_F(Screen_Matches_Table, Step2UndoRedoOfEditsThatChangeLineCount) {
  using T = Screen_Matches_Table;
  const Command commands[] = {
      {"narrow_description",
       [](T&) {
         main_window()->step2_page()->Grid->SetColWidths(DESCRIPTION, 90);
         Application->ProcessMessages();
       }},
      {"lengthening_edit",
       [](T& t) {
         t.click_cell(main_window()->step2_page()->Grid, DESCRIPTION, FIRST_ROW + 1);
         key(Qt::Key_Return);
         key(Qt::Key_End, Qt::ControlModifier);
         type(" oraz zasyp wykopu piaskiem z zagęszczeniem warstwami co trzydzieści centymetrów");
         key(Qt::Key_Return);
       }},
      {"undo_lengthening", [](T& t) { t.click("ButtonUndo"); }},
      {"redo_lengthening", [](T& t) { t.click("ButtonRedo"); }},
      {"shortening_edit",
       [](T& t) {
         t.click_cell(main_window()->step2_page()->Grid, DESCRIPTION, FIRST_ROW + 1);
         key(Qt::Key_Return);
         type("Zasyp");
         key(Qt::Key_Return);
       }},
      {"undo_shortening", [](T&) { key(Qt::Key_Z, Qt::ControlModifier); }},
      {"redo_shortening", [](T&) { key(Qt::Key_Y, Qt::ControlModifier); }},
      {"undo_both",
       [](T& t) {
         t.click("ButtonUndo");
         t.click("ButtonUndo");
       }},
  };
  KV_tree_grid* grid = main_window()->step2_page()->Grid;
  int lines_before = 0;
  for (const Command& c : commands) {
    c.run(*this);
    EXPECT_TRUE(screen_shows_fresh_render(grid->widget(), std::string("step2_") + c.name));
    const std::string_view name = c.name;
    const int last = std::min(grid->RowCount() - 1, grid->TopRow() + grid->VisibleRowCount());
    for (int r = grid->TopRow(); r <= last; ++r)
      EXPECT_EQ(grid->RowHeights(r), grid->check_row_height(r, false, true)) << c.name << ", grid row " << r;
    if (name == "narrow_description") {
      lines_before = grid->RowHeights(FIRST_ROW + 1);
    } else if (name == "lengthening_edit" || name == "redo_lengthening") {
      EXPECT_GT(grid->RowHeights(FIRST_ROW + 1), lines_before) << name;
    } else if (name == "undo_lengthening" || name == "undo_both") {
      EXPECT_EQ(grid->RowHeights(FIRST_ROW + 1), lines_before) << name;
    }
  }
  save_screen(form->widget(), "step2_line_count_undo.png");
}

// The pictures of the two pages as the screen holds them (VESSARO_PNG_DIR set): a kind
// given to two rows, the second undone, the cursor two rows further down.
TEST_F(Screen_Matches_Table, Step2Picture) {
  for (int row : {FIRST_ROW + 1, FIRST_ROW + 3}) {
    click_cell(main_window()->step2_page()->Grid, DESCRIPTION, row);
    click("ButtonComment");
  }
  click("ButtonUndo");
  const int row = main_window()->step2_page()->Grid->Row();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(main_window()->step2_page()->Grid->Row(), row + 2);
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "step2_picture"));
  save_screen(form->widget(), "step2.png");
}

// Chapters of elements of positions: enough rows to page through when all are open.
Step2_Table estimate_table() {
  std::vector<Cells> rows;
  for (int c = 1; c <= 3; ++c) {
    const std::string n = std::to_string(c);
    rows.push_back({{COL_TYP, "R"}, {COL_NR, n}, {COL_OPIS, "Rozdział "_cp + n}});
    rows.push_back({{COL_TYP, "E"}, {COL_NR, n + ".1"}, {COL_OPIS, "Element " + n}});
    for (int p = 1; p <= 8; ++p)
      rows.push_back({{COL_TYP, "P"},
                      {COL_NR, std::to_string(p)},
                      {COL_PODSTAWA, "KNR 2-01 0101-0" + std::to_string(p)},
                      {COL_OPIS, "Pozycja " + n + "." + std::to_string(p)},
                      {COL_JM, "m3"},
                      {COL_ILOSC, "10"}});
  }
  return Step2_Table(rows);
}

TEST_F(Screen_Matches_Table, Step3AfterEveryCommand) {
  const Step2_Table table = estimate_table();
  main_window()->step3_page()->fill(table.rows());
  main_window()->step3_page()->built_revision = form->document().step2_revision;  // built from the table step 2 holds
  form->document().step = Wizard_Step::estimate;
  form->tab(2)->SetVisible(true);
  form->tab(2)->SetActive(true);
  Application->ProcessMessages();
  ASSERT_TRUE(main_window()->step3_page()->Showing());
  using T = Screen_Matches_Table;
  const Command commands[] = {
      {"step3_shown", [](T&) {}},
      {"expand_all", [](T& t) { t.click("ButtonExpandAll"); }},
      {"click_row",
       [](T& t) {
         t.click_cell(main_window()->step3_page()->Grid, 2, main_window()->step3_page()->Grid->FixedRows() + 1);
       }},
      {"down_down",
       [](T&) {
         key(Qt::Key_Down);
         key(Qt::Key_Down);
       }},
      {"page_down", [](T&) { key(Qt::Key_PageDown); }},
      {"ctrl_home", [](T&) { key(Qt::Key_Home, Qt::ControlModifier); }},
      {"collapse_all", [](T& t) { t.click("ButtonExpand"); }},
      {"expand_to_chapters", [](T& t) { t.click("ButtonExpandChapter"); }},
      {"level_3",
       [](T& t) {
         auto* spin = t.form->item_as<TdxBarSpinEdit>("SpinExpand");
         spin->SetValue(3);
         t.form->SpinExpandChange(spin);
         Application->ProcessMessages();
       }},
      {"expand_to_positions", [](T& t) { t.click("ButtonExpandPosition"); }},
  };
  run_and_compare("step3", std::begin(commands), std::end(commands), main_window()->step3_page()->Grid->widget());
  click("ButtonExpandAll");
  click_cell(main_window()->step3_page()->Grid, 2, main_window()->step3_page()->Grid->FixedRows() + 2);
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "step3_picture"));
  save_screen(form->widget(), "step3_commands.png");
}
