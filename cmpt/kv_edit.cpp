/*
 * Implements the single-line edits: colours, an inner button, filtered typing and an exit that can
 * be refused. On entry pattern_ tells whether the contents are to be saved for Escape; on leaving,
 * OnExit decides and finish_exit either completes the exit or takes the focus back. Keys run
 * through the shared templates, which get this class's steps as lambdas.
 */
#include "cmpt/kv_edit.h"

#include <QWidget>

#include "cmpt/kv_edit_text.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "platform/vcl/vcl_forms.h"

using namespace vcl;

// --- KV_standard_edit ----------------------------------------------------------------
KV_standard_edit::KV_standard_edit(TComponent* owner) : TCustomEdit(owner), button_(new KV_edit_button(this)) {
  kv_register_edit_look_rules();
  button_->SetWidth(18);
  button_->Hide();
}

void KV_standard_edit::set_color(int index, TColor color) {
  if (index < 0 || index > 5) return;
  pattern_.colors[index] = color;
  Update();
}

TColor KV_standard_edit::get_color(int index) const { return index >= 0 && index <= 5 ? pattern_.colors[index] : clNone; }

bool KV_standard_edit::get_show_button() const { return button_->Visible(); }

void KV_standard_edit::set_show_button(bool show) {
  button_->SetVisible(show);
  SetEditRect();
}

void KV_standard_edit::Update() {
  pattern_.apply_colors(*this, ParentColor());
  TCustomEdit::Update();
}

void KV_standard_edit::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form || !CanFocus()) return;
  TCustomEdit::SetFocus();
}

void KV_standard_edit::select_next() { kv_select_next(*this); }

void KV_standard_edit::check_char_range(char& key) { key = filter_char_range(key, CharRange); }

void KV_standard_edit::SetEditRect() {
  const bool shown = button_->Visible();
  // Set even when the button is hidden, so that the text gets the button's space back.
  SetMargins(LeftMargin(), shown ? button_->Width() : 0);
  if (!shown) return;
  // The button sits inside the frame at the right edge.
  const int frame = FlatFrame() ? 1 : 0;
  if (Ctl3D()) {
    button_->SetBounds(ClientWidth() - button_->Width() - 2, 2, button_->Width(), std::max(0, Height() - 4));
  } else {
    button_->SetBounds(ClientWidth() - button_->Width() - frame, frame, button_->Width(), std::max(0, Height() - 2 * frame));
  }
}

void KV_standard_edit::set_editor_text(const std::string& text) {
  SetText(text);
  SetSelStart(int(text.size()));
}

void KV_standard_edit::set_editor_font(const TFont& font, int margin) {
  Font()->Assign(font);
  FontChanged();
  // The right margin is kept, as it holds the button's space.
  SetMargins(margin, RightMargin());
}

void KV_standard_edit::DoEnter() {
  Update();
  const bool save = pattern_.enter();
  if (AutoSelect) SelectAll();
  TCustomEdit::DoEnter();
  // Saved last, so the stored text includes what the base class's entry event may have changed.
  if (save) save_contents();
}

void KV_standard_edit::finish_exit(bool can_exit) {
  if (can_exit) {
    do_exit();
    pattern_.exit_done();
    return;
  }
  // Comes before SetFocus, which does nothing while the control cannot take the focus.
  if (!Visible()) Show();
  exit_refused();
  SetFocus();
}

void KV_standard_edit::DoExit() {
  Update();
  // Without a handler the exit goes through.
  bool can_exit = true;
  if (OnExit) OnExit(this, can_exit);
  finish_exit(can_exit);
}

void KV_standard_edit::KeyDown(uint16_t& key, TShiftState shift) {
  kv_editor_key_down(
      *this, pattern_, *button_, key, shift, [&] { TCustomEdit::KeyDown(key, shift); },
      [&] {
        const bool handled = key_down(key, shift);
        // Tested after the base class had the key, so a handler there that clears it keeps the
        // focus here.
        if (key == VK_RETURN && !handled) select_next();
      });
}

void KV_standard_edit::KeyPress(char& key) {
  check_char_range(key);
  // A character typed over another is already in the text; passing it on would insert it twice.
  if (key == 0 || kv_editor_overwrite(*this, pattern_, key)) return;
  TCustomEdit::KeyPress(key);
  if (key != 0) key_press(key);
}

void KV_standard_edit::WndProc(TMessage& m) {
  TCustomEdit::WndProc(m);
  if (m.Msg == WM_SIZE || m.Msg == WM_SETFOCUS) SetEditRect();
}

// --- KV_line_edit --------------------------------------------------------------------
void KV_line_edit::DoExit() {
  // Compared with the text of the entry before OnExit runs, so an edit that was typed and undone
  // counts as unmodified.
  SetModified(Text() != old_text_);
  KV_standard_edit::DoExit();
}
