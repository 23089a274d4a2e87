#pragma once
// NotifyWinEvent: a control tells accessibility clients that its focus or selection
// moved, naming the child it moved to (a grid cell is row * 1000 + column + 1; 0, the
// control itself). The event reaches Qt's accessibility as an event on the control's
// widget with that child, and the hook (tests) sees every event, active clients or not.
// Which of Qt's children a child id is only the accessibility layer knows: it installs
// the child index; without one an event goes to the widget itself.
#include <functional>

class QAccessibleEvent;

namespace vcl {

class TWinControl;

enum : unsigned {
  EVENT_OBJECT_FOCUS = 0x8005,
  EVENT_OBJECT_SELECTION = 0x8006,
  EVENT_OBJECT_STATECHANGE = 0x800A,
  EVENT_OBJECT_NAMECHANGE = 0x800C,
  EVENT_OBJECT_VALUECHANGE = 0x800E,
};
enum : long { OBJID_CLIENT = -4, CHILDID_SELF = 0 };

struct Win_Event {
  unsigned event = 0;
  const TWinControl* control = nullptr;  // not owned
  long object_id = OBJID_CLIENT;
  long child_id = CHILDID_SELF;
};

void NotifyWinEvent(unsigned event, const TWinControl* control, long object_id, long child_id);

using Win_Event_Hook = std::function<void(const Win_Event& event)>;
Win_Event_Hook set_win_event_hook(Win_Event_Hook hook);

// Qt's index of the event's child: -1 the control itself, below -1 no such child (the
// event is not passed on).
using Win_Event_Child_Index = std::function<int(const Win_Event& event)>;
void set_win_event_child_index(Win_Event_Child_Index index);

// Every event as it goes to Qt. Qt passes events on only while an assistive client is
// active (never on the offscreen platform); the observer (tests) sees them either way.
// Returns the observer it replaced.
using Qt_Event_Observer = std::function<void(QAccessibleEvent& event)>;
Qt_Event_Observer set_qt_event_observer(Qt_Event_Observer observer);

// An event a control builds itself (a state or a value that changed, the keyboard on a
// part it paints): the same road, the observer and then Qt.
void notify_accessibility(QAccessibleEvent& event);

}  // namespace vcl
