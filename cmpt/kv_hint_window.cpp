/*
 * Paints the hint by filling the client area, then drawing the caption over it.
 */
#include "cmpt/kv_hint_window.h"

using namespace vcl;

KV_HintWindow::KV_HintWindow(TComponent* owner) : THintWindow(owner) {
  SetBorderStyle(TBorderStyle::bsNone);
  SetColor(clWhite);
}

void KV_HintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush.Style = TBrushStyle::bsSolid;
  c->Brush.Color = EffectiveColor();
  c->FillRect(all);
  c->Brush.Style = TBrushStyle::bsClear;
  // DT_NOPREFIX draws an '&' as itself in both layouts.
  c->DrawText(Caption(), all,
              multi_line ? DT_WORDBREAK | DT_NOPREFIX : DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
