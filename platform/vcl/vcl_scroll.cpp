/*
 * Translates between Qt's scroll bars and VCL-style scrolling. A reporter object turns a bar's
 * signals and events into scroll codes for a handler; the stand-alone bar uses it to compute a
 * target, offer it to OnScroll and store it through SetParams. The scroll box has no scrolled
 * canvas: scrolling moves the child controls themselves, and the bar position records how far they
 * have gone. Both controls write their state back to the Qt bar under a flag, so that the bar's
 * own valueChanged signal does not start a second scroll.
 */
#include "platform/vcl/vcl_scroll.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"

namespace vcl {

namespace {
constexpr int BAR = 16;  // thickness of a shown bar, pixels

// Turns a bar's actions, releases and keys into scroll codes.
class Scroll_Code_Reporter : public QObject {
public:
  Scroll_Code_Reporter(QScrollBar* bar, Scroll_Code_Handler handler)
      : QObject(bar), bar_(bar), handler_(std::move(handler)) {
    // The filter sees the mouse and key releases, for which the slider has no signal that would
    // end a click or key scroll.
    bar->installEventFilter(this);
    connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) { on_action(action); });
    connect(bar, &QAbstractSlider::sliderReleased, this, [this] {
      handler_(SB_THUMBPOSITION, bar_->sliderPosition());
      handler_(SB_ENDSCROLL, bar_->value());
    });
  }

protected:
  // Returns false throughout, so the bar still handles the event itself. Without a scroll pending
  // in acted_, a release reports nothing.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != bar_ || !acted_) return false;
    // The end of a click or key that scrolled; a drag ends with the thumb's release.
    const bool released = (e->type() == QEvent::MouseButtonRelease && !bar_->isSliderDown()) ||
                          (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat());
    if (released) {
      acted_ = false;
      handler_(SB_ENDSCROLL, bar_->value());
    }
    return false;
  }

private:
  // Maps a slider action to its code. A move counts as thumb tracking only while the thumb is held
  // down; other moves pass without a code and reach listeners as a plain value change.
  void on_action(int action) {
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove:
        if (bar_->isSliderDown()) handler_(SB_THUMBTRACK, bar_->sliderPosition());
        return;
      default: return;
    }
    // Qt has stepped the slider already; the handler decides where the bar goes.
    const int before = bar_->value();
    // value() still holds the old position here, because Qt copies the slider position into it
    // after this signal. Putting the slider back makes that copy change nothing, unless the
    // handler sets a new value.
    bar_->setSliderPosition(before);
    acted_ = true;
    handler_(code, before);
  }

  QScrollBar* bar_;  // not owned: the bar owns this reporter
  Scroll_Code_Handler handler_;
  bool acted_ = false;  // a click or key scrolled; its release ends the scroll
};
}  // namespace

void report_scroll_codes(QScrollBar* bar, Scroll_Code_Handler handler) {
  new Scroll_Code_Reporter(bar, std::move(handler));  // owned by the bar
}

// ---- TControlScrollBar -------------------------------------------------------------

void TControlScrollBar::SetVisible(bool visible) {
  visible_ = visible;
  box_.update_bars();
}

// Children's coordinates shift as the box scrolls, so the distance scrolled is added back. A child
// ending at 300 ends at 250 once the box is scrolled by 50, and 250 + 50 gives 300 again. Hidden
// children do not count.
int TControlScrollBar::Range() const {
  int extent = 0;
  for (int i = 0; i < box_.ControlCount(); ++i) {
    const TControl* c = box_.Controls(i);
    if (!c->Visible()) continue;
    extent = std::max(extent, kind_ == TScrollBarKind::sbVertical ? c->Top() + c->Height() : c->Left() + c->Width());
  }
  return extent + position_;
}

void TControlScrollBar::SetPosition(int position) {
  const int client = kind_ == TScrollBarKind::sbVertical ? box_.ClientHeight() : box_.ClientWidth();
  // With a range of 300 and a client size of 100 the position stays within 0 .. 200; content
  // smaller than the box pins it to 0.
  position = std::clamp(position, 0, std::max(0, Range() - client));
  // Children move against the position: going from 50 to 80 gives a delta of -30, which shifts
  // them up or left by 30. ScrollBy then stores the new position, so it is not set here.
  const int delta = position_ - position;
  if (delta == 0) return;
  if (kind_ == TScrollBarKind::sbVertical) box_.ScrollBy(0, delta);
  else box_.ScrollBy(delta, 0);
}

// ---- TScrollBox ----------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
  horz_ = new QScrollBar(Qt::Horizontal, widget());
  vert_ = new QScrollBar(Qt::Vertical, widget());
  for (QScrollBar* b : {horz_, vert_}) {
    b->hide();
    b->setFocusPolicy(Qt::NoFocus);
  }
  // The user's change of the bar scrolls the box; changes made by update_bars are skipped through
  // updating_.
  QObject::connect(horz_, &QScrollBar::valueChanged, horz_, [this](int v) {
    if (!updating_) HorzScrollBar.SetPosition(v);
  });
  QObject::connect(vert_, &QScrollBar::valueChanged, vert_, [this](int v) {
    if (!updating_) VertScrollBar.SetPosition(v);
  });
}

TScrollBox::~TScrollBox() = default;

bool TScrollBox::bar_shown(TScrollBarKind kind) const {
  const TControlScrollBar& bar = kind == TScrollBarKind::sbVertical ? VertScrollBar : HorzScrollBar;
  if (!bar.Visible()) return false;
  // Compared with the full size, not the client size: ClientWidth and ClientHeight call this
  // method and would recurse without end.
  const int room = kind == TScrollBarKind::sbVertical ? Height() : Width();
  return bar.Range() > room;
}

int TScrollBox::ClientWidth() const { return Width() - (bar_shown(TScrollBarKind::sbVertical) ? BAR : 0); }
int TScrollBox::ClientHeight() const { return Height() - (bar_shown(TScrollBarKind::sbHorizontal) ? BAR : 0); }

void TScrollBox::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // A copy: moving a child may realign the others.
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  for (TControl* c : children) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  // Range adds the position to the children's places, so both must have moved before the bars are
  // updated. A dy of -30 turns position 50 into 80.
  HorzScrollBar.position_ -= dx;
  VertScrollBar.position_ -= dy;
  update_bars();
}

void TScrollBox::update_bars() {
  // setRange and setValue can emit valueChanged, which would scroll the box from inside its own
  // update.
  updating_ = true;
  const bool h = bar_shown(TScrollBarKind::sbHorizontal);
  const bool v = bar_shown(TScrollBarKind::sbVertical);
  horz_->setVisible(h);
  vert_->setVisible(v);
  if (h) {
    // When both bars show, each stops short of the corner by the other's thickness.
    horz_->setGeometry(0, Height() - BAR, Width() - (v ? BAR : 0), BAR);
    // The same upper limit as in TControlScrollBar::SetPosition, so the end of the bar is the end
    // of the scrolling.
    horz_->setRange(0, std::max(0, HorzScrollBar.Range() - ClientWidth()));
    horz_->setPageStep(ClientWidth());
    horz_->setSingleStep(HorzScrollBar.Increment);
    horz_->setValue(HorzScrollBar.Position());
    // The children share the bar's parent widget and could otherwise cover it.
    horz_->raise();
  }
  if (v) {
    vert_->setGeometry(Width() - BAR, 0, BAR, Height() - (h ? BAR : 0));
    vert_->setRange(0, std::max(0, VertScrollBar.Range() - ClientHeight()));
    vert_->setPageStep(ClientHeight());
    vert_->setSingleStep(VertScrollBar.Increment);
    vert_->setValue(VertScrollBar.Position());
    vert_->raise();
  }
  updating_ = false;
}

void TScrollBox::qt_resized(int width, int height) {
  TWinControl::qt_resized(width, height);
  update_bars();
}

// The base class gets the wheel first; only if it declines does the event for the direction run.
// The box does not scroll by itself here, and the result is what the event put in handled.
bool TScrollBox::DoMouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TWinControl::DoMouseWheel(shift, delta, pos)) return true;
  bool handled = false;
  if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, shift, pos, handled);
  if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, shift, pos, handled);
  return handled;
}

// ---- TScrollBar ----------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner, new Bridge<QScrollBar>(nullptr, Qt::Horizontal)) {
  static_cast<Bridge<QScrollBar>*>(widget())->control = this;
  SetBounds(0, 0, 121, 17);
  // Catches value changes that come without a scroll code, such as the wheel's: they set the
  // position and run OnChange, but not OnScroll.
  QObject::connect(bar(), &QScrollBar::valueChanged, bar(), [this](int v) {
    if (!applying_) SetPosition(v);
  });
  report_scroll_codes(bar(), [this](int code, int position) { scrolled(code, position); });
  apply();
}

void TScrollBar::scrolled(int code, int position) {
  // The last position leaves one page visible: with 0 .. 100 and a page size of 10 it is 91,
  // showing 91 to 100.
  const int last = page_size_ > 0 ? std::max(min_, max_ - page_size_ + 1) : max_;
  const int page = page_size_ > 0 ? page_size_ : large_change_;  // the bar's page step
  int target = position_;
  switch (code) {
    case SB_LINEUP: target = position_ - SmallChange; break;
    case SB_LINEDOWN: target = position_ + SmallChange; break;
    case SB_PAGEUP: target = position_ - page; break;
    case SB_PAGEDOWN: target = position_ + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = position; break;
    case SB_TOP: target = min_; break;
    case SB_BOTTOM: target = last; break;
    // SB_ENDSCROLL lands here and keeps the current position, yet OnScroll still hears of it
    // below.
    default: break;
  }
  target = std::clamp(target, min_, last);
  // The cast relies on TScrollCode listing its names in the order of the SB_ values. The handler
  // gets target by reference, and SetPosition clamps whatever it leaves there.
  if (OnScroll) OnScroll(this, TScrollCode(code), target);
  SetPosition(target);
}

QScrollBar* TScrollBar::bar() const { return static_cast<QScrollBar*>(widget()); }

void TScrollBar::SetKind(TScrollBarKind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  // The bar turns round: width and height swap, as in the VCL.
  SetBounds(Left(), Top(), Height(), Width());
  apply();
}

void TScrollBar::SetPosition(int position) { SetParams(position, min_, max_); }

// The one place where range and position change. A max below min is raised to min, and the bar is
// brought up to date before OnChange runs, so the handler sees the finished state.
void TScrollBar::SetParams(int position, int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  const int last = page_size_ > 0 ? std::max(min_, max_ - page_size_ + 1) : max_;
  position = std::clamp(position, min_, last);
  const bool moved = position != position_;
  position_ = position;
  apply();
  if (moved && OnChange) OnChange(this);
}

void TScrollBar::SetLargeChange(int change) {
  large_change_ = std::max(1, change);
  apply();
}

void TScrollBar::SetPageSize(int size) {
  // At most the whole range: for 0 .. 100 that is 101, which leaves 0 as the only position.
  page_size_ = std::clamp(size, 0, max_ - min_ + 1);
  SetParams(position_, min_, max_);
}

void TScrollBar::apply() {
  // Changing the range or value makes the bar emit valueChanged; the flag keeps that from coming
  // back through SetPosition halfway through the update.
  applying_ = true;
  bar()->setOrientation(kind_ == TScrollBarKind::sbVertical ? Qt::Vertical : Qt::Horizontal);
  bar()->setRange(min_, page_size_ > 0 ? std::max(min_, max_ - page_size_ + 1) : max_);
  bar()->setPageStep(page_size_ > 0 ? page_size_ : large_change_);
  bar()->setSingleStep(SmallChange);
  bar()->setValue(position_);
  applying_ = false;
}

}  // namespace vcl
