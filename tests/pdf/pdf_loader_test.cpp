// Loading PDF printouts into page objects: words, paths, fills, pages, callbacks and
// the failures the main window turns into messages 17 and 18.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_messages.h"
#include "pdf/pdf_core.h"
#include "pdf/pdf_library.h"
#include "pdf/pdf_read.h"
#include "pdf_test_util.h"
#include "support/test_log_folder.h"
#include "platform/win/codepage.h"
#include "support/tiny_pdf.h"

using namespace pdf_test;

namespace {

// Baseline "top" t and size s in Courier: the box starts (1 - 0.157) x s above it.
float courier_top(float t, float s) { return t - (1.0f - 0.157f) * s; }

}  // namespace

// Each row names a word on page 1 and the box it must have. The closing count also matters: since
// the text is looked up by value, a stray extra word would pass the rows and show only there.
TEST(PdfLoader, WordsCarryTheirTextAndBoxes) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  struct Row {
    const char* name;
    std::string text;
    float x, y, width, height;
  };
  // Courier glyphs are 0.6 of the size wide, so at size 10 the box grows 6 a character: "Abcd"
  // gives 24, and the 17 characters of the first row give 102. For y, courier_top(100, 10) is 100
  // - 8.43 = 91.57; the rows in other fonts use their own ascent. The "a b" row is 30 wide, five
  // glyphs for three characters, because the box keeps the room of the blanks the text dropped.
  const Row rows[] = {
      {"Polish letters through Differences", "Zażółć gęślą jaźń"_cp, 72, courier_top(100, 10), 102, 10},
      {"plus-minus keeps its own code", "±5 cm"_cp, 72, courier_top(120, 10), 30, 10},
      {"strings that touch join", "Abcd", 72, courier_top(140, 10), 24, 10},
      {"a gap of 1.0 over 0.21 x 6 splits, first", "Ab", 72, courier_top(160, 10), 12, 10},
      {"a gap of 1.0 over 0.21 x 6 splits, second", "cd", 85.6f, courier_top(160, 10), 12, 10},
      {"one string with a blank stays one word", "Roboty ziemne", 72, courier_top(180, 10), 78, 10},
      {"fake bold keeps the second copy only", "Gruby", 72.3f, courier_top(200, 10), 30, 10},
      {"a number drawn as two strings", "1 234,56", 300, courier_top(200, 10), 48, 10},
      {"one glyph per operator", "KNR2-01", 72, courier_top(220, 10), 42, 10},
      {"runs of blanks shrink to one", "a b", 72, courier_top(240, 10), 30, 10},
      {"characters XML escapes", "A&B <C>\"'", 72, courier_top(260, 10), 54, 10},
      {"superscript three by best fit", "m3", 72, 280 - 0.793f * 10, 12, 10},
      {"invisible text comes through", "Ukryty", 72, courier_top(320, 10), 36, 10},
      {"italic font by its descriptor", "Kursywa", 72, 340 - 0.8f * 10, 42, 10},
      {"control bytes stay in the word", "\x07x\ty", 72, 360 - 0.793f * 10, 12, 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Pdf_String* w = find_word(f.doc(), 1, r.text);
    // The pointer is read just below, so a missing word has to end the test here; the rows after
    // it are then not checked.
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->get_x(), r.x, 1e-3);
    EXPECT_NEAR(w->get_y(), r.y, 1e-3);
    EXPECT_NEAR(w->get_width(), r.width, 1e-3);
    EXPECT_NEAR(w->get_height(), r.height, 1e-3);
  }
  // The rows above and the glyph-token word: a string of blanks makes no word.
  EXPECT_EQ(objects<Pdf_String>(f.doc(), 1, pdf_kind_string).size(), std::size(rows) + 1);
  // Beyond the page's edge no viewer shows it: it is no part of the page.
  EXPECT_EQ(find_word(f.doc(), 1, "Poza"), nullptr);
}

TEST(PdfLoader, GlyphsWithoutUnicodeBecomeTokensOfFontAndCode) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  const Pdf_String* token = nullptr;
  // There is no break, so the last matching word would win. The word count in
  // WordsCarryTheirTextAndBoxes leaves room for only one such word on this page.
  for (Pdf_String* w : objects<Pdf_String>(f.doc(), 1, pdf_kind_string))
    if (w->get_text().rfind("FONT:", 0) == 0) token = w;
  ASSERT_NE(token, nullptr);
  // All three glyphs name the same font object: FONT:<n>ZNAK:65FONT:<n>ZNAK:66FONT:<n>ZNAK:67.
  const std::string& text = token->get_text();
  // "FONT:" is five characters long, so the object number runs from index 5 up to the first
  // "ZNAK". In "FONT:12ZNAK:65" that word is found at 7, and substr(5, 2) gives "12". The number
  // itself depends on the file, which is why it is cut out here and not written into the expected
  // text.
  std::string object = text.substr(5, text.find("ZNAK") - 5);
  ASSERT_FALSE(object.empty());
  EXPECT_EQ(object.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(text, "FONT:" + object + "ZNAK:65FONT:" + object + "ZNAK:66FONT:" + object + "ZNAK:67");
  EXPECT_NEAR(token->get_x(), 72, 1e-3);
  EXPECT_NEAR(token->get_width(), 18, 1e-3);
}

TEST(PdfLoader, WordFontsCarryFaceStyleHeightAndColour) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  // The font table belongs to the library and not to the document, and closing a document takes
  // its fonts out. The indexes in the words therefore mean something only while f keeps its
  // document open.
  const auto& fonts = pdf_library().fonts;
  struct Row {
    const char* name;
    std::string word;
    std::string face;
    bool bold, italic;
  };
  const Row rows[] = {
      {"plain Courier", "Abcd", "Courier", false, false},
      {"ForceBold flag", "m3", "Helvetica-Bold", true, false},
      {"subset prefix dropped, italic flag", "Kursywa", "Times-Italic", false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Pdf_String* w = find_word(f.doc(), 1, r.word);
    ASSERT_NE(w, nullptr);
    // operator[] does not check its index, so the range has to be proved before the font is
    // fetched.
    ASSERT_LT(w->font_index(), fonts.size());
    const Pdf_Font& font = fonts[w->font_index()];
    EXPECT_EQ(font.name, r.face);
    EXPECT_EQ(font.bold, r.bold);
    EXPECT_EQ(font.italic, r.italic);
    // A size of 10 is kept as -10. In a Windows LOGFONT a negative height likewise means the
    // height of the characters, without the leading a positive cell height includes.
    EXPECT_EQ(font.height, -10);
    EXPECT_EQ(font.colour, 0u);
  }
}

TEST(PdfLoader, FaceNamesFollowWindowsSpelling) {
  struct Row {
    const char* pdf_name;
    const char* face;
  };
  // Three rules show here: a prefix up to "+" goes, whether it has six letters or three; a style
  // after a comma goes; and what is left is mapped to a Windows face where one is known.
  // "ABCDEF+Arial,Bold" thus becomes "Arial", while a name with no mapping, such as "Helvetica",
  // comes back unchanged.
  const Row rows[] = {
      {"ABCDEF+Arial,Bold", "Arial"},
      {"XYZ+TimesNewRoman", "Times New Roman"},
      {"CourierNew,Italic", "Courier New"},
      {"LucidaConsole", "Courier New"},
      {"Helvetica", "Helvetica"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pdf_name);
    EXPECT_EQ(pdf_face_name(r.pdf_name), r.face);
  }
}

TEST(PdfLoader, StrokesBecomePathsWithPolyDrawTypes) {
  Loaded f("lines-fills.pdf");
  ASSERT_TRUE(f.ok);
  auto paths = objects<Pdf_Path>(f.doc(), 1, pdf_kind_path);
  // 4 + 3 grid lines, the rectangle, the short rule, the reversed rule, the curve.
  ASSERT_EQ(paths.size(), 11u);
  // The cast is unchecked: it relies on the first child of a path being a Pdf_Sub_Path. The counts
  // asserted after each call guard the indexing into the points.
  auto sub = [](Pdf_Path* p) { return static_cast<Pdf_Sub_Path*>(p->first_child()); };
  Pdf_Sub_Path* first = sub(paths[0]);
  ASSERT_EQ(first->count(), 2);
  EXPECT_FLOAT_EQ(first->points()[0].x, 100);
  EXPECT_FLOAT_EQ(first->points()[0].y, 100);
  EXPECT_FLOAT_EQ(first->points()[1].y, 140);
  EXPECT_EQ(paths[0]->pen_style(), pdf_pen_geometric | pdf_pen_cap_flat | pdf_pen_join_miter);
  Pdf_Sub_Path* rect = sub(paths[7]);
  ASSERT_EQ(rect->count(), 5);
  // These are the Windows PolyDraw codes: 6 moves, 2 draws a line, 4 is a Bezier point. The
  // rectangle is closed by a fifth point back at its start, so the last code is a plain 2 without
  // the close-figure bit, which would make it 3.
  EXPECT_EQ(rect->types(), (std::vector<std::uint8_t>{6, 2, 2, 2, 2}));
  EXPECT_EQ(paths[7]->line_width(), 0);  // 0.5 truncated
  Pdf_Sub_Path* curve = sub(paths[10]);
  ASSERT_EQ(curve->count(), 4);
  // A cubic curve takes one move and then three points of type 4: two control points and the end.
  EXPECT_EQ(curve->types(), (std::vector<std::uint8_t>{6, 4, 4, 4}));
  EXPECT_EQ(paths[10]->line_width(), 1);
}

TEST(PdfLoader, FillsKeepTheirColourAndPolygons) {
  Loaded f("lines-fills.pdf");
  ASSERT_TRUE(f.ok);
  auto fills = objects<Pdf_Fill>(f.doc(), 1, pdf_kind_fill);
  ASSERT_EQ(fills.size(), 5u);
  const std::uint32_t colours[] = {0x000000, 0x7F7F7F, 0xFFFFFF, 0x0000FF, 0x000000};
  // The count asserted above equals the length of colours, so i stays within both. The check also
  // fixes the order of the fills, not just the set of colours.
  for (size_t i = 0; i < fills.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fills[i]->colour(), colours[i]);
  }
  auto* thin = static_cast<Pdf_Sub_Fill*>(fills[0]->first_child());
  ASSERT_EQ(thin->count(), 5);  // "re" closes its rectangle with a fifth point
  // The shape is half a point high, from 400.5 to 400.0, so these coordinates must not be cut to
  // whole numbers as the pen width is: both edges would fall on 400 and the rule would vanish.
  EXPECT_FLOAT_EQ(thin->points()[0].y, 400.5f);
  EXPECT_FLOAT_EQ(thin->points()[2].y, 400.0f);
  auto* triangle = static_cast<Pdf_Sub_Fill*>(fills[4]->first_child());
  EXPECT_EQ(triangle->count(), 3);
  // The largest polygon decides: the rectangle with its closing point gives 5, the triangle only
  // 3.
  EXPECT_EQ(f.doc().max_points(), 5);
}

TEST(PdfLoader, PagesRotationAndCropBox) {
  Loaded f("pages-rotate-crop.pdf");
  ASSERT_TRUE(f.ok);
  Pdf_Tree& doc = f.doc();
  // page_count is what the document offers and loaded_pages what has been read. They agree after a
  // full load and part when the user cancels.
  ASSERT_EQ(doc.page_count(), 5);
  ASSERT_EQ(doc.loaded_pages(), 5);
  EXPECT_EQ(doc.title(), "Strony");
  struct Row {
    int page, width, height;
  };
  const Row rows[] = {{1, 595, 842}, {3, 595, 842}, {4, 595, 842}, {5, 300, 842}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.page);
    EXPECT_EQ(doc.page(r.page)->width(), r.width);
    EXPECT_EQ(doc.page(r.page)->height(), r.height);
  }
  EXPECT_NE(find_word(doc, 2, "Nagłówek strony"_cp), nullptr);  // the header repeats
  EXPECT_NE(find_word(doc, 3, "Nagłówek strony"_cp), nullptr);
  // No viewer shows what lies outside the crop box: it is no part of the page.
  EXPECT_NE(find_word(doc, 5, "W polu"), nullptr);
  EXPECT_EQ(find_word(doc, 5, "Poza polem"), nullptr);
  // Every page is 785 pixels wide at zoom 1.0.
  EXPECT_EQ(f.loader.page_width(1), 785);
  // The height follows the scale that makes the width 785: 842 x 785 / 595 is 1110.87, which
  // becomes 1111.
  EXPECT_EQ(f.loader.page_height(1), 1111);
  // This page is only 300 points wide and still gives 785, so the scale is worked out for each
  // page and not once for the document.
  EXPECT_EQ(f.loader.page_width(5), 785);
  f.loader.set_zoom(1.25);
  // 785 x 1.25 is 981.25, given as the whole number 981. The zoom acts on sizes asked for later,
  // without loading again.
  EXPECT_EQ(f.loader.page_width(1), 981);
  // Page numbers outside the document give 0, never a read past the arrays.
  EXPECT_EQ(f.loader.page_width(0), 0);
  EXPECT_EQ(f.loader.page_width(6), 0);
  EXPECT_EQ(f.loader.page_height(-3), 0);
  EXPECT_EQ(doc.page(6), nullptr);
}

TEST(PdfLoader, CallbacksRunOncePerLoadAndPerPage) {
  // Declared before the loader, the folder is destroyed after it, so it exists for as long as the
  // loader may use it.
  test_support::Temp_Dir dir;
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  // loaded_pages starts at -1, a value no load reports, so a callback that never ran cannot look
  // like a document of 0 pages.
  int start_load = 0, progress = 0, replace_font = 0, loaded_pages = -1;
  loader.OnStartLoad = [&](KV::PdfToXml* sender, int pages) {
    EXPECT_EQ(sender, &loader);
    ++start_load;
    loaded_pages = pages;
  };
  // The answer steers the load: false lets it go on, true cancels it.
  loader.OnProgress = [&] {
    ++progress;
    return false;
  };
  // The document passed in is already the one the loader holds, so a handler may reach it either
  // way.
  loader.OnReplaceFont = [&](Pdf_Tree* doc) {
    EXPECT_EQ(doc, loader.document());
    ++replace_font;
  };
  ASSERT_TRUE(loader.open(fixture("pages-rotate-crop.pdf")));
  EXPECT_EQ(start_load, 1);
  EXPECT_EQ(loaded_pages, 5);
  EXPECT_EQ(progress, 5);
  EXPECT_EQ(replace_font, 1);
}

TEST(PdfLoader, CancelStopsAfterThePageAndLeavesSafeAccessors) {
  test_support::Temp_Dir dir;
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  int calls = 0;
  // The first call answers false and the second true. The page being reported at that moment is
  // kept, so two pages are loaded and the third is not begun, while page_count still gives 5.
  loader.OnProgress = [&] { return ++calls == 2; };
  ASSERT_TRUE(loader.open(fixture("pages-rotate-crop.pdf")));  // what the main window relies on
  Pdf_Tree& doc = *loader.document();
  EXPECT_TRUE(doc.cancelled());
  EXPECT_EQ(doc.page_count(), 5);
  EXPECT_EQ(doc.loaded_pages(), 2);
  EXPECT_EQ(loader.page_width(2), 785);
  EXPECT_EQ(loader.page_width(3), 0);
  EXPECT_EQ(loader.page_height(5), 0);
  EXPECT_EQ(doc.page(3), nullptr);
  loader.add_column_line(4, 100);  // a page that was never loaded: nothing happens
  EXPECT_EQ(doc.loaded_pages(), 2);
}

// Each kind of failure must leave the loader in the same state: not loaded, no pages, no callback
// run, and a status that tells the reason. Only the encrypted file sets password_protected, which
// is what picks the message.
TEST(PdfLoader, FailuresGiveMessage17Or18) {
  struct Row {
    const char* name;
    std::string path;
    bool protected_file;
  };
  const Row rows[] = {
      {"missing file", fixture("no-such-file.pdf"), false},
      {"empty name", "", false},
      {"truncated file", fixture("truncated.pdf"), false},
      {"garbage after a header", fixture("garbage.pdf"), false},
      {"encrypted file", fixture("encrypted.pdf"), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    int start_load = 0, replace_font = 0;
    loader.OnStartLoad = [&](KV::PdfToXml*, int) { ++start_load; };
    loader.OnReplaceFont = [&](Pdf_Tree*) { ++replace_font; };
    EXPECT_FALSE(loader.open(r.path));
    EXPECT_FALSE(loader.loaded);
    EXPECT_EQ(loader.password_protected, r.protected_file);
    EXPECT_EQ(loader.page_count(), 0);
    // OnStartLoad and OnReplaceFont belong to loads that got a document, so a handler need not
    // expect a call for a file that failed to open.
    EXPECT_EQ(start_load, 0);
    EXPECT_EQ(replace_font, 0);
    Kv_Status st = loader.open_status();
    EXPECT_FALSE(st.ok());
    if (r.protected_file) {
      EXPECT_EQ(st.kind(), Kv_Status_Kind::needs_password);
      EXPECT_EQ(st.message(), kv_message_entry(msg_cannot_read_file_pdf_pass)->default_text);
    } else {
      // Only the literal goes through _cp; the path is joined as it was given. For the empty name
      // the message simply shows an empty pair of quotes.
      EXPECT_EQ(st.message(), "Nie można odczytać zbioru \""_cp + r.path + "\".");
    }
    // Saving after a failed open must report an error and must not leave an empty or partial file
    // behind.
    EXPECT_FALSE(loader.save_xml(dir.file("out.xml")).ok());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.xml")));
  }
}

TEST(PdfLoader, PopplersOwnMessagesGoToTheLogNotToStandardError) {
  // A broken xref gives Poppler a message per illegal character it meets.
  const std::string many = "%PDF-1.4\n1 0 obj <" + std::string(3000, '}') + "> endobj\n%%EOF\n";
  struct Row {
    const char* name;
    std::string path;    // empty: the bytes above
    const char* logged;  // a line Poppler gave
  };
  const Row rows[] = {
      {"truncated file", fixture("truncated.pdf"), "PDF: Syntax Error: Couldn't find trailer dictionary\r\n"},
      {"encrypted file", fixture("encrypted.pdf"), "PDF: Command Line Error: Incorrect password\r\n"},
      {"garbage after a header", fixture("garbage.pdf"), "PDF: Syntax Error (20): Illegal character '}'\r\n"},
      {"a message for every byte", "", "PDF: Syntax Error ("},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    // The log starts afresh in this row's own folder before the load. The line counts below cover
    // the whole file, so lines left from an earlier row would spoil them.
    log_reset();
    set_log_dir(dir.path().string().c_str());
    std::string path = r.path;
    if (path.empty()) {
      path = dir.file("many.pdf");
      test_support::write_file(path, many);
    }
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    ::testing::internal::CaptureStderr();
    (void)loader.open(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    test_support::reset_test_log();
    const std::string log = test_support::read_file(dir.path() / "LOG.LOG");
    EXPECT_NE(log.find(r.logged), std::string::npos) << log;
    const auto lines = std::count(log.begin(), log.end(), '\n');
    // The one line above the limit is the closing one that counts the messages left out.
    EXPECT_LE(lines, Pdf_Core_Error_Log::max_logged_lines + 1);
    if (r.path.empty()) {
      // With 3000 illegal characters the limit is surely met, so the count is exact here: the full
      // number of logged lines and the closing one. Any other line written to the log during the
      // load would break this.
      EXPECT_EQ(lines, Pdf_Core_Error_Log::max_logged_lines + 1);
      EXPECT_NE(log.find(" more messages left out\r\n"), std::string::npos) << "the rest is counted";
    }
  }
}

TEST(PdfLoader, LoadsInARowShareHeldCoreParameters) {
  // Under a holder the loads leave Poppler's parameters alone; after it, each load makes
  // its own again.
  {
    // The holder outlives every load in the block, because each f is destroyed at the end of its
    // own pass. The failed load in the middle must not disturb the parameters for the one after
    // it.
    Pdf_Core_Params held;
    for (const char* name : {"words-polish.pdf", "truncated.pdf", "estimate.pdf"}) {
      SCOPED_TRACE(name);
      Loaded f(name);
      EXPECT_EQ(f.ok, std::string(name) != "truncated.pdf");
    }
  }
  Loaded after("words-polish.pdf");
  ASSERT_TRUE(after.ok);
  EXPECT_NE(find_word(after.doc(), 1, "Abcd"), nullptr);
}

TEST(PdfLoader, EncryptedFileOpensWithItsPassword) {
  test_support::Temp_Dir dir;
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  // The password has to be in place before open; without it the same file ends as needs_password.
  loader.user_password = "tajne";
  ASSERT_TRUE(loader.open(fixture("encrypted.pdf")));
  EXPECT_NE(find_word(*loader.document(), 1, "Abcd"), nullptr);
}

TEST(PdfLoader, HostileFilesEndInMessage17OrAPartialResult) {
  std::string good = test_support::read_file(fixture("estimate.pdf"));
  ASSERT_FALSE(good.empty());
  struct Row {
    std::string name;
    std::string bytes;
    // The default lets the rows below leave this member out.
    bool no_pages = false;  // opens, but the page tree gives no page
  };
  std::vector<Row> rows;
  // Nine cuts, from 10% to 90%. The size is multiplied before it is divided so that little is lost
  // to whole numbers: for 1005 bytes and a tenth of 3 this gives 301, where dividing first would
  // give 300.
  for (int tenth = 1; tenth < 10; ++tenth)
    rows.push_back({"cut at " + std::to_string(tenth * 10) + "%", good.substr(0, good.size() * tenth / 10)});
  std::string huge = good;
  size_t at = huge.find("/Count 2");
  ASSERT_NE(at, std::string::npos);
  // The new text is nine characters longer, so everything after it moves and the offsets in the
  // xref table no longer match. The reader meets a false page count and a stale table together.
  huge.replace(at, 8, "/Count 2000000000");
  rows.push_back({"huge page count", huge, true});
  std::string xref = good;
  at = xref.rfind("startxref\n");
  // "startxref\n" is ten characters long, so at + 10 is the first digit of the offset. Three
  // digits replace three, and the rest of the file stays where it was.
  xref.replace(at + 10, 3, "999");
  rows.push_back({"wrong xref offset", xref});
  std::string deep = good;
  at = deep.find("/Producer");
  deep.insert(at, "/Deep " + std::string(20000, '[') + std::string(20000, ']') + " ");
  rows.push_back({"deep nesting", deep});
  std::string zero_size = good;
  at = zero_size.find("/MediaBox [0 0 595 842]");
  // Four blanks pad the new box to the 23 characters of the old one, so the xref offsets stay true
  // and the empty box is the only damage. Only the first box found is changed.
  zero_size.replace(at, 23, "/MediaBox [0 0 0 0]    ");
  rows.push_back({"empty media box", zero_size});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    test_support::write_file(dir.path() / "in.pdf", r.bytes);
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    // Either outcome is accepted for a damaged file, but it must be a whole one: an opened file
    // has a good status and can be saved, and a refused one carries the exact message.
    if (loader.open(dir.file("in.pdf"))) {
      EXPECT_TRUE(loader.open_status().ok());
      EXPECT_TRUE(loader.save_xml(dir.file("out.xml")).ok());
    } else if (r.no_pages) {
      EXPECT_EQ(loader.open_status().message(),
                "Plik \"" + dir.file("in.pdf") + "\" nie ma stron, które można odczytać."_cp);
    } else {
      EXPECT_EQ(loader.open_status().message(), "Nie można odczytać zbioru \""_cp + dir.file("in.pdf") + "\".");
    }
  }
}

TEST(PdfLoader, ClosingLeavesAnEmptyDocument) {
  Loaded f("words-polish.pdf");
  ASSERT_TRUE(f.ok);
  // The failed open still lets go of the document loaded before. What remains is an empty document
  // and not a null pointer, so callers may go on asking it for pages.
  EXPECT_FALSE(f.loader.open(""));
  f.loader.clear_page_range();
  ASSERT_NE(f.loader.document(), nullptr);
  EXPECT_EQ(f.loader.page_count(), 0);
  EXPECT_TRUE(pdf_library().fonts.empty());  // the previous document took its fonts along
}

// A damaged page tree that names its pages again (kids naming their parent and
// themselves) gives each page object once.
TEST(PdfLoader, APageNamedTwiceInThePageTreeIsReadOnce) {
  test_support::Temp_Dir dir;
  const std::string one_word = "BT /F1 12 Tf 72 800 Td (Jedna) Tj ET\n";
  test_support::write_file(dir.path() / "in.pdf",
                           test_support::tiny_pdf({one_word}, "<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R 3 0 R] /Count 2 >>"));
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  ASSERT_TRUE(loader.open(dir.file("in.pdf")));
  // Neither the /Count of 2 nor the four entries in /Kids decides the number: one distinct page
  // object gives one page.
  EXPECT_EQ(loader.page_count(), 1);
  EXPECT_EQ(loader.document()->loaded_pages(), 1);
  ASSERT_TRUE(loader.save_xml(dir.file("out.xml")).ok());
  const std::string xml = test_support::read_file(dir.file("out.xml"));
  EXPECT_EQ(xml.find("str=\"Jedna\""), xml.rfind("str=\"Jedna\""));
}
