#include "platform/access/kv_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <map>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_text.h"
#include "platform/vcl/vcl_winevents.h"

namespace KV {

namespace {

std::map<const QWidget*, Accessible*>& attached() {
  static std::map<const QWidget*, Accessible*> map;
  return map;
}

QAccessible::Role qt_role(int role) {
  switch (role) {
    case ROLE_SYSTEM_WINDOW: return QAccessible::Window;
    case ROLE_SYSTEM_TABLE: return QAccessible::Table;
    case ROLE_SYSTEM_CELL: return QAccessible::Cell;
    default: return QAccessible::Client;
  }
}

class Bridged : public QAccessibleWidget {
public:
  Bridged(QWidget* w, Accessible* a) : QAccessibleWidget(w), a_(a) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return vcl::to_qstring(a_->get_child_name(0));
    return QAccessibleWidget::text(t);
  }
  QAccessible::Role role() const override { return qt_role(a_->get_child_role(0)); }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const unsigned st = a_->get_child_state(0);
    s.focusable = (st & STATE_SYSTEM_FOCUSABLE) != 0;
    s.focused = (st & STATE_SYSTEM_FOCUSED) != 0;
    s.readOnly = (st & STATE_SYSTEM_READONLY) != 0;
    return s;
  }

private:
  Accessible* a_;  // not owned
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  auto it = attached().find(w);
  return it == attached().end() ? nullptr : new Bridged(w, it->second);
}

}  // namespace

Accessible::~Accessible() {
  if (window_) attached().erase(window_->widget());
}

void Accessible::attach_window(vcl::TWinControl* window) {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
  if (window_) attached().erase(window_->widget());
  window_ = window;
  if (window_) attached()[window_->widget()] = this;
}

void Accessible::notify_focus(long child) {
  vcl::NotifyWinEvent(vcl::EVENT_OBJECT_FOCUS, window_, vcl::OBJID_CLIENT, child);
}

void Accessible::notify_selection(long child) {
  vcl::NotifyWinEvent(vcl::EVENT_OBJECT_SELECTION, window_, vcl::OBJID_CLIENT, child);
}

Accessible* accessible_of(const vcl::TWinControl* window) {
  if (!window) return nullptr;
  auto it = attached().find(window->widget());
  return it == attached().end() ? nullptr : it->second;
}

}  // namespace KV
