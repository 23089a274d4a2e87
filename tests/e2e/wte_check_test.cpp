// The checker of exchange files finds what it is meant to find: each hand-broken copy of
// a good file gives a problem, the good file none.
#include <gtest/gtest.h>

#include <string>

#include "e2e/wte_check.h"
#include "support/temp_dir.h"

namespace {

// The broken copies are made by searching this golden file for exact text, so a change to it may
// call for new search strings below.
std::string good_file() {
  return test_support::read_file(test_support::source_dir() / "tests/e2e/golden/resources-quantities.xml");
}

// Changes the first occurrence alone. A missing text gives an empty string, which the caller must
// reject: an empty file also has problems, so the case would otherwise pass without testing its
// rule.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at == std::string::npos) return "";
  return s.replace(at, from.size(), to);
}

TEST(Wte_Check, GoodFileHasNoProblems) {
  const std::string good = good_file();
  ASSERT_FALSE(good.empty());
  EXPECT_TRUE(wte_check::check(good).empty());
}

TEST(Wte_Check, HandBrokenFilesAreCaught) {
  const std::string good = good_file();
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* name;
    std::string broken;
  };
  // Each edit aims at one rule and leaves the rest intact where it can; the unknown element, for
  // instance, is renamed in both its tags so that the nesting still matches.
  const Case cases[] = {
      {"declaration in utf-8", replaced(good, "iso-8859-2", "utf-8")},
      {"bare line feed", replaced(good, "</Format>\r\n", "</Format>\n")},
      {"wrong indentation", replaced(good, "\r\n  <Dane_Ogolne>", "\r\n   <Dane_Ogolne>")},
      {"unknown element", replaced(good, "<Cenniki>\r\n  </Cenniki>", "<Cennikk>\r\n  </Cennikk>")},
      {"attributes out of order", replaced(good, "Wersja=\"1\" Sub_Wer=\"3\"", "Sub_Wer=\"3\" Wersja=\"1\"")},
      {"amount without two decimals", replaced(good, "Wartosc=\"0.00\" Waluta", "Wartosc=\"0\" Waluta")},
      {"Dokl not the decimals written", replaced(good, "Ilosc=\"120.500\" Dokl=\"3\"", "Ilosc=\"120.50\" Dokl=\"3\"")},
      {"resource index past its table", replaced(good, "<Naklad Idx=\"0\"", "<Naklad Idx=\"99\"")},
      {"Id twice", replaced(good, "Id=\"3\"", "Id=\"2\"")},
      {"table out of sequence", replaced(good, "<Naklad_RMS Idx=\"1\"", "<Naklad_RMS Idx=\"7\"")},
      {"element not closed", replaced(good, "</Kosztorys>", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.broken.empty()) << "the good file lacks the text to break";
    // Asks for some problem, not a particular one, so a case does not prove which rule caught it.
    EXPECT_FALSE(wte_check::check(c.broken).empty());
  }
}

}  // namespace
