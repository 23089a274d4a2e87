// Numbers, catalogue bases, keywords and the pieces moved out of a description.
#include <gtest/gtest.h>

#include "recognition/extract.h"
#include "recognition_builder.h"

using namespace recognition_test;

TEST(ParseNumber, ReadsPrintedNumbers) {
  struct Row {
    const char* name;
    std::string text;
    double value;
  };
  const Row rows[] = {
      {"comma decimal with dot thousands", "1.234,50", 1234.5},
      {"blank as thousands separator", "1 234,50", 1234.5},
      {"no-break space as thousands separator", "1\xA0" "234,50", 1234.5},
      {"dot decimal", "12.5", 12.5},
      {"comma decimal", "1,5", 1.5},
      {"approximately", "~ 3", 3.0},
      {"negative", "-2,25", -2.25},
      {"number then unit", "12,5 m2", 12.5},
      {"nothing numeric gives the default", "abc", -7.0},
      {"empty gives the default", "", -7.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_DOUBLE_EQ(parse_number(r.text, -7.0), r.value);
  }
}

TEST(FindCatalogueSymbol, FindsPrefixesAtWordStartsLongestFirst) {
  struct Row {
    const char* name;
    std::string text;  // UTF-8
    int row;           // -1: not found
    int position;
  };
  const Row rows[] = {
      {"after a blank", "wg KNR 2-02", 1, 7},
      {"inside a word is no prefix", "AKNR 2-02", -1, 0},
      {"longest at the start", "KNNRW 2-01 0101", 5, 6},
      {"longest at the start over a shorter one", "ZKNR C 1-02", 13, 7},
      {"longest inside the text", "wg KNR BC 1-01", 17, 10},
      {"longest inside the text with a dash", "wg KNR AT-2301-0101", 51, 10},
      {"longest after a no-break space", "Mury\xC2\xA0KNR INSTAL 5-01", 10, 16},
      {"after a tab", "x\tKNR 2-01", 1, 6},
      {"Polish letters in the prefix", "Kalkulacja własna 1", 7, 17},
      {"duplicated prefix answers with its first row", "ZKNR 1-01", 14, 5},
      {"no prefix at all", "Roboty ziemne", -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int index = -1, position = 0;
    const bool found = FindCatalogueSymbol(cp(r.text), &index, &position);
    EXPECT_EQ(found, r.row >= 0);
    if (!found || r.row < 0) continue;
    EXPECT_EQ(index, r.row);
    EXPECT_EQ(position, r.position);
  }
}

TEST(FindKeywordValue, SkipsKeywordsInsideWords) {
  View_Row row;
  struct Row {
    const char* name;
    std::string text;
    const char* keyword;
    bool found;
    const char* value;
    const char* found_text;
  };
  const Row rows[] = {
      {"letter before the keyword", "XR=5", "R=", false, "", ""},
      {"in parentheses", "(R= 1,25)", "R=", true, "1,25", "R= 1,25"},
      {"search goes on after a word", "XR=5 R=2*3", "R=", true, "2*3", "R=2*3"},
      {"no value", "R= abc", "R=", false, "", ""},
      {"equals signs and blanks skipped", "M = = 4 ", "M", true, "4", "M = = 4"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string text = r.text, value;
    EXPECT_EQ(find_keyword_value(row, r.keyword, text, value), r.found);
    if (!r.found) continue;
    EXPECT_EQ(value, r.value);
    EXPECT_EQ(text, r.found_text);
    EXPECT_EQ(row.value, r.value);
  }
}

namespace {

// One view row over one data row holding the given cells.
struct One_Row {
  explicit One_Row(std::vector<Cell_Spec> cells) : table(make_table({{1000, std::move(cells)}})) {
    fill_view(view, *table);
  }
  View_Row& row() { return *view.first_root(); }
  std::string text(Role_Index r) { return role_text(row(), view, r); }

  std::unique_ptr<Data_Table> table;
  View_Table view;
};

}  // namespace

TEST(ExtractBasis, MovesTheBasisOutOfTheDescription) {
  One_Row t({{18, "KNR 2-02 0123-01 Mury z cegieł"}});
  extract_basis(t.row(), t.view, context_with({OPT_EXTRACT_BASIS}));
  EXPECT_EQ(t.text(ROLE_PODSTAWA), "KNR 2-02 0123-01");
  EXPECT_EQ(t.text(ROLE_OPIS), " Mury z cegieł");
}

TEST(ExtractBasis, TakesTheLongestPrefixInsideTheText) {
  One_Row t({{18, "wg KNR BC 3-01 Mury"}});
  extract_basis(t.row(), t.view, context_with({OPT_EXTRACT_BASIS}));
  EXPECT_EQ(t.text(ROLE_PODSTAWA), "KNR BC 3-01");
}

TEST(ExtractBasis, NeedsTheOptionAndAnEmptyBasis) {
  One_Row off({{18, "KNR 2-02 0123-01 Mury"}});
  extract_basis(off.row(), off.view, context_with());
  EXPECT_EQ(off.text(ROLE_PODSTAWA), "");

  One_Row filled({{17, "KNR 9-99"}, {18, "KNR 2-02 0123-01 Mury"}});
  extract_basis(filled.row(), filled.view, context_with({OPT_EXTRACT_BASIS}));
  EXPECT_EQ(filled.text(ROLE_PODSTAWA), "KNR 9-99");
  EXPECT_EQ(filled.text(ROLE_OPIS), "KNR 2-02 0123-01 Mury");
}

TEST(ExtractNumber, MovesTheLeadingNumberButNotACpvCode) {
  struct Row {
    const char* name;
    const char* opis;
    const char* nr;
    const char* rest;
  };
  const Row rows[] = {
      {"number with its blank", "1.2 Roboty", "1.2 ", "Roboty"},
      {"trailing d dropped", "4.1d", "4.1", "d"},
      {"d inside the run stays", "3d Roboty", "3d ", "Roboty"},
      {"CPV code stays", "45111200-0 Roboty", "", "45111200-0 Roboty"},
      {"no leading digit", "Roboty 1", "", "Roboty 1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t({{18, r.opis}});
    extract_number(t.row(), t.view, context_with({OPT_EXTRACT_NUMBER}));
    EXPECT_EQ(t.text(ROLE_NR), r.nr);
    EXPECT_EQ(t.text(ROLE_OPIS), r.rest);
  }
}

TEST(ExtractCpv, TakesEveryCodeAfterTheKeywordLine) {
  Col_Roles roles = test_roles();
  {
    SCOPED_TRACE("keyword and codes on three lines");
    auto table = make_table({{1000, {{18, "Roboty\nKody CPV:\n45111200-0\n45112000-5"}}}});
    View_Table view;
    fill_view(view, *table, roles);
    extract_cpv(*view.first_root(), view, context_with({OPT_EXTRACT_CPV}), ROLE_OPIS);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_KOD_CPV), "45111200-0\xC2\xA0" "45112000-5");
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), "Roboty");
  }
  {
    SCOPED_TRACE("keyword and both codes in one line");
    auto table = make_table({{1000, {{18, "Roboty\nKody CPV: 45111200-0, 45112000-5"}}}});
    View_Table view;
    fill_view(view, *table, roles);
    extract_cpv(*view.first_root(), view, context_with({OPT_EXTRACT_CPV}), ROLE_OPIS);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_KOD_CPV), "45111200-0");
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), "Roboty");
  }
}

// The list of codes ends at the first number that is no CPV code: a quantity line below
// the codes stays in the description.
TEST(ExtractCpv, ANumberThatIsNoCodeEndsTheList) {
  auto table = make_table({{1000, {{18, "Roboty\nKody CPV:\n45111200-0\n2*60,25 = 120,50\n45112000-5"}}}});
  View_Table view;
  fill_view(view, *table);
  extract_cpv(*view.first_root(), view, context_with({OPT_EXTRACT_CPV}), ROLE_OPIS);
  EXPECT_EQ(role_text(*view.first_root(), view, ROLE_KOD_CPV), "45111200-0");
  EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), "Roboty\xC2\xA0" "2*60,25 = 120,50\xC2\xA0" "45112000-5");
}

TEST(ExtractCpv, ASecondPassFindsTheCodesAgain) {
  auto table = make_table({{1000, {{18, "Roboty\nKody CPV:\n45111200-0"}}}});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    View_Table view;
    fill_view(view, *table);
    extract_cpv(*view.first_root(), view, context_with({OPT_EXTRACT_CPV}), ROLE_OPIS);
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_KOD_CPV), "45111200-0");
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), "Roboty");
  }
}

TEST(ExtractStwior, MovesTheCodeAndKeepsItOnTheNextPass) {
  auto table = make_table({{1000, {{18, "Roboty\nNr ST: B-01.02"}}}});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    View_Table view;
    fill_view(view, *table);
    extract_stwior(*view.first_root(), view, context_with({OPT_EXTRACT_STWIOR}));
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_STWIOR), "B-01.02");
    EXPECT_EQ(role_text(*view.first_root(), view, ROLE_OPIS), "Roboty");
  }
}

TEST(ExtractMultiplier, MovesTheValueToTheMultiplierColumn) {
  One_Row t({{18, "Wykopy\nkrotność = 2"}});
  extract_multiplier(t.row(), t.view, context_with({OPT_EXTRACT_MULTIPLIER}));
  EXPECT_EQ(t.text(ROLE_MNOZ), "2");
  EXPECT_EQ(t.text(ROLE_OPIS), "Wykopy");
}

TEST(ExtractRms, MovesTheIndicesAndLeavesRowsWithW) {
  One_Row t({{18, "Tynki (R= 1,25) M=1,1 S = 0,9"}});
  View_Row& r = t.row();
  extract_rms(r, t.view, context_with({OPT_EXTRACT_RMS}), &r);
  EXPECT_EQ(t.text(ROLE_WSK_R), "1,25");
  EXPECT_EQ(t.text(ROLE_WSK_M), "1,1");
  EXPECT_EQ(t.text(ROLE_WSK_S), "0,9");

  One_Row w({{18, "Tynki W=1,2 R=1,25"}});
  extract_rms(w.row(), w.view, context_with({OPT_EXTRACT_RMS}), &w.row());
  EXPECT_EQ(w.text(ROLE_WSK_R), "");
}

TEST(ExtractQuantity, SplitsTheMeasuredQuantity) {
  struct Row {
    const char* name;
    const char* opis;
    const char* quantity;
    const char* unit;
    const char* note;
  };
  const Row rows[] = {
      {"quantity and unit", "Tynki\nobmiar = 12,50 m2", "12,50", " m2", "obmiar ="},
      {"no text before the number", "Tynki\nobmiar =12,5 m2", "12,5", " m2", "obmiar ="},
      {"calculation before the result", "Tynki\nobmiar = 2*3,5 = 7,00 m2", "7,00", " m2", "obmiar =\xC2\xA0 2*3,5 = "},
      {"no unit at the end", "Tynki\nprzedmiar = 4", "4", "", "przedmiar ="},
  };
  Recognition_Context ctx = context_with({OPT_EXTRACT_QUANTITY});
  ctx.sub.is_norma = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t({{18, r.opis}});
    extract_quantity(t.row(), t.view, ctx);
    EXPECT_EQ(t.text(ROLE_ILOSC), r.quantity);
    EXPECT_EQ(t.text(ROLE_JM), r.unit);
    EXPECT_EQ(t.text(ROLE_NOTATKA), r.note);
    EXPECT_EQ(t.text(ROLE_OPIS), "Tynki");
  }
}

TEST(ExtractQuantity, OnlyWithNormaTemplates) {
  One_Row t({{18, "Tynki\nobmiar = 12,50 m2"}});
  extract_quantity(t.row(), t.view, context_with({OPT_EXTRACT_QUANTITY}));
  EXPECT_EQ(t.text(ROLE_ILOSC), "");
}

TEST(ExtractCalculations, MovesTheCalculationLinesToTheNote) {
  One_Row t({{18, "Tynki wewnętrzne\n2*3,5+1 = 8,00"}});
  extract_calculations(t.row(), t.view, context_with({OPT_EXTRACT_CALCULATIONS}));
  EXPECT_EQ(t.text(ROLE_NOTATKA), "2*3,5+1 = 8,00");
  EXPECT_EQ(t.text(ROLE_OPIS), "Tynki wewnętrzne");
}

TEST(SplitQuantityUnitColumns, ReadsAQuantityAndUnitRightOfTheQuantityColumn) {
  Recognition_Context ctx;
  ctx.sub.is_morvena_naklad_fI_fII = true;
  One_Row t({{21, "12,50 m2"}});
  split_quantity_unit_columns(t.row(), t.view, ctx);
  EXPECT_EQ(t.text(ROLE_ILOSC), "12,50");
  EXPECT_EQ(t.text(ROLE_JM), "m2");
  EXPECT_EQ(t.text(ROLE_NORMA), "");
}

TEST(SplitUnitQuantity, TakesTheNumberBeforeTheUnit) {
  Recognition_Context ctx = context_with({OPT_EXTRACT_QUANTITY});
  ctx.sub.is_winbud_pmiar_2 = true;
  One_Row t({{19, "12,50 m2"}});
  split_unit_quantity(t.row(), t.view, ctx);
  EXPECT_EQ(t.text(ROLE_ILOSC), "12,50 ");
  EXPECT_EQ(t.text(ROLE_JM), "m2");
}
