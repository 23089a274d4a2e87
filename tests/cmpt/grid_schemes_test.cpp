/*
 * Checks the built-in text styles of the grids and their life as shared tables. The first test
 * compares chosen entries of the default screen and print schemes, with names in the single-byte
 * encoding the _cp literals produce. The second runs create_grid_fonts and free_grid_fonts in
 * pairs and looks at the global font arrays, the element tables and the hook through which a new
 * TSizeForm gets its look.
 */
#include <gtest/gtest.h>

#include "cmpt/grid_schemes.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

TEST(Grid_Schemes, DefaultSchemesHoldTheirEntriesInWindows1250) {
  const auto screen = default_screen_text_elems();
  const auto print = default_print_text_elems();
  struct Row {
    const char* name;
    const TEXT_ELEM& elem;
    const char* text;
    int attribute, font;
    vcl::TColor color, back;
  };
  // Values with high byte 0x80 are VCL system colour numbers; those with 00 hold blue, green, red,
  // so 0x0059DAFF is red FF, green DA, blue 59.
  const Row rows[] = {
      {"first screen entry, system colours", screen[0], "Markowany tekst", 0, 0, 0x8000000E, 0x8000000D},
      {"table header", screen[1], "Nagłówek tabeli"_cp, 3, 2, 0x007F007F, 0x8000000F},
      {"marked field", screen[4], "Pole wyróżnione"_cp, 6, 0, 0, 0x0059DAFF},
      {"unavailable field", screen[8], "Pole niedostępne"_cp, 3, 0, 0x80000012, 0x8000000F},
      {"active tab keeps the 0xFF high byte", screen[12], "Zakładka aktywna"_cp, 0, 1, 0xFF, 0xFF00000F},
      {"last screen entry", screen[18], "Nazwa kosztorysu", 7, 9, 0x00FF00FF, 0x00FFFFFF},
      {"print preview", print[0], "Podgląd wydruku tekstowego"_cp, 3, 0, 0, 0x00FFFFFF},
      {"page header and footer", print[6], "Nagłówek i stopka strony"_cp, 2, 6, 0, 0x00FFFFFF},
      {"last print entry", print[10], "Arial", 3, 10, 0, 0x00FFFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.elem.name, row.text);
    EXPECT_EQ(row.elem.attribute, row.attribute);
    EXPECT_EQ(row.elem.font_index, row.font);
    EXPECT_EQ(row.elem.text_color, row.color);
    EXPECT_EQ(row.elem.back_color, row.back);
  }
  // An index has to stay below the font count of its own scheme. The rows above reach 9 on screen
  // and 10 in print, so the print scheme needs at least 11 fonts.
  for (const TEXT_ELEM& e : screen) EXPECT_LT(e.font_index, kv_screen_font_count) << e.name;
  for (const TEXT_ELEM& e : print) EXPECT_LT(e.font_index, kv_print_font_count) << e.name;
}

TEST(Grid_Schemes, InstalledForTheFormsAndFreedAgainRepeatedly) {
  install_qt_ui();
  // An empty name and a zero height mark an unused KV_FONT; the checks after free_grid_fonts look
  // for the same state.
  EXPECT_TRUE(KV_FONT{}.font.name.empty());
  EXPECT_EQ(KV_FONT{}.metrics.text_height, 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    create_grid_fonts();
    EXPECT_EQ(grid_screen_text_elems[15].name, "Nazwa rozdziału"_cp);
    for (const KV_FONT& f : grid_screen_fonts) EXPECT_GT(f.metrics.text_height, 0);
    for (const KV_FONT& f : grid_print_fonts) EXPECT_FALSE(f.font.name.empty());
    EXPECT_EQ(TSizeForm::look_hook(), &app_look_hook);

    // A form made now copies the tables it is to be styled with.
    TSizeForm form(nullptr);
    // Compared by address: the form's look points at the global tables and holds no fonts of its
    // own.
    EXPECT_EQ(form.look().screen_fonts, &grid_screen_fonts);
    EXPECT_EQ(form.look().screen_text_elements, grid_screen_text_elems.data());
    EXPECT_EQ(form.look().screen_text_element_count, grid_screen_elem_count);
    EXPECT_EQ(form.look().print_fonts, &grid_print_fonts);
    EXPECT_EQ(form.look().print_text_elements, grid_print_text_elems.data());

    free_grid_fonts();
    for (const KV_FONT& f : grid_screen_fonts) EXPECT_TRUE(f.font.name.empty());
    for (const KV_FONT& f : grid_print_fonts) EXPECT_EQ(f.metrics.text_height, 0);
    // With the hook cleared, a form made from here on no longer goes through app_look_hook. The
    // form above is still alive now and is destroyed at the end of the round, after the tables
    // were freed.
    EXPECT_EQ(TSizeForm::look_hook(), nullptr);
  }
}
