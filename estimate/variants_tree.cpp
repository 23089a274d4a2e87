/*
 * Copies a variant node's own fields, not its children, and reads the current variant's flag,
 * giving 0 when the index is out of range.
 */
#include "estimate/variants_tree.h"

std::unique_ptr<Smp_Node> Vrnt_Node::copy(Smp_Copy_Callback, void*) const {
  auto n = std::make_unique<Vrnt_Node>();
  n->nazwa = nazwa;
  n->id = id;
  n->flagi = flagi;
  return n;
}

std::uint8_t Vrnt_Tree::flag_of(const Vrnt_Node* node) const {
  if (!node || current < 0 || static_cast<std::size_t>(current) >= node->flagi.size()) return 0;
  return node->flagi[static_cast<std::size_t>(current)];
}
