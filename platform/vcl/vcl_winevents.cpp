#include "platform/vcl/vcl_winevents.h"

#include <QAccessible>
#include <QWidget>

#include "platform/vcl/vcl_controls.h"

namespace vcl {

namespace {

Win_Event_Hook& event_hook() {
  static Win_Event_Hook hook;
  return hook;
}

QAccessible::Event qt_event(unsigned event) {
  switch (event) {
    case EVENT_OBJECT_FOCUS: return QAccessible::Focus;
    case EVENT_OBJECT_SELECTION: return QAccessible::Selection;
    case EVENT_OBJECT_STATECHANGE: return QAccessible::StateChanged;
    case EVENT_OBJECT_NAMECHANGE: return QAccessible::NameChanged;
    case EVENT_OBJECT_VALUECHANGE: return QAccessible::ValueChanged;
    default: return QAccessible::InvalidEvent;
  }
}

}  // namespace

Win_Event_Hook set_win_event_hook(Win_Event_Hook hook) {
  Win_Event_Hook previous = std::move(event_hook());
  event_hook() = std::move(hook);
  return previous;
}

void NotifyWinEvent(unsigned event, const TWinControl* control, long object_id, long child_id) {
  if (!control) return;
  if (event_hook()) event_hook()(Win_Event{event, control, object_id, child_id});
  const QAccessible::Event type = qt_event(event);
  if (type == QAccessible::InvalidEvent || !QAccessible::isActive() || !control->widget()) return;
  if (type == QAccessible::StateChanged) {
    QAccessibleStateChangeEvent e(control->widget(), QAccessible::State());
    if (child_id > 0) e.setChild(int(child_id - 1));
    QAccessible::updateAccessibility(&e);
    return;
  }
  QAccessibleEvent e(control->widget(), type);
  // Qt counts children from 0; child id 0 is the control itself.
  if (child_id > 0) e.setChild(int(child_id - 1));
  QAccessible::updateAccessibility(&e);
}

}  // namespace vcl
