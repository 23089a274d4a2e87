// The text-layout XML "pdf2xml": byte for byte, line rules, page ranges, marker lines,
// escaping, and the round trip of every Windows-1250 character through our reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_tree.h"
#include "pdf/pdf_library.h"
#include "pdf/pdf_tree.h"
#include "pdf/pdf_xml_out.h"
#include "pdf_test_util.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "support/tiny_pdf.h"
#include "support/xml_dump.h"

using namespace pdf_test;

namespace {

std::string xml_of(Loaded& f) {
  std::string path = f.dir.file("out.xml");
  Kv_Status st = f.loader.save_xml(path);
  EXPECT_TRUE(st.ok()) << st.message();
  return test_support::read_file(path);
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string line(const char* x1, const char* y1, const char* x2, const char* y2) {
  return std::string("      <line x1=\"") + x1 + "\" y1=\"" + y1 + "\" x2=\"" + x2 + "\" y2=\"" + y2 + "\"></line>\r\n";
}

}  // namespace

TEST(Pdf2Xml, WordsFixtureMatchesItsGoldenFileByteForByte) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  std::string golden = test_support::read_file(fixture("words-polish.pdf2xml"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(xml_of(f), golden);
}

TEST(Pdf2Xml, FileFrameLineEndsAndLetters) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  std::string xml = xml_of(f);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\r\n<pdf2xml pages=\"1\">\r\n", 0), 0u);
  EXPECT_NE(xml.find("<title>Kosztorys próbny</title>\r\n"_cp), std::string::npos);
  ASSERT_GE(xml.size(), 10u);
  EXPECT_EQ(xml.substr(xml.size() - 10), "</pdf2xml>");  // no line end after it
  for (size_t at = xml.find('\n'); at != std::string::npos; at = xml.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(xml[at - 1], '\r') << "bare line feed at " << at;
  }
  // "ąś" as ISO-8859-2 bytes B1 B6, "±" as a reference that cannot be taken for "ą".
  EXPECT_NE(xml.find("str=\"Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1\""), std::string::npos);
  EXPECT_NE(xml.find("str=\"&#177;5 cm\""), std::string::npos);
  EXPECT_NE(xml.find("str=\"?x\ty\""), std::string::npos);
}

TEST(Pdf2Xml, RulesFromStrokesAndDarkFills) {
  Loaded f("lines-fills.pdf");
  ASSERT_TRUE(f.ok);
  std::string xml = xml_of(f);
  struct Row {
    const char* name;
    std::string element;
    int times;
  };
  const Row rows[] = {
      {"grid column", line("200.0000", "100.0000", "200.0000", "140.0000"), 1},
      {"grid row", line("100.0000", "120.0000", "400.0000", "120.0000"), 1},
      {"rectangle: four edges, the repeated point adds none", line("100.0000", "200.0000", "100.0000", "220.0000"), 1},
      {"4.9 points is too short", line("300.0000", "200.0000", "304.9000", "200.0000"), 0},
      {"right to left is written left to right", line("320.0000", "210.0000", "400.0000", "210.0000"), 1},
      {"black thin box: both long edges", line("100.0000", "400.5000", "300.0000", "400.5000"), 1},
      {"grey thin box is a rule too", line("100.0000", "420.0000", "300.0000", "420.0000"), 1},
      {"slanted fill edge as its bounding box", line("100.0000", "542.0000", "150.0000", "592.0000"), 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(count_of(xml, r.element), r.times);
  }
  // 7 grid lines, 4 rectangle edges, 1 reversed rule, 2 + 2 thin-box edges, 2 triangle
  // edges (its closing edge is not one); the curve, the white and the red box give none.
  EXPECT_EQ(count_of(xml, "<line "), 18);
  EXPECT_EQ(count_of(xml, "y1=\"440.0000\""), 0);
  EXPECT_EQ(count_of(xml, "y1=\"460.0000\""), 0);
}

TEST(Pdf2Xml, PageRangeSelectsPagesAndIdsRestart) {
  struct Row {
    const char* name;
    int first, last;
    int pages_written;
    const char* first_word;
  };
  const Row rows[] = {
      {"all pages", -1, -1, 5, "Strona 1"},
      {"one bound -1 takes all", 2, -1, 5, "Strona 1"},
      {"pages 2 to 3", 2, 3, 2, "Strona 2"},
      {"range beyond the document", 7, 9, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Loaded f("pages-rotate-crop.pdf");
    ASSERT_TRUE(f.ok);
    f.loader.set_page_range(r.first, r.last);
    std::string xml = xml_of(f);
    EXPECT_NE(xml.find("<pdf2xml pages=\"5\">"), std::string::npos);
    EXPECT_EQ(count_of(xml, "<page width="), r.pages_written);
    if (r.first_word) {
      EXPECT_NE(xml.find("<text id=\"1\""), std::string::npos);
      EXPECT_LT(xml.find("<text id=\"1\""), xml.find(r.first_word));
      EXPECT_LT(xml.find(r.first_word), xml.find("<text id=\"3\""));
    } else {
      EXPECT_EQ(xml.find("<text"), std::string::npos);
    }
  }
}

TEST(Pdf2Xml, ProgressIsReportedPerPageWrittenButNeverStopsTheWriter) {
  Loaded f("pages-rotate-crop.pdf");
  ASSERT_TRUE(f.ok);
  int started = 0, progress = 0;
  f.loader.OnStartProgress = [&](KV::PdfToXml* sender) {
    EXPECT_EQ(sender, &f.loader);
    ++started;
  };
  f.loader.OnProgress = [&] {
    ++progress;
    return true;  // asks to cancel: the file is still written whole
  };
  f.loader.set_page_range(1, 4);
  std::string xml = xml_of(f);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(progress, 4);
  EXPECT_EQ(count_of(xml, "<page width="), 4);
  EXPECT_FALSE(f.doc().cancelled());
}

TEST(Pdf2Xml, MarkerLinesFollowTheUserLinesAndSkipColumnsFlags) {
  Loaded f("lines-fills.pdf");
  ASSERT_TRUE(f.ok);
  // Pixel 392 at zoom 1.0 on a 595-point page: 392 / (785 / 595) = 297.12 points.
  f.loader.add_column_line(1, 392);
  f.loader.add_row_line(1, 785);  // 595.0 points
  std::string off = xml_of(f);
  EXPECT_EQ(count_of(off, "x1=\"297.1210\""), 0);  // user lines off: markers stay unwritten

  f.loader.set_user_lines(true);
  std::string on = xml_of(f);
  EXPECT_EQ(count_of(on, line("297.1210", "0.0000", "297.1210", "842.0000")), 1);
  EXPECT_EQ(count_of(on, line("0.0000", "595.0000", "595.0000", "595.0000")), 1);
  EXPECT_EQ(count_of(on, line("200.0000", "100.0000", "200.0000", "140.0000")), 1);

  f.loader.set_skip_cols(true);
  std::string skip = xml_of(f);
  EXPECT_EQ(count_of(skip, line("200.0000", "100.0000", "200.0000", "140.0000")), 0);  // the PDF's verticals go
  EXPECT_EQ(count_of(skip, line("100.0000", "200.0000", "100.0000", "220.0000")), 0);
  EXPECT_EQ(count_of(skip, line("297.1210", "0.0000", "297.1210", "842.0000")), 1);   // the user's stay
  EXPECT_EQ(count_of(skip, line("100.0000", "120.0000", "400.0000", "120.0000")), 1);

  // Removing at pixel 393 (297.88 points) finds the marker: both truncate to 297.
  f.loader.remove_column_line(1, 393);
  EXPECT_EQ(count_of(xml_of(f), "x1=\"297.1210\""), 0);
}

TEST(Pdf2Xml, TwoMarkersAtOnePlaceGoOnePerCall) {
  Loaded f("lines-fills.pdf");
  ASSERT_TRUE(f.ok);
  f.loader.set_user_lines(true);
  f.loader.add_row_line(1, 300);
  f.loader.add_row_line(1, 300);
  EXPECT_EQ(count_of(xml_of(f), "x2=\"595.0000\""), 2);
  f.loader.remove_row_line(1, 300);
  EXPECT_EQ(count_of(xml_of(f), "x2=\"595.0000\""), 1);
  f.loader.remove_row_line(1, 300);
  EXPECT_EQ(count_of(xml_of(f), "x2=\"595.0000\""), 0);
}

TEST(Pdf2Xml, EscapingOfWordsAndTitles) {
  struct Row {
    const char* name;
    std::string in, out;
  };
  const Row rows[] = {
      {"five entities", "A&B <C>\"'", "A&amp;B &lt;C&gt;&quot;&apos;"},
      {"control byte", "a\x07" "b", "a?b"},
      {"tab, line feed and CR stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"vertical tab and form feed, which XML forbids, are blanks", "a\vb\fc", "a b c"},
      {"ISO letters", win::utf8_to_cp1250("ąśźĄŚŹ"), "\xB1\xB6\xBC\xA1\xA6\xAC"},
      {"letters both code pages share", win::utf8_to_cp1250("ćęłńóż"), "ćęłńóż"_cp},
      {"letters ISO-8859-2 places elsewhere", win::utf8_to_cp1250("ŠšŽžŤťĽľˇ"), "\xA9\xB9\xAE\xBE\xAB\xBB\xA5\xB5\xB7"},
      {"symbols ISO-8859-2 lacks", win::utf8_to_cp1250("¦¬±¶„”–€"),
       "&#166;&#172;&#177;&#182;&#8222;&#8221;&#8211;&#8364;"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(xml_escape(r.in), r.out);
  }
  // Picture texts keep every byte but the entities, in the same code page.
  EXPECT_EQ(xml_escape_picture_text(win::utf8_to_cp1250("ą<±")), "\xB1&lt;&#177;");
  EXPECT_EQ(xml_escape_picture_text("a\x01\v\f\x1F\tb"), "a    \tb");
}

// Words whose font maps codes to form feed, vertical tab and other control characters:
// the file stays well-formed, and a standard parser (python3's) reads the words our
// reader reads.
TEST(Pdf2Xml, ControlCharactersLeaveAFileAStandardParserReads) {
  Loaded f("hostile-control-bytes.pdf");
  ASSERT_TRUE(f.ok);
  const std::string xml = xml_of(f);
  static const char* const names[] = {"pdf2xml", "title", "page", "text", "str"};
  Xml_Tree tree(names, 5);
  ASSERT_TRUE(xml_parse_buffer(&tree, xml.data(), xml.size()));
  std::string ours;
  for (auto* page = tree.root()->first_child(); page; page = page->next())
    for (auto* text = page->first_child(); text; text = text->next())
      ours += std::string(static_cast<Xml_Tree_Node*>(text)->attr_by_name("str")) + "\n";
  EXPECT_EQ(ours, "Strona pierwsza tekst\nDalej??bez\n");
  const test_support::Xml_Dump dump = test_support::dump_xml(f.dir.file("out.xml"));
  ASSERT_EQ(dump.exit_code, 0) << dump.complaint;
  std::map<int, std::u32string> theirs;  // by the element's place in the document
  for (const auto& [key, value] : dump.values)
    if (key.ends_with(":text@str")) theirs[std::stoi(key)] = value + U"\n";
  std::u32string all_theirs;
  for (const auto& [place, value] : theirs) all_theirs += value;
  EXPECT_TRUE(all_theirs == test_support::cp1250_unicode(ours)) << test_support::utf8_of(all_theirs);
}

TEST(Pdf2Xml, EveryWindows1250CharacterSurvivesOurReaderAndAStandardOne) {
  std::string all;
  for (int b = 32; b < 256; ++b) all += static_cast<char>(b);
  std::string doc = "<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\r\n<pdf2xml><text str=\"" + xml_escape(all) +
                    "\"/><text str=\"" + xml_escape_picture_text(all) + "\"/></pdf2xml>";
  {
    test_support::Temp_Dir dir;
    const std::string path = dir.file("layout.xml");
    ASSERT_TRUE(win::write_file_atomically_posix(path, doc, win::Link_Policy::follow).ok());
    const test_support::Xml_Dump dump = test_support::dump_xml(path);
    ASSERT_EQ(dump.exit_code, 0) << dump.complaint;
    EXPECT_TRUE(dump["1:text@str"] == test_support::cp1250_unicode(all));
    EXPECT_TRUE(dump["2:text@str"] == test_support::cp1250_unicode(all));
  }
  static const char* const names[] = {"pdf2xml", "text", "str"};
  Xml_Tree tree(names, 3);
  ASSERT_TRUE(xml_parse_buffer(&tree, doc.data(), doc.size()));
  ASSERT_NE(tree.root(), nullptr);
  int texts = 0;
  for (auto* text = static_cast<Xml_Tree_Node*>(tree.root()->first_child()); text; text = text->next(), ++texts) {
    ASSERT_NE(text->attr_by_name("str"), nullptr);
    std::string back = text->attr_by_name("str");
    ASSERT_EQ(back.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(static_cast<unsigned char>(back[i]), static_cast<unsigned char>(all[i])) << "byte " << i + 32;
  }
  EXPECT_EQ(texts, 2);
}

TEST(Pdf2Xml, LineElementIsABoundingBoxOfAtLeastFivePoints) {
  struct Row {
    const char* name;
    double xa, ya, xb, yb;
    std::string out;
  };
  const Row rows[] = {
      {"4.9 long", 0, 0, 4.9, 0, ""},
      {"exactly 5", 0, 0, 3, 4, line("0.0000", "0.0000", "3.0000", "4.0000")},
      {"reversed", 10, 20, -3.25, 5, line("-3.2500", "5.0000", "10.0000", "20.0000")},
      {"four decimals, rounded", 1.23456, 0, 10.00006, 0, line("1.2346", "0.0000", "10.0001", "0.0000")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Pdf_Xml_Out out(nullptr);
    write_line_element(out, r.xa, r.ya, r.xb, r.yb);
    EXPECT_EQ(out.bytes(), r.out);
  }
}

TEST(Pdf2Xml, NumbersAreThoseOfPrintfInTheCLocale) {
  const double values[] = {0.0, 123.456, -3.25, -0.00001, 10.00005, 1e7 - 0.123456, 0.99995, 841.88999};
  for (double v : values) {
    SCOPED_TRACE(v);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.4lf", v);  // the tests run in the C locale
    Pdf_Xml_Out out(nullptr);
    out.number(v);
    EXPECT_EQ(out.bytes(), expected);
  }
}

// What a broken PDF makes larger than the reader takes (a word 1e38 high, a page wider
// than 16 bits) is written as the largest the reader takes, never wrapped or refused.
TEST(Pdf2Xml, SizesPastTheReadersRangeAreWrittenAsItsLimit) {
  const struct {
    double v;
    const char* out;
  } numbers[] = {{1e38, "10000000.0000"}, {-1e38, "-10000000.0000"}, {1e7, "10000000.0000"}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.v);
    Pdf_Xml_Out out(nullptr);
    out.number(n.v);
    EXPECT_EQ(out.bytes(), n.out);
  }
  for (const char* name : {"hostile-page-40000-wide.pdf", "hostile-text-size-1e38.pdf"}) {
    SCOPED_TRACE(name);
    Loaded f(name);
    ASSERT_TRUE(f.ok);
    const std::string xml = xml_of(f);
    EXPECT_EQ(xml.find("00000000."), std::string::npos) << xml;  // nothing of 1e8 or more
    EXPECT_EQ(xml.find("=\"-3"), std::string::npos) << xml;     // no wrapped page size
  }
  Loaded wide("hostile-page-40000-wide.pdf");
  ASSERT_TRUE(wide.ok);
  EXPECT_NE(xml_of(wide).find("<page width=\"32767\" height=\"842\">"), std::string::npos);
}

TEST(Pdf2Xml, RuleColours) {
  struct Row {
    const char* name;
    std::uint32_t colorref;
    bool rule;
  };
  const Row rows[] = {
      {"black", 0x000000, true},      {"grey", 0x808080, true},      {"near white", 0xF6F6F6, false},
      {"light grey", 0xF5F5F5, true}, {"red", 0x0000FF, false},      {"green", 0x00FF00, false},
      {"blue", 0xFF0000, false},      {"yellow", 0x00FFFF, false},   {"magenta", 0xFF00FF, false},
      {"cyan", 0xFFFF00, false},      {"dark red", 0x000080, true},  {"orange", 0x0080FF, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(is_rule_colour(r.colorref), r.rule);
  }
}

TEST(Pdf2Xml, WriteFailuresAreReportedAndLeaveTheOldFile) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  EXPECT_FALSE(f.loader.save_xml(f.dir.file("no-such-folder/out.xml")).ok());

  std::string path = f.dir.file("out.xml");
  test_support::write_file(path, "old");
  for (auto kind : {win::Atomic_Fault_Kind::write, win::Atomic_Fault_Kind::flush, win::Atomic_Fault_Kind::rename}) {
    SCOPED_TRACE(static_cast<int>(kind));
    win::Atomic_Fault_Scope fault(kind);
    EXPECT_FALSE(f.loader.save_xml(path).ok());
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(test_support::read_file(path), "old");
  }
}

// The layout goes to its file in pieces as the pages are written: a write that fails in
// a later piece still fails the whole and leaves the old file; kept still gets every byte.
TEST(Pdf2Xml, AFailureInALaterPieceOfTheFileLeavesTheOldFile) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir.path() / "in.pdf", test_support::tiny_pdf({test_support::many_words(3000)}));
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  ASSERT_TRUE(loader.open(dir.file("in.pdf")));
  const std::string out = dir.file("out.xml");
  std::string whole;
  ASSERT_TRUE(loader.save_xml(out, &whole).ok());
  ASSERT_GT(whole.size(), 3u * 64 * 1024) << "pieces enough to fail in a later one";
  EXPECT_EQ(test_support::read_file(out), whole);
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    test_support::write_file(out, "old");
    win::Atomic_Fault_Scope fault(win::Atomic_Fault_Kind::write, 2);
    std::string kept;
    EXPECT_FALSE(loader.save_xml(out, keep ? &kept : nullptr).ok());
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(test_support::read_file(out), "old");
    EXPECT_EQ(kept, keep ? whole : "");
  }
}

// A page with more elements than the reader takes is refused when the file is written:
// the message names the page, nothing is written and an older file stays; the limit
// itself and the other pages' range still write.
TEST(Pdf2Xml, APageOverTheElementLimitIsRefusedBeforeAnythingIsWritten) {
  test_support::Temp_Dir dir;
  const int limit = static_cast<int>(pdf2xml_max_page_elements);
  test_support::write_file(dir.path() / "in.pdf", test_support::tiny_pdf({test_support::many_words(limit),
                                                                          test_support::many_words(limit + 1)}));
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  ASSERT_TRUE(loader.open(dir.file("in.pdf")));
  const std::string out = dir.file("out.xml");
  test_support::write_file(out, "older");
  std::string kept = "untouched";
  const Kv_Status st = loader.save_xml(out, &kept);
  EXPECT_EQ(st.kind(), Kv_Status_Kind::format_error);
  EXPECT_EQ(st.message(), win::utf8_to_cp1250("Strona 2 ma za dużo elementów tekstu (ponad 50000): tego pliku "
                                               "nie można odczytać."));
  EXPECT_EQ(test_support::read_file(out), "older");
  EXPECT_EQ(kept, "untouched");
  // Words past the limit are not kept while the document is open.
  EXPECT_EQ(objects<Pdf_String>(*loader.document(), 2, pdf_kind_string).size(), pdf2xml_max_page_elements + 1);

  loader.set_page_range(1, 1);
  ASSERT_TRUE(loader.save_xml(out).ok());
  const std::string xml = test_support::read_file(out);
  EXPECT_NE(xml.find("<text id=\"" + std::to_string(limit) + "\""), std::string::npos);
}

// The layout written while the pages are read ends as the file the save after the load
// writes, with the same message, the same pages known and nothing else left in the folder.
// A picture before any page is taken leaves it to the save after the load, which then
// writes that file; given up (a later picture, a progress callback to ask), nothing of it
// stays.
TEST(Pdf2Xml, TheLayoutWrittenWhileLoadingIsTheFileTheSaveWrites) {
  test_support::Temp_Dir inputs;
  const std::string overfull = inputs.file("overfull.pdf");
  test_support::write_file(overfull, test_support::tiny_pdf({test_support::many_words(10),
                                                             test_support::many_words(int(pdf2xml_max_page_elements) + 1)}));
  // A first page of more bytes than go to the file at once, a second past the budget below.
  const std::string stops = inputs.file("stops-at-page-2.pdf");
  test_support::write_file(stops, test_support::tiny_pdf({test_support::many_words(3000),
                                                          test_support::many_words(20000), test_support::many_words(10)}));
  const auto small_budget = [](KV::PdfToXml& l) { l.page_budget.operations = 100000; };
  struct Row {
    const char* name;
    std::string pdf;
    int first, last;  // the range set before the open
    enum { written, saved_after, given_up } layout;
    std::function<void(KV::PdfToXml&)> before = nullptr;  // before the open
  };
  const Row rows[] = {
      {"the whole file", fixture("pages-rotate-crop.pdf"), -1, -1, Row::written},
      {"a page range", fixture("pages-rotate-crop.pdf"), 2, 3, Row::written},
      {"Polish words, escapes and a title", fixture("words-polish.pdf"), -1, -1, Row::written},
      {"rules and fills", fixture("lines-fills.pdf"), -1, -1, Row::written},
      {"a page over the element limit", overfull, -1, -1, Row::written},
      {"a load stopped past the budget, after a page of pieces", stops, -1, -1, Row::written, small_budget},
      {"the same with a range", stops, 1, 3, Row::written, small_budget},
      {"pictures from the first page on", fixture("pictures.pdf"), -1, -1, Row::saved_after},
      {"the same with a range", fixture("pictures.pdf"), 2, 2, Row::saved_after},
      {"a picture on the second page", fixture("jpx-100.pdf"), -1, -1, Row::given_up},
      {"a progress callback to ask", fixture("pages-rotate-crop.pdf"), -1, -1, Row::given_up,
       [](KV::PdfToXml& l) { l.OnProgress = [] { return false; }; }},
  };
  Kv_Scripted_Ui ui;  // the budget's message
  Kv_Ui_Scope scope(ui);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The file as it ends (an older one stays on failure), the message, the pages the
    // document knows and the files in the folder.
    const auto save = [&](bool while_loading) {
      test_support::Temp_Dir dir;
      const std::string out = dir.file("out.xml");
      test_support::write_file(out, "older");
      Layout_Page_Listener release;
      release.release_pages = true;
      KV::PdfToXml loader;
      loader.picture_folder = dir.file("img") + "/";
      std::filesystem::create_directories(loader.picture_folder);
      loader.set_page_range(r.first, r.last);
      if (r.before) r.before(loader);
      if (while_loading) loader.write_layout_while_loading(out, win::Link_Policy::follow, &release);
      EXPECT_TRUE(loader.open(r.pdf));
      std::string message;
      if (!while_loading) {
        message = loader.save_xml(out, nullptr, win::Link_Policy::follow, &release).message();
      } else if (loader.layout_written_while_loading()) {
        EXPECT_EQ(r.layout, Row::written);
        message = loader.finish_layout_written_while_loading().message();
      } else {
        EXPECT_EQ(test_support::read_file(out), "older");
        EXPECT_EQ(loader.layout_given_up(), r.layout == Row::given_up);
        if (loader.layout_given_up()) return std::make_tuple(std::string("given up"), std::string(), 0, 0);
        EXPECT_EQ(r.layout, Row::saved_after);
        message = loader.save_xml(out, nullptr, win::Link_Policy::follow, &release).message();
      }
      int files = 0;
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
      return std::make_tuple(test_support::read_file(out), message, loader.page_count(), files);
    };
    const auto [file, message, pages, files] = save(true);
    if (r.layout == Row::given_up) continue;
    const auto [saved_file, saved_message, saved_pages, saved_files] = save(false);
    EXPECT_TRUE(file == saved_file) << file.size() << " bytes against " << saved_file.size();
    EXPECT_EQ(message, saved_message);
    EXPECT_EQ(pages, saved_pages);
    EXPECT_EQ(files, saved_files);
  }
}
