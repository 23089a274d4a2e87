#pragma once
// The library's single-line edits: KV_standard_edit and KV_line_edit (which keeps the
// text of the entry for Escape). What they share with the multi-line edit and the combo
// (KV_editor_pattern): two colour pairs and the frame colours by focus, the insert mode
// the application switches for all editors at once, Escape bringing back the contents
// of the entry, Enter moving to the next tab stop, an exit event that can keep the
// focus, and the grid capability that makes the control an in-cell editor.
#include <functional>
#include <string>

#include "cmpt/kv_edit_button.h"
#include "cmpt/kv_editor_pattern.h"
#include "cmpt/kv_edit_text.h"
#include "cmpt/kv_editors_grid.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

// The keys the text editors (these edits and KV_multi_edit) share, around their own
// (own): Insert goes to the application, Ctrl+A selects all, the control's base class
// takes the key (base), Escape brings back the contents of the entry, own handles the
// rest, and F4 presses the button when it shows.
template <class Edit, class Base_Key_Down, class Own_Keys>
void kv_editor_key_down(Edit& edit, KV_editor_pattern& pattern, KV_edit_button& button, uint16_t& key,
                        vcl::TShiftState shift, Base_Key_Down base, Own_Keys own) {
  if (pattern.insert_key(key, shift)) return;
  if (key == 'A' && (shift & (vcl::ssCtrl | vcl::ssShift | vcl::ssAlt)) == vcl::ssCtrl) edit.SelectAll();
  base();
  if (key == vcl::VK_ESCAPE) {
    edit.return_contents();
    edit.SelectAll();
    pattern.aborted = true;
  }
  own();
  if (key == vcl::VK_F4 && button.Visible() && button.OnClick) button.OnClick(&button);
}

// Typing in overwrite mode replaces the character after the caret: true when key went so.
template <class Edit>
bool kv_editor_overwrite(Edit& edit, const KV_editor_pattern& pattern, char& key) {
  if (pattern.insert_mode) return false;
  auto typed = overwrite_typing(edit.Text(), edit.SelStart(), edit.SelLength(), key);
  if (!typed) return false;
  edit.SetTypedText(typed->text, typed->caret);
  key = 0;
  return true;
}

// Adds the look rules of the library's edits to the look updater (once; the edits'
// constructors call it).
void kv_register_edit_look_rules();

class KV_standard_edit : public vcl::TCustomEdit, public KV_grid_editor, public Kv_Insert_Mode_Target {
public:
  explicit KV_standard_edit(vcl::TComponent* owner);

  void set_color(int index, vcl::TColor color);
  vcl::TColor get_color(int index) const;
  bool InsertMode() const { return pattern_.insert_mode; }
  void set_insert_mode(bool insert) override { pattern_.insert_mode = insert; }
  bool Aborted() const { return pattern_.aborted; }
  KV_edit_button* Button() const { return button_; }
  bool get_show_button() const;
  void set_show_button(bool show);
  std::string CharRange;  // characters typing may insert; empty: all
  TKVExitEvent OnExit;    // in place of the layer's exit event

  void Update() override;
  // Through the parent form, when the control can take the focus; nothing without a form.
  void SetFocus() override;
  void select_next();
  virtual void check_char_range(char& key);
  virtual void save_contents() {}
  virtual void return_contents() {}
  // The text margin and the button's place.
  virtual void SetEditRect();

  // KV_grid_editor
  vcl::TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& text) override;
  std::string editor_text() const override { return Text(); }
  void set_editor_font(const vcl::TFont& font, int margin) override;

protected:
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;
  void WndProc(vcl::TMessage& message) override;
  vcl::TColor flat_frame_color() const override { return pattern_.border_color(Focused()); }
  // After OnExit: through (the capability ends in-cell editing) or kept (the focus
  // comes back, exit_refused runs).
  void finish_exit(bool can_exit);
  virtual void exit_refused() {}

  KV_editor_pattern pattern_;

private:
  KV_edit_button* button_;  // owned by the control (component and child)
};

class KV_line_edit : public KV_standard_edit {
public:
  explicit KV_line_edit(vcl::TComponent* owner) : KV_standard_edit(owner) {}
  void save_contents() override { old_text_ = Text(); }
  void return_contents() override { SetText(old_text_); }
  const std::string& get_old_text() const { return old_text_; }

protected:
  void DoExit() override;

private:
  std::string old_text_;  // the text at the first entry
};
