// The open list of a combo box as accessibility clients meet it: a list of items, each
// named by its text, whose action picks it as a click on it does (the list closes and
// the combo box reports the choice). Qt's own answer for the list offers only a toggle
// of the highlight, which picks nothing.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <map>

#include "platform/access/access_qt.h"
#include "platform/access/kv_accessible.h"

namespace KV {

namespace {

// The combo box whose list a view is, or null.
QComboBox* combo_of(const QAbstractItemView* view) {
  for (QObject* up = view ? view->parent() : nullptr; up; up = up->parent())
    if (auto* combo = qobject_cast<QComboBox*>(up)) return combo->view() == view ? combo : nullptr;
  return nullptr;
}

QModelIndex item_index(const QComboBox& combo, int row) {
  return combo.model()->index(row, combo.modelColumn(), combo.rootModelIndex());
}

// As a click on the item: the list opens if it is closed (the combo box shown and
// enabled), the item becomes current and the list takes it as Enter takes it.
void pick(QAbstractItemView* view, int row) {
  QComboBox* combo = combo_of(view);
  if (!combo || !combo->isVisible() || !combo->isEnabled()) return;
  const QModelIndex index = item_index(*combo, row);
  if (!index.isValid() || !index.flags().testFlag(Qt::ItemIsEnabled)) return;
  if (!view->isVisible()) combo->showPopup();
  if (!view->isVisible()) return;
  view->setCurrentIndex(index);
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &shortcut);
  if (view->isVisible()) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &key);
  }
}

class Item_Iface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  Item_Iface(QAbstractItemView* view, int row) : view_(view), row_(row) {}

  QModelIndex index() const {
    QComboBox* combo = combo_of(view_.data());
    return combo ? item_index(*combo, row_) : QModelIndex();
  }
  bool isValid() const override { return index().isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    const QModelIndex i = index();
    return i.isValid() && t == QAccessible::Name ? i.data(Qt::DisplayRole).toString() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const QModelIndex i = index();
    if (!i.isValid() || !view_->isVisible()) return {};
    const QRect r = view_->visualRect(i);
    return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const QModelIndex i = index();
    if (!i.isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = s.focusable = true;
    const bool current = view_->currentIndex() == i;
    s.selected = current;
    s.focused = current && view_->hasFocus();
    s.disabled = !i.flags().testFlag(Qt::ItemIsEnabled);
    s.invisible = !view_->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !view_) return;
    // Queued, as a click comes: after the client's question is answered.
    QPointer<QAbstractItemView> guard(view_);
    const int row = row_;
    QTimer::singleShot(0, view_.data(), [guard, row] {
      if (guard) pick(guard.data(), row);
    });
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
  QPointer<QAbstractItemView> view_;
  int row_;
};

class List_Iface : public QAccessibleWidget {
public:
  explicit List_Iface(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}
  ~List_Iface() override {
    for (const auto& [row, id] : items_) QAccessible::deleteAccessibleInterface(id);
  }

  QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
  QComboBox* combo() const { return combo_of(view()); }

  // The combo box holds the list, not the pop-up frame around it.
  QAccessibleInterface* parent() const override {
    QComboBox* c = combo();
    return c ? QAccessible::queryAccessibleInterface(c) : QAccessibleWidget::parent();
  }
  int childCount() const override {
    QComboBox* c = combo();
    return c ? c->model()->rowCount(c->rootModelIndex()) : 0;
  }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    auto it = items_.find(index);
    if (it != items_.end())
      if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second)) return iface;
    auto* iface = new Item_Iface(view(), index);
    items_[index] = QAccessible::registerAccessibleInterface(iface);
    return iface;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [row, id] : items_)
      if (QAccessible::accessibleInterface(id) == child) return row < childCount() ? row : -1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    return current.isValid() && combo() ? child(current.row()) : nullptr;
  }

private:
  mutable std::map<int, QAccessible::Id> items_;  // row -> Qt's id (Qt owns them)
};

QAccessibleInterface* list_factory(const QString&, QObject* object) {
  auto* view = qobject_cast<QAbstractItemView*>(object);
  return view && combo_of(view) ? new List_Iface(view) : nullptr;
}

}  // namespace

void install_combo_list_access() {
  static const bool installed = [] {
    QAccessible::installFactory(list_factory);
    return true;
  }();
  (void)installed;
}

}  // namespace KV
