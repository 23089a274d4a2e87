/*
 * Prepares the row record for reuse and carries a row's note and indicators into a node. The
 * indicators travel as text and are evaluated only on arrival.
 */
#include "estimate/node_data.h"

#include "estimate/base_node.h"
#include "kv/kvtxlib/kv_interp.h"

NodeData::NodeData() {
  for (KvStr& w : wsk_rms) w = "1";
}

// The values must agree with the member defaults in the struct, or a reused record would differ
// from a new one.
void NodeData::reset() {
  typ = 0;
  typ_wiersza = 0;
  for (KvStr* s : {&podstawa, &opis, &jedn, &sst, &kod_ind, &nr, &cpv, &notatka}) s->clear();
  for (KvStr& w : wsk_rms) w = "1";
  ilosc = 0;
  ilosc_jedn = 1.0;
  norma = 0;
  cena = 0;
  krotnosc = 1.0;
  mat_inw = false;
  stala_ilosc = false;
  mp = true;
}

namespace {

bool is_default_indicator(const KvStr& text) { return text.length() == 1 && text.c_str()[0] == '1'; }

}  // namespace

void set_default_indicator(KvStr& text) {
  if (!is_default_indicator(text)) text = "1";
}

void copy_indicator(KvStr& to, const KvStr& from) {
  if (is_default_indicator(from))
    set_default_indicator(to);
  else
    to = from;
}

void copy_import_values(Base_Node* node, const NodeData& row) {
  if (!node || !node->is_comm_type()) return;
  auto* c = static_cast<Comm_Node*>(node);
  c->notatka = row.notatka;
  for (int i = 0; i < 3; ++i) {
    // The text is stored before evaluation, so the node keeps what was written even if it does not
    // evaluate.
    c->wsp_rms_txt[i] = row.wsk_rms[i];
    (void)evaluate_expression(row.wsk_rms[i].c_str(), &c->wsp_rms[i]);
  }
}
