#include "platform/vcl/vcl_msghook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_forms.h"

namespace vcl {

namespace {

unsigned mouse_keys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Whether w lies in the main form's window.
bool in_main_window(const QWidget* w) {
  if (!Application || !Application->MainForm || !Application->MainForm->widget()) return false;
  return w->window() == Application->MainForm->widget()->window();
}

bool is_control_widget(const QWidget* w) {
  auto* bridge = dynamic_cast<const Bridge_Base*>(w);
  return bridge && bridge->control;
}

// The nearest widget up from w that belongs to a control (a scroll box's viewport is
// part of the box), or null.
const QWidget* control_widget_of(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (is_control_widget(w)) return w;
  return nullptr;
}

// Qt hands an ignored mouse or wheel event on to the parents; Windows queues it once,
// for the window under the mouse. Only the first delivery counts.
bool first_mouse_delivery(const QWidget* receiver, QPointF position) {
  if (QWidget::mouseGrabber() == receiver) return true;
  const QWidget* child = receiver->childAt(position.toPoint());
  return child == nullptr || !child->isVisible();
}

class Message_Hook : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!Application || !Application->OnMessage) return false;
    TMessage m;
    if (!message_for_event(receiver, event, m)) return false;
    bool handled = false;
    Application->OnMessage(m, handled);
    return handled;
  }
};

QPointer<Message_Hook>& hook() {
  static QPointer<Message_Hook> instance;
  return instance;
}

}  // namespace

bool message_for_event(QObject* receiver, QEvent* event, TMessage& message) {
  if (!receiver || !receiver->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(receiver);
  if (!in_main_window(w)) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      // A key travels up the parents when the focused widget ignores it; it counts once,
      // and only for the layer's own controls (an embedded spin box keeps its arrows).
      if (w != QApplication::focusWidget() && !(QApplication::focusWidget() == nullptr && w->isWindow()))
        return false;
      if (!is_control_widget(w)) return false;
      auto* k = static_cast<QKeyEvent*>(event);
      const uint16_t vk = vk_from_qt(k->key(), unsigned(k->modifiers()));
      if (vk == 0) return false;
      message = {WM_KEYDOWN, intptr_t(vk), intptr_t(shift_from_qt(unsigned(k->modifiers()))), 0};
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      if (!control_widget_of(w) || !first_mouse_delivery(w, e->position())) return false;
      const QPoint g = e->globalPosition().toPoint();
      message = {WM_MOUSEWHEEL, MAKEWPARAM(int(mouse_keys(e->buttons(), e->modifiers())), e->angleDelta().y()),
                 MAKELPARAM(g.x(), g.y()), 0};
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!control_widget_of(w) || !first_mouse_delivery(w, e->position())) return false;
      const QPoint p = e->position().toPoint();
      message = {WM_MOUSEMOVE, intptr_t(mouse_keys(e->buttons(), e->modifiers())), MAKELPARAM(p.x(), p.y()), 0};
      return true;
    }
    default: return false;
  }
}

void install_message_hook() {
  if (hook() || !QCoreApplication::instance()) return;
  hook() = new Message_Hook;
  hook()->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(hook());
}

void remove_message_hook() {
  if (!hook()) return;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(hook());
  delete hook().data();
}

}  // namespace vcl
