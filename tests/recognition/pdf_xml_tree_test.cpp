#include "recognition/pdf_xml_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "recognition/fixture_path.h"
#include "recognition/layout_order.h"
#include "recognition/stable_merge_sort.h"
#include "support/layout_tree_diff.h"

namespace {

using recognition_test::fixture;

std::vector<const Table_Node*> tables_of(const Pdf_Xml_Tree& tree) {
  std::vector<const Table_Node*> out;
  for (Smp_Node* n = tree.root(); n; n = n->next_in_tree())
    if (static_cast<Pdf_Xml_Node*>(n)->kind == PXK_TABLE) out.push_back(static_cast<Table_Node*>(n));
  return out;
}

std::vector<const Text_Node*> runs_of(const Pdf_Xml_Tree& tree) {
  std::vector<const Text_Node*> out;
  for (Smp_Node* n = tree.root(); n; n = n->next_in_tree())
    if (static_cast<Pdf_Xml_Node*>(n)->kind == PXK_TEXT) out.push_back(static_cast<Text_Node*>(n));
  return out;
}

std::vector<std::string> texts_of(const Pdf_Xml_Tree& tree) {
  std::vector<std::string> out;
  for (const Text_Node* r : runs_of(tree)) out.push_back(r->text);
  return out;
}

int pages_of(const Pdf_Xml_Tree& tree) {
  int n = 0;
  for (Smp_Node* p = tree.root_node()->first_child(); p; p = p->next()) ++n;
  return n;
}

struct Loaded {
  Kv_Scripted_Ui ui;
  Pdf_Xml_Tree tree;
  Kv_Status status;
};

void load(Loaded& l, const char* name) {
  Kv_Ui_Scope scope(l.ui);
  l.status = l.tree.load(fixture(name));
}

TEST(PdfXmlTree, ReadsPagesTablesAndRunsOfARuledTable) {
  Loaded l;
  load(l, "two_column_table.xml");
  ASSERT_TRUE(l.status.ok()) << l.status.message();
  EXPECT_EQ(l.tree.page_count(), 1);
  EXPECT_EQ(pages_of(l.tree), 1);
  const auto* page = static_cast<Page_Node*>(l.tree.root_node()->first_child());
  EXPECT_EQ(page->width, 595);
  EXPECT_EQ(page->height, 842);

  const auto tables = tables_of(l.tree);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->x_min, 50);
  EXPECT_EQ(tables[0]->x_max, 300);
  EXPECT_EQ(tables[0]->y_min, 100);
  EXPECT_EQ(tables[0]->y_max, 160);
  // Three verticals and three horizontals, none merged.
  EXPECT_EQ(tables[0]->lines.size(), 6u);
  EXPECT_TRUE(l.ui.dialogs.empty());
}

TEST(PdfXmlTree, JoinsWordsIntoRunsByTheirGap) {
  Loaded l;
  load(l, "two_column_table.xml");
  ASSERT_TRUE(l.status.ok());
  // "Roboty" and "ziemne" are 5 pt apart (>= 0.2 x 10): two blanks; "wyk" and "op"
  // 0.5 pt apart: nothing between; the hard space inside "ab cd" became a blank.
  EXPECT_EQ(texts_of(l.tree), (std::vector<std::string>{"Nr", "Opis", "1", "Roboty  ziemne", "wykop", "ab cd"}));
  const auto runs = runs_of(l.tree);
  EXPECT_DOUBLE_EQ(runs[3]->width, 225 - 155);
}

TEST(PdfXmlTree, BoundsRunsByTheNearestRules) {
  Loaded l;
  load(l, "nearest_rules.xml");
  ASSERT_TRUE(l.status.ok());
  const auto runs = runs_of(l.tree);
  ASSERT_EQ(texts_of(l.tree), (std::vector<std::string>{"left", "x", "mid"}));
  struct Row { const char* name; double left, right, top, bottom; };
  const Row rows[] = {
      {"left", 10, 60, 100, 130},
      // Touches "left", but a rule stands between them: a run of its own.
      {"x", 60, 110, 100, 130},
      {"mid", 60, 110, 130, 160},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(runs[i]->cell_left, rows[i].left);
    EXPECT_EQ(runs[i]->cell_right, rows[i].right);
    EXPECT_EQ(runs[i]->cell_top, rows[i].top);
    EXPECT_EQ(runs[i]->cell_bottom, rows[i].bottom);
    EXPECT_EQ(runs[i]->outside, 0);
  }
  // The column boundaries follow the cells: 10 | 60 | 110 | 160 (the last column kept).
  const auto tables = tables_of(l.tree);
  ASSERT_TRUE(tables[0]->columns);
  EXPECT_EQ(tables[0]->columns->left, (std::vector<double>{10, 60, 110}));
  EXPECT_EQ(tables[0]->columns->right, (std::vector<double>{60, 110, 160}));
}

TEST(PdfXmlTree, SplitsTablesAtVerticalGapsOverFifteenPoints) {
  Loaded l;
  load(l, "table_gaps.xml");
  ASSERT_TRUE(l.status.ok());
  const auto tables = tables_of(l.tree);
  ASSERT_EQ(tables.size(), 2u);
  // The lone rule at y 50 started nothing; 15.0 below the first grid is the same table.
  EXPECT_EQ(tables[0]->y_min, 100);
  EXPECT_EQ(tables[0]->y_max, 200);
  EXPECT_EQ(tables[1]->y_min, 215.5);
  EXPECT_EQ(tables[1]->y_max, 260);
  std::vector<std::string> first, second;
  for (Smp_Node* n = tables[0]->first_child(); n; n = n->next()) first.push_back(static_cast<Text_Node*>(n)->text);
  for (Smp_Node* n = tables[1]->first_child(); n; n = n->next()) second.push_back(static_cast<Text_Node*>(n)->text);
  EXPECT_EQ(first, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(second, (std::vector<std::string>{"C"}));
}

// A printout ruled with horizontal lines only, with the user's column markers running the
// whole page height as the extraction writes them: a title above the rules, a heading and
// two rows between rules 100..160 (columns 50 | 100 | 300 | 500), and a page footer.
std::string marked_page(const std::vector<double>& markers) {
  std::string s = "<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\n<pdf2xml pages=\"1\">\n"
                  "<page width=\"595\" height=\"842\">\n";
  for (double y : {100, 120, 140, 160})
    s += "<line x1=\"50\" y1=\"" + std::to_string(y) + "\" x2=\"500\" y2=\"" + std::to_string(y) + "\"></line>\n";
  for (double x : markers)
    s += "<line x1=\"" + std::to_string(x) + "\" y1=\"0\" x2=\"" + std::to_string(x) + "\" y2=\"842\"></line>\n";
  int id = 0;
  const auto text = [&](double x, double y, const char* str) {
    s += "<text id=\"" + std::to_string(++id) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"30\" height=\"10\" str=\"" + str + "\"/>\n";
  };
  text(60, 40, "Kosztorys");
  text(55, 105, "Lp.");
  text(105, 105, "Opis");
  text(305, 105, "Ilosc");
  text(55, 125, "1");
  text(105, 125, "Wykop");
  text(305, 125, "12,5");
  text(55, 145, "2");
  text(105, 145, "Nasyp");
  text(305, 145, "3,0");
  text(60, 800, "-");
  text(105, 800, "1");
  return s + "</page>\n</pdf2xml>\n";
}

TEST(PdfXmlTree, ColumnMarkersEndAtTheHorizontalRules) {
  struct Case { const char* name; std::vector<double> markers; std::vector<double> lefts, rights; };
  const Case cases[] = {
      {"every boundary", {50, 100, 300, 500}, {50, 100, 300}, {100, 300, 500}},
      // The ends of the rules close the outer cells.
      {"inner boundaries only", {100, 300}, {50, 100, 300}, {100, 300, 500}},
      {"one boundary missing", {50, 100, 500}, {50, 100}, {100, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = marked_page(c.markers);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    Pdf_Xml_Tree tree;
    ASSERT_TRUE(tree.load_buffer(xml.data(), xml.size(), "buffer").ok());
    const auto tables = tables_of(tree);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->y_min, 100);
    EXPECT_EQ(tables[0]->y_max, 160);
    for (const Text_Node* r : runs_of(tree)) {
      SCOPED_TRACE(r->text);
      const bool title_or_footer = r->y < 100 || r->y > 160;
      EXPECT_EQ(r->outside, title_or_footer ? 1 : 0);
      if (title_or_footer) continue;
      EXPECT_EQ(r->cell_top, r->y < 120 ? 100 : r->y < 140 ? 120 : 140);
      EXPECT_LE(r->cell_left, r->x);
      EXPECT_GE(r->cell_right, r->x + r->width);
    }
    ASSERT_TRUE(tables[0]->columns);
    EXPECT_EQ(tables[0]->columns->left, c.lefts);
    EXPECT_EQ(tables[0]->columns->right, c.rights);
  }
}

// A grid of two columns (50 | 100 | 300, rules 100..160) with a word in each cell of its
// first row, and the lines of a note beside it ("x1 y1 x2 y2" each) with a word at 370, 125.
std::string page_with_note(const std::vector<std::vector<double>>& note) {
  std::string s = "<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\n<pdf2xml pages=\"1\">\n"
                  "<page width=\"842\" height=\"595\">\n";
  const auto line = [&](double x1, double y1, double x2, double y2) {
    s += "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" + std::to_string(x2) +
         "\" y2=\"" + std::to_string(y2) + "\"></line>\n";
  };
  for (double x : {50, 100, 300}) line(x, 100, x, 160);
  for (double y : {100, 120, 140, 160}) line(50, y, 300, y);
  for (const auto& l : note) line(l[0], l[1], l[2], l[3]);
  s += "<text id=\"1\" x=\"55\" y=\"125\" width=\"20\" height=\"10\" str=\"1\"/>\n"
       "<text id=\"2\" x=\"105\" y=\"125\" width=\"40\" height=\"10\" str=\"Wykop\"/>\n"
       "<text id=\"3\" x=\"370\" y=\"125\" width=\"40\" height=\"10\" str=\"Uwagi\"/>\n";
  return s + "</page>\n</pdf2xml>\n";
}

std::vector<std::vector<double>> box(double left, double top, double right, double bottom) {
  return {{left, top, right, top}, {left, bottom, right, bottom}, {left, top, left, bottom}, {right, top, right, bottom}};
}

std::vector<std::vector<double>> with(std::vector<std::vector<double>> lines, std::vector<double> more) {
  lines.push_back(std::move(more));
  return lines;
}

TEST(PdfXmlTree, AStrokedBoxApartFromTheTableIsNoPartOfIt) {
  struct Case { const char* name; std::vector<std::vector<double>> note; bool apart; double x_max; };
  const Case cases[] = {
      {"box to the right, 60 points apart", box(360, 110, 500, 150), true, 300},
      {"box in the table's band past its bottom", box(360, 130, 500, 180), true, 300},
      // Boxes that belong to the table's drawing stay in it, as they always read.
      {"box touching the outer rule", box(300, 110, 500, 150), false, 500},
      {"box within the tolerance of the outer rule", box(301.5, 110, 500, 150), false, 500},
      {"box sharing the table's top rule", with(box(360, 100, 500, 150), {300, 100, 360, 100}), false, 500},
      {"box with a column rule of its own", with(box(360, 110, 500, 150), {430, 110, 430, 150}), false, 500},
      {"open frame (no bottom rule)", {{360, 110, 500, 110}, {360, 110, 360, 150}, {500, 110, 500, 150}}, false, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = page_with_note(c.note);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    Pdf_Xml_Tree tree;
    ASSERT_TRUE(tree.load_buffer(xml.data(), xml.size(), "buffer").ok());
    const auto tables = tables_of(tree);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->x_min, 50);
    EXPECT_EQ(tables[0]->x_max, c.x_max);
    EXPECT_EQ(tables[0]->y_min, 100);
    EXPECT_EQ(tables[0]->y_max, c.apart ? 160 : std::max(160.0, c.note[1][1]));
    const auto runs = runs_of(tree);
    ASSERT_EQ(texts_of(tree), (std::vector<std::string>{"1", "Wykop", "Uwagi"}));
    EXPECT_EQ(runs[0]->outside, 0);
    EXPECT_EQ(runs[1]->outside, 0);
    EXPECT_EQ(runs[2]->outside, c.apart ? 1 : 0);
    ASSERT_TRUE(tables[0]->columns);
    if (c.apart) {
      EXPECT_EQ(tables[0]->lines.size(), 7u);
      EXPECT_EQ(tables[0]->columns->left, (std::vector<double>{50, 100}));
      EXPECT_EQ(tables[0]->columns->right, (std::vector<double>{100, 300}));
    } else {
      EXPECT_GT(tables[0]->lines.size(), 7u);
      EXPECT_GT(tables[0]->columns->count(), 2);
    }
  }
}

TEST(PdfXmlTree, AStrokedBoxLeftOfTheTableIsNoPartOfIt) {
  const std::string xml = page_with_note(box(5, 110, 40, 150));
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Pdf_Xml_Tree tree;
  ASSERT_TRUE(tree.load_buffer(xml.data(), xml.size(), "buffer").ok());
  const auto tables = tables_of(tree);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->x_min, 50);
  EXPECT_EQ(tables[0]->x_max, 300);
  EXPECT_EQ(tables[0]->lines.size(), 7u);
}

TEST(PdfXmlTree, AWordDrawnAgainOverItsRunIsReadOnce) {
  auto text = [](int id, const char* x, const char* width, const char* str) {
    return std::string("   <text id=\"") + std::to_string(id) + "\" x=\"" + x + "\" y=\"105.0000\" width=\"" + width +
           "\" height=\"10.0000\" str=\"" + str + "\"/>\n";
  };
  // Fake bold: the copy 0.3 pt to the right, cut into other words than the original;
  // a word after the run is no copy, even of the same letters.
  const std::string xml = "<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\n<pdf2xml pages=\"1\">\n<page width=\"595\" "
                          "height=\"842\">\n" +
                          text(1, "55.0000", "60.0000", "Podsumowanie") + text(2, "120.0000", "50.0000", "kosztorysu") +
                          text(3, "55.3000", "60.0000", "Podsumowanie") + text(4, "120.3000", "50.0000", "kosztorysu") +
                          text(5, "175.0000", "50.0000", "kosztorysu") + "</page>\n</pdf2xml>\n";
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Pdf_Xml_Tree tree;
  ASSERT_TRUE(tree.load_buffer(xml.data(), xml.size(), "buffer").ok());
  EXPECT_EQ(texts_of(tree), (std::vector<std::string>{"Podsumowanie  kosztorysu  kosztorysu"}));
}

TEST(PdfXmlTree, OrdersWordsOnOneLineWithinHalfTheSmallerHeight) {
  Loaded l;
  load(l, "line_order.xml");
  ASSERT_TRUE(l.status.ok());
  // B lies 4 pt below A (half of B's 8 pt): one line, B first, joined; D lies 5 pt
  // below C: lines of their own.
  EXPECT_EQ(texts_of(l.tree), (std::vector<std::string>{"B  A", "C", "D"}));
}

TEST(PdfXmlTree, PageWithoutRulesGetsOneTableAndOutsideRuns) {
  Loaded l;
  load(l, "no_rules.xml");
  ASSERT_TRUE(l.status.ok());
  const auto tables = tables_of(l.tree);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->x_min, 9999.0);
  EXPECT_EQ(tables[0]->x_max, 0.0);
  const auto runs = runs_of(l.tree);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->outside, 1);
  EXPECT_FALSE(runs[0]->has_right_bound());
}

TEST(PdfXmlTree, PolishLettersArriveAsWindows1250) {
  Loaded l;
  load(l, "header_keywords.xml");
  ASSERT_TRUE(l.status.ok());
  const auto texts = texts_of(l.tree);
  ASSERT_GE(texts.size(), 2u);
  // Written as ISO-8859-2 (ś = B6), read back as Windows-1250 (ś = 9C).
  EXPECT_EQ(texts[1], win::utf8_to_cp1250("Ilość jedn"));
  EXPECT_EQ(texts[1], "Ilość jedn"_cp);
}

TEST(PdfXmlTree, ProgressIsAskedOncePerPageAndCancelKeepsThePagesBefore) {
  int calls = 0;
  Pdf_Xml_Tree tree([&calls] { return ++calls == 2; });
  const Kv_Status status = tree.load(fixture("three_pages.xml"));
  EXPECT_EQ(status.kind(), Kv_Status_Kind::cancelled);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pages_of(tree), 1);
  EXPECT_EQ(texts_of(tree), (std::vector<std::string>{"p1"}));

  calls = -10;  // never 2 again: all three pages
  ASSERT_TRUE(tree.load(fixture("three_pages.xml")).ok());
  EXPECT_EQ(calls, -7);
  EXPECT_EQ(pages_of(tree), 3);
}

TEST(PdfXmlTree, UnreadableAndForeignFilesShowTheirMessages) {
  struct Row {
    const char* name;
    const char* file;
    Kv_Status_Kind kind;
    const char* text_start;  // Windows-1250
  };
  const Row rows[] = {
      {"missing file", "no_such_file.xml", Kv_Status_Kind::io_error, "Nie można odczytać zbioru \""_cp},
      {"truncated XML", "truncated.xml", Kv_Status_Kind::format_error, "Nie można odczytać zbioru \""_cp},
      {"a coordinate that is no number", "not_a_number.xml", Kv_Status_Kind::format_error,
       "Nie można odczytać zbioru \""_cp},
      {"root is not pdf2xml", "foreign_root.xml", Kv_Status_Kind::format_error, "Plik \""},
      // Pages are built as they are read: a fault after a complete page leaves none.
      {"truncated after a page", "truncated_after_a_page.xml", Kv_Status_Kind::format_error,
       "Nie można odczytać zbioru \""_cp},
      {"no number on the second page", "not_a_number_on_page_2.xml", Kv_Status_Kind::format_error,
       "Nie można odczytać zbioru \""_cp},
      {"a page count that is no number", "page_count_no_number.xml", Kv_Status_Kind::format_error,
       "Nie można odczytać zbioru \""_cp},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Loaded l;
    load(l, r.file);
    EXPECT_EQ(l.status.kind(), r.kind);
    EXPECT_EQ(l.status.message().rfind(r.text_start, 0), 0u) << l.status.message();
    EXPECT_NE(l.status.message().find(fixture(r.file)), std::string::npos);
    ASSERT_EQ(l.ui.dialogs.size(), 1u);
    EXPECT_EQ(l.ui.dialogs[0].text, l.status.message());
    EXPECT_EQ(l.tree.root_node()->first_child(), nullptr);
  }
}

TEST(PdfXmlTree, MissingAttributesReadAsZeroWithoutFailing) {
  Loaded l;
  load(l, "missing_attributes.xml");
  EXPECT_TRUE(l.status.ok()) << l.status.message();
  EXPECT_EQ(l.tree.page_count(), 0);
  EXPECT_EQ(texts_of(l.tree), (std::vector<std::string>{"a"}));
}

TEST(PdfXmlTree, SecondLoadStartsFromAnEmptyRoot) {
  Loaded l;
  load(l, "two_column_table.xml");
  ASSERT_TRUE(l.status.ok());
  load(l, "no_rules.xml");
  ASSERT_TRUE(l.status.ok());
  EXPECT_EQ(pages_of(l.tree), 1);
  EXPECT_EQ(texts_of(l.tree), (std::vector<std::string>{"loose"}));
}

// More elements on one page than any printout has: refused rather than ground through.
std::string huge_page() {
  std::string s = "<pdf2xml pages=\"1\"><page width=\"595\" height=\"842\">";
  for (int i = 0; i < 50001; ++i) s += "<line x1=\"1\" y1=\"1\" x2=\"1\" y2=\"9\"></line>";
  return s + "</page></pdf2xml>";
}

TEST(PdfXmlTree, BadBuffersNeverCrash) {
  const std::string cases[] = {
      "",
      "<pdf2xml",
      "<pdf2xml pages=\"99999999999999\"></pdf2xml>",
      "<pdf2xml><page width=\"1e400\"></page></pdf2xml>",
      "<pdf2xml><page><text x=\"nan\" str=\"a\"/></page></pdf2xml>",
      "<pdf2xml><page><line x1=\"1\" y1=\"1\" x2=\"1\" y2=\"1e308\"></line></page></pdf2xml>",
      std::string(2000, '<'),
      huge_page(),
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 60));
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    Pdf_Xml_Tree tree;
    EXPECT_FALSE(tree.load_buffer(c.data(), c.size(), "buffer").ok());
  }
}

// ---- the parts ------------------------------------------------------------------

TEST(TableNodeLines, DuplicatesAndNearCollinearSegmentsAreMerged) {
  struct Row { const char* name; double second_x1, second_x2; size_t count; double x1, x2; };
  const Row rows[] = {
      {"the same line twice", 0, 100, 1, 0, 100},
      {"ends 10.0 apart", 110, 200, 1, 0, 200},
      {"ends 10.01 apart", 110.01, 200, 2, 0, 100},
      {"overlapping", 50, 150, 1, 0, 150},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Table_Node t(595, 842);
    t.add_line(100, 20, 0, 20);  // drawn right to left: stored x1 <= x2
    t.add_line(r.second_x1, 20, r.second_x2, 20);
    ASSERT_EQ(t.lines.size(), r.count);
    EXPECT_EQ(t.lines[0].x1, r.x1);
    EXPECT_EQ(t.lines[0].x2, r.x2);
    EXPECT_TRUE(t.lines[0].is_horizontal());
  }
  Table_Node t(595, 842);
  t.add_line(5, 0, 5, 50);
  t.add_line(9, 0, 9, 50);    // another x: kept
  t.add_line(5, 55, 5, 90);   // vertical, 5 apart: merged
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[0].x1, 9);  // the merged line moved to the end
  EXPECT_EQ(t.lines[1].y1, 0);
  EXPECT_EQ(t.lines[1].y2, 90);
}

// Lines taken at once meet only the lines of their own rule, yet the list comes out as
// one line after another makes it: a merged line moves to the end, a repeat is dropped.
TEST(TableNodeLines, TakenAtOnceAsOneAfterAnother) {
  using Line = Table_Node::Line;
  const std::vector<Line> added = {
      Line(0, 20, 100, 20), Line(5, 0, 5, 50),     Line(0, 40, 100, 40), Line(105, 20, 200, 20),
      Line(5, 0, 5, 50),    Line(-0.0, 60, 0, 90), Line(0, 0, 0, 55),    Line(3, 3, 9, 9),
      Line(3, 3, 9, 9),     Line(5, 52, 5, 70),    Line(300, 40, 250, 40),
  };
  Table_Node at_once(595, 842);
  at_once.add_lines(added);
  Table_Node one_by_one(595, 842);
  for (const Line& l : added) one_by_one.add_line(l.x1, l.y1, l.x2, l.y2);
  const auto text = [](const Table_Node& t) {
    std::string s;
    for (const Line& l : t.lines)
      s += std::to_string(static_cast<int>(l.x1)) + "," + std::to_string(static_cast<int>(l.y1)) + "," +
           std::to_string(static_cast<int>(l.x2)) + "," + std::to_string(static_cast<int>(l.y2)) + " ";
    return s;
  };
  EXPECT_EQ(text(at_once), "0,40,100,40 0,20,200,20 0,0,0,90 3,3,9,9 5,0,5,70 250,40,300,40 ");
  EXPECT_EQ(text(one_by_one), text(at_once));
}

TEST(TableNodeRow, SplitsColumnsOnlyBeyondTheTolerance) {
  struct Row {
    const char* name;
    double l, r;
    std::vector<double> left;
    std::vector<double> right;
  };
  // Width 350: tolerance trunc(350 / 35) = 10.
  const Row rows[] = {
      {"cell in the middle", 100, 200, {0, 100, 200}, {100, 200, 350}},
      {"starts within tolerance of the left", 9, 200, {0, 200}, {200, 350}},
      {"ends within tolerance of the right", 100, 341, {0, 100}, {100, 341}},
      {"the whole column", 0, 350, {0}, {350}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Table_Node::Row row(0, 350);
    row.split(r.l, r.r, 0);
    EXPECT_EQ(row.left, r.left);
    EXPECT_EQ(row.right, r.right);
  }
  // Many cells make more columns than the 32 a fixed array would hold.
  Table_Node::Row wide(0, 3500);  // tolerance 100
  for (int i = 0; i < 30; ++i) wide.split(110 + 105.0 * i, 113 + 105.0 * i, wide.count() - 1);
  EXPECT_EQ(wide.count(), 61);
  EXPECT_EQ(wide.right.back(), 3500);
  // But not without end: no page prints columns narrower than a point.
  Table_Node::Row absurd(0, 35000);
  for (int i = 0; i < 300; ++i) absurd.split(1010 + 105.0 * i, 1013 + 105.0 * i, absurd.count() - 1);
  EXPECT_LE(absurd.count(), Table_Node::Row::MAX_COLUMNS);
  EXPECT_EQ(absurd.right.back(), 35000);
}

// The searches of a run start where the last run's ended: whatever run came before, and
// in whatever order the runs come, each gets the bounds it gets alone.
TEST(TableNodeLines, ARunsBoundsDoNotDependOnTheRunBeforeIt) {
  Table_Node t(595, 842);
  t.x_min = 10;
  t.x_max = 410;
  t.y_min = 100;
  t.y_max = 400;
  // Column rules cut at every row (segments side by side on one x), rows ruled across.
  for (double x : {10.0, 60.0, 60.5, 110.0, 200.0, 290.0, 410.0})
    for (double y = 100; y < 400; y += 30) t.lines.emplace_back(x, y, x, y + 15);
  for (double y = 100; y <= 400; y += 15) t.lines.emplace_back(10, y, 410, y);
  t.lines.emplace_back(10, 250.5, 300, 250.5);  // long enough to count
  struct Place {
    double x, y;
  };
  std::vector<Place> runs;
  for (double y = 95; y < 410; y += 7.5)
    for (double x = 5; x < 420; x += 23) runs.push_back({x, y});
  const auto bounded = [&](Place at, Table_Node::Bounding_Lines& bounding) {
    Text_Node run(at.x, at.y, 20, 9, "w");
    t.cell_bounds(run, bounding);
    return std::vector<double>{run.cell_left, run.cell_right, run.cell_top, run.cell_bottom};
  };
  std::vector<std::vector<double>> alone;
  for (const Place& run : runs) {
    Table_Node::Bounding_Lines fresh = t.bounding_lines();
    alone.push_back(bounded(run, fresh));
  }
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const char* names[] = {"reading order", "backwards", "shuffled"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    if (name == names[1]) std::reverse(order.begin(), order.end());
    if (name == names[2]) std::shuffle(order.begin(), order.end(), std::mt19937(51));
    Table_Node::Bounding_Lines shared = t.bounding_lines();
    for (std::size_t i : order) EXPECT_EQ(bounded(runs[i], shared), alone[i]) << runs[i].x << " " << runs[i].y;
  }
}

TEST(StableMergeSort, ToleratesAComparisonThatIsNoStrictWeakOrder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, 9);
  std::vector<int> items(500);
  for (int& v : items) v = pick(random);
  std::vector<int> sorted = items;
  // Inconsistent: "a before b" depends on the call.
  stable_merge_sort(sorted, [&](int, int) { return pick(random) - 5; });
  std::vector<int> a = items, b = sorted;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);  // a permutation, nothing lost or invented

  std::vector<std::pair<int, int>> keyed = {{2, 0}, {1, 1}, {2, 2}, {1, 3}, {0, 4}};
  stable_merge_sort(keyed, [](auto x, auto y) { return x.first - y.first; });
  EXPECT_EQ(keyed, (std::vector<std::pair<int, int>>{{0, 4}, {1, 1}, {1, 3}, {2, 0}, {2, 2}}));
}

// Ruling lines as pages draw them (nearly by y: a rule's two edges swapped, the
// columns after the rows), and orders far from it, where insertion gives up: the
// line keys end in std::stable_sort's order either way, ties in their first order.
TEST(LayoutOrder, PutsLineKeysInTheStableSortsOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> lines;  // y1, x1
  };
  std::vector<std::pair<double, double>> drawn, reversed, many_ties;
  for (int row = 0; row < 40; ++row) {
    drawn.push_back({40.5 + row * 12, 30});  // the bottom edge first
    drawn.push_back({40.0 + row * 12, 30});
  }
  for (int column = 0; column < 8; ++column) drawn.push_back({40.0, 30.0 + column * 60});
  for (int i = 0; i < 200; ++i) reversed.push_back({1000.0 - i, 30});
  for (int i = 0; i < 60; ++i) many_ties.push_back({static_cast<double>(i % 3), static_cast<double>(i % 2)});
  const Case cases[] = {
      {"none", {}},
      {"one", {{10, 5}}},
      {"already in order", {{10, 5}, {10, 6}, {12, 0}}},
      {"as a table draws them", drawn},
      {"reversed", reversed},
      {"many ties", many_ties},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Layout_Sort_Key> keys;
    for (const auto& [y, x] : c.lines) {
      Layout_Sort_Key k;
      k.tag = LAYOUT_LINE_TAG;
      k.at = y;
      k.along = x;
      k.index = static_cast<std::uint16_t>(keys.size());
      keys.push_back(k);
    }
    std::vector<Layout_Sort_Key> expected = keys;
    std::stable_sort(expected.begin(), expected.end(), line_key_before);
    sort_line_keys(keys.begin(), keys.end());
    std::vector<int> expected_order, order;
    for (const Layout_Sort_Key& k : expected) expected_order.push_back(k.index);
    for (const Layout_Sort_Key& k : keys) order.push_back(k.index);
    EXPECT_EQ(order, expected_order);
  }
}

// Pages as printouts lay them out (lines of words left to right, rules between them)
// and pages that break the shortcut's conditions: sort_layout_keys gives the merge
// sort's order either way, and takes the shortcut on the printed ones.
TEST(LayoutOrder, GivesTheMergeSortsOrderWithOrWithoutTheShortcut) {
  struct Case {
    const char* name;
    double jitter;        // y of a word around its line's
    double spacing;       // between lines
    double tall;          // height of every fifth word (others 7)
    bool shuffled;        // the words out of printed order
    bool shortcut;        // the shortcut is to be taken
  };
  const Case cases[] = {
      {"printed lines", 0.0, 12.0, 7.0, false, true},
      {"words a little off their line", 1.5, 12.0, 7.0, false, true},
      {"a tall word reaching the next line", 0.0, 8.0, 20.0, false, false},
      {"lines nearly touching", 3.0, 5.0, 7.0, false, false},
      {"words out of order", 1.0, 12.0, 7.0, true, false},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int page = 0; page < 20; ++page) {
      std::vector<Layout_Sort_Key> keys;
      std::uniform_real_distribution<double> off(-c.jitter, c.jitter);
      int id = 0;
      for (int line = 0; line < 30; ++line) {
        const double y = 40 + line * c.spacing;
        for (int word = 0; word < 6; ++word) {
          Layout_Sort_Key k;
          k.tag = LAYOUT_TEXT_TAG;
          k.at = y + (word == 0 ? 0.0 : off(random));
          k.along = 30 + word * 50 + (word == 3 && line % 2 ? -50 : 0);  // a repeated x: id decides
          k.height = (id % 5 == 4) ? c.tall : 7.0;
          k.id = ++id;
          keys.push_back(k);
        }
        Layout_Sort_Key rule;
        rule.tag = LAYOUT_LINE_TAG;
        rule.at = y + c.spacing / 2 + (line % 3 == 0 ? 0.5 : 0.0);
        rule.along = line % 2 ? 30 : 300;
        keys.push_back(rule);
        if (line % 4 == 0) keys.push_back(rule);  // drawn twice
      }
      if (c.shuffled) std::shuffle(keys.begin(), keys.end(), random);
      for (size_t i = 0; i < keys.size(); ++i) keys[i].index = static_cast<std::uint16_t>(i);
      std::vector<Layout_Sort_Key> merged = keys, fast = keys, probe = keys;
      stable_merge_sort(merged, compare_layout_keys);
      sort_layout_keys(fast);
      std::vector<int> merged_order, fast_order;
      for (const Layout_Sort_Key& k : merged) merged_order.push_back(k.index);
      for (const Layout_Sort_Key& k : fast) fast_order.push_back(k.index);
      EXPECT_EQ(fast_order, merged_order);
      EXPECT_EQ(order_texts_in_line_order(probe), c.shortcut);
    }
  }
  // Values no page holds leave the shortcut: the sort decides.
  std::vector<Layout_Sort_Key> odd(2);
  odd[0].tag = odd[1].tag = LAYOUT_TEXT_TAG;
  odd[0].height = odd[1].height = 5;
  odd[1].at = std::nan("");
  EXPECT_FALSE(order_texts_in_line_order(odd));
  odd[1].at = 0;
  odd[1].tag = 3;  // another element
  EXPECT_FALSE(order_texts_in_line_order(odd));
}

}  // namespace

// ---- the tree built from each page as the layout is written ----------------------

namespace {

std::string layout_file(const std::vector<std::string>& pages) {
  std::string s = "<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\r\n<pdf2xml pages=\"" +
                  std::to_string(pages.size()) + "\">\r\n<title>t</title>\r\n";
  for (const std::string& p : pages) s += p;
  return s + "</pdf2xml>";
}

// A ruled table with a title, marker lines the whole page high, words escaped as the
// writer escapes them (entities, a reference for „, ISO-8859-2 ą), a line end and a tab
// in a word, and a picture's text without its line end.
const std::string written_page =
    "<page width=\"595\" height=\"842\">\r\n"
    "   <text id=\"1\" x=\"50.0000\" y=\"40.0000\" width=\"80.5000\" height=\"10.0000\" str=\"Tytu\xB3 &lt;&amp;&quot;&apos;&gt;\"/>\r\n"
    "   <text id=\"2\" x=\"60.0000\" y=\"110.1250\" width=\"30.0000\" height=\"9.0000\" str=\"&#8222;w\xB1ska&#8221;\"/>\r\n"
    "   <text id=\"3\" x=\"95.0000\" y=\"110.1250\" width=\"30.0000\" height=\"9.0000\" str=\"dalej\"/>\r\n"
    "   <text id=\"4\" x=\"160.0000\" y=\"110.0000\" width=\"20.0000\" height=\"9.0000\" str=\"a\nb\tc\"/>\r\n"
    "   <text id=\"5\" x=\"160.0000\" y=\"130.0000\" width=\"20.0000\" height=\"9.0000\" str=\"\"/>\r\n"
    "      <text id=\"6\" x=\"300.0000\" y=\"120.0000\" width=\"40.0000\" height=\"20.0000\" str=\"Obraz\"/>"
    "      <line x1=\"50.0000\" y1=\"100.0000\" x2=\"500.0000\" y2=\"100.0000\"></line>\r\n"
    "      <line x1=\"50.0000\" y1=\"160.0000\" x2=\"500.0000\" y2=\"160.0000\"></line>\r\n"
    "      <line x1=\"150.0000\" y1=\"100.0000\" x2=\"150.0000\" y2=\"160.0000\"></line>\r\n"
    "      <line x1=\"250.0000\" y1=\"0.0000\" x2=\"250.0000\" y2=\"842.0000\"></line>\r\n"
    "   <text id=\"7\" x=\"60.0000\" y=\"700.0000\" width=\"30.0000\" height=\"9.0000\" str=\"Stopka\"/>\r\n"
    "</page>\r\n";
const std::string empty_page = "<page width=\"595\" height=\"842\">\r\n</page>\r\n";

// page with its first text element's str replaced.
std::string with_word(const std::string& str) {
  return "<page width=\"595\" height=\"842\">\r\n   <text id=\"1\" x=\"1.0000\" y=\"2.0000\" width=\"3.0000\" "
         "height=\"4.0000\" str=\"" + str + "\"/>\r\n</page>\r\n";
}

}  // namespace

TEST(PdfXmlTree, PagesTakenAsTheyAreWrittenGiveTheTreeOfTheWholeFile) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    int cancel_at = 0;  // the progress callback's call that cancels; 0: none
  };
  const Case cases[] = {
      {"a ruled table with words of every escape", {written_page}},
      {"an empty page between two", {written_page, empty_page, written_page}},
      {"cancelled at the second page", {written_page, written_page, written_page}, 2},
      {"no page", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    int calls = 0;
    const auto progress = [&] { return ++calls == c.cancel_at; };
    Pdf_Xml_Tree direct(progress);
    Kv_Status built;
    {
      Layout_Page_Builder builder(direct, "pages");
      for (const std::string& p : c.pages) builder.add_page(p);
      ASSERT_FALSE(builder.failed());
      built = builder.finish(static_cast<int>(c.pages.size()));
    }
    const int direct_calls = calls;
    calls = 0;
    Pdf_Xml_Tree read(progress);
    const std::string file = layout_file(c.pages);
    const Kv_Status loaded = read.load_buffer(file.data(), file.size(), "file");
    EXPECT_EQ(built.kind(), loaded.kind());
    EXPECT_EQ(direct_calls, calls);
    EXPECT_EQ(test_support::layout_tree_difference(direct, read), "");
    EXPECT_EQ(runs_of(direct).empty(), c.pages.empty());
    EXPECT_TRUE(ui.boxes.empty() && ui.dialogs.empty());
  }
}

TEST(PdfXmlTree, PagesTheWriterNeverMakesAreLeftToTheWholeFilesReading) {
  const struct {
    const char* name;
    std::string page;
  } cases[] = {
      {"another element", "<page width=\"1\" height=\"1\">\r\n<image x=\"1\"/>\r\n</page>\r\n"},
      {"another attribute", "<page width=\"1\" height=\"1\" rotate=\"90\">\r\n</page>\r\n"},
      {"an attribute twice", "<page width=\"1\" width=\"2\">\r\n</page>\r\n"},
      {"a text inside a text",
       "<page width=\"1\" height=\"1\">\r\n<text x=\"1\" str=\"a\"><text x=\"2\" str=\"b\"/></text>\r\n</page>\r\n"},
      {"an entity the writer never writes", with_word("&nbsp;")},
      {"a reference outside the code page", with_word("&#955;")},
      {"a hexadecimal reference", with_word("&#x41;")},
      {"an entity without its end", with_word("a&amp")},
      {"a number the reader refuses", "<page width=\"abc\" height=\"1\">\r\n</page>\r\n"},
      {"a value without its quote", "<page width=\"1\r\n</page>\r\n"},
      {"bytes after the page", empty_page + "<page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pdf_Xml_Tree tree;
    Layout_Page_Builder builder(tree, "pages");
    builder.add_page(c.page);
    EXPECT_TRUE(builder.failed());
  }
}
