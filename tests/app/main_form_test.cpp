// The main window as the user meets it: the ribbon's items, the tabs along the wizard,
// the conversion with its progress and "Anuluj", the failures that must leave the
// previous table in place, the window's own messages and what survives a restart.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/main_form.h"
#include "app/viewer/view_pdf.h"
#include "app/program_startup.h"
#include "app/ribbon_table.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "app/step1_form.h"
#include "app/step2_form.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_tree_grid.h"
#include "estimate/import_table.h"
#include "platform/vcl/vcl_menus.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/node_pool.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "pdf/pdf_to_xml.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/pdf_table.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"
#include "support/desktop_seams.h"
#include "support/program_window.h"
#include "support/qt_app.h"
#include "support/screen_match.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

using win::cp;


// A window whose posted messages are kept in the order they arrive.
class Recording_Main_Form : public TMainForm {
public:
  using TMainForm::TMainForm;
  std::vector<std::pair<unsigned, intptr_t>> posted;
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_FILTER_CHANGED || m.Msg == WM_SHOW_PAGE) posted.emplace_back(m.Msg, m.WParam);
    TMainForm::WndProc(m);
  }
};

// The program as it starts: settings of its own (none stored yet), the window shown.
class Main_Window : public Program_Window_Test<Recording_Main_Form> {
protected:
  void open(const char* relative = sample_pdf) { main_window()->step1_page()->open_file(source_file(relative)); }
  void click(const char* name) { form->item(name)->Click(); }
  int active_tab() const {
    for (int i = 0; i < 3; ++i)
      if (form->tab(i)->Active()) return i;
    return -1;
  }
  bool progress_shown() const { return form->bar("BarProgress")->Visible; }

};

}  // namespace

// Every item of the ribbon as the user sees it at start, written out by hand from the
// ribbon's description (never taken from the table the window is built from).
TEST_F(Main_Window, RibbonItemsAtStart) {
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* tip_header;
    const char* tip_text;
    bool enabled;
  };
  const Row rows[] = {
      {"ButtonOpen", "Otwórz", "Ctrl+O", "Otwórz", "Otwiera istniejący plik *.pdf", true},
      {"ButtonNext1", "Następny krok", "", "Następny krok", "Umożliwia przejście do kolejnego kroku", false},
      {"LabelPage", "Strona:", "", nullptr, nullptr, false},
      {"ButtonFirstPage", "Pierwsza strona", "Home", "Pierwsza strona", "Wyświetla pierwszą stronę", false},
      {"ButtonPrevPage", "Poprzednia strona", "PgUp", "Poprzednia strona", "Wyświetla poprzednią stronę", false},
      {"SpinPages", "", "", nullptr, nullptr, false},
      {"ButtonNextPage", "Następna strona", "PgDn", "Następna strona", "Wyświetla następną stronę", false},
      {"ButtonLastPage", "Ostatnia strona", "End", "Ostatnia strona", "Wyświetla ostatnią stronę", false},
      {"LabelRange", "Zakres:    ", "", "Zakres", "Umożliwia ustawienie zakresu stron do konwersji", false},
      {"SpinPageFrom", "", "", "Zakres", "Umożliwia ustawienie zakresu stron do konwersji", false},
      {"SpinPageTo", "-", "", "Zakres", "Umożliwia ustawienie zakresu stron do konwersji", false},
      {"ButtonZoomOut", "Pomniejsz", "", nullptr, nullptr, false},
      {"ButtonZoomIn", "Powiększ", "", nullptr, nullptr, false},
      {"ButtonMorvena", "MORVENA::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", true},
      {"ButtonMorvenaTxt", "MORVENA", "", "Szablony MORVENA", "Umożliwia wybór szablonu MORVENA", true},
      {"ButtonNorma", "Norma::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", true},
      {"ButtonNormaTxt", "Norma", "", "Szablony Norma", "Umożliwia wybór szablonu Norma", true},
      {"ButtonRodos", "Rodos::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", true},
      {"ButtonRodosTxt", "Rodos", "", "Szablony Rodos", "Umożliwia wybór szablonu Rodos", true},
      {"ButtonEdbud", "Edbud::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", true},
      {"ButtonEdbudTxt", "Edbud", "", "Szablony Edbud", "Umożliwia wybór szablonu Edbud", true},
      {"ButtonWinbud", "Winbud::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", true},
      {"ButtonWinbudTxt", "Winbud", "", "Szablony Winbud", "Umożliwia wybór szablonu Winbud", true},
      {"ButtonSeko", "Seko::Żarówka", "", nullptr, nullptr, true},
      {"ButtonSekoTxt", "Seko", "", nullptr, nullptr, true},
      {"ButtonOther", "Inne::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", true},
      {"ButtonOtherTxt", "Inne", "", "Szablony Inne", "Umożliwia wybór szablonu z grupy Inne", true},
      // Enabled only once a user template is stored; there is none at the first start.
      {"ButtonUser", "Własne::Żarówka", "", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów", false},
      {"ButtonUserTxt", "Własne", "", "Szablony Własne", "Umożliwia dołożenie/usunięcie oraz wybór szablonu własnego", true},
      {"ButtonShowTemplates", "Pokaż szablony", "", "Pokaż szablony",
       "Otwiera/zamyka okno podglądu szablonów wg. których rozpoznawany jest wczytany plik pdf.", true},
      {"ButtonSetupCols", "Ustaw kolumny", "", nullptr, nullptr, false},
      {"ButtonSkipCols", "Pomiń kolumny z pliku", "", nullptr, nullptr, false},
      {"LabelWait", "Proszę czekać...", "", nullptr, nullptr, true},
      {"ProgressBar", "", "", nullptr, nullptr, true},
      {"ButtonBreakProgress", "Anuluj", "", "Przerwij", "Przerywa wykonywanie czynności", true},
      {"ButtonPrev2", "Poprzedni krok", "", "Poprzedni krok", "Umożliwia cofnięcie do poprzedniego kroku", true},
      {"ButtonNext2", "Następny krok", "", "Następny krok", "Umożliwia przejście do kolejnego kroku", true},
      {"ButtonSaveXls", "Zapisz jako xls", "Ctrl+S", "Zapisz xls", "Umożliwia zapisanie jako plik *.xls", false},
      {"ButtonType", "Ustaw typ", "", "Ustaw typ", "Umożliwia ustawienie typu wiersza", true},
      {"ButtonInsertRow", "Wstaw wiersz", "", "Wstaw wiersz", "Wstawia pusty wiersz nad bieżącym", true},
      {"ButtonDeleteRow", "Usuń wiersz", "", "Usuń wiersz", "Usuwa zaznaczone wiersze", true},
      {"ButtonInsertCol", "Wstaw kolumnę", "", "Wstaw kolumnę", "Wstawia pustą kolumnę przed bieżącą", true},
      {"ButtonDeleteCol", "Usuń kolumnę", "", "Usuń kolumnę", "Usuwa bieżącą kolumnę", true},
      {"ButtonMoveLeft", "Przesuń w lewo", "", "Przesuń w lewo", "Przesuwa bieżącą kolumnę w lewo", true},
      {"ButtonMoveRight", "Przesuń w prawo", "", "Przesuń w prawo", "Przesuwa bieżącą kolumnę w prawo", true},
      {"ButtonRecognizeRow", "Rozpoznaj typ wiersza", "", "Rozpoznaj typ wiersza", "Automatycznie ustawia typ wiersza.", true},
      {"ButtonRecognizeCol", "Rozpoznaj typ kolumny", "", "Rozpoznaj typ kolumny", "Automatycznie ustawia typ kolumny.", true},
      {"ButtonFindReplace", "Znajdź / Zamień", "Ctrl+F", "Znajdź / Zamień",
       "Umożliwia znalezienie i zamianę określonego tekstu", false},
      // Nothing to undo or redo yet: the history disables both.
      {"ButtonUndo", "Cofnij", "Ctrl+Z", nullptr, nullptr, false},
      {"ButtonRedo", "Przywróć", "Ctrl+Y", nullptr, nullptr, false},
      {"ButtonFilter", "Filtr", "", "Filtr", "Wyświetla wiersze w/g wybranych kryteriów", true},
      {"ButtonOptions", "Pokaż opcje", "", "Pokaż opcje", "Wyświetla okno opcji zaawansowanych", true},
      {"ButtonNone", "(brak)", "", nullptr, nullptr, true},
      {"ButtonChapter", "Rozdział", "", nullptr, nullptr, true},
      {"ButtonGroup", "Grupa", "", nullptr, nullptr, true},
      {"ButtonElement", "Element", "", nullptr, nullptr, true},
      {"ButtonPositionCplx", "Pozycja szczegółowa", "", nullptr, nullptr, true},
      {"ButtonPositionSmpl", "Pozycja uproszczona", "", nullptr, nullptr, true},
      {"ButtonAddition", "Dodatek", "", nullptr, nullptr, true},
      {"ButtonComment", "Komentarz", "", nullptr, nullptr, true},
      {"ButtonLabour", "Robocizna", "", nullptr, nullptr, true},
      {"ButtonMaterial", "Materiały", "", nullptr, nullptr, true},
      {"ButtonEquipment", "Sprzęt", "", nullptr, nullptr, true},
      {"ButtonMatLab", "Materiały inne (Robocizna)", "", nullptr, nullptr, true},
      {"ButtonMatMat", "Materiały inne (Materiały)", "", nullptr, nullptr, true},
      {"ButtonEquLab", "Sprzęt inny (Robocizna)", "", nullptr, nullptr, true},
      {"ButtonEquEqu", "Sprzęt inny (Sprzęt)", "", nullptr, nullptr, true},
      {"ButtonWithOverheads", "Razem z narzutami", "", nullptr, nullptr, true},
      {"ButtonPrev3", "Poprzedni krok", "", "Poprzedni krok", "Umożliwia cofnięcie do poprzedniego kroku", true},
      {"ButtonSaveXml", "Zapisz jako xml", "Ctrl+S", "Zapisz xml", "Umożliwia zapisanie pliku jako *.xml", false},
      {"ButtonMoveToMorvena", "Przenieś do Morveny", "", "Przenieś do Morveny",
       "Zamyka program Vessaro i przenosi dane do programu Morvena", false},
      {"ButtonMoveUp", "Przesuń w górę", "", nullptr, nullptr, true},
      {"ButtonMoveDown", "Przesuń w dół", "", nullptr, nullptr, true},
      {"ButtonMoveLeft3", "Przesuń w lewo", "", nullptr, nullptr, true},
      {"ButtonMoveRight3", "Przesuń w prawo", "", nullptr, nullptr, true},
      {"SpinExpand", "Poziom rozwinięcia", "", nullptr, nullptr, true},
      {"ButtonExpand", "Zwiń wszystkie", "", nullptr, nullptr, true},
      {"ButtonExpandAll", "Rozwiń wszystkie", "", nullptr, nullptr, true},
      {"ButtonExpandChapter", "Rozwiń do rozdziałów", "", nullptr, nullptr, true},
      {"ButtonExpandGroup", "Rozwiń do grup", "", nullptr, nullptr, true},
      {"ButtonExpandElement", "Rozwiń do elementów", "", nullptr, nullptr, true},
      {"ButtonExpandPosition", "Rozwiń do pozycji", "", nullptr, nullptr, true},
      {"ButtonCollapseAll", "Zwiń wszystkie", "", nullptr, nullptr, true},
      {"ButtonClose", "Zamknij", "Ctrl+Q", "Zamknij dokument", "Zamyka bieżący dokument", false},
      {"ButtonHelp", "Tematy pomocy", "F1", "Tematy pomocy", "Wyświetla tematy pomocy programu Vessaro", true},
      {"ButtonUpdate", "Aktualizacja", "", nullptr, nullptr, false},
      {"ButtonAbout", "O programie", "", "O Programie", "Wyświetla informacje o programie i producencie programu", true},
      {"ButtonConfig", "Konfiguracja", "Ctrl+K", "Konfiguracja (Ctrl+K)", "Ustawia różne opcje programu", true},
      {"ButtonExit", "Zakończ", "Alt+F4", "Zakończ", "Kończy pracę z programem Vessaro", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TdxBarItem* it = form->item(row.name);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->Caption(), cp(row.caption));
    EXPECT_EQ(ShortCutToText(it->ShortCut()), row.shortcut);
    EXPECT_EQ(it->Enabled(), row.enabled);
    if (!row.tip_header) {
      EXPECT_EQ(it->ScreenTip, nullptr);
      continue;
    }
    ASSERT_NE(it->ScreenTip, nullptr);
    EXPECT_EQ(it->ScreenTip->Header, cp(row.tip_header));
    EXPECT_EQ(it->ScreenTip->Description, cp(row.tip_text));
  }
  // Tags of the row kinds and of the expansion, which their handlers read.
  const std::pair<const char*, int> tags[] = {
      {"ButtonNone", 0},          {"ButtonChapter", 1},       {"ButtonGroup", 2},         {"ButtonElement", 3},
      {"ButtonPositionCplx", 4},  {"ButtonPositionSmpl", 5},  {"ButtonAddition", 6},      {"ButtonComment", 7},
      {"ButtonLabour", 8},        {"ButtonMaterial", 9},      {"ButtonEquipment", 10},    {"ButtonMatLab", 11},
      {"ButtonMatMat", 12},       {"ButtonEquLab", 13},       {"ButtonEquEqu", 14},       {"ButtonWithOverheads", 15},
      {"ButtonType", 1},          {"ButtonExpandAll", 7},     {"ButtonExpandChapter", 2}, {"ButtonExpandGroup", 3},
      {"ButtonExpandElement", 4}, {"ButtonExpandPosition", 6}, {"ButtonCollapseAll", 1},   {"ButtonExpand", 1},
  };
  for (const auto& [name, tag] : tags) {
    SCOPED_TRACE(name);
    EXPECT_EQ(form->item(name)->Tag, tag);
  }
  // Three tabs; thirteen groups; the tips, TipStandard among them, left for the hints.
  ASSERT_EQ(form->Ribbon->TabCount(), 3);
  const char* const tab_captions[] = {"Krok 1", "Krok 2", "Krok 3"};
  const size_t group_counts[] = {6, 4, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(form->tab(i)->Caption(), tab_captions[i]);
    EXPECT_EQ(form->tab(i)->Groups.size(), group_counts[i]);
  }
  ASSERT_NE(form->tip("TipStandard"), nullptr);
  EXPECT_EQ(form->tip("TipStandard")->Header, "TipStandard");
  EXPECT_EQ(ribbon_tips().size(), 39u);
  EXPECT_EQ(form->bar("BarQuick")->ItemLinks.Count(), 2);
  EXPECT_EQ(form->MenuApplication->ExtraPane.Header, "Ostatnio otwarte dokumenty");
  EXPECT_EQ(dx_resource_string("dxSBAR_MINIMIZERIBBON"), "&Minimalizuj wstążkę"_cp);
  EXPECT_FALSE(form->bar("BarProgress")->Visible);
  EXPECT_FALSE(form->bar("BarMoveToMorvena")->Visible) << "started without parameters";
  EXPECT_EQ(form->Caption(), "Vessaro");
  EXPECT_EQ(form->StatusBar->Panel(2).Text, "Wybierz plik...");
}

// A name the ribbon never made stops the program with a message naming it, instead of a
// null item that crashes at the user's click; so does an item asked for as another kind.
TEST_F(Main_Window, AMisspeltRibbonItemStopsTheProgramNamingIt) {
  for (const char* name : ribbon_item_names()) EXPECT_NE(form->item(name), nullptr) << name;
  Kv_Headless_Ui to_stderr;  // the message box of the dying process, where the test reads it
  EXPECT_EXIT(
      {
        Kv_Ui_Scope scope(to_stderr);
        form->item("ButtonOpne");
      },
      testing::ExitedWithCode(1), "ButtonOpne");
  EXPECT_EXIT(
      {
        Kv_Ui_Scope scope(to_stderr);
        form->item_as<TdxBarSpinEdit>(ribbon_item::ButtonOpen);
      },
      testing::ExitedWithCode(1), "ButtonOpen");
}

// The tabs show how far the wizard has come, whatever road led there.
TEST_F(Main_Window, TabsFollowTheStep) {
  struct Row {
    const char* action;
    int active;
    bool tab2, tab3;
    Wizard_Step step;
  };
  const Row rows[] = {
      {"open", 0, false, false, Wizard_Step::none},
      {"ButtonNext1", 1, true, false, Wizard_Step::table},
      {"ButtonNext2", 2, true, true, Wizard_Step::estimate},
      {"ButtonPrev3", 1, true, true, Wizard_Step::estimate},
      {"ButtonPrev2", 0, true, true, Wizard_Step::estimate},
      {"ButtonNext1", 1, true, false, Wizard_Step::table},
      {"ButtonPrev2", 0, true, false, Wizard_Step::table},
      {"ButtonClose", 0, false, false, Wizard_Step::none},
      {"open", 0, false, false, Wizard_Step::none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    if (std::string_view(row.action) == "open") open(bill_sample_pdf);
    else click(row.action);
    EXPECT_EQ(active_tab(), row.active);
    EXPECT_EQ(form->tab(1)->Visible(), row.tab2);
    EXPECT_EQ(form->tab(2)->Visible(), row.tab3);
    EXPECT_EQ(form->document().step, row.step);
  }
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

// The undo history keeps places in the table: a conversion that replaces the table
// empties it.
TEST_F(Main_Window, AConversionEmptiesTheUndoHistory) {
  struct Nothing : UndoItem {
    void Undo(bool) override {}
    void Redo(bool) override {}
  };
  open();
  form->undo_history().PushUndo(std::make_unique<Nothing>());
  EXPECT_TRUE(form->item("ButtonUndo")->Enabled());
  click("ButtonNext1");
  EXPECT_EQ(form->undo_history().count(), 0);
  EXPECT_FALSE(form->item("ButtonUndo")->Enabled());
}

// Nothing leads back to a closed file's table: closing (also by opening the next file)
// gives back the table, its view and estimate, the history that keeps places in it, and
// the object pool's empty regions that were kept for a conversion's next stage.
TEST_F(Main_Window, ClosingAConvertedFileGivesBackItsTable) {
  struct Nothing : UndoItem {
    void Undo(bool) override {}
    void Redo(bool) override {}
  };
  struct Pooled_Block final : Pooled {
    char bytes[1000];
  };
  // Pooled objects of a few regions' worth, let go: their regions stay as the pool's spares.
  auto leave_spare_regions = [] {
    std::vector<std::unique_ptr<Pooled_Block>> blocks;
    for (std::size_t i = 0; i < 3 * Node_Pool::REGION_SIZE / sizeof(Pooled_Block); ++i)
      blocks.push_back(std::make_unique<Pooled_Block>());
  };
  for (const bool by_the_next_file : {false, true}) {
    SCOPED_TRACE(by_the_next_file ? "the next file opened" : "\"Zamknij\"");
    open();
    click("ButtonNext1");
    click("ButtonNext2");
    ASSERT_EQ(form->document().step, Wizard_Step::estimate);
    ASSERT_NE(form->data_table(), nullptr);
    form->undo_history().PushUndo(std::make_unique<Nothing>());
    leave_spare_regions();
    const bool pooled = Pooled::uses_pool(sizeof(Pooled_Block));  // not under AddressSanitizer
    if (pooled) {
      ASSERT_GT(Node_Pool::shared().spare_regions(), 0u);
    }
    if (by_the_next_file) open("tests/e2e/fixtures/chapters.pdf");
    else click("ButtonClose");
    if (pooled) {
      EXPECT_EQ(Node_Pool::shared().spare_regions(), 0u);
    }
    EXPECT_EQ(form->data_table(), nullptr);
    EXPECT_EQ(form->view_table(), nullptr);
    EXPECT_EQ(main_window()->step2_page()->shown_table(), nullptr);
    EXPECT_EQ(main_window()->step2_page()->Grid->root(), nullptr);
    EXPECT_EQ(form->undo_history().count(), 0);
    EXPECT_EQ(form->document().step, Wizard_Step::none);
    if (!by_the_next_file) open();
    click("ButtonNext1");
    ASSERT_NE(form->data_table(), nullptr) << "the next conversion as the first";
    EXPECT_EQ(main_window()->step2_page()->shown_table(), form->view_table());
    click("ButtonClose");
  }
}

TEST_F(Main_Window, PostedMessagesArriveInOrderAndASpinSetFromCodePostsNothing) {
  open();
  form->posted.clear();
  PostMessage(form, WM_SHOW_PAGE, 1);  // what was queued before
  main_window()->step2_page()->filter_active = true;
  PostMessage(form, WM_FILTER_CHANGED);
  PostMessage(form, WM_SHOW_PAGE, 2);
  form->set_page_spin(2, 2);
  Application->ProcessMessages();
  const std::vector<std::pair<unsigned, intptr_t>> expected = {
      {WM_SHOW_PAGE, 1}, {WM_FILTER_CHANGED, 0}, {WM_SHOW_PAGE, 2}};
  EXPECT_EQ(form->posted, expected);
  EXPECT_EQ(form->item("ButtonFilter")->Caption(), "Usuń filtr"_cp);
  EXPECT_EQ(main_window()->step1_page()->count("viewer.show_page 2"), 1);
  // The user's own change does post, clamped to the pages there are.
  form->set_page_spin(1, 2);
  form->posted.clear();
  form->item_as<TdxBarSpinEdit>("SpinPages")->user_changed(7);
  Application->ProcessMessages();
  const std::vector<std::pair<unsigned, intptr_t>> users = {{WM_SHOW_PAGE, 2}};
  EXPECT_EQ(form->posted, users);
  EXPECT_EQ(form->item_as<TdxBarSpinEdit>("SpinPages")->Suffix(), " / 2");
}

TEST_F(Main_Window, ADropOfTwoFilesOpensTheFirst) {
  const std::u16string first = source_file(sample_pdf);
  const std::u16string second = source_file("tests/e2e/fixtures/chapters.pdf");
  form->files_dropped({win::utf16_to_utf8(first), win::utf16_to_utf8(second)});
  EXPECT_EQ(pdf_config()->source_file, first);
  EXPECT_EQ(form->loader().page_count(), 2);
  EXPECT_EQ(form->Caption(), "kosztorys.pdf - Vessaro");
  EXPECT_EQ(form->StatusBar->Panel(1).Text, "PDF");
}

TEST_F(Main_Window, CancelDuringTheTableBuildLeavesNoHalfBuiltTable) {
  open();
  click("ButtonNext1");
  ASSERT_NE(form->data_table(), nullptr);
  ASSERT_EQ(main_window()->step2_page()->shown_table(), form->view_table());
  click("ButtonPrev2");

  // The page's template drop-down is open while the conversion runs.
  form->ButtonMenuPopup(form->item("ButtonRodosTxt"));
  TRadioButton* other = nullptr;
  TPanel* panel = form->group_panel(GROUP_RODOS);
  for (int i = 0; i < panel->ControlCount(); ++i)
    if (auto* r = dynamic_cast<TRadioButton*>(panel->Controls(i)); r && r->Tag != pdf_config()->current_template)
      other = r;
  ASSERT_NE(other, nullptr);
  const int template_before = pdf_config()->current_template;

  // Converted once, the table is converted again only after something the conversion
  // reads has changed.
  form->ButtonSkipColsClick(nullptr);
  const int pages = 2;
  bool pressed = false;
  form->on_progress = [&](int position) {
    // Writing and reading take one step per page; the table build comes after them.
    if (position <= 2 * pages || pressed) return;
    form->RadioMouseUp(other);
    form->ButtonPrevNextClick(form->item("ButtonNext1"));  // a second road in: shut
    form->item("ButtonBreakProgress")->Click();
    pressed = true;
  };
  click("ButtonNext1");
  ASSERT_TRUE(pressed);
  // The previous table went once the file was read (a conversion never holds two); the
  // half-built one goes too, and nothing refers to either.
  EXPECT_EQ(form->data_table(), nullptr);
  EXPECT_EQ(form->view_table(), nullptr);
  EXPECT_EQ(main_window()->step2_page()->shown_table(), nullptr);
  EXPECT_EQ(main_window()->step2_page()->Grid->root(), nullptr);
  EXPECT_EQ(form->document().step, Wizard_Step::none);
  EXPECT_EQ(active_tab(), 0);
  EXPECT_FALSE(form->tab(1)->Visible()) << "no table to go back to";
  EXPECT_FALSE(progress_shown());
  EXPECT_FALSE(form->document().busy);
  EXPECT_EQ(pdf_config()->current_template, template_before);
  EXPECT_TRUE(ui.dialogs.empty());

  form->on_progress = nullptr;
  click("ButtonNext1");
  ASSERT_NE(form->data_table(), nullptr) << "converted afresh";
  EXPECT_EQ(main_window()->step2_page()->shown_table(), form->view_table());
  EXPECT_EQ(active_tab(), 1);
}

// Another instance on the same data folder may replace Vessaro.xml between the write
// and the read-back: the conversion reads the bytes it wrote, not the other's file.
TEST_F(Main_Window, ALayoutFileReplacedBeforeTheReadBackDoesNotChangeTheConversion) {
  open(bill_sample_pdf);  // rows under the template a fresh program ticks: no box of its own
  click("ButtonNext1");
  ASSERT_NE(form->data_table(), nullptr);
  const int rows_before = form->data_table()->row_count();
  click("ButtonPrev2");
  form->ButtonSkipColsClick(nullptr);  // a conversion is due again
  ui.dialogs.clear();
  ui.boxes.clear();
  form->on_xml_written = [](const std::string& path) { std::ofstream(path) << "<pdf2xml pages="; };
  click("ButtonNext1");
  form->on_xml_written = nullptr;
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_TRUE(ui.boxes.empty());
  ASSERT_NE(form->data_table(), nullptr);
  EXPECT_EQ(form->data_table()->row_count(), rows_before);
  EXPECT_EQ(active_tab(), 1);
}

TEST_F(Main_Window, AFailedWriteEndsOnStepOneWithOneMessage) {
  struct Row {
    const char* name;
    bool break_the_file;    // the written file is spoilt before it is read back
    bool block_the_write;   // the file cannot be replaced
    size_t dialogs, boxes;  // messages: the reader's, the window's own
  };
  const Row rows[] = {
      {"the text-layout file cannot be written", false, true, 0, 1},
  };
  open();
  click("ButtonNext1");
  click("ButtonPrev2");
  form->ButtonSkipColsClick(nullptr);  // a conversion is due again
  Data_Table* previous = form->data_table();
  const fs::path xml = fs::path(win::posix_path(pdf_config()->data_folder())) / "Vessaro.xml";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.dialogs.clear();
    ui.boxes.clear();
    form->on_xml_written = [&](const std::string& path) {
      if (row.break_the_file) std::ofstream(path) << "<pdf2xml pages=";
    };
    if (row.block_the_write) {
      // Even root cannot put a file over a folder that holds something.
      fs::remove(xml);
      fs::create_directories(xml / "kept");
    }
    click("ButtonNext1");
    EXPECT_EQ(ui.dialogs.size(), row.dialogs);
    EXPECT_EQ(ui.boxes.size(), row.boxes);
    if (row.boxes) {
      // Why, with the path: a folder stands where the file should be.
      EXPECT_EQ(ui.boxes[0].text, "Nie można zapisać pliku "_cp + win::utf8_to_cp1250(xml.string()) +
                                      " (to folder, nie plik)"_cp);
    }
    EXPECT_EQ(form->data_table(), previous);
    EXPECT_EQ(active_tab(), 0);
    EXPECT_FALSE(progress_shown());
    EXPECT_FALSE(form->document().busy);
    fs::remove_all(xml);
  }
}

TEST_F(Main_Window, OpeningBadFiles) {
  struct Row {
    const char* name;
    std::u16string path;
    int message;  // 0: none
  };
  const fs::path folder = fs::path(win::posix_path(pdf_config()->data_folder()));
  std::ofstream(folder / "notes.txt") << "text";
  std::ofstream(folder / "broken.pdf") << "%PDF-1.4 nothing";
  const Row rows[] = {
      {"not a .pdf", win::utf8_to_utf16((folder / "notes.txt").string()), 17},
      {"no such file", win::utf8_to_utf16((folder / "missing.pdf").string()), 17},
      {"not a PDF inside", win::utf8_to_utf16((folder / "broken.pdf").string()), 17},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.dialogs.clear();
    main_window()->step1_page()->open_file(row.path);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_NE(ui.dialogs[0].text.find(win::utf16_to_cp1250(row.path)), std::string::npos);
    EXPECT_FALSE(main_window()->document().conversion_pending);
    EXPECT_FALSE(form->item("ButtonNext1")->Enabled()) << "nothing was opened";
    EXPECT_FALSE(progress_shown());
    EXPECT_FALSE(form->document().busy);
  }
  // A load stopped by "Anuluj": no message, nothing loaded.
  ui.dialogs.clear();
  form->on_progress = [&](int) { form->ButtonBreakProgressClick(nullptr); };
  open();
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_FALSE(main_window()->document().conversion_pending);
  EXPECT_EQ(form->loader().page_count(), 0);
  EXPECT_FALSE(form->document().cancel);
}

TEST_F(Main_Window, EdgeCases) {
  // A one-page range: three steps of progress.
  open();
  form->set_page_range(2);
  form->item_as<TdxBarSpinEdit>("SpinPageFrom")->SetValue(2);
  form->PdfStartProgress();
  EXPECT_EQ(form->item_as<TdxBarProgressItem>("ProgressBar")->Max(), 3);

  // Closing puts the open file at the head of the recent files, once.
  KV_config_list& recent = pdf_config()->ostanio_otwarte;
  click("ButtonClose");
  ASSERT_EQ(recent.Count(), 1);
  EXPECT_EQ(recent[0], source_file(sample_pdf));
  click("ButtonClose");
  EXPECT_EQ(recent.Count(), 1) << "closing with no file changes nothing";
  open();
  EXPECT_EQ(recent.Count(), 0) << "the open file is not among the recent ones";
  click("ButtonClose");
  open("tests/e2e/fixtures/chapters.pdf");
  click("ButtonClose");
  ASSERT_EQ(recent.Count(), 2);
  EXPECT_EQ(recent[0], source_file("tests/e2e/fixtures/chapters.pdf"));

  // The recent pane lists them by name and opens the full path.
  form->MenuApplicationPopup(nullptr);
  ASSERT_EQ(form->MenuApplication->ExtraPane.Items.size(), 2u);
  EXPECT_EQ(form->MenuApplication->ExtraPane.Items[1].DisplayText, "kosztorys.pdf");
  form->LastOpenedClick(1);
  EXPECT_EQ(pdf_config()->source_file, source_file(sample_pdf));
  EXPECT_EQ(form->Caption(), "kosztorys.pdf - Vessaro");

  // Help: nothing happens when there is no help file beside the program.
  int opened = 0;
  const auto previous = set_shell_open_hook([&](const std::string&) { return ++opened, true; });
  click("ButtonHelp");
  EXPECT_EQ(opened, 0);
  set_shell_open_hook(previous);

  // The command line: an existing PDF opens, anything else is the parameter.
  struct Line_Row {
    const char* name;
    std::vector<std::u16string> args;
    std::u16string file;
    bool parameter;
  };
  const std::u16string pdf = source_file(sample_pdf);
  const std::u16string folder = source_file("tests");
  const Line_Row lines[] = {
      {"nothing", {}, u"", false},
      {"an existing pdf", {pdf}, pdf, false},
      {"a missing pdf", {u"/nowhere/x.pdf"}, u"", true},
      {"a word", {u"/m"}, u"", true},
      {"a pdf and a word", {pdf, u"/m"}, pdf, true},
      {"a folder", {folder}, folder, true},  // opened, to say it is no file
      {"a folder and a pdf", {folder, pdf}, folder, true},
  };
  for (const Line_Row& row : lines) {
    SCOPED_TRACE(row.name);
    const Command_Line line = read_command_line(row.args);
    EXPECT_EQ(line.file_to_open, row.file);
    EXPECT_EQ(line.has_parameter, row.parameter);
  }
}

TEST_F(Main_Window, ShortcutsActOnlyForReachableEnabledItems) {
  int saves = 0;
  form->item("ButtonSaveXml")->OnClick = [&](TObject*) { ++saves; };
  form->item("ButtonSaveXml")->SetEnabled(true);
  int firsts = 0;
  form->item("ButtonFirstPage")->OnClick = [&](TObject*) { ++firsts; };
  form->item("ButtonFirstPage")->SetEnabled(true);
  const int ctrl_s = ShortCut('S', ssCtrl), home = ShortCut(VK_HOME, 0);

  EXPECT_FALSE(form->Manager->execute_shortcut(ctrl_s)) << "Krok 3 is not the active tab";
  EXPECT_TRUE(form->Manager->execute_shortcut(home));
  EXPECT_EQ(firsts, 1);
  form->tab(2)->SetVisible(true);
  form->tab(2)->SetActive(true);
  form->item("ButtonSaveXml")->SetEnabled(true);  // as over an estimate with rows
  EXPECT_TRUE(form->Manager->execute_shortcut(ctrl_s));
  EXPECT_EQ(saves, 1) << "the enabled one of the two Ctrl+S items answers";
  EXPECT_FALSE(form->Manager->execute_shortcut(home)) << "Home belongs to the grid on other tabs";
  // Application-menu items answer from any tab.
  int closes = 0;
  form->item("ButtonClose")->SetEnabled(true);
  form->item("ButtonClose")->OnClick = [&](TObject*) { ++closes; };
  EXPECT_TRUE(form->Manager->execute_shortcut(ShortCut('Q', ssCtrl)));
  EXPECT_EQ(closes, 1);
}

TEST_F(Main_Window, ControlHintsBecomeTheStandardTip) {
  struct Row {
    const char* name;
    const char* hint;
    const char* header;
    const char* text;
  };
  const Row rows[] = {
      {"short and long", "Usuń szablon|Usuwa szablon własny", "Usuń szablon", "Usuwa szablon własny"},
      {"without a bar", "Dodaj", "Dodaj", "Dodaj"},
  };
  TButton button(form);
  button.SetParent(form);
  button.SetShowHint(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    button.SetHint(cp(row.hint));
    Application->ActivateHint(&button, {100, 100});
    ASSERT_NE(Application->hint_window(), nullptr);
    EXPECT_TRUE(Application->hint_window()->IsHintShown());
    EXPECT_EQ(form->tip("TipStandard")->Header, cp(row.header));
    EXPECT_EQ(form->tip("TipStandard")->Description, cp(row.text));
  }
  THintWindow* window = Application->hint_window();
  Application->CancelHint();
  EXPECT_FALSE(window->IsHintShown());
  Application->ActivateHint(&button, {100, 100});
  EXPECT_EQ(Application->hint_window(), window) << "one window, reused";
  Application->CancelHint();
}

TEST_F(Main_Window, TemplateGroupsAndTheirDropDowns) {
  // A group without templates says so; the user's group offers only "Dodaj szablon".
  form->ButtonMenuPopup(form->item("ButtonUserTxt"));
  TPanel* user = form->group_panel(GROUP_USER);
  ASSERT_EQ(user->ControlCount(), 1);
  EXPECT_EQ(user->Controls(0)->Caption(), "Dodaj szablon");
  EXPECT_TRUE(form->popup_open);
  form->ButtonMenuCloseup(form->item("ButtonUserTxt"));
  EXPECT_FALSE(form->popup_open);

  // Choosing a hidden template in its drop-down shows it and lights its group's bulb.
  TdxBarButton* bulb = form->buttons.buttons[GROUP_RODOS];
  form->ButtonBulbClick(bulb);
  EXPECT_EQ(bulb->ImageIndex(), IMAGE_BULB_OFF);
  Template_List& list = pdf_templates();
  for (int i = 0; i < list.count(); ++i)
    if (list.at(i)->group == GROUP_RODOS) {
      EXPECT_FALSE(list.at(i)->shown);
    }
  form->ButtonMenuPopup(form->item("ButtonRodosTxt"));
  TPanel* rodos = form->group_panel(GROUP_RODOS);
  TRadioButton* radio = nullptr;
  for (int i = 0; i < rodos->ControlCount() && !radio; ++i) radio = dynamic_cast<TRadioButton*>(rodos->Controls(i));
  ASSERT_NE(radio, nullptr);
  form->RadioMouseUp(radio);
  EXPECT_EQ(pdf_config()->current_template, int(radio->Tag));
  EXPECT_TRUE(list.at(int(radio->Tag))->shown);
  EXPECT_EQ(bulb->ImageIndex(), IMAGE_BULB_ON);
}

// Every command of every tab can be reached at every width down to the window's
// minimum: its control lies inside the window, or inside the drop-down of the button
// its group collapsed into. The progress group never collapses.
TEST_F(Main_Window, EveryCommandIsReachableAtEveryWidth) {
  open();
  click("ButtonNext1");
  click("ButtonNext2");
  ASSERT_EQ(form->document().step, Wizard_Step::estimate);
  form->bar("BarMoveToMorvena")->Visible = true;
  form->item("ButtonType")->SetCaption("Materiały inne (Robocizna)"_cp);  // a kind's long caption
  const auto inside = [](const TControl* c, const TControl* window) {
    const TPoint at = c->ClientToScreen({0, 0}), origin = window->ClientToScreen({0, 0});
    return at.x >= origin.x && at.x + c->Width() <= origin.x + window->Width() && at.y >= origin.y &&
           at.y + c->Height() <= origin.y + window->Height();
  };
  for (const int width : {1600, 1073, 800, 600}) {
    form->SetClientWidth(width);
    for (int t = 0; t < 3; ++t) {
      form->tab(t)->SetActive(true);
      form->show_progress(t == 0);
      Application->ProcessMessages();
      EXPECT_FALSE(form->Ribbon->group_collapsed(form->bar("BarProgress")));
      if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
        form->Ribbon->widget()->grab().save(QString(dir) + QString("/ribbon-%1-step%2.png").arg(width).arg(t + 1));
      for (TdxBar* group : form->tab(t)->Groups) {
        if (!group->Visible) continue;
        SCOPED_TRACE(std::to_string(width) + " px, " + win::cp1250_to_utf8(group->Caption));
        TdxBarSubItem* button = form->Ribbon->collapsed_group_button(group);
        Bar_Popup* popup = nullptr;
        if (button) {
          ASSERT_NE(form->Ribbon->view_of(button), nullptr);
          EXPECT_TRUE(inside(form->Ribbon->view_of(button), form));
          button->DropDown();
          popup = form->Manager->open_popup_window();
          ASSERT_NE(popup, nullptr);
          if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
            popup->widget()->grab().save(QString(dir) + QString("/collapsed-%1-%2.png").arg(width).arg(group->Name.c_str()));
        }
        for (int i = 0; i < group->ItemLinks.Count(); ++i) {
          const TdxBarItem* it = group->ItemLinks[i]->Item();
          if (!it->Visible()) continue;
          SCOPED_TRACE(it->Name);
          const Link_View* view = popup ? popup->view_of(it) : form->Ribbon->view_of(it);
          ASSERT_NE(view, nullptr);
          EXPECT_TRUE(view->Showing());
          if (!popup) {
            EXPECT_TRUE(inside(view, form));
          }
        }
        form->Manager->close_popups();
      }
    }
    if (width == 1600) {
      for (int t = 0; t < 3; ++t)
        for (TdxBar* group : form->tab(t)->Groups) EXPECT_FALSE(form->Ribbon->group_collapsed(group));
    }
  }
  form->show_progress(false);
  Application->ProcessMessages();
}

// The page spin shows the whole "199 / 199".
TEST_F(Main_Window, ThePageSpinFitsItsWidestText) {
  form->set_page_spin(199, 199);
  Application->ProcessMessages();
  const Link_View* view = form->Ribbon->view_of(form->item("SpinPages"));
  ASSERT_NE(view, nullptr);
  auto* box = view->widget()->findChild<QSpinBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "199 / 199");
  EXPECT_GE(box->width(), box->sizeHint().width());
}

// Without a file the page spin and the range show nothing to count: no "0 / 0", no
// "1 - 9999"; an open file shows its pages.
TEST_F(Main_Window, ThePageSpinsAreBlankWithoutAFile) {
  const auto shown = [this](const char* name) {
    const Link_View* view = form->Ribbon->view_of(form->item(name));
    auto* box = view ? view->widget()->findChild<QSpinBox*>() : nullptr;
    return box ? box->text().trimmed().toStdString() : std::string("(no spin)");
  };
  const auto all = [&] { return shown("SpinPages") + "|" + shown("SpinPageFrom") + "|" + shown("SpinPageTo"); };
  Application->ProcessMessages();
  EXPECT_EQ(all(), "||") << "at start";
  open();
  Application->ProcessMessages();
  const std::string pages = std::to_string(form->loader().page_count());
  EXPECT_EQ(all(), "1 / " + pages + "|1|" + pages);
  click("ButtonClose");
  Application->ProcessMessages();
  EXPECT_EQ(all(), "||") << "after closing";
  EXPECT_EQ(form->item_as<TdxBarSpinEdit>("SpinPageTo")->Value(), 9999) << "the loader's range is kept";
}

// A printout of pictures only: the user reads why nothing came out, the empty table
// says "Brak wyników", and an empty estimate cannot be saved.
TEST_F(Main_Window, APictureOnlyPrintoutSaysWhyAndSavesNothing) {
  Desktop_Seams desktop;
  open("tests/pdf/fixtures/image-only.pdf");
  ASSERT_TRUE(form->loader().loaded);
  click("ButtonNext1");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, no_rows_message(No_Rows_Reason::no_text));
  EXPECT_NE(ui.boxes[0].text.find("nie zawierają tekstu"_cp), std::string::npos);
  EXPECT_EQ(active_tab(), 1);
  const TFormStep2::Cell_Look look =
      main_window()->step2_page()->cell_look(2, 2 /* the first row under the two header rows */);
  EXPECT_EQ(look.text, "Brak wyników"_cp);
  const TRect cell = main_window()->step2_page()->Grid->CellRect(2, 2);
  EXPECT_GE(cell.right - cell.left, main_window()->step2_page()->Grid->Canvas()->TextWidth(look.text))
      << "the grid clips it to the cell";
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) form->widget()->grab().save(QString(dir) + "/empty-step2.png");
  click("ButtonNext2");
  EXPECT_EQ(active_tab(), 2);
  EXPECT_FALSE(form->item("ButtonSaveXml")->Enabled());
  EXPECT_NE(form->tip("TipSaveXml")->Description.find("pusty"_cp), std::string::npos);
  EXPECT_FALSE(form->Manager->execute_shortcut(ShortCut('S', ssCtrl)));
  EXPECT_TRUE(desktop.shown.empty()) << "no save dialog";
  // The messages of the other reasons name them.
  EXPECT_NE(no_rows_message(No_Rows_Reason::no_pages).find("zakresie"_cp), std::string::npos);
  EXPECT_NE(no_rows_message(No_Rows_Reason::no_ruled_table).find("liniami"_cp), std::string::npos);
}

// An estimate printout under the bill template a fresh program ticks: its rows are there,
// the template removes every one, and the user reads which template, why, and what to
// choose; the empty table's "Brak wyników" is drawn whole, and the save says why it waits.
TEST_F(Main_Window, APrintoutTheTemplateLeavesNoRowsOfSaysWhy) {
  open();
  ASSERT_EQ(pdf_config()->current_template, 0);
  click("ButtonNext1");
  ASSERT_NE(form->data_table(), nullptr);
  EXPECT_GT(form->data_table()->row_count(), 0);
  EXPECT_EQ(form->view_table()->first_root(), nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  const std::string& text = ui.boxes[0].text;
  EXPECT_NE(text.find(pdf_templates().at(0)->name), std::string::npos) << "names the template";
  EXPECT_NE(text.find("kolumna opisu"_cp), std::string::npos) << "says why the rows went";
  EXPECT_NE(text.find("Usuń pusty opis"_cp), std::string::npos);
  EXPECT_NE(text.find("szablon programu, który wydrukował"_cp), std::string::npos);
  EXPECT_EQ(active_tab(), 1);

  // "Brak wyników" whole, in one cell of the row; the Typ column stays blank.
  KV_tree_grid& grid = *main_window()->step2_page()->Grid;
  form->widget()->repaint();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    grid.widget()->grab().save(QString(dir) + "/no-rows-under-template.png");
  int saying = 0;
  for (int c = 2; c < grid.ColCount(); ++c) {
    if (grid.ColWidths(c) <= 0) continue;
    const TFormStep2::Cell_Look look = main_window()->step2_page()->cell_look(c, 2);
    if (look.text.empty()) continue;
    ++saying;
    EXPECT_EQ(look.text, "Brak wyników"_cp) << "column " << c;
    EXPECT_GE(grid.ColWidths(c), grid.Canvas()->TextWidth(look.text) + 8) << "the grid clips it to the cell";
  }
  EXPECT_EQ(saying, 1);

  ui.boxes.clear();
  click("ButtonNext2");
  EXPECT_FALSE(form->item("ButtonSaveXml")->Enabled());
  EXPECT_EQ(form->tip("TipSaveXml")->Description,
            "Kosztorys jest pusty: tabela kroku 2 nie ma żadnego wiersza, więc nie ma czego zapisać."_cp);

  // Rows, but a template that types no column of the printout: the tip says that.
  click("ButtonPrev3");
  click("ButtonPrev2");
  const int standard = 19;  // "Standard": no column map
  main_window()->step1_page()->scroll_to_template(standard);
  KV_Button* button = main_window()->step1_page()->template_button(standard);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button->widget(), Qt::LeftButton, {}, QPoint(button->Width() / 2, button->Height() / 2));
  Application->ProcessMessages();
  ASSERT_EQ(pdf_config()->current_template, standard);
  click("ButtonNext1");
  ASSERT_NE(form->view_table()->first_root(), nullptr);
  EXPECT_TRUE(ui.boxes.empty()) << "rows came out";
  click("ButtonNext2");
  EXPECT_FALSE(form->item("ButtonSaveXml")->Enabled());
  Import_Choices none;
  none.columns.fill(-1);
  EXPECT_EQ(form->tip("TipSaveXml")->Description, empty_estimate_message(none));
  EXPECT_NE(form->tip("TipSaveXml")->Description.find("nie nadał typu"_cp), std::string::npos);
}

// A template chosen on step 1 before the conversion, and one chosen there after it, is
// no correction of the table: opening another file asks nothing.
TEST_F(Main_Window, ATemplateChosenOnStepOneIsNoCorrection) {
  const auto choose = [](int index) {
    main_window()->step1_page()->scroll_to_template(index);
    KV_Button* button = main_window()->step1_page()->template_button(index);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->widget(), Qt::LeftButton, {}, QPoint(button->Width() / 2, button->Height() / 2));
    Application->ProcessMessages();
    ASSERT_EQ(pdf_config()->current_template, index);
  };
  open();
  choose(12);
  click("ButtonNext1");
  ASSERT_NE(form->view_table()->first_root(), nullptr);
  EXPECT_FALSE(main_window()->document().table_modified);
  click("ButtonPrev2");
  choose(19);
  click("ButtonNext1");
  click("ButtonNext2");
  EXPECT_FALSE(main_window()->document().table_modified);
  ui.dialogs.clear();
  open("tests/e2e/fixtures/chapters.pdf");
  EXPECT_TRUE(ui.dialogs.empty()) << "no unsaved-corrections question";
  EXPECT_NE(win::utf16_to_utf8(pdf_config()->source_file).find("chapters.pdf"), std::string::npos);
}

// Corrections not saved to a file are asked about before they would go: on opening
// another file, on a conversion of another page range, on closing the window.
TEST_F(Main_Window, UnsavedCorrectionsAreAskedAbout) {
  struct Row {
    const char* name;
    const char* action;  // "open", "range", "close"
    int answer;          // kv_id_yes (save), kv_id_no (discard), kv_id_cancel
    bool save_chosen;    // the save dialog is answered with a file
    bool goes_on;
  };
  const Row rows[] = {
      {"open, discard", "open", kv_id_no, false, true},
      {"open, cancel", "open", kv_id_cancel, false, false},
      {"range, save as xml", "range", kv_id_yes, true, true},
      {"range, save given up", "range", kv_id_yes, false, false},
      {"close, cancel", "close", kv_id_cancel, false, false},
      {"close, discard", "close", kv_id_no, false, true},
  };
  const std::string saved = win::posix_path(pdf_config()->data_folder()) + "zapis.xml";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Desktop_Seams desktop;
    if (row.save_chosen) desktop.answers.push_back(saved);
    open();
    click("ButtonNext1");
    Data_Table* table = form->data_table();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(form->may_discard_corrections()) << "nothing corrected yet: no question";
    EXPECT_TRUE(ui.dialogs.empty());
    main_window()->document().table_modified = true;  // what every correction of the table marks
    ui.dialogs.clear();
    ui.dialog_answers = {row.answer};
    bool went_on = false;
    if (std::string_view(row.action) == "open") {
      open("tests/e2e/fixtures/chapters.pdf");
      went_on = win::utf16_to_utf8(pdf_config()->source_file).find("chapters.pdf") != std::string::npos;
    } else if (std::string_view(row.action) == "range") {
      // The new table may take the freed one's address: the conversion counts itself.
      const long revision = form->document().step2_revision;
      click("ButtonPrev2");
      form->item_as<TdxBarSpinEdit>("SpinPageTo")->user_changed(1);
      click("ButtonNext1");
      went_on = form->document().step2_revision != revision;
    } else {
      went_on = form->CloseQuery();
    }
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_NE(ui.dialogs[0].text.find("nie zostały zapisane"_cp), std::string::npos);
    EXPECT_EQ(ui.dialogs[0].captions, "Zapisz jako xml|Odrzuć poprawki|Anuluj"_cp);
    EXPECT_EQ(went_on, row.goes_on);
    EXPECT_EQ(fs::exists(saved), row.save_chosen);
    if (row.save_chosen) {
      ASSERT_EQ(desktop.shown.size(), 1u);
      EXPECT_EQ(desktop.shown[0].filter, "Morvena XML|*.xml");
    }
    fs::remove(saved);
    main_window()->document().table_modified = false;
    form->ButtonCloseClick(nullptr);
    ui.dialogs.clear();
  }
}

// F1 opens the help beside the program in the desktop's browser; without it, a message.
TEST_F(Main_Window, HelpOpensBesideTheProgramOrSaysItIsMissing) {
  Desktop_Seams desktop;
  const fs::path folder = fs::path(win::posix_path(pdf_config()->data_folder())) / "program";
  fs::create_directories(folder);
  const std::string exe = Application->ExeName;
  Application->ExeName = (folder / "vessaro").string();
  EXPECT_TRUE(form->Manager->execute_shortcut(ShortCut(VK_F1, 0)));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("Nie znaleziono pomocy"_cp), std::string::npos);
  EXPECT_TRUE(desktop.opened.empty());
  fs::create_directories(folder / "help");
  fs::copy_file(source_path("app/help/vessaro.html"), folder / "help" / "vessaro.html");
  EXPECT_TRUE(form->Manager->execute_shortcut(ShortCut(VK_F1, 0)));
  ASSERT_EQ(desktop.opened.size(), 1u);
  EXPECT_EQ(desktop.opened[0], (folder / "help" / "vessaro.html").string());
  EXPECT_EQ(ui.boxes.size(), 1u);
  Application->ExeName = exe;
  // The help the program ships covers the three steps, the keys and what it does not do.
  std::ifstream in(source_path("app/help/vessaro.html"));
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* heading : {"Krok 1", "Krok 2", "Krok 3", "Klawisze", "Czego program nie robi"})
    EXPECT_NE(html.find(heading), std::string::npos) << heading;
}

TEST_F(Main_Window, PlacementAndRibbonStateSurviveARestart) {
  // Moved by the window system, not by code: Left and Top must follow all the same.
  const int start_left = form->Left();
  form->widget()->move(140, 90);
  Application->ProcessMessages();
  const int left = form->Left(), top = form->Top();
  ASSERT_NE(left, start_left);
  form->SetBounds(left, top, 900, 600);
  form->Ribbon->SetQuickAccessBelow(true);
  form->Ribbon->SetShowTabGroups(false);
  stop();
  start();
  EXPECT_EQ(form->Left(), left);
  EXPECT_EQ(form->Top(), top);
  EXPECT_EQ(form->Width(), 900);
  EXPECT_TRUE(form->Ribbon->QuickAccessBelow());
  EXPECT_FALSE(form->Ribbon->ShowTabGroups());
}

// The window with the sample open: its first page in the viewer, a white sheet with the
// print on it, and the screen as a fresh rendering paints it (VESSARO_PNG_DIR: written
// there to look at).
TEST_F(Main_Window, Picture) {
  const Neutral_Printout printout(sample_pdf);
  main_window()->step1_page()->open_file(printout.path);
  form->set_page_spin(1, 2);
  Application->ProcessMessages();
  const QImage image = form->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.width(), form->Width());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) image.save(QString(dir) + "/main-window.png");
  QWidget* viewer = form->step1_page()->page_view()->widget();
  const QRect area(viewer->mapTo(form->widget(), QPoint(0, 0)), viewer->size());
  ASSERT_FALSE(area.isEmpty());
  int white = 0, dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const int grey = qGray(image.pixel(x, y));
      white += grey > 245;
      dark += grey < 100;
    }
  EXPECT_GT(white, area.width() * area.height() / 5) << "the sheet";
  EXPECT_GT(dark, 300) << "the print on it";
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "main-window"));
}

// Every picture of the lists is there at its list's size, themed or drawn: a machine
// without the icon theme gets the drawn ones.
TEST_F(Main_Window, EveryPictureIsThereAtItsSize) {
  struct List {
    const char* name;
    const TcxImageList* list;
    int size;
  };
  for (const List& l : {List{"small", form->ImagesSmall, 16}, List{"large", form->ImagesLarge, 32}}) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(l.list->Count(), 50);
    for (int i = 0; i < l.list->Count(); ++i) {
      const QImage* image = l.list->image(i);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->size(), QSize(l.size, l.size)) << i;
      int opaque = 0;
      for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) opaque += qAlpha(image->pixel(x, y)) > 0;
      EXPECT_GT(opaque, l.size) << "picture " << i << " shows something";
    }
  }
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    QImage sheet(50 * 34, 52, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < 50; ++i) {
      p.drawImage(i * 34 + 8, 0, *form->ImagesSmall->image(i));
      p.drawImage(i * 34, 18, *form->ImagesLarge->image(i));
    }
    p.end();
    sheet.save(QString(dir) + "/ribbon-pictures.png");
  }
}

// The grids' own menu shows the window's 20 x 20 pictures while the window lives.
TEST_F(Main_Window, TheGridsMenuShowsTheWindowsPictures) {
  ASSERT_NE(form->ImagesGrid, nullptr);
  EXPECT_EQ(KV_column_grid::Images, form->ImagesGrid);
  EXPECT_EQ(form->ImagesGrid->Width(), 20);
  EXPECT_EQ(form->ImagesGrid->Height(), 20);
  EXPECT_EQ(form->ImagesGrid->Count(), 4) << "one per menu entry";
  KV_tree_grid* grid = main_window()->step2_page()->Grid;
  auto hook = TPopupMenu::set_popup_hook([](TPopupMenu&, int, int) { return nullptr; });
  grid->popup_menu();
  TPopupMenu::set_popup_hook(hook);
  EXPECT_EQ(grid->grid_menu()->Images, form->ImagesGrid);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(grid->menu_item(i)->ImageIndex, i);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    QImage strip(80, 20, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i) p.drawImage(i * 20, 0, form->ImagesGrid->image(i));
    p.end();
    strip.scaled(320, 80).save(QString(dir) + "/grid-menu-pictures.png");
  }
  stop();
  EXPECT_EQ(KV_column_grid::Images, nullptr) << "the pictures went with the window";
}

// A SIGTERM (a logout, a shutdown) while a question or a dialog is open ends the program
// without waiting on an answer: the box is closed as if cancelled, the window goes, what
// the question was about (a new conversion) does not happen, the settings are stored, and
// LOG.LOG says that the table's corrections were not saved. A child still waiting after
// a minute is ended by its alarm, which fails the case.
using Main_Window_Death = Main_Window;
TEST_F(Main_Window_Death, ASigtermWithAQuestionOrADialogOpenEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    const char* name;
    std::string_view command;  // what the user did before the signal
    bool corrected;            // the table holds corrections not saved
  };
  const Row rows[] = {
      {"the question at the window's close", "close", true},
      {"the question before a new conversion", "range", true},
      {"the settings dialog", "ButtonConfig", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = [&] {
      open();
      click("ButtonNext1");
      if (!form->data_table()) std::_Exit(10);
      main_window()->document().table_modified = row.corrected;
      const long revision = form->document().step2_revision;
      const std::string folder = win::posix_path(pdf_config()->data_folder());
      install_qt_ui();  // real boxes, with their own loops
      close_on_terminate_signal([this] { form->Close(); });
      ::alarm(60);
      static bool sent = false;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [] {
        if (sent || !QApplication::activeModalWidget()) return;
        sent = true;
        ::kill(::getpid(), SIGTERM);
      });
      poll.start(20);
      QTimer::singleShot(0, [&] {
        if (row.command == "close") {
          form->Close();
        } else if (row.command == "range") {
          click("ButtonPrev2");
          form->item_as<TdxBarSpinEdit>("SpinPageTo")->user_changed(1);
          click("ButtonNext1");
        } else {
          click(row.command.data());
        }
      });
      Application->MainForm = form;
      Application->Run();
      if (!sent) std::_Exit(11);
      if (form->widget()->isVisible()) std::_Exit(12);
      if (form->document().step2_revision != revision) std::_Exit(13);  // no conversion ran
      quit_without_waiting_on_terminate();
      stop();  // the destructor stores the settings
      std::ifstream log_file(folder + "LOG.LOG", std::ios::binary);
      const std::string log((std::istreambuf_iterator<char>(log_file)), std::istreambuf_iterator<char>());
      if ((log.find("nie zostały zapisane"_cp) != std::string::npos) != row.corrected) std::_Exit(14);
      if (!fs::exists(folder + "Vessaro.cfg")) std::_Exit(15);
      std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  }
}
