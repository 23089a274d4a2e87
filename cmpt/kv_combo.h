#pragma once
// KV_combo: the program's combo box, in the library's editor pattern: a colour pair for
// the left and the focused state, the text of the entry saved and brought back by
// Escape, Enter moving on to the next control, Insert asking the application for the
// other typing mode, overwrite typing, and the grid capability that makes it an
// in-cell (or header) editor of a KV_editors_grid. Its items are owner-drawn with a
// height of their own; ComboHeight is the height of the selection field. As a grid
// editor it sits on the grid's parent, over the cell.
#include <string>

#include "cmpt/kv_choice_editor.h"
#include "platform/vcl/vcl_lists.h"

class KV_combo : public KV_choice_editor<vcl::TComboBox> {
public:
  explicit KV_combo(vcl::TComponent* owner);

  bool AutoSelect = true;
  int ComboHeight() const { return combo_height_; }
  void set_combo_height(int height);
  vcl::TDrawItemEvent OnDrawItem;  // draws an item instead of the default drawing
  vcl::TNotifyEvent OnCloseUp;     // the list was closed
  // Whether the text at the last exit differed from the one saved at the entry.
  bool Modified() const { return modified_; }

  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;

  // KV_grid_editor
  void set_editor_text(const std::string& text) override;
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
  bool modified_ = false;
  uint16_t last_key_ = 0;  // cleared by every change
};
