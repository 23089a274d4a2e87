#pragma once
// KV_tree_combo: a line edit of the library whose button (or F4) opens a tree of
// choices in the library's drop-down window. The focus stays in the edit: while the tree
// is open the arrows, Page Up/Down, Home and End move its current node and the text
// shows it, Enter or a click on a node chooses, a press elsewhere closes. The editor
// pattern is the edits' own (colour pairs, Escape, Enter on, overwrite typing, the exit
// event, the grid capability); closed, Up and Down are no keys of the grid.
// DropPosition is kept only.
#include <string>

#include "cmpt/kv_drop_down.h"
#include "cmpt/kv_edit.h"
#include "platform/vcl/vcl_lists.h"

enum class TDropPosition { dpAuto, dpDown, dpUp };

class KV_tree_combo : public KV_line_edit {
public:
  explicit KV_tree_combo(vcl::TComponent* owner);
  ~KV_tree_combo() override;

  int DropDownCount = 14;
  TDropPosition DropPosition = TDropPosition::dpAuto;
  vcl::TTreeView* tree() const { return tree_; }
  KV_drop_down_window* drop_down_window() const { return window_; }
  bool dropped_down() const { return dropped_; }
  // Opens the tree under the edit, its node of the text current.
  void ShowTree();
  void HideTree();

protected:
  void DoExit() override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void WndProc(vcl::TMessage& message) override;

private:
  bool move_node(uint16_t key);
  void choose(vcl::TTreeNode* node);
  KV_drop_down_window* window_;  // owned as a component
  vcl::TTreeView* tree_;         // owned as a component
  bool dropped_ = false;
};
