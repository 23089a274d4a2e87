// The printer layer: a PDF printed through TPrinter and read back by poppler's
// pdftotext, a run of copies in one file, the measure-only device's sizes, and the
// set-up dialog answered through its seam and, once, on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinterInfo>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vcl/vcl_printers.h"
#include "platform/win/codepage.h"
#include "platform/win/printers.h"
#include "support/pdf_words.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

using test_support::Pdf_Word;
using test_support::pdf_page_count;
using test_support::pdf_words;

// A PDF point is 1/72 inch, so at 600 pixels to the inch 1200 pixels come to 144 points.
double points(int pixels) { return pixels * 72.0 / pdf_printer_resolution; }

// A printer of its own for each test, writing a PDF into a temporary folder.
struct Pdf_Printer {
  test_support::Temp_Dir dir;
  // The order of the members matters: the name is made from dir, and as members are destroyed in
  // reverse, the printer goes before the folder it writes into.
  std::string file = dir.file("wydruk.pdf");
  TPrinter printer;
  // An ASSERT cannot stand in a constructor, because it returns a value from it, so a refused file
  // is only noted here and the test runs on.
  Pdf_Printer() { EXPECT_TRUE(printer.SetPdfFile(file)); }

  // One document of two pages, a word at a known place on each.
  void print_two_pages(const std::string& first, const std::string& second) {
    // A failed ASSERT leaves this helper only, not the test that called it, so callers still check
    // the file afterwards.
    ASSERT_TRUE(printer.BeginDoc().ok());
    TCanvas* c = printer.Canvas();
    c->Font.Name = "Arial";
    c->Font.Size = 12;
    // Positions are device pixels: 600 across and 1200 down is one inch and two inches, or 72 and
    // 144 points in the finished PDF.
    c->TextOut(600, 1200, first);
    printer.NewPage();
    // The canvas pointer and its font are used again after NewPage without being set anew; the
    // first test measures the height of this second word too, so a font lost at the page break
    // would show there.
    c->TextOut(2400, 3000, second);
    ASSERT_TRUE(printer.EndDoc().ok());
  }
};

TEST(Pdf_Printer, PrintsTwoPagesAt600DpiWithTheTextWhereItWasDrawn) {
  Pdf_Printer p;
  EXPECT_TRUE(p.printer.is_pdf());
  EXPECT_EQ(p.printer.GetDeviceCaps(LOGPIXELSX), 600);
  // The figures fit A4 taken in whole points, 595 by 842: 595 * 600 / 72 = 4958.3 and 842 * 600 /
  // 72 = 7016.7, each rounded to the nearest pixel.
  EXPECT_EQ(p.printer.PageWidth(), 4958);  // A4 at 600 dpi
  EXPECT_EQ(p.printer.PageHeight(), 7017);
  p.printer.Title = "Kosztorys";
  // Measured before the document, as the report engine lays out its pages.
  TCanvas* c = p.printer.Canvas();
  // The font has to be the one print_two_pages sets, or the widths measured here would not be
  // those of the printed words.
  c->Font.Name = "Arial";
  c->Font.Size = 12;
  // The canvas is given CP1250 text, one byte for each of these letters, while the words read back
  // from the PDF are compared as UTF-8.
  const int widths[] = {c->TextWidth("Pierwsza"), c->TextWidth(win::utf8_to_cp1250("Żółć"))};
  p.print_two_pages("Pierwsza", win::utf8_to_cp1250("Żółć"));
  ASSERT_EQ(pdf_page_count(p.file), 2);

  const std::vector<Pdf_Word> words = pdf_words(p.file);
  // Fatal, because the loop below indexes words by row.
  ASSERT_EQ(words.size(), 2u);
  struct Row { const char* text; int page; int x, y; };
  const Row rows[] = {{"Pierwsza", 1, 600, 1200}, {"Żółć", 2, 2400, 3000}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].text);
    EXPECT_EQ(words[i].text, rows[i].text);
    EXPECT_EQ(words[i].page, rows[i].page);
    // TextOut places the text's top left; the box starts there (within a point).
    EXPECT_NEAR(words[i].x_min, points(rows[i].x), 1.0);
    EXPECT_NEAR(words[i].y_min, points(rows[i].y), 1.5);
    // The text is as wide on the page as it measured (pdftotext's box is the glyphs').
    EXPECT_NEAR(words[i].x_max - words[i].x_min, points(widths[i]), 1.5);
    // 12 points are 100 pixels at 600 dpi: the box is about 12 points high.
    EXPECT_NEAR(words[i].y_max - words[i].y_min, 12.0, 3.0);
  }
}

TEST(Pdf_Printer, CopiesGoIntoOneFileInTurnWrittenWhenTheLastEnds) {
  Pdf_Printer p;
  // The printer does not repeat the pages by itself: the caller prints the whole document once for
  // each copy, and the file appears when the second EndDoc completes the run.
  p.printer.SetCopies(2);
  p.print_two_pages("Kopia", "Dalej");
  EXPECT_FALSE(fs::exists(p.file)) << "written before the last copy";
  p.print_two_pages("Kopia", "Dalej");
  ASSERT_TRUE(fs::exists(p.file));
  EXPECT_EQ(pdf_page_count(p.file), 4);
  const std::vector<Pdf_Word> words = pdf_words(p.file);
  ASSERT_EQ(words.size(), 4u);
  // Copies follow each other as whole sets, so pages 1 to 4 read Kopia, Dalej, Kopia, Dalej and an
  // even k is always a first page.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(words[size_t(k)].page, k + 1);
    EXPECT_EQ(words[size_t(k)].text, k % 2 == 0 ? "Kopia" : "Dalej");
  }
  // The run is over: the next document starts a new file.
  p.printer.SetCopies(1);
  p.print_two_pages("Nowy", "Plik");
  // Two pages, not six: the new document replaces the earlier file and is not added to it.
  EXPECT_EQ(pdf_page_count(p.file), 2);
}

TEST(Pdf_Printer, AnAbortedRunLeavesTheOldFileAlone) {
  Pdf_Printer p;
  // The file gets known contents first, so that any write during the unfinished run would be
  // noticed.
  test_support::write_file(p.file, "stary");
  p.printer.SetCopies(2);
  // The first of the two copies ends properly; the abort then hits the second, and the pages
  // already finished must be dropped with it.
  p.print_two_pages("Kopia", "Dalej");
  ASSERT_TRUE(p.printer.BeginDoc().ok());
  p.printer.Abort();
  EXPECT_TRUE(p.printer.Aborted());
  EXPECT_FALSE(p.printer.Printing());
  EXPECT_EQ(test_support::read_file(p.file), "stary");
  // Nothing of the dropped run is left: a new run writes its own pages only.
  p.printer.SetCopies(1);
  p.print_two_pages("Po", "Przerwaniu");
  EXPECT_EQ(pdf_page_count(p.file), 2);
}

TEST(Pdf_Printer, AFileThatCannotBeWrittenIsReportedByEndDoc) {
  test_support::Temp_Dir dir;
  TPrinter printer;
  // Setting the name does not test the folder, and BeginDoc succeeds as well; the missing folder
  // comes to light only when EndDoc writes the file.
  ASSERT_TRUE(printer.SetPdfFile(dir.file("brak/wydruk.pdf")));
  ASSERT_TRUE(printer.BeginDoc().ok());
  printer.Canvas()->TextOut(100, 100, "tekst");
  const Kv_Status st = printer.EndDoc();
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(st.message().empty());
  // The failed write must not create the missing folder either.
  EXPECT_FALSE(fs::exists(dir.file("brak")));
}

TEST(Pdf_Printer, DocumentCallsOutOfOrderAreRefused) {
  Pdf_Printer p;
  EXPECT_FALSE(p.printer.EndDoc().ok()) << "no document";
  ASSERT_TRUE(p.printer.BeginDoc().ok());
  EXPECT_FALSE(p.printer.BeginDoc().ok()) << "a document is in progress";
  EXPECT_FALSE(p.printer.SetPdfFile(p.dir.file("inny.pdf")));
  // The change is ignored during a document, as the portrait value read back on the next line
  // shows.
  p.printer.SetOrientation(TPrinterOrientation::poLandscape);
  EXPECT_EQ(p.printer.Orientation(), TPrinterOrientation::poPortrait) << "changed while printing";
  // The page number is 1 from BeginDoc on, grows with each NewPage, and is 0 again once the
  // document has ended.
  EXPECT_EQ(p.printer.PageNumber(), 1);
  p.printer.NewPage();
  EXPECT_EQ(p.printer.PageNumber(), 2);
  EXPECT_TRUE(p.printer.EndDoc().ok());
  EXPECT_EQ(p.printer.PageNumber(), 0);
}

// Sizes and caps of the devices that need no system printer.
TEST(Printer_Devices, SizesAndCapsAsATable) {
  struct Row {
    const char* name;
    bool pdf;
    TPrinterOrientation orientation;
    int width, height, horz_size, vert_size;
  };
  // Landscape swaps both the pixel and the millimetre sizes. The long side differs between the
  // devices, 7008 pixels against 7017, although both report 297 millimetres.
  const Row rows[] = {
      {"measure-only portrait", false, TPrinterOrientation::poPortrait, 4958, 7008, 210, 297},
      {"measure-only landscape", false, TPrinterOrientation::poLandscape, 7008, 4958, 297, 210},
      {"PDF portrait", true, TPrinterOrientation::poPortrait, 4958, 7017, 210, 297},
      {"PDF landscape", true, TPrinterOrientation::poLandscape, 7017, 4958, 297, 210},
  };
  test_support::Temp_Dir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new printer for each row keeps the orientation and the PDF file of one row out of the
    // next.
    TPrinter printer;
    if (r.pdf) ASSERT_TRUE(printer.SetPdfFile(dir.file("a.pdf")));
    else if (printer.Kind() != Printer_Kind::measure_only) GTEST_SKIP() << "this machine has a printer";
    printer.SetOrientation(r.orientation);
    EXPECT_EQ(printer.PageWidth(), r.width);
    EXPECT_EQ(printer.PageHeight(), r.height);
    // HORZRES and VERTRES are in pixels and must agree with the page size; HORZSIZE and VERTSIZE
    // further down are in millimetres.
    EXPECT_EQ(printer.GetDeviceCaps(HORZRES), r.width);
    EXPECT_EQ(printer.GetDeviceCaps(VERTRES), r.height);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
    EXPECT_EQ(printer.GetDeviceCaps(HORZSIZE), r.horz_size);
    EXPECT_EQ(printer.GetDeviceCaps(VERTSIZE), r.vert_size);
    EXPECT_EQ(GetDeviceCaps(printer.Handle(), HORZRES), r.width) << "asked through the device context";
    EXPECT_EQ(printer.Canvas()->PixelsPerInch, 600);
  }
}

TEST(Printer_Devices, WithoutSystemPrintersTheMeasureOnlyDeviceMeasuresAndTakesDrawing) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  TPrinter printer;
  EXPECT_EQ(printer.Kind(), Printer_Kind::measure_only);
  EXPECT_FALSE(printer.is_pdf());
  // With no system printer there is no queue to point at, so the index is -1 and even index 0 is
  // refused.
  EXPECT_EQ(printer.PrinterIndex(), -1);
  EXPECT_FALSE(printer.SetPrinterIndex(0));
  // 12 points at 600 dpi: 100 pixels of character height, before and during a document.
  printer.Canvas()->Font.Size = 12;
  // The line is taller than the 100 pixels of the characters because it has room above and below;
  // the margin of 20 allows for the differing fonts of machines.
  EXPECT_NEAR(printer.Canvas()->TextHeight("Wyjg"), 115, 20);
  // The drawing ends up nowhere, but the document runs through the same calls and counts its pages
  // like a real one.
  ASSERT_TRUE(printer.BeginDoc().ok());
  printer.Canvas()->TextOut(100, 100, "nigdzie");
  printer.Canvas()->Rectangle(0, 0, 4000, 4000);
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 2);
  EXPECT_TRUE(printer.EndDoc().ok());
}

TEST(Printer_Devices, TheSpoolersProviderListsTheSystemsPrinters) {
  (void)Printer();
  EXPECT_EQ(win::list_printers().size(), size_t(QPrinterInfo::availablePrinters().size()));
  // Setting a provider hands back the one before it. Taking it out is the way to see that one was
  // installed, and it has to go back because it is shared by the whole process.
  const win::Printer_Provider installed = win::set_printer_provider(nullptr);
  EXPECT_NE(installed, nullptr);
  win::set_printer_provider(installed);
}

// ---- Set-up dialog ----------------------------------------------------------------

struct Setup_Fixture : ::testing::Test {
  test_support::Temp_Dir dir;
  // Each test gets a new application printer, since the dialog changes the one behind Printer();
  // the earlier one is kept here and put back by the destructor.
  std::unique_ptr<TPrinter> previous = SetPrinter(std::make_unique<TPrinter>());
  TPrinterSetupDialog dialog{nullptr};
  ~Setup_Fixture() override {
    // The hook goes first: one of the tests gives it a lambda that refers to its local variables,
    // which are gone by now.
    set_printer_setup_hook(nullptr);
    SetPrinter(std::move(previous));
  }
  // The hook stands in for the dialog on the screen, and an empty answer means that the user
  // cancelled.
  void answer(std::optional<Printer_Setup_Answer> a) {
    set_printer_setup_hook([a](const TPrinterSetupDialog&, const TPrinter&) { return a; });
  }
  // What the dialog may change.
  struct State {
    Printer_Kind kind;
    std::string pdf;
    TPrinterOrientation orientation;
    int copies;
    // All four fields are compared, so a single EXPECT_EQ on State shows whether anything at all
    // has changed.
    bool operator==(const State&) const = default;
  };
  State state() const {
    TPrinter& p = *Printer();
    return {p.Kind(), p.PdfFile(), p.Orientation(), p.Copies()};
  }
};

TEST_F(Setup_Fixture, TheChoiceGoesToTheApplicationsPrinter) {
  Printer_Setup_Answer a;
  a.target = Printer_Setup_Answer::Target::pdf_file;
  a.pdf_file = dir.file("wybrany.pdf");
  a.orientation = TPrinterOrientation::poLandscape;
  a.copies = 3;
  answer(a);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(state(), (State{Printer_Kind::pdf, a.pdf_file, TPrinterOrientation::poLandscape, 3}));
  // 7017 is the long side of the page, so the orientation has reached the device and not just the
  // property.
  EXPECT_EQ(Printer()->PageWidth(), 7017);
}

TEST_F(Setup_Fixture, ACancelOrAChoiceThePrinterCannotTakeChangesNothing) {
  Printer_Setup_Answer to_queue;
  to_queue.target = Printer_Setup_Answer::Target::system_printer;
  // Queues are numbered from 0, so the count itself is one past the last; with no printers it is 0
  // and still names nothing.
  to_queue.printer_index = int(Printer()->Printers().size());  // no such queue
  // The copies are given as well, so that an answer taken in part before its refusal would show up
  // in the state.
  to_queue.copies = 5;
  Printer_Setup_Answer no_file;
  no_file.target = Printer_Setup_Answer::Target::pdf_file;
  no_file.copies = 5;
  struct Row { const char* name; std::optional<Printer_Setup_Answer> answer; };
  const Row rows[] = {{"cancel", std::nullopt}, {"a queue that is not there", to_queue}, {"a PDF without a file", no_file}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const State before = state();
    answer(r.answer);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(state(), before);
  }
}

TEST_F(Setup_Fixture, NothingIsAskedWhilePrinting) {
  ASSERT_TRUE(Printer()->SetPdfFile(dir.file("x.pdf")));
  ASSERT_TRUE(Printer()->BeginDoc().ok());
  bool asked = false;
  // The hook only records that it was reached: Execute has to return false before asking anything.
  set_printer_setup_hook([&](const TPrinterSetupDialog&, const TPrinter&) {
    asked = true;
    return std::optional<Printer_Setup_Answer>();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_FALSE(asked);
  // The document is still open here and is dropped before the fixture puts the earlier printer
  // back.
  Printer()->Abort();
}

TEST_F(Setup_Fixture, QtsDialogCancelledOnTheScreenChangesNothing) {
  const State before = state();
  bool shown = false;
  // Execute blocks until the dialog closes, so the closing is queued beforehand and runs inside
  // the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  EXPECT_FALSE(dialog.Execute());
  // Execute returns false both for a cancelled dialog and for one that never opened; this flag
  // tells them apart.
  EXPECT_TRUE(shown);
  EXPECT_EQ(state(), before);
}

}  // namespace
