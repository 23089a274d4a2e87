#pragma once
// KV_date_picker: a date picker in the library's editor pattern (colour pairs, the text
// of the entry brought back by Escape, which also marks the entry Aborted, Enter on to
// the next control, the grid capability). Its texts are "dd.MM.yyyy"; a text that is no
// date gives today. The insert mode is stored only: a date has no overwrite typing.
#include <string>

#include "cmpt/kv_choice_editor.h"
#include "platform/vcl/vcl_lists.h"

class KV_date_picker : public KV_choice_editor<vcl::TDateTimePicker> {
public:
  explicit KV_date_picker(vcl::TComponent* owner);

  int ComboHeight() const { return combo_height_; }
  void set_combo_height(int height);

  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;

  // KV_grid_editor
  void set_editor_text(const std::string& text) override { SetText(text); }

protected:
  void DoEnter() override;
  void DoExit() override;

private:
  int combo_height_ = 15;
  uint16_t last_key_ = 0;
};
