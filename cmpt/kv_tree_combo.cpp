/*
 * An edit with a button that opens a tree in a drop-down window and takes its text from the chosen
 * node. A mouse press or Enter goes through choose, which closes the list; the movement keys go
 * through move_node, which updates the text at once and leaves it open. The edit keeps the focus
 * meanwhile, so KeyDown steers the tree itself, with dropped_ deciding who gets the key.
 */
#include "cmpt/kv_tree_combo.h"

#include <QWidget>
#include <algorithm>

#include "kv/kvtxlib/kv_winhelp.h"
#include "platform/vcl/vcl_forms.h"

using namespace vcl;

namespace {
constexpr int tree_row_height = 18;
}

KV_tree_combo::KV_tree_combo(TComponent* owner) : KV_line_edit(owner) {
  window_ = new KV_drop_down_window(this, this);
  tree_ = new TTreeView(this);
  tree_->SetParent(window_);
  tree_->SetTabStop(false);
  tree_->widget()->setFocusPolicy(Qt::NoFocus);  // the edit keeps the focus
  tree_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
    if (TTreeNode* node = tree_->GetNodeAt(x, y)) choose(node);
  };
  window_->MainControl = tree_;
  Button()->OnClick = [this](TObject*) { dropped_ ? HideTree() : ShowTree(); };
  set_show_button(true);
}

KV_tree_combo::~KV_tree_combo() = default;

void KV_tree_combo::ShowTree() {
  if (dropped_) return;
  int shown = 0;
  // Counts visible nodes only up to DropDownCount, so a long tree is not walked to its end.
  for (TTreeNode* n = tree_->Items()->GetFirstNode(); n && shown < DropDownCount; n = n->GetNextVisible()) ++shown;
  // An empty tree still gets one row. Three visible nodes with a DropDownCount of 8 give three
  // heights of 18.
  const std::vector<int> heights(size_t(std::max(shown, 1)), tree_row_height);
  const int screen_height = Screen ? Screen->Height() : 1 << 20;
  const Drop_Down_Place place =
      drop_down_place(ClientToScreen({-1, Height() - 1}), Height(), heights, DropDownCount, screen_height);
  window_->SetBounds(place.left, place.top, std::max(Width(), 200), place.height);
  // Selects the first node whose text equals the edit's; without a match the earlier selection
  // stays.
  for (int i = 0; i < tree_->Items()->Count(); ++i)
    if (TTreeNode* n = tree_->Items()->Item(i); n->Text() == Text()) {
      tree_->SetSelected(n);
      break;
    }
  window_->Show();
  dropped_ = true;
}

void KV_tree_combo::HideTree() {
  window_->SetVisible(false);
  dropped_ = false;
}

void KV_tree_combo::choose(TTreeNode* node) {
  tree_->SetSelected(node);
  SetText(node->Text());
  SelectAll();
  HideTree();
  if (CanFocus()) SetFocus();
}

// Returns true when the key was used. An empty tree or another key gives false, and KeyDown then
// handles the key as usual.
bool KV_tree_combo::move_node(uint16_t key) {
  TTreeNode* current = tree_->Selected();
  TTreeNode* first = tree_->Items()->GetFirstNode();
  if (!first) return false;
  auto last_visible = [&] {
    TTreeNode* n = first;
    while (TTreeNode* next = n->GetNextVisible()) n = next;
    return n;
  };
  // Stops at the last node reached when the tree ends early, so the result is not null for a
  // non-null start.
  auto step = [](TTreeNode* n, bool down, int times) {
    for (int i = 0; i < times; ++i) {
      TTreeNode* next = down ? n->GetNextVisible() : n->GetPrevVisible();
      if (!next) break;
      n = next;
    }
    return n;
  };
  // A page is one row less than the list shows: 8 rows move by 7. The lower bound keeps a page key
  // moving when DropDownCount is 1 or less.
  const int page = std::max(1, DropDownCount - 1);
  TTreeNode* next = current;
  switch (key) {
    case VK_UP: next = current ? step(current, false, 1) : first; break;
    case VK_DOWN: next = current ? step(current, true, 1) : first; break;
    case VK_PRIOR: next = current ? step(current, false, page) : first; break;
    case VK_NEXT: next = step(current ? current : first, true, page); break;
    case VK_HOME: next = first; break;
    case VK_END: next = last_visible(); break;
    default: return false;
  }
  tree_->SetSelected(next);
  SetText(next->Text());
  SelectAll();
  return true;
}

void KV_tree_combo::DoExit() {
  HideTree();
  KV_line_edit::DoExit();
}

void KV_tree_combo::KeyDown(uint16_t& key, TShiftState shift) {
  if ((key == VK_UP || key == VK_DOWN) && DropPosition != TDropPosition::dpDown) DropPosition = TDropPosition::dpDown;
  if (dropped_) {
    if (key == VK_RETURN) {
      key = 0;
      if (TTreeNode* node = tree_->Selected()) choose(node);
      else HideTree();
      return;
    }
    if (move_node(key)) {
      key = 0;
      return;
    }
  }
  // Closed, Up and Down stay the edit's own: no step in the grid.
  if (key == VK_UP || key == VK_DOWN) return;
  KV_line_edit::KeyDown(key, shift);
}

void KV_tree_combo::WndProc(TMessage& m) {
  if (m.Msg == CM_CANCELMODE) {
    // LParam carries the control the message is about. A press on the tree must not close the list
    // before OnMouseDown picks the node. The cast matters because addresses are compared as
    // integers, so both must point to the TControl part.
    if (dropped_ && m.LParam != intptr_t(static_cast<TControl*>(tree_))) {
      HideTree();
      if (CanFocus()) SetFocus();
    }
    return;
  }
  KV_line_edit::WndProc(m);
}
