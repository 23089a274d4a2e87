/*
 * Checks how estimate nodes turn into grid cells: text, state bits, cell type and format, and also
 * the column comparators, the basis text and the CPV helpers. Tests that need nodes build a
 * Priced_Estimate, set node fields directly and call one node_cell_* function on them. The results
 * come back through reference arguments, which are often seeded with a wrong value first, so that
 * a cell function which leaves them alone fails the check. Expected numbers use the comma that the
 * fixture sets as decimal separator.
 */
#include "estimate/node_cell_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "platform/win/codepage.h"

namespace {

// An estimate with one element holding a detailed position and its groups.
struct Priced_Estimate {
  // The order matters: each node's constructor takes its parent, so root, element and position are
  // made from the top down, and the comma is set before any cell is formatted.
  Priced_Estimate() {
    kv_set_decimal_separator(',');
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    element = root->insert_child(std::make_unique<Elem_Node>(root));
    position = element->insert_child(std::make_unique<Elpz_Node>(element, ST_POZ_SZCZEGOLOWA, true));
  }
  // Adds a resource under the position's GR_MATERIALY group, tied to a summary entry of the root.
  // The pre-increment gives keys {1, 0}, {2, 0} and so on, so two materials of one estimate never
  // ask for the same entry.
  Naklad_Node* material(double norma, double ilosc) {
    Ktrd_Zest* entry = root->zest_get(RMS_KEY{++next_key, 0}, NK_MATERIAL);
    Naklad_Node* r =
        position->grupy[GR_MATERIALY]->insert_child(std::make_unique<Naklad_Node>(position->grupy[GR_MATERIALY], entry));
    r->norma = norma;
    r->ilosc = ilosc;
    return r;
  }
  // The nodes are handed over as unique_ptr, so the raw pointers below only borrow them and must
  // not be used once the tree is gone.
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
  Elem_Node* element = nullptr;
  Elpz_Node* position = nullptr;
  std::uint32_t next_key = 0;
};

TEST(Node_Cell_Multiplier, EmptyForOneAndLocalSeparator) {
  Priced_Estimate e;
  struct Row { const char* name; double multiplier; int decimals; const char* text; };
  const Row rows[] = {
      {"1.0 shows nothing", 1.0, 3, ""},
      {"2.5 with three decimals", 2.5, 3, "2,500"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* group = e.root->insert_child(std::make_unique<Grup_Node>(e.root));
    group->mnoznik = r.multiplier;
    group->mnoznik_dokl = std::uint8_t(r.decimals);
    // Starting from ncs_fixed makes the last check of the loop prove two things at once: the fixed
    // bit was removed and the editable bit was set.
    long state = ncs_fixed, type = 0, format = 0;
    std::string text = "old";
    node_cell_krotnosc(group, state, type, text, format, false);
    EXPECT_EQ(text, r.text);
    EXPECT_EQ(type, nct_blocked);
    EXPECT_EQ(state & (ncs_fixed | ncs_editable), ncs_editable);
  }
}

TEST(Node_Cell_Addition, QuantityAndUnit) {
  Priced_Estimate e;
  auto* additions = e.element->insert_child(std::make_unique<Dodatki_Grp_Node>(e.element));
  auto* addition = additions->insert_child(std::make_unique<Dodatek_Node>(additions));
  addition->wartosc = 12.5;
  addition->procentowy = 1;
  long state = ncs_fixed, type = 0, format = 0;
  std::string text;
  node_cell_ilosc(addition, state, type, text, format, false);
  EXPECT_EQ(text, "12,50");
  EXPECT_EQ(format, ncf_quantity_format);
  EXPECT_EQ(state & ncs_fixed, 0);
  // text still holds "12,50" from the quantity call, so "%" also shows that the unit replaces
  // earlier text. The percent sign comes from procentowy = 1.
  node_cell_jm(addition, state, text, false);
  EXPECT_EQ(text, "%");
}

// A quantity of 0 is blank when typed but printed with the position's decimals (dokl = 2 gives
// "0,00") when flaga_2 says it comes from measurements. flaga_1 adds ncs_marked without changing
// the text.
TEST(Node_Cell_Quantity, ZeroAndMeasurements) {
  Priced_Estimate e;
  e.position->ilosc = 0;
  e.position->dokl = 2;
  struct Row { const char* name; std::uint8_t from_measurements, marked; const char* text; bool mark; };
  const Row rows[] = {
      {"typed zero shows nothing", 0, 0, "", false},
      {"zero from the measurements shows its decimals", 1, 0, "0,00", false},
      {"marked measurements mark the cell", 1, 1, "0,00", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The rows share one position, so both flags are written each time and nothing carries over
    // from the row before.
    e.position->obmiary().flaga_2 = r.from_measurements;
    e.position->obmiary().flaga_1 = r.marked;
    long state = 0, type = 0, format = 0;
    std::string text = "x";
    node_cell_ilosc(e.position, state, type, text, format, false);
    EXPECT_EQ(text, r.text);
    EXPECT_EQ((state & ncs_marked) != 0, r.mark);
  }
}

TEST(Node_Cell_Norm, FixedQuantityAndNormText) {
  Priced_Estimate e;
  Naklad_Node* r = e.material(1.25, 3);
  long state = 0, format = 0;
  std::string text;
  // With norma_stala set, the norm cell shows a word instead of the number 1.25 and is fixed.
  r->norma_stala = 1;
  node_cell_norma(r, state, text, format);
  EXPECT_EQ(text, "Ilość"_cp);
  EXPECT_TRUE(state & ncs_fixed);
  EXPECT_TRUE(format & ncf_right);
  r->norma_stala = 0;
  // The first call left ncs_fixed set; the reset makes the next check show that an ordinary norm
  // does not set it.
  state = 0;
  node_cell_norma(r, state, text, format);
  EXPECT_FALSE(state & ncs_fixed);
  // Only the digits "1,25" are looked for, so the test does not tie down anything else the norm
  // text may contain.
  EXPECT_NE(text.find("1,25"), std::string::npos);
  node_cell_norma(e.position, state, text, format);  // a position has no norm
  EXPECT_EQ(text, "");
}

// With rabat_w_cenie on, rabaty_licz decides whether a position shows its price, and in mode 1 the
// calculation method decides too: method 0 shows it, method 1 does not. The group price is shown
// in each of these rows.
TEST(Node_Cell_Price, DiscountModes) {
  struct Row { const char* name; int mode; int method; bool position_filled; bool group_filled; };
  const Row rows[] = {
      {"mode 0: positions empty, groups shown", 0, 0, false, true},
      {"mode 2: both", 2, 0, true, true},
      {"mode 1, method 0: position shown", 1, 0, true, true},
      {"mode 1, another method: position empty", 1, 1, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Priced_Estimate e;
    e.root->rabat_w_cenie = 1;
    e.root->rabaty_licz = std::uint8_t(r.mode);
    e.root->calc().calculate = std::uint8_t(r.method);
    auto* group = e.root->insert_child(std::make_unique<Grup_Node>(e.root));
    group->wart_jedn = 10;
    e.position->wart_jedn = 20;
    long state = 0, format = 0;
    std::string text;
    node_cell_price(e.position, state, text, format);
    EXPECT_EQ(!text.empty(), r.position_filled);
    // Without this, a price left over from the position would let the group check pass even if the
    // group wrote nothing.
    text.clear();
    node_cell_price(group, state, text, format);
    EXPECT_EQ(!text.empty(), r.group_filled);
    if (r.group_filled) {
      EXPECT_EQ(text, "10,00");
    }
  }
}

TEST(Node_Cell_Price, ResourceWithoutEntryShowsZeroAsEmptyAndIsFixed) {
  Priced_Estimate e;
  // The typed null selects the constructor that takes a NAKLAD_REC; a bare nullptr would fit the
  // pointer parameter used in material() as well.
  auto* r = e.position->grupy[GR_MATERIALY]->insert_child(
      std::make_unique<Naklad_Node>(e.position->grupy[GR_MATERIALY], static_cast<const NAKLAD_REC*>(nullptr)));
  r->podtyp = ST_NAKLAD;  // a resource, not a group heading, but without a summary entry
  r->rodzaj = NK_ROBOCIZNA;
  // Seeded the opposite way from the other tests: here the editable bit must go and the fixed bit
  // must appear.
  long state = ncs_editable, format = 0;
  std::string text = "x";
  node_cell_price(r, state, text, format);
  EXPECT_EQ(text, "");
  EXPECT_EQ(state & (ncs_fixed | ncs_editable), ncs_fixed);
}

TEST(Node_Cell_Unit, OwnAndInheritedUnits) {
  Priced_Estimate e;
  Naklad_Node* m = e.material(1, 1);
  m->set_unit("kg");
  auto* scaffold = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_RUSZTOWANIE, false));
  auto* transport = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_TRANSPORT, false));
  auto* labour_total = e.position->grupy[GR_ROBOCIZNA];
  // Changing rodzaj on the existing labour group is enough to make it a total, whose unit is "r-g"
  // and cannot be edited.
  labour_total->rodzaj = NK_ROBOCIZNA_RAZEM;
  struct Row { const char* name; const Base_Node* node; const char* text; bool fixed; };
  const Row rows[] = {
      {"element without a unit", e.element, "", false},
      {"material with its own unit", m, "kg", false},
      {"scaffolding", scaffold, "m-g", true},
      {"transport shows its own unit", transport, transport->unit(), true},
      {"labour-total group", labour_total, "r-g", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The element and the material expect the bit to be gone, so they prove it is cleared; the
    // other three expect it to remain.
    long state = ncs_fixed;
    std::string text = "old";
    node_cell_jm(r.node, state, text, false);
    EXPECT_EQ(text, r.text);
    EXPECT_EQ((state & ncs_fixed) != 0, r.fixed);
  }
}

TEST(Node_Cell_Simple, CpvKodIndStwior) {
  Priced_Estimate e;
  e.element->cpv.add("45000000-7", "AA01");
  e.element->kod_ind = "K1";
  e.element->sst = "ST-01";
  std::string text = "left";
  // This function differs from the unit and norm cells: it writes only when there is a code, so a
  // caller that reuses a string has to clear it first.
  node_cell_cpv(e.root, text);
  EXPECT_EQ(text, "left");  // no codes: the text stays
  // Only the main code reaches the cell; the second argument of add, "AA01", does not appear.
  node_cell_cpv(e.element, text);
  EXPECT_EQ(text, "45000000-7");
  long state = ncs_fixed;
  node_cell_kod_ind(e.element, state, text);
  EXPECT_EQ(text, "K1");
  EXPECT_EQ(state, ncs_editable);
  node_cell_stwior(e.element, state, text);
  EXPECT_EQ(text, "ST-01");
  // A resource has no such cell: "ST-01" from the call before is emptied and the state becomes
  // ncs_fixed.
  node_cell_stwior(e.material(1, 1), state, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(state, ncs_fixed);
}

// Reduces a comparator result to -1, 0 or 1, so the tests depend on its direction and not its
// size; -5 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(Node_Sort, ResolutionAndDirection) {
  Priced_Estimate e;
  auto* a = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_SZCZEGOLOWA, false));
  auto* b = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_SZCZEGOLOWA, false));
  struct Row { const char* name; int column; double qa, qb; double va, vb; int ascending; };
  // The equal rows rule out plain rounding: 1.00001 and 1.00009 would round to 1.0000 and 1.0001,
  // and 5.001 and 5.009 to 5.00 and 5.01, yet both pairs must compare as 0. The last row has a
  // difference far beyond the range of int, so it must not be cast to one.
  const Row rows[] = {
      {"quantities closer than 0.0001 are equal", 10, 1.00001, 1.00009, 0, 0, 0},
      {"quantities 0.0002 apart differ", 10, 1.0003, 1.0001, 0, 0, 1},
      {"values closer than 0.01 are equal", 15, 0, 0, 5.001, 5.009, 0},
      {"values 0.02 apart differ", 15, 0, 0, 5.00, 5.02, -1},
      {"huge values do not overflow", 15, 0, 0, 1e300, -1e300, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    a->ilosc = r.qa;
    b->ilosc = r.qb;
    a->wart_rms[0] = r.va;
    b->wart_rms[0] = r.vb;
    // Column 10 compares ilosc and column 15 compares wart_rms[0]; the index is the column number.
    const Node_Sort_Pair& pair = node_sort_columns[size_t(r.column)];
    // Columns that cannot be sorted hold null pointers, so the test stops here before calling
    // through one.
    ASSERT_TRUE(pair.ascending && pair.descending);
    EXPECT_EQ(sign(pair.ascending(a, b)), r.ascending);
    EXPECT_EQ(sign(pair.descending(a, b)), -r.ascending);
  }
}

TEST(Node_Sort, TextColumnsInPolishOrderIgnoringCase) {
  Priced_Estimate e;
  auto* a = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_SZCZEGOLOWA, false));
  auto* b = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_SZCZEGOLOWA, false));
  a->nazwa = "Ąbc"_cp;  // "Ąbc"
  b->nazwa = "b";
  // Comparing unsigned bytes would put Ą after b, because bytes of non-ASCII letters lie above
  // 0x7F.
  EXPECT_LT(node_sort_columns[7].ascending(a, b), 0);  // Ą sorts with A, before B
  a->kod_ind = "ABC";
  b->kod_ind = "abc";
  EXPECT_EQ(node_sort_columns[3].ascending(a, b), 0);
}

TEST(Node_Sort, OnlyTheListedColumnsSort) {
  int sorted = 0;
  // Each non-null ascending comparator adds 1, so making another column sortable means changing
  // the 13 below.
  for (const Node_Sort_Pair& p : node_sort_columns) sorted += p.ascending != nullptr;
  EXPECT_EQ(sorted, 13);
  EXPECT_EQ(node_sort_columns[0].ascending, nullptr);
  EXPECT_EQ(node_sort_columns[9].ascending, nullptr);
}

TEST(Node_Basis, FreeAndCatalogueBases) {
  Priced_Estimate e;
  EXPECT_EQ(node_basis_text(e.element, true), "");
  auto* merged = e.element->insert_child(std::make_unique<Elpz_Node>(e.element, ST_POZ_SCALONA, false));
  merged->podstawa = "Kalk. własna"_cp;
  // The expected text is read from the node itself, so the test fixes where the basis text comes
  // from, not its wording.
  EXPECT_EQ(node_basis_text(merged, true), merged->basis_suffix());
}

TEST(Cpv_Prefix, CutsAndIsOverwritten) {
  const char* first = cpv_prefix("12345678901234567890", 10);
  EXPECT_STREQ(first, "1234567890");
  // The result is ignored on purpose: both calls return the same buffer, so first now reads "abc".
  // A caller that needs the prefix for longer must copy it before the next call.
  cpv_prefix("abc", 10);
  EXPECT_STREQ(first, "abc");
}

TEST(Cpv_List, NullAndEmptyMainCodes) {
  CPV_ADD_VCT list;
  list.add(nullptr, "x");
  EXPECT_EQ(list.count(), 0u);
  // An empty main code is stored, unlike a null one, but main() then returns null and not "", so
  // readers of the list must check for it.
  list.add("", "x");
  ASSERT_EQ(list.count(), 1u);
  EXPECT_EQ(list.at(0)->main(), nullptr);
}

}  // namespace
