#include "estimate/estimate_settings.h"

#include <cstring>

Cfg_Ogolne* cfg_ogolne = nullptr;

void Cfg_Ogolne::AssignTo(Cfg_Ogolne& target) const {
  if (&target == this) return;
  // Window placements and recent lists belong to the object they were made for.
  std::vector<std::string> okna_keep = std::move(target.okna);
  Recent_Text_List recent_keep = std::move(target.ostatnio_otwarte);
  Recent_Text_List find_keep = std::move(target.find_last_texts);
  Recent_Text_List replace_keep = std::move(target.replace_last_texts);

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
  renumber.AssignTo(target.renumber);
  way.AssignTo(target.way);
  round.AssignTo(target.round);
  harmonogram.AssignTo(target.harmonogram);

  target.okna = std::move(okna_keep);
  target.ostatnio_otwarte = std::move(recent_keep);
  target.find_last_texts = std::move(find_keep);
  target.replace_last_texts = std::move(replace_keep);
}

void Cfg_Ogolne::Loaded() {
  if (pusta_podstawa && podstawa == "KNR") podstawa.clear();
}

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
    "Koszty po\x9Crednie",  // pośrednie
    "Zysk",
    "Czynny zak\xB3" "ad",  // zakład
    "Warunki szkodliwe",
    "", "", "", "", "",
    "Generalne wykonawstwo",
    "VAT",
};

constexpr double N = -1.0;  // the cell does not apply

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

void copy_name(char (&dst)[32], const char* src, std::size_t max_chars) {
  std::memset(dst, 0, sizeof dst);
  std::size_t n = std::strlen(src);
  if (n > max_chars) n = max_chars;
  std::memcpy(dst, src, n);
}

void fill_table(NARZUTY& table, const double (&values)[NARZUTY_COUNT][NARZ_COLUMNS]) {
  for (int i = 0; i < NARZUTY_COUNT; ++i) {
    copy_name(table.poz[i].nazwa, overhead_names[i], 31);
    for (int c = 0; c < NARZ_COLUMNS; ++c) table.poz[i].wart[c] = values[i][c];
  }
}

}  // namespace

const char* overhead_default_name(int index) {
  if (index < 0 || index >= NARZUTY_COUNT) return "";
  return overhead_names[index];
}

void init_overheads(NARZUTY& table) { fill_table(table, first_values); }
void init_overheads_2(NARZUTY& table) { fill_table(table, second_values); }

void copy_overheads(NARZUTY& table, const std::vector<Overhead_Source>& sources) {
  for (const Overhead_Source& s : sources) {
    if (s.index < 0 || s.index >= NARZUTY_COUNT) continue;
    NARZUT& e = table.poz[s.index];
    for (int c = 0; c < NARZ_COLUMNS; ++c) e.wart[c] = s.values[c];
    const bool user_named = s.index >= 5 && s.index <= 9;
    copy_name(e.nazwa, user_named ? s.name.c_str() : overhead_names[s.index], user_named ? 29 : 31);
  }
}

std::int32_t day_number_of(int year, int month, int day) {
  // Days from 1970-01-01 of the proleptic Gregorian calendar, shifted to 1899-12-30.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int32_t unix_days = era * 146097 + doe - 719468;
  return unix_days + 25569;  // 1970-01-01 is day 25569 of the 1899-12-30 count
}

namespace {

// Gregorian computus (anonymous algorithm).
std::int32_t easter_sunday(int year) {
  const int a = year % 19, b = year / 100, c = year % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return day_number_of(year, month, day);
}

struct Holiday_Table {
  std::int32_t days[MOVABLE_HOLIDAY_COUNT];
  Holiday_Table() {
    int n = 0;
    for (int year = 2013; year <= 2023; ++year) {
      const std::int32_t easter = easter_sunday(year);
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

const std::int32_t* movable_holidays() { return holiday_table().days; }

bool is_movable_holiday(std::int32_t day_number) {
  for (std::int32_t d : holiday_table().days)
    if (d == day_number) return true;
  return false;
}

const char* host_program_name(bool with_version) { return with_version ? "MORVENA 11" : "MORVENA"; }
