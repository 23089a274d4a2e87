#pragma once
// The one n-ary tree of the system. Nodes carry their own links (intrusive); the tree
// holds only the first root, a node count and an update lock. Every hierarchy (XML
// document, PDF page objects, table rows, estimate) derives from these two classes, and
// the tree grid walks the links and the four state bytes directly.
//
// Ownership: a node owns its children, a tree owns its roots. Linking a node (add,
// add_child, insert_...) hands it to its new parent or tree. A node taken out with
// unlink() has no owner until the caller relinks or deletes it; detach() hands it back
// as a std::unique_ptr instead. Deleting a node detaches it first, wherever it stands.
#include <cstdint>
#include <memory>

#include "kv/kvtxlib/node_pool.h"

class Smp_Tree;
class Smp_Node;

// Called by copy_tree for every node copied: (original, its copy, user pointer).
using Smp_Copy_Callback = void (*)(const Smp_Node* original, Smp_Node* copy, void* user);
// qsort-style comparison; both arguments point at array elements, i.e. Smp_Node* const*.
using Smp_Compare = int (*)(const void*, const void*);

// Nodes are made by the thousand (a page of a printout, a row of a table, a position of
// an estimate): they live in the node pool.
class Smp_Node : public Pooled {
public:
  Smp_Node() = default;
  virtual ~Smp_Node();  // deletes the children, then detaches itself
  Smp_Node(const Smp_Node&) = delete;
  Smp_Node& operator=(const Smp_Node&) = delete;

  // A new, detached node of the same class with this node's own data (no links, no
  // children). The base class cannot copy and returns nullptr; derived classes override.
  virtual std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const;
  // Detached copy of the whole subtree; nullptr when this node cannot be copied.
  // Children that cannot be copied are left out.
  virtual std::unique_ptr<Smp_Node> copy_tree(Smp_Copy_Callback callback, void* user) const;

  Smp_Node* parent() const { return parent_; }
  Smp_Node* first_child() const { return first_child_; }
  Smp_Node* last_child() const { return last_child_; }
  Smp_Node* prev() const { return prev_; }
  Smp_Node* next() const { return next_; }
  int depth() const { return depth_; }  // 0 for a root and for a detached node
  Smp_Tree* owner() const { return owner_; }  // not owned; nullptr when detached

  // The parent's last child; for a root, the last root reached from this node.
  Smp_Node* last_sibling() const;

  // Linking. n is taken over by this node's parent (or tree) and returned. n should be
  // detached; a node that is still linked somewhere is unlinked first. A detached n that
  // heads a chain of siblings is linked with its whole chain.
  Smp_Node* add_first_child(Smp_Node* n);
  inline Smp_Node* add_child(Smp_Node* n);  // appends n as the last child (below)
  Smp_Node* insert_before(Smp_Node* n);   // n becomes this node's previous sibling
  Smp_Node* insert_after(Smp_Node* n);    // n becomes this node's next sibling
  template <class T> T* add_first_child(std::unique_ptr<T> n) { return static_cast<T*>(add_first_child(static_cast<Smp_Node*>(n.release()))); }
  template <class T> T* add_child(std::unique_ptr<T> n) { return static_cast<T*>(add_child(static_cast<Smp_Node*>(n.release()))); }
  template <class T> T* insert_before(std::unique_ptr<T> n) { return static_cast<T*>(insert_before(static_cast<Smp_Node*>(n.release()))); }
  template <class T> T* insert_after(std::unique_ptr<T> n) { return static_cast<T*>(insert_after(static_cast<Smp_Node*>(n.release()))); }

  // Takes the node with its subtree out of its tree; the subtree keeps its shape, depths
  // count from 0 and nobody owns it: the caller relinks or deletes it (or use detach()).
  void unlink();
  // unlink(), handing the node to the caller.
  [[nodiscard]] std::unique_ptr<Smp_Node> detach();

  // Sets depth d and owner t on this node and its subtree, counting each node into t.
  void set_depth(int d, Smp_Tree* t);

  // Walks.
  Smp_Node* next_in_tree() const;        // depth-first pre-order successor
  Smp_Node* next_skip_children() const;  // successor past this node's subtree
  Smp_Node* next_visible() const;        // successor in a collapsible view (see the bytes)
  void toggle_expanded();

  // Orders the children with qsort (not stable); recursive sorts every level below first.
  void sort_children(Smp_Compare compare, bool recursive);

  // State of the node's row in the tree grid; no tree operation writes them.
  std::int32_t user_word = 0;  // free for the derived class
  std::uint8_t no_expand = 0;  // never descended into by next_visible, toggle_expanded ignores it
  std::uint8_t expanded = 0;   // children are shown
  std::uint8_t hidden = 0;     // next_visible skips the node and its subtree
  std::uint8_t checked = 0;    // check mark of the row

private:
  friend class Smp_Tree;
  // Gives the chain n..z, already linked in place, its parent, its depth and this
  // node's owner.
  void adopt_chain(Smp_Node* n, Smp_Node* z, Smp_Node* parent, int depth);
  // add_child for any n but a fresh leaf (which the inline part links itself).
  Smp_Node* add_child_linked(Smp_Node* n);

  std::int32_t depth_ = 0;
  Smp_Node* parent_ = nullptr;       // not owned
  Smp_Node* first_child_ = nullptr;  // owned, with its siblings
  Smp_Node* last_child_ = nullptr;   // not owned
  Smp_Node* prev_ = nullptr;         // not owned
  Smp_Node* next_ = nullptr;         // owned by the parent (or tree), not by this node
  Smp_Tree* owner_ = nullptr;        // not owned
};

class Smp_Tree {
public:
  Smp_Tree() = default;
  virtual ~Smp_Tree();  // deletes every node
  Smp_Tree(const Smp_Tree&) = delete;
  Smp_Tree& operator=(const Smp_Tree&) = delete;

  // Deletes every root with its subtree, in the order single deletes would take.
  void clear();

  // Appends n (with its subtree) as the last root; the tree takes it over.
  Smp_Node* add(Smp_Node* n);
  template <class T> T* add(std::unique_ptr<T> n) { return static_cast<T*>(add(static_cast<Smp_Node*>(n.release()))); }

  // Last child of p, or the last root when p is nullptr; nullptr when there is none.
  Smp_Node* last_child(Smp_Node* p) const;
  Smp_Node* root() const { return first_root_; }
  std::int32_t count() const { return count_; }  // nodes on every level
  std::int32_t update_lock() const { return update_lock_; }
  // Inside clear(): every node is going, each cut off from its parent and siblings
  // before it is deleted, so a node's destructor need not keep the tree's links, count
  // or indexes up (and must not delete other nodes of the tree).
  bool tearing_down() const { return tearing_down_; }

  void recount();
  // While updates are open, unlinking leaves the count alone; the last end_update recounts.
  void begin_update() { ++update_lock_; }
  void end_update();

  // Sorts the children of every root, all levels down; the roots keep their order.
  void sort(Smp_Compare compare);

private:
  friend class Smp_Node;
  std::int32_t count_ = 0;
  Smp_Node* first_root_ = nullptr;  // owned, with its siblings
  std::int32_t update_lock_ = 0;
  bool tearing_down_ = false;
};

// A fresh leaf, the common case of add_child (every node the readers make): it heads no
// chain and has no subtree, so it can be no ancestor here, and it is linked nowhere.
inline Smp_Node* Smp_Node::add_child(Smp_Node* n) {
  if (!n || n == this || n->first_child_ || n->next_ || n->owner_ || n->parent_ || n->prev_) return add_child_linked(n);
  n->prev_ = last_child_;
  if (last_child_) last_child_->next_ = n;
  else first_child_ = n;
  last_child_ = n;
  n->parent_ = this;
  n->depth_ = depth_ + 1;
  n->owner_ = owner_;
  if (owner_) ++owner_->count_;
  return n;
}
