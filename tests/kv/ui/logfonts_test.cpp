// The report engine's font tables as LOGFONTA records, and the edge pens asked of a
// printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kv/kvtxlib/ui/kv_font_objects.h"
#include "kv/kvtxlib/ui/kv_logfonts.h"
#include "platform/vcl/vcl_printers.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

Kv_Font_Entry entry(const char* name, int size, Kv_Font_Pitch pitch, unsigned styles, int charset = 238) {
  Kv_Font_Entry e;
  e.font = {name, size, pitch, styles, charset};
  return e;
}

// Three fonts unlike each other in everything a record holds.
const std::vector<Kv_Font_Entry> fonts = {
    entry("Tahoma", 8, Kv_Font_Pitch::default_pitch, 0),
    entry("Arial", 10, Kv_Font_Pitch::variable, kv_font_bold | kv_font_italic),
    entry("Courier New", 12, Kv_Font_Pitch::fixed, kv_font_underline | kv_font_strike_out, 0),
};

struct Expected {
  int height;
  int weight;
  int italic, underline, strike_out;
  int charset, pitch;
  const char* face;
};

// lfWidth has to be 0, which lets Windows choose the character width that fits the height.
void expect_record(const win::LOGFONTA& lf, const Expected& e) {
  EXPECT_EQ(lf.lfHeight, e.height);
  EXPECT_EQ(lf.lfWidth, 0);
  EXPECT_EQ(lf.lfWeight, e.weight);
  EXPECT_EQ(lf.lfItalic, e.italic);
  EXPECT_EQ(lf.lfUnderline, e.underline);
  EXPECT_EQ(lf.lfStrikeOut, e.strike_out);
  EXPECT_EQ(lf.lfCharSet, e.charset);
  EXPECT_EQ(lf.lfPitchAndFamily, e.pitch);
  EXPECT_STREQ(lf.lfFaceName, e.face);
}

// Heights are size * ppi / 72, rounded and negated; a negative lfHeight means character height
// rather than cell height. At 96 the sizes 8, 10 and 12 give 10.67, 13.33 and 16, hence -11, -13
// and -16.
const Expected tahoma_96 = {-11, 400, 0, 0, 0, 238, 0, "Tahoma"};
const Expected arial_96 = {-13, 700, 1, 0, 0, 238, 2, "Arial"};
const Expected courier_96 = {-16, 400, 0, 1, 1, 0, 1, "Courier New"};

TEST(Logfonts, FontTableEntriesBecomeRecordsAtTheResolution) {
  struct Row {
    const char* name;
    int ppi;
    std::vector<Expected> records;
  };
  // At 600 the same sizes give 66.67, 83.33 and 100. Only the height changes with the resolution;
  // weight, styles, charset and pitch stay as they were.
  const Row rows[] = {
      {"96 pixels per inch", 96, {tahoma_96, arial_96, courier_96}},
      {"600 pixels per inch", 600,
       {{-67, 400, 0, 0, 0, 238, 0, "Tahoma"}, {-83, 700, 1, 0, 0, 238, 2, "Arial"},
        {-100, 400, 0, 1, 1, 0, 1, "Courier New"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without elements the count of 3 walks the font table from its start.
    const Kv_Logfonts table = make_logfonts(nullptr, 3, fonts, r.ppi);
    ASSERT_EQ(table.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      expect_record(table[i], r.records[i]);
    }
  }
}

TEST(Logfonts, TextElementsNameTheirFontsAndAnIndexOutsideTheTableTakesTheFirst) {
  std::vector<Kv_Text_Element> elements(4);
  elements[0].font_index = 2;
  elements[1].font_index = 1;
  elements[2].font_index = 7;   // a settings file's number past the table
  elements[3].font_index = -1;
  const Kv_Logfonts table = make_logfonts(elements.data(), 4, fonts, 96);
  ASSERT_EQ(table.size(), 4u);
  // Elements 0 and 1 pick fonts 2 and 1; 7 and -1 lie outside the three entries, on either side,
  // and both fall back to font 0.
  const Expected expected[] = {courier_96, arial_96, tahoma_96, tahoma_96};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    expect_record(table[i], expected[i]);
  }
  // Past the table without elements, too.
  const Kv_Logfonts more = make_logfonts(nullptr, 5, fonts, 96);
  expect_record(more[4], tahoma_96);
}

TEST(Logfonts, EmptyTablesJoiningAndFreeing) {
  EXPECT_TRUE(make_logfonts(nullptr, 0, fonts, 96).empty());
  const Kv_Logfonts no_fonts = make_logfonts(nullptr, 2, {}, 96);
  // An empty font table leaves nothing to fall back on: the records asked for are still made, but
  // with height 0.
  ASSERT_EQ(no_fonts.size(), 2u);
  EXPECT_EQ(no_fonts[1].lfHeight, 0);

  const Kv_Logfonts a = make_logfonts(nullptr, 1, fonts, 96);
  Kv_Logfonts b = make_logfonts(nullptr, 3, fonts, 96);
  const Kv_Logfonts joined = join_logfonts(a, b);
  // One record of a and then three of b, so b's Courier New lands at index 3.
  ASSERT_EQ(joined.size(), 4u);
  expect_record(joined[0], tahoma_96);
  expect_record(joined[3], courier_96);
  free_logfonts(b);
  EXPECT_TRUE(b.empty());
  // Zero capacity shows that the memory itself is given back, which clear() alone would not do.
  EXPECT_EQ(b.capacity(), 0u);
}

TEST(Logfonts, AFaceNameLongerThanTheRecordIsCut) {
  const win::LOGFONTA lf = kv_logfont({std::string(40, 'x'), 8, Kv_Font_Pitch::default_pitch, 0, 238}, 96);
  // lfFaceName has 32 bytes including the closing zero, so 31 of the 40 characters remain.
  EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
}

TEST(Print_Pens, TheDottedEdgeAsksThePrinter) {
  test_support::Temp_Dir dir;
  const Kv_Print_Elements elements = kv_default_print_elements();
  vcl::TPrinter pdf;
  ASSERT_TRUE(pdf.SetPdfFile(dir.file("a.pdf")));
  auto pens = make_print_pens(elements, &pdf);
  EXPECT_EQ(pens[2]->Style, vcl::TPenStyle::psDot);
  EXPECT_EQ(pens[2]->Width, 4);
  // Without a printer: 600 pixels per inch, as the measure-only device has.
  pens = make_print_pens(elements, static_cast<const vcl::TPrinter*>(nullptr));
  ASSERT_EQ(pens[2]->dashes.size(), 2u);
  // The dash lengths count in pen widths, so multiplying by Width gives pixels: 6.25 at 600 pixels
  // per inch is 0.75 point.
  EXPECT_DOUBLE_EQ(pens[2]->dashes[0] * pens[2]->Width, 6.25);
}

}  // namespace
