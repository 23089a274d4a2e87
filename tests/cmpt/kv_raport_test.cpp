/*
 * Drives KV_raport from writing to replay: begin_raport, items, headers and blocks, end_raport,
 * then either dump() to read the spool as records or print() to replay its pages onto a canvas.
 * The Spool fixture turns the records into short page strings, so page breaks can be compared as
 * text. encode() makes file bytes from the records again, which Spool_Copy loads whole, cut or
 * altered through raport_from_file. Other tests compare pixels of replayed pages, count the
 * printer's page calls and make the disk write fail.
 */
#include "cmpt/kv_raport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/resource.h>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "support/qt_app.h"
#include "platform/win/file_system.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

using vcl::Rect;
using vcl::TCanvas;
using vcl::TRect;

namespace {

// Escapement is in tenths of a degree, so 900 is a quarter turn. A negative height asks for the
// height of the characters rather than of the line cell.
win::LOGFONTA logfont(const char* face, int height, int escapement = 0) {
  win::LOGFONTA lf;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  return lf;
}

// The spool file as bytes again, record by record: a copy to load, cut or spoil.
std::string encode(const std::vector<Raport_Record>& records) {
  std::string out;
  // Numbers go out as four bytes, lowest first: 600 becomes 58 02 00 00 in hex. The cast to
  // unsigned gives a negative value defined bits, so -1 becomes four bytes of FF.
  auto put = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i));
  };
  for (const Raport_Record& r : records) {
    put(r.code);
    for (int32_t f : r.fields) put(f);
    // Narrow text ends with one zero byte and wide text with a two-byte zero. A picture has no
    // terminator, since its size stands in its first field.
    if (r.code == RC_TEXT || r.code == RC_VERT_TEXT) {
      out += r.text;
      out += '\0';
    } else if (r.code == RC_WIDE_TEXT) {
      for (char16_t c : r.wide_text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
      }
      out += std::string(2, '\0');
    } else if (r.code == RC_PICTURE) {
      out.append(reinterpret_cast<const char*>(r.picture.data()), r.picture.size());
    }
  }
  return out;
}

// A report on the printer without a device: a body of 1000 pixels, items written as
// one text each, so the pages read as the texts on them ("+n" for a free space).
class Spool : public ::testing::Test {
protected:
  KV_printer printer;
  // The report keeps company with the printer above, whose address it is given, so the printer
  // must be declared first and destroyed last.
  KV_raport report{&printer};
  win::LOGFONTA fonts[3] = {logfont("Arial", -13), logfont("Times New Roman", -20), logfont("Arial", -13, 900)};
  vcl::TPen pens[2];

  void SetUp() override {
    pens[0].Color = vcl::clBlack;
    pens[1].Color = vcl::clRed;
    pens[1].Width = 6;
  }
  void begin(int first_page = 1, int height = 1000) {
    // The page area starts at (100, 200) and is 4000 wide; with the default height it ends at y =
    // 1200. Coordinates inside items are relative to that area and the items' place in it.
    report.begin_raport(100, 4000, 200, height, 96, first_page, fonts, 3, pens, 2);
  }
  // The name is the item's only text, so it serves as the token that pages() reports, and the
  // height decides where the page breaks fall.
  void item(const char* name, int height) {
    report.begin_item();
    report.text(name, Rect(0, 0, 300, height), 0, 0, 0);
    report.end_item(height);
  }
  std::vector<Raport_Record> records() {
    std::vector<Raport_Record> r;
    EXPECT_TRUE(report.dump(r));
    return r;
  }
  std::vector<std::string> pages() {
    std::vector<std::string> out;
    for (const Raport_Record& r : records()) {
      if (r.code == RC_PAGE) out.emplace_back();
      // Records before the first page record have no page to belong to and are left out.
      if (out.empty()) continue;
      // Other records, such as fonts, lines and pictures, give an empty token and do not appear in
      // the page string.
      std::string token = r.code == RC_TEXT ? r.text : r.code == RC_FREE_SPACE ? "+" + std::to_string(r.fields[0]) : "";
      if (token.empty()) continue;
      if (!out.back().empty()) out.back() += ' ';
      out.back() += token;
    }
    return out;
  }
};

using Pages = std::vector<std::string>;

TEST_F(Spool, AReportWithoutItemsHasNoPage) {
  begin();
  report.end_raport();
  EXPECT_EQ(report.get_pages_count(), 0);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].code, RC_END);
  QImage page(50, 50, QImage::Format_RGB32);
  page.fill(Qt::white);
  TCanvas c;
  c.set_device(&page);
  // Asking for page 1 of a report without pages counts as success, and the white image must stay
  // untouched.
  EXPECT_TRUE(report.print(&c, true, 1, 1, nullptr, nullptr));
  c.release_painter();
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(Spool, PagesAreLinkedBothWaysAndTheReportEndsWithItsEndRecord) {
  begin(4);
  // Two items take 800 of the 1000 pixels and a third would need 1200, so the six fill three
  // pages.
  for (const char* name : {"I1", "I2", "I3", "I4", "I5", "I6"}) item(name, 400);
  report.end_raport();  // the last item still pending goes onto its page
  EXPECT_EQ(pages(), (Pages{"I1 I2", "I3 I4", "I5 I6"}));
  EXPECT_EQ(report.get_pages_count(), 3);
  EXPECT_FALSE(report.read_failed());
  // The pointers gathered below point into this vector, so it must stay alive and unchanged while
  // they are used.
  const auto all = records();
  std::vector<const Raport_Record*> page_records;
  for (const Raport_Record& r : all)
    if (r.code == RC_PAGE) page_records.push_back(&r);
  ASSERT_EQ(page_records.size(), 3u);
  for (size_t i = 0; i < page_records.size(); ++i) {
    const Raport_Record& p = *page_records[i];
    EXPECT_EQ(p.fields[0], int32_t(4 + i));  // numbered from the first page number
    // Field 1 holds the file offset of the previous page and field 2 that of the next, with -1
    // where there is none.
    EXPECT_EQ(p.fields[1], i == 0 ? -1 : int32_t(page_records[i - 1]->offset));
    EXPECT_EQ(p.fields[2], i + 1 == page_records.size() ? -1 : int32_t(page_records[i + 1]->offset));
  }
  EXPECT_EQ(page_records[0]->offset, 0);
  EXPECT_EQ(all.back().code, RC_END);
}

// The first-page variant goes before the odd one, and the odd one before the general one; a page
// with no matching variant gets neither header nor footer. In the page strings the footer comes
// before the items because it is written when the page is opened.
TEST_F(Spool, EachPageTakesItsHeaderAndFooterVariant) {
  struct Row {
    int first_page;
    bool all, odd, first;
    Pages expected;
  };
  const Row rows[] = {
      {1, true, true, true, {"F f I1 I2", "A a I3 I4", "O o I5 I6"}},
      // Odd page numbers, not odd positions: the second page, numbered 3, is the first.
      {2, true, true, false, {"A a I1 I2", "O o I3 I4", "A a I5 I6"}},
      {2, true, true, true, {"F f I1 I2", "O o I3 I4", "A a I5 I6"}},
      {1, true, false, false, {"A a I1 I2", "A a I3 I4", "A a I5 I6"}},
      {1, false, false, true, {"F f I1 I2", "I3 I4", "I5 I6"}},
  };
  for (const Row& r : rows) {
    // Beginning again on the same object starts from nothing, so variants defined for one row do
    // not reach the next.
    begin(r.first_page);
    const std::pair<bool, PAGE_HF_type> variants[] = {{r.all, PAGE_HF_ALL}, {r.odd, PAGE_HF_ODD}, {r.first, PAGE_HF_FIRST}};
    for (auto [defined, type] : variants) {
      if (!defined) continue;
      const char* names[] = {"A", "O", "F"};
      const char* lower[] = {"a", "o", "f"};
      // Indexing the names by type relies on the constants for all, odd and first being 0, 1 and
      // 2.
      report.begin_page_header(type);
      report.text(names[type], Rect(0, 0, 100, 50), 0, 0, 0);
      report.end_page_header(type, 50);
      report.begin_page_footer(type);
      report.text(lower[type], Rect(0, 0, 100, 50), 0, 0, 0);
      report.end_page_footer(type, 50);
    }
    // 900 pixels between header and footer: two items of 400 a page.
    for (const char* name : {"I1", "I2", "I3", "I4", "I5", "I6"}) item(name, 400);
    report.end_raport();
    EXPECT_EQ(pages(), r.expected) << "first page " << r.first_page;
  }
}

TEST_F(Spool, ThePageYRecordsPutTheFooterAtTheBottomAndTheBodyBelowTheHeader) {
  begin();
  report.begin_page_header(PAGE_HF_ALL);
  report.end_page_header(PAGE_HF_ALL, 70);
  report.begin_page_footer(PAGE_HF_ALL);
  report.end_page_footer(PAGE_HF_ALL, 30);
  item("I1", 100);
  report.end_raport();
  std::vector<int32_t> page_y, heights;
  for (const Raport_Record& r : records()) {
    if (r.code == RC_PAGE_Y) page_y.push_back(r.fields[0]);
    if (r.code == RC_HEIGHT) heights.push_back(r.fields[0]);
  }
  // The footer's position comes first: 200 + 1000 - 30 = 1170. Then the body starts at 200 + 70 =
  // 270.
  EXPECT_EQ(page_y, (std::vector<int32_t>{200 + 1000 - 30, 200 + 70}));
  EXPECT_EQ(heights.front(), 70);
  // Header, footer and the one item take 200 of the 1000 pixels, which leaves 800, still readable
  // after the report has ended.
  EXPECT_EQ(report.get_free_height(), 1000 - 70 - 30 - 100);
}

TEST_F(Spool, AnItemGroupClosesAPageWithItsFooterAndOpensTheNextWithItsHeader) {
  begin();
  report.begin_item_header();
  report.text("H", Rect(0, 0, 100, 100), 0, 0, 0);
  report.end_item_header(100);
  report.begin_item_footer();
  report.text("F", Rect(0, 0, 100, 50), 0, 0, 0);
  report.end_item_footer(50);
  // The header of 100, two items of 300 and the footer of 50 make 750. A third item would bring it
  // to 1050, so the page is closed with the footer and the header is repeated on the next.
  for (const char* name : {"I1", "I2", "I3", "I4"}) item(name, 300);
  // A group does not end with its last item; this call writes the closing footer, after which the
  // header no longer counts as printed.
  report.print_item_footer();
  report.end_raport();
  EXPECT_EQ(pages(), (Pages{"H I1 I2 F", "H I3 I4 F"}));
  EXPECT_FALSE(report.is_header_printed());
}

TEST_F(Spool, BlocksArePlacedTogetherAndCutBeforeTheItemThatMakesThemTooTall) {
  struct Row {
    const char* name;
    int block_items;  // items of 300 after a first item of 300 outside the block
    bool block;
    Pages expected;
  };
  const Row rows[] = {
      {"loose items fill the page", 3, false, {"I0 I1 I2", "I3"}},
      {"a block moves to the next page whole", 3, true, {"I0", "I1 I2 I3"}},
      {"a block taller than a page is cut", 4, true, {"I0", "I1 I2 I3", "I4"}},
  };
  for (const Row& r : rows) {
    begin();
    // The first item is closed off in a block of its own, so it is placed apart from the block
    // that follows.
    report.begin_block();
    item("I0", 300);
    report.end_block();
    if (r.block) report.begin_block();
    // After the first item 700 pixels are left. Three items in a block need 900 and move on
    // together; four need 1200, more than a whole page, so the block is cut before the fourth.
    // Loose items simply fill the 700 with two more.
    for (int i = 1; i <= r.block_items; ++i) item(("I" + std::to_string(i)).c_str(), 300);
    if (r.block) report.end_block();
    report.end_raport();
    EXPECT_EQ(pages(), r.expected) << r.name;
  }
}

TEST_F(Spool, FreeSpaceAndForcedPageBreaks) {
  struct Row {
    const char* name;
    int first, second;            // item heights before the call
    std::function<void(KV_raport&)> call;
    Pages expected;
  };
  const Row rows[] = {
      {"a small free space stays on the page", 300, 0, [](KV_raport& r) { r.print_free_space(100); },
       {"I1 +100 I3"}},
      {"a free space as high as what is left ends the page", 300, 0, [](KV_raport& r) { r.print_free_space(700); },
       {"I1", "I3"}},
      {"forcing a page after an item that fits ends the page", 300, 0, [](KV_raport& r) { r.force_new_page(); },
       {"I1", "I3"}},
      {"each forced page ends its page", 300, 0,
       [](KV_raport& r) {
         // After the first break the new page gets an item of its own before the second break, so
         // neither call meets an empty page.
         r.force_new_page();
         r.begin_item();
         r.text("I2", Rect(0, 0, 100, 100), 0, 0, 0);
         r.end_item(100);
         r.force_new_page();
       },
       {"I1", "I2", "I3"}},
      // The second item opens page 2 and is followed by the 400 pixels page 1 had left.
      {"forcing a page after an item that does not fit", 600, 500, [](KV_raport& r) { r.force_new_page(); },
       {"I1", "I2 +400", "I3"}},
  };
  for (const Row& r : rows) {
    begin();
    item("I1", r.first);
    // A height of 0 stands for no second item.
    if (r.second) item("I2", r.second);
    // With 300 used, 700 are left: a space of 100 is written as a record, while one of 700 becomes
    // a page break. In the last row the 500 item and the space of 400 take 900 of page 2, so the
    // item of 300 opens page 3.
    r.call(report);
    item("I3", 300);
    report.end_raport();
    EXPECT_EQ(pages(), r.expected) << r.name;
  }
}

TEST_F(Spool, IndexEntriesOfItemsNotYetPlacedFollowThemOntoTheirPage) {
  begin();
  report.begin_block();
  item("I1", 600);
  // The entry is added while its block is still open, so its page is not settled yet; the 0 gives
  // way to the real number once the block is placed. The test hands over the new object and does
  // not delete it.
  report.add_index_element(new PAGE_INDEX{0, 0, "", "Rozdział"_cp});
  report.end_block();
  report.begin_block();
  item("I2", 600);  // does not fit page 1
  report.add_index_element(new PAGE_INDEX{1, 0, "", "Podrozdział"_cp});
  report.end_block();
  report.end_raport();
  ASSERT_EQ(report.get_index_nb_of_elements(), 2);
  EXPECT_EQ(report.get_index_element_no(0)->page, 1);
  EXPECT_EQ(report.get_index_element_no(1)->page, 2);
  // An index past the last entry gives a null pointer, not an error.
  EXPECT_EQ(report.get_index_element_no(2), nullptr);
}

TEST_F(Spool, BlankLinesAreCountedFromNoneToSixteen) {
  begin();
  // The height of one line depends on the font, so it is measured here and the expected values are
  // built on it.
  const int one = report.calc_blank_lines(1, 0, 0);
  ASSERT_GT(one, 0);
  struct Row {
    int n, margin, expected;
  };
  const Row rows[] = {{0, 7, 14}, {-3, 7, 14}, {1, 0, one}, {16, 5, 16 * one + 10}, {40, 5, 16 * one + 10}};
  // The count is held between 0 and 16 and the margin is added twice: 0 and -3 lines both give 2 *
  // 7 = 14, and 40 lines give the same as 16.
  for (const Row& r : rows) EXPECT_EQ(report.calc_blank_lines(r.n, 0, r.margin), r.expected) << r.n;
}

TEST_F(Spool, DotLeadersEndEvenWhereNoCharacterFits) {
  begin();
  report.set_font(0);
  report.begin_item();
  TRect r = Rect(0, 0, 1, 0);  // narrower than any letter
  vcl::TSize size;
  // A width of 1 holds no letter, yet the text must still move on by one character a line, or the
  // splitting would never end.
  const int used = report.draw_text_dots("abc", r, size);
  report.end_item(used);
  report.end_raport();
  std::vector<std::string> texts;
  std::vector<int32_t> tops;
  for (const Raport_Record& rec : records())
    if (rec.code == RC_TEXT) {
      texts.push_back(rec.text.substr(0, 3));
      // Field 5 is the top of the text's rectangle and field 4 its left.
      tops.push_back(rec.fields[5]);
    }
  ASSERT_EQ(texts.size(), 4u);  // one character a line, then the dots
  EXPECT_EQ(texts[0], "a");
  EXPECT_EQ(texts[2], "c");
  EXPECT_EQ(texts[3], ". .");
  const int line = tops[1] - tops[0];
  EXPECT_GT(line, 0);
  // The first line starts at 0, so the third starts two line steps down. The dots share that last
  // line, and the height used is the two steps plus the height of the last text.
  EXPECT_EQ(tops[2], 2 * line);
  EXPECT_EQ(used, 2 * line + size.cy);
  EXPECT_EQ(r.left, 0);
}

TEST_F(Spool, DotLeadersFollowTheTextOnItsLastLine) {
  begin();
  report.set_font(0);
  report.begin_item();
  TRect r = Rect(0, 0, 3000, 0);
  vcl::TSize size;
  const int used = report.draw_text_dots("Rozdział 1"_cp, r, size);
  report.end_item(used);
  report.end_raport();
  std::vector<const Raport_Record*> texts;
  const auto all = records();
  for (const Raport_Record& rec : all)
    if (rec.code == RC_TEXT) texts.push_back(&rec);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, "Rozdział 1"_cp);
  EXPECT_EQ(texts[1]->text.size(), 557u);
  // The dots are aligned to the right, so their row is flush with the right edge, while the left
  // side of their rectangle keeps them off the text.
  EXPECT_EQ(texts[1]->fields[0], int32_t(vcl::DT_SINGLELINE | vcl::DT_BOTTOM | vcl::DT_RIGHT));
  EXPECT_EQ(texts[1]->fields[4], size.cx);  // the dots start where the text ends
  EXPECT_EQ(used, size.cy);
}

TEST_F(Spool, FontsAreScaledToThePrinterAndAPreviewsAreATenthSmaller) {
  begin();
  struct Row {
    int font;
    bool preview;
    int height;
  };
  // -13 at 96 dpi is -81.25 at 600: -81; a tenth less, truncated: -72.
  const Row rows[] = {{0, false, -81}, {0, true, -72}, {1, false, -125}, {1, true, -112}};
  TCanvas c;
  for (const Row& r : rows) {
    // The order of the steps matters: -81.25 is first rounded to -81, whose nine tenths, -72.9,
    // are cut to -72. Nine tenths of -81.25 would be -73.1 and give -73. For the second font -20 *
    // 600 / 96 is -125, and -112.5 is cut to -112.
    report.map_font(&c, r.font, r.preview);
    EXPECT_EQ(c.Font.Height(c.PixelsPerInch), r.height) << r.font << " " << r.preview;
  }
}

// --- Replay onto a canvas --------------------------------------------------------------
struct Page_Image {
  // The canvas draws into this image through its address, so the two belong together for as long
  // as the canvas paints.
  QImage image;
  TCanvas canvas;
  Page_Image(int w, int h, QImage::Format format = QImage::Format_RGB32) : image(w, h, format) {
    image.fill(Qt::white);
    // The canvas takes the resolution of the printer, so fonts mapped for it come out in page
    // pixels.
    canvas.PixelsPerInch = 600;
    canvas.set_device(&image);
  }
  // The painter has to let go of the image before its pixels are read, so tests take the picture
  // from here once the replay is over.
  QImage done() {
    canvas.release_painter();
    return image;
  }
};

TEST_F(Spool, ShapesLandAtTheirPlaceOnTheNominal600DpiPage) {
  begin();
  report.begin_item();
  // With the page origin added, the rectangle covers x from 110 to 210 and y from 220 to 270. The
  // probes lie inside it, one pixel to its left and just below it.
  report.rectangle(Rect(10, 20, 110, 70), int32_t(vcl::clBlack));
  report.line_type(1);
  report.horiz_line(0, 500, 100);
  report.end_item(200);
  report.end_raport();
  // One byte a pixel keeps a page of this size at about 35 MB; four bytes a pixel would take about
  // 139 MB.
  Page_Image page(4958, 7008, QImage::Format_Grayscale8);
  ASSERT_TRUE(report.print(&page.canvas, true, 1, 1, nullptr, nullptr));
  const QImage img = page.done();
  // The page origin is (100, 200); the first page's body starts at the top.
  EXPECT_EQ(qGray(img.pixel(100 + 50, 200 + 40)), 0);
  EXPECT_EQ(qGray(img.pixel(100 + 9, 200 + 40)), 255);
  EXPECT_EQ(qGray(img.pixel(100 + 50, 200 + 71)), 255);
  // The red 6-pixel pen of the table, in grey.
  int pen_rows = 0;
  // The line was drawn at y = 100, which is 300 on the page, so twenty rows around it are
  // searched. Red turns into a dark grey, well under the limit of 200.
  for (int y = 290; y < 310; ++y) pen_rows += qGray(img.pixel(100 + 250, y)) < 200;
  EXPECT_EQ(pen_rows, 6);
}

TEST_F(Spool, APreviewShowsThePageScaledOntoItsBitmap) {
  begin();
  report.begin_item();
  report.rectangle(Rect(900, 1800, 1900, 2800), int32_t(vcl::clBlue));
  // The item is three times as high as the body of 1000 pixels and is still placed, on page 1.
  report.end_item(3000);
  report.end_raport();
  Page_Image preview(496, 701);
  // In GDI the two extents count only in a mapping mode that can be scaled, so the mode is set
  // before them.
  preview.canvas.SetMapMode(vcl::MM_ANISOTROPIC);
  preview.canvas.SetWindowExtEx(printer.get_page_width(), printer.get_page_height());
  preview.canvas.SetViewportExtEx(496, 701);
  ASSERT_TRUE(report.print(&preview.canvas, true, 1, 1, nullptr, nullptr));
  const QImage img = preview.done();
  // On the page the rectangle runs from (1000, 2000) to (2000, 3000). The bitmap is about a tenth
  // of the page, so it should cover x from 100 to 200, with 95 and 205 just outside.
  EXPECT_EQ(img.pixel(150, 250), qRgb(0, 0, 255));  // (1500, 2500) logical
  EXPECT_EQ(img.pixel(95, 250), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(205, 250), qRgb(255, 255, 255));
}

TEST_F(Spool, PicturesArePixelForPixelInAPreviewAndStretchedInPrint) {
  vcl::TBitmap picture;
  picture.SetSize(8, 4);
  picture.Canvas()->Brush.Color = vcl::clRed;
  picture.Canvas()->FillRect(Rect(0, 0, 8, 4));
  begin();
  report.begin_item();
  // The result is the picture's height in its own pixels. A null picture adds no height.
  EXPECT_EQ(report.draw_bitmap(&picture, 0, 0), 4);
  EXPECT_EQ(report.draw_bitmap(nullptr, 0, 0), 0);
  report.end_item(100);
  report.end_raport();
  struct Row {
    bool preview;
    int width, height;  // of the red area on the page
  };
  // In print the picture grows from 96 to 600 dpi, a factor of 6.25: 8 by 4 becomes 50 by 25. The
  // probes take the last pixel inside and the first one outside in both directions.
  for (const Row& r : {Row{true, 8, 4}, Row{false, 50, 25}}) {
    Page_Image page(400, 400);
    ASSERT_TRUE(report.print(&page.canvas, r.preview, 1, 1, nullptr, nullptr));
    const QImage img = page.done();
    EXPECT_EQ(img.pixel(100, 200), qRgb(255, 0, 0)) << r.preview;
    EXPECT_EQ(img.pixel(100 + r.width - 1, 200 + r.height - 1), qRgb(255, 0, 0)) << r.preview;
    EXPECT_EQ(img.pixel(100 + r.width, 200), qRgb(255, 255, 255)) << r.preview;
    EXPECT_EQ(img.pixel(100, 200 + r.height), qRgb(255, 255, 255)) << r.preview;
  }
}

TEST_F(Spool, ThePageNumberBoxShowsTheNumberOfThePageReplayed) {
  begin(5);
  report.begin_page_header(PAGE_HF_ALL);
  report.font(0);
  report.page_nb_rect(Rect(0, 0, 400, 100));
  report.end_page_header(PAGE_HF_ALL, 100);
  for (const char* name : {"I1", "I2"}) item(name, 800);
  report.end_raport();
  ASSERT_EQ(report.get_pages_count(), 2);
  // Position 2 is page 6: its box holds what "6" drawn there holds.
  Page_Image replayed(600, 400), expected(600, 400);
  ASSERT_TRUE(report.print(&replayed.canvas, false, 2, 2, nullptr, nullptr));
  report.map_font(&expected.canvas, 0, false);
  // This is the header's box of 400 by 100 moved by the page origin (100, 200).
  TRect box = Rect(100, 200, 500, 300);
  KV_raport::draw_text(&expected.canvas, "6", box, vcl::DT_SINGLELINE | vcl::DT_VCENTER | vcl::DT_RIGHT, 0, 0);
  const QImage a = replayed.done(), b = expected.done();
  // Only the box is compared, because the replayed page also carries the text of its item.
  EXPECT_EQ(a.copy(100, 200, 400, 100), b.copy(100, 200, 400, 100));
}

TEST_F(Spool, VerticalTextRunsUpwardsCentredBetweenItsEnds) {
  begin();
  report.begin_item();
  report.font(2);  // turned by 90 degrees
  report.vert_text("Kolumna", 0, 1000, 400);
  report.end_item(1000);
  report.end_raport();
  Page_Image page(800, 1400);
  ASSERT_TRUE(report.print(&page.canvas, true, 1, 1, nullptr, nullptr));
  const QImage img = page.done();
  // The bounds start inside out, so the first dark pixel sets all four. If nothing was drawn,
  // right stays at -1 and the ASSERT below stops the test.
  int left = 800, right = -1, top = 1400, bottom = -1;
  for (int y = 0; y < 1400; ++y)
    for (int x = 0; x < 800; ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0);
  EXPECT_GT(bottom - top, 3 * (right - left));  // upright, not across
  EXPECT_GE(left, 400);                          // x is absolute, without the page's left
  // The text was given the ends 0 and 1000, so its middle belongs at 500 below the page's top of
  // 200; 30 pixels are allowed for the shape of the letters.
  EXPECT_NEAR((top + bottom) / 2, 200 + 500, 30);
}

// The callback decides whether a page is drawn: false leaves it out. The data pointer passed to
// print() arrives here unchanged and collects the pages asked about.
bool skip_first_page(int page, bool, void* data) {
  static_cast<std::vector<int>*>(data)->push_back(page);
  return page != 1;
}

TEST_F(Spool, ASkippedPageKeepsTheFollowingPagesRight) {
  begin();
  // Two items of 900 cannot share a page of 1000, so each gets its own.
  for (int i = 0; i < 2; ++i) {
    report.begin_item();
    report.font(1);
    report.line_type(1);
    report.text(i == 0 ? "Strona 1" : "Strona 2", Rect(0, 100, 3000, 300), 0, 0, 0);
    report.horiz_line(0, 1000, 350);
    report.end_item(900);
  }
  report.end_raport();
  std::vector<int> asked;
  Page_Image both(1400, 800), alone(1400, 800);
  ASSERT_TRUE(report.print(&both.canvas, true, 1, 2, skip_first_page, &asked));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  ASSERT_TRUE(report.print(&alone.canvas, true, 2, 2, nullptr, nullptr));
  // Whatever page 1 sets or moves must not show on page 2, so leaving out page 1 has to give the
  // same picture, pixel for pixel, as replaying page 2 by itself.
  EXPECT_EQ(both.done(), alone.done());
}

TEST_F(Spool, DrawingRoutinesRunOnlyInTheReportThatWroteThem) {
  int calls = 0;
  TRect given;
  begin();
  report.begin_item();
  // The routine is kept and run during print(), not here, so what it captures and the data pointer
  // must live until the replay. The call itself returns the height it was given.
  EXPECT_EQ(report.custom_draw([&](TCanvas*, const TRect& r, void* data) {
    ++calls;
    given = r;
    EXPECT_EQ(data, &calls);
  }, 120, &calls), 120);
  report.end_item(120);
  report.end_raport();
  // The image is smaller than the page origin of (100, 200), so the routine's area lies wholly
  // outside it; the routine is called all the same.
  Page_Image page(100, 100);
  ASSERT_TRUE(report.print(&page.canvas, true, 1, 1, nullptr, nullptr));
  EXPECT_EQ(calls, 1);
  // The routine receives page coordinates: the full width, 100 to 4100, and the 120 pixels of
  // height below the top at 200.
  EXPECT_EQ(given, Rect(100, 200, 4100, 320));
  const auto r = records();
  const auto draw = std::find_if(r.begin(), r.end(), [](const Raport_Record& x) { return x.code == RC_DRAW; });
  ASSERT_NE(draw, r.end());
  EXPECT_EQ(draw->fields, (std::vector<int32_t>{0, 120, 0}));  // the routine's place in the table

  test_support::Temp_Dir dir;
  test_support::write_file(dir.file("copy.prn"), encode(r));
  // The file holds the routine's number but cannot hold the routine. A second object has an empty
  // table, so it must pass over the record and still report success.
  KV_raport other(&printer);
  ASSERT_TRUE(other.raport_from_file(dir.file("copy.prn"), 100, 4000, 200, 1000, 96, 1, fonts, 3, pens, 2));
  EXPECT_TRUE(other.print(&page.canvas, true, 1, 1, nullptr, nullptr));
  EXPECT_EQ(calls, 1);
}

// --- The file -------------------------------------------------------------------------------
std::vector<std::string> prn_files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("PRN", 0) == 0) out.push_back(e.path().string());
  return out;
}

TEST_F(Spool, TheSpoolFileIsGoneFromTheFolderFromTheStart) {
  begin();
  item("I1", 100);
  report.end_raport();
  // The folder shows no spool file, yet the page count below can still be had, so the report does
  // not depend on the file's name being there.
  EXPECT_TRUE(prn_files(win::temp_folder()).empty());
  EXPECT_EQ(report.get_pages_count(), 1);
}

class Spool_Copy : public Spool {
protected:
  test_support::Temp_Dir dir;
  std::string bytes;
  std::vector<Raport_Record> written;

  void SetUp() override {
    // The base must run first, because it sets up the pens that begin() passes on.
    Spool::SetUp();
    vcl::TBitmap picture;
    picture.SetSize(3, 2);
    begin();
    // Five items of 400 make three pages of two, two and one, with narrow text, wide text and a
    // picture in each item.
    for (int i = 0; i < 5; ++i) {
      report.begin_item();
      report.text("Pozycja " + std::to_string(i), Rect(0, 0, 2000, 100), vcl::DT_WORDBREAK, 5, 5);
      report.wtext(u"Żółw", Rect(0, 100, 2000, 200), 0, 0, 0);
      report.draw_bitmap(&picture, 0, 200);
      report.end_item(400);
    }
    report.end_raport();
    written = records();
    bytes = encode(written);
  }
  // Loads a copy of the file as changed by spoil.
  KV_raport& load(const std::string& copy) {
    test_support::write_file(dir.file("copy.prn"), copy);
    loaded = std::make_unique<KV_raport>(&printer);
    // Opening succeeds even for a damaged copy; the damage shows only when the pages are counted
    // or replayed. The reference returned is good until the next load() or a reset of loaded.
    EXPECT_TRUE(loaded->raport_from_file(dir.file("copy.prn"), 100, 4000, 200, 1000, 96, 1, fonts, 3, pens, 2));
    return *loaded;
  }
  // Declared after the folder, so the report goes away before the folder that holds its file.
  std::unique_ptr<KV_raport> loaded;
};

TEST_F(Spool_Copy, ACopyReadsBackAsItWasWrittenAndStaysInPlace) {
  EXPECT_EQ(report.get_pages_count(), 3);
  KV_raport& copy = load(bytes);
  EXPECT_EQ(copy.get_pages_count(), 3);
  std::vector<Raport_Record> again;
  ASSERT_TRUE(copy.dump(again));
  ASSERT_EQ(again.size(), written.size());
  // The offsets are not compared directly, but the page records carry offsets in their fields, so
  // a shifted record would show there.
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].code, written[i].code) << i;
    EXPECT_EQ(again[i].fields, written[i].fields) << i;
    EXPECT_EQ(again[i].text, written[i].text) << i;
    EXPECT_EQ(again[i].wide_text, written[i].wide_text) << i;
    EXPECT_EQ(again[i].picture, written[i].picture) << i;
  }
  Page_Image page(500, 500);
  EXPECT_TRUE(copy.print(&page.canvas, true, 1, 3, nullptr, nullptr));
  // Destroying the report must not remove or change a file that it was merely given to read.
  loaded.reset();
  EXPECT_EQ(test_support::read_file(dir.file("copy.prn")), bytes);
  // A new report in the same object goes back to its own file and leaves the copy be.
  KV_raport& again_loaded = load(bytes);
  again_loaded.begin_raport(100, 4000, 200, 1000, 96, 1, fonts, 3, pens, 2);
  again_loaded.end_raport();
  EXPECT_EQ(again_loaded.get_pages_count(), 0);
  EXPECT_EQ(test_support::read_file(dir.file("copy.prn")), bytes);
}

TEST_F(Spool_Copy, ATruncatedCopyIsAReadError) {
  // Cut inside each kind of record: page, text, wide text, picture, before the end.
  std::vector<size_t> cuts;
  // Each cut falls 6 bytes into a record, past the 4-byte code and in the middle of the first
  // field, and 36 bytes in for a picture. The end record is left to the separate cut below.
  for (size_t i = 0; i + 1 < written.size(); ++i)
    if (written[i].code == RC_PAGE || written[i].code == RC_TEXT || written[i].code == RC_WIDE_TEXT ||
        written[i].code == RC_PICTURE)
      cuts.push_back(size_t(written[i].offset) + 6 + (written[i].code == RC_PICTURE ? 30 : 0));
  cuts.push_back(bytes.size() - 2);  // in the end record
  for (size_t cut : cuts) {
    KV_raport& copy = load(bytes.substr(0, cut));
    Page_Image page(50, 50);
    const int count = copy.get_pages_count();
    // This is noted before the replay, because print() meets the damage too and sets the same
    // flag.
    const bool count_failed = copy.read_failed();
    const bool replayed = copy.print(&page.canvas, true, 1, 3, nullptr, nullptr);
    EXPECT_FALSE(replayed) << "cut at " << cut;
    EXPECT_TRUE(copy.read_failed()) << "cut at " << cut;
    // The count fails only when the page list itself is cut.
    EXPECT_EQ(count_failed, count < 3) << "cut at " << cut;
  }
}

TEST_F(Spool_Copy, LengthsAndLinksAreCheckedAgainstTheFile) {
  auto set_field = [&](std::string copy, int64_t record_offset, int field, int32_t value) {
    // The fields follow the 4-byte code, so field 2 of a record starts 12 bytes in. The copy is
    // taken by value, which leaves the original bytes whole for the next row.
    for (int i = 0; i < 4; ++i) copy[size_t(record_offset + 4 + field * 4 + i)] = char(uint32_t(value) >> (8 * i));
    return copy;
  };
  const auto first = [&](int32_t code) {
    // The code must occur among the written records, since the result of the search is used at
    // once; the set-up writes both kinds asked for here.
    return *std::find_if(written.begin(), written.end(), [&](const Raport_Record& r) { return r.code == code; });
  };
  const Raport_Record text = first(RC_TEXT), picture = first(RC_PICTURE);
  std::vector<int64_t> page_offsets;
  for (const Raport_Record& r : written)
    if (r.code == RC_PAGE) page_offsets.push_back(r.offset);
  struct Row {
    const char* name;
    std::string copy;
    bool count_fails;
  };
  // Field 3 of a text is its length. In a picture, field 0 is the whole size and field 3 the
  // header's, so a header 4 larger than the whole leaves -4 for the bits. Pages must link strictly
  // forwards, as a link to the same or an earlier page would keep the walk going round for ever.
  const Row rows[] = {
      {"a text longer than the file", set_field(bytes, text.offset, 3, 1 << 30), false},
      {"a text of no length", set_field(bytes, text.offset, 3, 0), false},
      {"a picture longer than the file", set_field(bytes, picture.offset, 0, 1 << 30), false},
      {"a picture header shorter than its own", set_field(bytes, picture.offset, 3, 12), false},
      {"picture bits of negative size", set_field(bytes, picture.offset, 3, picture.fields[0] + 4), false},
      {"a page linked back to itself", set_field(bytes, page_offsets[1], 2, int32_t(page_offsets[1])), true},
      {"a page linked backwards", set_field(bytes, page_offsets[2], 2, int32_t(page_offsets[0])), true},
      {"a link past the end", set_field(bytes, page_offsets[0], 2, int32_t(bytes.size())), true},
      {"a previous link that is not the page before", set_field(bytes, page_offsets[1], 1, 4), true},
  };
  for (const Row& r : rows) {
    KV_raport& copy = load(r.copy);
    // Called for its effect on read_failed() alone; the replay further down would blur whether
    // counting found the fault.
    copy.get_pages_count();
    EXPECT_EQ(copy.read_failed(), r.count_fails) << r.name;
    Page_Image page(50, 50);
    EXPECT_FALSE(copy.print(&page.canvas, true, 1, 3, nullptr, nullptr)) << r.name;
  }
}

TEST_F(Spool, ReplayStartsAtTheFirstPositionForAStartBelowOne) {
  begin();
  for (const char* name : {"I1", "I2"}) item(name, 800);
  report.end_raport();
  std::vector<int> asked;
  Page_Image page(50, 50);
  // It captures nothing and reaches the vector through data, as skip_first_page does, but accepts
  // the pages it is asked about.
  auto record_pages = [](int page, bool, void* data) {
    static_cast<std::vector<int>*>(data)->push_back(page);
    return true;
  };
  EXPECT_TRUE(report.print(&page.canvas, true, 0, 2, record_pages, &asked));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  struct Row {
    int page_from, first_page_number, expected;
  };
  // The position is the page number less the first number plus one: 7 with a first page of 5 gives
  // 3. Anything below 1 becomes 1, so 2 with a first page of 5, which works out as -2, gives 1.
  for (const Row& r : {Row{0, 1, 1}, Row{1, 5, 1}, Row{3, 1, 3}, Row{7, 5, 3}, Row{2, 5, 1}, Row{-4, 1, 1}})
    EXPECT_EQ(PrintRaport::first_position(r.page_from, r.first_page_number), r.expected)
        << r.page_from << " from " << r.first_page_number;
}

// A printer that counts its page calls.
class Counting_Printer : public KV_printer {
public:
  int ends = 0, starts = 0, new_pages = 0;
  Page_Image sheet{100, 100};
  vcl::TCanvas* get_handle() override { return &sheet.canvas; }
  // The comma expression counts the call and then gives true, so the replay goes on as if the
  // printer had obeyed.
  bool end_page() override { return ++ends, true; }
  bool start_page() override { return ++starts, true; }
  void new_page() override { ++new_pages; }
};

TEST(Spool_Printing, TheReplayEndsPagesAndLeavesTheDocumentToItsCaller) {
  Counting_Printer printer;
  KV_raport report(&printer);
  // Null tables with a count of 0 will do here, because the items use no font or pen.
  report.begin_raport(0, 1000, 0, 1000, 96, 1, nullptr, 0, nullptr, 0);
  for (int i = 0; i < 3; ++i) {
    report.begin_item();
    // An item with nothing in it still takes its height, so three of 800 make three pages.
    report.end_item(800);
  }
  report.end_raport();
  ASSERT_TRUE(report.print(printer.get_handle(), false, 1, 3, nullptr, nullptr));
  // Between the three pages and after the last; the document stays open for end_doc.
  EXPECT_EQ(printer.ends, 3);
  // The first page is taken as already started by the caller, so the replay starts only the second
  // and the third.
  EXPECT_EQ(printer.starts, 2);
  EXPECT_EQ(printer.new_pages, 2);
}

// A producer whose report outgrows the disk.
class Long_Report : public PrintRaport {
public:
  explicit Long_Report(KV_printer* printer) : PrintRaport(printer, nullptr, {}, 0, nullptr, PRINT_PREVIEW) {}
  bool write_raport(KV_raport* raport) override {
    // 200 lines of 1000 characters make some 200,000 bytes, far beyond the limit of 16,384 set in
    // the test, so the write must fail before the loop is over.
    const std::string line(1000, 'x');
    for (int i = 0; i < 200; ++i) {
      raport->begin_item();
      raport->text(line, Rect(0, 0, 100, 100), 0, 0, 0);
      raport->end_item(100);
    }
    raport->end_raport();
    return true;
  }
};

TEST(Spool_Failure, AFullDiskStopsTheReportWithItsException) {
  // The producer's preview dialog keeps its place in an INI file.
  test_support::Temp_Dir ini;
  TIniForm::reset_ini_filename();
  TIniForm::set_ini_filename(ini.file("Vessaro.ini"));
  KV_printer printer;
  KV_raport report(&printer);
  report.begin_raport(0, 1000, 0, 1000, 96, 1, nullptr, 0, nullptr, 0);
  // The file may not grow past 16 KiB; the write then fails instead of signalling.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // Lowering the soft limit alone leaves the hard one as it was, so an ordinary process may raise
  // it back afterwards.
  small.rlim_cur = 16384;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Long_Report producer(&printer);
  bool thrown = false;
  try {
    // Called directly, the producer lets the exception through, so the test sees it and its
    // message.
    producer.write_raport(&report);
  } catch (const KV_raport_exception& e) {
    thrown = true;
    EXPECT_NE(e.msg().find("Nie można zapisać"), std::string::npos);
  }
  // A new start is needed after the failed report. The limit is still in force, so the second run
  // fails as well.
  report.begin_raport(0, 1000, 0, 1000, 96, 1, nullptr, 0, nullptr, 0);
  // The same producer run through the callback must turn the exception into false, as no handler
  // stands around this call.
  const bool written = PrintRaport::print_call_back(&report, &producer);
  // The limit covers every file the process writes, so it is lifted before the results are checked
  // and reported.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(thrown);
  EXPECT_FALSE(written);  // the dialog learns that the report is not there
}

}  // namespace
