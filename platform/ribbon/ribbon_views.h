#pragma once
// What shows links on the screen: one view per link (in a group, on the quick-access
// toolbar, in a drop-down) and the drop-down window. Inside platform/ribbon only, and
// for the tests that look at what the ribbon shows.
#include <QColor>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_forms.h"

class QFocusFrame;
class QPainter;
class QSpinBox;

namespace vcl {

// The colours of a colour scheme ("Blue", "Silver", "Black").
struct Ribbon_Colors {
  QColor background, group, group_border, caption_text, text, hot, pressed, tab_active, frame;
  static Ribbon_Colors of(std::string_view scheme_name);
};

class Link_View : public TControl {
public:
  enum class Style {
    large,       // image over a caption of up to two lines (groups)
    small,       // image beside the caption (groups)
    glyph,       // image only (the quick-access toolbar)
    menu_row,    // a row of a drop-down: image, caption, shortcut
  };
  Link_View(TComponent* owner, TdxBarItemLink& link, Style style);
  ~Link_View() override;

  TdxBarItemLink& link() const { return link_; }
  TdxBarItem* item() const { return link_.Item(); }
  Style style() const { return style_; }
  // The size the view wants, in pixels.
  TPoint preferred_size() const;
  static TPoint measure(const TdxBarItemLink& link, Style style);
  // Re-reads the item (caption, state, spin value).
  void refresh();
  bool hot() const { return hot_; }
  // What a click does, for the keyboard and accessibility clients: the item's action,
  // or with on_arrow the menu of a split button.
  void press(bool on_arrow = false);
  bool split() const { return arrow_width() > 0; }
  // A drop-down row's folded picture (TdxBarItemLink::FoldedGlyph) while its button is
  // shown, or null; a press of it presses the button.
  const TdxBarItem* folded_glyph() const;
  void press_folded_glyph();
  // The keyboard is on this view (the ribbon's or a drop-down's): a focus frame shows it.
  bool key_focused() const { return key_focused_; }
  void set_key_focused(bool focused);
  Ribbon_Colors colors;

  std::function<void(Link_View* view)> on_enter;
  std::function<void(Link_View* view)> on_leave;
  std::function<void(Link_View* view)> on_clicked;  // after the item's own action

  // --- called by the view's widget ------------------------------------------------
  void paint(QPainter& painter);
  void qt_mouse_press(QMouseEvent& e) override;
  void qt_mouse_release(QMouseEvent& e) override;
  void qt_mouse_double(QMouseEvent&) override {}
  void entered();
  void left();
  void SetBounds(int left, int top, int width, int height) override;

private:
  bool has_drop_arrow() const;
  // The width of the arrow part of a split button (clicking it opens the menu).
  int arrow_width() const;
  // The width of a menu row's picture column.
  int menu_picture_column() const;
  void layout_spin();
  // What accessibility clients last heard of the item: a change is announced once.
  struct Shown_State {
    bool enabled = true;
    bool down = false;  // a check button
    int value = 0;      // a progress bar's position, a spin edit's value
  };
  Shown_State shown_state() const;
  void announce_changes();
  Shown_State announced_;
  TdxBarItemLink& link_;
  Style style_;
  bool hot_ = false;
  bool pressed_ = false;
  bool key_focused_ = false;
  QSpinBox* spin_ = nullptr;  // owned by the view's widget (spin edits)
  bool spin_updating_ = false;
};

// A drop-down: link views in a column, control containers with their controls, the
// application menu's two panes and bottom buttons.
class Bar_Popup : public TForm {
public:
  Bar_Popup(TdxBarManager& manager, const TdxBarItemLinks& links, TNotifyEvent on_close);
  Bar_Popup(TdxBarManager& manager, TdxBarApplicationMenu& menu);
  ~Bar_Popup() override;

  void show_at(TPoint screen);
  const std::vector<Link_View*>& views() const { return views_; }
  // The links the drop-down shows (null for the application menu).
  const TdxBarItemLinks* shown_links() const { return links_; }
  // The view of item in this drop-down (the row it is folded into as the picture), or null.
  Link_View* view_of(const TdxBarItem* item) const;
  // Application menu: the recent-documents rows.
  int pane_row_count() const { return int(pane_rows_.size()); }
  void click_pane_row(int index);
  // Gives the hosted controls back and runs the close handler, once.
  void finish();
  // Where the keyboard goes in the drop-down, in order: its enabled rows, and inside
  // the controls it hosts the buttons, radio buttons and check boxes a click presses,
  // row by row from the top. Down, Right and Tab move to the next, Up, Left and
  // Shift+Tab back (round the ends), Home and End to the ends; Enter or Space presses
  // where it is as a click does (Space a row's folded picture, where it has one);
  // Escape closes the drop-down. A row draws its own
  // focus frame, a hosted control gets one round it.
  std::vector<TControl*> key_stops() const;
  TControl* key_control() const;
  Link_View* key_row() const { return dynamic_cast<Link_View*>(key_control()); }
  void set_key_control(TControl* control);

protected:
  void KeyDown(uint16_t& key, TShiftState shift) override;

protected:
  // Escape closes the drop-down, from whichever of its controls has the focus.
  bool DialogKey(uint16_t key, TShiftState shift, TWinControl* from) override;

private:
  void add_links(const TdxBarItemLinks& links, int left, int& top, int width);
  void place_control(TControl* control, int left, int& top);
  void item_chosen(Link_View* view);
  void close_on_escape();
  // Takes the keys that walk the drop-down; false for the others.
  bool walk_key(uint16_t key, TShiftState shift);
  void press_key_control();
  TdxBarManager& manager_;
  const TdxBarItemLinks* links_ = nullptr;  // not owned
  TNotifyEvent on_close_;
  std::vector<Link_View*> views_;          // owned as components of the form
  std::vector<TControl*> hosted_;          // not owned: the containers' controls
  std::vector<TControl*> pane_rows_;       // owned as components of the form
  TdxBarApplicationMenu* menu_ = nullptr;  // not owned
  TdxBarItemLinks bottom_links_;           // the application menu's bottom buttons
  bool finished_ = false;
  TControl* key_control_ = nullptr;        // one of key_stops() while key_widget_ lives
  QPointer<QWidget> key_widget_;           // its widget: gone with the control
  QPointer<QFocusFrame> key_frame_;        // round a hosted key control; Qt parents it to the control's parent
};

}  // namespace vcl
