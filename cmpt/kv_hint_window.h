#pragma once
// KV_HintWindow: the hint the common grids show over a cell whose text is cut: white,
// without a frame, its text centred on one line or, with multi_line, word-wrapped.
#include "platform/vcl/vcl_hintwindow.h"

class KV_HintWindow : public vcl::THintWindow {
public:
  explicit KV_HintWindow(vcl::TComponent* owner);
  bool multi_line = false;

protected:
  void Paint() override;
};
