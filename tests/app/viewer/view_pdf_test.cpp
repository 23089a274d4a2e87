// The page viewer on the screen (offscreen): the logo without a document, the strip of a
// fixture PDF moved by the page items, the scroll bar and the wheel, and the column and
// row markers placed, moved and deleted at several zooms, read back as the document's
// user lines in page units.
#include "app/viewer/view_pdf.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <map>

#include "pdf/pdf_library.h"
#include "pdf/pdf_test_util.h"
#include "platform/vcl/vcl_dialogs.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// The main window's side: items remembered, the spin's last value, a busy switch.
class Fake_Host : public Viewer_Host {
public:
  void set_page_spin(int n, int count) override {
    spin = n;
    spin_count = count;
  }
  void set_item_enabled(Viewer_Item item, bool e) override { enabled[item] = e; }
  // An item that was not set before counts as not pressed. The count comes first because at()
  // throws for a missing key, and operator[] cannot be used in a const method.
  bool item_down(Viewer_Item item) const override { return down.count(item) && down.at(item); }
  void set_item_down(Viewer_Item item, bool d) override { down[item] = d; }
  void set_item_image(Viewer_Item item, int image) override { images[item] = image; }
  bool busy() const override { return is_busy; }

  int spin = 0, spin_count = 0;
  // The tests read these maps with operator[], which gives false for an item the viewer did not
  // set; an EXPECT_FALSE alone therefore does not prove that the viewer reported it.
  std::map<Viewer_Item, bool> enabled, down;
  std::map<Viewer_Item, int> images;
  bool is_busy = false;
};

// The order of the members matters: the view is built with references to the host and the loader,
// so it comes last and is destroyed first.
struct Viewer : ::testing::Test {
  test_support::Temp_Dir dir;
  Fake_Host host;
  KV::PdfToXml loader;
  TFormViewPdf view{host, loader};

  Viewer() {
    loader.picture_folder = dir.path().string() + "/";
    view.SetBounds(0, 0, 900, 700);
    view.Show();
    // Showing the window leaves events waiting; they are handled here so that the tests start with
    // the final sizes.
    QApplication::processEvents();
  }
  // The switch sits on the shared library object and not on the viewer, so it is put back here;
  // otherwise a test that turned the rulers on would leave it set for the next one.
  ~Viewer() override { pdf_library().user_lines = false; }

  // As the step-1 page does after a load.
  void open(const char* fixture) {
    // ASSERT in a helper leaves only the helper, so after a failed load the calling test goes on
    // with an empty viewer and reports more failures.
    ASSERT_TRUE(loader.open(pdf_test::fixture(fixture)));
    view.page_count = loader.page_count();
    // The tests count on zoom 1.0 after this call; their later steps to 1.25 or 0.8 start from
    // there.
    view.zoom(0);
    view.show_page(1, true);
  }
  void setup_cols(bool down) {
    // The host's item changes before the viewer is told, as it would after a click on the button,
    // because the viewer asks the host for the new state.
    host.down[Viewer_Item::setup_cols] = down;
    view.setup_cols_changed();
  }
  QImage grab() {
    // Waiting layout and paint events are handled first, so the picture shows the state after the
    // last call.
    QApplication::processEvents();
    return view.widget()->grab().toImage();
  }
  void keep_png(const QImage& image, const char* name) {
    if (const char* keep = std::getenv("VESSARO_PNG_DIR")) image.save(QString(keep) + "/" + name);
  }
  // A click of the column ruler at ruler x, pressed and released where it went down.
  void col_click(TMouseButton b, int x) {
    // The handlers are called directly, without a Qt event. There is no move between press and
    // release, so a click that hits a marker leaves it where it is.
    view.BoxColsMouseDown(view.BoxCols, b, 0, x, 5);
    view.BoxColsMouseUp(view.BoxCols, b, 0, x, 5);
  }
  void col_drag(int from, int to) {
    // A press on a free place creates a marker and a press near one takes hold of it, so the same
    // helper serves for a new marker and for moving an old one. The stop halfway makes it a drag
    // of more than one step.
    view.BoxColsMouseDown(view.BoxCols, TMouseButton::mbLeft, 0, from, 5);
    view.BoxColsMouseMove(view.BoxCols, 0, (from + to) / 2, 5);
    view.BoxColsMouseMove(view.BoxCols, 0, to, 5);
    view.BoxColsMouseUp(view.BoxCols, TMouseButton::mbLeft, 0, to, 5);
  }
  void row_click(TMouseButton b, int y) {
    view.BoxRowsMouseDown(view.BoxRows, b, 0, 5, y);
    view.BoxRowsMouseUp(view.BoxRows, b, 0, 5, y);
  }
  void row_drag(int from, int to) {
    view.BoxRowsMouseDown(view.BoxRows, TMouseButton::mbLeft, 0, 5, from);
    view.BoxRowsMouseMove(view.BoxRows, 0, 5, to);
    view.BoxRowsMouseUp(view.BoxRows, TMouseButton::mbLeft, 0, 5, to);
  }
  // The ruler x of column marker i and the ruler y of row marker i, as drawn now.
  int col_ruler_x(size_t i) { return view.col_positions()[i].x(loader.zoom()) - view.scroll_x() + view.PanelRows->Width(); }
  // A row marker's height in the strip depends on its page, so the page list is needed too. Unlike
  // the column ruler, no panel width or height is added: the row ruler starts level with the
  // strip's view.
  int row_ruler_y(size_t i) { return view.row_positions()[i].y(view.strip().pages(), loader.zoom()) - view.scroll_y(); }
};

// Coordinates are those of the whole view as grabbed, so with the rulers on, their width and
// height have to be added.
TColor pixel(const QImage& image, int x, int y) { return from_qcolor(image.pixelColor(x, y)); }

// The user lines of page n: column x's and row y's in page units.
struct Page_Lines {
  std::vector<float> columns, rows;
};
Page_Lines user_lines(KV::PdfToXml& loader, int n) {
  Page_Lines out;
  // Pages count from 1 here. A line whose ends share the same x is upright and came from a column
  // marker; the others are taken as row lines and give their y.
  for (Pdf_Line* l : pdf_test::objects<Pdf_Line>(*loader.document(), n, pdf_kind_line)) {
    if (l->a().x == l->b().x) out.columns.push_back(l->a().x);
    else out.rows.push_back(l->a().y);
  }
  return out;
}

// Page units of a place at zoom 1.0 on an A4 page drawn 785 pixels wide.
double units(double at_zoom_one) { return at_zoom_one * 595.0 / 785.0; }

}  // namespace

TEST_F(Viewer, WithoutADocumentTheLogoAndItsClickOpenTheProductPage) {
  std::vector<std::string> opened;
  // The hook stores the address and reports success, so no browser starts. It refers to the local
  // vector, which is why the old hook is put back before the test ends.
  Shell_Open_Hook previous = set_shell_open_hook([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  const QImage image = grab();
  keep_png(image, "viewer_logo.png");
  const TBitmap& logo = *view.ImageLogo->Picture();
  // These two points lie just right of the logo and just below it, so they show that the logo is
  // drawn at its own size and not stretched over the view.
  EXPECT_EQ(pixel(image, logo.Width() + 20, 50), TFormViewPdf::background);
  EXPECT_EQ(pixel(image, 30, logo.Height() + 20), TFormViewPdf::background);
  EXPECT_EQ(pixel(image, 290, 85), clWhite) << "the logo's card";
  EXPECT_FALSE(view.ScrollV->Visible());
  EXPECT_FALSE(view.ScrollH->Visible());
  EXPECT_FALSE(view.PanelCols->Visible());

  const struct {
    const char* name;
    int x, y;
    TCursor cursor;
    // The expected count is a running total: the clicks beside and below the logo must leave it at
    // 1, and the last click, on the logo's bottom right pixel, makes it 2.
    size_t opened;
  } rows[] = {
      {"on the logo", 100, 50, TCursor::crHandPoint, 1},
      {"beside it", logo.Width() + 5, 50, TCursor::crDefault, 1},
      {"below it", 100, logo.Height() + 5, TCursor::crDefault, 1},
      {"on it again", logo.Width() - 1, logo.Height() - 1, TCursor::crHandPoint, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QTest::mouseMove(view.Box->widget(), QPoint(r.x, r.y));
    // The handler is also called directly, so the cursor check does not depend on whether the
    // simulated move reaches it.
    view.BoxMouseMove(view.Box, 0, r.x, r.y);
    EXPECT_EQ(view.Box->Cursor(), r.cursor);
    QTest::mouseClick(view.Box->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(r.x, r.y));
    EXPECT_EQ(opened.size(), r.opened);
  }
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0], TFormViewPdf::product_page);
  set_shell_open_hook(previous);
}

TEST_F(Viewer, OpeningShowsPageOneWithItsItems) {
  open("estimate.pdf");
  EXPECT_EQ(view.current_page(), 1);
  EXPECT_EQ(host.spin, 1);
  EXPECT_EQ(host.spin_count, 2);
  EXPECT_FALSE(host.enabled[Viewer_Item::first_page]);
  EXPECT_FALSE(host.enabled[Viewer_Item::prev_page]);
  EXPECT_TRUE(host.enabled[Viewer_Item::next_page]);
  EXPECT_TRUE(host.enabled[Viewer_Item::last_page]);
  EXPECT_TRUE(host.enabled[Viewer_Item::zoom_in]);
  // Opening goes through both zoom and show_page, yet each page may be rendered only once.
  EXPECT_EQ(view.renders, 2) << "both pages once";
  EXPECT_TRUE(view.ScrollV->Visible());
  EXPECT_FALSE(view.ScrollH->Visible()) << "785 + margin fits in 900";

  const QImage image = grab();
  // Page 1 at x 7, y 7 with its one-pixel black frame; the gap band and margin in blue.
  EXPECT_EQ(pixel(image, 3, 100), TFormViewPdf::background);
  EXPECT_EQ(pixel(image, 100, 3), TFormViewPdf::background);
  EXPECT_EQ(pixel(image, 7, 100), clBlack);
  EXPECT_EQ(pixel(image, 100, 7), clBlack);
  // The page is 785 pixels wide and starts at x 7, so its last column is 791 and still belongs to
  // the frame; 792 is the first pixel of the background.
  EXPECT_EQ(pixel(image, 7 + 784, 100), clBlack);
  EXPECT_EQ(pixel(image, 7 + 785, 100), TFormViewPdf::background);
}

TEST_F(Viewer, PageItemsScrollBarAndWheelMoveThroughTheStrip) {
  open("pages-rotate-crop.pdf");
  ASSERT_EQ(view.page_count, 5);
  const auto& pages = view.strip().pages();
  // Only the renders from here on matter, so those of the opening are dropped from the count.
  view.renders = 0;
  view.next_page();
  EXPECT_EQ(view.current_page(), 2);
  // The page numbers count from 1 and the vector from 0: page 2 is pages[1], and its top becomes
  // the position of the bar.
  EXPECT_EQ(view.ScrollV->Position(), pages[1].top);
  EXPECT_EQ(host.spin, 2);
  EXPECT_TRUE(host.enabled[Viewer_Item::prev_page]);
  view.last_page();
  EXPECT_EQ(view.current_page(), 5);
  EXPECT_FALSE(host.enabled[Viewer_Item::next_page]);
  EXPECT_FALSE(host.enabled[Viewer_Item::last_page]);
  const int renders_to_last = view.renders;
  view.prev_page();
  EXPECT_EQ(view.current_page(), 4);
  // The two slots hold neighbouring pages. With the last page in view they are pages 4 and 5, so
  // going back to 4 needs no new picture.
  EXPECT_EQ(view.renders - renders_to_last, 0) << "page 4 was in slot A already";
  view.first_page();
  EXPECT_EQ(view.current_page(), 1);
  EXPECT_EQ(view.strip().index_a(), 0);

  // Outside 1 .. page count show_page changes nothing.
  for (int n : {0, -1, 6, 100}) {
    // 0 and 6 are the nearest numbers outside the five pages. The viewer is on page 1 at position
    // 0 before the loop, and both must stay so.
    view.show_page(n, true);
    EXPECT_EQ(view.current_page(), 1) << n;
    EXPECT_EQ(view.ScrollV->Position(), 0) << n;
  }

  // Positions are running totals from 0. A delta of 120 moves 60 pixels the other way: -120 gives
  // 60, -240 adds 120 and gives 180, and 120 goes back to 120. Deltas of 1 and -1 are less than a
  // full notch and move nothing.
  const struct {
    int delta, position;
  } wheel[] = {{-120, 60}, {1, 60}, {-1, 60}, {-240, 180}, {120, 120}};
  for (const auto& w : wheel) {
    view.wheel(w.delta);
    EXPECT_EQ(view.ScrollV->Position(), w.position) << w.delta;
  }
  // The page under the reading line follows the bar.
  view.ScrollV->SetPosition(pages[2].top + 10);
  EXPECT_EQ(view.current_page(), 3);
  EXPECT_EQ(host.spin, 3);

  // Dragging the strip moves it against the mouse.
  const int before = view.ScrollV->Position();
  view.BoxMouseDown(view.Box, TMouseButton::mbLeft, 0, 300, 400);
  view.BoxMouseMove(view.Box, 0, 300, 300);
  view.BoxMouseUp(view.Box, TMouseButton::mbLeft, 0, 300, 300);
  // The mouse goes up from 400 to 300, so the strip follows it and the bar moves down by 100.
  EXPECT_EQ(view.ScrollV->Position(), before + 100);
  EXPECT_EQ(view.Box->Cursor(), TCursor::crSizeAll);
}

TEST_F(Viewer, RendersPerScrollStepAreOneOrNone) {
  open("pages-rotate-crop.pdf");
  view.renders = 0;
  int previous_a = view.strip().index_a();
  // Steps of 60 pixels are those of one wheel notch and much smaller than a page, so slot A can
  // advance by one page at most in each.
  for (int y = 0; y <= view.ScrollV->Max(); y += 60) {
    const int before = view.renders;
    view.ScrollV->SetPosition(y);
    SCOPED_TRACE(y);
    // Moving slot A on by one page brings one new page into slot B, while the old B is kept as the
    // new A. The number of renders must therefore equal the advance of index_a, 0 or 1.
    EXPECT_EQ(view.renders - before, view.strip().index_a() - previous_a);
    previous_a = view.strip().index_a();
  }
  // Opening rendered indexes 0 and 1 of the five, so the way down brings in indexes 2, 3 and 4,
  // one render each.
  EXPECT_EQ(view.renders, 3) << "pages 2, 3 and 4 on the way down";
  const int before = view.renders;
  view.first_page();
  // From the end of the strip back to its start neither slot holds a page that is needed, so
  // nothing can be reused.
  EXPECT_EQ(view.renders - before, 2) << "a jump renders both";
  const int painted = view.renders;
  view.Box->Repaint();
  QApplication::processEvents();
  EXPECT_EQ(view.renders, painted) << "a repaint renders nothing";
}

TEST_F(Viewer, AZoomStepShowsThePagesInViewAtOnce) {
  open("pages-rotate-crop.pdf");
  view.ScrollV->SetPosition(view.strip().pages()[3].top + 50);
  ASSERT_EQ(view.current_page(), 4);
  const int position = view.ScrollV->Position();
  view.renders = 0;
  view.zoom_in();
  EXPECT_DOUBLE_EQ(loader.zoom(), 1.25);
  // The scroll position grows with the zoom and is cut to a whole pixel, which keeps the same part
  // of the page at the top of the view.
  EXPECT_EQ(view.ScrollV->Position(), int(position / 1.0 * 1.25));
  EXPECT_EQ(view.renders, 2);
  // The page in slot A must begin at or above the top of the view; if it began lower, the strip
  // would start with an area that no slot covers.
  EXPECT_LE(view.strip().pages()[size_t(view.strip().index_a())].top, view.scroll_y());
  EXPECT_EQ(view.current_page(), 4);
  // index_a counts from 0 and page_width from 1, hence the added one. Equal widths show that the
  // slot was rendered at the new zoom and not left at the old size.
  EXPECT_EQ(view.slot(view.strip().bitmap_a()).Width(), loader.page_width(view.strip().index_a() + 1));
}

TEST_F(Viewer, MarkersAtThreeZoomsBecomeExactlyTheLinesLeft) {
  open("estimate.pdf");
  setup_cols(true);
  EXPECT_TRUE(view.PanelCols->Visible());
  EXPECT_TRUE(view.PanelRows->Visible());
  EXPECT_TRUE(host.enabled[Viewer_Item::skip_cols]);
  EXPECT_TRUE(pdf_library().user_lines);
  QApplication::processEvents();
  // The column ruler begins above the row ruler, so ruler x is strip x plus this width.
  const int rows_w = view.PanelRows->Width();

  // Zoom 1.0: two column markers; the second is put beside the first, then dragged.
  col_click(TMouseButton::mbLeft, 300);  // strip x 280: 274 pixels into the page
  // The press is far from the first marker at 300, so it makes a second one instead of taking hold
  // of the first.
  col_drag(rows_w + 100, 520);           // a new marker follows the mouse to 520
  ASSERT_EQ(view.col_positions().size(), 2u);
  EXPECT_EQ(view.selected_col(), -1);
  // A column marker stands for the whole document, so each of them puts one line on both pages.
  for (int page : {1, 2}) EXPECT_EQ(user_lines(loader, page).columns.size(), 2u) << page;

  // Zoom 1.25: the first marker moves; a row marker goes on page 2's last drawn pixels,
  // where the old rule gave it to page 1.
  view.zoom_in();
  // The ruler place is worked out again, because the marker is drawn elsewhere after the zoom
  // although its place on the page is the same.
  col_drag(col_ruler_x(0), 420);
  const auto& pages = view.strip().pages();
  const int last_row = pages[1].bottom + ViewPdf::gap - 1;
  // The row is at the very end of the strip, so the view scrolls there first; the click then needs
  // the row's place relative to the view.
  view.ScrollV->SetPosition(view.ScrollV->Max());
  row_click(TMouseButton::mbLeft, last_row - view.scroll_y());
  // Read now, as page_height gives pixels at the current zoom. Dividing by 1.25 is right only
  // until the zoom changes below.
  const double page_two_bottom = loader.page_height(2) / 1.25;  // at zoom 1.0
  ASSERT_EQ(view.row_positions().size(), 1u);
  EXPECT_EQ(view.row_positions()[0].page, 2);

  // Zoom 0.8: the second column marker is deleted by a right click; a row marker on
  // page 1 is placed and moved; one in the gap band above page 2 adds no line.
  view.zoom_out();
  view.zoom_out();
  EXPECT_DOUBLE_EQ(loader.zoom(), 0.8);
  // The rows below are given as ruler places on page 1, so the view goes back to the top before
  // they are used.
  view.first_page();
  col_click(TMouseButton::mbRight, col_ruler_x(1));
  ASSERT_EQ(view.col_positions().size(), 1u);
  row_drag(200, 240);
  row_click(TMouseButton::mbLeft, view.strip().pages()[0].bottom + ViewPdf::gap + 2 - view.scroll_y());
  // The markers stand in the order in which they were made: page 2's last row, page 1's moved row
  // and the one between the pages. The last has page 0, which means no page, and so gets no line.
  ASSERT_EQ(view.row_positions().size(), 3u);
  EXPECT_EQ(view.row_positions()[2].page, 0);

  // Left: column (420 - rows_w + scroll_x(1.25) - 6) / 1.25 on both pages, page 2's last
  // row, page 1's moved row.
  const ViewPdf::ColPosition& col = view.col_positions()[0];
  for (int page : {1, 2}) {
    SCOPED_TRACE(page);
    const Page_Lines lines = user_lines(loader, page);
    ASSERT_EQ(lines.columns.size(), 1u);
    // page_x is kept in pixels at zoom 1.0, whatever zoom the marker was placed at, so units()
    // converts it without asking for the current one.
    EXPECT_NEAR(lines.columns[0], units(col.page_x), 1e-3);
  }
  const Page_Lines one = user_lines(loader, 1), two = user_lines(loader, 2);
  ASSERT_EQ(two.rows.size(), 1u);
  EXPECT_NEAR(two.rows[0], units(page_two_bottom), 1e-3) << "the page's bottom edge";
  ASSERT_EQ(one.rows.size(), 1u);
  // Strip place minus gap gives the page pixel counted from 0, the added one makes it count from
  // 1, and dividing by 0.8 takes it to zoom 1.0.
  EXPECT_NEAR(one.rows[0], units((240 + view.scroll_y() - ViewPdf::gap + 1) / 0.8), 1e-3);

  // The written file carries the same lines in page units.
  const std::string xml = loader.document()->xml_bytes();
  char column_line[120];
  // A column line runs over the whole height of the page, 0 to 842 units, and is written with four
  // decimals. The text is built from the marker's own place, so the file must agree with it to the
  // last digit.
  std::snprintf(column_line, sizeof column_line, "x1=\"%.4f\" y1=\"0.0000\" x2=\"%.4f\" y2=\"842.0000\"",
                double(units(col.page_x)), double(units(col.page_x)));
  size_t count = 0;
  for (size_t at = xml.find(column_line); at != std::string::npos; at = xml.find(column_line, at + 1)) ++count;
  // One line for each of the two pages. The search includes both ends, so a line of the deleted
  // marker would not be counted.
  EXPECT_EQ(count, 2u) << column_line;

  // At 0.8 the remaining marker's line is on the page one pixel right of where the
  // mouse was (a page pixel counts from 1), under the ruler's marker.
  const QImage image = grab();
  keep_png(image, "viewer_markers_zoom_080.png");
  const int line_x = view.col_positions()[0].x(0.8) - view.scroll_x() + rows_w + 1;
  EXPECT_EQ(pixel(image, line_x, view.PanelCols->Height() + 300), clBlack);
  // The point lies 10 pixels above the lower edge of the column ruler, in the same x as the line,
  // so the marker and its line are shown to stand exactly above each other.
  EXPECT_EQ(pixel(image, line_x, view.PanelCols->Height() - 10), RGB(70, 110, 200)) << "the marker's picture";
}

TEST_F(Viewer, RulerMarkerFollowsTheMouseAndItsLineFollowsOnRelease) {
  open("estimate.pdf");
  setup_cols(true);
  QApplication::processEvents();
  QWidget* ruler = view.BoxCols->widget();
  // This test sends real mouse events to the ruler's widget, unlike the helpers, so it also covers
  // the way from Qt to the handlers.
  QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
  ASSERT_EQ(view.selected_col(), 0);
  for (int x : {320, 350, 380}) {
    QTest::mouseMove(ruler, QPoint(x, 5));
    EXPECT_EQ(col_ruler_x(0), x) << "the marker follows the mouse";
  }
  // The document is changed only on release; during the drag just the ruler's marker moves.
  EXPECT_TRUE(user_lines(loader, 1).columns.empty()) << "no line while it is dragged";
  QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(380, 5));
  EXPECT_EQ(view.selected_col(), -1);
  for (int page : {1, 2}) {
    const Page_Lines lines = user_lines(loader, page);
    ASSERT_EQ(lines.columns.size(), 1u);
    // With a row ruler 20 pixels wide and a margin of 7, the release at 380 is pixel 380 - 20 - 7
    // + 1 = 354 of the page, or 354 * 595 / 785, about 268.3 units.
    EXPECT_NEAR(lines.columns[0], units(380 - view.PanelRows->Width() - ViewPdf::margin + 1), 1e-3);
  }
  // The row ruler the same way: pressed, dragged, released.
  QWidget* rows = view.BoxRows->widget();
  QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, QPoint(5, 100));
  QTest::mouseMove(rows, QPoint(5, 160));
  EXPECT_EQ(row_ruler_y(0), 160);
  QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, QPoint(5, 160));
  ASSERT_EQ(user_lines(loader, 1).rows.size(), 1u);
  EXPECT_NEAR(user_lines(loader, 1).rows[0], units(160 - ViewPdf::gap + 1), 1e-3);
}

TEST_F(Viewer, HitsWithinEightPixelsAndTheEarlierMarkerWins) {
  open("estimate.pdf");
  setup_cols(true);
  // The markers end up at 300 and 309, close enough for one place to be within reach of both.
  col_click(TMouseButton::mbLeft, 300);
  col_click(TMouseButton::mbLeft, 305);  // within 8: hits the first, no second marker
  ASSERT_EQ(view.col_positions().size(), 1u);
  col_click(TMouseButton::mbLeft, 309);  // 9 away: a second one
  ASSERT_EQ(view.col_positions().size(), 2u);
  const struct {
    const char* name;
    int x;
    size_t left;
  } rows[] = {
      {"right click beside every marker changes nothing", 200, 2},
      {"right click 8 pixels off deletes the earlier one", 308, 1},
      {"the later one is left at 309", 309, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    col_click(TMouseButton::mbRight, r.x);
    EXPECT_EQ(view.col_positions().size(), r.left);
    // After the second click the marker that is left must be the one at 309; the count alone would
    // not tell which of the two was deleted.
    if (r.left == 1) {
      EXPECT_EQ(col_ruler_x(0), 309);
    }
  }
  EXPECT_TRUE(user_lines(loader, 1).columns.empty()) << "deleted with their lines";
}

TEST_F(Viewer, MarkerEditsDoNothingWhileBusy) {
  open("estimate.pdf");
  setup_cols(true);
  col_click(TMouseButton::mbLeft, 300);
  row_click(TMouseButton::mbLeft, 300);
  // One marker of each kind exists before the viewer becomes busy, so the clicks below try both
  // adding to them and deleting them.
  host.is_busy = true;
  col_click(TMouseButton::mbLeft, 500);
  col_click(TMouseButton::mbRight, 300);
  row_click(TMouseButton::mbRight, 300);
  EXPECT_EQ(view.col_positions().size(), 1u);
  EXPECT_EQ(view.row_positions().size(), 1u);
  EXPECT_EQ(user_lines(loader, 1).columns.size(), 1u);
  EXPECT_EQ(user_lines(loader, 1).rows.size(), 1u);
  // This stands for the user releasing the button while the viewer is busy. The viewer refuses,
  // keeps its rulers and presses the button again through the host, so that the button does not
  // show a state that was not taken on.
  host.down[Viewer_Item::setup_cols] = false;
  view.setup_cols_changed();
  EXPECT_TRUE(view.PanelCols->Visible());
  EXPECT_TRUE(host.down[Viewer_Item::setup_cols]) << "the button shows what the viewer does";
  host.is_busy = false;
  // The same request is accepted once the viewer is free, and the switch for user lines goes off
  // together with the rulers.
  setup_cols(false);
  EXPECT_FALSE(view.PanelCols->Visible());
  EXPECT_FALSE(pdf_library().user_lines);
}

TEST_F(Viewer, ClearGoesBackToTheLogo) {
  open("estimate.pdf");
  setup_cols(true);
  col_click(TMouseButton::mbLeft, 300);
  view.clear();
  EXPECT_EQ(view.strip().page_count(), 0);
  // The markers go with the document; kept, they would put their lines on the next one opened.
  EXPECT_TRUE(view.col_positions().empty());
  EXPECT_FALSE(host.down[Viewer_Item::setup_cols]);
  EXPECT_EQ(host.images[Viewer_Item::skip_cols], 39);
  EXPECT_FALSE(view.PanelCols->Visible());
  EXPECT_FALSE(view.ScrollV->Visible());
  // The same point is white in the test of the logo without a document, where it lies on the
  // logo's card.
  EXPECT_EQ(pixel(grab(), 290, 85), clWhite) << "the logo again";
}

TEST_F(Viewer, PagesAtTwoZoomsLookRight) {
  open("estimate.pdf");
  setup_cols(true);
  col_click(TMouseButton::mbLeft, 400);
  row_click(TMouseButton::mbLeft, 250);
  const QImage at_one = grab();
  keep_png(at_one, "viewer_zoom_100.png");
  view.zoom_in();
  // Two steps of 1.25 give 1.5625. A page 785 pixels wide becomes 1226 wide, which no longer fits
  // in the view of 900.
  view.zoom_in();
  const QImage at_1_56 = grab();
  keep_png(at_1_56, "viewer_zoom_156.png");
  EXPECT_TRUE(view.ScrollH->Visible()) << "1226 pixels wide pages";
  // The markers' lines are on the rendered page at both zooms.
  const int rows_w = view.PanelRows->Width(), cols_h = view.PanelCols->Height();
  for (double z : {1.0, 1.5625}) {
    const QImage& image = z == 1.0 ? at_one : at_1_56;
    // scroll_x is the value of now, at the larger zoom. The picture at 1.0 was taken before and
    // without a horizontal scroll bar, so nothing is subtracted for it.
    const int x = view.col_positions()[0].x(z) + rows_w + 1 - (z == 1.0 ? 0 : view.scroll_x());
    EXPECT_EQ(pixel(image, x, cols_h + 150), clBlack) << z;
  }
}

TEST_F(Viewer, EachPageReachesTheStripInOneDrawAndARepaintRendersNothing) {
  const struct {
    const char* name;
    const char* fixture;
    int renders, draws_per_paint;
  } rows[] = {{"one page: slot B is never drawn", "words-polish.pdf", 1, 1},
              {"two pages", "estimate.pdf", 2, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Both rows use the same viewer, so the counter starts from 0 before each opening.
    view.renders = 0;
    open(r.fixture);
    EXPECT_EQ(view.renders, r.renders);
    // The grab handles the waiting paints first, so the count taken next covers only the repaint
    // that follows.
    grab();
    const int draws = view.page_draws;
    view.Box->Repaint();
    QApplication::processEvents();
    // Each page in view takes one draw for a whole paint. With one page there is a single draw, as
    // the second slot stays empty.
    EXPECT_EQ(view.page_draws - draws, r.draws_per_paint);
    EXPECT_EQ(view.renders, r.renders);
  }
}

TEST_F(Viewer, AViewTallerThanTwoPagesShowsTwoAndBackground) {
  view.SetBounds(0, 0, 900, 1400);
  open("pages-rotate-crop.pdf");
  // Steps of 1.25 would pass 0.8, 0.64, 0.512 and 0.4096 and go on below 0.4. Six of them still
  // end at exactly 0.4, the smallest zoom.
  for (int i = 0; i < 6; ++i) view.zoom_out();
  ASSERT_DOUBLE_EQ(loader.zoom(), 0.4);
  const auto& pages = view.strip().pages();
  // Without free space below page 2 the check for background would prove nothing, so that space is
  // required first.
  ASSERT_LT(pages[1].bottom + ViewPdf::gap + 20, view.Box->Height()) << "a third page would be in view";
  const QImage image = grab();
  keep_png(image, "viewer_zoom_040.png");
  const int below_b = pages[1].bottom + ViewPdf::gap + 10;
  EXPECT_EQ(pixel(image, 100, below_b), TFormViewPdf::background) << "page 3 is not drawn";
  // This point lies inside page 2, which shows that the second slot is drawn and that only the
  // third page is left out.
  EXPECT_NE(pixel(image, 100, pages[1].top + ViewPdf::gap + 10), TFormViewPdf::background) << "page 2 is";
}

TEST_F(Viewer, ReenteredMouseMoveIsIgnored) {
  open("pages-rotate-crop.pdf");
  // The bar's change handler runs while the drag moves it; a move arriving then (as
  // the message processing of a scroll delivers one) must not move the strip again.
  TNotifyEvent change = view.ScrollV->OnChange;
  int nested = 0;
  // The viewer's own handler runs first, as without the wrapper, and the second move then arrives
  // while the first is still being handled.
  view.ScrollV->OnChange = [&](TObject* s) {
    change(s);
    ++nested;
    view.BoxMouseMove(view.Box, 0, 300, 100);
  };
  view.BoxMouseDown(view.Box, TMouseButton::mbLeft, 0, 300, 400);
  view.BoxMouseMove(view.Box, 0, 300, 300);
  EXPECT_EQ(nested, 1);
  // The drag from 400 to 300 gives 100. Had the nested move to y 100 been taken, the strip would
  // have gone further and the handler would have run again.
  EXPECT_EQ(view.ScrollV->Position(), 100);
  view.BoxMouseUp(view.Box, TMouseButton::mbLeft, 0, 300, 300);
  // The wrapper refers to local variables of this test, so the viewer's own handler is put back
  // before they are gone.
  view.ScrollV->OnChange = change;
}

TEST_F(Viewer, ContextMenuHoldsThePageAndZoomItems) {
  open("pages-rotate-crop.pdf");
  const TMenuItem* items = view.PopupMenu->Items();
  ASSERT_EQ(items->Count(), 7);
  EXPECT_EQ(items->Items(2)->Caption, "-");
  // The hook takes the place of showing the menu and returns the item as if the user had picked
  // it. It is set for a single popup and the previous one is restored afterwards.
  const auto pick = [&](int index) {
    TPopupMenu::Popup_Hook previous =
        TPopupMenu::set_popup_hook([&](TPopupMenu& menu, int, int) { return menu.Items()->Items(index); });
    view.PopupMenu->Popup(10, 10);
    TPopupMenu::set_popup_hook(previous);
  };
  const struct {
    const char* name;
    int item;
    int page;
    double zoom;
  } rows[] = {
      {"Następna strona", 5, 2, 1.0},
      {"Ostatnia strona", 6, 5, 1.0},
      {"Poprzednia strona", 4, 4, 1.0},
      {"Pierwsza strona", 3, 1, 1.0},
      {"Powiększ", 0, 1, 1.25},
      {"Pomniejsz", 1, 1, 1.0},
  };
  // The rows build on each other: the page goes 1, 2, 5, 4, 1, and then the zoom goes to 1.25 and
  // back to 1.0 on page 1. Changing their order would change what is expected.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pick(r.item);
    EXPECT_EQ(view.current_page(), r.page);
    EXPECT_DOUBLE_EQ(loader.zoom(), r.zoom);
  }
  EXPECT_FALSE(items->Items(3)->Enabled) << "on page 1";
  EXPECT_TRUE(items->Items(6)->Enabled);
  host.is_busy = true;
  // The item for the last page is enabled at this point, so only the busy state can keep the
  // viewer on page 1.
  pick(6);
  EXPECT_EQ(view.current_page(), 1) << "nothing while busy";
}

// A screen reader hears the rulers by name and each marker by the line it stands for.
TEST_F(Viewer, RulersAndTheirMarkersAreNamedOnTheAccessibilityBus) {
  open("estimate.pdf");
  setup_cols(true);
  QApplication::processEvents();
  col_click(TMouseButton::mbLeft, 300);
  row_click(TMouseButton::mbLeft, 160);
  QAccessibleInterface* cols = QAccessible::queryAccessibleInterface(view.BoxCols->widget());
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(view.BoxRows->widget());
  ASSERT_NE(cols, nullptr);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(cols->text(QAccessible::Name), "Linijka kolumn");
  EXPECT_EQ(rows->text(QAccessible::Name), "Linijka wierszy");
  ASSERT_EQ(cols->childCount(), 1);
  ASSERT_EQ(rows->childCount(), 1);
  const QString col_marker = cols->child(0)->text(QAccessible::Name);
  // Only the start and the end of the name are checked, as the place between them depends on the
  // ruler's size. A column belongs to both pages and says so, while a row names the one page it is
  // on.
  EXPECT_TRUE(col_marker.startsWith("Linia kolumny 1: x ")) << col_marker.toStdString();
  EXPECT_TRUE(col_marker.endsWith(", strony 1-2")) << col_marker.toStdString();
  EXPECT_EQ(cols->child(0)->role(), QAccessible::Indicator);
  const QString row_marker = rows->child(0)->text(QAccessible::Name);
  EXPECT_TRUE(row_marker.startsWith("Linia wiersza 1: y ")) << row_marker.toStdString();
  EXPECT_TRUE(row_marker.endsWith(", strona 1")) << row_marker.toStdString();
  col_click(TMouseButton::mbRight, col_ruler_x(0));
  // The interface fetched before the deletion is asked again, so the number of children has to
  // follow the markers and must not be a copy from the time of the query.
  EXPECT_EQ(cols->childCount(), 0) << "a deleted marker leaves the bus";
}

// Without a mouse: the ruler's press places a marker as a click on a free place of it
// does, a marker's actions move it a pixel as a drag does and remove it as the right
// button does, each with its lines on the pages.
TEST_F(Viewer, MarkersArePlacedMovedAndRemovedOnTheAccessibilityBus) {
  open("estimate.pdf");
  setup_cols(true);
  QApplication::processEvents();
  // The assertions leave only this function when they fail. The name of the action is looked up
  // first, so an action that is missing is reported as such and does not pass as one that did
  // nothing.
  auto act = [](QAccessibleInterface* node, const QString& action) {
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->actionInterface(), nullptr);
    ASSERT_TRUE(node->actionInterface()->actionNames().contains(action)) << action.toStdString();
    node->actionInterface()->doAction(action);
    QApplication::processEvents();
  };
  const QString press = QAccessibleActionInterface::pressAction();
  const QString increase = QAccessibleActionInterface::increaseAction();
  const QString decrease = QAccessibleActionInterface::decreaseAction();
  const QString remove = QString::fromUtf8("Usuń");
  QAccessibleInterface* cols = QAccessible::queryAccessibleInterface(view.BoxCols->widget());
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(view.BoxRows->widget());
  ASSERT_NE(cols, nullptr);
  ASSERT_NE(rows, nullptr);

  act(cols, press);
  ASSERT_EQ(view.col_positions().size(), 1u);
  EXPECT_EQ(col_ruler_x(0), view.BoxCols->Width() / 2) << "in the ruler's middle";
  // The middle is taken now, and a marker there would count as hit. The ruler therefore has to
  // find a place more than hit_distance away.
  act(cols, press);
  ASSERT_EQ(view.col_positions().size(), 2u) << "a second one beside the first, not on it";
  EXPECT_GT(std::abs(col_ruler_x(1) - col_ruler_x(0)), ViewPdf::hit_distance);
  for (int page : {1, 2}) EXPECT_EQ(user_lines(loader, page).columns.size(), 2u);
  ASSERT_EQ(cols->childCount(), 2);
  const int first_x = col_ruler_x(0);
  act(cols->child(0), increase);
  act(cols->child(0), increase);
  act(cols->child(0), decrease);
  // Two steps up and one down leave the marker one pixel to the right, which shows that the
  // directions differ and that each step is one pixel.
  EXPECT_EQ(col_ruler_x(0), first_x + 1);
  EXPECT_EQ(view.selected_col(), -1) << "dropped, as after a release";
  const double moved = view.col_positions()[0].page_x;
  const double other = view.col_positions()[1].page_x;
  for (int page : {1, 2}) {
    const Page_Lines lines = user_lines(loader, page);
    ASSERT_EQ(lines.columns.size(), 2u);
    // The order of the lines in the document need not be that of the markers, so the smaller is
    // compared with the smaller and the larger with the larger.
    EXPECT_NEAR(std::min(lines.columns[0], lines.columns[1]), units(std::min(moved, other)), 1e-3);
    EXPECT_NEAR(std::max(lines.columns[0], lines.columns[1]), units(std::max(moved, other)), 1e-3);
  }
  // Its value is its place on the page at zoom 1.0; set, it goes there as a drag takes it.
  QAccessibleValueInterface* place = cols->child(0)->valueInterface();
  ASSERT_NE(place, nullptr);
  EXPECT_DOUBLE_EQ(place->currentValue().toDouble(), moved);
  EXPECT_GT(place->maximumValue().toDouble(), moved);
  place->setCurrentValue(moved + 40);
  const double dragged = view.col_positions()[0].page_x;
  // The marker can stand only on whole ruler pixels, so the place reached may differ from the one
  // asked for by up to one pixel, which is 1 / zoom in the units of page_x.
  EXPECT_NEAR(dragged, moved + 40, 1 / loader.zoom()) << "the ruler pixel nearest the place";
  EXPECT_EQ(view.selected_col(), -1);
  for (int page : {1, 2}) {
    const Page_Lines lines = user_lines(loader, page);
    ASSERT_EQ(lines.columns.size(), 2u);
    EXPECT_NEAR(std::max(lines.columns[0], lines.columns[1]), units(std::max(dragged, other)), 1e-3);
  }
  act(cols->child(0), remove);
  ASSERT_EQ(view.col_positions().size(), 1u);
  // The first marker was removed, so the second moves up to index 0, and its place must be
  // unchanged.
  EXPECT_DOUBLE_EQ(view.col_positions()[0].page_x, other) << "the named marker went, not the other";
  for (int page : {1, 2}) {
    ASSERT_EQ(user_lines(loader, page).columns.size(), 1u);
    EXPECT_NEAR(user_lines(loader, page).columns[0], units(other), 1e-3);
  }
  EXPECT_EQ(cols->childCount(), 1);

  act(rows, press);
  ASSERT_EQ(view.row_positions().size(), 1u);
  EXPECT_EQ(row_ruler_y(0), view.BoxRows->Height() / 2);
  const int row_y = row_ruler_y(0);
  act(rows->child(0), increase);
  EXPECT_EQ(row_ruler_y(0), row_y + 1);
  QAccessibleValueInterface* row_place = rows->child(0)->valueInterface();
  ASSERT_NE(row_place, nullptr);
  const double row_at = view.row_positions()[0].page_y;
  row_place->setCurrentValue(row_at + 30);
  EXPECT_NEAR(view.row_positions()[0].page_y, row_at + 30, 1 / loader.zoom());
  // A copy is taken because the marker is removed below, and its page is still needed to check
  // that the line went with it.
  const ViewPdf::RowPosition row = view.row_positions()[0];
  // The middle of the ruler can fall between two pages, depending on the height of the view. The
  // page is then 0 and there is no line to look for.
  if (row.page > 0) {
    ASSERT_EQ(user_lines(loader, row.page).rows.size(), 1u);
    EXPECT_NEAR(user_lines(loader, row.page).rows[0], units(row.page_y), 1e-3);
  }
  const QImage image = grab();
  keep_png(image, "viewer_markers_bus.png");
  act(rows->child(0), remove);
  EXPECT_TRUE(view.row_positions().empty());
  if (row.page > 0) {
    EXPECT_TRUE(user_lines(loader, row.page).rows.empty());
  }

  host.is_busy = true;
  // The column marker left from above is still there, so the removal has a real target while the
  // viewer is busy.
  act(cols, press);
  act(cols->child(0), remove);
  EXPECT_EQ(view.col_positions().size(), 1u) << "nothing while busy";
  host.is_busy = false;
}
