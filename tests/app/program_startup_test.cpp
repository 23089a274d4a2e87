#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <cstdlib>

#include "app/program_startup.h"
#include "cmpt/grid_schemes.h"
#include "cmpt/kv_date_picker.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_panel.h"
#include "estimate/estimate_settings.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_config.h"
#include "support/qt_app.h"

TEST(Program_Startup_Windows, LeavesTheGridDefaultsTheFormBasesAndTheSettingsSet) {
  install_qt_ui();
  ASSERT_TRUE(program_startup_windows());

  PdfConfig* config = pdf_config();
  ASSERT_NE(config, nullptr);
  const std::u16string ini = config->ini_file();
  EXPECT_TRUE(ini.ends_with(u"Vessaro.ini"));

  EXPECT_EQ(crash::settings().report_folder, config->data_folder_cp1250()) << "crash reports stay with the user";
  EXPECT_EQ(TIniForm::windows_config, &config->okna);
  EXPECT_EQ(TIniForm::ini_filename(), win::utf16_to_cp1250(ini));

  EXPECT_EQ(KV_std_grid::DefFontTable, grid_screen_fonts.data());
  EXPECT_EQ(KV_std_grid::DefTextElemTable, grid_screen_text_elems.data());
  EXPECT_EQ(KV_column_grid::IniFilename, ini);
  EXPECT_EQ(KV_column_grid::DefPrntTitleFont, &grid_print_fonts[1]);
  EXPECT_EQ(KV_column_grid::DefPrntHdrFtrFont, &grid_print_fonts[6]);
  EXPECT_FALSE(KV_column_grid::PrintGrid);

  // The tables handed over are filled, not merely pointed at.
  EXPECT_EQ(KV_std_grid::DefTextElemTable[1].name, "Nagłówek tabeli"_cp);
  EXPECT_FALSE(KV_std_grid::DefFontTable[0].font.name.empty());
  EXPECT_GT(KV_std_grid::DefFontTable[0].metrics.text_height, 0);
  EXPECT_FALSE(KV_column_grid::DefPrntTitleFont->font.name.empty());
  EXPECT_EQ(TSizeForm::look_hook(), &app_look_hook);

  ASSERT_NE(cfg_ogolne, nullptr);
  EXPECT_TRUE(cfg_ogolne->file_name().empty());

  program_shutdown_windows();
  EXPECT_EQ(cfg_ogolne, nullptr);
  EXPECT_EQ(pdf_config(), nullptr);
  EXPECT_EQ(KV_std_grid::DefFontTable, nullptr);
  EXPECT_TRUE(KV_column_grid::PrintGrid);
  EXPECT_EQ(TIniForm::windows_config, nullptr);
  EXPECT_TRUE(TIniForm::ini_filename().empty());
}

TEST(Program_Startup_Windows, TheLibrarysPanelsAndChoiceControlsRestyleWithTheForms) {
  install_qt_ui();
  ASSERT_TRUE(program_startup_windows());
  vcl::TForm form(nullptr);
  auto* panel = new KV_Panel(&form);
  panel->SetParent(&form);
  auto* picker = new KV_date_picker(&form);
  picker->SetParent(&form);
  Kv_Text_Element elements[19];
  elements[te_edited_field].back_color = vcl::TColor(0xC0FFFF);
  Kv_Look_Params params;
  params.screen_text_elements = elements;
  params.screen_text_element_count = 19;
  app_look_hook(&form, false, params);
  EXPECT_EQ(panel->ColorBorderLo(), vcl::TColor(0xE3B28D)) << "the panels' rule";
  EXPECT_EQ(picker->get_color(3), vcl::TColor(0xC0FFFF)) << "the choice controls' rule";
  program_shutdown_windows();
}

TEST(Program_Startup_Windows, CrashHandlerDropsTheBuildFieldsOnly) {
  crash::Crash_Report report;
  report.set_field("computer name", "pc");
  report.set_field("compiled with", "x");
  report.set_field("madExcept version", "y");
  report.set_field("user name", "u");
  strip_crash_report(report);
  ASSERT_EQ(report.fields().size(), 2u);
  EXPECT_EQ(report.fields()[0].first, "computer name");
  EXPECT_EQ(report.fields()[1].first, "user name");
}

// The file dialogs and the standard buttons speak Polish once Qt's Polish texts are
// loaded; a system without them keeps Qt's English and the program still starts.
TEST(Program_Startup_Windows, QtsOwnTextsArePolish) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + "/qtbase_pl.qm")) GTEST_SKIP() << "no Polish Qt translations on this system";
  ASSERT_TRUE(install_polish_qt_texts());
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Anuluj");
  QFileDialog dialog(nullptr, "Otwórz", QDir::homePath(), "Pliki PDF (*.pdf)");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.resize(640, 420);
  dialog.show();
  QApplication::processEvents();
  const auto texts = [&dialog] {
    QStringList all;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) all << b->text();
    for (const QLabel* l : dialog.findChildren<QLabel*>()) all << l->text();
    return all.join('|');
  }();
  EXPECT_TRUE(texts.contains("Anuluj")) << texts.toStdString();
  EXPECT_FALSE(texts.contains("Cancel")) << texts.toStdString();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) dialog.grab().save(QString(dir) + "/open-dialog.png");
}

// SIGTERM closes as the window's close box does, on the GUI thread; the process does
// not end where it stood.
TEST(Program_Startup_Windows_Death, TheTerminateSignalClosesOnTheGuiThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    static bool closed = false;
    close_on_terminate_signal([] { closed = true; });
    ::raise(SIGTERM);
    if (closed) std::_Exit(3);  // not in the signal handler
    for (int i = 0; i < 200 && !closed; ++i) vcl::Application->ProcessMessages();
    std::_Exit(closed ? 0 : 4);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// A SIGTERM while the quit shows a box (a settings file that cannot be written) closes
// that box, and what the quit says after it goes to standard error: the process ends
// whatever it was about to write, instead of waiting on a box nobody will see.
TEST(Program_Startup_Windows_Death, ASigtermAtTheQuitClosesItsBoxAndShowsNoOther) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    install_qt_ui();
    close_on_terminate_signal([] { std::_Exit(6); });  // the window is gone: never called
    quit_without_waiting_on_terminate();
    QTimer::singleShot(10000, [] { std::_Exit(5); });  // the box was never closed
    QTimer::singleShot(200, [] { ::raise(SIGTERM); });
    kv_ui().message_box(Kv_Box_Kind::error, "Nie można zapisać pliku A.cfg");
    kv_ui().message_box(Kv_Box_Kind::error, "Nie można zapisać pliku B.ini");
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "B\\.ini");
}
