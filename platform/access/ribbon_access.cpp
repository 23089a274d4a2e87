/*
 * Answers accessibility questions about the ribbon and about the views of its links.
 * ribbon_describer picks one of two describers by the control's class, and the questions then
 * arrive with a part number. Zero is the control itself; another part is made by key_of from a
 * kind and an object's address, and object_of takes it apart again. The lookups at the end of each
 * class compare that address with the lists the ribbon or the menu holds now, so an object that
 * has left them is not read. The methods that name or measure a part use the lookup's result
 * directly, so is_part must have accepted the part first.
 */
#include "platform/access/ribbon_access.h"

#include <algorithm>

#include "platform/ribbon/ribbon.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/win/codepage.h"

namespace KV {

namespace {

using namespace vcl;

// The description of an item: its hint's second half, else its screen tip's text.
std::string item_description(const TdxBarItem& item) {
  // A hint with a '|' wins over the screen tip even when its second half is empty.
  if (item.Hint().find('|') != std::string::npos) return GetLongHint(item.Hint());
  return item.ScreenTip ? item.ScreenTip->Description : std::string();
}

// Only spaces go, not tabs. A string of nothing but spaces is emptied by the first loop, and the
// erase then has an empty range to work on.
std::string trimmed(std::string s) {
  const auto space = [](char c) { return c == ' '; };
  while (!s.empty() && space(s.back())) s.pop_back();
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), space));
  return s;
}

// Down counts only for a button of the checked style; a button of another style that is down is
// not reported as ticked.
bool checked(const TdxBarItem& item) {
  auto* b = dynamic_cast<const TdxBarButton*>(&item);
  return b && b->ButtonStyle == TdxBarButtonStyle::bsChecked && b->Down();
}

// Everything outside these four classes can be pressed, drop-down items included. Link_Describer
// also derives the focusable state of a view from this, so a new item class that only displays
// something belongs in the list.
bool pressable(const TdxBarItem& item) {
  return !dynamic_cast<const TdxBarStatic*>(&item) && !dynamic_cast<const TdxBarSpinEdit*>(&item) &&
         !dynamic_cast<const TdxBarProgressItem*>(&item) && !dynamic_cast<const TdxBarControlContainerItem*>(&item);
}

// What an entry of a drop-down or of the application menu answers, wherever it is shown.
unsigned entry_state(const TdxBarItem& item, bool shown) {
  // Focusable stays set even for a disabled or unshown entry. A disabled, ticked button in a
  // closed menu gives 0x100000 + 0x1 + 0x10 + 0x8000 = 0x108011.
  unsigned s = STATE_SYSTEM_FOCUSABLE;
  if (!item.Enabled()) s |= STATE_SYSTEM_UNAVAILABLE;
  if (checked(item)) s |= STATE_SYSTEM_CHECKED;
  if (dynamic_cast<const TdxBarSubItem*>(&item)) s |= STATE_SYSTEM_HASPOPUP;
  if (!shown) s |= STATE_SYSTEM_INVISIBLE;
  return s;
}

// The place comes from the client origin and the size from the whole control.
TRect screen_rect_of(const TControl& c) {
  const TPoint at = c.ClientToScreen({0, 0});
  return Bounds(at.x, at.y, c.Width(), c.Height());
}

// A rectangle without width counts as empty, so a union can start from TRect{}: with (10,5,40,25)
// it gives that rectangle, and adding (50,5,70,30) gives (10,5,70,30).
TRect united(const TRect& a, const TRect& b) {
  if (a.right <= a.left) return b;
  return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

// The open drop-down of a manager, or null.
Bar_Popup* open_popup(const TdxBarManager* manager) { return manager ? manager->open_popup_window() : nullptr; }

// ---- the ribbon ------------------------------------------------------------------

class Ribbon_Describer : public Control_Describer {
public:
  using Control_Describer::Control_Describer;
  // Kinds start at 1. The ribbon itself matches none of them and is answered by the default
  // branches of role, name and state.
  enum Kind { app_button = 1, tab_part, group_part, toolbar_part, menu_link, menu_button };

  // The cast is unchecked; it holds because ribbon_describer makes this class only for a
  // TdxRibbon.
  TdxRibbon& ribbon() const { return static_cast<TdxRibbon&>(control()); }

  // Wider than what children lists: a hidden tab, or a group of a tab that is not active, is still
  // a part. A client that kept such a child goes on getting answers until the object leaves the
  // ribbon's lists.
  bool is_part(int part) const override {
    if (part == 0) return true;
    const auto [kind, object] = object_of(part);
    TdxRibbon& r = ribbon();
    switch (kind) {
      case app_button: return r.ApplicationMenu != nullptr;
      case tab_part: return tab_of(object) != nullptr;
      case group_part: return bar_of(object) != nullptr;
      case toolbar_part: return r.QuickAccessToolbar && object == r.QuickAccessToolbar;
      case menu_link: return menu_link_of(object) != nullptr;
      case menu_button: return menu_button_of(object) != nullptr;
      default: return false;
    }
  }
  int role(int part) const override {
    switch (object_of(part).first) {
      case app_button: return ROLE_SYSTEM_BUTTONMENU;
      case tab_part: return ROLE_SYSTEM_PAGETAB;
      case group_part: return ROLE_SYSTEM_GROUPING;
      case toolbar_part: return ROLE_SYSTEM_TOOLBAR;
      case menu_link:
      case menu_button: return ROLE_SYSTEM_MENUITEM;
      default: return ROLE_SYSTEM_TOOLBAR;
    }
  }
  std::string name(int part) const override {
    const auto [kind, object] = object_of(part);
    switch (kind) {
      case app_button: return access_caption(ribbon().ApplicationButtonCaption);
      case tab_part: return access_caption(tab_of(object)->Caption());
      // A group's caption loses its outer spaces here, while the captions of the button and the
      // tabs go through access_caption.
      case group_part: return trimmed(bar_of(object)->Caption);
      case toolbar_part: return "Pasek szybkiego dostępu"_cp;
      case menu_link: return menu_link_of(object)->Item()->DisplayCaption();
      case menu_button: return menu_button_of(object)->DisplayCaption();
      default: return "Wstążka"_cp;
    }
  }
  // Only entries of the application menu have an item behind them; the other parts answer an empty
  // text.
  std::string description(int part) const override {
    const TdxBarItem* item = item_of(part);
    return item ? item_description(*item) : std::string();
  }
  unsigned state(int part) const override {
    const auto [kind, object] = object_of(part);
    TdxRibbon& r = ribbon();
    switch (kind) {
      case app_button:
        // Exactly one of expanded and collapsed is set, so a client can tell a closed menu from a
        // button that has none.
        return STATE_SYSTEM_HASPOPUP | STATE_SYSTEM_FOCUSABLE |
               (app_menu_open() ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED) | key_focus(part);
      case tab_part:
        return STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE |
               (tab_of(object)->Active() ? STATE_SYSTEM_SELECTED : 0u) | key_focus(part);
      case group_part:
      // Groups and the toolbar follow the ribbon as a whole; whether a single group is hidden is
      // settled in children, which leaves it out.
      case toolbar_part: return r.Showing() ? 0u : STATE_SYSTEM_INVISIBLE;
      case menu_link:
      case menu_button: {
        const TdxBarItem* item = item_of(part);
        // The popup is looked at only while it shows the application menu. Otherwise p is null and
        // the entry is reported invisible, though it stays listed as a child.
        const Bar_Popup* p = app_menu_open() ? open_popup(r.BarManager()) : nullptr;
        return entry_state(*item, p && p->view_of(item));
      }
      default: return 0;
    }
  }
  TRect screen_rect(int part) const override {
    const auto [kind, object] = object_of(part);
    TdxRibbon& r = ribbon();
    // Only the corner is converted and the size is kept. With the ribbon's client origin at
    // (100,200) on the screen, (10,4,90,28) becomes a box at (110,204), 80 wide and 24 high.
    const auto to_screen = [&r](TRect c) {
      const TPoint at = r.ClientToScreen({c.left, c.top});
      return Bounds(at.x, at.y, c.right - c.left, c.bottom - c.top);
    };
    switch (kind) {
      case app_button: return to_screen(r.application_button_rect());
      case tab_part: return to_screen(r.tab_rect(tab_of(object)));
      case group_part:
      case toolbar_part: {
        // No rectangle is asked of the bar; it is the union of the views its children are shown
        // by. For these two kinds children adds controls and no keys, so c.control is not null.
        // With no link shown the result stays empty.
        TRect all{};
        std::vector<Access_Child> kids;
        children(part, kids);
        for (const Access_Child& c : kids) all = united(all, screen_rect_of(*c.control));
        return all;
      }
      case menu_link:
      case menu_button: {
        // An entry has a place only while the application menu is open and holds a view for its
        // item; otherwise the rectangle is empty.
        const Bar_Popup* p = app_menu_open() ? open_popup(r.BarManager()) : nullptr;
        const Link_View* v = p ? p->view_of(item_of(part)) : nullptr;
        return v ? screen_rect_of(*v) : TRect{};
      }
      default: return {};
    }
  }
  // A child goes out either as a control with key 0 or as a null control with the key of a part.
  // The result is true when this class knows the part's children, even if there are none, and
  // false for tabs and menu entries.
  bool children(int part, std::vector<Access_Child>& out) const override {
    const auto [kind, object] = object_of(part);
    TdxRibbon& r = ribbon();
    if (part == 0) {
      if (r.ApplicationMenu) out.push_back({nullptr, key_of(app_button, &r)});
      for (int i = 0; i < r.TabCount(); ++i)
        if (r.Tabs(i)->Visible()) out.push_back({nullptr, key_of(tab_part, r.Tabs(i))});
      // Groups are listed for the active tab alone, and not while the ribbon is minimised.
      if (r.ShowTabGroups() && r.ActiveTab())
        for (TdxBar* bar : r.ActiveTab()->Groups)
          if (bar && bar->Visible) out.push_back({nullptr, key_of(group_part, bar)});
      if (r.QuickAccessToolbar) out.push_back({nullptr, key_of(toolbar_part, r.QuickAccessToolbar)});
      return true;
    }
    if (kind == group_part || kind == toolbar_part) {
      const TdxBar* bar = kind == group_part ? bar_of(object) : r.QuickAccessToolbar;
      // A collapsed group shows its button, whose drop-down holds the group's links.
      if (TdxBarSubItem* button = kind == group_part ? r.collapsed_group_button(bar) : nullptr) {
        // The group's own links are left out here, since the button's view lists them as the
        // entries of its drop-down.
        if (Link_View* v = r.view_of(button)) out.push_back({v, 0});
        return true;
      }
      for (int i = 0; i < bar->ItemLinks.Count(); ++i)
        if (Link_View* v = r.shown_view_of(bar->ItemLinks[i])) out.push_back({v, 0});
      // Links without a shown view were skipped, so the list can be empty and the answer is still
      // true.
      return true;
    }
    if (kind == app_button) {
      // The menu is read without a test: the application button is a part only while there is a
      // menu. Entries are listed whether it is open or closed.
      const TdxBarApplicationMenu& menu = *r.ApplicationMenu;
      for (int i = 0; i < menu.ItemLinks.Count(); ++i)
        if (menu.ItemLinks[i]->Item()->Visible()) out.push_back({nullptr, key_of(menu_link, menu.ItemLinks[i])});
      for (TdxBarItem* b : menu.Buttons)
        if (b->Visible()) out.push_back({nullptr, key_of(menu_button, b)});
      return true;
    }
    return false;
  }
  // The way back from children: the part that lists this view, or 0 when none does. The two must
  // agree, or a client going up from a view would reach a parent that does not list it.
  int part_holding(const TControl& child) const override {
    auto* view = dynamic_cast<const Link_View*>(&child);
    TdxRibbon& r = ribbon();
    // A view other than the one the ribbon shows for its link, such as one made elsewhere for the
    // same link, belongs to no part here.
    if (!view || r.shown_view_of(&view->link()) != view) return 0;
    if (r.ActiveTab())
      for (TdxBar* bar : r.ActiveTab()->Groups)
        if (bar && bar->Visible && (holds(*bar, view->link()) || view->item() == r.collapsed_group_button(bar)))
          return key_of(group_part, bar);
    // Links are compared, not items, so an item that has one link in a group and another in the
    // toolbar is found under the right one.
    if (r.QuickAccessToolbar && holds(*r.QuickAccessToolbar, view->link()))
      return key_of(toolbar_part, r.QuickAccessToolbar);
    return 0;
  }
  std::vector<Access_Action> actions(int part) const override {
    // The application button and tabs can always be pressed; a group or the toolbar has no item
    // and ends with an empty list.
    const int kind = object_of(part).first;
    if (kind == app_button || kind == tab_part) return {Access_Action::press};
    const TdxBarItem* item = item_of(part);
    if (item && pressable(*item)) return {Access_Action::press};
    return {};
  }
  // The action is not looked at, because press is the only one that actions offers for the
  // ribbon's parts.
  void act(int part, Access_Action) override {
    const auto [kind, object] = object_of(part);
    TdxRibbon& r = ribbon();
    if (kind == app_button) return r.open_application_menu();
    if (kind == tab_part) {
      TdxRibbonTab* tab = tab_of(object);
      // As a click on the tab: a minimised ribbon shows its groups again.
      if (!r.ShowTabGroups() && tab->Active()) return r.SetShowTabGroups(true);
      return r.SetActiveTab(tab);
    }
    if (TdxBarItem* item = item_of(part)) item->Click();
  }

private:
  static bool holds(const TdxBar& bar, const TdxBarItemLink& link) {
    for (int i = 0; i < bar.ItemLinks.Count(); ++i)
      if (bar.ItemLinks[i] == &link) return true;
    return false;
  }
  // The address is only compared. The pointer returned comes from the ribbon's own list, so a tab
  // removed meanwhile gives null.
  TdxRibbonTab* tab_of(const void* object) const {
    for (int i = 0; i < ribbon().TabCount(); ++i)
      if (ribbon().Tabs(i) == object) return ribbon().Tabs(i);
    return nullptr;
  }
  // Searches the groups of every tab, not just the active one. The quick-access toolbar is not
  // among them and is checked separately by its callers.
  TdxBar* bar_of(const void* object) const {
    for (int i = 0; i < ribbon().TabCount(); ++i)
      for (TdxBar* bar : ribbon().Tabs(i)->Groups)
        if (bar == object) return bar;
    return nullptr;
  }
  TdxBarItemLink* menu_link_of(const void* object) const {
    const TdxBarApplicationMenu* menu = ribbon().ApplicationMenu;
    if (!menu) return nullptr;
    for (int i = 0; i < menu->ItemLinks.Count(); ++i)
      if (menu->ItemLinks[i] == object) return menu->ItemLinks[i];
    return nullptr;
  }
  TdxBarItem* menu_button_of(const void* object) const {
    const TdxBarApplicationMenu* menu = ribbon().ApplicationMenu;
    if (!menu) return nullptr;
    for (TdxBarItem* b : menu->Buttons)
      if (b == object) return b;
    return nullptr;
  }
  // Null for the application button, tabs, groups and the toolbar. Callers use that to tell the
  // menu's entries from the other parts.
  TdxBarItem* item_of(int part) const {
    const auto [kind, object] = object_of(part);
    if (kind == menu_link)
      if (TdxBarItemLink* l = menu_link_of(object)) return l->Item();
    if (kind == menu_button) return menu_button_of(object);
    return nullptr;
  }
  // A manager's popup serves the application menu and the drop-downs of links alike. The
  // application menu is recognised by having no shown_links; a link's drop-down names the list it
  // shows.
  bool app_menu_open() const {
    const Bar_Popup* p = open_popup(ribbon().BarManager());
    return p && p->Visible() && !p->shown_links();
  }
  // The keyboard's place in the ribbon is kept by the ribbon itself. Just the application button
  // and the tabs can be reported here; other kinds give 0.
  unsigned key_focus(int part) const {
    const TdxRibbon::Key_Stop on = ribbon().key_focus();
    const auto [kind, object] = object_of(part);
    const bool here = (kind == app_button && on.application_button) || (kind == tab_part && on.tab && on.tab == object);
    return here ? STATE_SYSTEM_FOCUSED : 0u;
  }
};

// ---- a link's view ---------------------------------------------------------------

class Link_Describer : public Control_Describer {
public:
  using Control_Describer::Control_Describer;
  enum Kind { entry = 1 };

  // As in the ribbon's describer, the unchecked cast rests on the class test in ribbon_describer.
  Link_View& view() const { return static_cast<Link_View&>(control()); }
  TdxBarItem& item() const { return *view().item(); }

  // The kind is not tested, since entries are the one kind of part a view has.
  bool is_part(int part) const override { return part == 0 || entry_of(object_of(part).second) != nullptr; }
  int role(int part) const override {
    if (part != 0) return ROLE_SYSTEM_MENUITEM;
    const TdxBarItem& it = item();
    if (dynamic_cast<const TdxBarStatic*>(&it)) return ROLE_SYSTEM_STATICTEXT;
    if (dynamic_cast<const TdxBarProgressItem*>(&it)) return ROLE_SYSTEM_PROGRESSBAR;
    if (dynamic_cast<const TdxBarSpinEdit*>(&it)) return ROLE_SYSTEM_SPINBUTTON;
    if (dynamic_cast<const TdxBarControlContainerItem*>(&it)) return ROLE_SYSTEM_GROUPING;
    // The order matters. Labels, progress bars, spin edits and hosted controls keep their own role
    // inside a menu; the rest become menu items there, even a ticked button or a submenu, which on
    // the ribbon would be a check button and a combo box.
    if (view().style() == Link_View::Style::menu_row) return ROLE_SYSTEM_MENUITEM;
    if (dynamic_cast<const TdxBarSubItem*>(&it)) return ROLE_SYSTEM_COMBOBOX;
    if (auto* b = dynamic_cast<const TdxBarButton*>(&it)) {
      if (b->ButtonStyle == TdxBarButtonStyle::bsChecked) return ROLE_SYSTEM_CHECKBUTTON;
      // A drop-down button without a menu attached has nothing to open and falls through to a
      // plain push button.
      if (b->ButtonStyle == TdxBarButtonStyle::bsDropDown && b->DropDownMenu) return ROLE_SYSTEM_BUTTONMENU;
    }
    return ROLE_SYSTEM_PUSHBUTTON;
  }
  std::string name(int part) const override {
    if (part != 0) return entry_of(object_of(part).second)->Item()->DisplayCaption();
    const TdxBarItem& it = item();
    // A caption of "-" counts as none, as it would tell a listener nothing.
    if (!it.DisplayCaption().empty() && it.DisplayCaption() != "-") return it.DisplayCaption();
    // A spin edit without a caption of its own is named by the label before it, or its tip.
    if (const TdxBarStatic* label = label_before()) return trimmed(label->DisplayCaption());
    if (it.ScreenTip && !it.ScreenTip->Header.empty()) return it.ScreenTip->Header;
    // With no label and no tip header either, the item's own caption goes out as it is, empty or
    // "-".
    return it.DisplayCaption();
  }
  std::string description(int part) const override {
    if (part != 0) return item_description(*entry_of(object_of(part).second)->Item());
    return item_description(item());
  }
  unsigned state(int part) const override {
    if (part != 0) {
      const TdxBarItemLink* link = entry_of(object_of(part).second);
      // An entry is visible only while this view's own drop-down is open; another open drop-down
      // does not count.
      const Bar_Popup* p = popup_here();
      return entry_state(*link->Item(), p && p->view_of(link->Item()));
    }
    const TdxBarItem& it = item();
    unsigned s = 0;
    if (!it.Enabled()) s |= STATE_SYSTEM_UNAVAILABLE;
    if (checked(it)) s |= STATE_SYSTEM_CHECKED;
    if (pressable(it)) s |= STATE_SYSTEM_FOCUSABLE;
    if (view().key_focused()) s |= STATE_SYSTEM_FOCUSED;
    // A view with a menu has exactly one of expanded and collapsed. An enabled drop-down button
    // that is closed and without the key focus gives 0x40000000 + 0x400 + 0x100000 = 0x40100400.
    if (menu_links()) s |= STATE_SYSTEM_HASPOPUP | (popup_here() ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED);
    return s;
  }
  TRect screen_rect(int part) const override {
    if (part == 0) return {};
    const Bar_Popup* p = popup_here();
    const Link_View* v = p ? p->view_of(entry_of(object_of(part).second)->Item()) : nullptr;
    return v ? screen_rect_of(*v) : TRect{};
  }
  // A drop-down's entries: menu rows as parts, hosted controls as themselves.
  bool children(int part, std::vector<Access_Child>& out) const override {
    // Entries have no children of their own, and a view without a menu has none either; both
    // answer false. An open or a closed drop-down gives the same list.
    const TdxBarItemLinks* links = part == 0 ? menu_links() : nullptr;
    if (!links) return false;
    for (int i = 0; i < links->Count(); ++i) {
      TdxBarItemLink* link = (*links)[i];
      if (!link->Item()->Visible()) continue;
      if (auto* c = dynamic_cast<TdxBarControlContainerItem*>(link->Item())) {
        // A container without a control adds nothing, and the continue keeps it from being listed
        // as a menu row.
        if (c->Control) out.push_back({c->Control, 0});
        continue;
      }
      out.push_back({nullptr, key_of(entry, link)});
    }
    return true;
  }
  std::vector<Access_Action> actions(int part) const override {
    if (part != 0) {
      const TdxBarItemLink& entry = *entry_of(object_of(part).second);
      std::vector<Access_Action> out;
      // The two actions are independent: a row whose item cannot be pressed may still offer the
      // toggle.
      if (pressable(*entry.Item())) out.push_back(Access_Action::press);
      // The button folded into the row as its picture (a bulb that shows or hides).
      if (folded(entry)) out.push_back(Access_Action::toggle);
      return out;
    }
    if (!pressable(item())) return {};
    // A split button has two halves that do different things, so the arrow gets an action of its
    // own.
    if (view().split()) return {Access_Action::press, Access_Action::show_menu};
    return {Access_Action::press};
  }
  void act(int part, Access_Action a) override {
    if (part != 0) {
      const TdxBarItemLink& entry = *entry_of(object_of(part).second);
      // The toggle clicks the folded button's item, not the row's, so the picture can change
      // without running the row's command.
      if (a == Access_Action::toggle && folded(entry)) return entry.FoldedGlyph->Click();
      return entry.Item()->Click();
    }
    view().press(a == Access_Action::show_menu);
  }
  // The order is value, lowest, highest: a progress item at 30 between 0 and 100 gives {30, 0,
  // 100}. False means the part has no value.
  bool value(int part, Access_Value& v) const override {
    if (part != 0) return false;
    if (auto* p = dynamic_cast<const TdxBarProgressItem*>(&item())) {
      v = {double(p->Position()), double(p->Min()), double(p->Max())};
      return true;
    }
    if (auto* s = dynamic_cast<const TdxBarSpinEdit*>(&item())) {
      v = {double(s->Value()), double(s->MinValue()), double(s->MaxValue())};
      return true;
    }
    return false;
  }
  void set_value(int part, double value) override {
    // A disabled spin edit, another item or an entry ignores the call. The fraction is cut off, so
    // 7.9 goes in as 7.
    if (auto* s = dynamic_cast<TdxBarSpinEdit*>(&item()); part == 0 && s && s->Enabled()) s->user_changed(int(value));
  }

private:
  static bool folded(const TdxBarItemLink& entry) {
    return entry.FoldedGlyph && entry.FoldedGlyph->Visible() && entry.FoldedGlyph->Enabled();
  }
  // The one place that decides whether a view has a drop-down; role aside, states, children and
  // entries all rest on it. A button with a drop-down menu that stands as a menu row is treated as
  // a plain row, while a submenu keeps its list.
  const TdxBarItemLinks* menu_links() const {
    if (view().style() == Link_View::Style::menu_row && !dynamic_cast<const TdxBarSubItem*>(&item())) return nullptr;
    if (auto* s = dynamic_cast<const TdxBarSubItem*>(&item())) return &s->ItemLinks;
    if (auto* b = dynamic_cast<const TdxBarButton*>(&item());
        b && b->ButtonStyle == TdxBarButtonStyle::bsDropDown && b->DropDownMenu)
      return &b->DropDownMenu->ItemLinks;
    return nullptr;
  }
  // The drop-down of this view while it is open.
  const Bar_Popup* popup_here() const {
    // The open popup is this view's when it shows the very same list object. links must be tested
    // too: the application menu's shown_links is null, and a view without a menu would otherwise
    // match it.
    const TdxBarItemLinks* links = menu_links();
    const Bar_Popup* p = open_popup(item().BarManager());
    return links && p && p->Visible() && p->shown_links() == links ? p : nullptr;
  }
  TdxBarItemLink* entry_of(const void* object) const {
    const TdxBarItemLinks* links = menu_links();
    if (!links) return nullptr;
    for (int i = 0; i < links->Count(); ++i)
      if ((*links)[i] == object) return (*links)[i];
    return nullptr;
  }
  // Only for a spin edit placed directly on the ribbon. The groups of the tabs are searched; one
  // in the quick-access toolbar is not found and gives null.
  const TdxBarStatic* label_before() const {
    auto* ribbon = dynamic_cast<const TdxRibbon*>(view().Parent());
    if (!ribbon || !dynamic_cast<const TdxBarSpinEdit*>(&item())) return nullptr;
    for (int t = 0; t < ribbon->TabCount(); ++t)
      for (const TdxBar* bar : ribbon->Tabs(t)->Groups) {
        // Starts anew for each group, so a label at the end of one group never names a spin edit
        // in the next.
        const TdxBarStatic* label = nullptr;
        for (int i = 0; bar && i < bar->ItemLinks.Count(); ++i) {
          // Returns the last label passed before the link. With label A, a button, label B and
          // then the spin edit, the answer is B; a spin edit that comes first gets null.
          if (bar->ItemLinks[i] == &view().link()) return label;
          if (auto* s = dynamic_cast<const TdxBarStatic*>(bar->ItemLinks[i]->Item())) label = s;
        }
      }
    return nullptr;
  }
};

}  // namespace

// The class tests here are what the unchecked casts in both describers rely on.
std::unique_ptr<Control_Describer> ribbon_describer(TControl& control) {
  if (dynamic_cast<TdxRibbon*>(&control)) return std::make_unique<Ribbon_Describer>(control);
  if (dynamic_cast<Link_View*>(&control)) return std::make_unique<Link_Describer>(control);
  return nullptr;
}

}  // namespace KV
