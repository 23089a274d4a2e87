#pragma once
// The fixed values of the conversion road's reproducible files for a save through the
// step-3 page, as vessaro-batch --reproducible gives them, so that the two files compare
// byte for byte. The page numbers the ids of the estimate it holds when it saves.
#include <functional>

#include "app/step3_form.h"

inline std::function<Step3_Save_Values()> road_save_values(const TFormStep3&) {
  return [] { return Wte_File_Values::reproducible(); };
}
