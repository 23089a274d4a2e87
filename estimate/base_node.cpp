/*
 * Binds, flags, copies and walks the nodes of the estimate tree. The four insert methods share one
 * path: an optional undo record, then bind_owner and inherit_flags over the incoming subtree, then
 * the linking call of Smp_Node; take_node unlinks first and re-enters through them. A node's own
 * block flag is stored apart from the inherited one, so lifting a block above leaves its own in
 * place. Settings of the whole estimate, such as discount mode, rounding and currency, are reached
 * through estimate(), with a fallback when there is none. Copies made here have no owner and no
 * children until they are inserted.
 */
#include "estimate/base_node.h"

#include <cstring>

#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_uid.h"

// --- Base_Node ----------------------------------------------------------------------------

Base_Node::Base_Node(Ktrd_Node* owner) : owner_(owner) {
  expanded = 1;
  checked = 0;
  make_uid64(&id);
}

Base_Node::~Base_Node() {
  // The linked object is not owned and may outlive the node, so its back pointer must not be left
  // dangling.
  if (powiazany) powiazany->node = nullptr;
}

// A node that is its own owner, as bind_owner makes chapters and the root, needs an override: this
// body would call itself without end.
Ktrd_Node* Base_Node::estimate() const { return owner_ ? owner_->estimate() : nullptr; }

const char* Base_Node::display_name() const {
  if (is_merged() && !nazwa_scal.is_empty()) return nazwa_scal.c_str();
  if (!nazwa.is_empty()) return nazwa.c_str();
  return podstawa.c_str();
}

namespace {

const char* label_of(const char* text, int width) {
  static char buffer[129];
  // The upper limit keeps the text inside the 129-byte buffer; the lower one leaves two characters
  // in front of the dots. With width 10, a 20-character text is copied as 9 characters and the
  // dots overwrite indexes 6 to 8, so six characters remain.
  if (width < 6 || width > 128) width = 128;
  str_copy_n(buffer, text, width);  // at most width - 1 characters
  if (static_cast<int>(std::strlen(text)) > width - 4) std::memcpy(buffer + width - 4, "...", 3);
  str_fold_newlines(buffer);
  return buffer;
}

}  // namespace

const char* Base_Node::label(int width) const {
  std::string text = nr.c_str();
  text += "  ";
  text += display_name();
  return label_of(text.c_str(), width);
}

// Starts from this node's own flag, which a sibling or child normally shares. Directly under a
// merged position the answer depends on n instead: a resource belongs to the merged position
// itself and gets 0, anything else is a component and gets 1.
std::uint8_t Base_Node::inside_flag_for(const Base_Node* n, const Base_Node* new_parent) const {
  std::uint8_t inside = w_zlozonej;
  if (new_parent && new_parent->podtyp == ST_POZ_SCALONA) inside = n->is_resource() ? 0 : 1;
  return inside;
}

Base_Node* Base_Node::insert_after(Base_Node* n, Undo_List* undo) {
  if (!n) return nullptr;
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Add_Item>(4));
  // A chapter is its own owner, so a group placed beside it must take the estimate, not the
  // chapter. In the other cases siblings share this node's owner.
  bind_owner(n, is_chapter() && !n->is_chapter() ? estimate() : ktrd());
  // A sibling has the same ancestors, so it receives exactly the flags this node inherited; this
  // node's own block or discount does not reach it.
  inherit_flags(n, blok_nadrz, scal_nadrz, inside_flag_for(n, parent_node()), slowo_nadrz, rabat_nadrz);
  Smp_Node::insert_after(n);
  return n;
}

Base_Node* Base_Node::insert_before(Base_Node* n, Undo_List* undo) {
  if (!n) return nullptr;
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Add_Item>(3));
  bind_owner(n, is_chapter() && !n->is_chapter() ? estimate() : ktrd());
  inherit_flags(n, blok_nadrz, scal_nadrz, inside_flag_for(n, parent_node()), slowo_nadrz, rabat_nadrz);
  Smp_Node::insert_before(n);
  return n;
}

Base_Node* Base_Node::insert_first_child(Base_Node* n, Undo_List* undo) {
  if (!n) return nullptr;
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Add_Item>(1));
  bind_owner(n, ktrd());
  // A child inherits from this node as well as from above, so own and inherited flags are joined
  // here, unlike in the sibling inserts.
  inherit_flags(n, blok || blok_nadrz, is_merged() || scal_nadrz, inside_flag_for(n, this), 0,
                rabat_wart != 0 || rabat_nadrz);
  Smp_Node::add_first_child(n);
  return n;
}

Base_Node* Base_Node::insert_child(Base_Node* n, Undo_List* undo) {
  if (!n) return nullptr;
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Add_Item>(2));
  bind_owner(n, ktrd());
  inherit_flags(n, blok || blok_nadrz, is_merged() || scal_nadrz, inside_flag_for(n, this), 0,
                rabat_wart != 0 || rabat_nadrz);
  Smp_Node::add_child(n);
  return n;
}

// Returns nullptr both after a completed move and when the move is refused (n is null, this node
// or one of its ancestors), so the result does not tell the two apart.
std::unique_ptr<Base_Node> Base_Node::take_node(Base_Node* n, int mode, Undo_List* undo) {
  if (!n || n == this) return nullptr;
  // A node cannot be moved below itself.
  for (const Smp_Node* a = parent(); a; a = a->parent())
    if (a == n) return nullptr;
  // Unlinking comes before the placement, so last_sibling() in mode 0 cannot return n itself.
  n->unlink();
  Ktrd_Node* k = n->is_chapter() ? static_cast<Ktrd_Node*>(n) : ktrd();
  // The whole detached subtree gets the new owner and tree here, which also covers an unknown
  // mode, where no insert follows to bind it.
  for (Smp_Node* s = n; s; s = next_below(s, n)) {
    auto* b = static_cast<Base_Node*>(s);
    b->owner_ = k;
    b->tree_link = tree();
  }
  switch (mode) {
    case 0: static_cast<Base_Node*>(last_sibling())->insert_after(n, undo); return nullptr;
    case 2: insert_child(n, undo); return nullptr;
    case 3: insert_first_child(n, undo); return nullptr;
    case 4: insert_after(n, undo); return nullptr;
    default: return std::unique_ptr<Base_Node>(n);  // not placed: the caller owns it again
  }
}

// A chapter or the root ignores k, owns itself and becomes the owner handed to its children.
// Binding a chapter that holds a group therefore leaves the group owned by that chapter, whatever
// k was.
void Base_Node::bind_owner(Base_Node* node, Ktrd_Node* k) {
  if (!node) return;
  if (node->is_chapter() || node->is_estimate_root())
    node->owner_ = static_cast<Ktrd_Node*>(node);
  else
    node->owner_ = k;
  // The hook runs before the children are bound, so an override must not rely on their owners yet.
  if (node->owner_) node->on_bound();
  for (Smp_Node* c = node->first_child(); c; c = c->next()) bind_owner(static_cast<Base_Node*>(c), node->owner_);
}

// Overwrites the inherited flags instead of adding to them, so a node moved out of a blocked
// branch drops that block but keeps its own blok. What goes further down is the received flag
// joined with the node's own.
void Base_Node::inherit_flags(Base_Node* n, bool blocked, bool merged, bool inside, std::uint32_t word, bool discount) {
  if (!n) return;
  n->blok_nadrz = blocked;
  n->scal_nadrz = merged;
  n->w_zlozonej = inside;
  n->slowo_nadrz = word;
  n->rabat_nadrz = discount;
  const bool child_blocked = blocked || n->blok;
  // Only chapters, groups and elements hand down their own merge flag; a position's scal stays
  // with it.
  const bool child_merged = merged || (n->is_chapter_group_element() && n->is_merged());
  const bool child_inside = inside || (n->podtyp == ST_POZ_SCALONA && n->pochodzenie == 1);
  // The word nearest the top wins: a nonzero one passes through unchanged.
  const std::uint32_t child_word = word ? word : n->inherited_word();
  const bool child_discount = discount || n->rabat_wart != 0;
  for (Smp_Node* c = n->first_child(); c; c = c->next())
    inherit_flags(static_cast<Base_Node*>(c), child_blocked, child_merged, child_inside, child_word, child_discount);
}

void Base_Node::set_block_flag(bool state, bool inherited) {
  if (inherited)
    blok_nadrz = state;
  else
    blok = state;
  if (is_resource() && powiazany) powiazany->blocked_changed(state);
}

// Climbs to the nearest position, counting the node itself, so a resource answers for the position
// it belongs to. A merged position is the container and not a component; with no position above,
// the answer is false.
bool Base_Node::is_component() const {
  const Base_Node* n = this;
  while (n && !n->is_position()) n = n->parent_node();
  return n && n->w_zlozonej && n->podtyp != ST_POZ_SCALONA;
}

bool Base_Node::set_blocked(bool state, bool inherited, bool force) {
  // Compares with the effective state, own or inherited. A node already blocked from above
  // therefore refuses a block of its own and returns false.
  if (is_blocked() == state) return false;
  if (!force && is_component()) return false;
  bool handed_down = state;
  if (typ == NT_KOMENTARZ || typ == NT_DODATEK) {
    set_block_flag(state, inherited);
    handed_down = state || blok;
  } else if ((typ >= NT_ROZDZ && typ <= NT_ELEMENT) || (typ >= NT_POZYCJA && typ <= NT_DODATKI)) {
    set_block_flag(state, inherited);
    // A node's own block survives when its parent is released. If a chapter is unblocked over a
    // group with blok 1, the group's blok_nadrz becomes 0 but handed_down stays true, so its
    // positions remain blocked and its aktywny stays 0.
    handed_down = state || blok;
    for (Smp_Node* c = first_child(); c; c = c->next())
      static_cast<Base_Node*>(c)->set_blocked(handed_down, true, force);
    // Runs once the children are settled, but before this node's aktywny is updated.
    after_block_change();
  }
  aktywny = handed_down ? 0 : 1;
  return true;
}

void Base_Node::set_unit(const char* text, Undo_List* undo) {
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Change_Unit>());
  jedn = text;
}

namespace {
bool unit_needs_marks(const char* u) { return !u || !*u || *u == '?'; }
}  // namespace

void Base_Node::apply_merge(bool flag) {
  if (unit_needs_marks(unit())) set_unit("???");
  for (Smp_Node* c = first_child(); c; c = c->next()) {
    auto* child = static_cast<Base_Node*>(c);
    child->scal_nadrz = flag || scal_nadrz;
    if (child->is_position() && !child->scal_nadrz) static_cast<Comm_Node*>(child)->poz_scal = 0;
    child->apply_merge(false);
  }
}

// Leaves out what belongs to the node's identity or place: id, owner, children and the inherited
// block and merge flags, which insertion sets. Unit and sst are copied by Comm_Node::assign, so
// node classes using this function alone do not carry them over.
void Base_Node::assign_base(Base_Node& dst, const Base_Node& src) {
  if (&dst == &src) return;
  dst.typ = src.typ;
  dst.podtyp = src.podtyp;
  dst.nr = src.nr;
  dst.nazwa = src.nazwa;
  dst.nazwa_scal = src.nazwa_scal;
  dst.podstawa = src.podstawa;
  dst.kod_ind = src.kod_ind;
  dst.wariant_id = src.wariant_id;
  dst.slowo_nadrz = src.slowo_nadrz;
  dst.blok = src.blok;
  for (int i = 0; i < 3; ++i) {
    dst.wart_rms[i] = src.wart_rms[i];
    dst.wart_rms_2[i] = src.wart_rms_2[i];
  }
  // Index 3 is left out, so dst keeps the value it had there.
  for (int i : {0, 1, 2, 4}) dst.wartosci[i] = src.wartosci[i];
  dst.pochodzenie = src.pochodzenie;
  dst.aktywny = src.aktywny;
  dst.ifc_links = src.ifc_links;
  dst.word_minus_1 = src.word_minus_1;
}

void Base_Node::clear_values() {
  for (double& v : wart_rms) v = 0;
  for (double& v : wart_rms_2) v = 0;
  for (double& v : wartosci) v = 0;
  for (double& v : dalsze) v = 0;
}

// The rate in out and the answer are separate: out can hold a rate that does not count. In mode 0
// a group with rabat_wart 5 under a discounted chapter gives out 5 and false, so discount_value()
// is 0; in mode 1 the same group gives out 0 and true. Without an estimate, mode 0 applies.
bool Base_Node::discount(double& out) const {
  out = 0;
  if (typ == NT_KOMENTARZ || typ == NT_NAKLAD) return false;
  const Ktrd_Node* e = estimate();
  const int mode = e ? e->rabaty_licz : 0;
  const bool position = is_position();
  const bool addition = typ == NT_DODATEK;
  switch (mode) {
    case 0:
      out = rabat_wart;
      return !rabat_nadrz && !position && !addition;
    case 1:
      if (position || addition) out = rabat_wart;
      return true;
    case 2:
      if (position) out = rabat_wart;
      return !(typ == NT_DODATKI || addition);
    default: return true;
  }
}

double Base_Node::discount_value() const {
  double d = 0;
  return discount(d) ? d : 0;
}

// Asked of a chapter, it searches the whole estimate and may return that same chapter; asked of
// another node, it looks only at direct children.
Base_Node* Base_Node::first_chapter() const {
  const Base_Node* scope = this;
  if (is_chapter()) {
    scope = estimate();
    if (!scope) return nullptr;
  }
  for (Base_Node* c = scope->first_child_node(); c; c = c->next_node())
    if (c->is_chapter()) return c;
  return nullptr;
}

Base_Node* Base_Node::next_chapter() const {
  for (Base_Node* c = next_node(); c; c = c->next_node())
    if (c->is_chapter()) return c;
  return nullptr;
}

bool Base_Node::is_chaptered_estimate() const {
  const Ktrd_Node* e = estimate();
  return e && e->first_chapter() != nullptr;
}

// Not the plain opposite of is_chaptered_estimate(): without an estimate both are false.
bool Base_Node::is_flat_estimate() const {
  const Ktrd_Node* e = estimate();
  return e && e->first_chapter() == nullptr;
}

bool Base_Node::kz_mode_0() const {
  const Ktrd_Node* e = estimate();
  return !e || e->calc().kz == 0;
}

// With calculate at CDC_UPZP this test and kz_mode_2() are both false whatever kz holds, while
// kz_mode_0() looks at kz alone and is true without an estimate.
bool Base_Node::kz_mode_1() const {
  const Ktrd_Node* e = estimate();
  return e && e->calc().kz == KZ_NARZUT && e->calc().calculate != CDC_UPZP;
}

bool Base_Node::kz_mode_2() const {
  const Ktrd_Node* e = estimate();
  return e && e->calc().kz == KZ_EKSTRA && e->calc().calculate != CDC_UPZP;
}

double Base_Node::kz_rate() const {
  if (!kz_mode_2()) return 0;
  // kz_mode_2() has already established that the estimate exists.
  return estimate()->narzuty_used().poz[0].wart[NARZ_M];
}

// --- Comm_Node ----------------------------------------------------------------------------

Comm_Node::Comm_Node(Ktrd_Node* owner) : Base_Node(owner) {
  // Keeps the texts in step with the numeric factors, which start at 1.0.
  for (KvStr& t : wsp_rms_txt) t = "1.000";
}

// Merging switches to a second unit and leaves jedn untouched, so it reappears when the merge
// ends. A merged position keeps using jedn. set_unit() and obmiary() repeat this condition and
// must change together with it.
const KvStr& Comm_Node::unit_str() const {
  if (scal && podtyp != ST_POZ_SCALONA) return jedn_scal;
  return jedn;
}

bool Comm_Node::has_unit() const {
  const char* u = unit();
  return u[0] && u[0] != '?';
}

void Comm_Node::set_unit(const char* text, Undo_List* undo) {
  KvStr& target = (scal && podtyp != ST_POZ_SCALONA) ? jedn_scal : jedn;
  // An unchanged unit leaves no undo record; null counts as empty text.
  if (std::strcmp(target.c_str(), text ? text : "") == 0) return;
  if (undo) undo_list_add(undo, std::make_unique<Undo_Node_Change_Unit>());
  target = text;
}

void Comm_Node::apply_merge(bool flag) {
  // A merged position keeps its own flag, and the merge is not passed on to its components.
  if (podtyp == ST_POZ_SCALONA) return;
  const Base_Node* p = parent_node();
  scal = (flag && !(p && (p->is_merged() || p->scal_nadrz))) ? 1 : 0;
  // scal is set first because the base method reads and writes the unit through virtual calls,
  // which pick the field by scal.
  if (p) Base_Node::apply_merge(flag);
}

OBMIARY& Comm_Node::obmiary() {
  return (scal && podtyp != ST_POZ_SCALONA) ? obmiary_scal_data : obmiary_data;
}

const OBMIARY& Comm_Node::obmiary() const {
  return (scal && podtyp != ST_POZ_SCALONA) ? obmiary_scal_data : obmiary_data;
}

// dst and src must be different nodes, because dst is emptied before src is read; assign() returns
// early in that case.
void Comm_Node::copy_cpv(Comm_Node& dst, const Comm_Node& src) {
  dst.cpv.clear();
  for (std::size_t i = 0; i < src.cpv.count(); ++i) {
    const CPV_ADD* e = src.cpv.at(i);
    dst.cpv.add(e->main() ? e->main() : "", e->additional());
  }
}

void Comm_Node::assign(Comm_Node& dst, const Comm_Node& src) {
  if (&dst == &src) return;
  assign_base(dst, src);
  dst.poziom = src.poziom;
  dst.notatka = src.notatka;
  dst.sst = src.sst;
  for (int i = 0; i < 3; ++i) {
    dst.wsp_rms[i] = src.wsp_rms[i];
    dst.wsp_rms_txt[i] = src.wsp_rms_txt[i];
  }
  dst.jedn = src.jedn;
  copy_cpv(dst, src);
  dst.ilosc = src.ilosc;
  dst.obmiary_data.assign(src.obmiary_data);
  dst.obmiary_scal_data.assign(src.obmiary_scal_data);
  dst.dokl = src.dokl;
  dst.ilosc_jedn = src.ilosc_jedn;
  dst.ilosc_jedn_dokl = src.ilosc_jedn_dokl;
  dst.wsp_dalszy = src.wsp_dalszy;
  dst.bajty[0] = src.bajty[0];
  dst.bajty[1] = src.bajty[1];
  dst.scal = src.scal;
  dst.mnoznik = src.mnoznik;
  dst.mnoznik_dokl = src.mnoznik_dokl;
  dst.krotnosc_txt = src.krotnosc_txt;
}

// --- Groups, elements, comments, additions --------------------------------------------------

namespace {
Ktrd_Node* owner_of(const Base_Node* context) { return context ? context->ktrd() : nullptr; }

// Falls back when the context, its estimate or the rounding settings are absent. A new group then
// keeps its defaults of 3 and 0 decimals; with round_ilosc at 2 both become 2.
std::uint8_t quantity_decimals_of(const Base_Node* context, std::uint8_t fallback) {
  const Ktrd_Node* e = context ? context->estimate() : nullptr;
  const Config_Round* r = e ? e->rounding() : nullptr;
  return r ? r->round_ilosc : fallback;
}
}  // namespace

Grel_Node::Grel_Node() : Sumup_Node(nullptr) {}

Grel_Node::Grel_Node(Base_Node* context) : Sumup_Node(owner_of(context)) {
  if (!context) return;
  dokl = quantity_decimals_of(context, dokl);
  ilosc_jedn_dokl = quantity_decimals_of(context, ilosc_jedn_dokl);
}

Grup_Node::Grup_Node() { init(); }
Grup_Node::Grup_Node(Base_Node* context) : Grel_Node(context) { init(); }

void Grup_Node::init() {
  typ = NT_GRUPA;
  podtyp = ST_GRUPA;
  poziom = 4;
  podstawa = "Grupa";
  nazwa = "Grupa";
}

// Copies this node alone, without its children and without calling the callback. The copy's owner
// is null until insertion binds it.
std::unique_ptr<Smp_Node> Grup_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Grup_Node>();
  Comm_Node::assign(*n, *this);
  return n;
}

Elem_Node::Elem_Node() { init(); }
Elem_Node::Elem_Node(Base_Node* context) : Grel_Node(context) { init(); }

void Elem_Node::init() {
  typ = NT_ELEMENT;
  podtyp = ST_ELEMENT;
  poziom = 5;
  podstawa = "Element";
  nazwa = "Element";
}

std::unique_ptr<Smp_Node> Elem_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Elem_Node>();
  Comm_Node::assign(*n, *this);
  return n;
}

Komt_Node::Komt_Node(Base_Node* parent) : Base_Node(owner_of(parent)) {
  typ = NT_KOMENTARZ;
  podtyp = ST_KOMENTARZ;
  podstawa = "Komentarz";
}

std::unique_ptr<Smp_Node> Komt_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Komt_Node>(nullptr);
  assign_base(*n, *this);
  return n;
}

Dodatki_Grp_Node::Dodatki_Grp_Node(Base_Node* parent) : Base_Node(owner_of(parent)) {
  typ = NT_DODATKI;
  podtyp = ST_NONE;
  nazwa = (parent && parent->is_estimate_root()) ? "Dodatki Globalne" : "Dodatki";
}

std::unique_ptr<Smp_Node> Dodatki_Grp_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Dodatki_Grp_Node>(nullptr);
  assign_base(*n, *this);
  return n;
}

Dodatek_Node::Dodatek_Node(Base_Node* parent) : Base_Node(owner_of(parent)) {
  typ = NT_DODATEK;
  podtyp = ST_DODATEK;
  podstawa = "Dodatek";
}

std::unique_ptr<Smp_Node> Dodatek_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Dodatek_Node>(nullptr);
  assign_base(*n, *this);
  // These two fields belong to this class, so assign_base does not cover them.
  n->wartosc = wartosc;
  n->procentowy = procentowy;
  return n;
}

// The percentage test comes first, so it needs no estimate; an amount without one is shown in PLN.
const char* Dodatek_Node::addition_unit() const {
  if (procentowy) return "%";
  const Ktrd_Node* e = estimate();
  return e ? e->currency_code() : currency_code_text(CURRENCY_PLN);
}

// --- Factory and iteration ----------------------------------------------------------------

std::unique_ptr<Base_Node> create_estimate_node(Base_Node* context, int typ, bool groups) {
  switch (typ) {
    case NT_ROZDZ: {
      // A missing context or a root of another class ends as a null pointer passed to the
      // chapter's constructor.
      Ktrd_Node* e = context ? context->estimate() : nullptr;
      return std::make_unique<Rozdz_Node>(dynamic_cast<Koszt_Node*>(e));
    }
    case NT_GRUPA: return std::make_unique<Grup_Node>(context);
    case NT_ELEMENT: return std::make_unique<Elem_Node>(context);
    case NT_KOMENTARZ: return std::make_unique<Komt_Node>(context);
    case NT_POZYCJA: return std::make_unique<Elpz_Node>(context, ST_POZ_UPROSZCZONA, groups);
    case NT_DODATKI: return std::make_unique<Dodatki_Grp_Node>(context);
    case NT_DODATEK: return std::make_unique<Dodatek_Node>(context);
    default: return nullptr;  // the estimate is made with its tree, resources directly
  }
}

// Steps through the whole tree, then accepts the node only if start is among its ancestors. For
// start S with leaf children A and B, the calls give A, B and then nullptr, since the node after B
// is outside S.
Smp_Node* next_below(const Smp_Node* node, const Smp_Node* start) {
  if (!node || !start) return nullptr;
  Smp_Node* n = node->next_in_tree();
  if (!n) return nullptr;
  // Leaving the subtree of start: the walk reached a node no deeper than start that
  // is not inside it.
  for (const Smp_Node* a = n->parent(); a; a = a->parent())
    if (a == start) return n;
  return nullptr;
}

// The walk begins at start but does not return it; the first result is a node below.
Comm_Node* Comm_Node_Iterator::first(Base_Node* start) {
  start_ = start;
  current_ = start;
  return next();
}

Comm_Node* Comm_Node_Iterator::next() {
  // At the end current_ becomes null, and next_below() returns null for it, so further calls keep
  // returning nullptr. Between calls the current node must stay in the tree, as the next step
  // begins from it.
  while ((current_ = next_below(current_, start_)) != nullptr) {
    auto* b = static_cast<Base_Node*>(current_);
    if (b->is_comm_type()) return static_cast<Comm_Node*>(b);
  }
  return nullptr;
}
