#pragma once
// The program with the sample printout converted: its table on the step-2 page of a
// shown main window, the template "Standard" (it keeps every row of the sample).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/wizard_pages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"

class Step2_Window_Test : public ::testing::Test {
public:
  static constexpr int FIRST_ROW = 2;            // grid row of the first table row
  static constexpr int TEMPLATE_STANDARD = 19;   // the first template keeps no row of the sample

  void SetUp() override {
    std::filesystem::remove_all(std::filesystem::path(win::posix_path(program_data_folder())));
    ASSERT_TRUE(program_startup_windows());
    form = new TMainForm(nullptr);
    form->Show();
    vcl::Application->ProcessMessages();
    const char* root = std::getenv("VESSARO_SOURCE_DIR");
    pdf_config()->apply_template(TEMPLATE_STANDARD, FormStep2);
    FormStep1->open_file(win::utf8_to_utf16(std::string(root ? root : "../..") + "/samples/kosztorys.pdf"));
    form->item("ButtonNext1")->Click();
    vcl::Application->ProcessMessages();
  }
  void TearDown() override { delete form; }

  View_Table* view() const { return form->view_table(); }
  QWidget* viewport() const { return static_cast<QAbstractScrollArea*>(FormStep2->Grid->widget())->viewport(); }
  void ctrl_click_row(int grid_row) {
    const vcl::TRect r = FormStep2->Grid->CellRect(0, grid_row);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  TMainForm* form = nullptr;
};
