#pragma once
// The bar manager's items and the links that show them. An item (a button, a sub
// item, a spin edit, ...) holds its caption, state, images, shortcut, screen tip and
// click handler once; a link places it somewhere: in a ribbon group, on the quick-access
// toolbar, in the application menu, in a drop-down or a pop-up menu. Every view of a
// link reads the item, so a change of the item shows wherever it is linked.
//
// Items belong to their owner (the form); the manager only knows them. Links belong to
// the link list that holds them.
#include <QImage>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_classes.h"
#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_graphics.h"

namespace vcl {

class TdxBarManager;
class TdxBarItem;
class TdxBarPopupMenu;
class TdxBarSubItem;
class Bar_Popup;

// Shortcuts as the VCL packs them: the virtual key in the low byte, then the shift keys.
enum : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };
int ShortCut(uint16_t key, TShiftState shift);
// "Ctrl+O", "Alt+F4", "PgDn", ...; "" for 0.
std::string ShortCutToText(int shortcut);

// A list of images of one size (16 x 16 for small buttons, 32 x 32 for large ones).
class TcxImageList : public TComponent {
public:
  TcxImageList(TComponent* owner, int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return int(images_.size()); }
  // Adds the picture scaled to the list's size; returns its index.
  int Add(const QImage& image);
  // NULL when index is out of range.
  const QImage* image(int index) const;
  // The picture at index into bitmap (left empty when there is none).
  void GetBitmap(int index, TBitmap& bitmap) const;

private:
  int width_, height_;
  std::vector<QImage> images_;
};

// A screen tip: a bold header with an optional glyph over a description (Windows-1250).
class TdxBarScreenTip : public TComponent {
public:
  explicit TdxBarScreenTip(TComponent* owner) : TComponent(owner) {}
  std::string Header;
  std::string Description;
  QImage HeaderGlyph;  // empty: none
};

// One placement of an item.
class TdxBarItemLink {
public:
  explicit TdxBarItemLink(TdxBarItem* item) : item_(item) {}
  TdxBarItem* Item() const { return item_; }
  bool BeginGroup = false;  // starts a new column in a group, a separator in a menu
  int UserWidth = 0;        // pixels; 0: the item's own width
  // In a group: a small link that stands in the row of the link before it (a button
  // group), and a small link that shows its picture alone, without its caption.
  bool ButtonGroupMember = false;
  bool GlyphOnly = false;
  // In a drop-down: a glyph-only button that this row shows as its picture and presses
  // by a click on it (a collapsed group folds a button group's picture into the row of
  // the link beside it, so that a group is listed once).
  TdxBarItem* FoldedGlyph = nullptr;  // not owned
  // Large (image over caption) or small (image beside caption); by default as the item.
  void SetLarge(bool large) { large_ = large ? 1 : 0; }
  bool Large() const;

private:
  TdxBarItem* item_;  // not owned
  int large_ = -1;    // -1: as the item
};

class TdxBarItemLinks {
public:
  TdxBarItemLinks() = default;
  TdxBarItemLinks(const TdxBarItemLinks&) = delete;
  TdxBarItemLinks& operator=(const TdxBarItemLinks&) = delete;

  TdxBarItemLink* Add(TdxBarItem* item);
  int Count() const { return int(links_.size()); }
  TdxBarItemLink* operator[](int i) const { return links_.at(size_t(i)).get(); }
  void Clear() { links_.clear(); }
  // Removes every link to item.
  void Remove(const TdxBarItem* item);
  bool Holds(const TdxBarItem* item) const;

private:
  std::vector<std::unique_ptr<TdxBarItemLink>> links_;
};

// The base of all items.
class TdxBarItem : public TComponent {
public:
  TdxBarItem(TComponent* owner, TdxBarManager* manager);
  ~TdxBarItem() override;

  TdxBarManager* BarManager() const { return manager_; }

  const std::string& Caption() const { return caption_; }  // Windows-1250; "::" starts a part not shown
  // The caption as shown: without its "::..." tail and its '&' markers.
  std::string DisplayCaption() const;
  void SetCaption(std::string_view caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string_view hint) { hint_ = hint; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int ImageIndex() const { return image_index_; }  // small image, -1 none
  void SetImageIndex(int index);
  int LargeImageIndex() const { return large_image_index_; }
  void SetLargeImageIndex(int index);
  int ShortCut() const { return shortcut_; }
  void SetShortCut(int shortcut) { shortcut_ = shortcut; }
  TdxBarScreenTip* ScreenTip = nullptr;  // not owned

  TNotifyEvent OnClick;
  // Runs the click handler of an enabled item (a check button toggles first).
  virtual void Click();

  // Whether links show the item large by default.
  virtual bool large_by_default() const { return false; }
  // The manager goes before its items: they forget it.
  void manager_detach() { manager_ = nullptr; }

protected:
  void changed();

private:
  TdxBarManager* manager_;  // not owned
  std::string caption_, hint_;
  bool enabled_ = true;
  bool visible_ = true;
  int image_index_ = -1;
  int large_image_index_ = -1;
  int shortcut_ = 0;
};

enum class TdxBarButtonStyle { bsDefault, bsChecked, bsDropDown };

class TdxBarButton : public TdxBarItem {
public:
  using TdxBarItem::TdxBarItem;
  TdxBarButtonStyle ButtonStyle = TdxBarButtonStyle::bsDefault;
  // bsDropDown: the menu under the button's arrow (not owned).
  TdxBarPopupMenu* DropDownMenu = nullptr;
  // bsChecked: buttons of one group index above 0 are exclusive.
  int GroupIndex = 0;
  bool AllowAllUp = true;
  bool Down() const { return down_; }
  void SetDown(bool down);
  void Click() override;
  // Opens the drop-down menu below the button, also from code.
  void DropDown();

private:
  bool down_ = false;
};

class TdxBarLargeButton : public TdxBarButton {
public:
  using TdxBarButton::TdxBarButton;
  bool large_by_default() const override { return true; }
};

// An item that opens a drop-down of its own links.
class TdxBarSubItem : public TdxBarItem {
public:
  using TdxBarItem::TdxBarItem;
  TdxBarItemLinks ItemLinks;
  TNotifyEvent OnPopup;    // before the drop-down is laid out, at every opening
  TNotifyEvent OnCloseUp;  // after it closed
  // Opens the drop-down below the item's first shown link, also from code.
  void DropDown();
  void Click() override { DropDown(); }
  bool large_by_default() const override { return LargeImageIndex() >= 0; }
};

// An item that shows a control of the program (in a drop-down: a panel).
class TdxBarControlContainerItem : public TdxBarItem {
public:
  using TdxBarItem::TdxBarItem;
  TControl* Control = nullptr;  // not owned
};

class TdxBarSpinEdit : public TdxBarItem {
public:
  using TdxBarItem::TdxBarItem;
  int Value() const { return value_; }
  // From code: clamped, shown, and OnChange does not run.
  void SetValue(int value);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  void SetRange(int min_value, int max_value);
  const std::string& Suffix() const { return suffix_; }  // shown after the value, e.g. " / 12"
  void SetSuffix(std::string_view suffix);
  // A blank spin shows no text (nothing to count yet); its value stays.
  bool Blank() const { return blank_; }
  void SetBlank(bool blank);
  int Width = 50;  // of the edit box, pixels
  // Runs for the user's edits only.
  TNotifyEvent OnChange;
  // The user typed or stepped to value (clamped); runs OnChange when it changed.
  void user_changed(int value);

private:
  int value_ = 0, min_ = 0, max_ = 100;
  std::string suffix_;
  bool blank_ = false;
};

class TdxBarProgressItem : public TdxBarItem {
public:
  using TdxBarItem::TdxBarItem;
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMax(int max);
  void SetPosition(int position);  // clamped to Min..Max
  int Width = 120;

private:
  int min_ = 0, max_ = 100, position_ = 0;
};

// A caption only.
class TdxBarStatic : public TdxBarItem {
public:
  using TdxBarItem::TdxBarItem;
};

// A group of a ribbon tab (a bar of the manager).
class TdxBar : public TComponent {
public:
  TdxBar(TComponent* owner, TdxBarManager* manager);
  std::string Caption;  // Windows-1250
  bool Visible = true;
  // False: the group keeps its links on the ribbon however narrow the window gets (a
  // group that must stay in sight, like a progress bar with its cancel button).
  bool Collapsible = true;
  TdxBarItemLinks ItemLinks;
  TdxBarManager* BarManager() const { return manager_; }

private:
  TdxBarManager* manager_;  // not owned
};

// What every menu of links has.
class TdxBarCustomPopupMenu : public TComponent {
public:
  TdxBarCustomPopupMenu(TComponent* owner, TdxBarManager* manager) : TComponent(owner), manager_(manager) {}
  TdxBarItemLinks ItemLinks;
  TNotifyEvent OnPopup;    // before the menu is laid out
  TNotifyEvent OnCloseUp;  // after it closed
  // Opens at screen point (x, y).
  virtual void Popup(int x, int y) = 0;
  TdxBarManager* BarManager() const { return manager_; }

protected:
  TdxBarManager* manager_;  // not owned
};

// A pop-up menu of links (drop-down buttons, context menus).
class TdxBarPopupMenu : public TdxBarCustomPopupMenu {
public:
  using TdxBarCustomPopupMenu::TdxBarCustomPopupMenu;
  void Popup(int x, int y) override;
};

// The menu of the ribbon's application button; ItemLinks are its left column.
class TdxBarApplicationMenu : public TdxBarCustomPopupMenu {
public:
  using TdxBarCustomPopupMenu::TdxBarCustomPopupMenu;
  std::vector<TdxBarItem*> Buttons; // the buttons along the bottom (not owned)
  struct Pane_Item {
    std::string Text;         // what the program keeps (a path)
    std::string DisplayText;  // what is shown
  };
  struct Extra_Pane {
    std::string Header;
    std::vector<Pane_Item> Items;
    double WidthRatio = 1.0;  // of the pane to the left column
    std::function<void(TObject* sender, int index)> OnItemClick;
  } ExtraPane;
  void Popup(int x, int y) override;
};

// Views of items learn of changes through this.
class Bar_Item_Observer {
public:
  virtual ~Bar_Item_Observer() = default;
  virtual void item_changed(TdxBarItem* item) = 0;
  virtual void item_destroyed(TdxBarItem* item) = 0;
  // The manager goes first: forget it.
  virtual void manager_destroyed() = 0;
};

class TdxBarManager : public TComponent {
public:
  explicit TdxBarManager(TComponent* owner);
  ~TdxBarManager() override;

  TcxImageList* Images = nullptr;       // small images (not owned)
  TcxImageList* LargeImages = nullptr;  // large images (not owned)
  TFont Font;

  int ItemCount() const { return int(items_.size()); }
  TdxBarItem* Items(int i) const { return items_.at(size_t(i)); }
  // The item of that name (ASCII, case-insensitive), or null.
  TdxBarItem* ItemByName(std::string_view name) const;

  // Shortcuts: an item's shortcut runs its click before the focused control sees the
  // key, while the item is enabled, visible and reachable (decided by the ribbon).
  // True when an item took the key.
  bool execute_shortcut(int shortcut);
  // Whether a visible, reachable item has the shortcut, enabled or not.
  bool holds_shortcut(int shortcut) const;
  std::function<bool(const TdxBarItem& item)> shortcut_scope;  // empty: every item
  // Watches the keys of the window that holds widget (the ribbon's form).
  void watch_shortcuts_of(QWidget* window);

  // Opens links as a drop-down below or beside the anchor (screen pixels); the
  // drop-down closes when another opens, on a click outside, or by close_popups().
  Bar_Popup* open_popup(const TdxBarItemLinks& links, TPoint at, TNotifyEvent on_close = nullptr);
  Bar_Popup* open_application_menu(TdxBarApplicationMenu& menu, TPoint at);
  void close_popups();
  Bar_Popup* open_popup_window() const { return popup_.get(); }

  // Where a drop-down of an item opens when it is opened from code (set by the ribbon).
  std::function<TPoint(const TdxBarItem& item)> anchor_of;

  void add_observer(Bar_Item_Observer* o);
  void remove_observer(Bar_Item_Observer* o);

  // --- called by the items ------------------------------------------------------
  void item_created(TdxBarItem* item);
  void item_destroyed(TdxBarItem* item);
  void item_changed(TdxBarItem* item);
  // Checked buttons of one group: the others go up.
  void group_down(TdxBarButton* button);

private:
  class Shortcut_Filter;
  std::vector<TdxBarItem*> items_;               // not owned
  std::vector<Bar_Item_Observer*> observers_;    // not owned
  std::unique_ptr<Bar_Popup> popup_;
  std::vector<std::unique_ptr<Bar_Popup>> retired_;  // closed, deleted from the event loop
  std::unique_ptr<QObject> retire_context_;
  std::unique_ptr<Shortcut_Filter> shortcut_filter_;
};

// The resource strings of the ribbon library that the program may replace
// ("dxSBAR_MINIMIZERIBBON", ...). Unknown names give "".
const std::string& dx_resource_string(std::string_view name);
void dx_set_resource_string(std::string_view name, std::string_view text);

}  // namespace vcl
