// What the report engine asks of the canvas: mapping modes, arcs, device-independent
// bitmaps, DrawText's drawn length, ellipses and tab stops.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cstring>

#include "platform/vcl/vcl_graphics.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// A white bitmap to draw on and look at pixel by pixel.
struct Sheet {
  TBitmap bmp;
  Sheet(int w, int h) { bmp.SetSize(w, h); }
  TCanvas& c() { return *bmp.Canvas(); }
  TColor at(int x, int y) { return c().Pixel(x, y); }
};

TEST(Vcl_Canvas_Mapping, AnisotropicStretchesTheWindowOntoTheViewport) {
  // A 600-dpi page of 4958 x 7008 shown on 496 x 701 pixels: a tenth.
  Sheet s(496, 701);
  TCanvas& c = s.c();
  EXPECT_EQ(c.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
  c.SetWindowExtEx(4958, 7008);
  c.SetViewportExtEx(496, 701);
  c.Brush.Color = clBlack;
  c.FillRect(Rect(1000, 2000, 2000, 3000));
  EXPECT_EQ(s.at(100, 200), clBlack);
  EXPECT_EQ(s.at(199, 299), clBlack);
  EXPECT_EQ(s.at(99, 200), clWhite);
  EXPECT_EQ(s.at(201, 200), clWhite);
  // The device's area in logical units.
  const TRect clip = c.ClipRect();
  EXPECT_NEAR(clip.right, 4958, 10);
  EXPECT_NEAR(clip.bottom, 7008, 10);
  // A window origin moves the logical point that lands on the device's corner.
  c.SetWindowOrgEx(1000, 2000);
  c.Brush.Color = clRed;
  c.FillRect(Rect(1000, 2000, 1100, 2100));
  EXPECT_EQ(s.at(0, 0), clRed);
  EXPECT_EQ(s.at(9, 9), clRed);
  EXPECT_EQ(s.at(11, 11), clWhite);
  // A one-pixel pen stays one pixel wide on the device.
  c.SetWindowOrgEx(0, 0);
  c.Pen.Color = clBlue;
  c.MoveTo(0, 5000);
  c.LineTo(4000, 5000);
  int blue_rows = 0;
  for (int y = 495; y <= 505; ++y) blue_rows += s.at(200, y) == clBlue;
  EXPECT_EQ(blue_rows, 1);
  // Back to device pixels.
  c.SetMapMode(MM_TEXT);
  c.Brush.Color = clLime;
  c.FillRect(Rect(300, 600, 310, 610));
  EXPECT_EQ(s.at(305, 605), clLime);
}

TEST(Vcl_Canvas_Mapping, TextIsMeasuredInLogicalUnits) {
  Sheet s(200, 100);
  TCanvas& c = s.c();
  c.Font.Name = "Arial";
  c.Font.SetHeight(-40);
  const int wide = c.TextWidth("Wyjg");
  c.SetMapMode(MM_ANISOTROPIC);
  c.SetWindowExtEx(2000, 1000);
  c.SetViewportExtEx(200, 100);
  EXPECT_EQ(c.TextWidth("Wyjg"), wide);
}

// LOGFONT's lfWidth, the average character width, stretches or narrows the letters; 0
// keeps the font's own. The canvas keeps the fonts apart by width.
TEST(Vcl_Canvas_Fonts, LogfontWidthStretchesTheLetters) {
  TCanvas c;
  win::LOGFONTA lf;
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfHeight = -40;
  assign_logfont(c.Font, lf, 96);
  const std::string sample = "Kosztorys inwestorski";
  const int natural = c.TextWidth(sample);
  const int average = QFontMetrics(c.Font.to_qfont(96)).averageCharWidth();
  ASSERT_GT(average, 0);
  struct Row { const char* name; int lf_width; double ratio; };
  const Row rows[] = {{"half as wide", average / 2, 0.5}, {"twice as wide", average * 2, 2.0}, {"own width", 0, 1.0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    lf.lfWidth = r.lf_width;
    assign_logfont(c.Font, lf, 96);
    EXPECT_EQ(c.Font.Width(96), r.lf_width);
    EXPECT_NEAR(double(c.TextWidth(sample)) / natural, r.ratio, 0.1 * r.ratio);
  }
  // A width given at one resolution is the same width at another.
  lf.lfWidth = 30;
  assign_logfont(c.Font, lf, 600);
  EXPECT_EQ(c.Font.Width(96), 5);
}

// A negative LOGFONT height is the character height; a positive one the cell height
// (the character and its internal leading), into which the letters shrink.
TEST(Vcl_Canvas_Fonts, APositiveHeightIsTheCellHeight) {
  TCanvas c;
  win::LOGFONTA lf;
  std::strcpy(lf.lfFaceName, "Arial");
  for (int h : {12, 20, 40}) {
    SCOPED_TRACE(h);
    lf.lfHeight = -h;
    assign_logfont(c.Font, lf, 96);
    EXPECT_EQ(c.Font.to_qfont(96).pixelSize(), h);
    lf.lfHeight = h;
    assign_logfont(c.Font, lf, 96);
    const QFont cell = c.Font.to_qfont(96);
    EXPECT_NEAR(QFontMetrics(cell).ascent() + QFontMetrics(cell).descent(), h, 1);
    EXPECT_LT(cell.pixelSize(), h);
  }
}

TEST(Vcl_Canvas_Shapes, ArcRunsCounterClockwiseFromStartToEnd) {
  Sheet s(101, 101);
  TCanvas& c = s.c();
  c.Pen.Color = clBlack;
  c.Pen.Width = 3;
  // From three o'clock to twelve: the top-right quarter only.
  c.Arc(0, 0, 101, 101, 100, 50, 50, 0);
  auto dark_in = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += s.at(x, y) != clWhite;
    return n;
  };
  EXPECT_GT(dark_in(51, 0, 101, 49), 50);
  EXPECT_EQ(dark_in(0, 0, 45, 45), 0);
  EXPECT_EQ(dark_in(0, 55, 101, 101), 0);
}

TEST(Vcl_Canvas_Shapes, RoundRectLeavesItsCornersOut) {
  Sheet s(60, 60);
  TCanvas& c = s.c();
  c.Brush.Color = clBlack;
  c.Pen.Color = clBlack;
  c.RoundRect(0, 0, 60, 60, 30, 30);
  EXPECT_EQ(s.at(1, 1), clWhite);
  EXPECT_EQ(s.at(58, 58), clWhite);
  EXPECT_EQ(s.at(30, 30), clBlack);
  EXPECT_EQ(s.at(30, 0), clBlack);
}

TEST(Vcl_Dib, PicturesGoThroughTheirDeviceIndependentForm) {
  QImage opaque(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) opaque.setPixel(x, y, qRgb(x * 50, y * 100, 7));
  const Dib dib = dib_from_image(opaque);
  ASSERT_EQ(dib.info.size(), 40u);
  EXPECT_EQ(dib.info[14], 24);             // bits a pixel
  EXPECT_EQ(dib.bits.size(), 16u * 3);     // 15 bytes a row padded to 16
  // Bottom-up: the first row in the bits is the picture's last.
  EXPECT_EQ(dib.bits[0], 7);
  EXPECT_EQ(dib.bits[1], 200);
  const QImage back = image_from_dib(dib.info.data(), dib.info.size(), dib.bits.data(), dib.bits.size());
  EXPECT_EQ(back, opaque);

  QImage translucent(2, 2, QImage::Format_ARGB32);
  translucent.fill(qRgba(10, 20, 30, 128));
  const Dib with_alpha = dib_from_image(translucent);
  EXPECT_EQ(with_alpha.info[14], 32);
  const QImage back_alpha =
      image_from_dib(with_alpha.info.data(), with_alpha.info.size(), with_alpha.bits.data(), with_alpha.bits.size());
  EXPECT_EQ(back_alpha.pixel(1, 1), qRgba(10, 20, 30, 128));
}

TEST(Vcl_Dib, PalettedAndTopDownPicturesRead) {
  // 2 x 2, 8 bits with a palette of two colours, top-down.
  std::vector<uint8_t> info(40 + 8, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) info[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(0, 40, 4);
  put(4, 2, 4);
  put(8, uint32_t(-2), 4);
  put(12, 1, 2);
  put(14, 8, 2);
  put(32, 2, 4);
  put(40, 0x0000FF, 4);  // palette 0: red (B, G, R order)
  put(44, 0xFF0000, 4);  // palette 1: blue
  const std::vector<uint8_t> bits = {0, 1, 0, 0, 1, 1, 0, 0};
  const QImage img = image_from_dib(info.data(), info.size(), bits.data(), bits.size());
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(0, 1), qRgb(255, 0, 0));
}

TEST(Vcl_Dib, MalformedPicturesAreRefused) {
  const Dib good = dib_from_image(QImage(4, 4, QImage::Format_RGB32));
  struct Row {
    const char* name;
    size_t at;       // byte of the header changed (SIZE_MAX: none)
    uint8_t value;
    size_t info_size, bits_size;
  };
  const size_t none = SIZE_MAX;
  const Row rows[] = {
      {"header shorter than 40 bytes", none, 0, 39, good.bits.size()},
      {"bits shorter than the rows", none, 0, 40, good.bits.size() - 1},
      {"16 bits a pixel", 14, 16, 40, good.bits.size()},
      {"compressed", 16, 1, 40, good.bits.size()},
      {"two planes", 12, 2, 40, good.bits.size()},
      {"palette beyond the header", 14, 8, 40, good.bits.size()},
      {"no width", 4, 0, 40, good.bits.size()},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> info = good.info;
    if (r.at != none) info[r.at] = r.value;
    EXPECT_TRUE(image_from_dib(info.data(), r.info_size, good.bits.data(), r.bits_size).isNull()) << r.name;
  }
}

struct Text_Fixture : ::testing::Test {
  TCanvas c;  // measure-only
  void SetUp() override {
    c.Font.Name = "Arial";
    c.Font.SetHeight(-20);
  }
  int line() { return c.TextHeight("X"); }
};

TEST_F(Text_Fixture, DrawnLengthIsWhatTheLinesInTheRectangleHold) {
  const int word = c.TextWidth("alpha");
  struct Row {
    const char* text;
    int width;
    int lines;
    unsigned flags;
    int expected;
  };
  const Row rows[] = {
      {"alpha beta", word * 3, 1, DT_WORDBREAK, 10},            // all of it fits
      {"alpha beta", word + 2, 1, DT_WORDBREAK, 6},             // the first word and its blank
      {"alpha beta", word + 2, 2, DT_WORDBREAK, 10},            // two lines high: both words
      {"alphabeta", word + 1, 1, DT_WORDBREAK | DT_EDITCONTROL, 5},  // broken inside the word
      {"alpha\nbeta", word * 3, 1, DT_WORDBREAK, 6},            // the line ends at its break
      {"alpha\nbeta", word * 3, 1, 0, 6},
      {"alpha beta", word, 1, DT_SINGLELINE, 10},
  };
  for (const Row& r : rows) {
    TRect rect = Rect(0, 0, r.width, r.lines * line());
    int drawn = -1;
    c.DrawTextEx(std::string_view(r.text), rect, r.flags | DT_CALCRECT | DT_NOPREFIX, &drawn);
    EXPECT_EQ(drawn, r.expected) << r.text << " in " << r.width << " x " << r.lines;
  }
}

TEST_F(Text_Fixture, EllipsesShortenAsTheirFlagSays) {
  auto laid_out_width = [&](const char* text, int width, unsigned flags) {
    TRect r = Rect(0, 0, width, 30);
    c.DrawText(std::string_view(text), r, flags | DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    return r.Width();
  };
  // "\x85" is the ellipsis in Windows-1250.
  const char* words = "alpha beta gamma delta";
  const int width = c.TextWidth("alpha beta…"_cp) + 2;
  EXPECT_LE(laid_out_width(words, width, DT_END_ELLIPSIS), width);
  // The word ellipsis ends after the last whole word that fits with it.
  EXPECT_EQ(laid_out_width(words, width, DT_WORD_ELLIPSIS), c.TextWidth("alpha beta…"_cp));
  // The path ellipsis keeps the part from the last separator and shortens the rest.
  const std::string head = "C:\\Dokumenty\\Kosztorysy", tail = "\\plik.pdf";
  const int narrow = c.TextWidth("C:\\Dok…\\plik.pdf"_cp) + 1;
  const int got = laid_out_width((head + tail).c_str(), narrow, DT_PATH_ELLIPSIS);
  bool a_prefix_fits = false;
  for (size_t n = 1; n <= head.size(); ++n)
    a_prefix_fits = a_prefix_fits || got == c.TextWidth(head.substr(0, n) + "…"_cp + tail);
  EXPECT_TRUE(a_prefix_fits) << got;
  EXPECT_LE(got, narrow);
  // A text that fits stays whole.
  EXPECT_EQ(laid_out_width("alpha", width, DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS), c.TextWidth("alpha"));
}

TEST_F(Text_Fixture, TabsStopAtMultiplesOfTheTabWidth) {
  Sheet s(10, 10);
  TCanvas& d = s.c();
  d.Font.Name = "Liberation Mono";
  d.Font.SetHeight(-20);
  const int avg = d.metrics().averageCharWidth();
  const int b = d.TextWidth("b");
  auto width = [&](const char* text, unsigned flags) {
    TRect r = Rect(0, 0, 2000, 40);
    d.DrawText(std::string_view(text), r, flags | DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    return r.Width();
  };
  EXPECT_EQ(width("a\tb", DT_EXPANDTABS), 8 * avg + b);
  EXPECT_EQ(width("a\t\tb", DT_EXPANDTABS), 16 * avg + b);
  // A tab size of its own leaves no room for DT_CALCRECT (the same bits): drawn, the
  // "b" lands where it lands drawn alone at four characters.
  Sheet tabbed(200, 40), apart(200, 40);
  for (Sheet* sh : {&tabbed, &apart}) {
    sh->c().Font.Name = "Liberation Mono";
    sh->c().Font.SetHeight(-20);
  }
  TRect r = Rect(0, 0, 200, 40);
  tabbed.c().DrawText(std::string_view("a\tb"), r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4u << 8));
  TRect ra = Rect(0, 0, 200, 40), rb = Rect(4 * avg, 0, 200, 40);
  apart.c().DrawText(std::string_view("a"), ra, DT_SINGLELINE | DT_NOCLIP);
  apart.c().DrawText(std::string_view("b"), rb, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(tabbed.bmp.image(), apart.bmp.image());
}

}  // namespace
