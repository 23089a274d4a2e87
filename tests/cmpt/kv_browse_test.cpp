/*
 * Checks a text viewer grid that draws box-drawing characters as lines of its own instead of font
 * glyphs. The first tests feed strokes, fills and codes to a painter that only records them; the
 * next ones draw single codes into bitmaps and look at pixels. The last group runs KV_browse on a
 * shown form: lines from a callback or add_line are split into a text string and a frame string,
 * stored in columns 0 and 1, and painted over each other. Scrolling, colours, lazy reading and a
 * whole framed table are checked there.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cmpt/kv_browse.h"
#include "cmpt/kv_browse_frames.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// --- frames without a grid ---------------------------------------------------------------

struct Recorded_Line {
  // The defaulted comparison lets whole vectors of lines be compared, so the order of the strokes
  // counts as well as their ends.
  TPoint from, to;
  bool operator==(const Recorded_Line&) const = default;
};

// Stands in for a canvas and keeps the requested geometry untouched by pens, caps or clipping.
struct Recording_Painter : Frame_Painter {
  std::vector<Recorded_Line> lines;
  std::vector<TRect> fills;
  void line(TPoint from, TPoint to) override { lines.push_back({from, to}); }
  void fill(const TRect& r) override { fills.push_back(r); }
};

// Makes a failed comparison readable, giving each line as (x,y)->(x,y).
std::string describe(const std::vector<Recorded_Line>& lines) {
  std::string out;
  for (const Recorded_Line& l : lines)
    out += "(" + std::to_string(l.from.x) + "," + std::to_string(l.from.y) + ")->(" + std::to_string(l.to.x) + "," +
           std::to_string(l.to.y) + ") ";
  return out;
}

TEST(Browse_Frames, CodeSetsAreTheListedBytes) {
  const std::vector<uint8_t> full = {0xDA, 0xC2, 0xBF, 0xC3, 0xC5, 0xB4, 0xC0, 0xC1, 0xD9, 0xB3, 0xC4, 0xC9, 0xCB, 0xBB,
                                     0xCC, 0xCE, 0xB9, 0xC8, 0xCA, 0xBC, 0xBA, 0xCD, 0xD5, 0xD1, 0xB8, 0xC6, 0xD8, 0xB5,
                                     0xD3, 0xD0, 0xBD, 0xC7, 0xD7, 0xB6, 0xD6, 0xD2, 0xB7, 0xD4, 0xCF, 0xBE, 0xDB, 0xDD};
  // Seven codes of the full set are absent here (B3, B9, BF, C6, CA, D1, D3) and three are added
  // (EE, E9, B2): 42 - 7 + 3 = 38. In this set B3 and B9 stay the letters ł and ą.
  const std::vector<uint8_t> reduced = {0xEE, 0xE9, 0xDA, 0xC2, 0xC3, 0xC5, 0xB4, 0xC0, 0xC1, 0xD9, 0xC4, 0xC9, 0xCB,
                                        0xBB, 0xCC, 0xCE, 0xC8, 0xBC, 0xBA, 0xCD, 0xD5, 0xB8, 0xD8, 0xB5, 0xD0, 0xBD,
                                        0xC7, 0xD7, 0xB6, 0xD6, 0xD2, 0xB7, 0xD4, 0xCF, 0xBE, 0xDB, 0xDD, 0xB2};
  ASSERT_EQ(full.size(), 42u);
  ASSERT_EQ(reduced.size(), 38u);
  const std::set<uint8_t> in_full(full.begin(), full.end()), in_reduced(reduced.begin(), reduced.end());
  // Walks all byte values, so a code accepted by mistake fails as surely as one left out. The
  // counter is an int because a uint8_t could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(is_frame_code(uint8_t(b), true), in_full.count(uint8_t(b)) == 1) << std::hex << b;
    EXPECT_EQ(is_frame_code(uint8_t(b), false), in_reduced.count(uint8_t(b)) == 1) << std::hex << b;
  }
}

// Box of 10 x 20 pixels: x 10..19, y 0..19, centre (15, 10).
const Frame_Box box{10, 0, 19, 19};

// With centre (15, 10) and pen width w, a single stroke ends at the centre or w before or after
// it. A double one runs as two lines w to either side of the centre, each with an end of its own.
// Types 0 to 2 and 6 to 11 belong to horizontal strokes, 3 to 5 and 12 to 17 to vertical ones; 7,
// 13 and 18 draw nothing.
TEST(Browse_Frames, StrokesOfEveryTypeWithAThinAndABoldPen) {
  using L = Recorded_Line;
  struct Row {
    const char* name;
    Frame_Side side;
    int type;
    std::vector<L> thin;  // pen 1: every end one pixel further, as the canvas leaves it out
    // Here the ends are the plain offsets without an extra pixel: type 0 from the left stops at 15
    // - 2 = 13, type 2 at 15 + 2 = 17.
    std::vector<L> bold;  // pen 2
  };
  const Frame_Side left = Frame_Side::left, right = Frame_Side::right, top = Frame_Side::top,
                   bottom = Frame_Side::bottom;
  const Row rows[] = {
      {"0 single to left of centre", left, 0, {{{10, 10}, {15, 10}}}, {{{10, 10}, {13, 10}}}},
      {"1 single to centre", left, 1, {{{10, 10}, {16, 10}}}, {{{10, 10}, {15, 10}}}},
      {"2 single past centre", left, 2, {{{10, 10}, {17, 10}}}, {{{10, 10}, {17, 10}}}},
      {"3 single above centre", top, 3, {{{15, 0}, {15, 10}}}, {{{15, 0}, {15, 8}}}},
      {"4 single to centre", top, 4, {{{15, 0}, {15, 11}}}, {{{15, 0}, {15, 10}}}},
      {"5 single below centre", top, 5, {{{15, 0}, {15, 12}}}, {{{15, 0}, {15, 12}}}},
      {"6 double, both short", left, 6, {{{10, 9}, {15, 9}}, {{10, 11}, {15, 11}}},
       {{{10, 8}, {13, 8}}, {{10, 12}, {13, 12}}}},
      {"7 nothing", left, 7, {}, {}},
      {"8 double, both long", left, 8, {{{10, 9}, {17, 9}}, {{10, 11}, {17, 11}}},
       {{{10, 8}, {17, 8}}, {{10, 12}, {17, 12}}}},
      {"9 double, upper short", left, 9, {{{10, 9}, {15, 9}}, {{10, 11}, {17, 11}}},
       {{{10, 8}, {13, 8}}, {{10, 12}, {17, 12}}}},
      {"10 double to centre", left, 10, {{{10, 9}, {16, 9}}, {{10, 11}, {16, 11}}},
       {{{10, 8}, {15, 8}}, {{10, 12}, {15, 12}}}},
      {"11 double, upper long", left, 11, {{{10, 9}, {17, 9}}, {{10, 11}, {15, 11}}},
       {{{10, 8}, {17, 8}}, {{10, 12}, {13, 12}}}},
      {"12 double vertical, both short", top, 12, {{{14, 0}, {14, 10}}, {{16, 0}, {16, 10}}},
       {{{13, 0}, {13, 8}}, {{17, 0}, {17, 8}}}},
      {"13 nothing", top, 13, {}, {}},
      {"14 double vertical, both long", top, 14, {{{14, 0}, {14, 12}}, {{16, 0}, {16, 12}}},
       {{{13, 0}, {13, 12}}, {{17, 0}, {17, 12}}}},
      {"15 double vertical, left short", top, 15, {{{14, 0}, {14, 10}}, {{16, 0}, {16, 12}}},
       {{{13, 0}, {13, 8}}, {{17, 0}, {17, 12}}}},
      {"16 double vertical to centre", top, 16, {{{14, 0}, {14, 11}}, {{16, 0}, {16, 11}}},
       {{{13, 0}, {13, 10}}, {{17, 0}, {17, 10}}}},
      {"17 double vertical, left long", top, 17, {{{14, 0}, {14, 12}}, {{16, 0}, {16, 10}}},
       {{{13, 0}, {13, 12}}, {{17, 0}, {17, 8}}}},
      {"18 nothing", left, 18, {}, {}},
      // Offsets are absolute: -w lies left of or above the centre from either side.
      {"0 from the right", right, 0, {{{19, 10}, {13, 10}}}, {{{19, 10}, {13, 10}}}},
      {"1 from the right", right, 1, {{{19, 10}, {14, 10}}}, {{{19, 10}, {15, 10}}}},
      {"9 from the right", right, 9, {{{19, 9}, {13, 9}}, {{19, 11}, {15, 11}}},
       {{{19, 8}, {13, 8}}, {{19, 12}, {17, 12}}}},
      {"4 from the bottom", bottom, 4, {{{15, 19}, {15, 9}}}, {{{15, 19}, {15, 10}}}},
      {"5 from the bottom", bottom, 5, {{{15, 19}, {15, 10}}}, {{{15, 19}, {15, 12}}}},
      {"15 from the bottom", bottom, 15, {{{14, 19}, {14, 8}}, {{16, 19}, {16, 10}}},
       {{{13, 19}, {13, 8}}, {{17, 19}, {17, 12}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Recording_Painter thin, bold;
    draw_frame_stroke(thin, box, row.side, row.type, 1);
    draw_frame_stroke(bold, box, row.side, row.type, 2);
    EXPECT_EQ(thin.lines, row.thin) << describe(thin.lines);
    EXPECT_EQ(bold.lines, row.bold) << describe(bold.lines);
    // Strokes go out as lines alone; filled areas come from draw_frame_fill.
    EXPECT_TRUE(thin.fills.empty());
  }
}

TEST(Browse_Frames, BlockFillsCoverTheirPartOfTheBoxWithItsLastPixels) {
  struct Row {
    const char* name;
    Frame_Fill fill;
    TRect expected;
  };
  // Right and bottom are exclusive, so a box whose last pixel is 19 is filled up to 20. Both
  // halves split at the centre, pixels 10 to 14 and 15 to 19, with no gap and no overlap.
  const Row rows[] = {
      {"left half", Frame_Fill::left_half, Rect(10, 0, 15, 20)},
      {"right half", Frame_Fill::right_half, Rect(15, 0, 20, 20)},
      {"top half", Frame_Fill::top_half, Rect(10, 0, 20, 10)},
      {"bottom half", Frame_Fill::bottom_half, Rect(10, 10, 20, 20)},
      {"whole box", Frame_Fill::whole, Rect(10, 0, 20, 20)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Recording_Painter p;
    draw_frame_fill(p, box, row.fill);
    ASSERT_EQ(p.fills.size(), 1u);
    EXPECT_EQ(p.fills[0], row.expected);
    EXPECT_TRUE(p.lines.empty());
  }
  // The codes that fill: DB the whole box, DD its left half, in both sets.
  for (const bool full : {true, false}) {
    Recording_Painter whole, half;
    draw_frame_code(whole, box, 0xDB, full, 1);
    draw_frame_code(half, box, 0xDD, full, 1);
    ASSERT_EQ(whole.fills.size(), 1u);
    ASSERT_EQ(half.fills.size(), 1u);
    EXPECT_EQ(whole.fills[0], Rect(10, 0, 20, 20));
    EXPECT_EQ(half.fills[0], Rect(10, 0, 15, 20));
  }
}

// --- frames in pixels ---------------------------------------------------------------------

// The canvas the browse grid draws on leaves a 1-pixel line's last pixel out, whichever
// way it runs: the strokes move their ends one pixel further for it.
TEST(Browse_Frames, AThinLineLeavesOutItsLastPixelEveryWay) {
  struct Row {
    const char* name;
    TPoint from, to, last_painted;
  };
  const Row rows[] = {
      {"rightwards", {2, 5}, {8, 5}, {7, 5}},
      {"leftwards", {8, 5}, {2, 5}, {3, 5}},
      {"downwards", {5, 2}, {5, 8}, {5, 7}},
      {"upwards", {5, 8}, {5, 2}, {5, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap bmp;
    bmp.SetSize(12, 12);
    TCanvas* c = bmp.Canvas();
    c->Pen.Color = clBlack;
    c->Pen.Width = 1;
    c->MoveTo(row.from.x, row.from.y);
    c->LineTo(row.to.x, row.to.y);
    EXPECT_EQ(c->Pixel(row.from.x, row.from.y), clBlack);
    EXPECT_EQ(c->Pixel(row.last_painted.x, row.last_painted.y), clBlack);
    // The end point itself keeps the white of the new bitmap. A stroke that must reach pixel 7 is
    // therefore drawn to 8 going right, and one that must reach 3 is drawn to 2 going left.
    EXPECT_EQ(c->Pixel(row.to.x, row.to.y), clWhite);
  }
}

// What a code shows at its box's sides: nothing, one line or two lines meeting the side.
enum Edge { no_line, single_line, double_line, garbled };

// Draws one code into a bitmap of its own and answers questions about its pixels. The box is 14 by
// 24 pixels with a margin of 4 on every side, so its centre is (11, 16) and ink that leaves the
// box still lands on the bitmap.
struct Drawn_Code {
  TBitmap bmp;
  Frame_Box b;
  int w;
  Drawn_Code(uint8_t code, bool full, int pen_width) : b{4, 4, 17, 27}, w(pen_width) {
    bmp.SetSize(22, 32);
    TCanvas* c = bmp.Canvas();
    c->Pen.Color = clBlack;
    c->Pen.Width = w;
    // A square cap lengthens a wide line by half its width, which fills the corners where two
    // strokes meet. The thin pen stays flat because its ends are already moved by a pixel.
    c->Pen.EndCap = w > 1 ? TPenEndCap::pecSquare : TPenEndCap::pecFlat;
    Canvas_Frame_Painter painter(*c, clBlack);
    draw_frame_code(painter, b, code, full, w);
  }
  bool ink(int x, int y) { return bmp.Canvas()->Pixel(x, y) != clWhite; }
  // Samples column x at three heights: the centre, and w above and below it. Ink at the centre
  // alone is a single line, ink at the outer two alone a double line, and any other mix is
  // garbled. With pen 1 the double line of this box has ink at rows 15 and 17 and paper at 16.
  Edge horizontal_edge(int x) {
    const int cy = b.center_y();
    if (ink(x, cy) && !ink(x, cy - w) && !ink(x, cy + w)) return single_line;
    if (!ink(x, cy) && ink(x, cy - w) && ink(x, cy + w)) return double_line;
    return ink(x, cy) || ink(x, cy - w) || ink(x, cy + w) ? garbled : no_line;
  }
  // The same test turned by a quarter: three samples across row y around the centre column.
  Edge vertical_edge(int y) {
    const int cx = b.center_x();
    if (ink(cx, y) && !ink(cx - w, y) && !ink(cx + w, y)) return single_line;
    if (!ink(cx, y) && ink(cx - w, y) && ink(cx + w, y)) return double_line;
    return ink(cx, y) || ink(cx - w, y) || ink(cx + w, y) ? garbled : no_line;
  }
  // Counts over the whole bitmap, margin included, so 0 means that nothing was drawn anywhere.
  int inked() {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
      for (int x = 0; x < bmp.Width(); ++x) n += ink(x, y);
    return n;
  }
};

TEST(Browse_Frames, EveryCodeMeetsTheSidesItsShapeNamesWithBothPensInBothSets) {
  constexpr Edge o = no_line, s = single_line, d = double_line;
  struct Row {
    uint8_t code;
    const char* shape;
    Edge left, right, top, bottom;
    bool full, reduced;  // drawn in that set
  };
  // The four edges are given as left, right, top, bottom. For B5, ╡, that is a double line at the
  // left, none at the right and single lines above and below. The last two rows give shapes of the
  // full set under other codes, since BF and B3 are not drawn in the reduced set.
  const Row rows[] = {
      {0xB3, "│", o, o, s, s, true, false}, {0xB4, "┤", s, o, s, s, true, true},
      {0xB5, "╡", d, o, s, s, true, true},  {0xB6, "╢", s, o, d, d, true, true},
      {0xB8, "╕", d, o, o, s, true, true},  {0xB9, "╣", d, o, d, d, true, false},
      {0xBA, "║", o, o, d, d, true, true},  {0xBB, "╗", d, o, o, d, true, true},
      {0xBC, "╝", d, o, d, o, true, true},  {0xBD, "╜", s, o, d, o, true, true},
      {0xBE, "╛", d, o, s, o, true, true},  {0xBF, "┐", s, o, o, s, true, false},
      {0xC0, "└", o, s, s, o, true, true},  {0xC1, "┴", s, s, s, o, true, true},
      {0xC2, "┬", s, s, o, s, true, true},  {0xC3, "├", o, s, s, s, true, true},
      {0xC4, "─", s, s, o, o, true, true},  {0xC5, "┼", s, s, s, s, true, true},
      {0xC6, "╞", o, d, s, s, true, false}, {0xC7, "╟", o, s, d, d, true, true},
      {0xC8, "╚", o, d, d, o, true, true},  {0xC9, "╔", o, d, o, d, true, true},
      {0xCA, "╩", d, d, d, o, true, false}, {0xCB, "╦", d, d, o, d, true, true},
      {0xCC, "╠", o, d, d, d, true, true},  {0xCD, "═", d, d, o, o, true, true},
      {0xCE, "╬", d, d, d, d, true, true},  {0xCF, "╧", d, d, s, o, true, true},
      {0xD0, "╨", s, s, d, o, true, true},  {0xD1, "╤", d, d, o, s, true, false},
      {0xD2, "╥", s, s, o, d, true, true},  {0xD3, "╙", o, s, d, o, true, false},
      {0xD4, "╘", o, d, s, o, true, true},  {0xD5, "╒", o, d, o, s, true, true},
      {0xD6, "╓", o, s, o, d, true, true},  {0xD7, "╫", s, s, d, d, true, true},
      {0xD8, "╪", d, d, s, s, true, true},  {0xD9, "┘", s, o, s, o, true, true},
      {0xDA, "┌", o, s, o, s, true, true},  {0xE9, "┐ (reduced set)", s, o, o, s, false, true},
      {0xEE, "│ (reduced set)", o, o, s, s, false, true},
  };
  for (const int pen : {1, 2}) {
    for (const bool full : {true, false}) {
      for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.shape) + (full ? " full set" : " reduced set") + " pen " + std::to_string(pen));
        Drawn_Code drawn(row.code, full, pen);
        if (!(full ? row.full : row.reduced)) {
          // A code outside the chosen set has to leave the bitmap blank, not fall back to the
          // shape it has in the other set.
          EXPECT_EQ(drawn.inked(), 0);
          continue;
        }
        // The edges are read at the first and last pixel of the box, where the neighbouring
        // character's strokes have to join on.
        EXPECT_EQ(drawn.horizontal_edge(drawn.b.left), row.left);
        EXPECT_EQ(drawn.horizontal_edge(drawn.b.right), row.right);
        EXPECT_EQ(drawn.vertical_edge(drawn.b.top), row.top);
        EXPECT_EQ(drawn.vertical_edge(drawn.b.bottom), row.bottom);
      }
    }
  }
}

TEST(Browse_Frames, ThinLinesMeetExactlyAtTheCentreAndTheCorners) {
  // ─ from one side only paints the centre pixel itself and stops there.
  TBitmap bmp;
  bmp.SetSize(22, 32);
  TCanvas* c = bmp.Canvas();
  c->Pen.Color = clBlack;
  Canvas_Frame_Painter painter(*c, clBlack);
  const Frame_Box b{4, 4, 17, 27};
  // The centre is (11, 16). The stroke is asked for up to x = 12, which the thin pen leaves out,
  // so 11 is the last black pixel.
  draw_frame_stroke(painter, b, Frame_Side::left, 1, 1);
  EXPECT_EQ(c->Pixel(b.center_x(), b.center_y()), clBlack);
  EXPECT_EQ(c->Pixel(b.center_x() + 1, b.center_y()), clWhite);

  // ╔: the outer lines meet in one corner pixel, the inner ones in another, nothing beyond.
  Drawn_Code corner(0xC9, true, 1);
  const int cx = corner.b.center_x(), cy = corner.b.center_y();
  // The outer corner lies at (10, 15) and the inner one at (12, 17). The white pixels tested next
  // to them show that neither line runs past its corner.
  EXPECT_TRUE(corner.ink(cx - 1, cy - 1));
  EXPECT_FALSE(corner.ink(cx - 2, cy - 1));
  EXPECT_FALSE(corner.ink(cx - 1, cy - 2));
  EXPECT_TRUE(corner.ink(cx + 1, cy + 1));
  EXPECT_FALSE(corner.ink(cx, cy + 1));
  EXPECT_FALSE(corner.ink(cx + 1, cy));
}

// --- the grid -----------------------------------------------------------------------------

struct Exposed_Browse : KV_browse {
  // Only passes the owner on; the type exists for the using declaration below, which opens
  // check_draw to the tests.
  explicit Exposed_Browse(TComponent* owner) : KV_browse(owner) {}
  using KV_browse::check_draw;
};

// A shown form with one browse grid filling it.
struct Browse_Form {
  TForm form{nullptr};
  // The form is declared first because it is the grid's owner and must exist when this initializer
  // runs. Owning the grid, it also deletes it.
  Exposed_Browse* grid = new Exposed_Browse(&form);
  explicit Browse_Form(int width = 400, int height = 300) {
    form.SetBounds(0, 0, width + 20, height + 20);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, width, height);
    form.Show();
    // Lets the events caused by showing the form run, so size, fonts and focus are settled before
    // a test looks at the grid.
    Application->ProcessMessages();
  }
  // Lines handed out by the callback; counts the calls.
  std::vector<std::string> lines;
  std::vector<int> asked;
  // Replaces the lines and installs a callback that also checks its arguments. It expects this
  // object as param, so fill and prepare have to be called with &f. The lambda keeps the object's
  // address, so a Browse_Form must stay where it was made.
  void serve(std::vector<std::string> served) {
    lines = std::move(served);
    grid->GetTextLine = [this](TObject* sender, int row, std::string& line, void* param) {
      EXPECT_EQ(sender, grid);
      EXPECT_EQ(param, this);
      EXPECT_TRUE(line.empty());
      // Noted before the range check, so the request that ends a fill is counted too: three lines
      // give the requests 0, 1, 2, 3.
      asked.push_back(row);
      if (row < 0 || row >= int(lines.size())) return false;
      line = lines[size_t(row)];
      return true;
    };
  }
  // Grabbing renders the widget, and that painting is what makes a prepared grid fetch its rows.
  QImage shot() {
    Application->ProcessMessages();
    return grid->widget()->grab().toImage();
  }
  // The picture from shot covers the whole widget with its border, while cell coordinates start at
  // the viewport. Adding this offset turns one into the other.
  QPoint client_origin() const { return static_cast<QAbstractScrollArea*>(grid->widget())->viewport()->pos(); }
};

TEST(Browse_Grid, StartsAsAnEmptyMonospacedViewer) {
  Browse_Form f;
  KV_browse& g = *f.grid;
  EXPECT_EQ(g.FixedRows(), 0);
  EXPECT_EQ(g.FixedCols(), 0);
  EXPECT_EQ(g.GridLineWidth(), 0);
  // Two is the least: column 0 holds the text and column 1 the frame string, even in an empty
  // grid.
  EXPECT_EQ(g.ColCount(), 2);
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_FALSE(g.DefaultDrawing);
  EXPECT_TRUE(g.Options() == TGridOptions{goThumbTracking});
  EXPECT_TRUE(g.DrawFrames);
  EXPECT_TRUE(g.FullGrahics);
  // The strokes are placed by the width of "W": every letter must be as wide.
  TCanvas* c = g.Canvas();
  EXPECT_EQ(c->TextWidth("i"), c->TextWidth("W"));
  EXPECT_EQ(c->TextWidth("łą"_cp), 2 * c->TextWidth("W"));  // "łą"
  EXPECT_EQ(g.letter_width(), c->TextWidth("W"));
  // A column is as wide as a row is high and has nothing to do with the characters in it. Columns
  // serve as horizontal scroll steps for text painted across them.
  EXPECT_EQ(g.column_width(), c->TextHeight("Wy") + 4);
  EXPECT_EQ(g.DefaultRowHeight(), g.column_width());
  EXPECT_GE(g.pen_width(), 1);
}

TEST(Browse_Grid, LinesSplitIntoTextAndFramesByByteValue) {
  struct Row {
    const char* name;
    bool draw_frames, full;
    const char* line;
    const char* text;
    const char* graph;  // null: column 1 not written
  };
  // Each byte goes to one string and leaves a blank in the other, so both keep the line's length
  // and character n stands at the same place in each. The first line has 7 bytes and so have both
  // results.
  const Row rows[] = {
      {"frame codes go to the frame line", true, true, "\xDA\xC4 ab \xBF", "   ab  ", "\xDA\xC4    \xBF"},
      {"in the full set ł and ą are frames"_cp, true, true, "łąx"_cp, "  x", "łą "_cp},
      {"in the reduced set they stay letters", true, false, "\xB3\xB9x\xEE", "łąx "_cp, "   \xEE"},
      {"B7 and B2 leave the text and draw nothing", true, false, "a\xB7\xB2", "a  ", " \xB7\xB2"},
      {"without frames the codes stay text", false, true, "\xDA\xC4x", "\xDA\xC4x", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Browse_Form f;
    // Both switches are set before add_line, because Cells already holds the split strings.
    f.grid->DrawFrames = row.draw_frames;
    f.grid->FullGrahics = row.full;
    f.grid->add_line(row.line, 0);
    // Writing row 3 right after row 0 shows that the grid grows to the row index plus one, here 4,
    // without rows 1 and 2 being written.
    f.grid->add_line(row.line, 3);
    EXPECT_EQ(f.grid->RowCount(), 4);
    EXPECT_EQ(f.grid->Cells(0, 3), row.text);
    EXPECT_EQ(f.grid->Cells(1, 3), row.graph ? row.graph : "");
  }
  // ChangeText sees both strings after the split and may change them.
  Browse_Form f;
  // Both strings come by reference, and what the handler leaves in them is what ends up in the
  // cells.
  f.grid->ChangeText = [](TObject*, int row, std::string& text, std::string& graph) {
    EXPECT_EQ(row, 0);
    EXPECT_EQ(text, "  x");
    EXPECT_EQ(graph, "\xC4\xC4 ");
    text = "changed";
    graph = "\xC5";
  };
  f.grid->add_line("\xC4\xC4x", 0);
  EXPECT_EQ(f.grid->Cells(0, 0), "changed");
  EXPECT_EQ(f.grid->Cells(1, 0), "\xC5");
}

TEST(Browse_Grid, FillReadsEagerlyAndPrepareReadsEachPaintedRowOnce) {
  {
    SCOPED_TRACE("fill until the callback has no more");
    Browse_Form f;
    f.serve({"one", "two", "three"});
    // A count of 0 means no limit, as does the -1 further down: the grid asks until the callback
    // returns false, which takes one request more than there are lines.
    f.grid->fill(&f, 0);
    EXPECT_EQ(f.grid->RowCount(), 3);
    EXPECT_EQ(f.grid->Cells(0, 2), "three");
    EXPECT_EQ(f.asked, (std::vector<int>{0, 1, 2, 3}));
  }
  {
    SCOPED_TRACE("fill stops at the rows asked for");
    Browse_Form f;
    f.serve({"one", "two", "three"});
    f.grid->fill(&f, 2);
    EXPECT_EQ(f.grid->RowCount(), 2);
    EXPECT_EQ(f.asked, (std::vector<int>{0, 1}));
  }
  {
    SCOPED_TRACE("a callback with nothing gives one empty row");
    Browse_Form f;
    f.serve({});
    f.grid->fill(&f, -1);
    EXPECT_EQ(f.grid->RowCount(), 1);
    EXPECT_EQ(f.grid->Cells(0, 0), "");
  }
  {
    SCOPED_TRACE("without a callback one row says so");
    Browse_Form f;
    // With no callback the count of 5 is ignored and a single row with the message remains.
    // prepare keeps its 4 rows and puts the message in the first.
    f.grid->fill(nullptr, 5);
    EXPECT_EQ(f.grid->RowCount(), 1);
    EXPECT_EQ(f.grid->Cells(0, 0), "Brak funkcji danych !");
    f.grid->prepare(nullptr, 10, 4);
    EXPECT_EQ(f.grid->RowCount(), 4);
    EXPECT_EQ(f.grid->Cells(0, 0), "Brak funkcji danych !");
    EXPECT_EQ(f.grid->Cells(0, 1), "");
  }
  {
    SCOPED_TRACE("prepare fetches the painted rows only, each once");
    Browse_Form f(300, 100);
    std::vector<std::string> many;
    for (int i = 0; i < 50; ++i) many.push_back("line " + std::to_string(i));
    f.serve(many);
    // Takes the param, a line width of 20 letters and 50 rows. This only sizes the grid; no line
    // is asked for until a row is painted.
    f.grid->prepare(&f, 20, 50);
    EXPECT_TRUE(f.asked.empty());
    EXPECT_TRUE(f.grid->row_unread(0));
    f.shot();
    f.shot();
    // The added 1 is for a row cut off at the bottom. When the height is an exact multiple of the
    // row height there is no such row, so one less is accepted too.
    const int shown = f.grid->ClientHeight() / f.grid->DefaultRowHeight() + 1;
    EXPECT_GE(int(f.asked.size()), shown - 1);
    EXPECT_LE(int(f.asked.size()), shown);
    // A set drops repeats, so equal sizes mean that no row was fetched twice, although two
    // pictures were taken.
    EXPECT_EQ(std::set<int>(f.asked.begin(), f.asked.end()).size(), f.asked.size());
    EXPECT_FALSE(f.grid->row_unread(0));
    EXPECT_TRUE(f.grid->row_unread(49));
    EXPECT_EQ(f.grid->Cells(0, 1), "line 1");
    // A lazy read that finds nothing shows an empty line.
    f.lines.resize(2);
    f.grid->prepare(&f, 20, 5);
    f.shot();
    EXPECT_EQ(f.grid->Cells(0, 3), "");
    EXPECT_FALSE(f.grid->row_unread(3));
  }
}

TEST(Browse_Grid, ColumnsFollowTheWidestLineUpToTwenty) {
  Browse_Form f;
  KV_browse& g = *f.grid;
  const int row_height = g.DefaultRowHeight();
  g.add_line("x", 0);
  EXPECT_EQ(g.ColCount(), 2);
  const std::string wide(40, 'x');
  g.add_line(wide, 1);
  const int measured = g.Canvas()->TextWidth(wide) + 4;
  // The column count is the measured width divided by the row height, rounded up. With a row
  // height of 20, a width of 324 would give (324 + 19) / 20 = 17.
  EXPECT_EQ(g.ColCount(), (measured + row_height - 1) / row_height);
  EXPECT_EQ(g.widest_row(), 1);
  g.add_line("x", 2);  // never shrinks
  EXPECT_EQ(g.widest_row(), 1);
  const std::string very_wide(300, 'x');
  g.add_line(very_wide, 3);
  // At 20 columns the count stops growing and the columns get wider instead, so that together they
  // still cover the longest line.
  EXPECT_LE(g.ColCount(), 20);
  EXPECT_GT(g.column_width(), row_height);
  EXPECT_EQ(g.ColWidths(0), g.column_width());
  EXPECT_GE(g.ColCount() * g.column_width(), g.Canvas()->TextWidth(very_wide) + 4);
  // A fixed line width counts row 0 only, as that many "W".
  g.prepare(nullptr, 60, 3);
  EXPECT_GE(g.ColCount() * g.column_width(), g.Canvas()->TextWidth(std::string(60, 'W')) + 4);
}

TEST(Browse_Grid, KeysScrollTheTextAndStopAtItsEnds) {
  // Small on purpose: 30 lines of 60 letters overflow it in both directions, so there is something
  // to scroll.
  Browse_Form f(200, 120);
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) lines.push_back(std::string(60, char('a' + i % 26)));
  f.serve(lines);
  f.grid->fill(&f, 0);
  KV_browse& g = *f.grid;
  auto press = [&](uint16_t key, TShiftState shift = 0) { g.KeyDown(key, shift); };
  press(VK_LEFT);
  EXPECT_EQ(g.LeftCol(), 0);  // nothing left of column 0
  press(VK_RIGHT);
  EXPECT_EQ(g.LeftCol(), 1);
  EXPECT_EQ(g.Col(), 1);
  // More presses than the 20 columns a grid can have, so the right end is certainly reached.
  for (int i = 0; i < 40; ++i) press(VK_RIGHT);
  const int last = g.LeftCol();
  // At the last position the columns from LeftCol to the end fit in the client area, so nothing is
  // left to bring into view.
  EXPECT_GE(g.ClientWidth(), (g.ColCount() - last) * g.column_width());
  press(VK_RIGHT);
  EXPECT_EQ(g.LeftCol(), last);  // at the last position
  press(VK_LEFT);
  // One press goes back at once: the presses made at the end were not saved up.
  EXPECT_EQ(g.LeftCol(), last - 1);
  // Down scrolls by one line; the current row follows the top line.
  press(VK_DOWN);
  EXPECT_EQ(g.TopRow(), 1);
  press(VK_DOWN);
  EXPECT_EQ(g.TopRow(), 2);
  press(VK_UP);
  EXPECT_EQ(g.TopRow(), 1);
  press(VK_HOME);
  // Home does not send the current row to 0; it stays on the top line, which is 1 at this point.
  EXPECT_EQ(g.Row(), 1);
}

TEST(Browse_Grid, ColoursFollowTheFocusAndFillTheBlocks) {
  Browse_Form f;
  KV_browse& g = *f.grid;
  // Another control to take the focus, placed below the grid. The form owns it, so it needs no
  // delete.
  auto* other = new TEdit(&f.form);
  other->SetParent(&f.form);
  other->SetBounds(0, 300, 100, 20);
  other->SetFocus();
  Application->ProcessMessages();
  ASSERT_FALSE(g.Focused());
  // Indices 0 and 1 are text and background without the focus, 2 and 3 the same pair with it. The
  // frame colour follows the text colour of the pair in use.
  g.set_color(0, clNavy);
  g.set_color(1, clYellow);
  g.set_color(2, clRed);
  g.set_color(3, clAqua);
  EXPECT_EQ(g.Color(), clYellow);
  EXPECT_EQ(g.Font()->Color, clNavy);
  EXPECT_EQ(g.frame_color(), clNavy);
  g.SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(g.Focused());
  EXPECT_EQ(g.Color(), clAqua);
  EXPECT_EQ(g.Font()->Color, clRed);
  EXPECT_EQ(g.frame_color(), clRed);
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(g.Color(), clYellow);
  EXPECT_EQ(g.frame_color(), clNavy);
  g.set_color(7, clBlack);  // no such index
  EXPECT_EQ(g.get_color(7), clNone);
  // The blocks are filled in the text colour even when it was right from the start.
  Browse_Form plain;
  // ColorToRGB resolves system colours to real ones, so the check holds whichever of the two forms
  // the grid keeps.
  EXPECT_EQ(ColorToRGB(plain.grid->frame_color()), ColorToRGB(clWindowText));
}

TEST(Browse_Grid, BoldFontDoublesTheStrokes) {
  Browse_Form f;
  TFont font;
  font.Name = "Courier New";
  font.Size = 10;
  f.grid->set_font(&font);
  // Measured from the same face and size, so the doubling below comes from the bold style alone.
  const int thin = f.grid->pen_width();
  font.Style = fsBold;
  f.grid->set_font(&font);
  EXPECT_EQ(f.grid->pen_width(), 2 * thin);
  EXPECT_EQ(f.grid->get_font()->Style, TFontStyles(fsBold));
}

TEST(Browse_Grid, PaintThinningIsEachGridsOwn) {
  Browse_Form a, b;
  // A long line in row 5 gives both grids enough columns for the cells asked about below.
  for (KV_browse* g : {static_cast<KV_browse*>(a.grid), static_cast<KV_browse*>(b.grid)}) g->add_line(std::string(200, 'x'), 5);
  // One sweep along a row: the first cell paints the row, the next ones nothing.
  EXPECT_TRUE(a.grid->check_draw(0, 5));
  EXPECT_FALSE(a.grid->check_draw(1, 5));
  // The other grid has painted nothing of its row 5: its cell 2 paints.
  EXPECT_TRUE(b.grid->check_draw(2, 5));
  // Grid a still continues from its own cell 1. If both grids shared one memory of the last cell,
  // b's cell 2 would have passed for a continuation of a's sweep and painted nothing.
  EXPECT_FALSE(a.grid->check_draw(2, 5));
  // Out of sequence the row paints again from that cell.
  EXPECT_TRUE(a.grid->check_draw(4, 5));
  // Cell 4 after cell 2 skips one, and row 6 starts a new sweep; either way the row has to be
  // painted again.
  EXPECT_TRUE(a.grid->check_draw(0, 6));
}

// A framed table drawn by the grid: its lines run on unbroken from box to box and row to
// row, with the thin and the bold pen. VESSARO_PNG_DIR set: the pictures go there.
TEST(Browse_Grid, FramedTableDrawsUnbrokenLines) {
  // The literals are cut after a code where text follows, because a hex escape takes in every hex
  // digit after it: "\xB3ab" would be read as one oversized character. B3, B9, BF and CA are
  // frames only in the full set, which a new grid uses.
  const std::vector<std::string> table = {
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
      "\xBA" "Pozycja" "\xBA" " Ilo\x9C\xE6" "\xBA",
      "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD\xCD\xB9",
      "\xBA" " \xA3\xF3g   " "\xBA" " 12,5 " "\xBA",
      "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD7\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
      "\xBA" " \xDB\xDB\xDD   " "\xBA" "   3  " "\xBA",
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
      "\xDA\xC4\xC4\xC2\xC4\xC4\xBF",
      "\xB3" "ab" "\xC5" "cd" "\xB3",
      "\xC0\xC4\xC4\xC1\xC4\xC4\xD9",
  };
  struct Row {
    const char* name;
    TFontStyles style;
    const char* png;
  };
  // The same checks run with both pens because the two place their line ends by different rules.
  const Row rows[] = {{"thin pen", 0, "browse_table.png"}, {"bold pen", fsBold, "browse_table_bold.png"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Browse_Form f(360, 240);
    TFont font;
    font.Name = "Courier New";
    font.Size = 12;
    font.Style = row.style;
    f.grid->set_font(&font);
    f.grid->set_color(0, clBlack);
    f.grid->set_color(1, clWhite);
    f.serve(table);
    f.grid->fill(&f, 0);
    const QImage img = f.shot();
    if (const char* dir = std::getenv("VESSARO_PNG_DIR")) img.save(QString::fromLocal8Bit(dir) + "/" + row.png);

    KV_browse& g = *f.grid;
    const QPoint o = f.client_origin();
    const int lw = g.letter_width(), h = g.DefaultRowHeight();
    // Takes client coordinates and adds the viewport offset. Anything darker than middle grey
    // counts as ink, so smoothed letter edges do not decide the result.
    auto ink = [&](int x, int y) { return qGray(img.pixel(o.x() + x, o.y() + y)) < 128; };
    // Row 0: the top line of ╔═══╦═══╗ at cy - w from the first box's centre to the last's.
    const Frame_Box first = frame_box(0, 0, 0, lw, g.letter_height());
    // Character 15 is the last of the 16 in the top row, the ╗.
    const Frame_Box last = frame_box(0, 0, 15, lw, g.letter_height());
    const int w = g.pen_width();
    int gaps = 0;
    // Counts the pixels without ink, the end points included. A single break where two boxes meet
    // is enough to fail.
    for (int x = first.center_x(); x <= last.center_x(); ++x) gaps += !ink(x, first.center_y() - w);
    EXPECT_EQ(gaps, 0);
    // The left double line ║ from row 0's centre down to row 6's: unbroken at cx - w.
    gaps = 0;
    // Rows are h apart, so this walk crosses six row boundaries, where strokes shorter than their
    // row would leave holes.
    for (int y = first.center_y(); y <= 6 * h + first.center_y(); ++y) gaps += !ink(first.center_x() - w, y);
    EXPECT_EQ(gaps, 0);
    // Between the two lines of a double frame there is paper.
    EXPECT_FALSE(ink(first.center_x(), 3 * h + first.center_y()));
    // ██▌ in row 5, boxes 2 to 4: two whole boxes and a half, without gaps.
    const Frame_Box block = frame_box(0, 5 * h, 2, lw, g.letter_height());
    int blank = 0;
    // Spans two whole boxes and the left half of the third, over the full height of the box.
    for (int x = block.left; x < block.left + 2 * lw + lw / 2; ++x)
      for (int y = block.top; y <= block.bottom; ++y) blank += !ink(x, y);
    EXPECT_EQ(blank, 0);
    // The last pixel column of the third box has to be paper, since ▌ fills only its left half.
    EXPECT_FALSE(ink(block.left + 3 * lw - 1, block.top + h / 2));
    // The letters stay letters: row 3's text has ink where "Łóg" stands.
    int letters = 0;
    // Covers characters 2 to 4 of the row, after the ║ and a blank, and keeps 2 pixels away from
    // the row's upper and lower edge. The bytes A3 and F3 are in neither code set, so they stay in
    // the text string.
    for (int x = 2 + 2 * lw; x < 2 + 5 * lw; ++x)
      for (int y = 3 * h + 2; y < 4 * h - 2; ++y) letters += ink(x, y);
    EXPECT_GT(letters, 20);
  }
}

}  // namespace
