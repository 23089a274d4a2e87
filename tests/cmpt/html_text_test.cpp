/*
 * Checks a small HTML renderer from the bottom up: splitting text into tokens, reading a colour
 * out of a font tag, and laying words out with DrawHTML. The layout tests draw on a
 * Recording_Surface, whose fixed character widths and line height make each expected coordinate a
 * matter of simple sums. DrawHTML selects a style, measures with it and then draws, and the
 * surface keeps each drawn piece with the style and colour in force at that moment. No window or
 * real font is involved.
 */
#include "cmpt/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/vcl_graphics.h"

using namespace vcl;

namespace {

// Every character 10 pixels wide (a blank 4), 5 more in bold; lines 16 high.
class Recording_Surface : public Html_Surface {
public:
  // One draw_text call together with the surface state it was made under, since style and colour
  // are not among the call's arguments.
  struct Draw {
    std::u16string text;
    TRect rect;
    unsigned style;
    TColor color;
    unsigned format;
  };
  int line_height() override { return 16; }
  void select_style(unsigned s) override { style = s; }
  // The width depends on the style selected last, so a bold word has to be measured after
  // select_style. "two" is 30 wide in plain text and 45 in bold.
  int text_width(std::u16string_view t) override {
    int w = 0;
    for (char16_t c : t) w += c == u' ' ? 4 : (style & hs_bold) ? 15 : 10;
    return w;
  }
  void draw_text(std::u16string_view t, const TRect& r, unsigned format) override {
    draws.push_back({std::u16string(t), r, style, color, format});
  }
  TColor text_color() const override { return color; }
  void set_text_color(TColor c) override { color = c; }
  void set_highlight(bool on, TColor) override { highlighted = on; }

  unsigned style = 0;
  TColor color = clBlack;
  bool highlighted = false;
  std::vector<Draw> draws;
};

// Collects the tokens up to the end marker, which is not stored. pos and ws are carried from call
// to call: each call goes on where the last one stopped. Tokens hold offsets into text, not copies
// of it.
std::vector<Html_Token> tokens_of(std::u16string_view text) {
  std::vector<Html_Token> out;
  size_t pos = 0;
  bool ws = false;
  for (Html_Token t = get_html_token(text, pos, ws); t.code != htc_end_of_text; t = get_html_token(text, pos, ws))
    out.push_back(t);
  return out;
}

TEST(Html_Tokenizer, TagsAndWords) {
  struct Row { const char* name; std::u16string text; std::vector<int> codes; };
  // An end tag is its start code with htc_end_tag added, and an unknown one is htc_end_tag alone.
  // Names match by their beginning and the longer match wins: "break" starts with both b and br
  // and gives a line break, while "bold" gives htc_bold.
  const Row rows[] = {
      {"words and a bold pair", u"a<b>b</b>c", {htc_word, htc_bold, htc_word, htc_bold | htc_end_tag, htc_word}},
      {"a longer name starting with a table name", u"<bold>x", {htc_bold, htc_word}},
      {"break reads as br", u"<break>", {htc_line_break}},
      {"upper case", u"<STRONG>x</EM>", {htc_bold, htc_word, htc_italic | htc_end_tag}},
      {"blank before the bracket makes it text", u"<b >", {htc_word, htc_word}},
      {"unknown start tag is a word", u"<xyz>", {htc_word}},
      {"unknown end tag", u"</xyz>", {htc_end_tag}},
      {"font takes parameters", u"<font color=#FF0000>r</font>", {htc_font, htc_word, htc_font | htc_end_tag}},
      {"sub and sup", u"<sub>1</sub><sup>2</sup>",
       {htc_subscript, htc_word, htc_subscript | htc_end_tag, htc_superscript, htc_word,
        htc_superscript | htc_end_tag}},
      {"whitespace only", u" \t\n", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int> codes;
    for (const Html_Token& t : tokens_of(r.text)) codes.push_back(t.code);
    EXPECT_EQ(codes, r.codes);
  }
}

TEST(Html_Tokenizer, UnknownTagKeepsItsBracketsAndBlockTagsSwallowBlanks) {
  const std::u16string text = u"<xyz>a<br>   b";
  const auto t = tokens_of(text);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(text.substr(t[0].begin, t[0].length), u"<xyz>");
  EXPECT_EQ(text.substr(t[2].begin, t[2].length), u"<br>   ");  // the blanks after a block tag
  EXPECT_EQ(text.substr(t[3].begin, t[3].length), u"b");
}

TEST(Html_Tokenizer, WhitespaceFlag) {
  size_t pos = 0;
  bool ws = false;
  const std::u16string text = u"a <p>b";
  get_html_token(text, pos, ws);
  EXPECT_FALSE(ws);
  get_html_token(text, pos, ws);  // blank, then a block tag: cleared again
  EXPECT_FALSE(ws);
  // The flag goes in as well as out, so it is reset before a new text is begun.
  ws = false;
  pos = 0;
  const std::u16string bold = u"a <b>b";
  get_html_token(bold, pos, ws);
  get_html_token(bold, pos, ws);
  EXPECT_TRUE(ws);  // a non-block tag keeps it for the next word
}

TEST(Html_Color, ParsedInsideTheTokenOnly) {
  struct Row { const char* name; std::u16string tag; bool found; TColor color; };
  // Missing or unreadable digits count as 0 in their own place: F_ gives red 0xF0, and #12 fills
  // red while green and blue stay 0.
  const Row rows[] = {
      {"hash", u"<font color=#FF8000>", true, RGB(0xFF, 0x80, 0x00)},
      {"no hash", u"<font color=0000FF>", true, RGB(0, 0, 0xFF)},
      {"double quotes", u"<font color=\"#00FF00\">", true, RGB(0, 0xFF, 0)},
      {"single quotes, lower case", u"<font COLOR='ff0000'>", true, RGB(0xFF, 0, 0)},
      {"two blanks: no colour", u"<font  color=#FF0000>", false, 0},
      {"non-hex digit counts as 0", u"<font color=#F_0000>", true, RGB(0xF0, 0, 0)},
      // The token ends early: the missing digits are 0 (nothing past it is read).
      {"short value", u"<font color=#12", true, RGB(0x12, 0, 0)},
      {"bare", u"<font", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A start value that is none of the expected colours, so a parser that reports success without
    // storing a colour is noticed.
    TColor c = 0x123456;
    EXPECT_EQ(parse_html_color(r.tag, c), r.found);
    if (r.found) {
      EXPECT_EQ(c, r.color);
    }
  }
}

TEST(Html_Color, ShortTokenDoesNotReadTheTextThatFollows) {
  // "<font color=#12<b>..." stops at '<': the digits of the text after it stay out.
  Recording_Surface s;
  // Were the parser to read on, the six characters 12<b>3 would give green 0x0B and blue 0x03
  // instead of zeros.
  const std::u16string text = u"<font color=#12<b>34>x";
  TRect r{0, 0, 200, 100};
  // The length -1 goes with a zero-terminated string, as in the Win32 DrawText call.
  DrawHTML(&s, text.c_str(), -1, &r, 0);
  ASSERT_FALSE(s.draws.empty());
  EXPECT_EQ(s.draws.back().color, RGB(0x12, 0, 0));
}

// Reduces the recorded draws to word and left edge, which is what the horizontal layout tests
// compare.
std::vector<std::pair<std::u16string, int>> words_at(const Recording_Surface& s) {
  std::vector<std::pair<std::u16string, int>> out;
  for (const auto& d : s.draws) out.push_back({d.text, d.rect.left});
  return out;
}

TEST(Html_Layout, BlanksComeFromTheTextNotTheTags) {
  Recording_Surface tight;
  TRect r{0, 0, 500, 100};
  DrawHTML(&tight, u"one<b>two</b>three", -1, &r, 0);
  using W = std::vector<std::pair<std::u16string, int>>;
  // "one" takes 30 pixels and the bold "two" 45, so the third word starts at 75. A tag by itself
  // adds no width.
  EXPECT_EQ(words_at(tight), (W{{u"one", 0}, {u"two", 30}, {u"three", 75}}));

  Recording_Surface spaced;
  DrawHTML(&spaced, u"one <b>two</b> three", -1, &r, 0);
  // A bold blank is 4 wide as well in this surface.
  EXPECT_EQ(words_at(spaced), (W{{u"one", 0}, {u"two", 34}, {u"three", 83}}));
}

TEST(Html_Layout, UnknownTagsAndEndTags) {
  Recording_Surface s;
  TRect r{0, 0, 500, 100};
  DrawHTML(&s, u"a<q>b</q>c", -1, &r, 0);
  using W = std::vector<std::pair<std::u16string, int>>;
  // The unknown start tag is laid out as a word of three characters, 30 pixels, which moves "b" to
  // 40. The unknown end tag leaves no trace, so "c" follows directly at 50.
  EXPECT_EQ(words_at(s), (W{{u"a", 0}, {u"<q>", 10}, {u"b", 40}, {u"c", 50}}));
}

TEST(Html_Layout, FontColourPushAndPop) {
  struct Row { const char* name; std::u16string text; TColor inside; };
  const Row rows[] = {
      {"hash", u"<font color=#0000FF>x</font>y", RGB(0, 0, 0xFF)},
      {"no hash", u"<font color=0000FF>x</font>y", RGB(0, 0, 0xFF)},
      {"quoted", u"<font color=\"0000FF\">x</font>y", RGB(0, 0, 0xFF)},
      {"two blanks keep the colour", u"<font  color=#0000FF>x</font>y", clBlack},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Recording_Surface s;
    TRect rect{0, 0, 500, 100};
    DrawHTML(&s, r.text.c_str(), -1, &rect, 0);
    ASSERT_EQ(s.draws.size(), 2u);
    EXPECT_EQ(s.draws[0].color, r.inside);
    // The colour from before the font tag is back after its end tag, also where the tag carried no
    // readable colour.
    EXPECT_EQ(s.draws[1].color, clBlack);
  }
}

TEST(Html_Layout, UnmatchedEndTagsKeepTheStartingColour) {
  Recording_Surface s;
  // Differs from the default black, so falling back to a fixed colour instead of the surface's own
  // would show.
  s.color = RGB(1, 2, 3);
  TRect r{0, 0, 500, 100};
  DrawHTML(&s, u"</font>x", -1, &r, 0);
  ASSERT_EQ(s.draws.size(), 1u);
  EXPECT_EQ(s.draws[0].color, RGB(1, 2, 3));
}

TEST(Html_Layout, LineAndParagraphBreaks) {
  struct Row { const char* name; std::u16string text; unsigned format; std::vector<int> tops; };
  const Row rows[] = {
      {"br", u"a<br>b", 0, {0, 16}},
      {"p at the start adds nothing", u"<p>a", 0, {0}},
      {"p after text adds a line and a half", u"a<p>b", 0, {0, 24}},
      {"single line ignores both", u"a<br>b<p>c", DT_SINGLELINE, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Recording_Surface s;
    TRect rect{0, 0, 500, 100};
    DrawHTML(&s, r.text.c_str(), -1, &rect, r.format);
    std::vector<int> tops;
    for (const auto& d : s.draws) tops.push_back(d.rect.top);
    EXPECT_EQ(tops, r.tops);
  }
}

TEST(Html_Layout, WrappingAndLongWords) {
  Recording_Surface s;
  TRect r{0, 0, 50, 100};
  // "aaa bbb" needs 30 + 4 + 30 = 64 pixels and only 50 are there. The blank at the break is
  // dropped, so "bbb" starts at the left edge.
  DrawHTML(&s, u"aaa bbb", -1, &r, DT_WORDBREAK);
  ASSERT_EQ(s.draws.size(), 2u);
  EXPECT_EQ(s.draws[1].rect.top, 16);
  EXPECT_EQ(s.draws[1].rect.left, 0);

  // A word wider than the rectangle widens the line rather than being cut.
  Recording_Surface wide;
  TRect narrow{0, 0, 20, 100};
  DrawHTML(&wide, u"abcdefgh", -1, &narrow, DT_WORDBREAK);
  ASSERT_EQ(wide.draws.size(), 1u);
  EXPECT_EQ(wide.draws[0].rect.right, 80);

  // A word glued to the previous one never moves to a new line.
  Recording_Surface glued;
  TRect r2{0, 0, 25, 100};
  // Together the words take 20 + 30 = 50 pixels in a width of 25, but a line may break only where
  // the text has a blank.
  DrawHTML(&glued, u"aa<b>bb</b>", -1, &r2, DT_WORDBREAK);
  ASSERT_EQ(glued.draws.size(), 2u);
  EXPECT_EQ(glued.draws[1].rect.top, 0);
}

TEST(Html_Layout, MeasureOnlySetsTheExtentAndDrawsNothing) {
  Recording_Surface s;
  // The width is 70: "aaa bbb" fits with 64, and adding " ccc" would make 98. Two lines result,
  // and the returned height is 2 more than the height put into the rectangle.
  TRect r{5, 7, 75, 100};
  const int h = DrawHTML(&s, u"aaa bbb ccc", -1, &r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_TRUE(s.draws.empty());
  EXPECT_EQ(r.right, 5 + 64);     // the widest line: "aaa bbb"
  EXPECT_EQ(r.bottom, 7 + 16 + 16);
  EXPECT_EQ(h, 32 + 2);
}

TEST(Html_Layout, SuperscriptSubscriptAndUnderlineGap) {
  Recording_Surface s;
  TRect r{0, 0, 500, 100};
  DrawHTML(&s, u"x<sup>2</sup> <sub>i</sub> <u>a b</u>", -1, &r, 0);
  // The seven draws are x, 2, i, then each underlined word followed by the blank for the gap
  // before it. The blank is drawn after its word, hence the comparisons of draws 4 with 3 and 6
  // with 5.
  ASSERT_EQ(s.draws.size(), 7u);
  EXPECT_EQ(s.draws[1].rect.top, -4);       // raised a quarter line
  EXPECT_EQ(s.draws[2].rect.bottom, 20);    // lowered a quarter line
  EXPECT_TRUE(s.draws[2].format & DT_BOTTOM);
  // Each underlined word after a blank gets a blank drawn in the gap before it, so the
  // underline runs on.
  EXPECT_EQ(s.draws[3].text, u"a");
  EXPECT_EQ(s.draws[4].text, u" ");
  EXPECT_EQ(s.draws[4].rect.right, s.draws[3].rect.left);
  EXPECT_EQ(s.draws[5].text, u"b");
  EXPECT_EQ(s.draws[6].rect.right, s.draws[5].rect.left);
}

TEST(Html_Layout, NoSurfaceOrText) {
  Recording_Surface s;
  TRect r{0, 0, 10, 10};
  EXPECT_EQ(DrawHTML(nullptr, u"x", -1, &r, 0), 0);
  EXPECT_EQ(DrawHTML(&s, nullptr, -1, &r, 0), 0);
}

}  // namespace
