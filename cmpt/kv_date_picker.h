#pragma once
// KV_date_picker: a date picker in the library's editor pattern (colour pairs, the text
// of the entry brought back by Escape, which also marks the entry Aborted, Enter on to
// the next control, the grid capability). Its texts are "dd.MM.yyyy"; a text that is no
// date gives today. InsertMode is stored only: a date has no overwrite typing.
#include <string>

#include "cmpt/kv_choice_colors.h"
#include "cmpt/kv_editors_grid.h"
#include "platform/vcl/vcl_lists.h"

class KV_date_picker : public vcl::TDateTimePicker, public KV_grid_editor {
public:
  explicit KV_date_picker(vcl::TComponent* owner);

  bool InsertMode = true;
  int ComboHeight() const { return combo_height_; }
  void set_combo_height(int height);
  bool Aborted() const { return aborted_; }
  KV_choice_colors colors;

  void set_color(int index, vcl::TColor color);
  void set_insert_mode(bool mode) { InsertMode = mode; }
  virtual void save_contents();
  virtual void return_contents();
  void select_next() { kv_select_next(this); }
  void Update() override;

  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;

  // KV_grid_editor
  vcl::TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& text) override { SetText(text); }
  std::string editor_text() const override { return Text(); }
  void set_editor_font(const vcl::TFont& font, int margin) override;

protected:
  void DoEnter() override;
  void DoExit() override;

private:
  int combo_height_ = 15;
  bool aborted_ = false;
  std::string saved_text_;
  uint16_t last_key_ = 0;
};
