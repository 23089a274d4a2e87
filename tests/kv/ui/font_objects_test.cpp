/*
 * Checks that a font from the program's table survives the way into a font object and back, and
 * that the pens for printing follow the kind and resolution of the printer.
 */
#include <gtest/gtest.h>

#include "kv/kvtxlib/ui/kv_font_objects.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "support/qt_app.h"

TEST(Font_Objects, TableFontsBecomeObjectsAndMeasureOnTheScreen) {
  install_qt_ui();
  const Kv_Screen_Fonts fonts = kv_default_screen_fonts(kv_ui());
  vcl::TFont font;
  kv_font_object(fonts[4].font, font);  // Arial 10 bold
  EXPECT_EQ(font.Name, "Arial");
  EXPECT_EQ(font.Size, 10);
  EXPECT_EQ(font.Style, unsigned(vcl::fsBold));
  // The object keeps the name Arial; only the Qt font made from it uses the substitute family.
  EXPECT_EQ(font.to_qfont().family(), "Liberation Sans");
  EXPECT_EQ(kv_font_request(font), fonts[4].font);
  // For whole numbers this means at least as tall as the first font.
  EXPECT_GT(fonts[4].metrics.text_height, fonts[0].metrics.text_height - 1);
  EXPECT_GT(fonts[0].metrics.average_char_width, 0);
}

TEST(Font_Objects, DottedEdgePenFollowsThePrinter) {
  const Kv_Print_Elements elements = kv_default_print_elements();
  struct Row {
    const char* name;
    bool pdf;
    int resolution;
    vcl::TPenStyle style;
    int width;
    double on_pixels;  // first dash in device pixels; 0 for a plain dotted pen
  };
  // The dash grows with the resolution, counted from 96 dpi: 600 / 96 = 6.25 pixels, and 96 / 96 =
  // 1.
  const Row rows[] = {
      {"PDF printer: dotted, twice as wide", true, 600, vcl::TPenStyle::psDot, 4, 0},
      {"600 dpi printer", false, 600, vcl::TPenStyle::psSolid, 2, 6.25},
      {"no printer counts as 600 dpi", false, 0, vcl::TPenStyle::psSolid, 2, 6.25},
      {"screen resolution", false, 96, vcl::TPenStyle::psSolid, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto pens = make_print_pens(elements, row.pdf, row.resolution);
    EXPECT_EQ(pens[0]->Width, 2);
    EXPECT_EQ(pens[1]->Width, 5);
    EXPECT_EQ(pens[2]->Style, row.style);
    EXPECT_EQ(pens[2]->Width, row.width);
    if (row.on_pixels > 0) {
      ASSERT_EQ(pens[2]->dashes.size(), 2u);
      // Dashes are stored in pen widths: at width 2 a dash of 3.125 is 6.25 pixels, and the gap is
      // twice that, 12.5.
      EXPECT_DOUBLE_EQ(pens[2]->dashes[0] * pens[2]->Width, row.on_pixels);
      EXPECT_DOUBLE_EQ(pens[2]->dashes[1] * pens[2]->Width, 2 * row.on_pixels);
    }
  }
}
