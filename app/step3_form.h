#pragma once
// The third wizard page: the estimate tree built from the typed rows, and its save.
#include <string>

#include "app/page_calls.h"
#include "kv/kvtxlib/ui/kv_forms.h"

class TFormStep3 : public TTabForm, public Page_Calls {
public:
  explicit TFormStep3(vcl::TComponent* owner);
  void fill() { record("fill"); }
  void expand_to_type(int node_type) { record("expand_to_type " + std::to_string(node_type)); }
  // The deepest level of the tree (none yet: 0).
  int expand_to_depth(int depth) {
    record("expand_to_depth " + std::to_string(depth));
    return 0;
  }
};

extern TFormStep3* FormStep3;

