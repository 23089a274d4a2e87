// The print preview: the page control alone (its three page bitmaps, scrolling, keys,
// drag), the zoom's page-size rule, and the dialog run through PrintRaport::Execute as
// a user meets it: the pages shown, navigation, printing a range in copies to a PDF
// file, a printout that fails, a cancelled set-up, a report without pages.
#include "cmpt/rp_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cmpt/kv_combo.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_number_edit.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_panel_look.h"
#include "cmpt/kv_print_preview.h"
#include "kv/kvtxlib/kv_config_print.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/vcl/vcl_comctrls.h"
#include "platform/vcl/vcl_printers.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_treeview.h"
#include "support/png_output.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

// --- the page control alone ------------------------------------------------------------
struct Preview_On_Form {
  // The form owns the preview, so it must come first: the next initializer passes its address as
  // the owner.
  TForm form{nullptr};
  KV_print_preview* preview = new KV_print_preview(&form);
  std::vector<int> drawn;  // pages asked for, in order
  int clicks = 0;
  explicit Preview_On_Form(int width = 400, int height = 500) {
    form.SetBounds(0, 0, width, height);
    preview->SetParent(&form);
    preview->SetAlign(TAlign::alClient);
    // The handler has to be set before set_pages, because set_pages asks for the pages at once:
    // the first test finds 0, 1 and 2 in drawn right after it. It fills the bitmap white to give
    // the page known contents.
    preview->OnDrawPage = [this](TObject*, TBitmap* b, int page) {
      drawn.push_back(page);
      b->Canvas()->Brush.Color = clWhite;
      b->Canvas()->FillRect(Rect(0, 0, b->Width(), b->Height()));
    };
    preview->OnClick = [this](TObject*) { ++clicks; };
    form.Show();
  }
  // Distance from the top of one page to the top of the next. With pages 300 high and a margin of
  // 10 it is 310, so page 2 begins its step at 620.
  int step() const { return preview->PageHeight() + preview->MarginY(); }
};

TEST(Preview_Control, ScrollingRendersOnlyThePagesThatEnterTheWindowOfThree) {
  Preview_On_Form f;
  f.preview->set_pages(10, 200, 300);
  EXPECT_EQ(f.drawn, (std::vector<int>{0, 1, 2}));
  struct Row {
    const char* what;
    // Pages expected to be drawn by this move alone, as opposed to held, which is the whole window
    // of three after it.
    int position;
    std::vector<int> drawn;
    std::array<int, 3> held;
  };
  const int s = f.step();
  // The rows run in order on one control, and each starts from the window the row before left. At
  // 2 * s + 5 the window moves from 0-2 to 1-3, so page 3 is drawn while 1 and 2 are reused; the
  // jump to page 7 shares nothing with 2-4 and draws three. The table is built after set_pages
  // because it reads vert().max.
  const Row rows[] = {
      {"less than a page down", s / 2, {}, {0, 1, 2}},
      {"into page 1, the middle one", s + 5, {}, {0, 1, 2}},
      {"into page 2, the last held", 2 * s + 5, {3}, {1, 2, 3}},
      {"into page 3", 3 * s, {4}, {2, 3, 4}},
      {"back into page 2, the first held", 2 * s, {1}, {1, 2, 3}},
      {"a jump to page 7", 7 * s, {6, 7, 8}, {6, 7, 8}},
      {"the end: page 8 at the top", f.preview->vert().max, {9}, {7, 8, 9}},
      {"the top", 0, {0, 1, 2}, {0, 1, 2}},
  };
  for (const Row& r : rows) {
    f.drawn.clear();
    // The code -1 goes with an explicit position; the SB_ codes used further down name a movement
    // and pass 0 instead.
    f.preview->scroll_change(-1, r.position, KV_print_preview::bar_vert);
    EXPECT_EQ(f.drawn, r.drawn) << r.what;
    EXPECT_EQ(f.preview->cached_pages(), r.held) << r.what;
  }
}

TEST(Preview_Control, ShortDocumentsAndNoPages) {
  struct Row {
    int count;
    std::vector<int> drawn;
    bool bar;
  };
  // One page needs 300 + 2 * 10 = 320 pixels and fits the form's 500, so it has no bar. Two pages
  // need at least 600 and bring the bar up.
  for (const Row& r : {Row{0, {}, false}, Row{1, {0}, false}, Row{2, {0, 1}, true}, Row{3, {0, 1, 2}, true}}) {
    Preview_On_Form f;
    f.preview->set_pages(r.count, 200, 300);
    EXPECT_EQ(f.drawn, r.drawn) << r.count;
    EXPECT_EQ(f.preview->vert().shown, r.bar) << r.count;
    // Scrolling a document without pages does nothing.
    f.drawn.clear();
    f.preview->scroll_change(SB_PAGEDOWN, 0, KV_print_preview::bar_vert);
    // Documents of up to two pages are held whole from the start, so paging down has nothing new
    // to draw.
    if (r.count < 3) {
      EXPECT_TRUE(f.drawn.empty()) << r.count;
    }
  }
  Preview_On_Form empty;
  empty.preview->SetColor(0x484848);
  empty.preview->set_pages(0, 200, 300);
  TBitmap shot;
  empty.preview->PaintTo(shot);
  // The point is the middle of the 400 x 500 form, where a page would lie if one were painted. The
  // grey has equal parts, so the byte order of TColor and qRgb makes no difference.
  EXPECT_EQ(shot.image().pixel(200, 250), qRgb(0x48, 0x48, 0x48));  // the background only
}

TEST(Preview_Control, BarsFollowTheRoomAndCentredPagesSitInTheMiddle) {
  Preview_On_Form f(400, 500);
  f.preview->Centered = true;
  f.preview->set_pages(1, 200, 300);
  EXPECT_FALSE(f.preview->horz().shown);
  EXPECT_FALSE(f.preview->vert().shown);
  // Centred across: (400 - 200) / 2 = 100 on each side. Down the page it still starts at the
  // margin of 10.
  EXPECT_EQ(f.preview->page_rect(0), Rect(100, 10, 300, 310));
  f.preview->set_pages(1, 600, 900);  // wider and taller than the room
  EXPECT_TRUE(f.preview->horz().shown);
  EXPECT_TRUE(f.preview->vert().shown);
  EXPECT_EQ(f.preview->vert().max, 900 + 2 * 10);
  EXPECT_EQ(f.preview->page_rect(0).left, 10);  // scrolled to its left end
  f.preview->scroll_change(SB_BOTTOM, 0, KV_print_preview::bar_horz);
  // At the right end the margin of 10 stays visible beyond the page, just as it does on the left.
  EXPECT_EQ(f.preview->page_rect(0).right + 10, f.preview->ClientWidth());
}

TEST(Preview_Control, KeysWheelAndDragWhenItStandsAlone) {
  Preview_On_Form f;
  f.preview->set_pages(10, 200, 300);
  f.preview->SetFocus();
  QWidget* w = f.preview->widget();
  // Standing alone, the control takes Page Down to the end of the document, not one view further.
  // Inside the dialog the same key scrolls by a view, which a dialog test below checks.
  QTest::keyClick(w, Qt::Key_PageDown);
  // The highest position is max less the visible part, since pos is the top edge of the view.
  EXPECT_EQ(f.preview->vert().pos, f.preview->vert().max - f.preview->vert().page);  // the last page
  QTest::keyClick(w, Qt::Key_PageUp);
  EXPECT_EQ(f.preview->vert().pos, 0);
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(f.preview->vert().pos, 2);  // a line is two pixels
  QTest::keyClick(w, Qt::Key_End);      // swallowed
  EXPECT_EQ(f.preview->vert().pos, 2);

  // A notch of the wheel towards the user scrolls 120 pixels down.
  QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Qt hands mouse and wheel input of a scroll area to its viewport child, which it gives this
  // object name. The position was 2 after the Down key, so 2 + 120 = 122.
  QApplication::sendEvent(w->findChild<QWidget*>("qt_scrollarea_viewport"), &wheel);
  EXPECT_EQ(f.preview->vert().pos, 122);

  // A plain click clicks; a drag pans and does not.
  QWidget* viewport = w->findChild<QWidget*>("qt_scrollarea_viewport");
  ASSERT_NE(viewport, nullptr);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(f.clicks, 1);
  // The mouse goes from y 200 to 150, so the view moves 50 further: 122 + 50 = 172. The release
  // ends the drag without counting as a click.
  QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 200));
  QTest::mouseMove(viewport, QPoint(100, 150));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 150));
  EXPECT_EQ(f.preview->vert().pos, 172);  // the page followed the mouse up
  EXPECT_EQ(f.clicks, 1);
  // A click after the drag counts again, so the drag leaves no state behind that would swallow it.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(f.clicks, 2);
}

// --- the zoom's page-size rule -----------------------------------------------------------
TEST(Preview_Page_Size, ZoomsOfTheNominalPage) {
  // The nominal 600-dpi page, 4958 x 7008, is 793 x 1121 on a 96-dpi screen.
  struct Row {
    const char* what;
    int zoom, client_width, client_height;
    TSize expected;
  };
  // The percentages start from the whole-pixel 100% size: 793 * 1.5 = 1189.5 is cut to 1189. Page
  // width leaves 20 of the room: 600 - 20 = 580, and 580 * 7008 / 4958 gives 820. Whole page
  // leaves 19: 400 - 19 = 381 high and 270 wide. In the 300 x 900 window the height of 881 would
  // make the page too wide, so the width decides: 300 - 19 = 281. With a room of 15, 15 - 20 is
  // negative and both sides end at 10.
  const Row rows[] = {
      {"300%", zoom_300, 600, 400, {2379, 3363}},
      {"200%", zoom_200, 600, 400, {1586, 2242}},
      {"150% truncated", zoom_150, 600, 400, {1189, 1681}},
      {"100%", zoom_100, 600, 400, {793, 1121}},
      {"page width", zoom_page_width, 600, 400, {580, 820}},
      {"whole page in a low window: fitted to the height", zoom_whole_page, 600, 400, {270, 381}},
      {"whole page in a tall window: as wide as the room", zoom_whole_page, 300, 900, {281, 397}},
      {"whole page in a window too low to fit: the width rule", zoom_whole_page, 300, 22, {281, 397}},
      {"page width in no room: 10 at least", zoom_page_width, 15, 15, {10, 10}},
  };
  for (const Row& r : rows) {
    // The resolutions are left at their defaults, which fit the nominal 600-dpi page; the
    // landscape case below sets its own.
    Preview_Page_Rule rule;
    rule.zoom = r.zoom;
    rule.page_width = nominal_page_width;
    rule.page_height = nominal_page_height;
    rule.client_width = r.client_width;
    rule.client_height = r.client_height;
    EXPECT_EQ(preview_page_size(rule), r.expected) << r.what;
  }
  Preview_Page_Rule landscape;
  landscape.zoom = zoom_100;
  landscape.page_width = 7008;
  landscape.page_height = 4958;
  landscape.resolution_x = landscape.resolution_y = 300;
  // 7008 * 96 / 300 = 2242.56 and 4958 * 96 / 300 = 1586.56, so cutting would give 2242 x 1586.
  // The nominal page cannot show the difference, as its 793.28 and 1121.28 come out the same
  // either way.
  EXPECT_EQ(preview_page_size(landscape), (TSize{2243, 1587}));  // MulDiv rounds
}

// --- the dialog ----------------------------------------------------------------------------
struct Ini_Scope {
  // Must stand before file, which is built from its path. Tests declare the scope ahead of the
  // report, so that the ini file name stays set for as long as the report's dialog exists.
  test_support::Temp_Dir dir;  // of its own: the tests may run side by side
  fs::path file = dir.path() / "Vessaro.ini";
  Ini_Scope() {
    TIniForm::reset_ini_filename();
    TIniForm::set_ini_filename(file.string());
  }
  ~Ini_Scope() { TIniForm::reset_ini_filename(); }
  // Reads the file afresh on each call; a file that cannot be opened gives an empty string.
  std::string text() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

std::vector<Kv_Font_Entry> report_fonts() {
  Kv_Font_Entry e;
  // The one entry of the list, so 0 is the one font index the reports and the spool file below may
  // use, and the font count passed with it is 1.
  e.font = kv_make_font("DejaVu Sans", 14, Kv_Font_Pitch::variable, 0, 238, 1024);
  return {e};
}

// A report of pages pages, one item each: "Strona n" and a box; with an index entry
// per page when asked.
class Pages_Report : public PrintRaport {
public:
  Pages_Report(KV_printer* printer, int pages, PRINT_TYPE type = PRINT_PREVIEW)
      : PrintRaport(printer, nullptr, report_fonts(), 1, nullptr, type), pages_(pages) {}
  // Counts the calls, failed ones included, because it is raised before the exception. A test
  // compares it to tell whether the report was laid out again.
  int written = 0;
  bool fail = false;
  bool with_index = false;
  bool write_raport(KV_raport* r) override {
    ++written;
    if (fail) throw KV_raport_exception("zepsuty");
    for (int i = 1; i <= pages_; ++i) {
      if (with_index) {
        auto* entry = new PAGE_INDEX;
        // The first entry opens a section and the others go under it, so three pages give one
        // section with two children.
        entry->level = i == 1 ? 0 : 1;
        entry->label = std::to_string(i);
        entry->title = "Rozdział "_cp + std::to_string(i);
        r->add_index_element(entry);
      }
      r->begin_item();
      r->font(0);
      r->text("Strona " + std::to_string(i), Rect(0, 0, 3000, 300), DT_SINGLELINE, 0, 0);
      r->rectangle(Rect(0, 400, 2400, 1600), int32_t(RGB(200, 220, 255)));
      // Claiming the whole page height leaves no room for the next item, which therefore starts a
      // new page. This keeps the number of pages equal to pages_; with 0 the loop writes no item.
      r->end_item(r->get_page_height());  // the page is full
    }
    return true;
  }

private:
  int pages_;
};

// The dialog answered inside its modal loop; each answer runs with the dialog shown.
struct Preview_Dialog_Script {
  std::function<void(Tdlg_rp_preview&)> answer;
  // The hook found on construction, put back by the destructor. Scripts may therefore overlap in
  // one test as long as they are destroyed in reverse order, which local variables are.
  TCustomForm::Modal_Hook previous;
  int shown = 0;
  explicit Preview_Dialog_Script(std::function<void(Tdlg_rp_preview&)> a) : answer(std::move(a)) {
    // The hook keeps a pointer to this object, so the script must stay where it is until its
    // destructor has run.
    previous = TCustomForm::set_modal_hook([this](TCustomForm& form) {
      ++shown;
      // The cast to a reference throws if another kind of form is opened modally, so such a form
      // cannot pass for the preview.
      auto& dialog = dynamic_cast<Tdlg_rp_preview&>(form);
      answer(dialog);
      // An answer that leaves the dialog open is followed by a cancel, so that Execute can return.
      // One that closed it, say by printing, keeps its own result.
      if (dialog.IsModal() && dialog.ModalResult() == mrNone) QTest::mouseClick(dialog.btn_cancel->widget(), Qt::LeftButton);
    });
  }
  ~Preview_Dialog_Script() { TCustomForm::set_modal_hook(previous); }
};

// The range is given in printed page numbers, counted from first_page_number. An upper end past
// the document, such as 9999, means up to the last page.
void configure(KV_print_config& c, int from, int to, int copies = 1, int first_page_number = 1) {
  c.PageFrom = from;
  c.PageTo = to;
  c.CopyCount = copies;
  c.FirstPageNumber = first_page_number;
  c.MarginLeft = c.MarginRight = c.MarginTop = c.MarginBottom = 10;
}

void click(KV_custom_button* b) { QTest::mouseClick(b->widget(), Qt::LeftButton, {}, QPoint(10, 10)); }

TEST(Preview_Dialog, ShowsThePagesAtTheZoomsAndNavigates) {
  Ini_Scope ini;
  KV_printer printer;
  Pages_Report report(&printer, 3);
  report.with_index = true;
  KV_print_config config;
  configure(config, 1, 9999);
  std::vector<int> drawn_at_100;
  Preview_Dialog_Script script([&](Tdlg_rp_preview& d) {
    EXPECT_EQ(d.Caption(), "Podgląd wydruku"_cp);
    EXPECT_EQ(d.page_count(), 3);
    EXPECT_EQ(d.preview->PageCount(), 3);
    EXPECT_EQ(d.combo_zoom->Text(), "szerokość strony"_cp);  // the remembered zoom (none yet: the default)
    EXPECT_FALSE(d.btn_first->Enabled());
    EXPECT_FALSE(d.btn_prev->Enabled());
    EXPECT_TRUE(d.btn_next->Enabled());
    EXPECT_TRUE(d.btn_last->Enabled());
    // As the program shows it: in the look of the "Blue" scheme.
    kv_register_panel_look_rules();
    Kv_Look_Params look;
    app_look_hook(&d, false, look);
    d.combo_zoom->SetItemIndex(zoom_100);
    // Moving the combo box from code does not apply the zoom; zoom_change does. The end of this
    // test relies on that difference.
    d.zoom_change();
    EXPECT_EQ(d.preview->PageWidth(), 793);
    save_png(d.widget(), "preview_100.png");
    d.combo_zoom->SetItemIndex(zoom_whole_page);
    d.zoom_change();
    EXPECT_LE(d.preview->PageHeight(), d.preview->ClientHeight());
    save_png(d.widget(), "preview_whole_page.png");
    // A plain click on the page switches to the page width and back.
    QWidget* viewport = d.preview->widget()->findChild<QWidget*>("qt_scrollarea_viewport");
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(d.combo_zoom->ItemIndex(), zoom_page_width);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(d.combo_zoom->ItemIndex(), zoom_whole_page);

    click(d.btn_next);
    EXPECT_EQ(d.current_page(), 2);
    EXPECT_EQ(d.edit_goto->get_value(), 2);
    click(d.btn_last);
    EXPECT_EQ(d.current_page(), 3);
    EXPECT_FALSE(d.btn_next->Enabled());
    EXPECT_TRUE(d.btn_first->Enabled());
    // The control counts pages from 0, the dialog from 1: page 3 of the dialog is 2 here.
    EXPECT_EQ(d.preview->PageNumber(), 2);
    click(d.btn_first);
    EXPECT_EQ(d.current_page(), 1);
    // The contents: the root, section A with its pages under it.
    TTreeNode* root = d.tree->Items()->GetFirstNode();
    // A failed ASSERT leaves just this lambda; the script then still cancels the dialog, so the
    // test ends instead of waiting.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Text(), "Spis treści"_cp);
    ASSERT_EQ(root->Count(), 1);
    // A level 0 entry is lettered by the dialog and its own label "1" is not shown, while the
    // level 1 entries below show theirs.
    EXPECT_EQ(root->Item(0)->Text(), "A. Rozdział 1"_cp);
    ASSERT_EQ(root->Item(0)->Count(), 2);
    EXPECT_EQ(root->Item(0)->Item(1)->Text(), "3 Rozdział 3"_cp);
    d.tree_change(root->Item(0)->Item(1));
    EXPECT_EQ(d.current_page(), 3);
    click(d.btn_show_index);  // the contents beside the pages
    EXPECT_TRUE(d.tree->Visible());
    save_png(d.widget(), "preview_contents.png");
  });
  EXPECT_FALSE(report.Execute("Raport", PRINT_PREVIEW, &config, true));  // closed with "Anuluj"
  EXPECT_EQ(script.shown, 1);
  // The zoom chosen last is kept for the next run and in the placement.
  report.dialog()->combo_zoom->SetItemIndex(zoom_100);
  EXPECT_EQ(report.dialog()->zoom_index(), zoom_whole_page);
}

TEST(Preview_Dialog, OnePageAndEmptyReports) {
  Ini_Scope ini;
  KV_printer printer;
  struct Row {
    int pages;
    int preview_pages;
  };
  for (const Row& r : {Row{1, 1}, Row{0, 0}}) {
    Pages_Report report(&printer, r.pages);
    std::vector<int> drawn;
    Preview_Dialog_Script script([&](Tdlg_rp_preview& d) {
      EXPECT_EQ(d.preview->PageCount(), r.preview_pages) << r.pages;
      for (KV_custom_button* b : {d.btn_first, d.btn_prev, d.btn_next, d.btn_last}) EXPECT_FALSE(b->Enabled()) << r.pages;
      if (r.pages == 0) {
        // Printing nothing is no printout.
        QTest::mouseClick(d.btn_move->widget(), Qt::LeftButton);
        // The click on the print button has returned and the dialog is still modal. The script
        // then cancels it, which is why Execute gives false below.
        EXPECT_TRUE(d.IsModal());
      }
    });
    KV_print_config config;
    configure(config, 1, 9999);
    EXPECT_FALSE(report.Execute("Raport", PRINT_PREVIEW, &config, true));
    EXPECT_EQ(script.shown, 1);
  }
}

TEST(Preview_Dialog, ARangeFromTheThirdPageShowsOnlyItsPages) {
  Ini_Scope ini;
  KV_printer printer;
  Pages_Report report(&printer, 5);
  struct Row {
    const char* what;
    int from, to, first_number;
    // start and stop count pages of the report from 1, while min_number and max_number are the
    // printed numbers offered in the entry.
    int start, stop, shown_pages, min_number, max_number;
  };
  // A printed number becomes a page by number - first_number + 1, then is held within the report.
  // For 12 to 13 numbered from 10 that gives pages 3 to 4. A start of 4 gives -5, raised to 1, and
  // an end of 9999 gives 9990, lowered to 5, whose printed number is 14.
  const Row rows[] = {
      {"from the third", 3, 9999, 1, 3, 5, 3, 3, 5},
      {"numbered from 10, 12 to 13", 12, 13, 10, 3, 4, 2, 12, 13},
      {"a start of 0: the first page", 0, 2, 1, 1, 2, 2, 1, 2},
      {"a start before the first number", 4, 9999, 10, 1, 5, 5, 10, 14},
  };
  for (const Row& r : rows) {
    Preview_Dialog_Script script([&](Tdlg_rp_preview& d) {
      EXPECT_EQ(d.start_range(), r.start) << r.what;
      EXPECT_EQ(d.stop_range(), r.stop) << r.what;
      EXPECT_EQ(d.preview->PageCount(), r.shown_pages) << r.what;
      EXPECT_EQ(d.edit_goto->Min, r.min_number) << r.what;
      EXPECT_EQ(d.edit_goto->Max, r.max_number) << r.what;
      EXPECT_EQ(d.edit_goto->get_value(), r.min_number) << r.what;
      // The entry takes printed numbers: the range's last one shows its last page.
      d.edit_goto->set_value(r.max_number);
      // Called by hand as if the entry lost the focus; setting the value is not taken as the
      // user's move. In the second row 13 leads to page 13 - 10 + 1 = 4, counted in the whole
      // report and not within the range shown.
      d.edit_goto_exit();
      EXPECT_EQ(d.current_page(), r.stop) << r.what;
    });
    KV_print_config config;
    configure(config, r.from, r.to, 1, r.first_number);
    report.Execute("Raport", PRINT_PREVIEW, &config, true);
    EXPECT_EQ(script.shown, 1) << r.what;
  }
}

TEST(Preview_Dialog, TheDialogTakesItsKeysAndTheWheelGoesToThePages) {
  Ini_Scope ini;
  KV_printer printer;
  Pages_Report report(&printer, 4);
  Preview_Dialog_Script script([&](Tdlg_rp_preview& d) {
    d.combo_zoom->SetItemIndex(zoom_100);
    d.zoom_change();
    QWidget* w = d.preview->widget();
    // The visible height, read after the zoom is applied, is the distance one Page Down must
    // cover.
    const int page = d.preview->vert().page;
    QTest::keyClick(w, Qt::Key_PageDown);  // a page of the view, not the last page
    EXPECT_EQ(d.preview->vert().pos, page);
    QTest::keyClick(w, Qt::Key_Down);
    EXPECT_EQ(d.preview->vert().pos, page + 2);
    QTest::keyClick(w, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(d.current_page(), 2);
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(d.current_page(), 4);
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(d.current_page(), 1);
    // Ctrl+Home also has to bring the view back to the very top; the wheel check below counts its
    // 120 pixels from here.
    EXPECT_EQ(d.preview->vert().pos, 0);
    // The wheel over another control of the dialog scrolls the pages.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The event goes to the combo box, which would normally change its item on a wheel turn. Both
    // checks are needed: the pages move and the zoom stays.
    QApplication::sendEvent(d.combo_zoom->widget(), &wheel);
    EXPECT_EQ(d.preview->vert().pos, 120);
    EXPECT_EQ(d.combo_zoom->ItemIndex(), zoom_100);
  });
  KV_print_config config;
  configure(config, 1, 9999);
  report.Execute("Raport", PRINT_PREVIEW, &config, true);
  EXPECT_EQ(script.shown, 1);
  // Hidden again: the wheel of the application is its own.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Compared with the position found here and not with 0, because the dialog object outlives its
  // closing and keeps the place it was scrolled to.
  const int before = report.dialog()->preview->vert().pos;
  QApplication::sendEvent(report.dialog()->combo_zoom->widget(), &wheel);
  EXPECT_EQ(report.dialog()->preview->vert().pos, before);
}

TEST(Preview_Dialog, AFailedProducerShowsNothing) {
  Ini_Scope ini;
  KV_printer printer;
  Pages_Report report(&printer, 2);
  report.fail = true;
  // No dialog is expected, but if one did open, the script would count it and cancel it instead of
  // leaving the test waiting.
  Preview_Dialog_Script script([](Tdlg_rp_preview&) {});
  KV_print_config config;
  configure(config, 1, 9999);
  EXPECT_FALSE(report.Execute("Raport", PRINT_PREVIEW, &config, true));
  EXPECT_EQ(script.shown, 0);
  // Once it writes, a report that may not be printed shows no print button.
  report.fail = false;
  // Takes over from the script above, which gets no more calls while this one is alive.
  Preview_Dialog_Script view_only([](Tdlg_rp_preview& d) { EXPECT_FALSE(d.btn_move->Visible()); });
  EXPECT_FALSE(report.Execute("Raport", PRINT_PREVIEW, &config, false));
  EXPECT_EQ(view_only.shown, 1);
}

TEST(Preview_Dialog, PlacementAndZoomAreKept) {
  Ini_Scope ini;
  KV_printer printer;
  {
    // The inner block destroys the report and its dialog before the ini file is read, so the check
    // sees what a finished run leaves behind.
    Pages_Report report(&printer, 2);
    Preview_Dialog_Script script([](Tdlg_rp_preview& d) {
      d.combo_zoom->SetItemIndex(zoom_200);
      d.zoom_change();
      EXPECT_FALSE(d.tree->Visible());  // the contents are hidden at first
      click(d.btn_show_index);
      EXPECT_TRUE(d.btn_show_index->Down());
      EXPECT_TRUE(d.tree->Visible());
    });
    KV_print_config config;
    configure(config, 1, 9999);
    report.Execute("Raport", PRINT_PREVIEW, &config, true);
  }
  EXPECT_NE(ini.text().find("Podglad wydr.="), std::string::npos) << ini.text();
  // The first 1 is the stored zoom_200, the second the contents being shown.
  EXPECT_NE(ini.text().find(", 1, 1, 217"), std::string::npos) << ini.text();  // zoom, contents, tree width
  Pages_Report again(&printer, 2);
  // Checked before Execute: the kept placement is already applied when the dialog is first
  // reached.
  EXPECT_TRUE(again.dialog()->tree->Visible());
  Preview_Dialog_Script script([](Tdlg_rp_preview& d) { EXPECT_EQ(d.combo_zoom->ItemIndex(), zoom_200); });
  KV_print_config config;
  configure(config, 1, 9999);
  again.Execute("Raport", PRINT_PREVIEW, &config, true);
  EXPECT_EQ(script.shown, 1);
}

// --- printing ---------------------------------------------------------------------------
// The text of each page of a PDF file.
std::vector<std::string> pdf_pages(const fs::path& pdf) {
  std::string text;
  // The dash sends the text to standard output. If the tool is missing or the file cannot be read,
  // the text is empty and the result has no pages, so the comparison in the test fails.
  const std::string command = "pdftotext '" + pdf.string() + "' - 2>/dev/null";
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
    pclose(p);
  }
  std::vector<std::string> pages;
  std::string page;
  for (char c : text) {
    // pdftotext ends each page with a form feed, so a page is stored when its feed arrives. Line
    // ends are dropped: "Strona 2", a newline and a feed give exactly "Strona 2".
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else if (c != '\n') {
      page += c;
    }
  }
  return pages;
}

struct Pdf_Run {
  // The order of the members matters: the folder gives the paths, the printer must exist before
  // the device that points to it, and ui before the scope that refers to it. Destruction runs the
  // other way round.
  test_support::Temp_Dir temp;
  fs::path dir = temp.path();
  fs::path pdf = dir / "wydruk.pdf";
  TPrinter printer;
  KV_printer device{&printer, ORIENT_KEEP};
  // Collects the message boxes in boxes, so a test can check them without a user to answer.
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
  // constructor.
  Pdf_Run() { EXPECT_TRUE(printer.SetPdfFile(pdf.string())); }
};

TEST(Preview_Printing, ARangeInCopiesFromTheDialogGoesIntoThePdfFile) {
  Ini_Scope ini;
  Pdf_Run run;
  Pages_Report report(&run.device, 4);
  Preview_Dialog_Script script([](Tdlg_rp_preview& d) {
    EXPECT_TRUE(d.btn_move->Visible());
    QTest::mouseClick(d.btn_move->widget(), Qt::LeftButton);
    EXPECT_EQ(d.ModalResult(), mrOk);  // printed: the dialog closes
  });
  KV_print_config config;
  configure(config, 2, 3, 2);
  EXPECT_TRUE(report.Execute("Raport", PRINT_PREVIEW, &config, true));
  // The range is repeated as a whole, 2 3 2 3, and not page by page as 2 2 3 3.
  EXPECT_EQ(pdf_pages(run.pdf), (std::vector<std::string>{"Strona 2", "Strona 3", "Strona 2", "Strona 3"}));
  EXPECT_TRUE(run.ui.boxes.empty());
}

TEST(Preview_Printing, PrintingAtOnceNeedsNoDialog) {
  Ini_Scope ini;
  Pdf_Run run;
  Pages_Report report(&run.device, 3, PRINT_NOW);
  Preview_Dialog_Script script([](Tdlg_rp_preview&) {});
  KV_print_config config;
  configure(config, 1, 9999);
  int not_ready = 0;  // a PDF file is always ready
  EXPECT_TRUE(report.Execute("Raport", PRINT_NOW, &config, false, nullptr,
                             [&](TPrinter*, PRINTER_STATUS) { ++not_ready; }));
  EXPECT_EQ(script.shown, 0);
  EXPECT_EQ(not_ready, 0);
  EXPECT_EQ(pdf_pages(run.pdf), (std::vector<std::string>{"Strona 1", "Strona 2", "Strona 3"}));
}

TEST(Preview_Printing, AFailedPrintoutSaysSoAndTheDialogStaysOpen) {
  Ini_Scope ini;
  Pdf_Run run;
  // The file cannot be written: its folder is not there.
  ASSERT_TRUE(run.printer.SetPdfFile((run.dir / "brak" / "wydruk.pdf").string()));
  Pages_Report report(&run.device, 2);
  bool stayed_open = false;
  Preview_Dialog_Script script([&](Tdlg_rp_preview& d) {
    QTest::mouseClick(d.btn_move->widget(), Qt::LeftButton);
    // Taken right after the click, since the script cancels the dialog as soon as this answer
    // returns.
    stayed_open = d.IsModal() && d.ModalResult() == mrNone;
  });
  KV_print_config config;
  configure(config, 1, 9999);
  EXPECT_FALSE(report.Execute("Raport", PRINT_PREVIEW, &config, true));
  EXPECT_TRUE(stayed_open);
  // ASSERT, because the next lines read boxes[0].
  ASSERT_EQ(run.ui.boxes.size(), 1u);
  EXPECT_EQ(run.ui.boxes[0].kind, Kv_Box_Kind::error);
  EXPECT_EQ(run.ui.boxes[0].text, "Nie możliwy jest wydruk tej tabeli."_cp);
  EXPECT_FALSE(fs::exists(run.dir / "brak"));
  // Printing at once fails the same way, and says so.
  Pages_Report at_once(&run.device, 2, PRINT_NOW);
  EXPECT_FALSE(at_once.Execute("Raport", PRINT_NOW, &config, false));
  EXPECT_EQ(run.ui.boxes.size(), 2u);
}

// A spool file of two pages, "Strona 1" and "Strona 2", as a report writes it.
std::string two_page_spool() {
  std::string bytes;
  // Writes each field as four bytes, lowest first: 300, or 0x12C, becomes 2C 01 00 00.
  auto put = [&](std::initializer_list<int32_t> fields) {
    for (int32_t f : fields)
      for (int i = 0; i < 4; ++i) bytes += char(uint32_t(f) >> (8 * i) & 0xFF);
  };
  // Appends one page and returns the offset it starts at, which the neighbouring pages need for
  // their links.
  auto page = [&](int number, int32_t previous, const char* text) {
    const int32_t at = int32_t(bytes.size());
    // The last two fields are the offsets of the previous and the next page, -1 for none. The next
    // one is not known yet when a page is written.
    put({RC_PAGE, number, previous, -1});
    put({RC_FONT, 0});
    // The length counts the closing zero, 9 for "Strona 1", and the text follows the nine fields
    // without padding. A page thus takes 16 + 8 + 36 + 9 = 69 bytes.
    put({RC_TEXT, int32_t(DT_SINGLELINE), 0, 0, int32_t(std::strlen(text) + 1), 0, 0, 3000, 300});
    bytes.append(text, std::strlen(text) + 1);
    return at;
  };
  const int32_t first = page(1, -1, "Strona 1");
  const int32_t second = page(2, first, "Strona 2");
  // Fills in the first page's link to the next one: it is the fourth field, so it lies 3 * 4 = 12
  // bytes into the record, and it gets 69. The second page keeps -1 as the last.
  for (int i = 0; i < 4; ++i) bytes[size_t(first + 12 + i)] = char(uint32_t(second) >> (8 * i) & 0xFF);
  put({RC_END});
  return bytes;
}

TEST(Preview_Printing, ASpoolFileWrittenEarlierIsShownAndPrintedAndKept) {
  Ini_Scope ini;
  Pdf_Run run;
  const fs::path spool = run.dir / "raport.prn";
  const std::string bytes = two_page_spool();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // dialog opens it.
  std::ofstream(spool, std::ios::binary) << bytes;
  const Kv_Logfonts fonts = make_logfonts(nullptr, 1, report_fonts(), 96);
  Tdlg_rp_preview dialog(&run.device);
  Preview_Dialog_Script script([](Tdlg_rp_preview& d) {
    EXPECT_EQ(d.page_count(), 2);
    EXPECT_EQ(d.preview->PageCount(), 2);
    EXPECT_FALSE(d.txt_range->Visible());  // the whole file
  });
  // The result is true although the script cancels the dialog, and a missing file gives true below
  // as well. Whether anything was shown has to be read from script.shown.
  EXPECT_TRUE(dialog.execute_from_file(spool.string(), 10, 10, 10, 10, fonts.data(), 1, nullptr, 0, PRINT_PREVIEW,
                                       true, "Raport", 1, 1, 0, 0));
  EXPECT_EQ(script.shown, 1);
  EXPECT_TRUE(dialog.execute_from_file(spool.string(), 10, 10, 10, 10, fonts.data(), 1, nullptr, 0, PRINT_NOW, false,
                                       "Raport", 1, 1, 0, 0));
  EXPECT_EQ(pdf_pages(run.pdf), (std::vector<std::string>{"Strona 1", "Strona 2"}));
  std::ifstream in(spool, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);  // read, never changed
  // A file that is not there shows nothing.
  EXPECT_TRUE(dialog.execute_from_file((run.dir / "brak.prn").string(), 10, 10, 10, 10, fonts.data(), 1, nullptr, 0,
                                       PRINT_PREVIEW, true, "Raport", 1, 1, 0, 0));
  EXPECT_EQ(script.shown, 1);
}

TEST(Preview_Printing, ACancelledSetUpChangesNothing) {
  Ini_Scope ini;
  KV_printer printer;
  Pages_Report report(&printer, 2);
  int asked = 0;
  // An empty answer stands for a cancelled set-up. The earlier hook is kept and put back at the
  // end, as the setting is shared by the whole program.
  Printer_Setup_Hook previous = set_printer_setup_hook([&](const TPrinterSetupDialog&, const TPrinter&) {
    ++asked;
    return std::optional<Printer_Setup_Answer>();
  });
  Preview_Dialog_Script script([&](Tdlg_rp_preview& d) {
    const int written = report.written;
    d.setup_click();
    EXPECT_EQ(report.written, written);  // the report was not laid out again
    EXPECT_EQ(d.page_count(), 2);
  });
  KV_print_config config;
  configure(config, 1, 9999);
  report.Execute("Raport", PRINT_PREVIEW, &config, true);
  set_printer_setup_hook(previous);
  // Proves that the set-up was really asked for; without this the unchanged report would prove
  // nothing.
  EXPECT_EQ(asked, 1);
}

// --- the look ---------------------------------------------------------------------------
TEST(Preview_Look, TheLookUpdaterColoursThePreview) {
  kv_register_panel_look_rules();
  TForm form(nullptr);
  auto* preview = new KV_print_preview(&form);
  preview->SetParent(&form);
  Kv_Look_Params params;
  app_look_hook(&form, false, params);
  // TColor holds blue in the high byte, so this is red 0x91, green 0xB2, blue 0xDC.
  EXPECT_EQ(preview->Color(), TColor(0xDCB291));  // the "Blue" scheme
}

}  // namespace
