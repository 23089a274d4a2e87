/*
 * Turns page layouts, made of ruling lines and positioned text runs, into tables and checks the
 * rows, keys, column types and cell texts that come out. A layout is loaded into a tree, the table
 * is built from that tree, and the helpers then walk the rows and flatten cells to strings. Texts
 * are compared as Windows-1250 bytes, the form the reader produces. Further tests drive cells and
 * rows directly, one of them against a plain vector as a model, and the last feeds damaged layouts
 * through the same path.
 */
#include "recognition/pdf_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/fixture_path.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/table_tsv.h"

namespace {

using recognition_test::fixture;

// The cell's fragments joined by "|", of a row whose cells are data cells.
std::string slot_text(const Row_Node& r, int col) {
  const auto* c = static_cast<const Data_Cell*>(r.cell_get(col));
  if (c == nullptr) return "<none>";
  std::string s;
  for (int i = 0; i < c->fragment_count(); ++i) s += (i ? "|" : "") + c->fragment(i)->text;
  return s;
}

std::string cell_text(const Data_Row& r, int col) { return slot_text(r, col); }

// The pointers are to the table's own rows, so the table has to outlive the vector and must not be
// rebuilt while it is in use.
std::vector<const Data_Row*> rows_of(const Data_Table& t) {
  std::vector<const Data_Row*> out;
  for (const Data_Row* r = t.first_row(); r; r = r->next_row()) out.push_back(r);
  return out;
}

// Keeps a table together with the tree and the scripted UI it was built with. Members are
// destroyed in reverse order, so the table goes first and the UI last.
struct Built {
  Kv_Scripted_Ui ui;
  Pdf_Xml_Tree tree;
  Data_Table table;
};

// A failing ASSERT here leaves only this function, not the test that called it. The caller goes on
// with whatever table there is, which is why tests assert the row count before they index into the
// rows.
void build(Built& b, const char* name) {
  Kv_Ui_Scope scope(b.ui);
  ASSERT_TRUE(b.tree.load(fixture(name)).ok());
  ASSERT_TRUE(b.table.build(b.tree).ok());
}

TEST(DataTableBuild, PrintoutColumnsStartAtSixteenAndRowsFollowTextLines) {
  Built b;
  build(b, "two_column_table.xml");
  // Columns 0 to 15 are reserved, so the two printed columns become 16 and 17 and the count is 18.
  EXPECT_EQ(b.table.col_count(), 2 + FIRST_PRINTOUT_COLUMN);
  const auto rows = rows_of(b.table);
  ASSERT_EQ(rows.size(), 4u);
  struct Row { const char* name; const char* nr; const char* opis; int header; int table_start; Row_Key key; };
  // A key joins the table's index with the top of the ruled row. The three text lines below the
  // rule at 120 are rows of their own but share that key, which is how they can be recognised as
  // one printed row.
  const Row expected[] = {
      {"header", "Nr", "Opis", 1, 1, make_row_key(0, 100)},
      {"first line of a ruled row", "1", "Roboty  ziemne", 0, 0, make_row_key(0, 120)},
      {"second line, same key", "<none>", "wykop", 0, 0, make_row_key(0, 120)},
      {"third line", "<none>", "ab cd", 0, 0, make_row_key(0, 120)},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(cell_text(*rows[i], 16), expected[i].nr);
    EXPECT_EQ(cell_text(*rows[i], 17), expected[i].opis);
    EXPECT_EQ(rows[i]->header, expected[i].header);
    EXPECT_EQ(rows[i]->table_start, expected[i].table_start);
    EXPECT_EQ(rows[i]->key, expected[i].key);
    // Building from a printout puts nothing in the reserved columns, so their slots hold no cell
    // at all, not an empty one.
    for (int c = 0; c < FIRST_PRINTOUT_COLUMN; ++c) EXPECT_EQ(rows[i]->cell(c), nullptr) << c;
  }
  EXPECT_EQ(rows[1]->cell(17)->fragment(0)->origin_col, 17);
  EXPECT_EQ(b.table.get_col_type(16), COL_NR);
  EXPECT_EQ(b.table.get_col_type(17), COL_OPIS);
  EXPECT_EQ(b.table.get_col_type(0), -1);
}

// A total or overheads line starts a row of its own, as under a rule of its own, though
// no rule is drawn above it; the lines under it go with it, and the header keeps its lines.
// A bare "Razem:" closing the measurement lines of its ruled row stays in that row.
TEST(DataTableBuild, TotalLineWithoutARuleAboveItIsARowOfItsOwn) {
  Built b;
  build(b, "totals_without_rule.xml");
  const auto rows = rows_of(b.table);
  ASSERT_EQ(rows.size(), 10u);
  struct Row { const char* name; const char* opis; int header; Row_Key key; };
  // Ruled rows take their key from the rule: 100, 130, 200. A total with no rule above it takes
  // one from its own position, as 161 and 174 do between the rules at 130 and 200, so keys still
  // rise down the page. "Razem" in the header and "Razem:" under "Piasek" keep the key of the row
  // they stand in.
  const Row expected[] = {
      {"header", "Opis", 1, make_row_key(0, 100)},
      {"a header's lower line that reads like a total", "Razem", 1, make_row_key(0, 100)},
      {"first line of a ruled row", "Beton", 0, make_row_key(0, 130)},
      {"its second line", "z dowozem", 0, make_row_key(0, 130)},
      {"a total line under no rule", "Koszty  zakupu", 0, make_row_key(0, 161)},
      {"the next total line", "Zysk", 0, make_row_key(0, 174)},
      {"a line under a total goes with it", "od kosztu", 0, make_row_key(0, 174)},
      {"the next ruled row", "Piasek", 0, make_row_key(0, 200)},
      {"its own total closes its lines", "Razem:  12,36", 0, make_row_key(0, 200)},
      {"a structure's total under no rule", "Razem dział 1"_cp, 0, make_row_key(0, 230)},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(cell_text(*rows[i], 17), expected[i].opis);
    EXPECT_EQ(rows[i]->header, expected[i].header);
    EXPECT_EQ(rows[i]->key, expected[i].key);
  }
}

TEST(DataTableBuild, HeaderKeywordsTypeColumnsFirstMatchInTableOrder) {
  Built b;
  build(b, "header_keywords.xml");
  struct Row { const char* name; int col; int type; };
  // A column that its header leaves untyped can still get a type from a later row's text, as
  // columns 19 and 20 do.
  const Row rows[] = {
      {"Lp. is a number", 16, COL_NR},
      {"Ilosc jedn: Ilosc comes first in the table", 17, COL_ILOSC},
      {"j.m. is a unit", 18, COL_JM},
      {"untyped header, then a text with Nr in a later row", 19, COL_NR},
      {"lower-case opis does not match, Opis later does", 20, COL_OPIS},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(b.table.get_col_type(r.col), r.type);
  }
}

TEST(ColumnKeywords, MatchTheBytesTheReaderProduces) {
  struct Row { const char* name; std::string text; int type; };
  // The source is UTF-8, so keywords with Polish letters are converted before the lookup; left as
  // they are, their bytes match nothing. The order of the entries decides, not the place in the
  // text: "Opis Nr" is a number column although Opis comes first.
  const Row rows[] = {
      {"quantity in Windows-1250", win::utf8_to_cp1250("Ilość"), COL_ILOSC},
      {"quantity in UTF-8 is not a keyword", "Ilość", COL_NONE},
      {"quantity per unit: first match wins", win::utf8_to_cp1250("Ilość jedn"), COL_ILOSC},
      {"multiplier", win::utf8_to_cp1250("Mnoż./Krot."), COL_MNOZ},
      {"labour index", win::utf8_to_cp1250("Wskaźnik R"), COL_WSK_R},
      {"case-sensitive", "OPIS", COL_NONE},
      {"substring", "Opis robot", COL_OPIS},
      {"Nr before Opis in the table", "Opis Nr", COL_NR},
      {"row kind", "Typ", COL_TYP},
      {"norm", "Norma", COL_NORMA},
      {"price", "Cena / Wart. jedn.", COL_CENA},
      {"nothing", "Wartosc", COL_NONE},
      {"a keyword's blank matches a run", win::utf8_to_cp1250("Wskaźnik \xC2\xA0 S"), COL_WSK_S},
      {"a later entry's keyword first in the text", "Jm Podst", COL_PODSTAWA},
      {"a second keyword of an entry", "Lp.", COL_NR},
      {"the keyword at the text's end", "Kolumna Typ", COL_TYP},
      {"a keyword cut short", "Cena / Wart.", COL_NONE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(col_type_of_header(r.text), r.type);
  }
  EXPECT_STREQ(col_type_caption(COL_ILOSC), "Ilość"_cp);
  // A number that is no column type gives an empty string, not a null pointer, so a caller can
  // print it directly.
  EXPECT_STREQ(col_type_caption(18), "");
}

TEST(DataTableBuild, OutsideRunStartsARowOfItsOwnAndDoesNotHideTheHeaderEnd) {
  Built b;
  build(b, "outside_word.xml");
  const auto rows = rows_of(b.table);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(cell_text(*rows[0], 16), "H1");
  EXPECT_EQ(rows[0]->header, 1);
  EXPECT_EQ(cell_text(*rows[1], 16), "o");
  EXPECT_EQ(rows[1]->outside, 1);
  EXPECT_EQ(rows[1]->header, 0);
  // A line in no ruled row has -1 for its top. Checking the computed key and the constant together
  // means that neither can change without the other.
  EXPECT_EQ(rows[1]->key, make_row_key(0, -1));
  EXPECT_EQ(rows[1]->key, NO_ROW_KEY);
  EXPECT_EQ(cell_text(*rows[2], 16), "v1");
  EXPECT_EQ(cell_text(*rows[2], 17), "v2");
  EXPECT_EQ(rows[2]->outside, 0);
  // The data row after the outside word is no header row, though the outside word came
  // between the header and it.
  EXPECT_EQ(rows[2]->header, 0);
}

// The positions are chosen so that a small step per table would clash: with 1,000 per table, row
// 1100 of table 0 and row 100 of table 1 would both get 1100. Order matters as well, since the
// later table must sort after the earlier one.
TEST(DataTableBuild, KeysOfTallPagesDoNotCollideAndKeepTheirOrder) {
  Built b;
  build(b, "tall_pages.xml");
  const auto rows = rows_of(b.table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(cell_text(*rows[0], 16), "deep");  // ruled row at 1100 of table 0
  EXPECT_EQ(cell_text(*rows[1], 16), "top");   // ruled row at 100 of table 1
  EXPECT_NE(rows[0]->key, rows[1]->key);
  EXPECT_LT(rows[0]->key, rows[1]->key);
}

TEST(DataTableBuild, PageWithoutRulesGivesNoRows) {
  Built b;
  build(b, "no_rules.xml");
  EXPECT_EQ(b.table.first_row(), nullptr);
}

TEST(DataTableBuild, CancelStopsAfterTheTableInHandAndSaysSo) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Pdf_Xml_Tree tree;
  ASSERT_TRUE(tree.load(fixture("three_pages.xml")).ok());
  Data_Table table;
  int calls = 0;
  // The callback is asked after a table is finished, so answering yes on the second call leaves
  // two tables' rows in place and the third unbuilt.
  const Kv_Status status = table.build(tree, [&calls] { return ++calls == 2; });
  EXPECT_EQ(status.kind(), Kv_Status_Kind::cancelled);
  EXPECT_EQ(calls, 2);
  const auto rows = rows_of(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(cell_text(*rows[1], 16), "p2");

  // Starting at -10, three pages cannot bring the counter to 2, so this build runs to its end.
  // Three rows, not five, show that the rows of the cancelled build were dropped first.
  calls = -10;
  ASSERT_TRUE(table.build(tree, [&calls] { return ++calls == 2; }).ok());
  EXPECT_EQ(rows_of(table).size(), 3u);
}

TEST(DataTableBuild, RunReachingOverTwoColumnsLandsInTheFirstWithSpan) {
  // A table of two columns whose data row has no rule between them.
  Pdf_Xml_Tree tree;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  // The rule at x = 110 stops at y = 120, so it divides the header only. The wide run goes from 15
  // to 165 and crosses that border, with columns at 10-110 and 110-210.
  const std::string xml =
      "<pdf2xml pages=\"1\"><page width=\"595\" height=\"842\">"
      "<line x1=\"10\" y1=\"100\" x2=\"10\" y2=\"140\"></line>"
      "<line x1=\"110\" y1=\"100\" x2=\"110\" y2=\"120\"></line>"
      "<line x1=\"210\" y1=\"100\" x2=\"210\" y2=\"140\"></line>"
      "<line x1=\"10\" y1=\"100\" x2=\"210\" y2=\"100\"></line>"
      "<line x1=\"10\" y1=\"120\" x2=\"210\" y2=\"120\"></line>"
      "<line x1=\"10\" y1=\"140\" x2=\"210\" y2=\"140\"></line>"
      "<text id=\"1\" x=\"15\" y=\"105\" width=\"20\" height=\"10\" str=\"A\"/>"
      "<text id=\"2\" x=\"115\" y=\"105\" width=\"20\" height=\"10\" str=\"B\"/>"
      "<text id=\"3\" x=\"15\" y=\"125\" width=\"150\" height=\"10\" str=\"wide text\"/>"
      "</page></pdf2xml>";
  ASSERT_TRUE(tree.load_buffer(xml.data(), xml.size(), "wide").ok());
  Data_Table table;
  ASSERT_TRUE(table.build(tree).ok());
  const auto rows = rows_of(table);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(cell_text(*rows[1], 16), "wide text");
  // The span counts the columns beyond the first, so 1 means that the text covers two. The covered
  // column gets no cell.
  EXPECT_EQ(rows[1]->cell(16)->span, 1);
  EXPECT_EQ(rows[1]->cell(17), nullptr);
}

// ---- cells and rows -------------------------------------------------------------

TEST(DataCell, AddLinesCutsAtHardSpacesAndLineFeeds) {
  struct Row { const char* name; const char* text; std::vector<std::string> fragments; };
  // Blanks at the ends are trimmed, and each hard space or line feed is a cut. A cut at the very
  // end still opens a fragment, so "a\n" gives two, the second empty.
  const Row rows[] = {
      {"plain, trimmed", "  abc  ", {"abc"}},
      {"hard space", "a\u00A0b"_cp, {"a", "b"}},
      {"line feed", "a\nb", {"a", "b"}},
      {"ending in a line feed", "a\n", {"a", ""}},
      {"empty", "", {""}},
  };
  // Each text is given as a C string, a view and a string to move from; a second call
  // appends its fragments after the first's.
  for (const Row& r : rows) {
    for (int how = 0; how < 3; ++how) {
      SCOPED_TRACE(std::string(r.name) + (how == 0 ? " (C string)" : how == 1 ? " (view)" : " (moved)"));
      Data_Cell c;
      // The second call has to add to the cell, not replace it: "a\nb" given twice leaves a, b, a,
      // b.
      for (int call = 0; call < 2; ++call) {
        if (how == 0) c.add_lines(r.text, 20, 2);
        if (how == 1) c.add_lines(std::string_view(r.text), 20, 2);
        if (how == 2) c.add_lines(std::string(r.text), 20, 2);
        std::vector<std::string> got;
        for (const Pdf_Text* f : c.fragments()) {
          got.push_back(f->text);
          // Each fragment points back to its cell, including those added by the second call.
          EXPECT_EQ(f->owner, &c);
          EXPECT_EQ(f->origin_col, 20);
        }
        std::vector<std::string> expected = r.fragments;
        if (call == 1) expected.insert(expected.end(), r.fragments.begin(), r.fragments.end());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(c.span, 2);
      }
    }
  }
  Data_Cell c;
  c.add_lines(nullptr, 0, 0);
  // This differs from an empty string, which adds an empty fragment on every call.
  EXPECT_EQ(c.fragment_count(), 1);  // a NULL text gives a cell its one empty fragment
  c.add_lines(nullptr, 0, 0);
  EXPECT_EQ(c.fragment_count(), 1);  // and nothing more
}

TEST(DataCell, DeletingTheLastFragmentLeavesOneEmptyFragment) {
  Data_Cell c;
  Pdf_Text* only = c.add_text("x");
  only->remove();
  // A cell is never left without a fragment, so fragment(0) can be read even after the only one
  // was removed.
  ASSERT_EQ(c.fragment_count(), 1);
  EXPECT_EQ(c.fragment(0)->text, "");
  EXPECT_TRUE(c.is_empty());

  c.set_text("a");
  c.add_text("");
  c.add_text("b");
  c.add_text("");
  // Takes out the empty fragments wherever they stand: a, "", b, "" becomes a, b.
  c.drop_empty_fragments();
  EXPECT_EQ(c.fragment_count(), 2);
  EXPECT_TRUE(c.contains("b"));
  EXPECT_FALSE(c.equals("a"));
}

TEST(DataRow, MergeCellsPutsALineFeedFragmentOnlyBetweenTexts) {
  Data_Row r(20);
  r.cell_create(16)->add_text("first");
  r.cell_create(17)->add_text("second");
  // The first argument is the source and the second the target; the source slot is left without a
  // cell.
  r.merge_cells(17, 16);
  EXPECT_EQ(cell_text(r, 16), "first|\n|second");
  EXPECT_EQ(r.cell(17), nullptr);

  r.merge_cells(16, 18);  // into an absent cell: no line feed
  EXPECT_EQ(cell_text(r, 18), "first|\n|second");
  r.merge_cells(18, 18);  // the same column: nothing
  r.merge_cells(-1, 18);
  EXPECT_EQ(cell_text(r, 18), "first|\n|second");
  // The search is for a part of a text: "sec" is found inside "second".
  EXPECT_EQ(r.find_last_col("sec"), 18);
  EXPECT_EQ(r.find_last_col("zzz"), -1);
}

TEST(DataRow, CellSlotsAndMoves) {
  Data_Row r(3);
  EXPECT_EQ(r.cell_count(), 3);
  // Asks whether the slots exist, not whether they are filled: a row of three has column 2 but not
  // column 3.
  EXPECT_TRUE(r.has_cols({0, 2}));
  EXPECT_FALSE(r.has_cols({0, 3}));
  EXPECT_EQ(r.cell_get(7), nullptr);
  r.cell_create(5)->add_text("x");
  EXPECT_EQ(r.cell_count(), 6);
  // A column outside the row does not count as empty, while a slot inside it without a cell does.
  EXPECT_FALSE(r.col_empty(-1));
  EXPECT_TRUE(r.col_empty(0));
  EXPECT_TRUE(r.empty_except({5}));
  r.cell_create(0)->add_text("a");
  r.move_cells({{5, 0}, {0, 5}});  // a swap: each takes what the other held before
  EXPECT_EQ(cell_text(r, 0), "x");
  EXPECT_EQ(cell_text(r, 5), "a");
  // Takes out the slot itself, so later cells move one to the left: six slots become five and "a"
  // goes from column 5 to 4. To empty a slot and leave the others in place, drop_cell is the call.
  r.remove_cell(0);
  EXPECT_EQ(r.cell_count(), 5);
  EXPECT_EQ(cell_text(r, 4), "a");
}

// A row of another kind than the data rows, as the view's rows are: it stores every slot
// from column 0 on, where a data row may leave out the reserved ones.
class Other_Row final : public Row_Node {
public:
  explicit Other_Row(int cell_slots) : Row_Node(cell_slots) {}

protected:
  // Has to return a Data_Cell, because the model check and slot_text cast this row's cells to that
  // type.
  std::unique_ptr<Pdf_Cell> create_cell() override { return std::make_unique<Data_Cell>(); }
};

// A row stores only the slots from its first to its last cell: every operation on the
// slots must read as on a slot per column, whichever side of the stored ones it touches
// and whether the row's array is grown, widened to the left or reused.
template <class Row>
void check_slots_against_a_model() {
  // The fixed seed repeats the same steps on each run, so the round named in a failure can be
  // replayed.
  std::mt19937 random(51);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    const int width = 1 + static_cast<int>(random() % 30);
    Row r(width);
    // Labels are never empty strings, so "" can stand for a slot without a cell.
    std::vector<std::string> model(static_cast<size_t>(width));  // "" an empty slot
    int label = 0;
    // Gives -1 up to two past the last column, for a row of three slots -1 to 4, so operations
    // also hit both sides of the row. It works for a row of no slots too, where the range is -1 to
    // 1.
    const auto any_col = [&] { return static_cast<int>(random() % (model.size() + 3)) - 1; };
    for (int step = 0; step < 60; ++step) {
      const int col = any_col();
      const bool inside = col >= 0 && col < static_cast<int>(model.size());
      switch (random() % 5) {
        case 0:
          if (col < 0) break;
          if (!inside) model.resize(static_cast<size_t>(col) + 1);
          // Text goes only into an empty slot, as adding to an existing cell would append a
          // fragment that the model does not follow.
          if (model[static_cast<size_t>(col)].empty()) {
            model[static_cast<size_t>(col)] = "c" + std::to_string(++label);
            static_cast<Data_Cell*>(r.cell_create(col))->add_text(model[static_cast<size_t>(col)].c_str());
          }
          break;
        case 1:
          r.remove_cell(col);
          if (inside) model.erase(model.begin() + col);
          break;
        case 2: {
          // Can cut the row down to nothing as well as widen it; cells beyond the new count are
          // gone even if the row grows again later.
          const int n = static_cast<int>(random() % 32);
          r.set_cell_count(n);
          model.resize(static_cast<size_t>(n));
          break;
        }
        case 3: {
          const int to = any_col();
          r.move_cells({{col, to}});
          // A move to the same column or to one outside the row changes nothing. Moving an empty
          // slot is a real move: it clears the target, which the copy of "" into the model
          // reproduces.
          if (inside && to >= 0 && to < static_cast<int>(model.size()) && to != col) {
            model[static_cast<size_t>(to)] = model[static_cast<size_t>(col)];
            model[static_cast<size_t>(col)].clear();
          }
          break;
        }
        default:
          r.drop_cell(col);
          if (inside) model[static_cast<size_t>(col)].clear();
      }
      ASSERT_EQ(r.cell_count(), static_cast<int>(model.size()));
      // Reads one column before the row and two after it as well, which must give no cell instead
      // of touching memory outside the array.
      for (int c = -1; c < static_cast<int>(model.size()) + 2; ++c) {
        const bool held = c >= 0 && c < static_cast<int>(model.size()) && !model[static_cast<size_t>(c)].empty();
        ASSERT_EQ(slot_text(r, c), held ? model[static_cast<size_t>(c)] : "<none>") << "column " << c;
      }
    }
  }
}

TEST(DataRow, SlotsOutsideTheStoredOnesReadAsEmpty) {
  check_slots_against_a_model<Data_Row>();
  check_slots_against_a_model<Other_Row>();
}

TEST(PdfTable, DeletingTheLastAppendedRowKeepsAppendingInPlace) {
  Data_Table t;
  t.set_col_count(2);
  auto* a = static_cast<Data_Row*>(t.append_row(std::make_unique<Data_Row>(2)));
  auto* b = static_cast<Data_Row*>(t.append_row(std::make_unique<Data_Row>(2)));
  // Removing the last row has to move the append position back to the row before it; otherwise the
  // next append would link to a row that is gone.
  EXPECT_EQ(b->remove_return_prev(), a);
  EXPECT_EQ(t.last_appended(), a);
  // The row left alone returns itself and stays in the table, so the caller always gets a row it
  // can go on from. Together with c below that makes two.
  EXPECT_EQ(a->remove_return_prev(), a);  // no previous row: not deleted
  auto* c = t.append_row(std::make_unique<Data_Row>(2));
  EXPECT_EQ(a->next(), c);
  EXPECT_EQ(t.row_count(), 2);
}

}  // namespace

namespace {

// Moving the runs' texts out of the tree builds the same table, at once or page by page
// as the pages come, and leaves the runs in the tree without text.
TEST(DataTableBuild, TakingTheTextsBuildsTheSameTable) {
  // Each layout is built by copying and again by taking the texts, and the two tables must agree
  // in texts, column types and row flags.
  for (const char* name : {"two_column_table.xml", "totals_without_rule.xml", "header_keywords.xml", "outside_word.xml",
                           "three_pages.xml", "nearest_rules.xml", "table_gaps.xml"})
    for (const bool page_by_page : {false, true}) {
      SCOPED_TRACE(std::string(name) + (page_by_page ? ", page by page" : ""));
      Built copied;
      build(copied, name);
      Built taken;
      Kv_Ui_Scope scope(taken.ui);
      if (page_by_page) {
        build(taken, "two_column_table.xml");  // what a table built before holds goes
        ASSERT_TRUE(taken.tree.load(fixture(name)).ok());
        // Has to come before the first page. It drops the rows of the table built above, which
        // would otherwise stand in front of the new ones and break the comparison.
        taken.table.start_build();
        for (Smp_Node* page = taken.tree.root()->first_child(); page; page = page->next())
          taken.table.build_page_taking_texts(*static_cast<Pdf_Xml_Node*>(page));
      } else {
        ASSERT_TRUE(taken.tree.load(fixture(name)).ok());
        ASSERT_TRUE(taken.table.build_taking_texts(taken.tree).ok());
      }
      // Compares the texts in one go; keys, header and outside flags are not part of the columns
      // shown in it and are compared row by row further down.
      EXPECT_EQ(data_table_tsv(taken.table), data_table_tsv(copied.table));
      EXPECT_EQ(taken.table.col_count(), copied.table.col_count());
      for (int col = 0; col < copied.table.col_count(); ++col)
        EXPECT_EQ(taken.table.get_col_type(col), copied.table.get_col_type(col)) << "column " << col;
      const auto taken_rows = rows_of(taken.table);
      const auto copied_rows = rows_of(copied.table);
      ASSERT_EQ(taken_rows.size(), copied_rows.size());
      for (size_t i = 0; i < taken_rows.size(); ++i) {
        EXPECT_EQ(taken_rows[i]->key, copied_rows[i]->key);
        EXPECT_EQ(taken_rows[i]->header, copied_rows[i]->header);
        EXPECT_EQ(taken_rows[i]->outside, copied_rows[i]->outside);
      }
      int runs = 0, runs_with_text = 0;
      for (Smp_Node* n = taken.tree.root(); n; n = n->next_in_tree()) {
        const auto* node = static_cast<const Pdf_Xml_Node*>(n);
        // The kind is checked before the cast to Text_Node, since the walk passes pages and rules
        // too.
        if (node->kind != PXK_TEXT) continue;
        ++runs;
        if (!static_cast<const Text_Node*>(node)->text.empty()) ++runs_with_text;
      }
      EXPECT_GT(runs, 0);
      // A text stays where it was cut or trimmed (copied then), or when it lay in no column.
      EXPECT_LT(runs_with_text, runs);
    }
}

TEST(DataTableTsv, OneLinePerRowWithAnEmptyKindBeforeRecognition) {
  Built b;
  build(b, "two_column_table.xml");
  // The table has 18 columns but only three are written, under their type captions. The leading
  // tab on each row is the kind column, still empty.
  EXPECT_EQ(data_table_tsv(b.table),
            "Typ\tNr\tOpis\n"
            "\tNr\tOpis\n"
            "\t1\tRoboty  ziemne\n"
            "\t\twykop\n"
            "\t\tab cd\n");
}

}  // namespace

namespace {

// Mutated layouts go through the reader and the builder without a crash or a leak
// (the sanitizers watch); each either loads or fails with message 16 or 17.
TEST(DataTableBuild, MutatedLayoutFilesNeverCrashReaderOrBuilder) {
  const std::string original = test_support::read_file(fixture("header_keywords.xml"));
  ASSERT_FALSE(original.empty());
  std::mt19937 random(2026);
  // Characters that matter to markup and to numbers, so that edits often hit tags, quotes and
  // coordinates. The index leaves out the terminating zero of the array.
  const char alphabet[] = "<>/=\"' 0123456789.-e\xA0\xB6xyz";
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = original;
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      // Needs a text that is not empty, since the remainder by zero is undefined. The erase below
      // can use up everything, so each edit ends by putting back at least one byte.
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = alphabet[random() % (sizeof alphabet - 1)]; break;
        case 1: bytes.erase(at, 1 + random() % 20); break;
        // The piece to insert is a copy of up to 39 bytes from the same text, which repeats or
        // nests parts of tags.
        default: bytes.insert(at, bytes.substr(random() % bytes.size(), random() % 40)); break;
      }
      if (bytes.empty()) bytes = "<";
    }
    Pdf_Xml_Tree tree;
    const Kv_Status status = tree.load_buffer(bytes.data(), bytes.size(), "mutated");
    if (!status.ok()) {
      EXPECT_EQ(status.kind(), Kv_Status_Kind::format_error);
      continue;
    }
    Data_Table table;
    // Whatever the reader accepts the builder has to accept too, however odd the geometry. Writing
    // the result out afterwards walks the rows and cells, so a bad link between them would come to
    // light there.
    EXPECT_TRUE(table.build(tree).ok());
    (void)data_table_tsv(table);
  }
}

}  // namespace
