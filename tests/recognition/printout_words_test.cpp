// Phrases of the printout found however its words are parted: by one blank, by the two
// blanks the layout reader puts between words placed apart, by a no-break space (a narrow
// one arrives as one too) or a tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/codepage.h"
#include "recognition/printout_words.h"

namespace {

TEST(PrintoutWords, APhraseIsFoundHoweverItsWordsAreParted) {
  struct Row {
    const char* name;
    std::string text, phrase;
    size_t at, length;  // Phrase_Match::none: not found
  };
  const size_t none = Phrase_Match::none;
  const Row rows[] = {
      {"one blank", "Obmiar = 269,38 m3", "Obmiar =", 0, 8},
      {"two blanks", "Obmiar  =  269,38  m3", "Obmiar =", 0, 9},
      {"no-break space", "Obmiar\xA0= 269,38", "Obmiar =", 0, 8},
      {"a run of every kind", "x Obmiar \xA0\t =", "Obmiar =", 2, 11},
      {"a no-break space in the phrase", "wg nak\xB3" "ad\xF3w  rzeczowych", "wg nakładów\u00A0rzeczowych"_cp,
       0, 23},
      {"a trailing blank takes the run", "KNR   2-01", "KNR ", 0, 6},
      {"the blank must be there", "Obmiar=", "Obmiar =", none, 0},
      {"no blank at the text's end", "KNR", "KNR ", none, 0},
      {"other letters", "Obmiar  -", "Obmiar =", none, 0},
      {"case counts", "obmiar =", "Obmiar =", none, 0},
      {"a later occurrence", "Koszty  zakupu; Koszty  pośrednie"_cp, "Koszty pośrednie"_cp, 16, 17},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Phrase_Match m = find_phrase(r.text, r.phrase);
    EXPECT_EQ(m.at, r.at);
    if (m.found()) {
      EXPECT_EQ(m.length, r.length);
    }
    EXPECT_EQ(contains_phrase(r.text, r.phrase), r.at != none);
    EXPECT_EQ(phrase_prefix_length(r.text, r.phrase), r.at == 0 ? r.length : 0u);
  }
  // From a place on: what lies before it is not looked at.
  EXPECT_EQ(find_phrase("R = 1; R  = 2", "R =", 1).at, 7u);
  EXPECT_FALSE(find_phrase("R =", "R =", 4).found());
}

// A set looks for its phrases in one pass: it must find what contains_phrase finds for
// each, and name the first phrase in its own order, wherever the phrases stand; it tells
// equal texts as equals_phrase does for each.
TEST(PrintoutWords, ASetOfPhrasesFindsWhatEachPhraseFinds) {
  // Sets of many first bytes and of few (those are looked for byte by byte with memchr);
  // texts shorter than a set's shortest phrase are not searched.
  const std::vector<std::string> sets[] = {
      {"Razem pozycja", "R =", " *", "Razem", "Obmiar =", "Koszty zakupu", "KNR ", "\xA0x"},
      {"Razem pozycja", "R =", "Obmiar =", "KNR "},
      {" *", "Razem"},
      {"\xA0x", "x R"},
      {"Razem pozycja", "Razem  koszty"},
      {"  ", "-- R --"},
  };
  const std::string texts[] = {
      "",
      "Razem",
      "Razem  pozycja (z narzutami)",
      "x R  = 1; Razem",
      "m3 * 12,00",
      "m3\xA0*",
      "m3\t*",
      "m3*",
      "Obmiar\xA0= 269,38",
      "Koszty  pośrednie; Koszty\xA0zakupu",
      "KNR",
      "KNR\t2-01",
      "a\tx",
      "Razem pozycja",
      // At the shortest a phrase covers, and one byte short of it.
      "R =",
      "Razem koszty",
      "Razem pozycj",
      "x",
      // Equal to a phrase but for gaps.
      " Razem\xA0",
      "KNR",
      "\t",
      "--  R --",
  };
  for (const std::vector<std::string>& phrases : sets) {
    const Phrase_Set set(phrases);
    for (const std::string& text : texts) {
      SCOPED_TRACE(phrases.front() + " | " + text);
      int first = -1;
      bool equal = false;
      for (size_t i = 0; i < phrases.size(); ++i) {
        if (first < 0 && contains_phrase(text, phrases[i])) first = static_cast<int>(i);
        equal = equal || equals_phrase(text, phrases[i]);
      }
      EXPECT_EQ(set.first_in(text), first);
      EXPECT_EQ(set.any_in(text), first >= 0);
      EXPECT_EQ(set.equals_any(text), equal);
    }
  }
  // The first in the set's order, not in the text's.
  EXPECT_EQ(Phrase_Set(sets[0]).first_in("Razem; Razem pozycja"), 0);
  EXPECT_EQ(Phrase_Set({"b", "a"}).first_in("ab"), 0);
  // An empty phrase is in every text, as contains_phrase has it.
  EXPECT_EQ(Phrase_Set({"x", ""}).first_in(""), 1);
  EXPECT_TRUE(Phrase_Set({"x", ""}).any_in("y"));
  EXPECT_FALSE(Phrase_Set({}).any_in("y"));
}

TEST(PrintoutWords, TextsEqualWhenTheirWordsAre) {
  struct Row {
    const char* text;
    const char* phrase;
    bool equal;
  };
  const Row rows[] = {
      {"Razem pozycja (z narzutami)", "Razem pozycja (z narzutami)", true},
      {"Razem  pozycja  (z  narzutami)", "Razem pozycja (z narzutami)", true},
      {" Robocizna\xA0", "Robocizna", true},
      {"Robocizna razem", "Robocizna", false},
      {"Robo cizna", "Robocizna", false},
      {"", "", true},
      {"  ", "", true},
      {"r-g", "", false},
      // A stray line break of the printout's font at an end is no wording either.
      {"\r\nRobocizna\n", "Robocizna", true},
      {"Robocizna\nrazem", "Robocizna razem", false},
      // Gaps at the phrase's ends count for nothing either.
      {"Robocizna", "\tRobocizna ", true},
      {"", " ", true},
      {"x", " ", false},
  };
  for (const Row& r : rows) EXPECT_EQ(equals_phrase(r.text, r.phrase), r.equal) << '"' << r.text << '"';
}

TEST(PrintoutWords, TextsForTheEstimateLoseTheirBlankRunsAndEnds) {
  struct Row {
    std::string text, written;
  };
  const Row rows[] = {
      {"1 ", "1"},
      {" Wykopy", "Wykopy"},
      {"Spycharka  g\xB9sienicowa  55  kW", "Spycharka g\xB9sienicowa 55 kW"},
      {"\xA0 KNR \t 2-01\xA0", "KNR 2-01"},
      // A lone no-break space (where a name's printed lines meet) stays.
      {"kopark\xB9\xA0z", "kopark\xB9\xA0z"},
      {"kopark\xB9 \xA0z", "kopark\xB9 z"},
      {"", ""},
      {"   ", ""},
      // Line breaks go at the ends, with the blanks around them; inside they stay.
      {"\r\n Wykopy \f", "Wykopy"},
      {"\v\xA0m3\n", "m3"},
      {"Wykopy\nrowy", "Wykopy\nrowy"},
  };
  for (const Row& r : rows) EXPECT_EQ(single_blanks(r.text), r.written) << '"' << r.text << '"';
}

// The check that lets a text through as it stands, with two gaps (of each kind) side by
// side at every place of a text longer than a few eight-byte words, and with one alone.
TEST(PrintoutWords, TwoGapsSideBySideAnywhereNeedTheirRunMadeOne) {
  const std::string gaps[] = {" ", "\t", "\xA0"};
  const std::string base = "Robocizna kat.III i sprzet zmechanizowany";
  for (size_t at = 1; at + 1 < base.size(); ++at) {
    for (const std::string& first : gaps) {
      std::string text = base;
      text[at] = first[0];
      const bool lone = !is_word_gap(base[at - 1]) && !is_word_gap(base[at + 1]);
      EXPECT_EQ(has_single_blanks(text), lone) << at << " \"" << text << '"';
      for (const std::string& second : gaps) {
        text = base;
        text.replace(at, 1, first + second);
        EXPECT_FALSE(has_single_blanks(text)) << at << " \"" << text << '"';
        EXPECT_NE(single_blanks(text), text) << at;
      }
    }
  }
  // Gaps at the ends, short texts and a gap on either side of an eight-byte boundary.
  struct Row {
    std::string text;
    bool single;
  };
  const Row rows[] = {
      {"", true},
      {"a", true},
      {" ", false},
      {"a b", true},
      {"a  b", false},
      {"ab\xA0 c", false},
      {"1234567 8", true},
      {"1234567  8", false},
      {"1234567 \t", false},
      {"1234567 \xA0z", false},
      {"1234567 \t2345678", false},
      {"12345678\xA0z", true},
      {"Wykopy\nrowy", true},
  };
  for (const Row& r : rows) EXPECT_EQ(has_single_blanks(r.text), r.single) << '"' << r.text << '"';
}

// The line that closes a position's measurement lines (in the position's ruled row) and
// the totals that name what they total (rows of their own, drawn with or without a rule).
TEST(PrintoutWords, ABareTotalClosesMeasurementLinesANamedTotalDoesNot) {
  struct Row {
    const char* text;
    bool opens_total;
    bool closes_measurement;
  };
  const Row rows[] = {
      {"Razem:", true, true},
      {"RAZEM", true, true},
      {" RAZEM:\xA0", true, true},
      {"Razem:  12,36", true, true},
      {"Razem: 12,36 m3", true, true},
      {"RAZEM = 10*1,20+0,36 = 12,36 m3", true, true},
      {"Razem pozycja", true, false},
      {"Razem pozycja (z narzutami)", true, false},
      {"Razem dzia\xB3 1", true, false},
      {"Razem element 1", true, false},
      {"Razem z narzutami:", true, false},
      {"Razem (z narzutami):", true, false},
      {"Razem 1.1 Roboty ziemne", true, false},
      {"Koszty po\x9Crednie [Kp] 70% od (R+S)", true, false},
      {"Zysk", true, false},
      {"Wykopy razem z odwozem", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(opens_total_line(r.text), r.opens_total) << '"' << r.text << '"';
    EXPECT_EQ(closes_measurement(r.text), r.closes_measurement) << '"' << r.text << '"';
  }
}

}  // namespace
