// Built-in and user templates, and the application settings that keep them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "recognition_builder.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using recognition_test::utf8;

// Checks how recognition templates are built, turned into stored settings and back, and how a
// PdfConfig keeps those settings in Vessaro.cfg. Built-in templates fill the first 21 places of a
// Template_List, user templates from the config follow them, and visibility lines are matched by
// place. The round-trip tests call make_pdf_config, change the returned object and call
// delete_pdf_config, which writes the file that the next make_pdf_config reads. A Kv_Scripted_Ui
// put in scope beforehand collects the dialogs for checking. The folder tests change environment
// variables of the whole process, so they put HOME and XDG_DOCUMENTS_DIR back before their later
// checks.
std::u16string u16(const std::filesystem::path& p) { return win::utf8_to_utf16(p.string()); }

// Counts the calls, so a test can tell one refresh of the page from none or several.
class Recording_Page : public Template_Page {
public:
  void load_options() override { ++loads; }
  int loads = 0;
};

// Writes the state into a flag of the test, because the control itself is handed over to the
// template's controls. The flag must be alive whenever set_checked runs.
class Recording_Control : public Template_Control {
public:
  explicit Recording_Control(bool* checked) : checked_(checked) {}
  void set_checked(bool c) override { *checked_ = c; }

private:
  bool* checked_;  // not owned
};

}  // namespace

TEST(BuiltinTemplates, TwentyOneTemplatesWithTheirIdsAsIndex) {
  Template_List list;
  make_builtin_templates(list);
  // An ASSERT, since the fixed indices used below need the full list.
  ASSERT_EQ(list.count(), BUILTIN_TEMPLATE_COUNT);
  for (int i = 0; i < list.count(); ++i) {
    SCOPED_TRACE(i);
    // Id and index agree, which is why the other tests can fetch a built-in template with
    // list.at(id).
    EXPECT_EQ(list.at(i)->id, i);
    EXPECT_EQ(list.at(i)->shown, 1);
  }
  EXPECT_EQ(utf8(list.at(14)->name), "Winbud przedmiar urzędowy");
  EXPECT_EQ(utf8(list.at(15)->name), "Winbud książka przedm./obm.");
  EXPECT_EQ(list.at(19)->sample_picture, list.at(20)->sample_picture);  // Standard and Seko share one
  EXPECT_EQ(list.at(3)->bill_of_quantities, 0);
  EXPECT_EQ(list.at(12)->bill_of_quantities, 1);
}

// The option bytes of a few built-in templates as the template table prints them, from
// option 0 to option 18.
TEST(BuiltinTemplates, OptionBytesOfTheTemplateTable) {
  struct Row {
    int id;
    const char* bytes;
  };
  const Row rows[] = {
      {0, "0 1 1 1 1 1 1 1 1 1 0 0 1 0 1 0 1 1 0"},  {1, "0 1 0 0 0 0 0 1 0 1 0 0 0 0 1 0 0 0 0"},
      {3, "1 1 1 1 1 1 1 1 1 1 1 0 1 1 1 0 1 1 1"},  {9, "1 1 1 1 0 1 0 1 0 0 1 0 1 0 1 0 1 1 0"},
      {13, "1 1 1 1 1 1 1 1 1 1 0 0 1 0 1 0 1 1 1"}, {15, "0 0 0 0 1 0 1 1 0 0 1 0 0 0 0 0 0 0 0"},
      {17, "0 1 1 1 0 1 0 1 0 0 0 0 1 0 1 1 1 1 0"}, {18, "0 1 1 0 0 1 1 1 1 1 0 0 0 0 1 0 0 1 0"},
      {20, "0 1 1 0 0 1 0 1 0 0 0 0 0 0 0 0 0 1 0"},
  };
  Template_List list;
  make_builtin_templates(list);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    std::string got;
    // The separator goes in front of each byte but the first, so the bytes 0, 1, 1 give "0 1 1".
    // std::to_string prints the byte as a number, where appending it directly would add a
    // character.
    for (std::uint8_t b : list.at(r.id)->options) got += (got.empty() ? "" : " ") + std::to_string(b);
    EXPECT_EQ(got, r.bytes);
  }
}

TEST(BuiltinTemplates, ColumnMapsPointAtPrintoutColumnsOrTheDefaultRoles) {
  Template_List list;
  make_builtin_templates(list);
  // A printout column n is held in the map as 16 + n: column 5 for COL_JM gives 21, column 7 for
  // COL_ILOSC gives 23.
  const PdfTemplate& norma2 = *list.at(7);  // 0: 0, 4: 1, 5: 2, 6: 5, 8: 7
  EXPECT_EQ(norma2.column_map[COL_NR], 16);
  EXPECT_EQ(norma2.column_map[COL_PODSTAWA], 17);
  EXPECT_EQ(norma2.column_map[COL_OPIS], 18);
  EXPECT_EQ(norma2.column_map[COL_JM], 21);
  EXPECT_EQ(norma2.column_map[COL_ILOSC], 23);
  // A role without a printout column in this template keeps its default instead of a value from 16
  // up.
  EXPECT_EQ(norma2.column_map[COL_NORMA], default_roles[COL_NORMA]);
  EXPECT_EQ(norma2.column_map[COL_TYP], 0);
  // Template 1 names no printout columns, so its whole map is the default one.
  EXPECT_EQ(list.at(1)->column_map, default_roles);
}

TEST(BuiltinTemplates, SubGroupFlagsByKind) {
  struct Row {
    int id;
    bool pmiar, winbud, morvena;
  };
  const Row rows[] = {{0, true, false, true},  {1, false, false, false}, {3, false, false, true},
                      {9, false, false, false}, {12, true, false, false}, {15, true, true, false},
                      {16, false, true, false}, {20, false, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // A new object for each row, so that flags set for one kind can't show up in the next.
    SzablonSubGroups s;
    s.set_kind(r.id);
    EXPECT_EQ(s.any_pmiar(), r.pmiar);
    EXPECT_EQ(s.any_winbud(), r.winbud);
    EXPECT_EQ(s.any_morvena(), r.morvena);
  }
  SzablonSubGroups norma3;
  norma3.set_kind(10);
  // One kind can raise several flags at once, from the general one to the most specific.
  EXPECT_TRUE(norma3.is_norma && norma3.is_norma_naklad && norma3.is_norma_naklad_bez_wylicz);
  norma3.clear();
  EXPECT_EQ(norma3, SzablonSubGroups());
}

TEST(UserTemplates, StoredColumnsComeBackWithTheirRoles) {
  Template_List list;
  make_builtin_templates(list);
  Cfg_Szablon stored;
  Cfg_Szablon_Item& item = stored.Add();
  // Storing undoes the offset of 16: the map's 21 for COL_JM is written as the text "5". Loading
  // adds it again, so the maps compare equal further down.
  store_user_template(*list.at(7), item);
  item.caption = "Moj";
  ASSERT_EQ(item.cols.Count(), COL_TYPE_COUNT);
  EXPECT_EQ(item.cols[COL_NORMA], u"-1");  // a reserved column is stored as none
  EXPECT_EQ(item.cols[COL_JM], u"5");

  make_user_templates(list, stored);
  ASSERT_EQ(list.count(), 22);
  // The 21 built-in templates take the indices 0 to 20, so the first user template lands at 21.
  const PdfTemplate& mine = *list.at(21);
  EXPECT_EQ(mine.id, FIRST_USER_TEMPLATE_ID);
  EXPECT_EQ(mine.group, GROUP_USER);
  EXPECT_EQ(mine.column_map, list.at(7)->column_map);
  EXPECT_EQ(mine.options, list.at(7)->options);
  // The flags are held through a pointer, so the objects are compared and not their addresses.
  EXPECT_EQ(*mine.sub_groups, *list.at(7)->sub_groups);
  EXPECT_EQ(mine.bill_of_quantities, 1);  // no norm column: a bill of quantities
}

TEST(UserTemplates, BadOrMissingLinesKeepTheDefaults) {
  Cfg_Szablon stored;
  Cfg_Szablon_Item& item = stored.Add();
  item.cols.Add(u"x");   // Nr: not a number counts as 0
  item.cols.Add(u"-1");
  for (int k = 2; k < COL_NORMA; ++k) item.cols.Add(u"-1");
  item.cols.Add(u"3");   // Norma in printout column 3: an estimate template
  item.opcje.Add(u"1");
  item.opcje.Add(u"abc");
  item.opcje.Add(u"7");
  Template_List list;
  make_user_templates(list, stored);
  // make_user_templates runs here on an empty list, so the user template is at index 0.
  const PdfTemplate& t = *list.at(0);
  // "x" counts as 0, and 16 + 0 is 16.
  EXPECT_EQ(t.column_map[COL_NR], 16);
  // "-1" stands for no printout column and leaves the default role in place.
  EXPECT_EQ(t.column_map[COL_KOD_CPV], default_roles[COL_KOD_CPV]);
  // Printout column 3 becomes 16 + 3 = 19.
  EXPECT_EQ(t.column_map[COL_NORMA], 19);
  EXPECT_EQ(t.column_map[COL_ILOSC], -1);  // line missing: as made
  EXPECT_EQ(t.bill_of_quantities, 0);
  EXPECT_EQ(t.options[0], 1);
  // "abc" isn't a number and turns the option off.
  EXPECT_EQ(t.options[1], 0);
  // Option bytes are 0 or 1: the stored 7 is reduced to 1.
  EXPECT_EQ(t.options[2], 1);
  // There are three stored lines, so option 3 stays off as made.
  EXPECT_EQ(t.options[3], 0);
}

TEST(UserTemplates, VisibilityLinesHideTemplatesAndExtraLinesAreIgnored) {
  Cfg_Szablon stored;
  stored.visible.Add(u"1");
  stored.visible.Add(u"0");
  // Text other than "0" leaves the template shown.
  stored.visible.Add(u"anything");
  Template_List list;
  make_templates(list, stored);
  EXPECT_EQ(list.at(0)->shown, 1);
  EXPECT_EQ(list.at(1)->shown, 0);
  EXPECT_EQ(list.at(2)->shown, 1);
  EXPECT_EQ(list.at(20)->shown, 1);  // beyond the list of lines: shown

  Template_List small;
  Cfg_Szablon many;
  // 30 lines meet 21 templates; the 9 left over must neither add templates nor reach past the end
  // of the list.
  for (int i = 0; i < 30; ++i) many.visible.Add(u"0");
  make_templates(small, many);
  EXPECT_EQ(small.count(), BUILTIN_TEMPLATE_COUNT);
}

TEST(RecognitionOptions, NineteenOptionsWithTheirCheckBoxes) {
  const auto& options = recognition_options();
  EXPECT_EQ(utf8(options[OPT_SKIP_HEADER].name), "Pomiń nagłówek");
  EXPECT_EQ(options[OPT_MORVENA_ORIGIN_COLUMNS].shown, 0);
  EXPECT_EQ(options[OPT_JOIN_AS_NOTE].shown, 0);
  EXPECT_EQ(options[OPT_JOIN_ITEM_ROWS].shown, 0);
  EXPECT_TRUE(options[OPT_JOIN_ITEM_ROWS].description.empty());
  EXPECT_EQ(options[OPT_DROP_SUMMARIES].shown, 1);
}

TEST(PdfConfigTest, ApplyTemplateMakesItCurrent) {
  test_support::Temp_Dir dir;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  PdfConfig config(u16(dir.path()));
  Template_List list;
  make_builtin_templates(list);
  bool step1 = false, step2 = false;
  // Controls are attached to template 9 alone; both flags turn true only if applying that template
  // checks its step 1 button and its step 2 radio.
  list.at(9)->controls[TEMPLATE_STEP1_BUTTON] = std::make_unique<Recording_Control>(&step1);
  list.at(9)->controls[TEMPLATE_STEP2_RADIO] = std::make_unique<Recording_Control>(&step2);
  Col_Roles roles;
  // Starts from a value unlike the template's map, so the later comparison proves that
  // apply_template filled the roles.
  roles.fill(-1);
  Recording_Page page;
  config.apply_template(9, &page, list, roles);
  EXPECT_EQ(config.current_template, 9);
  EXPECT_EQ(config.last_used_szablon, 9);
  EXPECT_EQ(config.opcje, builtin_template_options[9]);
  EXPECT_TRUE(config.sub_groups->is_norma_naklad_wylicz);
  EXPECT_EQ(roles, list.at(9)->column_map);
  EXPECT_TRUE(step1 && step2);
  EXPECT_EQ(page.loads, 1);
  EXPECT_TRUE(config.new_line_new_row());

  // A null page is accepted, as the options can be applied with no page to refresh.
  config.apply_template(99, nullptr, list, roles);  // a template deleted since: the first one
  EXPECT_EQ(config.current_template, 0);
  const Recognition_Context ctx = config.recognition_context(list, roles);
  EXPECT_EQ(ctx.template_index, 0);
  // The flags now belong to template 0, so those of template 9 were replaced along with the index.
  EXPECT_TRUE(ctx.sub.is_morvena_pmiar);
}

TEST(PdfConfigTest, SettingsFileRoundTrip) {
  test_support::Temp_Dir dir;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  {
    // The config stays reachable through this pointer until delete_pdf_config; the test doesn't
    // use it afterwards.
    auto* config = make_pdf_config(u16(dir.path()));
    config->cols_hidden = false;
    config->last_used_szablon = 22;
    // Adds plik0 to plik11. The newest goes to the front and the oldest drop out at
    // RECENT_FILES_MAX, so plik11 is expected first after reloading.
    for (int i = 0; i < 12; ++i) config->ostanio_otwarte.add_recent(u"/dane/plik" + win::utf8_to_utf16(std::to_string(i)) + u".pdf");
    Template_List list;
    make_builtin_templates(list);
    Cfg_Szablon_Item& item = config->szablony.Add();
    store_user_template(*list.at(13), item);
    // Captions are held in code page 1250, so the "ó" has to survive the conversion and the file.
    item.caption = win::utf8_to_cp1250("Mój Rodos");
    list.at(4)->shown = 0;
    // Hiding a template changes the list alone; this call copies the shown flags into the
    // settings, and it must come before the config is written.
    store_template_visibility(list, config->szablony);
    delete_pdf_config();
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Vessaro.cfg"));
  EXPECT_TRUE(ui.dialogs.empty());

  // A second start in the same folder, which reads what the first one wrote.
  auto* again = make_pdf_config(u16(dir.path()));
  EXPECT_FALSE(again->cols_hidden);
  EXPECT_EQ(again->last_used_szablon, 22);
  ASSERT_EQ(again->ostanio_otwarte.Count(), RECENT_FILES_MAX);
  EXPECT_EQ(again->ostanio_otwarte[0], u"/dane/plik11.pdf");
  ASSERT_EQ(again->szablony.Count(), 1);
  EXPECT_EQ(utf8(again->szablony.item(0).caption), "Mój Rodos");
  EXPECT_TRUE(again->szablony.item(0).sub_groups.is_rodos_naklad);
  Template_List list;
  make_templates(list, again->szablony);
  // 21 built-in templates and the one stored. The visibility lines apply by place, so template 4
  // is hidden again while 5 stays shown.
  ASSERT_EQ(list.count(), 22);
  EXPECT_EQ(list.at(4)->shown, 0);
  EXPECT_EQ(list.at(5)->shown, 1);
  EXPECT_EQ(list.at(21)->column_map, list.at(13)->column_map);
  EXPECT_EQ(list.at(21)->options, list.at(13)->options);
  delete_pdf_config();
}

TEST(PdfConfigTest, MissingStoredFoldersFallBackToTheDataFolder) {
  test_support::Temp_Dir dir;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  // This folder exists at the second start, so its setting is kept; "nie-ma" is never created, so
  // that setting is replaced.
  const std::filesystem::path kept = dir.path() / "moje-xml";
  std::filesystem::create_directories(kept);
  {
    auto* config = make_pdf_config(u16(dir.path()));
    config->xml_folder = u16(kept);
    config->xls_folder = u16(dir.path() / "nie-ma");
    delete_pdf_config();
  }
  auto* config = make_pdf_config(u16(dir.path()));
  EXPECT_EQ(config->xml_folder, u16(kept));
  EXPECT_EQ(config->xls_folder, u16(dir.path()) + u"/xls/");
  EXPECT_EQ(config->dane_folder, u16(dir.path()) + u"/dane/");
  // The folders fallen back to are also created, so they can be used at once.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "xls"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "dane"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "img"));
  EXPECT_EQ(config->ini_file(), u16(dir.path()) + u"/Vessaro.ini");
  delete_pdf_config();
}

TEST(PdfConfigTest, AFailedWriteIsReportedAndTheOldFileStays) {
  test_support::Temp_Dir dir;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  // Leaves a good file behind, the one that must survive the failed write below.
  make_pdf_config(u16(dir.path()))->cols_hidden = false;
  delete_pdf_config();
  const std::string before = test_support::read_file(dir.path() / "Vessaro.cfg");
  ASSERT_FALSE(before.empty());
  {
    // The write happens in delete_pdf_config, so that call must come before this scope ends.
    win::Atomic_Fault_Scope fault(win::Atomic_Fault_Kind::write);
    // Changes a setting, so that a write that got through would leave a different file.
    make_pdf_config(u16(dir.path()))->pokaz_opcje = true;
    delete_pdf_config();
    // Without this check an unchanged file could also mean that no write was tried.
    EXPECT_TRUE(fault.fired());
  }
  ASSERT_EQ(ui.dialogs.size(), 1u);
  const std::string cfg = (dir.path() / "Vessaro.cfg").string();
  // The classic line, then the reason alone: the path stands once.
  EXPECT_EQ(utf8(ui.dialogs[0].text), "Nie można zapisać pliku konfiguracyjnego " + cfg + "\nBrak miejsca na dysku.");
  EXPECT_EQ(ui.dialogs[0].title, "Vessaro");
  EXPECT_EQ(test_support::read_file(dir.path() / "Vessaro.cfg"), before);
}

// The user's settings outlive a start at which they could not be read: leaving writes
// nothing over them and says so.
TEST(PdfConfigTest, AnUnreadableSettingsFileIsKeptAndTheUserIsTold) {
  test_support::Temp_Dir dir;
  {
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    make_pdf_config(u16(dir.path()))->cols_hidden = false;
    delete_pdf_config();
  }
  const std::filesystem::path cfg = dir.path() / "Vessaro.cfg";
  const std::string before = test_support::read_file(cfg);
  ASSERT_FALSE(before.empty());
  // Takes away all permissions. The superuser is not bound by them, so the next start runs through
  // run_unprivileged.
  ASSERT_EQ(::chmod(cfg.c_str(), 0), 0);
  // The callback returns what went wrong as text, empty for success, and the expectation is made
  // after it returns.
  const std::string problem = test_support::run_unprivileged(dir.path(), [&]() -> std::string {
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    make_pdf_config(u16(dir.path()))->pokaz_opcje = true;
    delete_pdf_config();
    // One dialog comes from the start, which can't read the file, and one from leaving. The count
    // also guards the access to dialogs[1].
    if (ui.dialogs.size() != 2) return "dialogs: " + std::to_string(ui.dialogs.size());
    const std::string shown = utf8(ui.dialogs[1].text);
    if (shown.find("Nie można zapisać pliku konfiguracyjnego " + cfg.string() + "\nNie został wczytany") != 0)
      return "exit: " + shown;
    // The first and the last place of the path are the same only if it occurs once. Searching from
    // position 1 misses nothing, as the message opens with other words.
    if (shown.find(cfg.string(), 1) != shown.rfind(cfg.string())) return "the path twice: " + shown;
    return "";
  });
  EXPECT_EQ(problem, "");
  // The file has to be readable again before its content can be compared.
  ASSERT_EQ(::chmod(cfg.c_str(), 0600), 0);
  EXPECT_EQ(test_support::read_file(cfg), before);
}

TEST(PdfConfigTest, TheDataFolderIsTheSharedDocumentsFolder) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  PdfConfig config;
  // XDG_DOCUMENTS_DIR has to be set before the tests run, since a std::string can't be built from
  // a null pointer.
  const std::string docs = std::getenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(config.data_folder(), win::utf8_to_utf16(docs + "/Tarkvel/Vessaro/"));
  EXPECT_EQ(config.file_name(), config.data_folder() + u"Vessaro.cfg");
  EXPECT_TRUE(ui.dialogs.empty());  // the machine keys can be read here
  EXPECT_TRUE(std::filesystem::is_directory(docs + "/Tarkvel/Vessaro"));
}

// A data folder that cannot be used is said once at start-up, with the reason and the
// folder the program keeps its files in instead.
TEST(PdfConfigTest, AnUnusableDataFolderIsSaidOnceWithTheFolderUsedInstead) {
  struct Row {
    const char* name;
    const char* reason;
    // Puts a plain file where a folder is needed, which makes creating the data folder fail.
    // Lambdas without captures convert to this pointer type.
    void (*spoil)(const std::string& documents);
  };
  const Row rows[] = {
      {"the documents folder is a file", " to plik, nie folder.",
       [](const std::string& documents) { test_support::write_file(documents, "x"); }},
      {"the data folder is a file", ": to plik, nie folder.",
       [](const std::string& documents) {
         std::filesystem::create_directories(documents + "/Tarkvel");
         test_support::write_file(documents + "/Tarkvel/Vessaro", "x");
       }},
  };
  // Remembered once before the loop, because each row points the variable somewhere else.
  const std::string docs = std::getenv("XDG_DOCUMENTS_DIR");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    const std::string documents = dir.file("Dokumenty");
    r.spoil(documents);
    // Both variables must be set before the PdfConfig is made, which picks its folder on
    // construction.
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.file("dane").c_str(), 1);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    {
      PdfConfig config;
      EXPECT_EQ(config.data_folder(), win::utf8_to_utf16(dir.file("dane") + "/Tarkvel/Vessaro/"));
      EXPECT_TRUE(std::filesystem::is_directory(dir.file("dane") + "/Tarkvel/Vessaro"));
    }
    // Put back before the ASSERT: a failing one leaves the function at once, and later tests would
    // then look in this row's folder.
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(ui.dialogs.size(), 1u);
    const std::string text = win::cp1250_to_utf8(ui.dialogs[0].text);
    // rfind with position 0 can match only at the start, so this tests how the message begins.
    EXPECT_EQ(text.rfind("Folder danych programu \"" + documents + "/Tarkvel/Vessaro/\" nie może być użyty", 0), 0u)
        << text;
    EXPECT_NE(text.find(r.reason), std::string::npos) << text;
    EXPECT_NE(text.find("w folderze \"" + dir.file("dane") + "/Tarkvel/Vessaro/\"."), std::string::npos) << text;
  }
}

TEST(PdfConfigTest, WithoutHomeTheDataFolderIsTheProgramsOwn) {
  // Never a fixed folder under the shared temporary folder, where another user could
  // have planted files or links.
  const std::string home = std::getenv("HOME");
  const std::string docs = std::getenv("XDG_DOCUMENTS_DIR");
  unsetenv("HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  // Starts as true, so the check below proves that the function wrote its answer.
  bool registry_denied = true;
  const std::u16string folder = program_data_folder(&registry_denied);
  // The environment is restored before the checks; the last one needs XDG_DOCUMENTS_DIR again.
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  EXPECT_FALSE(registry_denied);
  EXPECT_EQ(win::utf16_to_utf8(folder), std::filesystem::path(win::module_path()).parent_path().string() + "/");
  // The same call follows the restored variable, so the folder chosen without it was not
  // remembered.
  EXPECT_EQ(program_data_folder(), win::utf8_to_utf16(docs + "/Tarkvel/Vessaro/"));
}

TEST(NbspToSpace, ReplacesNoBreakSpacesInPlace) {
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  char text[] = "a\xA0" "b\xA0";  // no-break spaces, written in place
  nbsp_to_space(text);
  EXPECT_STREQ(text, "a b ");
  // A null pointer is allowed and must simply return.
  nbsp_to_space(nullptr);
  EXPECT_EQ(producer_id(), producer_id());
}
