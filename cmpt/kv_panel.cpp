/*
 * Paints the frames, fills and captions of a panel and a group box. The panel works from the
 * outside in: outer bevel, border and inner bevel shrink the same rectangle in turn, and the fill
 * and caption take what is left. The group box fills its area first and lays the etched line and
 * the caption on top. The setters store their value and ask for a repaint.
 */
#include "cmpt/kv_panel.h"

using namespace vcl;

void kv_draw_bevel(TCanvas* canvas, TRect& r, TBevelCut cut, TColor lo, TColor hi, int width) {
  if (cut == TBevelCut::bvLowered) Frame3D(canvas, r, lo, hi, width);
  else if (cut == TBevelCut::bvRaised) Frame3D(canvas, r, hi, lo, width);
}

void kv_fill_selection_halves(TCanvas* canvas, const TRect& r, const KV_Colors& colors) {
  // Both halves share middle, so no row is missed or painted twice: top 0 and bottom 21 give 10
  // rows above and 11 below.
  const int middle = (r.top + r.bottom) / 2;
  const TRect upper{r.left, r.top, r.right, middle};
  const TRect lower{r.left, middle, r.right, r.bottom};
  fill_canvas_gradient(canvas, &upper, colors.SelGradientHi(), colors.SelGradientLo());
  fill_canvas_gradient(canvas, &lower, colors.SelGradientMid(), colors.SelGradientLo());
}

// --- KV_Panel --------------------------------------------------------------------------
KV_Panel::KV_Panel(TComponent* owner) : TPanel(owner) {}

void KV_Panel::set_colors(int index, TColor color) {
  // The index goes straight into an array of two, so other values have to stop here.
  if (index != kv_border_lo && index != kv_border_hi) return;
  border_[index] = color;
  Invalidate();
}

void KV_Panel::set_grad(int index, TColor color) {
  if (index != 0 && index != 1) return;
  gradient_[index] = color;
  Invalidate();
}

void KV_Panel::set_transparent(bool transparent) {
  SetTransparent(transparent);
  Invalidate();
}

void KV_Panel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Transparent without bevels: nothing is painted, the parent's picture stays.
  if (Transparent() && BevelOuter() == TBevelCut::bvNone && BevelInner() == TBevelCut::bvNone) return;
  const TColor face = EffectiveColor();
  kv_draw_bevel(c, r, BevelOuter(), border_[kv_border_lo], border_[kv_border_hi], BevelWidth());
  // A frame in the face colour paints the border and moves r inside it.
  Frame3D(c, r, face, face, BorderWidth());
  kv_draw_bevel(c, r, BevelInner(), border_[kv_border_lo], border_[kv_border_hi], BevelWidth());
  if (gradient_[0] == 0 && gradient_[1] == 0) fill_rect_color(c, r, face);
  else fill_canvas_gradient(c, &r, gradient_[1], gradient_[0]);
  if (Caption().empty()) return;
  c->Font.Assign(*Font());
  c->Brush.Style = TBrushStyle::bsClear;
  // Measured after the font is assigned, since the height depends on it. In a space 40 high, a
  // line of 16 starts 12 below the top.
  const int text_h = c->TextHeight("W");
  TRect text{r.left, r.top + (r.Height() - text_h) / 2, r.right, 0};
  text.bottom = text.top + text_h;
  unsigned flags = DT_EXPANDTABS | DT_VCENTER;
  if (Alignment() == TAlignment::taCenter) flags |= DT_CENTER;
  else if (Alignment() == TAlignment::taRightJustify) flags |= DT_RIGHT;
  c->DrawText(Caption(), text, flags);
}

// --- KV_GroupBox -----------------------------------------------------------------------
KV_GroupBox::KV_GroupBox(TComponent* owner) : TGroupBox(owner) {}

void KV_GroupBox::set_colors(int index, TColor color) {
  if (index != kv_border_lo && index != kv_border_hi) return;
  border_[index] = color;
  Invalidate();
}

void KV_GroupBox::Paint() {
  TCanvas* c = Canvas();
  const TColor face = EffectiveColor();
  fill_rect_color(c, ClientRect(), face);
  c->Font.Assign(*Font());
  const int h = c->TextHeight("0");
  TRect r{0, h / 2 - 1, Width(), Height()};
  Frame3D(c, r, border_[kv_border_lo], border_[kv_border_hi], 1);
  // Lies one pixel further in with the colours swapped; the two frames together look like a
  // groove.
  Frame3D(c, r, border_[kv_border_hi], border_[kv_border_lo], 1);
  if (Caption().empty()) return;
  TRect text{8, 0, Width() - 8, h};
  // Opaque text on the face colour covers the line behind the caption, so the caption has to be
  // drawn after the frames.
  c->SetBkMode(OPAQUE);
  c->SetBkColor(face);
  c->DrawText(Caption(), text, DT_SINGLELINE | DT_LEFT);
  c->SetBkMode(TRANSPARENT);
}
