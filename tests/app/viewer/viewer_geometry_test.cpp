// The strip without a window: layout, scroll ranges, the two sliding slots against a
// document that counts its renders, the reading line, the markers and the zoom steps.
#include "app/viewer/viewer_geometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ViewPdf;

namespace {

// Pages of given heights (width 600) that remember every render.
class Counting_Pages : public Page_Source {
public:
  explicit Counting_Pages(std::vector<int> heights) : heights_(std::move(heights)) {}
  int page_width(int n) const override { return n >= 1 && n <= int(heights_.size()) ? 600 : 0; }
  int page_height(int n) const override { return n >= 1 && n <= int(heights_.size()) ? heights_[size_t(n - 1)] : 0; }
  void render(int bitmap, int p) override {
    held[bitmap] = p;
    ++renders;
  }
  int renders = 0;
  int held[2] = {-1, -1};

private:
  std::vector<int> heights_;
};

// Ten pages 1000 high: page p spans 1007 p .. 1007 p + 1000 in the strip.
struct Ten_Pages {
  Counting_Pages pages{std::vector<int>(10, 1000)};
  Strip strip{pages};
  Ten_Pages() { strip.layout(10); }
  // The pages the slots show, A then B, as the bitmaps hold them.
  std::pair<int, int> shown() const { return {pages.held[strip.bitmap_a()], pages.held[strip.bitmap_b()]}; }
};

}  // namespace

TEST(Viewer_Geometry, ZoomStepsStopAtTheirLimits) {
  const std::vector<double> in = {1.25, 1.5625, 1.953125, 2.0, 2.0};
  const std::vector<double> out = {0.8, 0.64, 0.512, 0.4096, 0.4, 0.4};
  double z = 1.0;
  for (double expected : in) EXPECT_DOUBLE_EQ(z = next_zoom(z, +1), expected);
  z = 1.0;
  for (double expected : out) EXPECT_DOUBLE_EQ(z = next_zoom(z, -1), expected);
  EXPECT_DOUBLE_EQ(next_zoom(1.5625, 0), 1.5625);
}

TEST(Viewer_Geometry, WheelMovesHalfTheDeltaTruncated) {
  const struct {
    int delta, distance;
  } rows[] = {{-120, -60}, {120, 60}, {1, 0}, {-1, 0}, {-3, -1}, {240, 120}};
  for (const auto& r : rows) EXPECT_EQ(wheel_distance(r.delta), r.distance) << r.delta;
}

TEST(Viewer_Geometry, PagesStandOneBelowTheOtherWithTheirGaps) {
  Counting_Pages pages({100, 300, 50});
  Strip strip(pages);
  strip.layout(3);
  ASSERT_EQ(strip.page_count(), 3);
  EXPECT_EQ(strip.pages()[0].top, 0);
  EXPECT_EQ(strip.pages()[0].bottom, 100);
  EXPECT_EQ(strip.pages()[1].top, 107);
  EXPECT_EQ(strip.pages()[1].bottom, 407);
  EXPECT_EQ(strip.pages()[2].top, 414);
  EXPECT_EQ(strip.max_width(), 600);
  EXPECT_EQ(pages.renders, 0) << "laying out draws nothing";
}

TEST(Viewer_Geometry, ScrollRangesFollowTheBoxSize) {
  Counting_Pages pages({1000, 1000});  // last bottom 2007, widest page 600
  Strip strip(pages);
  strip.layout(2);
  const struct {
    const char* name;
    int box_w, box_h;
    Scroll_Ranges expected;
  } rows[] = {
      {"box wider and taller than the strip", 700, 2100, {false, 0, 0, false, 0, 0}},
      {"narrow box: both bars", 500, 800, {true, 14 + 600 - 500 + 17, 500, true, 2007 + 14 - 800 + 16, 800}},
      {"exactly margin + widest page wide", 607, 800, {true, 14 + 600 - 607 + 17, 607, true, 2007 + 14 - 800 + 16, 800}},
      {"one pixel wider: no horizontal bar", 608, 800, {false, 0, 0, true, 2007 + 14 - 800, 800}},
      {"strip end plus gap just reaches the box", 700, 2014, {false, 0, 0, true, 7, 2014}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const Scroll_Ranges got = strip.ranges(r.box_w, r.box_h, 17, 17);
    EXPECT_EQ(got.h_visible, r.expected.h_visible);
    EXPECT_EQ(got.h_max, r.expected.h_max);
    EXPECT_EQ(got.h_large, r.expected.h_large);
    EXPECT_EQ(got.v_visible, r.expected.v_visible);
    EXPECT_EQ(got.v_max, r.expected.v_max);
    EXPECT_EQ(got.v_large, r.expected.v_large);
  }
  Strip empty(pages);
  EXPECT_FALSE(empty.ranges(100, 100, 17, 17).v_visible) << "nothing without pages";
}

TEST(Viewer_Geometry, SlotsRenderOnlyWhenTheirPageChanges) {
  Ten_Pages f;
  f.strip.slide(0, 600);
  EXPECT_EQ(f.pages.renders, 2) << "the first view draws pages 0 and 1";
  EXPECT_EQ(f.shown(), std::make_pair(0, 1));

  // Down through the strip 60 pixels at a time, as the wheel moves it: a step either
  // keeps both slots or moves on by one page and draws one.
  int pairs_left = 0;
  for (int y = 60; y <= 9 * 1007; y += 60) {
    const int before = f.pages.renders, a = f.strip.index_a();
    f.strip.slide(y, 600);
    const int drawn = f.pages.renders - before;
    SCOPED_TRACE(y);
    ASSERT_LE(drawn, 1);
    EXPECT_EQ(drawn, f.strip.index_a() - a);
    EXPECT_EQ(f.strip.index_b(), f.strip.index_a() + 1);
    EXPECT_LE(f.strip.pages()[size_t(f.strip.index_a())].top, y) << "slot A starts at or above the view";
    EXPECT_GE(f.strip.pages()[size_t(f.strip.index_b())].bottom + 2 * gap, y + 600) << "slot B reaches below it";
    pairs_left += drawn;
  }
  EXPECT_EQ(pairs_left, 8) << "pages 2 .. 9 were each drawn once";
  EXPECT_EQ(f.shown(), std::make_pair(8, 9));

  // Back up by one page: one render, the other bitmap is kept.
  int before = f.pages.renders;
  f.strip.slide(7 * 1007 + 100, 600);
  EXPECT_EQ(f.pages.renders - before, 1);
  EXPECT_EQ(f.shown(), std::make_pair(7, 8));

  // A jump draws both; the same place again draws nothing.
  before = f.pages.renders;
  f.strip.slide(2 * 1007 + 10, 600);
  EXPECT_EQ(f.pages.renders - before, 2);
  EXPECT_EQ(f.shown(), std::make_pair(2, 3));
  before = f.pages.renders;
  f.strip.slide(2 * 1007 + 10, 600);
  EXPECT_EQ(f.pages.renders, before);
}

TEST(Viewer_Geometry, OnePageDocumentDrawsOnlyPageZero) {
  Counting_Pages pages({800});
  Strip strip(pages);
  strip.layout(1);
  for (int y : {0, 100, 500}) strip.slide(y, 300);
  EXPECT_EQ(strip.index_a(), 0);
  EXPECT_EQ(strip.index_b(), 0);
  EXPECT_EQ(pages.renders, 1);
  strip.render_both();
  EXPECT_EQ(pages.renders, 2) << "again only the one page";
}

TEST(Viewer_Geometry, AViewTallerThanTwoPagesStillHoldsTwo) {
  Counting_Pages pages({100, 100, 100, 100});
  Strip strip(pages);
  strip.layout(4);
  strip.slide(0, 1000);
  EXPECT_EQ(strip.index_a(), 0);
  EXPECT_EQ(strip.index_b(), 1);
  EXPECT_EQ(pages.renders, 2);
}

TEST(Viewer_Geometry, ReadingLineFindsTheCurrentPage) {
  Ten_Pages f;
  const struct {
    const char* name;
    int scroll_y, box_h;
    std::optional<int> page;
  } rows[] = {
      {"top of the strip", 0, 1000, 1},                        // line at 400
      {"line on page 2's first row", 1007 - 400, 1000, 2},     // line at 1007
      {"line on page 1's last row", 999 - 400, 1000, 1},       // line at 999
      {"line in the gap band", 1003 - 400, 1000, std::nullopt},
      {"line below the last page", 10 * 1007, 1000, std::nullopt},
      {"fractional line", 0, 2498, 1},                        // 999.2
      {"fractional line past page 1", 0, 2500, std::nullopt},  // 1000.0
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(f.strip.page_at_reading_line(r.scroll_y, r.box_h), r.page);
  }
}

TEST(Viewer_Geometry, ColumnMarkersAreHitWithinEightPixels) {
  // Ruler x 100 with the strip scrolled 30 and a 20-pixel row ruler: strip x 110.
  const ColPosition c(100, 1, 5, 30 - 20, 1.0);
  EXPECT_EQ(c.x(1.0), 110);
  EXPECT_DOUBLE_EQ(c.page_x, 104);
  const struct {
    int ruler_x, current_page;
    bool hit;
  } rows[] = {{100, 1, true}, {108, 3, true}, {92, 5, true}, {109, 1, false}, {91, 1, false}, {100, 6, false}, {100, 0, false}};
  for (const auto& r : rows) EXPECT_EQ(c.hit(r.ruler_x, 10, r.current_page, 1.0), r.hit) << r.ruler_x << " page " << r.current_page;
}

// Markers keep their place on the page whatever the zoom is when they were placed.
TEST(Viewer_Geometry, MarkersKeepTheirPlaceOnThePageAcrossZooms) {
  for (double placed : {1.0, 1.25, 0.8}) {
    SCOPED_TRACE(placed);
    const int ruler_x = 300;
    const ColPosition c(ruler_x, 1, 3, 0, placed);
    EXPECT_EQ(c.x(placed), ruler_x) << "drawn where it was put";
    for (double z : {0.4, 1.0, 1.5625, 2.0}) EXPECT_EQ(c.x(z), line_pixels((ruler_x - margin + 1) / placed, z) + margin - 1);
    EXPECT_TRUE(c.hit(ruler_x, 0, 2, placed));
  }
}

TEST(Viewer_Geometry, RowMarkersBelongToThePageDrawnUnderThem) {
  Counting_Pages pages({100, 100, 100});  // drawn at 7..106, 114..213, 221..320
  Strip strip(pages);
  strip.layout(3);
  const struct {
    const char* name;
    int ruler_y, scroll_y;
    int page;
    double page_y;
  } rows[] = {
      {"first drawn row of page 1", 7, 0, 1, 1},
      {"page 1's last drawn row", 106, 0, 1, 100},
      {"gap band below page 1", 107, 0, 0, 107},
      {"gap band's last row", 113, 0, 0, 113},
      {"first drawn row of page 2", 114, 0, 2, 1},
      {"page 2's last drawn row, scrolled", 13, 200, 2, 100},
      {"page 3's last drawn row", 320, 0, 3, 100},
      {"below the last page", 321, 0, 0, 321},
      {"gap band above page 1", 3, 0, 0, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const RowPosition m(r.ruler_y, strip.pages(), r.scroll_y, 1.0);
    EXPECT_EQ(m.page, r.page);
    EXPECT_DOUBLE_EQ(m.page_y, r.page_y);
    EXPECT_EQ(m.y(strip.pages(), 1.0), r.ruler_y + r.scroll_y);
    EXPECT_TRUE(m.hit(r.ruler_y + 8, strip.pages(), r.scroll_y, 1.0));
    EXPECT_FALSE(m.hit(r.ruler_y + 9, strip.pages(), r.scroll_y, 1.0));
  }
}

TEST(Viewer_Geometry, RowMarkerPlacedAtOneZoomFollowsItsPageAtAnother) {
  // At zoom 1.25 the pages are 125 high: page 2 drawn at 139..263.
  Counting_Pages big({125, 125});
  Strip strip(big);
  strip.layout(2);
  const RowPosition m(263, strip.pages(), 0, 1.25);  // page 2's last drawn row
  ASSERT_EQ(m.page, 2);
  EXPECT_DOUBLE_EQ(m.page_y, 125 / 1.25);
  // The same document at zoom 0.8: pages 80 high, page 2 drawn at 94..173.
  Counting_Pages small({80, 80});
  Strip small_strip(small);
  small_strip.layout(2);
  EXPECT_EQ(m.y(small_strip.pages(), 0.8), 87 + 7 - 1 + 80);
}
