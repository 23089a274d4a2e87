/*
 * Groups the settings as a tree of objects: classes list their keys in the table returned by
 * published(), and the report parts hand their values over with AssignTo. Print_Config is the
 * root; it inherits the general settings, the header and the footer and holds the report parts as
 * direct members, so they live exactly as long as it does. A key's default comes from its member
 * initialiser, and a derived part changes inherited ones in its own constructor, so the same key
 * can start differently in two classes. The print order is kept apart from the parts, as an array
 * of bytes.
 */
#pragma once
// Print and report settings of an estimate-level node: header and footer, fonts, print
// flags, one settings object per part of the printed estimate and the order in which
// the parts are printed. Held, copied and destroyed with the node; the exchange writer
// does not export them. Texts are Windows-1250.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_config_print.h"

// --- Header and footer --------------------------------------------------------------------

enum PRINTED_ITEM_type : std::uint8_t { PI_NONE, PI_LOGO, PI_FILE, PI_NAME, PI_PAGENUMBER, PI_DATE, PI_OWNER, PI_LAST };
enum PRINTED_JUSTYFY_type : std::uint8_t { PJ_LEFT, PJ_CENTER, PJ_RIGHT, PJ_COUNT };

class Header_Item : public Kv_Persistent {
public:
  const Kv_Prop_Table& published() const override;

  PRINTED_ITEM_type type = PI_NONE;
  PRINTED_JUSTYFY_type side = PJ_LEFT;
  bool checked = false;
  bool disabled = false;
  bool wrap_line = true;
  std::int32_t width = 0;
};

// The items of a header or footer; copyable, so a header can be assigned whole.
class Header_Collection : public Kv_Collection {
public:
  int Count() const override { return static_cast<int>(items_.size()); }
  // The index is not checked, so callers keep it within 0 to Count() - 1; a negative int would
  // turn into a huge unsigned index.
  Header_Item& item(int index) override { return items_[static_cast<std::size_t>(index)]; }
  // The reference points into the vector, so the next add_item or push_back may move the items and
  // leave it dangling. Finish filling one item before adding another.
  Header_Item& add_item() override { return items_.emplace_back(); }
  void Clear() override { items_.clear(); }

  std::size_t size() const { return items_.size(); }
  Header_Item& operator[](std::size_t i) { return items_[i]; }
  const Header_Item& operator[](std::size_t i) const { return items_[i]; }
  void push_back(const Header_Item& item) { items_.push_back(item); }

private:
  std::vector<Header_Item> items_;
};

class Header_Footer : public Kv_Persistent {
public:
  enum class Kind { header, footer };
  explicit Header_Footer(Kind kind);
  const Kv_Prop_Table& published() const override;

  bool drukuj = true;
  bool drukuj_na_tytulowej = false;
  bool linia = false;
  std::int32_t left_col_width = 33;
  std::int32_t right_col_width = 33;
  std::string tekst_wlasny;
  Header_Collection items;
};

// The general print settings (device, margins, copies, page range, orientation, fonts)
// come from KV_print_config; this adds the header, the footer, the fonts of the rows and
// the page edges.
class Header_Footer_Config : public KV_print_config {
public:
  Header_Footer_Config();
  const Kv_Prop_Table& published() const override;

  // The print settings, header, footer, the three integers and the five fonts.
  void AssignTo(Header_Footer_Config& target) const;

  Header_Footer header{Header_Footer::Kind::header};
  Header_Footer footer{Header_Footer::Kind::footer};
  Kv_Config_Font FontRozdz, FontGrupa, FontElem, FontBold, FontPage;
  std::int32_t edge_inner = 2;
  std::int32_t edge_outer = 5;
  std::int32_t line_space = 1;
};

// --- Report parts ---------------------------------------------------------------------------

class Raport_Base : public KV_raport_config {
public:
  // A non-empty initial title becomes the first title offered and the title. Titles are
  // string literals: their conversion is kept by address.
  explicit Raport_Base(const char* initial_title_utf8 = "");
  // The destructor is virtual, which lets an owner such as Raport_Zalaczniki delete a derived part
  // through a Raport_Base pointer.
  ~Raport_Base() override = default;
  const Kv_Prop_Table& published() const override;
  // With these deleted, the derived parts cannot be copied either. Settings pass through AssignTo,
  // which follows the real class of the object instead of cutting it down to Raport_Base.
  Raport_Base(const Raport_Base&) = delete;
  Raport_Base& operator=(const Raport_Base&) = delete;

  // Copies every key to an object of the same class; the title list stays.
  virtual void AssignTo(Raport_Base& target) const;
  // Read the flag through this function, not from the field: Raport_Plan overrides it and answers
  // true even when nowa_strona is false.
  virtual bool nowa_strona_value() const { return nowa_strona; }

  bool drukuj_siwz = false;
  std::vector<std::string> tytuly;  // titles offered for the part

protected:
  void set_titles(std::initializer_list<const char*> titles_utf8);
};

class Raport_Tytul : public Raport_Base {
public:
  Raport_Tytul();
  // The parameter has the base type so that the override matches. The compiler therefore cannot
  // reject a target of another class; the caller must pass a Raport_Tytul.
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool przedmiar_tytul = false, formuly_narz = true, stawka_rg = true, cenniki = true, inwestor = true,
         wykonawca = true, autorzy = false, opracowujacy = false, data = true, drukuj_tytul = true, budowa = true,
         obiekt = true, lokalizacja = true, sst = false, kod = false, notatka = false, firma = false, cpv = false,
         no_value = false, no_slownie = false, std_szablon = true, wskazniki = false;
    std::string szablon;
  } keys;
};

// A separate set of keys, not an extension of Raport_Tytul. Names recur with other defaults:
// budowa starts true there and false here, and firma there is firm here.
class Raport_Tytul_UPZP : public Raport_Base {
public:
  Raport_Tytul_UPZP();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool no_value = false, no_slownie = false, formuly_narz = true, notatka = false, cpv = false, sst = false,
         kod = false, firm = false, cenniki = true, wykonawca = true, stawka_rg = true, przedmiar_tytul = false,
         std_szablon = true, nazwa_koszt = false, budowa = false, dane_obiektu = true, lokalizacja = true,
         dane_zam = true, dane_jedn_opr = true, osoba_opr = true, data_opr = true, wskazniki = false;
    std::string szablon;
  } keys;
};

enum RP_TAB_ELEM_type : std::uint8_t { RTE_RMS_RAZEM, RTE_RMS_OSOBNO, RTE_SCZEGOLOWY, RTE_NARZUTY };

class Raport_Tabela : public Raport_Base {
public:
  // There is no default constructor, so the Print_Config constructor must pass a title to both
  // tabela and tabela_upzp in its initialiser list.
  explicit Raport_Tabela(const char* title);
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool z_procentem = false, zakres_w_nazwie = false, formuly_narz = true, stawka_rg = false;
    RP_TAB_ELEM_type typ = RTE_RMS_RAZEM;
  } keys;
};

// Root of a branch of parts. The key groups are named obmiar, formula_i, formula_ii and ifc rather
// than keys, so a derived object can reach the group of each level without one hiding another.
class Raport_Obmiar : public Raport_Base {
public:
  Raport_Obmiar();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool wylicz_ilosc = true, podstawy_nakl = true, notatka = false, cpv = false, sst = false, kod = false,
         zmienne = false, wspol_rms = true, kol_krotnosc = false, szczegol_dodatki = false;
    std::vector<std::string> tytuly_kolumn;
  } obmiar;

protected:
  // The title becomes the first offered title when none was given.
  void settle_title();
};

enum KOD_POZYCJI_type : std::uint8_t { KP_INDYWIDUALNY, KP_KATALOGOWY, KP_NIE_DRUKUJ };

class Raport_Obmiar_SIWZ : public Raport_Obmiar {
public:
  Raport_Obmiar_SIWZ();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  KOD_POZYCJI_type kod_pozycji = KP_KATALOGOWY;
};

class Raport_Warianty : public Raport_Obmiar {
public:
  Raport_Warianty();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  bool tylko_z_wariantami = false;
  bool landscape = true;
};

class Raport_Formula_I : public Raport_Obmiar {
public:
  Raport_Formula_I();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool pelny = true, podsum_elem = true, podsum_grup = true, podsum_rozdz = true, podsum_koszt = true,
         formuly_narz = false, drukuj_narzuty = true;
  } formula_i;
};

class Raport_Formula_II : public Raport_Formula_I {
public:
  // Inherited keys already hold the Raport_Formula_I defaults when this constructor's body runs,
  // so it can overwrite them; Raport_Zestaw_Ifc then starts from the result.
  Raport_Formula_II();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  // wylicz_ilosc (false), kol_krotnosc, podsum_grup and formuly_narz (true) are the
  // inherited keys with this part's defaults.
  struct Keys {
    bool podsum_poz = true, narzuty = true, podsum_nakl = true, cena_jedn = false, vat_razem = false,
         bez_vat = true, rms_razem = false, pokaz_narzuty = false;
  } formula_ii;
};

class Raport_Zestaw_Ifc : public Raport_Formula_II {
public:
  Raport_Zestaw_Ifc();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    // cpv, sst and kod exist a second time in the inherited obmiar group. The two sets are
    // independent, so writing ifc.cpv leaves obmiar.cpv as it was.
    bool cpv = false, sst = false, kod = false, print_zest_r = false, print_zest_m = false, print_zest_s = false;
  } ifc;
};

// Adds no keys, so AssignTo and published() are those of Raport_Formula_I; its constructor is all
// that sets it apart.
class Raport_UPZP : public Raport_Formula_I {
public:
  Raport_UPZP();
};

class Raport_Uproszczona : public Raport_Formula_I {
public:
  Raport_Uproszczona();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  // pelny is the inherited key, false here; wylicz_ilosc starts false while its
  // declared default stays true.
  bool zalaczniki = false;
};

class Raport_Spis_Kalk : public Raport_Formula_I {
public:
  Raport_Spis_Kalk();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  // wylicz_ilosc is the inherited key, false here.
  bool elem_scal_full = false;
};

// Holds a complete part inside itself. That zalozenia is not the member of the same name in
// Print_Config. As the pointer has a single owner, AssignTo cannot share it with the target and
// has to work on the part behind it.
class Raport_Zalaczniki : public Raport_Base {
public:
  Raport_Zalaczniki();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  std::unique_ptr<Raport_Base> zalozenia;  // owned member part
};

enum RP_DODATKI_type : std::uint8_t { RDD_WSZYSTKIE, RDD_KWOTOWE, RDD_PROCENTOWE };

class Raport_Dodatki : public Raport_Base {
public:
  Raport_Dodatki() : Raport_Base("Dodatki") {}
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  RP_DODATKI_type typ = RDD_WSZYSTKIE;
};

class Raport_Spis : public Raport_Base {
public:
  // The title holds a non-ASCII letter and the base constructor expects UTF-8, so the literal must
  // be compiled as UTF-8.
  Raport_Spis() : Raport_Base("Spis treści") {}
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  bool print_pozycje = true;
};

class Raport_Katalogi : public Raport_Base {
public:
  Raport_Katalogi() : Raport_Base("Spis katalogów") {}
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  bool rozdzialy = false;
};

class Raport_Cennik : public Raport_Base {
public:
  Raport_Cennik();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  bool znaki_wiodace = false;
  std::int32_t numer = 0;
};

enum RP_CENY_type : std::uint8_t { RCN_ZERO = 0, RCN_NONZERO = 1, RCN_ALL = 2 };
enum RP_ZESTAW_type : std::uint8_t { RZS_ZESTAW, RZS_KALKULACJA, RZS_WSZYSTKO };

class Raport_Zestaw : public Raport_Base {
public:
  Raport_Zestaw();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool znaki_wiodace = false, kol_lp = true, z_wartosciami = true;
    // A plain byte, not RP_CENY_type: code that switches on it needs a branch for 3 beside 0, 1
    // and 2.
    std::uint8_t ceny = 3;  // declared default 3, none of the named values
    RP_ZESTAW_type typ = RZS_KALKULACJA;
    bool z_mat_inwest = false, rob_razem = false, dostawcy = false, linie_poziome = true;
    std::int32_t group_type = 0;  // -1..2
    bool nr_pozycji = false, print_waluta = false;
  } keys;
};

class Raport_Spis_Dzial_SIWZ : public Raport_Base {
public:
  Raport_Spis_Dzial_SIWZ();
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    bool cpv = false, rozdzial = true, grupa = true, element = true, pozycja = true, komentarz = true;
  } keys;
};

enum PRINT_ZADANIA_type : std::uint8_t { PZ_ROZLICZENIE, PZ_PODSTAWOWY, PZ_SKLADOWE, PZ_DOWOLNY };

class Raport_Zadania : public Raport_Base {
public:
  Raport_Zadania() : Raport_Base("Harmonogram - Zadania") {}
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  struct Keys {
    PRINT_ZADANIA_type type = PZ_ROZLICZENIE;
    bool naklady = false, pozycje = false, col_il_prac = false, col_rg_prac = false, col_mg_sprz = false,
         col_rg_koszt = false, col_mg_koszt = false, col_wartosc = true, uwagi = true, col_dni = false,
         col_data_rozp = false, col_data_zako = false, col_rg = false, col_mg = false, col_il_sprzet = false,
         col_nr_koszt = false, col_nr_zad = true;
  } keys;
};

enum PLAN_PRINT_type : std::uint8_t { PPT_MONTH, PPT_QUARTER, PPT_YEAR, PPT_ALL_FAST, PPT_RANGE, PPT_ALL };
enum TViewType : std::uint8_t { vtDay, vtWeek, vtMonth, vtQuarter, vtMax };

class Raport_Plan : public Raport_Base {
public:
  Raport_Plan() : Raport_Base("Harmonogram - Plan") {}
  void AssignTo(Raport_Base& target) const override;
  const Kv_Prop_Table& published() const override;
  // A plan always starts on a new page, whatever was stored.
  bool nowa_strona_value() const override { return true; }
  struct Keys {
    PLAN_PRINT_type type = PPT_ALL_FAST;
    TViewType view = vtWeek;
    std::int32_t month = 0, quarter = 0, year = 0;
    double date_start = 0, date_stop = 0;
    bool separate_page = false, print_holidays = true, print_date_labels = true, column_date = false;
    std::int32_t table_percent = 40, dop_week = 42, dop_month = 122, dop_quarter = 365;
  } keys;
};

// --- The print configuration ------------------------------------------------------------------

constexpr int PRINT_ORDER_COUNT = 78;

class Print_Config : public Header_Footer_Config {
public:
  Print_Config();
  Print_Config(const Print_Config&) = delete;
  Print_Config& operator=(const Print_Config&) = delete;

  // Hides the AssignTo of Header_Footer_Config and does not override it, as the parameter type
  // differs. Called through a Header_Footer_Config reference, the inherited version runs and the
  // report parts, flags and print order are not copied.
  void AssignTo(Print_Config& target) const;
  const Kv_Prop_Table& published() const override;

  // The print order as text: "i, v" pairs for the entries 5..77 that differ from their
  // index. Writing resets the order and applies the valid pairs of the list.
  std::string kolejnosc() const;
  // Because the reset comes first, a pair missing from the list loses its earlier value. With
  // entry 7 holding 9 and the rest of 5 to 77 at their own index, the text is the one pair 7, 9.
  // Entries 0 to 4 do not appear in it.
  void set_kolejnosc(const std::string& list);
  // An index outside 0 to 77 gives 0, which a stored entry may hold too, so the result does not
  // reveal a bad index: order_at(78) returns 0.
  std::uint8_t order_at(int i) const { return (i >= 0 && i < PRINT_ORDER_COUNT) ? order_[i] : 0; }

  // Every report part with its key, in the order of the table.
  struct Part {
    const char* key;
    // Points at a part that belongs to the Print_Config: never delete it, and drop it before the
    // configuration goes away.
    Raport_Base* part;
  };
  // Const, yet the pointers it hands out are not, so a caller can change the parts of a const
  // Print_Config through them.
  std::vector<Part> parts() const;

  bool accordance = true, accordance_warianty = true, rozdz_nowa_strona = true, grupa_nowa_strona = false,
       elem_nowa_strona = false, dziel_pozycje = false, blind = false, szczegol_rob = true, tylko_zaznaczone = false,
       elem_scal_full = false, rob_razem = false, podstawa_srednik = false, show_zero_ilosc = false,
       show_zero_norma = false, show_zero_cena = false, always_break = false, cena_w_scalonych = false;

  Raport_Katalogi katalogi;
  Raport_Tytul tytul;
  Raport_Tytul_UPZP tytul_upzp, tytul_siwz;
  // These parts need no keys beyond the base ones, so they use Raport_Base directly. Each _roz
  // member is a separate object, and a change to it does not reach its twin.
  Raport_Base opis, opis_roz, zalozenia, zalozenia_roz, klauzula, klauzula_roz, warunki_kontraktu,
      warunki_kontraktu_roz;
  Raport_Tabela tabela, tabela_upzp;
  Raport_Base zmienne, zmienne_roz;
  Raport_Spis spis_tresci;
  Raport_Base statystyka;
  Raport_Spis_Dzial_SIWZ spis_dzial_siwz;
  Raport_Zalaczniki zalaczniki;
  // Plain Raport_Base, unlike zalaczniki, so the two are not of one class and AssignTo must not be
  // used between them.
  Raport_Base zalaczniki_roz;
  Raport_Spis_Kalk spis_kalk_upzp, spis_kalk;
  Raport_Cennik cennik_r, cennik_m, cennik_s;
  Raport_Dodatki dodatki, dodatki_roz;
  Raport_Zestaw zestaw_r, zestaw_r_roz, zestaw_m, zestaw_m_roz, zestaw_s, zestaw_s_roz, zestaw_i, zestaw_i_roz;
  Raport_Obmiar obmiar, obmiar_upzp;
  Raport_Obmiar_SIWZ obmiar_siwz;
  Raport_Formula_II kosztorys;
  Raport_Formula_I inwestorski;
  Raport_Uproszczona uproszczona;
  Raport_UPZP upzp;
  Raport_Zestaw_Ifc zestaw_ifc;
  Raport_Warianty warianty;
  Raport_Zadania zadania;
  Raport_Plan plan;

private:
  // Has no initialiser, so the constructor must fill all 78 entries before order_at is used. A
  // byte is wide enough, as the indexes end at 77.
  std::uint8_t order_[PRINT_ORDER_COUNT];
};
