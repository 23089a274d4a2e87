#pragma once
// KV_print_preview: the pages of a document one under the other, scrolled with two bars,
// the wheel, the keys or by dragging the page. It knows nothing of reports: it asks its
// owner (OnDrawPage) to draw page n into a bitmap, and keeps three page bitmaps
// whatever the document's length, so a page is drawn only when it enters the window
// of three pages around the one at the top of the view. Pages count from 0.
#include <array>
#include <functional>

#include "cmpt/cmpt_common.h"
#include "platform/vcl/vcl_controls.h"

class QAbstractScrollArea;

class KV_print_preview : public vcl::TCustomControl {
public:
  // Which bar: the Win32 SB_HORZ and SB_VERT.
  enum Bar : int { bar_horz = 0, bar_vert = 1 };
  // One bar's state as Windows keeps it: the range, the page and the position, which
  // stays within minimum .. maximum - page.
  struct Scroll_State {
    int min = 0, max = 0, page = 0, pos = 0;
    bool shown = false;
  };

  explicit KV_print_preview(vcl::TComponent* owner);
  ~KV_print_preview() override;

  int MarginX() const { return margin_[0]; }
  int MarginY() const { return margin_[1]; }
  // Index 0 MarginX, 1 MarginY (pixels round the pages); another index is ignored.
  void set_margin(int index, int value);
  int PageCount() const { return page_count_; }
  int PageWidth() const { return page_width_; }    // of a page bitmap
  int PageHeight() const { return page_height_; }
  // The page at the top of the view (about a third down it).
  int PageNumber() const { return page_number_; }
  // Scrolls to page n.
  void set_page_number(int n);
  bool Centered = false;
  // Kept with the control for the look; the painting does not use it.
  KV_Colors* Colors() { return &colors_; }
  void set_colors(const KV_Colors& colors) { colors_.Assign(&colors); }

  std::function<void(vcl::TObject* sender, vcl::TBitmap* bitmap, int page)> OnDrawPage;
  std::function<void(vcl::TObject* sender, int page)> OnChangePage;

  // A document of count pages, each drawn into a bitmap of width x height; the view
  // goes to the left end and shows the pages again.
  void set_pages(int count, int width, int height);
  // What a bar was asked to do: a scroll code (SB_*) or -1 for position.
  void scroll_change(int code, int position, Bar bar);
  // Brings the three bitmaps round the page at the top of the view.
  void scroll_content();
  // The area of page i in client pixels.
  vcl::TRect page_rect(int i) const;

  const Scroll_State& horz() const { return bars_[bar_horz]; }
  const Scroll_State& vert() const { return bars_[bar_vert]; }
  // The pages the three bitmaps hold (the second and third may repeat the one before
  // for a short document).
  std::array<int, 3> cached_pages() const { return {slots_[0].page, slots_[1].page, slots_[2].page}; }
  const vcl::TBitmap& cached_bitmap(int slot) const { return *slots_[size_t(slot)].bitmap; }

  int ClientWidth() const override;
  int ClientHeight() const override;
  void WndProc(vcl::TMessage& message) override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void Click() override;

protected:
  void Resize() override;
  void Paint() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

private:
  struct Slot {
    std::unique_ptr<vcl::TBitmap> bitmap;
    int page = 0;
  };
  int x_offset() const;
  void load_bitmap(Slot& slot, int page);
  void draw_page(const vcl::TBitmap& bitmap, const vcl::TRect& r);
  void lay_out_bars();
  void apply_bars();
  void set_position(Bar bar, int position);

  QAbstractScrollArea* area_;  // the control's widget
  int margin_[2] = {10, 10};
  int page_count_ = 0, page_width_ = 0, page_height_ = 0;
  int page_number_ = 0;
  KV_Colors colors_;
  std::array<Slot, 3> slots_;
  Scroll_State bars_[2];
  bool dragging_ = false;
  vcl::TPoint last_mouse_{};
  bool dragged_ = false;  // the mouse moved since the press: its release is no click
  bool applying_bars_ = false;
};
