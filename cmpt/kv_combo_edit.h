#pragma once
// KV_combo_edit: an edit whose button (or F4, or the entry with AutoDropDown) opens a
// top-most window with a KV_list_box under it. The focus stays in the edit while the
// list is open: the arrows, Page Up/Down, Home and End move the list's current item and
// the text shows it; Enter or a click chooses; a press elsewhere closes the list.
// Typing completes the text from the list's first item that begins with it. The list
// is filled by the owner, as stored items or in virtual mode; its items are drawn in
// gradients with dotted separators, columns laid out from the right by their widths.
// As a grid editor with ExitAfterCloseUp, a choice also ends editing the cell. It is the
// library's multi-line edit with its button shown; Enter chooses or moves on, it breaks
// no line.
#include <string>

#include "cmpt/kv_drop_down.h"
#include "cmpt/kv_list_box.h"
#include "cmpt/kv_multi_edit.h"

class KV_combo_edit : public KV_multi_edit {
public:
  explicit KV_combo_edit(vcl::TComponent* owner);
  ~KV_combo_edit() override;

  int DropDownCount = 14;
  vcl::TNotifyEvent OnDropDown;  // before the list opens
  vcl::TNotifyEvent OnDropUp;    // after the list closed
  bool AutoDropDown = false;
  bool AutoComplete = true;
  bool ExitAfterCloseUp = false;
  int MinDropWidth = 250;

  // Without the button the list neither opens nor closes.
  bool ShowButton() const;
  void SetShowButton(bool show);
  KV_list_box* list() const { return list_; }
  KV_drop_down_window* drop_down_window() const { return window_; }
  bool dropped_down() const { return dropped_; }
  void set_dropped_down(bool open);
  void set_dropdown_position();
  // The first item whose column-0 text begins with text (case-sensitive); -1 for none
  // and for an empty text.
  int find_item(const std::string& text);
  // Makes the found item the list's current one; false when there is none.
  bool select_item(const std::string& text);
  void on_button_click();
  // The height of an item as the list shows it.
  int measure_item(int index);

protected:
  void DoEnter() override;
  void DoExit() override;
  // Typing changed the text: completion from the list.
  void Change() override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyUp(uint16_t& key, vcl::TShiftState shift) override;
  void WndProc(vcl::TMessage& message) override;

private:
  void on_listbox_mouse_down(int x, int y);
  void on_listbox_mouse_up();
  void on_listbox_mouse_move(int x, int y);
  void on_listbox_draw_item(int index, const vcl::TRect& rect, vcl::TOwnerDrawState state);
  // The list's current item moved by a navigation key; false for any other key.
  bool move_list_item(uint16_t key);
  // The choice is made: the grid takes it when it is to, else the edit keeps the focus.
  void leave_after_choice(uint16_t exit_key);
  void show_item_text(int index);

  KV_drop_down_window* window_;  // owned as a component
  KV_list_box* list_;            // owned as a component
  bool dropped_ = false;
  bool completing_ = false;
  uint16_t last_key_ = 0;           // the key being typed, none once it is up
  vcl::TPoint last_mouse_{-1, -1};  // on the list, this edit's own
};
