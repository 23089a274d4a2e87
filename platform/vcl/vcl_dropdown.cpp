/*
 * Shows a drop-down window that leaves the focus where it was, and closes it when the mouse is
 * pressed elsewhere. SetVisible puts an event filter on the whole application while the window is
 * open; the filter turns an outside press into CM_CANCELMODE, and WndProc answers by hiding the
 * window, which takes the filter off again. The same filter stays on the window's own widget
 * throughout, to hand back an unwanted activation. A small arrow button placed inside an edit
 * completes the pair.
 */
#include "platform/vcl/vcl_dropdown.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_stdctrls.h"

namespace vcl {

// Watches the application's mouse presses while the window is shown.
class Cancel_Mode_Filter : public QObject {
public:
  explicit Cancel_Mode_Filter(TDropDownWindow* window) : window_(window) {}

  // Where the focus was when the window opened: it goes back there at once should the
  // window system activate the window after all.
  QPointer<QWidget> focus_before;

  // Each path returns false, so the filter only observes and the press still reaches its target.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched == window_->widget()) {
      if (QWidget* w = focus_before) {
        w->activateWindow();
        w->setFocus(Qt::ActiveWindowFocusReason);
      }
      return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::NonClientAreaMouseButtonPress)
      return false;
    // The application filter also sees events sent to objects that are no widgets, such as native
    // windows; those are passed over.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !window_->widget()->isVisible()) return false;
    // A press a widget ignores travels on to its parents: only its first receiver counts.
    auto* me = static_cast<QMouseEvent*>(event);
    const QPoint at = me->globalPosition().toPoint();
    if (me->timestamp() == last_time_ && at == last_at_) return false;
    // Stored before the tests below: a press inside the owner that travels on to the owner's
    // parent must be known as a repeat there, or it would close the window.
    last_time_ = me->timestamp();
    last_at_ = at;
    if (inside(w, window_->widget())) return false;
    if (TControl* owner = window_->owner_control(); owner && inside(w, owner->widget())) return false;
    window_->Perform(CM_CANCELMODE, 0, intptr_t(TDropDownWindow::control_of(w)));
    return false;
  }

private:
  // Climbs from the pressed widget through its parents, so a press on any nested child counts as
  // inside.
  static bool inside(const QWidget* w, const QWidget* area) {
    for (; w; w = w->parentWidget())
      if (w == area) return true;
    return false;
  }
  TDropDownWindow* window_;  // not owned: the window owns the filter
  // Starts at the largest value so that a first press with time 0 at (0, 0) is not taken for a
  // repeat.
  quint64 last_time_ = ~quint64(0);
  QPoint last_at_;
};

TDropDownWindow::TDropDownWindow(TComponent* owner, TControl* owner_control)
    : TCustomControl(owner), owner_control_(owner_control), filter_(std::make_unique<Cancel_Mode_Filter>(this)) {
  widget_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
  widget_->setAttribute(Qt::WA_ShowWithoutActivating);
  SetTabStop(false);
  widget_->setFocusPolicy(Qt::NoFocus);
  SetColor(clWindow);
  // The base version is named to record the hidden state without running the override below.
  TControl::SetVisible(false);
  // An activation may arrive after the window has closed again: it is handed back too.
  widget_->installEventFilter(filter_.get());
}

TDropDownWindow::~TDropDownWindow() {
  // qApp is null once the application object is gone, and a window may outlive it.
  if (qApp) qApp->removeEventFilter(filter_.get());
  widget_->removeEventFilter(filter_.get());
}

void TDropDownWindow::SetVisible(bool visible) {
  TControl::SetVisible(visible);
  if (visible) {
    qApp->installEventFilter(filter_.get());
    widget_->setGeometry(Left(), Top(), Width(), Height());
    // Read before show(), while the focus is still where the user left it.
    filter_->focus_before = QApplication::focusWidget();
    widget_->show();
    Realign();  // the window system may have sized it on the way
  } else {
    qApp->removeEventFilter(filter_.get());
    widget_->hide();
  }
}

void TDropDownWindow::SetBounds(int left, int top, int width, int height) {
  TCustomControl::SetBounds(left, top, width, height);
  widget_->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void TDropDownWindow::WndProc(TMessage& m) {
  if (m.Msg != CM_CANCELMODE) return TCustomControl::WndProc(m);
  // The window is hidden first, so the owner control finds it closed when the message arrives.
  if (Visible()) SetVisible(false);
  if (owner_control_) owner_control_->Perform(CM_CANCELMODE, m.WParam, m.LParam);
}

TControl* TDropDownWindow::control_of(QObject* object) {
  // A plain Qt widget inside a control, or a bridge whose control is null, is skipped and the
  // search goes on upwards.
  for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget())
    if (auto* bridge = dynamic_cast<Bridge_Base*>(w); bridge && bridge->control) return bridge->control;
  return nullptr;
}

namespace {
QIcon drop_arrow_icon() {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x40, 0x40, 0x40));
  // A triangle 7 wide and 4 high, pointing down, with its tip at 6.0, the middle of the 12 pixels.
  const QPointF arrow[] = {{2.5, 4.5}, {9.5, 4.5}, {6.0, 8.5}};
  p.drawPolygon(arrow, 3);
  return QIcon(pixmap);
}
}  // namespace

TDropDownButton::TDropDownButton(TEdit* edit, std::function<void()> on_click) : on_click_(std::move(on_click)) {
  action_ = edit->qt_edit()->addAction(drop_arrow_icon(), QLineEdit::TrailingPosition);
  // The lambda holds this, so the button object must stay alive and in place as long as the action
  // can fire.
  QObject::connect(action_, &QAction::triggered, action_, [this] { Click(); });
  // Must follow addAction, which creates the inner button widget that is to lose its focus policy
  // here.
  for (QWidget* button : edit->qt_edit()->findChildren<QWidget*>()) button->setFocusPolicy(Qt::NoFocus);
}

bool TDropDownButton::Visible() const { return action_->isVisible(); }
void TDropDownButton::SetVisible(bool visible) { action_->setVisible(visible); }

void TDropDownButton::Click() {
  if (on_click_) on_click_();
}

}  // namespace vcl
