#pragma once
// TScrollBox, whose scroll bars move its child controls (hidden bars: only the program
// scrolls it, with ScrollBy or the bars' Position), and TScrollBar, the stand-alone bar.
// Any Qt scroll bar can tell what the user does with it as the scroll codes of the
// window messages (report_scroll_codes).
#include <functional>

#include "platform/vcl/vcl_controls.h"

class QScrollBar;

namespace vcl {

// The scroll codes of WM_HSCROLL and WM_VSCROLL (the Win32 values).
enum : int {
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
  SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};

// Tells handler what the user does with bar, as the window messages tell it: the code
// and the bar's position (for SB_THUMBTRACK and SB_THUMBPOSITION the thumb's). As on
// Windows an arrow, a page click or a key moves the bar only when the handler sets its
// value; a dragged thumb follows the mouse, and the wheel moves the bar as Qt does.
// Each press or key that scrolled ends with SB_ENDSCROLL.
using Scroll_Code_Handler = std::function<void(int code, int position)>;
void report_scroll_codes(QScrollBar* bar, Scroll_Code_Handler handler);

enum class TScrollBarKind { sbHorizontal, sbVertical };
// The VCL's names of the scroll codes, in their order.
enum class TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

class TScrollBox;

// One bar of a scroll box: its range is the children's extent, its position how far
// the box is scrolled.
class TControlScrollBar {
public:
  TControlScrollBar(TScrollBox& box, TScrollBarKind kind) : box_(box), kind_(kind) {}
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // 0 .. Range - client size.
  int Position() const { return position_; }
  void SetPosition(int position);
  // The content's extent along the bar, including what is scrolled away.
  int Range() const;
  int Increment = 8;

private:
  friend class TScrollBox;
  TScrollBox& box_;
  TScrollBarKind kind_;
  bool visible_ = true;
  int position_ = 0;
};

class TScrollBox : public TWinControl {
public:
  explicit TScrollBox(TComponent* owner);
  ~TScrollBox() override;

  TControlScrollBar HorzScrollBar{*this, TScrollBarKind::sbHorizontal};
  TControlScrollBar VertScrollBar{*this, TScrollBarKind::sbVertical};

  // Moves every child control by (dx, dy); the bars' positions follow.
  void ScrollBy(int dx, int dy);
  // The area the children show in, less the bars that are shown.
  int ClientWidth() const override;
  int ClientHeight() const override;

  // The wheel turned towards the user (down) or away (up); handled stops the rest.
  std::function<void(TObject* sender, TShiftState shift, TPoint mouse_pos, bool& handled)> OnMouseWheelDown;
  std::function<void(TObject* sender, TShiftState shift, TPoint mouse_pos, bool& handled)> OnMouseWheelUp;

  // Shows or hides the bars and sets their ranges from the children.
  void update_bars();
  void qt_resized(int width, int height) override;

protected:
  bool DoMouseWheel(TShiftState shift, int delta, TPoint pos) override;

private:
  friend class TControlScrollBar;
  bool bar_shown(TScrollBarKind kind) const;
  QScrollBar* horz_ = nullptr;  // owned by the widget
  QScrollBar* vert_ = nullptr;  // owned by the widget
  bool updating_ = false;
};

class TScrollBar : public TWinControl {
public:
  explicit TScrollBar(TComponent* owner);

  TScrollBarKind Kind() const { return kind_; }
  void SetKind(TScrollBarKind kind);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetMin(int min) { SetParams(position_, min, std::max(min, max_)); }
  void SetMax(int max) { SetParams(position_, std::min(min_, max), max); }
  int Position() const { return position_; }
  // Clamped to Min .. Max - PageSize; OnChange runs when it changed (from code, too).
  void SetPosition(int position);
  void SetParams(int position, int min, int max);
  int SmallChange = 1;
  int LargeChange() const { return large_change_; }
  void SetLargeChange(int change);
  int PageSize() const { return page_size_; }
  void SetPageSize(int size);
  TNotifyEvent OnChange;
  // The user scrolled: the position the bar is to take (SmallChange or a page, the
  // PageSize or else LargeChange, away; the thumb's; Min or Max; within the range),
  // which the handler may change.
  std::function<void(TObject* sender, TScrollCode code, int& position)> OnScroll;

private:
  void scrolled(int code, int position);
  void apply();
  QScrollBar* bar() const;
  TScrollBarKind kind_ = TScrollBarKind::sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0, large_change_ = 1, page_size_ = 0;
  bool applying_ = false;
};

}  // namespace vcl
