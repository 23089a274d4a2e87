/*
 * Builds, copies and walks positions and the resources below them. A catalogue position made with
 * groups owns four fixed group nodes, reachable both as tree children and through grupy, and its
 * resources hang below these. Each resource points back to its position through pozycja and, where
 * there is one, to a shared summary entry through zest, which then supplies its unit and prices.
 * Copying has to renew the first link at once, while on_bound() renews the second when the
 * resource joins another owner. The iterators at the end walk such subtrees in tree order.
 */
#include "estimate/position_nodes.h"

#include <cstring>
#include <typeinfo>

#include "estimate/estimate_nodes.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

Ktrd_Node* owner_of(const Base_Node* context) { return context ? context->ktrd() : nullptr; }

const char* const group_names[GR_COUNT] = {
    "Robocizna",
    "Materiały"_cp,              // Materiały
    "Sprzęt"_cp,                 // Sprzęt
    "Nakłady pomocnicze"_cp,  // Nakłady pomocnicze
};

}  // namespace

// --- Elpz_Node ----------------------------------------------------------------------------

Elpz_Node::Elpz_Node(int podtyp_value, bool groups) : Comm_Node(nullptr) { init_subtype(podtyp_value, groups); }

// The parent only supplies the owner; the new position is not inserted below it, which is left to
// the caller.
Elpz_Node::Elpz_Node(Base_Node* parent, int podtyp_value, bool groups) : Comm_Node(owner_of(parent)) {
  init_subtype(podtyp_value, groups);
}

void Elpz_Node::init_subtype(int sub, bool groups) {
  clear_catalogue_record(katalog);
  podtyp = static_cast<std::int8_t>(sub);
  ruszt_idx = 0;
  jedn = "???";
  wart_jedn = 0;
  wart_jedn_2 = 0;
  w_zlozonej = 0;
  price_cell_mark = nullptr;
  bajt_p = 0;
  // Must precede create_groups(), which takes a non-null slot for an existing group and skips it.
  for (Naklad_Node*& g : grupy) g = nullptr;

  const Ktrd_Node* e = estimate();
  switch (sub) {
    case ST_POZ_SZCZEGOLOWA:
    case ST_POZ_SCALONA:
    case ST_POZ_UPROSZCZONA:
      typ = NT_POZYCJA;
      poziom = 6;
      reset_catalogue_record(katalog);
      // A simplified position does not set scal here.
      if (sub != ST_POZ_UPROSZCZONA) scal = sub == ST_POZ_SCALONA ? 1 : 0;
      if (groups) {
        create_groups();
        // Without an estimate, or when it does not total labour, the group keeps the ordinary
        // labour kind that create_groups() gave it.
        if (e && e->labour_as_total() && grupy[GR_ROBOCIZNA]) {
          grupy[GR_ROBOCIZNA]->rodzaj = NK_ROBOCIZNA_RAZEM;
          grupy[GR_ROBOCIZNA]->no_expand = sub != ST_POZ_UPROSZCZONA ? 1 : 0;
        }
      }
      if (const Config_Round* r = e ? e->rounding() : nullptr) {
        dokl = r->round_ilosc;
        ilosc_jedn_dokl = r->round_ilosc;
      }
      break;
    case ST_POZ_TRANSPORT:
      typ = NT_POZYCJA;
      poziom = 6;
      dokl = 0;
      jedn = "Il. dow.";
      init_transport_record(katalog);
      break;
    case ST_POZ_RUSZTOWANIE:
      typ = NT_POZYCJA;
      poziom = 6;
      dokl = 2;
      init_scaffold(katalog.ruszt);
      jedn = "m-g";
      break;
    // An unknown sub-type gets just the common defaults and leaves typ as the base constructor set
    // it.
    default: break;
  }
  ilosc = 0;
  kwoty_2[0] = 0;
}

void Elpz_Node::create_groups() {
  for (int slot = 0; slot < GR_COUNT; ++slot) {
    // Existing groups are kept, so a repeated call only fills gaps.
    if (grupy[slot]) continue;
    // The null record makes the node a group instead of a resource; the cast is needed to choose
    // between the two constructors that take a pointer.
    grupy[slot] = new Naklad_Node(this, static_cast<const NAKLAD_REC*>(nullptr));
    grupy[slot]->rodzaj = static_cast<std::uint8_t>(slot);
    grupy[slot]->nazwa = group_names[slot];
  }
  grupy[GR_ROBOCIZNA]->set_unit("r-g");
  // Labour, material and equipment are appended; the auxiliary group goes before the
  // last child, so a position shows labour, material, auxiliary, equipment.
  for (int slot = 0; slot < GR_POMOCNICZE; ++slot)
    if (!grupy[slot]->parent()) insert_child(grupy[slot]);
  // Has to follow the loop: the last child is then the equipment group, and the auxiliary group
  // lands in front of it.
  if (!grupy[GR_POMOCNICZE]->parent()) last_child_node()->insert_before(grupy[GR_POMOCNICZE]);
}

// Both labour kinds share one group. The result is null for an unknown kind and also when the
// position was made without groups, so callers must test it.
Naklad_Node* Elpz_Node::group_of_kind(int kind) const {
  switch (kind) {
    case NK_ROBOCIZNA:
    case NK_ROBOCIZNA_RAZEM: return grupy[GR_ROBOCIZNA];
    case NK_MATERIAL: return grupy[GR_MATERIALY];
    case NK_SPRZET: return grupy[GR_SPRZET];
    case NK_INNE: return grupy[GR_POMOCNICZE];
    default: return nullptr;
  }
}

void Elpz_Node::clear_groups(Undo_List* undo) {
  for (Naklad_Node* g : grupy) {
    if (!g) continue;
    // Deleting a child detaches it, so first_child() moves on and the loop ends. The undo entry is
    // added before the node goes, and the groups themselves stay.
    while (Smp_Node* c = g->first_child()) {
      undo_list_add(undo, std::make_unique<Undo_Node_Del_Item>());
      delete c;  // detaches itself
    }
  }
}

std::unique_ptr<Base_Node> Elpz_Node::take_node(Base_Node* n, int mode, Undo_List* undo) {
  if (!n) return nullptr;
  // A composite position passes a detailed position arriving in mode 3 to its equipment group.
  // Mode 4 is used from there on, so the receiver does not meet this test again.
  if (podtyp == ST_POZ_SCALONA && mode == 3 && n->podtyp == ST_POZ_SZCZEGOLOWA && grupy[GR_SPRZET])
    return grupy[GR_SPRZET]->take_node(n, 4, undo);
  // A component with pochodzenie 1 does not keep nodes other than detailed positions; its parent
  // takes them instead.
  if (w_zlozonej && pochodzenie == 1 && n->podtyp != ST_POZ_SZCZEGOLOWA && parent_node())
    return parent_node()->take_node(n, 4, undo);
  return Base_Node::take_node(n, mode, undo);
}

std::unique_ptr<Smp_Node> Elpz_Node::copy(Smp_Copy_Callback callback, void* user) const {
  // create_groups() makes all groups together, so the labour slot tells whether the copy needs
  // them.
  const bool groups = grupy[GR_ROBOCIZNA] != nullptr;
  auto c = std::make_unique<Elpz_Node>(podtyp, groups);
  assign(*c, *this, groups);
  if (podtyp == ST_POZ_SCALONA) {
    // assign() brings over the resources but not the component positions. These go through
    // copy_tree(), so the callback sees each component, though not the single resources.
    for (Base_Node* ch = first_child_node(); ch; ch = ch->next_node()) {
      if (!ch->is_position()) continue;
      std::unique_ptr<Smp_Node> sub = ch->copy_tree(callback, user);
      if (sub) c->insert_child(static_cast<Base_Node*>(sub.release()));
    }
  }
  return c;
}

std::unique_ptr<Smp_Node> Elpz_Node::copy_tree(Smp_Copy_Callback callback, void* user) const {
  // The copy already holds its groups, resources and component positions.
  std::unique_ptr<Smp_Node> c = copy(callback, user);
  if (c && callback) callback(this, c.get(), user);
  return c;
}

void Elpz_Node::assign(Elpz_Node& dst, const Elpz_Node& src, bool groups) {
  // Needed for more than speed: assigning a position to itself would delete its own resources
  // below before they could be copied.
  if (&dst == &src) return;
  const bool catalogue = src.is_catalogue_position();
  // The old resources go first, otherwise the copied ones would be added to them. The group nodes
  // stay, since they are the targets of the copy.
  if (catalogue && groups)
    for (Naklad_Node* g : dst.grupy)
      if (g)
        while (Smp_Node* c = g->first_child()) delete c;
  Comm_Node::assign(dst, src);
  dst.katalog = src.katalog;
  dst.kwoty_2[0] = src.kwoty_2[0];
  dst.jedn_scal = src.jedn_scal;
  dst.blok = src.blok;
  dst.w_zlozonej = src.w_zlozonej;
  dst.bajt_p = src.bajt_p;
  dst.ruszt_idx = src.ruszt_idx;
  if (catalogue && groups) {
    for (int slot = 0; slot < GR_COUNT; ++slot) {
      if (dst.grupy[slot] && src.grupy[slot]) dst.grupy[slot]->blok = src.grupy[slot]->blok;
      if (!src.grupy[slot]) continue;
      for (Base_Node* r = src.grupy[slot]->first_child_node(); r; r = r->next_node()) {
        const auto* resource = dynamic_cast<const Naklad_Node*>(r);
        if (!resource) continue;
        // The target follows the resource's kind, not the slot it was found in, so a resource
        // lying in the wrong group is sorted into the right one. A kind without a group is left
        // out of the copy.
        Naklad_Node* target = dst.group_of_kind(resource->rodzaj);
        if (!target) continue;
        auto copy = std::make_unique<Naklad_Node>(*resource);
        // The copy constructor took over the source's position; without this line the new resource
        // would refer to the old position, which may be deleted first.
        copy->pozycja = &dst;
        target->insert_child(std::move(copy));
      }
    }
  }
  if (src.podtyp == ST_POZ_RUSZTOWANIE) dst.rms_types.clear();
}

// Modes 0 and 1 set the price or norm of one part and ignore an index out of range; modes 2 and 3
// set quantity and distance and ignore the index. The record is recomputed in every case, even
// when nothing was stored.
void Elpz_Node::update_transport(double value, int index, int mode) {
  const bool index_ok = index >= 0 && index < TR_PARTS;
  switch (mode) {
    case 0:
      if (index_ok) katalog.transport.cena[index] = value;
      break;
    case 1:
      if (index_ok) katalog.transport.norma[index] = value;
      break;
    // Limited to the range -999 to 999, so 1500 is stored as 999.
    case 2: ilosc = value < -999 ? -999 : value > 999 ? 999 : value; break;
    case 3: katalog.transport.odleglosc = value; break;
    default: break;
  }
  transport_recompute(katalog.transport, ilosc, 1.0);
}

void Elpz_Node::after_block_change() {
  // Mode 4 matches no case, so no value changes and only the recomputation runs.
  if (podtyp == ST_POZ_TRANSPORT) update_transport(0, 0, 4);
}

double Elpz_Node::scaffold_quantity() const {
  const RUSZT_REC& r = katalog.ruszt;
  const double divisor = r.wsp_s * r.wsp_w;
  if (divisor == 0) return 0;  // an unset factor gives no quantity, not a division by zero
  // With ilosc_r_g 120, wsp_s 2, wsp_w 1.5 and wsp_p 0.5 this is 120 / 3 * 0.5 = 20, rounded to
  // dokl places.
  return round_to_decimals(r.ilosc_r_g / divisor * r.wsp_p, dokl);
}

bool Elpz_Node::has_free_basis() const {
  switch (podtyp) {
    case ST_POZ_SZCZEGOLOWA:
    case ST_POZ_UPROSZCZONA: return katalog.wolna_podstawa != 0;
    case ST_POZ_RUSZTOWANIE: return scaffold_basis_is_free(katalog);
    default: return false;
  }
}

// Null for transport and unknown sub-types, so the result must be tested or the sub-type checked
// first.
const char* Elpz_Node::basis_suffix() const {
  switch (podtyp) {
    case ST_POZ_SZCZEGOLOWA:
    case ST_POZ_UPROSZCZONA: return katalog.podstawa_txt;
    case ST_POZ_RUSZTOWANIE: return katalog.ruszt.podstawa_txt;
    case ST_POZ_SCALONA: return podstawa.c_str();
    default: return nullptr;
  }
}

bool Elpz_Node::has_named_resource() const {
  Naklad_Node_Iterator it(true);
  // The cast only satisfies the iterator's signature; the walk changes nothing. Group headings are
  // examined too, as the iterator was made with true.
  for (Naklad_Node* r = it.first(const_cast<Elpz_Node*>(this)); r; r = it.next())
    if (r->nazwa_do_poz) return true;
  return false;
}

// --- Naklad_Node --------------------------------------------------------------------------

void Naklad_Node::set_position_from(Base_Node* parent) {
  pozycja = nullptr;
  if (!parent) return;
  if (parent->is_position())
    pozycja = static_cast<Elpz_Node*>(parent);
  else if (typeid(*parent) == typeid(Naklad_Node))  // final: a cheaper dynamic_cast
    pozycja = static_cast<Naklad_Node*>(parent)->pozycja;
}

Naklad_Node::Naklad_Node(Base_Node* parent, const NAKLAD_REC* record) : Base_Node(owner_of(parent)) {
  typ = NT_NAKLAD;
  podtyp = record ? ST_NAKLAD : ST_NAKLAD_GRUPA;
  set_position_from(parent);
  if (record) {
    // One byte packs three fields: 0x8A gives kind 2 from bits 0-2, grupa 1 from bits 3-6 and
    // flaga 1 from bit 7.
    rodzaj = record->bits & 0x07;
    grupa = (record->bits >> 3) & 0x0F;
    flaga = (record->bits >> 7) & 0x01;
    ss = record->ss;
    ss_ex = record->ss_ex;
    norma = record->norma;
    wsp_rms = record->wsp_rms;
    blok = record->blok;
    mat_inw_full = record->mat_inw_full;
    norma_stala = record->norma_stala;
    norma_dokl = record->norma_dokl;
    ilosc = record->ilosc;
    kwoty[0] = record->kwota_1;
    kwoty[4] = record->kwota_5;
    // The investor's share is all or nothing here: the full amount and quantity when mat_inw_full
    // is set, otherwise 0.
    kwoty[1] = mat_inw_full ? kwoty[0] : 0;
    ilosc_inw = mat_inw_full ? ilosc : 0;
    // Comes after the fields above because the search uses the node's key and kind.
    if (ktrd()) zest = ktrd()->zest_find(key(), rodzaj);
  }
  np = 1;
}

Naklad_Node::Naklad_Node(Base_Node* parent, Ktrd_Zest* entry) : Base_Node(owner_of(parent)) {
  typ = NT_NAKLAD;
  podtyp = ST_NAKLAD;
  set_position_from(parent);
  link_zest(entry);
  np = 1;
}

Naklad_Node::Naklad_Node(const Naklad_Node& other) : Base_Node(other.ktrd()) { assign(*this, other); }

void Naklad_Node::link_zest(Ktrd_Zest* entry) {
  zest = entry;
  // A null entry only cuts the link; kind and key keep their values.
  if (!entry) return;
  rodzaj = entry->typ;
  ss = entry->ss;
  ss_ex = entry->ss_ex;
}

void Naklad_Node::assign(Naklad_Node& dst, const Naklad_Node& src) {
  if (&dst == &src) return;
  assign_base(dst, src);
  dst.jedn = src.jedn;
  dst.ss = src.ss;
  dst.ss_ex = src.ss_ex;
  dst.rodzaj = src.rodzaj;
  dst.grupa = src.grupa;
  dst.flaga = src.flaga;
  dst.wsp_rms = src.wsp_rms;
  dst.norma = src.norma;
  dst.mat_inw_full = src.mat_inw_full;
  dst.norma_stala = src.norma_stala;
  dst.norma_dokl = src.norma_dokl;
  dst.ilosc_inw = src.ilosc_inw;
  dst.np = src.np;
  dst.nazwa_do_poz = src.nazwa_do_poz;
  dst.pozycja = src.pozycja;
  // Only the pointer is copied, so the new node still uses the source's summary entry until
  // on_bound() finds one under its own owner.
  dst.zest = src.zest;
  dst.ilosc = src.ilosc;
  for (int i = 0; i < 5; ++i) dst.kwoty[i] = src.kwoty[i];
  dst.no_expand = src.no_expand;
}

std::unique_ptr<Smp_Node> Naklad_Node::copy(Smp_Copy_Callback, void*) const {
  return std::make_unique<Naklad_Node>(*this);
}

void Naklad_Node::on_bound() {
  Ktrd_Node* k = ktrd();
  if (podtyp == ST_NAKLAD && ss != 0) {
    // An entry of k's own summary of the node's key is the one the search would find:
    // a summary holds one entry a key, and each of its entries names k as its owner.
    if (!zest || zest->owner != k || zest->ss != ss || zest->ss_ex != ss_ex) zest = k->zest_get(key(), rodzaj);
  } else if (podtyp == ST_NAKLAD_GRUPA && (rodzaj == NK_ROBOCIZNA || rodzaj == NK_ROBOCIZNA_RAZEM)) {
    // The labour group follows the estimate it now belongs to, so moving it between estimates with
    // different settings switches its kind. The owner must already be set, as k is used untested.
    const Ktrd_Node* e = k->estimate();
    rodzaj = (e && e->labour_as_total()) ? NK_ROBOCIZNA_RAZEM : NK_ROBOCIZNA;
    no_expand = rodzaj == NK_ROBOCIZNA_RAZEM ? 1 : 0;
  }
}

bool Naklad_Node::has_unit() const {
  if (podtyp == ST_NAKLAD_GRUPA) return false;
  const char* u = unit();
  return u[0] && u[0] != '?';
}

const char* Naklad_Node::unit() const {
  if (zest) return zest->jedn;
  switch (rodzaj) {
    case NK_ROBOCIZNA:
    case NK_ROBOCIZNA_RAZEM: return "r-g";
    case NK_SPRZET: return "m-g";
    case NK_INNE: return "%";
    default: return "";
  }
}

const KvStr& Naklad_Node::unit_str() const {
  // The reference is to a buffer inside the node that each call refills, so a caller that needs
  // the text longer must copy it.
  unit_text_ = unit();
  return unit_text_;
}

void Naklad_Node::set_unit(const char* text, Undo_List* undo) {
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Change_Unit>());
  // With a summary entry the unit is changed there, which affects the other resources linked to
  // the same entry.
  if (zest)
    zest->set_unit(text);
  else
    jedn = text;
}

double Naklad_Node::price_start() const {
  if (zest) return zest->ceny.cena_pocz;
  const Ktrd_Node* e = estimate();
  // Without an entry only the labour total has a price, the estimate's rate; anything else costs
  // 0.
  return rodzaj == NK_ROBOCIZNA_RAZEM && e ? e->labour_rate() : 0;
}

double Naklad_Node::price_without_kz() const {
  if (zest) return zest->ceny.cena_bez_kz;
  const Ktrd_Node* e = estimate();
  return rodzaj == NK_ROBOCIZNA_RAZEM && e ? e->labour_rate() : 0;
}

double Naklad_Node::price_final() const {
  // Tested before the entry, so an other-kind resource has a final price of 0 even when its entry
  // holds one.
  if (rodzaj == NK_INNE) return 0;
  if (zest) return kz_mode_1() ? zest->ceny.cena_bez_kz : zest->ceny.cena;
  const Ktrd_Node* e = estimate();
  return rodzaj == NK_ROBOCIZNA_RAZEM && e ? e->labour_rate_final() : 0;
}

void Undo_Naklad::restore(const Naklad_Node* state) {
  if (!state || !resource_) return;
  // The assignment overwrites the kind, so the current one is put aside and restored: undo brings
  // back the other values but not the kind.
  const std::uint8_t kind = resource_->rodzaj;
  Naklad_Node::assign(*resource_, *state);
  resource_->rodzaj = kind;
}

// --- Other-kind resources ---------------------------------------------------------------

const char* other_resource_name_of(std::uint16_t ss_ex) {
  switch (ss_ex) {
    case 0: return "Materiały inne (Materiały)"_cp;
    case 1: return "Materiały inne (Robocizna)"_cp;
    case 2: return "Sprzęt inny (Robocizna)"_cp;
    case 3: return "Sprzęt inny (Sprzęt)"_cp;
    default: return nullptr;
  }
}

void other_resource_name(KvStr& name, const RMS_KEY& key) {
  // An unknown ss_ex leaves the name as it was.
  if (const char* n = other_resource_name_of(key.ss_ex)) name = n;
}

void set_other_resource(const RMS_KEY& key, Naklad_Node* node) {
  if (!node) return;
  node->set_unit("%");
  node->rodzaj = NK_INNE;
  node->ss = key.ss;
  node->ss_ex = key.ss_ex;
  node->podtyp = ST_NAKLAD;
  other_resource_name(node->nazwa, key);
}

void set_other_zest(const RMS_KEY& key, Ktrd_Zest* entry) {
  if (!entry) return;
  entry->typ = ZEST_INNE;
  entry->set_key(key);
  entry->set_unit("%");
  other_resource_name(entry->nazwa, key);
}

int resource_kind_of_row_type(int row_kind) {
  switch (row_kind) {
    case 8: return NK_ROBOCIZNA;
    case 9: return NK_MATERIAL;
    case 10: return NK_SPRZET;
    case 11:
    case 12:
    case 13:
    case 14: return NK_INNE;
    default: return NK_ROBOCIZNA;  // NRN (15) and anything else
  }
}

// --- Iterators ----------------------------------------------------------------------------

Elpz_Node* Poz_Node_Iterator::first(Base_Node* start) {
  start_ = start;
  // The walk starts on the start node and steps before testing, so the start node itself is never
  // returned, even if it is a position.
  current_ = start;
  return next();
}

Elpz_Node* Poz_Node_Iterator::next() {
  while ((current_ = next_below(current_, start_)) != nullptr)
    if (static_cast<Base_Node*>(current_)->is_position()) return static_cast<Elpz_Node*>(current_);
  return nullptr;
}

Naklad_Node* Naklad_Node_Iterator::first(Base_Node* start) {
  current_ = start;
  start_depth_ = start ? start->depth() : 0;
  return next();
}

Naklad_Node* Naklad_Node_Iterator::next() {
  while (current_) {
    current_ = current_->next_in_tree();
    // A node no deeper than the start lies outside its subtree: from a position at depth 2, groups
    // at 3 and resources at 4 are visited, and the next node at depth 2 ends the walk.
    if (!current_ || current_->depth() <= start_depth_) break;
    auto* b = static_cast<Base_Node*>(current_);
    // Any node that is not a resource ends the walk instead of being skipped, so resources behind
    // a component position are not reached.
    if (!b->is_resource()) break;
    if (all_ || b->podtyp == ST_NAKLAD) return static_cast<Naklad_Node*>(b);
  }
  // Keeps a finished iterator finished: further calls return null.
  current_ = nullptr;
  return nullptr;
}
