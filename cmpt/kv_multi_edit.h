#pragma once
// KV_multi_edit: the library's multi-line edit, with the editor pattern of the line
// edits (colours by focus, insert mode, Escape, the exit event, the grid capability).
// FlushReturns reads and writes the text as one line; ArrowGoToNextCtrl says whether
// plain Up/Down (else Ctrl+Up/Down) leave the editor.
#include <string>

#include "cmpt/kv_edit.h"

class KV_multi_edit : public vcl::TCustomMemo, public KV_grid_editor, public Kv_Insert_Mode_Target {
public:
  explicit KV_multi_edit(vcl::TComponent* owner);

  void set_color(int index, vcl::TColor color);
  vcl::TColor get_color(int index) const;
  bool InsertMode() const { return pattern_.insert_mode; }
  void set_insert_mode(bool insert) override { pattern_.insert_mode = insert; }
  bool Aborted() const { return pattern_.aborted; }
  bool AutoSelect = true;
  bool ArrowGoToNextCtrl = false;
  bool FlushReturns() const { return flush_returns_; }
  void set_flush_ret(bool flush);
  std::string get_text() const;
  void set_text(std::string_view text);
  KV_edit_button* Button() const { return button_; }
  bool get_show_button() const { return button_->Visible(); }
  void set_show_button(bool show);
  TKVExitEvent OnExit;

  void Update() override;
  void select_next() { kv_select_next(*this); }
  virtual void save_contents() { saved_text_ = get_text(); }
  virtual void return_contents() { set_text(saved_text_); }
  virtual void SetEditRect();

  // KV_grid_editor
  vcl::TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& text) override;
  std::string editor_text() const override { return get_text(); }
  void set_editor_font(const vcl::TFont& font, int margin) override;
  int line_count() const override { return LineCount(); }

protected:
  void Change() override;
  void DoEnter() override;
  void DoExit() override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;
  void WndProc(vcl::TMessage& message) override;
  vcl::TColor flat_frame_color() const override { return pattern_.border_color(Focused()); }

private:
  KV_editor_pattern pattern_;
  int margin_ = 0;  // room left and right of the text, given by the grid it edits in
  KV_edit_button* button_;  // owned by the control (component and child)
  bool flush_returns_ = false;
  std::string saved_text_;  // the text at the first entry
};
