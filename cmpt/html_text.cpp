/*
 * Splits marked-up text into words and tags and draws or measures it word by word on an
 * Html_Surface. DrawHTML pulls tokens from get_html_token until the text ends; tags change the
 * style, the colours or the position, and the next word is set with the result. The two share the
 * whitespace flag: the tokenizer raises it when it skips blanks, and DrawHTML turns it into a
 * single blank and clears it after the word. Measuring runs the same loop without the drawing, so
 * the same width and flags give the same line breaks.
 */
#include "cmpt/html_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/vcl/vcl_graphics.h"

using namespace vcl;

namespace {

struct Html_Tag {
  std::u16string_view name;
  int code;
  bool takes_parameters;
  // A block tag drops the blanks on both sides of it, so the next line starts without an indent.
  bool block;
};

// Searched from the last entry down: the first name that starts the tag's name wins,
// so "bold" reads as "b" and "break" as "br".
constexpr std::array<Html_Tag, 12> html_tags{{
    {u"b", htc_bold, false, false},
    {u"br", htc_line_break, false, true},
    {u"em", htc_italic, false, false},
    {u"font", htc_font, true, false},
    {u"hl", htc_green_highlight, false, false},
    {u"i", htc_italic, false, false},
    {u"p", htc_paragraph, false, true},
    {u"sl", htc_magenta_highlight, false, false},
    {u"strong", htc_bold, false, false},
    {u"sub", htc_subscript, false, false},
    {u"sup", htc_superscript, false, false},
    {u"u", htc_underline, false, false},
}};

char16_t ascii_lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Only the text is lowered, so the prefix must be given in lower case.
bool starts_with_nocase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(text[i]) != prefix[i]) return false;
  return true;
}

const Html_Tag* find_tag(std::u16string_view name) {
  // Going backwards tries "br" before "b". A new name must therefore stand after any entry that is
  // a prefix of it, or it will never be found.
  for (auto it = html_tags.rbegin(); it != html_tags.rend(); ++it)
    if (starts_with_nocase(name, it->name)) return &*it;
  return nullptr;
}

bool ends_tag_name(char16_t c) { return is_html_space(c) || c == u'<' || c == u'>'; }

}  // namespace

bool is_html_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == 0; }

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

// Moves pos past the token and raises whitespace if blanks were skipped, but lowers it only for
// block tags. A blank before an inline tag thus stays pending for the word behind the tag.
Html_Token get_html_token(std::u16string_view text, std::size_t& pos, bool& whitespace) {
  if (pos < text.size() && is_html_space(text[pos])) whitespace = true;
  while (pos < text.size() && is_html_space(text[pos])) ++pos;
  Html_Token token;
  token.begin = pos;
  if (pos >= text.size()) return token;  // end of text

  std::size_t end = pos;
  if (text[pos] != u'<') {
    while (end < text.size() && !is_html_space(text[end]) && text[end] != u'<') ++end;
    token.code = htc_word;
    token.length = end - pos;
    pos = end;
    return token;
  }

  const bool end_tag = pos + 1 < text.size() && text[pos + 1] == u'/';
  const std::size_t name_begin = pos + (end_tag ? 2 : 1);
  std::size_t name_end = name_begin;
  while (name_end < text.size() && !ends_tag_name(text[name_end])) ++name_end;
  // A lone "<" has an empty name, matches no tag and comes out as a word, so "a < b" shows its
  // sign.
  const Html_Tag* tag = find_tag(text.substr(name_begin, name_end - name_begin));

  end = name_end;
  if (tag && tag->takes_parameters && !end_tag) {
    while (end < text.size() && text[end] != u'>' && text[end] != u'<') ++end;
  } else if (tag && (end >= text.size() || text[end] != u'>')) {
    tag = nullptr;  // "<b >" is text
  }
  if (end < text.size() && text[end] == u'>') ++end;

  if (tag) {
    // With a blank already pending, the blanks after an inline tag are swallowed too: "a <b> b"
    // shows one blank. In "a<b> b" they are left for the next call to find.
    const bool swallow = tag->block || whitespace;
    if (tag->block) whitespace = false;
    if (swallow)
      while (end < text.size() && is_html_space(text[end])) ++end;
    token.code = tag->code + (end_tag ? htc_end_tag : 0);
  } else {
    token.code = end_tag ? htc_end_tag : htc_word;
  }
  token.length = end - pos;
  pos = end;
  return token;
}

bool parse_html_color(std::u16string_view tag, TColor& color) {
  // "<font " is six characters; the parameters start at the seventh.
  if (tag.size() < 6) return false;
  std::u16string_view rest = tag.substr(6);
  if (!starts_with_nocase(rest, u"color=")) return false;
  rest.remove_prefix(6);
  if (!rest.empty() && (rest.front() == u'"' || rest.front() == u'\'')) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == u'#') rest.remove_prefix(1);
  int digits[6] = {};
  // Missing digits count as zero, as does a closing quote or ">": "#FF" gives red 255, green 0,
  // blue 0.
  for (std::size_t i = 0; i < 6 && i < rest.size(); ++i) digits[i] = hex_digit(rest[i]);
  color = RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
  return true;
}

namespace {

// Saved text colours of one call; beyond twelve a new colour is set without saving.
class Color_Stack {
public:
  explicit Color_Stack(Html_Surface& surface) : surface_(surface) { saved_[0] = surface.text_color(); }
  void push(TColor color) {
    if (count_ < int(saved_.size())) saved_[count_++] = surface_.text_color();
    surface_.set_text_color(color);
  }
  void pop() {
    // An empty stack gives the first slot's colour: an end tag without its start tag
    // goes back to the colour the call began with.
    surface_.set_text_color(count_ > 0 ? saved_[--count_] : saved_[0]);
  }

private:
  Html_Surface& surface_;
  std::array<TColor, 12> saved_{};
  int count_ = 0;
};

}  // namespace

int DrawHTML(Html_Surface* surface, const char16_t* text_ptr, int count, TRect* rect, unsigned format) {
  if (!surface || !text_ptr) return 0;
  std::u16string_view text = count < 0 ? std::u16string_view(text_ptr) : std::u16string_view(text_ptr, size_t(count));

  // Each word is drawn at its own left edge, so alignment flags would shift it inside its box;
  // aligning the whole text is up to the caller. DT_NOPREFIX keeps "&" as a plain character.
  format &= ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_EXPANDTABS);
  format |= DT_NOPREFIX;
  const bool calc_only = format & DT_CALCRECT;
  const bool single_line = format & DT_SINGLELINE;

  int left, top, width;
  if (rect) {
    left = rect->left;
    top = rect->top;
    width = rect->right - rect->left;
  } else {
    const TPoint p = surface->current_position();
    left = p.x;
    top = p.y;
    width = surface->device_width() - left;
  }
  width = std::max(width, 0);

  surface->select_style(0);
  // Taken from the plain style once and used for every line, whatever styles the words on it have.
  const int line_height = surface->line_height();
  int x = 0, y = 0, widest = 0;
  // No style equals -1, so the first word always selects its font and measures the blank.
  int current_style = -1;  // nothing selected for a word yet
  unsigned style = 0;
  int blank_width = 0;
  bool whitespace = false;
  Color_Stack colors(*surface);

  std::size_t pos = 0;
  for (;;) {
    const Html_Token token = get_html_token(text, pos, whitespace);
    if (token.code == htc_end_of_text) break;
    const std::u16string_view body = text.substr(token.begin, token.length);
    const bool end_tag = token.code & htc_end_tag;
    switch (token.code & ~htc_end_tag) {
      // The continue goes on with the next token of the outer loop; only words and unknown tags
      // get past the switch.
      case htc_bold: style = end_tag ? style & ~hs_bold : style | hs_bold; continue;
      case htc_italic: style = end_tag ? style & ~hs_italic : style | hs_italic; continue;
      case htc_underline: style = end_tag ? style & ~hs_underline : style | hs_underline; continue;
      case htc_superscript: style = end_tag ? style & ~hs_superscript : style | hs_superscript; continue;
      case htc_subscript: style = end_tag ? style & ~hs_subscript : style | hs_subscript; continue;
      case htc_line_break:
        if (!end_tag && !single_line) {
          y += line_height;
          x = 0;
        }
        continue;
      case htc_paragraph:
        if (!end_tag && !single_line) {
          // One and a half lines, 24 for a line height of 16; a paragraph tag that opens the text
          // adds nothing.
          if (token.begin > 0) y += line_height * 3 / 2;
          x = 0;
        }
        continue;
      case htc_font:
        if (end_tag) {
          colors.pop();
        } else if (TColor c; parse_html_color(body, c)) {
          colors.push(c);
        }
        continue;
      case htc_green_highlight:
      case htc_magenta_highlight:
        if (end_tag) {
          surface->set_highlight(false, 0);
          colors.pop();
        } else {
          const bool green = (token.code & ~htc_end_tag) == htc_green_highlight;
          surface->set_highlight(true, green ? RGB(0x38, 0xD8, 0x78) : RGB(0xFF, 0x0F, 0xC4));
          // White is pushed like a font colour, so the end tag can restore the earlier colour with
          // the same pop.
          colors.push(clWhite);
        }
        continue;
      default:
        break;
    }
    if (token.code != htc_word) continue;  // an unknown end tag is left out

    if (int(style) != current_style) {
      surface->select_style(style);
      current_style = int(style);
      blank_width = surface->text_width(u" ");
    }
    const int word_width = surface->text_width(body);
    if (word_width > width) width = word_width;  // a long word widens the line, never cut
    if (whitespace) x += blank_width;
    // A break needs a pending blank, so "a<b>b</b>" stays together. With width 100, a word of 30
    // that would start at 80 reaches 110 and moves to the next line without its blank; without
    // DT_WORDBREAK the line widens to 110 instead.
    if (x + word_width > width && whitespace) {
      if (format & DT_WORDBREAK) {
        y += line_height;
        x = 0;
      } else {
        width = x + word_width;
      }
    }
    if (!calc_only) {
      // A negative top means that lines advance towards smaller y values: with top -100 and line
      // height 20, the second line runs from -120 to -140.
      TRect r = top >= 0 ? TRect{left + x, top + y, left + width, top + y + line_height}
                         : TRect{left + x, top - y, left + width, top - y - line_height};
      unsigned word_format = format;
      if (style & hs_superscript) r.top -= line_height / 4;
      if (style & hs_subscript) {
        r.bottom += line_height / 4;
        // DrawText honours DT_BOTTOM only together with DT_SINGLELINE; the text then sits on the
        // lowered bottom edge.
        word_format |= DT_BOTTOM | DT_SINGLELINE;
      }
      surface->draw_text(body, r, word_format);
      // Blanks are not part of any word, so the underline across the gap is drawn as a separate
      // blank. A word wrapped to column 0 has no gap before it.
      if ((style & hs_underline) && whitespace && x >= blank_width) {
        TRect gap = r;
        gap.left = left + x - blank_width;
        gap.right = left + x;
        surface->draw_text(u" ", gap, word_format);
      }
    }
    x += word_width;
    widest = std::max(widest, x);
    whitespace = false;
  }
  surface->select_style(0);

  if (calc_only && rect) {
    rect->right = rect->left + widest;
    rect->bottom = top >= 0 ? top + y + line_height : top - (y + line_height);
    // Two lines of height 20 from a top of 0 set the bottom to 40 and return 42.
    return rect->bottom - rect->top + 2;
  }
  // This is the offset of the last line's top, so text on one line returns 0.
  return y;
}
