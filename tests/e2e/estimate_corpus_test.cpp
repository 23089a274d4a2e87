// Printouts as their programs print whole estimates (overheads, totals, measured
// quantities with thousands, calculations, page breaks inside positions) through the
// whole road: the estimate in the exchange file must be the one read off the printout by
// hand, item by item. tests/e2e/corpus/NAME.estimate holds that estimate for
// tests/recognition/fixtures/printouts/NAME.pdf (whose row kinds the recognition tests
// check): a line "template ID [recognize-columns]" for each template the printout is read
// with (each reading must give the whole estimate), then one item a line:
//
//   chapter|group|element [NR |] NAME
//   position NR | BASIS | NAME | UNIT | QUANTITY
//   simplified NR | BASIS | NAME | UNIT | QUANTITY | PRICE
//   resource R|M|S|% | NAME | UNIT | NORM | PRICE
//
// The resources of a position are compared whatever their order (the estimate keeps them
// under their kinds' groups); texts without blanks at their ends, a no-break space as a
// blank; numbers as numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/codepage.h"
#include "support/temp_dir.h"
#include "convert/conversion_road.h"

namespace {

using test_support::read_file;
using test_support::source_dir;
using test_support::Temp_Dir;

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> split_fields(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t bar = s.find(" | ", at);
    out.push_back(trim(s.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
    if (bar == std::string::npos) return out;
    at = bar + 3;
  }
}

// Fields that are numbers: by the item's word, their positions.
std::vector<size_t> number_fields(const std::string& word) {
  if (word == "position") return {4};
  if (word == "simplified") return {4, 5};
  if (word == "resource") return {3, 4};
  return {};
}

struct Item {
  std::string word;                 // chapter, group, element, position, simplified, resource
  std::vector<std::string> fields;  // after the word
  std::string text() const {
    std::string s = word;
    for (size_t i = 0; i < fields.size(); ++i) s += (i ? " | " : " ") + fields[i];
    return s;
  }
};

bool same_item(const Item& a, const Item& b) {
  if (a.word != b.word || a.fields.size() != b.fields.size()) return false;
  const std::vector<size_t> numbers = number_fields(a.word);
  for (size_t i = 0; i < a.fields.size(); ++i) {
    if (std::find(numbers.begin(), numbers.end(), i) != numbers.end()) {
      char* end_a = nullptr;
      char* end_b = nullptr;
      const double x = std::strtod(a.fields[i].c_str(), &end_a);
      const double y = std::strtod(b.fields[i].c_str(), &end_b);
      if (*end_a || *end_b || std::fabs(x - y) > 1e-9 * std::max(1.0, std::fabs(x))) return false;
    } else if (a.fields[i] != b.fields[i]) {
      return false;
    }
  }
  return true;
}

Item item_of(const std::string& line) {
  const size_t blank = line.find(' ');
  Item it;
  it.word = line.substr(0, blank);
  if (blank != std::string::npos) it.fields = split_fields(line.substr(blank + 1));
  return it;
}

// --- the exchange file -----------------------------------------------------------------------

std::string from_iso(const std::string& bytes) {
  std::u16string u;
  for (char c : bytes) u += win::iso8859_2_to_unicode(static_cast<unsigned char>(c));
  std::string s = win::utf16_to_utf8(u);
  static const std::pair<const char*, const char*> entities[] = {
      {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [e, c] : entities)
    for (size_t at = s.find(e); at != std::string::npos; at = s.find(e, at + 1)) s.replace(at, std::strlen(e), c);
  // Where a name's printed lines meet the file holds a no-break space: a blank here.
  for (size_t at = s.find("\xC2\xA0"); at != std::string::npos; at = s.find("\xC2\xA0", at)) s.replace(at, 2, " ");
  return s;
}

std::map<std::string, std::string> attributes(const std::string& line) {
  static const std::regex attribute(R"re(([A-Za-z_]+)="([^"]*)")re");
  std::map<std::string, std::string> out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), attribute); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = from_iso((*it)[2]);
  return out;
}

std::string element_name(const std::string& line) {  // <Nazwa>X</Nazwa>
  const size_t b = line.find('>') + 1;
  return from_iso(line.substr(b, line.rfind("</") - b));
}

// "KNR 2-01 0101-01" from the parsed catalogue record, a free basis as written.
std::string basis_of(std::map<std::string, std::string> k) {
  if (k.count("Podstawa")) return trim(k["Podstawa"]);
  const int nr = std::atoi(k["Nr"].c_str());
  char buf[96];
  if (nr >= 100)
    std::snprintf(buf, sizeof buf, "%s %d-%02d %04d-%02d", k["Nazwa"].c_str(), nr / 100, nr % 100,
                  std::atoi(k["Tab"].c_str()), std::atoi(k["Kol"].c_str()));
  else
    std::snprintf(buf, sizeof buf, "%s %d %04d-%02d", k["Nazwa"].c_str(), nr, std::atoi(k["Tab"].c_str()),
                  std::atoi(k["Kol"].c_str()));
  return buf;
}

std::string number_text(const std::string& s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", std::strtod(s.c_str(), nullptr));
  return buf;
}

// The items of the estimate in the file's order; a position's resources sorted.
std::vector<Item> items_of_file(const std::string& xml) {
  std::vector<Item> items;
  std::vector<std::map<std::string, std::map<std::string, std::string>>> tables(1);  // per level, by Idx
  std::istringstream in(xml);
  std::string pending_word;  // a node whose name comes on a following line
  Item node;
  std::vector<Item> resources;
  bool in_position = false;
  auto flush_position = [&] {
    items.push_back(node);
    std::sort(resources.begin(), resources.end(), [](const Item& a, const Item& b) { return a.text() < b.text(); });
    items.insert(items.end(), resources.begin(), resources.end());
    resources.clear();
    in_position = false;
  };
  for (std::string line; std::getline(in, line);) {
    const std::string t = trim(line);
    auto starts = [&](const char* tag) { return t.rfind(tag, 0) == 0; };
    if (starts("<Rozdzial ") || starts("<Grupa ") || starts("<Element ")) {
      if (starts("<Rozdzial ")) tables.emplace_back();
      node = Item{starts("<Rozdzial ") ? "chapter" : starts("<Grupa ") ? "group" : "element", {}};
      const std::string nr = trim(attributes(t)["Nr"]);
      if (!nr.empty()) node.fields.push_back(nr);
      pending_word = node.word;
    } else if (starts("</Rozdzial>")) {
      tables.pop_back();
    } else if (starts("<Pozycja ") || starts("<Scalona ")) {
      auto a = attributes(t);
      node = Item{starts("<Pozycja ") ? "position" : "simplified", {trim(a["Nr"]), "", "", trim(a["Jedn"]),
                                                                     number_text(a["Ilosc"])}};
      pending_word = node.word;
      in_position = true;
    } else if (starts("<Katalog ") && in_position) {
      node.fields[1] = basis_of(attributes(t));
    } else if (starts("<Nazwa>") && !pending_word.empty()) {
      if (pending_word == "position" || pending_word == "simplified")
        node.fields[2] = trim(element_name(t));
      else {
        node.fields.push_back(trim(element_name(t)));
        items.push_back(node);
      }
      pending_word.clear();
    } else if (starts("<Wartosc Razem=") && in_position) {
      node.fields.push_back(number_text(attributes(t)["Razem"]));
    } else if (starts("<Naklad_RMS ")) {
      auto a = attributes(t);
      tables.back()[a["Idx"]] = a;
    } else if (starts("<Naklad ") && in_position) {
      auto a = attributes(t);
      auto r = tables.back()[a["Idx"]];
      static const std::map<std::string, std::string> kinds = {{"0", "R"}, {"1", "M"}, {"2", "S"}, {"7", "%"}};
      const auto kind = kinds.find(r["Typ"]);
      const std::string price = r.count("Cena") ? r["Cena"] : r["Cena_Bez_Kz"];
      resources.push_back(Item{"resource", {kind == kinds.end() ? r["Typ"] : kind->second, trim(r["Nazwa"]),
                                            trim(r["Jedn"]), number_text(a["Norma"]), number_text(price)}});
    } else if ((starts("</Pozycja>") || starts("</Scalona>")) && in_position) {
      flush_position();
    }
  }
  return items;
}

// --- the corpus ------------------------------------------------------------------------------

struct Reading {
  int template_index = 0;
  bool recognize_columns = false;
};

struct Expected {
  std::vector<Reading> readings;  // the templates the printout is read with, each alone
  std::vector<Item> items;
};

Expected read_expected(const std::filesystem::path& file) {
  Expected e;
  std::istringstream in(read_file(file));
  for (std::string line; std::getline(in, line);) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("template ", 0) == 0) {
      std::istringstream head(line);
      std::string word, press;
      Reading r;
      head >> word >> r.template_index >> press;
      r.recognize_columns = press == "recognize-columns";
      e.readings.push_back(r);
      continue;
    }
    e.items.push_back(item_of(line));
  }
  return e;
}

// Within each position the resources in the same order as the file's.
void sort_resources(std::vector<Item>& items) {
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    while (j < items.size() && items[j].word == "resource") ++j;
    std::sort(items.begin() + i, items.begin() + j, [](const Item& a, const Item& b) { return a.text() < b.text(); });
    i = j == i ? i + 1 : j;
  }
}

// The exchange file's texts as the user's estimating program shows them: no name, number,
// unit or basis with blanks at its ends or two blanks in a row. The lines that have one.
std::vector<std::string> lines_with_stray_blanks(const std::string& xml) {
  static const std::regex stray(R"re((Nr|Jedn|Nazwa)="( [^"]*|[^"]* |[^"]*  [^"]*)"|<(Nazwa|Podstawa)>( [^<]*|[^<]* |[^<]*  [^<]*)</)re");
  std::vector<std::string> out;
  std::istringstream in(xml);
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(from_iso(line), stray)) out.push_back(trim(from_iso(line)));
  return out;
}

// The printout read with each of the expected readings gives the expected estimate, item
// by item, with no stray blanks in its texts.
void expect_estimate(const std::filesystem::path& pdf, const std::string& name, Expected expected) {
  sort_resources(expected.items);
  ASSERT_FALSE(expected.readings.empty()) << "no template line";
  for (const Reading& reading : expected.readings) {
    SCOPED_TRACE("template " + std::to_string(reading.template_index));
    Temp_Dir dir;
    Road_Options o;
    o.template_index = reading.template_index;
    o.recognize_columns = reading.recognize_columns;
    o.data_folder = (dir.path() / "data").string();
    const std::string out = dir.file(name + ".xml");
    const Road_Result r = convert_pdf_to_wte(pdf.string(), out, o);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.warnings.empty()) << win::cp1250_to_utf8(r.warnings.front());
    const std::string xml = read_file(out);
    const std::vector<Item> got = items_of_file(xml);
    const size_t n = std::max(got.size(), expected.items.size());
    int right = 0;
    for (size_t i = 0; i < n; ++i) {
      const std::string want = i < expected.items.size() ? expected.items[i].text() : "(nothing)";
      const std::string have = i < got.size() ? got[i].text() : "(nothing)";
      if (i < got.size() && i < expected.items.size() && same_item(got[i], expected.items[i]))
        ++right;
      else
        ADD_FAILURE() << "item " << i + 1 << "\n  expected: " << want << "\n  written:  " << have;
    }
    for (const std::string& line : lines_with_stray_blanks(xml)) ADD_FAILURE() << "stray blanks: " << line;
    std::printf("corpus %s, template %d: %d of %zu items right\n", name.c_str(), reading.template_index, right,
                expected.items.size());
  }
}

std::filesystem::path corpus_folder() { return source_dir() / "tests" / "e2e" / "corpus"; }

TEST(Estimate_Corpus, EveryPrintoutGivesTheEstimateReadOffIt) {
  const std::filesystem::path printouts = source_dir() / "tests" / "recognition" / "fixtures" / "printouts";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(corpus_folder()))
    if (entry.path().extension() == ".estimate") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    SCOPED_TRACE(name);
    expect_estimate(printouts / (name + ".pdf"), name, read_expected(file));
  }
}

// The same tables drawn as other producers draw them (tests/e2e/fixtures) give the same
// estimates: words placed apart with no blank glyph between them; pages cut to a crop box
// with a ruled position under the cut, which no viewer shows.
TEST(Estimate_Corpus, ATableDrawnOtherwiseGivesTheSameEstimate) {
  struct Row {
    const char* fixture;
    const char* estimate;
  };
  const Row rows[] = {
      {"winbud-estimate-full-words-apart", "winbud-estimate-full"},
      {"morvena-estimate-full-words-apart", "morvena-estimate-full"},
      {"norma-estimate-full-words-apart", "norma-estimate-full"},
      {"winbud-estimate-full-crop-box", "winbud-estimate-full"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fixture);
    Expected expected = read_expected(corpus_folder() / (std::string(r.estimate) + ".estimate"));
    expect_estimate(source_dir() / "tests" / "e2e" / "fixtures" / (std::string(r.fixture) + ".pdf"), r.fixture,
                    expected);
  }
}

}  // namespace
