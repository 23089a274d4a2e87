#include "estimate/print_config.h"

#include "kv/kvtxlib/kv_list.h"
#include "platform/win/codepage.h"

namespace {

std::string cp(const char* utf8) { return win::utf8_to_cp1250(utf8 ? utf8 : ""); }

// Copies the keys of one part when the target is of the same class.
template <class Part, class Copy>
void assign_same(const Part& self, Raport_Base& target, Copy copy) {
  if (auto* t = dynamic_cast<Part*>(&target)) copy(*t, self);
}

}  // namespace

Header_Footer::Header_Footer(Kind kind) {
  for (int t = PI_LOGO; t <= PI_OWNER; ++t) {
    Header_Item item;
    item.type = static_cast<PRINTED_ITEM_type>(t);
    if (kind == Kind::header) {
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
  if (&target == this) return;
  KV_print_config::AssignTo(target);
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
  if (initial_title_utf8 && *initial_title_utf8) {
    tytul = cp(initial_title_utf8);
    tytuly.push_back(tytul);
  }
}

void Raport_Base::set_titles(std::initializer_list<const char*> titles_utf8) {
  tytuly.clear();
  for (const char* t : titles_utf8) tytuly.push_back(cp(t));
}

void Raport_Base::AssignTo(Raport_Base& target) const {
  if (&target == this) return;
  target.drukuj = drukuj;
  target.nowa_strona = nowa_strona;
  target.drukuj_siwz = drukuj_siwz;
  target.tytul = tytul;
  target.tytul_standard = tytul_standard;
}

namespace {
const std::initializer_list<const char*> title_page_titles = {
    "Kosztorys", "Kosztorys inwestorski", "Kosztorys ofertowy", "Kosztorys zamienny", "Kosztorys powykonawczy",
};
}  // namespace

Raport_Tytul::Raport_Tytul() {
  set_titles(title_page_titles);
  tytuly.push_back(cp("Kosztorys na roboty dodatkowe"));
  tytuly.push_back(cp("Kosztorys uproszczony"));
  tytuly.push_back(cp("Przedmiar robót"));
}

void Raport_Tytul::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Tytul& t, const Raport_Tytul& s) { t.keys = s.keys; });
  Raport_Base::AssignTo(target);
}

Raport_Tytul_UPZP::Raport_Tytul_UPZP() {
  set_titles(title_page_titles);
  tytuly.push_back(cp("Kosztorys dodatkowy"));
  tytuly.push_back(cp("Kosztorys uproszczony"));
  tytuly.push_back(cp("Przedmiar robót"));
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

Raport_Obmiar::Raport_Obmiar() {
  set_titles({"Przedmiar robót", "Przedmiar"});
  for (const char* c : {"Nr", "STWiOR/Kod indywidualny", "Podstawa", "Opis robót", "Jm", "Ilość"})
    obmiar.tytuly_kolumn.push_back(cp(c));
  settle_title();
}

void Raport_Obmiar::settle_title() {
  if (tytul.empty() && !tytuly.empty()) tytul = tytuly.front();
}

void Raport_Obmiar::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Obmiar& t, const Raport_Obmiar& s) { t.obmiar = s.obmiar; });
  Raport_Base::AssignTo(target);
}

Raport_Obmiar_SIWZ::Raport_Obmiar_SIWZ() {
  set_titles({"Przedmiar robót"});
  tytul.clear();
  settle_title();
}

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
const std::initializer_list<const char*> estimate_titles_rest = {
    "Kosztorys ofertowy", "Kosztorys zamienny", "Kosztorys powykonawczy", "Kosztorys dodatkowy",
};
}  // namespace

Raport_Formula_I::Raport_Formula_I() {
  set_titles({"Kosztorys inwestorski", "Kosztorys"});
  for (const char* t : estimate_titles_rest) tytuly.push_back(cp(t));
  tytuly.push_back(cp("Kosztorys uproszczony"));
  tytuly.push_back(cp("Przedmiar robót"));
  drukuj = true;
  tytul.clear();
  settle_title();
}

void Raport_Formula_I::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Formula_I& t, const Raport_Formula_I& s) { t.formula_i = s.formula_i; });
  Raport_Obmiar::AssignTo(target);
}

Raport_Formula_II::Raport_Formula_II() {
  set_titles({"Kosztorys", "Kosztorys inwestorski"});
  for (const char* t : estimate_titles_rest) tytuly.push_back(cp(t));
  tytuly.push_back(cp("Kosztorys uproszczony"));
  tytuly.push_back(cp("Przedmiar robót"));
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
  tytuly.push_back(cp("Przedmiar robót"));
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

Raport_Cennik::Raport_Cennik() { set_titles({"Cennik robocizny", "Cennik materiałów", "Cennik sprzętu"}); }

void Raport_Cennik::AssignTo(Raport_Base& target) const {
  assign_same(*this, target, [](Raport_Cennik& t, const Raport_Cennik& s) {
    t.znaki_wiodace = s.znaki_wiodace;
    t.numer = s.numer;
  });
  Raport_Base::AssignTo(target);
}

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
  opis.tytuly.push_back(cp("Opis"));
  zalozenia.tytuly.push_back(cp("Założenia"));
  klauzula.tytuly.push_back(cp("Klauzula"));
  for (int i = 0; i < PRINT_ORDER_COUNT; ++i) order_[i] = static_cast<std::uint8_t>(i);
}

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
  for (int i = 0; i < PRINT_ORDER_COUNT; ++i) order_[i] = static_cast<std::uint8_t>(i);
  std::string list = text;
  while (!list.empty()) {
    const int i = cut_list_int(list, -1);
    const int v = cut_list_int(list, -1);
    // A pair that was cut short (v -1) or lies outside the table is ignored.
    if (i < 0 || i >= PRINT_ORDER_COUNT || v < 0 || v >= PRINT_ORDER_COUNT) continue;
    order_[i] = static_cast<std::uint8_t>(v);
  }
}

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
  if (&target == this) return;
  Header_Footer_Config::AssignTo(target);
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
  target.set_kolejnosc(kolejnosc());
  const std::vector<Part> mine = parts();
  const std::vector<Part> theirs = target.parts();
  for (std::size_t i = 0; i < mine.size(); ++i) mine[i].part->AssignTo(*theirs[i].part);
}
