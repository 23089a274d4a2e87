// The whole recognition pass: its edge cases on small tables, and printouts in the
// layouts of the built-in templates scored row by row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture_path.h"
#include "kv/kvtxlib/kv_ui.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize.h"
#include "recognition/recognize_tsv.h"
#include "recognition/row_type.h"
#include "recognition/step2_columns.h"
#include "recognition_builder.h"

using namespace recognition_test;

namespace {

Recognition_Context pass_context(Col_Roles& roles, std::initializer_list<Template_Option> on = {}) {
  Recognition_Context ctx = context_with(on);
  ctx.template_index = 19;
  roles = test_roles();
  ctx.role_table = &roles;
  return ctx;
}

int row_count(const View_Table& v) { return v.row_count(); }

void expect_sound_view(const View_Table& view, const Data_Table& source) {
  std::set<const Data_Row*> in_source, held;
  for (const Data_Row* d = source.first_row(); d; d = d->next_row()) in_source.insert(d);
  for (View_Row* r = view.first_root(); r; r = r->next_row()) {
    r->rebuild_texts();
    const int row = view.row_index(r);
    for (const Data_Row* d : r->rows) {
      EXPECT_TRUE(in_source.count(d)) << "row " << row << " holds a data row of no table";
      EXPECT_TRUE(held.insert(d).second) << "row " << row << " holds a data row another row holds";
    }
    const std::string kind = Role_Cells(*r, view).text(ROLE_TYP);
    EXPECT_TRUE(kind.empty() || row_type_index_of(kind) != ROW_NONE) << "row " << row << " kind '" << utf8(kind) << "'";
  }
}

}  // namespace

TEST(RecognizeRows, AnEmptyTableGivesAnEmptyView) {
  Data_Table source;
  source.set_col_count(20);
  View_Table view;
  Col_Roles roles;
  RecognizeRows(&view, &source, true, pass_context(roles));
  EXPECT_EQ(row_count(view), 0);
  EXPECT_FALSE(view.has_errors());
  for (int p = 0; p < 20; ++p) EXPECT_FALSE(view.column_visible(p)) << p;
}

TEST(RecognizeRows, LinesOfOneRuledRowFormOneRowUnlessEveryLineIsARow) {
  auto table = make_table({{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "12"}}}, {1000, {{18, "z odkładem"}}}, {2000, {{18, "x"}}}});
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, pass_context(roles));
  EXPECT_EQ(row_count(view), 2);
  EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), "Wykopy\xC2\xA0z odkładem");

  View_Table lines;
  RecognizeRows(&lines, table.get(), true, pass_context(roles, {OPT_NEW_LINE_NEW_ROW}));
  EXPECT_EQ(row_count(lines), 3);
}

TEST(RecognizeRows, ARowAfterAnOutsideRowStartsItsOwnRow) {
  auto table = make_table({{NO_ROW_KEY, {{18, "Strona 1"}}}, {NO_ROW_KEY, {{18, "Wykopy"}}}});
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, pass_context(roles));
  EXPECT_EQ(row_count(view), 2);
}

TEST(RecognizeRows, EmptyDescriptionsGoButInsertedRowsStay) {
  auto table = make_table({{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "12"}}}, {2000, {{19, "m3"}}}});
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, pass_context(roles, {OPT_DROP_EMPTY_DESCRIPTION}));
  EXPECT_EQ(row_count(view), 1);

  view.insert_row(nullptr);  // the user's row, empty
  RecognizeRows(&view, table.get(), true, pass_context(roles, {OPT_DROP_EMPTY_DESCRIPTION}));
  EXPECT_EQ(row_count(view), 2);
}

TEST(RecognizeRows, NumbersStartingWithDOrStarTakeNoFollowingRows) {
  auto table = make_table({{1000, {{16, "d.1"}, {18, "Wykopy"}, {19, "m3"}}},
                           {2000, {{18, "dalszy opis"}}},
                           {3000, {{16, "2"}, {18, "Zasypanie"}, {19, "m3"}}},
                           {4000, {{18, "dalszy opis"}}}});
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, pass_context(roles, {OPT_JOIN_TO_NUMBERED}));
  ASSERT_EQ(row_count(view), 3);
  EXPECT_EQ(role_text(*view.row_at(2), view, ROLE_OPIS), "Zasypanie\xC2\xA0" "dalszy opis");
}

TEST(RecognizeRows, AnUnknownPercentResourceRaisesTheErrorBanner) {
  auto table = make_table({{1000, {{16, "1"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}},
                           {2000, {{18, "Materiały pomocnicze"}, {19, "%"}, {21, "2"}}}});
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, pass_context(roles));
  EXPECT_EQ(kinds(view), (std::vector<std::string>{"P", "NMM"}));
  EXPECT_TRUE(view.row_at(1)->flags.niezidentyfikowany);
  EXPECT_TRUE(view.has_errors());
}

TEST(RecognizeRows, ASecondPassGivesTheSameKinds) {
  auto table = make_table({{1000, {{18, "Roboty ziemne"}}},
                           {2000, {{18, "KNR 2-01 0101-01 Wykopy"}, {19, "m3"}, {20, "12"}}},
                           {3000, {{18, "Robotnicy"}, {19, "r-g"}, {21, "2"}}}});
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, pass_context(roles, {OPT_EXTRACT_BASIS}));
  const std::vector<std::string> first = kinds(view);
  EXPECT_EQ(first, (std::vector<std::string>{"E", "P", "NR"}));
  EXPECT_EQ(role_text(*view.row_at(1), view, ROLE_PODSTAWA), "KNR 2-01 0101-01");
  RecognizeRows(&view, table.get(), false, pass_context(roles, {OPT_EXTRACT_BASIS}));
  EXPECT_EQ(kinds(view), first);
  EXPECT_EQ(role_text(*view.row_at(1), view, ROLE_PODSTAWA), "KNR 2-01 0101-01");
}

// A column the printout leaves empty and no pass writes has no cell, in the view or in
// the table, also after a second pass; a kind written and an edit land in the cells of
// the row's first data row.
TEST(RecognizeRows, AnEmptyColumnHasNoCellUntilWritten) {
  auto table = make_table({{1000, {{16, "1"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}}, {1000, {{18, "z odkładem"}}}});
  Col_Roles roles;
  View_Table view;
  for (bool reset : {true, false}) {
    RecognizeRows(&view, table.get(), reset, pass_context(roles));
    ASSERT_EQ(row_count(view), 1);
    View_Row& row = *view.first_root();
    EXPECT_EQ(kinds(view), (std::vector<std::string>{"P"}));
    for (int unused : {9, 23}) {
      EXPECT_EQ(row.cell(unused), nullptr) << unused;
      for (const Data_Row* d = table->first_row(); d; d = d->next_row()) EXPECT_EQ(d->cell(unused), nullptr) << unused;
    }
    const Data_Cell* typ = table->first_row()->cell(view.role(ROLE_TYP));
    ASSERT_NE(typ, nullptr);
    EXPECT_TRUE(typ->contains("P"));
    EXPECT_EQ(table->first_row()->next_row()->cell(view.role(ROLE_TYP)), nullptr);
  }
  View_Row& row = *view.first_root();
  row.set_cell_text(23, "uwaga"_cp);
  EXPECT_EQ(cell_text(row, 23), "uwaga");
  ASSERT_NE(table->first_row()->cell(23), nullptr);
  EXPECT_TRUE(table->first_row()->cell(23)->equals("uwaga"_cp));
}

TEST(RecognizeRows, ThePlainRouteGivesNoKinds) {
  auto table = make_table({{1000, {{16, "1"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}}});
  Col_Roles roles;
  Recognition_Context ctx = pass_context(roles);
  ctx.template_index = 20;
  View_Table view;
  RecognizeRows(&view, table.get(), true, ctx);
  EXPECT_EQ(kinds(view), (std::vector<std::string>{""}));
}

TEST(RecognizeRows, TheQuantityLayoutFoldsCalculationsIntoTheirItem) {
  // Header, an item, its calculation heading and lines, the result line with the unit.
  auto table = make_table({{1000, {{16, "Nr"}, {17, "Podst"}, {18, "Opis"}, {19, "Jm"}, {20, "Ilość"}}, true},
                           {2000, {{16, "1"}, {17, "KNR 2-01"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}},
                           {3000, {{17, "Wyliczenie ilości robót:", 2}}},
                           {4000, {{17, "2*6"}}},
                           {5000, {{17, "RAZEM:"}}}});
  Template_List list;
  make_builtin_templates(list);
  Col_Roles roles;
  Recognition_Context ctx = context_for_template(list, 4, roles);
  View_Table view;
  RecognizeRows(&view, table.get(), true, ctx);
  EXPECT_EQ(kinds(view), (std::vector<std::string>{"P"}));
  EXPECT_EQ(list.at(4)->column_map[COL_OPIS], 18);  // the header keyword set the template's role
  EXPECT_FALSE(view.has_errors());
}

// Option 16: the unit and quantity cells keep the last of their values.
TEST(RecognizeRows, OnlyTheLastValueOfUnitAndQuantityStays) {
  auto table = make_table({{1000, {{18, "Wykopy"}, {19, "m2\nm3"}, {20, "10\n12"}}}});
  struct Case {
    const char* name;
    bool option;
    const char* unit;
    const char* quantity;
  };
  const Case cases[] = {{"with the option", true, "m3", "12"}, {"without it", false, "m2\xC2\xA0m3", "10\xC2\xA0" "12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Col_Roles roles;
    View_Table view;
    RecognizeRows(&view, table.get(), true, c.option ? pass_context(roles, {OPT_LAST_VALUE_ONLY}) : pass_context(roles));
    ASSERT_EQ(row_count(view), 1);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_JM), c.unit);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_ILOSC), c.quantity);
  }
}

// Option 13: a fragment shows in the column its text stood in on the page, whatever
// ruled cell it was read into.
TEST(RecognizeRows, FragmentsGoToTheirOriginColumnWithOption13) {
  auto table = make_table({{1000, {{18, "Wykopy\nm3"}, {20, "12"}}}});
  table->first_row()->cell(18)->fragment(1)->origin_col = 19;  // "m3" stood in the unit column
  struct Case {
    const char* name;
    bool option;
    const char* opis;
    const char* unit;
  };
  const Case cases[] = {{"with the option", true, "Wykopy", "m3"}, {"without it", false, "Wykopy\xC2\xA0m3", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Col_Roles roles;
    View_Table view;
    RecognizeRows(&view, table.get(), true,
                  c.option ? pass_context(roles, {OPT_MORVENA_ORIGIN_COLUMNS}) : pass_context(roles));
    ASSERT_EQ(row_count(view), 1);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), c.opis);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_JM), c.unit);
    EXPECT_EQ(kinds(view), (std::vector<std::string>{c.option ? "P" : ""}));
  }
}

// A resource line that continues the description above always joins it: a price printed
// on it goes into the row above when that row has none; a value that meets a filled cell
// is a total printed on the line and goes with it. No such line stays a row of its own,
// or an overhead line would become a group or element over the positions after it.
TEST(RecognizeRows, AContinuationLineAlwaysJoinsTheRowAbove) {
  struct Case {
    const char* name;
    const char* price_above;  // Cena of the labour line
    std::vector<Cell_Spec> line;
    const char* opis;   // of the labour line
    const char* price;  // of the labour line
  };
  const Case cases[] = {
      {"price moves up", "", {{18, "kat. II"}, {22, "25,00"}}, "Robotnicy\xC2\xA0kat. II", "25,00"},
      {"a price above stays", "20,00", {{18, "kat. II"}, {22, "25,00"}}, "Robotnicy\xC2\xA0kat. II", "20,00"},
      // Overheads, profit and totals lines go whole: neither their words nor their values
      // are the resource's.
      {"overheads", "20,00", {{18, "Koszty pośrednie [Kp] 70% od (R+S)"}, {22, "364,97"}, {23, "1 854,52"}},
       "Robotnicy", "20,00"},
      {"profit under a resource without a price", "", {{18, "Zysk [Z] 12% od (R+S+Kp)"}, {22, "106,30"}},
       "Robotnicy", ""},
      {"the position's total", "", {{18, "Razem pozycja (z narzutami)"}, {22, "2 418,00"}}, "Robotnicy", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Cell_Spec> labour = {{18, "Robotnicy"}, {19, "r-g"}, {21, "2"}, {23, "40,00"}};
    if (*c.price_above) labour.push_back({22, c.price_above});
    // One printed row, one view row per line: the heading starts the resource list.
    auto table = make_table({{1000, {{16, "1"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}},
                             {1000, {{18, "Robocizna"}}},
                             {1000, labour},
                             {1000, c.line},
                             {2000, {{16, "2"}, {18, "Zasypanie"}, {19, "m3"}, {20, "4"}}}});
    Col_Roles roles;
    View_Table view;
    RecognizeRows(&view, table.get(), true, pass_context(roles, {OPT_NEW_LINE_NEW_ROW}));
    ASSERT_EQ(row_count(view), 3);
    EXPECT_EQ(kinds(view), (std::vector<std::string>{"P", "NR", "P"}));
    EXPECT_EQ(role_text(*view.row_at(1), view, ROLE_OPIS), c.opis);
    EXPECT_EQ(role_text(*view.row_at(1), view, ROLE_CENA), c.price);
    EXPECT_EQ(utf8(view.row_at(1)->get_text(23)), "40,00");
  }
}

// A quantity or unit shown twice (a calculation's result line joined to its position)
// is one value; differing values mark the row as an error instead of being guessed.
TEST(RecognizeRows, RepeatedQuantitiesAreOneValueAndDifferingOnesAnError) {
  struct Case {
    const char* name;
    const char* unit;
    const char* quantity;
    const char* shown_unit;
    const char* shown_quantity;
    bool error;
  };
  const Case cases[] = {
      {"one value", "m3", "14,688", "m3", "14,688", false},
      {"the same value twice", "m3\nm3", "14,688\n14,688", "m3", "14,688", false},
      {"the same value, blanks around", "m3\n m3 ", "14,688\n14,688 ", " m3", "14,688", false},
      {"differing quantities", "m3\nm3", "12\n14,688", "m3", "12\xC2\xA0" "14,688", true},
      {"differing units", "m3\nm2", "14,688\n14,688", "m3\xC2\xA0m2", "14,688", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = make_table({{1000, {{16, "1"}, {18, "Wykopy"}, {19, c.unit}, {20, c.quantity}}}});
    Col_Roles roles;
    View_Table view;
    RecognizeRows(&view, table.get(), true, pass_context(roles));
    ASSERT_EQ(row_count(view), 1);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_JM), c.shown_unit);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_ILOSC), c.shown_quantity);
    EXPECT_EQ(view.first_root()->flags.is_error(), c.error);
    EXPECT_EQ(view.has_errors(), c.error);
  }
}

// Option 18 on the rows of one printed row, one view row per line as the pass builds
// them with option 0.
TEST(JoinItemRows, LinesOfAPositionBecomeOneRow) {
  enum Kind { PLAIN, MORVENA, FI_FII, UPZP };
  struct Case {
    const char* name;
    Kind kind;
    std::vector<Row_Spec> rows;
    std::vector<std::string> opis;  // of the rows after joining
  };
  const Case cases[] = {
      {"a line without price joins the position",
       PLAIN,
       {{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "12"}, {22, "10,00"}}}, {1000, {{18, "z odkładem"}}}},
       {"Wykopy\xC2\xA0z odkładem"}},
      {"a line of another printed row stays",
       PLAIN,
       {{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "12"}, {22, "10,00"}}}, {2000, {{18, "z odkładem"}}}},
       {"Wykopy", "z odkładem"}},
      {"a priced line with a quantity stays",
       PLAIN,
       {{1000, {{18, "Wykopy"}}}, {1000, {{18, "Zasypanie"}, {20, "4"}, {22, "8,00"}}}},
       {"Wykopy", "Zasypanie"}},
      {"a line after a resource joins it",
       PLAIN,
       {{1000, {{0, "NR"}, {18, "Robotnicy"}, {19, "r-g"}}}, {1000, {{18, "kat. II"}, {20, "4"}, {22, "8,00"}}}},
       {"Robotnicy\xC2\xA0kat. II"}},
      {"two resources stay apart",
       PLAIN,
       {{1000, {{0, "NR"}, {18, "Robotnicy"}, {19, "r-g"}}}, {1000, {{0, "NR"}, {18, "kat. II"}}}},
       {"Robotnicy", "kat. II"}},
      {"Morvena: a position with unit and quantity takes no described line",
       MORVENA,
       {{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "12"}}}, {1000, {{18, "z odkładem"}}}},
       {"Wykopy", "z odkładem"}},
      {"Morvena fI/fII: a bare description takes the line below",
       FI_FII,
       {{1000, {{18, "Wykopy"}}}, {1000, {{19, "m3"}, {20, "12"}, {22, "10,00"}}}},
       {"Wykopy"}},
      {"Morvena UPZP: a bare description joins the resource above",
       UPZP,
       {{1000, {{0, "NR"}, {18, "Robotnicy"}, {19, "r-g"}}}, {1000, {{0, "NR"}, {18, "kat. II"}}}},
       {"Robotnicy\xC2\xA0kat. II"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = make_table(c.rows);
    View_Table view;
    fill_view(view, *table);
    Recognition_Context ctx = context_with({OPT_JOIN_ITEM_ROWS});
    ctx.sub.is_morvena_naklad = c.kind != PLAIN;
    ctx.sub.is_morvena_naklad_fI_fII = c.kind == FI_FII;
    ctx.sub.is_morvena_naklad_upzp = c.kind == UPZP;
    join_item_rows(view, ctx);
    std::vector<std::string> opis;
    for (View_Row* r = view.first_root(); r; r = r->next_row()) opis.push_back(role_text(*r, view, ROLE_OPIS));
    EXPECT_EQ(opis, c.opis);
  }
}

TEST(JoinItemRows, NothingWithoutTheOptionOrForInsertedRows) {
  auto table = make_table({{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "12"}, {22, "10,00"}}}, {1000, {{18, "z odkładem"}}}});
  {
    View_Table view;
    fill_view(view, *table);
    join_item_rows(view, context_with());
    EXPECT_EQ(row_count(view), 2);
  }
  View_Table view;
  fill_view(view, *table);
  view.row_at(1)->inserted = 1;
  join_item_rows(view, context_with({OPT_JOIN_ITEM_ROWS}));
  EXPECT_EQ(row_count(view), 2);
}

// --- printouts -------------------------------------------------------------------------------

namespace {

struct Expected {
  int template_index = -1;
  bool recognize_columns = false;  // "Rozpoznaj typ kolumny" is pressed after the first fill
  std::vector<std::string> kinds;
};

Expected read_kinds(const std::filesystem::path& path) {
  Expected e;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::istringstream head(line);
  std::string word;
  head >> word >> e.template_index;
  e.recognize_columns = head >> word && word == "recognize-columns";
  while (std::getline(in, line)) e.kinds.push_back(line == "-" ? "" : line);
  return e;
}

}  // namespace

// Every printout must come out with the kind it carries on every row.
TEST(RecognizePrintouts, EveryRowOfEveryLayoutGetsItsKind) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  const std::filesystem::path dir = test_support::source_dir() / "tests/recognition/fixtures/printouts";
  int layouts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".kinds") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++layouts;
    const Expected expected = read_kinds(entry.path());
    Pdf_Xml_Tree tree;
    ASSERT_TRUE(tree.load((dir / (name + ".xml")).string()).ok());
    Data_Table table;
    ASSERT_TRUE(table.build(tree).ok());
    Template_List list;
    make_builtin_templates(list);
    Col_Roles roles;
    const Recognition_Context ctx = context_for_template(list, expected.template_index, roles);
    View_Table view;
    Step2_Columns columns(roles);
    columns.fill(view, table, true, ctx);
    if (expected.recognize_columns) columns.recognize_columns(ctx);

    const std::vector<std::string> got = kinds(view);
    size_t right = 0;
    std::string confusion;
    for (size_t i = 0; i < std::max(got.size(), expected.kinds.size()); ++i) {
      const std::string want = i < expected.kinds.size() ? expected.kinds[i] : "(no row)";
      const std::string have = i < got.size() ? got[i] : "(no row)";
      if (want == have) {
        ++right;
        continue;
      }
      View_Row* r = view.row_at(static_cast<int>(i));
      confusion += "  row " + std::to_string(i) + ": expected '" + want + "', got '" + have + "'" +
                   (r ? " (" + role_text(*r, view, ROLE_OPIS) + ")" : std::string()) + "\n";
    }
    EXPECT_EQ(right, expected.kinds.size()) << name << ": " << right << " of " << expected.kinds.size()
                                            << " rows right\n" << confusion << utf8(view_table_tsv(view));
    if (name == "norma-estimate") {
      EXPECT_TRUE(view.has_errors());  // the "%" resource of no known kind
    }
    if (name == "standard") {
      EXPECT_FALSE(view.has_errors());
    }
  }
  EXPECT_GE(layouts, 4);
}

// Whatever a printout holds, no template may crash the pass, and a second pass over the
// table the first one changed must be as safe (the sanitizers watch both). After each
// pass every view row holds data rows of the source that no other view row holds (one
// held twice would be deleted twice), and every "Typ" cell a kind's code or nothing.
TEST(RecognizePrintouts, EveryTemplateLeavesASoundViewOfEveryPrintoutAndOddTexts) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  const std::filesystem::path dir = test_support::source_dir() / "tests/recognition/fixtures/printouts";
  std::vector<std::unique_ptr<Data_Table>> tables;
  std::vector<std::unique_ptr<Pdf_Xml_Tree>> trees;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".xml") continue;
    auto tree = std::make_unique<Pdf_Xml_Tree>();
    ASSERT_TRUE(tree->load(entry.path().string()).ok());
    tables.push_back(std::make_unique<Data_Table>());
    ASSERT_TRUE(tables.back()->build(*tree).ok());
    trees.push_back(std::move(tree));
  }
  // Texts that sit on the edges of the rules: keywords without values, lone operators,
  // units at the start, tags without ends, no-break spaces, digits only.
  const char* odd[] = {"obmiar =", "= 2*", "r-g", "%", "Kody CPV:", "CPV 1-", "R=", "krotność =", "<!--TAG",
                       "Wyliczenie ilości robót:", "RAZEM:", "Robocizna", "(Od M", "Nr ST:", "KNR ", "1.2.3 d",
                       "* 5", "m3/m3", "Razem pozycja (z narzutami)", "Koszty jednorazowe sprzętu", "", " ",
                       "12,5\xC2\xA0m2", "Montaż", "Pierwsze [km]", "Materiały pomocnicze", "-- R --", "1", "2", "3"};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  std::vector<Row_Spec> rows;
  for (int i = 0; i < 120; ++i) {
    Row_Spec r{static_cast<Row_Key>(1000 * (i / 3 + 1)), {}, i % 17 == 0};
    for (int c = 16; c < TEST_COLUMNS; ++c)
      if (next() % 3 == 0) r.cells.push_back({c, std::string(odd[next() % std::size(odd)]) + (next() % 4 ? "" : "\n7"),
                                              static_cast<int>(next() % 4)});
    rows.push_back(std::move(r));
  }
  tables.push_back(make_table(rows));

  for (auto& table : tables) {
    for (int t = 0; t < BUILTIN_TEMPLATE_COUNT; ++t) {
      SCOPED_TRACE(t);
      Template_List list;
      make_builtin_templates(list);
      Col_Roles roles;
      const Recognition_Context ctx = context_for_template(list, t, roles);
      View_Table view;
      for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        RecognizeRows(&view, table.get(), pass == 0, ctx);
        expect_sound_view(view, *table);
      }
    }
  }
}

// A pass under another template marks resource lists on the data rows; the tagged route
// that follows must not take them over: the lines of one printed row still form one row.
TEST(RecognizeRows, TheTagRouteIgnoresResourceMarksOfAnEarlierPass) {
  auto table = make_table({{1000, {{16, "Nr <!--TAG:X--!>"}, {18, "Opis"}}, true},
                           {2000, {{16, "1"}, {17, "Wykopy"}, {20, "m3"}, {21, "1"}}},
                           {3000, {{17, "Robocizna"}}},
                           {3000, {{17, "Robotnicy"}, {20, "r-g"}, {21, "2"}}},
                           {3000, {{17, "Cement"}}},
                           {4000, {{16, "2"}, {17, "Zasypanie"}, {20, "m3"}, {21, "1"}}}});
  Template_List list;
  make_builtin_templates(list);
  Col_Roles roles;
  View_Table view;
  RecognizeRows(&view, table.get(), true, context_for_template(list, 13, roles));
  const Recognition_Context tagged = context_for_template(list, 1, roles);
  RecognizeRows(&view, table.get(), true, tagged);
  EXPECT_EQ(view.tag, "X");
  EXPECT_EQ(row_count(view), 3);
  EXPECT_EQ(kinds(view).front(), "P");
  RecognizeRows(&view, table.get(), true, tagged);  // the tag stays with the view
  EXPECT_EQ(row_count(view), 3);
  EXPECT_EQ(kinds(view).front(), "P");
}
