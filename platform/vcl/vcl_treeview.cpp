/*
 * Keeps a tree of TTreeNode objects in step with the items of a QTreeWidget. Each item stores its
 * node's address and each node its item, so calls go down through the item and Qt's signals come
 * back through node_of to Change and Collapsed. TTreeNodes owns the nodes in all_, while roots_
 * and children_ hold plain pointers in sibling order, and the widget owns the items. For painting,
 * the delegate lets custom_draw ask the handler for colours before the style draws the row.
 */
#include "platform/vcl/vcl_treeview.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_imglist.h"

namespace vcl {

namespace {
// The item data slot that holds the node's address as a quintptr; node_of and the painter both
// read it.
constexpr int object_role = Qt::UserRole + 1;
}  // namespace

// Asks the tree for each node's colours before Qt draws it.
class Tree_Item_Painter : public QStyledItemDelegate {
public:
  Tree_Item_Painter(TTreeView* tree, QObject* parent) : QStyledItemDelegate(parent), tree_(tree) {}
  // Draws through the style directly: the base class's paint would fill its own option from the
  // model again and lose the background brush that custom_draw sets.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    auto* node = reinterpret_cast<TTreeNode*>(index.data(object_role).value<quintptr>());
    if (!tree_->custom_draw(*painter, opt, node)) return;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  }

private:
  TTreeView* tree_;  // not owned: the tree owns its widget, which owns this painter
};

std::string TTreeNode::Text() const { return to_cp1250(item_->text(0)); }
void TTreeNode::SetText(std::string_view text) { item_->setText(0, to_qstring(text)); }

// Position among the siblings, from 0, found by a linear search of the parent's children_ or, for
// a top-level node, of roots_.
int TTreeNode::Index() const {
  const auto& siblings = parent_ ? parent_->children_ : tree_->Items()->roots_;
  return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// Counts the parents: 0 for a top-level node, 1 for its child.
int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }
void TTreeNode::SetExpanded(bool expanded) { item_->setExpanded(expanded); }

void TTreeNode::Expand(bool recurse) {
  item_->setExpanded(true);
  if (recurse)
    for (TTreeNode* child : children_) child->Expand(true);
}

// Without recurse the nodes below keep their own open state. Each open item that closes is
// reported by Qt at once, so OnCollapsed can run in the middle of the walk, for the parent before
// its children.
void TTreeNode::Collapse(bool recurse) {
  item_->setExpanded(false);
  if (recurse)
    for (TTreeNode* child : children_) child->Collapse(true);
}

bool TTreeNode::Selected() const { return tree_->Selected() == this; }

void TTreeNode::SetImageIndex(int index) {
  // The same index does not rebuild the icon, which is why SetImages calls show_image itself.
  if (index == image_index_) return;
  image_index_ = index;
  show_image();
}

void TTreeNode::show_image() {
  const TImageList* images = tree_->Images();
  // With 3 pictures, index 3 or -1 clears the icon. image_index_ is kept, so a longer list set
  // later can still show it.
  if (!images || image_index_ < 0 || image_index_ >= images->Count()) return item_->setIcon(0, QIcon());
  item_->setIcon(0, QIcon(QPixmap::fromImage(images->image(image_index_))));
}

TTreeNode* TTreeNode::GetPrevVisible() const { return tree_->Items()->node_of(tree_->qt_tree()->itemAbove(item_)); }
TTreeNode* TTreeNode::GetNextVisible() const { return tree_->Items()->node_of(tree_->qt_tree()->itemBelow(item_)); }

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, std::string_view text, void* data) {
  return AddChildObject(sibling ? sibling->parent_ : nullptr, text, data);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, std::string_view text, void* data) {
  auto* item = new QTreeWidgetItem(QStringList{to_qstring(text)});
  auto node = std::unique_ptr<TTreeNode>(new TTreeNode(tree_, parent, item));
  node->Data = data;
  // Stored before the item joins the widget, so that whatever the insertion sets off can already
  // find the node.
  item->setData(0, object_role, QVariant::fromValue(quintptr(node.get())));
  if (parent) {
    parent->item_->addChild(item);
    parent->children_.push_back(node.get());
  } else {
    tree_->qt_tree()->addTopLevelItem(item);
    roots_.push_back(node.get());
  }
  // Growing all_ moves only the owning pointers; the nodes stay where they are, so the addresses
  // in the item, children_ and roots_ remain valid.
  all_.push_back(std::move(node));
  return all_.back().get();
}

// Frees a node and all below it, children first, because children_ is gone once the node is
// erased.
void TTreeNodes::forget(TTreeNode* node) {
  for (TTreeNode* child : node->children_) forget(child);
  auto it = std::find_if(all_.begin(), all_.end(), [node](const auto& p) { return p.get() == node; });
  if (it != all_.end()) all_.erase(it);
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  // Removing the item can change the current item and so call OnChange; the nodes are therefore
  // freed only afterwards.
  delete node->item_;  // its children's items go with it
  forget(node);
}

void TTreeNodes::Clear() {
  // The items go while the nodes they point to still exist; the owning list is emptied last.
  tree_->qt_tree()->clear();
  roots_.clear();
  all_.clear();
}

// Walks the whole tree parents first on each call, since all_ is in creation order: with roots A
// (children B, C) and D, index 3 is D even if C was added last. An index out of range throws.
TTreeNode* TTreeNodes::Item(int index) const {
  std::vector<TTreeNode*> order;
  std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
    order.push_back(n);
    for (TTreeNode* c : n->children_) walk(c);
  };
  for (TTreeNode* r : roots_) walk(r);
  return order.at(size_t(index));
}

TTreeNode* TTreeNodes::node_of(const QTreeWidgetItem* item) const {
  return item ? reinterpret_cast<TTreeNode*>(item->data(0, object_role).value<quintptr>()) : nullptr;
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner, new Bridge<QTreeWidget>(nullptr)) {
  auto* bridge = static_cast<Bridge<QTreeWidget>*>(widget_);
  bridge->control = this;
  tree_ = bridge;
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Mouse moves without a button reach OnMouseMove (hover states of the nodes).
  tree_->setMouseTracking(true);
  tree_->viewport()->setMouseTracking(true);
  // The view does not take ownership of a delegate, so the widget is also made its parent.
  tree_->setItemDelegate(new Tree_Item_Painter(this, tree_));
  items_ = std::make_unique<TTreeNodes>(this);
  // With tree_ as the receiver too, the destructor can cut these connections in one call.
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (!items_) return;
    Change(items_->node_of(current));
  });
  QObject::connect(tree_, &QTreeWidget::itemCollapsed, tree_, [this](QTreeWidgetItem* item) {
    if (items_) Collapsed(items_->node_of(item));
  });
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
  // Cut first, or clearing the widget would still call Change and the owner's handlers during
  // destruction.
  QObject::disconnect(tree_, nullptr, tree_, nullptr);
  items_->Clear();
}

TTreeNode* TTreeView::Selected() const { return items_->node_of(tree_->currentItem()); }

// Null leaves no node current. A change of node reaches OnChange through currentItemChanged, and
// scrolling to the item also opens its closed parents.
void TTreeView::SetSelected(TTreeNode* node) {
  tree_->setCurrentItem(node ? node->qt_item() : nullptr);
  if (node) tree_->scrollToItem(node->qt_item());
}

void TTreeView::FullExpand() { tree_->expandAll(); }

TTreeNode* TTreeView::GetNodeAt(int x, int y) const { return items_->node_of(tree_->itemAt(x, y)); }

// The handler gets null when no node is current any more; Collapsed, by contrast, drops a null
// node.
void TTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

void TTreeView::Collapsed(TTreeNode* node) {
  if (OnCollapsed && node) OnCollapsed(this, node);
}

// Null clears every node's icon but leaves the icon size as it was.
void TTreeView::SetImages(TImageList* images) {
  images_ = images;
  if (images) tree_->setIconSize(QSize(images->Width(), images->Height()));
  for (int i = 0; i < items_->Count(); ++i) items_->Item(i)->show_image();
}

void TTreeView::SetShowButtons(bool show) {
  show_buttons_ = show;
  tree_->setRootIsDecorated(show);
}

// Without a handler the option stays untouched and the row is drawn in Qt's usual colours.
// Otherwise the canvas is loaded with the node's colours, the handler may change them, and the
// result is copied into the option.
bool TTreeView::custom_draw(QPainter& painter, QStyleOptionViewItem& option, TTreeNode* node) {
  if (!OnCustomDrawItem || !node) return true;
  TCustomDrawState state;
  if (option.state & QStyle::State_Selected) state << cdsSelected;
  if (option.state & QStyle::State_HasFocus) state << cdsFocused;
  if (option.state & QStyle::State_MouseOver) state << cdsHot;
  const bool selected = state.Contains(cdsSelected);
  canvas_.Font.Assign(*Font());
  canvas_.Font.Color = selected ? clHighlightText : Font()->Color;
  canvas_.Brush.Color = selected ? clHighlight : EffectiveColor();
  canvas_.set_painter(&painter, option.rect);
  bool default_draw = true;
  OnCustomDrawItem(this, node, state, default_draw);
  // The painter is lent to the canvas for the handler's call only; the style draws with it next.
  canvas_.set_painter(nullptr);
  if (!default_draw) return false;
  const QColor text = to_qcolor(canvas_.Font.Color), back = to_qcolor(canvas_.Brush.Color);
  // The style picks Text or HighlightedText by the row's state, so both get the handler's colour.
  // The background goes by Highlight for a selected row and by backgroundBrush for the others.
  option.palette.setColor(QPalette::Text, text);
  option.palette.setColor(QPalette::HighlightedText, text);
  option.palette.setColor(QPalette::Highlight, back);
  if (!selected) option.backgroundBrush = QBrush(back);
  return true;
}

void TTreeView::apply_color() {
  QPalette pal = tree_->palette();
  // Base is the palette role an item view fills its background with.
  pal.setColor(QPalette::Base, to_qcolor(EffectiveColor()));
  tree_->setPalette(pal);
}

}  // namespace vcl
