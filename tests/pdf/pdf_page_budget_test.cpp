// A page whose drawing has no honest bound (forms that draw their child twice, forty
// levels deep; hundreds of thousands of fills; operands without an operator) stops at the
// page budget with one message naming it, and the pages before it stay. The user's
// cancel stops a page in the middle the same way. The fixtures come from
// fuzz/make-hostile-pdfs.py: an honest first page, a hostile second one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_test_util.h"
#include "platform/win/codepage.h"
#include "support/tiny_pdf.h"

using pdf_test::fixture;
using pdf_test::objects;

namespace {

bool page_says(Pdf_Tree& doc, int page, const std::string& word) {
  for (const Pdf_String* s : objects<Pdf_String>(doc, page, pdf_kind_string))
    if (s->get_text().find(word) != std::string::npos) return true;
  return false;
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// A budget a tenth of the default or less: each hostile page is far past it still, and
// the sanitized run keeps to seconds.
Page_Work_Budget small_budget() {
  Page_Work_Budget b;
  b.operations = 200'000;
  b.paths = 20'000;
  b.path_points = 400'000;
  b.core_messages = 1'000;
  return b;
}

}  // namespace

TEST(PdfPageBudget, AHostilePageStopsTheLoadThereAndKeepsThePagesBefore) {
  const char* files[] = {
      "hostile-forms-twice-40.pdf",      // 2^40 drawings of the last form
      "hostile-small-fills-300000.pdf",  // more fills than a page may keep
      "hostile-small-operands-1MB.pdf",  // half a million operands, no operator
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    test_support::Temp_Dir dir;
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    loader.page_budget = small_budget();
    ASSERT_TRUE(loader.open(fixture(name)));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.over_budget_page(), 2);
    EXPECT_FALSE(doc.cancelled());
    EXPECT_EQ(doc.loaded_pages(), 1);
    EXPECT_EQ(doc.page_count(), 1);  // the viewer and the page range end with the page kept
    EXPECT_TRUE(page_says(doc, 1, "Pierwsza"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, win::utf8_to_cp1250("Strona 2 wymaga zbyt wiele pracy (za dużo rysunków lub błędów "
                                                    "w pliku): jej odczyt przerwano. Strona 1 jest odczytana, "
                                                    "dalsze pominięto."));
    std::string xml;
    ASSERT_TRUE(loader.save_xml(dir.file("out.xml"), &xml).ok());
    EXPECT_NE(xml.find("Pierwsza"), std::string::npos);
    EXPECT_EQ(xml.find("<page ", xml.find("<page ") + 1), std::string::npos);  // one page only
  }
}

// Nothing before the page: the open fails with the same reason as its status, no box.
TEST(PdfPageBudget, AHostileFirstPageFailsTheOpenNamingThePage) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir.path() / "in.pdf", test_support::tiny_pdf({repeated("0 ", 20'000), "BT ET"}));
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  EXPECT_FALSE(loader.open(dir.file("in.pdf")));
  EXPECT_EQ(loader.over_budget_page(), 1);
  EXPECT_EQ(loader.open_status().message(),
            win::utf8_to_cp1250("Strona 1 wymaga zbyt wiele pracy (za dużo rysunków lub błędów w pliku): jej odczyt "
                                "przerwano."));
  EXPECT_TRUE(ui.boxes.empty());
}

// The decoder would allocate the 120000 x 120000 page its stream names, whatever the
// dictionary's 100 x 100: the picture is left unread, the page and its text stay.
// Pictures whose decoders allocate by their own stream's headers: a dictionary of
// 100 x 100 over a JBIG2 page, a progressive JPEG frame or a JPEG 2000 codestream of
// 120000 or 30000 a side is measured by the stream, left out unread, and both pages stay
// (before, the decoders took gigabytes and tens of seconds). The same pictures of honest
// size are still decoded.
TEST(PdfPageBudget, APictureIsMeasuredByWhatItsStreamMakesTheDecoderAllocate) {
  struct Row {
    const char* fixture;
    int skipped;  // pictures left out unread
  };
  const Row rows[] = {
      {"hostile-jbig2-100-says-120000.pdf", 1},
      {"hostile-jpeg-100-says-30000.pdf", 1},
      {"hostile-jpx-100-says-30000.pdf", 1},
      {"hostile-jpx-flate-100-says-30000.pdf", 1},  // behind a Flate filter
      {"jpeg-progressive-100.pdf", 0},
      {"jpx-100.pdf", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fixture);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    pdf_test::Loaded f(r.fixture);
    ASSERT_TRUE(f.ok);
    Pdf_Tree& doc = f.doc();
    EXPECT_EQ(doc.over_budget_page(), 0);
    EXPECT_EQ(doc.loaded_pages(), 2);
    EXPECT_EQ(doc.skipped_pictures(), r.skipped);
    const auto pictures = objects<Pdf_Image>(doc, 2, pdf_kind_image);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(std::filesystem::is_regular_file(pictures[0]->file_name()), r.skipped == 0);
    EXPECT_TRUE(page_says(doc, 2, "Druga"));
    EXPECT_TRUE(ui.boxes.empty());
  }
}

// A page whose content stream is encoded by a picture decoder (the parser would read it
// through libjpeg or OpenJPEG, which allocated 1.8 and 3.3 GB for these): the stream
// reads as empty, the page stays with nothing on it, and so does the page before.
TEST(PdfPageBudget, APictureDecoderOnAStreamThatIsNoPictureReadsNothing) {
  for (const char* fixture : {"hostile-content-jpx-30000.pdf", "hostile-content-jpeg-30000.pdf"}) {
    SCOPED_TRACE(fixture);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    pdf_test::Loaded f(fixture);
    ASSERT_TRUE(f.ok);
    Pdf_Tree& doc = f.doc();
    EXPECT_EQ(doc.over_budget_page(), 0);
    EXPECT_EQ(doc.loaded_pages(), 2);
    EXPECT_TRUE(page_says(doc, 1, "Pierwsza"));
    EXPECT_TRUE(objects<Pdf_String>(doc, 2, pdf_kind_string).empty());
    EXPECT_TRUE(ui.boxes.empty());
  }
}

// "Anuluj" pressed while a long page is read: the loader's working callback answers
// true, the page stops in the middle and goes, the page before it stays, and no budget
// message is given.
TEST(PdfPageBudget, CancelDuringAPageStopsThatPage) {
  test_support::Temp_Dir dir;
  const std::string long_page = repeated("0 0 1 1 re f\n", 100'000);
  test_support::write_file(dir.path() / "in.pdf",
                           test_support::tiny_pdf({"BT /F1 12 Tf 72 800 Td (Pierwsza) Tj ET", long_page, long_page}));
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  loader.page_budget.paths = loader.page_budget.operations = 1'000'000'000;  // only the cancel stops it
  int pages_started = 0, asked_on_page_two = 0;
  loader.OnProgress = [&] {
    ++pages_started;
    return false;
  };
  loader.OnWorking = [&] {
    if (pages_started < 2) return false;
    ++asked_on_page_two;
    return true;
  };
  ASSERT_TRUE(loader.open(dir.file("in.pdf")));
  Pdf_Tree& doc = *loader.document();
  EXPECT_EQ(asked_on_page_two, 1);
  EXPECT_EQ(pages_started, 2);  // the third page never began
  EXPECT_TRUE(doc.cancelled());
  EXPECT_EQ(doc.over_budget_page(), 0);
  EXPECT_EQ(doc.loaded_pages(), 1);
  EXPECT_TRUE(page_says(doc, 1, "Pierwsza"));
  EXPECT_TRUE(ui.boxes.empty());
}

// An inline picture left out for the load's picture budget is read past, as Poppler's own
// devices read it: its data holds "EI (", which the parser, looking for the picture's end
// in its undecoded bytes, took for that end and a string that swallowed the rest of the
// page. The text and the rules after it are there.
TEST(PdfPageBudget, AnInlinePictureLeftOutIsReadPastAndThePageAfterItIsReadWhole) {
  for (bool left_out : {true, false}) {
    SCOPED_TRACE(left_out ? "left out" : "saved");
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    test_support::Temp_Dir dir;
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    if (left_out) loader.picture_budget.document_read_bytes = 100;  // the picture's 256 bytes are past it
    ASSERT_TRUE(loader.open(fixture("hostile-small-inline-left-out-16.pdf")));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.left_out_pictures(), left_out ? 1 : 0);
    EXPECT_TRUE(page_says(doc, 1, "Przed"));
    EXPECT_TRUE(page_says(doc, 1, "obrazku"));
    EXPECT_EQ(objects<Pdf_Path>(doc, 1, pdf_kind_path).size(), 2u);
    EXPECT_EQ(objects<Pdf_Image>(doc, 1, pdf_kind_image).size(), 1u);
  }
}

// A page Poppler does not make (more annotations than it takes) was left out unsaid: it
// is named, and the load ends there as at a page past the budget, so that the page
// count and the pages written agree. Alone, it fails the open with that reason.
TEST(PdfPageBudget, APageNotMadeIsNamedAndEndsTheLoadThere) {
  const std::string not_made = "Strony 2 nie można odczytać (jej opis w pliku jest uszkodzony lub ma za dużo "
                               "elementów). Strona 1 jest odczytana, dalsze pominięto.";
  {
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    test_support::Temp_Dir dir;
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    ASSERT_TRUE(loader.open(fixture("hostile-small-annotations-10001.pdf")));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.over_budget_page(), 2);
    EXPECT_TRUE(doc.page_not_made());
    EXPECT_EQ(doc.loaded_pages(), 1);
    EXPECT_EQ(doc.page_count(), 1);
    EXPECT_TRUE(page_says(doc, 1, "Pierwsza"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, win::utf8_to_cp1250(not_made));
    std::string xml;
    ASSERT_TRUE(loader.save_xml(dir.file("out.xml"), &xml).ok());
    EXPECT_NE(xml.find("<pdf2xml pages=\"1\">"), std::string::npos);
    EXPECT_EQ(xml.find("<page ", xml.find("<page ") + 1), std::string::npos);
  }
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  test_support::Temp_Dir dir;
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  EXPECT_FALSE(loader.open(fixture("hostile-small-annotations-10001-first.pdf")));
  EXPECT_EQ(loader.over_budget_page(), 1);
  EXPECT_EQ(loader.open_status().message(),
            win::utf8_to_cp1250("Strony 1 nie można odczytać (jej opis w pliku jest uszkodzony lub ma za dużo "
                                "elementów)."));
  EXPECT_TRUE(ui.boxes.empty());
}

// A page's content, a tiling pattern's cell or a Type 3 glyph that is a JPEG or JBIG2
// stream and says it is a picture reached the decoder through the parser, before any
// call of the device (a JPEG frame or a JBIG2 page of 30000 or 120000 a side: minutes
// and gigabytes). Its headers are measured when the stream is made: it reads as empty,
// and both pages stay.
TEST(PdfPageBudget, APictureStreamReadAsContentIsMeasuredBeforeItIsRead) {
  const char* files[] = {
      "hostile-content-image-jpeg-30000.pdf",
      "hostile-content-image-jbig2-120000.pdf",
      "hostile-pattern-jpeg-30000.pdf",
      "hostile-glyph-jpeg-30000.pdf",
  };
  for (const char* name : files) {
    SCOPED_TRACE(name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    pdf_test::Loaded f(name);
    ASSERT_TRUE(f.ok);
    Pdf_Tree& doc = f.doc();
    EXPECT_EQ(doc.over_budget_page(), 0);
    EXPECT_EQ(doc.loaded_pages(), 2);
    EXPECT_TRUE(page_says(doc, 1, "Pierwsza"));
    EXPECT_TRUE(ui.boxes.empty());
  }
}

// Past so many picture files on a page or in a load no more are written (each is a
// durable write): the pictures beyond stay page objects without a file, once said, and
// the text is read.
TEST(PdfPageBudget, PictureFilesPastTheirCountAreLeftOut) {
  struct Row {
    std::uint64_t page_files, document_files;
    int left_out;  // of the page's two distinct pictures
  };
  const Row rows[] = {{2, 2, 0}, {1, 2, 1}, {2, 1, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.page_files << " a page, " << r.document_files << " a load");
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    test_support::Temp_Dir dir;
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    loader.picture_budget.page_files = r.page_files;
    loader.picture_budget.document_files = r.document_files;
    ASSERT_TRUE(loader.open(fixture("hostile-jpeg-corrupt.pdf")));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.left_out_pictures(), r.left_out);
    EXPECT_EQ(objects<Pdf_Image>(doc, 1, pdf_kind_image).size(), 2u);
    EXPECT_TRUE(page_says(doc, 1, "JPEG"));
    EXPECT_EQ(ui.boxes.size(), r.left_out ? 1u : 0u);
  }
}
