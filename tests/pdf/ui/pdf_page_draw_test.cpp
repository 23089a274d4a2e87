// The viewer's page drawing: a hand-made page drawn into a bitmap and looked at by
// region, the rules that give way to the user's column markers, and the markers
// themselves at several zooms.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <memory>

#include "pdf/pdf_library.h"
#include "pdf/pdf_nodes.h"
#include "pdf/pdf_tree.h"
#include "pdf/ui/pdf_page_draw.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

constexpr vcl::TColor red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00, white = 0xFFFFFF;

// A page 785 points wide: one point is one pixel at zoom 1.0.
struct Page_Fixture {
  test_support::Temp_Dir dir;
  Pdf_Tree tree{nullptr};
  Pdf_Page* page = nullptr;

  Page_Fixture() {
    page = tree.add(std::make_unique<Pdf_Page>(785, 400));
    pdf_library().fonts.push_back({"Arial", false, false, -12, 0});
  }
  ~Page_Fixture() { pdf_library().drawing_zoom = 1.0; }

  void fill(vcl::TColor colour, std::vector<Pdf_Point> points) {
    auto* f = page->add_child(std::make_unique<Pdf_Fill>(colour));
    tree.note_points(static_cast<int>(points.size()));
    f->add_child(std::make_unique<Pdf_Sub_Fill>(std::move(points)));
  }
  void stroke(int line_width, std::vector<Pdf_Point> points, std::vector<std::uint8_t> types) {
    auto* p = page->add_child(std::make_unique<Pdf_Path>(0, 0, line_width));
    p->add_child(std::make_unique<Pdf_Sub_Path>(std::move(points), std::move(types)));
  }
  QImage draw(double zoom = 1.0) {
    pdf_library().drawing_zoom = zoom;
    vcl::TBitmap bitmap;
    bitmap.SetSize(static_cast<int>(785 * zoom) + 20, static_cast<int>(400 * zoom) + 20);
    vcl::TCanvas* canvas = bitmap.Canvas();
    canvas->Brush.Color = 0x808080;  // grey outside the page
    canvas->FillRect(vcl::Rect(0, 0, bitmap.Width(), bitmap.Height()));
    Pdf_Page_Painter(*canvas, tree).draw_page(1);
    return bitmap.image().copy();
  }
};

vcl::TColor at(const QImage& image, int x, int y) { return vcl::from_qcolor(image.pixelColor(x, y)) & 0xFFFFFF; }

bool any_dark(const QImage& image, int x1, int y1, int x2, int y2) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (qGray(image.pixel(x, y)) < 128) return true;
  return false;
}

const std::vector<std::uint8_t> move_line = {pdf_point_move_to, pdf_point_line_to};

}  // namespace

TEST(Pdf_Page_Draw, FixturePageShowsItsRulesFillsTextAndPicture) {
  Page_Fixture f;
  f.fill(red, {{10, 10}, {60, 10}, {60, 40}, {10, 40}});
  f.fill(white, {{20, 20}, {30, 20}, {30, 30}, {20, 30}});  // draws nothing over the red
  f.stroke(10, {{100, 100}, {300, 100}}, move_line);        // 10 / 5: a pen two pixels wide
  f.stroke(4, {{100, 150}, {300, 150}}, move_line);         // 4 / 5 = 0: one pixel wide
  f.stroke(4, {{400, 50}, {400, 150}}, move_line);          // a vertical rule
  f.fill(blue, {{500, 50}, {502, 50}, {502, 150}, {500, 150}, {500, 50}});  // a vertical rule as a bar
  f.stroke(4, {{100, 300}, {150, 250}, {200, 250}, {250, 300}},
           {pdf_point_move_to, pdf_point_bezier, pdf_point_bezier, pdf_point_bezier});
  // A word too long for its box is clipped to it.
  f.page->add_child(std::make_unique<Pdf_String>(0, Pdf_Box{100, 200, 60, 14}, "Kosztorys inwestorski"));

  QImage picture(10, 10, QImage::Format_RGB32);
  picture.fill(QColor(0, 255, 0));
  const std::string png = f.dir.file("_pic0001.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(png)));
  f.page->add_child(std::make_unique<Pdf_Image>(png, Pdf_Box{600, 200, 50, 50}, 7));
  f.page->add_child(std::make_unique<Pdf_Image>(f.dir.file("missing.png"), Pdf_Box{600, 300, 50, 50}, 8));
  f.page->add_child(std::make_unique<Pdf_Image>(png, Pdf_Box{700, 300, 0, 50}, 9));

  const QImage image = f.draw();
  // VESSARO_PNG_DIR keeps the drawing for a look.
  const char* keep = std::getenv("VESSARO_PNG_DIR");
  ASSERT_TRUE(image.save(QString::fromStdString(keep ? std::string(keep) + "/page.png" : f.dir.file("page.png"))));
  struct Row {
    const char* name;
    int x, y;
    vcl::TColor colour;
  };
  const Row rows[] = {
      {"page background", 5, 5, white},
      {"outside the page", 790, 5, 0x808080},
      {"page bottom edge", 5, 399, white},
      {"red fill", 15, 15, red},
      {"white fill leaves the red", 25, 25, red},
      {"thick rule", 200, 100, 0},
      {"thick rule is two pixels", 200, 99, 0},
      {"below the thick rule", 200, 103, white},
      {"thin rule", 200, 150, 0},
      {"above the thin rule", 200, 149, white},
      {"vertical rule", 400, 100, 0},
      {"vertical bar", 501, 100, blue},
      {"inside the curve", 175, 290, white},
      {"picture stretched", 625, 225, green},
      {"picture right edge", 649, 249, green},
      {"beyond the picture", 651, 225, white},
      {"missing picture draws nothing", 625, 325, white},
      {"picture of no width draws nothing", 700, 325, white},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(at(image, row.x, row.y), row.colour);
  }
  EXPECT_TRUE(any_dark(image, 172, 258, 178, 267));   // the curve's top
  EXPECT_TRUE(any_dark(image, 100, 199, 160, 214));
  EXPECT_FALSE(any_dark(image, 161, 195, 300, 220));  // clipped at the box
}

TEST(Pdf_Page_Draw, VerticalRulesGiveWayToTheUserColumnsOnlyWithBothFlags) {
  struct Row {
    const char* name;
    bool user_lines, skip_columns, shown;
  };
  const Row rows[] = {
      {"no flags", false, false, true},
      {"skip columns alone", false, true, true},
      {"user lines alone", true, false, true},
      {"both", true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Page_Fixture f;
    f.stroke(4, {{400, 50}, {400, 150}}, move_line);
    f.fill(blue, {{500, 50}, {502, 50}, {502, 150}, {500, 150}, {500, 50}});
    f.fill(blue, {{600, 50}, {640, 50}, {640, 150}, {600, 150}, {600, 50}});        // wide: a real fill
    f.stroke(4, {{100, 120}, {300, 120}}, move_line);                    // horizontal stays
    f.stroke(4, {{700, 50}, {700, 150}, {720, 150}}, {pdf_point_move_to, pdf_point_line_to, pdf_point_line_to});
    pdf_library().user_lines = row.user_lines;
    pdf_library().skip_columns = row.skip_columns;
    const QImage image = f.draw();
    EXPECT_EQ(at(image, 400, 100) == 0, row.shown);
    EXPECT_EQ(at(image, 501, 100) == blue, row.shown);
    EXPECT_EQ(at(image, 620, 100), blue);
    EXPECT_EQ(at(image, 200, 120), 0u);
    EXPECT_EQ(at(image, 700, 100), 0u);  // three points: not a single vertical segment
  }
}

TEST(Pdf_Page_Draw, MarkersAddedMovedAndRemovedAtSeveralZooms) {
  for (double zoom : {0.5, 1.0, 1.5, 2.0}) {
    SCOPED_TRACE(zoom);
    Page_Fixture f;
    pdf_library().drawing_zoom = zoom;
    const int col = static_cast<int>(300 * zoom), row = static_cast<int>(200 * zoom);
    f.tree.add_column_line(1, col);
    f.tree.add_row_line(1, row);
    const int mid_x = static_cast<int>(100 * zoom), mid_y = static_cast<int>(100 * zoom);

    EXPECT_NE(at(f.draw(zoom), col, mid_y), 0u) << "user lines off: markers hidden";
    pdf_library().user_lines = true;
    QImage image = f.draw(zoom);
    EXPECT_EQ(at(image, col, mid_y), 0u);
    EXPECT_EQ(at(image, mid_x, row), 0u);
    EXPECT_EQ(at(image, static_cast<int>(784 * zoom) - 1, row), 0u) << "row marker spans the page";

    // Moving is a removal at the old place and an addition at the new one.
    f.tree.remove_column_line(1, col);
    f.tree.add_column_line(1, col + static_cast<int>(50 * zoom));
    image = f.draw(zoom);
    EXPECT_EQ(at(image, col, mid_y), white);
    EXPECT_EQ(at(image, col + static_cast<int>(50 * zoom), mid_y), 0u);
    EXPECT_EQ(at(image, mid_x, row), 0u) << "the row marker stays";

    f.tree.remove_column_line(1, col + static_cast<int>(50 * zoom));
    f.tree.remove_row_line(1, row);
    image = f.draw(zoom);
    EXPECT_EQ(at(image, col + static_cast<int>(50 * zoom), mid_y), white);
    EXPECT_EQ(at(image, mid_x, row), white);
  }
}

// A marker lies in the page's first unit when it is put at the very edge; the
// removal of the other orientation must not take it there either.
TEST(Pdf_Page_Draw, MarkerIsRemovedOnlyByALineOfItsOwnOrientation) {
  Page_Fixture f;
  pdf_library().user_lines = true;
  f.tree.add_row_line(1, 200);     // x1 = 0
  f.tree.add_column_line(1, 300);  // y1 = 0
  f.tree.remove_column_line(1, 0);
  f.tree.remove_row_line(1, 0);
  const QImage image = f.draw();
  EXPECT_EQ(at(image, 100, 200), 0u);
  EXPECT_EQ(at(image, 300, 100), 0u);
}
