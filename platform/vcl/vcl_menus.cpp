/*
 * Keeps menu items as a tree in which each item owns its sub-items, and shows that tree as a QMenu
 * built afresh for each Popup. The chosen action is mapped back to its item, whose Click runs the
 * handler. The timer wraps a QTimer that is restarted on every change of its settings.
 */
#include "platform/vcl/vcl_menus.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_text.h"

namespace vcl {

// Leaving the parent's list here is also what lets the loop in Clear end, since Clear only
// deletes.
TMenuItem::~TMenuItem() {
  Clear();
  if (parent_item_) {
    auto& list = parent_item_->items_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TMenuItem::Add(TMenuItem* item) {
  // An item is in one list at a time; otherwise two parents would delete it.
  if (item->parent_item_) item->parent_item_->Remove(item);
  // The item belongs to its menu from now on, whoever created it.
  if (item->GetOwner()) item->GetOwner()->RemoveComponent(item);
  items_.push_back(item);
  item->parent_item_ = this;
}

// The item is not deleted: from here the caller must free it or add it elsewhere.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_item_ = nullptr;
}

void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

void TMenuItem::Click() {
  if (Enabled && OnClick) OnClick(this);
}

namespace {
TPopupMenu::Popup_Hook& popup_hook() {
  static TPopupMenu::Popup_Hook hook;
  return hook;
}

// Only items that can be chosen enter the map; separators and sub-menu headings do not.
void fill_menu(QMenu& menu, TMenuItem& items, const TImageList* images,
               std::vector<std::pair<QAction*, TMenuItem*>>& map) {
  for (int i = 0; i < items.Count(); ++i) {
    TMenuItem* item = items.Items(i);
    if (!item->Visible) continue;
    if (item->Caption == "-") {
      menu.addSeparator();
      continue;
    }
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(to_qstring(item->Caption));
      fill_menu(*sub, *item, images, map);
      continue;
    }
    QAction* action = menu.addAction(to_qstring(item->Caption));
    action->setEnabled(item->Enabled);
    action->setCheckable(item->Checked);
    action->setChecked(item->Checked);
    if (images && item->ImageIndex >= 0 && item->ImageIndex < images->Count())
      action->setIcon(QIcon(QPixmap::fromImage(images->image(item->ImageIndex))));
    map.emplace_back(action, item);
  }
}
}  // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {}
TPopupMenu::~TPopupMenu() = default;

TPopupMenu::Popup_Hook TPopupMenu::set_popup_hook(Popup_Hook hook) {
  Popup_Hook previous = std::move(popup_hook());
  popup_hook() = std::move(hook);
  return previous;
}

void TPopupMenu::Popup(int x, int y) {
  // Runs before the menu is built, so a handler can still change the items.
  if (OnPopup) OnPopup(this);
  if (popup_hook()) {
    if (TMenuItem* chosen = popup_hook()(*this, x, y)) chosen->Click();
    return;
  }
  QMenu menu;
  std::vector<std::pair<QAction*, TMenuItem*>> map;
  fill_menu(menu, *items_, Images, map);
  // Waits until the menu closes; a dismissed menu returns null, which matches no entry.
  QAction* chosen = menu.exec(QPoint(x, y));
  for (auto& [action, item] : map)
    if (action == chosen) return item->Click();
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
    if (OnTimer) OnTimer(this);
  });
  restart();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  restart();
}

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  restart();
}

// Each setter begins a full new interval. An interval of 0 or less keeps the timer stopped, though
// Enabled() may still be true.
void TTimer::restart() {
  timer_->stop();
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

}  // namespace vcl
