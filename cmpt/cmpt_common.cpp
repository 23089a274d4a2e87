/*
 * Draws the parts that grid and tree views share: gradients, frames, tree signs and connecting
 * lines, a corner button, and cell text that is plain or HTML. Colours may be system values, so
 * the arithmetic resolves them with ColorToRGB before splitting them into channels. Frames, tree
 * signs and gradient bands all end in fill_rect_color, which puts the canvas's brush back. Cell
 * text passes from grid_draw_text, which sets margins and keeps numbers whole, to draw_utf_text,
 * which picks the canvas's DrawText or DrawHTML over a surface that restores the font.
 */
#include "cmpt/cmpt_common.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "cmpt/html_text.h"
#include "kv/kvtxlib/smp_tree.h"
#include "platform/win/codepage.h"

using namespace vcl;

// --- KV_Colors -----------------------------------------------------------------------
KV_Colors::KV_Colors()
    : colors_{clBtnHighlight,      clBtnShadow,         clBtnFace,           clBtnFace,
              RGB(255, 253, 235), RGB(255, 218, 89),   RGB(255, 236, 172),  RGB(255, 217, 170),
              RGB(254, 174, 66),  RGB(255, 187, 110),  RGB(255, 0, 0)} {}

void KV_Colors::set_color(int index, TColor color) {
  // An index outside the table is ignored, and changed() is not called for it.
  if (index < 0 || index >= kci_count) return;
  colors_[index] = color;
  changed();
}

// Derives two sets of three shades by lightening each base colour by 10, 40 and 80 percent of its
// distance to white. A channel of 100 becomes 115 (mid), 162 (lo) and 224 (hi). changed() runs
// once, after all six are stored.
void KV_Colors::set_gradient_colors(TColor selection, TColor focus) {
  colors_[kci_sel_gradient_mid] = lighten_color(selection, 10);
  colors_[kci_sel_gradient_lo] = lighten_color(selection, 40);
  colors_[kci_sel_gradient_hi] = lighten_color(selection, 80);
  colors_[kci_focus_gradient_mid] = lighten_color(focus, 10);
  colors_[kci_focus_gradient_lo] = lighten_color(focus, 40);
  colors_[kci_focus_gradient_hi] = lighten_color(focus, 80);
  changed();
}

void KV_Colors::Assign(const TPersistent* source) {
  // The types must match exactly: an object of a class derived from KV_Colors is not copied.
  // changed() is called whether or not anything was copied.
  if (source && typeid(*source) == typeid(KV_Colors))
    std::copy(std::begin(static_cast<const KV_Colors*>(source)->colors_),
              std::end(static_cast<const KV_Colors*>(source)->colors_), colors_);
  changed();
}

// --- Colour arithmetic ---------------------------------------------------------------
namespace {

int clamp_channel(int v) { return std::clamp(v, 0, 255); }

// Applies f to red, green and blue separately and clamps each result to 0..255, so f may
// overshoot. The result is a plain RGB value that no longer follows the system colour it came
// from.
template <class F> TColor per_channel(TColor color, F f) {
  const TColor c = ColorToRGB(color);
  return RGB(clamp_channel(f(GetRValue(c))), clamp_channel(f(GetGValue(c))), clamp_channel(f(GetBValue(c))));
}

}  // namespace

TColor shift_color(TColor color, int delta) {
  return per_channel(color, [&](int ch) { return ch + delta; });
}

// Moves each channel the given percentage of the way to 255: 0 leaves the colour as it is and 100
// gives white. The integer division drops the fraction.
TColor lighten_color(TColor color, int percent) {
  return per_channel(color, [&](int ch) { return ch + (255 - ch) * percent / 100; });
}

// Averages each pair of channels, rounding down, and only then adds delta: 100 and 201 with delta
// 10 give 150 + 10 = 160.
TColor blend_colors(TColor c1, TColor c2, int delta) {
  const TColor a = ColorToRGB(c1), b = ColorToRGB(c2);
  return RGB(clamp_channel(((GetRValue(a) + GetRValue(b)) >> 1) + delta),
             clamp_channel(((GetGValue(a) + GetGValue(b)) >> 1) + delta),
             clamp_channel(((GetBValue(a) + GetBValue(b)) >> 1) + delta));
}

void face_gradient_colors(const KV_Colors* colors, TColor& hi, TColor& lo) {
  // Both gradient colours equal to clBtnFace count as no choice, just like a null colors, and the
  // pair is then derived from the system's face colour.
  if (colors && !(colors->GradientLo() == clBtnFace && colors->GradientHi() == clBtnFace)) {
    hi = colors->GradientHi();
    lo = colors->GradientLo();
    return;
  }
  const TColor f = ColorToRGB(clBtnFace);
  const int r = GetRValue(f), g = GetGValue(f), b = GetBValue(f);
  // A nearly black face can hardly go darker, so it serves as lo and only hi moves; a nearly white
  // one serves as hi and only lo moves. Other faces move both ways: a grey of 200 gives 182 and
  // 218, while 240 gives 200 and 240.
  if (r < 25 && g < 25 && b < 25) {
    lo = f;
    hi = shift_color(f, 70);
  } else if (r > 225 && g > 225 && b > 225) {
    lo = shift_color(f, -40);
    hi = f;
  } else {
    lo = shift_color(f, -18);
    hi = shift_color(f, 18);
  }
}

// Band 0 gives c1 and band 14 gives c2, with even steps between: from 0 to 140, band 7 gives 70.
TColor gradient_band_color(TColor c1, TColor c2, int band) {
  const TColor a = ColorToRGB(c1), b = ColorToRGB(c2);
  auto mix = [&](int x, int y) { return int(std::lround(x + band * (y - x) / 14.0)); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// --- Fills and lines -----------------------------------------------------------------
void fill_rect_color(TCanvas* canvas, const TRect& rect, TColor color) {
  // An empty or inverted rectangle draws nothing; fill_gradient_rect relies on this when rounding
  // leaves a band without height.
  if (!canvas || rect.right <= rect.left || rect.bottom <= rect.top) return;
  TBrush saved;
  saved.Assign(canvas->Brush);
  canvas->Brush.Color = ColorToRGB(color);
  canvas->Brush.Style = TBrushStyle::bsSolid;
  canvas->FillRect(rect);
  canvas->Brush.Assign(saved);
}

void draw_horz_line(TCanvas* canvas, int x1, int y, int x2, TColor color) {
  fill_rect_color(canvas, {x1, y, x2, y + 1}, color);
}

void draw_vert_line(TCanvas* canvas, int x, int y1, int y2, TColor color) {
  fill_rect_color(canvas, {x, y1, x + 1, y2}, color);
}

void fill_gradient_rect(TCanvas* canvas, const TRect& rect, TColor c1, TColor c2) {
  if (ColorToRGB(c1) == ColorToRGB(c2)) {
    fill_rect_color(canvas, rect, c1);
    return;
  }
  // A band's bottom is rounded by the same formula as the next band's top, so neighbours meet
  // without gap or overlap. The min keeps a band inside the rectangle.
  const double step = rect.Height() / 14.0;
  for (int band = 0; band < 15; ++band) {
    const int top = rect.top + int(std::lround(band * step));
    const int bottom = std::min(rect.bottom, rect.top + int(std::lround((band + 1) * step)));
    fill_rect_color(canvas, {rect.left, top, rect.right, bottom}, gradient_band_color(c1, c2, band));
  }
}

void fill_canvas_gradient(TCanvas* canvas, const TRect* rect, TColor top, TColor bottom) {
  if (rect) fill_gradient_rect(canvas, *rect, top, bottom);
}

void draw_raised_frame(TCanvas* canvas, const TRect& r, const KV_Colors* colors, bool raised) {
  const KV_Colors defaults;
  // A null colors means the default palette, which must live as long as this call because the
  // pointer refers to it.
  if (!colors) colors = &defaults;
  // right and bottom lie just outside the rectangle, hence the - 1 for those edges. The dark right
  // edge is drawn last and so takes the corner pixels it shares with the light top line. A frame
  // that is not raised gets only its bottom and right edges.
  if (raised) {
    draw_horz_line(canvas, r.left, r.top, r.right, colors->BorderHi());
    draw_vert_line(canvas, r.left, r.top, r.bottom, colors->BorderHi());
    draw_horz_line(canvas, r.left, r.bottom - 1, r.right, colors->BorderLo());
  } else {
    draw_horz_line(canvas, r.left, r.bottom - 1, r.right + 1, colors->BorderLo());
  }
  draw_vert_line(canvas, r.right - 1, r.top, r.bottom, colors->BorderLo());
}

// --- Tree signs and lines ------------------------------------------------------------
void draw_tree_sign(TCanvas* canvas, TPoint p, bool expanded) {
  // A 9 by 9 box: the fill in line colour leaves a one-pixel border around the white 7 by 7
  // inside. The bars cross at offset 4, the middle; the vertical one turns the minus into a plus.
  fill_rect_color(canvas, {p.x, p.y, p.x + 9, p.y + 9}, kv_tree_line_color);
  fill_rect_color(canvas, {p.x + 1, p.y + 1, p.x + 8, p.y + 8}, clWhite);
  draw_horz_line(canvas, p.x + 2, p.y + 4, p.x + 7, clBlack);
  if (!expanded) draw_vert_line(canvas, p.x + 4, p.y + 2, p.y + 7, clBlack);
}

namespace {

// A node marked no_expand is drawn as a leaf even when it has children.
bool shows_children(const Smp_Node* node) { return node->first_child() && !node->no_expand; }

// The dotted pen of the tree lines, with the canvas's own put back afterwards.
class Tree_Pen_Scope {
public:
  explicit Tree_Pen_Scope(TCanvas* canvas) : canvas_(canvas) {
    saved_.Assign(canvas->Pen);
    canvas->Pen.Color = kv_tree_line_color;
    canvas->Pen.Width = 1;
    canvas->Pen.Style = TPenStyle::psDot;
    canvas->Pen.dashes = {1, 1};
  }
  ~Tree_Pen_Scope() { canvas_->Pen.Assign(saved_); }
  // A copy would put the saved pen back a second time, at a moment of its own.
  Tree_Pen_Scope(const Tree_Pen_Scope&) = delete;
  Tree_Pen_Scope& operator=(const Tree_Pen_Scope&) = delete;
  void line(int x1, int y1, int x2, int y2) {
    canvas_->MoveTo(x1, y1);
    canvas_->LineTo(x2, y2);
  }

private:
  TCanvas* canvas_;
  TPen saved_;
};

}  // namespace

// Gives the indent of a node: 10 pixels a level, counting the base level as one. With base level
// 1, depth 3 gives 30, or 36 with extra. A base-level node that shows no children needs no room
// for a sign and gets 0.
int tree_node_offset(const Smp_Node* node, int base_level, bool extra) {
  if (!node) return 0;
  if (node->depth() == base_level && !shows_children(node)) return 0;
  return (node->depth() - base_level + 1) * 10 + (extra ? 6 : 0);
}

void draw_tree_lines(TCanvas* canvas, const Smp_Node* node, const Smp_Node* next_node, const Smp_Node* base_node,
                     bool first_is_base, int left, int top, int bottom, int text_top) {
  if (!canvas || !node) return;
  const int base_level = base_node ? base_node->depth() : 0;
  const int cy = canvas->TextHeight("Wy");
  // The lines join the row at the middle of its first text line, not of the whole row, so tall
  // wrapped rows still line up with their sign.
  const int y_m = top + text_top + cy / 2 + 2;
  const int x = left + 8 + tree_node_offset(node, base_level, false);
  const bool first = first_is_base && node == base_node;
  const bool deeper = node->depth() > base_level;
  const bool last_child = node->parent() && node->parent()->last_child() == node;
  Tree_Pen_Scope pen(canvas);

  if (shows_children(node)) {
    // The sign's middle row falls on y_m, as the sign is 9 high and starts 4 above it.
    const int sign_left = x - 15, sign_top = y_m - 4;
    draw_tree_sign(canvas, {sign_left, sign_top}, node->expanded);
    pen.line(x - 1, y_m, sign_left + 9, y_m);
    if (node->parent() && !first && deeper) {
      // This is x - 21, the same column a leaf uses below, so siblings with and without children
      // share one vertical line.
      const int lx = sign_left - 6;
      pen.line(sign_left - 2, y_m, lx, y_m);
      // After a last child nothing follows in this column, so the line only joins the row to the
      // one above; otherwise it runs the full height.
      if (last_child)
        pen.line(lx, y_m, lx, top - 1);
      else
        pen.line(lx, top, lx, bottom);
    }
    // The stem under the sign is drawn only when the next row really is a child of this node.
    if (node->expanded && next_node && next_node->parent() == node)
      pen.line(sign_left + 4, sign_top + 9, sign_left + 4, bottom);
  } else if (!first && deeper) {
    pen.line(x - 2, y_m, x - 21, y_m);
    const bool continues = !node->parent() || (next_node && next_node->parent() == node->parent() && !last_child);
    if (continues)
      pen.line(x - 21, top, x - 21, bottom);
    else
      pen.line(x - 21, y_m, x - 21, top - 1);
  }

  // The lines of the ancestors that have siblings still to come.
  int k = 2;
  // k must grow for skipped ancestors too, since it sets the column: the parent's line is at x -
  // 31 and the grandparent's at x - 41, each 10 further left.
  for (const Smp_Node* a = node->parent(); a && a->depth() > base_level; a = a->parent(), ++k) {
    if (a->parent() && a->parent()->last_child() == a) continue;
    if (!a->parent() && !a->next()) continue;
    const int lx = x - (10 * k + 11);
    pen.line(lx, top, lx, bottom);
  }
}

// --- Corner button -------------------------------------------------------------------
void draw_corner_button(TCanvas* canvas, const TRect& rect, bool pressed, const KV_Colors* colors) {
  // A pressed button swaps the gradient's ends and moves its picture one pixel right and down. The
  // canvas must not be null. The pen is not restored: it stays solid, one pixel wide and in the
  // tree line colour.
  const KV_Colors defaults;
  if (!colors) colors = &defaults;
  if (pressed)
    fill_gradient_rect(canvas, rect, colors->GradientLo(), colors->GradientHi());
  else
    fill_gradient_rect(canvas, rect, colors->GradientHi(), colors->GradientLo());
  const int cx = (rect.left + rect.right) / 2 + (pressed ? 1 : 0);
  const int cy = (rect.top + rect.bottom) / 2 + (pressed ? 1 : 0);
  canvas->Pen.Color = clBlack;
  canvas->Pen.Style = TPenStyle::psSolid;
  canvas->Pen.Width = 1;
  canvas->Pen.dashes.clear();
  canvas->Polyline({{cx - 2, cy + 3}, {cx - 5, cy + 3}, {cx - 5, cy - 4}, {cx + 3, cy - 4}, {cx + 3, cy + 1}});
  canvas->MoveTo(cx - 1, cy - 4);
  canvas->LineTo(cx - 1, cy + 1);
  canvas->MoveTo(cx - 5, cy - 2);
  canvas->LineTo(cx + 3, cy - 2);
  canvas->Polyline({{cx, cy + 2}, {cx + 4, cy + 2}, {cx + 2, cy + 4}, {cx + 1, cy + 3}, {cx + 3, cy + 3}});
  draw_raised_frame(canvas, rect, colors, true);
  canvas->Pen.Color = kv_tree_line_color;
}

// --- Text ----------------------------------------------------------------------------
UTF_Text::UTF_Text(std::u16string t) {
  // The marker counts only as the first character and is removed, so text holds just what is to be
  // drawn; html remembers that it was there.
  if (!t.empty() && t.front() == kv_html_marker) {
    html = true;
    text = t.substr(1);
  } else {
    text = std::move(t);
  }
}

namespace {

// DrawHTML on a canvas: the canvas's font is the base font; the variants are made
// from it for the call and the canvas gets its font and colour back at the end.
class Canvas_Html_Surface : public Html_Surface {
public:
  explicit Canvas_Html_Surface(TCanvas* canvas) : canvas_(canvas) { base_.Assign(canvas->Font); }
  ~Canvas_Html_Surface() override { canvas_->Font.Assign(base_); }
  Canvas_Html_Surface(const Canvas_Html_Surface&) = delete;
  Canvas_Html_Surface& operator=(const Canvas_Html_Surface&) = delete;

  int line_height() override { return canvas_->TextHeight("Źy"_cp); }
  // Each variant starts again from base_, so styles never pile up from one run to the next. The
  // colour is carried over because set_text_color changes it independently of the style.
  void select_style(unsigned style) override {
    const TColor color = canvas_->Font.Color;
    canvas_->Font.Assign(base_);
    canvas_->Font.Color = color;
    if (style == 0) return;
    // Of the base style only strikeout survives; bold, italic and underline come from the flags
    // alone. Style 0 has already returned with the base font unchanged.
    TFontStyles s = base_.Style & fsStrikeOut;
    if (style & hs_bold) s |= fsBold;
    if (style & hs_italic) s |= fsItalic;
    if (style & hs_underline) s |= fsUnderline;
    canvas_->Font.Style = s;
    if (style & (hs_superscript | hs_subscript)) {
      const int ppi = canvas_->PixelsPerInch;
      canvas_->Font.SetHeight(int(base_.Height(ppi) * 0.92), ppi);
    }
  }
  int text_width(std::u16string_view text) override {
    TRect r{0, 0, 10000, 10000};
    // DT_CALCRECT only measures and paints nothing. DT_NOPREFIX makes an ampersand count as a
    // character of its own.
    canvas_->DrawText(text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return r.Width();
  }
  void draw_text(std::u16string_view text, const TRect& rect, unsigned format) override {
    TRect r = rect;
    // The background goes down before the text and covers only the text's measured width, cut off
    // at the right edge of the rectangle.
    if (highlight_) {
      TRect extent = r;
      canvas_->DrawText(text, extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      fill_rect_color(canvas_, {r.left, r.top, std::min(r.right, extent.right), r.bottom}, highlight_color_);
    }
    canvas_->DrawText(text, r, format & ~DT_CALCRECT);
  }
  TColor text_color() const override { return canvas_->Font.Color; }
  void set_text_color(TColor color) override { canvas_->Font.Color = color; }
  void set_highlight(bool on, TColor background) override {
    highlight_ = on;
    highlight_color_ = background;
  }
  TPoint current_position() const override { return canvas_->PenPos; }

private:
  TCanvas* canvas_;  // not owned
  TFont base_;
  bool highlight_ = false;
  TColor highlight_color_ = clWhite;
};

}  // namespace

int draw_utf_text(const UTF_Text& t, TCanvas* canvas, TRect& rect, unsigned format) {
  if (!canvas) return 0;
  if (!t.html) return canvas->DrawText(std::u16string_view(t.text), rect, format | DT_NOPREFIX);
  Canvas_Html_Surface surface(canvas);
  // Centring is done here by measuring the HTML first and narrowing rect to its width: with 101
  // spare pixels, left moves by 50 and right by 51. DT_CENTER is removed so that it is not applied
  // again. The caller sees the changed rect.
  if ((format & DT_CENTER) && !(format & DT_CALCRECT)) {
    format &= ~DT_CENTER;
    TRect measure{0, 0, 10000, 10000};
    DrawHTML(&surface, t.text.c_str(), int(t.text.size()), &measure, format | DT_CALCRECT);
    const int spare = rect.Width() - measure.Width();
    if (spare > 0) {
      rect.left += spare / 2;
      rect.right -= spare - spare / 2;
    }
  }
  return DrawHTML(&surface, t.text.c_str(), int(t.text.size()), &rect, format);
}

namespace {

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Replaces the blanks between digit groups with no-break spaces, keeping the length, and returns
// whether the text is nothing but a number. "4 555,00" is joined and gives true; in "12 34" the
// second group has two digits, so the blank stays and the result is false.
bool join_number_groups(std::u16string& text) {
  // Most cells hold words alone: without a digit there is nothing to join, and no number.
  const auto first_digit = std::find_if(text.begin(), text.end(), is_digit);
  if (first_digit == text.end()) return false;
  bool whole_number = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u' ' && i > 0 && is_digit(text[i - 1])) {
      // The group before: one to three digits after a non-digit (or the start).
      std::size_t start = i;
      while (start > 0 && is_digit(text[start - 1])) --start;
      // The reader joins the words of a line with two blanks: a number printed as two
      // text runs ("4", "555,00") comes with two between its groups.
      std::size_t blanks = i;
      while (blanks < text.size() && text[blanks] == u' ') ++blanks;
      std::size_t end = blanks;
      while (end < text.size() && is_digit(text[end])) ++end;
      const bool group_before = i - start <= 3 || (start > 0 && text[start - 1] == u'\u00A0');
      if (group_before && blanks - i <= 2 && end - blanks == 3) {
        std::fill(text.begin() + std::ptrdiff_t(i), text.begin() + std::ptrdiff_t(blanks), u'\u00A0');
        // Goes on at the first digit of the next group, which then serves as the group before a
        // further blank: "1 234 567" is joined in two steps. The continue also keeps the replaced
        // blank from clearing whole_number.
        i = blanks - 1;
        continue;
      }
    }
    const bool number_char = is_digit(c) || c == u',' || c == u'.' || c == u'-' || c == u'\u00A0';
    if (!number_char) whole_number = false;
  }
  return whole_number;
}

int grid_draw_text(TCanvas* canvas, int margin, TColor color, TRect& rect, std::string_view text, unsigned format) {
  if (!canvas) return 0;
  // In the Symbol font the bytes of its signs (the check mark, the summation sign) are
  // those signs, not Windows-1250 letters.
  UTF_Text t(canvas->text_for_font(text).toStdU16String());
  // "4 555,00" in a narrow column stays one number on one line: read as "4" over
  // "555,00" it would be another quantity. Too wide for its cell, it ends in an
  // ellipsis, so that no shorter number seems to stand there.
  if (join_number_groups(t.text)) format = (format & ~unsigned(DT_WORDBREAK)) | DT_SINGLELINE | DT_END_ELLIPSIS;
  // The two pixels taken off at the top and at the bottom are the 4 added to each height returned
  // below.
  TRect r{rect.left + margin / 2, rect.top + 2, rect.right - margin / 2, rect.bottom - 2};
  format |= DT_EDITCONTROL;
  if (format & DT_CALCRECT) {
    const int height = draw_utf_text(t, canvas, r, format);
    // When measuring, the caller gets back the inset text rectangle, not the cell's.
    rect = r;
    return height + 4;
  }
  // DrawText centres vertically only single lines, so wrapped text is measured first and its top
  // moved down by half the spare height: 40 pixels of room for 16 of text give 12. Text taller
  // than the cell starts at the top.
  if ((format & DT_VCENTER) && (format & DT_WORDBREAK)) {
    TRect measure = r;
    const int height = draw_utf_text(t, canvas, measure, format | DT_CALCRECT);
    const int spare = r.Height() - height;
    if (spare > 0) r.top += spare / 2;
  }
  // The colour goes through the canvas's font because both the plain and the HTML path read it
  // there.
  const TColor saved = canvas->Font.Color;
  canvas->Font.Color = color;
  const int height = draw_utf_text(t, canvas, r, format);
  canvas->Font.Color = saved;
  return height + 4;
}
