/*
 * Ties a date picker to the shared editor pattern: focus changes run the pattern's step before the
 * base class, keys after it.
 */
#include "cmpt/kv_date_picker.h"

using namespace vcl;

KV_date_picker::KV_date_picker(TComponent* owner) : KV_choice_editor<TDateTimePicker>(owner) {
  set_combo_height(combo_height_);
  Update();
}

void KV_date_picker::set_combo_height(int height) {
  combo_height_ = height;
  // 15 gives a control 21 high; zero or less counts as 1.
  SetHeight(std::max(1, height) + 6);
}

void KV_date_picker::DoEnter() {
  Update();
  enter_pattern();
  TDateTimePicker::DoEnter();
}

void KV_date_picker::DoExit() {
  Update();
  exit_pattern();
  TDateTimePicker::DoExit();
}

void KV_date_picker::KeyDown(uint16_t& key, TShiftState shift) {
  last_key_ = key;
  TDateTimePicker::KeyDown(key, shift);
  pattern_key_down(key, shift);  // Up and Down step the date
}
