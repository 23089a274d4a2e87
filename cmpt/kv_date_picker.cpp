#include "cmpt/kv_date_picker.h"

using namespace vcl;

KV_date_picker::KV_date_picker(TComponent* owner) : TDateTimePicker(owner) {
  set_combo_height(combo_height_);
  Update();
}

void KV_date_picker::set_combo_height(int height) {
  combo_height_ = height;
  SetHeight(std::max(1, height) + 6);
}

void KV_date_picker::set_color(int index, TColor color) {
  if (colors.set(index, color)) Update();
}

void KV_date_picker::Update() {
  colors.apply(*this, Focused());
  TDateTimePicker::Update();
}

void KV_date_picker::save_contents() { saved_text_ = Text(); }
void KV_date_picker::return_contents() { SetText(saved_text_); }

void KV_date_picker::DoEnter() {
  Update();
  aborted_ = false;
  colors.apply(*this, true);
  save_contents();
  TDateTimePicker::DoEnter();
}

void KV_date_picker::DoExit() {
  Update();
  colors.apply(*this, false);
  TDateTimePicker::DoExit();
}

void KV_date_picker::KeyDown(uint16_t& key, TShiftState shift) {
  last_key_ = key;
  TDateTimePicker::KeyDown(key, shift);
  if (key == 0) return;
  if (key == VK_ESCAPE) {
    return_contents();
    aborted_ = true;
  }
  if (key == VK_UP || key == VK_DOWN) return;  // they step the date
  const bool taken = KV_grid_editor::key_down(key, shift);
  if (key == VK_RETURN && !taken) {
    key = 0;
    select_next();
  }
}

void KV_date_picker::set_editor_font(const TFont& font, int) { Font()->Assign(font); }
