/*
 * Copies measurement lines, singly or as a whole tree, and spreads the blocked bit to component
 * lines. The constructor gives each line a fresh id, so a copy takes over the content but not the
 * identity: formulas that refer to the source line do not follow it.
 */
#include "estimate/measurements.h"

Obmiar_Node::Obmiar_Node() {
  static std::uint64_t last_id = 0;  // GUI thread only
  id = ++last_id;
}

std::unique_ptr<Smp_Node> Obmiar_Node::copy(Smp_Copy_Callback, void*) const {
  auto line = std::make_unique<Obmiar_Node>();
  line->flagi = flagi;
  line->obiekt = obiekt;
  line->opis = opis;
  line->nazwa = nazwa;
  line->wyrazenie = wyrazenie;
  line->jedn = jedn;
  line->wartosc = wartosc;
  line->stan = stan;
  line->user_word = user_word;
  line->expanded = expanded;
  return line;
}

void OBMIARY::assign(const OBMIARY& source) {
  if (&source == this) return;
  clear();
  for (const Smp_Node* line = source.root(); line; line = line->next()) {
    std::unique_ptr<Smp_Node> copy = line->copy_tree(nullptr, nullptr);
    if (copy) add(std::move(copy));
  }
  flaga_1 = source.flaga_1;
  flaga_2 = source.flaga_2;
}

// Hides the tree's own clear() so that flaga_2 falls together with the lines; flaga_1 keeps its
// value.
void OBMIARY::clear() {
  Smp_Tree::clear();
  flaga_2 = 0;
}

void measurement_set_blocked(Obmiar_Node* line, bool value) {
  if (!line) return;
  const Obmiar_Node* parent = line->parent_line();
  const bool blocked = value || (parent && parent->is_blocked());
  if (blocked)
    line->flagi |= OBMIAR_BLOCKED;
  else
    line->flagi &= static_cast<std::uint8_t>(~OBMIAR_BLOCKED);
  for (Obmiar_Node* c = line->first_line(); c; c = c->next_line()) measurement_set_blocked(c, blocked);
}
