#pragma once
// Image lists for tests: solid squares, one per colour, so that a picture on the screen
// tells which index was drawn.
#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_imglist.h"

inline void add_solid(vcl::TImageList& list, vcl::TColor colour) {
  vcl::TBitmap b;
  b.SetSize(list.Width(), list.Height());
  b.Canvas()->Brush.Color = colour;
  b.Canvas()->FillRect(vcl::Rect(0, 0, list.Width(), list.Height()));
  list.Add(b);
}
