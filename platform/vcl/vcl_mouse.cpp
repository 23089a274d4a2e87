/*
 * Reads and moves the Qt cursor in screen pixels, finds the control under a point by climbing from
 * the innermost widget there, and plays a left click on a control as two mouse events.
 */
#include "platform/vcl/vcl_mouse.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/vcl/vcl_bridge.h"

namespace vcl {

namespace {
TMouse the_mouse;
}

TMouse* Mouse = &the_mouse;

TPoint TMouse::CursorPos() const {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

void TMouse::SetCursorPos(TPoint p) { QCursor::setPos(p.x, p.y); }

TControl* FindDragTarget(TPoint screen, bool allow_disabled) {
  for (QWidget* w = QApplication::widgetAt(screen.x, screen.y); w; w = w->parentWidget()) {
    auto* bridge = dynamic_cast<Bridge_Base*>(w);
    if (!bridge || !bridge->control) continue;
    TControl* c = bridge->control;
    // A disabled control ends the search with null; an enabled parent behind it is not offered in
    // its place.
    if (!allow_disabled && !c->Enabled()) return nullptr;
    return c;
  }
  return nullptr;
}

void click_like_mouse(TControl& control) {
  QPointer<QWidget> w = control.widget();
  if (!w) return;
  // A control 100 wide is hit at x = 6, one 8 wide at x = 4, its middle.
  const QPointF at(std::min(6, std::max(w->width() / 2, 0)), w->height() / 2);
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // The press may have closed what held the control.
  if (!w) return;
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

}  // namespace vcl
