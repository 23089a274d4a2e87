#pragma once
// Texts with a little markup: <b>/<strong>, <i>/<em>, <u>, <sup>, <sub>, <font color=...>,
// two highlights (<hl> green, <sl> magenta), <br> and <p>, wrapped inside a rectangle.
// The tokenizer and the layout are plain code; the layout draws and measures through a
// small surface interface, so it is tested without windows and drawn on a canvas by
// draw_utf_text.
#include <cstddef>
#include <string_view>

#include "platform/vcl/vcl_types.h"

// Tag codes; an end tag adds 0x100. 0 is a word (or an unknown tag, drawn as text).
enum Html_Tag_Code : int {
  htc_word = 0, htc_bold = 1, htc_line_break = 2, htc_font = 3, htc_green_highlight = 4, htc_italic = 5,
  htc_paragraph = 6, htc_magenta_highlight = 7, htc_subscript = 8, htc_superscript = 9, htc_underline = 10,
  htc_end_tag = 0x100, htc_end_of_text = -1,
};

// Style bits.
enum : unsigned { hs_bold = 1, hs_italic = 2, hs_underline = 4, hs_superscript = 8, hs_subscript = 16 };

struct Html_Token {
  int code = htc_end_of_text;
  std::size_t begin = 0;   // first character of the token (after the skipped whitespace)
  std::size_t length = 0;  // a tag's closing '>' and the whitespace it swallows included
};

// Blank, tab, line feed and NUL (a carriage return is not whitespace).
bool is_html_space(char16_t c);
// The token at pos; pos moves past it. The whitespace flag becomes true when it was or
// when whitespace precedes the token; a block tag clears it.
Html_Token get_html_token(std::u16string_view text, std::size_t& pos, bool& whitespace);
// The value of a hexadecimal digit; any other character counts as 0.
int hex_digit(char16_t c);
// The colour of a font tag token ("<font color=#RRGGBB>"), read only inside the token:
// a digit past its end counts as 0. False when the tag names no colour (the text after
// "<font " does not begin with "color=").
bool parse_html_color(std::u16string_view tag, vcl::TColor& color);

// What the layout draws and measures on.
class Html_Surface {
public:
  virtual ~Html_Surface() = default;
  // The height of the line (of the base font's two-character sample "Źy").
  virtual int line_height() = 0;
  // Selects the font of a style (bits above); style 0 is the base font.
  virtual void select_style(unsigned style) = 0;
  virtual int text_width(std::u16string_view text) = 0;  // in the selected font
  virtual void draw_text(std::u16string_view text, const vcl::TRect& rect, unsigned format) = 0;
  virtual vcl::TColor text_color() const = 0;
  virtual void set_text_color(vcl::TColor color) = 0;
  // A highlight on: opaque background of that colour; off: transparent.
  virtual void set_highlight(bool on, vcl::TColor background) = 0;
  // Origin and width when no rectangle is given.
  virtual vcl::TPoint current_position() const { return {}; }
  virtual int device_width() const { return 0; }
};

// Draws the text (count < 0: up to the terminator or the view's end) by the DrawText
// flags; DT_CALCRECT only measures and sets the rectangle to the text's extent.
// Returns 0 without a surface or text; with DT_CALCRECT and a rectangle its new height
// + 2; otherwise the vertical offset of the last line.
int DrawHTML(Html_Surface* surface, const char16_t* text, int count, vcl::TRect* rect, unsigned format);
