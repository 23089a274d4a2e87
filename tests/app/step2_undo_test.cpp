// The step-2 page records what the user changes: each change made through its control
// is one action in the main window's history; "Cofnij" gives back the page as it was
// before, "Przywróć" as it was after.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/undo_history.h"
#include "app/undo_target.h"
#include "app/step2_editing.h"
#include "app/step2_form.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_custom_button.h"
#include "app/wizard_pages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/step2_window.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

constexpr int TEMPLATE_OTHER = 1;  // its radio button lies near the top of the panel

class Step2_Undo : public Step2_Window_Test {
public:  // the cases reach the fixture through a reference
  void SetUp() override {
    Step2_Window_Test::SetUp();
    main_window()->step2_page()->ButtonOptionsClick(true);
    Application->ProcessMessages();
  }
  static void click_box(TControl* box) {
    QTest::mouseClick(box->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, box->Height() / 2));
  }
  static TRadioButton* radio_of(int template_index) {
    const int id = pdf_templates().at(template_index)->id;
    for (int i = 0; i < main_window()->step2_page()->GroupTemplate->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(main_window()->step2_page()->GroupTemplate->Controls(i));
          r && r->Tag == id)
        return r;
    return nullptr;
  }
  // The rows get a row-kind column when the template gave none.
  void type_kind_column() {
    if (column_role_table()[COL_TYP] < 0)
      main_window()->step2_page()->set_column_type(view()->find_column(view()->role(ROLE_TYP)) + 2, COL_TYP);
    ASSERT_GE(column_role_table()[COL_TYP], 0);
  }
};

}  // namespace

TEST_F(Step2_Undo, EachChangeThroughItsControlIsOneActionThatUndoesAndRedoes) {
  struct Case {
    const char* name;
    std::function<void(Step2_Undo&)> prepare;  // state the change starts from; not recorded
    std::function<void(Step2_Undo&)> change;   // the user's change, through its control
    std::function<std::string()> caption;
  };
  auto none = [](Step2_Undo&) {};
  const Case cases[] = {
      {"a template radio button", none, [](Step2_Undo&) { click_box(radio_of(TEMPLATE_OTHER)); },
       [] { return "Zmień szablon na "_cp + pdf_templates().at(TEMPLATE_OTHER)->name; }},
      {"an option box", none, [](Step2_Undo&) { click_box(main_window()->step2_page()->option_boxes.at(0)); },
       [] { return "Zmień opcje "_cp + main_window()->step2_page()->option_boxes.at(0)->Caption(); }},
      // The filter clears the row marks; its undo puts them back.
      {"a filter box over marked rows", [](Step2_Undo& t) { t.ctrl_click_row(FIRST_ROW + 1); },
       [](Step2_Undo&) { click_box(main_window()->step2_page()->filter_boxes[FILTER_POSITIONS]); },
       [] { return "Zmień filtr: "_cp + main_window()->step2_page()->filter_boxes[FILTER_POSITIONS]->Caption(); }},
      {"\"Ukryj odznaczone kolumny\"", none, [](Step2_Undo&) { click_box(main_window()->step2_page()->CheckHideCols); },
       [] { return "Zmień opcje "_cp + main_window()->step2_page()->CheckHideCols->Caption(); }},
      {"a column's check box",
       [](Step2_Undo&) {
         if (!pdf_config()->cols_hidden) main_window()->step2_page()->toggle_hidden_columns();  // unticking also hides
       },
       [](Step2_Undo& t) {
         const TRect r = main_window()->step2_page()->Grid->CellRect(2, 0);
         QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left + 10, (r.top + r.bottom) / 2));
       },
       [] { return std::string("Zaznacz/odznacz kolumnę"_cp); }},
      {"a row kind over checked rows",
       [](Step2_Undo& t) {
         t.type_kind_column();
         for (int g : {FIRST_ROW, FIRST_ROW + 2}) t.ctrl_click_row(g);
       },
       [](Step2_Undo& t) { t.form->item("ButtonGroup")->Click(); }, [] { return std::string("Edycja wielu: G"); }},
      {"a row kind into the current row",
       [](Step2_Undo& t) {
         t.type_kind_column();
         main_window()->step2_page()->Grid->SetRow(FIRST_ROW + 1);
       },
       [](Step2_Undo& t) { t.form->item("ButtonChapter")->Click(); }, [] { return std::string("Edycja: R"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!form) SetUp();  // each case from a fresh conversion
    ASSERT_NE(view(), nullptr);
    ASSERT_GE(view()->row_count(), 4);
    c.prepare(*this);
    UndoRedoPdf& history = form->undo_history();
    const int count = history.count();
    const std::string before = page_state();
    c.change(*this);
    const std::string after = page_state();
    ASSERT_NE(after, before) << "the change changed nothing";
    ASSERT_EQ(history.count(), count + 1) << "one action per change";
    EXPECT_EQ(history.action(history.current())->caption, c.caption());
    EXPECT_TRUE(form->item("ButtonUndo")->Enabled());

    form->item("ButtonUndo")->Click();
    EXPECT_EQ(page_state(), before);
    EXPECT_EQ(history.count(), count + 1) << "an undo records nothing";
    EXPECT_TRUE(form->item("ButtonRedo")->Enabled());
    form->item("ButtonRedo")->Click();
    EXPECT_EQ(page_state(), after);
    EXPECT_EQ(history.count(), count + 1) << "a redo records nothing";
    form->item("ButtonUndo")->Click();
    EXPECT_EQ(page_state(), before) << "a second undo";
    TearDown();
    form = nullptr;
  }
}

TEST_F(Step2_Undo, TheHistoryListsShowTheUndoAndRedoPictures) {
  click_box(main_window()->step2_page()->option_boxes.at(0));
  click_box(main_window()->step2_page()->option_boxes.at(1));
  form->item("ButtonUndo")->Click();
  UndoRedoPdf& history = form->undo_history();
  ASSERT_EQ(history.count(), 2);
  KV_custom_button* undo = history.action(0)->button();
  KV_custom_button* redo = history.action(1)->button();
  ASSERT_NE(undo->ImageList(), nullptr);
  EXPECT_EQ(undo->ImageIndex(), 34);
  EXPECT_EQ(redo->ImageIndex(), 35);
  EXPECT_FALSE(undo->ImageList()->image(34).isNull());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    history.ShowUndoList();
    history.undo_list()->widget()->grab().save(QString(dir) + "/step2-undo-list.png");
  }
}

namespace {

// Two corrections kept, a third typed into the open in-cell editor and not yet kept.
class Step2_Open_Edit : public Step2_Undo {
public:
  // Grid rows of cells with text in grid column 2.
  void SetUp() override {
    Step2_Undo::SetUp();
    const int rodos = 12;  // its columns are the sample's, shown and typed
    static_cast<Step2_Undo_Target*>(main_window()->step2_page())->apply_template(rodos);
    Application->ProcessMessages();
    // Descriptions: a text editor of their own.
    for (int c = 2; c < main_window()->step2_page()->Grid->ColCount(); ++c)
      if (main_window()->step2_page()->column_type(c) == COL_OPIS) position = c - 2;
    ASSERT_GT(main_window()->step2_page()->Grid->ColWidths(position + 2), 0);
    for (int r = FIRST_ROW; r < main_window()->step2_page()->Grid->RowCount() && rows.size() < 3; ++r)
      if (auto* row = static_cast<View_Row*>(main_window()->step2_page()->Grid->get_node(r));
          row && !row->get_text(position).empty())
        rows.push_back(r);
    ASSERT_EQ(rows.size(), 3u);
    for (int r : rows) before.push_back(text(r));
    edit(rows[0], "pierwsza");
    key(Qt::Key_Return);
    edit(rows[1], "druga");
    key(Qt::Key_Return);
    edit(rows[2], "trzecia");
    ASSERT_TRUE(editor_open());
    ASSERT_EQ(form->undo_history().count(), 2);
  }
  std::string text(int grid_row) const {
    return static_cast<View_Row*>(main_window()->step2_page()->Grid->get_node(grid_row))->get_text(position);
  }
  static bool editor_open() { return main_window()->step2_page()->editing().EditText->Visible(); }
  // A click on the cell, Enter opens its editor, the text typed over the whole of it.
  void edit(int grid_row, const char* typed) {
    const TRect r = main_window()->step2_page()->Grid->CellRect(position + 2, grid_row);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Application->ProcessMessages();
    key(Qt::Key_Return);
    ASSERT_TRUE(editor_open());
    key(Qt::Key_A, Qt::ControlModifier);
    type(typed);
  }
  // The history list's button of the action, clicked as the user clicks it.
  static void click_list_button(int action) {
    KV_custom_button* b = form_history().action(action)->button();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Parent() != nullptr) << "the button lies in a list";
    b->Click();
    Application->ProcessMessages();
  }
  static UndoRedoPdf& form_history() { return main_window()->undo_history(); }
  int position = 0;  // of the edited cells
  std::vector<int> rows;
  std::vector<std::string> before;
};

}  // namespace

// Whatever road the user takes into the history, the open edit is kept as a step first:
// the history moves from the table the user sees, and nothing it took back is lost to
// a later Enter.
TEST_F(Step2_Open_Edit, EveryRoadIntoTheHistoryKeepsTheOpenEditFirst) {
  struct Road {
    const char* name;
    std::function<void(Step2_Open_Edit&)> go;
    int current;  // the history's current action afterwards
  };
  const Road roads[] = {
      {"\"Cofnij\"", [](Step2_Open_Edit&) { main_window()->item("ButtonUndo")->Click(); }, 1},
      {"Ctrl+Z in the editor", [](Step2_Open_Edit&) { key(Qt::Key_Z, Qt::ControlModifier); }, 1},
      // The list opened shows the open edit on top; its second entry takes back two.
      {"the undo list",
       [](Step2_Open_Edit&) {
         main_window()->menu("MenuUndo")->OnPopup(nullptr);
         ASSERT_EQ(form_history().count(), 3) << "the list holds the open edit";
         click_list_button(1);
       },
       0},
      {"the redo list's drop-down",
       [](Step2_Open_Edit&) {
         main_window()->menu("MenuRedo")->OnPopup(nullptr);
         main_window()->item("ButtonUndo")->Click();
       },
       1},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    road.go(*this);
    Application->ProcessMessages();
    UndoRedoPdf& history = form->undo_history();
    EXPECT_FALSE(editor_open());
    ASSERT_EQ(history.count(), 3) << "the open edit became a step";
    EXPECT_EQ(history.current(), road.current);
    EXPECT_EQ(text(rows[2]), before[2]) << "taken back";
    EXPECT_EQ(text(rows[1]), road.current >= 1 ? "druga"_cp : before[1]);
    // Enter now keeps nothing, and every step taken back comes again.
    key(Qt::Key_Return);
    key(Qt::Key_Escape);
    ASSERT_EQ(history.count(), 3);
    while (history.current() + 1 < history.count()) form->item("ButtonRedo")->Click();
    EXPECT_EQ(text(rows[0]), "pierwsza");
    EXPECT_EQ(text(rows[1]), "druga");
    EXPECT_EQ(text(rows[2]), "trzecia");
    // The next road starts as this one did.
    stop();
    rows.clear();
    before.clear();
    SetUp();
  }
}
