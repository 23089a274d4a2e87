// Our words against those of pdftotext (poppler-utils, the same PDF core) on every
// fixture: at least 99% of pdftotext's words must be found in ours with their boxes
// within 0.5 pt. Our words are split at blanks for the comparison, since we keep a
// string with blanks as one word where pdftotext makes several.
//
// Differences that remain, and why:
// - glyph tokens: for glyph names no Unicode table knows, pdftotext takes the character
//   code as the text; we write FONT:<object>ZNAK:<code> so the user can replace it;
// - control characters: pdftotext drops them (and splits at a tab), we keep them in the
//   word (the XML writer turns them into "?");
// - characters outside Windows-1250 take their best fit in ours ("m³" is "m3"): the
//   comparison converts pdftotext's text the same way;
// - vertical boxes: pdftotext measures from the font's ascent, we from one font size
//   above the descent line, so only the bottom edge (baseline - descent) is compared;
// - turned text (a page with /Rotate 90): both box it where it is drawn, but across the
//   text ours is one font size wide, pdftotext's from the descent to the ascent, so a
//   turned word's right edge is not compared;
// - text outside the page: both read the page as its crop box shows it (pdftotext with
//   -cropbox) and leave out what lies wholly outside; a word across the edge we keep,
//   pdftotext may leave out (extra words are not misses).
#include <gtest/gtest.h>

#include <cmath>

#include "pdf_test_util.h"
#include "platform/win/codepage.h"
#include "platform/win/shell.h"
#include "support/pdf_words.h"

using namespace pdf_test;

namespace {

struct Word {
  int page;
  std::string text;  // Windows-1250
  double left, right, bottom;
};

std::string without_controls(const std::string& s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

bool run_pdftotext(const std::string& pdf, std::vector<Word>& words) {
  for (const test_support::Tsv_Word& w : test_support::pdftotext_tsv_words(pdf))
    words.push_back({w.page, without_controls(win::utf8_to_cp1250(w.text)), w.left, w.left + w.width, w.top + w.height});
  return true;
}

// A pdftotext word is found when one of our words on its page and line holds it as a
// blank-separated piece, inside our box, starting at our left edge when it is the first
// piece and ending at our right edge when it is the last.
bool found(const Word& theirs, Pdf_Tree& doc) {
  for (Pdf_String* ours : objects<Pdf_String>(doc, theirs.page, pdf_kind_string)) {
    double left = ours->get_x(), right = ours->get_x() + ours->get_width();
    double bottom = ours->get_y() + ours->get_height();
    if (std::fabs(bottom - theirs.bottom) > 0.5) continue;
    const bool turned = ours->get_height() > ours->get_width() && theirs.text.size() > 1;
    if (theirs.left < left - 0.5 || (!turned && theirs.right > right + 0.5)) continue;
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : without_controls(ours->get_text()) + " ") {
      if (c == ' ') {
        if (!piece.empty()) pieces.push_back(piece);
        piece.clear();
      } else {
        piece += c;
      }
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i] != theirs.text) continue;
      if (i == 0 && std::fabs(theirs.left - left) > 0.5) continue;
      if (!turned && i + 1 == pieces.size() && std::fabs(theirs.right - right) > 0.5) continue;
      return true;
    }
  }
  return false;
}

// A miss that one of the differences above explains.
bool explained(const Word& theirs, Pdf_Tree& doc) {
  for (Pdf_String* ours : objects<Pdf_String>(doc, theirs.page, pdf_kind_string)) {
    if (std::fabs(ours->get_y() + ours->get_height() - theirs.bottom) > 0.5) continue;
    if (theirs.left < ours->get_x() - 0.5 || theirs.left > ours->get_x() + ours->get_width() + 0.5) continue;
    const std::string& text = ours->get_text();
    if (text.rfind("FONT:", 0) == 0) return true;
    if (without_controls(text) != text) return true;
  }
  return false;
}

}  // namespace

TEST(PdftotextAgreement, NearlyAllOfItsWordsAreOursWithTheirBoxes) {
  if (!win::find_in_path("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const char* fixtures[] = {"words-polish.pdf", "lines-fills.pdf", "pictures.pdf", "pages-rotate-crop.pdf",
                            "estimate.pdf"};
  int total = 0, hits = 0, known = 0;
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    std::vector<Word> theirs;
    ASSERT_TRUE(run_pdftotext(fixture(name), theirs));
    Loaded f(name);
    ASSERT_TRUE(f.ok);
    for (const Word& w : theirs) {
      ++total;
      if (found(w, f.doc())) {
        ++hits;
      } else if (explained(w, f.doc())) {
        ++known;
      } else {
        ADD_FAILURE() << "not found: page " << w.page << " \"" << win::cp1250_to_utf8(w.text) << "\" at " << w.left
                      << ".." << w.right << ", bottom " << w.bottom;
      }
    }
  }
  ASSERT_GT(total, 100);
  std::printf("pdftotext words: %d, found: %d, explained differences: %d\n", total, hits, known);
  EXPECT_GE(hits, 0.99 * (total - known));
  EXPECT_LE(known, 5);
}
