/*
 * Holds the estimating settings' property tables and copy rules, and works out the fixed data that
 * estimates start from: overhead tables and movable holidays. Each settings class returns a table
 * built once on first use and shared by its objects; Cfg_Ogolne's table reaches its member
 * objects, which bring tables of their own. The overhead functions write into a table the caller
 * owns: an init call sets all entries, after which copy_overheads replaces only those its sources
 * name. Holiday dates come from the Easter computation, pass through day_number_of and are kept as
 * day numbers in one table that both holiday functions read.
 */
#include "estimate/estimate_settings.h"

#include <cstring>
#include "platform/win/codepage.h"

Cfg_Ogolne* cfg_ogolne = nullptr;

// Copies member by member rather than with operator=, so the target keeps its own KV_config base
// state. A new setting has to be added here by hand as well as in the class and in published();
// left out here, it silently keeps the target's old value.
void Cfg_Ogolne::AssignTo(Cfg_Ogolne& target) const {
  // Window placements and recent lists belong to the object they were made for, so
  // they are left out.
  if (&target == this) return;

  target.opis_ikon = opis_ikon;
  target.rozpocznij_w_podstawie = rozpocznij_w_podstawie;
  target.pomin_tylde = pomin_tylde;
  target.wczytaj_ostatni = wczytaj_ostatni;
  target.wczytaj_nowy = wczytaj_nowy;
  target.dolacz_wydanie = dolacz_wydanie;
  target.autozapis_on = autozapis_on;
  target.autozapis_potwierdz = autozapis_potwierdz;
  target.powiadom_o_wersji = powiadom_o_wersji;
  target.cad_do_lewej = cad_do_lewej;
  target.pamietaj_podstawe = pamietaj_podstawe;
  target.korekcja_zestawien = korekcja_zestawien;
  target.skarvon_update = skarvon_update;
  target.wyniki_procent = wyniki_procent;
  target.wyniki_3d = wyniki_3d;
  target.ukryj_rozdz_nakl = ukryj_rozdz_nakl;
  target.edycja_nazwy = edycja_nazwy;
  target.szybki_dostep_ponizej = szybki_dostep_ponizej;
  target.minimalizuj_wstege = minimalizuj_wstege;
  target.pusta_podstawa = pusta_podstawa;
  target.graj_dzwiek = graj_dzwiek;
  target.editors_auto_select = editors_auto_select;
  target.wyniki_typ = wyniki_typ;
  target.skin = skin;
  target.line_size = line_size;
  target.wart_round = wart_round;
  target.wart_round_netto = wart_round_netto;
  target.autozapis_zapis_co = autozapis_zapis_co;
  target.split_ratio = split_ratio;
  target.podstawa = podstawa;
  target.podstawa_wlasna = podstawa_wlasna;
  target.qat_visible = qat_visible;
  target.user_colors = user_colors;
  target.przedmiar_path = przedmiar_path;
  target.show = show;
  target.use_win_scrolling = use_win_scrolling;
  target.show_prices_message = show_prices_message;
  target.quick_filter = quick_filter;
  target.kz = kz;
  target.scal_podst_width = scal_podst_width;
  target.excel_export_chapter_base = excel_export_chapter_base;
  target.excel_export_group_base = excel_export_group_base;
  target.excel_export_element_base = excel_export_element_base;
  target.logo = logo;
  target.qat_buttons = qat_buttons;
  // The member objects are copied through their own AssignTo, into the objects the target already
  // has, so pointers to them stay valid.
  renumber.AssignTo(target.renumber);
  way.AssignTo(target.way);
  round.AssignTo(target.round);
  harmonogram.AssignTo(target.harmonogram);
}

// Goes field by field and leaves the Kv_Persistent base untouched. AssignTo runs through here, so
// a new rounding field missing from this list would be lost in every settings copy.
void Config_Round::copy(Config_Round& dst, const Config_Round& src) {
  dst.round_naklad_type = src.round_naklad_type;
  dst.round_naklad = src.round_naklad;
  dst.round_ilosc_type = src.round_ilosc_type;
  dst.round_ilosc = src.round_ilosc;
  dst.round_ilosc_posr = src.round_ilosc_posr;
}

namespace {

constexpr Kv_Ident round_idents[] = {
    {"ROUND_JAK_WPISANO", ROUND_JAK_WPISANO},
    {"ROUND_STALE", ROUND_STALE},
    {"ROUND_ZALEZNE_OD_WART", ROUND_ZALEZNE_OD_WART},
    {"ROUND_SUGEROWANE", ROUND_SUGEROWANE},
};
constexpr Kv_Ident cdc_idents[] = {
    {"CDC_FORMULA_II", CDC_FORMULA_II}, {"CDC_FORMULA_I", CDC_FORMULA_I},
    {"CDC_UPZP", CDC_UPZP},             {"CDC_UPROSZCZONA", CDC_UPROSZCZONA},
};
constexpr Kv_Ident cdo_idents[] = {{"CDO_ELEMENT", CDO_ELEMENT}, {"CDO_POZYCJA", CDO_POZYCJA}};
constexpr Kv_Ident cdz_idents[] = {{"CDZ_SUMA", CDZ_SUMA}, {"CDZ_INNY", CDZ_INNY}};
constexpr Kv_Ident ren_idents[] = {{"RNND_NADRZ", RNND_NADRZ}, {"RNND_ROZDZ", RNND_ROZDZ}, {"RNND_KOSZT", RNND_KOSZT}};
// The value of each entry is a bit position in the show mask, not a mask. SHOW_COUNT is listed too
// and has value 6, so it takes bit 6.
constexpr Kv_Ident show_idents[] = {
    {"SHOW_NAKLADY", SHOW_NAKLADY},   {"SHOW_NAKL_ALT", SHOW_NAKL_ALT}, {"SHOW_WARIANTY", SHOW_WARIANTY},
    {"SHOW_POZ_ZLOZ", SHOW_POZ_ZLOZ}, {"SHOW_POZ_SCAL", SHOW_POZ_SCAL}, {"SHOW_BLOCKED", SHOW_BLOCKED},
    {"SHOW_COUNT", SHOW_COUNT},
};
constexpr Kv_Ident kz_idents[] = {{"KZ_W_CENIE", KZ_W_CENIE}, {"KZ_NARZUT", KZ_NARZUT}, {"KZ_EKSTRA", KZ_EKSTRA}};

// A property written only when its stored test says so.
Kv_Prop with_stored_test(Kv_Prop p, bool (Cfg_Ogolne::*test)() const) {
  // The cast is unchecked: the property may only be used in the table of Cfg_Ogolne, because any
  // other object would be read as the wrong class. The lambda keeps the member pointer by value,
  // so it outlives this call.
  p.stored = [test](Kv_Persistent& o) { return (static_cast<Cfg_Ogolne&>(o).*test)(); };
  return p;
}

// A text with a declared default other than empty: always offered to the stored test.
Kv_Prop ansi_with_default(const char* name, std::string Cfg_Ogolne::*member, const char* def) {
  Kv_Prop p = kv_ansi_prop(name, member);
  // A std::string copy is captured, so the test compares contents and does not depend on the
  // caller's pointer once the table is built.
  const std::string d = def;
  p.stored = [member, d](Kv_Persistent& o) { return static_cast<Cfg_Ogolne&>(o).*member != d; };
  return p;
}

}  // namespace

// The last argument of each entry repeats the member's initialiser in the class, for example 5 for
// round_naklad. The two are not tied together, so a changed default has to be changed in both
// places.
const Kv_Prop_Table& Config_Round::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_enum_prop("round_naklad_type", &Config_Round::round_naklad_type, round_idents, ROUND_ZALEZNE_OD_WART),
      kv_int_prop("round_naklad", &Config_Round::round_naklad, 5),
      kv_enum_prop("round_ilosc_type", &Config_Round::round_ilosc_type, round_idents, ROUND_JAK_WPISANO),
      kv_int_prop("round_ilosc", &Config_Round::round_ilosc, 3),
      kv_int_prop("round_ilosc_posr", &Config_Round::round_ilosc_posr, 6),
  });
  return table;
}

const Kv_Prop_Table& Config_Calculate::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_enum_prop("calculate", &Config_Calculate::calculate, cdc_idents, CDC_FORMULA_I),
      kv_enum_prop("overheads", &Config_Calculate::overheads, cdo_idents, CDO_POZYCJA),
      kv_enum_prop("zysk", &Config_Calculate::zysk, cdz_idents, CDZ_SUMA),
  });
  return table;
}

const Kv_Prop_Table& Config_Renumber::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_enum_prop("type", &Config_Renumber::type, ren_idents, RNND_NADRZ),
      kv_enum_prop("grel_type", &Config_Renumber::grel_type, ren_idents, RNND_NADRZ),
      kv_bool_prop("manual", &Config_Renumber::manual, false),
  });
  return table;
}

const Kv_Prop_Table& Cfg_Harmonogram::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_int_prop("il_dni_roboczych", &Cfg_Harmonogram::il_dni_roboczych, 5),
      kv_int_prop("il_prac", &Cfg_Harmonogram::il_prac, 6),
      kv_int_prop("il_godz", &Cfg_Harmonogram::il_godz, 8),
      kv_bool_prop("critical_path", &Cfg_Harmonogram::critical_path, false),
      kv_int_prop("param_wiadacy", &Cfg_Harmonogram::param_wiadacy, 0),
      kv_bool_prop("show", &Cfg_Harmonogram::show, true),
  });
  return table;
}

const Kv_Prop_Table& Cfg_Ogolne::published() const {
  using C = Cfg_Ogolne;
  // The four floating-point entries pass no default and rely on the class's stored tests, which
  // hold 0.01, 0.01, 10.0 and 0.75 as literals; these must follow the initialisers. The default of
  // show is bits 2 to 5, 4 + 8 + 16 + 32 = 60. Member objects and lists are handed out by address,
  // so they are worked on in place within the owner.
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_bool_prop("opis_ikon", &C::opis_ikon, true),
      kv_bool_prop("rozpocznij_w_podstawie", &C::rozpocznij_w_podstawie, true),
      kv_bool_prop("pomin_tylde", &C::pomin_tylde, true),
      kv_bool_prop("wczytaj_ostatni", &C::wczytaj_ostatni, true),
      kv_bool_prop("wczytaj_nowy", &C::wczytaj_nowy, false),
      kv_bool_prop("dolacz_wydanie", &C::dolacz_wydanie, true),
      kv_bool_prop("autozapis_on", &C::autozapis_on, true),
      kv_bool_prop("autozapis_potwierdz", &C::autozapis_potwierdz, false),
      kv_bool_prop("powiadom_o_wersji", &C::powiadom_o_wersji, true),
      kv_bool_prop("cad_do_lewej", &C::cad_do_lewej, false),
      kv_bool_prop("pamietaj_podstawe", &C::pamietaj_podstawe, true),
      kv_bool_prop("korekcja_zestawien", &C::korekcja_zestawien, false),
      kv_bool_prop("skarvon_update", &C::skarvon_update, false),
      kv_bool_prop("wyniki_procent", &C::wyniki_procent, false),
      kv_bool_prop("wyniki_3d", &C::wyniki_3d, false),
      kv_bool_prop("ukryj_rozdz_nakl", &C::ukryj_rozdz_nakl, false),
      kv_bool_prop("edycja_nazwy", &C::edycja_nazwy, false),
      kv_bool_prop("szybki_dostep_ponizej", &C::szybki_dostep_ponizej, false),
      kv_bool_prop("minimalizuj_wstege", &C::minimalizuj_wstege, false),
      kv_bool_prop("pusta_podstawa", &C::pusta_podstawa, false),
      kv_bool_prop("graj_dzwiek", &C::graj_dzwiek, false),
      kv_bool_prop("editors_auto_select", &C::editors_auto_select, true),
      kv_int_prop("wyniki_typ", &C::wyniki_typ, 0),
      kv_int_prop("skin", &C::skin, 0),
      kv_int_prop("line_size", &C::line_size, 4),
      with_stored_test(kv_float_prop("wart_round", &C::wart_round, std::nullopt), &C::wart_round_stored),
      with_stored_test(kv_float_prop("wart_round_netto", &C::wart_round_netto, std::nullopt),
                       &C::wart_round_netto_stored),
      with_stored_test(kv_float_prop("autozapis_zapis_co", &C::autozapis_zapis_co, std::nullopt),
                       &C::autozapis_zapis_co_stored),
      with_stored_test(kv_float_prop("split_ratio", &C::split_ratio, std::nullopt), &C::split_ratio_stored),
      ansi_with_default("podstawa", &C::podstawa, "KNR"),
      kv_ansi_prop("podstawa_wlasna", &C::podstawa_wlasna),
      kv_ansi_prop("qat_visible", &C::qat_visible),
      kv_ansi_prop("user_colors", &C::user_colors),
      kv_wide_prop("przedmiar_path", &C::przedmiar_path),
      kv_set_prop("show", &C::show, show_idents,
                  (1u << SHOW_WARIANTY) | (1u << SHOW_POZ_ZLOZ) | (1u << SHOW_POZ_SCAL) | (1u << SHOW_BLOCKED)),
      kv_bool_prop("use_win_scrolling", &C::use_win_scrolling, false),
      kv_bool_prop("show_prices_message", &C::show_prices_message, true),
      kv_bool_prop("quick_filter", &C::quick_filter, false),
      kv_enum_prop("kz", &C::kz, kz_idents, KZ_W_CENIE),
      kv_int_prop("scal_podst_width", &C::scal_podst_width, 0),
      ansi_with_default("excel_export_chapter_base", &C::excel_export_chapter_base, "LISTA NR"),
      ansi_with_default("excel_export_group_base", &C::excel_export_group_base, "GRUPA"),
      ansi_with_default("excel_export_element_base", &C::excel_export_element_base, "ELEMENT"),
      kv_strings_prop<C>("logo", [](C& c) { return &c.logo; }),
      kv_strings_prop<C>("qat_buttons", [](C& c) { return &c.qat_buttons; }),
      kv_object_prop<C>("renumber", [](C& c) { return &c.renumber; }),
      kv_object_prop<C>("way", [](C& c) { return &c.way; }),
      kv_object_prop<C>("round", [](C& c) { return &c.round; }),
      kv_object_prop<C>("harmonogram", [](C& c) { return &c.harmonogram; }),
      kv_collection_prop<C>("okna", [](C& c) { return &c.okna; }),
      kv_strings_prop<C>("ostatnio_otwarte", [](C& c) { return &c.ostatnio_otwarte; }),
      kv_strings_prop<C>("find_last_texts", [](C& c) { return &c.find_last_texts; }),
      kv_strings_prop<C>("replace_last_texts", [](C& c) { return &c.replace_last_texts; }),
  });
  return table;
}

// Needs both keys to be in place, so it runs after the whole file is read. Only the exact text
// "KNR" is cleared; any other basis wins over pusta_podstawa. A second call changes nothing.
void Cfg_Ogolne::Loaded() {
  if (pusta_podstawa && podstawa == "KNR") podstawa.clear();
}

// Every call overwrites the same record and returns a reference to it. A caller that needs the
// values past the next call must copy the three bytes; two references held at once show the same,
// latest values.
const CALC_METHOD_REC& calc_record_of(const Config_Calculate& way) {
  static CALC_METHOD_REC record;  // starts as 1, 1, 0
  record.calculate = way.calculate;
  record.overheads = way.overheads;
  record.zysk = way.zysk;
  return record;
}

namespace {

const char* const overhead_names[NARZUTY_COUNT] = {
    "Koszty zakupu",
    "Koszty pośrednie"_cp,  // pośrednie
    "Zysk",
    "Czynny zakład"_cp,  // zakład
    "Warunki szkodliwe",
    "", "", "", "", "",
    "Generalne wykonawstwo",
    "VAT",
};

// Differs from 0, which marks a cell that applies but is still zero. Code that adds up cells has
// to leave the -1 ones out.
constexpr double N = -1.0;  // the cell does not apply

// Rows follow overhead_names and columns follow Narzut_Column, so reordering either one shifts the
// meaning of the cells. For example, row 0 applies only in NARZ_M, and the user's rows 5 to 9 only
// in NARZ_KWOTA.
const double first_values[NARZUTY_COUNT][NARZ_COLUMNS] = {
    {N, 0, N, N, N, N, N, N},
    {0, 0, 0, N, N, N, N, 0},
    {0, 0, 0, 0, 0, 0, N, 0},
    {0, N, 0, N, N, N, N, N},
    {0, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, 0},
    {N, N, N, N, N, N, N, 0},
    {N, N, N, N, N, N, N, 0},
    {N, N, N, N, N, N, N, 0},
    {N, N, N, N, N, N, N, 0},
    {N, N, N, N, N, N, 0, 0},
    {N, N, N, N, N, N, 0, N},
};

// Same layout as first_values, but only rows 1, 2 and 11 have cells that apply.
const double second_values[NARZUTY_COUNT][NARZ_COLUMNS] = {
    {N, N, N, N, N, N, N, N},
    {0, N, 0, N, N, N, N, N},
    {0, 0, 0, N, N, 0, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, N, N},
    {N, N, N, N, N, N, 0, N},
};

// max_chars must be at most 31: the copy writes no terminator and relies on the last zero left by
// memset. Clearing all 32 bytes also removes the tail of a longer earlier name. The limit counts
// bytes, and src must not be null.
void copy_name(char (&dst)[32], const char* src, std::size_t max_chars) {
  std::memset(dst, 0, sizeof dst);
  std::size_t n = std::strlen(src);
  if (n > max_chars) n = max_chars;
  std::memcpy(dst, src, n);
}

// Overwrites all twelve entries, so names and values the user gave to entries 5 to 9 are lost;
// those names become empty.
void fill_table(NARZUTY& table, const double (&values)[NARZUTY_COUNT][NARZ_COLUMNS]) {
  for (int i = 0; i < NARZUTY_COUNT; ++i) {
    copy_name(table.poz[i].nazwa, overhead_names[i], 31);
    for (int c = 0; c < NARZ_COLUMNS; ++c) table.poz[i].wart[c] = values[i][c];
  }
}

}  // namespace

// An index outside 0 to 11 gives an empty text, not nullptr, so the result can be used as a string
// without a check.
const char* overhead_default_name(int index) {
  if (index < 0 || index >= NARZUTY_COUNT) return "";
  return overhead_names[index];
}

void init_overheads(NARZUTY& table) { fill_table(table, first_values); }
void init_overheads_2(NARZUTY& table) { fill_table(table, second_values); }

// Entries no source mentions keep what they had, so the table must be initialised first. When two
// sources share an index, the later one wins.
void copy_overheads(NARZUTY& table, const std::vector<Overhead_Source>& sources) {
  for (const Overhead_Source& s : sources) {
    if (s.index < 0 || s.index >= NARZUTY_COUNT) continue;
    NARZUT& e = table.poz[s.index];
    for (int c = 0; c < NARZ_COLUMNS; ++c) e.wart[c] = s.values[c];
    // Outside 5 to 9 the source's name is ignored and the default is written. A 35-character name
    // at index 6 keeps its first 29 characters; the same name at index 2 gives "Zysk".
    const bool user_named = s.index >= 5 && s.index <= 9;
    copy_name(e.nazwa, user_named ? s.name.c_str() : overhead_names[s.index], user_named ? 29 : 31);
  }
}

// The month must be 1 to 12; nothing is checked. A day past the month's end runs on, so 31 April
// gives the number of 1 May. Example, 1970-01-01: y 1969, era 4, yoe 369, mp 10, doy 306, doe
// 135080, unix_days 584388 + 135080 - 719468 = 0, result 25569.
std::int32_t day_number_of(int year, int month, int day) {
  // Days from 1970-01-01 of the proleptic Gregorian calendar, shifted to 1899-12-30.
  const int y = year - (month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted by 399 to round down; y = -1
  // gives era -1 and yoe 399, which keeps yoe within 0 to 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Years start in March (mp 0) and end in February (mp 11). The leap day is then the last day of
  // the year and cannot shift the month offsets, which (153 * mp + 2) / 5 gives as 0, 31, 61 and
  // so on.
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int32_t unix_days = era * 146097 + doe - 719468;
  return unix_days + 25569;  // 1970-01-01 is day 25569 of the 1899-12-30 count
}

namespace {

// Gregorian computus (anonymous algorithm).
std::int32_t easter_sunday(int year) {
  // Example for 2013: a 18, b 20, c 13, d 5, e 0, f 1, g 6, h 6, i 3, k 1, l 3, m 0; h + l + 114 =
  // 123, so month 3 and day 30 + 1 = 31, which is 31 March. The steps depend on truncating integer
  // division.
  const int a = year % 19, b = year / 100, c = year % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  // 114 stands for 22 March, the earliest possible date: with h, l and m at 0, 114 / 31 is 3 and
  // 114 % 31 + 1 is 22.
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return day_number_of(year, month, day);
}

struct Holiday_Table {
  std::int32_t days[MOVABLE_HOLIDAY_COUNT];
  Holiday_Table() {
    int n = 0;
    // Eleven years of four days fill the 44 places exactly. The loop has no bounds check, so
    // another range of years needs MOVABLE_HOLIDAY_COUNT changed with it.
    for (int year = 2013; year <= 2023; ++year) {
      const std::int32_t easter = easter_sunday(year);
      // Offsets count from Easter Sunday. For 2013 the four numbers are 41364, 41365, 41413 and
      // 41424. They rise within each year and from year to year, so the array is sorted.
      days[n++] = easter;
      days[n++] = easter + 1;
      days[n++] = easter + 49;
      days[n++] = easter + 60;
    }
  }
};

const Holiday_Table& holiday_table() {
  static const Holiday_Table table;
  return table;
}

}  // namespace

// Points into the static table, valid for the rest of the run and not to be freed. No end mark
// follows the last day; loop by MOVABLE_HOLIDAY_COUNT.
const std::int32_t* movable_holidays() { return holiday_table().days; }

// Expects the count used by day_number_of. Days in years outside the table give false, as do
// holidays with a fixed date, which the caller has to test separately.
bool is_movable_holiday(std::int32_t day_number) {
  for (std::int32_t d : holiday_table().days)
    if (d == day_number) return true;
  return false;
}

const char* host_program_name(bool with_version) { return with_version ? "MORVENA 11" : "MORVENA"; }
