#pragma once
// NotifyWinEvent: a control tells accessibility clients that its focus or selection
// moved, naming the child it moved to (a grid cell is row * 1000 + column + 1; 0, the
// control itself). The event reaches Qt's accessibility as an event on the control's
// widget with that child, and the hook (tests) sees every event, active clients or not.
#include <functional>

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

}  // namespace vcl
