#pragma once
// KV::Accessible: the accessibility object of one window, answering through the
// operations a derived class supplies (child count, names, roles, states, focus).
// attach_window makes Qt's accessibility ask it for that window; the roles and
// states are the MSAA values the windows were written with, mapped to Qt's.
#include <memory>
#include <string>

namespace vcl {
class TWinControl;
}

namespace KV {

// MSAA roles and states the windows use.
enum : int { ROLE_SYSTEM_WINDOW = 9, ROLE_SYSTEM_CLIENT = 10, ROLE_SYSTEM_TABLE = 24, ROLE_SYSTEM_CELL = 29 };
enum : unsigned {
  STATE_SYSTEM_FOCUSED = 0x4,
  STATE_SYSTEM_SELECTED = 0x2,
  STATE_SYSTEM_READONLY = 0x40,
  STATE_SYSTEM_FOCUSABLE = 0x100000,
};

class Accessible {
public:
  Accessible() = default;
  virtual ~Accessible();
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // Qt asks this object for window from now on (until it is destroyed).
  void attach_window(vcl::TWinControl* window);
  vcl::TWinControl* window() const { return window_; }

  virtual std::unique_ptr<Accessible> create_clone() const = 0;
  virtual int get_child_count() const = 0;
  // Child 0 is the window's client object itself. Names are Windows-1250.
  virtual std::string get_child_name(int child) const = 0;
  virtual int get_child_role(int child) const = 0;
  virtual unsigned get_child_state(int child) const = 0;
  virtual int get_focus_child() const = 0;

  // NotifyWinEvent: EVENT_OBJECT_FOCUS and EVENT_OBJECT_SELECTION on the client object for
  // a child (0: the window itself), so a screen reader announces it.
  void notify_focus(long child = 0);
  void notify_selection(long child = 0);

private:
  vcl::TWinControl* window_ = nullptr;  // not owned
};

// The accessible object attached to a window, or null (tests, the bridge).
Accessible* accessible_of(const vcl::TWinControl* window);

}  // namespace KV
