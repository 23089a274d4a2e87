/*
 * Passes Windows-style accessibility events on to Qt. NotifyWinEvent shows an event to the hook
 * first, then translates its type and child id and hands it to deliver, which serves the observer
 * before Qt. The hook, the child index and the observer are shared by the whole process and empty
 * until set.
 */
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

Win_Event_Child_Index& child_index() {
  static Win_Event_Child_Index index;
  return index;
}

Qt_Event_Observer& qt_observer() {
  static Qt_Event_Observer observer;
  return observer;
}

void deliver(QAccessibleEvent& e) {
  if (qt_observer()) qt_observer()(e);
  if (QAccessible::isActive()) QAccessible::updateAccessibility(&e);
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

// Returns the hook it replaced, so a caller can put it back.
Win_Event_Hook set_win_event_hook(Win_Event_Hook hook) {
  Win_Event_Hook previous = std::move(event_hook());
  event_hook() = std::move(hook);
  return previous;
}

void set_win_event_child_index(Win_Event_Child_Index index) { child_index() = std::move(index); }

Qt_Event_Observer set_qt_event_observer(Qt_Event_Observer observer) {
  Qt_Event_Observer previous = std::move(qt_observer());
  qt_observer() = std::move(observer);
  return previous;
}

void notify_accessibility(QAccessibleEvent& event) { deliver(event); }

void NotifyWinEvent(unsigned event, const TWinControl* control, long object_id, long child_id) {
  if (!control) return;
  const Win_Event we{event, control, object_id, child_id};
  if (event_hook()) event_hook()(we);
  const QAccessible::Event type = qt_event(event);
  // Reached after the hook, which thus also sees events that have no Qt counterpart or whose
  // control has no widget.
  if (type == QAccessible::InvalidEvent || !control->widget()) return;
  if (!QAccessible::isActive() && !qt_observer()) return;
  // Child 1003 with no index installed becomes -1, the control itself; an index answering 2 gives
  // child 2, and one answering -2 drops the event.
  const int child = child_id != CHILDID_SELF && child_index() ? child_index()(we) : -1;
  if (child < -1) return;
  if (type == QAccessible::StateChanged) {
    // Qt has a class of its own for state changes; the empty State names no particular flag.
    QAccessibleStateChangeEvent e(control->widget(), QAccessible::State());
    e.setChild(child);
    deliver(e);
    return;
  }
  QAccessibleEvent e(control->widget(), type);
  e.setChild(child);
  deliver(e);
}

}  // namespace vcl
