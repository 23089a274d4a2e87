/*
 * Keeps the state of command items, routes clicks and shortcuts to their handlers, and manages the
 * one open drop-down. An item's setters end in changed(), which goes through the manager to its
 * observers, so views redraw without the item knowing them. A key press passes an application-wide
 * filter, which leaves it to a focused text field or turns it into an item's Click(). Menus and
 * sub items close the current drop-down, run OnPopup, then have the manager open a new one. The
 * manager holds bare pointers to items and observers, so items register and unregister themselves,
 * and a dying manager detaches the rest.
 */
#include "platform/ribbon/ribbon_items.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <map>

#include "platform/ribbon/ribbon_views.h"
#include "platform/vcl/vcl_dropdown.h"

namespace vcl {

// ---- shortcuts -----------------------------------------------------------------

int ShortCut(uint16_t key, TShiftState shift) {
  // Only the low byte of the key is kept, so it can't run into the shift bits. Ctrl with 'O'
  // (0x4F) gives 0x4000 | 0x4F = 0x404F.
  int s = key & 0xFF;
  if (shift & ssShift) s |= scShift;
  if (shift & ssCtrl) s |= scCtrl;
  if (shift & ssAlt) s |= scAlt;
  return s;
}

std::string ShortCutToText(int shortcut) {
  const int key = shortcut & 0xFF;
  if (key == 0) return {};
  std::string name;
  // Virtual key codes of letters and digits equal their ASCII codes, so the key is its own name.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    name = std::string(1, char(key));
  } else if (key >= VK_F1 && key < VK_F1 + 24) {
    name = "F" + std::to_string(key - VK_F1 + 1);
  } else {
    static const std::map<int, const char*> names = {
        {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
        {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},    {VK_END, "End"},
        {VK_HOME, "Home"},  {VK_LEFT, "Left"},  {VK_UP, "Up"},        {VK_RIGHT, "Right"},
        {VK_DOWN, "Down"},  {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
    };
    auto it = names.find(key);
    // A key without a name gives an empty text even when shift keys are set, so a caller never
    // gets a bare "Ctrl+".
    if (it == names.end()) return {};
    name = it->second;
  }
  std::string text;
  // The order of the prefixes is fixed: scCtrl | scShift | 'S' reads "Shift+Ctrl+S".
  if (shortcut & scShift) text += "Shift+";
  if (shortcut & scCtrl) text += "Ctrl+";
  if (shortcut & scAlt) text += "Alt+";
  return text + name;
}

// ---- image list ----------------------------------------------------------------

TcxImageList::TcxImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height) {}

int TcxImageList::Add(const QImage& image) {
  // Scaling keeps the proportions, so a picture of another shape fills only one dimension: 64 x 32
  // added to a 16 x 16 list is stored as 16 x 8.
  QImage fitted = image.size() == QSize(width_, height_)
                      ? image
                      : image.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  images_.push_back(fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return int(images_.size()) - 1;
}

const QImage* TcxImageList::image(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // The pointer leads into the vector's storage, so a later Add() may invalidate it. Use it at
  // once or copy the image.
  return &images_[size_t(index)];
}

void TcxImageList::GetBitmap(int index, TBitmap& bitmap) const {
  if (const QImage* i = image(index)) bitmap.Assign(*i);
  else bitmap.SetSize(0, 0);
}

// ---- links ---------------------------------------------------------------------

bool TdxBarItemLink::Large() const { return large_ < 0 ? item_->large_by_default() : large_ == 1; }

TdxBarItemLink* TdxBarItemLinks::Add(TdxBarItem* item) {
  // Each link is allocated on its own, so the returned pointer stays valid while the list grows,
  // until Remove(), Clear() or the list's end. The same item may be added more than once.
  links_.push_back(std::make_unique<TdxBarItemLink>(item));
  return links_.back().get();
}

void TdxBarItemLinks::Remove(const TdxBarItem* item) {
  std::erase_if(links_, [item](const auto& l) { return l->Item() == item; });
}

bool TdxBarItemLinks::Holds(const TdxBarItem* item) const {
  return std::any_of(links_.begin(), links_.end(), [item](const auto& l) { return l->Item() == item; });
}

// ---- items ---------------------------------------------------------------------

TdxBarItem::TdxBarItem(TComponent* owner, TdxBarManager* manager) : TComponent(owner), manager_(manager) {
  // This runs in the base constructor, before the derived part of the item exists, so
  // item_created() may store the pointer but not call virtual methods of the derived class.
  if (manager_) manager_->item_created(this);
}

TdxBarItem::~TdxBarItem() {
  // The derived part is already gone here, so observers told of this can't treat the item as a
  // button or a spin edit any more. After manager_detach() the pointer is null and nobody is told.
  if (manager_) manager_->item_destroyed(this);
}

std::string TdxBarItem::DisplayCaption() const {
  // Without a "::" find() gives npos and substr() keeps the whole caption. "&Cut && Paste::Edit"
  // is cut to "&Cut && Paste" and then becomes "Cut & Paste": a doubled '&' gives one, a single
  // one is dropped.
  std::string shown = caption_.substr(0, caption_.find("::"));
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '&') {
      if (i + 1 < shown.size() && shown[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += shown[i];
  }
  return out;
}

void TdxBarItem::SetCaption(std::string_view caption) {
  caption_ = caption;
  // Unlike the setters below, this one notifies even when the caption is the same.
  changed();
}

void TdxBarItem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed();
}

void TdxBarItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  changed();
}

void TdxBarItem::SetImageIndex(int index) {
  if (image_index_ == index) return;
  image_index_ = index;
  changed();
}

void TdxBarItem::SetLargeImageIndex(int index) {
  if (large_image_index_ == index) return;
  large_image_index_ = index;
  changed();
}

void TdxBarItem::Click() {
  if (!enabled_) return;
  // The drop-down closes before the handler runs, so a handler that opens a menu of its own
  // doesn't have it closed again here. The closed popup object lives on until the event loop, as
  // this click may come from inside it.
  if (manager_) manager_->close_popups();
  if (OnClick) OnClick(this);
}

void TdxBarItem::changed() {
  if (manager_) manager_->item_changed(this);
}

void TdxBarButton::SetDown(bool down) {
  if (down_ == down) return;
  down_ = down;
  // down_ is set before the group is told, and the others go up through SetDown(false), which
  // doesn't reach this branch, so the calls can't recurse. OnClick doesn't run for any of the
  // buttons whose state changes here.
  if (down_ && GroupIndex > 0 && BarManager()) BarManager()->group_down(this);
  changed();
}

void TdxBarButton::Click() {
  if (!Enabled()) return;
  if (ButtonStyle == TdxBarButtonStyle::bsChecked) {
    // A button of an exclusive group stays down unless the group may be all up.
    if (!(down_ && GroupIndex > 0 && !AllowAllUp)) SetDown(!down_);
  }
  // The toggle comes first, so OnClick sees the new Down(). The handler also runs when a button
  // that must stay down is clicked and nothing toggles.
  TdxBarItem::Click();
}

void TdxBarButton::DropDown() {
  if (!Enabled() || !DropDownMenu || !BarManager()) return;
  const TPoint at = BarManager()->anchor_of ? BarManager()->anchor_of(*this) : TPoint{0, 0};
  DropDownMenu->Popup(at.x, at.y);
}

void TdxBarSubItem::DropDown() {
  TdxBarManager* m = BarManager();
  if (!Enabled() || !m) return;
  const TPoint at = m->anchor_of ? m->anchor_of(*this) : TPoint{0, 0};
  // The old drop-down closes before OnPopup, so its closing handlers can't run between the filling
  // of ItemLinks and the new layout. open_popup() closes again, which does nothing unless OnPopup
  // opened something itself.
  m->close_popups();
  if (OnPopup) OnPopup(this);
  m->open_popup(ItemLinks, at, [this](TObject*) {
    if (OnCloseUp) OnCloseUp(this);
  });
}

void TdxBarSpinEdit::SetValue(int value) {
  // std::clamp needs a lower bound that is not above the upper one, which the inner max
  // guarantees.
  value = std::clamp(value, min_, std::max(min_, max_));
  if (value_ == value) return;
  value_ = value;
  changed();
}

void TdxBarSpinEdit::SetRange(int min_value, int max_value) {
  min_ = min_value;
  // A reversed range collapses to its minimum: SetRange(5, 2) gives 5..5. The stored value is
  // pulled into the new range without running OnChange.
  max_ = std::max(min_value, max_value);
  value_ = std::clamp(value_, min_, max_);
  changed();
}

void TdxBarSpinEdit::SetSuffix(std::string_view suffix) {
  if (suffix_ == suffix) return;
  suffix_ = suffix;
  changed();
}

void TdxBarSpinEdit::SetBlank(bool blank) {
  if (blank_ == blank) return;
  blank_ = blank;
  changed();
}

void TdxBarSpinEdit::user_changed(int value) {
  value = std::clamp(value, min_, max_);
  if (value_ == value) return;
  value_ = value;
  // Views are told before OnChange, so the handler finds them up to date. In the range 0..100, an
  // entry of 150 at value 40 stores 100 and runs both; at value 100 it runs neither.
  changed();
  if (OnChange) OnChange(this);
}

void TdxBarProgressItem::SetMax(int max) {
  // The maximum can't fall below the minimum, and the position follows it down: with position 80,
  // SetMax(50) leaves 50 of 50.
  max_ = std::max(min_, max);
  position_ = std::clamp(position_, min_, max_);
  changed();
}

void TdxBarProgressItem::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position_ == position) return;
  position_ = position;
  changed();
}

TdxBar::TdxBar(TComponent* owner, TdxBarManager* manager) : TComponent(owner), manager_(manager) {}

void TdxBarPopupMenu::Popup(int x, int y) {
  if (!manager_) return;
  manager_->close_popups();
  if (OnPopup) OnPopup(this);
  manager_->open_popup(ItemLinks, {x, y}, [this](TObject*) {
    if (OnCloseUp) OnCloseUp(this);
  });
}

void TdxBarApplicationMenu::Popup(int x, int y) {
  if (!manager_) return;
  manager_->close_popups();
  if (OnPopup) OnPopup(this);
  // The menu itself is handed over instead of only its links, which gives the popup access to
  // Buttons and ExtraPane as well.
  manager_->open_application_menu(*this, {x, y});
}

// ---- manager -------------------------------------------------------------------

namespace {

bool is_undo_key(const QKeyEvent& k) {
  // Ctrl+Y is tested by hand because the platform's standard redo sequence may be another one,
  // such as Ctrl+Shift+Z.
  return k.matches(QKeySequence::Undo) || k.matches(QKeySequence::Redo) ||
         (k.key() == Qt::Key_Y && k.modifiers() == Qt::ControlModifier);
}

// The line edit that types the focused control's text: the control itself, an editable
// combo's or a spin edit's own.
QLineEdit* line_edit_of(QWidget* focus) {
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line;
  // lineEdit() is null for a combo that isn't editable, so such a combo doesn't count as a text
  // field.
  if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->lineEdit();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
  return nullptr;
}

// Whether the widget the key goes to uses it itself: a text field's editing keys (those it
// claims before Qt's own shortcuts, which is what it asks for in a shortcut override),
// its undo and redo keys, and a spin edit's stepping keys. A grid's cell editor leaves
// the undo and redo keys to the window: they close the editor and undo in the table.
bool is_cell_editor(QWidget* focus) {
  auto* control = dynamic_cast<vcl::TWinControl*>(vcl::TDropDownWindow::control_of(focus));
  return control && control->CellEditor;
}

bool focused_field_takes(QWidget* focus, const QKeyEvent& k) {
  auto* spin = qobject_cast<QAbstractSpinBox*>(focus);
  // The focus may be on the line edit inside a spin box, so the parents are searched for the box
  // that handles the stepping keys.
  for (QWidget* w = focus; w && !spin; w = w->parentWidget()) spin = qobject_cast<QAbstractSpinBox*>(w);
  QLineEdit* line = line_edit_of(spin ? static_cast<QWidget*>(spin) : focus);
  const bool text_field = spin || line || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus);
  if (!text_field) return false;
  if (is_undo_key(k)) return !is_cell_editor(focus);
  if (spin && k.modifiers() == Qt::NoModifier)
    switch (k.key()) {
      case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
      case Qt::Key_Home: case Qt::Key_End: return true;
      default: break;
    }
  // Events start out accepted, so the probe is ignored first; if it is accepted afterwards, the
  // widget claimed the key. The probe also passes the application's event filter, which lets it
  // through because it isn't a KeyPress, so there is no recursion.
  QKeyEvent probe(QEvent::ShortcutOverride, k.key(), k.modifiers(), k.text());
  probe.ignore();
  QApplication::sendEvent(spin ? static_cast<QWidget*>(spin) : line ? static_cast<QWidget*>(line) : focus, &probe);
  return probe.isAccepted();
}

// Ctrl+Y, which a line edit of this desktop does not take for its redo, redoes its
// typing; true when the key was used so.
bool redo_in_field(QWidget* focus, const QKeyEvent& k) {
  // Where Ctrl+Y is the platform's own redo key, the field handles it itself and this returns
  // false to let it through.
  if (k.key() != Qt::Key_Y || k.modifiers() != Qt::ControlModifier || k.matches(QKeySequence::Redo)) return false;
  QLineEdit* line = line_edit_of(focus);
  if (!line) {
    for (QWidget* w = focus; w && !line; w = w->parentWidget())
      if (qobject_cast<QAbstractSpinBox*>(w)) line = line_edit_of(w);
  }
  if (!line || line->isReadOnly()) return false;
  line->redo();
  return true;
}

}  // namespace

// Keys of the watched window reach the manager before the focused control, unless the
// focused text field uses them.
class TdxBarManager::Shortcut_Filter : public QObject {
public:
  Shortcut_Filter(TdxBarManager& manager, QWidget* window) : manager_(manager), window_(window) {
    // The filter sits on the application because a key press is delivered to the focused child,
    // not to the window.
    qApp->installEventFilter(this);
  }
  ~Shortcut_Filter() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(target);
    // Top-level windows are compared, so any widget of the form may be given as the window to
    // watch. The QPointer turns null when that widget is destroyed, and the filter then lets every
    // key pass.
    if (!w || !window_ || w->window() != window_->window()) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const uint16_t key = vk_from_qt(k->key());
    if (key == 0) return false;
    // The key may be on its way up from the focused field, which it belongs to.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != w->window()) focus = w;
    // False here hands the key to the field; true, only after a redo done by hand, swallows it so
    // that it isn't handled twice.
    if (focused_field_takes(focus, *k)) return is_undo_key(*k) && redo_in_field(focus, *k);
    const int shortcut = ShortCut(key, shift_from_qt(k->modifiers()));
    if (manager_.execute_shortcut(shortcut)) return true;
    // A cell editor's undo keys are the window's even while its item may not act: Ctrl+Z
    // and Ctrl+Y take the same road, never one into the editor's typing and the other
    // into the table's history.
    return is_undo_key(*k) && is_cell_editor(focus) && manager_.holds_shortcut(shortcut);
  }

private:
  TdxBarManager& manager_;
  QPointer<QWidget> window_;
};

TdxBarManager::TdxBarManager(TComponent* owner) : TComponent(owner), retire_context_(std::make_unique<QObject>()) {
  Font.Name = "Segoe UI";
}

TdxBarManager::~TdxBarManager() {
  // The order matters: first no more keys arrive, then destroying the context cancels pending
  // clean-up timers that would touch this object, and then the popups go. Items are detached last,
  // so that their own destructors don't call back.
  shortcut_filter_.reset();
  retire_context_.reset();
  popup_.reset();
  retired_.clear();
  for (TdxBarItem* item : items_) item->manager_detach();
  // Observers are called from a copy, since they may remove themselves in the callback.
  const auto observers = observers_;
  for (Bar_Item_Observer* o : observers) o->manager_destroyed();
}

TdxBarItem* TdxBarManager::ItemByName(std::string_view name) const {
  const auto same = [name](const std::string& n) {
    return n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (TdxBarItem* item : items_)
    if (same(item->Name)) return item;
  return nullptr;
}

bool TdxBarManager::execute_shortcut(int shortcut) {
  // Items without a shortcut hold 0, so a shortcut without a key would match all of them.
  if ((shortcut & 0xFF) == 0) return false;
  for (TdxBarItem* item : items_) {
    if (item->ShortCut() != shortcut || !item->Enabled() || !item->Visible()) continue;
    if (shortcut_scope && !shortcut_scope(*item)) continue;
    // The loop ends right after the click, because the handler may create or destroy items and so
    // change items_. A disabled, hidden or out-of-scope item is skipped above and doesn't block a
    // later one with the same shortcut.
    item->Click();
    return true;
  }
  return false;
}

bool TdxBarManager::holds_shortcut(int shortcut) const {
  if ((shortcut & 0xFF) == 0) return false;
  for (const TdxBarItem* item : items_)
    if (item->ShortCut() == shortcut && item->Visible() && (!shortcut_scope || shortcut_scope(*item))) return true;
  return false;
}

void TdxBarManager::watch_shortcuts_of(QWidget* window) {
  // A new window replaces the one watched before; null ends the watching.
  shortcut_filter_ = window ? std::make_unique<Shortcut_Filter>(*this, window) : nullptr;
}

Bar_Popup* TdxBarManager::open_popup(const TdxBarItemLinks& links, TPoint at, TNotifyEvent on_close) {
  close_popups();
  popup_ = std::make_unique<Bar_Popup>(*this, links, std::move(on_close));
  popup_->show_at(at);
  // The manager keeps ownership. The pointer is good until the popup is closed and the event loop
  // has run.
  return popup_.get();
}

Bar_Popup* TdxBarManager::open_application_menu(TdxBarApplicationMenu& menu, TPoint at) {
  close_popups();
  popup_ = std::make_unique<Bar_Popup>(*this, menu);
  popup_->show_at(at);
  return popup_.get();
}

void TdxBarManager::close_popups() {
  if (!popup_) return;
  // finish() may run handlers that open another drop-down: take this one out first.
  // It goes once control is back in the event loop: a click inside it may be running.
  retired_.push_back(std::move(popup_));
  retired_.back()->finish();
  // The context object drops the call if the manager is destroyed first. Several closings may each
  // start a timer; the later ones find the list empty.
  QTimer::singleShot(0, retire_context_.get(), [this] { retired_.clear(); });
}

void TdxBarManager::add_observer(Bar_Item_Observer* o) {
  if (std::find(observers_.begin(), observers_.end(), o) == observers_.end()) observers_.push_back(o);
}

void TdxBarManager::remove_observer(Bar_Item_Observer* o) { std::erase(observers_, o); }

void TdxBarManager::item_created(TdxBarItem* item) { items_.push_back(item); }

void TdxBarManager::item_destroyed(TdxBarItem* item) {
  // The item leaves the list first, so observers that go through Items() no longer meet it.
  std::erase(items_, item);
  const auto observers = observers_;
  for (Bar_Item_Observer* o : observers) o->item_destroyed(item);
}

void TdxBarManager::item_changed(TdxBarItem* item) {
  // The copy keeps the loop valid when a callback adds or removes observers. One removed during
  // the round is still called in it, so it must outlive the round.
  const auto observers = observers_;
  for (Bar_Item_Observer* o : observers) o->item_changed(item);
}

void TdxBarManager::group_down(TdxBarButton* button) {
  for (TdxBarItem* item : items_) {
    auto* other = dynamic_cast<TdxBarButton*>(item);
    // The caller has checked that the group index is above 0; otherwise all ungrouped buttons
    // would count as one group.
    if (other && other != button && other->GroupIndex == button->GroupIndex) other->SetDown(false);
  }
}

// ---- resource strings ------------------------------------------------------------

namespace {

// The table is built at first use. std::less<> allows lookups by string_view without building a
// string.
std::map<std::string, std::string, std::less<>>& resource_strings() {
  static std::map<std::string, std::string, std::less<>> strings = {
      {"dxSBAR_CUSTOMIZEQAT", "Customize Quick Access Toolbar"},
      {"dxSBAR_ADDTOQAT", "&Add to Quick Access Toolbar"},
      {"dxSBAR_REMOVEFROMQAT", "&Remove from Quick Access Toolbar"},
      {"dxSBAR_MDICLOSE", "Close Window"},
      {"dxSBAR_MDIMINIMIZE", "Minimize Window"},
      {"dxSBAR_MDIRESTORE", "Restore Window"},
      {"dxSBAR_MINIMIZERIBBON", "Mi&nimize the Ribbon"},
      {"dxSBAR_MOREBUTTONS", "More Buttons"},
      {"dxSBAR_SHOWBELOWRIBBON", "&Show Quick Access Toolbar Below the Ribbon"},
      {"dxSBAR_SHOWABOVERIBBON", "&Show Quick Access Toolbar Above the Ribbon"},
  };
  return strings;
}

}  // namespace

// The reference stays valid when other names are added, as map nodes don't move, but its text
// changes when the same name is set again. Names are case-sensitive.
const std::string& dx_resource_string(std::string_view name) {
  static const std::string none;
  auto& strings = resource_strings();
  auto it = strings.find(name);
  return it == strings.end() ? none : it->second;
}

void dx_set_resource_string(std::string_view name, std::string_view text) {
  // An unknown name is added, a known one overwritten. No observer is told, so text already
  // fetched as a copy stays as it was.
  resource_strings()[std::string(name)] = std::string(text);
}

}  // namespace vcl
