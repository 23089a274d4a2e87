// The viewer's marker lines kept at their place at zoom 1.0: each removal takes exactly
// the line its place put on, whatever the zoom has become; and a PDF without pages is
// refused like a broken one.
#include <gtest/gtest.h>

#include <string>

#include "kv/kvtxlib/kv_messages.h"
#include "pdf/pdf_test_util.h"

using pdf_test::Loaded;

namespace {

std::vector<float> column_lines(Pdf_Tree& doc, int page) {
  std::vector<float> out;
  for (Pdf_Line* l : pdf_test::objects<Pdf_Line>(doc, page, pdf_kind_line))
    if (l->a().x == l->b().x) out.push_back(l->a().x);
  return out;
}

// The smallest file Poppler opens that has a page tree with no page in it.
std::string pdf_without_pages() {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (const char* obj : {"1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
                          "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"}) {
    offsets.push_back(pdf.size());
    pdf += obj;
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 3\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

TEST(Pdf_Markers, RemovalTakesExactlyTheLineOfItsPlaceAtAnyZoom) {
  Loaded f("estimate.pdf");
  ASSERT_TRUE(f.ok);
  // Two markers within one whole page unit: 274 and 274.6 pixels at zoom 1.0 (207.68
  // and 208.13 points, both 207 or 208 truncated would be a guess).
  for (double placed_zoom : {1.0, 1.25, 0.8}) {
    SCOPED_TRACE(placed_zoom);
    f.loader.set_zoom(placed_zoom);
    f.loader.add_column_line_at(1, 274.0);
    f.loader.add_column_line_at(1, 274.5);
    ASSERT_EQ(column_lines(f.doc(), 1).size(), 2u);
    for (double now : {0.4, 2.0}) {
      f.loader.set_zoom(now);
      EXPECT_FALSE(f.loader.remove_column_line_at(1, 274.25)) << "no line lies there";
    }
    EXPECT_TRUE(f.loader.remove_column_line_at(1, 274.5));
    const std::vector<float> left = column_lines(f.doc(), 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0], 274.0 * 595 / 785, 1e-4) << "the other marker's line stays";
    EXPECT_TRUE(f.loader.remove_column_line_at(1, 274.0));
    EXPECT_TRUE(column_lines(f.doc(), 1).empty());
  }
}

TEST(Pdf_Markers, RowLinesSpanThePageAndGoOnePerRemoval) {
  Loaded f("estimate.pdf");
  ASSERT_TRUE(f.ok);
  f.loader.set_user_lines(true);
  f.loader.add_row_line_at(2, 1110.4);  // the bottom edge of an A4 page, 841.64 points
  f.loader.add_row_line_at(2, 1110.4);
  const auto rows = pdf_test::objects<Pdf_Line>(f.doc(), 2, pdf_kind_line);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FLOAT_EQ(rows[0]->a().x, 0);
  EXPECT_FLOAT_EQ(rows[0]->b().x, 595);
  EXPECT_NEAR(rows[0]->a().y, 1110.4 * 595 / 785, 1e-3);
  EXPECT_FALSE(f.loader.remove_row_line_at(1, 1110.4)) << "another page";
  EXPECT_FALSE(f.loader.remove_column_line_at(2, 1110.4)) << "the other orientation";
  EXPECT_TRUE(f.loader.remove_row_line_at(2, 1110.4));
  EXPECT_EQ(pdf_test::objects<Pdf_Line>(f.doc(), 2, pdf_kind_line).size(), 1u);
  f.loader.set_user_lines(false);
}

TEST(Pdf_Markers, APdfWithoutPagesIsUnreadable) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("empty.pdf");
  test_support::write_file(path, pdf_without_pages());
  KV::PdfToXml loader;
  loader.picture_folder = dir.path().string() + "/";
  EXPECT_FALSE(loader.open(path));
  EXPECT_EQ(loader.page_count(), 0);
  const Kv_Status st = loader.open_status();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.kind(), Kv_Status_Kind::format_error);
  EXPECT_NE(st.message().find("empty.pdf"), std::string::npos) << st.message();
  EXPECT_FALSE(loader.password_protected);
}
