// The About box and the skin as the main window holds them: "O programie" shows the box
// modally, the window's buttons paint through a skin in its ribbon's scheme, and
// nothing of the skin is left in the button class once the window is gone.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>

#include "app/about_form.h"
#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/skin_form.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "support/qt_app.h"

using namespace vcl;

TEST(About_Main_Window, OProgramieShowsTheBoxAndTheSkinLivesAndGoesWithTheWindow) {
  std::filesystem::remove_all(std::filesystem::path(win::posix_path(program_data_folder())));
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  ASSERT_TRUE(program_startup_windows());
  auto* form = new TMainForm(nullptr);
  form->Show();
  Application->ProcessMessages();

  ASSERT_NE(form->skin(), nullptr);
  EXPECT_EQ(form->skin()->ribbon(), form->Ribbon);
  EXPECT_EQ(form->skin()->scheme(), 0);  // the ribbon starts "Blue"
  EXPECT_NE(form->skin()->face(BP_NONE, false), nullptr);
  EXPECT_TRUE(KV_custom_button::m_draw_normal && KV_custom_button::m_draw_hover && KV_custom_button::m_draw_down);

  std::string shown;
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm& dialog) {
    if (dynamic_cast<Tdlg_winieta_pdf*>(&dialog)) shown = dialog.Name;
    QTest::keyClick(dialog.widget(), Qt::Key_Escape);
    if (dialog.ModalResult() == mrNone) dialog.SetModalResult(mrAbort);
  });
  form->item("ButtonAbout")->Click();
  TCustomForm::set_modal_hook(std::move(previous));
  EXPECT_EQ(shown, "dlg_winieta_pdf");

  delete form;
  EXPECT_FALSE(KV_custom_button::m_draw_normal || KV_custom_button::m_draw_hover || KV_custom_button::m_draw_down);
}
