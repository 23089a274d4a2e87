#pragma once
// KV_choice_editor: the editor pattern on a choice control that is no edit of the
// library (the combo box, the date picker): the colour pairs 0 to 3 by focus, the text
// saved at every entry and brought back by Escape, Enter that the grid does not take
// moving on to the next tab stop, the insert mode of the application's walker, overwrite
// typing, and the grid capability that makes it an in-cell editor.
#include <string>

#include "cmpt/kv_edit_text.h"
#include "cmpt/kv_editor_pattern.h"
#include "cmpt/kv_editors_grid.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "kv/kvtxlib/ui/kv_forms.h"

template <class Base>
class KV_choice_editor : public Base, public KV_grid_editor, public Kv_Insert_Mode_Target {
public:
  explicit KV_choice_editor(vcl::TComponent* owner) : Base(owner) {}

  // Index 0 normal text, 1 normal background, 2 focused text, 3 focused background;
  // other indices are not stored.
  void set_color(int index, vcl::TColor color) {
    if (index < kv_color_norm_frgr || index > kv_color_actv_bkgr) return;
    pattern_.colors[index] = color;
    Update();
  }
  vcl::TColor get_color(int index) const {
    return index >= kv_color_norm_frgr && index <= kv_color_actv_bkgr ? pattern_.colors[index] : vcl::clNone;
  }
  bool InsertMode() const { return pattern_.insert_mode; }
  void set_insert_mode(bool insert) override { pattern_.insert_mode = insert; }
  // Escape brought the text of the entry back; cleared on entry.
  bool Aborted() const { return pattern_.aborted; }
  virtual void save_contents() { saved_text_ = this->Text(); }
  virtual void return_contents() { this->SetText(saved_text_); }
  void select_next() { kv_select_next(*this); }
  void Update() override {
    pattern_.apply_colors(*this, false);
    Base::Update();
  }

  // KV_grid_editor
  vcl::TWinControl* editor_control() override { return this; }
  std::string editor_text() const override { return this->Text(); }
  void set_editor_font(const vcl::TFont& font, int) override { this->Font()->Assign(font); }

protected:
  // Entry and exit: the colours of the new state (the layer may not count the focus
  // yet, or still), the text saved at every entry.
  void enter_pattern() {
    pattern_.aborted = false;
    pattern_.apply_colors(*this, false, true);
    save_contents();
  }
  void exit_pattern() { pattern_.apply_colors(*this, false, false); }
  // After the control's own key handling: Escape brings the entry's text back, every
  // key but Up and Down (the control's own) goes to the grid, Enter that it did not take
  // moves on. True when Escape brought the text back.
  bool pattern_key_down(uint16_t& key, vcl::TShiftState shift) {
    if (key == 0) return false;
    const bool escaped = key == vcl::VK_ESCAPE;
    if (escaped) {
      return_contents();
      pattern_.aborted = true;
    }
    if (key == vcl::VK_UP || key == vcl::VK_DOWN) return escaped;
    const bool taken = key_down(key, shift);
    if (key == vcl::VK_RETURN && !taken) {
      key = 0;
      select_next();
    }
    return escaped;
  }
  // Overwrite typing as the edits do it: true when key was typed over and is gone.
  bool overwrite_key(char& key) {
    if (pattern_.insert_mode) return false;
    auto typed = overwrite_typing(this->Text(), this->SelStart(), this->SelLength(), key);
    if (!typed) return false;
    this->SetText(typed->text);
    this->SetSelStart(typed->caret);
    key = 0;
    return true;
  }

  KV_editor_pattern pattern_;
  std::string saved_text_;
};
