#pragma once
// KV::Accessible: the accessibility object of one window, answering through the
// operations a derived class supplies (child count, names, roles, states, focus).
// attach_window makes Qt's accessibility ask it for that window; the roles and
// states are the MSAA values the windows were written with, mapped to Qt's.
//
// Children are named by child ids (0 the window itself; the derived class decides the
// rest, a grid cell is row * 1000 + column + 1). Qt counts children from 0 without gaps,
// so each object also maps its ids onto a dense index: child_index_count children,
// child_id_at(index) and child_index_of(id). Objects whose children form a table say
// so (get_table_size, get_child_cell) and Qt sees a table of cells.
//
// Either side may go first: a window destroyed before its object leaves the object
// detached (window() null), an object destroyed before its window leaves the window
// with Qt's plain answers; neither reads the other once it is gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/vcl_types.h"

namespace vcl {
class TWinControl;
}

namespace KV {

// MSAA roles and states the windows use.
enum : int {
  ROLE_SYSTEM_MENUPOPUP = 11, ROLE_SYSTEM_MENUITEM = 12,
  ROLE_SYSTEM_WINDOW = 9, ROLE_SYSTEM_CLIENT = 10, ROLE_SYSTEM_GROUPING = 20, ROLE_SYSTEM_SEPARATOR = 21,
  ROLE_SYSTEM_TOOLBAR = 22, ROLE_SYSTEM_TABLE = 24, ROLE_SYSTEM_ROW = 28, ROLE_SYSTEM_CELL = 29,
  ROLE_SYSTEM_PAGETAB = 37, ROLE_SYSTEM_INDICATOR = 39, ROLE_SYSTEM_STATICTEXT = 41, ROLE_SYSTEM_PUSHBUTTON = 43,
  ROLE_SYSTEM_CHECKBUTTON = 44, ROLE_SYSTEM_RADIOBUTTON = 45, ROLE_SYSTEM_COMBOBOX = 46,
  ROLE_SYSTEM_PROGRESSBAR = 48, ROLE_SYSTEM_SPINBUTTON = 52, ROLE_SYSTEM_BUTTONMENU = 57,
  ROLE_SYSTEM_PAGETABLIST = 60,
};
enum : unsigned {
  STATE_SYSTEM_UNAVAILABLE = 0x1,
  STATE_SYSTEM_SELECTED = 0x2,
  STATE_SYSTEM_FOCUSED = 0x4,
  STATE_SYSTEM_PRESSED = 0x8,
  STATE_SYSTEM_CHECKED = 0x10,
  STATE_SYSTEM_READONLY = 0x40,
  STATE_SYSTEM_EXPANDED = 0x200,
  STATE_SYSTEM_COLLAPSED = 0x400,
  STATE_SYSTEM_INVISIBLE = 0x8000,
  STATE_SYSTEM_FOCUSABLE = 0x100000,
  STATE_SYSTEM_SELECTABLE = 0x200000,
  STATE_SYSTEM_HASPOPUP = 0x40000000,
};

// What a part or a child may be asked to do.
enum class Access_Action {
  press,      // what a click does
  show_menu,  // opens the drop-down of a split button or of a painted combo
  toggle,     // ticks or unticks a painted check box
  increase,   // moves a painted marker one step on (right, down)
  decrease,   // one step back
  remove,     // takes a painted object away, as its right click does
};

struct Access_Link;

class Accessible {
public:
  Accessible() = default;
  virtual ~Accessible();
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // Qt asks this object for window from now on (until either of them is destroyed or
  // another window is attached; null detaches).
  void attach_window(vcl::TWinControl* window);
  // The attached window; null when none is attached or it was destroyed.
  vcl::TWinControl* window() const;
  // The control is going: the object detaches and answers nothing from now on (no
  // children, empty names). Derived objects let go of their control here.
  virtual void disconnect();
  bool disconnected() const { return disconnected_; }

  virtual std::unique_ptr<Accessible> create_clone() const = 0;
  // An upper bound of the child ids (not every id below it need be a child).
  virtual int get_child_count() const = 0;
  // Child 0 is the window's client object itself. Names are Windows-1250.
  virtual std::string get_child_name(int child) const = 0;
  virtual int get_child_role(int child) const = 0;
  virtual unsigned get_child_state(int child) const = 0;
  virtual int get_focus_child() const = 0;

  // The children in Qt's order. By default ids 1 .. get_child_count are the children,
  // index i being id i + 1.
  virtual int child_index_count() const;
  virtual int child_id_at(int index) const;  // 0 for an index outside
  virtual int child_index_of(int child) const;  // -1 for 0 and ids that are no child
  bool is_child(int child) const { return child == 0 || child_index_of(child) >= 0; }
  // A child's place on the screen; empty when it is not shown.
  virtual vcl::TRect get_child_rect(int child) const;
  // Children that form a table, in rows of cols (row after row in index order).
  virtual bool get_table_size(int& rows, int& cols) const;
  virtual bool get_child_cell(int child, int& row, int& col) const;

  // What a child offers beyond its name: actions (run queued, after the client's
  // question is answered, as a click would be) and, for a child whose text a client may
  // write (a cell), that text as it is kept, and the writing, which goes the user's road
  // (false: refused, nothing changed). Texts are Windows-1250.
  virtual std::vector<Access_Action> get_child_actions(int) const { return {}; }
  virtual void do_child_action(int, Access_Action) {}
  virtual bool child_text_editable(int) const { return false; }
  virtual std::string get_child_text(int) const { return {}; }
  virtual bool set_child_text(int, const std::string&) { return false; }

  // NotifyWinEvent: EVENT_OBJECT_FOCUS and EVENT_OBJECT_SELECTION on the client object for
  // a child (0: the window itself), so a screen reader announces it.
  void notify_focus(long child = 0);
  void notify_selection(long child = 0);

private:
  void detach();
  std::shared_ptr<Access_Link> link_;  // shared with the window's Qt interface
  vcl::TWinControl* window_ = nullptr;  // not owned; cleared when its widget goes
  bool disconnected_ = false;
};

// The accessible object attached to a window, or null (tests, the bridge).
Accessible* accessible_of(const vcl::TWinControl* window);

// Makes (and attaches) the accessible object of a control on Qt's first question about
// it, or answers null for controls it does not serve. Providers are asked in the order
// they were added.
using Accessible_Provider = std::function<Accessible*(vcl::TWinControl& control)>;
void add_accessible_provider(Accessible_Provider provider);

}  // namespace KV
