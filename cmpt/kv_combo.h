#pragma once
// KV_combo: the program's combo box, in the library's editor pattern: a colour pair for
// the left and the focused state, the text of the entry saved and brought back by
// Escape, Enter moving on to the next control, Insert asking the application for the
// other typing mode, overwrite typing, and the grid capability that makes it an
// in-cell (or header) editor of a KV_editors_grid. Its items are owner-drawn with a
// height of their own; ComboHeight is the height of the selection field. As a grid
// editor it sits on the grid's parent, over the cell.
#include <string>

#include "cmpt/kv_choice_colors.h"
#include "cmpt/kv_editors_grid.h"
#include "platform/vcl/vcl_lists.h"

// Overwrite typing of the library's editors: typing key at caret (with sel_length
// characters selected there) in text. The new text and caret, or false when the key
// is typed as usual (insert mode, a control character, the caret at the end or before
// a control character).
bool kv_overwrite_typing(std::string& text, int& caret, int sel_length, char key);

class KV_combo : public vcl::TComboBox, public KV_grid_editor {
public:
  explicit KV_combo(vcl::TComponent* owner);

  bool InsertMode = true;
  bool AutoSelect = true;
  int ComboHeight() const { return combo_height_; }
  void set_combo_height(int height);
  vcl::TDrawItemEvent OnDrawItem;  // draws an item instead of the default drawing
  vcl::TNotifyEvent OnCloseUp;     // the list was closed
  KV_choice_colors colors;
  // Whether the text at the last exit differed from the one saved at the entry.
  bool Modified() const { return modified_; }

  void set_color(int index, vcl::TColor color);
  void set_insert_mode(bool mode) { InsertMode = mode; }
  virtual void save_contents();
  virtual void return_contents();
  void select_next() { kv_select_next(this); }
  void Update() override;

  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;

  // KV_grid_editor
  vcl::TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& text) override;
  std::string editor_text() const override { return Text(); }
  void set_editor_font(const vcl::TFont& font, int margin) override;
  bool sits_beside_grid() const override { return true; }
  void set_editor_item_height(int height) override { set_combo_height(height); }

protected:
  void DoEnter() override;
  void DoExit() override;
  void Change() override;
  void CloseUp() override;
  void DrawItem(int index, const vcl::TRect& rect, vcl::TOwnerDrawState state) override;

private:
  int combo_height_ = 15;
  std::string saved_text_;
  bool modified_ = false;
  uint16_t last_key_ = 0;  // cleared by every change
};
