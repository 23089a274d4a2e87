// A pattern or a shading is one fill of the area it paints: a cell of a hundredth of a
// point, a mesh of hundreds of triangles, a gradient of a thousand strips all become one
// rectangle, so that no page holds thousands of small fills read as rules. A pattern
// filling a text adds nothing to the text's words, and a mesh too large for a printout
// paints nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_test_util.h"
#include "support/temp_dir.h"
#include "support/tiny_pdf.h"

using pdf_test::objects;

namespace {

// The box every case paints: 100..300 x 700..720 in PDF space, 122..142 down the page.
const std::string header_box = "100 700 200 20 re";

std::string stream_object(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

const std::string grey_ramp = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

// A one-page PDF: content, the page's extra resources, objects 6 and on.
std::string one_page(const std::string& content, const std::string& resources,
                     const std::vector<std::string>& extra = {}) {
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> " + resources +
          " >> /Contents 4 0 R >>",
      test_support::pdf_stream("BT /F1 10 Tf 100 730 Td (Naglowek) Tj ET\n" + content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  objs.insert(objs.end(), extra.begin(), extra.end());
  return test_support::pdf_of_objects(objs);
}

std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }

// Type 4: the header box as two triangles, again and again.
std::string triangle_mesh(int pairs) {
  std::string data;
  auto vertex = [&](int flag, int x, int y, int grey) {
    data += static_cast<char>(flag);
    data += be16(x) + be16(y);
    data += static_cast<char>(grey);
  };
  for (int i = 0; i < pairs; ++i) {
    vertex(0, 100, 700, 0);
    vertex(0, 300, 700, 255);
    vertex(0, 100, 720, 0);
    vertex(2, 300, 720, 255);
  }
  return stream_object("/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8 "
                       "/BitsPerFlag 8 /Decode [0 65535 0 65535 0 1]",
                       data);
}

// Type 6: one Coons patch whose twelve points run round the header box.
std::string coons_patch() {
  const int points[12][2] = {{100, 700}, {100, 707}, {100, 713}, {100, 720}, {167, 720}, {233, 720},
                             {300, 720}, {300, 713}, {300, 707}, {300, 700}, {233, 700}, {167, 700}};
  std::string data(1, '\0');
  for (const auto& p : points) data += be16(p[0]) + be16(p[1]);
  data += std::string("\x00\x40\x80\xFF", 4);
  return stream_object("/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8 "
                       "/BitsPerFlag 8 /Decode [0 65535 0 65535 0 1]",
                       data);
}

const std::string tiny_cell = stream_object(
    "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.01 0.01] /XStep 0.01 /YStep 0.01 /Resources << >>",
    "0 0 0.005 0.005 re f");
const std::string uncoloured_cell = stream_object(
    "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 0.02 0.02] /XStep 0.02 /YStep 0.02 /Resources << >>",
    "0 0 0.01 0.01 re f");

struct Painting {
  const char* name;
  std::string pdf;
  int fills;             // fills on the page: 1, or 0 for a patterned text
  std::uint32_t colour;  // of the one fill
  const char* content_word = nullptr;  // a word the painting draws itself
};

std::vector<Painting> paintings() {
  return {
      {"tiling pattern of 0.01 pt cells", one_page("/Pattern cs /P0 scn " + header_box + " f\n",
                                                   "/Pattern << /P0 6 0 R >>", {tiny_cell}),
       1, 0xD0D0D0},
      {"uncoloured tiling pattern in red",
       one_page("/C0 cs 1 0 0 /P0 scn " + header_box + " f\n",
                "/Pattern << /P0 6 0 R >> /ColorSpace << /C0 [/Pattern /DeviceRGB] >>", {uncoloured_cell}),
       1, 0x0000FF},
      {"axial shading clipped to the box",
       one_page("q " + header_box + " W n /Sh0 sh Q\n", "/Shading << /Sh0 6 0 R >>",
                {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [100 0 300 0] /Function " + grey_ramp +
                 " /Extend [true true] >>"}),
       1, 0x7F7F7F},
      {"axial shading as the pattern of a fill",
       one_page("/Pattern cs /P0 scn " + header_box + " f\n", "/Pattern << /P0 6 0 R >>",
                {"<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [100 0 300 0] "
                 "/Function " + grey_ramp + " >> >>"}),
       1, 0x7F7F7F},
      {"radial shading clipped to the box",
       one_page("q " + header_box + " W n /Sh0 sh Q\n", "/Shading << /Sh0 6 0 R >>",
                {"<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [200 710 0 200 710 100] /Function " +
                 grey_ramp + " /Extend [true true] >>"}),
       1, 0x7F7F7F},
      {"function shading over its domain, not clipped",
       one_page("/Sh0 sh\n", "/Shading << /Sh0 6 0 R >>",
                {"<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Matrix [200 0 0 20 100 700] "
                 "/Function 7 0 R >>",
                 stream_object("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ pop }")}),
       1, 0x7F7F7F},
      {"triangle mesh of 800 triangles, not clipped", one_page("/Sh0 sh\n", "/Shading << /Sh0 6 0 R >>",
                                                               {triangle_mesh(400)}),
       1, 0x000000},
      {"Coons patch, not clipped", one_page("/Sh0 sh\n", "/Shading << /Sh0 6 0 R >>", {coons_patch()}), 1,
       0x000000},
      {"tiling pattern filling a text",
       one_page("BT /F1 12 Tf /Pattern cs /P0 scn 100 705 Td (Tekst) Tj ET\n", "/Pattern << /P0 6 0 R >>",
                {tiny_cell}),
       0, 0, "Tekst"},
      // Past what a mesh may decode to (Poppler would keep every point): no points, no fill.
      {"triangle mesh of 100000 triangles", one_page("/Sh0 sh\n", "/Shading << /Sh0 6 0 R >>",
                                                     {triangle_mesh(50000)}),
       0, 0},
  };
}

}  // namespace

TEST(PdfPatterns, APatternOrAShadingIsOneFillOfTheAreaItPaints) {
  for (const Painting& c : paintings()) {
    SCOPED_TRACE(c.name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    test_support::Temp_Dir dir;
    const std::string path = dir.file("page.pdf");
    test_support::write_file(path, c.pdf);
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    ASSERT_TRUE(loader.open(path));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.over_budget_page(), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_NE(pdf_test::find_word(doc, 1, "Naglowek"), nullptr);
    const std::vector<Pdf_Fill*> fills = objects<Pdf_Fill>(doc, 1, pdf_kind_fill);
    ASSERT_EQ(static_cast<int>(fills.size()), c.fills);
    if (c.content_word) {
      EXPECT_NE(pdf_test::find_word(doc, 1, c.content_word), nullptr);
    }
    if (c.fills == 0) continue;
    EXPECT_EQ(fills[0]->colour(), c.colour);
    const auto* area = static_cast<const Pdf_Sub_Fill*>(fills[0]->first_child());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->next(), nullptr);
    ASSERT_EQ(area->count(), 5);
    float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
    for (const Pdf_Point& p : area->points()) {
      x1 = std::min(x1, p.x), y1 = std::min(y1, p.y), x2 = std::max(x2, p.x), y2 = std::max(y2, p.y);
    }
    EXPECT_NEAR(x1, 100, 0.5);
    EXPECT_NEAR(x2, 300, 0.5);
    EXPECT_NEAR(y1, 122, 0.5);
    EXPECT_NEAR(y2, 142, 0.5);
  }
}

// In an encrypted file a mesh is measured on what it decrypts and decodes to, as the core
// reads it: a million triangles paint nothing there too, and a small mesh its one fill.
TEST(PdfPatterns, AnEncryptedMeshIsMeasuredOnWhatItDecryptsTo) {
  const struct {
    const char* fixture;
    int fills;
  } cases[] = {
      {"hostile-shading-triangles-1000000-encrypted.pdf", 0},
      {"hostile-small-shading-triangles-1000-encrypted.pdf", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    test_support::Temp_Dir dir;
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    ASSERT_TRUE(loader.open(pdf_test::fixture(c.fixture)));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.over_budget_page(), 0);
    const std::vector<Pdf_String*> words = objects<Pdf_String>(doc, 2, pdf_kind_string);
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [](const Pdf_String* w) { return w->get_text().find("Druga") != std::string::npos; }))
        << "the encrypted page is read";
    EXPECT_EQ(static_cast<int>(objects<Pdf_Fill>(doc, 2, pdf_kind_fill).size()), c.fills);
  }
}
