/*
 * Implements the estimate and chapter nodes of a cost estimate, together with the sorted table in
 * which each of them sums up its resources. Settings flow downwards: a chapter asks the node above
 * it for the calculation block, the currencies and the flags, and uses its own only where it has
 * its own settings or stands alone. Changes flow upwards, as modification marks and undo records
 * go to the top. Resource entries are created on demand, with data taken from another chapter that
 * already knows the resource, or as a placeholder.
 */
#include "estimate/estimate_nodes.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "platform/win/codepage.h"

// --- Resource summary --------------------------------------------------------------------

RMS_KEY make_resource_key(const char* name, const char* unit) {
  RMS_KEY key;
  key.ss = fnv_hash_pair(name, unit ? unit : "???") & 0x7FFFFFFFu;
  key.ss_ex = 32768;  // top bit: a made-up key
  return key;
}

// Binary search, so entries_ must stay sorted by rms_key_order. On a miss the result is the place
// where the key belongs: with three entries and a key between the second and third it is 2.
std::size_t Kst_Zest_Tbl::search(const RMS_KEY& key, bool* found) const {
  std::size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int order = rms_key_order(entries_[mid]->key(), key);
    if (order == 0) {
      *found = true;
      return mid;
    }
    if (order < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  *found = false;
  return lo;
}

Ktrd_Zest* Kst_Zest_Tbl::find(const RMS_KEY& key, std::uint8_t kind, bool create) {
  bool found = false;
  const std::size_t at_index = search(key, &found);
  if (found) return entries_[at_index].get();
  if (!create) return nullptr;

  auto made = std::make_unique<Ktrd_Zest>(owner_);
  Ktrd_Zest* entry = made.get();
  // Goes in at its sorted place while still empty, so the branches below must leave it with the
  // searched key, or later searches would miss it. The table holds pointers, so entries handed out
  // earlier stay valid when the vector shifts.
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at_index), std::move(made));

  if (key.ss == OTHER_RESOURCE_SS) {
    set_other_zest(key, entry);
  } else {
    // The first other chapter that knows the resource supplies its data, so that a resource new to
    // this table starts with the name, unit and prices already used elsewhere in the estimate.
    const Ktrd_Zest* source = nullptr;
    const Ktrd_Node* e = owner_ ? owner_->estimate() : nullptr;
    if (e) {
      for (Base_Node* c = e->first_chapter(); c && !source; c = c->next_chapter()) {
        // The owner's own table now holds the new, empty entry: it is no source.
        if (c == owner_) continue;
        source = static_cast<Ktrd_Node*>(c)->zest_find(key, kind);
      }
    }
    if (source) {
      entry->assign(*source);
    } else {
      // A resource that no chapter knows still gets an entry, with its key in its name: ss 12 and
      // ss_ex 0 give "Nieznany Ss= 12  0".
      entry->set_unit("???");
      entry->set_key(key);
      entry->typ = kind;
      entry->ceny.set_purchase_cost_kind(KZ_PROCENT);
      KvStr name;
      name.sprintf("Nieznany Ss= %lu  %u", static_cast<unsigned long>(key.ss), static_cast<unsigned>(key.ss_ex));
      entry->nazwa = name;
    }
  }
  // Decides whose labour pricing init_entry applies: a chapter's entry is normally measured
  // against the estimate, and against the chapter itself when init_against_owner is 1.
  const Ktrd_Node* against = owner_;
  if (owner_ && owner_->is_chapter() && init_against_owner != 1) {
    const Ktrd_Node* e = owner_->estimate();
    if (e) against = e;
  }
  init_entry(against, *entry, false);
  return entry;
}

// Clears the quantities and derives the working price ceny_2 from the entry's own price. The owner
// argument only decides the labour pricing; the entry is always tied to the table's owner_. Its
// own prices in ceny are not changed.
void Kst_Zest_Tbl::init_entry(const Ktrd_Node* owner, Ktrd_Zest& entry, bool reset) {
  entry.owner = owner_;
  entry.ilosc = 0;
  for (double& w : entry.wart_stale) w = 0;
  entry.set_quantity(0);
  entry.set_second_quantity(0);
  entry.ilosc_inw = 0;
  if (reset) {
    entry.dokl = 3;
    entry.uzyty = 0;
    entry.bajt = 0;
    entry.kwoty[2] = entry.kwoty[3] = 0;
  }
  const bool labour = entry.typ == 0 || entry.typ == 4;
  if (owner && labour && owner->labour_priced_by_rate(entry.typ)) {
    // The common labour rate takes the place of the entry's own price, which stays in ceny for the
    // case that the rate is dropped.
    entry.ceny_2 = owner->cenniki.stawka;
    return;
  }
  entry.ceny_2 = entry.ceny;
  // Without a starting price the prices derived from it are cleared as well, so that no leftover
  // discount or purchase-cost result counts in the sums.
  if (entry.ceny.cena_pocz == 0) {
    entry.ceny_2.cena_pocz = 0;
    entry.ceny_2.cena_po_rabacie = 0;
    entry.ceny_2.cena_bez_kz = 0;
    entry.ceny_2.cena = 0;
  }
}

Ktrd_Zest* Kst_Zest_Tbl::merge(const Ktrd_Zest& entry, Ktrd_Zest* known) {
  // With known given there is no search and nothing is inserted, so it must already be an entry of
  // this table. Otherwise the key decides between updating in place, which keeps pointers to the
  // entry valid, and inserting a copy.
  bool found = known != nullptr;
  const std::size_t at_index = found ? 0 : search(entry.key(), &found);
  Ktrd_Zest* result;
  if (found) {
    result = known ? known : entries_[at_index].get();
    result->assign(entry);
  } else {
    auto copy = std::make_unique<Ktrd_Zest>(entry);
    copy->owner = owner_;
    result = copy.get();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at_index), std::move(copy));
  }
  result->uzyty = 1;
  return result;
}

Ktrd_Zest* Kst_Zest_Tbl::first() {
  index_ = -1;
  return next();
}

Ktrd_Zest* Kst_Zest_Tbl::next() {
  ++index_;
  if (index_ < 0 || static_cast<std::size_t>(index_) >= entries_.size()) {
    // Back to the start, so that a further call of next begins a new walk.
    index_ = -1;
    return nullptr;
  }
  return entries_[static_cast<std::size_t>(index_)].get();
}

// Has its own index and filter, so it can run inside a first/next loop, but two walks by kind
// cannot be nested. An entry inserted during a walk shifts the positions behind it.
Ktrd_Zest* Kst_Zest_Tbl::first_of_kind(std::uint8_t kind) {
  kind_filter_ = kind;
  kind_index_ = -1;
  return next_of_kind();
}

Ktrd_Zest* Kst_Zest_Tbl::next_of_kind() {
  for (++kind_index_; kind_index_ >= 0 && static_cast<std::size_t>(kind_index_) < entries_.size(); ++kind_index_) {
    Ktrd_Zest* e = entries_[static_cast<std::size_t>(kind_index_)].get();
    if (e->typ == kind_filter_) return e;
  }
  kind_index_ = -1;
  return nullptr;
}

// --- Ktrd_Node ----------------------------------------------------------------------------

namespace {

void today_yymmdd(char out[7]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 2024 is 124 and gives 24. The remainders hold each field to two
  // digits, which makes the text fit its seven bytes.
  const unsigned yy = static_cast<unsigned>(local.tm_year) % 100u;
  const unsigned mm = static_cast<unsigned>(local.tm_mon + 1) % 100u;
  const unsigned dd = static_cast<unsigned>(local.tm_mday) % 100u;
  std::snprintf(out, 7, "%02u%02u%02u", yy, mm, dd);
}

}  // namespace

Ktrd_Node::Ktrd_Node() : Sumup_Node(this) {
  zestawienie = std::make_unique<Kst_Zest_Tbl>(this);
  // A default-estimate-settings object would give the price lists, print settings and
  // overhead tables; this program has none, so the built-in defaults stand.
  init_overheads(narzuty[0]);
  init_overheads_2(narzuty[1]);
  // Applied after the built-in overheads so that the default settings, where they exist, win over
  // them.
  if (default_estimate_settings) {
    Cenniki_Set::fill_from_defaults(*default_estimate_settings, cenniki);
    copy_overheads(narzuty[0], default_estimate_settings->overheads);
    copy_overheads(narzuty[1], default_estimate_settings->overheads_2);
  }
  char today[7];
  today_yymmdd(today);
  set_date(today);
  naglowek.setup();
  clear_totals(true);
  plik = -1;
  poziom = 2;
  rabaty_licz = 0;
  rabat_w_cenie = 0;
  slowo_k = 1;
}

Ktrd_Node::~Ktrd_Node() = default;

// Climbs to the topmost estimate, so a change made through a chapter reaches the whole estimate.
// The node's own block is used only when there is nothing above it; code that needs that block as
// such goes to naglowek.calc.
CALC_BLOCK& Ktrd_Node::calc() {
  Ktrd_Node* e = estimate();
  if (e && e != this) return e->calc();
  return naglowek.calc;
}

const CALC_BLOCK& Ktrd_Node::calc() const {
  const Ktrd_Node* e = estimate();
  if (e && e != this) return e->calc();
  return naglowek.calc;
}

NARZUTY& Ktrd_Node::narzuty_table() { return narzuty[uses_second_table() ? 1 : 0]; }
const NARZUTY& Ktrd_Node::narzuty_table() const { return narzuty[uses_second_table() ? 1 : 0]; }

// Kinds other than the two labour ones are never priced by rate. For those two, either pricing
// labour as a total or a non-zero rate is enough.
bool Ktrd_Node::labour_priced_by_rate(std::uint8_t kind) const {
  if (kind != NK_ROBOCIZNA && kind != NK_ROBOCIZNA_RAZEM) return false;
  return labour_as_total() || labour_rate() != 0;
}

// Prefers the node's own rounding when it has its own settings, then the estimate's, and last its
// own again even without own settings. The result is null when none of them exists.
const Config_Round* Ktrd_Node::rounding() const {
  if (has_own_settings() && dokladnosci) return dokladnosci.get();
  const Ktrd_Node* e = estimate();
  if (e && e->dokladnosci) return e->dokladnosci.get();
  return dokladnosci.get();
}

const char* Ktrd_Node::currency_code() const { return currency_code_text(waluty_set().waluta); }

// An empty text marks the date as absent (state 2) and leaves the old characters in data.
// Otherwise at most six characters are kept, and zeros follow a shorter text.
void Ktrd_Node::set_date(const char* text) {
  if (!text || !*text) {
    data_stan = 2;
    return;
  }
  std::memset(data, 0, sizeof data);
  const std::size_t n = std::strlen(text);
  std::memcpy(data, text, n < 6 ? n : 6);
  data_stan = 1;
}

// State 2 overrides whatever text is still in data. State 0, where no date has been set or
// refused, goes by the text itself.
bool Ktrd_Node::has_date() const { return data_stan == 1 || (data_stan == 0 && data[0]); }

const char* Ktrd_Node::date() const { return has_date() ? data : nullptr; }

void Ktrd_Node::clear_price_lists() {
  set_labour_rate(0);
  for (Cennik_Item_Vct& list : cenniki.listy) list.clear();
}

// Chapters with their own settings lose their price lists even when clear_lists is false; the flag
// decides only for the other chapters and for this node.
void Ktrd_Node::close_files(bool clear_lists) {
  if (is_estimate_root()) {
    for (Base_Node* c = first_chapter(); c; c = c->next_chapter()) {
      auto* chapter = static_cast<Ktrd_Node*>(c);
      if (chapter->has_own_settings())
        chapter->close_files(true);
      else if (clear_lists)
        chapter->clear_price_lists();
    }
  }
  if (clear_lists) clear_price_lists();
  plik = -1;  // the data file: nothing is ever opened in this program
}

void Ktrd_Node::clear_totals(bool all) {
  for (double& s : sumy_k) s = 0;
  if (all)
    for (double& t : totals) t = 0;
}

void Ktrd_Node::zest_copy_from(const Ktrd_Node& other) {
  // Merging a table into itself would walk it while it is being changed, so a node is never its
  // own source.
  if (&other == this) return;
  for (std::size_t i = 0; i < other.zestawienie->count(); ++i) zest_merge(*other.zestawienie->at(i));
}

void Ktrd_Node::assign_title(Ktrd_Node& dst, const Ktrd_Node& src) {
  std::memcpy(dst.data, src.data, sizeof dst.data);
  dst.data_stan = src.data_stan;
  dst.autorzy = src.autorzy;
  dst.charakterystyka = src.charakterystyka;
  dst.zalozenia = src.zalozenia;
  dst.klauzula = src.klauzula;
  dst.opracowujacy = src.opracowujacy;
  dst.zamawiajacy = src.zamawiajacy;
  dst.wykonawca = src.wykonawca;
  dst.obiekt = src.obiekt;
  dst.lokalizacja = src.lokalizacja;
  dst.budowa = src.budowa;
  dst.warunki_kontraktu = src.warunki_kontraktu;
  for (int i = 0; i < 16; ++i) dst.teksty[i] = src.teksty[i];
}

// Copies the data of one node, not its chapters or positions. Here only the calculation block is
// taken from the header and only the estimate's own currency code from the currency set.
// Chapter-only fields are added by Rozdz_Node::copy.
void Ktrd_Node::assign(Ktrd_Node& dst, const Ktrd_Node& src) {
  if (&dst == &src) return;
  Comm_Node::assign(dst, src);
  dst.narzuty[0] = src.narzuty[0];
  dst.narzuty[1] = src.narzuty[1];
  dst.cenniki = src.cenniki;
  dst.naglowek.calc = src.naglowek.calc;
  dst.waluty.waluta = src.waluty.waluta;
  dst.bajty_daty[0] = src.bajty_daty[0];
  assign_title(dst, src);
  // This is a merge: resources that dst already holds under other keys stay in its table.
  dst.zest_copy_from(src);
  dst.kz_s = src.kz_s;
  dst.kz_r = src.kz_r;
  for (int set = 0; set < 2; ++set)
    for (int k = 0; k < 3; ++k) {
      dst.dostawcy[set][k].mapa = src.dostawcy[set][k].mapa;
      dst.dostawcy[set][k].wartosc = src.dostawcy[set][k].wartosc;
    }
}

namespace {

bool any_overhead_above_zero(const NARZUTY& table) {
  // Indexed reads: the table is packed, so its doubles may not be aligned for references.
  for (int i = 0; i < NARZUTY_COUNT; ++i)
    for (int c = 0; c < NARZ_COLUMNS; ++c)
      if (table.poz[i].wart[c] > 0) return true;
  return false;
}

}  // namespace

// Goes through the places where a price can stand and stops at the first one found. The sum comes
// first because a non-zero value settles the question at once; a zero one proves nothing, as
// prices may stand beside zero quantities.
bool Ktrd_Node::has_prices() const {
  if (value() != 0) return true;
  if (kz_s != 0 || kz_r != 0) return true;
  if (cenniki.has_named_entry()) return true;
  // The additions are looked for only in the first child. Percentage additions don't count, as
  // they hold no amount of their own.
  if (const Base_Node* first = first_child_node(); first && first->typ == NT_DODATKI)
    for (const Base_Node* a = first->first_child_node(); a; a = a->next_node())
      if (const auto* add = dynamic_cast<const Dodatek_Node*>(a); add && !add->procentowy && add->wartosc != 0)
        return true;
  if (any_overhead_above_zero(narzuty[0]) || any_overhead_above_zero(narzuty[1])) return true;
  Poz_Node_Iterator positions;
  // The iterator takes a non-const node, hence the cast; the positions are only read here.
  for (const Elpz_Node* p = positions.first(const_cast<Ktrd_Node*>(this)); p; p = positions.next()) {
    // Only simplified and transport positions carry prices in their record; the prices of other
    // positions are looked for in the resource table below.
    if (p->podtyp == ST_POZ_UPROSZCZONA) {
      for (int i = 0; i < 4; ++i)
        if (p->katalog.ceny[i] != 0) return true;
      if (p->katalog.cena_m2 != 0) return true;
    } else if (p->podtyp == ST_POZ_TRANSPORT) {
      for (int i = 0; i < TR_PARTS; ++i)
        if (p->katalog.transport.cena[i] != 0) return true;
    }
  }
  for (std::size_t i = 0; i < zestawienie->count(); ++i) {
    const Zest_Ceny& c = zestawienie->at(i)->ceny;
    if (c.cena_pocz != 0 || c.rabat != 0 || c.amort != 0 || c.kz != 0) return true;
  }
  return false;
}

// Undo records are collected on the stack of the estimate, not of the chapter where the change is
// made. Without a Koszt_Node above, a null stack is passed on.
void Ktrd_Node::add_undo(std::unique_ptr<Undo_Item> record) {
  const auto* e = dynamic_cast<const Koszt_Node*>(estimate());
  undo_list_add(e ? e->undo_stack : nullptr, std::move(record));
}

// Changes one price component of the resources of a kind that come from a given supplier. An
// estimate with chapters passes the call on to them and leaves its own table alone. table picks
// one of the two supplier columns, and any value but 0 or 1 changes nothing.
void Ktrd_Node::change_supplier_price(int table, std::uint8_t kind, std::uint64_t supplier, int mode,
                                      std::uint8_t type, double value, Undo_Item* record) {
  if (!record) add_undo(std::make_unique<Undo_Prct_Dostawcy>());
  if (is_estimate_root() && first_chapter()) {
    for (Base_Node* c = first_chapter(); c; c = c->next_chapter())
      static_cast<Ktrd_Node*>(c)->change_supplier_price(table, kind, supplier, mode, type, value, record);
    return;
  }
  if (table < 0 || table > 1) return;
  for (std::size_t i = 0; i < zestawienie->count(); ++i) {
    Ktrd_Zest* e = zestawienie->at(i);
    if (e->typ != kind || e->dostawca[table] != supplier) continue;
    // Mode 2 sets the discount, 5 the amortisation and 9 the purchase cost; other modes leave the
    // entry as it is.
    switch (mode) {
      case 2:
        e->ceny.rabat_typ = type;
        e->set_discount(value);
        break;
      case 5:
        e->ceny.amort_typ = type;
        e->set_amortisation(value);
        break;
      case 9:
        // A purchase cost set for a supplier is always a percentage, so type is ignored here.
        e->ceny.set_purchase_cost_kind(KZ_PROCENT);
        e->set_purchase_cost(value);
        break;
      default: break;
    }
  }
}

// --- Koszt_Node ---------------------------------------------------------------------------

Koszt_Node::Koszt_Node(Mor_Tree8* tree) {
  // The estimate always gets a rounding set, from the global settings or built-in, so chapters
  // without one of their own find it through rounding().
  dokladnosci = std::make_unique<Config_Round>(cfg_ogolne ? cfg_ogolne->round : Config_Round{});
  tree_link = tree;
  cplx_zest = std::make_unique<Cplx_Zest_Tbl>(this);
  // The estimate prints; its chapters, Ktrd_Nodes too, never do on their own.
  print_config = std::make_unique<Print_Config>();
  typ = NT_KOSZT;
  podtyp = ST_NONE;
  nazwa.clear();
  podstawa = "Kosztorys";
  fill_currencies(default_estimate_settings, waluty);
}

Koszt_Node::~Koszt_Node() = default;

// Copies this node alone, without a tree and without its children, and does not use the callback.
// The print settings and the complex-resource table are new ones from the constructor.
std::unique_ptr<Smp_Node> Koszt_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Koszt_Node>(nullptr);
  Ktrd_Node::assign(*n, *this);
  return n;
}

const char* Koszt_Node::label(int width) const {
  static char buffer[129];
  // Widths outside 6 to 128 become 128, which keeps the offset width - 4 positive and the text
  // inside the buffer. The next call overwrites the result.
  if (width < 6 || width > 128) width = 128;
  const char* text = display_name();
  str_copy_n(buffer, text, width);
  if (static_cast<int>(std::strlen(text)) > width - 4) std::memcpy(buffer + width - 4, "...", 3);
  str_fold_newlines(buffer);
  return buffer;
}

// Once there are chapters, only they are asked; prices held by the estimate node itself then don't
// count.
bool Koszt_Node::has_prices() const {
  if (!first_chapter()) return Ktrd_Node::has_prices();
  for (Base_Node* c = first_chapter(); c; c = c->next_chapter())
    if (static_cast<Ktrd_Node*>(c)->has_prices()) return true;
  return false;
}

// --- Rozdz_Node ---------------------------------------------------------------------------

Rozdz_Node::Rozdz_Node() {
  typ = NT_ROZDZ;
  podtyp = ST_ROZDZIAL;
  poziom = 3;
  podstawa = "Rozdział"_cp;  // Rozdział
  scal = 0;
  wspolne = 1;
}

// Starts a chapter with copies of the estimate's settings, so later changes to the estimate's
// tables don't reach it by themselves. A null estimate leaves a plain chapter without a tree.
Rozdz_Node::Rozdz_Node(Koszt_Node* e) : Rozdz_Node() {
  if (!e) return;
  tree_link = e->tree();
  if (const Config_Round* r = e->rounding()) {
    dokl = r->round_ilosc;
    ilosc_jedn_dokl = r->round_ilosc;
  }
  // These are the shared tables. narzuty_wlasne, which narzuty_table returns for a chapter with
  // its own settings, is not filled here.
  narzuty[0] = e->narzuty[0];
  narzuty[1] = e->narzuty[1];
  cenniki = e->cenniki;
  naglowek.calc = e->naglowek.calc;
  waluty.waluta = e->waluty.waluta;
  bajty_daty[0] = e->bajty_daty[0];
  std::memcpy(data, e->data, sizeof data);
  data_stan = e->data_stan;
}

Rozdz_Node::~Rozdz_Node() { clear_price_lists(); }

std::unique_ptr<Smp_Node> Rozdz_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Rozdz_Node>();
  Ktrd_Node::assign(*n, *this);
  // Ktrd_Node::assign works on the base part and does not know these chapter fields, so they are
  // copied here; a new chapter field needs a line here too.
  n->wspolne = wspolne;
  n->narzuty_wlasne[0] = narzuty_wlasne[0];
  n->narzuty_wlasne[1] = narzuty_wlasne[1];
  return n;
}

// Goes up a single step: the parent if there is one, otherwise the root of the tree. A parent that
// is itself a chapter is returned as it is, and calc, flags_word and waluty_set reach the top by
// repeating the call on it.
Ktrd_Node* Rozdz_Node::estimate() const {
  if (Base_Node* p = parent_node()) return dynamic_cast<Ktrd_Node*>(p);
  Smp_Tree* t = tree();
  return t ? dynamic_cast<Ktrd_Node*>(t->root()) : nullptr;
}

std::uint16_t Rozdz_Node::flags_word() const {
  const Ktrd_Node* e = estimate();
  if (has_own_settings() || !e || e == this) return flagi;
  return e->flags_word();
}

// Marks this chapter and then the nodes above it, so the estimate knows about a change in a
// chapter at any depth.
void Rozdz_Node::set_modified() {
  zmieniony = 1;
  if (auto* p = dynamic_cast<Ktrd_Node*>(parent_node())) p->set_modified();
}

void Rozdz_Node::clear_modified() {
  zmieniony = 0;
  if (auto* p = dynamic_cast<Ktrd_Node*>(parent_node())) p->clear_modified();
}

bool Rozdz_Node::is_modified() const {
  // With a parent its answer counts and the chapter's own mark is ignored, so after a change in
  // one chapter its siblings report modified too.
  if (const auto* p = dynamic_cast<const Ktrd_Node*>(parent_node())) return p->is_modified();
  return zmieniony != 0;
}

// Two choices meet here: the calculation picks the first or second table, and own settings pick
// the chapter's private pair over the one copied from the estimate.
NARZUTY& Rozdz_Node::narzuty_table() {
  const int which = uses_second_table() ? 1 : 0;
  return has_own_settings() ? narzuty_wlasne[which] : narzuty[which];
}

const NARZUTY& Rozdz_Node::narzuty_table() const {
  const int which = uses_second_table() ? 1 : 0;
  return has_own_settings() ? narzuty_wlasne[which] : narzuty[which];
}

// The chapter's own set is used only while it has no estimate above it; otherwise rates and
// currency are those of the estimate.
Waluty& Rozdz_Node::waluty_set() {
  Ktrd_Node* e = estimate();
  return (e && e != this) ? e->waluty_set() : waluty;
}

const Waluty& Rozdz_Node::waluty_set() const {
  const Ktrd_Node* e = estimate();
  return (e && e != this) ? e->waluty_set() : waluty;
}

Vrnt_Tree* Rozdz_Node::warianty_tree() const {
  const Ktrd_Node* e = estimate();
  return (e && e != this) ? e->warianty_tree() : nullptr;
}

void Rozdz_Node::set_warianty(std::unique_ptr<Vrnt_Tree> tree) {
  Ktrd_Node* e = estimate();
  // A chapter keeps no variant tree itself. With no estimate to take it, the tree is destroyed on
  // return.
  if (e && e != this) e->set_warianty(std::move(tree));
}

// Created on the first call and then shared by the whole program, so changes through the reference
// are seen by later callers.
std::map<std::int64_t, Koszt_Repository::Koszt_Reference>& koszt_repository() {
  static std::map<std::int64_t, Koszt_Repository::Koszt_Reference> repository;
  return repository;
}

// Each node stores its own copy of the date, so the chapters directly under the root are set along
// with it. An empty date marks them as undated.
void set_estimate_date(Koszt_Node* root, const char* yymmdd) {
  if (!root) return;
  root->set_date(yymmdd);
  for (Base_Node* c = root->first_child_node(); c; c = c->next_node())
    if (c->typ == NT_ROZDZ) static_cast<Rozdz_Node*>(c)->set_date(yymmdd);
}
