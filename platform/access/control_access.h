#pragma once
// Accessibility of the controls that paint themselves: the buttons, the ribbon and its
// links. Each such control has a describer, made on Qt's first question about it by
// the first provider that serves it, and the bridge asks the describer every time (a
// control that changed answers the change at once).
//
// What a describer names are parts: 0 is the control itself, other keys (which the
// describer hands out) are what it paints without a widget of its own: a ribbon tab, a
// group, an entry of a closed drop-down. A part's children are further parts or
// controls with their own describer or Qt's plain answers; a control that is shown
// under a part of its parent (a link in a ribbon group) names that part as its parent.
//
// Presses run queued, after the question that asked for them has been answered, as a
// click would: a modal dialog a press opens does not hold the client that pressed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/access/kv_accessible.h"
#include "platform/vcl/vcl_types.h"

namespace vcl {
class TControl;
}

namespace KV {

// A child in a describer's tree: a control (with its own object) or a part of this
// describer's control.
struct Access_Child {
  const vcl::TControl* control = nullptr;
  int part = 0;
};

// One part's value (a progress bar, a spin edit).
struct Access_Value {
  double current = 0, minimum = 0, maximum = 0;
};

class Control_Describer {
public:
  explicit Control_Describer(vcl::TControl& control) : control_(control) {}
  virtual ~Control_Describer() = default;
  Control_Describer(const Control_Describer&) = delete;
  Control_Describer& operator=(const Control_Describer&) = delete;

  vcl::TControl& control() const { return control_; }

  // Whether a part key still names a part (0 always does).
  virtual bool is_part(int part) const { return part == 0; }
  // MSAA roles and states (kv_accessible.h); names and descriptions are Windows-1250.
  virtual int role(int part) const = 0;
  virtual std::string name(int part) const = 0;
  virtual std::string description(int) const { return {}; }
  // Without UNAVAILABLE, INVISIBLE, FOCUSABLE and FOCUSED for part 0 the widget's own
  // enabled, shown and focus states count.
  virtual unsigned state(int part) const = 0;
  // Screen pixels; part 0 may leave it to the widget (an empty rectangle).
  virtual vcl::TRect screen_rect(int) const { return {}; }
  // The children in order; false: the widget's own child widgets (part 0), none (parts).
  virtual bool children(int, std::vector<Access_Child>&) const { return false; }
  // The part under which a child control of this control is shown; 0: the control.
  virtual int part_holding(const vcl::TControl&) const { return 0; }
  virtual std::vector<Access_Action> actions(int) const { return {}; }
  // Runs the action now (the bridge queues it).
  virtual void act(int, Access_Action) {}
  virtual bool value(int, Access_Value&) const { return false; }
  virtual void set_value(int, double) {}

protected:
  // Stable keys for the objects a describer shows as parts (never 0); object_of answers
  // null for a key it never gave.
  int key_of(int kind, const void* object) const;
  std::pair<int, const void*> object_of(int key) const;

private:
  vcl::TControl& control_;  // not owned: the describer goes with the control's widget
  mutable std::vector<std::pair<int, const void*>> keys_;  // key - 1 -> (kind, object)
};

// Makes the describer of a control it serves, or null.
using Describer_Provider = std::function<std::unique_ptr<Control_Describer>(vcl::TControl& control)>;
// Providers are asked in the order they were added, before the bridge's own ones (the
// speed buttons, radio buttons, labels and the ribbon).
void add_describer_provider(Describer_Provider provider);
// Makes Qt ask the bridge for every control's accessible object (from the first call on).
void install_control_access();
// The describer that answers for a control (made now if need be), or null.
Control_Describer* describer_of(const vcl::TControl* control);

// The caption as a screen reader says it: the '&' markers out ("&&" is one '&').
std::string access_caption(std::string_view caption);
// A control's name: its caption, else its hint's first half; its description: the
// hint's second half ("" for a hint without one).
std::string control_name(const vcl::TControl& control);
std::string control_description(const vcl::TControl& control);
// A left click on the control as the mouse gives it (near its left end).
void press_control(vcl::TControl& control);
// FOCUSABLE and FOCUSED while the keyboard of the drop-down that hosts the control is on
// it (a drop-down walks what it hosts without giving it the focus), else 0.
unsigned drop_down_key_state(const vcl::TControl& control);

}  // namespace KV
