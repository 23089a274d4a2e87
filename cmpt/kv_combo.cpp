#include "cmpt/kv_combo.h"

#include "cmpt/kv_edit_text.h"
#include "kv/kvtxlib/kv_winhelp.h"

using namespace vcl;

bool kv_overwrite_typing(std::string& text, int& caret, int sel_length, char key) {
  auto typed = overwrite_typing(text, caret, sel_length, key);
  if (!typed) return false;
  text = std::move(typed->text);
  caret = typed->caret;
  return true;
}

KV_combo::KV_combo(TComponent* owner) : TComboBox(owner) {
  SetOwnerDrawList(true, true);
  set_combo_height(combo_height_);
  Update();
}

void KV_combo::set_combo_height(int height) {
  combo_height_ = height;
  SetFieldHeight(height);
}

void KV_combo::set_color(int index, TColor color) {
  if (colors.set(index, color)) Update();
}

void KV_combo::Update() {
  colors.apply(*this, Focused());
  TComboBox::Update();
}

void KV_combo::save_contents() { saved_text_ = Text(); }
void KV_combo::return_contents() { SetText(saved_text_); }

void KV_combo::DoEnter() {
  const std::string text = Text();
  Update();
  colors.apply(*this, true);
  save_contents();
  SetText(text);
  if (AutoSelect) SelectAll();
  TComboBox::DoEnter();
}

void KV_combo::DoExit() {
  const std::string text = Text();
  Update();
  colors.apply(*this, false);
  SetText(text);
  modified_ = text != saved_text_;
  TComboBox::DoExit();
}

void KV_combo::KeyDown(uint16_t& key, TShiftState shift) {
  last_key_ = key;
  if (key == VK_INSERT && handle_insert_key(InsertMode, &key, shift)) return;
  if ((key == VK_UP || key == VK_DOWN) && AutoDropDown && !DroppedDown()) SetDroppedDown(true);
  TComboBox::KeyDown(key, shift);
  if (key == 0) return;
  if (key == VK_ESCAPE) {
    return_contents();
    if (AutoSelect) SelectAll();
  }
  if (key == VK_UP || key == VK_DOWN) return;
  const bool taken = KV_grid_editor::key_down(key, shift);
  if (key == VK_RETURN && !taken) {
    key = 0;
    select_next();
  }
}

void KV_combo::KeyPress(char& key) {
  if (!InsertMode && Style() == TComboBoxStyle::csDropDown) {
    std::string text = Text();
    int caret = SelStart();
    if (kv_overwrite_typing(text, caret, SelLength(), key)) {
      SetText(text);
      SetSelStart(caret);
      key = 0;
    }
  }
  TComboBox::KeyPress(key);
}

void KV_combo::Change() {
  TComboBox::Change();
  last_key_ = 0;
}

void KV_combo::CloseUp() {
  TComboBox::CloseUp();
  if (OnCloseUp) OnCloseUp(this);
}

void KV_combo::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) return OnDrawItem(this, index, rect, state);
  Canvas()->FillRect(rect);
  TRect r = rect;
  r.left += 3;
  Canvas()->Brush.Style = TBrushStyle::bsClear;
  const std::string text = index >= 0 && index < Items()->Count() ? Items()->Strings(index) : std::string();
  Canvas()->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void KV_combo::set_editor_text(const std::string& text) {
  SetText(text);
  SetSelStart(int(text.size()));
}

void KV_combo::set_editor_font(const TFont& font, int) { Font()->Assign(font); }
