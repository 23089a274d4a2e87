// The row-kind rules, each on the smallest table that shows it.
#include <gtest/gtest.h>

#include "recognition/extract.h"
#include "recognition/layout_routes.h"
#include "recognition/recognize.h"
#include "recognition/row_rules.h"
#include "recognition_builder.h"

using namespace recognition_test;

namespace {

// The view is filled in the constructor body, when both members already exist, and it is declared
// after the table, so it is destroyed first. A case that needs other column roles passes them
// here, because fill_view reads them before a rule runs.
struct Rows {
  explicit Rows(const std::vector<Row_Spec>& specs, Col_Roles roles = test_roles()) : table(make_table(specs)) {
    fill_view(view, *table, roles);
  }
  // The pointer is dereferenced unchecked, so i must be an existing row. It counts view rows as
  // they are now: a rule that joins two lines shifts the index of the rows below.
  View_Row& at(int i) { return *view.row_at(i); }
  std::string text(int i, Role_Index r) { return role_text(at(i), view, r); }

  std::unique_ptr<Data_Table> table;
  View_Table view;
};

}  // namespace

// The cases take away one of the three cells at a time: without the unit (column 19) or the
// quantity (column 20) the rule returns false and leaves the kind empty. A kind already in column
// 0 is not replaced: "NR" stays "NR", although the call still returns true.
TEST(ClassifyItem, APositionHasDescriptionUnitAndQuantity) {
  struct Row {
    const char* name;
    std::vector<Cell_Spec> cells;
    bool typed;
    const char* kind;
  };
  const Row rows[] = {
      {"position", {{18, "Wykopy"}, {19, "m3"}, {20, "12,5"}}, true, "P"},
      {"no quantity", {{18, "Wykopy"}, {19, "m3"}}, false, ""},
      {"no unit", {{18, "Wykopy"}, {20, "12,5"}}, false, ""},
      {"kind kept", {{0, "NR"}, {18, "Wykopy"}, {19, "m3"}, {20, "12,5"}}, true, "NR"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new table for each case, since classify_item writes the kind into the row it reads.
    Rows t({{1000, r.cells}});
    EXPECT_EQ(classify_item(t.at(0), t.view, Recognition_Context()), r.typed);
    EXPECT_EQ(t.text(0, ROLE_TYP), r.kind);
  }
}

TEST(ClassifyItem, WinbudBasisLosesTheMaterialNote) {
  // The basis is one cell of three lines. Under the Winbud flag only the first, "KNR 2-01", is
  // left, and the row is still typed as an item.
  Rows t({{1000, {{17, "KNR 2-01\nwg nakładów\nrzeczowych"}, {18, "Wykopy"}, {19, "m3"}, {20, "1"}}}});
  Recognition_Context ctx;
  ctx.sub.is_winbud_pmiar_1 = true;
  EXPECT_TRUE(classify_item(t.at(0), t.view, ctx));
  EXPECT_EQ(t.text(0, ROLE_PODSTAWA), "KNR 2-01");
}

// Three untyped lines above a position: the nearest is its element, the two above it
// groups (a chapter comes only from a group right below it).
TEST(ClassifyStructure, HeadingsAbovePositionsBecomeElementsAndGroups) {
  Rows t({{1000, {{18, "Roboty budowlane"}}},
          {2000, {{18, "Roboty ziemne"}}},
          {3000, {{18, "Wykopy ręczne"}}},
          {4000, {{0, "P"}, {18, "Wykopy"}, {19, "m3"}, {20, "1"}}}});
  // The position has its kind in column 0 from the start, so the calls, which run from the top
  // down, can find it below the headings before they reach it.
  for (int i = 0; i < 4; ++i) classify_structure(t.at(i), t.view, Recognition_Context(), false);
  EXPECT_EQ(kinds(t.view), (std::vector<std::string>{"G", "G", "E", "P"}));
}

TEST(ClassifyStructure, ExactHeadingWordsWinOverAnEarlierKind) {
  // The first two rows come in as "P", and the heading word replaces that kind. "Rozdział" counts
  // even with a line break and a number after it; "Komentarz" is found in the basis column, not in
  // the description.
  Rows t({{1000, {{0, "P"}, {18, "Rozdział\nI"}}}, {2000, {{0, "P"}, {18, "Grupa"}}}, {3000, {{17, "Komentarz"}, {18, "x"}}}});
  for (int i = 0; i < 3; ++i) classify_structure(t.at(i), t.view, Recognition_Context(), false);
  EXPECT_EQ(kinds(t.view), (std::vector<std::string>{"R", "G", "K"}));
}

// The unit decides first: "r-g" gives NR, "m-g" gives NS and another unit such as "kg" gives NM. A
// percent says nothing about the kind, so the word in brackets does: "(Robocizna)" gives NMR and
// "(od M)" gives NMM.
TEST(ClassifyResource, TypesResourcesByUnit) {
  struct Row {
    const char* name;
    // More than one row, because the bracket that names a percent's kind may stand on the line
    // below, as "(od M)" does.
    std::vector<Row_Spec> rows;
    const char* kind;
    // Expected in flags.niezidentyfikowany: a percent with no bracket still gets NMM, but the row
    // is marked as not identified.
    bool error;
    bool listed = false;  // in a resource list already: a row without a norm is typed too
    bool fixed = false;   // the quantity is the resource's own
  };
  // The unit must match as a whole: "r-g\nh" is not "r-g", so that row falls to NM. In the last
  // case the norm cell holds the word "Ilość" instead of a number, which sets stala_ilosc even for
  // a percent; a percent with an empty norm cell does not set it.
  const Row rows[] = {
      {"labour", {{1000, {{18, "Robotnicy"}, {19, "r-g"}, {21, "2,5"}}}}, "NR", false},
      {"equipment", {{1000, {{18, "Koparka"}, {19, "m-g"}, {21, "0,5"}}}}, "NS", false},
      {"materials", {{1000, {{18, "Cement"}, {19, "kg"}, {21, "12"}}}}, "NM", false},
      {"percent names its kind", {{1000, {{18, "Materiały inne (Robocizna)"}, {19, "%"}, {21, "3"}}}}, "NMR", false},
      {"percent named on the next line",
       {{1000, {{18, "Materiały pomocnicze"}, {19, "%"}, {21, "3"}}}, {2000, {{18, "(od M)"}}}}, "NMM", false},
      {"percent of no known kind is marked", {{1000, {{18, "Materiały pomocnicze"}, {19, "%"}, {21, "3"}}}}, "NMM",
       true},
      {"a unit of two lines names no labour", {{1000, {{18, "Robotnicy"}, {19, "r-g\nh"}, {21, "2,5"}}}}, "NM", false},
      {"without a norm the quantity is its own", {{1000, {{18, "Cement"}, {19, "kg"}}}}, "NM", false, true, true},
      {"a percent without a norm is no quantity", {{1000, {{18, "Materiały inne (Robocizna)"}, {19, "%"}}}}, "NMR",
       false, true, false},
      {"the norm word makes any unit's quantity its own",
       {{1000, {{18, "Materiały inne (Robocizna)"}, {19, "%"}, {21, "Ilość"}}}}, "NMR", false, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rows t(r.rows);
    // Set before the call because the rule reads it: "Cement" in kg without a norm is typed NM
    // only when the row is already marked as a resource.
    t.at(0).resource = r.listed;
    classify_resource(t.at(0), t.view, Recognition_Context());
    EXPECT_EQ(t.text(0, ROLE_TYP), r.kind);
    EXPECT_EQ(t.at(0).flags.niezidentyfikowany != 0, r.error);
    EXPECT_EQ(t.at(0).flags.stala_ilosc != 0, r.fixed);
    // Typing a row also marks it as a resource, whether or not it was listed before, and puts a
    // single blank, not an empty text, in its number cell.
    EXPECT_EQ(t.at(0).resource, 1);
    EXPECT_EQ(t.text(0, ROLE_NR), " ");
  }
}

TEST(ClassifyResource, LabourWithoutDescriptionIsNamed) {
  // With no description cell at all the unit "r-g" still gives the kind, and the rule fills in the
  // description itself.
  Rows t({{1000, {{19, "r-g"}, {21, "2,5"}}}});
  classify_resource(t.at(0), t.view, Recognition_Context());
  EXPECT_EQ(t.text(0, ROLE_OPIS), "Robocizna razem");
  EXPECT_EQ(t.text(0, ROLE_TYP), "NR");
}

TEST(ClassifyResource, TotalWithOverheadsMakesTheItemSimplified) {
  // Only the second row is passed to the rule. It types itself NRN and reaches up to the untyped
  // item above, which becomes U.
  Rows t({{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "1"}}}, {2000, {{18, "Razem pozycja (z narzutami)"}}}});
  classify_resource(t.at(1), t.view, Recognition_Context());
  EXPECT_EQ(kinds(t.view), (std::vector<std::string>{"U", "NRN"}));
}

// After a detailed position's resources the total prices no position: the resource above
// it stays a resource, however it was typed (its resource flag, or only its kind as a
// resource heading gives it), by either rule that reads the total.
TEST(ClassifyResource, TotalWithOverheadsAfterResourcesLeavesTheResource) {
  struct Row {
    const char* name;
    bool flagged;
    // Which of the two rules reads the total: classify_resource_heading when true,
    // classify_resource when false. Both must leave the row above alone.
    bool heading_rule;
  };
  const Row rows[] = {
      {"flagged resource, resource rule", true, false},
      {"typed resource, resource rule", false, false},
      {"flagged resource, heading rule", true, true},
      {"typed resource, heading rule", false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rows t({{1000, {{0, "P"}, {18, "Wykopy"}, {19, "m3"}, {20, "1"}}},
            {2000, {{0, "NM"}, {18, "Woda"}, {19, "m3"}, {21, "0,012"}, {22, "8,50"}}},
            {3000, {{18, "Razem pozycja (z narzutami)"}, {22, "1 212,40"}}}});
    // When the flag is 0, only the "NM" in column 0 tells that the row above is a resource. A rule
    // that looked at the flag alone would take "Woda", which has a description and a unit, for the
    // item to be simplified.
    t.at(1).resource = r.flagged ? 1 : 0;
    if (r.heading_rule) classify_resource_heading(t.at(2), t.view, Recognition_Context());
    else classify_resource(t.at(2), t.view, Recognition_Context());
    EXPECT_EQ(kinds(t.view), (std::vector<std::string>{"P", "NM", "NRN"}));
  }
}

TEST(ClassifyResource, ARowWithoutNormOutsideTheResourceListStaysUntyped) {
  // These cells are typed NM in the table of TypesResourcesByUnit, where the row is marked as a
  // resource first. Here the mark is missing, so neither the kind nor the mark is set.
  Rows t({{1000, {{18, "Cement"}, {19, "kg"}}}});
  classify_resource(t.at(0), t.view, Recognition_Context());
  EXPECT_EQ(t.text(0, ROLE_TYP), "");
  EXPECT_EQ(t.at(0).resource, 0);
}

TEST(ClassifyResource, ErrorMarkRaisesTheViewsErrors) {
  Rows t({{1000, {{18, "Materiały pomocnicze"}, {19, "%"}, {21, "3"}}}});
  // A percent with no bracketed kind, so the rule marks this row; mark_errors then carries the
  // row's mark over to the view.
  classify_resource(t.at(0), t.view, Recognition_Context());
  t.view.mark_errors();
  EXPECT_TRUE(t.view.has_errors());
}

TEST(DeriveNorms, DividesTotalsByTheItemQuantity) {
  Col_Roles roles = test_roles();
  // The calculation is written out in the note column, so its role must point at a real column
  // before the view is filled.
  roles[COL_NOTATKA] = 23;
  Rows t({{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "4"}}}, {2000, {{18, "Robotnicy"}, {19, "r-g"}, {21, "10"}}}}, roles);
  // derive_norms is called for the whole view; this mark makes the second row a resource of the
  // item above it, whose quantity is the divisor.
  t.at(1).resource = 1;
  Recognition_Context ctx;
  ctx.sub.is_norma_naklad_bez_wylicz = true;
  derive_norms(t.view, ctx);
  // The norm cell holds the total for the whole item: 10 / 4 = 2.5. The result is written with
  // four decimals and a point, although the printout uses commas.
  EXPECT_EQ(t.text(1, ROLE_NORMA), "2.5000");
  EXPECT_EQ(t.text(1, ROLE_NOTATKA), "norma=10.0000 / 4.0000 = 2.5000");
}

TEST(DeriveNorms, LeavesResourcesOfAZeroQuantityAlone) {
  // A quantity of 0 cannot divide. The norm keeps its text "10" and is not even rewritten as
  // "10.0000".
  Rows t({{1000, {{18, "Wykopy"}, {19, "m3"}, {20, "0"}}}, {2000, {{18, "Robotnicy"}, {19, "r-g"}, {21, "10"}}}});
  t.at(1).resource = 1;
  Recognition_Context ctx;
  ctx.sub.is_norma_naklad_bez_wylicz = true;
  derive_norms(t.view, ctx);
  EXPECT_EQ(t.text(1, ROLE_NORMA), "10");
}

// The norm and the price are read as printed, thousands groups included, as the measured
// quantity is ("obmiar = 1 250,50 m2").
TEST(ParseNormCalculation, SplitsNormUnitAndPrice) {
  // The unit with a slash after it splits the text: the number before it is the norm, the number
  // after "*" the price. In "2*1,5=3,00 r-g/m3 * 25,00" the norm is the result after "=", 3, and
  // the whole calculation leaves the description. In "3 9500" the blank ends the number, since
  // four digits follow it, and the price is 3.
  struct Row {
    const char* name;
    const char* kind;
    const char* opis;
    const char* unit;
    double norm;
    double price;
    const char* rest;
  };
  // Without an "=" the blank before the calculation stays with the description.
  const Row rows[] = {
      {"calculation, norm and price", "NR", "Robotnicy 2*1,5=3,00 r-g/m3 * 25,00", "r-g", 3, 25, "Robotnicy"},
      {"price with a thousands blank", "NM", "Cement 0,350 t/m3 * 3 950,00", "t", 0.35, 3950, "Cement "},
      {"price with a no-break space", "NM", "Cement 0,350 t/m3 * 3\u00A0950,00", "t", 0.35, 3950, "Cement "},
      {"price with a narrow no-break space", "NM", "Cement 0,350 t/m3 * 3\u202F950,00", "t", 0.35, 3950,
       "Cement "},
      {"millions", "NS", "Dźwig 0,010 m-g/m3 * 1 234 567,89", "m-g", 0.01, 1234567.89, "Dźwig "},
      {"norm with a thousands blank", "NM", "Stal 1 020,000 kg/t * 4,50", "kg", 1020, 4.5, "Stal "},
      {"a group of four is no thousands group", "NM", "Cement 0,350 t/m3 * 3 9500", "t", 0.35, 3, "Cement "},
  };
  Recognition_Context ctx = context_with({OPT_NEW_LINE_NEW_ROW});
  ctx.sub.is_norma_naklad = ctx.sub.is_norma_naklad_wylicz = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Rows t({{1000, {{0, r.kind}, {18, r.opis}, {19, r.unit}}}});
    parse_norm_calculation(t.at(0), t.view, ctx);
    // Compared as numbers, so "0,350" and "0,35" both pass; FindsEachFormOfTheUnit checks the
    // cells' exact text.
    EXPECT_DOUBLE_EQ(parse_number(cp(t.text(0, ROLE_NORMA)), -1), r.norm);
    EXPECT_DOUBLE_EQ(parse_number(cp(t.text(0, ROLE_CENA)), -1), r.price);
    EXPECT_EQ(t.text(0, ROLE_OPIS), r.rest);
    // A norm per unit was found, so the quantity still depends on the item and is not fixed.
    EXPECT_EQ(t.at(0).flags.stala_ilosc, 0);
  }
}

TEST(ParseNormCalculation, AUnitAtTheVeryStartReadsNothingBeforeIt) {
  // Both descriptions begin with the unit, one followed by a slash and one by a bracket, so there
  // is no number to take before it. The search must stop at the start of the text, and the
  // description stays whole, "* 10" included.
  Rows t({{1000, {{0, "NM"}, {18, "m3/m3 * 10"}, {19, "m3"}}}, {2000, {{0, "NM"}, {18, "kg] x"}, {19, "kg"}}}});
  Recognition_Context ctx = context_with({OPT_NEW_LINE_NEW_ROW});
  ctx.sub.is_norma_naklad = ctx.sub.is_norma_naklad_wylicz = true;
  parse_norm_calculation(t.at(0), t.view, ctx);
  parse_norm_calculation(t.at(1), t.view, ctx);
  EXPECT_EQ(t.text(0, ROLE_OPIS), "m3/m3 * 10");
  EXPECT_EQ(t.text(1, ROLE_OPIS), "kg] x");
}

TEST(SkipSummaryRow, LeavesOutSummariesOnlyWithTheOption) {
  auto table = make_table({{1000, {{18, "Razem pozycja"}}}, {2000, {{18, "Wykopy"}}}});
  View_Table view;
  fill_view(view, *table);
  Recognition_Context ctx;
  ctx.sub.is_norma_naklad = true;
  Data_Row* d = table->first_row();
  EXPECT_FALSE(skip_summary_row(view, ctx, d));
  // Row and context stay the same between the two calls, so the option alone turns the answer from
  // false to true.
  ctx.options[OPT_DROP_SUMMARIES] = 1;
  EXPECT_TRUE(skip_summary_row(view, ctx, d));
  // With the option on, an ordinary row is still kept.
  d = d->next_row();
  EXPECT_FALSE(skip_summary_row(view, ctx, d));
}

TEST(SkipSummaryRow, ASummaryTakesItsFollowingLinesWithIt) {
  auto table = make_table({{1000, {{18, "Podsumowanie elementu", 2}}},
                           {1000, {{18, "Robocizna 100,00", 2}}},
                           {2000, {{18, "Wykopy"}}}});
  View_Table view;
  fill_view(view, *table);
  Recognition_Context ctx = context_with({OPT_DROP_SUMMARIES});
  ctx.sub.is_morvena_naklad_fI_fII = true;
  Data_Row* d = table->first_row();
  // The row pointer is passed by reference and moves. Both lines of printed row 1000 are left out,
  // and d stops on the second, the last one dropped, so stepping on with next_row() reaches
  // "Wykopy".
  EXPECT_TRUE(skip_summary_row(view, ctx, d));
  EXPECT_EQ(d, table->first_row()->next_row());
}

// A value line of a Morvena estimate is left out only while its unit is missing; a
// unit column the layout lacks is a missing unit, not a row with text in it.
TEST(SkipSummaryRow, AValueLineNeedsAnEmptyOrMissingUnit) {
  // Text and unit must both agree: "Razem:" with "m3" in the unit column is kept, and so is
  // "Wykopy" without a unit column.
  struct Row {
    const char* name;
    std::vector<Cell_Spec> cells;
    int unit_column;  // the Jm role; -1 none
    bool skipped;
  };
  const Row rows[] = {
      {"unit empty", {{18, "Razem:"}, {22, "120,00"}}, 19, true},
      {"unit filled", {{18, "Razem:"}, {19, "m3"}}, 19, false},
      {"no unit column", {{18, "Razem:"}, {22, "120,00"}}, -1, true},
      {"no unit column, another text", {{18, "Wykopy"}}, -1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto table = make_table({{1000, r.cells}});
    Col_Roles roles = test_roles();
    roles[COL_JM] = r.unit_column;
    View_Table view;
    fill_view(view, *table, roles);
    if (r.unit_column < 0) view.roles[ROLE_JM] = -1;  // the reserved default would stand in
    Recognition_Context ctx = context_with({OPT_DROP_SUMMARIES});
    ctx.sub.is_morvena_naklad_fI_fII = true;
    Data_Row* d = table->first_row();
    EXPECT_EQ(skip_summary_row(view, ctx, d), r.skipped);
  }
}

TEST(WinbudDataRow, LeavesOutNumberingLinesAndMovesTheMeasuredQuantity) {
  // In the two quantity cases the text after "Obmiar =" goes to column 20 with its leading blank,
  // and the description keeps what stood above it, or nothing.
  struct Row {
    const char* name;
    std::vector<Cell_Spec> cells;
    int nr_origin;  // origin column of the Nr cell's first fragment; -1: as built (its own column)
    bool left_out;
    const char* nr;  // the data cells' non-empty fragments, joined by "|"
    const char* opis;
    const char* quantity;
  };
  const Row rows[] = {
      {"column numbering", {{16, "1"}, {17, "2"}, {18, "3"}}, -1, true, "1", "3", ""},
      {"a wide number from another column", {{16, "Roboty", 2}}, 18, true, "Roboty", "", ""},
      {"a wide number of its own column joins the description", {{16, "1 Roboty", 2}, {18, "ziemne"}}, -1, false, "",
       "ziemne|\n|1 Roboty", ""},
      {"measured quantity under the description", {{18, "Wykopy jamiste\nObmiar = 12,5 m3"}}, -1, false, "",
       "Wykopy jamiste", " 12,5 m3"},
      {"measured quantity alone", {{18, "Obmiar = 12,5 m3"}}, -1, false, "", "", " 12,5 m3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto table = make_table({{1000, r.cells}});
    Data_Row& d = *table->first_row();
    // Changed before the view is filled and the rule runs. A number cell two columns wide is left
    // out as a row when its text came from column 18, but joins the description when the text is
    // its own.
    if (r.nr_origin >= 0) d.cell(16)->fragment(0)->origin_col = r.nr_origin;
    View_Table view;
    fill_view(view, *table);
    Recognition_Context ctx;
    ctx.sub.is_winbud_naklad = true;
    EXPECT_EQ(winbud_data_row(view, ctx, d), r.left_out);
    // Reads the data row, not the view, because the rule moves text between the data cells. The
    // "|" shows the fragment borders: in "ziemne|\n|1 Roboty" the moved text comes after the
    // existing one, with a line break as a fragment of its own. A missing cell reads as empty.
    auto text = [&d](int col) {
      std::string out;
      if (const Data_Cell* c = d.cell(col))
        for (const Pdf_Text* f : c->fragments())
          if (!f->text.empty()) out += (out.empty() ? "" : "|") + f->text;
      return utf8(out);
    };
    EXPECT_EQ(text(16), r.nr);
    EXPECT_EQ(text(18), r.opis);
    EXPECT_EQ(text(20), r.quantity);
  }
}

TEST(IsResourceHeadingRow, ExactOrContained) {
  // The third row holds the exact word but also a unit, which makes it a resource and not a
  // heading, even when a contained word is enough.
  auto table = make_table({{1000, {{18, "Robocizna"}}}, {2000, {{18, "-- Robocizna -- x"}}}, {3000, {{18, "Robocizna"}, {19, "r-g"}}}});
  View_Table view;
  fill_view(view, *table);
  const Data_Row* a = table->first_row();
  const Data_Row* b = a->next_row();
  const Data_Row* c = b->next_row();
  EXPECT_TRUE(is_resource_heading_row(view, *a, true));
  EXPECT_FALSE(is_resource_heading_row(view, *b, true));
  EXPECT_TRUE(is_resource_heading_row(view, *b, false));
  EXPECT_FALSE(is_resource_heading_row(view, *c, false));
}

TEST(ClassifyKjs, OneTimeEquipmentCostsOfAMorvenaEstimate) {
  // One call on the heading types the rows below it. The row with only a unit stays untyped and
  // does not end the run. A unit in square brackets is taken from the description, "km" here;
  // without one it is "kpl".
  Rows t({{1000, {{18, "Koszty jednorazowe sprzętu"}}},
          {2000, {{19, "x"}}},
          {3000, {{18, "Montaż"}, {20, "2"}, {21, "1"}}},
          {4000, {{18, "Pierwsze [km]"}, {20, "30"}}}});
  Recognition_Context ctx;
  ctx.sub.is_morvena_naklad = true;
  classify_kjs(t.at(0), t.view, ctx);
  EXPECT_EQ(kinds(t.view), (std::vector<std::string>{"", "", "NS", "NS"}));
  EXPECT_EQ(t.text(2, ROLE_JM), "kpl");
  EXPECT_EQ(t.text(3, ROLE_JM), "km");
  // Half of the 30 in the quantity cell; the norm cell was empty before.
  EXPECT_EQ(t.text(3, ROLE_NORMA), "15");
}

// Under a resource heading, a line with neither norm nor unit is the first line of a
// resource and takes the line below it; a line of another printed row is the next
// position and stays.
TEST(ClassifyResourceHeading, AHeadingTypesItsResourcesAndTakesNoOtherRow) {
  // "Robotnicy" has neither norm nor unit and takes "kat. II" from below, so five lines become
  // four rows. "Cieśle" is just as bare, but the next line belongs to printed row 2000, so it
  // stays alone and untyped.
  Rows t({{1000, {{18, "Robocizna"}}},
          {1000, {{18, "Robotnicy"}}},
          {1000, {{18, "kat. II"}, {19, "r-g"}, {21, "2,5"}}},
          {1000, {{18, "Cieśle"}}},
          {2000, {{18, "Zasypanie wykopów"}, {19, "m3"}, {20, "45"}}}});
  EXPECT_TRUE(classify_resource_heading(t.at(0), t.view, context_with({OPT_DROP_SUMMARIES})));
  // An assertion that ends the test, because the checks below read row 3 through an unchecked
  // pointer.
  ASSERT_EQ(t.view.row_count(), 4);
  EXPECT_EQ(kinds(t.view), (std::vector<std::string>{"", "NR", "", ""}));
  EXPECT_EQ(t.text(1, ROLE_OPIS), "Robotnicy\xC2\xA0kat. II");
  EXPECT_EQ(t.text(2, ROLE_OPIS), "Cieśle");
  EXPECT_EQ(t.text(3, ROLE_OPIS), "Zasypanie wykopów");
  EXPECT_EQ(t.text(3, ROLE_ILOSC), "45");
}

TEST(LayoutRoutes, HeaderRowsOfTheQuantityLayout) {
  // A header is either a run of column numbers in one wide cell or the letters R, M and S in their
  // columns. A lone "1" could be the number of a position and is not taken for a header.
  auto table = make_table({{1000, {{16, "1 2 3 4 5", 3}}}, {2000, {{20, "R"}, {21, "M"}, {22, "S"}}}, {3000, {{16, "1"}}}});
  View_Table view;
  fill_view(view, *table);
  const Data_Row* a = table->first_row();
  EXPECT_TRUE(is_layout_header_row(view, *a));
  EXPECT_TRUE(is_layout_header_row(view, *a->next_row()));
  EXPECT_FALSE(is_layout_header_row(view, *a->next_row()->next_row()));
}

TEST(LayoutRoutes, ArrowAndJoinedTexts) {
  // The arrows are what makes a text count for cell_arrow_text: it drops them and the blanks
  // between, and returns nothing for a cell without them. cell_joined_text needs no arrows and
  // only closes the line break.
  auto table = make_table({{1000, {{16, "<- IL OSC ->"}, {17, "Ilo\nść"}}}});
  EXPECT_EQ(cell_arrow_text(table->first_row()->cell(16)), "ILOSC");
  EXPECT_EQ(cell_arrow_text(table->first_row()->cell(17)), "");
  EXPECT_EQ(utf8(cell_joined_text(table->first_row()->cell(17))), "Ilość");
}

TEST(LayoutRoutes, TagTextIsReadAndRemoved) {
  auto table = make_table({{1000, {{16, "Lp. <!--TAG:PODST;STWIOR--!> x"}}, true}});
  Data_Row& d = *table->first_row();
  // The first call leaves the tag in place, so the second can read it again and remove it. The
  // blanks on both sides of the tag stay, hence the two in "Lp.  x".
  EXPECT_EQ(tag_text(d, false), "PODST;STWIOR");
  EXPECT_EQ(tag_text(d, true), "PODST;STWIOR");
  EXPECT_EQ(d.cell(16)->fragment(0)->text, "Lp.  x");
  EXPECT_EQ(tag_text(d, false), "");
}

// Every form a calculation ends in is found in the description as printed, no-break
// spaces and all (they count as blanks); a description without the unit keeps its text.
TEST(ParseNormCalculation, FindsEachFormOfTheUnit) {
  // Without a slash the number before the unit goes to the quantity and the row's quantity is
  // fixed: "0,75 m3" gives "0,75" and fixed 1. The percent form "%(od M)" has no slash either, yet
  // its number is a norm.
  struct Row {
    const char* name;
    const char* opis;
    const char* unit;
    const char* norm, *quantity, *price, *rest;
    int fixed;
  };
  const Row rows[] = {
      // No slash after the unit: the number is the quantity, not a norm.
      {"unit and price after a no-break space", "Koparka 0,025 m-g\u00A0* 120,00", "m-g", "", "0,025", "120,00",
       "Koparka ", 1},
      {"bracketed unit", "Piasek [0,5 m3] 40,00", "m3", "", "0,5", "", "Piasek [", 1},
      {"unit at the end", "Woda 0,75 m3", "m3", "", "0,75", "", "Woda ", 1},
      {"percent of the materials", "Materiały pomocnicze 1,5 %(od M) * 10,00", "%", "1,5", "", "10,00",
       "Materiały pomocnicze ", 0},
      {"unit with a blank, printed with a no-break space", "Beton 1,02 m\u00A03/m3 * 300,00", "m 3", "1,02", "",
       "300,00", "Beton ", 0},
      {"no unit in the description", "Robotnicy grupa II", "r-g", "", "", "", "Robotnicy grupa II", 0},
      {"unit on the description's second line", "Woda\n0,75 m3", "m3", "", "0,75", "", "Woda", 1},
      {"no unit in a description of three lines", "Robotnicy\n\ngrupa II", "r-g", "", "", "",
       "Robotnicy\u00A0grupa II", 0},
  };
  Recognition_Context ctx = context_with({OPT_NEW_LINE_NEW_ROW});
  ctx.sub.is_norma_naklad = ctx.sub.is_norma_naklad_wylicz = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // All cases share the kind NM, so only the unit and the description tell them apart. Line
    // breaks are part of the test: a description of three lines without the unit comes back joined
    // by a no-break space, its empty line gone.
    Rows t({{1000, {{0, "NM"}, {18, r.opis}, {19, r.unit}}}});
    parse_norm_calculation(t.at(0), t.view, ctx);
    // Compared as text: the numbers keep the comma they were printed with.
    EXPECT_EQ(t.text(0, ROLE_NORMA), r.norm);
    EXPECT_EQ(t.text(0, ROLE_ILOSC), r.quantity);
    EXPECT_EQ(t.text(0, ROLE_CENA), r.price);
    EXPECT_EQ(t.text(0, ROLE_OPIS), r.rest);
    EXPECT_EQ(t.at(0).flags.stala_ilosc, r.fixed);
  }
}
