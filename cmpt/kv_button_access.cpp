/*
 * Tells the accessibility layer how to present the two painted button classes and how to press
 * them. A provider registered on first use looks at a control's real type and makes the matching
 * describer, which reads the control afresh at each question, so nothing is cached here. Presses
 * go through KV::press_control, and a disabled control ignores them.
 */
#include "cmpt/kv_button_access.h"

#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "platform/access/control_access.h"

namespace {

class Kv_Button_Describer : public KV::Control_Describer {
public:
  using Control_Describer::Control_Describer;
  // The static_cast relies on the provider below, which makes this describer for a KV_Button only.
  KV_Button& button() const { return static_cast<KV_Button&>(control()); }
  // The buttons of one parent form a radio group whatever their Type: checking one is
  // what a click does.
  int role(int) const override {
    return button().Type == bt_RADIO_BUTTON ? KV::ROLE_SYSTEM_RADIOBUTTON : KV::ROLE_SYSTEM_PUSHBUTTON;
  }
  std::string name(int) const override { return KV::control_name(control()); }
  std::string description(int) const override { return KV::control_description(control()); }
  unsigned state(int) const override {
    return button().Checked() ? KV::STATE_SYSTEM_CHECKED | KV::STATE_SYSTEM_PRESSED : 0u;
  }
  std::vector<KV::Access_Action> actions(int) const override { return {KV::Access_Action::press}; }
  void act(int, KV::Access_Action) override {
    if (control().Enabled()) KV::press_control(control());
  }
};

class Custom_Button_Describer : public KV::Control_Describer {
public:
  using Control_Describer::Control_Describer;
  KV_custom_button& button() const { return static_cast<KV_custom_button&>(control()); }
  int role(int) const override {
    if (button().Separator()) return KV::ROLE_SYSTEM_SEPARATOR;
    // A popup menu alone does not make a menu button: the whole button must open it. Otherwise
    // GroupIndex decides between check and push button.
    if (button().PopupMenu() && button().WholeBtnDropDown) return KV::ROLE_SYSTEM_BUTTONMENU;
    return button().GroupIndex() > 0 ? KV::ROLE_SYSTEM_CHECKBUTTON : KV::ROLE_SYSTEM_PUSHBUTTON;
  }
  std::string name(int) const override { return KV::control_name(control()); }
  std::string description(int) const override { return KV::control_description(control()); }
  unsigned state(int) const override {
    unsigned s = (button().PopupMenu() ? KV::STATE_SYSTEM_HASPOPUP : 0u) | KV::drop_down_key_state(control());
    // A button down with GroupIndex 0 is reported pressed but not checked.
    if (button().Down()) s |= KV::STATE_SYSTEM_PRESSED | (button().GroupIndex() > 0 ? KV::STATE_SYSTEM_CHECKED : 0u);
    return s;
  }
  std::vector<KV::Access_Action> actions(int) const override {
    if (button().Separator()) return {};
    return {KV::Access_Action::press};
  }
  void act(int, KV::Access_Action) override {
    if (control().Enabled()) KV::press_control(control());
  }
};

}  // namespace

void register_button_access() {
  // The initialiser of a local static runs once, so every later button's call adds no second
  // provider.
  static const bool registered = [] {
    KV::add_describer_provider([](vcl::TControl& c) -> std::unique_ptr<KV::Control_Describer> {
      if (dynamic_cast<KV_Button*>(&c)) return std::make_unique<Kv_Button_Describer>(c);
      if (dynamic_cast<KV_custom_button*>(&c)) return std::make_unique<Custom_Button_Describer>(c);
      return nullptr;
    });
    return true;
  }();
  (void)registered;
}
