#pragma once
// The ribbon: a row of tabs, each with its groups of item links, the application button
// with its menu, the quick-access toolbar above or below, screen tips shown after a
// pause, and its own pop-up menu. Items live in the bar manager (ribbon_items.h); the
// ribbon only shows their links.
//
// The hint window of the bars shows hints of ordinary controls: it asks a hint keeper
// (the program's hint controller) to build the tip's view and to place it.
#include <QImage>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ribbon/ribbon_items.h"
#include "platform/ribbon/ribbon_skin.h"
#include "platform/ribbon/ribbon_views.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_menus.h"

class QTimer;

namespace vcl {

// The window that shows one screen tip.
class TdxScreenTipWindow : public TCustomForm {
public:
  TdxScreenTipWindow();
  // Sets the texts (and the header's glyph) and sizes the window to them.
  void set_tip(const std::string& header, const std::string& description, const QImage& glyph = QImage());
  const std::string& header() const { return header_; }
  const std::string& description() const { return description_; }
  const QImage& glyph() const { return glyph_; }

private:
  class Tip_Panel;
  Tip_Panel* panel_;  // owned by the window (child control)
  std::string header_, description_;
  QImage glyph_;
};

// What the hint window asks the program (IdxBarHintKeeper).
class IdxBarHintKeeper {
public:
  virtual ~IdxBarHintKeeper() = default;
  // The view of the tip for a hint.
  virtual std::unique_ptr<TdxScreenTipWindow> create_view(const std::string& hint, const std::string& shortcut) = 0;
  // Where the tip goes, given the position the hint window proposes (screen pixels).
  virtual TPoint hint_position(TPoint proposed) = 0;
};

class TdxRibbon;

class TdxRibbonTab : public TComponent {
public:
  TdxRibbonTab(TdxRibbon* ribbon, std::string_view caption);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Active() const;
  // Makes the tab the ribbon's active tab (also a hidden one).
  void SetActive(bool active);
  std::vector<TdxBar*> Groups;  // not owned; call the ribbon's changed() after editing
  TdxRibbon* Ribbon() const { return ribbon_; }

private:
  TdxRibbon* ribbon_;  // not owned: the ribbon owns its tabs
  std::string caption_;
  bool visible_ = true;
};

class TdxRibbon : public TCustomControl, private Bar_Item_Observer {
public:
  TdxRibbon(TComponent* owner, TdxBarManager* manager);
  ~TdxRibbon() override;

  TdxBarManager* BarManager() const { return manager_; }

  // Tabs, owned by the ribbon.
  TdxRibbonTab* AddTab(std::string_view caption);
  int TabCount() const { return int(tabs_.size()); }
  TdxRibbonTab* Tabs(int index) const { return tabs_.at(size_t(index)); }
  TdxRibbonTab* ActiveTab() const { return active_; }
  // Asks OnTabChanging (which may refuse), then activates and runs OnTabChanged.
  void SetActiveTab(TdxRibbonTab* tab);
  std::function<void(TObject* sender, TdxRibbonTab* new_tab, bool& allow)> OnTabChanging;
  TNotifyEvent OnTabChanged;

  const std::string& ColorSchemeName() const { return scheme_; }
  void SetColorSchemeName(std::string_view name);
  // The painter of the scheme, for controls that take the ribbon's look; owned by the
  // ribbon and replaced when the scheme changes.
  TdxCustomRibbonSkin* ColorScheme() const { return color_scheme_.get(); }
  // False: minimised, only the tab row shows.
  bool ShowTabGroups() const { return show_groups_; }
  void SetShowTabGroups(bool show);

  // The quick-access toolbar: the links of a bar, above or below the ribbon.
  TdxBar* QuickAccessToolbar = nullptr;  // not owned
  bool QuickAccessBelow() const { return qat_below_; }
  void SetQuickAccessBelow(bool below);

  TdxBarApplicationMenu* ApplicationMenu = nullptr;  // not owned
  std::string ApplicationButtonCaption = "Plik";
  void open_application_menu();

  // Lays out again after tabs, groups or links changed.
  void changed();

  // The view that shows item in a group of the active tab or on the quick-access
  // toolbar, or null.
  Link_View* view_of(const TdxBarItem* item) const;
  // The view that shows link in this layout, or null.
  Link_View* shown_view_of(const TdxBarItemLink* link) const;
  // Whether item is reachable: enabled links on the active tab, the application menu
  // or the quick-access toolbar (the scope of shortcuts).
  bool reachable(const TdxBarItem& item) const;
  // The screen tip of item as the pause would show it, now.
  void show_item_tip(const TdxBarItem* item);
  void hide_tip();
  TdxScreenTipWindow* tip_window() const { return tip_visible_ ? tip_window_.get() : nullptr; }
  int tip_pause_ms = 600;

  // The ribbon's own pop-up menu for the item under (x, y) (null: none), as the right
  // mouse button opens it; exposed for tests.
  TPopupMenu* build_context_menu(const TdxBarItem* item);

  // The hint window of the bars for ordinary controls: shows the keeper's view for
  // control's hint at the place the keeper gives.
  IdxBarHintKeeper* hint_keeper = nullptr;  // not owned
  void show_control_hint(const TControl* control);
  void hide_hint();
  TdxScreenTipWindow* hint_window() const { return hint_window_.get(); }

  // A group of the active tab that does not fit shows as one large button with the
  // group's caption; the button opens the group's links in a drop-down. Groups collapse
  // from the last one while the tab is wider than the ribbon.
  bool group_collapsed(const TdxBar* bar) const;
  // The button of a collapsed group (null while the group is shown whole).
  TdxBarSubItem* collapsed_group_button(const TdxBar* bar) const;

  // Screen rectangles of the tab captions (for clicks and tests).
  TRect tab_rect(const TdxRibbonTab* tab) const;
  TRect application_button_rect() const { return app_button_; }

  // --- keyboard --------------------------------------------------------------------
  // F10, or Alt pressed and released alone, in the ribbon's window moves the focus into
  // the ribbon, onto the active tab. The arrows and Tab then move it along the
  // application button, the tabs and the shown links (Shift+Tab back), Enter or Space
  // presses what it is on, Escape gives the focus back. What has it is framed.
  struct Key_Stop {
    bool application_button = false;
    TdxRibbonTab* tab = nullptr;
    Link_View* view = nullptr;
    bool operator==(const Key_Stop&) const = default;
  };
  void enter_keyboard();
  void leave_keyboard();
  bool keyboard_active() const { return key_active_; }
  // The stops in their order, and the one the focus is on (all empty when inactive).
  std::vector<Key_Stop> key_stops() const;
  Key_Stop key_focus() const { return key_active_ ? key_stop_ : Key_Stop{}; }
  void set_key_focus(const Key_Stop& stop);
  void press_key_stop(const Key_Stop& stop);

protected:
  void Paint() override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  bool qt_context_menu(int x, int y) override;
  void Resize() override;

private:
  friend class TdxRibbonTab;
  void item_changed(TdxBarItem* item) override;
  void item_destroyed(TdxBarItem* item) override;
  void manager_destroyed() override;
  void layout();
  int layout_group(TdxBar& bar, int left, int top);
  // The width of bar laid out whole, without showing it.
  int group_width(TdxBar& bar);
  struct Collapsed_Group;
  Collapsed_Group& collapsed_group(TdxBar& bar);
  int layout_collapsed(TdxBar& bar, int left, int top);
  Link_View* view_for(TdxBarItemLink* link, Link_View::Style style);
  void hook_view(Link_View* view);
  TPoint anchor_of(const TdxBarItem& item) const;
  void tab_clicked(TdxRibbonTab* tab);

  TdxBarManager* manager_;                       // not owned
  std::vector<TdxRibbonTab*> tabs_;              // owned as components
  TdxRibbonTab* active_ = nullptr;
  std::string scheme_ = "Blue";
  Ribbon_Colors colors_;
  std::unique_ptr<TdxCustomRibbonSkin> color_scheme_;
  bool show_groups_ = true;
  bool qat_below_ = false;
  bool laying_out_ = false;
  std::map<const TdxBarItemLink*, Link_View*> views_;  // owned as child controls
  std::vector<Link_View*> shown_;                       // the views of this layout
  struct Group_Box {
    TRect bounds;
    std::string caption;
  };
  std::vector<Group_Box> groups_;
  std::vector<std::pair<TdxRibbonTab*, TRect>> tab_rects_;
  // Per group that ever collapsed: its button and the links the button opens; kept
  // while the ribbon lives, since an open drop-down shows those links.
  std::map<const TdxBar*, std::unique_ptr<Collapsed_Group>> collapsible_;
  std::vector<const TdxBar*> collapsed_;  // of the current layout
  int laid_width_ = -1;
  TRect app_button_{};
  TRect qat_band_{};
  int tab_row_top_ = 0;
  std::unique_ptr<TdxScreenTipWindow> tip_window_;
  bool tip_visible_ = false;
  const TdxBarItem* tip_pending_ = nullptr;
  std::unique_ptr<QTimer> tip_timer_;
  std::unique_ptr<TPopupMenu> context_menu_;
  std::unique_ptr<TdxScreenTipWindow> hint_window_;
  class Key_Filter;
  std::unique_ptr<Key_Filter> key_filter_;
  bool key_active_ = false;
  Key_Stop key_stop_;
  QPointer<QWidget> key_return_;  // had the focus before the ribbon took it
};

}  // namespace vcl
