#pragma once
// KV_tree_combo: an edit whose button (or F4) opens a tree of choices in the library's
// drop-down window. The focus stays in the edit: while the tree is open the arrows,
// Page Up/Down, Home and End move its current node and the text shows it, Enter or a
// click on a node chooses, a press elsewhere closes. The editor pattern otherwise as in
// KV_combo (colour pairs, Escape, Enter on, overwrite typing, the grid capability).
// DropPosition is kept only.
#include <memory>
#include <string>

#include "cmpt/kv_choice_colors.h"
#include "cmpt/kv_drop_down.h"
#include "cmpt/kv_editors_grid.h"
#include "platform/vcl/vcl_lists.h"
#include "platform/vcl/vcl_stdctrls.h"

enum class TDropPosition { dpAuto, dpDown, dpUp };

class KV_tree_combo : public vcl::TEdit, public KV_grid_editor {
public:
  explicit KV_tree_combo(vcl::TComponent* owner);
  ~KV_tree_combo() override;

  bool InsertMode = true;
  int DropDownCount = 14;
  TDropPosition DropPosition = TDropPosition::dpAuto;
  KV_choice_colors colors;
  vcl::TTreeView* tree() const { return tree_; }
  KV_drop_down_window* drop_down_window() const { return window_; }
  bool dropped_down() const { return dropped_; }
  // Opens the tree under the edit, its node of the text current.
  void ShowTree();
  void HideTree();

  void set_color(int index, vcl::TColor color);
  void set_insert_mode(bool mode) { InsertMode = mode; }
  virtual void save_contents();
  virtual void return_contents();
  void select_next() { kv_select_next(this); }
  void Update() override;

  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;
  void WndProc(vcl::TMessage& message) override;

  // KV_grid_editor
  vcl::TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& text) override { SetText(text); }
  std::string editor_text() const override { return Text(); }
  void set_editor_font(const vcl::TFont& font, int margin) override;

protected:
  void DoEnter() override;
  void DoExit() override;

private:
  bool move_node(uint16_t key);
  void choose(vcl::TTreeNode* node);
  KV_drop_down_window* window_;  // owned as a component
  vcl::TTreeView* tree_;         // owned as a component
  std::unique_ptr<vcl::TDropDownButton> button_;
  bool dropped_ = false;
  std::string saved_text_;
};
