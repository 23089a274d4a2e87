#pragma once
// The library's framed containers: KV_Panel, the container of the program's dialogs,
// and KV_GroupBox. Both take their border colours from two indexed colour properties,
// never from the system's bevel colours.
#include "cmpt/cmpt_common.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_stdctrls.h"

// The two border colours of a framed control, by index.
enum : int { kv_border_lo = 0, kv_border_hi = 1 };

// A bevel of the library: lowered is frame (lo, hi), raised frame (hi, lo); none nothing.
void kv_draw_bevel(vcl::TCanvas* canvas, vcl::TRect& r, vcl::TBevelCut cut, vcl::TColor lo, vcl::TColor hi, int width);
// The selection look of caption strips and sum panels: the upper half a gradient from
// SelGradientHi to SelGradientLo, the lower half from SelGradientMid to SelGradientLo,
// split at the integer mean of top and bottom.
void kv_fill_selection_halves(vcl::TCanvas* canvas, const vcl::TRect& r, const KV_Colors& colors);

class KV_Panel : public vcl::TPanel {
public:
  explicit KV_Panel(vcl::TComponent* owner);

  vcl::TColor ColorBorderLo() const { return border_[kv_border_lo]; }
  vcl::TColor ColorBorderHi() const { return border_[kv_border_hi]; }
  vcl::TColor ColorGradientLo() const { return gradient_[0]; }
  vcl::TColor ColorGradientHi() const { return gradient_[1]; }
  // Index 0 the dark (low) border colour, 1 the light (high) one; another index is
  // ignored. Repaints.
  void set_colors(int index, vcl::TColor color);
  // Index 0 the gradient's bottom colour, 1 its top. Both 0: a plain fill in Color.
  void set_grad(int index, vcl::TColor color);
  // Without bevels a transparent panel shows its parent; with one it paints as opaque.
  void set_transparent(bool transparent);

protected:
  void Paint() override;

private:
  vcl::TColor border_[2] = {vcl::clBtnShadow, vcl::clBtnHighlight};
  vcl::TColor gradient_[2] = {0, 0};  // lo, hi
};

class KV_GroupBox : public vcl::TGroupBox {
public:
  explicit KV_GroupBox(vcl::TComponent* owner);
  vcl::TColor ColorBorderLo() const { return border_[kv_border_lo]; }
  vcl::TColor ColorBorderHi() const { return border_[kv_border_hi]; }
  // As KV_Panel's.
  void set_colors(int index, vcl::TColor color);

protected:
  // Filled with Color, an etched line in the two border colours round the box below
  // half the caption's height, the caption on Color at its top left.
  void Paint() override;

private:
  vcl::TColor border_[2] = {vcl::clBtnShadow, vcl::clBtnHighlight};
};
