// Fixture printouts converted through the windows as a user converts them: opened with
// "Otwórz", the template chosen on step 1, "Następny krok", cells edited in the step-2 grid
// by the in-cell editor (and an edit taken back with Ctrl+Z), "Następny krok", Ctrl+S with
// a name typed without extension. The saved file passes the independent check and equals
// its golden file; without edits it equals what vessaro-batch writes for the same
// printout and template. VESSARO_UPDATE_GOLDEN=1 rewrites the golden file (read its diff
// line by line against the printout before keeping it).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/main_form.h"
#include "app/step1_form.h"
#include "app/step2_editing.h"
#include "app/step2_form.h"
#include "app/step3_form.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_tree_grid.h"
#include "e2e/wte_check.h"
#include "estimate/estimate_nodes.h"
#include "platform/ribbon/ribbon.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/view_table.h"
#include "support/desktop_seams.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/road_save_values.h"
#include "support/temp_dir.h"

using namespace vcl;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::source_dir;
using test_support::Temp_Dir;

namespace {

using win::cp;

fs::path e2e_dir() { return source_dir() / "tests" / "e2e"; }

// NAME.template: the template index, then "recognize-columns" when that button is pressed.
struct Fixture_Template {
  int index = 0;
  bool recognize_columns = false;
};
Fixture_Template fixture_template(const std::string& name) {
  std::istringstream line(read_file(e2e_dir() / "fixtures" / (name + ".template")));
  Fixture_Template t;
  std::string press;
  line >> t.index >> press;
  t.recognize_columns = press == "recognize-columns";
  return t;
}

// vessaro-batch --reproducible run as a user runs it; true when it wrote the file.
bool run_batch(const Fixture_Template& t, const std::string& pdf, const std::string& out, const Temp_Dir& dir) {
  std::vector<std::string> args = {VESSARO_BATCH, "--reproducible", "--template", std::to_string(t.index),
                                   "--data", dir.file("batch-data")};
  if (t.recognize_columns) args.push_back("--recognize-columns");
  args.push_back(pdf);
  args.push_back(out);
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(VESSARO_BATCH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::is_regular_file(out);
}

// The program on first use, with the desktop's dialogs answered by the test.
class Windows_Road : public Program_Window_Test<>, protected Desktop_Seams {
protected:
  void SetUp() override {
    Program_Window_Test::SetUp();
    fit();
    box_default = false;  // the written file is not opened
  }
  // Room for every row and typed column of a fixture's table.
  void fit() {
    form->SetBounds(0, 0, 1600, 1200);
    Application->ProcessMessages();
  }
  void TearDown() override {
    if (form && FormStep3) FormStep3->save_values = nullptr;
    Program_Window_Test::TearDown();
  }

  // --- the user's hands ---------------------------------------------------------------
  static QPoint centre(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void click(const char* item) {
    form->item(item)->Click();
    Application->ProcessMessages();
  }
  // "Otwórz" with the file dialog answering the fixture's printout.
  void open(const std::string& name) {
    answers = {(e2e_dir() / "fixtures" / (name + ".pdf")).string()};
    click("ButtonOpen");
  }
  // A left click on the template's button in the step-1 list, scrolled into view.
  void choose_template(int index) {
    FormStep1->scroll_to_template(index);
    KV_Button* button = FormStep1->template_button(index);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Visible()) << "the template is in the list";
    QTest::mouseClick(button->widget(), Qt::LeftButton, {}, QPoint(button->Width() / 2, button->Height() / 2));
    Application->ProcessMessages();
    ASSERT_EQ(pdf_config()->current_template, index);
  }
  // Open, template, "Następny krok" (and "Rozpoznaj typ kolumny" where the fixture says
  // so): the fixture's table on step 2.
  void to_step2(const std::string& name) {
    const Fixture_Template t = fixture_template(name);
    open(name);
    ASSERT_EQ(pdf_config()->source_file, win::utf8_to_utf16((e2e_dir() / "fixtures" / (name + ".pdf")).string()));
    choose_template(t.index);
    click("ButtonNext1");
    ASSERT_EQ(form->step, Wizard_Step::table);
    if (t.recognize_columns) click("ButtonRecognizeCol");
  }
  // Ctrl+S on the step-3 grid, the dialog answering typed (a name without extension).
  void save_with_ctrl_s(const std::string& typed) {
    answers = {typed};
    QTest::keyClick(step3_grid_viewport(), Qt::Key_S, Qt::ControlModifier);
    Application->ProcessMessages();
  }

  // --- the step-2 grid -------------------------------------------------------------------
  static KV_tree_grid& grid2() { return *FormStep2->Grid; }
  static QWidget* viewport(KV_tree_grid& g) { return static_cast<QAbstractScrollArea*>(g.widget())->viewport(); }
  static QWidget* step3_grid_viewport() { return viewport(*FormStep3->Grid); }
  static int column_of(int type) {
    for (int c = 0; c < grid2().ColCount(); ++c)
      if (FormStep2->column_type(c) == type) return c;
    return -1;
  }
  // The grid row whose description starts with the text (Windows-1250).
  static int row_of(const std::string& description) {
    const int c = column_of(COL_OPIS);
    for (int r = grid2().FixedRows(); r < grid2().RowCount(); ++r)
      if (auto* row = static_cast<View_Row*>(grid2().get_node(r)); row && c >= 2)
        if (row->get_text(c - 2).rfind(description, 0) == 0) return r;
    return -1;
  }
  static std::string cell(int type, int row) {
    auto* r = static_cast<View_Row*>(grid2().get_node(row));
    const int c = column_of(type);
    return r && c >= 2 ? r->get_text(c - 2) : "(no cell)";
  }
  // A click on the cell, Enter opens the text editor, the new text typed, Enter keeps it.
  void edit_cell(int col_type, int row, const char* utf8) {
    const int c = column_of(col_type);
    ASSERT_GE(c, 2) << "a column of type " << col_type;
    ASSERT_GT(grid2().ColWidths(c), 0) << "the column is shown";
    QTest::mouseClick(viewport(grid2()), Qt::LeftButton, {}, centre(grid2().CellRect(c, row)));
    Application->ProcessMessages();
    key(Qt::Key_Return);
    ASSERT_TRUE(FormStep2->editing().EditText->Visible()) << "the editor opened";
    type(utf8);
    key(Qt::Key_Return);
    ASSERT_FALSE(FormStep2->editing().EditText->Visible());
  }

  // --- step 3 ------------------------------------------------------------------------------
  // The text the step-3 grid shows in a column for the first node named so.
  std::string shown(const char* name_utf8, int column) {
    for (Smp_Node* n = FormStep3->estimate(); n; n = n->next_in_tree()) {
      auto* b = static_cast<Base_Node*>(n);
      if (std::string(b->nazwa.c_str()) != cp(name_utf8)) continue;
      TRect rect{};
      long state = 0, type = 0, format = 0, flags = df_all;
      std::string text;
      FormStep3->GridSetData(FormStep3->Grid, column, 1, rect, state, type, text, format, flags, false, b);
      return text;
    }
    return "(no node)";
  }
  std::vector<File_Dialog_Kind> dialog_kinds() const {
    std::vector<File_Dialog_Kind> kinds;
    for (const Shown_Dialog& d : Desktop_Seams::shown) kinds.push_back(d.kind);
    return kinds;
  }
};

}  // namespace

// The garage estimate with one edit taken back and one kept: the file holds the kept
// one only and equals the golden file read against the printout.
TEST_F(Windows_Road, AnEditedPrintoutIsSavedAsItsGoldenFile) {
  Temp_Dir dir;
  to_step2("chapters");
  const int excavation = row_of(cp("Wykopy jamiste"));
  const int walls = row_of(cp("Ściany z bloczków"));
  ASSERT_GE(excavation, 0);
  ASSERT_GE(walls, 0);
  const std::string description = cell(COL_OPIS, excavation);
  EXPECT_EQ(description, cp("Wykopy jamiste koparką"));
  ASSERT_EQ(cell(COL_ILOSC, walls), "88,40");

  // A slip of the hand, taken back with Ctrl+Z.
  UndoRedoPdf& history = form->undo_history();
  edit_cell(COL_OPIS, excavation, "Wykopy ręczne");
  EXPECT_EQ(cell(COL_OPIS, excavation), cp("Wykopy ręczne"));
  EXPECT_EQ(history.count(), 1);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cell(COL_OPIS, excavation), description) << "Ctrl+Z took the edit back";
  EXPECT_EQ(history.current(), -1);
  // The measured wall area, corrected.
  edit_cell(COL_ILOSC, walls, "92,6");
  EXPECT_EQ(cell(COL_ILOSC, walls), "92,6");

  click("ButtonNext2");
  ASSERT_EQ(form->step, Wizard_Step::estimate);
  ASSERT_TRUE(FormStep3->Visible());
  EXPECT_EQ(shown("Ściany z bloczków gr. 24 cm", S3_ILOSC), "92,600");
  EXPECT_EQ(shown("Wykopy jamiste koparką", S3_OPIS), cp("Wykopy jamiste koparką"));

  FormStep3->save_values = road_save_values(*FormStep3);
  save_with_ctrl_s(dir.file("garaz"));
  EXPECT_EQ(dialog_kinds(), (std::vector<File_Dialog_Kind>{File_Dialog_Kind::open, File_Dialog_Kind::save}));
  ASSERT_TRUE(fs::is_regular_file(dir.file("garaz.xml")));
  EXPECT_FALSE(fs::exists(dir.file("garaz")));
  EXPECT_TRUE(opened.empty()) << "the box was left unticked";
  EXPECT_TRUE(ui.boxes.empty());

  const std::string xml = read_file(dir.file("garaz.xml"));
  for (const std::string& p : wte_check::check(xml)) ADD_FAILURE() << p;
  const fs::path golden = e2e_dir() / "golden" / "windows" / "chapters-edited.xml";
  if (std::getenv("VESSARO_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << xml;
    return;
  }
  EXPECT_EQ(xml, read_file(golden)) << "differs from " << golden;
}

// Every fixture, taken through the windows without an edit, is saved as vessaro-batch
// writes it.
TEST_F(Windows_Road, AnUneditedPrintoutIsSavedAsVessaroBatchWritesIt) {
  Temp_Dir dir;
  for (const char* name : {"flat-sample", "groups-bill", "resources", "resources-quantities", "comments-bill", "chapters"}) {
    SCOPED_TRACE(name);
    if (!form) {
      start();
      fit();
    }
    to_step2(name);
    click("ButtonNext2");
    ASSERT_EQ(form->step, Wizard_Step::estimate);
    FormStep3->save_values = road_save_values(*FormStep3);
    save_with_ctrl_s(dir.file(std::string(name) + "-okno"));
    const std::string batch = dir.file(std::string(name) + "-batch.xml");
    ASSERT_TRUE(run_batch(fixture_template(name), (e2e_dir() / "fixtures" / (std::string(name) + ".pdf")).string(),
                          batch, dir));
    EXPECT_EQ(read_file(dir.file(std::string(name) + "-okno.xml")), read_file(batch));
    FormStep3->save_values = nullptr;
    stop();
  }
}

// Back on step 2 from step 3, a cell edited and the tab "Krok 3" clicked: the estimate is
// built again, and the view and the saved file show the edit.
TEST_F(Windows_Road, AnEditAfterAStepBackReachesTheViewAndTheFileByTheTab) {
  Temp_Dir dir;
  to_step2("chapters");
  click("ButtonNext2");
  ASSERT_EQ(form->step, Wizard_Step::estimate);
  ASSERT_EQ(shown("Ściany z bloczków gr. 24 cm", S3_JM), "m2");
  click("ButtonPrev3");
  ASSERT_TRUE(FormStep2->Visible());
  ASSERT_TRUE(form->tab(2)->Visible()) << "the tab of step 3 stays";

  const int walls = row_of(cp("Ściany z bloczków"));
  ASSERT_GE(walls, 0);
  edit_cell(COL_JM, walls, "m3");
  const TRect tab = form->Ribbon->tab_rect(form->tab(2));
  ASSERT_GT(tab.Width(), 0);
  QTest::mouseClick(form->Ribbon->widget(), Qt::LeftButton, {}, centre(tab));
  Application->ProcessMessages();
  ASSERT_TRUE(form->tab(2)->Active());
  ASSERT_TRUE(FormStep3->Visible());
  EXPECT_EQ(shown("Ściany z bloczków gr. 24 cm", S3_JM), "m3");

  save_with_ctrl_s(dir.file("po-zmianie"));
  const std::string xml = read_file(dir.file("po-zmianie.xml"));
  EXPECT_NE(xml.find("Jedn=\"m3\" Ilosc=\"88.400\""), std::string::npos) << "the edited unit";
  EXPECT_EQ(xml.find("Jedn=\"m2\""), std::string::npos);
}

// The page as the user sees it after the scenario, for a look (VESSARO_PNG_DIR).
TEST_F(Windows_Road, Picture) {
  to_step2("chapters");
  click("ButtonNext2");
  click("ButtonExpandAll");
  form->SetBounds(0, 0, 1100, 640);
  Application->ProcessMessages();
  const QImage picture = form->widget()->grab().toImage();
  EXPECT_FALSE(picture.isNull());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) picture.save(QString(dir) + "/step3-chapters.png");
}
