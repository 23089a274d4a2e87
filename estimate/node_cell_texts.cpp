/*
 * Turns a node into the text and look of one grid cell, and orders nodes for sorting by a column.
 * Where the result depends on the kind of node, the as_ helpers narrow the Base_Node first and
 * give null when it does not fit. The cell functions change the caller's words in place, so bits
 * they do not touch pass through, and some return early with the text as it was. The caller must
 * therefore prepare text and state before the call. The comparisons are gathered at the end into a
 * table indexed by grid column.
 */
#include "estimate/node_cell_texts.h"

#include "estimate/catalogue_record.h"
#include "estimate/estimate_nodes.h"
#include "estimate/estimate_numtext.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

// The two looks exclude each other, so setting one drops the other and leaves the remaining bits
// alone: a marked editable cell, 128 + 16 = 144, becomes 128 + 8 = 136.
void set_fixed(long& state) { state = (state | ncs_fixed) & ~long(ncs_editable); }
void set_editable(long& state) { state = (state & ~long(ncs_fixed)) | ncs_editable; }

const Comm_Node* as_comm(const Base_Node* node) {
  return node && node->is_comm_type() ? static_cast<const Comm_Node*>(node) : nullptr;
}
const Elpz_Node* as_position(const Base_Node* node) {
  return node && node->is_position() ? static_cast<const Elpz_Node*>(node) : nullptr;
}
const Naklad_Node* as_resource(const Base_Node* node) {
  return node && node->is_resource() ? static_cast<const Naklad_Node*>(node) : nullptr;
}

bool is_labour_total_group(const Naklad_Node* r) { return r->podtyp == ST_NAKLAD_GRUPA && r->rodzaj == NK_ROBOCIZNA_RAZEM; }
bool is_plain_group_heading(const Naklad_Node* r) { return r->podtyp == ST_NAKLAD_GRUPA && r->rodzaj != NK_ROBOCIZNA_RAZEM; }
bool owner_method_is_zero(const Base_Node* n) { return !n->ktrd() || n->ktrd()->method_is_zero(); }

// The unit price column of a simplified position for each resource kind (labour,
// materials, equipment, other, labour total): the group made as equipment shows the
// total, the auxiliary group equipment.
constexpr int simplified_price_of_kind[5] = {CENA_R, CENA_M, CENA_RAZEM, CENA_S, CENA_R};

}  // namespace

void node_cell_cpv(const Base_Node* node, std::string& text) {
  const Comm_Node* c = as_comm(node);
  // Without a code the caller's text is left as it was, not cleared; otherwise the first code
  // alone is shown.
  if (!c || c->cpv.count() == 0) return;
  const char* main = c->cpv.at(0)->main();
  text = main ? main : "";
}

void node_cell_kod_ind(const Base_Node* node, long& state, std::string& text) {
  set_editable(state);
  text = node ? node->kod_ind.c_str() : "";
}

void node_cell_stwior(const Base_Node* node, long& state, std::string& text) {
  if (!node || node->podtyp == ST_KOMENTARZ || node->is_resource()) {
    set_fixed(state);
    text.clear();
    return;
  }
  set_editable(state);
  text = node->sst.c_str();
}

void node_cell_jm(const Base_Node* node, long& state, std::string& text, bool edit) {
  if (!node) return;
  // Comments and additions only supply text; the caller's state stands.
  if (node->typ == NT_KOMENTARZ || node->typ == NT_DODATEK) {
    text = node->unit();
    return;
  }
  const Naklad_Node* r = as_resource(node);
  // Covers chapters, groups, elements, catalogue positions and material resources. For other nodes
  // the edit call drops the editable bit, and the display call gives the fixed look.
  const bool own = node->is_chapter_group_element() || (node->is_position() && node->is_catalogue_position()) ||
                   (r && r->podtyp == ST_NAKLAD && r->rodzaj == NK_MATERIAL);
  if (edit) {
    text.clear();
    if (!own) state &= ~long(ncs_editable);
    return;
  }
  if (!own) {
    text.clear();
    // The first match wins. A transport position gets this text only while it has no unit, a
    // scaffold shows "m-g" whatever its own unit is, and a labour total reaches the last branch
    // because a group never reports a unit.
    if (node->is_position() && node->podtyp == ST_POZ_TRANSPORT && !node->has_unit()) {
      text = "Il.dow.";
    } else if (node->is_position() && node->podtyp == ST_POZ_RUSZTOWANIE) {
      text = "m-g";
    } else if (node->has_unit()) {
      text = node->unit();
    } else if (r && is_labour_total_group(r) && !(r->pozycja && r->pozycja->is_simplified())) {
      text = "r-g";
    }
    set_fixed(state);
    return;
  }
  text = (node->has_unit() || !node->is_chapter_group_element()) ? node->unit() : "";
  state &= ~long(ncs_fixed);
}

void node_cell_norma(const Base_Node* node, long& state, std::string& text, long& format) {
  set_fixed(state);
  const Naklad_Node* r = as_resource(node);
  // Real resources and the labour total group have a norm; other group headings, and nodes that
  // are not resources, stay blank with the fixed look.
  if (!r || !(r->podtyp == ST_NAKLAD || r->rodzaj == NK_ROBOCIZNA_RAZEM)) {
    text.clear();
    return;
  }
  format |= ncf_right;
  if (r->norma_stala == 1) {
    text = "Ilość"_cp;  // the norm is a fixed quantity
    return;
  }
  state &= ~long(ncs_fixed);
  text = format_8chars(r->norma);
}

void node_cell_ilosc(const Base_Node* node, long& state, long& cell_type, std::string& text, long& format, bool) {
  // Assigned rather than or-ed in, so format bits set by the caller earlier are lost here, even
  // for a null node.
  format = ncf_quantity_format;
  text.clear();
  if (!node) return;
  if (const Elpz_Node* p = as_position(node)) {
    const OBMIARY& m = p->obmiary();
    // Without measurements the scaffold quantity is computed on the spot and fixed, while other
    // positions show their stored one. With measurements the stored quantity is shown for all
    // sub-types.
    if (!m.flaga_2) {
      if (p->podtyp == ST_POZ_RUSZTOWANIE) {
        text = fmt_number_n(p->scaffold_quantity(), p->dokl);
        set_fixed(state);
      } else {
        text = fmt_number_n(p->ilosc, p->dokl);
        state &= ~long(ncs_fixed);
      }
    } else {
      if (m.flaga_1) state |= ncs_marked;
      text = fmt_fixed(p->ilosc, p->dokl, true);  // from the measurements: zero shows
      state &= ~long(ncs_fixed);
    }
    return;
  }
  if (const Naklad_Node* r = as_resource(node)) {
    if (!is_plain_group_heading(r)) {
      text = fmt_number_n(r->ilosc, r->norma_dokl);
      // The blocked type is set only when an owner exists and its method is not zero; otherwise
      // the caller's cell type remains.
      if (!owner_method_is_zero(r)) cell_type = nct_blocked;
    }
    state |= ncs_fixed;
    return;
  }
  if (node->typ == NT_DODATEK) {
    text = fmt_amount_2(static_cast<const Dodatek_Node*>(node)->wartosc);
    state &= ~long(ncs_fixed);
    return;
  }
  set_fixed(state);  // estimate, chapter, group, element, comment, additions group
}

void resource_price_text(const Naklad_Node* r, long& state, std::string& text, long& format, bool final_price) {
  text.clear();
  const Elpz_Node* p = r ? r->pozycja : nullptr;
  if (!p) return;
  if (p->is_simplified()) {
    set_editable(state);
    // Kinds above 4 fall back to entry 0, the labour price, which keeps the index inside the
    // five-entry table.
    text = fmt_amount_2(p->katalog.ceny[simplified_price_of_kind[r->rodzaj < 5 ? r->rodzaj : 0]]);
    return;
  }
  if (is_plain_group_heading(r)) {
    // Kinds 0 to 2 have an amount in wart_rms_2; the auxiliary group, kind 3, would read past them
    // and stays blank. With a zero method the heading stays blank as well.
    if (!owner_method_is_zero(r) && r->rodzaj < 3) {
      set_fixed(state);
      text = fmt_amount_2(p->wart_rms_2[r->rodzaj]);
    }
    return;
  }
  // The starting price is taken when final_price is false. Otherwise kz_mode_0() chooses between
  // the final price and the one without purchase costs.
  const double price = !final_price ? r->price_start() : r->kz_mode_0() ? r->price_final() : r->price_without_kz();
  text = fmt_amount_2(price);
  format |= ncf_right;
  // A price can be edited when there is a summary entry behind it, or for the labour total, which
  // takes its rate from the estimate. Other-kind resources stay fixed even with an entry.
  if (r->rodzaj == NK_INNE || (!r->zest && !is_labour_total_group(r)))
    set_fixed(state);
  else
    set_editable(state);
}

void node_cell_price(const Base_Node* node, long& state, std::string& text, long& format) {
  if (!node) return;
  const Ktrd_Node* e = node->estimate();
  double discount = 0;
  // When the estimate carries discounts in the price, a node for which discount() fails keeps the
  // caller's text, format and state. The amount itself is not used; only the result counts.
  // Additions and their group skip this test.
  if (e && e->rabat_w_cenie && node->typ != NT_DODATKI && node->typ != NT_DODATEK && !node->discount(discount))
    return;
  format |= ncf_right;
  state |= ncs_fixed;
  text.clear();
  if (node->is_summed_type()) {
    text = fmt_amount_2(static_cast<const Comm_Node*>(node)->wart_jedn);
  } else if (const Elpz_Node* p = as_position(node)) {
    // The fixed look was set above for all nodes, so a marked position has to swap it for the
    // editable one here.
    if (p->price_cell_mark) set_editable(state);
    // With discounts in the price, rabaty_licz 2 shows the unit value, 1 shows it only under a
    // zero method, and other values leave the cell blank.
    const bool shown = !e || !e->rabat_w_cenie || e->rabaty_licz == 2 || (e->rabaty_licz == 1 && e->method_is_zero());
    if (shown) text = fmt_amount_2(p->wart_jedn);
  } else if (const Naklad_Node* r = as_resource(node)) {
    // This may replace the fixed look set above by the editable one.
    resource_price_text(r, state, text, format, true);
  }
}

void node_cell_krotnosc(const Base_Node* node, long& state, long& cell_type, std::string& text, long& format,
                        bool texts) {
  if (!node) return;
  // In texts mode the editable bit is dropped but the fixed look is not added; the display mode
  // sets both.
  auto no_multiplier = [&] {
    text.clear();
    if (texts)
      state &= ~long(ncs_editable);
    else
      set_fixed(state);
  };
  const Comm_Node* c = as_comm(node);
  if (!c) {  // comments, additions groups, additions, resources
    no_multiplier();
    return;
  }
  // Marked before the sub-type is looked at, so even a position that shows no multiplier carries
  // the mark.
  if (!c->krotnosc_ok) state |= ncs_marked;
  if (const Elpz_Node* p = as_position(node)) {
    format |= ncf_right;
    if (p->is_catalogue_position()) {
      text = texts ? p->krotnosc_txt.c_str() : multiplicity_text(p);
      cell_type = 0;
      set_editable(state);
    } else if (p->podtyp == ST_POZ_TRANSPORT) {
      text = texts ? p->krotnosc_txt.c_str() : format_km(p->katalog.transport.odleglosc);
      set_editable(state);
    } else {
      no_multiplier();
    }
    return;
  }
  // The entered text is given without touching the cell type; the computed factor makes the cell a
  // blocked value.
  if (texts) {
    text = c->krotnosc_txt.c_str();
  } else {
    text = fmt_factor(c->mnoznik, c->mnoznik_dokl);
    cell_type = nct_blocked;
  }
  set_editable(state);
}

const std::array<const char*, 4> wte_resource_captions = {
    " Robocizna ",
    " Materiały "_cp,                   // " Materiały "
    " Sprzęt "_cp,                      // " Sprzęt "
    " Razem z narzutami (bez VAT) ",
};

const char* simplified_resource_caption(int kind) {
  static const int kind_map[5] = {0, 1, 3, 2, 0};
  if (kind < 0 || kind > 4) return "";
  return wte_resource_captions[size_t(kind_map[kind])];
}

std::string node_basis_text(const Base_Node* node, bool long_form) {
  const Elpz_Node* p = as_position(node);
  if (!p) return {};
  if (p->podtyp == ST_POZ_SCALONA) return p->basis_suffix();
  // Transport positions must stop here: basis_suffix() gives null for them, and a std::string
  // cannot be built from null.
  if (p->podtyp != ST_POZ_SZCZEGOLOWA && p->podtyp != ST_POZ_UPROSZCZONA && p->podtyp != ST_POZ_RUSZTOWANIE) return {};
  if (!p->has_free_basis()) return position_basis_text(p, false);
  // For a free basis the short form is "# " and the written text. The long form puts the forced
  // catalogue text behind the usual one, so A and B give "A <B>", or just A when B is empty.
  if (!long_form) return std::string("# ") + p->basis_suffix();
  std::string text = position_basis_text(p, false);
  const std::string forced = position_basis_text(p, true);
  if (!forced.empty()) text += " <" + forced + ">";
  return text;
}

// --- Sorting -------------------------------------------------------------------------
namespace {

int compare_text(const char* a, const char* b) { return str_collate_pl(a ? a : "", b ? b : "", true); }

// The difference scaled to the column's resolution and cut toward zero; only its sign
// is used, so huge values cannot overflow.
int compare_scaled(double a, double b, double scale) {
  const double d = (a - b) * scale;
  // For quantities the scale is 10000: a difference of 0.0002 becomes about 2 and orders the rows,
  // while 0.00005 becomes 0.5 and counts as equal.
  if (d >= 1) return 1;
  if (d <= -1) return -1;
  return 0;
}

double quantity_of(const Base_Node* n) {
  // An addition has no quantity of its own, so its amount takes that place, as in the quantity
  // cell.
  if (n->typ == NT_DODATEK) return static_cast<const Dodatek_Node*>(n)->wartosc;
  if (const Comm_Node* c = as_comm(n)) return c->ilosc;
  if (const Naklad_Node* r = as_resource(n)) return r->ilosc;
  return 0;
}

double unit_value_of(const Base_Node* n) {
  const Comm_Node* c = as_comm(n);
  return c ? c->wart_jedn : 0;  // additions (and everything without one) count as 0
}

int by_kod_ind(const Base_Node* a, const Base_Node* b) { return compare_text(a->kod_ind.c_str(), b->kod_ind.c_str()); }
int by_sst(const Base_Node* a, const Base_Node* b) { return compare_text(a->sst.c_str(), b->sst.c_str()); }
int by_name(const Base_Node* a, const Base_Node* b) { return compare_text(a->display_name(), b->display_name()); }
int by_unit(const Base_Node* a, const Base_Node* b) { return compare_text(a->unit(), b->unit()); }
int by_quantity(const Base_Node* a, const Base_Node* b) { return compare_scaled(quantity_of(a), quantity_of(b), 10000); }
template <int I> int by_rms(const Base_Node* a, const Base_Node* b) {
  return compare_scaled(I < 3 ? a->wart_rms[I % 3] : a->wart_rms_2[I % 3],
                        I < 3 ? b->wart_rms[I % 3] : b->wart_rms_2[I % 3], 100);
}
int by_unit_value(const Base_Node* a, const Base_Node* b) {
  return compare_scaled(unit_value_of(a), unit_value_of(b), 100);
}
int by_third_amount(const Base_Node* a, const Base_Node* b) { return compare_scaled(a->wartosci[2], b->wartosci[2], 100); }

template <Node_Compare F> int descending(const Base_Node* a, const Base_Node* b) { return -F(a, b); }
template <Node_Compare F> constexpr Node_Sort_Pair pair_of() { return {&descending<F>, F}; }

}  // namespace

const std::array<Node_Sort_Pair, node_sort_column_count> node_sort_columns = [] {
  // Value initialisation leaves null pairs in the columns not filled below, which callers must
  // test before calling. Columns 15 to 20 map to by_rms<column - 15>.
  std::array<Node_Sort_Pair, node_sort_column_count> t{};
  t[3] = pair_of<by_kod_ind>();
  t[4] = pair_of<by_sst>();
  t[7] = pair_of<by_name>();
  t[8] = pair_of<by_unit>();
  t[10] = pair_of<by_quantity>();
  t[15] = pair_of<by_rms<0>>();
  t[16] = pair_of<by_rms<1>>();
  t[17] = pair_of<by_rms<2>>();
  t[18] = pair_of<by_rms<3>>();
  t[19] = pair_of<by_rms<4>>();
  t[20] = pair_of<by_rms<5>>();
  t[21] = pair_of<by_unit_value>();
  t[22] = pair_of<by_third_amount>();
  return t;
}();
