#pragma once
// A PDF read back as poppler's pdftotext -bbox and pdfinfo see it: its words with their
// pages and boxes in points, and its page count.
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// One word of pdftotext -bbox: its page (from 1), box in points and text.
struct Pdf_Word {
  int page;
  double x_min, y_min, x_max, y_max;
  std::string text;
};

// What a shell command prints on standard output.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

inline std::vector<Pdf_Word> pdf_words(const std::string& pdf) {
  const std::string html = command_output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  std::vector<Pdf_Word> words;
  int page = 0;
  const std::regex page_re("<page ");
  const std::regex word_re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::istringstream lines(html);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, page_re)) ++page;
    std::smatch m;
    if (std::regex_search(line, m, word_re))
      words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return words;
}

// One word of pdftotext -tsv (level 5): its page (from 1), box in points and text as
// pdftotext gives it (UTF-8; a text that held tabs keeps them between its pieces).
struct Tsv_Word {
  int page;
  double left, top, width, height;
  std::string text;
};

inline std::vector<Tsv_Word> pdftotext_tsv_words(const std::string& pdf) {
  std::vector<Tsv_Word> words;
  std::istringstream lines(command_output("pdftotext -tsv -cropbox '" + pdf + "' - 2>/dev/null"));
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (f.size() < 12 || f[0] != "5") continue;
    std::string text = f[11];
    for (size_t i = 12; i < f.size(); ++i) text += "\t" + f[i];
    words.push_back({std::stoi(f[1]), std::stod(f[6]), std::stod(f[7]), std::stod(f[8]), std::stod(f[9]), text});
  }
  return words;
}

inline int pdf_page_count(const std::string& pdf) {
  int pages = 0;
  const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, p))
      if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
    pclose(p);
  }
  return pages;
}

}  // namespace test_support
