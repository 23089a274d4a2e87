#pragma once
// The tree view: nodes with a text, a data pointer (not owned) and a picture from the
// tree's image list (a node's state shown as its picture), colours chosen per node by
// OnCustomDrawItem, the node at a point for the mouse handlers, and OnCollapsed, after
// which a tree that must stay open opens the node again.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_custom_draw.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_sets.h"

class QPainter;
class QStyleOptionViewItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace vcl {

class TImageList;
class TTreeView;

class TTreeNode {
public:
  std::string Text() const;  // Windows-1250
  void SetText(std::string_view text);
  void* Data = nullptr;  // not owned
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return int(children_.size()); }
  TTreeNode* Item(int index) const { return children_.at(size_t(index)); }
  bool HasChildren() const { return !children_.empty(); }
  int Index() const;
  int Level() const;
  bool Expanded() const;
  void SetExpanded(bool expanded);
  // Opens the node (and with recurse every node below it).
  void Expand(bool recurse);
  void Collapse(bool recurse);
  bool Selected() const;
  // The picture of the tree's Images shown before the text; -1 shows none.
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // The node above (below) this one among those shown (parents open), or null.
  TTreeNode* GetPrevVisible() const;
  TTreeNode* GetNextVisible() const;
  TTreeView* TreeView() const { return tree_; }
  QTreeWidgetItem* qt_item() const { return item_; }

private:
  friend class TTreeNodes;
  friend class TTreeView;
  TTreeNode(TTreeView* tree, TTreeNode* parent, QTreeWidgetItem* item) : tree_(tree), parent_(parent), item_(item) {}
  void show_image();
  TTreeView* tree_;          // not owned
  TTreeNode* parent_;        // not owned
  int image_index_ = -1;
  QTreeWidgetItem* item_;    // owned by the widget
  std::vector<TTreeNode*> children_;  // owned by TTreeNodes
};

class TTreeNodes {
public:
  explicit TTreeNodes(TTreeView* tree) : tree_(tree) {}
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;
  // A node after the last sibling of sibling (at the top level for null).
  TTreeNode* Add(TTreeNode* sibling, std::string_view text) { return AddObject(sibling, text, nullptr); }
  TTreeNode* AddObject(TTreeNode* sibling, std::string_view text, void* data);
  // A node after parent's last child (at the top level for null).
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text) { return AddChildObject(parent, text, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* parent, std::string_view text, void* data);
  void Delete(TTreeNode* node);
  void Clear();
  // Every node, in display order (parents before their children).
  int Count() const { return int(all_.size()); }
  TTreeNode* Item(int index) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  TTreeNode* node_of(const QTreeWidgetItem* item) const;

private:
  friend class TTreeNode;
  void forget(TTreeNode* node);
  TTreeView* tree_;  // not owned
  std::vector<TTreeNode*> roots_;
  std::vector<std::unique_ptr<TTreeNode>> all_;  // in creation order
};

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVExpandedEvent = std::function<void(TObject* sender, TTreeNode* node)>;

// Before a node is drawn: the handler may set Canvas's Font.Color and Brush.Color (they
// hold the node's own colours); with default_draw left true the node is then drawn in
// them, else the handler has drawn it on Canvas itself.
using TTVCustomDrawItemEvent =
    std::function<void(TObject* sender, TTreeNode* node, TCustomDrawState state, bool& default_draw)>;

class TTreeView : public TWinControl {
public:
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;
  TTreeNodes* Items() { return items_.get(); }
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  void FullExpand();
  bool ReadOnly = true;
  // The node at a point of the client area, or null. Mouse events come in the same
  // coordinates.
  TTreeNode* GetNodeAt(int x, int y) const;
  // The pictures of the nodes (not owned); none: no node shows one.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  // The expand and collapse buttons before the top-level nodes.
  bool ShowButtons() const { return show_buttons_; }
  void SetShowButtons(bool show);
  // The canvas of the node being drawn (OnCustomDrawItem).
  TCanvas* Canvas() { return &canvas_; }
  TTVChangedEvent OnChange;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  // After a node closed (by the user or by code); the handler may open it again.
  TTVExpandedEvent OnCollapsed;
  QTreeWidget* qt_tree() const { return tree_; }

protected:
  virtual void Change(TTreeNode* node);
  virtual void Collapsed(TTreeNode* node);
  void apply_color() override;

private:
  friend class TTreeNode;
  friend class Tree_Item_Painter;
  // OnCustomDrawItem's answer for a node about to be drawn in option; false: the
  // handler drew it.
  bool custom_draw(QPainter& painter, QStyleOptionViewItem& option, TTreeNode* node);
  TImageList* images_ = nullptr;  // not owned
  bool show_buttons_ = true;
  TCanvas canvas_;
  QTreeWidget* tree_;  // not owned: the control's widget
  std::unique_ptr<TTreeNodes> items_;
};

}  // namespace vcl
