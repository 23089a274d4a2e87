/*
 * Holds the print settings of an estimate: page header and footer, fonts, general flags and one
 * object for each printable part. Constructors set the starting values and the candidate titles,
 * AssignTo copies settings level by level up the class chain, and published returns the table of
 * named keys through which the settings are read and written. A setting therefore appears in
 * several places that must agree: its member, its constructor value, its copy step and its key
 * with the declared default. Print_Config ties the parts together through parts, which AssignTo
 * walks, and through its own key table, which lists the same parts again.
 */
#include "estimate/print_config.h"

#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "kv/kvtxlib/kv_list.h"
#include "platform/win/codepage.h"

namespace {

// The parts' titles are the program's own texts, the same in every estimate: each is
// converted once (by the literal's address) instead of for every estimate made.
const std::string& cp(const char* utf8) {
  // The key is the pointer, not the text, so pass only string literals or other text that lives as
  // long as the program: a reused address would return the earlier text. The returned reference
  // stays valid while the map grows, because unordered_map does not move its elements. Each thread
  // has its own map, so no lock is needed.
  thread_local std::unordered_map<const char*, std::string> converted;
  auto [at, added] = converted.try_emplace(utf8);
  if (added) at->second = win::cp(utf8);
  return at->second;
}

// Copies the keys of one part when the target is of the same class.
template <class Part, class Copy>
void assign_same(const Part& self, Raport_Base& target, Copy copy) {
  // A target of another class makes the cast null and its keys are left alone, while the caller
  // still goes on to copy the inherited settings. A Raport_Formula_II copied onto a plain
  // Raport_Formula_I thus skips formula_ii but still passes on formula_i, obmiar and the base
  // fields. A target derived from Part matches as well.
  if (auto* t = dynamic_cast<Part*>(&target)) copy(*t, self);
}

}  // namespace

// Makes one item for each type from PI_LOGO to PI_OWNER, checked or not, so that every one of them
// is present in the list and can be switched on later. The loop needs the enumerators in between
// to be consecutive.
Header_Footer::Header_Footer(Kind kind) {
  for (int t = PI_LOGO; t <= PI_OWNER; ++t) {
    Header_Item item;
    item.type = static_cast<PRINTED_ITEM_type>(t);
    if (kind == Kind::header) {
      // A new header shows the logo, the file and the page number, with the logo and the page
      // number on the right. A new footer shows only the name, also on the right. The side of the
      // other items stays at the default of Header_Item.
      item.checked = t == PI_LOGO || t == PI_FILE || t == PI_PAGENUMBER;
      if (t == PI_LOGO || t == PI_PAGENUMBER) item.side = PJ_RIGHT;
    } else {
      item.checked = t == PI_NAME;
      if (t == PI_NAME) item.side = PJ_RIGHT;
    }
    items.push_back(item);
  }
}

Header_Footer_Config::Header_Footer_Config()
    : FontRozdz(u"Arial", 11, kv_fs_bold),
      FontGrupa(u"Arial", 10, kv_fs_bold),
      FontElem(u"Arial", 10, kv_fs_bold | kv_fs_italic),
      FontBold(u"Arial", 10, kv_fs_bold),
      FontPage(u"Arial", 8, 0) {}

void Header_Footer_Config::AssignTo(Header_Footer_Config& target) const {
  // Copying onto itself has no effect, so the inherited copy is skipped too.
  if (&target == this) return;
  KV_print_config::AssignTo(target);
  // The members are listed by hand: one that is added to the class but not here would keep its old
  // value in the target. The same settings need an entry in published to be stored.
  target.header = header;
  target.footer = footer;
  target.edge_inner = edge_inner;
  target.edge_outer = edge_outer;
  target.line_space = line_space;
  target.FontRozdz = FontRozdz;
  target.FontGrupa = FontGrupa;
  target.FontElem = FontElem;
  target.FontBold = FontBold;
  target.FontPage = FontPage;
}

// --- Parts ---------------------------------------------------------------------------------

Raport_Base::Raport_Base(const char* initial_title_utf8) {
  drukuj = false;
  nowa_strona = false;
  // Without a title, tytul stays empty and tytuly has no entries. Constructors of derived parts
  // then supply their candidates through set_titles and, where wanted, pick the first one with
  // settle_title.
  if (initial_title_utf8 && *initial_title_utf8) {
    tytul = cp(initial_title_utf8);
    tytuly.push_back(tytul);
  }
}

// Replaces the candidates only. The current title in tytul is not touched, so a constructor that
// wants a new default must clear tytul and call settle_title afterwards.
void Raport_Base::set_titles(std::initializer_list<const char*> titles_utf8) {
  tytuly.clear();
  for (const char* t : titles_utf8) tytuly.push_back(cp(t));
}

void Raport_Base::AssignTo(Raport_Base& target) const {
  if (&target == this) return;
  // The candidate list tytuly is not copied: it comes from the constructor of the target's own
  // class. The chosen title is copied even when the target does not have it among its candidates.
  target.drukuj = drukuj;
  target.nowa_strona = nowa_strona;
  target.drukuj_siwz = drukuj_siwz;
  target.tytul = tytul;
  target.tytul_standard = tytul_standard;
}

namespace {
// The candidates shared by the two title-page classes. Each class appends its own after them,
// which keeps the common ones at the same positions in both lists.
const std::initializer_list<const char*> title_page_titles = {
    "Kosztorys", "Kosztorys inwestorski", "Kosztorys ofertowy", "Kosztorys zamienny", "Kosztorys powykonawczy",
};
}  // namespace

// Only the candidates are set; tytul is not settled here, unlike in the parts built on
// Raport_Obmiar.
Raport_Tytul::Raport_Tytul() {
  set_titles(title_page_titles);
  tytuly.push_back("Kosztorys na roboty dodatkowe"_cp);
  tytuly.push_back("Kosztorys uproszczony"_cp);
  tytuly.push_back("Przedmiar robót"_cp);
}

// The pattern of the AssignTo methods below: first the block of this class, if the target has one,
// then the direct base class, which does the same for its own fields. Calling a base further up
// would leave out the blocks in between.
void Raport_Tytul::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Tytul& t, const Raport_Tytul& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

Raport_Tytul_UPZP::Raport_Tytul_UPZP() {
  set_titles(title_page_titles);
  // The list differs from that of Raport_Tytul only in this entry, which reads there "Kosztorys na
  // roboty dodatkowe".
  tytuly.push_back("Kosztorys dodatkowy"_cp);
  tytuly.push_back("Kosztorys uproszczony"_cp);
  tytuly.push_back("Przedmiar robót"_cp);
}

void Raport_Tytul_UPZP::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Tytul_UPZP& t, const Raport_Tytul_UPZP& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

Raport_Tabela::Raport_Tabela(const char* title) : Raport_Base(title) {}

void Raport_Tabela::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Tabela& t, const Raport_Tabela& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

// Runs before the constructor of every part derived from it, so those parts begin with the title
// "Przedmiar robót" already settled and with these six column titles in place.
Raport_Obmiar::Raport_Obmiar() {
  set_titles({"Przedmiar robót", "Przedmiar"});
  for (const char* c : {"Nr", "STWiOR/Kod indywidualny", "Podstawa", "Opis robót", "Jm", "Ilość"})
    obmiar.tytuly_kolumn.push_back(cp(c));
  settle_title();
}

// Takes the first candidate as the title but never replaces one that is already there. That is why
// the derived constructors clear tytul first: without it, Raport_Warianty would keep the title
// "Przedmiar robót" from Raport_Obmiar. With no candidates the title stays empty.
void Raport_Obmiar::settle_title() {
  if (tytul.empty() && !tytuly.empty()) tytul = tytuly.front();
}

// The whole block is copied, including the column titles, which have no key of their own in the
// published table.
void Raport_Obmiar::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Obmiar& t, const Raport_Obmiar& s) { t.obmiar = s.obmiar; });
  Raport_Base::AssignTo(target);
}

Raport_Obmiar_SIWZ::Raport_Obmiar_SIWZ() {
  set_titles({"Przedmiar robót"});
  tytul.clear();
  settle_title();
}

// Goes on to Raport_Obmiar, not straight to Raport_Base, because the obmiar block has to be copied
// as well.
void Raport_Obmiar_SIWZ::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Obmiar_SIWZ& t, const Raport_Obmiar_SIWZ& s) { t.kod_pozycji = s.kod_pozycji; });
  Raport_Obmiar::AssignTo(target);
}

Raport_Warianty::Raport_Warianty() {
  set_titles({"Porównanie wariantów"});
  tytul.clear();
  settle_title();
}

void Raport_Warianty::AssignTo(Raport_Base& target) const {
  // The part's own two keys travel with the inherited ones.
  assign_same(*this, target, [](Raport_Warianty& t, const Raport_Warianty& s) {
    t.tylko_z_wariantami = s.tylko_z_wariantami;
    t.landscape = s.landscape;
  });
  Raport_Obmiar::AssignTo(target);
}

namespace {
// Candidates common to the three calculation parts below. Each constructor puts its own first
// titles before them, since the first candidate becomes the default title.
const std::initializer_list<const char*> estimate_titles_rest = {
    "Kosztorys ofertowy", "Kosztorys zamienny", "Kosztorys powykonawczy", "Kosztorys dodatkowy",
};
}  // namespace

Raport_Formula_I::Raport_Formula_I() {
  set_titles({"Kosztorys inwestorski", "Kosztorys"});
  for (const char* t : estimate_titles_rest) tytuly.push_back(cp(t));
  tytuly.push_back("Kosztorys uproszczony"_cp);
  tytuly.push_back("Przedmiar robót"_cp);
  // Printed by default, unlike the plain parts. Classes derived from this one inherit the value,
  // and their key tables declare the default true to match.
  drukuj = true;
  tytul.clear();
  settle_title();
}

void Raport_Formula_I::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Formula_I& t, const Raport_Formula_I& s) { t.formula_i = s.formula_i; });
  Raport_Obmiar::AssignTo(target);
}

// Starts from the settings of Raport_Formula_I and changes those that differ. The values given to
// wylicz_ilosc, kol_krotnosc, podsum_grup and formuly_narz are the same as the defaults declared
// in this class's published table, so a change here has to be made there too.
Raport_Formula_II::Raport_Formula_II() {
  set_titles({"Kosztorys", "Kosztorys inwestorski"});
  for (const char* t : estimate_titles_rest) tytuly.push_back(cp(t));
  tytuly.push_back("Kosztorys uproszczony"_cp);
  tytuly.push_back("Przedmiar robót"_cp);
  obmiar.wylicz_ilosc = false;
  obmiar.kol_krotnosc = true;
  formula_i.podsum_grup = true;
  formula_i.formuly_narz = true;
  tytul.clear();
  settle_title();
}

void Raport_Formula_II::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Formula_II& t, const Raport_Formula_II& s) { t.formula_ii = s.formula_ii; });
  Raport_Formula_I::AssignTo(target);
}

// Changes only the titles; every other inherited setting stays as Raport_Formula_II left it. This
// is what lets its key table extend the inherited one without restating any default.
Raport_Zestaw_Ifc::Raport_Zestaw_Ifc() {
  set_titles({"Zestawienie IFC"});
  tytul.clear();
  settle_title();
}

void Raport_Zestaw_Ifc::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Zestaw_Ifc& t, const Raport_Zestaw_Ifc& s) { t.ifc = s.ifc; });
  Raport_Formula_II::AssignTo(target);
}

Raport_UPZP::Raport_UPZP() {
  set_titles({"Kalkulacja uproszczona", "Kosztorys Inwestorski"});
  tytul.clear();
  settle_title();
}

Raport_Uproszczona::Raport_Uproszczona() {
  set_titles({"Kosztorys uproszczony", "Kosztorys", "Kosztorys inwestorski"});
  for (const char* t : estimate_titles_rest) tytuly.push_back(cp(t));
  tytuly.push_back("Przedmiar robót"_cp);
  // Agrees with the declared default false for pelny in this class's key table; in the other
  // calculation parts that default is true.
  formula_i.pelny = false;
  obmiar.wylicz_ilosc = false;  // the declared default stays true, so the key is always stored
  tytul.clear();
  settle_title();
}

void Raport_Uproszczona::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Uproszczona& t, const Raport_Uproszczona& s) { t.zalaczniki = s.zalaczniki; });
  Raport_Formula_I::AssignTo(target);
}

Raport_Spis_Kalk::Raport_Spis_Kalk() {
  set_titles({"Załącznik - kalkulacje szczegółowe cen jednostkowych",
              "Spis kalkulacji szczegółowych cen jednostkowych pozycji"});
  // Matches the declared default false in this class's own key table.
  obmiar.wylicz_ilosc = false;
  tytul.clear();
  settle_title();
}

void Raport_Spis_Kalk::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Spis_Kalk& t, const Raport_Spis_Kalk& s) { t.elem_scal_full = s.elem_scal_full; });
  Raport_Formula_I::AssignTo(target);
}

Raport_Zalaczniki::Raport_Zalaczniki()
    : Raport_Base("Załączniki"),
      zalozenia(std::make_unique<Raport_Base>("Założenia wyjściowe do kosztorysowania - załącznik 1")) {}

// Copies the contents of the nested part into the target's own nested part. The pointer itself is
// not shared or replaced, so each object keeps sole ownership of its zalozenia.
void Raport_Zalaczniki::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Zalaczniki& t, const Raport_Zalaczniki& s) { s.zalozenia->AssignTo(*t.zalozenia); });
  Raport_Base::AssignTo(target);
}

void Raport_Dodatki::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Dodatki& t, const Raport_Dodatki& s) { t.typ = s.typ; });
  Raport_Base::AssignTo(target);
}

void Raport_Spis::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Spis& t, const Raport_Spis& s) { t.print_pozycje = s.print_pozycje; });
  Raport_Base::AssignTo(target);
}

void Raport_Katalogi::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Katalogi& t, const Raport_Katalogi& s) { t.rozdzialy = s.rozdzialy; });
  Raport_Base::AssignTo(target);
}

// The same class serves cennik_r, cennik_m and cennik_s, and the constructor is not told which one
// it is making. It therefore offers all three titles and leaves tytul unsettled.
Raport_Cennik::Raport_Cennik() { set_titles({"Cennik robocizny", "Cennik materiałów", "Cennik sprzętu"}); }

void Raport_Cennik::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Cennik& t, const Raport_Cennik& s) {
    t.znaki_wiodace = s.znaki_wiodace;
    t.numer = s.numer;
  });
  Raport_Base::AssignTo(target);
}

// Used for the r, m, s and i members of Print_Config, each with a _roz counterpart. As with
// Raport_Cennik, the candidates cover all of them and no title is chosen here.
Raport_Zestaw::Raport_Zestaw() {
  set_titles({"Zestawienie robocizny", "Zestawienie materiałów inwestora", "Zestawienie materiałów",
              "Zestawienie sprzętu"});
}

void Raport_Zestaw::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Zestaw& t, const Raport_Zestaw& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

Raport_Spis_Dzial_SIWZ::Raport_Spis_Dzial_SIWZ() { set_titles({"Spis działów przedmiaru robót"}); }

void Raport_Spis_Dzial_SIWZ::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Spis_Dzial_SIWZ& t, const Raport_Spis_Dzial_SIWZ& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

void Raport_Zadania::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Zadania& t, const Raport_Zadania& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

void Raport_Plan::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Plan& t, const Raport_Plan& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

// --- Print_Config ----------------------------------------------------------------------------

Print_Config::Print_Config()
    : katalogi(),
      opis("Ogólna charakterystyka obiektów lub robót"),
      opis_roz("Ogólna charakterystyka obiektów lub robót"),
      zalozenia("Założenia wyjściowe do kosztorysowania"),
      zalozenia_roz("Założenia wyjściowe do kosztorysowania"),
      klauzula("Klauzula o uzgodnieniu kosztorysu"),
      klauzula_roz("Klauzula o uzgodnieniu kosztorysu"),
      warunki_kontraktu("Warunki kontraktu"),
      warunki_kontraktu_roz("Warunki kontraktu"),
      tabela("Tabela elementów scalonych"),
      tabela_upzp("Tabela elementów scalonych"),
      zmienne("Zmienne globalne"),
      zmienne_roz("Zmienne globalne"),
      statystyka("Statystyka"),
      zalaczniki_roz("Załączniki") {
  // These shorter titles are appended as second candidates, so the longer ones given above remain
  // the current titles. The _roz counterparts do not get them.
  opis.tytuly.push_back("Opis"_cp);
  zalozenia.tytuly.push_back("Założenia"_cp);
  klauzula.tytuly.push_back("Klauzula"_cp);
  // The default order is the identity: a slot that holds its own index is unchanged. kolejnosc and
  // set_kolejnosc both rely on this meaning.
  for (int i = 0; i < PRINT_ORDER_COUNT; ++i) order_[i] = static_cast<std::uint8_t>(i);
}

// Writes the order as pairs of slot and value, and only for slots that differ from the default. If
// slots 5 and 6 are swapped, the list holds 5, 6, 6, 5; in the default order the text is empty.
// Slots 0 to 4 are never written.
std::string Print_Config::kolejnosc() const {
  std::string list;
  for (int i = 5; i < PRINT_ORDER_COUNT; ++i) {
    if (order_[i] == i) continue;
    add_list_int(list, i);
    add_list_int(list, order_[i]);
  }
  return list;
}

void Print_Config::set_kolejnosc(const std::string& text) {
  // The text names only the changed slots, so the rest must first go back to their default. An
  // empty text therefore restores the default order, and 5, 6, 6, 5 after this reset swaps slots 5
  // and 6.
  for (int i = 0; i < PRINT_ORDER_COUNT; ++i) order_[i] = static_cast<std::uint8_t>(i);
  std::string list = text;
  while (!list.empty()) {
    const int i = cut_list_int(list, -1);
    const int v = cut_list_int(list, -1);
    // A pair that was cut short (v -1) or lies outside the table is ignored.
    if (i < 0 || i >= PRINT_ORDER_COUNT || v < 0 || v >= PRINT_ORDER_COUNT) continue;
    // If a slot is named more than once, the last pair wins. The range check above also ensures
    // that the value fits the byte-sized slot.
    order_[i] = static_cast<std::uint8_t>(v);
  }
}

// Pairs each part with its key name. The pointers lead into this object and are valid only while
// it lives. They are non-const even when the object is const, because AssignTo calls this on its
// source as well as on its target; code that starts from a const object must only read through
// them.
std::vector<Print_Config::Part> Print_Config::parts() const {
  auto* self = const_cast<Print_Config*>(this);
  return {
      {"katalogi", &self->katalogi},
      {"tytul", &self->tytul},
      {"tytul_upzp", &self->tytul_upzp},
      {"tytul_siwz", &self->tytul_siwz},
      {"opis", &self->opis},
      {"opis_roz", &self->opis_roz},
      {"zalozenia", &self->zalozenia},
      {"zalozenia_roz", &self->zalozenia_roz},
      {"klauzula", &self->klauzula},
      {"klauzula_roz", &self->klauzula_roz},
      {"warunki_kontraktu", &self->warunki_kontraktu},
      {"warunki_kontraktu_roz", &self->warunki_kontraktu_roz},
      {"tabela", &self->tabela},
      {"tabela_upzp", &self->tabela_upzp},
      {"zmienne", &self->zmienne},
      {"zmienne_roz", &self->zmienne_roz},
      {"spis_tresci", &self->spis_tresci},
      {"statystyka", &self->statystyka},
      {"spis_dzial_siwz", &self->spis_dzial_siwz},
      {"zalaczniki", &self->zalaczniki},
      {"zalaczniki_roz", &self->zalaczniki_roz},
      {"spis_kalk_upzp", &self->spis_kalk_upzp},
      {"spis_kalk", &self->spis_kalk},
      {"cennik_r", &self->cennik_r},
      {"cennik_m", &self->cennik_m},
      {"cennik_s", &self->cennik_s},
      {"dodatki", &self->dodatki},
      {"dodatki_roz", &self->dodatki_roz},
      {"zestaw_r", &self->zestaw_r},
      {"zestaw_r_roz", &self->zestaw_r_roz},
      {"zestaw_m", &self->zestaw_m},
      {"zestaw_m_roz", &self->zestaw_m_roz},
      {"zestaw_s", &self->zestaw_s},
      {"zestaw_s_roz", &self->zestaw_s_roz},
      {"zestaw_i", &self->zestaw_i},
      {"zestaw_i_roz", &self->zestaw_i_roz},
      {"obmiar", &self->obmiar},
      {"obmiar_upzp", &self->obmiar_upzp},
      {"obmiar_siwz", &self->obmiar_siwz},
      {"kosztorys", &self->kosztorys},
      {"inwestorski", &self->inwestorski},
      {"uproszczona", &self->uproszczona},
      {"upzp", &self->upzp},
      {"zestaw_ifc", &self->zestaw_ifc},
      {"warianty", &self->warianty},
      {"zadania", &self->zadania},
      {"plan", &self->plan},
  };
}

void Print_Config::AssignTo(Print_Config& target) const {
  // The check comes first so that neither the order nor the parts are rebuilt from themselves.
  if (&target == this) return;
  Header_Footer_Config::AssignTo(target);
  // Every flag needs a line here, since nothing walks the key table to copy them. A new flag also
  // needs a FLAG entry in published.
  target.accordance = accordance;
  target.accordance_warianty = accordance_warianty;
  target.rozdz_nowa_strona = rozdz_nowa_strona;
  target.grupa_nowa_strona = grupa_nowa_strona;
  target.elem_nowa_strona = elem_nowa_strona;
  target.dziel_pozycje = dziel_pozycje;
  target.blind = blind;
  target.szczegol_rob = szczegol_rob;
  target.tylko_zaznaczone = tylko_zaznaczone;
  target.elem_scal_full = elem_scal_full;
  target.rob_razem = rob_razem;
  target.podstawa_srednik = podstawa_srednik;
  target.show_zero_ilosc = show_zero_ilosc;
  target.show_zero_norma = show_zero_norma;
  target.show_zero_cena = show_zero_cena;
  target.always_break = always_break;
  target.cena_w_scalonych = cena_w_scalonych;
  // The order travels in its text form, so the target's slots are reset to the default before the
  // changed ones are set and nothing remains of its earlier order.
  target.set_kolejnosc(kolejnosc());
  // Both lists come from the same function, so index i means the same member on both sides and the
  // two parts have the same class. The casts in assign_same then succeed, and each part copies its
  // full set of keys. A part left out of parts would not be copied at all.
  const std::vector<Part> mine = parts();
  const std::vector<Part> theirs = target.parts();
  for (std::size_t i = 0; i < mine.size(); ++i) mine[i].part->AssignTo(*theirs[i].part);
}

// --- Published keys --------------------------------------------------------------------------

namespace {

// Keys held in a nested key block: reached through an accessor instead of a member pointer.
template <class T, class F>
Kv_Prop bool_at(const char* name, F at, std::optional<bool> def) {
  // The accessor returns a reference to the field, so one function serves both reading and
  // writing. The property is cast to T without a check, which means that a table built with it may
  // only be used on objects of T or of a class derived from T.
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::boolean;
  // With no default given, the property keeps none, which is different from a declared default of
  // false.
  if (def) p.ordinal_default = *def ? 1 : 0;
  p.get_ordinal = [at](Kv_Persistent& o) -> long long { return at(static_cast<T&>(o)) ? 1 : 0; };
  p.set_ordinal = [at](Kv_Persistent& o, long long v) { at(static_cast<T&>(o)) = v != 0; };
  return p;
}

template <class T, class F>
Kv_Prop ordinal_at(const char* name, Kv_Prop_Kind kind, F at, long long def, std::span<const Kv_Ident> idents = {}) {
  // Serves integers and enumerations alike: both pass through long long, and idents supplies the
  // names for an enumeration and stays empty for an integer. The identifiers are held by a span
  // that does not own them, so they must come from an array that lives as long as the table.
  Kv_Prop p;
  p.name = name;
  p.kind = kind;
  p.idents = idents;
  p.ordinal_default = def;
  p.get_ordinal = [at](Kv_Persistent& o) -> long long { return static_cast<long long>(at(static_cast<T&>(o))); };
  p.set_ordinal = [at](Kv_Persistent& o, long long v) {
    // The accessor yields fields of different types, so the type to convert back to is taken from
    // the field itself. The reference has to be stripped first, or the cast would name a reference
    // type. No range check is made on the incoming value.
    auto& field = at(static_cast<T&>(o));
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
  };
  return p;
}

template <class T, class F>
Kv_Prop float_at(const char* name, F at) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::floating;
  // The default is always 0.0; a key that needs another one has to set it after this call.
  p.float_default = 0.0;
  p.get_float = [at](Kv_Persistent& o) { return at(static_cast<T&>(o)); };
  p.set_float = [at](Kv_Persistent& o, double v) { at(static_cast<T&>(o)) = v; };
  return p;
}

template <class T, class F>
Kv_Prop ansi_at(const char* name, F at) {
  // Strings get no declared default here. The getter hands out a copy, and the setter takes its
  // text by value so that it can be moved into the field.
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::ansi_string;
  p.get_ansi = [at](Kv_Persistent& o) { return at(static_cast<T&>(o)); };
  p.set_ansi = [at](Kv_Persistent& o, std::string v) { at(static_cast<T&>(o)) = std::move(v); };
  return p;
}

// The key's text is the field's own name, made by #name. Renaming a field in a key block therefore
// renames the stored key too, and values stored under the old name would no longer match. This
// holds for the other key macros here as well.
#define KB(T, block, name, def) bool_at<T>(#name, [](T& o) -> bool& { return o.block.name; }, def)
// The accessor returns auto& so that the same macro fits integer fields of any width; ordinal_at
// converts back to that type.
#define KI(T, block, name, def) \
  ordinal_at<T>(#name, Kv_Prop_Kind::integer, [](T& o) -> auto& { return o.block.name; }, def)
// As KI, but with a table of names, so that the value can be written as an identifier instead of a
// number. The declared default is an enumerator and is widened to long long.
#define KE(T, block, name, idents, def) \
  ordinal_at<T>(#name, Kv_Prop_Kind::enumeration, [](T& o) -> auto& { return o.block.name; }, def, idents)
#define KS(T, block, name) ansi_at<T>(#name, [](T& o) -> std::string& { return o.block.name; })
#define KF(T, block, name) float_at<T>(#name, [](T& o) -> double& { return o.block.name; })

// Each entry ties the text of an enumerator to its value. The tables are namespace-level constants
// because the properties refer to them and do not copy them. An enumerator added to one of these
// types needs an entry here to have a name.
constexpr Kv_Ident item_type_idents[] = {{"PI_NONE", PI_NONE}, {"PI_LOGO", PI_LOGO}, {"PI_FILE", PI_FILE},
                                         {"PI_NAME", PI_NAME}, {"PI_PAGENUMBER", PI_PAGENUMBER},
                                         {"PI_DATE", PI_DATE}, {"PI_OWNER", PI_OWNER}, {"PI_LAST", PI_LAST}};
constexpr Kv_Ident justify_idents[] = {
    {"PJ_LEFT", PJ_LEFT}, {"PJ_CENTER", PJ_CENTER}, {"PJ_RIGHT", PJ_RIGHT}, {"PJ_COUNT", PJ_COUNT}};
constexpr Kv_Ident tab_elem_idents[] = {{"RTE_RMS_RAZEM", RTE_RMS_RAZEM}, {"RTE_RMS_OSOBNO", RTE_RMS_OSOBNO},
                                        {"RTE_SCZEGOLOWY", RTE_SCZEGOLOWY}, {"RTE_NARZUTY", RTE_NARZUTY}};
constexpr Kv_Ident kod_pozycji_idents[] = {
    {"KP_INDYWIDUALNY", KP_INDYWIDUALNY}, {"KP_KATALOGOWY", KP_KATALOGOWY}, {"KP_NIE_DRUKUJ", KP_NIE_DRUKUJ}};
constexpr Kv_Ident dodatki_idents[] = {
    {"RDD_WSZYSTKIE", RDD_WSZYSTKIE}, {"RDD_KWOTOWE", RDD_KWOTOWE}, {"RDD_PROCENTOWE", RDD_PROCENTOWE}};
constexpr Kv_Ident zestaw_idents[] = {
    {"RZS_ZESTAW", RZS_ZESTAW}, {"RZS_KALKULACJA", RZS_KALKULACJA}, {"RZS_WSZYSTKO", RZS_WSZYSTKO}};
constexpr Kv_Ident zadania_idents[] = {{"PZ_ROZLICZENIE", PZ_ROZLICZENIE}, {"PZ_PODSTAWOWY", PZ_PODSTAWOWY},
                                       {"PZ_SKLADOWE", PZ_SKLADOWE}, {"PZ_DOWOLNY", PZ_DOWOLNY}};
constexpr Kv_Ident plan_idents[] = {{"PPT_MONTH", PPT_MONTH},       {"PPT_QUARTER", PPT_QUARTER},
                                    {"PPT_YEAR", PPT_YEAR},         {"PPT_ALL_FAST", PPT_ALL_FAST},
                                    {"PPT_RANGE", PPT_RANGE},       {"PPT_ALL", PPT_ALL}};
constexpr Kv_Ident view_idents[] = {
    {"vtDay", vtDay}, {"vtWeek", vtWeek}, {"vtMonth", vtMonth}, {"vtQuarter", vtQuarter}, {"vtMax", vtMax}};

// Direct members of a part (no key block).
#define DB(T, name, def) bool_at<T>(#name, [](T& o) -> bool& { return o.name; }, def)

// The five keys that every part has, with the accessors written for Raport_Base so that they work
// on any derived part. Only the default of drukuj varies: it is true for the calculation parts and
// false for the others.
#define BASE_KEYS(drukuj_def)                                                 \
  DB(Raport_Base, drukuj, drukuj_def), DB(Raport_Base, nowa_strona, false),   \
      kv_ansi_prop("tytul", &KV_raport_config::tytul),                        \
      DB(Raport_Base, tytul_standard, true), DB(Raport_Base, drukuj_siwz, false)

// Keys of the obmiar block. The two parameters are the defaults that differ between the parts;
// pass what the part's constructor sets, unless a difference is intended as in Raport_Uproszczona.
// The column titles in the block are not among the keys.
#define OBMIAR_KEYS(wylicz_def, krotnosc_def)                                                           \
  KB(Raport_Obmiar, obmiar, wylicz_ilosc, wylicz_def), KB(Raport_Obmiar, obmiar, podstawy_nakl, true),  \
      KB(Raport_Obmiar, obmiar, notatka, false), KB(Raport_Obmiar, obmiar, cpv, false),                 \
      KB(Raport_Obmiar, obmiar, sst, false), KB(Raport_Obmiar, obmiar, kod, false),                     \
      KB(Raport_Obmiar, obmiar, zmienne, false), KB(Raport_Obmiar, obmiar, wspol_rms, true),            \
      KB(Raport_Obmiar, obmiar, kol_krotnosc, krotnosc_def), KB(Raport_Obmiar, obmiar, szczegol_dodatki, false)

// Keys of the formula_i block. pelny is declared false only for Raport_Uproszczona, and
// formuly_narz true only for Raport_Formula_II and the class that extends its table.
#define FORMULA_I_KEYS(pelny_def, narz_def)                                                                      \
  KB(Raport_Formula_I, formula_i, pelny, pelny_def), KB(Raport_Formula_I, formula_i, podsum_elem, true),          \
      KB(Raport_Formula_I, formula_i, podsum_grup, true), KB(Raport_Formula_I, formula_i, podsum_rozdz, true),   \
      KB(Raport_Formula_I, formula_i, podsum_koszt, true), KB(Raport_Formula_I, formula_i, formuly_narz, narz_def), \
      KB(Raport_Formula_I, formula_i, drukuj_narzuty, true)

#define FORMULA_II_KEYS                                                                                     \
  KB(Raport_Formula_II, formula_ii, podsum_poz, true), KB(Raport_Formula_II, formula_ii, narzuty, true),    \
      KB(Raport_Formula_II, formula_ii, podsum_nakl, true), KB(Raport_Formula_II, formula_ii, cena_jedn, false), \
      KB(Raport_Formula_II, formula_ii, vat_razem, false), KB(Raport_Formula_II, formula_ii, bez_vat, true), \
      KB(Raport_Formula_II, formula_ii, rms_razem, false), KB(Raport_Formula_II, formula_ii, pokaz_narzuty, false)

}  // namespace

// The table is built on the first call and shared by all items after that, so it may describe
// members but never hold values of one object. The same goes for the other published methods. type
// and side have no declared default here.
const Kv_Prop_Table& Header_Item::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_enum_prop("type", &Header_Item::type, item_type_idents),
      kv_enum_prop("side", &Header_Item::side, justify_idents),
      kv_bool_prop("checked", &Header_Item::checked, false),
      kv_bool_prop("disabled", &Header_Item::disabled, false),
      kv_bool_prop("wrap_line", &Header_Item::wrap_line, true),
      kv_int_prop("width", &Header_Item::width, 0),
  });
  return table;
}

// The items go through an accessor that returns the address of the collection, so the header's own
// list is read and filled in place. The two column widths default to 33 each, and the text of the
// user's own line has no default.
const Kv_Prop_Table& Header_Footer::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_bool_prop("drukuj", &Header_Footer::drukuj, true),
      kv_bool_prop("drukuj_na_tytulowej", &Header_Footer::drukuj_na_tytulowej, false),
      kv_bool_prop("linia", &Header_Footer::linia, false),
      kv_int_prop("left_col_width", &Header_Footer::left_col_width, 33),
      kv_int_prop("right_col_width", &Header_Footer::right_col_width, 33),
      kv_ansi_prop("tekst_wlasny", &Header_Footer::tekst_wlasny),
      kv_collection_prop<Header_Footer>("items", [](Header_Footer& h) { return &h.items; }),
  });
  return table;
}

// Adds to the inherited keys, so Print_Config, which extends this table in turn, gets all three
// levels. The header, the footer and the fonts are nested objects with keys of their own, reached
// by address and not copied.
const Kv_Prop_Table& Header_Footer_Config::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::extending(
      KV_print_config::published(),
      {
          kv_object_prop<Header_Footer_Config>("header", [](Header_Footer_Config& c) { return &c.header; }),
          kv_object_prop<Header_Footer_Config>("footer", [](Header_Footer_Config& c) { return &c.footer; }),
          kv_object_prop<Header_Footer_Config>("FontRozdz", [](Header_Footer_Config& c) { return &c.FontRozdz; }),
          kv_object_prop<Header_Footer_Config>("FontGrupa", [](Header_Footer_Config& c) { return &c.FontGrupa; }),
          kv_object_prop<Header_Footer_Config>("FontElem", [](Header_Footer_Config& c) { return &c.FontElem; }),
          kv_object_prop<Header_Footer_Config>("FontBold", [](Header_Footer_Config& c) { return &c.FontBold; }),
          kv_object_prop<Header_Footer_Config>("FontPage", [](Header_Footer_Config& c) { return &c.FontPage; }),
          kv_int_prop("edge_inner", &Header_Footer_Config::edge_inner, 2),
          kv_int_prop("edge_outer", &Header_Footer_Config::edge_outer, 5),
          kv_int_prop("line_space", &Header_Footer_Config::line_space, 1),
      });
  return table;
}

const Kv_Prop_Table& Raport_Base::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({BASE_KEYS(false)});
  return table;
}

// Lists the base keys first and then those of the keys block. The template name szablon is a
// string and the only entry of the block without a declared default.
const Kv_Prop_Table& Raport_Tytul::published() const {
  using T = Raport_Tytul;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      BASE_KEYS(false), KB(T, keys, przedmiar_tytul, false), KB(T, keys, formuly_narz, true),
      KB(T, keys, stawka_rg, true), KB(T, keys, cenniki, true), KB(T, keys, inwestor, true),
      KB(T, keys, wykonawca, true), KB(T, keys, autorzy, false), KB(T, keys, opracowujacy, false),
      KB(T, keys, data, true), KB(T, keys, drukuj_tytul, true), KB(T, keys, budowa, true),
      KB(T, keys, obiekt, true), KB(T, keys, lokalizacja, true), KB(T, keys, sst, false), KB(T, keys, kod, false),
      KB(T, keys, notatka, false), KB(T, keys, firma, false), KB(T, keys, cpv, false), KB(T, keys, no_value, false),
      KB(T, keys, no_slownie, false), KB(T, keys, std_szablon, true), KB(T, keys, wskazniki, false),
      KS(T, keys, szablon),
  });
  return table;
}

// Similar to the keys of Raport_Tytul but not the same set. Note firm here against firma there:
// the stored names follow the fields, so the two are different keys.
const Kv_Prop_Table& Raport_Tytul_UPZP::published() const {
  using T = Raport_Tytul_UPZP;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      BASE_KEYS(false), KB(T, keys, no_value, false), KB(T, keys, no_slownie, false),
      KB(T, keys, formuly_narz, true), KB(T, keys, notatka, false), KB(T, keys, cpv, false), KB(T, keys, sst, false),
      KB(T, keys, kod, false), KB(T, keys, firm, false), KB(T, keys, cenniki, true), KB(T, keys, wykonawca, true),
      KB(T, keys, stawka_rg, true), KB(T, keys, przedmiar_tytul, false), KB(T, keys, std_szablon, true),
      KB(T, keys, nazwa_koszt, false), KB(T, keys, budowa, false), KB(T, keys, dane_obiektu, true),
      KB(T, keys, lokalizacja, true), KB(T, keys, dane_zam, true), KB(T, keys, dane_jedn_opr, true),
      KB(T, keys, osoba_opr, true), KB(T, keys, data_opr, true), KB(T, keys, wskazniki, false),
      KS(T, keys, szablon),
  });
  return table;
}

// The only key that is not a flag in this block is typ, which is stored by the identifiers in
// tab_elem_idents and defaults to RTE_RMS_RAZEM.
const Kv_Prop_Table& Raport_Tabela::published() const {
  using T = Raport_Tabela;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      BASE_KEYS(false), KB(T, keys, z_procentem, false), KB(T, keys, zakres_w_nazwie, false),
      KB(T, keys, formuly_narz, true), KB(T, keys, stawka_rg, false),
      KE(T, keys, typ, tab_elem_idents, RTE_RMS_RAZEM),
  });
  return table;
}

const Kv_Prop_Table& Raport_Obmiar::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({BASE_KEYS(false), OBMIAR_KEYS(true, false)});
  return table;
}

const Kv_Prop_Table& Raport_Obmiar_SIWZ::published() const {
  // Extending works here because the constructor of this class changes only the title: the
  // inherited defaults still hold, and just the one key of its own is added.
  static const Kv_Prop_Table table = Kv_Prop_Table::extending(
      Raport_Obmiar::published(),
      {kv_enum_prop("kod_pozycji", &Raport_Obmiar_SIWZ::kod_pozycji, kod_pozycji_idents, KP_KATALOGOWY)});
  return table;
}

const Kv_Prop_Table& Raport_Warianty::published() const {
  // The inherited defaults fit here too. These two keys are the ones that AssignTo copies
  // separately, as they are direct members and not part of a block.
  static const Kv_Prop_Table table = Kv_Prop_Table::extending(
      Raport_Obmiar::published(), {kv_bool_prop("tylko_z_wariantami", &Raport_Warianty::tylko_z_wariantami, false),
                                   kv_bool_prop("landscape", &Raport_Warianty::landscape, true)});
  return table;
}

const Kv_Prop_Table& Raport_Formula_I::published() const {
  // Built from the macros instead of extending the table of Raport_Obmiar, because drukuj is
  // declared true here and false there. Extending would carry the wrong default along.
  static const Kv_Prop_Table table =
      Kv_Prop_Table::of({BASE_KEYS(true), OBMIAR_KEYS(true, false), FORMULA_I_KEYS(true, false)});
  return table;
}

const Kv_Prop_Table& Raport_Formula_II::published() const {
  // Restates the inherited keys with this part's defaults: wylicz_ilosc false, kol_krotnosc true
  // and formuly_narz true, as its constructor sets them.
  static const Kv_Prop_Table table = Kv_Prop_Table::of(
      {BASE_KEYS(true), OBMIAR_KEYS(false, true), FORMULA_I_KEYS(true, true), FORMULA_II_KEYS});
  return table;
}

const Kv_Prop_Table& Raport_Zestaw_Ifc::published() const {
  using T = Raport_Zestaw_Ifc;
  // cpv, sst and kod appear in the obmiar block as well as in ifc, so these names occur both in
  // the extended table and among the additions here. The entries below address the fields of the
  // ifc block.
  static const Kv_Prop_Table table = Kv_Prop_Table::extending(
      Raport_Formula_II::published(),
      {KB(T, ifc, cpv, false), KB(T, ifc, sst, false), KB(T, ifc, kod, false), KB(T, ifc, print_zest_r, false),
       KB(T, ifc, print_zest_m, false), KB(T, ifc, print_zest_s, false)});
  return table;
}

const Kv_Prop_Table& Raport_Uproszczona::published() const {
  // wylicz_ilosc keeps the declared default true although the part starts with false.
  static const Kv_Prop_Table table =
      Kv_Prop_Table::of({BASE_KEYS(true), OBMIAR_KEYS(true, false), FORMULA_I_KEYS(false, false),
                         DB(Raport_Uproszczona, zalaczniki, false)});
  return table;
}

const Kv_Prop_Table& Raport_Spis_Kalk::published() const {
  // Differs from Raport_Formula_I in the default of wylicz_ilosc, which is false here as in the
  // constructor, and so cannot simply extend that table.
  static const Kv_Prop_Table table =
      Kv_Prop_Table::of({BASE_KEYS(true), OBMIAR_KEYS(false, false), FORMULA_I_KEYS(true, false),
                         DB(Raport_Spis_Kalk, elem_scal_full, false)});
  return table;
}

const Kv_Prop_Table& Raport_Zalaczniki::published() const {
  // The nested part is owned through a unique_ptr, and the accessor passes out its plain pointer.
  // The constructor always creates the object, so the pointer is there when the keys are read or
  // written.
  static const Kv_Prop_Table table = Kv_Prop_Table::of(
      {BASE_KEYS(false),
       kv_object_prop<Raport_Zalaczniki>("zalozenia", [](Raport_Zalaczniki& z) { return z.zalozenia.get(); })});
  return table;
}

// typ is a direct member and not in a key block, so a member pointer is enough and no accessor
// macro is needed.
const Kv_Prop_Table& Raport_Dodatki::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of(
      {BASE_KEYS(false), kv_enum_prop("typ", &Raport_Dodatki::typ, dodatki_idents, RDD_WSZYSTKIE)});
  return table;
}

const Kv_Prop_Table& Raport_Spis::published() const {
  static const Kv_Prop_Table table =
      Kv_Prop_Table::of({BASE_KEYS(false), DB(Raport_Spis, print_pozycje, true)});
  return table;
}

const Kv_Prop_Table& Raport_Katalogi::published() const {
  static const Kv_Prop_Table table =
      Kv_Prop_Table::of({BASE_KEYS(false), DB(Raport_Katalogi, rozdzialy, false)});
  return table;
}

// numer is a plain integer with default 0.
const Kv_Prop_Table& Raport_Cennik::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({BASE_KEYS(false), DB(Raport_Cennik, znaki_wiodace, false),
                                                        kv_int_prop("numer", &Raport_Cennik::numer, 0)});
  return table;
}

const Kv_Prop_Table& Raport_Zestaw::published() const {
  using T = Raport_Zestaw;
  // ceny and group_type are stored as plain numbers, with defaults 3 and 0, while typ is stored by
  // name. All the settings belong to the keys block, which AssignTo copies as a whole, so a new
  // one needs a key here but no copy line.
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      BASE_KEYS(false), KB(T, keys, znaki_wiodace, false), KB(T, keys, kol_lp, true),
      KB(T, keys, z_wartosciami, true), KI(T, keys, ceny, 3), KE(T, keys, typ, zestaw_idents, RZS_KALKULACJA),
      KB(T, keys, z_mat_inwest, false), KB(T, keys, rob_razem, false), KB(T, keys, dostawcy, false),
      KB(T, keys, linie_poziome, true), KI(T, keys, group_type, 0), KB(T, keys, nr_pozycji, false),
      KB(T, keys, print_waluta, false),
  });
  return table;
}

const Kv_Prop_Table& Raport_Spis_Dzial_SIWZ::published() const {
  using T = Raport_Spis_Dzial_SIWZ;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      BASE_KEYS(false), KB(T, keys, cpv, false), KB(T, keys, rozdzial, true), KB(T, keys, grupa, true),
      KB(T, keys, element, true), KB(T, keys, pozycja, true), KB(T, keys, komentarz, true),
  });
  return table;
}

const Kv_Prop_Table& Raport_Zadania::published() const {
  using T = Raport_Zadania;
  // Most columns are declared off; the task number, the value and the remarks are on. These are
  // the declared defaults only: a new part takes its values from the initialisers of the block,
  // and the two should agree.
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      BASE_KEYS(false), KE(T, keys, type, zadania_idents, PZ_ROZLICZENIE), KB(T, keys, naklady, false),
      KB(T, keys, pozycje, false), KB(T, keys, col_il_prac, false), KB(T, keys, col_rg_prac, false),
      KB(T, keys, col_mg_sprz, false), KB(T, keys, col_rg_koszt, false), KB(T, keys, col_mg_koszt, false),
      KB(T, keys, col_wartosc, true), KB(T, keys, uwagi, true), KB(T, keys, col_dni, false),
      KB(T, keys, col_data_rozp, false), KB(T, keys, col_data_zako, false), KB(T, keys, col_rg, false),
      KB(T, keys, col_mg, false), KB(T, keys, col_il_sprzet, false), KB(T, keys, col_nr_koszt, false),
      KB(T, keys, col_nr_zad, true),
  });
  return table;
}

const Kv_Prop_Table& Raport_Plan::published() const {
  using T = Raport_Plan;
  // Built inside a lambda because one property has to be altered before the table is made; the
  // static still runs it only once.
  static const Kv_Prop_Table table = [] {
    // A plan always starts on a new page: the key reads true whatever was stored.
    Kv_Prop nowa_strona = DB(Raport_Base, nowa_strona, false);
    // Only reading is replaced. The setter stays as DB made it, so a value that is set still
    // reaches the member, and AssignTo copies the member as it is.
    nowa_strona.get_ordinal = [](Kv_Persistent&) -> long long { return 1; };
    // The first five entries repeat BASE_KEYS, which cannot be used here because of the altered
    // second one. A key added to that macro must be added here by hand.
    return Kv_Prop_Table::of({
        DB(Raport_Base, drukuj, false), nowa_strona, kv_ansi_prop("tytul", &KV_raport_config::tytul),
        DB(Raport_Base, tytul_standard, true), DB(Raport_Base, drukuj_siwz, false),
        KE(T, keys, type, plan_idents, PPT_ALL_FAST), KE(T, keys, view, view_idents, vtWeek),
        KI(T, keys, month, 0), KI(T, keys, quarter, 0), KI(T, keys, year, 0), KF(T, keys, date_start),
        KF(T, keys, date_stop), KB(T, keys, separate_page, false), KB(T, keys, print_holidays, true),
        KB(T, keys, print_date_labels, true), KB(T, keys, column_date, false), KI(T, keys, table_percent, 40),
        KI(T, keys, dop_week, 42), KI(T, keys, dop_month, 122), KI(T, keys, dop_quarter, 365),
    });
  }();
  return table;
}

namespace {
// The order is not a plain member, so this property goes through the text conversion of
// Print_Config in both directions. Reading gives an empty text for the default order, and setting
// an empty text restores it. No default is declared.
Kv_Prop kolejnosc_prop() {
  Kv_Prop p;
  p.name = "kolejnosc";
  p.kind = Kv_Prop_Kind::ansi_string;
  p.get_ansi = [](Kv_Persistent& o) { return static_cast<Print_Config&>(o).kolejnosc(); };
  p.set_ansi = [](Kv_Persistent& o, std::string v) { static_cast<Print_Config&>(o).set_kolejnosc(v); };
  return p;
}
}  // namespace

// The return type is spelled out so that parts of different classes all give the same pointer
// type. As with the other key macros, the member's name becomes the key.
#define PART(name) kv_object_prop<Print_Config>(#name, [](Print_Config& c) -> Kv_Persistent* { return &c.name; })
#define FLAG(name, def) kv_bool_prop(#name, &Print_Config::name, def)

// Puts the flags, the parts and the order after the inherited header, footer and font keys. The
// parts stand in the same order as in parts, but the two lists are kept separately: a part missing
// here has no key, while one missing there is not copied.
const Kv_Prop_Table& Print_Config::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::extending(
      Header_Footer_Config::published(),
      {
          FLAG(accordance, true), FLAG(accordance_warianty, true), FLAG(rozdz_nowa_strona, true),
          FLAG(grupa_nowa_strona, false), FLAG(elem_nowa_strona, false), FLAG(dziel_pozycje, false),
          FLAG(blind, false), FLAG(szczegol_rob, true), FLAG(tylko_zaznaczone, false), FLAG(elem_scal_full, false),
          FLAG(rob_razem, false), FLAG(podstawa_srednik, false), FLAG(show_zero_ilosc, false),
          FLAG(show_zero_norma, false), FLAG(show_zero_cena, false), FLAG(always_break, false),
          FLAG(cena_w_scalonych, false),
          PART(katalogi), PART(tytul), PART(tytul_upzp), PART(tytul_siwz), PART(opis), PART(opis_roz),
          PART(zalozenia), PART(zalozenia_roz), PART(klauzula), PART(klauzula_roz), PART(warunki_kontraktu),
          PART(warunki_kontraktu_roz), PART(tabela), PART(tabela_upzp), PART(zmienne), PART(zmienne_roz),
          PART(spis_tresci), PART(statystyka), PART(spis_dzial_siwz), PART(zalaczniki), PART(zalaczniki_roz),
          PART(spis_kalk_upzp), PART(spis_kalk), PART(cennik_r), PART(cennik_m), PART(cennik_s), PART(dodatki),
          PART(dodatki_roz), PART(zestaw_r), PART(zestaw_r_roz), PART(zestaw_m), PART(zestaw_m_roz),
          PART(zestaw_s), PART(zestaw_s_roz), PART(zestaw_i), PART(zestaw_i_roz), PART(obmiar),
          PART(obmiar_upzp), PART(obmiar_siwz), PART(kosztorys), PART(inwestorski), PART(uproszczona),
          PART(upzp), PART(zestaw_ifc), PART(warianty), PART(zadania), PART(plan),
          kolejnosc_prop(),
      });
  return table;
}

#undef FLAG
#undef PART
#undef FORMULA_II_KEYS
#undef FORMULA_I_KEYS
#undef OBMIAR_KEYS
#undef BASE_KEYS
#undef DB
#undef KF
#undef KS
#undef KE
#undef KI
#undef KB
