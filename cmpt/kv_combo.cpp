/*
 * Carries a combo box through the editor pattern: entry and exit take the text first, run Update
 * and the pattern's step, then put it back, so neither step changes what the field shows. A key
 * the pattern consumes in insert_key or overwrite_key never reaches TComboBox.
 */
#include "cmpt/kv_combo.h"


using namespace vcl;

KV_combo::KV_combo(TComponent* owner) : KV_choice_editor<TComboBox>(owner) {
  SetOwnerDrawList(true, true);
  set_combo_height(combo_height_);
  Update();
}

void KV_combo::set_combo_height(int height) {
  combo_height_ = height;
  SetFieldHeight(height);
}

void KV_combo::DoEnter() {
  const std::string text = Text();
  Update();
  enter_pattern();
  SetText(text);
  if (AutoSelect) SelectAll();
  TComboBox::DoEnter();
}

void KV_combo::DoExit() {
  // Taken before Update and exit_pattern, so the comparison with saved_text_ sees what the user
  // left; modified_ is set before TComboBox::DoExit runs.
  const std::string text = Text();
  Update();
  exit_pattern();
  SetText(text);
  modified_ = text != saved_text_;
  TComboBox::DoExit();
}

void KV_combo::KeyDown(uint16_t& key, TShiftState shift) {
  last_key_ = key;
  if (pattern_.insert_key(key, shift)) return;
  if ((key == VK_UP || key == VK_DOWN) && AutoDropDown && !DroppedDown()) SetDroppedDown(true);
  TComboBox::KeyDown(key, shift);
  if (pattern_key_down(key, shift) && AutoSelect) SelectAll();
}

void KV_combo::KeyPress(char& key) {
  if (Style() == TComboBoxStyle::csDropDown && overwrite_key(key)) return;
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
  // An index outside the items, such as -1, draws an empty text instead of reading the list.
  const std::string text = index >= 0 && index < Items()->Count() ? Items()->Strings(index) : std::string();
  Canvas()->DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void KV_combo::set_editor_text(const std::string& text) {
  SetText(text);
  SetSelStart(int(text.size()));
}
