#pragma once
// The page viewer's geometry without a window: the pages stand one below the other in
// one strip, two render slots slide along it as the view moves, the page under the
// reading line counts as current, and the column and row markers of the rulers are
// kept, built and hit here. Strip coordinates: y = 0 is the top of the strip.
#include <optional>
#include <vector>

namespace ViewPdf {

inline constexpr int margin = 7;        // left margin of the strip, pixels
inline constexpr int gap = 7;           // empty band above every page, pixels
inline constexpr int hit_distance = 8;  // a marker is hit this close, pixels
inline constexpr double reading_line = 0.4;  // of the view's height, from its top

// The zoom after one step: out by 0.8 down to 0.4, in by 1.25 up to 2.0; step 0 keeps it.
double next_zoom(double zoom, int step);
// The wheel moves the strip by half its delta, truncated toward zero.
inline int wheel_distance(int delta) { return delta / 2; }

struct Page {
  int top = 0;     // strip pixels; the page is drawn gap pixels lower
  int bottom = 0;  // top + page height
  // The page as drawn: gap pixels below its layout, bottom row excluded.
  bool drawn_at(int y) const { return top + gap <= y && y < bottom + gap; }
};

// What the strip needs of the document: page sizes at the current zoom (1-based, as the
// loader counts) and drawing a page into one of the two bitmaps.
class Page_Source {
public:
  virtual ~Page_Source() = default;
  virtual int page_width(int n) const = 0;
  virtual int page_height(int n) const = 0;
  // Draws page p (0-based) into bitmap 0 or 1, sized to the page.
  virtual void render(int bitmap, int p) = 0;
};

// The scroll bars as the view's size asks for them.
struct Scroll_Ranges {
  bool h_visible = false;
  int h_max = 0, h_large = 0;
  bool v_visible = false;
  int v_max = 0, v_large = 0;
};

// A column marker. Kept at its place on the page at zoom 1.0 (viewer pixels divided by
// the zoom), so that it names the same place at every zoom and takes off exactly the
// lines it put on; it applies to pages first_page .. last_page.
struct ColPosition {
  double page_x = 0;   // x within the page at zoom 1.0
  int first_page = 1;  // 1-based
  int last_page = 0;

  // Built from a ruler x: offset = scroll_x - width of the row ruler.
  ColPosition(int ruler_x, int first, int last, int offset, double zoom);
  // Strip x at zoom.
  int x(double zoom) const;
  bool on_page(int n) const { return first_page <= n && n <= last_page; }
  bool hit(int ruler_x, int offset, int current_page, double zoom) const;
};

// A row marker: on one page, at its place at zoom 1.0 (page 0: in no page's drawing,
// it adds no line and keeps its strip place at zoom 1.0 instead).
struct RowPosition {
  int page = 0;        // 1-based; 0 none
  double page_y = 0;   // y within the page at zoom 1.0 (or strip y at zoom 1.0 without a page)

  RowPosition(int ruler_y, const std::vector<Page>& pages, int scroll_y, double zoom);
  int y(const std::vector<Page>& pages, double zoom) const;
  bool hit(int ruler_y, const std::vector<Page>& pages, int scroll_y, double zoom) const;
};

// Pixels at zoom of a place kept at zoom 1.0, as the loader rounds them.
int line_pixels(double at_zoom_one, double zoom);

class Strip {
public:
  explicit Strip(Page_Source& source) : source_(source) {}

  // Lays the pages out anew at the current sizes; the slots hold nothing afterwards.
  void layout(int page_count);
  void clear();
  const std::vector<Page>& pages() const { return pages_; }
  int page_count() const { return int(pages_.size()); }
  int max_width() const { return max_width_; }
  // The strip's full height with the band below the last page.
  int last_bottom() const { return pages_.empty() ? 0 : pages_.back().bottom; }

  Scroll_Ranges ranges(int box_width, int box_height, int scroll_v_width, int scroll_h_height) const;

  // Moves the slots to the pages in view at scroll_y (view_height: the box less a shown
  // horizontal bar); a slot is drawn only when its page changes.
  void slide(int scroll_y, int view_height);
  // Draws both slots again (markers changed, lines switched).
  void render_both();
  // Draws the slot that holds page p (0-based) again; nothing when none holds it.
  void render_page(int p);

  int index_a() const { return index_a_; }
  int index_b() const { return index_b_; }
  // The bitmap (0 or 1) that holds slot A / slot B.
  int bitmap_a() const { return bitmap_a_; }
  int bitmap_b() const { return 1 - bitmap_a_; }

  // The page (1-based) under the reading line of a view at scroll_y of box_height, or
  // none when the line lies in a gap band or below the last page.
  std::optional<int> page_at_reading_line(int scroll_y, int box_height) const;

private:
  // Puts pages a and b into the slots, reusing a bitmap that holds one already.
  void place(int a, int b);

  Page_Source& source_;  // not owned
  std::vector<Page> pages_;
  int max_width_ = 0;
  int index_a_ = 0, index_b_ = 0;
  int bitmap_a_ = 0;              // which bitmap is slot A
  int held_[2] = {-1, -1};        // the page each bitmap holds; -1 none
};

}  // namespace ViewPdf
