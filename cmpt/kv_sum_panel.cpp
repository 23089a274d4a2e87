/*
 * Draws a caption over a colour gradient inside a bevel and keeps the panel's width fitted to that
 * caption. Both setters end in update_width, while painting and height measurement share
 * text_flags, so wrapping and alignment agree between them. An update counter holds painting back
 * until the outermost EndUpdate.
 */
#include "cmpt/kv_sum_panel.h"

#include <algorithm>

#include "cmpt/kv_panel.h"

using namespace vcl;

KV_sum_panel::KV_sum_panel(TComponent* owner) : TPanel(owner) {
  SetAlignment(TAlignment::taCenter);
  SetBevelInner(TBevelCut::bvNone);
  SetBevelOuter(TBevelCut::bvRaised);
  SetBevelWidth(1);
  SetBorderWidth(0);
  SetColor(clBtnFace);
  colors_.OnChange = [this](KV_Colors*) { Invalidate(); };
}

void KV_sum_panel::set_text(std::string_view text) {
  SetCaption(text);
  update_width();
}

void KV_sum_panel::set_font(const TFont* font) {
  if (font) Font()->Assign(*font);
  update_width();
}

void KV_sum_panel::update_width() {
  // A separate canvas with the panel's font does the measuring. A caption 50 pixels wide with its
  // blanks and a BorderWidth of 3 gives 56, which a MinWidth of 80 raises to 80.
  TCanvas measure;
  measure.Font.Assign(*Font());
  const int width = measure.TextWidth(Caption() + "  ") + 2 * BorderWidth();
  SetWidth(std::max(width, MinWidth));
}

void KV_sum_panel::EndUpdate() {
  // An unmatched call changes nothing, so the count cannot go below zero. Nested pairs repaint
  // once, on the step from 1 to 0.
  if (update_count_ > 0 && --update_count_ == 0) Invalidate();
}

unsigned KV_sum_panel::text_flags() const {
  unsigned flags = DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER;
  if (Alignment() == TAlignment::taCenter) flags |= DT_CENTER;
  else if (Alignment() == TAlignment::taRightJustify) flags |= DT_RIGHT;
  return flags;
}

int KV_sum_panel::GetPanelTextSize() {
  TCanvas* c = Canvas();
  c->Font.Assign(*Font());
  TRect r = ClientRect();
  r = {r.left + BorderWidth(), r.top + BorderWidth(), r.right - BorderWidth(), r.bottom - BorderWidth()};
  // DT_CALCRECT makes this a measurement with no drawing.
  return grid_draw_text(c, 4, Font()->Color, r, Caption(), text_flags() | DT_CALCRECT) + 2 * BevelWidth();
}

void KV_sum_panel::Paint() {
  if (update_count_ > 0) return;
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  kv_draw_bevel(c, r, BevelOuter(), colors_.BorderLo(), colors_.BorderHi(), BevelWidth());
  kv_draw_bevel(c, r, BevelInner(), colors_.BorderLo(), colors_.BorderHi(), BevelWidth());
  kv_fill_selection_halves(c, r, colors_);
  c->Brush.Style = TBrushStyle::bsClear;
  c->Font.Assign(*Font());
  r = {r.left + BorderWidth(), r.top + BorderWidth(), r.right - BorderWidth(), r.bottom - BorderWidth()};
  grid_draw_text(c, 4, Font()->Color, r, Caption(), text_flags());
}
