/*
 * Paints a splitter bar as a double line or in stripes tiled from a small bitmap. Changing the
 * look or a border colour runs the same rebuild, so the tile matches the stored colours before the
 * repaint. The double line keeps no picture and reads its colours while painting.
 */
#include "cmpt/kv_splitter.h"

using namespace vcl;

KV_splitter::KV_splitter(TComponent* owner) : TSplitter(owner) { pattern_.SetSize(4, 4); }

void KV_splitter::set_bevel_type(TBevelType type) {
  bevel_type_ = type;
  if (bevel_type_ == bvtStripes) {
    TCanvas* p = pattern_.Canvas();
    fill_rect_color(p, {0, 0, 4, 4}, EffectiveColor());
    p->Pen.Color = border_[kv_border_lo];
    // LineTo leaves out its end point, so this line covers (0,0) to (3,3); the next colour covers
    // (1,0), (2,1), (3,2) and, wrapped round, (0,3), which lets neighbouring tiles join.
    p->MoveTo(0, 0);
    p->LineTo(4, 4);
    p->Pen.Color = border_[kv_border_hi];
    p->MoveTo(1, 0);
    p->LineTo(4, 3);
    p->MoveTo(0, 3);
    p->LineTo(1, 4);
  }
  Invalidate();
}

void KV_splitter::set_colors(int index, TColor color) {
  if (index != kv_border_lo && index != kv_border_hi) return;
  border_[index] = color;
  set_bevel_type(bevel_type_);
}

void KV_splitter::Loaded() {
  TSplitter::Loaded();
  set_bevel_type(bevel_type_);
}

void KV_splitter::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  fill_rect_color(c, client, EffectiveColor());
  if (Beveled()) {
    if (bevel_type_ == bvtStripes) {
      // The pattern as a brush: tiles from the control's origin.
      for (int y = 0; y < client.bottom; y += 4)
        for (int x = 0; x < client.right; x += 4) c->Draw(x, y, pattern_);
    } else {
      const TColor first = bevel_type_ == bvtLowered ? border_[kv_border_lo] : border_[kv_border_hi];
      const TColor second = bevel_type_ == bvtLowered ? border_[kv_border_hi] : border_[kv_border_lo];
      const bool across = Align() == TAlign::alLeft || Align() == TAlign::alRight;
      // Two pixels too long at both ends, so the frames' short edges fall outside the client and
      // just the long lines show.
      TRect r = across ? TRect{client.left + 1, client.top - 2, client.right - 1, client.bottom + 2}
                       : TRect{client.left - 2, client.top + 1, client.right + 2, client.bottom - 1};
      r = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
      c->Brush.Color = second;
      c->FrameRect(r);
      r = {r.left - 2, r.top - 2, r.right - 2, r.bottom - 2};
      c->Brush.Color = first;
      c->FrameRect(r);
    }
  }
  if (OnPaint) OnPaint(this);
}
