#pragma once
// The colour set shared by the grids, panels and buttons, and the drawing helpers every
// grid cell and panel caption goes through: fills, one-pixel lines, colour arithmetic,
// raised frames, the tree signs and lines, the column grid's corner button and the text
// output (markup texts go to DrawHTML). All of it runs on the GUI thread.
#include <functional>
#include <string>
#include <string_view>

#include "platform/vcl/vcl_classes.h"
#include "platform/vcl/vcl_graphics.h"

class Smp_Node;

// The eleven colours, in the order of their index.
enum KV_Color_Index : int {
  kci_border_hi, kci_border_lo, kci_gradient_hi, kci_gradient_lo, kci_sel_gradient_hi, kci_sel_gradient_mid,
  kci_sel_gradient_lo, kci_focus_gradient_hi, kci_focus_gradient_mid, kci_focus_gradient_lo, kci_error_color,
  kci_count,
};

class KV_Colors : public vcl::TPersistent {
public:
  KV_Colors();

  // Called with the set after every change (also when a value stays the same).
  std::function<void(KV_Colors*)> OnChange;

  vcl::TColor get_color(int index) const { return index >= 0 && index < kci_count ? colors_[index] : vcl::clNone; }
  // An index outside 0..10 is ignored.
  void set_color(int index, vcl::TColor color);
  // Selection and focus gradients, each lightened 10, 40 and 80 per cent from one
  // colour (mid, lo, hi); one notification.
  void set_gradient_colors(vcl::TColor selection, vcl::TColor focus);
  // Copies the colours only from a set of exactly this class; notifies in any case.
  void Assign(const vcl::TPersistent* source);

  vcl::TColor BorderHi() const { return colors_[kci_border_hi]; }
  vcl::TColor BorderLo() const { return colors_[kci_border_lo]; }
  vcl::TColor GradientHi() const { return colors_[kci_gradient_hi]; }
  vcl::TColor GradientLo() const { return colors_[kci_gradient_lo]; }
  vcl::TColor SelGradientHi() const { return colors_[kci_sel_gradient_hi]; }
  vcl::TColor SelGradientMid() const { return colors_[kci_sel_gradient_mid]; }
  vcl::TColor SelGradientLo() const { return colors_[kci_sel_gradient_lo]; }
  vcl::TColor FocusGradientHi() const { return colors_[kci_focus_gradient_hi]; }
  vcl::TColor FocusGradientMid() const { return colors_[kci_focus_gradient_mid]; }
  vcl::TColor FocusGradientLo() const { return colors_[kci_focus_gradient_lo]; }
  vcl::TColor ErrorColor() const { return colors_[kci_error_color]; }

private:
  void changed() {
    if (OnChange) OnChange(this);
  }
  vcl::TColor colors_[kci_count];
};

// --- Colour arithmetic (system colours are resolved first; channels clamped 0..255) ---
vcl::TColor shift_color(vcl::TColor color, int delta);
// channel + (255 - channel) * percent / 100, truncated; a negative percent darkens.
vcl::TColor lighten_color(vcl::TColor color, int percent);
// (channel1 + channel2) / 2 + delta.
vcl::TColor blend_colors(vcl::TColor c1, vcl::TColor c2, int delta);
// The header gradient pair: from the button face when both gradient colours are it,
// else the set's own pair.
void face_gradient_colors(const KV_Colors* colors, vcl::TColor& hi, vcl::TColor& lo);
// The colour of band i (0..14) of a 14-step gradient.
vcl::TColor gradient_band_color(vcl::TColor c1, vcl::TColor c2, int band);

// --- Fills and lines -----------------------------------------------------------------
void fill_rect_color(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor color);
// One-pixel lines x1..x2 at y, and x at y1..y2 (the end pixel excluded).
void draw_horz_line(vcl::TCanvas* canvas, int x1, int y, int x2, vcl::TColor color);
void draw_vert_line(vcl::TCanvas* canvas, int x, int y1, int y2, vcl::TColor color);
// A vertical gradient in 15 bands of height / 14 (the last one clipped away, so c2
// itself is never drawn); equal colours give one solid fill.
void fill_gradient_rect(vcl::TCanvas* canvas, const vcl::TRect& rect, vcl::TColor c1, vcl::TColor c2);
// The estimate model's wrapper of fill_gradient_rect for a canvas: it lives here so
// that the estimate model stays free of the windows.
void fill_canvas_gradient(vcl::TCanvas* canvas, const vcl::TRect* rect, vcl::TColor top, vcl::TColor bottom);
void draw_raised_frame(vcl::TCanvas* canvas, const vcl::TRect& rect, const KV_Colors* colors, bool raised);

// --- Tree signs and lines -------------------------------------------------------------
inline constexpr vcl::TColor kv_tree_line_color = 0xC0C0C0;
// The 9 x 9 plus (collapsed) or minus (expanded) square with its top-left at point.
void draw_tree_sign(vcl::TCanvas* canvas, vcl::TPoint point, bool expanded);
// 0 for a node on the base level without children (or marked childless); otherwise
// (depth - base_level + 1) * 10, plus 6 with extra.
int tree_node_offset(const Smp_Node* node, int base_level, bool extra);
// The tree structure of one row: sign, dotted connectors and the ancestors' lines.
void draw_tree_lines(vcl::TCanvas* canvas, const Smp_Node* node, const Smp_Node* next_node, const Smp_Node* base_node,
                     bool first_is_base, int left, int top, int bottom, int text_top);

// The column grid's corner button (gradient, table glyph, raised frame).
void draw_corner_button(vcl::TCanvas* canvas, const vcl::TRect& rect, bool pressed, const KV_Colors* colors);

// --- Text -----------------------------------------------------------------------------
// A text to draw: plain, or markup when it started with U+0163 (kept without it).
struct UTF_Text {
  UTF_Text() = default;
  explicit UTF_Text(std::u16string text);
  std::u16string text;
  bool html = false;
};
inline constexpr char16_t kv_html_marker = 0x0163;

// Draws (or with DT_CALCRECT measures) the text; a markup text centred with DT_CENTER is
// measured and drawn in a rectangle narrowed to its width. The drawn height.
int draw_utf_text(const UTF_Text& text, vcl::TCanvas* canvas, vcl::TRect& rect, unsigned format);
// The blanks between a number's thousands groups ("4 555,00", "1 234 567") become
// no-break spaces, so that word wrapping keeps the number whole. True when the text is
// one number and nothing else (digits, signs, separators and such blanks).
bool join_number_groups(std::u16string& text);
// The text routine of every grid cell: a Windows-1250 text inset by margin / 2 at the
// sides and 2 at top and bottom, in colour, with DT_EDITCONTROL. With DT_VCENTER and
// DT_WORDBREAK a wrapped text is centred vertically by hand (DrawText centres single
// lines only). The text height plus 4.
int grid_draw_text(vcl::TCanvas* canvas, int margin, vcl::TColor color, vcl::TRect& rect, std::string_view text,
                   unsigned format);
