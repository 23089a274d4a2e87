#pragma once
// The library's splitter: the layer's splitter in two border colours of its own, as a
// lowered or raised double line or in diagonal stripes.
#include "cmpt/kv_panel.h"
#include "platform/vcl/vcl_extctrls.h"

enum TBevelType { bvtLowered, bvtRaised, bvtStripes };

class KV_splitter : public vcl::TSplitter {
public:
  explicit KV_splitter(vcl::TComponent* owner);

  vcl::TColor ColorBorderLo() const { return border_[kv_border_lo]; }
  vcl::TColor ColorBorderHi() const { return border_[kv_border_hi]; }
  TBevelType BevelType() const { return bevel_type_; }
  // Stores; for stripes rebuilds the 4 x 4 pattern from Color and the border colours;
  // repaints.
  void set_bevel_type(TBevelType type);
  // Index 0 the low colour, 1 the high one; stores, then rebuilds as set_bevel_type.
  void set_colors(int index, vcl::TColor color);
  const vcl::TBitmap& pattern() const { return pattern_; }

protected:
  void Paint() override;
  void Loaded() override;

private:
  vcl::TColor border_[2] = {vcl::clBtnShadow, vcl::clBtnHighlight};
  TBevelType bevel_type_ = bvtLowered;
  vcl::TBitmap pattern_;  // 4 x 4, the stripes' brush
};
