#include "kv/kvtxlib/smp_tree.h"

#include <cstdlib>
#include <vector>

namespace {

// A node still hanging in some tree (or in someone's sibling chain) must come out before
// it is linked elsewhere, or two places would own it.
bool is_linked(const Smp_Node* n) {
  return n->parent() || n->prev() || (n->owner() && n->owner()->root() == n);
}

Smp_Node* chain_end(Smp_Node* n) {
  while (n->next()) n = n->next();
  return n;
}

// Linking n next to or under `place` must not make a node its own ancestor.
bool would_cycle(const Smp_Node* place, const Smp_Node* n) {
  const Smp_Node* top = place;
  for (const Smp_Node* a = place; a; a = a->parent()) {
    if (a == n) return true;
    top = a;
  }
  if (is_linked(n)) return false;  // only n itself moves; its siblings stay behind
  for (const Smp_Node* m = n; m; m = m->next())
    if (m == top) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------- Smp_Node

Smp_Node::~Smp_Node() {
  if (first_child_) {
    if (owner_ && owner_->tearing_down_) {
      // The whole tree goes: each child is cut off before it is deleted, so it finds
      // no parent or siblings to mend, and no subtree to recount.
      while (Smp_Node* c = first_child_) {
        first_child_ = c->next_;
        if (first_child_) first_child_->prev_ = nullptr;
        c->parent_ = c->next_ = nullptr;
        delete c;
      }
      last_child_ = nullptr;
    } else {
      // Each child unlinks itself from us as it goes; by then it is a leaf, so the
      // owner's count only steps down and no recount runs.
      while (first_child_) delete first_child_;
    }
  }
  unlink();
}

std::unique_ptr<Smp_Node> Smp_Node::copy(Smp_Copy_Callback, void*) const { return nullptr; }

std::unique_ptr<Smp_Node> Smp_Node::copy_tree(Smp_Copy_Callback callback, void* user) const {
  std::unique_ptr<Smp_Node> c = copy(callback, user);
  if (!c) return nullptr;
  if (callback) callback(this, c.get(), user);
  for (const Smp_Node* ch = first_child_; ch; ch = ch->next_) {
    std::unique_ptr<Smp_Node> s = ch->copy_tree(callback, user);
    if (s) c->add_child(s.release());
  }
  return c;
}

Smp_Node* Smp_Node::last_sibling() const {
  if (parent_) return parent_->last_child_;
  const Smp_Node* n = this;
  while (n->next_) n = n->next_;
  return const_cast<Smp_Node*>(n);
}

void Smp_Node::adopt_chain(Smp_Node* n, Smp_Node* z, Smp_Node* parent, int depth) {
  // Every node of n..z gets parent, depth, owner and count; the chain's own links stay.
  for (Smp_Node* m = n;; m = m->next_) {
    m->parent_ = parent;
    m->set_depth(depth, owner_);
    if (m == z) break;
  }
}

Smp_Node* Smp_Node::add_first_child(Smp_Node* n) {
  if (!n || would_cycle(this, n)) return nullptr;
  if (first_child_) return first_child_->insert_before(n);
  if (is_linked(n)) n->unlink();
  first_child_ = n;
  last_child_ = chain_end(n);
  adopt_chain(n, last_child_, this, depth_ + 1);
  return n;
}

Smp_Node* Smp_Node::add_child_linked(Smp_Node* n) {
  if (!n) return nullptr;
  if (would_cycle(this, n)) return nullptr;
  if (is_linked(n)) n->unlink();
  if (last_child_) {
    n->prev_ = last_child_;
    last_child_->next_ = n;
  } else {
    first_child_ = n;
  }
  last_child_ = chain_end(n);
  // A chain of siblings comes in whole.
  adopt_chain(n, last_child_, this, depth_ + 1);
  return n;
}

Smp_Node* Smp_Node::insert_before(Smp_Node* n) {
  if (!n || would_cycle(this, n)) return nullptr;
  if (is_linked(n)) n->unlink();
  Smp_Node* z = chain_end(n);
  n->prev_ = prev_;
  if (prev_)
    prev_->next_ = n;
  else if (parent_)
    parent_->first_child_ = n;
  else if (owner_ && owner_->first_root_ == this)
    owner_->first_root_ = n;
  z->next_ = this;
  prev_ = z;
  adopt_chain(n, z, parent_, depth_);
  return n;
}

Smp_Node* Smp_Node::insert_after(Smp_Node* n) {
  if (!n || would_cycle(this, n)) return nullptr;
  if (is_linked(n)) n->unlink();
  Smp_Node* z = chain_end(n);
  z->next_ = next_;
  if (next_)
    next_->prev_ = z;
  else if (parent_)
    parent_->last_child_ = z;
  next_ = n;
  n->prev_ = this;
  adopt_chain(n, z, parent_, depth_);
  return n;
}

void Smp_Node::unlink() {
  Smp_Tree* t = owner_;
  if (prev_)
    prev_->next_ = next_;
  else if (parent_)
    parent_->first_child_ = next_;
  else if (t && t->first_root_ == this)
    t->first_root_ = next_;
  else if (!next_ && t && t->tearing_down_)
    return;  // cut off by the teardown (see ~Smp_Node): nothing to mend, the count is set at its end
  if (next_)
    next_->prev_ = prev_;
  else if (parent_)
    parent_->last_child_ = prev_;
  parent_ = prev_ = next_ = nullptr;
  if (t && t->update_lock_ == 0) {
    if (!first_child_)
      --t->count_;
    else
      t->recount();  // the subtree is already out, so the walk does not meet it
  }
  set_depth(0, nullptr);
}

std::unique_ptr<Smp_Node> Smp_Node::detach() {
  unlink();
  return std::unique_ptr<Smp_Node>(this);
}

void Smp_Node::set_depth(int d, Smp_Tree* t) {
  depth_ = d;
  owner_ = t;
  if (t) ++t->count_;
  for (Smp_Node* c = first_child_; c; c = c->next_) c->set_depth(d + 1, t);
}

Smp_Node* Smp_Node::next_in_tree() const {
  return first_child_ ? first_child_ : next_skip_children();
}

Smp_Node* Smp_Node::next_skip_children() const {
  for (const Smp_Node* n = this; n; n = n->parent_)
    if (n->next_) return n->next_;
  return nullptr;
}

Smp_Node* Smp_Node::next_visible() const {
  Smp_Node* r;
  if (no_expand)
    r = next_ ? next_ : next_skip_children();
  else
    r = expanded ? next_in_tree() : next_skip_children();
  while (r && r->hidden) r = r->next_skip_children();
  return r;
}

void Smp_Node::toggle_expanded() {
  if (no_expand) return;
  expanded = expanded ? 0 : 1;
}

void Smp_Node::sort_children(Smp_Compare compare, bool recursive) {
  if (!first_child_) return;
  if (first_child_ == last_child_) {
    if (recursive) first_child_->sort_children(compare, true);
    return;
  }
  std::vector<Smp_Node*> kids;
  for (Smp_Node* c = first_child_; c; c = c->next_) kids.push_back(c);
  for (Smp_Node* c : kids) {
    if (recursive) c->sort_children(compare, true);
    c->prev_ = c->next_ = nullptr;
  }
  std::qsort(kids.data(), kids.size(), sizeof(Smp_Node*), compare);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    kids[i]->prev_ = i > 0 ? kids[i - 1] : nullptr;
    kids[i]->next_ = i + 1 < kids.size() ? kids[i + 1] : nullptr;
  }
  first_child_ = kids.front();
  last_child_ = kids.back();
}

// ---------------------------------------------------------------------------- Smp_Tree

Smp_Tree::~Smp_Tree() { clear(); }

void Smp_Tree::clear() {
  // Every node goes: a root is cut off before it is deleted and its subtree is torn
  // down without unlinking node by node (see ~Smp_Node).
  const bool outer = !tearing_down_;
  tearing_down_ = true;
  while (Smp_Node* r = first_root_) {
    first_root_ = r->next_;
    if (first_root_) first_root_->prev_ = nullptr;
    r->next_ = nullptr;
    delete r;
  }
  if (outer) tearing_down_ = false;
  count_ = 0;  // right even when updates were open while deleting
}

Smp_Node* Smp_Tree::add(Smp_Node* n) {
  if (!n) return nullptr;
  if (!first_root_) {
    if (is_linked(n)) n->unlink();
    first_root_ = n;
    for (Smp_Node* m = n; m; m = m->next_) m->set_depth(0, this);
    return n;
  }
  return last_child(nullptr)->insert_after(n);
}

Smp_Node* Smp_Tree::last_child(Smp_Node* p) const {
  Smp_Node* n = p ? p->first_child_ : first_root_;
  if (!n) return nullptr;
  while (n->next_) n = n->next_;
  return n;
}

void Smp_Tree::recount() {
  std::int32_t c = 0;
  for (Smp_Node* n = first_root_; n; n = n->next_in_tree()) ++c;
  count_ = c;
}

void Smp_Tree::end_update() {
  if (update_lock_ > 0) --update_lock_;  // an unmatched end must not leave counting off
  if (update_lock_ == 0) recount();
}

void Smp_Tree::sort(Smp_Compare compare) {
  for (Smp_Node* r = first_root_; r; r = r->next_) r->sort_children(compare, true);
}
