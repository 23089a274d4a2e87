#pragma once
// Measurement lines of a node (and the named constants of an estimate, which use the
// same tree): every line may have component lines; a line with components is a sum.
#include <cstdint>
#include <memory>

#include "kv/kvtxlib/kv_str.h"
#include "kv/kvtxlib/smp_tree.h"

enum Obmiar_Flag : std::uint8_t {
  OBMIAR_BLOCKED = 0x01,  // bit 0: the line does not count
  OBMIAR_COMMENT = 0x20,  // bit 5: a comment line
};

class Obmiar_Node : public Smp_Node {
public:
  Obmiar_Node();
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;

  Obmiar_Node* parent_line() const { return static_cast<Obmiar_Node*>(parent()); }
  Obmiar_Node* first_line() const { return static_cast<Obmiar_Node*>(first_child()); }
  Obmiar_Node* next_line() const { return static_cast<Obmiar_Node*>(next()); }
  bool is_blocked() const { return (flagi & OBMIAR_BLOCKED) != 0; }

  std::uint64_t id;        // handle by which formulas refer to the line; unique in the process
  std::uint8_t flagi = 0;  // Obmiar_Flag bits
  KvStr obiekt;            // object text
  KvStr opis;              // description
  KvStr nazwa;             // name (constants)
  KvStr wyrazenie;         // expression as entered
  KvStr jedn;              // unit
  double wartosc = 0;      // computed value
  std::uint8_t stan = 0;   // state byte (constants)
};

inline bool obmiar_is_comment(const Obmiar_Node* line) { return line && (line->flagi & OBMIAR_COMMENT); }

class OBMIARY : public Smp_Tree {
public:
  OBMIARY() = default;

  // Deep copy of every top-level line of the source, then both flag bytes.
  void assign(const OBMIARY& source);
  // Deletes all lines and clears the second flag.
  void clear();

  Obmiar_Node* first_line() const { return static_cast<Obmiar_Node*>(root()); }
  bool has_lines() const { return root() != nullptr; }

  std::uint8_t flaga_1 = 0;  // with flaga_2: the quantity cell is marked
  std::uint8_t flaga_2 = 0;  // the quantity is taken from the measurements
};

// Sets the blocked bit of the line to value, or to 1 when its parent line is blocked,
// then hands the bit it set to every component line.
void measurement_set_blocked(Obmiar_Node* line, bool value);
