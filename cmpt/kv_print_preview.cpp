/*
 * Shows a document as a column of page bitmaps, scrolled by bars, wheel, keys and dragging. Three
 * slots hold the pages around the view, and OnDrawPage is asked for a picture when a slot takes
 * another page. User scrolling goes through scroll_change: set_position clamps the position and
 * hands it to the Qt bars, then scroll_content moves the slots along. A change of size goes
 * through Resize, where lay_out_bars works out the bar states before apply_bars passes them to Qt.
 */
#include "cmpt/kv_print_preview.h"

#include <QApplication>
#include <QScrollBar>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_scroll_area.h"

using namespace vcl;

namespace {

// The Qt side: the viewport is painted by the control; the bars, the keys and the wheel
// are the control's, so the area itself scrolls nothing.
class Preview_Area : public Control_Scroll_Area {
public:
  KV_print_preview* preview = nullptr;  // not owned; cleared when the control goes

protected:
  bool viewportEvent(QEvent* e) override {
    if (e->type() == QEvent::Paint && preview) {
      QPainter painter(viewport());
      preview->qt_paint(painter, static_cast<QPaintEvent*>(e)->rect());
      return true;
    }
    if (e->type() == QEvent::Resize) return false;  // the control's size is the area's
    return QAbstractScrollArea::viewportEvent(e);
  }
};

using Preview_Widget = Bridge<Preview_Area>;

constexpr int line_step = 2;      // pixels a line of a bar scrolls

}  // namespace

KV_print_preview::KV_print_preview(TComponent* owner) : TCustomControl(owner, new Preview_Widget(nullptr)) {
  WantArrows = true;  // Up and Down scroll the pages
  auto* w = static_cast<Preview_Widget*>(widget_);
  w->control = this;
  w->preview = this;
  area_ = w;
  area_->setFrameStyle(QFrame::NoFrame);
  area_->viewport()->setMouseTracking(true);
  // Qt then does not clear the viewport before a paint, so Paint has to cover the whole client
  // area.
  area_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The bars take no focus, so a click on one does not draw the keys away from KeyDown.
  for (QScrollBar* b : {area_->horizontalScrollBar(), area_->verticalScrollBar()}) b->setFocusPolicy(Qt::NoFocus);
  report_scroll_codes(area_->horizontalScrollBar(),
                      [this](int code, int position) { scroll_change(code, position, bar_horz); });
  report_scroll_codes(area_->verticalScrollBar(),
                      [this](int code, int position) { scroll_change(code, position, bar_vert); });
  SetColor(clWindow);
  click_on_mouse_up_ = true;
  for (Slot& s : slots_) s.bitmap = std::make_unique<TBitmap>();
  for (int i = 0; i < 3; ++i) slots_[size_t(i)].page = i;
  SetBounds(0, 0, 100, 100);
}

// The widget is still there when this runs. Clearing the pointer sends a late paint event to the
// Qt base class instead of a control that is going away.
KV_print_preview::~KV_print_preview() { static_cast<Preview_Widget*>(widget_)->preview = nullptr; }

void KV_print_preview::set_margin(int index, int value) {
  if (index < 0 || index > 1 || margin_[index] == value) return;
  margin_[index] = value;
  Resize();
  Invalidate();
}

// Goes by the shown flag and not by what Qt has laid out, so lay_out_bars can work with the new
// sizes before apply_bars changes the widget.
int KV_print_preview::ClientWidth() const {
  const int bar = bars_[bar_vert].shown ? area_->verticalScrollBar()->sizeHint().width() : 0;
  return std::max(0, Width() - bar);
}

int KV_print_preview::ClientHeight() const {
  const int bar = bars_[bar_horz].shown ? area_->horizontalScrollBar()->sizeHint().height() : 0;
  return std::max(0, Height() - bar);
}

// MarginX is taken off because page_rect adds it again: 500 of room, a page of 300 and a margin of
// 10 give 90, and the page starts at 100. A page wider than the view makes the result negative.
int KV_print_preview::x_offset() const { return Centered ? (ClientWidth() - page_width_) / 2 - MarginX() : 0; }

TRect KV_print_preview::page_rect(int i) const {
  const int left = MarginX() - bars_[bar_horz].pos + x_offset();
  // Pages lie one page height plus one margin apart: height 1000 and margin 20 put page 2 at 2060,
  // less the scroll position.
  const int top = (page_height_ + MarginY()) * i + MarginY() - bars_[bar_vert].pos;
  return Bounds(left, top, page_width_, page_height_);
}

void KV_print_preview::load_bitmap(Slot& slot, int page) {
  slot.page = page;
  if (OnDrawPage) OnDrawPage(this, slot.bitmap.get(), page);
}

void KV_print_preview::set_pages(int count, int width, int height) {
  count = std::max(0, count);
  if (count != page_count_) {
    page_count_ = count;
    // Missing pages repeat the last one: one page gives 0, 0, 0 and two give 0, 1, 1. With an
    // unchanged count the slots keep their pages, so the view is redrawn in place.
    const int second = count >= 2 ? 1 : 0, third = count >= 3 ? 2 : second;
    slots_[0].page = 0;
    slots_[1].page = second;
    slots_[2].page = third;
  }
  if (width != page_width_ || height != page_height_) {
    page_width_ = width;
    page_height_ = height;
    for (Slot& s : slots_) s.bitmap->SetSize(width, height);
  }
  // A document without pages shows none and asks for none.
  if (count > 0) {
    load_bitmap(slots_[0], slots_[0].page);
    // A repeated page is drawn once, into its first slot; Paint skips the other copy.
    if (count >= 2 && slots_[1].page != slots_[0].page) load_bitmap(slots_[1], slots_[1].page);
    if (count >= 3 && slots_[2].page != slots_[1].page) load_bitmap(slots_[2], slots_[2].page);
  }
  Resize();
  set_position(bar_horz, bars_[bar_horz].min);
  // The new size may have moved the view off the pages just drawn.
  if (count > 0) scroll_content();
  Invalidate();
}

void KV_print_preview::lay_out_bars() {
  // Showing one bar narrows the room for the other: settle both.
  for (int round = 0; round < 3; ++round) {
    const bool h_before = bars_[bar_horz].shown, v_before = bars_[bar_vert].shown;
    Scroll_State& h = bars_[bar_horz];
    if (page_count_ > 0 && ClientWidth() <= page_width_ + MarginX()) {
      h.shown = true;
      // The range starts at the offset so that page_rect cancels it. With 280 of room, a page of
      // 300 and a margin of 10, the offset is -20 and positions run from -20 to 20: the first puts
      // the page's left edge at 10, the last its right edge at 270, a margin from either side.
      h.min = x_offset();
      h.max = 2 * MarginX() + page_width_ + h.min;
      h.page = ClientWidth();
      h.pos = std::clamp(h.pos, h.min, std::max(h.min, h.max - h.page));
    } else {
      // A hidden bar loses its position too, so it starts afresh when it comes back.
      h = Scroll_State{};
    }
    Scroll_State& v = bars_[bar_vert];
    const int pages_height = (page_height_ + MarginY()) * page_count_;
    if (page_count_ > 0 && ClientHeight() <= pages_height) {
      // Adds the margin below the last page. If the total grows from 2000 to 4000, position 500
      // becomes 1000; with an equal total the position keeps its value, so further rounds do not
      // shift it.
      const int total = pages_height + MarginY();
      // The same place of the document stays in view when the pages change size.
      if (v.max > 0) v.pos = int(double(total) / v.max * v.pos);
      v.pos = std::max(0, std::min(v.pos, total - ClientHeight()));
      v.max = total;
      v.min = 0;
      v.page = ClientHeight();
      v.shown = true;
    } else {
      v = Scroll_State{};
    }
    if (h.shown == h_before && v.shown == v_before) break;
  }
}

void KV_print_preview::apply_bars() {
  applying_bars_ = true;
  const Qt::Orientation kinds[2] = {Qt::Horizontal, Qt::Vertical};
  for (int b = 0; b < 2; ++b) {
    const Scroll_State& s = bars_[b];
    QScrollBar* bar = kinds[b] == Qt::Horizontal ? area_->horizontalScrollBar() : area_->verticalScrollBar();
    // s.max is the end of the content, while Qt wants the largest position, so the visible part is
    // taken off: 3080 of content and 600 of view give 2480. The range goes in before the value,
    // because Qt clamps a value to the range it has.
    bar->setRange(s.min, std::max(s.min, s.max - s.page));
    bar->setPageStep(std::max(1, s.page));
    bar->setSingleStep(line_step);
    bar->setValue(s.pos);
    const Qt::ScrollBarPolicy policy = s.shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (b == bar_horz) area_->setHorizontalScrollBarPolicy(policy);
    else area_->setVerticalScrollBarPolicy(policy);
  }
  applying_bars_ = false;
}

void KV_print_preview::Resize() {
  const int before = bars_[bar_vert].pos;
  lay_out_bars();
  apply_bars();
  TCustomControl::Resize();
  // The layout may have rescaled or clamped the position, and then the slots may hold the wrong
  // pages.
  if (page_count_ > 0 && bars_[bar_vert].pos != before) scroll_content();
}

void KV_print_preview::set_position(Bar bar, int position) {
  Scroll_State& s = bars_[bar];
  // Callers may pass a place beyond either end, as SB_BOTTOM does with s.max. The slots are not
  // touched here, so scroll_content has to follow.
  s.pos = std::clamp(position, s.min, std::max(s.min, s.max - s.page));
  apply_bars();
}

void KV_print_preview::scroll_change(int code, int position, Bar bar) {
  if (page_count_ <= 0) return;
  const Scroll_State& s = bars_[bar];
  int pos = s.pos;
  switch (code) {
    // The control's own code for an absolute position, used by the wheel, dragging and
    // set_page_number.
    case -1: pos = position; break;
    case SB_LINEUP: pos -= line_step; break;
    case SB_LINEDOWN: pos += line_step; break;
    case SB_PAGEUP: pos -= s.page; break;
    case SB_PAGEDOWN: pos += s.page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = position; break;
    case SB_TOP: pos = s.min; break;
    case SB_BOTTOM: pos = s.max; break;
    case SB_ENDSCROLL: return;
    default: return;
  }
  set_position(bar, pos);
  scroll_content();
  // Lets the repaint appear while scrolling goes on. Pending messages can call back into this
  // control, so the position and the slots have to be settled before this point.
  if (Application) Application->ProcessMessages();
}

void KV_print_preview::set_page_number(int n) {
  // Pages count from 0. With the number stored first, scroll_content raises OnChangePage only when
  // the place reached counts as another page. The clamp may stop the last page short of the top.
  page_number_ = n;
  scroll_change(-1, (page_height_ + MarginY()) * n, bar_vert);
}

void KV_print_preview::scroll_content() {
  const int step = page_height_ + MarginY();
  if (page_count_ > 0 && step > 0) {
    // The page at the top edge of the view, its gap included: position 2500 with a step of 1020
    // gives 2.
    const int k = bars_[bar_vert].pos / step;
    const int last = page_count_ - 1;
    Slot &a = slots_[0], &b = slots_[1], &c = slots_[2];
    if ((k == a.page && k == 0) || (k == c.page && k == last) || k == b.page) {
      // the window of three pages already holds the view
    } else if (k == c.page) {
      std::swap(a, b);  // a := b, b := c, c := a's old bitmap
      std::swap(b, c);
      // Moving on by one page costs one drawing: slots 3, 4, 5 with k = 5 become 4, 5, 6.
      load_bitmap(c, k + 1);
    } else if (k == a.page) {
      std::swap(c, b);  // c := b, b := a, a := c's old bitmap
      std::swap(b, a);
      load_bitmap(a, k - 1);
    } else {
      // After a jump the three slots are loaded anew: of ten pages, k = 4 gives 3, 4, 5 and k = 9
      // gives 7, 8, 9. With two pages first is raised to 0 and the last page is repeated.
      int first = k - 1;
      if (k >= last) first = last - 2;
      if (k <= 0) first = 0;
      first = std::max(0, first);
      for (int i = 0; i < 3; ++i) load_bitmap(slots_[size_t(i)], std::min(last, first + i));
    }
    // The current page is reckoned from a point 10/27 down the view: a height of 540 adds 200, so
    // position 900 with pages 1000 high gives page 1.
    const int number = step > 0 && page_height_ > 0 ? (ClientHeight() * 10 / 27 + bars_[bar_vert].pos) / page_height_ : 0;
    if (number != page_number_) {
      page_number_ = number;
      if (OnChangePage) OnChangePage(this, page_number_);
    }
  }
  Invalidate();
}

void KV_print_preview::draw_page(const TBitmap& bitmap, const TRect& r) {
  // The gaps between the pages are the background, painted before the pages.
  TCanvas* c = Canvas();
  c->Draw(r.left, r.top, bitmap);
  c->Brush.Style = TBrushStyle::bsSolid;
  c->Brush.Color = clBlack;
  // Drawn one pixel outside the page, so the frame hides nothing of the picture.
  c->FrameRect(Rect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1));
}

void KV_print_preview::Paint() {
  TCanvas* c = Canvas();
  c->Pen.Color = clBlack;
  c->Brush.Style = TBrushStyle::bsSolid;
  c->Brush.Color = Color();
  c->FillRect(Rect(0, 0, ClientWidth(), ClientHeight()));
  if (page_count_ <= 0) return;
  for (int i = 0; i < 3; ++i) {
    const Slot& s = slots_[size_t(i)];
    // A short document holds a page twice.
    if ((i > 0 && s.page == slots_[size_t(i - 1)].page) || (i == 2 && s.page == slots_[0].page)) continue;
    draw_page(*s.bitmap, page_rect(s.page));
  }
}

void KV_print_preview::WndProc(TMessage& message) {
  switch (message.Msg) {
    // Reported as done, because Paint fills the background itself.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_MOUSEWHEEL: {
      // The high word is signed: a wheel turned away from the user gives a positive delta, which
      // lowers the position and moves the view up.
      const int delta = int16_t(HIWORD(message.WParam));
      if (page_count_ > 0) scroll_change(-1, bars_[bar_vert].pos - delta, bar_vert);
      message.Result = 1;
      return;
    }
    default: break;
  }
  TCustomControl::WndProc(message);
}

void KV_print_preview::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    dragging_ = true;
    dragged_ = false;
    last_mouse_ = {x, y};
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void KV_print_preview::MouseMove(TShiftState shift, int x, int y) {
  if (dragging_ && (x != last_mouse_.x || y != last_mouse_.y)) {
    // Grab and pan: the page follows the mouse (a notch of the wheel is 120 pixels).
    dragged_ = true;
    // Movement is taken from the last mouse position: 5 pixels to the right lower the scroll
    // position by 5, and the page moves right by 5 until the clamp stops it.
    scroll_change(-1, bars_[bar_horz].pos - (x - last_mouse_.x), bar_horz);
    scroll_change(-1, bars_[bar_vert].pos - (y - last_mouse_.y), bar_vert);
    last_mouse_ = {x, y};
  }
  TCustomControl::MouseMove(shift, x, y);
}

void KV_print_preview::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // dragged_ stays set, because Click still has to read it.
  if (button == TMouseButton::mbLeft) dragging_ = false;
  TCustomControl::MouseUp(button, shift, x, y);
}

void KV_print_preview::Click() {
  // The release that ends a drag is no click.
  if (dragged_) {
    dragged_ = false;
    return;
  }
  TCustomControl::Click();
}

void KV_print_preview::KeyDown(uint16_t& key, TShiftState shift) {
  switch (key) {
    case VK_PRIOR:
      // Page Up and Page Down go to the first and the last page, not on by one view.
      set_page_number(0);
      // A key set to 0 counts as used up; the base class is still called, with that 0.
      key = 0;
      break;
    case VK_NEXT:
      set_page_number(std::max(0, page_count_ - 1));
      key = 0;
      break;
    case VK_UP:
      scroll_change(SB_LINEUP, 0, bar_vert);
      key = 0;
      break;
    case VK_DOWN:
      scroll_change(SB_LINEDOWN, 0, bar_vert);
      key = 0;
      break;
    // Swallowed without scrolling, so the base class does not see these keys.
    case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT: key = 0; break;
    default: break;
  }
  TCustomControl::KeyDown(key, shift);
}
