// The estimate tree: factory, binding and owners, blocking, merging, copies, moves,
// labels and iteration.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "platform/win/codepage.h"

namespace {

// A tree with its estimate root, as step 3 makes it.
struct Tree_Estimate {
  // The tree owns the estimate node through the unique_ptr. `root` is only a borrowed pointer,
  // valid for as long as `tree` lives.
  Tree_Estimate() { root = tree.add(std::make_unique<Koszt_Node>(&tree)); }
  // Hands the node over to the parent and returns a raw pointer of the concrete type, so a test
  // can go on using a node the tree now owns. The pointer must not be deleted or kept longer than
  // the fixture.
  template <class T>
  T* child(Base_Node* parent, std::unique_ptr<T> n) {
    return parent->insert_child(std::move(n));
  }
  // The parent serves twice, as the constructor's context and as the place of insertion. The tests
  // that read `grupy` build their positions with the last argument true, as here.
  Elpz_Node* position(Base_Node* parent, int podtyp = ST_POZ_SZCZEGOLOWA) {
    return parent->insert_child(std::make_unique<Elpz_Node>(parent, podtyp, true));
  }
  Rozdz_Node* chapter() { return root->insert_child(std::make_unique<Rozdz_Node>(root)); }
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
};

TEST(Estimate_Factory, NodesByType) {
  Tree_Estimate e;
  struct Row {
    const char* name;
    int typ;
    int expect_typ;
    int podtyp;
    const char* podstawa;
  };
  // Expected texts with Polish letters go through `_cp` because EXPECT_STREQ compares bytes, and
  // the nodes hold such text in the code page. Plain ASCII texts need no conversion.
  const Row rows[] = {
      {"chapter", NT_ROZDZ, NT_ROZDZ, ST_ROZDZIAL, "Rozdział"_cp},
      {"group", NT_GRUPA, NT_GRUPA, ST_GRUPA, "Grupa"},
      {"element", NT_ELEMENT, NT_ELEMENT, ST_ELEMENT, "Element"},
      {"comment", NT_KOMENTARZ, NT_KOMENTARZ, ST_KOMENTARZ, "Komentarz"},
      {"position starts simplified", NT_POZYCJA, NT_POZYCJA, ST_POZ_UPROSZCZONA, ""},
      {"additions group", NT_DODATKI, NT_DODATKI, ST_NONE, ""},
      {"addition", NT_DODATEK, NT_DODATEK, ST_DODATEK, "Dodatek"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The first argument is only context. The checks below show that the new node has neither
    // parent nor owner, so the caller holds it until it is inserted.
    std::unique_ptr<Base_Node> n = create_estimate_node(e.root, r.typ, true);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->typ, r.expect_typ);
    EXPECT_EQ(n->podtyp, r.podtyp);
    EXPECT_STREQ(n->podstawa.c_str(), r.podstawa);
    EXPECT_EQ(n->parent(), nullptr);
    EXPECT_EQ(n->owner(), nullptr);
  }
  // A type the factory does not build gives a null pointer, so a caller must test the result
  // before using it.
  for (int typ : {0, 1, 7, 10, 13, -1}) {
    SCOPED_TRACE(typ);
    EXPECT_EQ(create_estimate_node(e.root, typ, true), nullptr);
  }
  // The default name of an additions group depends on the context it is made with: the estimate
  // gives the global name, a chapter the plain one. Neither group is inserted here, so the name is
  // settled at creation.
  std::unique_ptr<Base_Node> additions = create_estimate_node(e.root, NT_DODATKI, false);
  EXPECT_STREQ(additions->nazwa.c_str(), "Dodatki Globalne");
  Rozdz_Node* chapter = e.chapter();
  std::unique_ptr<Base_Node> chapter_additions = create_estimate_node(chapter, NT_DODATKI, false);
  EXPECT_STREQ(chapter_additions->nazwa.c_str(), "Dodatki");
}

TEST(Estimate_Binding, ChapterOwnsItselfAndItsSubtree) {
  Tree_Estimate e;
  // `release()` gives up the factory's ownership and the tree takes the raw pointer over. The cast
  // is needed because the factory returns the base type, and it is right only because NT_ROZDZ was
  // asked for.
  Rozdz_Node* chapter = static_cast<Rozdz_Node*>(e.root->insert_child(create_estimate_node(e.root, NT_ROZDZ, true).release()));
  EXPECT_EQ(chapter->ktrd(), chapter);
  EXPECT_EQ(chapter->estimate(), e.root);

  // A group made with the estimate as context, holding an element, moves under the chapter.
  auto group = std::make_unique<Grup_Node>(e.root);
  EXPECT_EQ(group->ktrd(), e.root);
  Grup_Node* g = group.get();
  auto element = std::make_unique<Elem_Node>(e.root);
  // The element goes in through the `Smp_Node` version of the call while the group is still
  // outside the tree. Inserting the group under the chapter must therefore rebind the whole
  // subtree, not just the node inserted, which the check on the group's first child proves.
  g->Smp_Node::add_child(element.release());
  chapter->insert_child(std::move(group));
  EXPECT_EQ(g->ktrd(), chapter);
  EXPECT_EQ(g->first_child_node()->ktrd(), chapter);

  // A sibling of a chapter that is not a chapter belongs to the estimate.
  Komt_Node* comment = static_cast<Komt_Node*>(chapter->insert_after(new Komt_Node(chapter)));
  EXPECT_EQ(comment->ktrd(), e.root);
  // The new chapter is made with the estimate as context and placed beside another chapter, yet
  // `ktrd()` answers the chapter itself. A comment in the same place answers the estimate, so the
  // result depends on the node's type as well as on its position.
  Rozdz_Node* second = static_cast<Rozdz_Node*>(chapter->insert_after(new Rozdz_Node(e.root)));
  EXPECT_EQ(second->ktrd(), second);
  EXPECT_TRUE(e.root->is_chaptered_estimate());
  EXPECT_EQ(e.root->first_chapter(), chapter);
  EXPECT_EQ(chapter->first_chapter(), chapter);  // a chapter answers its estimate's chapters
  EXPECT_EQ(chapter->next_chapter(), second);
}

TEST(Estimate_Binding, DetachedChapterAnswersTheTreesFirstRoot) {
  Tree_Estimate e;
  // A chapter on the stack is never inserted; it reaches the estimate through its construction
  // context alone. Without a context `estimate()` is null, while `ktrd()` still answers the
  // chapter itself, so only the first needs a null check.
  Rozdz_Node detached(e.root);
  EXPECT_EQ(detached.estimate(), e.root);
  Rozdz_Node alone;
  EXPECT_EQ(alone.estimate(), nullptr);
  EXPECT_EQ(alone.ktrd(), &alone);
}

TEST(Estimate_Binding, QuantityDecimalsComeFromTheEstimatesRounding) {
  Cfg_Ogolne cfg;
  cfg.round.round_ilosc = 2;
  // `cfg_ogolne` is a global pointer, here aimed at a local object. It is put back right after the
  // estimate is made, before any check can leave the test, so that it never dangles. The later
  // checks still see 2 decimals, so the estimate does not go back to the global for them.
  Cfg_Ogolne* saved = cfg_ogolne;
  cfg_ogolne = &cfg;
  Tree_Estimate e;
  cfg_ogolne = saved;
  EXPECT_EQ(e.root->rounding()->round_ilosc, 2);
  Elem_Node element(e.root);
  EXPECT_EQ(element.dokl, 2);
  EXPECT_EQ(element.ilosc_jedn_dokl, 2);
  // With no context there is no estimate to ask, and the fixed defaults apply: 3 decimals for the
  // quantity and 0 for the unit quantity, against 2 and 2 for the element made with the estimate.
  Elem_Node without_context;
  EXPECT_EQ(without_context.dokl, 3);
  EXPECT_EQ(without_context.ilosc_jedn_dokl, 0);
  Elpz_Node* p = e.position(e.child(e.root, std::make_unique<Elem_Node>(e.root)));
  EXPECT_EQ(p->dokl, 2);
}

TEST(Estimate_Blocking, BlockingAnElementBlocksItsSubtree) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* p1 = e.position(element);
  Elpz_Node* p2 = e.position(element);
  ASSERT_TRUE(p2->set_blocked(true, false, false));  // p2 carries its own block
  // The result says whether anything changed, so blocking the same element a second time returns
  // false. The block reaches the position and its resource headings, and `aktywny` drops to 0 with
  // it.
  EXPECT_TRUE(element->set_blocked(true, false, false));
  EXPECT_TRUE(p1->is_blocked_inherited());
  EXPECT_EQ(p1->aktywny, 0);
  EXPECT_TRUE(p1->grupy[GR_ROBOCIZNA]->is_blocked());
  EXPECT_FALSE(element->set_blocked(true, false, false));  // nothing to change

  // Lifting the element's block frees only what was blocked through it. `p2` was blocked on its
  // own beforehand and stays blocked together with its headings, so a node's own block and an
  // inherited one must be kept apart.
  EXPECT_TRUE(element->set_blocked(false, false, false));
  EXPECT_FALSE(p1->is_blocked());
  EXPECT_EQ(p1->aktywny, 1);
  EXPECT_FALSE(p1->grupy[GR_ROBOCIZNA]->is_blocked());
  EXPECT_TRUE(p2->is_blocked());
  EXPECT_TRUE(p2->grupy[GR_MATERIALY]->is_blocked());
}

TEST(Estimate_Blocking, ComponentsOfAMergedPositionAreBlockedOnlyByForce) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* merged = e.position(element, ST_POZ_SCALONA);
  Elpz_Node* component = merged->insert_child(std::make_unique<Elpz_Node>(merged, ST_POZ_SZCZEGOLOWA, true));
  EXPECT_TRUE(component->inside_composite());
  Naklad_Node* group = component->grupy[GR_MATERIALY];
  EXPECT_TRUE(group->is_component());
  // A resource group inside a component refuses a block and stays unchanged unless the third
  // argument forces it. The enclosing merged position is not a component itself and accepts an
  // ordinary block.
  EXPECT_FALSE(group->set_blocked(true, false, false));
  EXPECT_FALSE(group->is_blocked());
  EXPECT_TRUE(group->set_blocked(true, false, true));
  EXPECT_TRUE(group->is_blocked());
  EXPECT_FALSE(merged->is_component());
  EXPECT_TRUE(merged->set_blocked(true, false, false));
}

TEST(Estimate_Blocking, TransportPositionRecomputesWhenBlocked) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* t = e.position(element, ST_POZ_TRANSPORT);
  t->ilosc = 2;
  // Writing the price straight into the record does not recompute the total, which is still 0 on
  // the next line. Blocking does recompute it: quantity 2 times the default norm 1 times price 10
  // gives 20.
  t->katalog.transport.cena[TR_MONTAZ] = 10;
  ASSERT_DOUBLE_EQ(t->katalog.transport.razem, 0);
  t->set_blocked(true, false, false);
  EXPECT_DOUBLE_EQ(t->katalog.transport.razem, 20);
}

TEST(Estimate_Merging, MergingAGroupClearsMergeFlagsBelowIt) {
  Tree_Estimate e;
  Grup_Node* group = e.child(e.root, std::make_unique<Grup_Node>(e.root));
  Grup_Node* inner = e.child(group, std::make_unique<Grup_Node>(e.root));
  Elem_Node* element = e.child(inner, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* p = e.position(element);
  // Both flags are set by hand so that the test can tell clearing them from never having had them.
  // Merging the outer group must leave it as the only merged node, with everything below merely
  // inheriting the state.
  element->scal = 1;
  p->poz_scal = 1;
  element->jedn = "m2";
  inner->jedn = "";
  group->jedn = "?x";

  group->set_merged(true);
  EXPECT_TRUE(group->is_merged());
  EXPECT_FALSE(inner->is_merged());
  EXPECT_FALSE(element->is_merged());
  EXPECT_TRUE(inner->merged_inherited());
  EXPECT_TRUE(element->merged_inherited());
  EXPECT_TRUE(p->merged_inherited());
  EXPECT_STREQ(group->unit(), "???");  // the merged unit is the one in use now
  EXPECT_STREQ(inner->jedn.c_str(), "???");
  EXPECT_STREQ(element->jedn.c_str(), "m2");

  group->set_merged(false);
  EXPECT_FALSE(inner->merged_inherited());
  EXPECT_FALSE(p->merged_inherited());
  EXPECT_EQ(p->poz_scal, 0);

  Elpz_Node* merged = e.position(element, ST_POZ_SCALONA);
  EXPECT_TRUE(merged->is_merged());
  // For a position of the merged sub-type the state belongs to the sub-type, so clearing it has no
  // effect. For a group the same call does clear it, as shown above.
  merged->set_merged(false);  // a merged position keeps its flag
  EXPECT_TRUE(merged->is_merged());
}

TEST(Estimate_Nodes, LabelWidthsAndNewlines) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  element->nr = "1";
  // A label must fit on one line: the inner newline becomes a space and the trailing carriage
  // return leaves nothing behind.
  element->nazwa = "Roboty\nziemne\r";
  EXPECT_STREQ(element->label(200), "1  Roboty ziemne");
  EXPECT_STREQ(element->label(4), "1  Roboty ziemne");  // below 6: 128
  // The width counts the terminating zero. Width 10 leaves 9 characters: \"1\", two spaces,
  // \"Rob\" and three dots.
  EXPECT_STREQ(element->label(10), "1  Rob...");
  element->nazwa = std::string(300, 'x').c_str();
  // A width of 200 is cut to 128, so a long name gives 127 characters, of which the last three,
  // from index 124, are the dots.
  EXPECT_EQ(std::strlen(element->label(200)), 127u);
  EXPECT_STREQ(element->label(200) + 124, "...");

  e.root->nazwa = "Kosztorys budowy";
  EXPECT_STREQ(e.root->label(128), "Kosztorys budowy");
  e.root->nazwa.clear();
  EXPECT_STREQ(e.root->label(128), "Kosztorys");  // the display name falls back to the basis
}

TEST(Estimate_Nodes, CopiesAreDetachedWithTheirOwnIdentifier) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Komt_Node* comment = element->insert_child(std::make_unique<Komt_Node>(element));
  comment->nazwa = "Uwaga";
  comment->sst = "ST-01";
  comment->insert_child(std::make_unique<Komt_Node>(comment));
  // Copying a comment takes its text but not its `sst` nor its child comment, and the copy gets a
  // new `id`. With no context passed it belongs to no estimate until it is inserted.
  std::unique_ptr<Smp_Node> copy = comment->copy(nullptr, nullptr);
  auto* c = static_cast<Komt_Node*>(copy.get());
  EXPECT_STREQ(c->nazwa.c_str(), "Uwaga");
  EXPECT_TRUE(c->sst.is_empty());
  EXPECT_EQ(c->first_child(), nullptr);
  EXPECT_NE(c->id, comment->id);
  EXPECT_EQ(c->ktrd(), nullptr);

  element->nazwa = "Fundamenty";
  element->sst = "ST-02";
  element->cpv.add("45111200-0", nullptr);
  element->ilosc = 4;
  auto line = std::make_unique<Obmiar_Node>();
  line->wyrazenie = "2*2";
  element->obmiary_data.add(std::move(line));
  // Unlike a comment, an element keeps its `sst` in the copy. Its code list and measurement lines
  // are copied as well, so a new field of this kind has to be added to the copying code too.
  std::unique_ptr<Smp_Node> element_copy = element->copy(nullptr, nullptr);
  auto* ec = static_cast<Elem_Node*>(element_copy.get());
  EXPECT_STREQ(ec->sst.c_str(), "ST-02");
  ASSERT_EQ(ec->cpv.count(), 1u);
  EXPECT_STREQ(ec->cpv.at(0)->main(), "45111200-0");
  EXPECT_DOUBLE_EQ(ec->ilosc, 4);
  ASSERT_NE(ec->obmiary_data.first_line(), nullptr);
  EXPECT_STREQ(ec->obmiary_data.first_line()->wyrazenie.c_str(), "2*2");

  auto addition = std::make_unique<Dodatek_Node>(e.root);
  addition->wartosc = 12;
  addition->procentowy = 1;
  std::unique_ptr<Smp_Node> ac = addition->copy(nullptr, nullptr);
  EXPECT_DOUBLE_EQ(static_cast<Dodatek_Node*>(ac.get())->wartosc, 12);
  // The unit of an addition follows from `procentowy` at the time of the call: a percent sign when
  // it is set, the currency when it is not.
  EXPECT_STREQ(static_cast<Dodatek_Node*>(ac.get())->unit(), "%");
  addition->procentowy = 0;
  EXPECT_STREQ(addition->unit(), "zł"_cp);
}

TEST(Estimate_Nodes, TakeNodeMovesAndRebinds) {
  Tree_Estimate e;
  Rozdz_Node* chapter = e.chapter();
  Elem_Node* a = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elem_Node* b = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Grup_Node* g = e.child(b, std::make_unique<Grup_Node>(e.root));

  // A null result means that the caller has nothing left to own. Mode 2 appends as the last child,
  // 3 puts the node first and 4 puts it after the receiver; in each case the node leaves its old
  // parent and is bound anew.
  EXPECT_EQ(chapter->take_node(g, 2), nullptr);  // last child of the chapter
  EXPECT_EQ(g->parent(), chapter);
  EXPECT_EQ(g->ktrd(), chapter);

  EXPECT_EQ(a->take_node(g, 4), nullptr);  // after a
  EXPECT_EQ(a->next(), g);
  EXPECT_EQ(g->ktrd(), e.root);

  EXPECT_EQ(b->take_node(a, 3), nullptr);  // first child of b
  EXPECT_EQ(b->first_child(), a);

  // An unknown mode hands the node back instead of leaving it unowned.
  std::unique_ptr<Base_Node> back = b->take_node(g, 7);
  // By now the node has already been taken out of its old place, so the returned pointer is its
  // sole owner. Dropping the result would destroy it.
  ASSERT_EQ(back.get(), g);
  EXPECT_EQ(g->parent(), nullptr);
  EXPECT_EQ(g->owner(), nullptr);

  // A node is never moved below itself.
  EXPECT_EQ(a->take_node(b, 2), nullptr);
  // `a` is a child of `b`, so the move would close a cycle. Nothing changes, yet the result is
  // null here as well, so null alone does not prove that a move took place.
  EXPECT_EQ(a->parent(), b);
  EXPECT_EQ(b->parent(), e.root);
}

TEST(Estimate_Nodes, MergedPositionTakesDetailedPositionsIntoItsEquipmentGroup) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* merged = e.position(element, ST_POZ_SCALONA);
  Elpz_Node* detailed = e.position(element);
  // Mode 3 asks for the first place, but the resource headings must stay in front. The detailed
  // position becomes a child of the merged position itself, directly after the equipment heading,
  // and not a child of that heading.
  EXPECT_EQ(merged->take_node(detailed, 3), nullptr);
  EXPECT_EQ(detailed->parent(), merged);
  EXPECT_EQ(detailed->prev(), merged->grupy[GR_SPRZET]);
  EXPECT_TRUE(detailed->inside_composite());
}

TEST(Estimate_Nodes, DiscountByTheEstimatesMode) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* p = e.position(element);
  element->rabat_wart = 5;
  p->rabat_wart = 3;
  double d = 0;
  EXPECT_TRUE(element->discount(d));
  EXPECT_DOUBLE_EQ(d, 5);
  // The value is written even when the result is false, so a caller must look at the result and
  // not at `d` alone. In mode 1 the roles turn: the position carries its 3, while the element
  // still returns true but with 0.
  EXPECT_FALSE(p->discount(d));  // mode 0: positions do not carry it
  EXPECT_DOUBLE_EQ(d, 3);
  e.root->rabaty_licz = 1;
  EXPECT_TRUE(p->discount(d));
  EXPECT_DOUBLE_EQ(d, 3);
  EXPECT_TRUE(element->discount(d));
  EXPECT_DOUBLE_EQ(d, 0);
  EXPECT_FALSE(p->grupy[0]->discount(d));
  EXPECT_DOUBLE_EQ(d, 0);
}

// --- Positions and resources --------------------------------------------------------------

TEST(Estimate_Positions, DetailedPositionHasFourGroupsInDisplayOrder) {
  Tree_Estimate e;
  Elpz_Node* p = e.position(e.child(e.root, std::make_unique<Elem_Node>(e.root)));
  const char* names[] = {"Robocizna", "Materiały"_cp, "Nakłady pomocnicze"_cp, "Sprzęt"_cp};
  int kinds[] = {NK_ROBOCIZNA, NK_MATERIAL, NK_INNE, NK_SPRZET};
  int i = 0;
  // Walks the children in display order, which puts the auxiliary heading before equipment. The
  // ASSERT inside the loop keeps the index within the four-entry arrays should a position ever get
  // more headings.
  for (Base_Node* c = p->first_child_node(); c; c = c->next_node(), ++i) {
    SCOPED_TRACE(i);
    ASSERT_LT(i, 4);
    auto* g = static_cast<Naklad_Node*>(c);
    EXPECT_STREQ(g->nazwa.c_str(), names[i]);
    EXPECT_EQ(g->rodzaj, kinds[i]);
    EXPECT_EQ(g->podtyp, ST_NAKLAD_GRUPA);
    EXPECT_EQ(g->pozycja, p);
    EXPECT_FALSE(g->has_unit());
  }
  EXPECT_EQ(i, 4);
  EXPECT_STREQ(p->grupy[GR_ROBOCIZNA]->unit(), "r-g");
  EXPECT_EQ(p->grupy[GR_ROBOCIZNA]->no_expand, 0);
  EXPECT_DOUBLE_EQ(p->ilosc, 0);
  EXPECT_STREQ(p->unit(), "???");
  EXPECT_FALSE(p->has_unit());
}

TEST(Estimate_Positions, LabourPricedAsATotal) {
  Tree_Estimate e;
  // This must be set before a position is made, because the kind of the labour heading is chosen
  // from it during construction.
  e.root->naglowek.calc.rob_razem = 1;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* p = e.position(element);
  EXPECT_EQ(p->grupy[GR_ROBOCIZNA]->rodzaj, NK_ROBOCIZNA_RAZEM);
  EXPECT_EQ(p->grupy[GR_ROBOCIZNA]->no_expand, 1);
  auto simplified = std::make_unique<Elpz_Node>(element, ST_POZ_UPROSZCZONA, true);
  EXPECT_EQ(simplified->grupy[GR_ROBOCIZNA]->rodzaj, NK_ROBOCIZNA_RAZEM);
  EXPECT_EQ(simplified->grupy[GR_ROBOCIZNA]->no_expand, 0);
  // Present behaviour: inserting binds the heading again, which marks a labour total
  // as not expandable whatever the position's sub-type.
  Elpz_Node* s = element->insert_child(std::move(simplified));
  EXPECT_EQ(s->grupy[GR_ROBOCIZNA]->no_expand, 1);
  // The rate is set on the estimate after the headings exist, and the labour total still answers
  // 30 as both starting and final price. The material heading is not touched by it.
  e.root->set_labour_rate(30);
  EXPECT_DOUBLE_EQ(p->grupy[GR_ROBOCIZNA]->price_start(), 30);
  EXPECT_DOUBLE_EQ(p->grupy[GR_ROBOCIZNA]->price_final(), 30);
  EXPECT_DOUBLE_EQ(p->grupy[GR_MATERIALY]->price_final(), 0);
}

TEST(Estimate_Positions, UnitsAndQuantitiesOfNewPositions) {
  struct Row {
    const char* name;
    int podtyp;
    const char* unit;
    int dokl;
  };
  const Row rows[] = {
      {"detailed", ST_POZ_SZCZEGOLOWA, "???", 3},
      {"transport", ST_POZ_TRANSPORT, "Il. dow.", 0},
      {"simplified", ST_POZ_UPROSZCZONA, "???", 3},
      {"scaffolding", ST_POZ_RUSZTOWANIE, "m-g", 2},
      {"merged", ST_POZ_SCALONA, "???", 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // These positions have no parent and no estimate, so units and decimals come from the sub-type
    // alone. Transport counts whole units with 0 decimals, scaffolding uses 2 and the others 3.
    Elpz_Node p(r.podtyp, false);
    EXPECT_EQ(p.typ, NT_POZYCJA);
    EXPECT_STREQ(p.unit(), r.unit);
    EXPECT_DOUBLE_EQ(p.ilosc, 0);
    EXPECT_EQ(p.dokl, r.dokl);
  }
  Elpz_Node transport(ST_POZ_TRANSPORT, false);
  EXPECT_DOUBLE_EQ(transport.katalog.transport.norma[TR_PIERWSZE_KM], 5.0);
  EXPECT_DOUBLE_EQ(transport.katalog.transport.norma[TR_MONTAZ], 1.0);
  Elpz_Node scaffold(ST_POZ_RUSZTOWANIE, false);
  EXPECT_STREQ(scaffold.katalog.ruszt.podstawa_txt, "???");
  // The unary plus turns the field into a plain integer value, since EXPECT_EQ takes its arguments
  // by reference and would otherwise bind to the record's field.
  EXPECT_EQ(+scaffold.katalog.ruszt.wsp_s, 1);
  // A sub-type that is not supported still constructs, but with type NT_NONE, so `typ` is what
  // tells such a node from a usable position.
  Elpz_Node reserved(ST_POZ_DESKOWANIE, false);
  EXPECT_EQ(reserved.typ, NT_NONE);
  Grup_Node group;
  // A new group starts with quantity 1, whereas every new position above starts with 0.
  EXPECT_DOUBLE_EQ(group.ilosc, 1.0);
}

TEST(Estimate_Positions, ResourceUnitsWithoutASummaryEntry) {
  Tree_Estimate e;
  Elpz_Node* p = e.position(e.child(e.root, std::make_unique<Elem_Node>(e.root)));
  struct Row {
    const char* name;
    int kind;
    const char* unit;
  };
  const Row rows[] = {
      {"labour", NK_ROBOCIZNA, "r-g"}, {"labour total", NK_ROBOCIZNA_RAZEM, "r-g"}, {"material", NK_MATERIAL, ""},
      {"equipment", NK_SPRZET, "m-g"}, {"other", NK_INNE, "%"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The cast picks the constructor that takes a record. There is another that takes a summary
    // entry, and a bare nullptr would fit both. With no entry the unit follows from the kind and
    // the price is 0.
    Naklad_Node n(p, static_cast<const NAKLAD_REC*>(nullptr));
    n.rodzaj = static_cast<std::uint8_t>(r.kind);
    EXPECT_STREQ(n.unit(), r.unit);
    EXPECT_EQ(n.zest, nullptr);
    EXPECT_DOUBLE_EQ(n.price_final(), 0);
  }
}

TEST(Estimate_Positions, ResourceFromAPackedRecordFindsItsEntry) {
  Tree_Estimate e;
  Elpz_Node* p = e.position(e.child(e.root, std::make_unique<Elem_Node>(e.root)));
  Ktrd_Zest* entry = e.root->zest_get(RMS_KEY{1234, 5}, NK_MATERIAL);
  entry->set_unit("m3");
  NAKLAD_REC rec{};
  // One byte carries three values: the kind in the lowest bits, the group from bit 3 up and the
  // flag in bit 7. Here 3 << 3 reads back as `grupa` 3 and 0x80 as `flaga` 1.
  rec.bits = NK_MATERIAL | (3 << 3) | 0x80;
  rec.ss = 1234;
  rec.ss_ex = 5;
  rec.norma = 1.25;
  rec.wsp_rms = 1.1;
  rec.mat_inw_full = 1;
  rec.norma_dokl = 4;
  rec.ilosc = 7;
  rec.kwota_1 = 3;
  Naklad_Node n(p->grupy[GR_MATERIALY], &rec);
  EXPECT_EQ(n.podtyp, ST_NAKLAD);
  EXPECT_EQ(n.rodzaj, NK_MATERIAL);
  EXPECT_EQ(n.grupa, 3);
  EXPECT_EQ(n.flaga, 1);
  // The node is tied to the existing entry because `ss` and `ss_ex` of the record repeat its key
  // and the kind matches as well. The position is found through the heading given as context.
  EXPECT_EQ(n.zest, entry);
  EXPECT_EQ(n.pozycja, p);
  EXPECT_DOUBLE_EQ(n.ilosc_inw, 7);
  EXPECT_DOUBLE_EQ(n.kwoty[1], 3);
  EXPECT_STREQ(n.unit(), "m3");
  // Setting the unit on the node writes to the summary entry, which other resources may share. The
  // text is cut to 15 characters to fit the entry's field.
  n.set_unit("bardzo dluga jednostka");
  EXPECT_STREQ(entry->jedn, "bardzo dluga je");
}

TEST(Estimate_Positions, OtherKindResources) {
  EXPECT_EQ(resource_kind_of_row_type(8), NK_ROBOCIZNA);
  EXPECT_EQ(resource_kind_of_row_type(9), NK_MATERIAL);
  EXPECT_EQ(resource_kind_of_row_type(10), NK_SPRZET);
  for (int k = 11; k <= 14; ++k) EXPECT_EQ(resource_kind_of_row_type(k), NK_INNE);
  // Row types outside 8 to 14 fall back to labour, on both sides of the range, so the result alone
  // does not show that the row type was known.
  EXPECT_EQ(resource_kind_of_row_type(15), NK_ROBOCIZNA);
  EXPECT_EQ(resource_kind_of_row_type(3), NK_ROBOCIZNA);

  Tree_Estimate e;
  Elpz_Node* p = e.position(e.child(e.root, std::make_unique<Elem_Node>(e.root)));
  auto* other = p->grupy[GR_POMOCNICZE]->insert_child(
      std::make_unique<Naklad_Node>(p->grupy[GR_POMOCNICZE], static_cast<const NAKLAD_REC*>(nullptr)));
  // The key decides what the node becomes: its kind, sub-type and name are all set from it, and
  // the unit is a percent sign.
  set_other_resource(RMS_KEY{OTHER_RESOURCE_SS, 0}, other);
  EXPECT_EQ(other->rodzaj, NK_INNE);
  EXPECT_EQ(other->podtyp, ST_NAKLAD);
  EXPECT_STREQ(other->nazwa.c_str(), "Materiały inne (Materiały)"_cp);
  EXPECT_STREQ(other->unit(), "%");
  EXPECT_DOUBLE_EQ(other->price_final(), 0);

  KvStr name("keep");
  // An index with no name of its own leaves the string as it was, so the caller's earlier text
  // survives. Index 3 replaces it.
  other_resource_name(name, RMS_KEY{OTHER_RESOURCE_SS, 9});
  EXPECT_STREQ(name.c_str(), "keep");
  other_resource_name(name, RMS_KEY{OTHER_RESOURCE_SS, 3});
  EXPECT_STREQ(name.c_str(), "Sprzęt inny (Sprzęt)"_cp);
}

TEST(Estimate_Positions, CopyingAMergedPositionCopiesItsComponents) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* merged = e.position(element, ST_POZ_SCALONA);
  Elpz_Node* component = merged->insert_child(std::make_unique<Elpz_Node>(merged, ST_POZ_SZCZEGOLOWA, true));
  component->nazwa = "Wykop";
  Ktrd_Zest* entry = e.root->zest_get(RMS_KEY{77, 0}, NK_MATERIAL);
  component->grupy[GR_MATERIALY]->insert_child(std::make_unique<Naklad_Node>(component->grupy[GR_MATERIALY], entry));

  std::unique_ptr<Smp_Node> copy = merged->copy(nullptr, nullptr);
  auto* c = static_cast<Elpz_Node*>(copy.get());
  EXPECT_EQ(c->podtyp, ST_POZ_SCALONA);
  Poz_Node_Iterator positions;
  // The iterator starts below the node it is given, so the copied merged position is not returned
  // itself. The null from the following `next()` proves that it holds exactly one component.
  Elpz_Node* copied_component = positions.first(c);
  ASSERT_NE(copied_component, nullptr);
  EXPECT_STREQ(copied_component->nazwa.c_str(), "Wykop");
  EXPECT_TRUE(copied_component->inside_composite());
  EXPECT_EQ(positions.next(), nullptr);
  Naklad_Node_Iterator resources;
  Naklad_Node* r = resources.first(copied_component);
  ASSERT_NE(r, nullptr);
  // The copied resource shares the summary entry with the original, but its `pozycja` must point
  // to the copied component. Left at the source, it would tie the copy to another position.
  EXPECT_EQ(r->zest, entry);
  EXPECT_EQ(r->pozycja, copied_component);
  EXPECT_EQ(resources.next(), nullptr);
}

TEST(Estimate_Positions, ResourceIteratorStopsAtTheNextPosition) {
  Tree_Estimate e;
  Elem_Node* element = e.child(e.root, std::make_unique<Elem_Node>(e.root));
  Elpz_Node* p = e.position(element);
  Elpz_Node* next = e.position(element);
  Ktrd_Zest* labour = e.root->zest_get(RMS_KEY{1, 0}, NK_ROBOCIZNA);
  Ktrd_Zest* material = e.root->zest_get(RMS_KEY{2, 0}, NK_MATERIAL);
  Ktrd_Zest* equipment = e.root->zest_get(RMS_KEY{3, 0}, NK_SPRZET);
  // The resources are inserted as equipment, labour, material on purpose, so that the order found
  // below can come only from the order of the headings. The labour in `next` must not turn up,
  // since the walk is bounded by the position it began with.
  p->grupy[GR_SPRZET]->insert_child(std::make_unique<Naklad_Node>(p->grupy[GR_SPRZET], equipment));
  p->grupy[GR_ROBOCIZNA]->insert_child(std::make_unique<Naklad_Node>(p->grupy[GR_ROBOCIZNA], labour));
  p->grupy[GR_MATERIALY]->insert_child(std::make_unique<Naklad_Node>(p->grupy[GR_MATERIALY], material));
  next->grupy[GR_ROBOCIZNA]->insert_child(std::make_unique<Naklad_Node>(next->grupy[GR_ROBOCIZNA], labour));

  Naklad_Node_Iterator it;
  std::vector<Ktrd_Zest*> seen;
  for (Naklad_Node* r = it.first(p); r; r = it.next()) seen.push_back(r->zest);
  EXPECT_EQ(seen, (std::vector<Ktrd_Zest*>{labour, material, equipment}));

  Naklad_Node_Iterator all(true);
  int count = 0;
  for (Naklad_Node* r = all.first(p); r; r = all.next()) ++count;
  EXPECT_EQ(count, 7);  // four headings and three resources

  Comm_Node_Iterator comm;
  int comm_count = 0;
  for (Comm_Node* c = comm.first(e.root); c; c = comm.next()) ++comm_count;
  // The element and its two positions are counted. The root itself, the headings and the resources
  // are not.
  EXPECT_EQ(comm_count, 3);
  EXPECT_FALSE(p->has_named_resource());
  static_cast<Naklad_Node*>(p->grupy[GR_MATERIALY]->first_child())->nazwa_do_poz = 1;
  EXPECT_TRUE(p->has_named_resource());
}

TEST(Estimate_Positions, ClearGroupsRemovesTheResourcesOnly) {
  Tree_Estimate e;
  Elpz_Node* p = e.position(e.child(e.root, std::make_unique<Elem_Node>(e.root)));
  Ktrd_Zest* entry = e.root->zest_get(RMS_KEY{2, 0}, NK_MATERIAL);
  p->grupy[GR_MATERIALY]->insert_child(std::make_unique<Naklad_Node>(p->grupy[GR_MATERIALY], entry));
  Undo_List undo;
  // The heading is still there to be read after the call; only its children are gone. The summary
  // entry outlives the last resource that used it.
  p->clear_groups(&undo);
  EXPECT_EQ(p->grupy[GR_MATERIALY]->first_child(), nullptr);
  EXPECT_EQ(e.root->zest_find(RMS_KEY{2, 0}, NK_MATERIAL), entry);  // the summary keeps it
}

TEST(Estimate_Positions, TransportValuesAndScaffoldQuantity) {
  Elpz_Node t(ST_POZ_TRANSPORT, false);
  // The last argument selects the field to write, and 2 means the quantity, which is held between
  // -999 and 999. For the quantity the index in the middle plays no part here.
  t.update_transport(1000, 0, 2);
  EXPECT_DOUBLE_EQ(t.ilosc, 999);
  t.update_transport(-5000, 0, 2);
  EXPECT_DOUBLE_EQ(t.ilosc, -999);
  // With quantity 2, distance 12 and both norms set to 1, the first kilometre is counted apart
  // from the other 11. That gives 2 * 11 = 22 for the further ones, and at price 1.5 a value of
  // 33.
  t.update_transport(2, 0, 2);
  t.update_transport(12, 0, 3);
  t.update_transport(1, TR_PIERWSZE_KM, 1);
  t.update_transport(1, TR_KOLEJNE_KM, 1);
  t.update_transport(1.5, TR_KOLEJNE_KM, 0);
  t.update_transport(99, 9, 0);  // an index outside the record changes nothing
  EXPECT_DOUBLE_EQ(t.katalog.transport.ilosc[TR_KOLEJNE_KM], 22);
  EXPECT_DOUBLE_EQ(t.katalog.transport.wartosc[TR_KOLEJNE_KM], 33);

  Elpz_Node s(ST_POZ_RUSZTOWANIE, false);
  s.katalog.ruszt.ilosc_r_g = 10;
  s.katalog.ruszt.wsp_s = 3;
  s.katalog.ruszt.wsp_w = 1;
  s.katalog.ruszt.wsp_p = 1;
  // The 10 labour hours are divided by `wsp_s`: 10 / 3 is rounded to the 2 decimals of a
  // scaffolding position, giving 3.33. A zero there gives 0 and not a division by zero.
  EXPECT_DOUBLE_EQ(s.scaffold_quantity(), 3.33);
  s.katalog.ruszt.wsp_s = 0;
  EXPECT_DOUBLE_EQ(s.scaffold_quantity(), 0);
}

}  // namespace
