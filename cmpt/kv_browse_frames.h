#pragma once
// The box-drawing codes of the IBM PC character set as the browse grid draws them: each
// code is a byte of the line as delivered (matched by value, whatever letter the code
// page shows for it) and becomes strokes from the middle of a character box's sides
// towards its centre, or a filled part of the box. Nothing here paints: the strokes go
// to a Frame_Painter, so that they can be drawn on a canvas or recorded.
#include <cstdint>

#include "platform/vcl/vcl_types.h"

namespace vcl {
class TCanvas;
}

// Which codes are frames: the full set, or the reduced one that leaves the Windows-1250
// letters ż ł ą Ę Ń Ć Ó (BF B3 B9 CA D1 C6 D3) as text and adds EE, E9 and B2.
bool is_frame_code(uint8_t code, bool full_set);

// The character box of one position: left and right are its first and last pixel
// column, top and bottom its first and last pixel row.
struct Frame_Box {
  int left, top, right, bottom;
  int center_x() const { return (left + right + 1) / 2; }
  int center_y() const { return (top + bottom + 1) / 2; }
};

// The box of position index of a line whose first box starts at origin_x: letter_width
// wide, letter_height + 4 high from top (the row height the grid uses).
Frame_Box frame_box(int origin_x, int top, int index, int letter_width, int letter_height);

// Where a stroke starts: the middle of one side of the box.
enum class Frame_Side { left, right, top, bottom };
// Part of the box to fill.
enum class Frame_Fill { left_half, right_half, top_half, bottom_half, whole };

class Frame_Painter {
public:
  virtual ~Frame_Painter() = default;
  // A line as the canvas draws one: from is painted, to is not.
  virtual void line(vcl::TPoint from, vcl::TPoint to) = 0;
  // Fills r (right and bottom outside) in the frame colour.
  virtual void fill(const vcl::TRect& r) = 0;
};

// The strokes on a canvas: its pen for the lines (MoveTo, LineTo), fill_color for the
// fills; the canvas's brush is left as it was.
class Canvas_Frame_Painter : public Frame_Painter {
public:
  Canvas_Frame_Painter(vcl::TCanvas& canvas, vcl::TColor fill_color) : canvas_(canvas), fill_color_(fill_color) {}
  void line(vcl::TPoint from, vcl::TPoint to) override;
  void fill(const vcl::TRect& r) override;

private:
  vcl::TCanvas& canvas_;  // not owned
  vcl::TColor fill_color_;
};

// One stroke of type 0..17 from a side towards the centre, with the pen width w (the
// ends are offset from the centre by multiples of w). A 1-pixel pen leaves out its last
// pixel, so there every end is moved one pixel further along the stroke. Types 7, 13
// and any other draw nothing.
void draw_frame_stroke(Frame_Painter& painter, const Frame_Box& box, Frame_Side side, int type, int pen_width);
void draw_frame_fill(Frame_Painter& painter, const Frame_Box& box, Frame_Fill fill);

// Draws one code of the active set (strokes or fill); any other byte draws nothing.
void draw_frame_code(Frame_Painter& painter, const Frame_Box& box, uint8_t code, bool full_set, int pen_width);
