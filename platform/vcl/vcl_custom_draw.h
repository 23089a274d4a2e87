#pragma once
// The state of an item that a list view or a tree view hands to its custom-draw handler
// (one type for both, so that a file may hold both views).
#include "platform/vcl/vcl_sets.h"

namespace vcl {

enum TCustomDrawStates : int { cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot };
using TCustomDrawState = Set<TCustomDrawStates, cdsSelected, cdsHot>;

}  // namespace vcl
