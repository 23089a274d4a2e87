#pragma once
// Road options whose exchange files compare byte for byte: node ids numbered from 1, a
// fixed provenance mark, version 1.0 and the date 2025-01-01, as vessaro-batch
// --reproducible gives them.
#include <string>

#include "convert/conversion_road.h"

inline Road_Options reproducible_road(int template_index, const std::string& data_folder) {
  Road_Options o;
  o.template_index = template_index;
  o.data_folder = data_folder;
  o.file_values = Wte_File_Values::reproducible();
  return o;
}
