#pragma once
// Two trees of the text-layout reader compared in every value the table build and the
// recognition read: the nodes in tree order with their depth, kind and size, the table
// boxes, their lines and columns, and the runs with their text and cell bounds. Numbers
// compare bit for bit.
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "recognition/pdf_xml_nodes.h"
#include "recognition/pdf_xml_tree.h"

namespace test_support {

// The first difference, said in words; empty when the trees are the same.
inline std::string layout_tree_difference(const Pdf_Xml_Tree& a, const Pdf_Xml_Tree& b) {
  if (a.page_count() != b.page_count())
    return "page count " + std::to_string(a.page_count()) + " / " + std::to_string(b.page_count());
  const auto same = [](double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  };
  const auto depth = [](const Smp_Node* n) {
    int d = 0;
    for (; n->parent(); n = n->parent()) ++d;
    return d;
  };
  int index = 0;
  const Smp_Node* m = a.root();
  const Smp_Node* n = b.root();
  for (; m && n; m = m->next_in_tree(), n = n->next_in_tree(), ++index) {
    std::ostringstream where;
    where << "node " << index << ": ";
    const auto* p = static_cast<const Pdf_Xml_Node*>(m);
    const auto* q = static_cast<const Pdf_Xml_Node*>(n);
    if (depth(m) != depth(n) || p->kind != q->kind || !same(p->width, q->width) || !same(p->height, q->height))
      return where.str() + "place, kind or size";
    if (p->kind == PXK_TABLE) {
      const auto* s = static_cast<const Table_Node*>(p);
      const auto* t = static_cast<const Table_Node*>(q);
      if (!same(s->x_min, t->x_min) || !same(s->y_min, t->y_min) || !same(s->x_max, t->x_max) ||
          !same(s->y_max, t->y_max))
        return where.str() + "table box";
      if (s->lines.size() != t->lines.size()) return where.str() + "line count";
      for (size_t i = 0; i < s->lines.size(); ++i) {
        const Table_Node::Line& k = s->lines[i];
        const Table_Node::Line& l = t->lines[i];
        if (k.orientation != l.orientation || !same(k.x1, l.x1) || !same(k.y1, l.y1) || !same(k.x2, l.x2) ||
            !same(k.y2, l.y2))
          return where.str() + "line " + std::to_string(i);
      }
      if (!s->columns != !t->columns) return where.str() + "columns made";
      if (s->columns) {
        const Table_Node::Row& c = *s->columns;
        const Table_Node::Row& d = *t->columns;
        if (!same(c.width, d.width) || c.left.size() != d.left.size() || c.right.size() != d.right.size())
          return where.str() + "column count";
        for (size_t i = 0; i < c.left.size(); ++i)
          if (!same(c.left[i], d.left[i]) || !same(c.right[i], d.right[i]))
            return where.str() + "column " + std::to_string(i);
      }
    }
    if (p->kind == PXK_TEXT) {
      const auto* s = static_cast<const Text_Node*>(p);
      const auto* t = static_cast<const Text_Node*>(q);
      if (s->text != t->text) return where.str() + "text \"" + s->text + "\" / \"" + t->text + "\"";
      if (!same(s->x, t->x) || !same(s->y, t->y) || s->outside != t->outside) return where.str() + "run place";
      if (!same(s->cell_left, t->cell_left) || !same(s->cell_top, t->cell_top) ||
          !same(s->cell_right, t->cell_right) || !same(s->cell_bottom, t->cell_bottom))
        return where.str() + "cell bounds";
    }
  }
  if (m || n) return "node count";
  return {};
}

}  // namespace test_support
