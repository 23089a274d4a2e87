/*
 * Looks up interface texts by index or key, from an installed translation hook or else from
 * built-in tables or the caller's default. Built-in texts are written in UTF-8 and returned in
 * Windows-1250: the indexed table is converted as a whole on first use and kept, the key-only
 * texts at each request. loc_text_by_index and both loc_text forms ask the hook first,
 * loc_builtin_text does not. Placeholders such as %lf are passed on unfilled.
 */
#include "kv/kvtxlib/kv_locale.h"

#include <vector>

#include "platform/win/codepage.h"

namespace {

// Both pointers must be set in each row, since the lookups use them without a null check.
struct Loc_Entry {
  const char* key;
  const char* utf8;  // converted once to Windows-1250
};

// Indexed by Kv_Loc_Index.
constexpr Loc_Entry loc_table[loc_table_size] = {
    {"common.close", "Zamknij"},
    {"common.name", "Nazwa"},
    {"grid.choose_columns", "Wybierz kolumny"},
    {"grid.export_into_file", "Eksportuj zawartość do pliku"},
    {"grid.one_row_list", "Lista jednowierszowa"},
    {"grid.print", "Wydrukuj"},
    {"grid.selection", "Zaznaczenie"},
    {"grid.calc_column", "Dolicz kolumnę"},
    {"grid.calc_columns", "Doliczaj kolumny"},
    {"grid.lock_column", "Zablokuj do kolumny"},
    {"grid.lock_columns", "Zablokuj kolumny"},
    {"grid.move_up", "Przenieś w górę"},
    {"grid.move_down", "Przenieś w dół"},
    {"grid.get_defaults", "Przywróć domyślne"},
    {"grid.expand_all", "Rozwiń wszystkie"},
    {"grid.collapse_all", "Zwiń wszystkie"},
    {"grid.cant_write_file", "Nie można zapisać pliku. Plik może być używany przez inny program."},
    {"editor.too_high_value", "Zbyt duża wartość.\n\nMaksymalna wartość to %lf"},
    {"editor.too_low_value", "Zbyt mała wartość.\n\nMinimalna wartość to %lf"},
    {"warning.ok", "OK"},
    {"warning.cancel", "Anuluj"},
    {"warning.ok_cancel", "OK|Anuluj"},
    {"warning.abort_retry_ignore", "Porzuć|Ponów|Ignoruj"},
    {"warning.yes_no_cancel", "Tak|Nie|Anuluj"},
    {"warning.yes_no", "Tak|Nie"},
    {"warning.retry_cancel", "Ponów|Anuluj"},
    {"warning.fatal_error", "Błąd Fatalny"},
    {"warning.error", "Błąd"},
    {"warning.warning", "Ostrzeżenie"},
    {"warning.message", "Wiadomość"},
    {"warning.question", "Pytanie"},
    {"warning.attention", "Uwaga"},
    {"warning.auto_safe", "Autozapis - Morvena"},
    {"progress.please_wait", "Proszę czekać ..."},
    {"progress.in_progress", "operacja w toku"},
    {"progress.break", "&Przerwij"},
};

// The crash-report dialog's texts; looked up by key only.
constexpr Loc_Entry error_report_texts[] = {
    {"ErrorReport.Title", "Raportowanie błędów"},
    {"ErrorReport.ErrorInProgram", "Problem z oprogramowaniem spowodował nieoczekiwany błąd w %s."},
    {"ErrorReport.Apology",
     "Przepraszamy za utrudnienia. Raport błędów został pomyślnie wygenerowany. Raport ten można "
     "wysłać do firmy Tarkvel za pomocą przycisku Wyślij Raport."},
    {"ErrorReport.Benefits", "Korzyści z wysłania raportu błędów"},
    {"ErrorReport.Benefit1", "• Szybko sprawdzimy możliwą przyczynę błędu."},
    {"ErrorReport.Benefit2",
     "• Szczegóły podane poniżej pozwolą nam zdiagnozować przyczynę problemu i znaleźć rozwiązanie."},
    {"ErrorReport.Benefit3",
     "• Jeżeli zostaną dołączone dane kontaktowe, Tarkvel może poinformować zgłaszającego błąd o jego "
     "rozwiązaniu lub kontaktować się w sprawie raportu."},
    {"ErrorReport.Contact", "Dane kontaktowe:"},
    {"ErrorReport.NameSurname", "Imię i nazwisko:"},
    {"ErrorReport.Mail", "Adres email:"},
    {"ErrorReport.Phone", "Telefon:"},
    {"ErrorReport.Details", "Szczegóły"},
    {"ErrorReport.DetailsDescription",
     "Podanie opisu powstania problemu krok po kroku pomoże nam w rozwiązaniu problemu:"},
    {"ErrorReport.AppendScreenshot", " Dołącz zrzut ekranu do raportu błędów"},
    {"ErrorReport.ShowReportContent", "Pokaż zawartość raportu błędów"},
    {"ErrorReport.Send", "Wyślij Raport"},
    {"ErrorReport.DontSend", "Nie wysyłaj"},
    {"ErrorReport.ReportContent", "Zawartość raportu błędów"},
    {"ErrorReport.ErrorReport", "Raport błędów"},
    {"ErrorReport.Screenshot", "Zrzut ekranu"},
};

const std::vector<std::string>& builtin_texts() {
  // The function-local static converts once, on the first call; concurrent first callers wait for
  // it.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    // Appending in table order keeps position i equal to row i of loc_table, which the lookups
    // rely on.
    for (const Loc_Entry& e : loc_table) out.push_back(win::utf8_to_cp1250(e.utf8));
    return out;
  }();
  return texts;
}

Kv_Translation_Hook translation_hook = nullptr;

}  // namespace

// Returning the former hook lets a caller put it back later; nullptr switches translation off.
Kv_Translation_Hook set_translation_hook(Kv_Translation_Hook hook) {
  Kv_Translation_Hook previous = translation_hook;
  translation_hook = hook;
  return previous;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view loc_key(int index) {
  if (index < 0 || index >= loc_table_size) return {};
  return loc_table[index].key;
}

// Exact, case-sensitive scan; keys of the crash-report table give nullopt here.
std::optional<int> loc_index_of(std::string_view key) {
  for (int i = 0; i < loc_table_size; ++i)
    if (key == loc_table[i].key) return i;
  return std::nullopt;
}

std::string loc_text_by_index(int index) {
  if (index < 0 || index >= loc_table_size) return {};
  // The range test comes first, so from here the hook gets only table keys; its answer is final,
  // with no fallback to the built-in text.
  if (translation_hook) return translation_hook(loc_table[index].key);
  return builtin_texts()[static_cast<size_t>(index)];
}

// Without a hook the key is not looked up at all and the default returns unconverted, so the
// caller supplies it in the encoding it needs.
std::string loc_text(std::string_view key, std::string_view default_text) {
  if (translation_hook) return translation_hook(key);
  return std::string(default_text);
}

// The indexed table is tried first, then the crash-report texts; nullopt tells an unknown key from
// an empty text.
std::optional<std::string> loc_builtin_text(std::string_view key) {
  if (std::optional<int> index = loc_index_of(key)) return builtin_texts()[static_cast<size_t>(*index)];
  for (const Loc_Entry& e : error_report_texts)
    if (key == e.key) return win::utf8_to_cp1250(e.utf8);
  return std::nullopt;
}

// Without a hook an unknown key gives an empty string, not an error.
std::string loc_text(std::string_view key) {
  if (translation_hook) return translation_hook(key);
  return loc_builtin_text(key).value_or(std::string());
}
