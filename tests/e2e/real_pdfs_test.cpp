// PDFs as real producers write them (tests/e2e/real-pdfs, sources and licences in its
// MANIFEST.md), read as a user reads them: `vessaro-batch --stop pdf2xml` ends with the
// exit code the README gives, on no signal and within its time, and its layout holds
// nearly every word pdftotext (the same PDF core) finds on the same pages.
//
// A word of pdftotext counts when its text is Windows-1250 (the layout's code page) and
// when one of our words on its page holds it as a blank-separated piece; each of our
// pieces is counted once. Where a file stays below 99%, its row says why.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pdf/pdf_xml_out.h"
#include "platform/win/codepage.h"
#include "platform/win/shell.h"
#include "e2e/batch_process.h"
#include "support/pdf_words.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::source_dir;
using test_support::Temp_Dir;

struct Real_Pdf {
  const char* file;
  int exit_code;        // as the README gives it: 0 done, 1 the PDF cannot be read
  double least_share;   // of pdftotext's words found
  const char* why_less; // where the share is below 0.99
};

const Real_Pdf real_pdfs[] = {
    {"pypdf_002-trivial-libre-office-writer.pdf", 0, 0.99, nullptr},  // LibreOffice: a TrueType subset on codes 1..N, no glyph at 32 nor 65
    {"pypdf_libreoffice-form.pdf", 0, 0.99, nullptr},  // LibreOffice: a subset font, a form
    {"pdfminer_simple4.pdf", 0, 0.99, nullptr},  // a subset font without a blank glyph
    {"plumber_annotations.pdf", 0, 0.99, nullptr},  // a subset font without a blank glyph, annotations
    {"pdfminer_issue-449-vertical.pdf", 0, 0.99, nullptr},  // text turned 90 degrees
    {"pdfminer_font-size-test.pdf", 0, 0.99, nullptr},  // strings in many sizes
    {"plumber_issue-71-duplicate-chars.pdf", 0, 0.99, nullptr},  // text drawn twice
    {"pypdf_habibi-rotated.pdf", 0, 0.99, nullptr},  // a page turned by /Rotate
    {"pdfminer_issue-00369-excel.pdf", 0, 0.99, nullptr},  // Excel
    {"plumber_senate-expenditures.pdf", 0, 0.99, nullptr},  // a ruled table
    {"plumber_la-precinct-bulletin-2014-p1.pdf", 0, 0.99, nullptr},  // a table of many columns
    {"pypdf_pdflatex-forms.pdf", 0, 0.99, nullptr},  // pdfLaTeX
    {"pypdf_reportlab-overlay.pdf", 0, 0.99, nullptr},  // ReportLab, text over a page
    {"plumber_scotus-transcript-p1.pdf", 0, 0.99, nullptr},  // a transcript with line numbers
    {"pdfminer_issue-625-identity-cmap.pdf", 0, 0.99, nullptr},  // a two-byte Identity-H font
    {"plumber_WARN-Report-for-7-1-2015-to-03-25-2016.pdf", 0, 0.99, nullptr},  // a spreadsheet's table of 7,000 words
    {"plumber_password-example.pdf", 1, 0, nullptr},  // opens only with its password
    {"plumber_empty.pdf", 1, 0, nullptr},             // an empty file
};

// Escaped as the layout writes it, so that the words compare as bytes.
using Page_Words = std::map<int, std::multiset<std::string>>;

// pdftotext's words by page, those whose text Windows-1250 holds.
Page_Words pdftotext_words(const std::string& pdf, int& count) {
  Page_Words words;
  count = 0;
  for (const test_support::Tsv_Word& w : test_support::pdftotext_tsv_words(pdf)) {
    std::string text;
    for (char c : w.text)
      if (static_cast<unsigned char>(c) >= 32) text += c;
    const std::string cp = win::utf8_to_cp1250(text);
    if (text.empty() || win::cp1250_to_utf8(cp) != text) continue;
    words[w.page].insert(xml_escape(cp));
    ++count;
  }
  return words;
}

// Our words by page, split at blanks, from the layout file.
Page_Words layout_words(const std::string& xml) {
  Page_Words words;
  int page = 0;
  for (size_t at = 0; at < xml.size();) {
    const size_t next_page = xml.find("<page ", at), next_str = xml.find(" str=\"", at);
    if (next_page == std::string::npos && next_str == std::string::npos) break;
    if (next_page < next_str) {
      ++page;
      at = next_page + 6;
      continue;
    }
    const size_t start = next_str + 6, stop = xml.find('"', start);
    if (stop == std::string::npos) break;
    std::istringstream pieces(xml.substr(start, stop - start));
    for (std::string piece; pieces >> piece;) words[page].insert(piece);
    at = stop + 1;
  }
  return words;
}

class Real_Pdfs : public ::testing::TestWithParam<Real_Pdf> {};

void PrintTo(const Real_Pdf& r, std::ostream* os) { *os << r.file; }

TEST_P(Real_Pdfs, EndAsTheReadmeSaysAndHoldNearlyAllOfPdftotextsWords) {
  const Real_Pdf& r = GetParam();
  if (!win::find_in_path("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const fs::path pdf = source_dir() / "tests" / "e2e" / "real-pdfs" / r.file;
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  Temp_Dir dir;
  const Batch_Run end =
      run_batch({"--data", dir.file("data"), "--stop", "pdf2xml", pdf.string(), dir.file("layout.xml")}, dir,
                std::chrono::seconds(60));
  ASSERT_FALSE(end.past_time) << "ran past 60 s";
  ASSERT_EQ(end.signal, 0) << "ended on signal " << end.signal;
  ASSERT_EQ(end.exit_code, r.exit_code) << read_file(dir.file("stderr.txt"));
  if (r.exit_code != 0) return;

  int count = 0;
  Page_Words theirs = pdftotext_words(pdf.string(), count);
  Page_Words ours = layout_words(read_file(dir.file("layout.xml")));
  int found = 0;
  std::string missed;
  int shown = 0;
  for (auto& [page, words] : theirs) {
    std::multiset<std::string>& mine = ours[page];
    for (const std::string& w : words) {
      if (auto it = mine.find(w); it != mine.end()) {
        mine.erase(it);
        ++found;
      } else if (++shown <= 20) {
        missed += " page " + std::to_string(page) + " \"" + w + "\"";
      }
    }
  }
  const double share = count ? static_cast<double>(found) / count : 1.0;
  std::printf("%s: %d of %d words (%.2f%%)\n", r.file, found, count, 100.0 * share);
  EXPECT_GE(share, r.least_share) << (r.why_less ? r.why_less : "") << "; missed (layout spelling):" << missed;
}

INSTANTIATE_TEST_SUITE_P(Files, Real_Pdfs, ::testing::ValuesIn(real_pdfs),
                         [](const ::testing::TestParamInfo<Real_Pdf>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
