// "Ustawienia" as the user meets it: only the folder of the PDF files can be chosen,
// it is kept with its separator at once, whichever button closes the dialog, and
// "Pokaż" hands the folder to the desktop.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/pdf_config_form.h"
#include "app/program_startup.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "support/qt_app.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

using win::cp;

class Settings_Dialog : public ::testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(fs::path(win::posix_path(program_data_folder())));
    ASSERT_TRUE(program_startup_windows());
    folder = fs::path(win::posix_path(program_data_folder())).parent_path().parent_path() / "Przetargi 2026";
    fs::create_directories(folder);
    previous_dialog = set_file_dialog_hook([this](File_Dialog_Kind kind, const TOpenDialog*) -> std::optional<std::string> {
      EXPECT_EQ(kind, File_Dialog_Kind::folder);
      return chosen;
    });
    previous_shell = set_shell_open_hook([this](const std::string& path) {
      opened.push_back(path);
      return false;  // nobody can open it
    });
  }
  void TearDown() override {
    set_file_dialog_hook(std::move(previous_dialog));
    set_shell_open_hook(std::move(previous_shell));
    program_shutdown_windows();
  }
  static void click(TControl* c) { QTest::mouseClick(c->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
  // Shows the dialog modally; during it, act; then the button that closes it.
  int run(const std::function<void(Tfrm_pdf_config&)>& act, bool ok) {
    Tfrm_pdf_config dialog(nullptr);
    auto before = TCustomForm::set_modal_hook([&](TCustomForm&) {
      act(dialog);
      click(ok ? static_cast<TControl*>(dialog.btn_ok) : dialog.btn_cancel);
    });
    const int result = dialog.ShowModal();
    TCustomForm::set_modal_hook(std::move(before));
    return result;
  }

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  fs::path folder;
  std::optional<std::string> chosen;
  std::vector<std::string> opened;
  File_Dialog_Hook previous_dialog;
  Shell_Open_Hook previous_shell;
};

}  // namespace

// What the dialog offers: the three folders, only the last one to change; the options
// shown as the settings have them, none to change; no password group.
TEST_F(Settings_Dialog, OnlyTheFolderOfThePdfFilesCanBeChanged) {
  PdfConfig* config = pdf_config();
  config->remember_szablon = false;
  Tfrm_pdf_config dialog(nullptr);
  dialog.Show();
  EXPECT_EQ(dialog.Caption(), "Ustawienia");
  EXPECT_EQ(dialog.check_remember_szablon->Caption(), "Pamiętaj ostanio używany szablon"_cp);
  EXPECT_FALSE(dialog.check_remember_szablon->Checked());
  EXPECT_EQ(dialog.label_dane->Caption(), win::utf16_to_cp1250(config->dane_folder));
  EXPECT_EQ(dialog.label_xml->Caption(), win::utf16_to_cp1250(config->xml_folder));
  struct Row {
    const char* name;
    TControl* control;
    bool enabled;
  };
  const Row rows[] = {
      {"xml folder", dialog.btn_xml, false},       {"show xml folder", dialog.btn_open_xml, false},
      {"xls folder", dialog.btn_xls, false},       {"show xls folder", dialog.btn_open_xls, false},
      {"pdf folder", dialog.btn_dane, true},       {"show pdf folder", dialog.btn_open_dane, true},
      {"xls copy", dialog.check_save_xls, false},  {"updates", dialog.check_aktualizacja, false},
      {"last template", dialog.check_remember_szablon, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.control->Enabled(), r.enabled);
  }
  EXPECT_FALSE(dialog.group_password->Showing());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    dialog.widget()->grab().toImage().save(QString(dir) + "/pdf_config_dialog.png");
}

// A chosen folder is kept with one trailing "/" the moment it is chosen: OK and
// "Anuluj" alike keep it, and it is there after the settings were written and read.
TEST_F(Settings_Dialog, AChosenFolderIsKeptWithItsSeparator) {
  struct Case {
    const char* name;
    std::string chosen;
    bool ok;
  };
  const std::string plain = folder.string();
  const Case cases[] = {
      {"chosen without a separator, OK", plain, true},
      {"chosen with one, OK", plain + "/", true},
      {"chosen, then Anuluj", plain, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_config()->dane_folder = u"/";
    chosen = c.chosen;
    std::string shown;
    run([&](Tfrm_pdf_config& d) {
      click(d.btn_dane);
      shown = d.label_dane->Caption();
    }, c.ok);
    EXPECT_EQ(shown, plain + "/");
    EXPECT_EQ(pdf_config()->dane_folder, win::utf8_to_utf16(plain + "/"));
  }
  program_shutdown_windows();
  ASSERT_TRUE(program_startup_windows());
  EXPECT_EQ(pdf_config()->dane_folder, win::utf8_to_utf16(plain + "/"));
}

// No choice in the folder dialog changes nothing; "Pokaż" hands the folder shown to the
// desktop, and when nothing can open it nothing is said.
TEST_F(Settings_Dialog, ShowingAndNotChoosing) {
  PdfConfig* config = pdf_config();
  const std::u16string before = config->dane_folder;
  chosen.reset();
  run([&](Tfrm_pdf_config& d) {
    click(d.btn_dane);
    EXPECT_EQ(d.label_dane->Caption(), win::utf16_to_cp1250(before));
    click(d.btn_open_dane);
  }, true);
  EXPECT_EQ(config->dane_folder, before);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], win::utf16_to_cp1250(before));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(ui.dialogs.empty());
}
