/*
 * Checks the default screen and print fonts, their text form in ini values, and the pens for
 * printed lines. Parsing a font takes a fallback request that supplies missing items and returns a
 * new one, while parsing a print element changes the set in place. That set of elements is also
 * what the pens are made from, together with the printer, if there is one.
 */
#include "kv/kvtxlib/kv_std_fonts.h"

#include <gtest/gtest.h>
#include "platform/win/codepage.h"

TEST(KvStdFonts, DefaultTablesAndSizeZero) {
  Kv_Scripted_Ui ui;
  const Kv_Screen_Fonts screen = kv_default_screen_fonts(ui);
  EXPECT_EQ(screen[3].font, (Kv_Font_Request{"Courier New", 8, Kv_Font_Pitch::fixed, 0, 238}));
  EXPECT_EQ(screen[7].font, (Kv_Font_Request{"Tahoma", 8, Kv_Font_Pitch::default_pitch, kv_font_italic, 238}));
  EXPECT_GT(screen[0].metrics.text_height, 0);
  const Kv_Print_Fonts print = kv_default_print_fonts(ui);
  EXPECT_EQ(print[9].font, (Kv_Font_Request{"Marlett", 10, Kv_Font_Pitch::default_pitch, 0, 1}));
  EXPECT_EQ(print[10].font.size_points, 1);

  struct Row { int screen_width; int size; };
  // Size 0 leaves the choice to the screen width: 8 points at 640 and 800, 10 points at 1024 and
  // 1920.
  for (const Row r : {Row{640, 8}, Row{800, 8}, Row{1024, 10}, Row{1920, 10}}) {
    SCOPED_TRACE(r.screen_width);
    EXPECT_EQ(kv_make_font("Tahoma", 0, Kv_Font_Pitch::default_pitch, 0, 238, r.screen_width).size_points, r.size);
  }
}

TEST(KvStdFonts, IniValuesRoundTripAndCharsetZeroReadsAs238) {
  const Kv_Font_Request font{"Arial", 9, Kv_Font_Pitch::fixed, kv_font_bold | kv_font_underline, 238};
  EXPECT_EQ(kv_font_ini_value(font), "9, 2, 5, Arial, 238");
  EXPECT_EQ(kv_parse_font_ini_value(kv_font_ini_value(font), {}), font);
  EXPECT_EQ(kv_parse_font_ini_value("10, 0, 0, Tahoma, 0", {})->charset, 238);
  EXPECT_FALSE(kv_parse_font_ini_value("", font));
  EXPECT_EQ(kv_parse_font_ini_value("12", font)->name, "Arial");  // missing items stay

  Kv_Print_Elements e = kv_default_print_elements();
  EXPECT_EQ(kv_print_element_ini_value(e, 2), "5, Krawędź zewnętrzna"_cp);
  EXPECT_EQ(kv_print_element_ini_value(e, 4), "1, 1, Numer strony");
  EXPECT_TRUE(kv_parse_print_element_ini_value(e, 5, "3, whatever"));
  EXPECT_EQ(e.line_spacing, 3);
  EXPECT_FALSE(kv_parse_print_element_ini_value(e, 1, ""));
  // Elements are numbered from 1 but edges from 0, so element 1 is edges[0]. The refused empty
  // value leaves its width of 2 alone.
  EXPECT_EQ(e.edges[0].width, 2);
}

TEST(KvStdFonts, PrintPensFollowThePrinter) {
  const Kv_Print_Elements e = kv_default_print_elements();
  struct Row { const char* name; bool has_printer; Kv_Printer_Info printer; Kv_Pen_Style style; int width; int on; int off; };
  const Row rows[] = {
      {"no printer: scaled to 600", false, {}, Kv_Pen_Style::user_dashes, 2, 6, 13},
      {"300 dpi printer", true, {false, 300}, Kv_Pen_Style::user_dashes, 2, 3, 6},
      {"PDF printer: dotted, twice as wide", true, {true, 1200}, Kv_Pen_Style::dot, 4, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A null printer stands for none and gives the 600 dpi dashes, 6 on and 13 off; at 300 dpi
    // they are about half, 3 and 6. The PDF row doubles the width from 2 to 4 and needs no dash
    // lengths.
    const auto pens = kv_print_pen_specs(e, r.has_printer ? &r.printer : nullptr);
    EXPECT_EQ(pens[0].style, Kv_Pen_Style::solid);
    EXPECT_EQ(pens[0].width, 2);
    EXPECT_EQ(pens[1].width, 5);
    EXPECT_EQ(pens[2].style, r.style);
    EXPECT_EQ(pens[2].width, r.width);
    EXPECT_EQ(pens[2].dashes[0], r.on);
    EXPECT_EQ(pens[2].dashes[1], r.off);
  }
}
