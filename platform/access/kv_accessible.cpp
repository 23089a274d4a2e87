/*
 * Lets Qt's accessibility questions about a control's widget be answered by an Accessible object
 * attached to it. Qt calls the factory, which lets the providers attach an object and then wraps
 * the widget in a window interface; that one hands out child interfaces by child id. Both kinds of
 * interface keep no pointer to the object: they look it up in the registry on each question, so
 * either side may go first. Attaching, detaching and the widget's destruction all keep that
 * registry in step. Events travel the other way, with child ids turned into Qt's indexes by a hook
 * set at installation, which the first attachment or the first added provider triggers.
 */
#include "platform/access/kv_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/access/access_qt.h"
#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_text.h"
#include "platform/vcl/vcl_winevents.h"

namespace KV {

// A role without a case here comes out as Client, so a new MSAA role needs a line here before
// clients can tell it apart.
QAccessible::Role qt_role(int role) {
  switch (role) {
    case ROLE_SYSTEM_MENUPOPUP: return QAccessible::PopupMenu;
    case ROLE_SYSTEM_MENUITEM: return QAccessible::MenuItem;
    case ROLE_SYSTEM_WINDOW: return QAccessible::Window;
    case ROLE_SYSTEM_GROUPING: return QAccessible::Grouping;
    case ROLE_SYSTEM_SEPARATOR: return QAccessible::Separator;
    case ROLE_SYSTEM_TOOLBAR: return QAccessible::ToolBar;
    case ROLE_SYSTEM_TABLE: return QAccessible::Table;
    case ROLE_SYSTEM_ROW: return QAccessible::Row;
    case ROLE_SYSTEM_CELL: return QAccessible::Cell;
    case ROLE_SYSTEM_PAGETAB: return QAccessible::PageTab;
    case ROLE_SYSTEM_INDICATOR: return QAccessible::Indicator;
    case ROLE_SYSTEM_STATICTEXT: return QAccessible::StaticText;
    case ROLE_SYSTEM_PUSHBUTTON: return QAccessible::PushButton;
    case ROLE_SYSTEM_CHECKBUTTON: return QAccessible::CheckBox;
    case ROLE_SYSTEM_RADIOBUTTON: return QAccessible::RadioButton;
    case ROLE_SYSTEM_COMBOBOX: return QAccessible::ComboBox;
    case ROLE_SYSTEM_PROGRESSBAR: return QAccessible::ProgressBar;
    case ROLE_SYSTEM_SPINBUTTON: return QAccessible::SpinBox;
    case ROLE_SYSTEM_BUTTONMENU: return QAccessible::ButtonMenu;
    case ROLE_SYSTEM_PAGETABLIST: return QAccessible::PageTabList;
    default: return QAccessible::Client;
  }
}

// These names are also the keys by which doAction finds the action again, so two actions that one
// child offers must not share a name. Removal has a literal of its own, while the others use Qt's
// standard names.
QString action_name(Access_Action a) {
  switch (a) {
    case Access_Action::show_menu: return QAccessibleActionInterface::showMenuAction();
    case Access_Action::toggle: return QAccessibleActionInterface::toggleAction();
    case Access_Action::increase: return QAccessibleActionInterface::increaseAction();
    case Access_Action::decrease: return QAccessibleActionInterface::decreaseAction();
    case Access_Action::remove: return QString::fromUtf8("Usuń");
    case Access_Action::press: break;
  }
  // Reached by press, and also by a value outside the enumeration, so an unknown action reads as a
  // press.
  return QAccessibleActionInterface::pressAction();
}

// The first six flags are overwritten, so a bit missing from st clears what the widget said: with
// st 0 a focusable widget becomes not focusable. A caller that wants to keep one of them must save
// it first, as Window_Iface::state does with disabled.
void apply_state(QAccessible::State& s, unsigned st) {
  s.disabled = (st & STATE_SYSTEM_UNAVAILABLE) != 0;
  s.selected = (st & STATE_SYSTEM_SELECTED) != 0;
  s.focusable = (st & STATE_SYSTEM_FOCUSABLE) != 0;
  s.focused = (st & STATE_SYSTEM_FOCUSED) != 0;
  s.readOnly = (st & STATE_SYSTEM_READONLY) != 0;
  s.selectable = (st & STATE_SYSTEM_SELECTABLE) != 0;
  // The rest only add to what the widget itself says (a hidden widget stays invisible).
  s.pressed = s.pressed || (st & STATE_SYSTEM_PRESSED) != 0;
  s.checked = s.checked || (st & STATE_SYSTEM_CHECKED) != 0;
  s.expanded = s.expanded || (st & STATE_SYSTEM_EXPANDED) != 0;
  s.collapsed = s.collapsed || (st & STATE_SYSTEM_COLLAPSED) != 0;
  s.invisible = s.invisible || (st & STATE_SYSTEM_INVISIBLE) != 0;
  s.hasPopup = s.hasPopup || (st & STATE_SYSTEM_HASPOPUP) != 0;
}

// What an object knows of its window's widget: a guarded pointer, since the widget may
// go first, and the connection that tells the registry when it does.
struct Access_Link {
  QPointer<QWidget> widget;
  // Kept so that detach() can cut it; otherwise the widget's end would still call window_gone
  // after the object had let go of it.
  QMetaObject::Connection destroyed;
};

namespace {

// Which object answers for which widget. An entry goes when either side goes.
std::map<const QWidget*, Accessible*>& registry() {
  // Local to the function, so the map exists from its first use, whatever the order in which
  // static objects of other files are set up.
  static std::map<const QWidget*, Accessible*> map;
  return map;
}

// Null for a null widget, for one without an entry and for an object that says it is disconnected.
// Callers thus need a single null test to cover all three.
Accessible* attached_to(const QWidget* w) {
  if (!w) return nullptr;
  auto it = registry().find(w);
  return it == registry().end() || it->second->disconnected() ? nullptr : it->second;
}

// The order matters: the factory asks from the front and stops at the first provider that answers
// true.
std::vector<Accessible_Provider>& providers() {
  static std::vector<Accessible_Provider> list;
  return list;
}

bool in_factory = false;  // Qt is building an interface: asking it again would nest

// One child of an object (a grid cell or row). It has no widget of its own: it names
// its window's widget and its child id, and asks the registry on every question, so it
// answers nothing once either side is gone.
class Child_Iface : public QAccessibleInterface,
                    public QAccessibleTableCellInterface,
                    public QAccessibleActionInterface,
                    public QAccessibleTextInterface,
                    public QAccessibleEditableTextInterface {
public:
  Child_Iface(QWidget* widget, int child) : widget_(widget), child_(child) {}

  // Looked up afresh each time, so when another object takes over the widget, a child interface
  // that a client still holds answers from the new one.
  Accessible* acc() const { return attached_to(widget_.data()); }
  int child_id() const { return child_; }
  const QWidget* owner() const { return widget_.data(); }

  // The id is checked as well as the object, because the content may shrink while a client holds
  // the interface.
  bool isValid() const override {
    Accessible* a = acc();
    return a && a->is_child(child_);
  }
  // No QObject stands behind a child, so Qt knows it by the id it got in child_by_id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    QAccessibleInterface* p = parent();
    return p ? p->window() : nullptr;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  // Answers two kinds of text: the name, and the value if the child's text can be edited. Other
  // kinds give an empty string.
  QString text(QAccessible::Text t) const override {
    Accessible* a = acc();
    if (!a || !a->is_child(child_)) return {};
    if (t == QAccessible::Name) return vcl::to_qstring(a->get_child_name(child_));
    if (t == QAccessible::Value && a->child_text_editable(child_)) return kept_text();
    return {};
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value) write_text(text);
  }
  QRect rect() const override {
    Accessible* a = acc();
    if (!a || !a->is_child(child_)) return {};
    const vcl::TRect r = a->get_child_rect(child_);
    // TRect holds edges and QRect wants a size: left 10 and right 60 give a width of 50.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  QAccessible::Role role() const override {
    Accessible* a = acc();
    return a && a->is_child(child_) ? qt_role(a->get_child_role(child_)) : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    Accessible* a = acc();
    if (!a || !a->is_child(child_)) {
      // A client may still hold a child that has gone; the invalid flag tells it so, and the
      // object is not asked about an id it no longer knows.
      s.invalid = true;
      return s;
    }
    apply_state(s, a->get_child_state(child_));
    const int r = a->get_child_role(child_);
    // apply_state sets checked but not checkable, so an unticked box would otherwise look like
    // something that cannot be ticked.
    if (r == ROLE_SYSTEM_CHECKBUTTON) s.checkable = true;
    if (a->child_text_editable(child_)) s.editable = true;
    return s;
  }
  // The class inherits every interface, but a child offers just those its object backs at this
  // moment: a cell position, at least one action, or editable text. The row and column are fetched
  // here merely to learn whether there is a position.
  void* interface_cast(QAccessible::InterfaceType t) override {
    int row = 0, col = 0;
    Accessible* a = acc();
    if (!a || !a->is_child(child_)) return nullptr;
    switch (t) {
      case QAccessible::TableCellInterface:
        return a->get_child_cell(child_, row, col) ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
      case QAccessible::ActionInterface:
        return a->get_child_actions(child_).empty() ? nullptr : static_cast<QAccessibleActionInterface*>(this);
      case QAccessible::TextInterface:
        return a->child_text_editable(child_) ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
      case QAccessible::EditableTextInterface:
        return a->child_text_editable(child_) ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
      default: return nullptr;
    }
  }

  // --- actions: queued, as a click would come, for the child still there -------------
  QStringList actionNames() const override {
    QStringList names;
    if (Accessible* a = acc(); a && a->is_child(child_))
      for (Access_Action action : a->get_child_actions(child_)) names << action_name(action);
    return names;
  }
  // Finds the first offered action with this name and queues it; an unknown name does nothing.
  void doAction(const QString& name) override {
    Accessible* a = acc();
    if (!a || !a->is_child(child_) || !widget_) return;
    for (Access_Action action : a->get_child_actions(child_)) {
      if (action_name(action) != name) continue;
      QPointer<QWidget> guard(widget_);
      // Copied so that the queued call does not capture this: Qt may delete the interface before
      // the call runs.
      const int child = child_;
      // The widget is the timer's context, so Qt drops the call if the widget is destroyed first.
      // The object and the child are looked up again inside, since either may have changed while
      // the call waited.
      QTimer::singleShot(0, widget_.data(), [guard, child, action] {
        if (Accessible* now = attached_to(guard.data()); now && now->is_child(child)) now->do_child_action(child, action);
      });
      return;
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // --- the text a client reads and writes: the cell's whole text, no selection ---------
  void selection(int, int* start, int* end) const override { *start = *end = cursor_; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  // The text can get shorter after the caret was placed: a stored 8 with five characters left
  // reads as 5.
  int cursorPosition() const override { return std::min(cursor_, characterCount()); }
  void setCursorPosition(int position) override { cursor_ = std::clamp(position, 0, characterCount()); }
  // A negative end means up to the end of the text, and an end before start gives nothing. With
  // "abcdef", (2, -1) gives "cdef" and (4, 2) gives "".
  QString text(int start, int end) const override {
    const QString t = kept_text();
    start = std::clamp(start, 0, int(t.size()));
    end = end < 0 ? int(t.size()) : std::clamp(end, start, int(t.size()));
    return t.mid(start, end - start);
  }
  int characterCount() const override { return int(kept_text().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // Reports the whole text as a single run without attributes, whatever offset is asked about.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // The object takes just whole texts, so the edit is made on a copy that is then written back.
  // With "abcd", replacing 1 to 3 by "X" writes "aXd" and puts the caret at 2. If the object
  // refuses the text, the caret stays where it was.
  void replaceText(int start, int end, const QString& text) override {
    QString t = kept_text();
    start = std::clamp(start, 0, int(t.size()));
    end = end < 0 ? int(t.size()) : std::clamp(end, start, int(t.size()));
    t.replace(start, end - start, text);
    if (write_text(t)) cursor_ = start + int(text.size());
  }

  // --- as a table cell -----------------------------------------------------------
  bool isSelected() const override {
    Accessible* a = acc();
    return a && a->is_child(child_) && a->get_focus_child() == child_;
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return cell().second; }
  int rowIndex() const override { return cell().first; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

private:
  // A child without a position, such as a row, gives -1 for both, and so does one whose object has
  // gone.
  std::pair<int, int> cell() const {
    int row = -1, col = -1;
    Accessible* a = acc();
    if (!a || !a->get_child_cell(child_, row, col)) return {-1, -1};
    return {row, col};
  }
  // Empty when the child is gone or not editable, so the text methods then see a length of 0 and
  // clamp their positions to it.
  QString kept_text() const {
    Accessible* a = acc();
    return a && a->is_child(child_) && a->child_text_editable(child_) ? vcl::to_qstring(a->get_child_text(child_))
                                                                        : QString();
  }
  // True when the child is still there, is editable and its object accepted the text. replaceText
  // relies on this answer before it moves the caret.
  bool write_text(const QString& text) {
    Accessible* a = acc();
    return a && a->is_child(child_) && a->child_text_editable(child_) && a->set_child_text(child_, vcl::to_cp1250(text));
  }
  QPointer<QWidget> widget_;
  // The object's own id, not an index. 0 stands for the window itself, so child_by_id makes no
  // interface for it.
  int child_;
  int cursor_ = 0;  // where a client last put the caret
};

// The window itself. While an object is attached, its children come first (in the
// object's order), the window's own child widgets after them; without one the widget
// answers as Qt's plain widget does.
class Window_Iface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
  explicit Window_Iface(QWidget* w) : QAccessibleWidget(w) {}
  // The children have no QObject whose destruction would make Qt drop them, so they are taken out
  // of Qt's cache here by id.
  ~Window_Iface() override {
    for (const auto& [child, id] : children_) QAccessible::deleteAccessibleInterface(id);
  }

  Accessible* acc() const { return attached_to(widget()); }
  // 0 without an object, which makes the index shifts below vanish and leaves the plain widget's
  // numbering.
  int own_count() const {
    Accessible* a = acc();
    return a ? a->child_index_count() : 0;
  }

  // The interface of a child id (made and registered with Qt on first use).
  QAccessibleInterface* child_by_id(int child) const {
    if (child == 0) return nullptr;
    // One interface is kept per child id, so repeated questions about a child give the client the
    // same object.
    auto it = children_.find(child);
    if (it != children_.end())
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second)) return iface;
    // Also reached when Qt has already dropped the interface behind a stored id; the entry is then
    // overwritten with the new one.
    auto* iface = new Child_Iface(widget(), child);
    children_[child] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }

  // The table interface is offered just while the object reports a table size; otherwise the plain
  // widget's answer stands.
  void* interface_cast(QAccessible::InterfaceType t) override {
    int rows = 0, cols = 0;
    Accessible* a = acc();
    if (t == QAccessible::TableInterface && a && a->get_table_size(rows, cols))
      return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  int childCount() const override { return own_count() + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    const int own = own_count();
    if (index < 0) return nullptr;
    // With 6 own children, index 7 is the widget's child 1.
    if (index >= own) return QAccessibleWidget::child(index - own);
    // No null test is needed: an index below own means own_count() found an object.
    const int id = acc()->child_id_at(index);
    return id ? child_by_id(id) : nullptr;
  }
  // The inverse of child(). A child interface of another window gives -1 even if its id exists
  // here too, because ids are unique just within one window. For child widgets the shift is added
  // back: with 6 own children, widget child 1 has index 7.
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (auto* c = dynamic_cast<const Child_Iface*>(child)) {
      Accessible* a = acc();
      return a && c->owner() == widget() ? a->child_index_of(c->child_id()) : -1;
    }
    const int i = QAccessibleWidget::indexOfChild(child);
    return i < 0 ? -1 : own_count() + i;
  }
  // Children have no hit test; the window's own child widgets do.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = own_count(); i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  // The focused child, or the child widget (an in-place editor) holding the focus.
  QAccessibleInterface* focusChild() const override {
    // Two cases once an object is attached. If the focus is elsewhere, the answer is the widget
    // that holds it, provided it lies inside this one. If this widget has the focus, the object
    // names the child, and 0 or an id that is gone gives null.
    Accessible* a = acc();
    if (!a) return QAccessibleWidget::focusChild();
    if (!widget()->hasFocus()) {
      QWidget* holder = QApplication::focusWidget();
      return holder && widget()->isAncestorOf(holder) ? QAccessible::queryAccessibleInterface(holder) : nullptr;
    }
    const int focus = a->get_focus_child();
    return focus != 0 && a->is_child(focus) ? child_by_id(focus) : nullptr;
  }
  // Just the name comes from the object, under child id 0; the other texts stay those of the plain
  // widget.
  QString text(QAccessible::Text t) const override {
    Accessible* a = acc();
    if (a && t == QAccessible::Name) return vcl::to_qstring(a->get_child_name(0));
    return QAccessibleWidget::text(t);
  }
  QAccessible::Role role() const override {
    Accessible* a = acc();
    return a ? qt_role(a->get_child_role(0)) : QAccessibleWidget::role();
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (Accessible* a = acc()) {
      // apply_state overwrites this flag, so a widget disabled in Qt would look enabled whenever
      // its object does not report it as unavailable. Either side can disable.
      const bool disabled = s.disabled;
      apply_state(s, a->get_child_state(0));
      s.disabled = s.disabled || disabled;
    }
    return s;
  }

  // --- as a table ----------------------------------------------------------------
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  // Relies on the object listing its cells first, row by row. With 3 columns, row 2 and column 1
  // give index 7.
  QAccessibleInterface* cellAt(int row, int column) const override {
    int rows = 0, cols = 0;
    Accessible* a = acc();
    if (!a || !a->get_table_size(rows, cols)) return nullptr;
    // Checked before the multiplication, since an excess column would slip into the next row: with
    // 3 columns, row 0 and column 3 would give the first cell of row 1.
    if (row < 0 || column < 0 || row >= rows || column >= cols) return nullptr;
    return child(row * cols + column);
  }
  // The selection is the focus child.
  int selectedCellCount() const override { return selected() ? 1 : 0; }
  QList<QAccessibleInterface*> selectedCells() const override {
    if (QAccessibleInterface* c = selected()) return {c};
    return {};
  }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return size().second; }
  int rowCount() const override { return size().first; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
  // 0 by 0 when there is no object or it is no table, so a client that loops over the cells finds
  // none.
  std::pair<int, int> size() const {
    int rows = 0, cols = 0;
    Accessible* a = acc();
    if (!a || !a->get_table_size(rows, cols)) return {0, 0};
    return {rows, cols};
  }
  // Unlike focusChild(), this does not ask whether the widget has the keyboard focus, so the cell
  // stays selected while an in-place editor has it.
  QAccessibleInterface* selected() const {
    Accessible* a = acc();
    if (!a) return nullptr;
    const int focus = a->get_focus_child();
    return focus != 0 && a->is_child(focus) ? child_by_id(focus) : nullptr;
  }
  mutable std::map<int, QAccessible::Id> children_;  // child id -> Qt's id (Qt owns them)
};

// Null for a widget that is not a bridge, and for a bridge whose control is not a TWinControl. The
// factory leaves both to Qt.
vcl::TWinControl* control_of(QWidget* w) {
  auto* bridge = dynamic_cast<vcl::Bridge_Base*>(w);
  return bridge ? dynamic_cast<vcl::TWinControl*>(bridge->control) : nullptr;
}

// A null answer lets Qt go on to its other factories and its plain interface. The providers are
// asked just for a widget without an object; one that attached its object by itself goes straight
// to the wrapper.
QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (!attached_to(w)) {
    vcl::TWinControl* control = control_of(w);
    if (!control) return nullptr;
    // A provider attaches its object through attach_window, which would otherwise ask Qt about
    // this same widget while Qt is still building its interface.
    in_factory = true;
    for (const Accessible_Provider& provide : providers())
      if (provide(*control)) break;
    in_factory = false;
  }
  // What counts is whether an object is attached now, not what a provider returned.
  return attached_to(w) ? new Window_Iface(w) : nullptr;
}

// Qt's index of an event's child, through the object attached to the control (made by
// a provider if need be).
int event_child_index(const vcl::Win_Event& e) {
  QWidget* w = e.control->widget();
  // Asked for its side effect: Qt runs the factory, in which a provider may attach an object.
  if (!attached_to(w)) (void)QAccessible::queryAccessibleInterface(w);
  Accessible* a = attached_to(w);
  if (!a) return -1;
  const int index = a->child_index_of(int(e.child_id));
  return index >= 0 ? index : -2;
}

// Called from each attachment and each added provider; the static makes the three registrations
// happen once.
void install() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    install_combo_list_access();
    vcl::set_win_event_child_index(event_child_index);
    return true;
  }();
  (void)installed;
}

// Runs from the widget's destroyed signal, when its QWidget part is already gone, so the pointer
// serves as a key and must not be followed.
void window_gone(const QWidget* w) {
  auto it = registry().find(w);
  if (it == registry().end()) return;
  Accessible* a = it->second;
  // Erased here because the guarded pointer in the link is already null by now, so detach() could
  // not find the entry.
  registry().erase(it);
  a->attach_window(nullptr);
}

}  // namespace

// Without this the registry would keep a pointer to a destroyed object.
Accessible::~Accessible() { detach(); }

// Does nothing harmful when nothing is attached, so the destructor, disconnect() and attach_window
// can call it in any state.
void Accessible::detach() {
  if (link_) {
    QObject::disconnect(link_->destroyed);
    // The entry is looked up by the pointer alone: the widget itself may be gone.
    auto it = registry().find(link_->widget.data());
    // The entry may meanwhile belong to another object that took over the widget; that one must
    // stay.
    if (link_->widget && it != registry().end() && it->second == this) registry().erase(it);
    link_.reset();
  }
  // Also silences notify_focus and notify_selection, which send nothing without a window.
  window_ = nullptr;
}

// Lets go of the old window before looking at the new one, so null, a window without a widget or a
// disconnected object all end up detached.
void Accessible::attach_window(vcl::TWinControl* window) {
  install();
  detach();
  if (!window || !window->widget() || disconnected_) return;
  QWidget* w = window->widget();
  window_ = window;
  link_ = std::make_shared<Access_Link>();
  link_->widget = w;
  // Captures the widget's address and not this, because the object to tell is the one registered
  // when the widget goes.
  link_->destroyed = QObject::connect(w, &QObject::destroyed, [w] { window_gone(w); });
  // A widget has one object at a time. The previous one is detached fully, so that it neither
  // keeps a link to the widget nor sends events for it.
  if (auto it = registry().find(w); it != registry().end() && it->second != this) it->second->detach();
  registry()[w] = this;
  // An interface Qt made for the widget before is not this object's: Qt asks again.
  if (!in_factory)
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        iface && !dynamic_cast<Window_Iface*>(iface))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

vcl::TWinControl* Accessible::window() const { return window_; }

// Final, unlike detach(): once the flag is set, attach_window refuses every window.
void Accessible::disconnect() {
  detach();
  disconnected_ = true;
}

// A negative count from the object is taken as no children, which keeps the range checks below
// valid.
int Accessible::child_index_count() const { return std::max(0, get_child_count()); }

// Ids are the index plus one, since 0 is the window. An index out of range gives 0, which child()
// turns into null.
int Accessible::child_id_at(int index) const {
  return index >= 0 && index < child_index_count() ? index + 1 : 0;
}

// Must stay the inverse of child_id_at. With 6 children, id 6 gives 5, while 0 and 7 give -1.
int Accessible::child_index_of(int child) const {
  return child >= 1 && child <= child_index_count() ? child - 1 : -1;
}

vcl::TRect Accessible::get_child_rect(int) const { return {}; }
// The answers of an object that is no table. The arguments are left untouched, which is why
// callers set them beforehand.
bool Accessible::get_table_size(int&, int&) const { return false; }
bool Accessible::get_child_cell(int, int&, int&) const { return false; }

// Takes the object's child id, not Qt's index; event_child_index does the conversion. Without an
// attached window the event is dropped.
void Accessible::notify_focus(long child) {
  if (window_) vcl::NotifyWinEvent(vcl::EVENT_OBJECT_FOCUS, window_, vcl::OBJID_CLIENT, child);
}

void Accessible::notify_selection(long child) {
  if (window_) vcl::NotifyWinEvent(vcl::EVENT_OBJECT_SELECTION, window_, vcl::OBJID_CLIENT, child);
}

// Looks up without creating: null if no provider has attached an object yet, whereas
// event_child_index makes Qt ask for one.
Accessible* accessible_of(const vcl::TWinControl* window) {
  return window ? attached_to(window->widget()) : nullptr;
}

// Must not be called from inside a provider: the factory is walking this list then, and growing it
// may move its elements.
void add_accessible_provider(Accessible_Provider provider) {
  install();
  providers().push_back(std::move(provider));
}

}  // namespace KV
