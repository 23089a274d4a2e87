/*
 * Holds the contents of the main window's ribbon as constant tables and hands them out as
 * read-only spans. The tables refer to each other by text alone: a group names its tab, and an
 * item row names the group, menu or sub item it goes into and the screen tip it shows. The
 * compiler does not check these names, so a renamed group, item or tip has to be changed in each
 * table that mentions it. The item names at the end come from the header's macro list and not from
 * the rows, so those two are kept in step by hand.
 */
#include "app/ribbon_table.h"

#include "platform/ribbon/ribbon_items.h"

namespace {

using K = Ribbon_Item_Kind;

// Values in the VCL shortcut format: the virtual key in the low byte, with 0x4000 added for Ctrl
// and 0x8000 for Alt. Ctrl+O is 0x4000 | 0x4F = 0x404F. A letter's key code is its upper-case
// ASCII code, so 'o' would mean a different key. Rows that give a bare code such as vcl::VK_HOME
// or vcl::VK_F1 use the key without a modifier. ctrl_s stands in two rows, the xls save of step 2
// and the xml save of step 3, so a shortcut value alone does not identify an item.
const int ctrl_o = 0x4000 | 'O', ctrl_q = 0x4000 | 'Q', ctrl_s = 0x4000 | 'S', ctrl_f = 0x4000 | 'F',
          ctrl_z = 0x4000 | 'Z', ctrl_y = 0x4000 | 'Y', ctrl_k = 0x4000 | 'K', alt_f4 = 0x8000 | vcl::VK_F4;

// The first text is the key that the rows of bars repeat in their tab field, the second is the
// caption the user reads. A caption can be reworded freely here, while a changed key would leave
// the groups of that tab pointing at nothing.
const Ribbon_Tab_Row tabs[] = {
    {"TabStep1", "Krok 1"},
    {"TabStep2", "Krok 2"},
    {"TabStep3", "Krok 3"},
};

// Each row hangs a group on a tab, and the item rows then use the group's name, not its caption,
// as their place. The spaces around some captions are part of the data: "Nawigacja", " Nawigacja "
// and "  Nawigacja  " read the same on screen but differ as strings, as do the three forms of
// "Widok". With them no two groups share a caption, so trimming the texts would create duplicates
// for code that tells groups apart by caption.
const Ribbon_Bar_Row bars[] = {
    {"TabStep1", "BarNavStep1", "Nawigacja"},
    {"TabStep1", "BarPages", "Strony"},
    {"TabStep1", "BarView1", "  Widok  "},
    {"TabStep1", "BarTemplates", "Szablony"},
    {"TabStep1", "BarEditPdf", "Edycja Pdf"},
    {"TabStep1", "BarProgress", "Postęp"},
    {"TabStep2", "BarNavStep2", " Nawigacja "},
    {"TabStep2", "BarFile", "Plik"},
    {"TabStep2", "BarEdit", "Edycja"},
    {"TabStep2", "BarViewStep2", "Widok"},
    {"TabStep3", "BarNavStep3", "  Nawigacja  "},
    {"TabStep3", "BarMoveToMorvena", "Morvena"},
    {"TabStep3", "BarViewStep3", " Widok "},
};

// Image numbers: ImagesLarge for large links, ImagesSmall for small ones.
const Ribbon_Row rows[] = {
    // Krok 1
    {"ButtonOpen", K::large_button, "BarNavStep1", "Otwórz", ctrl_o, "tip_open", 0, 0, false, 0, 0},
    {"ButtonNext1", K::large_button, "BarNavStep1", "Następny krok", 0, "tip_next_krok", 0, 0, false, 1, 1},
    {"LabelPage", K::label, "BarPages", "Strona:", 0, "", 0},
    {"ButtonFirstPage", K::small_button, "BarPages", "Pierwsza strona", vcl::VK_HOME, "tip_first_page", 0, 0, false, -1, 10},
    {"ButtonPrevPage", K::small_button, "BarPages", "Poprzednia strona", vcl::VK_PRIOR, "tip_prev_page", 0, 0, false, -1, 11},
    {"SpinPages", K::spin, "BarPages", "", 0, "", 0, 55},
    {"ButtonNextPage", K::small_button, "BarPages", "Następna strona", vcl::VK_NEXT, "tip_next_page", 0, 0, false, -1, 12},
    {"ButtonLastPage", K::small_button, "BarPages", "Ostatnia strona", vcl::VK_END, "tip_last_page", 0, 0, false, -1, 13},
    {"LabelRange", K::label, "BarPages", "Zakres:    ", 0, "TipRange", 0, 0, true},
    {"SpinPageFrom", K::spin, "BarPages", "", 0, "TipRange", 0, 55},
    {"SpinPageTo", K::spin, "BarPages", "-", 0, "TipRange", 0, 55},
    {"ButtonZoomOut", K::large_button, "BarView1", "Pomniejsz", 0, "", 0, 0, false, 2, 2},
    {"ButtonZoomIn", K::large_button, "BarView1", "Powiększ", 0, "", 0, 0, false, 3, 3},
    // Each group's bulb with its drop-down in one row, three groups to a column.
    {"ButtonMorvena", K::glyph_button, "BarTemplates", "MORVENA::Żarówka", 0, "TipBulb", 0, 0, false, -1, 18},
    {"ButtonMorvenaTxt", K::sub_item, "BarTemplates", "MORVENA", 0, "TipMorvena", 0, 0, false, -1, -1, true},
    {"ButtonNorma", K::glyph_button, "BarTemplates", "Norma::Żarówka", 0, "TipBulb", 1, 0, false, -1, 18},
    {"ButtonNormaTxt", K::sub_item, "BarTemplates", "Norma", 0, "TipNorma", 1, 0, false, -1, -1, true},
    {"ButtonRodos", K::glyph_button, "BarTemplates", "Rodos::Żarówka", 0, "TipBulb", 2, 0, false, -1, 18},
    {"ButtonRodosTxt", K::sub_item, "BarTemplates", "Rodos", 0, "TipRodos", 2, 0, false, -1, -1, true},
    {"ButtonEdbud", K::glyph_button, "BarTemplates", "Edbud::Żarówka", 0, "TipBulb", 3, 0, true, -1, 18},
    {"ButtonEdbudTxt", K::sub_item, "BarTemplates", "Edbud", 0, "TipEdbud", 3, 0, false, -1, -1, true},
    {"ButtonWinbud", K::glyph_button, "BarTemplates", "Winbud::Żarówka", 0, "TipBulb", 4, 0, false, -1, 18},
    {"ButtonWinbudTxt", K::sub_item, "BarTemplates", "Winbud", 0, "TipWinbud", 4, 0, false, -1, -1, true},
    {"ButtonSeko", K::glyph_button, "BarTemplates", "Seko::Żarówka", 0, "", 5, 0, false, -1, 18},
    {"ButtonSekoTxt", K::sub_item, "BarTemplates", "Seko", 0, "", 5, 0, false, -1, -1, true},
    {"ButtonOther", K::glyph_button, "BarTemplates", "Inne::Żarówka", 0, "TipBulb", 6, 0, true, -1, 18},
    {"ButtonOtherTxt", K::sub_item, "BarTemplates", "Inne", 0, "TipOther", 6, 0, false, -1, -1, true},
    {"ButtonUser", K::glyph_button, "BarTemplates", "Własne::Żarówka", 0, "TipBulb", 7, 0, false, -1, 17},
    {"ButtonUserTxt", K::sub_item, "BarTemplates", "Własne", 0, "TipUser", 7, 0, false, -1, -1, true},
    {"ButtonShowTemplates", K::large_check, "BarTemplates", "Pokaż szablony", 0, "tip_pokaz_szablony", 0, 0, true, 4, 4},
    {"ContainerMorvena", K::container, "ButtonMorvenaTxt", "", 0, "", 0},
    {"ContainerNorma", K::container, "ButtonNormaTxt", "", 0, "", 0},
    {"ContainerRodos", K::container, "ButtonRodosTxt", "", 0, "", 0},
    {"ContainerEdbud", K::container, "ButtonEdbudTxt", "", 0, "", 0},
    {"ContainerWinbud", K::container, "ButtonWinbudTxt", "", 0, "", 0},
    {"ContainerSeko", K::container, "ButtonSekoTxt", "", 0, "", 0},
    {"ContainerOther", K::container, "ButtonOtherTxt", "", 0, "", 0},
    {"ContainerUser", K::container, "ButtonUserTxt", "", 0, "", 0},
    {"ButtonSetupCols", K::large_check, "BarEditPdf", "Ustaw kolumny", 0, "", 0, 0, false, 5, 5},
    {"ButtonSkipCols", K::large_button, "BarEditPdf", "Pomiń kolumny z pliku", 0, "", 0, 0, false, 39, 39},
    {"LabelWait", K::label, "BarProgress", "Proszę czekać...", 0, "", 0},
    {"ProgressBar", K::progress, "BarProgress", "", 0, "", 0},
    {"ButtonBreakProgress", K::small_button, "BarProgress", "Anuluj", 0, "tip_break_process", 0, 0, false, -1, 6},
    // Krok 2
    {"ButtonPrev2", K::large_button, "BarNavStep2", "Poprzedni krok", 0, "tip_prev_krok", 0, 0, false, 7, 7},
    {"ButtonNext2", K::large_button, "BarNavStep2", "Następny krok", 0, "tip_next_krok", 0, 0, false, 1, 1},
    {"ButtonSaveXls", K::large_button, "BarFile", "Zapisz jako xls", ctrl_s, "TipSaveXls", 0, 0, false, 10, 10},
    {"ButtonType", K::drop_down_button, "BarEdit", "Ustaw typ", 0, "TipType", 1, 0, false, 11, 11},
    {"ButtonInsertRow", K::small_button, "BarEdit", "Wstaw wiersz", 0, "tip_dodaj_wiersz", 0, 0, true, -1, 20},
    {"ButtonDeleteRow", K::small_button, "BarEdit", "Usuń wiersz", 0, "TipDeleteRow", 0, 0, false, -1, 21},
    {"ButtonInsertCol", K::small_button, "BarEdit", "Wstaw kolumnę", 0, "tip_dodaj_kolumne", 0, 0, true, -1, 22},
    {"ButtonDeleteCol", K::small_button, "BarEdit", "Usuń kolumnę", 0, "TipDeleteCol", 0, 0, false, -1, 23},
    {"ButtonMoveLeft", K::small_button, "BarEdit", "Przesuń w lewo", 0, "tip_przesun_lewo", 0, 0, true, -1, 14},
    {"ButtonMoveRight", K::small_button, "BarEdit", "Przesuń w prawo", 0, "tip_przesun_prawo", 0, 0, false, -1, 15},
    {"ButtonRecognizeRow", K::small_button, "BarEdit", "Rozpoznaj typ wiersza", 0, "tip_rozpoznaj", 0, 0, true, -1, 24},
    {"ButtonRecognizeCol", K::small_button, "BarEdit", "Rozpoznaj typ kolumny", 0, "tip_rozpoznaj_col", 0, 0, false, -1, 26},
    {"ButtonFindReplace", K::large_check, "BarEdit", "Znajdź / Zamień", ctrl_f, "tip_find_replace", 0, 0, true, 12, 12},
    {"ButtonUndo", K::drop_down_button, "BarEdit", "Cofnij", ctrl_z, "", 0, 0, true, 13, 13},
    {"ButtonRedo", K::drop_down_button, "BarEdit", "Przywróć", ctrl_y, "", 0, 0, false, 14, 14},
    {"ButtonFilter", K::drop_down_button, "BarViewStep2", "Filtr", 0, "tip_filtr", 0, 0, false, 8, 8},
    {"ButtonOptions", K::large_check, "BarViewStep2", "Pokaż opcje", 0, "tip_pokaz_opcje", 0, 0, false, 15, 15},
    {"ButtonNone", K::large_item, "MenuType", "(brak)", 0, "", 0, 0, false, 16, 16},
    {"ButtonChapter", K::large_item, "MenuType", "Rozdział", 0, "", 1, 0, false, 17, 27},
    {"ButtonGroup", K::large_item, "MenuType", "Grupa", 0, "", 2, 0, false, 18, 28},
    {"ButtonElement", K::large_item, "MenuType", "Element", 0, "", 3, 0, false, 19, 29},
    {"ButtonPositionCplx", K::large_item, "MenuType", "Pozycja szczegółowa", 0, "", 4, 0, false, 20, 30},
    {"ButtonPositionSmpl", K::large_item, "MenuType", "Pozycja uproszczona", 0, "", 5, 0, false, 21, 31},
    {"ButtonAddition", K::large_item, "MenuType", "Dodatek", 0, "", 6, 0, false, 22, 32},
    {"ButtonComment", K::large_item, "MenuType", "Komentarz", 0, "", 7, 0, false, 23, 33},
    {"ButtonLabour", K::large_item, "MenuType", "Robocizna", 0, "", 8, 0, false, 24, 34},
    {"ButtonMaterial", K::large_item, "MenuType", "Materiały", 0, "", 9, 0, false, 25, 35},
    {"ButtonEquipment", K::large_item, "MenuType", "Sprzęt", 0, "", 10, 0, false, 26, 36},
    {"ButtonMatLab", K::large_item, "MenuType", "Materiały inne (Robocizna)", 0, "", 11, 0, false, 27, 37},
    {"ButtonMatMat", K::large_item, "MenuType", "Materiały inne (Materiały)", 0, "", 12, 0, false, 28, 37},
    {"ButtonEquLab", K::large_item, "MenuType", "Sprzęt inny (Robocizna)", 0, "", 13, 0, false, 29, 36},
    {"ButtonEquEqu", K::large_item, "MenuType", "Sprzęt inny (Sprzęt)", 0, "", 14, 0, false, 30, 36},
    {"ButtonWithOverheads", K::large_item, "MenuType", "Razem z narzutami", 0, "", 15, 0, false, 31, 16},
    {"ContainerFilter", K::container, "MenuFilter", "", 0, "", 0},
    {"ContainerUndo", K::container, "MenuUndo", "", 0, "", 0},
    {"ContainerRedo", K::container, "MenuRedo", "", 0, "", 0},
    // Krok 3
    {"ButtonPrev3", K::large_button, "BarNavStep3", "Poprzedni krok", 0, "tip_prev_krok", 0, 0, false, 7, 7},
    {"ButtonSaveXml", K::large_button, "BarNavStep3", "Zapisz jako xml", ctrl_s, "TipSaveXml", 0, 0, false, 32, 32},
    {"ButtonMoveToMorvena", K::large_button, "BarMoveToMorvena", "Przenieś do Morveny", 0, "tip_przenies_morvena", 0, 0, false, 33, 33},
    {"ButtonMoveUp", K::small_button, "BarViewStep3", "Przesuń w górę", 0, "", 0, 0, false, -1, 40},
    {"ButtonMoveDown", K::small_button, "BarViewStep3", "Przesuń w dół", 0, "", 0, 0, false, -1, 41},
    {"ButtonMoveLeft3", K::small_button, "BarViewStep3", "Przesuń w lewo", 0, "", 0, 0, false, -1, 14},
    {"ButtonMoveRight3", K::small_button, "BarViewStep3", "Przesuń w prawo", 0, "", 0, 0, false, -1, 15},
    {"SpinExpand", K::spin, "BarViewStep3", "Poziom rozwinięcia", 0, "", 0, 43},
    {"ButtonExpand", K::drop_down_button, "BarViewStep3", "Zwiń wszystkie", 0, "", 1, 0, true, 34, 34},
    {"ButtonExpandAll", K::menu_item, "MenuExpand", "Rozwiń wszystkie", 0, "", 7, 0, false, -1, 42},
    {"ButtonExpandChapter", K::menu_item, "MenuExpand", "Rozwiń do rozdziałów", 0, "", 2, 0, false, -1, 27},
    {"ButtonExpandGroup", K::menu_item, "MenuExpand", "Rozwiń do grup", 0, "", 3, 0, false, -1, 28},
    {"ButtonExpandElement", K::menu_item, "MenuExpand", "Rozwiń do elementów", 0, "", 4, 0, false, -1, 29},
    {"ButtonExpandPosition", K::menu_item, "MenuExpand", "Rozwiń do pozycji", 0, "", 6, 0, false, -1, 30},
    {"ButtonCollapseAll", K::menu_item, "MenuExpand", "Zwiń wszystkie", 0, "", 1, 0, false, -1, 43},
    // The application menu and the quick-access toolbar
    {"ButtonOpen", K::link, "MenuApplication", "", 0, "", 0},
    {"ButtonClose", K::menu_item, "MenuApplication", "Zamknij", ctrl_q, "TipClose", 0, 0, false, 9, 9},
    {"ButtonHelp", K::menu_item, "MenuApplication", "Tematy pomocy", vcl::VK_F1, "TipHelp", 0, 0, true, 35, 44},
    {"ButtonUpdate", K::menu_item, "MenuApplication", "Aktualizacja", 0, "", 0, 0, false, 36, 45},
    {"ButtonAbout", K::menu_item, "MenuApplication", "O programie", 0, "tip_o_programie", 0, 0, false, 37, 46},
    {"ButtonConfig", K::menu_item, "MenuApplicationButtons", "Konfiguracja", ctrl_k, "tip_konfiguracja", 0, 0, false, -1, 47},
    {"ButtonExit", K::menu_item, "MenuApplicationButtons", "Zakończ", alt_f4, "TipExit", 0, 0, false, -1, 48},
    {"ButtonOpen", K::link, "BarQuick", "", 0, "", 0},
    {"ButtonClose", K::link, "BarQuick", "", 0, "", 0},
};

// The key of a tip is its name, which must match the tip field of an item row letter for letter;
// both spellings in use, "tip_open" and "TipRange", are plain text with no rule behind them. One
// tip can serve several items: "TipRange" belongs to the range label and both of its spin edits,
// and "TipBulb" to the bulbs of several template groups. A new wording there shows up at all of
// them. The header may differ from the item's caption, as with "Zapisz xls" for the button "Zapisz
// jako xls".
const Ribbon_Tip_Row tips[] = {
    {"tip_open", "Otwórz", "Otwiera istniejący plik *.pdf"},
    {"TipRange", "Zakres", "Umożliwia ustawienie zakresu stron do konwersji"},
    {"tip_first_page", "Pierwsza strona", "Wyświetla pierwszą stronę"},
    {"tip_prev_page", "Poprzednia strona", "Wyświetla poprzednią stronę"},
    {"tip_next_page", "Następna strona", "Wyświetla następną stronę"},
    {"tip_last_page", "Ostatnia strona", "Wyświetla ostatnią stronę"},
    {"TipMorvena", "Szablony MORVENA", "Umożliwia wybór szablonu MORVENA"},
    {"TipNorma", "Szablony Norma", "Umożliwia wybór szablonu Norma"},
    {"TipRodos", "Szablony Rodos", "Umożliwia wybór szablonu Rodos"},
    {"TipOther", "Szablony Inne", "Umożliwia wybór szablonu z grupy Inne"},
    {"TipUser", "Szablony Własne", "Umożliwia dołożenie/usunięcie oraz wybór szablonu własnego"},
    {"TipEdbud", "Szablony Edbud", "Umożliwia wybór szablonu Edbud"},
    {"TipWinbud", "Szablony Winbud", "Umożliwia wybór szablonu Winbud"},
    {"TipBulb", "Pokaż/ukryj", "Pokazuje bądź ukrywa szablony w panelu wyboru szablonów"},
    {"tip_pokaz_szablony", "Pokaż szablony",
     "Otwiera/zamyka okno podglądu szablonów wg. których rozpoznawany jest wczytany plik pdf."},
    {"tip_break_process", "Przerwij", "Przerywa wykonywanie czynności"},
    {"tip_prev_krok", "Poprzedni krok", "Umożliwia cofnięcie do poprzedniego kroku"},
    {"tip_next_krok", "Następny krok", "Umożliwia przejście do kolejnego kroku"},
    {"TipType", "Ustaw typ", "Umożliwia ustawienie typu wiersza"},
    {"TipSaveXls", "Zapisz xls", "Umożliwia zapisanie jako plik *.xls"},
    {"TipDeleteRow", "Usuń wiersz", "Usuwa zaznaczone wiersze"},
    {"TipDeleteCol", "Usuń kolumnę", "Usuwa bieżącą kolumnę"},
    {"tip_dodaj_kolumne", "Wstaw kolumnę", "Wstawia pustą kolumnę przed bieżącą"},
    {"tip_dodaj_wiersz", "Wstaw wiersz", "Wstawia pusty wiersz nad bieżącym"},
    {"tip_przesun_lewo", "Przesuń w lewo", "Przesuwa bieżącą kolumnę w lewo"},
    {"tip_przesun_prawo", "Przesuń w prawo", "Przesuwa bieżącą kolumnę w prawo"},
    {"tip_filtr", "Filtr", "Wyświetla wiersze w/g wybranych kryteriów"},
    {"tip_pokaz_opcje", "Pokaż opcje", "Wyświetla okno opcji zaawansowanych"},
    {"tip_rozpoznaj", "Rozpoznaj typ wiersza", "Automatycznie ustawia typ wiersza."},
    {"tip_rozpoznaj_col", "Rozpoznaj typ kolumny", "Automatycznie ustawia typ kolumny."},
    {"tip_find_replace", "Znajdź / Zamień", "Umożliwia znalezienie i zamianę określonego tekstu"},
    {"TipSaveXml", "Zapisz xml", "Umożliwia zapisanie pliku jako *.xml"},
    {"tip_przenies_morvena", "Przenieś do Morveny", "Zamyka program Vessaro i przenosi dane do programu Morvena"},
    {"TipClose", "Zamknij dokument", "Zamyka bieżący dokument"},
    {"tip_o_programie", "O Programie", "Wyświetla informacje o programie i producencie programu"},
    {"TipHelp", "Tematy pomocy", "Wyświetla tematy pomocy programu Vessaro"},
    {"tip_konfiguracja", "Konfiguracja (Ctrl+K)", "Ustawia różne opcje programu"},
    {"TipExit", "Zakończ", "Kończy pracę z programem Vessaro"},
    {"TipStandard", "TipStandard", ""},
};

}  // namespace

// The span takes its length from the array, so a tab added to the table needs no count changed
// elsewhere. It only refers to the array, which has static storage, and so stays valid until the
// program ends.
std::span<const Ribbon_Tab_Row> ribbon_tabs() { return tabs; }
// Groups come in table order, those of one tab side by side: six for step 1, four for step 2 and
// three for step 3. A caller can create the tabs first and then find the tab of each group by its
// name.
std::span<const Ribbon_Bar_Row> ribbon_bars() { return bars; }
// Rows are meant to be read from first to last. "ButtonOpen" is made by its first row as a large
// button; its later K::link rows, for the application menu and "BarQuick", only place it again,
// which is why their caption and tip are empty. Tags carry meaning between rows: a template
// group's bulb and drop-down share one tag, 0 to 7, and in "MenuType" the tag is the row kind,
// whose large image is 16 + tag. "ButtonElement" has tag 3 and so large image 19. A new row kind
// has to keep that sum, or it shows another kind's picture.
std::span<const Ribbon_Row> ribbon_rows() { return rows; }
// Tips are searched by name, so their order has no effect on which item gets which. A row whose
// tip is "" asks for none and needs no entry here.
std::span<const Ribbon_Tip_Row> ribbon_tips() { return tips; }

namespace {
// Turns one entry of the header's list into a quoted name and a comma, so X(ButtonOpen) becomes
// "ButtonOpen", in the array below. The comma left after the last entry is allowed in an
// initialiser. The macro is undefined right after use, which keeps the helper name from reaching
// later code.
#define VESSARO_RIBBON_ITEM_TEXT(name) #name,
// The constants of ribbon_item are made from the same list, so a name in this array always has a
// constant with the same text. The list does not follow the rows by itself: an item that code
// should reach by name needs both a row and an entry in the list. A row can do without the entry,
// as "LabelWait" does. An item appears here once however many links it has; "ButtonOpen" has three
// rows and one name.
const char* const item_names[] = {VESSARO_RIBBON_ITEMS(VESSARO_RIBBON_ITEM_TEXT)};
#undef VESSARO_RIBBON_ITEM_TEXT
}  // namespace

// Gives the names to compare with the items a ribbon really holds. An entry without a row compiles
// without complaint, so only such a comparison at run time can reveal it.
std::span<const char* const> ribbon_item_names() { return item_names; }
