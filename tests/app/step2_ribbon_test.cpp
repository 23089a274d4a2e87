// The step-2 page inside the main window: a conversion of the sample printout shows its
// table on the "Krok 2" tab, and the ribbon's row-kind buttons write kinds into the rows.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/main_form.h"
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
    auto* r = static_cast<View_Row*>(FormStep2->Grid->get_node(grid_row));
    return r ? r->get_cell_text(column_role_table()[COL_TYP]) : "(no row)";
  }
};

}  // namespace

TEST_F(Step2_In_Main_Window, TheConvertedTableIsShownOnTheSecondTab) {
  ASSERT_NE(view(), nullptr);
  EXPECT_TRUE(form->tab(1)->Active());
  EXPECT_TRUE(FormStep2->Showing());
  EXPECT_EQ(FormStep2->shown_table(), view());
  EXPECT_EQ(FormStep2->Grid->root(), view()->first_root());
  EXPECT_GT(FormStep2->Grid->RowCount(), FIRST_ROW + 1);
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
    FormStep2->set_column_type(view()->find_column(view()->role(ROLE_TYP)) + 2, COL_TYP);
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
  EXPECT_EQ(pdf_config()->table_modified, 1);

  // With no row checked, the current row takes the kind.
  FormStep2->apply_filter();
  FormStep2->Grid->SetRow(FIRST_ROW + 2);
  form->item("ButtonChapter")->Click();
  EXPECT_EQ(kind_of(FIRST_ROW + 2), "R");
  EXPECT_EQ(kind_of(FIRST_ROW), "G");
  form->item("ButtonType")->Click();
  EXPECT_EQ(kind_of(FIRST_ROW + 2), "R");
  EXPECT_EQ(form->item("ButtonType")->Caption(), win::utf8_to_cp1250("Rozdział"));
}
