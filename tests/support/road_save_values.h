#pragma once
// The fixed values of the conversion road's reproducible files for a save through the
// step-3 page: node ids numbered from 1 in tree order when the save asks for them, the
// provenance mark, version 1.0 and the date 2025-01-01, as vessaro-batch --reproducible
// gives them, so that the two files compare byte for byte.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "app/step3_form.h"
#include "estimate/estimate_nodes.h"
#include "kv/kvtxlib/kv_uid.h"

inline std::uint64_t road_provenance_mark() {
  const std::uint64_t base = 0x123456789ABCull;
  return base | (std::uint64_t{uid64_check_word(base)} << 48);
}

inline std::function<Step3_Save_Values()> road_save_values(const TFormStep3& page) {
  auto ids = std::make_shared<std::unordered_map<const Base_Node*, std::uint64_t>>();
  return [&page, ids] {
    ids->clear();
    std::uint64_t next = 1;
    for (Smp_Node* n = page.estimate(); n; n = n->next_in_tree()) (*ids)[static_cast<Base_Node*>(n)] = next++;
    Step3_Save_Values v;
    v.sources.node_id = [ids](const Base_Node& n) {
      const auto it = ids->find(&n);
      return it == ids->end() ? std::uint64_t{0} : it->second;
    };
    const std::uint64_t mark = road_provenance_mark();
    v.sources.provenance_mark = [mark] { return mark; };
    v.sources.version_major = 1;
    v.sources.version_minor = 0;
    v.date = "250101";
    return v;
  };
}
