// Estimate-level nodes and their resource summary.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "estimate/summary_sort.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "platform/win/codepage.h"

namespace {

struct Summary_Estimate {
  // The root gets the address of the tree member, so this helper must not be copied or moved. The
  // tree owns every node, and the pointers handed out by position() and chapter() last as long as
  // the helper does.
  Summary_Estimate() { root = tree.add(std::make_unique<Koszt_Node>(&tree)); }
  // A position cannot hang directly below an estimate or chapter here, so every call also makes a
  // new element to hold it.
  Elpz_Node* position(Base_Node* parent) {
    Elem_Node* element = parent->insert_child(std::make_unique<Elem_Node>(parent));
    return element->insert_child(std::make_unique<Elpz_Node>(element, ST_POZ_SZCZEGOLOWA, true));
  }
  Rozdz_Node* chapter() { return root->insert_child(std::make_unique<Rozdz_Node>(root)); }
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
};

// A resource with a catalogue key, linked by insertion.
Naklad_Node* add_resource(Elpz_Node* p, std::uint32_t ss, std::uint16_t ss_ex, std::uint8_t kind) {
  NAKLAD_REC rec{};
  rec.bits = kind;
  rec.ss = ss;
  rec.ss_ex = ss_ex;
  // Each position keeps a separate group node per resource kind; the resource must have the right
  // group as its parent both when it is built and when it is inserted.
  Naklad_Node* group = p->group_of_kind(kind);
  auto r = std::make_unique<Naklad_Node>(group, &rec);
  r->zest = nullptr;  // found by binding
  return group->insert_child(std::move(r));
}

std::vector<RMS_KEY> keys_of(Ktrd_Node* node) {
  std::vector<RMS_KEY> keys;
  // The walk keeps its place inside the node, as zest_next() takes no argument. Starting another
  // walk on the same node within the loop would lose the place.
  for (Ktrd_Zest* z = node->zest_first(); z; z = node->zest_next()) keys.push_back(z->key());
  return keys;
}

// The positions lie in different elements but both belong to the root, so the two resources must
// bind to the same entry: a price set there reaches both.
TEST(Resource_Summary, ResourcesOfOneKeyShareOneEntry) {
  Summary_Estimate e;
  Elpz_Node* p1 = e.position(e.root);
  Elpz_Node* p2 = e.position(e.root);
  Naklad_Node* a = add_resource(p1, 4711, 0, NK_MATERIAL);
  Naklad_Node* b = add_resource(p2, 4711, 0, NK_MATERIAL);
  ASSERT_NE(a->zest, nullptr);
  EXPECT_EQ(a->zest, b->zest);
  EXPECT_EQ(e.root->zestawienie->count(), 1u);
  // A key met nowhere before gets a made-up name and an unknown unit.
  EXPECT_STREQ(a->zest->nazwa.c_str(), "Nieznany Ss= 4711  0");
  EXPECT_STREQ(a->zest->jedn, "???");
  EXPECT_EQ(a->zest->typ, NK_MATERIAL);
  EXPECT_EQ(a->zest->ceny.kz_typ, KZ_PROCENT);
  EXPECT_EQ(a->zest->owner, e.root);
}

// A position binds to the summary of its nearest chapter, and the root's summary stays empty. When
// another chapter meets a key for the first time, it starts from a copy of the entry already known
// elsewhere, so name, unit and price of 300 are not lost, but later changes stay separate.
TEST(Resource_Summary, EachChapterHasItsOwnEntryStartingAsACopy) {
  Summary_Estimate e;
  Rozdz_Node* c1 = e.chapter();
  Rozdz_Node* c2 = e.chapter();
  Naklad_Node* a = add_resource(e.position(c1), 10, 1, NK_MATERIAL);
  ASSERT_NE(a->zest, nullptr);
  EXPECT_EQ(a->zest->owner, c1);
  a->zest->nazwa = "Cement";
  a->zest->set_unit("t");
  a->zest->ceny.set_starting_price(0, 300);
  Naklad_Node* b = add_resource(e.position(c2), 10, 1, NK_MATERIAL);
  ASSERT_NE(b->zest, nullptr);
  EXPECT_NE(a->zest, b->zest);
  EXPECT_EQ(b->zest->owner, c2);
  EXPECT_STREQ(b->zest->nazwa.c_str(), "Cement");
  EXPECT_STREQ(b->zest->jedn, "t");
  EXPECT_DOUBLE_EQ(b->zest->ceny.cena, 300);
  EXPECT_EQ(+b->zest->ss, 10u);
  EXPECT_EQ(e.root->zestawienie->count(), 0u);
}

TEST(Resource_Summary, EntriesStayInKeyOrder) {
  Summary_Estimate e;
  // Six keys are requested, and the repeated {5, 2} must return the entry already there, leaving
  // five. Order goes by ss and then ss_ex, with ss compared as unsigned: as a signed number
  // 0x80000001 would be negative and come first, not last.
  for (RMS_KEY k : {RMS_KEY{5, 2}, RMS_KEY{OTHER_RESOURCE_SS, 1}, RMS_KEY{5, 1}, RMS_KEY{0x80000001u, 0},
                    RMS_KEY{3, 9}, RMS_KEY{5, 2}})
    e.root->zest_get(k, NK_MATERIAL);
  const std::vector<RMS_KEY> keys = keys_of(e.root);
  ASSERT_EQ(keys.size(), 5u);
  const RMS_KEY expected[] = {{3, 9}, {5, 1}, {5, 2}, {OTHER_RESOURCE_SS, 1}, {0x80000001u, 0}};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rms_key_order(keys[i], expected[i]), 0);
  }
  // The key alone decides here: although a material was asked for, the entry gets the kind
  // ZEST_INNE, the unit "%" and a fixed name.
  Ktrd_Zest* other = e.root->zest_find(RMS_KEY{OTHER_RESOURCE_SS, 1}, NK_MATERIAL);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->typ, ZEST_INNE);
  EXPECT_STREQ(other->jedn, "%");
  EXPECT_STREQ(other->nazwa.c_str(), "Materiały inne (Robocizna)"_cp);
  // Unlike zest_get, zest_find creates nothing and returns null for an unknown key.
  EXPECT_EQ(e.root->zest_find(RMS_KEY{5, 3}, NK_MATERIAL), nullptr);
}

TEST(Resource_Summary, SecondPriceChainOfNewEntries) {
  Summary_Estimate e;
  // Both the switch and the rate are set before the labour entry is created, since a new entry
  // takes the starting price of its second chain, 25, from them.
  e.root->naglowek.calc.rob_razem = 1;
  e.root->set_labour_rate(25);
  Ktrd_Zest* labour = e.root->zest_get(RMS_KEY{100, 0}, ZEST_ROBOCIZNA);
  EXPECT_DOUBLE_EQ(labour->ceny_2.cena_pocz, 25);
  EXPECT_DOUBLE_EQ(labour->ceny_2.cena, 25);

  // A material entry's second chain copies its own chain: zero while it has no price.
  Ktrd_Zest source;
  source.typ = ZEST_MATERIAL;
  source.set_key(RMS_KEY{200, 0});
  source.ceny.cena_bez_kz = 7;  // not reachable without a starting price
  Rozdz_Node* c1 = e.chapter();
  c1->zest_merge(source);
  // The new entry in c2 copies the one from c1, including the 7. Its second chain is worked out
  // from the starting price instead, which is missing, so it stays at 0; a plain copy of the first
  // chain would give 7.
  Rozdz_Node* c2 = e.chapter();
  Ktrd_Zest* material = c2->zest_get(RMS_KEY{200, 0}, ZEST_MATERIAL);
  EXPECT_DOUBLE_EQ(material->ceny.cena_bez_kz, 7);
  EXPECT_DOUBLE_EQ(material->ceny_2.cena_bez_kz, 0);

  Ktrd_Zest* priced = e.root->zest_get(RMS_KEY{300, 0}, ZEST_MATERIAL);
  priced->ceny.set_starting_price(0, 12);
  // The entry was created before it had a price, so its second chain is filled only by running the
  // initialisation again, which then gives 12.
  e.root->zestawienie->init_entry(e.root, *priced, true);
  EXPECT_DOUBLE_EQ(priced->ceny_2.cena, 12);
}

TEST(Resource_Summary, MergeAddsOrAssignsAndMarksUsed) {
  Summary_Estimate e;
  Ktrd_Zest entry;
  entry.typ = ZEST_SPRZET;
  entry.set_key(RMS_KEY{9, 0});
  entry.nazwa = "Koparka";
  entry.set_unit("m-g");
  // The summary stores its own copy and returns that, so the local entry can be changed and reused
  // below without touching what was merged.
  Ktrd_Zest* merged = e.root->zest_merge(entry);
  ASSERT_NE(merged, &entry);
  EXPECT_EQ(merged->uzyty, 1);
  EXPECT_EQ(merged->owner, e.root);
  EXPECT_STREQ(merged->nazwa.c_str(), "Koparka");

  entry.nazwa = "Koparka 0,25";
  // Key 8 goes in front of the existing key 9, and the entry for 9 is then updated in place. Its
  // address must not change through the insertion, because resources hold plain pointers to
  // entries.
  entry.ss = 8;
  e.root->zest_merge(entry);
  entry.ss = 9;
  EXPECT_EQ(e.root->zest_merge(entry), merged);
  EXPECT_STREQ(merged->nazwa.c_str(), "Koparka 0,25");
  const std::vector<RMS_KEY> keys = keys_of(e.root);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].ss, 8u);

  // zest_next_of_kind() continues with the kind given to the first call and returns null at the
  // end, so the two calls only work as a pair.
  EXPECT_EQ(e.root->zest_first_of_kind(ZEST_SPRZET)->ss, 8u);
  EXPECT_EQ(e.root->zest_next_of_kind()->ss, 9u);
  EXPECT_EQ(e.root->zest_next_of_kind(), nullptr);
  EXPECT_EQ(e.root->zest_first_of_kind(ZEST_MATERIAL), nullptr);

  Summary_Estimate other;
  // Copying between estimates must also set the owner of each entry to the new node, or the
  // entries would point back into the source.
  other.root->zest_copy_from(*e.root);
  EXPECT_EQ(other.root->zestawienie->count(), 2u);
  EXPECT_EQ(other.root->zest_first()->owner, other.root);
}

TEST(Resource_Summary, MadeUpKeysFromNameAndUnit) {
  const RMS_KEY a = make_resource_key("Cement portlandzki", "t");
  EXPECT_EQ(a.ss_ex, 32768);
  EXPECT_EQ(a.ss & 0x80000000u, 0u);
  EXPECT_EQ(a.ss, fnv_hash_pair("Cement portlandzki", "t") & 0x7FFFFFFFu);
  EXPECT_EQ(make_resource_key("Cement", nullptr).ss, make_resource_key("Cement", "???").ss);
  EXPECT_NE(make_resource_key("Cement", "t").ss, make_resource_key("Cement'", "t").ss);
}

// --- Estimate-level nodes --------------------------------------------------------------------

TEST(Estimate_Level, NewEstimateIsDatedToday) {
  Summary_Estimate e;
  // Six digits of the form yymmdd and the terminating null.
  char today[7];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(today, sizeof today, "%y%m%d", &local);
  EXPECT_TRUE(e.root->has_date());
  EXPECT_STREQ(e.root->date(), today);
  // An empty text removes the date, and date() then returns null, not an empty string; callers
  // have to ask has_date() first.
  e.root->set_date("");
  EXPECT_FALSE(e.root->has_date());
  EXPECT_EQ(e.root->date(), nullptr);
  // Whatever follows the first six characters is cut off.
  e.root->set_date("2503071234");
  EXPECT_STREQ(e.root->date(), "250307");
}

TEST(Estimate_Level, ConstructionDefaults) {
  Summary_Estimate e;
  EXPECT_EQ(e.root->typ, NT_KOSZT);
  EXPECT_STREQ(e.root->podstawa.c_str(), "Kosztorys");
  EXPECT_EQ(e.root->poziom, 2);
  // An estimate is its own answer to both lookups, which is where a search upwards from a chapter
  // or position ends.
  EXPECT_EQ(e.root->ktrd(), e.root);
  EXPECT_EQ(e.root->estimate(), e.root);
  EXPECT_NE(e.root->print_config, nullptr);
  EXPECT_NE(e.root->cplx_zest, nullptr);
  EXPECT_EQ(e.root->plik, -1);
  EXPECT_STREQ(e.root->narzuty[0].poz[2].nazwa, "Zysk");
  EXPECT_EQ(e.root->calc().calculate, CDC_FORMULA_I);
  EXPECT_TRUE(e.root->is_flat_estimate());
  EXPECT_FALSE(e.root->has_prices());
  EXPECT_STREQ(e.root->currency_code(), "zł"_cp);
  // Currency 0 gives the plain ASCII "zl", while the default currency is written with the Polish
  // letter.
  e.root->waluty.waluta = 0;
  EXPECT_STREQ(e.root->currency_code(), "zl");
}

TEST(Estimate_Level, ChapterTakesTheEstimatesSettings) {
  Summary_Estimate e;
  // The settings are changed before the chapter is made because the chapter takes over the
  // overhead tables and price lists as copies when it is constructed.
  e.root->narzuty[0].poz[1].wart[NARZ_R] = 65;
  e.root->cenniki.listy[CENNIK_MAT].add("Sekocenbud");
  e.root->naglowek.calc.kz = KZ_EKSTRA;
  e.root->waluty.waluta = 2;
  e.root->set_date("240101");
  Rozdz_Node* c = e.chapter();
  EXPECT_EQ(c->typ, NT_ROZDZ);
  EXPECT_EQ(c->poziom, 3);
  EXPECT_TRUE(c->shares_estimate_settings());
  EXPECT_DOUBLE_EQ(c->narzuty_table().poz[1].wart[NARZ_R], 65);
  EXPECT_EQ(c->cenniki.listy[CENNIK_MAT].count(), 1u);
  EXPECT_EQ(c->calc().kz, KZ_EKSTRA);
  EXPECT_STREQ(c->currency_code(), "EUR");
  EXPECT_STREQ(c->date(), "240101");
  EXPECT_EQ(c->rounding(), e.root->rounding());

  // The modified state belongs to the estimate: marking a chapter marks the root, and clearing the
  // root clears the chapter.
  c->set_modified();
  EXPECT_TRUE(e.root->is_modified());
  EXPECT_TRUE(c->is_modified());
  e.root->clear_modified();
  EXPECT_FALSE(c->is_modified());

  // The calculation method chooses the table, so with CDC_UPZP both nodes read table 1. The
  // chapter takes the method from the estimate but reads its own copy of the table, 12 against 11.
  e.root->naglowek.calc.calculate = CDC_UPZP;
  e.root->narzuty[1].poz[1].wart[NARZ_R] = 11;
  c->narzuty[1].poz[1].wart[NARZ_R] = 12;
  EXPECT_DOUBLE_EQ(e.root->narzuty_table().poz[1].wart[NARZ_R], 11);
  EXPECT_DOUBLE_EQ(c->narzuty_table().poz[1].wart[NARZ_R], 12);
  // With wspolne at 0 the chapter stops using the shared tables and reads narzuty_wlasne, hence
  // 13; the 12 written before no longer counts.
  c->wspolne = 0;
  c->narzuty_wlasne[1].poz[1].wart[NARZ_R] = 13;
  EXPECT_DOUBLE_EQ(c->narzuty_table().poz[1].wart[NARZ_R], 13);
}

// The position asks its estimate for the purchase cost mode each time, so changes to the header
// act at once. Modes 1 and 2 apply only outside CDC_UPZP: under that method both the mode and the
// rate of 4.5 must vanish, although kz itself is unchanged.
TEST(Estimate_Level, PurchaseCostModesAndRate) {
  Summary_Estimate e;
  Elpz_Node* p = e.position(e.root);
  EXPECT_TRUE(p->kz_mode_0());
  e.root->naglowek.calc.kz = KZ_EKSTRA;
  e.root->narzuty[0].poz[0].wart[NARZ_M] = 4.5;
  EXPECT_TRUE(p->kz_mode_2());
  EXPECT_DOUBLE_EQ(p->kz_rate(), 4.5);
  e.root->naglowek.calc.calculate = CDC_UPZP;
  EXPECT_FALSE(p->kz_mode_2());
  EXPECT_DOUBLE_EQ(p->kz_rate(), 0);
  e.root->naglowek.calc.kz = KZ_NARZUT;
  EXPECT_FALSE(p->kz_mode_1());
  e.root->naglowek.calc.calculate = CDC_FORMULA_I;
  EXPECT_TRUE(p->kz_mode_1());

  // Under purchase costs as an overhead, materials are priced without them.
  Ktrd_Zest* entry = e.root->zest_get(RMS_KEY{1, 0}, ZEST_MATERIAL);
  // The 10 % is set before the starting price, since setting that price works out the whole chain.
  // The final price is then 110 with purchase costs in the price and 100 when they are charged as
  // an overhead; the starting price stays 100 in either mode.
  entry->ceny.kz = 10;
  entry->ceny.set_starting_price(0, 100);
  Naklad_Node* m = p->grupy[GR_MATERIALY]->insert_child(std::make_unique<Naklad_Node>(p->grupy[GR_MATERIALY], entry));
  EXPECT_DOUBLE_EQ(m->price_final(), 100);
  e.root->naglowek.calc.kz = KZ_W_CENIE;
  EXPECT_DOUBLE_EQ(m->price_final(), 110);
  EXPECT_DOUBLE_EQ(m->price_start(), 100);
}

TEST(Estimate_Level, WhatCountsAsPrices) {
  struct Row {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything; each works
    // on the estimate passed to it.
    void (*change)(Summary_Estimate&);
  };
  const Row rows[] = {
      {"a value", [](Summary_Estimate& e) { e.root->set_value(10); }},
      {"purchase costs on equipment", [](Summary_Estimate& e) { e.root->kz_s = 1; }},
      {"a named price list", [](Summary_Estimate& e) { e.root->cenniki.listy[CENNIK_ROB].add("Cennik"); }},
      {"an overhead rate", [](Summary_Estimate& e) { e.root->narzuty[1].poz[2].wart[NARZ_R] = 10; }},
      {"an amount addition",
       [](Summary_Estimate& e) {
         auto* group = e.root->insert_first_child(std::make_unique<Dodatki_Grp_Node>(e.root));
         group->insert_child(std::make_unique<Dodatek_Node>(group))->wartosc = 5;
       }},
      {"a simplified position's price",
       [](Summary_Estimate& e) {
         Elpz_Node* p = e.position(e.root);
         p->podtyp = ST_POZ_UPROSZCZONA;
         p->katalog.ceny[CENA_RAZEM] = 3;
       }},
      {"a transport price",
       [](Summary_Estimate& e) {
         Elpz_Node* p = e.position(e.root);
         p->podtyp = ST_POZ_TRANSPORT;
         p->katalog.transport.cena[TR_DEMONTAZ] = 3;
       }},
      {"a summary entry's discount", [](Summary_Estimate& e) { e.root->zest_get(RMS_KEY{1, 0}, 1)->ceny.rabat = 5; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Summary_Estimate e;
    // The fresh estimate must start without prices, or the row would pass whatever its change did.
    ASSERT_FALSE(e.root->has_prices());
    r.change(e);
    EXPECT_TRUE(e.root->has_prices());
  }
  Summary_Estimate e;
  auto* group = e.root->insert_first_child(std::make_unique<Dodatki_Grp_Node>(e.root));
  auto* percent = group->insert_child(std::make_unique<Dodatek_Node>(group));
  percent->wartosc = 5;
  // The addition holds a value of 5 as in the row above, but as a percentage it is no price of its
  // own and must not count.
  percent->procentowy = 1;
  EXPECT_FALSE(e.root->has_prices());
  Rozdz_Node* chapter = e.chapter();
  // Only the chapter has this rate, so the estimate has to pass the question on to its chapters
  // and not just look at itself.
  chapter->kz_r = 2;
  EXPECT_TRUE(e.root->has_prices());  // an estimate with chapters asks them
}

TEST(Estimate_Level, CopyOfAnEstimateTakesTitleDataAndSummary) {
  Summary_Estimate e;
  e.root->nazwa = "Budynek A";
  e.root->budowa = "Szkoła"_cp;
  e.root->autorzy.push_back(AUTOR_ITEM{KvStr("Jan Kowalski"), KvStr("kosztorysant")});
  e.root->zest_get(RMS_KEY{5, 0}, ZEST_MATERIAL)->nazwa = "Piasek";
  e.root->kz_r = 3;
  e.root->narzuty[0].poz[1].wart[NARZ_R] = 70;
  // The copy gets no tree or parent and is owned by the returned pointer. The cast is valid
  // because copying an estimate yields a Koszt_Node. Its summary entries are new objects and its
  // id is new, so the two estimates can be changed independently.
  std::unique_ptr<Smp_Node> copy = e.root->copy(nullptr, nullptr);
  auto* c = static_cast<Koszt_Node*>(copy.get());
  EXPECT_STREQ(c->nazwa.c_str(), "Budynek A");
  EXPECT_STREQ(c->budowa.c_str(), "Szkoła"_cp);
  ASSERT_EQ(c->autorzy.size(), 1u);
  EXPECT_STREQ(c->autorzy[0].funkcja.c_str(), "kosztorysant");
  ASSERT_EQ(c->zestawienie->count(), 1u);
  EXPECT_STREQ(c->zest_first()->nazwa.c_str(), "Piasek");
  EXPECT_NE(c->zest_first(), e.root->zest_first());
  EXPECT_DOUBLE_EQ(c->kz_r, 3);
  EXPECT_DOUBLE_EQ(c->narzuty[0].poz[1].wart[NARZ_R], 70);
  EXPECT_NE(c->id, e.root->id);

  Rozdz_Node* chapter = e.chapter();
  chapter->wspolne = 0;
  std::unique_ptr<Smp_Node> chapter_copy = chapter->copy(nullptr, nullptr);
  EXPECT_EQ(static_cast<Rozdz_Node*>(chapter_copy.get())->wspolne, 0);
}

TEST(Estimate_Level, ClosingFilesClearsThePriceLists) {
  Summary_Estimate e;
  Rozdz_Node* shared = e.chapter();
  Rozdz_Node* own = e.chapter();
  own->wspolne = 0;
  // All three nodes get a list entry and a rate, so what closing leaves alone can be told from
  // what it clears.
  for (Ktrd_Node* k : {static_cast<Ktrd_Node*>(e.root), static_cast<Ktrd_Node*>(shared), static_cast<Ktrd_Node*>(own)}) {
    k->cenniki.listy[CENNIK_MAT].add("C");
    k->set_labour_rate(20);
  }
  // Without clearing, the root and the chapter with shared settings keep their lists. The chapter
  // with its own settings is cleared regardless of the argument.
  e.root->close_files(false);
  EXPECT_EQ(shared->cenniki.listy[CENNIK_MAT].count(), 1u);
  EXPECT_EQ(own->cenniki.listy[CENNIK_MAT].count(), 0u);  // own settings close with clearing
  EXPECT_EQ(e.root->cenniki.listy[CENNIK_MAT].count(), 1u);
  e.root->close_files(true);
  EXPECT_EQ(shared->cenniki.listy[CENNIK_MAT].count(), 0u);
  EXPECT_EQ(e.root->cenniki.listy[CENNIK_MAT].count(), 0u);
  EXPECT_DOUBLE_EQ(e.root->labour_rate(), 0);
  EXPECT_EQ(e.root->plik, -1);
}

// Labour goes by the rate only once one is set; until then each entry's own price applies. Both
// labour kinds follow it, materials never do.
TEST(Estimate_Level, LabourPricedByRate) {
  Summary_Estimate e;
  EXPECT_FALSE(e.root->labour_priced_by_rate(NK_ROBOCIZNA));
  e.root->set_labour_rate(21.5);
  EXPECT_TRUE(e.root->labour_priced_by_rate(NK_ROBOCIZNA));
  EXPECT_TRUE(e.root->labour_priced_by_rate(NK_ROBOCIZNA_RAZEM));
  EXPECT_FALSE(e.root->labour_priced_by_rate(NK_MATERIAL));
  EXPECT_DOUBLE_EQ(e.root->labour_rate_final(), 21.5);
}

TEST(Estimate_Level, SupplierPriceChangesReachEntriesOfTheSupplier) {
  Summary_Estimate e;
  Ktrd_Zest* a = e.root->zest_get(RMS_KEY{1, 0}, ZEST_MATERIAL);
  Ktrd_Zest* b = e.root->zest_get(RMS_KEY{2, 0}, ZEST_MATERIAL);
  // The supplier id is what selects the entries: only a carries 42, so the 10 % discount takes it
  // from 100 to 90 while b stays at 100.
  a->dostawca[0] = 42;
  a->ceny.set_starting_price(0, 100);
  b->ceny.set_starting_price(0, 100);
  e.root->change_supplier_price(0, ZEST_MATERIAL, 42, 2, PRICE_PERCENT, 10, nullptr);
  EXPECT_DOUBLE_EQ(a->ceny.cena_po_rabacie, 90);
  EXPECT_DOUBLE_EQ(b->ceny.cena_po_rabacie, 100);
}

}  // namespace

namespace {

TEST(Summary_Sort, ColumnsOrderEntries) {
  Ktrd_Zest a, b;
  a.nazwa = "Pozycja 9";
  b.nazwa = "Pozycja 10";
  a.set_key(RMS_KEY{2, 0});
  b.set_key(RMS_KEY{1, 5});
  a.ceny.set_starting_price(0, 5);
  b.ceny.set_starting_price(0, 7);
  // Digits are compared as numbers; a plain text comparison would put "Pozycja 10" first. A column
  // is addressed by its index in the table, so moving columns there changes what these checks
  // test.
  EXPECT_EQ(zest_sort_columns[0].ascending(a, b), -1);  // 9 before 10 in natural order
  EXPECT_EQ(zest_sort_columns[0].descending(a, b), 1);
  EXPECT_EQ(zest_sort_columns[1].ascending(a, b), 1);
  EXPECT_EQ(zest_sort_columns[4].ascending(a, b), -1);
  EXPECT_EQ(zest_sort_columns[4].ascending(a, a), 0);
  // A column without sorting has a null comparison, so callers must test it before the call.
  EXPECT_EQ(zest_sort_columns[9].ascending, nullptr);
  EXPECT_EQ(zest_sort_columns[10].descending(a, b), 1);

  Cplx_Zest c, d;
  // This column compares relative change and not amounts: 10 to 12 is +20 % and 10 to 11 is +10 %,
  // so c comes after d.
  c.ilosc = d.ilosc = 1;
  c.wartosci[0] = 10;
  c.wartosci[1] = 12;
  d.wartosci[0] = 10;
  d.wartosci[1] = 11;
  EXPECT_EQ(cplx_sort_columns[10].ascending(c, d), 1);  // +20 % against +10 %
  EXPECT_DOUBLE_EQ(percentage_change(10, 12), 20);
  // A base of zero gives 0 rather than a division by zero.
  EXPECT_DOUBLE_EQ(percentage_change(0, 12), 0);
}

TEST(Variants, FlagOfTheCurrentVariant) {
  Summary_Estimate e;
  EXPECT_EQ(e.root->warianty_tree(), nullptr);
  auto tree = std::make_unique<Vrnt_Tree>();
  auto* type = tree->add(std::make_unique<Vrnt_Node>());
  auto* sub = type->add_child(std::make_unique<Vrnt_Node>());
  // One flag per variant, picked by the tree's current index: 0 for variant 0 and 1 for variant 1.
  sub->flagi = {0, 1};
  // Ownership moves to the estimate with set_warianty, so a plain pointer is kept first for the
  // checks below. The chapter has no tree of its own and must find this one through the estimate.
  Vrnt_Tree* t = tree.get();
  e.root->set_warianty(std::move(tree));
  Rozdz_Node* chapter = e.root->insert_child(std::make_unique<Rozdz_Node>(e.root));
  EXPECT_EQ(chapter->warianty_tree(), t);
  EXPECT_EQ(t->flag_of(sub), 0);
  t->current = 1;
  EXPECT_EQ(t->flag_of(sub), 1);
  // An index past the end of the flags, or a null node, gives 0 and no read out of bounds.
  t->current = 5;
  EXPECT_EQ(t->flag_of(sub), 0);
  EXPECT_EQ(t->flag_of(nullptr), 0);
  EXPECT_TRUE(koszt_repository().empty());
}

}  // namespace
