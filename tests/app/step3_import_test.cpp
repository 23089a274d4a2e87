// The step-2 table as the estimate step 3 shows: every typed cell into its field by the
// rules of the conversion, rows without a kind left out, the empty top-level chapters,
// groups and elements gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/step2_table.h"
#include "convert/conversion_stages.h"
#include "estimate/estimate_nodes.h"
#include "estimate/estimate_settings.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "recognition/col_type.h"
#include "recognition/pdf_table.h"
#include "recognition/view_table.h"
#include "platform/win/codepage.h"

namespace {

// Runs the import on construction and keeps the result for inspection. The tree owns the nodes and
// root is a plain pointer into it, so pointers from position() and material() are good only while
// this object lives.
struct Built_Estimate {
  explicit Built_Estimate(const Step2_Rows& rows) {
    root = tree.add(std::make_unique<Koszt_Node>(&tree));
    build_step2_estimate(rows, root, true);
  }
  // Walks the tree from the root in next_in_tree() order and returns the first node whose typ is
  // NT_POZYCJA, or null when the import made none. The typ check is what justifies the downcast.
  Elpz_Node* position() const {
    for (Smp_Node* n = root; n; n = n->next_in_tree())
      if (static_cast<Base_Node*>(n)->typ == NT_POZYCJA) return static_cast<Elpz_Node*>(n);
    return nullptr;
  }
  // Takes the first child of the position's NK_MATERIAL group, so a second material would go
  // unnoticed here. Null means there is no position or the group is empty; callers assert on it
  // before reading fields.
  Naklad_Node* material() const {
    Elpz_Node* p = position();
    return p ? static_cast<Naklad_Node*>(p->group_of_kind(NK_MATERIAL)->first_child()) : nullptr;
  }
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
};

// The settings the program makes at start, for the life of a test.
struct Settings_Scope {
  // Points the global cfg_ogolne at a fresh object of its own. Declare it before the
  // Built_Estimate, so that the import sees these settings and they are destroyed after the
  // estimate.
  Settings_Scope() {
    saved = cfg_ogolne;
    cfg_ogolne = &settings;
  }
  // Runs also when a failed ASSERT leaves the test early, so the next test gets the earlier
  // pointer back.
  ~Settings_Scope() { cfg_ogolne = saved; }
  Cfg_Ogolne settings;
  Cfg_Ogolne* saved = nullptr;
};

const Cells element_row = {{COL_TYP, "E"}, {COL_OPIS, "Roboty ziemne"}};

// Merges extra into a complete default position by column: {COL_ILOSC, "2x3,5"} replaces the "10",
// while {COL_NR, "7"} has no default and is appended. A default cell can be blanked with "" but
// not removed; to take a column away, a test lists it in missing.
Cells position_row(Cells extra) {
  Cells row = {{COL_TYP, "P"}, {COL_PODSTAWA, "KNR 2-01 0101-01"}, {COL_OPIS, "Wykopy"}, {COL_JM, "m3"},
               {COL_ILOSC, "10"}};
  for (auto& cell : extra) {
    bool replaced = false;
    // The comma operator keeps both assignments under the one if, so replaced is set just when a
    // cell matched.
    for (auto& c : row)
      if (c.first == cell.first) c.second = cell.second, replaced = true;
    if (!replaced) row.push_back(cell);
  }
  return row;
}

}  // namespace

// Each row: a position (and its material) with the cells that differ, and what the
// estimate then holds.
TEST(Step3_Import, CellsIntoTheirFieldsByTheConversionRules) {
  // The cells below write decimals with a comma, so the separator is set before any of them is
  // converted.
  kv_set_decimal_separator(',');
  Settings_Scope settings;
  struct Row {
    const char* name;
    Cells position;
    Cells material;  // empty: no material row
    // Columns handed to table.rows() as absent. The cell text stays in the table: the unticked
    // quantity case still has "10" there and expects 0.
    std::vector<int> missing;
    std::function<void(const Built_Estimate&)> check;
  };
  // Worked values: "2x3,5" is a product, 2 * 3.5 = 7; in "1.234,50" the dot groups thousands,
  // giving 1234.5. Text that can't be read as a quantity or norm gives 0, whereas a blank
  // indicator or multiplier gives the neutral 1.
  const Row rows[] = {
      {"quantity with x and a comma", {{COL_ILOSC, "2x3,5"}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->ilosc, 7.0); }},
      {"quantity with a thousands dot", {{COL_ILOSC, "1.234,50"}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->ilosc, 1234.5); }},
      {"quantity with a tilde", {{COL_ILOSC, "~12,5"}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->ilosc, 12.5); }},
      {"unreadable quantity", {{COL_ILOSC, "ok. dziesięć"_cp}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->ilosc, 0.0); }},
      {"unticked quantity column", {{COL_ILOSC, "10"}}, {}, {COL_ILOSC},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->ilosc, 0.0); }},
      {"basis trimmed, no-break space a blank", {{COL_PODSTAWA, "  KNR\u00A02-01 0101-01 \t"_cp}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_STREQ(e.position()->katalog.podstawa_txt, "KNR 2-01 0101-01"); }},
      {"basis with control characters around", {{COL_PODSTAWA, "\x01KNR 2-01 0101-01\x7F"}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_STREQ(e.position()->katalog.podstawa_txt, "KNR 2-01 0101-01"); }},
      {"unit cut to 15", {{COL_JM, "m3-bardzo-dluga-jednostka"}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_STREQ(e.position()->unit(), "m3-bardzo-dluga"); }},
      {"indicators read, blank is 1", {{COL_WSK_R, "1,2"}, {COL_WSK_M, " "}, {COL_WSK_S, "0,95"}}, {}, {},
       [](const Built_Estimate& e) {
         // The factors sit in the order of the columns COL_WSK_R, COL_WSK_M, COL_WSK_S at indexes
         // 0, 1, 2.
         EXPECT_DOUBLE_EQ(e.position()->wsp_rms[0], 1.2);
         EXPECT_DOUBLE_EQ(e.position()->wsp_rms[1], 1.0);
         EXPECT_DOUBLE_EQ(e.position()->wsp_rms[2], 0.95);
       }},
      {"no indicator columns", {}, {}, {COL_WSK_R, COL_WSK_M, COL_WSK_S},
       [](const Built_Estimate& e) {
         for (double w : e.position()->wsp_rms) EXPECT_DOUBLE_EQ(w, 1.0);
       }},
      {"note, codes and the number", {{COL_NOTATKA, "wg rysunku"}, {COL_KOD_INDYW, "K1"}, {COL_STWIOR, "B-01"},
                                      {COL_NR, "7"}}, {}, {},
       [](const Built_Estimate& e) {
         EXPECT_STREQ(e.position()->notatka.c_str(), "wg rysunku");
         EXPECT_STREQ(e.position()->kod_ind.c_str(), "K1");
         EXPECT_STREQ(e.position()->sst.c_str(), "B-01");
         EXPECT_STREQ(e.position()->nr.c_str(), "7");
       }},
      {"empty multiplier is 1", {{COL_MNOZ, ""}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->katalog.krotnosc, 1.0); }},
      {"multiplier read", {{COL_MNOZ, "2,5"}}, {}, {},
       [](const Built_Estimate& e) { EXPECT_DOUBLE_EQ(e.position()->katalog.krotnosc, 2.5); }},
      {"norm with x", {}, {{COL_TYP, "NM"}, {COL_OPIS, "Piasek"}, {COL_JM, "t"}, {COL_NORMA, "2x0,25"}}, {},
       [](const Built_Estimate& e) {
         // ASSERT returns from this lambda alone, which is enough to protect the dereference after
         // it.
         ASSERT_NE(e.material(), nullptr);
         EXPECT_DOUBLE_EQ(e.material()->norma, 0.5);
       }},
      {"unreadable norm", {}, {{COL_TYP, "NM"}, {COL_OPIS, "Piasek"}, {COL_JM, "t"}, {COL_NORMA, "abc"}}, {},
       [](const Built_Estimate& e) {
         ASSERT_NE(e.material(), nullptr);
         EXPECT_DOUBLE_EQ(e.material()->norma, 0.0);
       }},
      {"investor material", {}, {{COL_TYP, "NM"}, {COL_OPIS, "Piasek"}, {COL_ILOSC_INW, "0,5"}}, {},
       [](const Built_Estimate& e) {
         ASSERT_NE(e.material(), nullptr);
         // The field is a flag, not the amount: "0,5" turns it on as 1.
         EXPECT_EQ(e.material()->mat_inw_full, 1);
       }},
      {"investor material 0 or unreadable", {}, {{COL_TYP, "NM"}, {COL_OPIS, "Piasek"}, {COL_ILOSC_INW, "brak"}}, {},
       [](const Built_Estimate& e) {
         ASSERT_NE(e.material(), nullptr);
         EXPECT_EQ(e.material()->mat_inw_full, 0);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Order matters: the element comes first, then its position, and the material last so that it
    // lands under that position.
    std::vector<Cells> table_rows = {element_row, position_row(r.position)};
    if (!r.material.empty()) table_rows.push_back(r.material);
    Step2_Table table(table_rows);
    Built_Estimate e(table.rows(r.missing));
    // Ends the whole test on failure, so the checks may dereference position() without testing it.
    ASSERT_NE(e.position(), nullptr);
    r.check(e);
  }
}

// Which rows make nodes, and which top-level nodes stay.
TEST(Step3_Import, RowsCarriedAndEmptyTopLevelNodesRemoved) {
  Settings_Scope settings;
  struct Row {
    const char* name;
    std::vector<Cells> rows;
    std::vector<int> missing;
    const char* expected;  // the tree: type letters in pre-order, children in brackets
    // Indexes of rows the table places below another row. With {1} the position is nested under
    // the element and not visited, so the element stays empty and is removed, leaving "".
    std::vector<size_t> nested = {};
  };
  // Removal looks at top-level nodes: chapter A directly followed by B has no children and goes,
  // but with the empty group G inside it A counts as filled, and both stay as "R[G]".
  const Row rows[] = {
      {"unknown kind code skipped",
       {element_row, {{COL_TYP, "X"}, {COL_OPIS, "Wykopy"}, {COL_ILOSC, "5"}}}, {}, ""},
      {"no kind skipped", {element_row, {{COL_OPIS, "Wykopy"}}}, {}, ""},
      {"no Typ column: nothing", {element_row, position_row({})}, {COL_TYP}, ""},
      {"chapter followed by a chapter",
       {{{COL_TYP, "R"}, {COL_OPIS, "A"}}, {{COL_TYP, "R"}, {COL_OPIS, "B"}}, element_row, position_row({})}, {},
       "R[E[P]]"},
      {"empty group inside a chapter stays",
       {{{COL_TYP, "R"}, {COL_OPIS, "A"}}, {{COL_TYP, "G"}, {COL_OPIS, "pusta"}}, {{COL_TYP, "R"}, {COL_OPIS, "B"}},
        element_row, position_row({})},
       {},
       "R[G]R[E[P]]"},
      {"empty element at the top goes", {element_row, {{COL_TYP, "E"}, {COL_OPIS, "pusty"}}}, {}, ""},
      {"no rows at all", {}, {}, ""},
      {"rows below a row are not visited", {element_row, position_row({})}, {}, "", {1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Step2_Table table(r.rows, r.nested);
    Built_Estimate e(table.rows(r.missing));
    // Held in a std::function because the lambda calls itself by name. The parent's own letter is
    // left out, so a root without children gives "".
    std::function<std::string(const Base_Node*)> shape = [&](const Base_Node* parent) {
      std::string s;
      for (const Base_Node* c = parent->first_child_node(); c; c = c->next_node()) {
        // Cost nodes under a position are left out, so a position prints as plain "P".
        if (c->typ == NT_NAKLAD) continue;
        // An unforeseen type prints "?", which makes the comparison fail instead of hiding the
        // node.
        s += c->typ == NT_ROZDZ ? "R" : c->typ == NT_GRUPA ? "G" : c->typ == NT_ELEMENT ? "E" : c->typ == NT_POZYCJA ? "P" : "?";
        const std::string inner = shape(c);
        if (!inner.empty()) s += "[" + inner + "]";
      }
      return s;
    };
    EXPECT_EQ(shape(e.root), r.expected);
    EXPECT_TRUE(e.root->is_modified()) << "marked modified, rows or not";
  }
}

TEST(Step3_Import, NrColumnSwitchesToManualNumbering) {
  struct Row {
    const char* name;
    bool with_nr;
    bool manual;
  };
  const Row rows[] = {{"with an Nr column", true, true}, {"without one", false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Made anew for each row; otherwise the manual flag set by the first row would still be on
    // when the second expects it off.
    Settings_Scope settings;
    Step2_Table table({element_row, position_row({{COL_NR, "3"}})});
    // The position carries Nr "3" in both rows, so the presence of the column decides the
    // numbering, not the cell's content.
    Built_Estimate e(table.rows(r.with_nr ? std::vector<int>{} : std::vector<int>{COL_NR}));
    EXPECT_EQ(settings.settings.renumber.manual, r.manual);
  }
}

// Uses default-made Step2_Rows with no table behind them, and no Settings_Scope; the root must
// still come out marked as modified.
TEST(Step3_Import, WithoutATableTheEstimateIsEmptyAndModified) {
  Mor_Tree8 tree;
  Koszt_Node* root = tree.add(std::make_unique<Koszt_Node>(&tree));
  build_step2_estimate(Step2_Rows{}, root, true);
  EXPECT_EQ(root->first_child(), nullptr);
  EXPECT_TRUE(root->is_modified());
}

TEST(Step3_Import, PolishLettersSurvive) {
  Settings_Scope settings;
  // Holds the nine Polish diacritic letters in both cases. The same converted string is the input
  // and the expected value, so a letter lost or changed on the way shows as a difference.
  const std::string name = "Ściany ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ"_cp;
  Step2_Table table({{{COL_TYP, "E"}, {COL_OPIS, name}}, position_row({{COL_OPIS, name}})});
  Built_Estimate e(table.rows());
  ASSERT_NE(e.position(), nullptr);
  EXPECT_EQ(std::string(e.position()->nazwa.c_str()), name);
  // The root's first child is the element, so the name is checked on both kinds of node.
  EXPECT_EQ(std::string(e.root->first_child_node()->nazwa.c_str()), name);
}
