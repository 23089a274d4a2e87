// The conversion of a recognised table into an estimate: cells into NodeData by the
// chosen columns, rows in table order, the clean-up at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "estimate/estimate_nodes.h"
#include "estimate/estimate_settings.h"
#include "estimate/import_table.h"
#include "estimate/position_nodes.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_table.h"
#include "recognition/view_table.h"

namespace {

// Columns of the little tables here, by position.
enum { C_TYP, C_NR, C_PODSTAWA, C_OPIS, C_JM, C_ILOSC, C_NORMA, C_CENA, C_WSK_R, C_NOTATKA, C_COUNT };

struct Table {
  explicit Table(const std::vector<std::vector<std::string>>& printout_rows) {
    data.set_col_count(C_COUNT);
    for (const auto& cells : printout_rows) {
      auto d = std::make_unique<Data_Row>(C_COUNT);
      for (int c = 0; c < static_cast<int>(cells.size()); ++c)
        if (!cells[c].empty()) d->cell_create(c)->add_lines(cells[c].c_str(), c, 0);
      data.append_row(std::move(d));
    }
    view.source = &data;
    view.set_col_count(C_COUNT);
    for (Data_Row* d = data.first_row(); d; d = d->next_row()) {
      View_Row* r = view.add_row();
      r->add_data_row(d);
      r->rebuild_texts();
    }
  }
  Import_Choices choices(bool with_typ = true, bool with_nr = false) const {
    Import_Choices c;
    c.columns.fill(-1);
    if (with_typ) c.columns[COL_TYP] = C_TYP;
    if (with_nr) c.columns[COL_NR] = C_NR;
    c.columns[COL_PODSTAWA] = C_PODSTAWA;
    c.columns[COL_OPIS] = C_OPIS;
    c.columns[COL_JM] = C_JM;
    c.columns[COL_ILOSC] = C_ILOSC;
    c.columns[COL_NORMA] = C_NORMA;
    c.columns[COL_CENA] = C_CENA;
    c.columns[COL_WSK_R] = C_WSK_R;
    c.columns[COL_NOTATKA] = C_NOTATKA;
    return c;
  }
  Data_Table data;
  View_Table view;
};

struct Imported_Estimate {
  Imported_Estimate() { root = tree.add(std::make_unique<Koszt_Node>(&tree)); }
  Mor_Tree8 tree;
  Koszt_Node* root = nullptr;
};

const std::vector<std::vector<std::string>> printout_rows = {
    {"E", "", "", "Roboty ziemne"},
    {"P", "1", "KNR\u00A02-01 0101-01 "_cp, "Wykopy", "m3-bardzo-długa-jednostka"_cp, "1.234,5"},
    {"NM", "", "", "Piasek", "t", "", "0,5", "40,00", " "},
    {"XX", "", "", "nieznany kod"},
    {"E", "", "", "pusty element"},
};

TEST(Rows_To_Estimate, CellsBecomeNodesInTableOrder) {
  Table t(printout_rows);
  Imported_Estimate e;
  rows_to_estimate(t.view, e.root, t.choices());
  Base_Node* element = e.root->first_child_node();
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->nazwa.c_str(), "Roboty ziemne");
  EXPECT_EQ(element->next_node(), nullptr);  // the unknown code was skipped, the empty element went
  auto* pos = static_cast<Elpz_Node*>(element->first_child_node());
  ASSERT_NE(pos, nullptr);
  EXPECT_DOUBLE_EQ(pos->ilosc, 1234.5);
  EXPECT_STREQ(pos->katalog.podstawa_txt, "KNR 2-01 0101-01");
  EXPECT_EQ(pos->katalog.nr, 201);
  EXPECT_STREQ(pos->unit(), "m3-bardzo-długa"_cp);  // at most 15 characters
  EXPECT_STREQ(pos->nr.c_str(), "");                // no "Nr" column chosen
  auto* sand = static_cast<Naklad_Node*>(pos->group_of_kind(NK_MATERIAL)->first_child());
  ASSERT_NE(sand, nullptr);
  EXPECT_DOUBLE_EQ(sand->norma, 0.5);
  EXPECT_DOUBLE_EQ(sand->ilosc, 617.25);
  ASSERT_NE(sand->zest, nullptr);
  EXPECT_DOUBLE_EQ(sand->zest->ceny.cena, 40.0);
  EXPECT_DOUBLE_EQ(sand->wsp_rms, 1.0);  // a blank indicator cell counts as 1
  EXPECT_TRUE(e.root->is_modified());
}

TEST(Rows_To_Estimate, NumberColumnKeepsThePrintedNumbers) {
  Cfg_Ogolne settings;
  Cfg_Ogolne* saved = cfg_ogolne;
  cfg_ogolne = &settings;
  Table t(printout_rows);
  Imported_Estimate e;
  rows_to_estimate(t.view, e.root, t.choices(true, false));
  EXPECT_FALSE(settings.renumber.manual);
  Imported_Estimate e2;
  rows_to_estimate(t.view, e2.root, t.choices(true, true));
  EXPECT_TRUE(settings.renumber.manual);
  EXPECT_STREQ(e2.root->first_child_node()->first_child_node()->nr.c_str(), "1");
  cfg_ogolne = saved;
}

TEST(Rows_To_Estimate, WithoutTypColumnNothingIsImported) {
  Table t(printout_rows);
  Imported_Estimate e;
  rows_to_estimate(t.view, e.root, t.choices(false));
  EXPECT_EQ(e.root->first_child(), nullptr);
}

// The rule both roads keep: an estimate left without nodes is not saved, and the
// message says whether the template typed no printout column at all.
TEST(Rows_To_Estimate, AnEmptyEstimateIsRefusedWithItsReason) {
  Table t(printout_rows);
  struct Row {
    const char* name;
    Import_Choices choices;
    bool empty;
    const char* says;
  };
  Import_Choices untyped;
  untyped.columns.fill(-1);
  const Row cases[] = {
      {"typed columns", t.choices(), false, ""},
      {"no row-kind column", t.choices(false), true, "Nie rozpoznano żadnej pozycji kosztorysu: nie ma czego zapisać."},
      {"a template that types nothing", untyped, true,
       "Nie rozpoznano żadnej pozycji kosztorysu: szablon nie nadał typu żadnej kolumnie wydruku. Wskaż typy kolumn "
       "albo wybierz inny szablon."},
  };
  for (const Row& r : cases) {
    SCOPED_TRACE(r.name);
    Imported_Estimate e;
    rows_to_estimate(t.view, e.root, r.choices);
    EXPECT_EQ(estimate_is_empty(e.root), r.empty);
    if (r.empty) {
      EXPECT_EQ(empty_estimate_message(r.choices), win::utf8_to_cp1250(r.says));
    }
  }
}

// What the quantity extraction leaves behind reaches no estimate: the blank before the
// unit, and a note that holds only the keyword whose number moved out.
TEST(Rows_To_Estimate, UnitsAreTrimmedAndBareQuantityKeywordsDropped) {
  struct Case {
    const char* name;
    const char* unit;
    const char* note;
    const char* want_unit;
    const char* want_note;
  };
  const Case cases[] = {
      {"blank before the unit", " m3", "obmiar =", "m3", ""},
      {"blanks around, no-break space", "\u00A0m2 "_cp, "Obmiar  = ", "m2", ""},
      {"keyword before a total", "szt", "przedmiar = RAZEM", "szt", ""},
      {"a note with more than the keyword", "m3", "obmiar = 2*6", "m3", "obmiar = 2*6"},
      {"a note of its own", "m3", "wg rysunku", "m3", "wg rysunku"},
      {"a long unit cut after trimming", "   jednostka-dluga-bardzo", "", "jednostka-dluga", ""},
      {"a cut that ends in a blank", "jednostka-dlug  a", "", "jednostka-dlug", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> position = {"P", "1", "", "Wykopy", c.unit, "2", "", "", "", c.note};
    Table t({{"E", "", "", "Roboty"}, position});
    Imported_Estimate e;
    rows_to_estimate(t.view, e.root, t.choices());
    auto* pos = static_cast<Elpz_Node*>(e.root->first_child_node()->first_child_node());
    ASSERT_NE(pos, nullptr);
    EXPECT_STREQ(pos->unit(), c.want_unit);
    EXPECT_STREQ(pos->notatka.c_str(), c.want_note);
  }
}

// The node kinds, texts and numbers of the tree in pre-order, one line a node.
std::string tree_text(const Koszt_Node* root) {
  std::string out;
  for (const Smp_Node* n = root; n; n = n->next_in_tree()) {
    const auto* b = static_cast<const Base_Node*>(n);
    out += std::to_string(n->depth()) + " " + std::to_string(b->typ) + "/" + std::to_string(b->podtyp) + " " +
           b->nr.c_str() + "|" + b->nazwa.c_str() + "|" + b->unit() + "|";
    if (b->typ == NT_POZYCJA) out += std::to_string(static_cast<const Elpz_Node*>(b)->ilosc);
    if (b->typ == NT_NAKLAD) out += std::to_string(static_cast<const Naklad_Node*>(b)->norma);
    out += "\n";
  }
  return out;
}

// The road that keeps no table lets each view row go, with its data rows, as it is
// imported: the estimate is the one the kept table gives, the view is left empty and the
// table keeps only the rows no view row showed.
TEST(Rows_To_Estimate, ReleasingTheRowsGivesTheSameEstimate) {
  auto make = [](Table& t) {
    // A row the view does not show, and a continuation line merged into the position.
    t.data.append_row(std::make_unique<Data_Row>(C_COUNT));
    auto line = std::make_unique<Data_Row>(C_COUNT);
    line->cell_create(C_OPIS)->add_lines("w gruncie kat. III", C_OPIS, 0);
    View_Row* position = t.view.first_root()->next_row();
    position->add_data_row(static_cast<Data_Row*>(t.data.append_row(std::move(line))));
    position->rebuild_texts();
  };
  Table kept(printout_rows);
  make(kept);
  Table released(printout_rows);
  make(released);
  Imported_Estimate a;
  rows_to_estimate(kept.view, a.root, kept.choices(true, true));
  Imported_Estimate b;
  rows_to_estimate_releasing(released.view, b.root, released.choices(true, true));
  EXPECT_NE(tree_text(a.root).find("Wykopy"), std::string::npos);
  EXPECT_EQ(tree_text(b.root), tree_text(a.root));
  EXPECT_EQ(kept.view.row_count(), 5);
  EXPECT_EQ(released.view.first_root(), nullptr);
  ASSERT_EQ(released.data.row_count(), 1);
  EXPECT_EQ(released.data.first_row()->cell_count(), C_COUNT);
  EXPECT_EQ(released.data.last_appended(), released.data.first_row());
}

}  // namespace
