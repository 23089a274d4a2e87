/*
 * Keeps a strip of stacked pages, its scroll ranges and the ruler markers in step with the zoom.
 * Markers are divided by the zoom when built and multiplied back when placed or hit. The strip
 * must be laid out before it slides: laying out fills the page list and forgets what the bitmaps
 * hold, and sliding then picks the two pages and draws those missing.
 */
#include "app/viewer/viewer_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ViewPdf {

double next_zoom(double zoom, int step) {
  if (step < 0) return std::max(0.8 * zoom, 0.4);
  if (step > 0) return std::min(1.25 * zoom, 2.0);
  return zoom;
}

int line_pixels(double at_zoom_one, double zoom) { return int(std::lround(at_zoom_one * zoom)); }

// --- markers -------------------------------------------------------------------------

ColPosition::ColPosition(int ruler_x, int first, int last, int offset, double zoom)
    : first_page(first), last_page(last) {
  const int strip_x = ruler_x + offset;
  // The same margin - 1 is added back by x(). Strip x 120 at zoom 2.0 is kept as 57 and stands at
  // 63 at zoom 1.0.
  page_x = (strip_x - margin + 1) / zoom;
}

int ColPosition::x(double zoom) const { return line_pixels(page_x, zoom) + margin - 1; }

bool ColPosition::hit(int ruler_x, int offset, int current_page, double zoom) const {
  return std::abs(x(zoom) - (ruler_x + offset)) <= hit_distance && on_page(current_page);
}

RowPosition::RowPosition(int ruler_y, const std::vector<Page>& pages, int scroll_y, double zoom) {
  const int strip_y = ruler_y + scroll_y;
  // The page is the one drawn under the marker; the gap bands and the space below the
  // last page belong to none.
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].drawn_at(strip_y)) continue;
    page = int(i) + 1;
    page_y = (strip_y - pages[i].top - gap + 1) / zoom;
    return;
  }
  page = 0;
  page_y = strip_y / zoom;
}

int RowPosition::y(const std::vector<Page>& pages, double zoom) const {
  // A page number beyond the current layout is treated like page 0, so a marker outliving a longer
  // document reads no page out of range.
  if (page < 1 || page > int(pages.size())) return line_pixels(page_y, zoom);
  return pages[size_t(page - 1)].top + gap - 1 + line_pixels(page_y, zoom);
}

bool RowPosition::hit(int ruler_y, const std::vector<Page>& pages, int scroll_y, double zoom) const {
  return std::abs(y(pages, zoom) - (ruler_y + scroll_y)) <= hit_distance;
}

// --- the strip -----------------------------------------------------------------------

void Strip::layout(int page_count) {
  pages_.clear();
  max_width_ = 0;
  int y = 0;
  for (int n = 1; n <= page_count; ++n) {
    const int h = source_.page_height(n);
    pages_.push_back({y, y + h});
    max_width_ = std::max(max_width_, source_.page_width(n));
    y += h + gap;
  }
  index_a_ = 0;
  index_b_ = page_count > 1 ? 1 : 0;
  bitmap_a_ = 0;
  held_[0] = held_[1] = -1;  // drawn at another zoom, or for another document
}

void Strip::clear() { layout(0); }

Scroll_Ranges Strip::ranges(int box_width, int box_height, int scroll_v_width, int scroll_h_height) const {
  Scroll_Ranges r;
  if (pages_.empty()) return r;
  int h = 0;
  if (box_width <= max_width_ + margin) {
    r.h_visible = true;
    r.h_max = 2 * margin + max_width_ - box_width + scroll_v_width;
    r.h_large = box_width;
    // Worked out before the vertical range, which must grow by the height the horizontal bar
    // covers.
    h = scroll_h_height - 1;
  }
  if (last_bottom() + gap >= box_height) {
    r.v_visible = true;
    r.v_max = std::max(last_bottom() + 2 * gap - box_height + h, 0);
    r.v_large = box_height;
  }
  return r;
}

void Strip::slide(int scroll_y, int view_height) {
  if (pages_.empty()) return;
  const int last = int(pages_.size()) - 1;
  int a = index_a_, b = index_b_;
  for (;;) {
    const int s = std::min(view_height, pages_[size_t(b)].bottom - pages_[size_t(b)].top);
    // With pages 800 tall and a view of 600, page index 1 spans 807 to 1607 and stays in slot B up
    // to scroll 1021; at 1022 the pair moves on. Since s never exceeds the page's height, a step
    // down leaves slot A's top above scroll_y, so the loop cannot bounce back.
    if (pages_[size_t(b)].bottom + 2 * gap - s >= scroll_y) {
      if (pages_[size_t(a)].top <= scroll_y) break;  // the pair still covers the view
      if (a < 1) break;
      --a;  // the view begins above slot A
      if (pages_[size_t(a)].top > scroll_y) continue;
      b = a + 1;
      continue;
    }
    if (b >= last) break;  // the view lies below slot B
    ++b;
    a = b - 1;
  }
  place(a, b);
}

void Strip::place(int a, int b) {
  // Going from pages 0/1 to 1/2, page 1 stays in bitmap 1, which becomes slot A, and only page 2
  // is drawn, over page 0 in bitmap 0.
  auto holder = [&](int p) { return held_[0] == p ? 0 : held_[1] == p ? 1 : -1; };
  int ba = holder(a);
  int bb = b == a ? -1 : holder(b);
  if (ba < 0 && bb < 0) ba = bitmap_a_;
  if (ba < 0) ba = 1 - bb;
  if (held_[ba] != a) {
    source_.render(ba, a);
    held_[ba] = a;
  }
  if (b != a && held_[1 - ba] != b) {
    source_.render(1 - ba, b);
    held_[1 - ba] = b;
  }
  bitmap_a_ = ba;
  index_a_ = a;
  index_b_ = b;
}

void Strip::render_both() {
  if (pages_.empty()) return;
  // Without forgetting the held pages, place() would find both already drawn and skip them.
  held_[0] = held_[1] = -1;
  place(index_a_, index_b_);
}

void Strip::render_page(int p) {
  if (pages_.empty()) return;
  if (p == index_a_) {
    source_.render(bitmap_a_, p);
    held_[bitmap_a_] = p;
  } else if (p == index_b_) {
    source_.render(1 - bitmap_a_, p);
    held_[1 - bitmap_a_] = p;
  }
}

std::optional<int> Strip::page_at_reading_line(int scroll_y, int box_height) const {
  // At scroll 500 in a box of 1000 the line is at 900.
  const double line = scroll_y + reading_line * box_height;
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].top <= line && line < pages_[i].bottom) return int(i) + 1;
  return std::nullopt;
}

}  // namespace ViewPdf
