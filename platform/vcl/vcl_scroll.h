#pragma once
// TScrollBox, whose scroll bars move its child controls (hidden bars: only the program
// scrolls it, with ScrollBy or the bars' Position), and TScrollBar, the stand-alone bar.
#include "platform/vcl/vcl_controls.h"

class QScrollBar;

namespace vcl {

enum class TScrollBarKind { sbHorizontal, sbVertical };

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

private:
  void apply();
  QScrollBar* bar() const;
  TScrollBarKind kind_ = TScrollBarKind::sbHorizontal;
  int min_ = 0, max_ = 100, position_ = 0, large_change_ = 1, page_size_ = 0;
  bool applying_ = false;
};

}  // namespace vcl
