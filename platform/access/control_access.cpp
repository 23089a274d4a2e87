/*
 * Answers accessibility clients for VCL controls through Qt's QAccessible. Qt calls factory for a
 * widget; describer_for finds the widget's control and asks the providers for a Control_Describer,
 * and if one is given a Control_Iface lays its answers over Qt's own. Parts that a control paints
 * without a widget get a Part_Iface, made and kept by the owner's Control_Iface under an integer
 * key, where 0 means the control itself. Interfaces hold no describer but look it up in the shared
 * describers() map on each question. Describer actions run later, from the event loop.
 */
#include "platform/access/control_access.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <map>

#include "platform/access/access_qt.h"
#include "platform/access/ribbon_access.h"
#include "platform/ribbon/ribbon_views.h"
#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_buttons.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_text.h"

namespace KV {

// Keys are positions plus one, which leaves 0 for the control itself: the third distinct pair gets
// key 3 and object_of(3) reads keys_[2]. Pairs are appended and not reordered, so a key a client
// already holds keeps its meaning. The search is linear.
int Control_Describer::key_of(int kind, const void* object) const {
  const std::pair<int, const void*> wanted{kind, object};
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == wanted) return int(i) + 1;
  keys_.push_back(wanted);
  return int(keys_.size());
}

std::pair<int, const void*> Control_Describer::object_of(int key) const {
  // Key 0, the control itself, also ends here, as do keys not handed out yet.
  if (key < 1 || key > int(keys_.size())) return {0, nullptr};
  return keys_[size_t(key - 1)];
}

std::string access_caption(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // The marker is dropped and the character after it copied unseen, so "&Open" gives "Open" and
    // "A && B" gives "A & B". An '&' at the very end is dropped.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    else if (caption[i] == '&') continue;
    out += caption[i];
  }
  return out;
}

namespace {

// Providers registered through add_describer_provider. Being a local static, the list exists at
// first use, even if that comes during start-up of another source file.
std::vector<Describer_Provider>& providers() {
  static std::vector<Describer_Provider> list;
  return list;
}
// The platform's own providers, asked after the registered ones, so a registered provider can take
// over a control type that is also handled here.
std::vector<Describer_Provider>& own_providers() {
  static std::vector<Describer_Provider> list;
  return list;
}

// Which describer answers for which widget; an entry goes with its widget. Never freed:
// widgets left to the end of the program still report their going.
std::map<const QWidget*, std::unique_ptr<Control_Describer>>& describers() {
  static auto* map = new std::map<const QWidget*, std::unique_ptr<Control_Describer>>;
  return *map;
}

// Null for a null widget, for a plain Qt widget and for a bridge whose control has let go.
vcl::TControl* control_of(const QWidget* w) {
  auto* bridge = dynamic_cast<const vcl::Bridge_Base*>(w);
  return bridge ? bridge->control : nullptr;
}

// The describer made for w, while its control lives (a control being destroyed has
// already let go of its widget's bridge).
Control_Describer* existing(const QWidget* w) {
  if (!w) return nullptr;
  auto it = describers().find(w);
  // Compares addresses and reads nothing from the control, which may be gone by now.
  if (it == describers().end() || control_of(w) != &it->second->control()) return nullptr;
  return it->second.get();
}

// Returns the describer already made, or makes one from the first provider that does not answer
// null. Null means the widget is left to Qt. A failed search is not remembered, so the providers
// are asked again next time.
Control_Describer* describer_for(QWidget* w) {
  if (Control_Describer* d = existing(w)) return d;
  vcl::TControl* control = control_of(w);
  if (!control) return nullptr;
  for (const auto* list : {&providers(), &own_providers()})
    for (const Describer_Provider& provide : *list)
      if (std::unique_ptr<Control_Describer> d = provide(*control)) {
        Control_Describer* made = d.get();
        // Assignment also replaces an entry left from an earlier control of the same widget.
        describers()[w] = std::move(d);
        // The widget is already being torn down when this signal comes, so w serves as a map key
        // and is not dereferenced. Erasing a key that is gone does nothing.
        QObject::connect(w, &QObject::destroyed, [w] { describers().erase(w); });
        return made;
      }
  return nullptr;
}

void add_state(QAccessible::State& s, unsigned st, int role) {
  // apply_state may clear flags, so it works on a fresh state and the result is merged with "or".
  // Applied to s directly, a describer that reports no focus would wipe out the focus Qt has
  // reported.
  QAccessible::State add;
  apply_state(add, st);
  s.disabled = s.disabled || add.disabled;
  s.selected = s.selected || add.selected;
  s.focusable = s.focusable || add.focusable;
  s.focused = s.focused || add.focused;
  s.readOnly = s.readOnly || add.readOnly;
  s.selectable = s.selectable || add.selectable;
  s.pressed = s.pressed || add.pressed;
  s.checked = s.checked || add.checked;
  s.expanded = s.expanded || add.expanded;
  s.collapsed = s.collapsed || add.collapsed;
  s.invisible = s.invisible || add.invisible;
  s.hasPopup = s.hasPopup || add.hasPopup;
  // An unchecked box or radio button must still show that it can be checked. For a menu item only
  // a present check mark tells that, so an unchecked one is not marked checkable.
  if (role == ROLE_SYSTEM_CHECKBUTTON || role == ROLE_SYSTEM_RADIOBUTTON) s.checkable = true;
  if (role == ROLE_SYSTEM_MENUITEM && add.checked) s.checkable = true;
}

// VCL gives edges and Qt wants a size: left 10, right 110 becomes x 10, width 100.
QRect to_qrect(const vcl::TRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Runs an action once the client's question is answered, if the part is still there.
void queue_action(QWidget* owner, int part, const QString& name) {
  Control_Describer* d = existing(owner);
  if (!d || !d->is_part(part)) return;
  // The client sends a name, so it is matched against the names of the actions the part offers
  // now. A name that matches none does nothing.
  for (Access_Action a : d->actions(part)) {
    if (action_name(a) != name) continue;
    QPointer<QWidget> guard(owner);
    // Everything is looked up again when the timer fires, because the control or the part may have
    // gone since the request. With owner as its context, the timer's call is dropped if the widget
    // is destroyed.
    QTimer::singleShot(0, owner, [guard, part, a] {
      if (Control_Describer* now = existing(guard.data()); now && now->is_part(part)) now->act(part, a);
    });
    return;
  }
}

class Control_Iface;

// A value (a progress bar's, a spin edit's) as its describer gives it.
class Described_Value : public QAccessibleValueInterface {
public:
  QVariant currentValue() const override { return value().current; }
  void setCurrentValue(const QVariant& v) override {
    // Passed on at once, not queued as actions are.
    if (Control_Describer* des = value_describer()) des->set_value(value_part(), v.toDouble());
  }
  QVariant maximumValue() const override { return value().maximum; }
  QVariant minimumValue() const override { return value().minimum; }
  QVariant minimumStepSize() const override { return 1; }

protected:
  virtual Control_Describer* value_describer() const = 0;
  virtual int value_part() const = 0;

private:
  Access_Value value() const {
    Access_Value v;
    if (Control_Describer* des = value_describer()) des->value(value_part(), v);
    return v;
  }
};

// A part a control paints: it names its control's widget and its key and asks the
// describer on every question, so it answers nothing once either is gone.
class Part_Iface : public QAccessibleInterface, public QAccessibleActionInterface, public Described_Value {
public:
  Part_Iface(QWidget* owner, int part, int parent_part) : owner_(owner), part_(part), parent_part_(parent_part) {}

  Control_Describer* d() const {
    Control_Describer* d = existing(owner_.data());
    // The control may live on while one of its painted parts disappears; is_part catches that
    // case.
    return d && d->is_part(part_) ? d : nullptr;
  }

  bool isValid() const override { return d() != nullptr; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    Control_Describer* des = d();
    if (!des) return {};
    if (t == QAccessible::Name) return vcl::to_qstring(des->name(part_));
    if (t == QAccessible::Description) return vcl::to_qstring(des->description(part_));
    if (t == QAccessible::Value) {
      Access_Value v;
      // A part without a value answers with an empty string, not with a zero.
      if (des->value(part_, v)) return QString::number(v.current);
    }
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Parts are recognised by widget and key, so index_in needs no pointer to the interface it is
  // looking for.
  bool matches(const QWidget* owner, int part) const { return owner_.data() == owner && part_ == part; }
  QRect rect() const override {
    Control_Describer* des = d();
    return des ? to_qrect(des->screen_rect(part_)) : QRect();
  }
  QAccessible::Role role() const override {
    Control_Describer* des = d();
    return des ? qt_role(des->role(part_)) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    Control_Describer* des = d();
    if (!des) {
      s.invalid = true;
      return s;
    }
    add_state(s, des->state(part_), des->role(part_));
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    Control_Describer* des = d();
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    Access_Value v;
    // The value interface is offered only while the describer reports a value, so a client does
    // not take a plain part for a progress bar.
    if (t == QAccessible::ValueInterface && des && des->value(part_, v)) return static_cast<QAccessibleValueInterface*>(this);
    return nullptr;
  }

  // --- actions ---------------------------------------------------------------------
  QStringList actionNames() const override {
    QStringList names;
    if (Control_Describer* des = d())
      for (Access_Action a : des->actions(part_)) names << action_name(a);
    return names;
  }
  void doAction(const QString& name) override { queue_action(owner_.data(), part_, name); }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  Control_Describer* value_describer() const override { return d(); }
  int value_part() const override { return part_; }

private:
  // Built anew on each call, so an index a client got earlier may mean another child once the
  // control has changed.
  std::vector<Access_Child> kids() const {
    std::vector<Access_Child> list;
    if (Control_Describer* des = d()) des->children(part_, list);
    return list;
  }
  QPointer<QWidget> owner_;
  int part_;
  int parent_part_;
};

// A control's own object: Qt's answers for a widget, with the describer's on top.
class Control_Iface : public QAccessibleWidget, public Described_Value {
public:
  explicit Control_Iface(QWidget* w) : QAccessibleWidget(w) {}
  ~Control_Iface() override {
    // The parts are registered with Qt, which would keep them after this object; they go with the
    // control's interface that made them.
    for (const auto& [part, id] : parts_) QAccessible::deleteAccessibleInterface(id);
  }

  // A plain lookup is enough, since factory creates this interface only after describer_for has
  // made the describer.
  Control_Describer* d() const { return existing(widget()); }

  // The interface of a part (made and registered with Qt on first use).
  QAccessibleInterface* part_iface(int part, int parent_part) const {
    // Lets callers treat the control as the parent of its top-level parts without a special case.
    if (part == 0) return const_cast<Control_Iface*>(this);
    auto it = parts_.find(part);
    if (it != parts_.end())
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second)) return iface;
    auto* iface = new Part_Iface(widget(), part, parent_part);
    parts_[part] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  QAccessibleInterface* resolve(const Access_Child& c, int parent_part) const {
    // A child that is a control of its own is answered by its widget's interface, and one without
    // a widget by null.
    if (c.control) return c.control->widget() ? QAccessible::queryAccessibleInterface(c.control->widget()) : nullptr;
    return part_iface(c.part, parent_part);
  }
  // Real controls are matched by their widget and painted parts by owner and key. child must not
  // be null; both callers check that first.
  static int index_in(const std::vector<Access_Child>& list, const QAccessibleInterface* child, const QWidget* owner) {
    for (size_t i = 0; i < list.size(); ++i) {
      const Access_Child& c = list[i];
      if (c.control && c.control->widget() && child->object() == c.control->widget()) return int(i);
      if (!c.control)
        if (auto* p = dynamic_cast<const Part_Iface*>(child); p && p->matches(owner, c.part)) return int(i);
    }
    return -1;
  }

  QAccessibleInterface* parent() const override {
    QWidget* up = widget()->parentWidget();
    const vcl::TControl* self = control_of(widget());
    // If the parent's describer places this control inside one of its painted parts, that part is
    // the parent, so that walking up the tree agrees with walking down. Part 0, or a parent
    // without a describer, leaves Qt's answer.
    if (Control_Describer* holder = up && self ? describer_for(up) : nullptr) {
      const int part = holder->part_holding(*self);
      if (part != 0)
        if (auto* iface = dynamic_cast<Control_Iface*>(QAccessible::queryAccessibleInterface(up)))
          return iface->part_iface(part, 0);
    }
    return QAccessibleWidget::parent();
  }
  int childCount() const override {
    std::vector<Access_Child> list;
    Control_Describer* des = d();
    // False from children() means the describer does not list them and Qt's widget children count;
    // true with an empty list means there are none. child and indexOfChild make the same choice,
    // which keeps counts and indexes in step.
    if (des && des->children(0, list)) return int(list.size());
    return QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    std::vector<Access_Child> list;
    Control_Describer* des = d();
    if (des && des->children(0, list))
      return index >= 0 && index < int(list.size()) ? resolve(list[size_t(index)], 0) : nullptr;
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    std::vector<Access_Child> list;
    Control_Describer* des = d();
    if (des && des->children(0, list)) return child ? index_in(list, child, widget()) : -1;
    return QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && !c->state().invisible && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    Control_Describer* des = d();
    // The describer's name stands even when it is empty; Qt's own is used just for a widget
    // without a describer.
    if (des && t == QAccessible::Name) return vcl::to_qstring(des->name(0));
    if (des && t == QAccessible::Description) return vcl::to_qstring(des->description(0));
    Access_Value v;
    if (des && t == QAccessible::Value && des->value(0, v)) return QString::number(v.current);
    return QAccessibleWidget::text(t);
  }
  QRect rect() const override {
    Control_Describer* des = d();
    const QRect r = des ? to_qrect(des->screen_rect(0)) : QRect();
    // An empty rectangle from the describer means Qt's widget geometry is used.
    return r.isEmpty() ? QAccessibleWidget::rect() : r;
  }
  QAccessible::Role role() const override {
    Control_Describer* des = d();
    return des ? qt_role(des->role(0)) : QAccessibleWidget::role();
  }
  QAccessible::State state() const override {
    // Qt's flags come first and the describer's are added to them.
    QAccessible::State s = QAccessibleWidget::state();
    if (Control_Describer* des = d()) add_state(s, des->state(0), des->role(0));
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    Control_Describer* des = d();
    Access_Value v;
    if (t == QAccessible::ValueInterface && des && des->value(0, v)) return static_cast<QAccessibleValueInterface*>(this);
    // Qt's cast also hands out the action interface, whose calls then reach the overrides below.
    return QAccessibleWidget::interface_cast(t);
  }

  // --- actions: the describer's, then the widget's own (the focus) -----------------
  QStringList actionNames() const override {
    QStringList names;
    if (Control_Describer* des = d())
      for (Access_Action a : des->actions(0)) names << action_name(a);
    // A name the describer already offers is not listed twice; doAction gives it to the describer.
    for (const QString& own : QAccessibleWidget::actionNames())
      if (!names.contains(own)) names << own;
    return names;
  }
  void doAction(const QString& name) override {
    Control_Describer* des = d();
    if (des)
      for (Access_Action a : des->actions(0))
        if (action_name(a) == name) return queue_action(widget(), 0, name);
    // Other names, such as Qt's focus action, run at once.
    QAccessibleWidget::doAction(name);
  }

  Control_Describer* value_describer() const override { return d(); }
  int value_part() const override { return 0; }

private:
  mutable std::map<int, QAccessible::Id> parts_;  // part key -> Qt's id (Qt owns them)
};

// Null as well when Qt answers for the widget with an interface of another class.
Control_Iface* owner_iface(QWidget* owner) {
  return owner ? dynamic_cast<Control_Iface*>(QAccessible::queryAccessibleInterface(owner)) : nullptr;
}

}  // namespace

namespace {

// A part's tree questions go through its owner's interface, which keeps the parts.

QAccessibleInterface* Part_Iface::parent() const {
  // Defined after Control_Iface because it needs that class complete. A parent key of 0 gives the
  // control's own interface.
  Control_Iface* o = owner_iface(owner_.data());
  return o ? o->part_iface(parent_part_, 0) : nullptr;
}

int Part_Iface::childCount() const { return int(kids().size()); }

QAccessibleInterface* Part_Iface::child(int index) const {
  const std::vector<Access_Child> list = kids();
  Control_Iface* o = owner_iface(owner_.data());
  if (!o || index < 0 || index >= int(list.size())) return nullptr;
  // This part's key goes along as the parent of the child.
  return o->resolve(list[size_t(index)], part_);
}

int Part_Iface::indexOfChild(const QAccessibleInterface* child) const {
  return child ? Control_Iface::index_in(kids(), child, owner_.data()) : -1;
}

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  // Null makes Qt go on to its other factories and its built-in interfaces.
  return w && describer_for(w) ? new Control_Iface(w) : nullptr;
}

// --- the platform's own controls -----------------------------------------------------

class Speed_Button_Describer : public Control_Describer {
public:
  using Control_Describer::Control_Describer;
  vcl::TSpeedButton& button() const { return static_cast<vcl::TSpeedButton&>(control()); }
  int role(int) const override {
    // A speed button with a group stays down when pressed, so it is presented as a check button;
    // one without a group is a plain push button.
    return button().GroupIndex() > 0 ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_PUSHBUTTON;
  }
  std::string name(int) const override { return control_name(control()); }
  std::string description(int) const override { return control_description(control()); }
  unsigned state(int) const override {
    // A grouped button that is down counts as pressed and checked, an ungrouped one as pressed
    // only.
    const unsigned down = STATE_SYSTEM_PRESSED | (button().GroupIndex() > 0 ? STATE_SYSTEM_CHECKED : 0u);
    return (button().Down() ? down : 0u) | drop_down_key_state(control());
  }
  std::vector<Access_Action> actions(int) const override { return {Access_Action::press}; }
  void act(int, Access_Action) override {
    // Asked when the queued action runs, so a button disabled since the request is not clicked.
    if (control().Enabled()) vcl::click_like_mouse(control());
  }
};

class Radio_Describer : public Control_Describer {
public:
  using Control_Describer::Control_Describer;
  int role(int) const override { return ROLE_SYSTEM_RADIOBUTTON; }
  std::string name(int) const override { return control_name(control()); }
  std::string description(int) const override { return control_description(control()); }
  unsigned state(int) const override {
    // The check mark is read from the control on each question; add_state adds that it is
    // checkable.
    return (static_cast<vcl::TRadioButton&>(control()).Checked() ? STATE_SYSTEM_CHECKED : 0u) |
           drop_down_key_state(control());
  }
  std::vector<Access_Action> actions(int) const override { return {Access_Action::press}; }
  // The program answers the radio's mouse release: a click, not a toggle.
  void act(int, Access_Action) override {
    if (control().Enabled()) vcl::click_like_mouse(control());
  }
};

// A label paints its text: screen readers read it as static text.
class Label_Describer : public Control_Describer {
public:
  using Control_Describer::Control_Describer;
  int role(int) const override { return ROLE_SYSTEM_STATICTEXT; }
  // Only the caption counts: a label without one has an empty name, where control_name would turn
  // to the hint.
  std::string name(int) const override { return access_caption(control().Caption()); }
  unsigned state(int) const override { return STATE_SYSTEM_READONLY; }
};

}  // namespace

// The short hint names buttons that show just a picture. With no caption, the hint "Save|Writes
// the file" gives the name "Save" and the description "Writes the file".
std::string control_name(const vcl::TControl& control) {
  if (!control.Caption().empty()) return access_caption(control.Caption());
  return vcl::GetShortHint(control.Hint());
}

std::string control_description(const vcl::TControl& control) {
  // A hint without '|' has no separate long text, and giving it here would read the name out
  // twice.
  return control.Hint().find('|') == std::string::npos ? std::string() : vcl::GetLongHint(control.Hint());
}

void press_control(vcl::TControl& control) { vcl::click_like_mouse(control); }

unsigned drop_down_key_state(const vcl::TControl& control) {
  // The key control of an open drop-down is reported as focused whatever Qt says of its widget.
  // The cast gives null for a control on any other form.
  auto* drop_down = dynamic_cast<const vcl::Bar_Popup*>(vcl::GetParentForm(&control));
  return drop_down && drop_down->key_control() == &control ? STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED : 0u;
}

// Providers are asked in the order they were added. A describer already made is kept, so a
// provider has to be added before its controls are first asked about.
void add_describer_provider(Describer_Provider provider) {
  install_control_access();
  providers().push_back(std::move(provider));
}

void install_control_access() {
  // The static's initialiser runs once, so repeated calls cost nothing. It fills the list
  // directly: add_describer_provider would call back into this unfinished initialisation.
  static const bool installed = [] {
    own_providers().push_back(ribbon_describer);
    own_providers().push_back([](vcl::TControl& c) -> std::unique_ptr<Control_Describer> {
      // The casts match derived classes too. A control that is none of these gets null and stays
      // with Qt.
      if (dynamic_cast<vcl::TSpeedButton*>(&c)) return std::make_unique<Speed_Button_Describer>(c);
      if (dynamic_cast<vcl::TRadioButton*>(&c)) return std::make_unique<Radio_Describer>(c);
      if (dynamic_cast<vcl::TLabel*>(&c)) return std::make_unique<Label_Describer>(c);
      return nullptr;
    });
    QAccessible::installFactory(factory);
    install_combo_list_access();
    return true;
  }();
  (void)installed;
}

Control_Describer* describer_of(const vcl::TControl* control) {
  if (!control || !control->widget()) return nullptr;
  // Without this the platform's own providers might not be in their list yet.
  install_control_access();
  // The describer belongs to the describers() map and goes with the widget, so callers must not
  // delete it or keep it beyond that.
  return describer_for(control->widget());
}

}  // namespace KV
