#pragma once
// Road options whose exchange files compare byte for byte: node ids numbered from 1, a
// fixed provenance mark, version 1.0 and the date 2025-01-01, as vessaro-batch
// --reproducible gives them.
#include <cstdint>
#include <string>

#include "convert/conversion_road.h"
#include "kv/kvtxlib/kv_uid.h"

inline Road_Options reproducible_road(int template_index, const std::string& data_folder) {
  Road_Options o;
  o.template_index = template_index;
  o.data_folder = data_folder;
  o.sequential_ids = true;
  const std::uint64_t base = 0x123456789ABCull;
  o.provenance_mark = base | (std::uint64_t{uid64_check_word(base)} << 48);
  o.version_major = 1;
  o.version_minor = 0;
  o.date = "250101";
  return o;
}
