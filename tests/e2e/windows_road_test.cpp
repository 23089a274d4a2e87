// Fixture printouts converted through the windows as a user converts them: opened with
// "Otwórz", the template chosen on step 1 (column markers placed there with the mouse),
// "Następny krok", cells edited in the step-2 grid by the in-cell editor (and an edit
// taken back with Ctrl+Z), "Następny krok", Ctrl+S with a name typed without extension.
// The saved file passes the independent check and equals its golden file; without edits
// the step-2 page holds the rows and the saved file the estimate that vessaro-batch gives
// for the same printout and template. VESSARO_UPDATE_GOLDEN=1 rewrites the golden file
// (read its diff line by line against the printout before keeping it).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QImage>
#include <QTest>
#include <cmath>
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
#include "app/viewer/view_pdf.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_tree_grid.h"
#include "e2e/wte_check.h"
#include "estimate/estimate_nodes.h"
#include "pdf/pdf_nodes.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"
#include "platform/ribbon/ribbon.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/recognize_tsv.h"
#include "recognition/view_table.h"
#include "support/desktop_seams.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/road_save_values.h"
#include "support/screen_match.h"
#include "support/temp_dir.h"
#include "support/test_name.h"
#include "convert/conversion_road.h"

using namespace vcl;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::tests_folder;
using test_support::Temp_Dir;

namespace {

using win::cp;

// NAME.template: the template index, then "recognize-columns" when that button is pressed.
struct Fixture_Template {
  int index = 0;
  bool recognize_columns = false;
};
Fixture_Template fixture_template(const std::string& name) {
  std::istringstream line(read_file(tests_folder("e2e") / "fixtures" / (name + ".template")));
  Fixture_Template t;
  std::string press;
  line >> t.index >> press;
  t.recognize_columns = press == "recognize-columns";
  return t;
}

// vessaro-batch run as a user runs it, with the arguments after its name; true when it
// ended well and wrote out.
bool run_batch(std::vector<std::string> args, const std::string& out) {
  args.insert(args.begin(), VESSARO_BATCH);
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

// vessaro-batch --reproducible on a fixture printout.
bool run_batch(const Fixture_Template& t, const std::string& pdf, const std::string& out, const Temp_Dir& dir) {
  std::vector<std::string> args = {"--reproducible", "--template", std::to_string(t.index), "--data",
                                   dir.file("batch-data")};
  if (t.recognize_columns) args.push_back("--recognize-columns");
  args.push_back(pdf);
  args.push_back(out);
  return run_batch(args, out);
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
    if (form && main_window()->step3_page()) main_window()->step3_page()->save_values = nullptr;
    Program_Window_Test::TearDown();
  }

  // --- the user's hands ---------------------------------------------------------------
  static QPoint centre(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  void click(const char* item) {
    form->item(item)->Click();
    Application->ProcessMessages();
  }
  // "Otwórz" with the file dialog answering the printout.
  void open_file(const fs::path& pdf) {
    answers = {pdf.string()};
    click("ButtonOpen");
  }
  void open(const std::string& name) { open_file(tests_folder("e2e") / "fixtures" / (name + ".pdf")); }
  // A left click on the template's button in the step-1 list, scrolled into view.
  void choose_template(int index) {
    main_window()->step1_page()->scroll_to_template(index);
    KV_Button* button = main_window()->step1_page()->template_button(index);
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
    ASSERT_EQ(pdf_config()->source_file, win::utf8_to_utf16((tests_folder("e2e") / "fixtures" / (name + ".pdf")).string()));
    choose_template(t.index);
    click("ButtonNext1");
    ASSERT_EQ(form->document().step, Wizard_Step::table);
    if (t.recognize_columns) click("ButtonRecognizeCol");
  }
  // --- step 1: column markers -------------------------------------------------------------
  static TFormViewPdf& viewer() { return *main_window()->step1_page()->page_view(); }
  // "Ustaw kolumny" (with "Pomiń kolumny z pliku" where the printout's own vertical rules
  // are to be hidden), the page zoomed in and scrolled to the last page in a window too
  // narrow for it, then a left click on the column ruler at each x (page units), the page moved
  // sideways first where x lies outside the ruler. Each marker stands on every page
  // within a point of its place.
  void place_markers(const std::vector<double>& xs, bool hide_printed_rules) {
    form->SetBounds(0, 0, 760, 900);
    Application->ProcessMessages();
    click("ButtonSetupCols");
    TFormViewPdf& v = viewer();
    ASSERT_TRUE(v.PanelCols->Visible());
    if (hide_printed_rules) click("ButtonSkipCols");
    ASSERT_EQ(form->loader().get_skip_cols(), hide_printed_rules);
    click("ButtonZoomIn");
    click("ButtonZoomIn");
    ASSERT_TRUE(v.ScrollH->Visible()) << "the zoomed page is wider than the window";
    v.ScrollV->SetPosition(v.ScrollV->Max());
    Application->ProcessMessages();
    ASSERT_EQ(v.current_page(), form->loader().page_count()) << "scrolled to the last page";
    const double scale = form->loader().document()->page(1)->scale();
    const double zoom = form->loader().zoom();
    ASSERT_GT(zoom, 1.0);
    int scrolled = 0;
    for (double x : xs) {
      const int strip_x = int(std::lround(x * scale * zoom)) + ViewPdf::margin - 1;
      const auto ruler_x = [&] { return strip_x - v.scroll_x() + v.PanelRows->Width(); };
      if (ruler_x() < 16 || ruler_x() > v.BoxCols->Width() - 16) {
        v.ScrollH->SetPosition(strip_x - v.BoxCols->Width() / 2);
        Application->ProcessMessages();
        ++scrolled;
      }
      ASSERT_GE(ruler_x(), 0);
      ASSERT_LT(ruler_x(), v.BoxCols->Width());
      QTest::mouseClick(v.BoxCols->widget(), Qt::LeftButton, {}, QPoint(ruler_x(), v.BoxCols->Height() / 2));
      Application->ProcessMessages();
    }
    EXPECT_GT(scrolled, 0) << "some marker needed the page moved sideways";
    ASSERT_EQ(v.col_positions().size(), xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
      const ViewPdf::ColPosition& c = v.col_positions()[i];
      EXPECT_NEAR(c.page_x / scale, xs[i], 1.0) << "marker " << i;
      EXPECT_EQ(c.first_page, 1);
      EXPECT_EQ(c.last_page, form->loader().page_count());
    }
    fit();
  }
  // Where the markers stand, in page units, as the conversion takes them.
  std::vector<double> placed_markers() {
    const double scale = form->loader().document()->page(1)->scale();
    std::vector<double> xs;
    for (const ViewPdf::ColPosition& c : viewer().col_positions()) xs.push_back(c.page_x / scale);
    return xs;
  }

  // The rows the step-2 page holds, as vessaro-batch --stop rows writes its rows (UTF-8):
  // the grid shows the view's rows, each once and in order, and the view as text.
  std::string page_rows() {
    View_Table* view = form->view_table();
    if (!view || main_window()->step2_page()->shown_table() != view) return "(no table shown)";
    View_Row* r = view->first_root();
    for (int g = grid2().FixedRows(); g < grid2().RowCount(); ++g, r = r ? r->next_row() : nullptr)
      EXPECT_EQ(grid2().get_node(g), r) << "grid row " << g;
    EXPECT_EQ(r, nullptr) << "the grid shows every row";
    return win::cp1250_to_utf8(view_table_tsv(*view));
  }
  // The kind code in the "Typ" column of every row, as the grid shows it.
  std::vector<std::string> shown_kinds() {
    std::vector<std::string> kinds;
    const int c = column_of(COL_TYP);
    EXPECT_GE(c, 2) << "a Typ column";
    for (int g = grid2().FixedRows(); g < grid2().RowCount() && c >= 2; ++g)
      kinds.push_back(main_window()->step2_page()->cell_look(c, g).text);
    return kinds;
  }

  // Ctrl+S on the step-3 grid, the dialog answering typed (a name without extension).
  void save_with_ctrl_s(const std::string& typed) {
    answers = {typed};
    QTest::keyClick(step3_grid_viewport(), Qt::Key_S, Qt::ControlModifier);
    Application->ProcessMessages();
  }

  // --- the step-2 grid -------------------------------------------------------------------
  static KV_tree_grid& grid2() { return *main_window()->step2_page()->Grid; }
  static QWidget* viewport(KV_tree_grid& g) { return static_cast<QAbstractScrollArea*>(g.widget())->viewport(); }
  static QWidget* step3_grid_viewport() { return viewport(*main_window()->step3_page()->Grid); }
  static int column_of(int type) {
    for (int c = 0; c < grid2().ColCount(); ++c)
      if (main_window()->step2_page()->column_type(c) == type) return c;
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
    ASSERT_TRUE(main_window()->step2_page()->editing().EditText->Visible()) << "the editor opened";
    type(utf8);
    key(Qt::Key_Return);
    ASSERT_FALSE(main_window()->step2_page()->editing().EditText->Visible());
  }

  // --- step 3 ------------------------------------------------------------------------------
  // The text the step-3 grid shows in a column for the first node named so.
  std::string shown(const char* name_utf8, int column) {
    for (Smp_Node* n = main_window()->step3_page()->estimate(); n; n = n->next_in_tree()) {
      auto* b = static_cast<Base_Node*>(n);
      if (std::string(b->nazwa.c_str()) != cp(name_utf8)) continue;
      TRect rect{};
      long state = 0, type = 0, format = 0, flags = df_all;
      std::string text;
      main_window()->step3_page()->GridSetData(main_window()->step3_page()->Grid, column, 1, rect, state, type, text,
                                               format, flags, false, b);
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
  const int excavation = row_of("Wykopy jamiste"_cp);
  const int walls = row_of("Ściany z bloczków"_cp);
  ASSERT_GE(excavation, 0);
  ASSERT_GE(walls, 0);
  const std::string description = cell(COL_OPIS, excavation);
  EXPECT_EQ(description, "Wykopy jamiste koparką"_cp);
  ASSERT_EQ(cell(COL_ILOSC, walls), "88,40");

  // A slip of the hand, taken back with Ctrl+Z.
  UndoRedoPdf& history = form->undo_history();
  edit_cell(COL_OPIS, excavation, "Wykopy ręczne");
  EXPECT_EQ(cell(COL_OPIS, excavation), "Wykopy ręczne"_cp);
  EXPECT_EQ(history.count(), 1);
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(cell(COL_OPIS, excavation), description) << "Ctrl+Z took the edit back";
  EXPECT_EQ(history.current(), -1);
  // The measured wall area, corrected.
  edit_cell(COL_ILOSC, walls, "92,6");
  EXPECT_EQ(cell(COL_ILOSC, walls), "92,6");

  click("ButtonNext2");
  ASSERT_EQ(form->document().step, Wizard_Step::estimate);
  ASSERT_TRUE(main_window()->step3_page()->Visible());
  EXPECT_EQ(shown("Ściany z bloczków gr. 24 cm", S3_ILOSC), "92,600");
  EXPECT_EQ(shown("Wykopy jamiste koparką", S3_OPIS), "Wykopy jamiste koparką"_cp);

  main_window()->step3_page()->save_values = road_save_values(*main_window()->step3_page());
  save_with_ctrl_s(dir.file("garaz"));
  EXPECT_EQ(dialog_kinds(), (std::vector<File_Dialog_Kind>{File_Dialog_Kind::open, File_Dialog_Kind::save}));
  ASSERT_TRUE(fs::is_regular_file(dir.file("garaz.xml")));
  EXPECT_FALSE(fs::exists(dir.file("garaz")));
  EXPECT_TRUE(opened.empty()) << "the box was left unticked";
  EXPECT_TRUE(ui.boxes.empty());

  const std::string xml = read_file(dir.file("garaz.xml"));
  for (const std::string& p : wte_check::check(xml)) ADD_FAILURE() << p;
  const fs::path golden = tests_folder("e2e") / "golden" / "windows" / "chapters-edited.xml";
  if (std::getenv("VESSARO_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << xml;
    return;
  }
  EXPECT_EQ(xml, read_file(golden)) << "differs from " << golden;
}

namespace {
// The sample `make run` starts the program on, read from the Makefile's run line; the
// windowless road of a machine without a display converts the same one.
std::string make_run_sample() {
  const std::string makefile = read_file(test_support::source_dir() / "Makefile");
  const std::string program = "/app/vessaro ";
  const size_t at = makefile.find(program);
  if (at == std::string::npos) return "(no run line)";
  const size_t from = at + program.size();
  const std::string sample = makefile.substr(from, makefile.find_first_of("; \n", from) - from);
  const std::string windowless = read_file(test_support::source_dir() / "tools" / "run-sample");
  EXPECT_NE(windowless.find(" " + sample + " "), std::string::npos) << "tools/run-sample converts " << sample;
  return sample;
}
}  // namespace

// A newcomer's first run: a fresh settings folder, the program started on the sample as
// `make run` starts it, nothing chosen, "Następny krok" twice and Ctrl+S: the estimate is
// the one vessaro-batch writes under the template the list ticks.
TEST_F(Windows_Road, TheSampleOfMakeRunConvertsUnderTheTemplateAFreshProgramTicks) {
  Temp_Dir dir;
  const std::string sample = make_run_sample();
  const fs::path pdf = test_support::source_dir() / sample;
  ASSERT_TRUE(fs::is_regular_file(pdf)) << sample;
  stop();
  fs::remove_all(fs::path(win::posix_path(program_data_folder())));
  TMainForm::program_arguments = {win::utf8_to_utf16(pdf.string())};
  start();
  TMainForm::program_arguments.clear();
  fit();
  for (int i = 0; i < 20 && pdf_config()->source_file.empty(); ++i) Application->ProcessMessages();
  ASSERT_EQ(pdf_config()->source_file, win::utf8_to_utf16(pdf.string())) << "opened once the window showed";
  const int ticked = pdf_config()->current_template;
  ASSERT_TRUE(main_window()->step1_page()->template_button(ticked)->Checked());

  click("ButtonNext1");
  ASSERT_EQ(form->document().step, Wizard_Step::table);
  EXPECT_TRUE(ui.boxes.empty()) << "rows came out: nothing to explain";
  ASSERT_NE(form->view_table()->first_root(), nullptr);
  click("ButtonNext2");
  ASSERT_EQ(form->document().step, Wizard_Step::estimate);
  ASSERT_TRUE(form->item("ButtonSaveXml")->Enabled());
  main_window()->step3_page()->save_values = road_save_values(*main_window()->step3_page());
  save_with_ctrl_s(dir.file("pierwszy"));
  const std::string saved = read_file(dir.file("pierwszy.xml"));
  ASSERT_FALSE(saved.empty());
  for (const std::string& p : wte_check::check(saved)) ADD_FAILURE() << p;
  ASSERT_TRUE(run_batch({"--reproducible", "--template", std::to_string(ticked), "--data", dir.file("batch-data"),
                         pdf.string(), dir.file("batch.xml")},
                        dir.file("batch.xml")));
  EXPECT_EQ(saved, read_file(dir.file("batch.xml")));
  EXPECT_NE(saved.find("Wykopy jamiste"_cp), std::string::npos) << "the positions reached the file";
}

namespace {

// Every fixture a test of its own: each takes the program from its start.
class Windows_Road_Unedited : public Windows_Road, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// Every fixture, taken through the windows without an edit, is saved as vessaro-batch
// writes it.
TEST_P(Windows_Road_Unedited, PrintoutIsSavedAsVessaroBatchWritesIt) {
  Temp_Dir dir;
  const std::string name = GetParam();
  to_step2(name);
  click("ButtonNext2");
  ASSERT_EQ(form->document().step, Wizard_Step::estimate);
  main_window()->step3_page()->save_values = road_save_values(*main_window()->step3_page());
  save_with_ctrl_s(dir.file(name + "-okno"));
  const std::string batch = dir.file(name + "-batch.xml");
  const fs::path pdf = tests_folder("e2e") / "fixtures" / (name + ".pdf");
  ASSERT_TRUE(run_batch(fixture_template(name), pdf.string(), batch, dir));
  EXPECT_EQ(read_file(dir.file(name + "-okno.xml")), read_file(batch));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Windows_Road_Unedited,
                         ::testing::Values("flat-sample", "groups-bill", "resources", "resources-quantities",
                                           "comments-bill", "chapters", "winbud-estimate-full-words-apart",
                                           "winbud-estimate-full-crop-box", "typography", "total-after-resources"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return test_name(info.param); });

// Back on step 2 from step 3, a cell edited and the tab "Krok 3" clicked: the estimate is
// built again, and the view and the saved file show the edit.
TEST_F(Windows_Road, AnEditAfterAStepBackReachesTheViewAndTheFileByTheTab) {
  Temp_Dir dir;
  to_step2("chapters");
  click("ButtonNext2");
  ASSERT_EQ(form->document().step, Wizard_Step::estimate);
  ASSERT_EQ(shown("Ściany z bloczków gr. 24 cm", S3_JM), "m2");
  click("ButtonPrev3");
  ASSERT_TRUE(main_window()->step2_page()->Visible());
  ASSERT_TRUE(form->tab(2)->Visible()) << "the tab of step 3 stays";

  const int walls = row_of("Ściany z bloczków"_cp);
  ASSERT_GE(walls, 0);
  edit_cell(COL_JM, walls, "m3");
  const TRect tab = form->Ribbon->tab_rect(form->tab(2));
  ASSERT_GT(tab.Width(), 0);
  QTest::mouseClick(form->Ribbon->widget(), Qt::LeftButton, {}, centre(tab));
  Application->ProcessMessages();
  ASSERT_TRUE(form->tab(2)->Active());
  ASSERT_TRUE(main_window()->step3_page()->Visible());
  EXPECT_EQ(shown("Ściany z bloczków gr. 24 cm", S3_JM), "m3");

  save_with_ctrl_s(dir.file("po-zmianie"));
  const std::string xml = read_file(dir.file("po-zmianie.xml"));
  EXPECT_NE(xml.find("Jedn=\"m3\" Ilosc=\"88.400\""), std::string::npos) << "the edited unit";
  EXPECT_EQ(xml.find("Jedn=\"m2\""), std::string::npos);
}

// Step 3 of the chapters printout unfolded: every node has its row, the rows fill the
// grid down to its foot, and the screen is what a fresh rendering paints (VESSARO_PNG_DIR:
// the page written there to look at).
TEST_F(Windows_Road, Picture) {
  to_step2("chapters");
  click("ButtonNext2");
  KV_tree_grid& grid = *main_window()->step3_page()->Grid;
  click("ButtonExpandAll");
  form->SetBounds(0, 0, 1100, 640);
  Application->ProcessMessages();
  int nodes = 0;
  for (Smp_Node* n = main_window()->step3_page()->estimate(); n; n = n->next_in_tree()) ++nodes;
  EXPECT_GE(grid.RowCount() - grid.FixedRows(), nodes - 1) << "every node below the estimate has its row";
  const QImage picture = form->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) picture.save(QString(dir) + "/step3-chapters.png");
  // Print in the lowest quarter of the grid: the unfolded rows reach down there.
  QWidget* view = viewport(grid);
  const QRect area(view->mapTo(form->widget(), QPoint(0, view->height() * 3 / 4)), QSize(view->width(), view->height() / 4));
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
  EXPECT_GT(dark, 200);
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "step3-chapters"));
}

namespace {

fs::path printouts_dir() { return source_dir() / "tests" / "recognition" / "fixtures" / "printouts"; }

// A printout taken through the windows without an edit: the template chosen on step 1,
// column markers placed there (x in page units) where the case has them, "Rozpoznaj typ
// kolumny" pressed on step 2 where asked.
struct Printout_Case {
  const char* name;
  fs::path pdf;
  int template_index = 0;
  bool recognize_columns = false;
  std::vector<double> markers = {};
  bool hide_printed_rules = false;  // "Pomiń kolumny z pliku" with the markers
  bool error_banner = false;        // "Niektóre wiersze mogą zawierać błędne dane."
  int differing_rows = 0;           // rows whose quantity holds differing values, marked red
  const char* kinds = nullptr;      // the printout's NAME.kinds: the kind of every row
  const char* golden = nullptr;     // the estimate of the printout's printed rules
};

// A failing case is told by its name.
void PrintTo(const Printout_Case& c, std::ostream* out) { *out << c.name; }

// The kinds a .kinds file gives the rows, after its template line.
std::vector<std::string> kinds_of(const fs::path& file) {
  std::istringstream in(read_file(file));
  std::vector<std::string> kinds;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) kinds.push_back(line == "-" ? "" : line);
  return kinds;
}

}  // namespace

namespace {

// The cases, with their files' places found when the tests are listed.
std::vector<Printout_Case> printout_cases() {
  const fs::path fixtures = tests_folder("e2e") / "fixtures";
  const std::vector<double> every_boundary{40, 70, 160, 330, 370, 430, 490, 555};
  const std::vector<double> inner_boundaries{70, 160, 330, 370, 430, 490};
  const std::vector<double> right_edge_missing{40, 70, 160, 330, 370, 430, 490};
  // The Norma printouts' "Materiały pomocnicze" in % are a resource of no known kind: the
  // banner asks to check them.
  return {
      {.name = "Norma: overheads, totals, obmiar with thousands", .pdf = printouts_dir() / "norma-estimate-full.pdf",
       .template_index = 9, .recognize_columns = true, .error_banner = true, .kinds = "norma-estimate-full"},
      {.name = "MORVENA: overheads and totals, quantities with thousands",
       .pdf = printouts_dir() / "morvena-estimate-full.pdf", .template_index = 3, .kinds = "morvena-estimate-full"},
      {.name = "Winbud: resource headings, overheads, a position over the page break",
       .pdf = printouts_dir() / "winbud-estimate-full.pdf", .template_index = 16, .kinds = "winbud-estimate-full"},
      {.name = "MORVENA11: result lines repeating the quantity", .pdf = printouts_dir() / "morvena11-estimate-full.pdf",
       .template_index = 4, .kinds = "morvena11-estimate-full"},
      {.name = "MORVENA UPZP: overheads and totals, resource totals in the quantity column",
       .pdf = printouts_dir() / "morvena-upzp-estimate-full.pdf", .template_index = 5,
       .kinds = "morvena-upzp-estimate-full"},
      {.name = "Norma 2: resource totals with thousands in place of norms",
       .pdf = printouts_dir() / "norma2-estimate-full.pdf", .template_index = 10, .recognize_columns = true,
       .error_banner = true, .kinds = "norma2-estimate-full"},
      {.name = "Norma 3: the quantity in its column and as obmiar", .pdf = printouts_dir() / "norma3-estimate-full.pdf",
       .template_index = 11, .kinds = "norma3-estimate-full"},
      // Bills whose positions close their measurement lines with their own "Razem:",
      // which carries the position's unit and total quantity.
      {.name = "Forte bill: the unit and quantity only on the position's Razem line",
       .pdf = printouts_dir() / "forte-bill.pdf", .template_index = 18, .kinds = "forte-bill"},
      {.name = "Winbud measurement book: the header kept, the total with its unit on the Razem line",
       .pdf = printouts_dir() / "winbud-book.pdf", .template_index = 15, .kinds = "winbud-book"},
      {.name = "a result line contradicting the quantity", .pdf = fixtures / "differing-quantities.pdf",
       .template_index = 4, .error_banner = true, .differing_rows = 1},
      {.name = "printed rules hidden, markers at every boundary", .pdf = fixtures / "flat-sample.pdf",
       .template_index = 12, .markers = every_boundary, .hide_printed_rules = true, .golden = "flat-sample.xml"},
      {.name = "horizontal rules and a footer, markers at every boundary",
       .pdf = fixtures / "footer-no-vertical-rules.pdf", .template_index = 12, .markers = every_boundary,
       .golden = "flat-sample.xml"},
      {.name = "horizontal rules and a footer, markers between the columns only",
       .pdf = fixtures / "footer-no-vertical-rules.pdf", .template_index = 12, .markers = inner_boundaries,
       .golden = "flat-sample.xml"},
      {.name = "horizontal rules and a footer, no marker at the right edge",
       .pdf = fixtures / "footer-no-vertical-rules.pdf", .template_index = 12, .markers = right_edge_missing,
       .golden = "flat-sample.xml"},
  };
}

// Every printout a test of its own: each takes the program from its start.
class Windows_Road_Printout : public Windows_Road, public ::testing::WithParamInterface<Printout_Case> {};

}  // namespace

// Printouts as estimating programs print them (overhead, profit and total lines, thousands
// in measured quantities, calculations that repeat or contradict their position's quantity,
// a table ruled horizontally only with a footer under it, converted with column markers)
// give on the step-2 page the rows vessaro-batch gives, and are saved as the estimate it
// writes. With markers, vessaro-batch reads the text-layout file the windows wrote, the
// user's column lines in it, and the road placing the same markers writes the same file.
TEST_P(Windows_Road_Printout, GivesOnStep2TheRowsAndOnSaveTheEstimateOfVessaroBatch) {
  const Printout_Case& c = GetParam();
  Temp_Dir dir;
  open_file(c.pdf);
  ASSERT_EQ(pdf_config()->source_file, win::utf8_to_utf16(c.pdf.string()));
  choose_template(c.template_index);
  if (!c.markers.empty()) place_markers(c.markers, c.hide_printed_rules);
  click("ButtonNext1");
  ASSERT_EQ(form->document().step, Wizard_Step::table);
  if (c.recognize_columns) click("ButtonRecognizeCol");
  // Seen before the banner's timer may take it away.
  EXPECT_EQ(main_window()->step2_page()->PanelError->Visible(), c.error_banner);

  // What vessaro-batch reads: the printout, or with markers the layout file the
  // conversion left in the data folder.
  std::string input = c.pdf.string();
  if (!c.markers.empty()) {
    input = dir.file("with-markers.xml");
    fs::copy_file(fs::path(win::posix_path(pdf_config()->data_folder())) / "Vessaro.xml", input);
  }
  std::vector<std::string> options = {"--template", std::to_string(c.template_index), "--data",
                                      dir.file("batch-data")};
  if (c.recognize_columns) options.push_back("--recognize-columns");
  const auto batch = [&](std::vector<std::string> more, const std::string& out) {
    std::vector<std::string> args = options;
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(input);
    args.push_back(out);
    return run_batch(args, out);
  };

  ASSERT_TRUE(batch({"--stop", "rows"}, dir.file("rows.tsv")));
  EXPECT_EQ(page_rows(), read_file(dir.file("rows.tsv")));
  if (c.kinds) {
    EXPECT_EQ(shown_kinds(), kinds_of(printouts_dir() / (std::string(c.kinds) + ".kinds")));
  }
  int marked = 0;
  for (int g = grid2().FixedRows(); g < grid2().RowCount(); ++g)
    if (auto* r = static_cast<View_Row*>(grid2().get_node(g)); r && r->flags.rozne_wartosci) {
      ++marked;
      EXPECT_EQ(main_window()->step2_page()->row_color(g), TColor(0x0000FF)) << "the marked row is shown red";
    }
  EXPECT_EQ(marked, c.differing_rows);

  click("ButtonNext2");
  ASSERT_EQ(form->document().step, Wizard_Step::estimate);
  main_window()->step3_page()->save_values = road_save_values(*main_window()->step3_page());
  save_with_ctrl_s(dir.file("okno"));
  const std::string saved = read_file(dir.file("okno.xml"));
  ASSERT_TRUE(batch({"--reproducible"}, dir.file("batch.xml")));
  EXPECT_EQ(saved, read_file(dir.file("batch.xml")));
  if (c.golden) {
    EXPECT_EQ(saved, read_file(tests_folder("e2e") / "golden" / c.golden));
  }
  if (!c.markers.empty()) {
    Road_Options o;
    o.template_index = c.template_index;
    o.data_folder = dir.file("road-data");
    o.column_markers = placed_markers();
    o.file_values = Wte_File_Values::reproducible();
    const Road_Result r = convert_pdf_to_wte(c.pdf.string(), dir.file("road.xml"), o);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(saved, read_file(dir.file("road.xml")));
  }
}

INSTANTIATE_TEST_SUITE_P(Printouts, Windows_Road_Printout, ::testing::ValuesIn(printout_cases()),
                         [](const ::testing::TestParamInfo<Printout_Case>& info) {
                           return test_name(info.param.name);
                         });
