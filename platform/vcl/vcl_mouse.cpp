#include "platform/vcl/vcl_mouse.h"

#include <QApplication>
#include <QCursor>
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
    if (!allow_disabled && !c->Enabled()) return nullptr;
    return c;
  }
  return nullptr;
}

}  // namespace vcl
