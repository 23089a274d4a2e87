/*
 * Exercises a tree whose nodes carry their own links: adding, moving, deleting, counting, walking,
 * sorting, copying and clearing. Sample builds a small fixed tree, and shape() turns a tree into
 * text while checking its links, so many tests come down to comparing one string and a count. A
 * linked node is deleted by its tree or its parent, while an unlinked one belongs to the caller.
 * Name_Node keeps the number of live nodes in g_alive, which the fixture expects to be back at 0
 * after each test.
 */
#include "kv/kvtxlib/smp_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int g_alive = 0;  // nodes of the test class not yet destroyed

// copy() duplicates this node alone; going down to the children is left to copy_tree(). The added
// apostrophe tells a copy from its source in the expected texts, and can_copy = false makes the
// node refuse by returning null.
struct Name_Node : Smp_Node {
  explicit Name_Node(std::string n, bool copyable = true) : name(std::move(n)), can_copy(copyable) { ++g_alive; }
  ~Name_Node() override { --g_alive; }
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback, void*) const override {
    if (!can_copy) return nullptr;
    return std::make_unique<Name_Node>(name + "'");
  }
  std::string name;
  bool can_copy;
};

// The cast is unchecked, so only nodes that really are Name_Node, or derived from it, may be
// passed here or to shape().
const std::string& name_of(const Smp_Node* n) { return static_cast<const Name_Node*>(n)->name; }
// Returns an owning raw pointer; the linking call it is passed to takes the node over.
Name_Node* node(const char* name) { return new Name_Node(name); }

// Shape of a level as "a(b c) d", checking on the way every link, depth and owner against
// where the node stands.
std::string shape(const Smp_Node* first, const Smp_Node* parent, int depth, const Smp_Tree* owner,
                  std::vector<std::string>& faults) {
  std::string s;
  // Null for the first node, so a first sibling with a stale prev link is reported as well.
  const Smp_Node* prev = nullptr;
  for (const Smp_Node* n = first; n; prev = n, n = n->next()) {
    const std::string& nm = name_of(n);
    if (n->parent() != parent) faults.push_back(nm + ": parent");
    if (n->prev() != prev) faults.push_back(nm + ": prev");
    if (n->depth() != depth) faults.push_back(nm + ": depth " + std::to_string(n->depth()));
    if (n->owner() != owner) faults.push_back(nm + ": owner");
    if (!s.empty()) s += ' ';
    s += nm;
    if (n->first_child()) {
      if (n->first_child()->prev()) faults.push_back(nm + ": first child has prev");
      // Children are checked one level deeper with n as their parent. For Sample, a is at depth 0,
      // b and c at 1 and d at 2, which gives "a(b c(d)) e".
      s += '(' + shape(n->first_child(), n, depth + 1, owner, faults) + ')';
      // The last child is found by following the next links, then compared with the stored
      // pointer, which insertions and deletions at the end must keep up to date.
      const Smp_Node* last = n->first_child();
      while (last->next()) last = last->next();
      if (n->last_child() != last) faults.push_back(nm + ": last child");
    } else if (n->last_child()) {
      faults.push_back(nm + ": last child without first");
    }
  }
  return s;
}

// Tree shape; a broken link or a count that differs from the nodes met fails the test.
std::string shape(const Smp_Tree& t) {
  std::vector<std::string> faults;
  std::string s = shape(t.root(), nullptr, 0, &t, faults);
  int met = 0;
  // Counts by the pre-order walk, a second way through the links that does not depend on the
  // recursion above.
  for (const Smp_Node* n = t.root(); n; n = n->next_in_tree()) ++met;
  // While an update is open the stored count may lag behind the nodes, so it is compared only at
  // lock 0.
  if (t.update_lock() == 0 && met != t.count())
    faults.push_back("count " + std::to_string(t.count()) + " for " + std::to_string(met) + " nodes");
  for (const auto& f : faults) ADD_FAILURE() << s << ": " << f;
  return s;
}

// For nodes outside a tree: no owner, no parent and depths from 0. Siblings linked after n are
// included, so a whole detached chain can be checked.
std::string detached_shape(const Smp_Node* n) {
  std::vector<std::string> faults;
  std::string s = shape(n, nullptr, 0, nullptr, faults);
  for (const auto& f : faults) ADD_FAILURE() << s << ": " << f;
  return s;
}

// a(b c(d)) e
struct Sample : Smp_Tree {
  // add() and add_child() return the node they linked, which lets the constructor keep a pointer
  // to each one. The tree owns the nodes, so a pointer dangles once its node or an ancestor is
  // deleted.
  Sample() {
    a = add(node("a"));
    b = a->add_child(node("b"));
    c = a->add_child(node("c"));
    d = c->add_child(node("d"));
    e = add(node("e"));
  }
  Smp_Node *a, *b, *c, *d, *e;
};

class Smp_Tree_Test : public ::testing::Test {
protected:
  // Runs after the test body's locals are gone, so trees on the stack have already deleted their
  // nodes. Above 0 means a leak, below 0 a second deletion.
  void TearDown() override { EXPECT_EQ(g_alive, 0) << "nodes leaked or deleted twice"; }
};

TEST_F(Smp_Tree_Test, AddToEmptyTreeGivesRootDepthAndCount) {
  Smp_Tree single;
  Smp_Node* n = single.add(node("a"));
  EXPECT_EQ(single.root(), n);
  EXPECT_EQ(shape(single), "a");
  EXPECT_EQ(single.count(), 1);

  std::unique_ptr<Name_Node> sub = std::make_unique<Name_Node>("r");
  sub->add_child(node("x"));
  sub->add_child(node("y"));
  Smp_Tree tree;
  // Ownership passes to the tree with the whole subtree, and all of it is counted: r, x and y make
  // 3.
  tree.add(std::move(sub));
  EXPECT_EQ(shape(tree), "r(x y)");
  EXPECT_EQ(tree.count(), 3);
  EXPECT_EQ(tree.root()->last_child()->depth(), 1);
}

TEST_F(Smp_Tree_Test, InsertOperationsLinkAtEveryPlace) {
  struct Row {
    const char* name;
    void (*act)(Sample&);
    const char* want;
  };
  const Row rows[] = {
      {"insert_before the first root makes a new first root", [](Sample& s) { s.a->insert_before(node("n")); }, "n a(b c(d)) e"},
      {"insert_after the last root", [](Sample& s) { s.e->insert_after(node("n")); }, "a(b c(d)) e n"},
      {"insert_before a middle child", [](Sample& s) { s.c->insert_before(node("n")); }, "a(b n c(d)) e"},
      {"insert_before the first child", [](Sample& s) { s.b->insert_before(node("n")); }, "a(n b c(d)) e"},
      {"insert_after the last child moves the last child", [](Sample& s) { s.c->insert_after(node("n")); }, "a(b c(d) n) e"},
      {"add_first_child to a parent with children", [](Sample& s) { s.a->add_first_child(node("n")); }, "a(n b c(d)) e"},
      {"add_first_child to a leaf", [](Sample& s) { s.e->add_first_child(node("n")); }, "a(b c(d)) e(n)"},
      {"add_child to a leaf", [](Sample& s) { s.d->add_child(node("n")); }, "a(b c(d(n))) e"},
      {"tree add appends a root", [](Sample& s) { s.add(node("n")); }, "a(b c(d)) e n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Sample s;
    r.act(s);
    EXPECT_EQ(shape(s), r.want);
    // Five nodes of Sample plus the new one, wherever it was put.
    EXPECT_EQ(s.count(), 6);
  }
}

TEST_F(Smp_Tree_Test, DeletingANodeRelinksItsNeighbours) {
  struct Row {
    const char* name;
    // A pointer to member, so that each row can pick its node in a Sample that is built only
    // later, in the loop.
    Smp_Node* Sample::*victim;
    const char* want;
    int count;
  };
  // The count is 5 less the deleted subtree: deleting a takes b, c and d along and leaves 1. It
  // also has to move the tree's root on to e.
  const Row rows[] = {
      {"middle of a level", &Sample::c, "a(b) e", 3},  // c and its child d go
      {"first child", &Sample::b, "a(c(d)) e", 4},
      {"only child", &Sample::d, "a(b c) e", 4},
      {"first root", &Sample::a, "e", 1},
      {"last root", &Sample::e, "a(b c(d))", 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Sample s;
    // Deleting a linked node directly is allowed: its destruction takes it out of the tree and
    // deletes its children.
    delete (s.*r.victim);
    EXPECT_EQ(shape(s), r.want);
    EXPECT_EQ(s.count(), r.count);
  }
  Sample s;
  delete s.d;
  EXPECT_EQ(s.c->first_child(), nullptr);
  EXPECT_EQ(s.c->last_child(), nullptr);
}

TEST_F(Smp_Tree_Test, UnlinkCountsLeavesAndRecountsSubtrees) {
  Sample s;
  s.b->unlink();  // a leaf: the count steps down
  EXPECT_EQ(s.count(), 4);
  // After unlink() the tree no longer owns the node, so it must be deleted here or linked again,
  // as c is below.
  delete s.b;
  s.c->unlink();  // a subtree: recounted
  EXPECT_EQ(s.count(), 2);
  EXPECT_EQ(shape(s), "a e");
  EXPECT_EQ(detached_shape(s.c), "c(d)");  // keeps its shape, depths from 0, no owner
  s.a->add_child(s.c);
  EXPECT_EQ(shape(s), "a(c(d)) e");
  EXPECT_EQ(s.count(), 4);
}

TEST_F(Smp_Tree_Test, UpdateLockDefersCountingUntilTheLastEnd) {
  Sample s;
  s.begin_update();
  s.begin_update();
  delete s.c;
  delete s.b;
  EXPECT_EQ(s.count(), 5);  // untouched while locked
  s.add(node("n"));
  EXPECT_EQ(s.count(), 6);  // adding still counts
  s.end_update();
  // One update is still open, so the count stays at 5 + 1 although only a, e and n are left. The
  // last end_update() recounts to 3.
  EXPECT_EQ(s.count(), 6);
  s.end_update();
  EXPECT_EQ(s.count(), 3);
  EXPECT_EQ(shape(s), "a e n");
  s.end_update();  // one end too many must not switch counting off
  delete s.e;
  EXPECT_EQ(s.count(), 2);
}

TEST_F(Smp_Tree_Test, DetachHandsTheSubtreeToTheCaller) {
  Sample s;
  // Unlike unlink(), this returns the subtree as an owning pointer; c and d are deleted when it
  // goes out of scope.
  std::unique_ptr<Smp_Node> c = s.c->detach();
  EXPECT_EQ(shape(s), "a(b) e");
  EXPECT_EQ(s.count(), 3);
  EXPECT_EQ(detached_shape(c.get()), "c(d)");
  EXPECT_EQ(c->last_child()->depth(), 1);
}

TEST_F(Smp_Tree_Test, AddChildWithASiblingChainSetsEveryMemberRight) {
  // A detached chain x(x1) y z(z1(z2)) taken over by one add_child.
  Smp_Node* x = node("x");
  x->add_child(node("x1"));
  // insert_after() works on nodes without a tree too and returns the inserted node, so the calls
  // can be chained.
  Smp_Node* y = x->insert_after(node("y"));
  Smp_Node* z = y->insert_after(node("z"));
  z->add_child(node("z1"))->add_child(node("z2"));
  EXPECT_EQ(detached_shape(x), "x(x1) y z(z1(z2))");

  struct Row {
    const char* name;
    Smp_Node* (*link)(Sample&, Smp_Node*);
    const char* want;
  };
  // In each row the chain goes in as a block and keeps its order, also at the front:
  // add_first_child puts x, y and z before b.
  const Row rows[] = {
      {"add_child to a parent with children", [](Sample& s, Smp_Node* n) { return s.a->add_child(n); }, "a(b c(d) x(x1) y z(z1(z2))) e"},
      {"add_child to a leaf", [](Sample& s, Smp_Node* n) { return s.d->add_child(n); }, "a(b c(d(x(x1) y z(z1(z2))))) e"},
      {"add_first_child", [](Sample& s, Smp_Node* n) { return s.a->add_first_child(n); }, "a(x(x1) y z(z1(z2)) b c(d)) e"},
      {"insert_before", [](Sample& s, Smp_Node* n) { return s.c->insert_before(n); }, "a(b x(x1) y z(z1(z2)) c(d)) e"},
      {"insert_after", [](Sample& s, Smp_Node* n) { return s.b->insert_after(n); }, "a(b x(x1) y z(z1(z2)) c(d)) e"},
      {"tree add", [](Sample& s, Smp_Node* n) { return s.add(n); }, "a(b c(d)) e x(x1) y z(z1(z2))"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Sample s;
    Smp_Node* chain = node("x");
    chain->add_child(node("x1"));
    chain->insert_after(node("y"))->insert_after(node("z"))->add_child(node("z1"))->add_child(node("z2"));
    // The result is the first node of the chain, the one that was passed in.
    EXPECT_EQ(r.link(s, chain), chain);
    EXPECT_EQ(shape(s), r.want);
    // Five nodes of Sample plus x, x1, y, z, z1 and z2.
    EXPECT_EQ(s.count(), 11);
  }
  // Detached siblings do not own one another, so each top node is deleted by itself; x1, z1 and z2
  // go with their parents.
  delete z;
  delete y;
  delete x;
}

TEST_F(Smp_Tree_Test, LinkingALinkedNodeMovesItAndCyclesAreRefused) {
  Sample s;
  EXPECT_EQ(s.e->add_child(s.c), s.c);  // moved with its child, not linked twice
  EXPECT_EQ(shape(s), "a(b) e(c(d))");
  EXPECT_EQ(s.count(), 5);

  Smp_Tree other;
  // The node changes owner with the move: b is now deleted by the other tree, not by s.
  other.add(s.b);  // into another tree: both counts follow
  EXPECT_EQ(shape(s), "a e(c(d))");
  EXPECT_EQ(shape(other), "b");
  EXPECT_EQ(s.count(), 4);

  // Linking a node beneath itself would cut the branch off in a ring. The refusal returns null and
  // leaves the node where it was, still owned by its tree.
  EXPECT_EQ(s.d->add_child(s.e), nullptr);  // e is d's grandparent
  // c is a child of e, so a place next to c would also put e among its own children.
  EXPECT_EQ(s.c->insert_after(s.e), nullptr);
  EXPECT_EQ(s.e->add_child(s.e), nullptr);
  EXPECT_EQ(s.e->insert_before(s.e), nullptr);
  EXPECT_EQ(shape(s), "a e(c(d))");
}

TEST_F(Smp_Tree_Test, WalksVisitPreOrderAndSkipSubtrees) {
  Sample s;
  std::string order;
  for (Smp_Node* n = s.root(); n; n = n->next_in_tree()) order += name_of(n);
  EXPECT_EQ(order, "abcde");
  EXPECT_EQ(s.c->next_skip_children(), s.e);  // past d, up to the ancestor's sibling
  EXPECT_EQ(s.e->next_skip_children(), nullptr);
  EXPECT_EQ(s.b->last_sibling(), s.c);
  EXPECT_EQ(s.a->last_sibling(), s.e);
  // A null parent stands for the top level, so this is the last root.
  EXPECT_EQ(s.last_child(nullptr), s.e);
  EXPECT_EQ(s.last_child(s.a), s.c);
  EXPECT_EQ(s.last_child(s.b), nullptr);
}

TEST_F(Smp_Tree_Test, NextVisibleFollowsExpandedHiddenAndNoExpand) {
  struct Row {
    const char* name;
    void (*setup)(Sample&);
    const char* want;  // names met by next_visible from the first root
  };
  // The walk enters a node's children only if expanded is set and no_expand is not, and it passes
  // over a hidden node with all below it. In the last row b is hidden and c collapsed, so after c
  // the walk climbs past a to e.
  const Row rows[] = {
      {"all collapsed: roots only", [](Sample&) {}, "ae"},
      {"a expanded, c collapsed", [](Sample& s) { s.a->expanded = 1; }, "abce"},
      {"a and c expanded", [](Sample& s) { s.a->expanded = s.c->expanded = 1; }, "abcde"},
      {"hidden c takes d with it", [](Sample& s) { s.a->expanded = s.c->expanded = 1; s.c->hidden = 1; }, "abe"},
      {"no-expand a is not descended into", [](Sample& s) { s.a->expanded = 1; s.a->no_expand = 1; }, "ae"},
      {"collapsed c goes to its ancestor's sibling", [](Sample& s) { s.a->expanded = 1; s.b->hidden = 1; }, "ace"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Sample s;
    r.setup(s);
    std::string order;
    for (Smp_Node* n = s.root(); n; n = n->next_visible()) order += name_of(n);
    EXPECT_EQ(order, r.want);
  }
  Sample s;
  s.a->toggle_expanded();
  EXPECT_EQ(s.a->expanded, 1);
  s.a->toggle_expanded();
  EXPECT_EQ(s.a->expanded, 0);
  s.a->no_expand = 1;
  // A node marked no_expand ignores the toggle and stays collapsed.
  s.a->toggle_expanded();
  EXPECT_EQ(s.a->expanded, 0);
}

int g_compares = 0;
// Called in the manner of qsort: each argument points to an array element that is itself a node
// pointer, hence the extra dereference. The minus sign turns the order to descending.
int by_name_desc(const void* l, const void* r) {
  ++g_compares;
  return -name_of(*static_cast<Smp_Node* const*>(l)).compare(name_of(*static_cast<Smp_Node* const*>(r)));
}

TEST_F(Smp_Tree_Test, SortOrdersChildrenOnEveryLevelAndKeepsRoots) {
  Smp_Tree t;
  Smp_Node* p = t.add(node("p"));
  for (const char* n : {"k", "z", "a", "m"}) p->add_child(node(n));
  Smp_Node* m = p->last_child();
  for (const char* n : {"m1", "m3", "m2"}) m->add_child(node(n));
  Smp_Node* q = t.add(node("q"));
  q->add_child(node("q1"))->add_child(node("x"));
  t.add(node("b"))->add_child(node("b2"));
  // Becomes the new first root, so the tree's root pointer must follow.
  t.root()->insert_before(node("zz"));

  g_compares = 0;
  q->sort_children(by_name_desc, true);  // one child on each level: nothing to compare
  EXPECT_EQ(g_compares, 0);

  t.sort(by_name_desc);
  // Sorted in descending order the roots would read zz q p b; p still stands before q, so only
  // children were reordered. Below p the sort reaches the second level too, giving m3 m2 m1.
  EXPECT_EQ(shape(t), "zz p(z m(m3 m2 m1) k a) q(q1(x)) b(b2)");
  EXPECT_EQ(t.count(), 14);

  Smp_Tree flat;
  Smp_Node* r = flat.add(node("r"));
  r->add_child(node("a"))->add_child(node("a2"));
  r->first_child()->add_child(node("a1"));
  r->add_child(node("b"));
  r->sort_children(by_name_desc, false);
  EXPECT_EQ(shape(flat), "r(b a(a2 a1))");  // only the first level moved
}

// Receives the source node, its copy and the caller's pointer, here the list that collects the
// pairs.
void count_copies(const Smp_Node* from, Smp_Node* to, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(name_of(from) + ">" + name_of(to));
}

TEST_F(Smp_Tree_Test, CopyTreeCopiesDetachedAndCallsBackPerNode) {
  Sample s;
  std::vector<std::string> seen;
  std::unique_ptr<Smp_Node> c = s.a->copy_tree(count_copies, &seen);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(detached_shape(c.get()), "a'(b' c'(d'))");
  // The callback sees a parent before its children, in the order of the pre-order walk.
  EXPECT_EQ((std::vector<std::string>{"a>a'", "b>b'", "c>c'", "d>d'"}), seen);
  EXPECT_EQ(s.count(), 5);  // the source is untouched

  Smp_Node base;
  // A plain Smp_Node offers no copy of itself, so the result is null.
  EXPECT_EQ(base.copy_tree(nullptr, nullptr), nullptr);

  Name_Node odd("o");
  // "no" refuses to be copied, and "under" is left out with it although it could be copied itself.
  // The sibling "yes" is still copied.
  odd.add_child(new Name_Node("no", false))->add_child(node("under"));
  odd.add_child(node("yes"));
  EXPECT_EQ(detached_shape(odd.copy_tree(nullptr, nullptr).get()), "o'(yes')");
}

TEST_F(Smp_Tree_Test, TreeDeletesItsNodes) {
  {
    Sample s;
    s.c->add_child(node("extra"));
    EXPECT_EQ(g_alive, 6);
  }
  EXPECT_EQ(g_alive, 0);
  Sample s;
  // The pointers a to e in s dangle from here on; only the tree itself may still be used.
  s.clear();
  EXPECT_EQ(s.root(), nullptr);
  EXPECT_EQ(s.count(), 0);
  EXPECT_EQ(g_alive, 0);
}

// Records, as it is destroyed, its name and what it still sees of the tree.
struct Order_Node : Name_Node {
  Order_Node(std::string n, std::vector<std::string>& log) : Name_Node(std::move(n)), log_(log) {}
  ~Order_Node() override {
    // A destructor's body runs before those of its base classes, so the links that Smp_Node cleans
    // up can still be read here.
    std::string seen = name;
    if (owner() && owner()->tearing_down()) seen += '!';
    if (prev() || next()) seen += '~';  // a sibling still linked to it
    if (first_child()) seen += '<';     // its children go after its own destructor
    log_.push_back(seen);
  }
  std::vector<std::string>& log_;
};

TEST_F(Smp_Tree_Test, ClearTearsDownInTheOrderOfSingleDeletesAndLeavesTheTreeUsable) {
  // Declared before the tree, so it outlives the nodes, which hold a reference to it and write to
  // it when destroyed.
  std::vector<std::string> log;
  auto make = [&](const char* n) { return new Order_Node(n, log); };
  Smp_Tree t;
  Smp_Node* a = t.add(make("a"));
  a->add_child(make("b"));
  a->add_child(make("c"))->add_child(make("d"));
  t.add(make("e"));
  t.begin_update();  // the count is set by clear, open updates or not
  t.clear();
  // Parents go before their children and siblings from first to last. No entry has "~": a had e
  // after it and b had c, yet those links were already cut when each destructor ran.
  EXPECT_EQ((std::vector<std::string>{"a!<", "b!", "c!<", "d!", "e!"}), log);
  EXPECT_EQ(t.root(), nullptr);
  EXPECT_EQ(t.count(), 0);
  EXPECT_FALSE(t.tearing_down());
  t.end_update();

  // Afterwards nodes link, count and delete one by one as before.
  log.clear();
  Smp_Node* f = t.add(make("f"));
  Smp_Node* g = f->add_child(make("g"));
  g->add_child(make("h"));
  f->add_child(make("i"));
  EXPECT_EQ(shape(t), "f(g(h) i)");
  delete g;
  // A single delete runs outside a teardown, so there is no "!", and g still sees its sibling i.
  // Its child h follows after it, with no sibling of its own.
  EXPECT_EQ((std::vector<std::string>{"g~<", "h"}), log);
  EXPECT_EQ(shape(t), "f(i)");
  t.clear();
  EXPECT_EQ(g_alive, 0);
}

}  // namespace
