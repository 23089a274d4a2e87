// Numbers, catalogue bases, keywords and the pieces moved out of a description.
#include <gtest/gtest.h>

#include "recognition/extract.h"
#include "recognition_builder.h"
#include "platform/win/codepage.h"

using namespace recognition_test;

// The default is -7.0, which no other row parses to, so a fallback can't pass for a number that
// was read. A blank is read through when digits follow it as a thousands group, as in "1 234,50",
// but "12,5 m2" ends at the blank and gives 12.5.
TEST(ParseNumber, ReadsPrintedNumbers) {
  struct Row {
    const char* name;
    std::string text;
    double value;
  };
  const Row rows[] = {
      {"comma decimal with dot thousands", "1.234,50", 1234.5},
      {"blank as thousands separator", "1 234,50", 1234.5},
      {"no-break space as thousands separator", "1\u00A0234,50"_cp, 1234.5},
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

// The position is the offset just behind the matched prefix. In "wg KNR 2-02" it is 7, the first
// digit, because the blank after KNR is counted in; in "Kalkulacja własna 1" it is 17, the blank
// itself. Offsets count single-byte characters, since cp converts the text first: in UTF-8 the ł
// would take two bytes and give 18.
TEST(FindCatalogueSymbol, FindsPrefixesAtWordStartsLongestFirst) {
  struct Row {
    const char* name;
    std::string text;  // UTF-8
    // This is an index into the catalogue table, so inserting or moving entries ahead of an
    // expected one changes the numbers here. Where a prefix occurs twice, the lower index is the
    // right answer.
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
    // Without a match there is nothing more to compare, so the position 0 in those rows is only a
    // filler.
    if (!found || r.row < 0) continue;
    EXPECT_EQ(index, r.row);
    EXPECT_EQ(position, r.position);
  }
}

// The text argument goes both ways: it holds the whole text going in and, after a hit, just the
// stretch from the keyword to the end of the value. "(R= 1,25)" comes back as "R= 1,25" with the
// value 1,25, and the trailing blank of "M = = 4 " is cut off. A keyword with a letter in front of
// it is passed over, and the search goes on to the next one.
TEST(FindKeywordValue, SkipsKeywordsInsideWords) {
  // One view row serves all the cases, so after a miss it may still hold the value of an earlier
  // hit. It is compared only after a hit, when the call has just set it.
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
    // What a miss leaves in text and value is not pinned down here; the empty strings in those
    // rows are never compared.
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
  // Dereferences the first root unchecked, so the cells given must lead fill_view to make at least
  // one row.
  View_Row& row() { return *view.first_root(); }
  // The result is compared with UTF-8 literals, in which a no-break space is the two bytes C2 A0.
  // It shows up where two lines of a cell meet.
  std::string text(Role_Index r) { return role_text(row(), view, r); }

  // Declared before view so that it is built first and destroyed last: the view is filled from
  // this table and must not outlive it.
  std::unique_ptr<Data_Table> table;
  View_Table view;
};

}  // namespace

// Cell 18 is the description (Opis) and cell 17 the basis (Podstawa). The move ends right behind
// the code, so the blank that parted it from the text stays at the front of the description.
TEST(ExtractBasis, MovesTheBasisOutOfTheDescription) {
  One_Row t({{18, "KNR 2-02 0123-01 Mury z cegieł"}});
  extract_basis(t.row(), t.view, context_with({OPT_EXTRACT_BASIS}));
  EXPECT_EQ(t.text(ROLE_PODSTAWA), "KNR 2-02 0123-01");
  EXPECT_EQ(t.text(ROLE_OPIS), " Mury z cegieł");
}

// The shorter prefix KNR matches at the same place, but taking it would misread BC as part of the
// number. The words in front, here "wg", do not keep the code from being found.
TEST(ExtractBasis, TakesTheLongestPrefixInsideTheText) {
  One_Row t({{18, "wg KNR BC 3-01 Mury"}});
  extract_basis(t.row(), t.view, context_with({OPT_EXTRACT_BASIS}));
  EXPECT_EQ(t.text(ROLE_PODSTAWA), "KNR BC 3-01");
}

// Each half breaks one condition. Without the option nothing moves; with it, a basis that is
// already filled wins and the code in the description stays where it is, so no text is overwritten
// or lost.
TEST(ExtractBasis, NeedsTheOptionAndAnEmptyBasis) {
  One_Row off({{18, "KNR 2-02 0123-01 Mury"}});
  extract_basis(off.row(), off.view, context_with());
  EXPECT_EQ(off.text(ROLE_PODSTAWA), "");

  One_Row filled({{17, "KNR 9-99"}, {18, "KNR 2-02 0123-01 Mury"}});
  extract_basis(filled.row(), filled.view, context_with({OPT_EXTRACT_BASIS}));
  EXPECT_EQ(filled.text(ROLE_PODSTAWA), "KNR 9-99");
  EXPECT_EQ(filled.text(ROLE_OPIS), "KNR 2-02 0123-01 Mury");
}

// The number takes the blank behind it along, so "1.2 Roboty" splits into "1.2 " and "Roboty". A d
// is part of the run only if the run goes on after it: "3d Roboty" gives "3d ", while "4.1d" gives
// "4.1" and leaves the d behind. Eight digits, a dash and a digit are a CPV code and must stay for
// extract_cpv.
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
    // Built anew for each case, because the extraction changes the cells it reads.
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
    // Codes from separate lines are joined by a no-break space, and the keyword line ends up in
    // neither cell. The literal is written in two pieces because a \x escape takes in every hex
    // digit that follows: unsplit, \xA0 would swallow the start of 45112000.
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

// After the keyword every fragment in code form is a code: text lines and numbers of
// another form between the codes stay in the description.
TEST(ExtractCpv, CodesAfterOtherLinesAreTakenAndTheOtherLinesStay) {
  struct Row {
    const char* name;
    const char* opis;
    const char* codes;
    const char* rest;
  };
  const Row rows[] = {
      {"a text line between keyword and code", "Roboty\nKody CPV:\nZakres robót\n45111200-0", "45111200-0",
       "Roboty\xC2\xA0Zakres robót"},
      {"a quantity line between two codes", "Roboty\nKody CPV:\n45111200-0\n2*60,25 = 120,50\n45112000-5",
       "45111200-0\xC2\xA0" "45112000-5", "Roboty\xC2\xA0" "2*60,25 = 120,50"},
      {"no keyword, no code", "Roboty\n45111200-0", "", "Roboty\xC2\xA0" "45111200-0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t({{18, r.opis}});
    extract_cpv(t.row(), t.view, context_with({OPT_EXTRACT_CPV}), ROLE_OPIS);
    EXPECT_EQ(t.text(ROLE_KOD_CPV), r.codes);
    // Only the codes and the keyword line go. The lines left over close up with a no-break space
    // between them, so in the row without a keyword the description differs from its source only
    // in how the line break is shown.
    EXPECT_EQ(t.text(ROLE_OPIS), r.rest);
  }
}

TEST(ExtractCpv, ASecondPassFindsTheCodesAgain) {
  // The table stands outside the loop and the view inside it: the second pass fills a fresh view
  // from cells the first pass has already changed. The result must be the same both times, neither
  // losing the code nor adding it twice.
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

// The ST code and the individual code: the text after the keyword moves, the text
// before it stays in the source; the moved code is marked, so a second pass over the
// table the first one changed finds it again.
TEST(ExtractCodes, MoveTheCodeAfterTheKeywordAndKeepTheTextBeforeIt) {
  // In "TEST-1 ST-05 Roboty" the first ST lies inside a word, and the search does not go on to the
  // second, so nothing moves. This differs from find_keyword_value, which does continue. A keyword
  // with no code behind it is still taken out: "Roboty\nNr ST:" leaves "Roboty" and an empty code.
  struct Row {
    const char* name;
    bool individual;     // extract_individual_code (from STWiOR) instead of extract_stwior
    const char* source;  // the Opis cell, or the STWiOR cell
    const char* code;
    const char* rest;
  };
  const Row rows[] = {
      {"ST keyword on a line of its own", false, "Roboty\nNr ST: B-01.02", "B-01.02", "Roboty"},
      {"ST keyword after the description", false, "Roboty ziemne Nr ST: 01.02", "01.02", "Roboty ziemne "},
      {"ST counts only its first occurrence", false, "TEST-1 ST-05 Roboty", "", "TEST-1 ST-05 Roboty"},
      {"ST at a word start", false, "Roboty ST-05", "05", "Roboty "},
      {"ST keyword without a code", false, "Roboty\nNr ST:", "", "Roboty"},
      {"individual code alone", true, "Kod ind.: X-12", "X-12", ""},
      {"individual code after the ST code", true, "B-01 Kod ind.: X-12", "X-12", "B-01 "},
      {"individual code inside a word", true, "B-01Kod ind.: X-12", "X-12", "B-01"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Role_Index source = r.individual ? ROLE_STWIOR : ROLE_OPIS;
    const Role_Index target = r.individual ? ROLE_KOD_INDYW : ROLE_STWIOR;
    // The individual code is read from the STWiOR cell, which is the very cell extract_stwior
    // writes to, so the two extractions can be chained. default_roles supplies that cell's number,
    // as 18 does for the description.
    auto table = make_table({{1000, {{r.individual ? default_roles[COL_STWIOR] : 18, r.source}}}});
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      View_Table view;
      fill_view(view, *table);
      View_Row& row = *view.first_root();
      // The individual code takes no context and so depends on no option, unlike the ST code
      // below.
      if (r.individual) extract_individual_code(row, view);
      else extract_stwior(row, view, context_with({OPT_EXTRACT_STWIOR}));
      EXPECT_EQ(role_text(row, view, target), r.code);
      EXPECT_EQ(role_text(row, view, source), r.rest);
    }
  }
}

// The value is 2 in each case; what varies is the trace left in the description. Brackets holding
// nothing but the multiplier vanish with it, while "(krotność = 2; grunt)" keeps its brackets and
// gets a no-break space where the multiplier stood.
TEST(ExtractMultiplier, MovesTheValueToTheMultiplierColumn) {
  struct Row {
    const char* name;
    const char* opis;
    const char* rest;
  };
  const Row rows[] = {
      {"on a line of its own", "Wykopy\nkrotność = 2", "Wykopy"},
      {"brackets left empty go", "Wykopy (krotność = 2)", "Wykopy "},
      {"brackets with more in them stay", "Wykopy (krotność = 2; grunt)", "Wykopy (\xC2\xA0; grunt)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t({{18, r.opis}});
    extract_multiplier(t.row(), t.view, context_with({OPT_EXTRACT_MULTIPLIER}));
    EXPECT_EQ(t.text(ROLE_MNOZ), "2");
    EXPECT_EQ(t.text(ROLE_OPIS), r.rest);
  }
}

// The indices move to their columns; brackets left empty around a moved value go with
// it, on the first pass and on a second one over the table the first one changed.
TEST(ExtractRms, MovesTheIndicesAndLeavesNoEmptyBrackets) {
  // Each index is found by its own letter, so a missing one just leaves its column empty. A W= in
  // the text blocks the whole extraction: in "Tynki W=1,2 R=1,25" even the R index stays put.
  struct Row {
    const char* name;
    const char* opis;
    const char* r, *m, *s;
    const char* rest;
  };
  const Row rows[] = {
      {"bracketed and bare indices", "Tynki (R= 1,25) M=1,1 S = 0,9", "1,25", "1,1", "0,9", "Tynki "},
      {"a resource with its index in brackets", "Robotnicy (R= 1,25)", "1,25", "", "", "Robotnicy "},
      {"brackets on their own line", "Robotnicy\n( R=1,25 )", "1,25", "", "", "Robotnicy"},
      {"a row with W keeps its indices", "Tynki W=1,2 R=1,25", "", "", "", "Tynki W=1,2 R=1,25"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto table = make_table({{1000, {{18, r.opis}}}});
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      View_Table view;
      fill_view(view, *table);
      View_Row& row = *view.first_root();
      // The row is passed a second time as the last argument, and the indices are then expected on
      // that same row.
      extract_rms(row, view, context_with({OPT_EXTRACT_RMS}), &row);
      EXPECT_EQ(role_text(row, view, ROLE_WSK_R), r.r);
      EXPECT_EQ(role_text(row, view, ROLE_WSK_M), r.m);
      EXPECT_EQ(role_text(row, view, ROLE_WSK_S), r.s);
      EXPECT_EQ(role_text(row, view, ROLE_OPIS), r.rest);
    }
  }
}

// The number behind the last equals sign is the quantity, and what precedes it goes to the note.
// For "obmiar = 2*3,5 = 7,00 m2" that gives 7,00 as quantity, " m2" as unit with its blank kept,
// and a note made of "obmiar =" and " 2*3,5 = " joined by a no-break space. In "1 2500 m2" the
// four digits form no thousands group, so the quantity is 1 and the unit takes all the rest.
TEST(ExtractQuantity, SplitsTheMeasuredQuantity) {
  struct Row {
    const char* name;
    const char* opis;
    const char* quantity;
    const char* unit;
    const char* note;
    const char* rest;
  };
  const Row rows[] = {
      {"quantity and unit", "Tynki\nobmiar = 12,50 m2", "12,50", " m2", "obmiar =", "Tynki"},
      {"calculation before the result", "Tynki\nobmiar = 2*3,5 = 7,00 m2", "7,00", " m2", "obmiar =\xC2\xA0 2*3,5 = ",
       "Tynki"},
      {"no unit at the end", "Tynki\nprzedmiar = 4", "4", "", "przedmiar =", "Tynki"},
      // The number must follow the "=" after some other text (a blank at least).
      {"number right after the equals sign", "Tynki\nobmiar =12,5 m2", "", "", "", "Tynki\xC2\xA0obmiar =12,5 m2"},
      // Digit groups of three parted by a blank, a no-break space or a narrow no-break
      // space (which the text holds as a no-break space) belong to the number.
      {"thousands parted by a blank", "Tynki\nobmiar = 1 250,50 m2", "1 250,50", " m2", "obmiar =", "Tynki"},
      // A no-break space inside a text is where the cell's lines meet: the number is
      // shown as one.
      {"thousands parted by a no-break space", "Tynki\nobmiar = 1\xC2\xA0" "250,50 m2", "1250,50", " m2",
       "obmiar =", "Tynki"},
      {"thousands parted by a narrow no-break space", "Tynki\nobmiar = 1\xE2\x80\xAF" "250,50 m2",
       "1250,50", " m2", "obmiar =", "Tynki"},
      {"millions", "Tynki\nobmiar = 12 345 678,9 m2", "12 345 678,9", " m2", "obmiar =", "Tynki"},
      {"whole thousands", "Tynki\nobmiar = 1 250 m2", "1 250", " m2", "obmiar =", "Tynki"},
      {"thousands after a calculation", "Tynki\nobmiar = 2*625,25 = 1 250,50 m2", "1 250,50", " m2",
       "obmiar =\xC2\xA0 2*625,25 = ", "Tynki"},
      {"a group of four is no thousands group", "Tynki\nobmiar = 1 2500 m2", "1", " 2500 m2", "obmiar =", "Tynki"},
  };
  Recognition_Context ctx = context_with({OPT_EXTRACT_QUANTITY});
  // Needed along with the option: without this flag the extraction leaves the quantity empty, as
  // the next test shows.
  ctx.sub.is_norma = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t({{18, r.opis}});
    extract_quantity(t.row(), t.view, ctx);
    EXPECT_EQ(t.text(ROLE_ILOSC), r.quantity);
    EXPECT_EQ(t.text(ROLE_JM), r.unit);
    EXPECT_EQ(t.text(ROLE_NOTATKA), r.note);
    EXPECT_EQ(t.text(ROLE_OPIS), r.rest);
  }
}

// Uses the text and option of the first row above but sets no template flag, so the option alone
// must not be enough.
TEST(ExtractQuantity, OnlyWithNormaTemplates) {
  One_Row t({{18, "Tynki\nobmiar = 12,50 m2"}});
  extract_quantity(t.row(), t.view, context_with({OPT_EXTRACT_QUANTITY}));
  EXPECT_EQ(t.text(ROLE_ILOSC), "");
}

// A line that is a calculation moves as a whole, result included, and its 8,00 is not split off as
// a quantity. No template flag is set here, so the option is enough.
TEST(ExtractCalculations, MovesTheCalculationLinesToTheNote) {
  One_Row t({{18, "Tynki wewnętrzne\n2*3,5+1 = 8,00"}});
  extract_calculations(t.row(), t.view, context_with({OPT_EXTRACT_CALCULATIONS}));
  EXPECT_EQ(t.text(ROLE_NOTATKA), "2*3,5+1 = 8,00");
  EXPECT_EQ(t.text(ROLE_OPIS), "Tynki wewnętrzne");
}

// Rows without a description under "MORVENA kosztorys": a quantity and unit printed in
// the columns right of Ilość, after a "~", a dot, a comma or a blank.
TEST(SplitQuantityUnitColumns, ReadsAQuantityAndUnitRightOfTheQuantityColumn) {
  // Cell 20 is Ilość, so these texts stand in the column to its right, which is the norm's. The
  // mark in front decides: "~12,50 m2" splits into 12,50 and m2, while "12,50 zł" has no mark and
  // is left alone as a price. Number and unit are taken together or not at all, so "~12,50 %"
  // yields no quantity either.
  struct Row {
    const char* name;
    std::vector<Cell_Spec> cells;
    const char* quantity;
    const char* unit;
  };
  const Row rows[] = {
      {"after a tilde", {{21, "~12,50 m2"}}, "12,50", "m2"},
      {"after a tilde and a blank", {{21, "~ 12,50 m2"}}, "12,50", "m2"},
      {"after a dot", {{21, ". 12,50 m2"}}, "12,50", "m2"},
      {"unit in the next column", {{21, "~12,50"}, {22, "m2"}}, "12,50", "m2"},
      {"a price with nothing before it is no quantity", {{21, "12,50 zł"}}, "", ""},
      {"a unit needs a letter", {{21, "~12,50 %"}}, "", ""},
      {"only rows without a description", {{18, "Wykopy"}, {21, "~12,50 m2"}}, "", ""},
  };
  Recognition_Context ctx;
  ctx.sub.is_morvena_naklad_fI_fII = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t(r.cells);
    split_quantity_unit_columns(t.row(), t.view, ctx);
    EXPECT_EQ(t.text(ROLE_ILOSC), r.quantity);
    EXPECT_EQ(t.text(ROLE_JM), r.unit);
    // The text is moved, not copied: once a quantity was read, the norm cell must be empty. In the
    // other rows the cell may rightly keep its text, so it is not checked.
    if (*r.quantity) {
      EXPECT_EQ(t.text(ROLE_NORMA), "");
    }
  }
}

TEST(SplitQuantityUnitText, ARodosItemWithQuantityAndUnitInItsDescription) {
  // Number and unit must both be there, so "12,5" alone stays a description. The blank between
  // them is dropped, unlike in extract_quantity, which keeps it with the unit. Digit groups parted
  // by blanks keep them, as in "1 250,50", while those parted by no-break spaces are shown closed
  // up as 12345678,9.
  struct Row {
    const char* name;
    const char* opis;
    bool resource;
    const char* quantity;
    const char* unit;
    const char* rest;
  };
  const Row rows[] = {
      {"quantity and unit", "12,5 m3", false, "12,5", "m3", ""},
      {"thousands parted by a blank", "1 250,50 m2", false, "1 250,50", "m2", ""},
      {"thousands parted by a no-break space", "12\xC2\xA0" "345\xC2\xA0" "678,9 m2", false,
       "12345678,9", "m2", ""},
      {"whole thousands", "1 250 m2", false, "1 250", "m2", ""},
      {"a multiplier is no thousands group", "2 x 125,00", false, "2", "x 125,00", ""},
      {"a description is no quantity", "Wykopy m3", false, "", "", "Wykopy m3"},
      {"a number alone has no unit", "12,5", false, "", "", "12,5"},
      {"resource rows are left alone", "12,5 m3", true, "", "", "12,5 m3"},
  };
  Recognition_Context ctx;
  ctx.sub.is_rodos_naklad = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    One_Row t({{18, r.opis}});
    // Nonzero marks a resource row, whose description must stay even when it reads like a quantity
    // with a unit.
    t.row().resource = r.resource ? 1 : 0;
    split_quantity_unit_text(t.row(), t.view, ctx);
    EXPECT_EQ(t.text(ROLE_ILOSC), r.quantity);
    EXPECT_EQ(t.text(ROLE_JM), r.unit);
    EXPECT_EQ(t.text(ROLE_OPIS), r.rest);
  }
}

TEST(FillEmptyDescription, AnEmptyDescriptionTakesTheCellThatStandsForIt) {
  // The kinds stand for template flags, which decide the cells that may fill in: the unit or norm
  // for the first, the basis for the second, and a number or basis that reaches into the next
  // column for the third. That reach is the third value of a cell below.
  enum Kind { FI_FII, NORMA_PMIAR, NORMA };
  struct Row {
    const char* name;
    Kind kind;
    std::vector<Cell_Spec> cells;
    const char* opis;
    // ROLE_COUNT is no real role here; it says that no cell gave its text away.
    Role_Index emptied;  // the cell that gave its text
  };
  const Row rows[] = {
      {"Morvena: a unit alone", FI_FII, {{19, "Robocizna"}}, "Robocizna", ROLE_JM},
      {"Morvena: a norm alone", FI_FII, {{21, "Materiały"}}, "Materiały", ROLE_NORMA},
      {"Morvena: a unit with a quantity stays", FI_FII, {{19, "m3"}, {20, "2"}}, "", ROLE_COUNT},
      {"Norma bill: the basis", NORMA_PMIAR, {{17, "KNR 2-01"}, {19, "m3"}}, "KNR 2-01", ROLE_PODSTAWA},
      {"Norma: a basis reaching into the next column", NORMA, {{16, "1"}, {17, "Roboty ziemne", 1}}, "Roboty ziemne",
       ROLE_PODSTAWA},
      {"Norma: a number reaching into the next column", NORMA, {{16, "Roboty ziemne", 1}, {17, "x"}}, "Roboty ziemne",
       ROLE_NR},
      {"Norma: cells of one column stay", NORMA, {{16, "1"}, {17, "KNR 2-01"}}, "", ROLE_COUNT},
      {"Norma: a description stays", NORMA, {{17, "KNR 2-01", 1}, {18, "Wykopy"}}, "Wykopy", ROLE_COUNT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Recognition_Context ctx;
    ctx.sub.is_morvena_naklad_fI_fII = r.kind == FI_FII;
    ctx.sub.is_norma_pmiar = r.kind == NORMA_PMIAR;
    // A Norma bill sets both Norma flags, so its own rule has to work while the general one is
    // switched on too.
    ctx.sub.is_norma = r.kind != FI_FII;
    One_Row t(r.cells);
    fill_empty_description(t.row(), t.view, ctx);
    EXPECT_EQ(t.text(ROLE_OPIS), r.opis);
    // Guards the lookup as well as the check, since ROLE_COUNT names no column to read.
    if (r.emptied != ROLE_COUNT) {
      EXPECT_EQ(t.text(r.emptied), "");
    }
  }
}

// The unit cell, 19, holds both parts here. The number leaves together with the blank behind it,
// so the quantity reads "12,50 " and the unit is left without a leading blank.
TEST(SplitUnitQuantity, TakesTheNumberBeforeTheUnit) {
  Recognition_Context ctx = context_with({OPT_EXTRACT_QUANTITY});
  ctx.sub.is_winbud_pmiar_2 = true;
  One_Row t({{19, "12,50 m2"}});
  split_unit_quantity(t.row(), t.view, ctx);
  EXPECT_EQ(t.text(ROLE_ILOSC), "12,50 ");
  EXPECT_EQ(t.text(ROLE_JM), "m2");
}
