// "Anuluj" pressed while the program reads one long page of a file being opened: the
// click is taken while the page is in progress (not only when the next page begins),
// the reading stops there, and the window is left as after any stopped opening:
// nothing loaded, nothing said, no progress shown, and the next file opens normally.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>

#include "app/main_form.h"
#include "app/wizard_pages.h"
#include "app/viewer/view_pdf.h"
#include "pdf/pdf_to_xml.h"
#include "platform/ribbon/ribbon.h"
#include "recognition/pdf_config.h"
#include "support/png_output.h"
#include "support/program_window.h"
#include "support/screen_match.h"
#include "support/temp_dir.h"
#include "support/tiny_pdf.h"

using namespace vcl;

namespace {

std::string repeated(const std::string& s, int times) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

class Cancel_During_Page : public Program_Window_Test<TMainForm> {
protected:
  // The user's click on "Anuluj" where the ribbon shows it.
  void press_cancel() {
    Link_View* view = form->Ribbon->view_of(form->item("ButtonBreakProgress"));
    ASSERT_NE(view, nullptr);
    QWidget* button = view->widget();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  }
  // Opens the file with "Anuluj" clicked as its second page begins: the click is queued
  // then, once per page as it begins, and taken by the events the page processes while it
  // is read. The window as it was pressed goes to png when named. The pages begun.
  int open_cancelling_page_two(const std::string& path, const char* png = nullptr) {
    int pages_begun = 0;
    cancel_pressed = false;
    form->on_progress = [&](int) {
      if (++pages_begun != 2) return;
      QTimer::singleShot(0, [this, png] {
        EXPECT_TRUE(form->document().busy);
        if (png) keep_png(form->widget()->grab().toImage(), png);
        press_cancel();
        cancel_pressed = true;
      });
    };
    form->step1_page()->open_file(win::utf8_to_utf16(path));
    form->on_progress = nullptr;
    return pages_begun;
  }
  bool cancel_pressed = false;
};

}  // namespace

TEST_F(Cancel_During_Page, AnulujStopsTheLongPageInTheMiddleAndTheWindowStaysSound) {
  test_support::Temp_Dir dir;
  // A first page of text, a second of a million fills (within the page budget here: only
  // the click may stop it; read whole, it lasts many times the window's interval between
  // taking events, however fast the reading), a third that must never be read.
  const std::string long_page = repeated("0 0 1 1 re f\n", 1'000'000);
  test_support::write_file(dir.path() / "dlugi.pdf",
                           test_support::tiny_pdf({"BT /F1 12 Tf 72 800 Td (Pierwsza) Tj ET", long_page,
                                                   "BT /F1 12 Tf 72 800 Td (Trzecia) Tj ET"}));
  form->loader().page_budget.paths = form->loader().page_budget.operations = 1'000'000'000;

  const int pages_begun = open_cancelling_page_two(dir.file("dlugi.pdf"), "cancel_during_page_pressing.png");
  EXPECT_TRUE(cancel_pressed);
  EXPECT_EQ(pages_begun, 2) << "the third page began: the click waited for the page's end";
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(form->document().busy);
  EXPECT_FALSE(form->document().cancel);
  EXPECT_FALSE(form->bar("BarProgress")->Visible);
  EXPECT_EQ(form->loader().page_count(), 0) << "a stopped opening loads nothing";
  EXPECT_EQ(form->step1_page()->page_view()->page_count, 0);
  EXPECT_FALSE(form->document().conversion_pending);
  EXPECT_FALSE(form->item("ButtonNext1")->Enabled());
  EXPECT_EQ(form->StatusBar->Panel(2).Text, "Wybierz plik...");
  EXPECT_EQ(form->Caption(), "Vessaro");
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "cancel_during_page"));
  save_png(form->widget(), "cancel_during_page_after.png");

  // The next file opens as if nothing had happened.
  form->step1_page()->open_file(source_file(sample_pdf));
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_EQ(form->loader().page_count(), 2);
  EXPECT_TRUE(form->item("ButtonNext1")->Enabled());
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "cancel_during_page_next_file"));
}

// "Anuluj" stops that conversion only: a damaged file opened next is said to be
// unreadable the first time it is opened.
TEST_F(Cancel_During_Page, AStoppedConversionLeavesNoCancelForTheNextFile) {
  test_support::Temp_Dir dir;
  test_support::write_file(dir.path() / "uszkodzony.pdf", "%PDF-1.4 nothing");
  form->step1_page()->open_file(source_file(sample_pdf));
  ASSERT_EQ(form->loader().page_count(), 2);
  bool pressed = false;
  form->on_progress = [&](int) {
    if (pressed) return;
    pressed = true;
    form->item("ButtonBreakProgress")->Click();
  };
  form->item("ButtonNext1")->Click();
  form->on_progress = nullptr;
  Application->ProcessMessages();
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(form->tab(0)->Active()) << "the stopped conversion stays on step 1";
  EXPECT_EQ(form->view_table(), nullptr);

  ui.dialogs.clear();
  form->step1_page()->open_file(win::utf8_to_utf16(dir.file("uszkodzony.pdf")));
  ASSERT_EQ(ui.dialogs.size(), 1u) << "said at the first opening";
  EXPECT_NE(ui.dialogs[0].text.find("uszkodzony.pdf"), std::string::npos);
  EXPECT_FALSE(form->document().cancel);
  EXPECT_FALSE(form->document().busy);
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "cancel_then_damaged_file"));
}

// The same on a page filled, again and again, with a pattern whose cell is a hundredth of
// a point (a hostile file's page): the click stops that page too, in the middle.
TEST_F(Cancel_During_Page, AnulujStopsAPageOfTinyPatternCells) {
  test_support::Temp_Dir dir;
  const std::string cell = "0 0 0.005 0.005 re f";
  const std::string pattern_page = "/Pattern cs /P0 scn\n" + repeated("0 0 595 842 re f\n", 100'000);
  const auto page = [](int content, const std::string& resources) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 9 0 R >> " + resources +
           " >> /Contents " + std::to_string(content) + " 0 R >>";
  };
  test_support::write_file(
      dir.path() / "wzorek.pdf",
      test_support::pdf_of_objects({
          "<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
          page(6, ""),
          page(7, "/Pattern << /P0 10 0 R >>"),
          page(8, ""),
          test_support::pdf_stream("BT /F1 12 Tf 72 800 Td (Pierwsza) Tj ET"),
          test_support::pdf_stream(pattern_page),
          test_support::pdf_stream("BT /F1 12 Tf 72 800 Td (Trzecia) Tj ET"),
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          "<< /Length " + std::to_string(cell.size()) +
              " /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.01 0.01] /XStep 0.01 /YStep 0.01"
              " /Resources << >> >>\nstream\n" + cell + "\nendstream",
      }));
  form->loader().page_budget.paths = form->loader().page_budget.operations = 1'000'000'000;

  const int pages_begun = open_cancelling_page_two(dir.file("wzorek.pdf"));
  EXPECT_TRUE(cancel_pressed);
  EXPECT_EQ(pages_begun, 2) << "the third page began: the click waited for the page's end";
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_FALSE(form->document().busy);
  EXPECT_EQ(form->loader().page_count(), 0) << "a stopped opening loads nothing";
  EXPECT_FALSE(form->bar("BarProgress")->Visible);
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "cancel_during_pattern_page"));
}
