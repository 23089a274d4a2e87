// Step 3 as the user meets it: the estimate of the step-2 table in a read-only tree grid
// with the columns that had data, the expansion buttons of the ribbon, and the save with
// its dialog, its failures and the open-afterwards box.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QScreen>
#include <QFileDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/step2_table.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_tree_grid.h"
#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "support/desktop_seams.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/road_save_values.h"
#include "support/screen_match.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "convert/conversion_road.h"
#include "pdf/pdf_to_xml.h"

using namespace vcl;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

namespace {

using win::cp;

const Cells chapter = {{COL_TYP, "R"}, {COL_NR, "1"}, {COL_OPIS, "Roboty ziemne"}};
const Cells element = {{COL_TYP, "E"}, {COL_NR, "1.1"}, {COL_OPIS, "Ziemia"}};
const Cells detailed = {{COL_TYP, "P"},      {COL_NR, "1"},        {COL_PODSTAWA, "KNR 2-01 0101-01"},
                        {COL_OPIS, "Wykopy"}, {COL_JM, "m3"},        {COL_ILOSC, "10"},
                        {COL_WSK_R, "1,2"},  {COL_WSK_S, "0,95"}};
const Cells sand = {{COL_TYP, "NM"}, {COL_OPIS, "Piasek"}, {COL_JM, "t"}, {COL_NORMA, "0,5"}};
const Cells simplified = {{COL_TYP, "U"}, {COL_NR, "2"}, {COL_OPIS, "Zasypanie"}, {COL_JM, "m3"}, {COL_ILOSC, "4"}};
const Cells labour = {{COL_TYP, "NR"}, {COL_OPIS, "robocizna"}, {COL_CENA, "100"}};
const Cells materials = {{COL_TYP, "NM"}, {COL_OPIS, "materialy"}, {COL_CENA, "50"}};
const Cells equipment = {{COL_TYP, "NS"}, {COL_OPIS, "sprzet"}, {COL_CENA, "20"}};
const Cells chapter2 = {{COL_TYP, "R"}, {COL_NR, "2"}, {COL_OPIS, "Roboty murowe"}};
const Cells element2 = {{COL_TYP, "E"}, {COL_NR, "2.1"}, {COL_OPIS, "Ściany"_cp}};  // "Ściany"
const Cells wall = {{COL_TYP, "P"}, {COL_NR, "3"}, {COL_PODSTAWA, "KNR 2-02 0101-01"}, {COL_OPIS, "Mur"},
                    {COL_JM, "m2"}, {COL_ILOSC, "12,5"}};

const std::vector<Cells> estimate_rows = {chapter, element, detailed, sand, simplified, labour, materials, equipment,
                                          chapter2, element2, wall};

// The program as it starts, with the file dialog, its box and the desktop answered by
// the test (the box left as shown once its answers ran out).
class Step3 : public Program_Window_Test<>, protected Desktop_Seams {
protected:
  void SetUp() override {
    kv_set_decimal_separator(',');
    Program_Window_Test::SetUp();
  }
  // The page shown in the window, as "Następny krok" of step 2 leaves it.
  void show_step3(const Step2_Rows& rows) {
    form->step3_page()->fill(rows);
    form->step3_page()->built_revision = form->document().step2_revision;  // built from the table step 2 holds
    form->document().step = Wizard_Step::estimate;
    form->tab(2)->SetVisible(true);
    form->tab(2)->SetActive(true);
    Application->ProcessMessages();
  }
  KV_tree_grid& grid() { return *form->step3_page()->Grid; }
  std::vector<Base_Node*> shown_nodes() {
    std::vector<Base_Node*> nodes;
    for (int r = grid().FixedRows(); r < grid().RowCount(); ++r)
      if (auto* n = static_cast<Base_Node*>(grid().get_node(r))) nodes.push_back(n);
    return nodes;
  }
  Base_Node* find(const char* name) {
    for (Smp_Node* n = form->step3_page()->estimate(); n; n = n->next_in_tree())
      if (std::string(static_cast<Base_Node*>(n)->nazwa.c_str()) == name) return static_cast<Base_Node*>(n);
    return nullptr;
  }
};

}  // namespace

// The nine data columns follow what step 2 carried, over the grid's layout; the others
// keep the grid's own state.
TEST_F(Step3, ColumnsShowWhatStep2Carried) {
  struct Row {
    const char* name;
    std::vector<int> missing;
    std::vector<int> hidden;  // the step-3 columns hidden
  };
  const Row rows[] = {
      {"everything carried", {}, {S3_TYP, S3_NORMA}},
      {"no Nr column", {COL_NR}, {S3_NR, S3_TYP, S3_NORMA}},
      {"only Wskaznik M of the indicators", {COL_WSK_R, COL_WSK_S}, {S3_TYP, S3_NORMA}},
      {"no indicators", {COL_WSK_R, COL_WSK_M, COL_WSK_S}, {S3_TYP, S3_NORMA, S3_RMS}},
      {"no codes, basis, unit, quantity, multiplier",
       {COL_KOD_CPV, COL_KOD_INDYW, COL_STWIOR, COL_PODSTAWA, COL_JM, COL_ILOSC, COL_MNOZ},
       {S3_CPV, S3_KOD_IND, S3_STWIOR, S3_TYP, S3_PODSTAWA, S3_JM, S3_NORMA, S3_ILOSC, S3_KROTNOSC}},
      {"norm carried: the column still keeps its own state", {}, {S3_TYP, S3_NORMA}},
  };
  Step2_Table table(estimate_rows);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A layout the user left with every column shown, before the estimate is built.
    for (int c = 0; c < S3_COLUMN_COUNT; ++c) grid().setColHidden(c, false);
    form->step3_page()->fill(table.rows(r.missing));
    std::vector<int> hidden;
    for (int c = 0; c < S3_COLUMN_COUNT; ++c)
      if (grid().getColHidden(c)) hidden.push_back(c);
    EXPECT_EQ(hidden, r.hidden);
  }
}

// What each kind of row shows, cell by cell, and that nothing can be edited.
TEST_F(Step3, CellsOfEachKindOfNode) {
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  Base_Node* simplified_node = find("Zasypanie");
  ASSERT_NE(simplified_node, nullptr);
  // A detailed position's resources are sub-type 11 below its group headings; a
  // simplified position's are the headings (sub-type 12) themselves.
  auto resource_of = [&](Base_Node* position, int kind, int sub_type) -> Base_Node* {
    for (Smp_Node* n = position->next_in_tree(); n && n->depth() > position->depth(); n = n->next_in_tree()) {
      auto* b = static_cast<Base_Node*>(n);
      if (b->typ == NT_NAKLAD && b->podtyp == sub_type && static_cast<Naklad_Node*>(b)->rodzaj == kind) return b;
    }
    return nullptr;
  };
  Base_Node* detailed_node = find("Wykopy");
  ASSERT_NE(detailed_node, nullptr);
  struct Row {
    const char* name;
    Base_Node* node;
    int col;
    bool one_line;
    std::string text;
    bool text_drawn;
  };
  const std::vector<Row> rows = {
      {"chapter Typ", find("Roboty ziemne"), S3_TYP, false, "R", true},
      {"element Typ", find("Ziemia"), S3_TYP, false, "E", true},
      {"detailed position Typ", detailed_node, S3_TYP, false, "P", true},
      {"a detailed position's material by its name", resource_of(detailed_node, NK_MATERIAL, ST_NAKLAD), S3_OPIS, false,
       "Piasek", true},
      // The catalogue basis in its long form, as the core gives it.
      {"detailed position basis", detailed_node, S3_PODSTAWA, false, "KNR\u00A0201/101/1"_cp, true},
      {"estimate has no code", form->step3_page()->estimate(), S3_TYP, false, "", false},
      {"simplified position Typ", simplified_node, S3_TYP, false, "U", true},
      {"a material's code is not drawn", resource_of(detailed_node, NK_MATERIAL, ST_NAKLAD), S3_TYP, false, "NM",
       false},
      {"simplified labour caption", resource_of(simplified_node, NK_ROBOCIZNA, ST_NAKLAD_GRUPA), S3_OPIS, false,
       " Robocizna ", true},
      {"simplified materials caption", resource_of(simplified_node, NK_MATERIAL, ST_NAKLAD_GRUPA), S3_OPIS, false,
       " Materiały "_cp, true},
      {"simplified equipment reads the fourth caption", resource_of(simplified_node, NK_SPRZET, ST_NAKLAD_GRUPA),
       S3_OPIS, false, " Razem z narzutami (bez VAT) ", true},
      {"resources have no number", resource_of(detailed_node, NK_MATERIAL, ST_NAKLAD), S3_NR, false, "", true},
      {"position number", simplified_node, S3_NR, false, "2", true},
      {"indicators 1 show nothing", simplified_node, S3_RMS, false, "", true},
      {"lp shows no text", simplified_node, S3_LP, false, "", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.node, nullptr);
    grid().OneLineList = r.one_line;
    TRect rect{};
    long state = cs_editable, type = 0, format = DT_SINGLELINE, flags = df_all;
    std::string text;
    form->step3_page()->GridSetData(&grid(), r.col, 1, rect, state, type, text, format, flags, false, r.node);
    EXPECT_EQ(text, r.text);
    EXPECT_EQ((flags & df_text) != 0, r.text_drawn);
    EXPECT_EQ(state & cs_editable, 0) << "read-only";
    EXPECT_NE(state & cs_disabled, 0);
    EXPECT_NE(format & DT_WORDBREAK, 0);
    EXPECT_EQ(format & DT_SINGLELINE, 0);
  }
}

// A chapter marked "Z." shows that in its basis; an ordinary one its own basis text.
TEST_F(Step3, AZChapterReadsRozdzialZ) {
  struct Z_Chapter : Rozdz_Node {
    bool is_z_chapter() const override { return true; }
  };
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  Z_Chapter marked;
  Rozdz_Node plain;
  for (auto [node, expected] : {std::pair<Base_Node*, std::string>{&marked, "Rozdział Z."_cp},
                                {&plain, "Rozdział"_cp}}) {
    TRect rect{};
    long state = 0, type = 0, format = 0, flags = df_all;
    std::string text;
    form->step3_page()->GridSetData(&grid(), S3_PODSTAWA, 1, rect, state, type, text, format, flags, false, node);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(type, long(gct_chapter_name));
  }
}

// The header row is centred and may wrap; the current row is marked.
TEST_F(Step3, HeaderAndCurrentRowWords) {
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  TRect rect{};
  long state = 0, type = 0, format = DT_SINGLELINE, flags = df_all;
  std::string text = "Nr";
  form->step3_page()->GridSetData(&grid(), S3_NR, 0, rect, state, type, text, format, flags, false, nullptr);
  EXPECT_EQ(format, long(DT_VCENTER));
  EXPECT_EQ(text, "Nr");
  grid().SetRow(2);
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    state = 0;
    form->step3_page()->GridSetData(&grid(), S3_OPIS, row, rect, state, type, text, format, flags, false,
                                    grid().get_node(row));
    EXPECT_EQ((state & cs_highlighted) != 0, row == 2);
    EXPECT_EQ(state & cs_selected, 0) << "the grid has no row marks";
  }
}

// A right click on the grid opens the ribbon's pop-up of the page.
TEST_F(Step3, TheContextMenuIsTheRibbonsPopup) {
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  ASSERT_EQ(form->Manager->open_popup_window(), nullptr);
  QWidget* target = grid().widget();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(200, 60), target->mapToGlobal(QPoint(200, 60)));
  QApplication::sendEvent(target, &click);
  EXPECT_NE(form->Manager->open_popup_window(), nullptr);
  form->Manager->close_popups();
}

// The indicators of a position, in the locale's decimal separator, parted by a blank in
// the one-line list and by a line feed otherwise.
TEST_F(Step3, IndicatorsInTheLocalesSeparator) {
  struct Row {
    const char* name;
    char separator;
    bool one_line;
    const char* text;
  };
  const Row rows[] = {
      {"decimal comma, lines", ',', false, "R=  1,200\nS=  0,950"},
      {"decimal comma, one line", ',', true, "R=  1,200 S=  0,950"},
      {"decimal point, lines", '.', false, "R=  1.200\nS=  0.950"},
  };
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  Base_Node* position = find("Wykopy");
  ASSERT_NE(position, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kv_set_decimal_separator(r.separator);
    grid().OneLineList = r.one_line;
    TRect rect{};
    long state = 0, type = 0, format = 0, flags = df_all;
    std::string text;
    form->step3_page()->GridSetData(&grid(), S3_RMS, 1, rect, state, type, text, format, flags, false, position);
    EXPECT_EQ(text, r.text);
  }
  kv_set_decimal_separator(',');
}

// The expansion items of the ribbon and the level spin edit.
TEST_F(Step3, ExpansionByTheRibbon) {
  // Chapters holding elements directly: groups down are the chapters, closed.
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  auto names = [&] {
    std::string s;
    for (Base_Node* n : shown_nodes())
      if (n->typ <= NT_POZYCJA) s += (s.empty() ? "" : "|") + std::string(n->display_name() ? n->display_name() : "");
    return s;
  };
  struct Row {
    const char* name;
    const char* item;
    const char* shown;
  };
  const std::string root = form->step3_page()->estimate()->display_name();
  const Row rows[] = {
      {"Zwiń wszystkie", "ButtonExpand", ""},
      {"Rozwiń do rozdziałów", "ButtonExpandChapter", "|Roboty ziemne|Roboty murowe"},
      {"Rozwiń do grup", "ButtonExpandGroup", "|Roboty ziemne|Roboty murowe"},
      {"Rozwiń do elementów", "ButtonExpandElement", "|Roboty ziemne|Ziemia|Roboty murowe|Ściany"_cp},
      {"Rozwiń do pozycji", "ButtonExpandPosition",
       "|Roboty ziemne|Ziemia|Wykopy|Zasypanie|Roboty murowe|Ściany|Mur"_cp},
      {"Zwiń wszystkie of the menu", "ButtonCollapseAll", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    form->item(r.item)->Click();
    EXPECT_EQ(names(), root + r.shown);
  }
  // "Rozwiń wszystkie" (Tag 7) opens every level, resources included.
  form->item("ButtonExpandAll")->Click();
  bool resource_shown = false;
  for (Base_Node* n : shown_nodes()) resource_shown |= n->typ == NT_NAKLAD && n->podtyp == ST_NAKLAD;
  EXPECT_TRUE(resource_shown);

  // The spin edit: a level past the deepest one comes back to it; below 1 it is 1.
  auto* spin = form->item_as<TdxBarSpinEdit>("SpinExpand");
  const int deepest = form->step3_page()->expand_to_depth(100);
  struct Spin_Row {
    const char* name;
    int value;
    int after;
  };
  const Spin_Row spins[] = {{"past the deepest", 50, deepest + 1}, {"zero", 0, 1}, {"inside", 2, 2}};
  for (const Spin_Row& s : spins) {
    SCOPED_TRACE(s.name);
    spin->SetValue(s.value);
    form->SpinExpandChange(spin);
    EXPECT_EQ(spin->Value(), s.after);
  }
}

// The name offered, the folder, the filter, and what the typed name becomes.
TEST_F(Step3, SaveOffersTheSourceNameAndForcesXml) {
  PdfConfig* config = pdf_config();
  Temp_Dir dir;
  config->source_file = win::utf8_to_utf16(dir.file("Kosztorys szkoły.pdf"));
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  struct Row {
    const char* name;
    std::string typed;
    std::string written;
  };
  const Row rows[] = {
      {"no extension", dir.file("wynik"), dir.file("wynik.xml")},
      {"another extension", dir.file("wynik2.csv"), dir.file("wynik2.xml")},
      {"capital extension", dir.file("wynik3.XML"), dir.file("wynik3.xml")},
      {"a dot in the folder", dir.file("a.b/wynik4"), dir.file("a.b/wynik4.xml")},
  };
  fs::create_directories(dir.path() / "a.b");
  const std::string xml_folder = win::utf16_to_cp1250(config->xml_folder);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    answers = {r.typed};
    form->item("ButtonSaveXml")->Click();
    ASSERT_EQ(shown.size(), i + 1);
    EXPECT_EQ(shown[i].file_name, "Kosztorys szkoły.xml"_cp);
    EXPECT_EQ(shown[i].filter, "Morvena XML|*.xml");
    EXPECT_EQ(shown[i].filter_index, 1);
    // The xml folder the first time in a run, then the folder of the last save.
    EXPECT_EQ(shown[i].initial_dir, i == 0 ? xml_folder : win::folder_of(rows[i - 1].typed));
    EXPECT_TRUE(fs::is_regular_file(r.written));
    EXPECT_FALSE(fs::exists(r.typed)) << "nothing under the typed name";
  }
  EXPECT_TRUE(ui.boxes.empty());

  // Cancel writes nothing.
  answers = {std::nullopt};
  const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  form->item("ButtonSaveXml")->Click();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);
  EXPECT_TRUE(opened.empty() || opened.size() == std::size(rows));
}

// A name chosen in the dialog with a letter Windows-1250 has not ("ж") is written and
// opened under that name, not under one that lost the letter.
TEST_F(Step3, TheChosenNameKeepsLettersOutsideWindows1250) {
  Temp_Dir dir;
  const fs::path folder = dir.path() / "kosztorysy \xD0\xB6";
  fs::create_directories(folder);
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  const File_Dialog_Hook hook = set_file_dialog_hook(nullptr);  // the dialog on the screen
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString((folder / "wynik").string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  form->step3_page()->save(nullptr);
  set_file_dialog_hook(hook);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(fs::is_regular_file(folder / "wynik.xml"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "nothing beside it";
  // The desktop is handed the written file (its seam sees the name in Windows-1250).
  ASSERT_EQ(opened.size(), 1u) << "the box is ticked at the first start";
  EXPECT_EQ(win::name_of(opened[0]), "wynik.xml");
}

// Ctrl+S and the grid's context menu reach the save only while the page is shown.
TEST_F(Step3, SaveEnabledExactlyWhileThePageIsShown) {
  Step2_Table table(estimate_rows);
  EXPECT_FALSE(form->item("ButtonSaveXml")->Enabled());
  show_step3(table.rows());
  EXPECT_TRUE(form->step3_page()->Visible());
  EXPECT_TRUE(form->item("ButtonSaveXml")->Enabled());
  answers = {std::nullopt};
  EXPECT_TRUE(form->Manager->execute_shortcut(ShortCut('S', ssCtrl)));
  EXPECT_EQ(shown.size(), 1u) << "Ctrl+S opened the save dialog";
  ASSERT_NE(form->step3_page()->PopupMenu, nullptr);
  EXPECT_EQ(grid().PopupMenu() != nullptr, true);
  std::vector<TdxBarItem*> links;
  for (int i = 0; i < form->step3_page()->PopupMenu->ItemLinks.Count(); ++i)
    links.push_back(form->step3_page()->PopupMenu->ItemLinks[i]->Item());
  EXPECT_EQ(links, (std::vector<TdxBarItem*>{form->item("ButtonPrev3"), form->item("ButtonSaveXml")}));
  form->tab(1)->SetVisible(true);
  form->tab(1)->SetActive(true);
  Application->ProcessMessages();
  EXPECT_FALSE(form->item("ButtonSaveXml")->Enabled());
}

// A save that cannot be written says so with the path, keeps the old file byte for
// byte and opens nothing, even with the box ticked.
TEST_F(Step3, AnUnwritableTargetIsReportedAndKeepsTheOldFile) {
  Temp_Dir dir;
  const fs::path folder = dir.path() / "tylko-do-odczytu";
  fs::create_directories(folder);
  const std::string target = (folder / "wynik.xml").string();
  write_file(target, "stary plik");
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  answers = {(folder / "wynik").string()};
  box_answers = {true};
  const std::string problem = test_support::run_unprivileged(dir.path(), [&]() -> std::string {
    form->step3_page()->save(nullptr);
    std::ostringstream out;
    if (ui.boxes.size() != 1) out << "boxes: " << ui.boxes.size() << "; ";
    else if (ui.boxes[0].text != "Nie można utworzyć pliku "_cp + target + " (brak uprawnień do zapisu w folderze "_cp +
                                     folder.string() + "/)")
      out << "message: " << ui.boxes[0].text << "; ";
    if (read_file(target) != "stary plik") out << "the old file changed; ";
    if (!opened.empty()) out << "opened " << opened[0] << "; ";
    return out.str();
  });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(read_file(target), "stary plik");
  fs::permissions(folder, fs::perms::owner_all);
}

// The box starts from the stored choice, the choice is stored back, and it outlives a
// restart; a ticked box opens the written file.
TEST_F(Step3, TheOpenAfterwardsBoxAcrossSavesAndARestart) {
  Temp_Dir dir;
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  ASSERT_TRUE(pdf_config()->auto_open_file);
  answers = {dir.file("a")};
  box_answers = {false};
  form->step3_page()->save(nullptr);
  answers = {dir.file("b")};
  form->step3_page()->save(nullptr);
  EXPECT_EQ(box_shown, (std::vector<bool>{true, false}));
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(pdf_config()->auto_open_file);

  stop();
  start();
  show_step3(table.rows());
  answers = {dir.file("c")};
  box_answers = {true};
  form->step3_page()->save(nullptr);
  EXPECT_EQ(box_shown, (std::vector<bool>{true, false, false})) << "the choice survived the restart";
  EXPECT_EQ(opened, std::vector<std::string>{dir.file("c.xml")});
  answers = {dir.file("d")};
  form->step3_page()->save(nullptr);
  EXPECT_EQ(box_shown.back(), true);
  EXPECT_EQ(opened.size(), 2u);
}

// A table without typed rows still gives a valid, empty exchange file.
TEST_F(Step3, AnEstimateWithoutRowsIsSaved) {
  Temp_Dir dir;
  Step2_Table table({{{COL_OPIS, "bez typu"}}});
  show_step3(table.rows());
  answers = {dir.file("pusty")};
  box_answers = {false};
  form->step3_page()->save(nullptr);
  const std::string xml = read_file(dir.file("pusty.xml"));
  EXPECT_NE(xml.find("<?xml"), std::string::npos);
  EXPECT_TRUE(ui.boxes.empty());
}

// The tab "Krok 3" left visible after a step back builds the estimate again when the
// table changed since it was built, and only then.
TEST_F(Step3, ARevisedStep2TableIsBuiltAgainOnEntry) {
  form->go_to_step3();
  form->tab(1)->SetVisible(true);
  form->tab(2)->SetVisible(true);
  form->tab(2)->SetActive(true);
  const int built = form->step3_page()->count("fill");
  form->tab(1)->SetActive(true);
  form->tab(2)->SetActive(true);
  EXPECT_EQ(form->step3_page()->count("fill"), built) << "nothing changed: the estimate stays";
  form->tab(1)->SetActive(true);
  ++form->document().step2_revision;  // an edit of the step-2 table
  form->tab(2)->SetActive(true);
  EXPECT_EQ(form->step3_page()->count("fill"), built + 1);
  EXPECT_EQ(form->step3_page()->built_revision, form->document().step2_revision);

  // An edit pushed into the history counts as a change of the table.
  struct Nothing_Done : UndoItem {
    void Undo(bool) override {}
    void Redo(bool) override {}
  };
  form->tab(1)->SetActive(true);
  form->undo_history().PushUndo(std::make_unique<Nothing_Done>());
  form->tab(2)->SetActive(true);
  EXPECT_EQ(form->step3_page()->count("fill"), built + 2);
}

// With no edits, the page saves what the windowless road writes for the same PDF and
// template.
TEST_F(Step3, UneditedSaveEqualsTheWindowlessRoad) {
  Temp_Dir dir;
  const fs::path fixtures = test_support::source_dir() / "tests/e2e/fixtures";
  for (const char* name : {"resources", "chapters"}) {
    SCOPED_TRACE(name);
    const std::string pdf = (fixtures / (std::string(name) + ".pdf")).string();
    std::istringstream line(read_file(fixtures / (std::string(name) + ".template")));
    int template_index = 0;
    std::string press;
    line >> template_index >> press;

    Road_Options road;
    road.template_index = template_index;
    road.recognize_columns = press == "recognize-columns";
    road.data_folder = (dir.path() / "road").string();
    road.file_values = Wte_File_Values::reproducible();
    const std::string expected_path = dir.file(std::string(name) + "-road.xml");
    ASSERT_TRUE(convert_pdf_to_wte(pdf, expected_path, road).ok());

    // Step 2 as the windowless road leaves it, then step 3 and its save through the seam.
    KV::PdfToXml loader;
    fs::create_directories(dir.path() / "img");
    loader.picture_folder = (dir.path() / "img").string() + "/";
    ASSERT_TRUE(loader.open(pdf));
    const std::string layout = dir.file("Vessaro.xml");
    ASSERT_TRUE(loader.save_xml(layout).ok());
    Pdf_Xml_Tree tree;
    ASSERT_TRUE(tree.load(win::utf8_to_cp1250(layout)).ok());
    Data_Table data;
    ASSERT_TRUE(data.build(tree).ok());
    Windowless_Step2 step2(dir.path().string());
    ASSERT_TRUE(step2.fill(data, template_index, road.recognize_columns));
    show_step3({&step2.view, step2.columns.type_positions(), false});

    form->step3_page()->save_values = road_save_values(*form->step3_page());
    answers = {dir.file(std::string(name) + "-okno")};
    box_answers = {false};
    form->step3_page()->save(nullptr);
    EXPECT_EQ(read_file(dir.file(std::string(name) + "-okno.xml")), read_file(expected_path));
    form->step3_page()->save_values = nullptr;
    form->step3_page()->fill(Step2_Rows{});  // the page lets go of the step-2 view before it goes
  }
}

// The page as the user sees it, for a look: the columns a printout usually has, all
// expanded, a row clicked and the cursor two rows further down. Taken from what the
// screen holds, which must be what the page paints.
TEST_F(Step3, Picture) {
  Step2_Table table(estimate_rows);
  show_step3(table.rows({COL_KOD_CPV, COL_KOD_INDYW, COL_STWIOR, COL_MNOZ}));
  form->item("ButtonExpandAll")->Click();
  Application->ProcessMessages();
  const TRect r = grid().CellRect(grid().get_col_nr(S3_OPIS), grid().FixedRows() + 3);
  QTest::mouseClick(static_cast<QAbstractScrollArea*>(grid().widget())->viewport(), Qt::LeftButton, {},
                    QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  Application->ProcessMessages();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(grid().Row(), grid().FixedRows() + 5);
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "step3_estimate"));
  QWidget* window = form->widget();
  const QImage picture = window->screen()->grabWindow(window->winId()).toImage();
  EXPECT_FALSE(picture.isNull());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) picture.save(QString(dir) + "/step3_estimate.png");
}

// On the accessibility bus the estimate's table is named as what it shows; its layout
// key stays the one the stored column layouts are filed under.
TEST_F(Step3, TheTableIsNamedAsTheEstimateOnTheBus) {
  Step2_Table table(estimate_rows);
  show_step3(table.rows());
  QAccessibleInterface* grid_access = QAccessible::queryAccessibleInterface(grid().widget());
  ASSERT_NE(grid_access, nullptr);
  EXPECT_EQ(grid_access->text(QAccessible::Name).toStdString(), "Kosztorys");
  EXPECT_EQ(grid().Id, "Definiuj");
}
