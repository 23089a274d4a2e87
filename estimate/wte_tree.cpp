// The tree elements of the WTE file below the estimate and chapter level, and the
// resource table through which positions refer to their resources.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "estimate/catalogue_record.h"
#include "estimate/currency_set.h"
#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "estimate/wte_writer_impl.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/xml_writer.h"

namespace wte {

namespace {

// Indexed by mat_inw. The lookup sends values of 3 and above to entry 0, the empty text.
const char* const investor_material_names[] = {"", "caly", "bez_kz"};
// Indexed by kz_typ, with values of 4 and above sent to entry 0.
const char* const purchase_cost_names[] = {"", "procent", "na_jedn", "wart_transp"};

// The comparison is exact: 1.0 counts as the default and is left out by the callers, while
// 1.0000001 is written. NaN compares unequal to everything, so it is written too.
bool not_one(double v) { return !(v == 1.0); }
bool not_zero(double v) { return !(v == 0.0); }

// The six key bytes as they lie in memory: symbol then sub-code, each least
// significant byte first.
void key_bytes(const Ktrd_Zest* e, unsigned char out[6]) {
  // The six bytes come from the start of RMS_KEY, so its memory layout decides both the order of
  // the resource table and what rms_index_of finds.
  RMS_KEY k = e->key();
  std::memcpy(out, &k, 6);
}

// The six bytes at key6 as one number, the first byte highest: numbers order as the
// bytes compare.
std::uint64_t key_number(const void* key6) {
  // Bytes 01 00 00 00 00 00 give 1099511627776, one more than 00 FF FF FF FF FF, just as memcmp
  // would order them. The binary search in rms_index_of depends on this agreement.
  const auto* b = static_cast<const unsigned char*>(key6);
  std::uint64_t n = 0;
  for (int i = 0; i < 6; ++i) n = n << 8 | b[i];
  return n;
}

// A factor as its text; a factor without a text is written as its number.
std::string factor_text(const Comm_Node* node, int i) {
  // The text wins even when the number differs from it, because it may hold an expression that the
  // number cannot show.
  if (!node->wsp_rms_txt[i].is_empty()) return node->wsp_rms_txt[i].c_str();
  return fmt_g15(node->wsp_rms[i]);
}

std::string trimmed_catalogue_name(const POZ_KATALOG& rec) {
  // The name may fill its whole field without a terminating zero, so strnlen bounds the read.
  // Trailing spaces and 0xA0, the no-break space of cp1250, are then dropped one by one; a name of
  // blanks alone becomes empty.
  std::string s(rec.nazwa, strnlen(rec.nazwa, sizeof rec.nazwa));
  while (!s.empty() && (s.back() == ' ' || static_cast<unsigned char>(s.back()) == 0xA0)) s.pop_back();
  return s;
}

}  // namespace

// Adds the optional attributes shared by chapters, groups and elements. Values at their default
// are left out, so a missing attribute stands for 1, not blocked or no discount. The caller adds
// its own attributes first and opens the tag afterwards.
void Writer::write_xml_node_attrs(Attrs& a, Comm_Node* node) {
  // The number of decimals goes out only beside the quantity it formats: 2.5 with dokl 3 is
  // written as 2.500.
  if (not_one(node->ilosc)) a.add(WX_Ilosc, fmt_fn(node->ilosc, node->dokl)).add_d(WX_Dokl, node->dokl);
  if (not_one(node->ilosc_jedn))
    a.add(WX_Ilosc_Jedn, fmt_fn(node->ilosc_jedn, node->ilosc_jedn_dokl)).add_d(WX_Dokl_Jedn, node->ilosc_jedn_dokl);
  if (node->blok) a.add(WX_Blok, "1");
  if (not_one(node->mnoznik)) {
    a.add(WX_Mnoznik, fmt_fn(node->mnoznik, node->mnoznik_dokl));
    // Three decimals are the default of the multiplier and are not written.
    if (node->mnoznik_dokl != 3) a.add_d(WX_Mnoznik_dokl, node->mnoznik_dokl);
  }
  if (node->wariant_id) a.add_d(WX_Wariant_id, variant_index_of(node->wariant_id));
  const int ids[3] = {WX_R, WX_M, WX_S};
  Ktrd_Node* e = node->estimate();
  // The estimate's factors are joined to those of the level directly below it: chapters when it
  // has chapters, elements when it has none. Requiring e != node keeps an estimate from being
  // multiplied by itself.
  const bool combined = e && e != node &&
                        ((node->podtyp == ST_ROZDZIAL && e->is_chaptered_estimate()) ||
                         (node->podtyp == ST_ELEMENT && !e->is_chaptered_estimate()));
  for (int i = 0; i < 3; ++i) {
    if (combined) {
      // One factor other than 1 is enough to write both: 1.2 on the node and 1 on the estimate,
      // neither with a text, give (1.2)*(1). The brackets keep a factor text that is itself a sum
      // intact under the multiplication.
      if (not_one(node->wsp_rms[i]) || not_one(e->wsp_rms[i]))
        a.add(ids[i], "(" + factor_text(node, i) + ")*(" + factor_text(e, i) + ")");
    } else if (not_one(node->wsp_rms[i])) {
      a.add(ids[i], factor_text(node, i));
    }
  }
  double discount = 0;
  // The amount counts only when discount() returns true; a discount of zero is left out.
  if (node->discount(discount) && not_zero(discount)) a.add_g15(WX_Rabat_Wart, discount);
}

// The wrapper element is written even when the node has no children. Groups come back here through
// write_xml_grupa, so the recursion goes as deep as the groups are nested.
void Writer::write_xml_ko_gr_el(Base_Node* node) {
  xml_open_tag(WX_Ko_gr_el);
  for (Base_Node* c = node->first_child_node(); c; c = c->next_node()) {
    switch (c->typ) {
      case NT_GRUPA: write_xml_grupa(static_cast<Comm_Node*>(c)); break;
      case NT_ELEMENT: write_xml_element(static_cast<Comm_Node*>(c)); break;
      case NT_KOMENTARZ: write_xml_komentarz(c); break;
      default: break;  // positions, resources and additions are not written at this level
    }
  }
  xml_close_tag(WX_Ko_gr_el);
}

// The opening shared by groups and elements: the element tag with the node's attributes,
// then its name, basis, note, CPV codes and measurements.
void Writer::write_xml_group_head(Comm_Node* node, int tag) {
  Attrs a;
  a.add(WX_Id, id_of(node))
      .add(WX_Nr, node->nr.c_str())
      .add_d(WX_Scal, node->scal)
      .add(WX_Jedn, node->unit())
      .add_fn(WX_Wartosc, node->value(), 2);
  write_xml_node_attrs(a, node);
  // The tag is still open when this method returns. Both callers write the children next and must
  // then close the same tag.
  a.open(tag);
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  xml_text_element(WX_Podstawa, node->podstawa.c_str());
  write_xml_notatka(node);
  write_xml_cpv(node);
  write_xml_obmiary(node);
}

void Writer::write_xml_grupa(Comm_Node* node) {
  write_xml_group_head(node, WX_Grupa);
  write_xml_ko_gr_el(node);
  xml_close_tag(WX_Grupa);
}

// Children go to write_position_kind, which takes comments and positions only, so a group placed
// inside an element would not be written.
void Writer::write_xml_element(Comm_Node* node) {
  write_xml_group_head(node, WX_Element);
  for (Base_Node* c = node->first_child_node(); c; c = c->next_node()) write_position_kind(c);
  xml_close_tag(WX_Element);
}

// A node may be marked as a comment by its typ or by its podtyp, so that test comes first. The
// cast to Elpz_Node is made only once typ is known to be NT_POZYCJA; other kinds are passed over
// silently.
void Writer::write_position_kind(Base_Node* c) {
  if (c->typ == NT_KOMENTARZ || c->podtyp == ST_KOMENTARZ) {
    write_xml_komentarz(c);
    return;
  }
  if (c->typ != NT_POZYCJA) return;
  auto* p = static_cast<Elpz_Node*>(c);
  switch (c->podtyp) {
    case ST_POZ_SZCZEGOLOWA:
    case ST_POZ_SCALONA: write_xml_pozycja(p); break;
    case ST_POZ_TRANSPORT: write_xml_transport(p); break;
    case ST_POZ_UPROSZCZONA: write_xml_scalona(p); break;
    case ST_POZ_RUSZTOWANIE: write_xml_rusztowanie(p); break;
    case ST_POZ_DESKOWANIE: write_xml_deskowanie(); break;
    default: break;
  }
}

namespace {

// Steps 1 and 2 of a position's start tag, shared by Pozycja and Scalona.
void position_start_attrs(Writer& w, Attrs& a, Elpz_Node* node) {
  const POZ_KATALOG& k = node->katalog;
  // Attributes appear in the file in the order they are added. Unlike groups, a position carries
  // its quantity, decimals and multiplicity even when they equal 1.
  a.add(WX_Id, w.id_of(node))
      .add(WX_Nr, node->nr.c_str())
      .add(WX_Jedn, node->unit())
      .add_fn(WX_Ilosc, node->ilosc, node->dokl)
      .add_d(WX_Dokl, node->dokl)
      .add_g15(WX_Krotnosc, k.krotnosc)
      .add_g15(WX_Wartosc, node->value());
  if (not_one(k.krotnosc)) a.add_d(WX_Krotnosc_dokl, k.krotnosc_dokl);
  if (node->blok) a.add(WX_Blok, "1");
  if (node->ruszt_idx) a.add_d(WX_Ruszt_idx, node->ruszt_idx);
  double discount = 0;
  if (node->discount(discount) && not_zero(discount)) a.add_g15(WX_Rabat_Wart, discount);
  if (node->wariant_id) a.add_d(WX_Wariant_id, w.variant_index_of(node->wariant_id));
  const int ids[3] = {WX_R, WX_M, WX_S};
  // Only the position's own factors are written here; they are not joined with the estimate's as
  // in write_xml_node_attrs.
  for (int i = 0; i < 3; ++i)
    if (not_one(node->wsp_rms[i])) a.add(ids[i], factor_text(node, i));
  if (not_zero(k.norma)) a.add_g15(WX_Norma, k.norma);
  if (k.poz_normowa) a.add_d(WX_Poz_Normowa, k.poz_normowa);
}

}  // namespace

void Writer::write_xml_pozycja(Elpz_Node* node) {
  Attrs a;
  position_start_attrs(*this, a, node);
  a.open(WX_Pozycja);
  const POZ_KATALOG& k = node->katalog;
  // The basis text is used only when the catalogue record has a free basis. A merged position then
  // takes it from the node, a detailed one from the record.
  write_xml_katalog(k, k.wer_typ > 1, k.wer, k.wolna_podstawa != 0,
                    node->podtyp == ST_POZ_SCALONA ? node->podstawa.c_str() : k.podstawa_txt);
  xml_text_element(WX_Nazwa, node->display_name());
  // With a named resource the displayed name is followed by the node's own name in an element of
  // its own, so a reader can tell the two apart.
  if (node->has_named_resource()) xml_text_element(WX_Nazwa_Bez_Nakl, node->nazwa.c_str());
  write_xml_notatka(node);
  write_xml_cpv(node);
  write_xml_obmiary(node);
  write_xml_naklady(node);
  // Nested positions are the position's own child positions; each writes its own in
  // turn, so a deeper one is written once, inside its parent.
  for (Base_Node* c = node->first_child_node(); c; c = c->next_node())
    if (c->is_position()) write_xml_pozycja(static_cast<Elpz_Node*>(c));
  xml_close_tag(WX_Pozycja);
}

void Writer::write_xml_katalog(const POZ_KATALOG& rec, bool versioned, int version, bool free_basis,
                               const char* basis) {
  // A free basis has no catalogue number, table or column to give, so the element holds the text
  // alone.
  if (free_basis) {
    Attrs().add(WX_Podstawa, basis).empty(WX_Katalog);
    return;
  }
  Attrs a;
  a.add(WX_Nazwa, trimmed_catalogue_name(rec)).add_d(WX_Nr, rec.nr).add_d(WX_Tab, rec.tab).add_d(WX_Kol, rec.kol);
  // Versions are counted from 0 in the record and from 1 in the file: wer 0 is written as 1.
  if (versioned) a.add_d(WX_Wer, version + 1);
  a.empty(WX_Katalog);
}

// A simplified position shares its start attributes with write_xml_pozycja, but it carries prices
// in place of a resource list and writes no nested positions.
void Writer::write_xml_scalona(Elpz_Node* node) {
  Attrs a;
  position_start_attrs(*this, a, node);
  a.open(WX_Scalona);
  const POZ_KATALOG& k = node->katalog;
  write_xml_katalog(k, k.wer_typ > 1, k.wer, k.wolna_podstawa != 0, k.podstawa_txt);
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  write_xml_notatka(node);
  write_xml_cpv(node);
  write_xml_obmiary(node);
  Attrs w;
  // A non-zero total is written alone. Otherwise the labour, material and equipment prices all go
  // out, even those that are zero.
  if (not_zero(k.ceny[CENA_RAZEM]))
    w.add_g15(WX_Razem, k.ceny[CENA_RAZEM]);
  else
    w.add_g15(WX_Rob, k.ceny[CENA_R]).add_g15(WX_Mat, k.ceny[CENA_M]).add_g15(WX_Sprz, k.ceny[CENA_S]);
  w.empty(WX_Wartosc);
  xml_close_tag(WX_Scalona);
}

void Writer::write_xml_transport(Elpz_Node* node) {
  const TRANSPORT_REC& t = node->katalog.transport;
  Attrs a;
  // The quantity is written as a whole number, cut towards zero: 7.9 gives 7.
  a.add(WX_Id, id_of(node))
      .add(WX_Nr, node->nr.c_str())
      .add_d(WX_Ilosc, static_cast<long long>(std::trunc(node->ilosc)))
      .add_fn(WX_Odleglosc, t.odleglosc, 2)
      .add_g15(WX_Wartosc, node->value());
  if (node->blok) a.add(WX_Blok, "1");
  double discount = 0;
  if (node->discount(discount) && not_zero(discount)) a.add_g15(WX_Rabat_Wart, discount);
  if (node->wariant_id) a.add_d(WX_Wariant_id, variant_index_of(node->wariant_id));
  a.open(WX_Transport);
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  // The order must match Transport_Part, since the same index picks the attribute name, the norm
  // and the price.
  const int parts[TR_PARTS] = {WX_Montaz, WX_Demontaz, WX_Pierwsze_km, WX_Kolejne_km};
  // Attrs sends nothing to the output until empty() is called, so both lists can be filled in one
  // loop and written one after the other.
  Attrs n, c;
  for (int i = 0; i < TR_PARTS; ++i) {
    n.add(parts[i], fmt_g15(t.norma[i]));
    c.add(parts[i], fmt_f2(t.cena[i]));
  }
  n.empty(WX_Norma);
  c.empty(WX_Cena);
  write_xml_notatka(node);
  write_xml_cpv(node);
  write_xml_obmiary(node);
  xml_close_tag(WX_Transport);
}

void Writer::write_xml_rusztowanie(Elpz_Node* node) {
  const RUSZT_REC& r = node->katalog.ruszt;
  // Idx drops the top bit of the node id and so fits a signed 32-bit number: id 0x80000005 is
  // written as 5. The unit is read with a bound of its 16 bytes.
  Attrs a;
  // The scaffolding is known in the file by its own identity, which its users carry.
  a.add(WX_Id, id_of(node))
      .add_d(WX_Idx, static_cast<long long>(node->id & 0x7FFFFFFF))
      .add(WX_Nr, node->nr.c_str())
      .add(WX_Jedn, std::string(r.jedn, strnlen(r.jedn, sizeof r.jedn)))
      .add(WX_Ilosc, fmt_fn(node->ilosc, node->dokl))
      .add_d(WX_Dokl, node->dokl)
      .add_g15(WX_Wartosc, node->value());
  if (node->blok) a.add(WX_Blok, "1");
  double discount = 0;
  if (node->discount(discount) && not_zero(discount)) a.add_g15(WX_Rabat_Wart, discount);
  if (node->wariant_id) a.add_d(WX_Wariant_id, variant_index_of(node->wariant_id));
  a.open(WX_Rusztowanie);
  // The table number is changed on a copy, so the node keeps its own record. It is rebuilt from
  // the chapter: rozdz 2 gives table 200.
  POZ_KATALOG rec = node->katalog;
  rec.tab = static_cast<std::int16_t>(100 * rec.rozdz);
  write_xml_katalog(rec, false, 0, false, "");
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  write_xml_notatka(node);
  write_xml_cpv(node);
  // The index refers to the table written last by write_xml_tablica_rms, which therefore has to
  // come before any scaffolding.
  Attrs().add_d(WX_Idx, rms_index_of(&r.naklad)).empty(WX_Naklad);
  Attrs()
      .add_g15(WX_Ilosc_r_g, r.ilosc_r_g)
      .add_g15(WX_Wsp_W, r.wsp_w)
      .add_d(WX_Wsp_S, r.wsp_s)
      .add_g15(WX_Wsp_P, r.wsp_p)
      .empty(WX_Czas);
  Attrs()
      .add_d(WX_Ilosc_Zest, r.ilosc_zest)
      .add_g15(WX_Ilosc_w_Zest, r.ilosc_w_zest)
      .add_d(WX_Wsp_Kor, r.wsp_kor)
      .empty(WX_Ilosci);
  xml_close_tag(WX_Rusztowanie);
}

void Writer::write_xml_deskowanie() { xml_text_element(WX_Deskowanie, "???"); }

// Used at three levels: within groups, within elements and directly below an estimate with
// chapters. It needs only fields of Base_Node, so no cast is made.
void Writer::write_xml_komentarz(Base_Node* node) {
  Attrs a;
  a.add(WX_Id, id_of(node)).add(WX_Nr, node->nr.c_str());
  if (node->wariant_id) a.add_d(WX_Wariant_id, variant_index_of(node->wariant_id));
  a.open(WX_Komentarz);
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  xml_text_element(WX_Podstawa, node->podstawa.c_str());
  xml_close_tag(WX_Komentarz);
}

void Writer::write_xml_notatka(const Comm_Node* node) {
  // The test is on the buffer pointer, not on is_empty(), so an empty note that still has a buffer
  // gets an element.
  if (node->notatka.data()) xml_text_element(WX_Notatka, node->notatka.c_str());
}

void Writer::write_xml_cpv(Base_Node* base) {
  // The kind must be checked before the cast, because cpv, sst and kod_ind belong to Comm_Node.
  if (!base->is_comm_type()) return;
  auto* node = static_cast<Comm_Node*>(base);
  if (node->cpv.count() > 0) {
    Attrs().add_d(WX_Poz_agreg, node->poziom).open(WX_Cpv);
    for (std::size_t i = 0; i < node->cpv.count(); ++i) {
      const CPV_ADD* code = node->cpv.at(i);
      Attrs a;
      // A main code such as 45000000-7 takes exactly 10 characters and a supplementary one such as
      // AA01-1 takes 6; anything beyond is cut. A null main code becomes an empty attribute, a
      // null supplementary one is left out.
      a.add(WX_Glowny, std::string(code->main() ? code->main() : "").substr(0, 10));
      if (code->additional()) a.add(WX_Pom, std::string(code->additional()).substr(0, 6));
      a.open(WX_Kod);
      xml_close_tag(WX_Kod);
    }
    xml_close_tag(WX_Cpv);
  }
  // These two do not depend on the CPV list and are written even when it is empty.
  if (!node->sst.is_empty()) Attrs().add(WX_Nr, node->sst.c_str()).empty(WX_Sst);
  if (!node->kod_ind.is_empty()) Attrs().add(WX_Kod, node->kod_ind.c_str()).empty(WX_Kod_Ind);
}

// Built at the first measurement line that needs it and then kept for the life of the writer, so
// the whole tree is gathered once and not per line. The tree must not gain or lose nodes while
// writing goes on.
const Live_Handles& Writer::live() {
  if (!live_) {
    live_ = std::make_unique<Live_Handles>();
    if (Smp_Tree* t = root_->tree()) live_->add_tree(*t);
  }
  return *live_;
}

void Writer::write_xml_obmiary(Base_Node* base) {
  if (!base->is_comm_type()) return;
  const OBMIARY& tree = static_cast<Comm_Node*>(base)->obmiary();
  if (!tree.has_lines()) return;
  xml_open_tag(WX_Obmiary);
  // The line tree is written flat, in the order of next_in_tree; the only trace of the nesting
  // left in the file is the Typ attribute.
  for (Smp_Node* n = tree.root(); n; n = n->next_in_tree()) {
    auto* line = static_cast<Obmiar_Node*>(n);
    Attrs a;
    if (!line->obiekt.is_empty()) a.add(WX_Obiekt, line->obiekt.c_str());
    if (!line->opis.is_empty()) a.add(WX_Opis, line->opis.c_str());
    KvStr expanded;
    // References to other positions are resolved through live(). When the result is empty, the
    // line gets no expression attribute.
    expand_position_refs(expanded, line->wyrazenie, true, live());
    if (!expanded.is_empty()) {
      // A line with children keeps its expression as entered, followed by its value, such as
      // 2*3=6; a leaf gets the expanded text. The leading :: picks the global function with two
      // arguments instead of wte::fmt_g15.
      if (line->first_child())
        a.add(WX_Wyrazenie, std::string(line->wyrazenie.c_str()) + "=" + ::fmt_g15(line->wartosc, true));
      else
        a.add(WX_Wyrazenie, expanded.c_str());
    }
    if (!line->jedn.is_empty()) a.add(WX_Jedn, line->jedn.c_str());
    Obmiar_Node* parent = line->parent_line();
    // A line below a parent that has an expression of its own is marked as blocked even when its
    // own flag is clear.
    if ((parent && !parent->wyrazenie.is_empty()) || (line->flagi & OBMIAR_BLOCKED)) a.add(WX_Blok, "1");
    // The first match wins: a line with children and no expression is a sum even if it has a
    // parent itself. A top-level line that is neither a sum nor a comment gets no type.
    if (line->first_child() && line->wyrazenie.is_empty())
      a.add(WX_Typ, "suma");
    else if (parent)
      a.add(WX_Typ, "skladnik");
    else if (line->flagi & OBMIAR_COMMENT)
      a.add(WX_Typ, "komentarz");
    a.empty(WX_Obmiar);
  }
  xml_close_tag(WX_Obmiary);
}

void Writer::write_xml_naklady(Elpz_Node* node) {
  xml_open_tag(WX_Naklady);
  Naklad_Node_Iterator it(false);
  for (Naklad_Node* r = it.first(node); r; r = it.next()) {
    RMS_KEY key = r->key();
    // The resource table of the same estimate or chapter must already be in place, since this
    // index is an entry's position in it.
    const int idx = rms_index_of(&key);
    if (idx < 0) continue;  // not in the table: nothing to refer to
    Attrs a;
    a.add_d(WX_Idx, idx).add_g15(WX_Norma, r->norma);
    if (not_one(r->wsp_rms)) a.add_g15(WX_Wsp_RMS, r->wsp_rms);
    // A block on the parent counts as a block on the resource.
    if (r->is_blocked() || (r->parent_node() && r->parent_node()->is_blocked())) a.add(WX_Blok, "1");
    if (r->mat_inw_full) a.add_d(WX_Mat_Inw_Full, r->mat_inw_full);
    // The investor's quantity is written only when the flag for the full amount is clear, so the
    // two never appear together.
    if (!r->mat_inw_full && not_zero(r->ilosc_inw)) a.add_g15(WX_Ilosc_Inw, r->ilosc_inw);
    if (r->zest && (not_zero(r->ilosc_inw) || r->mat_inw_full))
      a.add(WX_Mat_Inw, investor_material_names[r->zest->mat_inw < 3 ? r->zest->mat_inw : 0]);
    if (r->norma_stala == 1) a.add(WX_Norma_Stala, "1");
    // Here the non-zero value is the default, so only 0 is written.
    if (r->np == 0) a.add(WX_Np, "0");
    if (r->wariant_id) a.add_d(WX_Wariant_id, variant_index_of(r->wariant_id));
    if (r->nazwa_do_poz) a.add(WX_Nazwa_do_Poz, "1");
    if (r->grupa != 0) a.add_d(WX_Grupa, r->grupa);
    a.empty(WX_Naklad);
  }
  xml_close_tag(WX_Naklady);
}

// Collects the resources, sorts them, derives the search numbers and writes the table. An entry's
// Idx is its place in the sorted list, and rms_entries_ and rms_numbers_ stay parallel so that
// rms_index_of can return it. The caller releases them once the positions are written.
void Writer::write_xml_tablica_rms(Ktrd_Node* node) {
  xml_open_tag(WX_Tablica_RMS);
  rms_entries_.clear();
  if (node->zestawienie)
    for (std::size_t i = 0; i < node->zestawienie->count(); ++i) rms_entries_.push_back(node->zestawienie->at(i));
  // Entries with equal keys keep the order they have in zestawienie, so the same estimate gives
  // the same indexes each time.
  std::stable_sort(rms_entries_.begin(), rms_entries_.end(), [](const Ktrd_Zest* x, const Ktrd_Zest* y) {
    unsigned char a[6], b[6];
    key_bytes(x, a);
    key_bytes(y, b);
    return std::memcmp(a, b, 6) < 0;
  });
  rms_numbers_.clear();
  for (const Ktrd_Zest* e : rms_entries_) {
    unsigned char b[6];
    key_bytes(e, b);
    rms_numbers_.push_back(key_number(b));
  }
  const std::uint8_t own_currency = node->waluty_set().waluta;
  for (std::size_t i = 0; i < rms_entries_.size(); ++i) {
    const Ktrd_Zest* e = rms_entries_[i];
    int typ = e->typ;
    // ZEST_INNE covers several kinds that only ss_ex tells apart: 0, 1 and 2 are written as types
    // 7, 6 and 9, the rest as 11.
    if (e->typ == ZEST_INNE) typ = e->ss_ex == 0 ? 7 : e->ss_ex == 1 ? 6 : e->ss_ex == 2 ? 9 : 11;
    Attrs a;
    a.add_d(WX_Idx, static_cast<long long>(i)).add_d(WX_Typ, typ).add_d(WX_Ss, e->ss);
    // For ZEST_INNE the value has already gone into the type. For lower types a set top bit keeps
    // it out of the file.
    if (e->typ < ZEST_INNE && !(e->ss_ex & 0x8000)) a.add_d(WX_Ss_Ex, e->ss_ex);
    a.add(WX_Jedn, std::string(e->jedn, strnlen(e->jedn, sizeof e->jedn)));
    const Zest_Ceny& c = e->ceny;
    // The type decides whether the number goes out as a percentage or an amount; with any other
    // type it is not written.
    if (not_zero(c.rabat)) {
      if (c.rabat_typ == PRICE_PERCENT) a.add_fn(WX_Rabat_proc, c.rabat, 2);
      if (c.rabat_typ == PRICE_AMOUNT) a.add_fn(WX_Rabat_kwota, c.rabat, 2);
    }
    if (not_zero(c.amort)) {
      if (c.amort_typ == PRICE_PERCENT) a.add_fn(WX_Amort_proc, c.amort, 2);
      if (c.amort_typ == PRICE_AMOUNT) a.add_fn(WX_Amort_kwota, c.amort, 2);
    }
    if (e->typ == ZEST_MATERIAL) {
      a.add_fn(WX_Cena_Bez_Kz, c.cena_bez_kz, 2);
      // In this mode one purchase cost rate from the overhead table holds for all materials;
      // otherwise each has its own.
      const double wsp = node->kz_mode_1() ? node->narzuty_table().poz[0].wart[NARZ_M] : c.kz;
      a.add_fn(WX_Wsp, wsp, 2);
      a.add(WX_Typ_Wsp, purchase_cost_names[c.kz_typ < 4 ? c.kz_typ : 0]);
    } else {
      a.add_fn(WX_Cena, c.cena, 2);
    }
    a.add(WX_Nazwa, e->nazwa.c_str());
    // The price in a currency is added only when it differs from the estimate's own currency.
    if (c.waluta.kod != own_currency) write_xml_currency_price(a, c.waluta);
    a.empty(WX_Naklad_RMS);
  }
  xml_close_tag(WX_Tablica_RMS);
}

void Writer::write_xml_currency_price(Attrs& a, const WALUTA_CENA& price) {
  a.add(WX_Waluta, currency_code_text(price.kod)).add_g15(WX_Kurs, price.kurs).add_g15(WX_Cena_Waluta, price.cena);
  if (price.zrodlo == 1) a.add(WX_Zrodlo, "NBP");
  // A null result means there is no date to show, and the attribute is left out.
  if (const char* d = fmt_short_date(price.data)) a.add(WX_Data_Waluta, d);
}

int Writer::rms_index_of(const void* key6) const {
  // Halving as ever: of entries sharing a key (two kinds of one name and unit) the one
  // the halving meets first is named, as files written before name it.
  const std::uint64_t key = key_number(key6);
  // The search range is lo up to but not including hi. With five entries of which 1 to 3 share the
  // key, the first mid is 2, so 2 is returned and not 1. Replacing this with a lower-bound search
  // would change the indexes in the file.
  std::size_t lo = 0, hi = rms_numbers_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (rms_numbers_[mid] == key) return static_cast<int>(mid);
    if (key < rms_numbers_[mid])
      hi = mid;
    else
      lo = mid + 1;
  }
  // Reached for an unknown key and for an empty table.
  return -1;
}

}  // namespace wte
