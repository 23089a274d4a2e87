#pragma once
// General estimating settings: the one global Cfg_Ogolne with its rounding, calculation,
// renumbering and schedule members, the calculation-method record that estimate headers
// embed, the two overhead tables every estimate-level node starts with, and the
// movable-holiday table of the schedule. The object has no file in this program: it
// keeps its defaults, and the import only flips renumber.manual.
#include <cstdint>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_config.h"
#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_windows.h"

// Rounding of resource norms and quantities.
enum CONFIG_ROUND_type : std::uint8_t {
  ROUND_JAK_WPISANO = 0,
  ROUND_STALE = 1,
  ROUND_ZALEZNE_OD_WART = 2,
  ROUND_SUGEROWANE = 3,
};

enum CDC_TYPE : std::uint8_t { CDC_FORMULA_II = 0, CDC_FORMULA_I = 1, CDC_UPZP = 2, CDC_UPROSZCZONA = 3 };
enum CDO_TYPE : std::uint8_t { CDO_ELEMENT = 0, CDO_POZYCJA = 1 };
enum CDZ_TYPE : std::uint8_t { CDZ_SUMA = 0, CDZ_INNY = 1 };
enum REN_NODE_type : std::uint8_t { RNND_NADRZ = 0, RNND_ROZDZ = 1, RNND_KOSZT = 2 };
enum SHOW_type : std::uint8_t {
  SHOW_NAKLADY, SHOW_NAKL_ALT, SHOW_WARIANTY, SHOW_POZ_ZLOZ, SHOW_POZ_SCAL, SHOW_BLOCKED, SHOW_COUNT
};
enum KZ_type : std::uint8_t { KZ_W_CENIE = 0, KZ_NARZUT = 1, KZ_EKSTRA = 2 };

// The member objects are plain settings: copyable, each AssignTo copies all its keys.
class Config_Round : public Kv_Persistent {
public:
  Config_Round() = default;
  Config_Round(const Config_Round&) = default;
  Config_Round& operator=(const Config_Round&) = default;
  const Kv_Prop_Table& published() const override;
  void AssignTo(Config_Round& target) const { copy(target, *this); }
  // The five rounding bytes.
  static void copy(Config_Round& dst, const Config_Round& src);

  CONFIG_ROUND_type round_naklad_type = ROUND_ZALEZNE_OD_WART;
  std::int32_t round_naklad = 5;       // decimals 0..6
  CONFIG_ROUND_type round_ilosc_type = ROUND_JAK_WPISANO;
  std::int32_t round_ilosc = 3;        // decimals 0..6: the quantity decimals of new nodes
  std::int32_t round_ilosc_posr = 6;   // decimals 0..6
};

class Config_Calculate : public Kv_Persistent {
public:
  Config_Calculate() = default;
  Config_Calculate(const Config_Calculate&) = default;
  Config_Calculate& operator=(const Config_Calculate&) = default;
  const Kv_Prop_Table& published() const override;
  void AssignTo(Config_Calculate& target) const { target = *this; }

  CDC_TYPE calculate = CDC_FORMULA_I;
  CDO_TYPE overheads = CDO_POZYCJA;
  CDZ_TYPE zysk = CDZ_SUMA;
};

class Config_Renumber : public Kv_Persistent {
public:
  Config_Renumber() = default;
  Config_Renumber(const Config_Renumber&) = default;
  Config_Renumber& operator=(const Config_Renumber&) = default;
  const Kv_Prop_Table& published() const override;
  void AssignTo(Config_Renumber& target) const { target = *this; }

  REN_NODE_type type = RNND_NADRZ;
  REN_NODE_type grel_type = RNND_NADRZ;
  bool manual = false;  // true: the printed numbers are kept
};

class Cfg_Harmonogram : public Kv_Persistent {
public:
  Cfg_Harmonogram() = default;
  Cfg_Harmonogram(const Cfg_Harmonogram&) = default;
  Cfg_Harmonogram& operator=(const Cfg_Harmonogram&) = default;
  const Kv_Prop_Table& published() const override;
  void AssignTo(Cfg_Harmonogram& target) const { target = *this; }

  std::int32_t il_dni_roboczych = 5;
  std::int32_t il_prac = 6;
  std::int32_t il_godz = 8;
  bool critical_path = false;
  std::int32_t param_wiadacy = 0;
  bool show = true;
};

// The general estimating settings. A settings object of the store: its published
// properties are the keys of the settings file (this program gives it no file).
class Cfg_Ogolne : public KV_config {
public:
  explicit Cfg_Ogolne(std::u16string file_name = {}) : KV_config(std::move(file_name)) {}
  const Kv_Prop_Table& published() const override;

  // Copies every key except the window placements and the three recent-text lists.
  void AssignTo(Cfg_Ogolne& target) const;
  // After a settings file was read: an empty basis was asked for and the default stands.
  void Loaded();
  // Stored tests: a key is written to the settings file only when its test is true.
  bool podstawa_stored() const { return podstawa != "KNR"; }
  bool wart_round_stored() const { return wart_round != 0.01; }
  bool wart_round_netto_stored() const { return wart_round_netto != 0.01; }
  bool autozapis_zapis_co_stored() const { return autozapis_zapis_co != 10.0; }
  bool split_ratio_stored() const { return split_ratio != 0.75; }
  bool shows(SHOW_type t) const { return (show >> t) & 1u; }

  bool opis_ikon = true;
  bool rozpocznij_w_podstawie = true;
  bool pomin_tylde = true;
  bool wczytaj_ostatni = true;
  bool wczytaj_nowy = false;
  bool dolacz_wydanie = true;
  bool autozapis_on = true;
  bool autozapis_potwierdz = false;
  bool powiadom_o_wersji = true;
  bool cad_do_lewej = false;
  bool pamietaj_podstawe = true;
  bool korekcja_zestawien = false;
  bool skarvon_update = false;
  bool wyniki_procent = false;
  bool wyniki_3d = false;
  bool ukryj_rozdz_nakl = false;
  bool edycja_nazwy = false;
  bool szybki_dostep_ponizej = false;
  bool minimalizuj_wstege = false;
  bool pusta_podstawa = false;
  bool graj_dzwiek = false;
  bool editors_auto_select = true;
  std::int32_t wyniki_typ = 0;
  std::int32_t skin = 0;
  std::int32_t line_size = 4;
  double wart_round = 0.01;
  double wart_round_netto = 0.01;
  double autozapis_zapis_co = 10.0;
  double split_ratio = 0.75;
  std::string podstawa = "KNR";  // default catalogue name of a basis without one
  std::string podstawa_wlasna;
  std::string qat_visible;
  std::string user_colors;
  std::u16string przedmiar_path;
  // Set of SHOW_type, one bit per value.
  std::uint32_t show = (1u << SHOW_WARIANTY) | (1u << SHOW_POZ_ZLOZ) | (1u << SHOW_POZ_SCAL) | (1u << SHOW_BLOCKED);
  bool use_win_scrolling = false;
  bool show_prices_message = true;
  bool quick_filter = false;
  KZ_type kz = KZ_W_CENIE;
  std::int32_t scal_podst_width = 0;
  std::string excel_export_chapter_base = "LISTA NR";
  std::string excel_export_group_base = "GRUPA";
  std::string excel_export_element_base = "ELEMENT";
  Kv_String_List logo;
  Kv_String_List qat_buttons;

  Config_Renumber renumber;
  Config_Calculate way;
  Config_Round round;
  Cfg_Harmonogram harmonogram;

  KV_windows_config okna;  // window placements
  KV_config_list ostatnio_otwarte{13};
  KV_config_list find_last_texts{15};
  KV_config_list replace_last_texts{15};
};

// The global estimating settings: created by the start-up routine, deleted by the main
// window's destructor; nullptr before and after. Readers treat nullptr as "defaults".
extern Cfg_Ogolne* cfg_ogolne;

// Calculation-method record: method, overhead base, profit rule.
#pragma pack(push, 1)
struct CALC_METHOD_REC {
  std::uint8_t calculate = CDC_FORMULA_I;
  std::uint8_t overheads = CDO_POZYCJA;
  std::uint8_t zysk = CDZ_SUMA;
};
#pragma pack(pop)
static_assert(sizeof(CALC_METHOD_REC) == 3);

// The three bytes of the object written into one static record, which is returned.
const CALC_METHOD_REC& calc_record_of(const Config_Calculate& way);
inline std::uint8_t calc_method(const CALC_METHOD_REC& r) { return r.calculate; }
inline std::uint8_t calc_overheads(const CALC_METHOD_REC& r) { return r.overheads; }
inline std::uint8_t calc_profit(const CALC_METHOD_REC& r) { return r.zysk; }
inline void set_calc_method(CALC_METHOD_REC& r, std::uint8_t v) { r.calculate = v; }
inline void set_calc_overheads(CALC_METHOD_REC& r, std::uint8_t v) { r.overheads = v; }
inline void set_calc_profit(CALC_METHOD_REC& r, std::uint8_t v) { r.zysk = v; }

// Overheads table of an estimate-level node: 12 entries of a name and eight values.
// -1 marks a cell that does not apply.
enum Narzut_Column {
  NARZ_R, NARZ_M, NARZ_S, NARZ_KP_R, NARZ_KP_M, NARZ_KP_S, NARZ_SUMA, NARZ_KWOTA, NARZ_COLUMNS
};
constexpr int NARZUTY_COUNT = 12;
#pragma pack(push, 1)
struct NARZUT {
  char nazwa[32];            // at most 31 characters and the terminator
  double wart[NARZ_COLUMNS];
};
struct NARZUTY {
  NARZUT poz[NARZUTY_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(NARZUT) == 96);
static_assert(sizeof(NARZUTY) == 12 * 96);

// Default entry names by index (Windows-1250); indices 5 to 9 are the user's own.
const char* overhead_default_name(int index);
void init_overheads(NARZUTY& table);    // names and the first default value set
void init_overheads_2(NARZUTY& table);  // names and the second (tender) value set

// One overhead of the default-estimate-settings object.
struct Overhead_Source {
  int index = 0;
  std::string name;
  double values[NARZ_COLUMNS] = {};
};
// Fills the entries from the given objects: values copied, names the defaults except
// for the user's own entries 5 to 9 (at most 29 characters). Objects with an index
// outside the table are ignored.
void copy_overheads(NARZUTY& table, const std::vector<Overhead_Source>& sources);

// Movable holidays 2013..2023: per year Easter Sunday, Easter Monday, Whit Sunday and
// Corpus Christi, as whole days since 1899-12-30.
constexpr int MOVABLE_HOLIDAY_COUNT = 44;
const std::int32_t* movable_holidays();
// Day number (days since 1899-12-30) of a civil date.
std::int32_t day_number_of(int year, int month, int day);
bool is_movable_holiday(std::int32_t day_number);

// "MORVENA", followed by the major version "11" when asked.
const char* host_program_name(bool with_version);
