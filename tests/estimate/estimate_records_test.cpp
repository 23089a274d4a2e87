// Transport computation, scaffolding, measurement trees and print settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "estimate/measurements.h"
#include "estimate/print_config.h"
#include "estimate/transport_record.h"
#include "platform/win/codepage.h"

namespace {

// The distance beyond the first-kilometre norm is divided by the further-kilometre norm, rounded
// up to whole steps and multiplied by the quantity. For 23 km with steps of 5, 18 / 5 = 3.6 gives
// 4 steps, times 2 is 8. The product is rounded up as well: 2 steps times 0.3 is 0.6 and becomes
// 1.
TEST(Transport, RecomputeQuantitiesPartsAndTotal) {
  struct Row {
    const char* name;
    double distance, first_km_norm, further_km_norm, qty;
    double first_km_qty, further_km_qty;
  };
  // Two rows guard the divisions and limits: a further-kilometre norm of 0 must give no quantity
  // and no division by zero, and a distance of 0 must drop the first kilometre too, although its
  // norm is 1.
  const Row rows[] = {
      {"12 km, steps of 1 km after the first", 12, 1, 1, 2, 2, 22},
      {"within the first-kilometre rate", 0.5, 1, 1, 3, 3, 0},
      {"no distance, no first kilometre", 0, 1, 1, 3, 0, 0},
      {"further-kilometre norm 0 gives none", 40, 1, 0, 2, 2, 0},
      {"2.2 km over the first is rounded up to 3 steps", 3.2, 1, 1, 1, 1, 3},
      {"steps of 5 km", 23, 5, 5, 2, 2, 8},
      {"further quantity is a whole number", 2.5, 1, 1, 0.3, 0.3, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TRANSPORT_REC rec{};
    rec.odleglosc = r.distance;
    rec.norma[TR_MONTAZ] = 1;
    rec.norma[TR_DEMONTAZ] = 0.5;
    rec.norma[TR_PIERWSZE_KM] = r.first_km_norm;
    rec.norma[TR_KOLEJNE_KM] = r.further_km_norm;
    // With all prices and the factor at 1, the quantities can be checked without any effect of
    // prices.
    for (int i = 0; i < TR_PARTS; ++i) rec.cena[i] = 1.0;
    // The return value is the total from before the call, which lets a caller work out the change.
    // The preset 99 tells it apart from the new total, which is left in razem.
    rec.razem = 99;
    EXPECT_DOUBLE_EQ(transport_recompute(rec, r.qty, 1.0), 99);
    EXPECT_DOUBLE_EQ(rec.ilosc[TR_MONTAZ], r.qty);
    EXPECT_DOUBLE_EQ(rec.ilosc[TR_DEMONTAZ], 0.5 * r.qty);
    EXPECT_DOUBLE_EQ(rec.ilosc[TR_PIERWSZE_KM], r.first_km_qty);
    EXPECT_DOUBLE_EQ(rec.ilosc[TR_KOLEJNE_KM], r.further_km_qty);
    if (r.first_km_qty == 0) {
      EXPECT_DOUBLE_EQ(rec.wartosc[TR_PIERWSZE_KM], 0);
    }
    EXPECT_DOUBLE_EQ(rec.razem, rec.wartosc[0] + rec.wartosc[1] + rec.wartosc[2] + rec.wartosc[3]);
  }
}

TEST(Transport, PartsRoundThePriceThenTheValue) {
  // Value initialisation clears the other norms and prices, so the one part with a norm and a
  // price can be checked on its own.
  TRANSPORT_REC rec{};
  rec.odleglosc = 1;
  rec.norma[TR_MONTAZ] = 1;
  rec.cena[TR_MONTAZ] = 1.234;
  transport_recompute(rec, 3, 1.5);  // 1.851 -> 1.85, x 3 = 5.55
  EXPECT_DOUBLE_EQ(rec.wartosc[TR_MONTAZ], 5.55);
}

TEST(Scaffold, SetQuantityIsPositive) {
  // The record is declared without an initialiser, so init_scaffold has to run before any field is
  // read; the set count and the factor of 1 checked at the end come from it.
  RUSZT_REC rec;
  init_scaffold(rec);
  // A negative entry loses its sign and is neither rejected nor set to zero.
  set_scaffold_set_quantity(rec, -4);
  EXPECT_DOUBLE_EQ(rec.ilosc_w_zest, 4);
  set_scaffold_set_quantity(rec, 2.5);
  EXPECT_DOUBLE_EQ(rec.ilosc_w_zest, 2.5);
  EXPECT_EQ(+rec.ilosc_zest, 1);
  EXPECT_DOUBLE_EQ(rec.wsp_w, 1.0);
}

// --- Measurements --------------------------------------------------------------------------------

struct Sum_Tree {
  // Builds five lines: a sum with the components a and b, a child below b, and a comment beside
  // the sum. The set owns the nodes through unique_ptr and the members only point into it, so they
  // are valid only until the set is cleared or assigned to.
  Sum_Tree() {
    sum = set.add(std::make_unique<Obmiar_Node>());
    sum->wyrazenie = "";
    a = sum->add_child(std::make_unique<Obmiar_Node>());
    a->wyrazenie = "2*3";
    a->wartosc = 6;
    b = sum->add_child(std::make_unique<Obmiar_Node>());
    b_child = b->add_child(std::make_unique<Obmiar_Node>());
    comment = set.add(std::make_unique<Obmiar_Node>());
    comment->flagi = OBMIAR_COMMENT;
    comment->opis = "uwaga";
  }
  OBMIARY set;
  Obmiar_Node* sum;
  Obmiar_Node* a;
  Obmiar_Node* b;
  Obmiar_Node* b_child;
  Obmiar_Node* comment;
};

// Blocking runs down the whole subtree, so b_child, two levels below the sum, follows the sum in
// both directions.
TEST(Measurements, BlockingASumBlocksItsComponents) {
  Sum_Tree t;
  measurement_set_blocked(t.sum, true);
  EXPECT_TRUE(t.sum->is_blocked());
  EXPECT_TRUE(t.a->is_blocked());
  EXPECT_TRUE(t.b_child->is_blocked());
  measurement_set_blocked(t.sum, false);
  EXPECT_FALSE(t.a->is_blocked());
  EXPECT_FALSE(t.b_child->is_blocked());

  // Below a blocked parent, a sum line and its components stay blocked.
  t.sum->flagi |= OBMIAR_BLOCKED;
  // The flag was set on the sum directly, without passing it on. A call that asks to unblock b
  // must therefore look at the parent first, and leaves both b and its child blocked.
  measurement_set_blocked(t.b, false);
  EXPECT_TRUE(t.b->is_blocked());
  EXPECT_TRUE(t.b_child->is_blocked());
  EXPECT_FALSE(obmiar_is_comment(t.a));
  EXPECT_TRUE(obmiar_is_comment(t.comment));
  // A null line is accepted and ignored.
  measurement_set_blocked(nullptr, true);
}

TEST(Measurements, AssignMakesADeepCopyWithFlags) {
  Sum_Tree t;
  t.set.flaga_1 = 1;
  t.set.flaga_2 = 1;
  OBMIARY copy;
  // The target starts with a line of its own to show that assign replaces the contents; if it
  // appended, the count below would be 6 and not 5.
  copy.add(std::make_unique<Obmiar_Node>());
  copy.assign(t.set);
  ASSERT_NE(copy.first_line(), nullptr);
  EXPECT_NE(copy.first_line(), t.sum);
  // Copied nodes get fresh ids, so a line of the copy can never be taken for its source by id.
  EXPECT_NE(copy.first_line()->id, t.sum->id);
  const Obmiar_Node* ca = copy.first_line()->first_line();
  ASSERT_NE(ca, nullptr);
  EXPECT_STREQ(ca->wyrazenie.c_str(), "2*3");
  EXPECT_DOUBLE_EQ(ca->wartosc, 6);
  ASSERT_NE(ca->next_line(), nullptr);
  EXPECT_NE(ca->next_line()->first_line(), nullptr);
  ASSERT_NE(copy.first_line()->next_line(), nullptr);
  EXPECT_TRUE(obmiar_is_comment(copy.first_line()->next_line()));
  EXPECT_EQ(copy.count(), 5);
  EXPECT_EQ(copy.flaga_1, 1);
  EXPECT_EQ(copy.flaga_2, 1);

  // Clearing drops the lines and resets flaga_2 but keeps flaga_1, so the two flags cannot be
  // handled alike.
  copy.clear();
  EXPECT_FALSE(copy.has_lines());
  EXPECT_EQ(copy.flaga_2, 0);
  EXPECT_EQ(copy.flaga_1, 1);
}

// An empty source still empties the target: an early return on "nothing to copy" would leave the
// old five lines in place. The node pointers of the tree helper must not be used after this
// assign.
TEST(Measurements, AssignFromAnEmptyTreeCopiesOnlyItsFlags) {
  OBMIARY empty;
  empty.flaga_1 = 1;
  empty.flaga_2 = 1;
  Sum_Tree t;
  t.set.assign(empty);
  EXPECT_FALSE(t.set.has_lines());
  EXPECT_EQ(t.set.flaga_1, 1);
  EXPECT_EQ(t.set.flaga_2, 1);
}

// --- Print settings --------------------------------------------------------------------------------

TEST(Print_Config, PrintOrderAsText) {
  Print_Config config;
  EXPECT_EQ(config.kolejnosc(), "");
  // The text is a list of pairs, position and then value. The pair 80, 1 is dropped because 80 is
  // out of range, and position 1 keeps its own number. Only positions that differ from their own
  // number are written back, hence "7, 9".
  config.set_kolejnosc("7, 9, 80, 1");
  EXPECT_EQ(config.order_at(7), 9);
  EXPECT_EQ(config.order_at(1), 1);
  EXPECT_EQ(config.kolejnosc(), "7, 9");
  // Reading starts again from the natural order, so the earlier pair 7, 9 is gone. Position 3 does
  // change to 4 in memory although the text does not show it.
  config.set_kolejnosc("3, 4, 10");  // entries 0 to 4 are never written; a lone item is ignored
  EXPECT_EQ(config.order_at(3), 4);
  EXPECT_EQ(config.order_at(10), 10);
  EXPECT_EQ(config.kolejnosc(), "");
  // The value is checked as well as the position: 77 is still accepted, 78 is not, so position 5
  // keeps 5.
  config.set_kolejnosc("5, 78, 6, 77");
  EXPECT_EQ(config.order_at(5), 5);
  EXPECT_EQ(config.kolejnosc(), "6, 77");
}

TEST(Print_Config, TitlesOfTheReportParts) {
  Print_Config config;
  struct Row {
    const char* name;
    const Raport_Base* part;
    const char* title_utf8;
  };
  // The table stores addresses of parts inside config, so config has to be declared first and
  // outlive it. Titles are held in Windows-1250, hence the conversion of each expected text before
  // the comparison.
  const Row rows[] = {
      {"investor estimate", &config.inwestorski, "Kosztorys inwestorski"},
      {"bill of quantities", &config.obmiar, "Przedmiar robót"},
      {"estimate", &config.kosztorys, "Kosztorys"},
      {"simplified", &config.uproszczona, "Kosztorys uproszczony"},
      {"catalogues", &config.katalogi, "Spis katalogów"},
      {"description", &config.opis, "Ogólna charakterystyka obiektów lub robót"},
      {"title page has no title of its own", &config.tytul, ""},
      {"variants", &config.warianty, "Porównanie wariantów"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.part->tytul, win::utf8_to_cp1250(r.title_utf8));
  }
  ASSERT_EQ(config.opis.tytuly.size(), 2u);
  EXPECT_EQ(config.opis.tytuly[1], "Opis");
  EXPECT_EQ(config.tytul.tytuly.size(), 8u);
  EXPECT_EQ(config.tytul.tytuly[5], "Kosztorys na roboty dodatkowe");
  // The same index holds a different title in the two title pages, so a stored title index means
  // something only together with its part.
  EXPECT_EQ(config.tytul_upzp.tytuly[5], "Kosztorys dodatkowy");
  EXPECT_EQ(config.obmiar.obmiar.tytuly_kolumn.size(), 6u);
  EXPECT_EQ(config.obmiar.obmiar.tytuly_kolumn[5], win::utf8_to_cp1250("Ilość"));
  // The count is pinned, so adding or removing a report part also means changing this number.
  EXPECT_EQ(config.parts().size(), 47u);
}

// Parts that share a sub-record type still differ in its defaults, as the constructors adjust
// them: wylicz_ilosc is off in the estimate and the simplified estimate but on in the bill of
// quantities. Replacing such a sub-record with a freshly built one would lose this.
TEST(Print_Config, DefaultsOfSomeParts) {
  Print_Config config;
  EXPECT_TRUE(config.inwestorski.drukuj);
  EXPECT_FALSE(config.opis.drukuj);
  EXPECT_FALSE(config.uproszczona.obmiar.wylicz_ilosc);
  EXPECT_FALSE(config.uproszczona.formula_i.pelny);
  EXPECT_TRUE(config.inwestorski.formula_i.pelny);
  EXPECT_FALSE(config.kosztorys.obmiar.wylicz_ilosc);
  EXPECT_TRUE(config.obmiar.obmiar.wylicz_ilosc);
  EXPECT_EQ(config.zestaw_m.keys.ceny, 3);
  EXPECT_EQ(config.obmiar_siwz.kod_pozycji, KP_KATALOGOWY);
  EXPECT_EQ(config.plan.keys.dop_quarter, 365);
  ASSERT_EQ(config.header.items.size(), 6u);
  EXPECT_TRUE(config.header.items[0].checked);
  EXPECT_EQ(config.header.items[0].side, PJ_RIGHT);
  EXPECT_FALSE(config.header.items[2].checked);
  EXPECT_TRUE(config.footer.items[2].checked);
  EXPECT_EQ(config.footer.items[2].type, PI_NAME);
  EXPECT_EQ(config.edge_outer, 5);
}

// The stored field is ignored for the plan, so code that breaks pages has to ask
// nowa_strona_value() and not read nowa_strona.
TEST(Print_Config, PlanAlwaysStartsANewPage) {
  Raport_Plan plan;
  plan.nowa_strona = false;
  EXPECT_TRUE(plan.nowa_strona_value());
  Raport_Base base;
  EXPECT_FALSE(base.nowa_strona_value());
}

TEST(Print_Config, AssignToCopiesKeysFlagsOrderAndParts) {
  // One value of each sort is moved off its default in a, while b stays untouched, so every match
  // afterwards proves a copy. AssignTo goes from the object it is called on to its argument.
  Print_Config a;
  a.blind = true;
  a.edge_inner = 7;
  a.header.items[4].checked = true;
  a.set_kolejnosc("10, 20");
  a.kosztorys.formula_ii.bez_vat = false;
  a.kosztorys.formula_i.podsum_elem = false;
  a.kosztorys.obmiar.notatka = true;
  a.kosztorys.tytul = "Kosztorys ofertowy";
  a.zalaczniki.zalozenia->drukuj = true;
  a.warianty.landscape = false;
  a.plan.keys.year = 2025;
  // Lists of selectable titles are not settings: the extra entry must not reach b, whose list
  // keeps its two titles.
  a.opis.tytuly.push_back("extra");
  Print_Config b;
  a.AssignTo(b);
  EXPECT_TRUE(b.blind);
  EXPECT_EQ(b.edge_inner, 7);
  EXPECT_TRUE(b.header.items[4].checked);
  EXPECT_EQ(b.order_at(10), 20);
  EXPECT_FALSE(b.kosztorys.formula_ii.bez_vat);
  EXPECT_FALSE(b.kosztorys.formula_i.podsum_elem);
  EXPECT_TRUE(b.kosztorys.obmiar.notatka);
  EXPECT_EQ(b.kosztorys.tytul, "Kosztorys ofertowy");
  EXPECT_TRUE(b.zalaczniki.zalozenia->drukuj);
  EXPECT_FALSE(b.warianty.landscape);
  EXPECT_EQ(b.plan.keys.year, 2025);
  EXPECT_EQ(b.opis.tytuly.size(), 2u);  // title lists stay

  // A part of another class takes only the common keys.
  Raport_Zestaw zestaw;
  // The target is a different class with no use for zestaw's own keys, so AssignTo must check the
  // target's type before it copies more than the common part.
  zestaw.drukuj = true;
  zestaw.keys.kol_lp = false;
  Raport_Cennik cennik;
  zestaw.AssignTo(cennik);
  EXPECT_TRUE(cennik.drukuj);
}

}  // namespace
