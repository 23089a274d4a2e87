#pragma once
// The variants tree of an estimate: top-level nodes are variant types, their children
// variant sub-types. Every node carries a flag byte per variant (version) of the
// estimate. This program makes no variants; the tree exists for the exchange writer.
#include <cstdint>
#include <memory>
#include <vector>

#include "kv/kvtxlib/kv_str.h"
#include "kv/kvtxlib/smp_tree.h"

class Vrnt_Node : public Smp_Node {
public:
  std::unique_ptr<Smp_Node> copy(Smp_Copy_Callback callback, void* user) const override;

  KvStr nazwa;
  std::uint32_t id = 0;               // the identity nodes carry as wariant_id
  std::vector<std::uint8_t> flagi;    // one flag byte per variant index
};

class Vrnt_Tree : public Smp_Tree {
public:
  // The node's flag for the tree's current variant index; 0 when it has none.
  std::uint8_t flag_of(const Vrnt_Node* node) const;

  KvStr teksty[5];
  std::int32_t current = 0;  // current variant index
};
