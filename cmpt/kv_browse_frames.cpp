/*
 * Turns a box-drawing character code into lines and filled blocks inside one character cell. A
 * table gives each code up to four strokes, which run from a side of the box towards its centre,
 * and possibly a fill. draw_frame_code looks the code up and passes on numbered stroke types,
 * which stroke_lines turns into single or double lines. The drawing goes through a painter;
 * Canvas_Frame_Painter puts it on a canvas whose pen the caller has set.
 */
#include "cmpt/kv_browse_frames.h"

#include <array>

#include "platform/vcl/vcl_graphics.h"

using vcl::TPoint;
using vcl::TRect;

namespace {

// A code outside the set in use counts as plain text: 0xB3 is a vertical line in the full set
// only, and 0xEE takes that role in the reduced one.
enum Code_Set : uint8_t { in_both, full_only, reduced_only };

struct Stroke {
  Frame_Side side;
  int8_t type;  // -1: no stroke
};

struct Frame_Code {
  uint8_t code;
  Code_Set set;
  std::array<Stroke, 4> strokes;
  int8_t fill;  // a Frame_Fill, -1 none
};

constexpr Stroke L(int t) { return {Frame_Side::left, int8_t(t)}; }
constexpr Stroke R(int t) { return {Frame_Side::right, int8_t(t)}; }
constexpr Stroke T(int t) { return {Frame_Side::top, int8_t(t)}; }
constexpr Stroke B(int t) { return {Frame_Side::bottom, int8_t(t)}; }
constexpr Stroke none{Frame_Side::left, -1};

// Lookup stops at the first entry with the code, so a code may appear only once. In 0xC9 the upper
// and left lines meet one pen width above and left of the centre, the other two one below and
// right of it, which gives an outer and an inner corner.
constexpr Frame_Code codes[] = {
    {0xB3, full_only, {T(4), B(4), none, none}, -1},     // │
    {0xB4, in_both, {L(1), T(4), B(4), none}, -1},       // ┤
    {0xB5, in_both, {L(6), T(4), B(4), none}, -1},       // ╡
    {0xB6, in_both, {L(0), T(16), B(16), none}, -1},     // ╢
    {0xB7, in_both, {none, none, none, none}, -1},       // no strokes: taken out of the text only
    {0xB8, in_both, {L(10), B(3), none, none}, -1},      // ╕
    {0xB9, full_only, {L(6), T(15), B(17), none}, -1},   // ╣
    {0xBA, in_both, {T(16), B(16), none, none}, -1},     // ║
    {0xBB, in_both, {L(11), B(17), none, none}, -1},     // ╗
    {0xBC, in_both, {L(9), T(15), none, none}, -1},      // ╝
    {0xBD, in_both, {L(2), T(16), none, none}, -1},      // ╜
    {0xBE, in_both, {L(10), T(5), none, none}, -1},      // ╛
    {0xBF, full_only, {L(1), B(4), none, none}, -1},     // ┐
    {0xC0, in_both, {R(1), T(4), none, none}, -1},       // └
    {0xC1, in_both, {L(1), R(1), T(4), none}, -1},       // ┴
    {0xC2, in_both, {L(1), R(1), B(4), none}, -1},       // ┬
    {0xC3, in_both, {R(1), T(4), B(4), none}, -1},       // ├
    {0xC4, in_both, {L(1), R(1), none, none}, -1},       // ─
    {0xC5, in_both, {L(1), R(1), T(4), B(4)}, -1},       // ┼
    {0xC6, full_only, {R(8), T(4), B(4), none}, -1},     // ╞
    {0xC7, in_both, {R(2), T(16), B(16), none}, -1},     // ╟
    {0xC8, in_both, {R(11), T(17), none, none}, -1},     // ╚
    {0xC9, in_both, {R(9), B(15), none, none}, -1},      // ╔
    {0xCA, full_only, {L(9), R(11), T(12), none}, -1},   // ╩
    {0xCB, in_both, {L(11), R(9), B(14), none}, -1},     // ╦
    {0xCC, in_both, {R(8), T(17), B(15), none}, -1},     // ╠
    {0xCD, in_both, {L(10), R(10), none, none}, -1},     // ═
    {0xCE, in_both, {L(6), R(8), T(12), B(14)}, -1},     // ╬
    {0xCF, in_both, {L(10), R(10), T(3), none}, -1},     // ╧
    {0xD0, in_both, {L(1), R(1), T(16), none}, -1},      // ╨
    {0xD1, full_only, {L(10), R(10), B(5), none}, -1},   // ╤
    {0xD2, in_both, {L(1), R(1), B(16), none}, -1},      // ╥
    {0xD3, full_only, {R(0), T(16), none, none}, -1},    // ╙
    {0xD4, in_both, {R(10), T(5), none, none}, -1},      // ╘
    {0xD5, in_both, {R(10), B(3), none, none}, -1},      // ╒
    {0xD6, in_both, {R(0), B(16), none, none}, -1},      // ╓
    {0xD7, in_both, {L(0), R(2), T(16), B(16)}, -1},     // ╫
    {0xD8, in_both, {L(10), R(10), T(3), B(5)}, -1},     // ╪
    {0xD9, in_both, {L(1), T(4), none, none}, -1},       // ┘
    {0xDA, in_both, {R(1), B(4), none, none}, -1},       // ┌
    {0xDB, in_both, {none, none, none, none}, int8_t(Frame_Fill::whole)},      // █
    {0xDD, in_both, {none, none, none, none}, int8_t(Frame_Fill::left_half)},  // ▌
    {0xB2, reduced_only, {none, none, none, none}, -1},  // no strokes: taken out of the text only
    {0xE9, reduced_only, {L(1), B(4), none, none}, -1},  // drawn as ┐
    {0xEE, reduced_only, {T(4), B(4), none, none}, -1},  // drawn as │
};

const Frame_Code* find_code(uint8_t code, bool full_set) {
  for (const Frame_Code& c : codes) {
    if (c.code != code) continue;
    if (c.set == (full_set ? reduced_only : full_only)) return nullptr;
    return &c;
  }
  return nullptr;
}

// The lines of one stroke: their position across the stroke (relative to the centre
// line) and where they end (relative to the centre), in pen widths.
struct Stroke_Lines {
  bool horizontal;
  int count;
  int across[2];
  int end[2];
};

// A type's distance from the middle of its group says where the lines end: 0, 1 and 2 end at -1, 0
// and +1. In the groups 9 to 11 and 15 to 17 the two lines end on opposite sides, so 9 gives -1
// and +1 for a corner. Types 7 and 13 and numbers out of range return false.
bool stroke_lines(int type, Stroke_Lines& out) {
  if (type >= 0 && type <= 2) out = {true, 1, {0, 0}, {type - 1, 0}};
  else if (type >= 3 && type <= 5) out = {false, 1, {0, 0}, {type - 4, 0}};
  else if (type == 6 || type == 8) out = {true, 2, {-1, 1}, {type - 7, type - 7}};
  else if (type >= 9 && type <= 11) out = {true, 2, {-1, 1}, {type - 10, 10 - type}};
  else if (type == 12 || type == 14) out = {false, 2, {-1, 1}, {type - 13, type - 13}};
  else if (type >= 15 && type <= 17) out = {false, 2, {-1, 1}, {type - 16, 16 - type}};
  else return false;
  return true;
}

}  // namespace

// Splitting a line and drawing it have to use the same set: 0xB3 blanked out of the text under the
// full set and drawn under the reduced one appears in neither place.
bool is_frame_code(uint8_t code, bool full_set) { return find_code(code, full_set) != nullptr; }

// Right and bottom are the last pixels inside the box. Index 3 with letters of 8 by 16 at origin 0
// spans 24 to 31 across and 0 to 19 down, and the next box starts at 32.
Frame_Box frame_box(int origin_x, int top, int index, int letter_width, int letter_height) {
  const int left = origin_x + index * letter_width;
  return {left, top, left + letter_width - 1, top + letter_height + 3};
}

void draw_frame_stroke(Frame_Painter& painter, const Frame_Box& box, Frame_Side side, int type, int w) {
  Stroke_Lines lines;
  if (!stroke_lines(type, lines)) return;
  const bool from_side_across = lines.horizontal ? (side == Frame_Side::top || side == Frame_Side::bottom)
                                                 : (side == Frame_Side::left || side == Frame_Side::right);
  if (from_side_across) return;  // a horizontal stroke starts on the left or right side only
  const int cx = box.center_x(), cy = box.center_y();
  // The travel: +1 from the left or top side, -1 from the right or bottom.
  const int travel = (side == Frame_Side::left || side == Frame_Side::top) ? 1 : -1;
  // LineTo leaves out its end point, so a 1-pixel line goes one further: from 24 to a centre of 27
  // the target is 28. Wider lines get no extra pixel and count on the pen's squared ends.
  const int last_pixel = w == 1 ? travel : 0;
  for (int i = 0; i < lines.count; ++i) {
    if (lines.horizontal) {
      // Double lines lie one pen width either side of the centre line; at width 2 that is 2 pixels
      // up and 2 down, which leaves a gap as wide as a line.
      const int y = cy + lines.across[i] * w;
      const int start = side == Frame_Side::left ? box.left : box.right;
      painter.line({start, y}, {cx + lines.end[i] * w + last_pixel, y});
    } else {
      const int x = cx + lines.across[i] * w;
      const int start = side == Frame_Side::top ? box.top : box.bottom;
      painter.line({x, start}, {x, cy + lines.end[i] * w + last_pixel});
    }
  }
}

void draw_frame_fill(Frame_Painter& painter, const Frame_Box& box, Frame_Fill fill) {
  // The box's own pixels, its last column and row included, so that blocks side by side
  // and row under row close up.
  TRect r{box.left, box.top, box.right + 1, box.bottom + 1};
  // Halves are rounded down and then taken off, so a 9-pixel box keeps 5 for the left half and 5
  // for the right, sharing the middle column rather than leaving a gap.
  const int half_w = r.Width() / 2, half_h = r.Height() / 2;
  switch (fill) {
    case Frame_Fill::left_half: r.right -= half_w; break;
    case Frame_Fill::right_half: r.left += half_w; break;
    case Frame_Fill::top_half: r.bottom -= half_h; break;
    case Frame_Fill::bottom_half: r.top += half_h; break;
    case Frame_Fill::whole: break;
  }
  painter.fill(r);
}

void draw_frame_code(Frame_Painter& painter, const Frame_Box& box, uint8_t code, bool full_set, int pen_width) {
  const Frame_Code* c = find_code(code, full_set);
  if (!c) return;
  for (const Stroke& s : c->strokes)
    if (s.type >= 0) draw_frame_stroke(painter, box, s.side, s.type, pen_width);
  if (c->fill >= 0) draw_frame_fill(painter, box, Frame_Fill(c->fill));
}

void Canvas_Frame_Painter::line(vcl::TPoint from, vcl::TPoint to) {
  canvas_.MoveTo(from.x, from.y);
  canvas_.LineTo(to.x, to.y);
}

// Puts the brush back because the grid paints with it too: prepare_draw sets the brush style but
// takes the colour as it finds it, so the block colour could spill into a later background.
void Canvas_Frame_Painter::fill(const vcl::TRect& r) {
  const vcl::TColor color = canvas_.Brush.Color;
  const vcl::TBrushStyle style = canvas_.Brush.Style;
  canvas_.Brush.Color = fill_color_;
  canvas_.Brush.Style = vcl::TBrushStyle::bsSolid;
  canvas_.FillRect(r);
  canvas_.Brush.Color = color;
  canvas_.Brush.Style = style;
}
