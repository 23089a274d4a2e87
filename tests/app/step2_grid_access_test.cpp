// The step-2 grid on the accessibility bus: its painted controls (the column check
// boxes, the column-type lists, the row-kind lists, the corner button) are named with
// their roles and actions, a data cell's text is read and written through the bus, and
// a conversion corrected through accessible actions alone is saved as the same file as
// the same corrections made with the mouse and the keys.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/step2_editing.h"
#include "app/step2_form.h"
#include "app/step3_form.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_combo.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_text.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/row_type.h"
#include "recognition/view_table.h"
#include "support/desktop_seams.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/road_save_values.h"
#include "support/screen_match.h"
#include "support/temp_dir.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

using win::cp;


void walk_bus(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out, std::set<QAccessibleInterface*>& seen) {
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* c = root->child(i);
    if (!c || !seen.insert(c).second) continue;
    out.push_back(c);
    walk_bus(c, out, seen);
  }
}

std::vector<QAccessibleInterface*> bus_tree_of(QWidget* window) {
  std::vector<QAccessibleInterface*> out;
  std::set<QAccessibleInterface*> seen;
  if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window)) walk_bus(root, out, seen);
  return out;
}

QAccessibleInterface* find_shown(const std::vector<QAccessibleInterface*>& nodes, const QString& name, QAccessible::Role role) {
  // The one on the screen: a hidden tab's buttons of the same name stay in the tree.
  for (QAccessibleInterface* n : nodes)
    if (n->role() == role && n->text(QAccessible::Name) == name && !n->state().invisible) return n;
  return nullptr;
}

// An action as a client runs it: asked for, then the events it queued.
void act_on(QAccessibleInterface* node, const QString& action) {
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->actionInterface(), nullptr) << node->text(QAccessible::Name).toStdString();
  ASSERT_TRUE(node->actionInterface()->actionNames().contains(action)) << node->text(QAccessible::Name).toStdString();
  node->actionInterface()->doAction(action);
  Application->ProcessMessages();
}

std::string read_whole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Step2_Grid_Access : public Program_Window_Test<TMainForm> {
public:
  // The sample's columns under the template "Standard": the row kinds, the description,
  // the unit (untyped at first); the rows of its table start under the two header rows.
  static constexpr int TEMPLATE_STANDARD = 19;
  static constexpr int TYP = 2, DESCRIPTION = 20, UNIT = 21;
  static constexpr int FIRST_ROW = 2;
  // The template leaves the rows untyped: the row given a kind is the one edited, so
  // that it reaches the estimate as a position with its description and unit.
  static constexpr int EDITED_ROW = FIRST_ROW + 2, KIND_ROW = EDITED_ROW;
  static constexpr const char* NEW_DESCRIPTION = "Zasyp wykopów gruntem z dowozu";

  void SetUp() override {
    Program_Window_Test::SetUp();
    form->SetBounds(0, 0, 1600, 1000);
    pdf_config()->apply_template(TEMPLATE_STANDARD, main_window()->step2_page());
    Application->ProcessMessages();
  }
  std::vector<QAccessibleInterface*> tree() const { return bus_tree_of(form->widget()); }
  void press(const char* caption_utf8) {
    QAccessibleInterface* button = find_shown(tree(), QString::fromUtf8(caption_utf8), QAccessible::PushButton);
    ASSERT_NE(button, nullptr) << caption_utf8;
    act_on(button, QAccessibleActionInterface::pressAction());
  }
  // The grid's table on the bus, as a walk from the window finds it.
  QAccessibleInterface* grid_table() const {
    for (QAccessibleInterface* n : tree())
      if (n->role() == QAccessible::Table && n->object() == main_window()->step2_page()->Grid->widget()) return n;
    return nullptr;
  }
  // The cell of a grid column: the table's columns are the shown ones.
  static QAccessibleInterface* cell(QAccessibleInterface* table, int row, int col) {
    const KV_tree_grid* g = main_window()->step2_page()->Grid;
    if (g->IsColHidden(col)) return nullptr;
    int shown = 0;
    for (int c = 0; c < col; ++c) shown += g->IsColHidden(c) ? 0 : 1;
    return table && table->tableInterface() ? table->tableInterface()->cellAt(row, shown) : nullptr;
  }
  // Opens the sample through "Otwórz" and converts it with "Następny krok", its texts'
  // columns shown; through the bus or with the mouse.
  void to_step2(Desktop_Seams& desktop, bool by_bus) {
    desktop.answers = {source_path(sample_pdf).string()};
    if (by_bus) {
      press("Otwórz");
      press("Następny krok");
    } else {
      for (const char* item : {"ButtonOpen", "ButtonNext1"}) {
        form->item(item)->Click();
        Application->ProcessMessages();
      }
    }
    ASSERT_EQ(form->document().step, Wizard_Step::table);
    if (pdf_config()->cols_hidden) main_window()->step2_page()->toggle_hidden_columns();
    Application->ProcessMessages();
    ASSERT_GT(main_window()->step2_page()->Grid->ColWidths(UNIT), 0);
  }
  // To step 3 and the file, saved under the road's fixed values.
  std::string save(Desktop_Seams& desktop, bool by_bus, const fs::path& file) {
    if (by_bus) press("Następny krok");
    else form->item("ButtonNext2")->Click();
    Application->ProcessMessages();
    EXPECT_EQ(form->document().step, Wizard_Step::estimate);
    main_window()->step3_page()->save_values = road_save_values(*main_window()->step3_page());
    desktop.answers = {file.string()};
    if (by_bus) press("Zapisz jako xml");
    else form->item("ButtonSaveXml")->Click();
    Application->ProcessMessages();
    return read_whole(file);
  }
  QWidget* viewport() const {
    return static_cast<QAbstractScrollArea*>(main_window()->step2_page()->Grid->widget())->viewport();
  }
  void click_cell(int col, int row, int dx = 0) {
    const TRect r = main_window()->step2_page()->Grid->CellRect(col, row);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(dx ? r.left + dx : (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Application->ProcessMessages();
  }
  static std::string text(int col, int row) {
    auto* r = static_cast<View_Row*>(main_window()->step2_page()->Grid->get_node(row));
    return r ? r->get_text(col - 2) : std::string("(no row)");
  }
};

}  // namespace

// What a screen reader hears of the grid's painted controls and what their actions do.
TEST_F(Step2_Grid_Access, PaintedControlsAreNamedWithRolesAndActions) {
  Desktop_Seams desktop;
  to_step2(desktop, true);
  QAccessibleInterface* table = grid_table();
  ASSERT_NE(table, nullptr) << "the grid is found walking down from the window";
  const QString letter = QString::fromStdString(main_window()->step2_page()->cell_look(UNIT, 0).text);

  QAccessibleInterface* tick = cell(table, 0, UNIT);
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->role(), QAccessible::CheckBox);
  EXPECT_EQ(tick->text(QAccessible::Name), "Kolumna " + letter);
  EXPECT_TRUE(tick->state().checkable);
  const bool ticked = main_window()->step2_page()->columns().column(UNIT).checked;
  const int steps = form->undo_history().count();
  EXPECT_EQ(tick->state().checked, ticked);
  act_on(tick, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(main_window()->step2_page()->columns().column(UNIT).checked, !ticked);
  EXPECT_EQ(cell(table, 0, UNIT)->state().checked, !ticked);
  act_on(tick, QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(main_window()->step2_page()->columns().column(UNIT).checked, ticked);
  EXPECT_EQ(form->undo_history().count(), steps + 2) << "each flip one step, as a click";

  QAccessibleInterface* type = cell(table, 1, UNIT);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->role(), QAccessible::ComboBox);
  EXPECT_EQ(type->text(QAccessible::Name), "Typ kolumny " + letter);
  EXPECT_EQ(type->text(QAccessible::Value), "---");
  act_on(type, QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(main_window()->step2_page()->editing().combo->Visible())
      << "the list opens over the header, as a click opens it";
  main_window()->step2_page()->Grid->SetFocus();
  Application->ProcessMessages();

  QAccessibleInterface* kind = cell(table, KIND_ROW, TYP);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->role(), QAccessible::ComboBox);
  EXPECT_EQ(kind->text(QAccessible::Name), QString("Typ wiersza %1").arg(KIND_ROW - 1));
  act_on(kind, QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(main_window()->step2_page()->editing().combo_typ->Visible())
      << "the kind list opens on the cell, as F2 opens it";
  EXPECT_EQ(main_window()->step2_page()->Grid->Row(), KIND_ROW);
  key(Qt::Key_Escape);

  // The corner button opens the grid's menu.
  QAccessibleInterface* corner = cell(table, 0, 0);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->role(), QAccessible::ButtonMenu);
  EXPECT_EQ(corner->text(QAccessible::Name), "Menu tabeli");
  int menus = 0;
  const TPopupMenu::Popup_Hook before = TPopupMenu::set_popup_hook([&menus](TPopupMenu&, int, int) -> TMenuItem* {
    ++menus;
    return nullptr;
  });
  act_on(corner, QAccessibleActionInterface::pressAction());
  TPopupMenu::set_popup_hook(before);
  EXPECT_EQ(menus, 1);

  // A data cell: its text as it is kept, editable; the header cells and "Info" are not.
  QAccessibleInterface* description = cell(table, EDITED_ROW, DESCRIPTION);
  ASSERT_NE(description, nullptr);
  EXPECT_TRUE(description->state().editable);
  ASSERT_NE(description->editableTextInterface(), nullptr);
  ASSERT_NE(description->textInterface(), nullptr);
  EXPECT_EQ(description->text(QAccessible::Value), vcl::to_qstring(text(DESCRIPTION, EDITED_ROW)));
  ASSERT_NE(cell(table, EDITED_ROW, 0), nullptr);
  EXPECT_EQ(cell(table, EDITED_ROW, 0)->editableTextInterface(), nullptr);
  // "Info" is not editable either, and no cell while it is hidden.
  if (QAccessibleInterface* info = cell(table, EDITED_ROW, 1)) {
    EXPECT_EQ(info->editableTextInterface(), nullptr);
  }
}

// One cell edit, one row kind, one column ticked and typed, through accessible actions alone and
// with the mouse and the keys: the two saved files are the same, and hold the edits.
TEST_F(Step2_Grid_Access, CorrectionsThroughTheBusSaveTheFileTheMouseSaves) {
  test_support::Temp_Dir dir;
  std::string by_bus, by_mouse;
  {
    Desktop_Seams desktop;
    to_step2(desktop, true);
    QAccessibleInterface* table = grid_table();
    ASSERT_NE(table, nullptr);
    const int steps = form->undo_history().count();
    QAccessibleInterface* description = cell(table, EDITED_ROW, DESCRIPTION);
    ASSERT_NE(description, nullptr);
    QAccessibleEditableTextInterface* editable = description->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // After each write through the bus the screen shows the table as it now is.
    QWidget* grid = form->step2_page()->Grid->widget();
    editable->replaceText(0, description->textInterface()->characterCount(), QString::fromUtf8(NEW_DESCRIPTION));
    Application->ProcessMessages();
    EXPECT_EQ(text(DESCRIPTION, EDITED_ROW), cp(NEW_DESCRIPTION));
    EXPECT_TRUE(screen_shows_fresh_render(grid, "bus_cell_text"));
    // grab() paints with the heights the grid holds: the rows in view have the heights
    // the new text gives them.
    KV_tree_grid* g = form->step2_page()->Grid;
    for (int r = g->TopRow(); r <= std::min(g->RowCount() - 1, g->TopRow() + g->VisibleRowCount()); ++r)
      EXPECT_EQ(g->RowHeights(r), g->check_row_height(r, false, true)) << "grid row " << r;
    cell(table, KIND_ROW, TYP)->setText(QAccessible::Value, QString::fromUtf8("P - Pozycja szczegółowa"));
    Application->ProcessMessages();
    EXPECT_EQ(text(TYP, KIND_ROW), "P");
    EXPECT_TRUE(screen_shows_fresh_render(grid, "bus_row_kind"));
    // The description's column ticked and typed, so that the estimate takes the
    // position's name from it.
    if (!main_window()->step2_page()->columns().column(DESCRIPTION).checked)
      act_on(cell(table, 0, DESCRIPTION), QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(main_window()->step2_page()->columns().column(DESCRIPTION).checked);
    EXPECT_TRUE(screen_shows_fresh_render(grid, "bus_column_tick"));
    cell(table, 1, DESCRIPTION)->setText(QAccessible::Value, vcl::to_qstring(col_type_caption(COL_OPIS)));
    Application->ProcessMessages();
    EXPECT_EQ(main_window()->step2_page()->column_type(DESCRIPTION), COL_OPIS);
    EXPECT_TRUE(screen_shows_fresh_render(grid, "bus_column_type"));
    EXPECT_EQ(cell(table, 1, DESCRIPTION)->text(QAccessible::Value), vcl::to_qstring(col_type_caption(COL_OPIS)));
    EXPECT_EQ(form->undo_history().count(), steps + 4) << "each correction one step of the history";
    by_bus = save(desktop, true, dir.path() / "bus.xml");
  }
  stop();
  SetUp();  // a fresh program, as the first run had
  {
    Desktop_Seams desktop;
    to_step2(desktop, false);
    const int steps = form->undo_history().count();
    click_cell(DESCRIPTION, EDITED_ROW);
    key(Qt::Key_Return);
    ASSERT_TRUE(main_window()->step2_page()->editing().EditText->Visible())
        << "col " << main_window()->step2_page()->Grid->Col() << " row " << main_window()->step2_page()->Grid->Row();
    key(Qt::Key_A, Qt::ControlModifier);
    type(NEW_DESCRIPTION);
    key(Qt::Key_Return);
    click_cell(TYP, KIND_ROW);
    key(Qt::Key_Return);
    ASSERT_TRUE(main_window()->step2_page()->editing().combo_typ->Visible());
    type("p");
    key(Qt::Key_Return);
    EXPECT_EQ(text(TYP, KIND_ROW), "P");
    if (!main_window()->step2_page()->columns().column(DESCRIPTION).checked)
      click_cell(DESCRIPTION, 0, 8);  // on its tick box
    ASSERT_TRUE(main_window()->step2_page()->columns().column(DESCRIPTION).checked);
    click_cell(DESCRIPTION, 1);
    KV_combo* combo = main_window()->step2_page()->editing().combo;
    ASSERT_TRUE(combo->Visible());
    combo->SetItemIndex(COL_OPIS + 1);
    combo->SetDroppedDown(false);
    Application->ProcessMessages();
    EXPECT_EQ(form->undo_history().count(), steps + 4);
    by_mouse = save(desktop, false, dir.path() / "mouse.xml");
  }
  ASSERT_FALSE(by_mouse.empty());
  EXPECT_NE(by_mouse.find("gruntem z dowozu"), std::string::npos) << "the edit reached the file:\n" << by_mouse;
  EXPECT_EQ(by_bus, by_mouse);
}

// An item of an open list, the row kinds' or a column's types, picks what it names as a
// click on it does: the list closes, the choice is one step of the history and the
// screen shows the table as it now is.
TEST_F(Step2_Grid_Access, AnItemOfAnOpenListPicksItsEntry) {
  Desktop_Seams desktop;
  to_step2(desktop, true);
  TFormStep2* page = main_window()->step2_page();
  const struct {
    const char* name;
    int row, col;
    KV_combo* list;
    std::string entry;  // Windows-1250
    std::function<bool()> picked;
  } cases[] = {
      {"row kind", KIND_ROW, TYP, page->editing().combo_typ, row_type_caption(row_type_index_of("P")),
       [] { return text(TYP, KIND_ROW) == "P"; }},
      {"column type", 1, DESCRIPTION, page->editing().combo, col_type_caption(COL_OPIS),
       [page] { return page->column_type(DESCRIPTION) == COL_OPIS; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.picked());
    QAccessibleInterface* table = grid_table();
    ASSERT_NE(table, nullptr);
    act_on(cell(table, c.row, c.col), QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(c.list->DroppedDown());
    const int steps = form->undo_history().count();
    // The list as a client reaches it: the combo box's child.
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(c.list->widget());
    ASSERT_NE(combo, nullptr);
    QAccessibleInterface* list = nullptr;
    for (int i = 0; i < combo->childCount() && !list; ++i)
      if (combo->child(i) && combo->child(i)->role() == QAccessible::List) list = combo->child(i);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* item = nullptr;
    for (int i = 0; i < list->childCount() && !item; ++i)
      if (list->child(i)->text(QAccessible::Name) == vcl::to_qstring(c.entry)) item = list->child(i);
    ASSERT_NE(item, nullptr) << "the list names its entries";
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(list->indexOfChild(item), c.list->Items()->IndexOf(c.entry));
    EXPECT_FALSE(item->state().invisible) << "the open list is on the screen";
    act_on(item, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(c.picked());
    EXPECT_FALSE(c.list->DroppedDown());
    EXPECT_EQ(form->undo_history().count(), steps + 1) << "one step, as a click";
    EXPECT_TRUE(screen_shows_fresh_render(page->Grid->widget(), std::string("bus_list_item_") + c.name));
    if (const char* keep = std::getenv("VESSARO_PNG_DIR"))
      form->widget()->grab().save(QString(keep) + "/bus_list_item_" + QString::number(c.row) + ".png");
  }
}

// With the unticked columns hidden, the table on the bus has the shown columns only, and
// each cell reads and writes the grid column it stands for.
TEST_F(Step2_Grid_Access, HiddenColumnsAreNoCellsOfTheTable) {
  Desktop_Seams desktop;
  to_step2(desktop, true);
  TFormStep2* page = main_window()->step2_page();
  // The description ticked, so that it stays in view with the unticked ones hidden.
  if (!page->columns().column(DESCRIPTION).checked) act_on(cell(grid_table(), 0, DESCRIPTION), QAccessibleActionInterface::toggleAction());
  ASSERT_TRUE(page->columns().column(DESCRIPTION).checked);
  page->toggle_hidden_columns();
  Application->ProcessMessages();
  KV_tree_grid* g = page->Grid;
  std::vector<int> shown;
  for (int c = 0; c < g->ColCount(); ++c)
    if (!g->IsColHidden(c)) shown.push_back(c);
  ASSERT_LT(int(shown.size()), g->ColCount()) << "the unticked columns are hidden";
  QAccessibleInterface* table = grid_table();
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  EXPECT_EQ(table->tableInterface()->columnCount(), int(shown.size()));
  EXPECT_EQ(table->tableInterface()->rowCount(), g->RowCount());
  int written = -1;  // a shown text column, written through the bus below
  for (int i = 0; i < int(shown.size()); ++i) {
    SCOPED_TRACE(shown[size_t(i)]);
    QAccessibleInterface* c = table->tableInterface()->cellAt(EDITED_ROW, i);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->tableCellInterface(), nullptr);
    EXPECT_EQ(c->tableCellInterface()->columnIndex(), i);
    EXPECT_EQ(c->tableCellInterface()->rowIndex(), EDITED_ROW);
    EXPECT_FALSE(c->rect().isEmpty()) << "no zero-size cell";
    const int col = shown[size_t(i)];
    if (col < STEP2_FIRST_DATA_COLUMN || col == TYP) continue;
    EXPECT_EQ(c->text(QAccessible::Value), vcl::to_qstring(text(col, EDITED_ROW)));
    if (written < 0) written = i;
  }
  ASSERT_GE(written, 0);
  const int col = shown[size_t(written)];
  const int steps = form->undo_history().count();
  table->tableInterface()->cellAt(EDITED_ROW, written)->setText(QAccessible::Value, QString::fromUtf8(NEW_DESCRIPTION));
  Application->ProcessMessages();
  EXPECT_EQ(text(col, EDITED_ROW), cp(NEW_DESCRIPTION)) << "the grid column the cell stands for";
  EXPECT_EQ(form->undo_history().count(), steps + 1);
  EXPECT_TRUE(screen_shows_fresh_render(g->widget(), "bus_hidden_columns"));
}
