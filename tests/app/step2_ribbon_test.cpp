// The step-2 page inside the main window: a conversion of the sample printout shows its
// table on the "Krok 2" tab, and the ribbon's row-kind buttons write kinds into the rows.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/main_form.h"
#include "app/ribbon_popup.h"
#include "app/step2_form.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/ribbon/ribbon_items.h"
#include "app/program_startup.h"
#include "app/wizard_pages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/step2_window.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

class Step2_In_Main_Window : public Step2_Window_Test {
protected:
  std::string kind_of(int grid_row) const {
    auto* r = static_cast<View_Row*>(form->step2_page()->Grid->get_node(grid_row));
    return r ? r->get_cell_text(column_role_table()[COL_TYP]) : "(no row)";
  }
};

}  // namespace

TEST_F(Step2_In_Main_Window, TheConvertedTableIsShownOnTheSecondTab) {
  ASSERT_NE(view(), nullptr);
  EXPECT_TRUE(form->tab(1)->Active());
  EXPECT_TRUE(form->step2_page()->Showing());
  EXPECT_EQ(form->step2_page()->shown_table(), view());
  EXPECT_EQ(form->step2_page()->Grid->root(), view()->first_root());
  EXPECT_GT(form->step2_page()->Grid->RowCount(), FIRST_ROW + 1);
  EXPECT_TRUE(form->item("ButtonFindReplace")->Enabled()) << "enabled while the page is shown";
  form->tab(0)->SetActive(true);
  EXPECT_FALSE(form->item("ButtonFindReplace")->Enabled());
}

TEST_F(Step2_In_Main_Window, RowKindButtonsWriteTheCheckedRowsOrTheCurrentOne) {
  ASSERT_NE(view(), nullptr);
  ASSERT_GE(view()->row_count(), 4);
  // Without a row-kind column the buttons do nothing.
  if (column_role_table()[COL_TYP] < 0) {
    const std::string before = kind_of(FIRST_ROW);
    form->item("ButtonGroup")->Click();
    EXPECT_EQ(kind_of(FIRST_ROW), before);
    form->step2_page()->set_column_type(view()->find_column(view()->role(ROLE_TYP)) + 2, COL_TYP);
  }
  ASSERT_GE(column_role_table()[COL_TYP], 0);

  for (int g : {FIRST_ROW, FIRST_ROW + 1, FIRST_ROW + 3}) ctrl_click_row(g);
  form->item("ButtonGroup")->Click();
  EXPECT_EQ(kind_of(FIRST_ROW), "G");
  EXPECT_EQ(kind_of(FIRST_ROW + 1), "G");
  EXPECT_EQ(kind_of(FIRST_ROW + 3), "G");
  EXPECT_NE(kind_of(FIRST_ROW + 2), "G") << "an unchecked row keeps its kind";
  EXPECT_EQ(form->item("ButtonType")->Caption(), "Grupa") << "\"Ustaw typ\" repeats the last kind";
  EXPECT_EQ(form->item("ButtonType")->Tag, 2);
  EXPECT_TRUE(form->document().table_modified);

  // With no row checked, the current row takes the kind.
  form->step2_page()->apply_filter();
  form->step2_page()->Grid->SetRow(FIRST_ROW + 2);
  form->item("ButtonChapter")->Click();
  EXPECT_EQ(kind_of(FIRST_ROW + 2), "R");
  EXPECT_EQ(kind_of(FIRST_ROW), "G");
  form->item("ButtonType")->Click();
  EXPECT_EQ(kind_of(FIRST_ROW + 2), "R");
  EXPECT_EQ(form->item("ButtonType")->Caption(), win::utf8_to_cp1250("Rozdział"));
}

// The grid's context menu is the ribbon's: the steps, saving, the view and the history,
// in groups, over the header rows and the data rows alike; a right press on a data cell
// makes it current first.
TEST_F(Step2_In_Main_Window, TheGridsContextMenuIsTheRibbonsInGroups) {
  KV_tree_grid* grid = form->step2_page()->Grid;
  ASSERT_NE(form->step2_page()->PopupMenu, nullptr);
  const TdxBarItemLinks& links = form->step2_page()->PopupMenu->ItemLinks;
  struct Entry {
    const char* item;
    bool begins_group;
  };
  const Entry entries[] = {{"ButtonPrev2", false}, {"ButtonNext2", false}, {"ButtonSaveXls", true},
                           {"ButtonFilter", true},  {"ButtonOptions", false}, {"ButtonUndo", true},
                           {"ButtonRedo", false}};
  ASSERT_EQ(links.Count(), int(std::size(entries)));
  for (int i = 0; i < links.Count(); ++i) {
    SCOPED_TRACE(entries[i].item);
    EXPECT_EQ(links[i]->Item(), form->item(entries[i].item));
    EXPECT_EQ(links[i]->BeginGroup, entries[i].begins_group);
  }
  auto* menu = dynamic_cast<TdxPopup*>(grid->PopupMenu());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ribbon_menu(), form->step2_page()->PopupMenu);
  EXPECT_EQ(grid->PopupMenuHead(), menu) << "the header rows have it too";
  int opened = 0;
  menu->OnPopup = [&](TObject*) { ++opened; };
  const int data_row = FIRST_ROW + 3;
  int col = 2;
  while (col < grid->ColCount() && grid->CellRect(col, data_row).right <= grid->CellRect(col, data_row).left) ++col;
  ASSERT_LT(col, grid->ColCount()) << "a data cell in view";
  const TRect cell = grid->CellRect(col, data_row), head = grid->CellRect(col, 1);
  for (const TRect& r : {head, cell}) {
    // The press, then the context-menu request the window system sends with it.
    const QPoint at(r.left + 5, r.top + 5);
    QTest::mousePress(viewport(), Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at));
    QApplication::sendEvent(viewport(), &request);
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, at);
    Application->ProcessMessages();
    EXPECT_NE(form->Manager->open_popup_window(), nullptr);
    form->Manager->close_popups();
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(grid->PopupMenu(), menu);
  EXPECT_EQ(grid->Row(), data_row);
  EXPECT_EQ(grid->Col(), col);
}
