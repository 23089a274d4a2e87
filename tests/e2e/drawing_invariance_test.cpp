// The same table, drawn the ways PDF producers draw tables, gives the same rows and the
// same estimate. tools/make-printout-drawings.py draws one table of each template family
// plainly (the layout of the recognition fixtures, byte for byte) and in every drawing
// of its list; each drawing goes the whole road, and its exchange file (compared line by
// line, node ids masked) and its recognised rows (as `vessaro-batch --stop rows` writes
// them) must equal the plain drawing's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/conversion_road.h"
#include "e2e/reproducible_road.h"
#include "platform/win/codepage.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize_tsv.h"
#include "support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;

const std::filesystem::path drawings_folder{VESSARO_DRAWINGS_DIR};

// The template families, as tools/make-printout-layouts.py (FAMILIES) lists them and the
// drawing script writes them out, one a line.
std::vector<std::string> families() {
  std::vector<std::string> out;
  std::istringstream in(read_file(drawings_folder / "families"));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// The drawings of tools/make-printout-drawings.py (DRAWINGS), "plain" left out: it is
// what the others are compared with.
const char* const drawings[] = {
    "words-apart",
    "glyph-by-glyph",
    "tj-kerning",
    "polish-second-font",
    "rotate-90-page",
    "landscape-page",
    "filled-rules",
    "dashed-rules",
    "double-rules",
    "backgrounds-zebra",
    "crop-box-hidden-row",
    "flipped-scaled-cm",
    "type1-standard-differences",
    "truetype-tounicode",
    "type0-identity-h",
    "thousands-no-break-space",
    "thousands-narrow-no-break-space",
    "legend-beside",
    "boxed-legend-beside",
    "totals-without-rule",
    "last-row-without-rule",
    "subset-truetype-kerned",
    "subset-identity-h-kerned",
    "type0-wide-cid0-kerned",
    "bold-twice-tj",
    "turned-header-glyphs",
    "shading-behind-table",
    "pattern-filled-header",
};

// Drawings known to give other rows or another estimate than the plain drawing, with
// why. Such a case is still converted: it is skipped with its reason while it differs,
// and fails once it no longer does, so that it leaves this list.
struct Known_Fault {
  const char* family;  // "" for every family
  const char* drawing;
  const char* reason;
};
const std::vector<Known_Fault> known_faults = {
    {"morvena11-tagged", "type0-wide-cid0-kerned",
     "the layout's measurement line is printed across the column rules at x 200 and 330; set with "
     "quarter-em word gaps, \"ilości\" ends 0.95 pt past the rule at 200, within the layout's "
     "tolerance, so the rule stands between it and the next word and the line is cut into two cells "
     "(no printout prints text over its rules)"},
};

const Known_Fault* known_fault(const std::string& family, const std::string& drawing) {
  for (const Known_Fault& k : known_faults)
    if ((!*k.family || family == k.family) && drawing == k.drawing) return &k;
  return nullptr;
}

struct Drawing_Reading {
  std::string road;               // what the road said when it wrote no file, else ""
  std::vector<std::string> wte;   // the exchange file's lines, node ids masked
  std::vector<std::string> rows;  // the recognised rows: kind code, then the shown cells
};

std::string from_iso8859_2(const std::string& bytes) {
  std::u16string u;
  for (char c : bytes) u += win::iso8859_2_to_unicode(static_cast<unsigned char>(c));
  return win::utf16_to_utf8(u);
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// A row of the view with the runs of blanks in its cells taken as one blank and none at
// a cell's ends: the text-layout reader joins words placed apart with two blanks, as
// the layout's rules have it, so the grid may show them; what the rows hold must not
// change.
std::string blanks_as_one(const std::string& row) {
  std::string out;
  std::string cell;
  auto flush = [&] {
    const size_t b = cell.find_first_not_of(' ');
    out += b == std::string::npos ? std::string() : cell.substr(b, cell.find_last_not_of(' ') - b + 1);
    cell.clear();
  };
  for (char c : row) {
    if (c == '\t') {
      flush();
      out += c;
    } else if (c != ' ' || cell.empty() || cell.back() != ' ') {
      cell += c;
    }
  }
  flush();
  return out;
}

Drawing_Reading read_drawing(const std::string& family, const std::string& drawing) {
  std::istringstream how(read_file(drawings_folder / (family + ".template")));
  int template_index = -1;
  std::string press;  // "recognize-columns", or "rows-only" for a route that types no rows
  how >> template_index >> press;
  EXPECT_GE(template_index, 0) << "no " << family << ".template in " << drawings_folder;
  const std::filesystem::path pdf = drawings_folder / (family + "--" + drawing + ".pdf");
  EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;

  Temp_Dir dir;
  Road_Options o = reproducible_road(template_index, (dir.path() / "data").string());
  o.recognize_columns = press == "recognize-columns";
  Drawing_Reading r;
  const Road_Result road = convert_pdf_to_wte(pdf.string(), dir.file("out.xml"), o);
  if (press == "rows-only") {
    EXPECT_FALSE(road.ok()) << drawing << ": a route that types no rows wrote an estimate";
    r.road = win::cp1250_to_utf8(road.message);
  } else {
    EXPECT_TRUE(road.ok()) << drawing << ": " << win::cp1250_to_utf8(road.message);
  }
  static const std::regex id(R"( Id="[0-9A-F]+")");
  if (road.ok())
    r.wte = text_lines(std::regex_replace(from_iso8859_2(read_file(dir.file("out.xml"))), id, " Id=\"*\""));

  // The rows as step 2 shows them, from the layout the road left in the data folder.
  Pdf_Xml_Tree tree;
  EXPECT_TRUE(tree.load(win::utf8_to_cp1250((dir.path() / "data" / "Vessaro.xml").string())).ok());
  Data_Table table;
  EXPECT_TRUE(table.build(tree).ok());
  Estimate_Settings_Scope settings;
  Windowless_Step2 step2((dir.path() / "data").string());
  EXPECT_TRUE(step2.fill(table, template_index, o.recognize_columns));
  for (const std::string& row : text_lines(win::cp1250_to_utf8(view_table_tsv(step2.view))))
    r.rows.push_back(blanks_as_one(row));
  return r;
}

// The lines that differ, as a diff of the longest common run: "-" the plain drawing's,
// "+" the drawing's, at most a screenful.
std::string line_differences(const std::vector<std::string>& plain, const std::vector<std::string>& drawn) {
  const size_t n = plain.size(), m = drawn.size();
  std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = plain[i] == drawn[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::string out;
  int shown = 0;
  auto say = [&](char sign, size_t line, const std::string& text) {
    if (++shown <= 24) out += std::string(1, sign) + " " + std::to_string(line + 1) + ": " + text + "\n";
  };
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && plain[i] == drawn[j]) {
      ++i, ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      say('+', j, drawn[j]), ++j;
    } else {
      say('-', i, plain[i]), ++i;
    }
  }
  if (shown > 24) out += "... " + std::to_string(shown - 24) + " more\n";
  return out;
}

struct Drawing_Case {
  std::string family;
  std::string drawing;
};

class Drawing_Invariance : public ::testing::TestWithParam<Drawing_Case> {};

void PrintTo(const Drawing_Case& c, std::ostream* os) { *os << c.family << " drawn " << c.drawing; }

TEST_P(Drawing_Invariance, GivesThePlainDrawingsRowsAndEstimate) {
  const Drawing_Case& c = GetParam();
  // The plain drawing of a family is read once for all its drawings.
  static std::map<std::string, Drawing_Reading> plain_readings;
  if (!plain_readings.count(c.family)) plain_readings[c.family] = read_drawing(c.family, "plain");
  const Drawing_Reading& plain = plain_readings[c.family];
  ASSERT_GT(plain.rows.size(), 1u) << "the plain drawing gives no rows";
  const Drawing_Reading drawn = read_drawing(c.family, c.drawing);
  if (const Known_Fault* known = known_fault(c.family, c.drawing)) {
    if (drawn.rows != plain.rows || drawn.wte != plain.wte) GTEST_SKIP() << "known fault: " << known->reason;
    ADD_FAILURE() << "gives the plain drawing's rows and estimate now: take it off the known faults";
    return;
  }
  EXPECT_TRUE(drawn.rows == plain.rows) << "rows differ from the plain drawing's:\n"
                                        << line_differences(plain.rows, drawn.rows);
  EXPECT_TRUE(drawn.wte == plain.wte) << "estimate differs from the plain drawing's:\n"
                                      << line_differences(plain.wte, drawn.wte);
  EXPECT_EQ(drawn.road, plain.road);
}

std::vector<Drawing_Case> all_cases() {
  std::vector<Drawing_Case> out;
  for (const std::string& f : families())
    for (const char* d : drawings) out.push_back({f, d});
  return out;
}

// Every built-in template reads the printout of some family, so every template's layout
// is drawn in every drawing.
TEST(Drawing_Families, EveryTemplateReadsAFamily) {
  std::set<int> read;
  for (const std::string& f : families()) {
    std::istringstream how(read_file(drawings_folder / (f + ".template")));
    int template_index = -1;
    how >> template_index;
    read.insert(template_index);
  }
  std::string missing;
  for (int t = 0; t <= 20; ++t)
    if (!read.count(t)) missing += " " + std::to_string(t);
  EXPECT_EQ(missing, "") << "templates whose layout no family holds";
}

INSTANTIATE_TEST_SUITE_P(Drawings, Drawing_Invariance, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Drawing_Case>& info) {
                           std::string name = info.param.family + "__" + info.param.drawing;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
