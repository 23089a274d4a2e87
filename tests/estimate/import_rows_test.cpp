// The import of typed rows: where each row kind goes after each kind of row, the basis
// scan, the quantity repair, resources and their summary entries, and the faults the
// import mends (rows left under the root of an estimate with chapters, additions group
// kept first, resource rows without a position or after a comment, transport positions
// with their lines, descriptions holding a zero byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "estimate/catalogue_record.h"
#include "estimate/estimate_nodes.h"
#include "estimate/import_rows.h"
#include "estimate/position_nodes.h"
#include "recognition/row_type.h"
#include "platform/win/codepage.h"

namespace {

// Feeds rows one at a time to add_import_row on a fresh tree, then checks where the nodes landed
// and what the positions and the summary hold. A row is written as a Row_Spec; Build::add turns it
// into NodeData and hands it over with the state, context and previous left by the row before, so
// the order of the add calls is part of each case. Placement is read back through shape and child,
// values through the nodes themselves. finish_import, where a test needs it, comes after the last
// row. Tests whose input Row_Spec cannot carry fill NodeData by hand and call add_import_row
// directly.
struct Row_Spec {
  int kind;
  const char* opis = "";
  const char* jedn = "";
  const char* podstawa = "";
  double ilosc = 0;
  double cena = 0;
  double norma = 0;
};

// One build: a tree with its root, the import state, context and previous.
struct Build {
  // Context and previous both start at the root, so the first row is placed as one that follows
  // the root. The tree takes the root over; the raw pointers here stay usable as long as the Build
  // does.
  Build() {
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    context = root;
    previous = root;
  }
  // The returned node becomes previous for the next row. It need not be a new node: an addition or
  // a resource gives back the position it belongs to, and a KST row gives back the root.
  Base_Node* add(const Row_Spec& s) {
    NodeData d;
    // The node type is derived from the row kind, so a spec cannot pair a kind with a node type
    // that does not fit it.
    d.typ = static_cast<std::int8_t>(row_type_node_type(s.kind));
    d.typ_wiersza = static_cast<std::int8_t>(s.kind);
    d.opis = s.opis;
    d.jedn = s.jedn;
    d.podstawa = s.podstawa;
    d.ilosc = s.ilosc;
    d.cena = s.cena;
    d.norma = s.norma;
    previous = add_import_row(state, context, previous, d);
    return previous;
  }
  Base_Node* add(int kind, const char* opis = "") { return add(Row_Spec{kind, opis}); }

  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
  // Carries what the import remembers between rows, such as the current position. It must live as
  // long as the tree being built and not be shared with another build.
  Import_State state;
  Base_Node* context = nullptr;
  Base_Node* previous = nullptr;
};

// Counts from zero. A null parent or an index past the last child gives null, so calls can be
// nested and a missing level ends in a failed check on null instead of a crash inside the helper.
Base_Node* child(Base_Node* n, int i) {
  Base_Node* c = n ? n->first_child_node() : nullptr;
  while (c && i-- > 0) c = c->next_node();
  return c;
}

// Writes the type digits of the nodes below n in order, with children in brackets: a chapter
// holding an element with a position and a comment gives "2(4(65))". There are no separators,
// which works because these types have one digit.
std::string shape(const Base_Node* n) {
  std::string s;
  for (const Base_Node* c = n->first_child_node(); c; c = c->next_node()) {
    if (c->typ == NT_NAKLAD) continue;
    s += std::to_string(c->typ);
    // A position's children are left out, so resources do not show in a shape; a test that cares
    // about them has to look into the position's groups. A node without children gets no empty
    // brackets.
    if (c->first_child() && c->typ != NT_POZYCJA) s += "(" + shape(c) + ")";
  }
  return s;
}

// finish_import is not called here, so empty chapters, groups and elements stay visible in the
// expected shapes.
TEST(Import_Placement, EachKindAfterEachKind) {
  // The prefix rows make `previous` of the named kind; the last row is placed.
  struct Case {
    const char* name;
    std::vector<int> rows;
    const char* expect;  // node types below the root: 2 chapter, 3 group, 4 element, 5 comment, 6 position
  };
  // Two cases traced: in R, P, R the position gets an element made for it inside the chapter, and
  // the second chapter goes beside the first, giving "2(4(6))2". In E, P, D, P the addition makes
  // its group 8 at the front of the root, yet the second position still follows the first, because
  // the addition left previous alone.
  const Case cases[] = {
      {"chapter after the root", {ROW_R}, "2"},
      {"chapter after a position", {ROW_R, ROW_P, ROW_R}, "2(4(6))2"},
      {"group in a chapter", {ROW_R, ROW_G}, "2(3)"},
      {"group after a group nests", {ROW_G, ROW_G}, "3(3)"},
      {"element after a group", {ROW_G, ROW_E}, "3(4)"},
      {"element after an element", {ROW_E, ROW_E}, "44"},
      {"element after a position goes after its element", {ROW_E, ROW_P, ROW_E}, "4(6)4"},
      {"group after a position in a group goes after that group", {ROW_G, ROW_E, ROW_P, ROW_G}, "3(4(6))3"},
      {"group after a position outside a group goes after its element", {ROW_E, ROW_P, ROW_G}, "4(6)3"},
      {"comment after a chapter is its first child", {ROW_R, ROW_E, ROW_K}, "2(4(5))"},
      {"comment after an element is its first child", {ROW_E, ROW_K}, "4(5)"},
      {"comment after a position", {ROW_E, ROW_P, ROW_K}, "4(65)"},
      {"position after a comment in an element", {ROW_E, ROW_P, ROW_K, ROW_P}, "4(656)"},
      {"position after a comment outside elements gets an element", {ROW_K, ROW_P}, "54(6)"},
      {"position after the root gets an element", {ROW_P}, "4(6)"},
      {"position after a group gets an element", {ROW_G, ROW_P}, "3(4(6))"},
      {"position after a position", {ROW_E, ROW_P, ROW_U}, "4(66)"},
      {"element after a comment outside elements", {ROW_K, ROW_E}, "54"},
      {"resource after a group makes an element and a position", {ROW_G, ROW_NR}, "3(4(6))"},
      {"addition does not change previous", {ROW_E, ROW_P, ROW_D, ROW_P}, "8(9)4(66)"},
      {"resource after a comment goes to the position the comment follows", {ROW_E, ROW_P, ROW_K, ROW_NR}, "4(65)"},
      {"resource after comments goes to the position they follow", {ROW_E, ROW_P, ROW_K, ROW_K, ROW_NM}, "4(655)"},
      {"position after such a resource follows the comment", {ROW_E, ROW_P, ROW_K, ROW_NR, ROW_P}, "4(656)"},
      {"element after such a resource follows the element", {ROW_E, ROW_P, ROW_K, ROW_NR, ROW_E}, "4(65)4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Build for each case keeps the state, context and previous of one case out of the next.
    Build b;
    for (int k : c.rows) b.add(k, "x");
    EXPECT_EQ(shape(b.root), c.expect);
  }
}

TEST(Import_Placement, ChapterRowBecomesContextOfLaterNodes) {
  Build b;
  b.add(ROW_R, "Rozdział 1"_cp);
  b.add(Row_Spec{ROW_P, "Wykop", "m3", "", 2, 0, 0});
  Base_Node* chapter = child(b.root, 0);
  ASSERT_EQ(chapter->typ, NT_ROZDZ);
  EXPECT_EQ(b.context, chapter);
  // The inner child is the element made for the position, since a position is not put straight
  // under a chapter. ktrd must still find the chapter across that level.
  Base_Node* position = child(child(chapter, 0), 0);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->ktrd(), chapter);
}

// Handing back the root makes it previous again, so a row after a KST row is placed as if it came
// first.
TEST(Import_Rows, KstRenamesTheRootAndIsNotPlaced) {
  Build b;
  Base_Node* r = b.add(ROW_KST, "Budowa garażu"_cp);
  EXPECT_EQ(r, b.root);
  EXPECT_STREQ(b.root->nazwa.c_str(), "Budowa garażu"_cp);
  EXPECT_EQ(b.root->first_child(), nullptr);
}

TEST(Import_Rows, PositionSubTypeByKind) {
  struct Case {
    const char* name;
    int kind;
    int podtyp;
  };
  const Case cases[] = {
      {"detailed", ROW_P, ST_POZ_SZCZEGOLOWA},
      {"simplified", ROW_U, ST_POZ_UPROSZCZONA},
      {"transport", ROW_KJS, ST_POZ_TRANSPORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    Base_Node* n = b.add(c.kind, "Pozycja");
    ASSERT_EQ(n->typ, NT_POZYCJA);
    EXPECT_EQ(n->podtyp, c.podtyp);
  }
}

TEST(Import_Basis, ParsedByTheCatalogueOrTheScanOrKeptFree) {
  struct Case {
    const char* name;
    const char* basis;
    bool free;
    const char* catalogue;
    // Compared just for the parsed cases; the zeros in the free-text cases are fillers. The
    // numbers join the printed parts: "2-02" and "2 02" both give 202, "0101" gives 101, and a
    // lone "12" stays 12. The variant "(2)" is stored as wer 1, one less than printed, with
    // wer_typ 2 in place of 1.
    int nr, tab, kol, wer_typ, wer;
  };
  const Case cases[] = {
      {"catalogue basis", "KNR 2-02 0101-01", false, "KNR", 202, 101, 1, 1, 0},
      {"unknown prefix with a variant", "XYZ 2 02 0101 01 (2)", false, "XYZ ", 202, 101, 1, 2, 1},
      {"unknown prefix, three numbers", "QQ 12 0101 03", false, "QQ ", 12, 101, 3, 1, 0},
      {"a trailing word stays free text", "QQ 12 0101 03 analogia", true, "", 0, 0, 0, 0, 0},
      {"no numbers at all", "kalkulacja własna"_cp, true, "", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    b.add(ROW_E, "E");
    auto* p = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_P, "Poz", "m3", c.basis, 1, 0, 0}));
    EXPECT_EQ(p->katalog.wolna_podstawa != 0, c.free);
    // A basis that cannot be parsed as a whole must survive letter for letter, so "QQ 12 0101 03
    // analogia" is kept as text although its start looks like the case before it.
    if (c.free) {
      EXPECT_STREQ(p->katalog.podstawa_txt, c.basis);
      continue;
    }
    EXPECT_STREQ(p->katalog.nazwa, c.catalogue);
    EXPECT_EQ(p->katalog.nr, c.nr);
    EXPECT_EQ(p->katalog.tab, c.tab);
    EXPECT_EQ(p->katalog.kol, c.kol);
    EXPECT_EQ(p->katalog.wer_typ, c.wer_typ);
    EXPECT_EQ(p->katalog.wer, c.wer);
  }
}

// The same text is parsed as a catalogue basis in the test above, so the flag alone makes the
// difference here.
TEST(Import_Basis, KeepBasisLeavesTheTextFree) {
  Build b;
  NodeData d;
  d.typ = NT_POZYCJA;
  d.typ_wiersza = ROW_P;
  d.podstawa = "KNR 2-02 0101-01";
  d.zachowaj_podstawe = true;
  auto* p = static_cast<Elpz_Node*>(add_import_row(b.state, b.context, b.previous, d));
  EXPECT_EQ(p->katalog.wolna_podstawa, 1);
  EXPECT_STREQ(p->katalog.podstawa_txt, "KNR 2-02 0101-01");
}

// A plain blank joins digit groups, so "1 250,50" is 1250.5, while a no-break space parts lines,
// so "12" and "14,688" are two values and the last one counts. In " 2*6,40 = 12,80 m3" the printed
// result after the equals sign wins and the unit is dropped. Text that gives no value yields 0,
// not an error.
TEST(Import_Quantity, ExpressionsAndSeparatorRepair) {
  struct Case {
    const char* name;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"decimal comma", "12,5", 12.5},
      {"thousands dot and decimal comma", "1.234,5", 1234.5},
      {"times as x", "2x3", 6},
      {"leading tilde", "~12,5", 12.5},
      {"nothing evaluates", "abc", 0},
      {"thousands parted by a blank", "1 250,50", 1250.5},
      {"a number followed by its unit", "12,5 m3", 12.5},
      {"one value on two lines", "14,688\u00A014,688"_cp, 14.688},
      {"two values: the last one", "12\u00A014,688"_cp, 14.688},
      {"an empty last line", "14,688\u00A0 "_cp, 14.688},
      {"a calculation with its result and unit", " 2*6,40 = 12,80 m3", 12.8},
      {"thousands dots before the decimal comma", "1.234.567,5", 1234567.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(parse_import_quantity(c.text), c.value);
  }
}

// The row at 12 finds the name taken at another price and gets an apostrophe; the third row, again
// at 10, must find the first entry and not make a third one.
TEST(Import_Resources, SamePriceSharesAnEntryAnotherPriceGetsAnApostrophe) {
  Build b;
  b.add(ROW_E, "E");
  b.add(Row_Spec{ROW_P, "Poz", "m3", "", 2, 0, 0});
  b.add(Row_Spec{ROW_NM, "Cement", "t", "", 0, 10.0, 1.5});
  b.add(Row_Spec{ROW_NM, "Cement", "t", "", 0, 12.0, 1.0});
  b.add(Row_Spec{ROW_NM, "Cement", "t", "", 0, 10.0, 2.0});
  ASSERT_EQ(b.root->zestawienie->count(), 2u);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < b.root->zestawienie->count(); ++i) names.push_back(b.root->zestawienie->at(i)->nazwa.c_str());
  // Sorted so that the check does not depend on the order in which the summary lists its entries.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Cement", "Cement'"}));

  // The cast holds because resource rows leave previous at their position.
  auto* pos = static_cast<Elpz_Node*>(b.previous);
  Naklad_Node* group = pos->group_of_kind(NK_MATERIAL);
  ASSERT_NE(group, nullptr);
  auto* first = static_cast<Naklad_Node*>(group->first_child());
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->norma, 1.5);
  EXPECT_DOUBLE_EQ(first->ilosc, 3.0);  // norm times the position's quantity
  auto* third = static_cast<Naklad_Node*>(group->last_child());
  // Comparing the pointers proves that the entry is shared; equal names or prices would not.
  EXPECT_EQ(third->zest, first->zest);
}

TEST(Import_Resources, KindsGetTheirUnitsAndGroups) {
  Build b;
  b.add(ROW_E, "E");
  b.add(Row_Spec{ROW_P, "Poz", "m3", "", 1, 0, 0});
  b.add(Row_Spec{ROW_NR, "Robotnicy", "h", "", 0, 30, 1});
  b.add(Row_Spec{ROW_NS, "Koparka", "h", "", 0, 200, 0.1});
  b.add(Row_Spec{ROW_NMM, "Materiały pomocnicze"_cp, "", "", 0, 0, 2});
  auto* pos = static_cast<Elpz_Node*>(b.previous);
  auto* labour = static_cast<Naklad_Node*>(pos->group_of_kind(NK_ROBOCIZNA)->first_child());
  auto* equipment = static_cast<Naklad_Node*>(pos->group_of_kind(NK_SPRZET)->first_child());
  auto* other = static_cast<Naklad_Node*>(pos->group_of_kind(NK_INNE)->first_child());
  ASSERT_TRUE(labour && equipment && other);
  // The printed unit "h" gives way to the unit that belongs to the kind: "r-g" for labour and
  // "m-g" for equipment.
  EXPECT_STREQ(labour->unit(), "r-g");
  EXPECT_STREQ(equipment->unit(), "m-g");
  EXPECT_EQ(other->ss, OTHER_RESOURCE_SS);
  EXPECT_EQ(other->ss_ex, 0);
}

// The price lines after a simplified position fill its price fields and make neither resource
// nodes nor summary entries.
TEST(Import_Resources, SimplifiedPositionTakesPricesOnly) {
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_U, "Poz", "m2", "", 1, 0, 0}));
  b.add(Row_Spec{ROW_NRN, "Razem", "", "", 0, 55.5, 0});
  EXPECT_DOUBLE_EQ(pos->katalog.ceny[CENA_RAZEM], 55.5);
  b.add(Row_Spec{ROW_NR, "Robocizna", "", "", 0, 20, 0});
  // A price for one component replaces the total: after 55.5 as the total, the labour line at 20
  // sets the total to 0, so the two are not counted together.
  EXPECT_DOUBLE_EQ(pos->katalog.ceny[CENA_RAZEM], 0);
  EXPECT_DOUBLE_EQ(pos->katalog.ceny[CENA_R], 20);
  EXPECT_EQ(pos->group_of_kind(NK_ROBOCIZNA)->first_child(), nullptr);
  EXPECT_EQ(b.root->zestawienie->count(), 0u);
}

// The total with overheads closing a detailed position's resources is no resource: the
// position keeps its resources and prices, and the summary gets no entry for it.
TEST(Import_Resources, TotalAfterADetailedPositionsResourcesAddsNothing) {
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_P, "Poz", "m3", "", 2, 0, 0}));
  b.add(Row_Spec{ROW_NR, "Robotnicy", "r-g", "", 0, 30, 1});
  b.add(Row_Spec{ROW_NM, "Cement", "t", "", 0, 10, 1.5});
  // Copied before the total row so that the later loop can show that none of the four prices
  // moved, whatever their values are.
  const double prices[4] = {pos->katalog.ceny[0], pos->katalog.ceny[1], pos->katalog.ceny[2], pos->katalog.ceny[3]};
  // The total must give the position back; the equipment row further down relies on it to find its
  // place.
  EXPECT_EQ(b.add(Row_Spec{ROW_NRN, "Razem pozycja (z narzutami)", "", "", 0, 85.5, 0}), pos);
  EXPECT_EQ(pos->podtyp, ST_POZ_SZCZEGOLOWA);
  EXPECT_EQ(b.root->zestawienie->count(), 2u);
  Naklad_Node* labour = pos->group_of_kind(NK_ROBOCIZNA);
  ASSERT_NE(labour, nullptr);
  ASSERT_NE(labour->first_child(), nullptr);
  // First and last child being the same node means that there is exactly one labour resource, so
  // the total was not added as a second one.
  EXPECT_EQ(labour->first_child(), labour->last_child());
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(pos->katalog.ceny[k], prices[k]) << k;
  // The rows after it still reach the position.
  b.add(Row_Spec{ROW_NS, "Koparka", "m-g", "", 0, 200, 0.1});
  EXPECT_NE(pos->group_of_kind(NK_SPRZET)->first_child(), nullptr);
}

// A total line that prints its amount in the value column, not as a unit price, keeps
// the simplified position's printed price.
TEST(Import_Resources, ALineWithoutAPriceKeepsTheSimplifiedPrice) {
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_U, "Poz", "m2", "", 1, 0, 0}));
  b.add(Row_Spec{ROW_NRN, "Cena", "", "", 0, 4850, 0});
  // A price of 0 counts as no price given. Were it stored like the others, it would wipe out the
  // 4850 set by the line before.
  b.add(Row_Spec{ROW_NRN, "Razem pozycja (z narzutami)", "", "", 0, 0, 0});
  EXPECT_DOUBLE_EQ(pos->katalog.ceny[CENA_RAZEM], 4850);
}

TEST(Import_Faults, ResourceAfterAnAdditionGoesToThePosition) {
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_P, "Poz", "m3", "", 1, 0, 0}));
  b.add(Row_Spec{ROW_D, "Dodatek", "%", "", 5, 0, 0});
  // Previous stays at the position and does not move to the addition; that is what lets the
  // resource row below reach the position.
  EXPECT_EQ(b.previous, pos);
  b.add(Row_Spec{ROW_NM, "Piasek", "t", "", 0, 40, 1});
  EXPECT_NE(pos->group_of_kind(NK_MATERIAL)->first_child(), nullptr);
}

// With no position before the comment there is nothing to hold the resource. The row is dropped
// whole: previous does not move, no node appears, and the summary gets no entry that would belong
// to nothing.
TEST(Import_Faults, ResourceAfterACommentWithoutElementIsSkipped) {
  Build b;
  b.add(ROW_K, "Uwaga");
  Base_Node* before = b.previous;
  b.add(Row_Spec{ROW_NM, "Piasek", "t", "", 0, 40, 1});
  EXPECT_EQ(b.previous, before);
  EXPECT_EQ(shape(b.root), "5");
  EXPECT_EQ(b.root->zestawienie->count(), 0u);
}

// The addition leaves previous at the chapter, and a comment after a chapter normally becomes its
// first child. Here it has to go behind the additions group, so that the second addition joins the
// same group: "8(99)5".
TEST(Import_Faults, CommentNeverPushesTheAdditionsGroupFromFirstPlace) {
  Build b;
  b.add(ROW_R, "R");
  b.add(Row_Spec{ROW_D, "Pierwszy", "%", "", 5, 0, 0});
  b.add(ROW_K, "Uwaga");
  b.add(Row_Spec{ROW_D, "Drugi", "", "", 100, 0, 0});
  Base_Node* chapter = child(b.root, 0);
  EXPECT_EQ(shape(chapter), "8(99)5");
  auto* first = static_cast<Dodatek_Node*>(child(child(chapter, 0), 0));
  // The unit "%" marks the addition as a percentage, and its value comes from the quantity column.
  EXPECT_EQ(first->procentowy, 1);
  EXPECT_DOUBLE_EQ(first->wartosc, 5);
}

// Two runs of rows end up under the root: one before the first chapter row and one after the KST
// row. Each gets a nameless chapter of its own at the place where it stood, so the printed order
// is kept around "Rozdział 1".
TEST(Import_Faults, RowsUnderTheRootOfAnEstimateWithChaptersGetAChapter) {
  Build b;
  b.add(ROW_E, "Przed rozdziałami"_cp);
  b.add(Row_Spec{ROW_P, "Poz 1", "m3", "", 1, 0, 0});
  b.add(Row_Spec{ROW_NM, "Piasek", "t", "", 0, 40, 0.5});
  b.add(ROW_R, "Rozdział 1"_cp);
  b.add(Row_Spec{ROW_P, "Poz 2", "m3", "", 1, 0, 0});
  b.add(ROW_KST, "Kosztorys");
  b.add(ROW_E, "Po KST");
  b.add(Row_Spec{ROW_P, "Poz 3", "m3", "", 1, 0, 0});
  // This has to wait for the last row: when the first element is placed, nothing yet tells that
  // the estimate will have chapters.
  finish_import(b.root);
  EXPECT_EQ(shape(b.root), "2(4(6))2(4(6))2(4(6))");
  Base_Node* made = child(b.root, 0);
  EXPECT_TRUE(made->nazwa.is_empty());
  EXPECT_TRUE(made->nr.is_empty());
  EXPECT_STREQ(child(made, 0)->nazwa.c_str(), "Przed rozdziałami"_cp);
  EXPECT_STREQ(child(child(b.root, 2), 0)->nazwa.c_str(), "Po KST");
  // The resource keeps its entry, now in the chapter's summary.
  auto* chapter = static_cast<Ktrd_Node*>(made);
  ASSERT_EQ(chapter->zestawienie->count(), 1u);
  EXPECT_STREQ(chapter->zestawienie->at(0)->nazwa.c_str(), "Piasek");
  EXPECT_DOUBLE_EQ(chapter->zestawienie->at(0)->ceny.cena, 40.0);
  auto* pos = static_cast<Elpz_Node*>(child(child(made, 0), 0));
  auto* sand = static_cast<Naklad_Node*>(pos->group_of_kind(NK_MATERIAL)->first_child());
  ASSERT_NE(sand, nullptr);
  // The resource must point at the entry in its new chapter's summary. Moving the nodes without
  // their entries would leave it tied to the summary of the root.
  EXPECT_EQ(sand->zest, chapter->zestawienie->at(0));
  EXPECT_TRUE(b.root->is_modified());
}

// The empty element and the empty group are removed. With no chapter in the estimate, the element
// that stays is left directly under the root and gets no chapter around it.
TEST(Import_Finish, EmptyChaptersGroupsAndElementsGo) {
  Build b;
  b.add(ROW_E, "pusty");
  b.add(ROW_E, "pełny"_cp);
  b.add(Row_Spec{ROW_P, "Poz", "m3", "", 1, 0, 0});
  b.add(ROW_G, "pusta grupa");
  finish_import(b.root);
  EXPECT_EQ(shape(b.root), "4(6)");
}

// The resource rows look past the comment to the position before it and take its quantity of 2, so
// the norm 0.5 gives 1. Previous stays at the comment all the same.
TEST(Import_Faults, ResourceAfterACommentGoesToThePositionItFollows) {
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_P, "Poz", "m3", "", 2, 0, 0}));
  Base_Node* comment = b.add(ROW_K, "Uwaga");
  b.add(Row_Spec{ROW_NR, "Robotnicy", "", "", 0, 30, 1.5});
  b.add(Row_Spec{ROW_NM, "Piasek", "t", "", 0, 40, 0.5});
  EXPECT_EQ(b.previous, comment);  // the next row is placed after the comment, as printed
  auto* labour = static_cast<Naklad_Node*>(pos->group_of_kind(NK_ROBOCIZNA)->first_child());
  auto* sand = static_cast<Naklad_Node*>(pos->group_of_kind(NK_MATERIAL)->first_child());
  ASSERT_TRUE(labour && sand);
  EXPECT_DOUBLE_EQ(labour->ilosc, 3);  // norm times the position's quantity
  EXPECT_DOUBLE_EQ(sand->ilosc, 1);
  EXPECT_EQ(b.root->zestawienie->count(), 2u);
}

// Rows after a transport position: Załadunek, Rozładunek, Pierwszy km, Każdy kolejny km.
const Row_Spec loading{ROW_NS, "Załadunek"_cp, "t", "", 0, 8, 0.5};
// The part is recognised by the text of the line, so changing these names changes which part a row
// prices. The tests below rely on the exact prices and norms.
const Row_Spec unloading{ROW_NS, "Rozładunek"_cp, "t", "", 0, 6, 0.4};
const Row_Spec first_km{ROW_NS, "Pierwszy km", "t", "", 0, 2, 1};
const Row_Spec further_km{ROW_NS, "Każdy kolejny km"_cp, "t", "", 0, 1, 1};
// The distance is read from the number that stands between the phrase and the unit, here 12.5.
constexpr auto& transport_12_5_km = "Transport gruzu dowóz na odległość 12,5 km"_cp;

// Four lines that each name a different part go into the price and norm fields of the transport,
// not into resources, so the summary stays empty.
TEST(Import_Transport, LinesThatAreItsPartsPriceAndSizeThem) {
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_KJS, transport_12_5_km, "t", "", 3, 0, 0}));
  EXPECT_DOUBLE_EQ(pos->katalog.transport.odleglosc, 12.5);
  b.add(loading);
  b.add(unloading);
  b.add(ROW_K, "Uwaga");  // a comment between the lines does not start them again
  b.add(first_km);
  b.add(further_km);
  EXPECT_EQ(pos->podtyp, ST_POZ_TRANSPORT);
  EXPECT_DOUBLE_EQ(pos->katalog.transport.odleglosc, 12.5);
  // Both arrays follow the order of the parts: loading, unloading, first kilometre, each further
  // kilometre.
  const double prices[] = {8, 6, 2, 1};
  const double norms[] = {0.5, 0.4, 1, 1};
  for (int i = 0; i < TR_PARTS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(pos->katalog.transport.cena[i], prices[i]);
    EXPECT_DOUBLE_EQ(pos->katalog.transport.norma[i], norms[i]);
  }
  EXPECT_EQ(b.root->zestawienie->count(), 0u);
}

TEST(Import_Transport, LinesWithoutNormsKeepTheDefaultNormsAndCountTheDistance) {
  // Quantity 3 over 12.5 km: loading and unloading 1 x 3, the first 5 km once per unit,
  // the other 7.5 km in two 5 km steps, so 6.
  Build b;
  b.add(ROW_E, "E");
  auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_KJS, transport_12_5_km, "t", "", 3, 0, 0}));
  // The last two norms are distance steps in km. Past the first 5 km, 7.5 km remain; 7.5 / 5 is
  // 1.5, which counts as 2 started steps, and 2 times the quantity 3 gives 6.
  const double default_norms[] = {1, 1, 5, 5};
  for (int i = 0; i < TR_PARTS; ++i) EXPECT_DOUBLE_EQ(pos->katalog.transport.norma[i], default_norms[i]) << i;
  for (const Row_Spec& line : {loading, unloading, first_km, further_km}) {
    Row_Spec priced_only = line;
    // A norm of 0 means that the line printed none, so it must not replace the default. The row is
    // copied first because the shared rows are constant.
    priced_only.norma = 0;
    b.add(priced_only);
  }
  ASSERT_EQ(pos->podtyp, ST_POZ_TRANSPORT);
  const double quantities[] = {3, 3, 3, 6};
  // Quantity times price for each part: 3 x 8, 3 x 6, 3 x 2 and 6 x 1, together 54.
  const double values[] = {24, 18, 6, 6};
  for (int i = 0; i < TR_PARTS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(pos->katalog.transport.norma[i], default_norms[i]);
    EXPECT_DOUBLE_EQ(pos->katalog.transport.ilosc[i], quantities[i]);
    EXPECT_DOUBLE_EQ(pos->katalog.transport.wartosc[i], values[i]);
  }
  EXPECT_DOUBLE_EQ(pos->katalog.transport.razem, 54);
}

// Once one line does not fit, the position stops being a transport, and the lines already taken as
// parts have to come back as resources. With a fifth line, for example, all five must be listed,
// not just the last.
TEST(Import_Transport, LinesThatAreNotExactlyItsPartsMakeADetailedPosition) {
  struct Case {
    const char* name;
    std::vector<Row_Spec> lines;
  };
  const Row_Spec other{ROW_NS, "Inny wiersz", "t", "", 0, 99, 9};
  const Row_Spec labour{ROW_NR, "Kierowca", "", "", 0, 30, 0.25};
  const Case cases[] = {
      {"a fifth line", {loading, unloading, first_km, further_km, other}},
      {"a part named twice", {loading, loading}},
      {"a line with no part left by its order", {first_km, further_km, other}},
      {"a labour line past the parts", {loading, unloading, first_km, further_km, labour}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    b.add(ROW_E, "E");
    auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_KJS, transport_12_5_km, "t", "kalk. własna"_cp, 2, 0, 0}));
    for (const Row_Spec& line : c.lines) b.add(line);
    EXPECT_EQ(b.previous, pos);
    ASSERT_EQ(pos->podtyp, ST_POZ_SZCZEGOLOWA);
    // Every line is a resource of the position, in printed order, none dropped.
    std::vector<std::string> names;
    std::vector<double> quantities;
    for (const Row_Spec& line : c.lines) {
      names.push_back(line.opis);
      // The factor 2 is the quantity of the position row above; change both together. Doubling is
      // exact in floating point, so the lists can be compared with plain equality.
      quantities.push_back(line.norma * 2);
    }
    std::vector<std::string> got_names;
    std::vector<double> got_quantities;
    // Reads the labour group before the equipment group, so a labour line printed last comes out
    // first in the collected lists.
    for (int kind : {NK_ROBOCIZNA, NK_SPRZET}) {
      for (Smp_Node* n = pos->group_of_kind(kind)->first_child(); n; n = n->next()) {
        auto* r = static_cast<Naklad_Node*>(n);
        ASSERT_NE(r->zest, nullptr);
        got_names.push_back(r->zest->nazwa.c_str());
        got_quantities.push_back(r->ilosc);
      }
    }
    if (c.lines.back().kind == ROW_NR) {  // labour is listed first
      // Rotating the reversed range by one moves the last item to the front and keeps the others
      // in order: loading, unloading, first, further, labour becomes labour, loading, unloading,
      // first, further.
      std::rotate(names.rbegin(), names.rbegin() + 1, names.rend());
      std::rotate(quantities.rbegin(), quantities.rbegin() + 1, quantities.rend());
    }
    EXPECT_EQ(got_names, names);
    EXPECT_EQ(got_quantities, quantities);
    // The position is a detailed one from its row: its basis and multiplier, no transport.
    EXPECT_DOUBLE_EQ(pos->katalog.krotnosc, 1.0);
    EXPECT_EQ(pos->katalog.wolna_podstawa, 1);
    EXPECT_STREQ(pos->katalog.podstawa_txt, "kalk. własna"_cp);
    EXPECT_DOUBLE_EQ(pos->ilosc, 2);
  }
}

// In "dowóz na odległość 5" just a blank and a digit follow the phrase, which leaves no room for a
// unit, so the distance is 0 although a number is there. With "7 km" it is 7.
TEST(Import_Faults, TransportDistanceWithoutRoomForItsUnitIsZero) {
  struct Case {
    const char* name;
    const char* opis;
    double distance;
  };
  const Case cases[] = {
      {"nothing after the phrase", "dowóz na odległość"_cp, 0},
      {"two characters after the phrase", "dowóz na odległość 5"_cp, 0},
      {"not a number", "dowóz na odległość daleko km."_cp, 0},
      {"a number and its unit", "dowóz na odległość 7 km"_cp, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build b;
    auto* pos = static_cast<Elpz_Node*>(b.add(Row_Spec{ROW_KJS, c.opis}));
    EXPECT_DOUBLE_EQ(pos->katalog.transport.odleglosc, c.distance);
  }
}

TEST(Import_Rows, CommonValuesAndCpvCodes) {
  Build b;
  NodeData d;
  d.typ = NT_ELEMENT;
  d.typ_wiersza = ROW_E;
  d.notatka = "notatka";
  // Indicators are evaluated like calculations, so "2*0,5" gives 1.0, while the printed text is
  // kept beside the value. Index 1 is left unset on purpose of the gap between them.
  d.wsk_rms[0] = "1,2";
  d.wsk_rms[2] = "2*0,5";
  d.cpv = "45111000-8 45112000-5";
  d.krotnosc = 2;
  auto* e = static_cast<Comm_Node*>(add_import_row(b.state, b.context, b.previous, d));
  EXPECT_STREQ(e->notatka.c_str(), "notatka");
  EXPECT_DOUBLE_EQ(e->wsp_rms[0], 1.2);
  EXPECT_DOUBLE_EQ(e->wsp_rms[2], 1.0);
  EXPECT_STREQ(e->wsp_rms_txt[0].c_str(), "1,2");
  EXPECT_EQ(e->cpv.count(), 2u);
  EXPECT_DOUBLE_EQ(e->mnoznik, 2);

  // Without the reset, the note, indicators and multiplier of the element would carry over into
  // the position's row.
  d.reset();
  d.typ = NT_POZYCJA;
  d.typ_wiersza = ROW_P;
  d.cpv = "45111000-8 45112000-5";
  // The element is passed as previous by hand, because direct calls do not update b.previous.
  auto* p = static_cast<Comm_Node*>(add_import_row(b.state, b.context, e, d));
  EXPECT_EQ(p->cpv.count(), 1u);  // a position takes only the first code
}

TEST(Import_Faults, DescriptionWithAZeroByteGetsItsOwnEntryPerPrice) {
  // Once hung: the key stopped at the zero byte, so the apostrophe never changed it.
  Build b;
  b.add(ROW_E, "E");
  b.add(Row_Spec{ROW_P, "Poz", "m3", "", 1, 0, 0});
  for (double price : {10.0, 12.0, 14.0}) {
    NodeData d;
    d.typ = NT_NAKLAD;
    d.typ_wiersza = ROW_NM;
    // The length 12 covers "Cement", the zero byte and "szary"; without it the string would end at
    // the zero byte. Build::add cannot be used here for the same reason, as Row_Spec holds plain C
    // strings.
    d.opis = std::string("Cement\0szary", 12);
    d.jedn = "t";
    d.cena = price;
    d.norma = 1;
    b.previous = add_import_row(b.state, b.context, b.previous, d);
  }
  ASSERT_EQ(b.root->zestawienie->count(), 3u);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < b.root->zestawienie->count(); ++i) names.push_back(b.root->zestawienie->at(i)->nazwa.c_str());
  std::sort(names.begin(), names.end());
  // The names are read up to the first zero byte, so these values also show that the apostrophes
  // are not hidden behind one.
  EXPECT_EQ(names, (std::vector<std::string>{"Cement", "Cement'", "Cement''"}));
}

// The first build leaves a current position behind; the second must not see it, or its first
// resource could land in a position of another tree.
TEST(Import_State, EveryBuildStartsAfresh) {
  Build first;
  first.add(ROW_E, "E");
  first.add(ROW_P, "P");
  EXPECT_NE(first.state.current_position, nullptr);
  Build second;
  EXPECT_EQ(second.state.current_position, nullptr);
  EXPECT_FALSE(second.state.basis_parsed);
}

}  // namespace
