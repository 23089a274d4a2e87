/*
 * Runs a memo as an editor, alone or bound to a grid. On entry the pattern decides whether the
 * contents are saved; Escape puts the saved text back, and leaving compares against it and may be
 * refused by OnExit. SetEditRect fits the text area around the margin and the button, so a change
 * to either must be followed by a call to it.
 */
#include "cmpt/kv_multi_edit.h"

#include <algorithm>

#include "cmpt/kv_edit_text.h"
#include "platform/vcl/vcl_forms.h"

using namespace vcl;

KV_multi_edit::KV_multi_edit(TComponent* owner) : TCustomMemo(owner), button_(new KV_edit_button(this)) {
  kv_register_edit_look_rules();
  button_->SetWidth(18);
  button_->Hide();
  SetEditRect();
}

void KV_multi_edit::set_color(int index, TColor color) {
  if (index < 0 || index > 5) return;
  pattern_.colors[index] = color;
  Update();
}

TColor KV_multi_edit::get_color(int index) const { return index >= 0 && index <= 5 ? pattern_.colors[index] : clNone; }

void KV_multi_edit::set_flush_ret(bool flush) {
  flush_returns_ = flush;
  // Rewrites the stored text itself, so turning the option off later does not bring the line
  // breaks back.
  if (flush) SetText(flush_return(Text()));
}

std::string KV_multi_edit::get_text() const { return flush_returns_ ? flush_return(Text()) : Text(); }
void KV_multi_edit::set_text(std::string_view text) { SetText(flush_returns_ ? flush_return(text) : std::string(text)); }

void KV_multi_edit::set_show_button(bool show) {
  button_->SetVisible(show);
  SetEditRect();
}

void KV_multi_edit::Update() {
  pattern_.apply_colors(*this, false);
  TCustomMemo::Update();
}

void KV_multi_edit::SetEditRect() {
  const int b = BorderStyle() == TBorderStyle::bsSingle ? 0 : 2;
  const bool shown = button_->Visible();
  // Without a border, with margin_ 3, an 18-pixel button shown and a client width of 200, the text
  // runs from 7 to 177; without Ctl3D, from 9 to 175.
  TRect r = Rect(2 * b + margin_, b, ClientWidth() - 2 - margin_ - (shown ? button_->Width() : 0), ClientHeight() + 1);
  if (!Ctl3D()) {
    r.left += 2;
    r.right -= 2;
  }
  SetFormatRect(r);
  if (!shown) return;
  if (Ctl3D()) button_->SetBounds(ClientWidth() - button_->Width() - 2, 2, button_->Width(), std::max(0, Height() - 4));
  else button_->SetBounds(ClientWidth() - button_->Width() - 1, 1, button_->Width(), std::max(0, Height() - 2));
}

void KV_multi_edit::set_editor_text(const std::string& text) {
  set_text(text);
  SetSelStart(int(Text().size()));
}

void KV_multi_edit::set_editor_font(const TFont& font, int margin) {
  Font()->Assign(font);
  FontChanged();
  margin_ = std::max(0, margin);
  SetEditRect();
}

void KV_multi_edit::Change() {
  TCustomMemo::Change();
  // In a grid the row grows with the text.
  if (KV_editors_grid* grid = bound_grid(); grid && Visible()) grid->check_row_height(grid->Row(), true, true);
}

void KV_multi_edit::DoEnter() {
  if (KV_editors_grid* grid = bound_grid(); grid && !Visible())
    if (TCustomForm* form = GetParentForm(grid)) {
      // A hidden editor cannot keep the focus: it goes to its grid, without an exit event.
      TKVExitEvent exit = std::move(OnExit);
      // Moving alone need not leave the handler empty.
      OnExit = nullptr;
      form->SetActiveControl(grid);
      OnExit = std::move(exit);
    }
  Update();
  const bool save = pattern_.enter();
  Change();
  if (AutoSelect) SelectAll();
  TCustomMemo::DoEnter();
  if (save) save_contents();
  if (!AutoSelect && bound_grid()) SetSelStart(int(Text().size()));
}

void KV_multi_edit::DoExit() {
  Update();
  bool can_exit = true;
  // Set before the base call and OnExit, so their handlers can tell whether the text differs from
  // the saved one.
  SetModified(get_text() != saved_text_);
  TCustomMemo::DoExit();
  if (OnExit) OnExit(this, can_exit);
  if (can_exit) {
    TKVExitEvent exit = std::move(OnExit);
    // The exit handler has already run, so it is held back while do_exit works.
    OnExit = nullptr;
    do_exit();
    OnExit = std::move(exit);
    pattern_.exit_done();
    return;
  }
  // Exit refused: exit_done is skipped and the focus comes back, which needs a visible control.
  if (!Visible()) Show();
  SetFocus();
}

void KV_multi_edit::KeyDown(uint16_t& key, TShiftState shift) {
  kv_editor_key_down(*this, pattern_, *button_, key, shift, [&] { TCustomMemo::KeyDown(key, shift); }, [&] {
    const bool ctrl = (shift & ssCtrl) != 0;
    // With ArrowGoToNextCtrl plain arrows leave, without it Ctrl+arrows do; Ctrl is masked off so
    // that key_down gets a plain arrow.
    if (key == VK_UP || key == VK_DOWN) {
      // Which of Up/Down and Ctrl+Up/Down leave the editor; the other moves the caret.
      if (ArrowGoToNextCtrl != ctrl) key_down(key, shift & ~TShiftState(ssCtrl));
      return;
    }
    bool handled = false;
    if (!(key == VK_RETURN && (WantReturns || ctrl))) {
      handled = key_down(key, shift);
      if (!WantReturns && key == VK_RETURN) {
        // key_press gets a copy, so whatever it does to the character leaves key as it was.
        char copy = '\r';
        key_press(copy);
      }
    }
    if (key == VK_RETURN && !WantReturns && !ctrl && !handled) select_next();
  });
}

void KV_multi_edit::KeyPress(char& key) {
  if (key == '\n' && !WantReturns) key = 0;
  if (key == 0 || kv_editor_overwrite(*this, pattern_, key)) return;
  TCustomMemo::KeyPress(key);
  if (!WantReturns && key != 0) key_press(key);
  if (key == 27) {
    return_contents();
    SelectAll();
  }
}

void KV_multi_edit::WndProc(TMessage& m) {
  TCustomMemo::WndProc(m);
  // Done after the base call, so that the rectangle is worked out from the new size.
  if (m.Msg == WM_SIZE || m.Msg == WM_SETFOCUS) SetEditRect();
}
