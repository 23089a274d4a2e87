// The road builds the layout's tree from each page as the page is written, instead of
// reading the written file back: for every PDF the tests and the drawings hold, that tree
// is the one the file gives a reader, and the file is what the writer gives alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/conversion_stages.h"
#include "kv/kvtxlib/kv_ui.h"
#include "pdf/pdf_nodes.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_xml_out.h"
#include "pdf/pdf_tree.h"
#include "recognition/pdf_xml_tree.h"
#include "support/layout_tree_diff.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::Temp_Dir;

std::vector<fs::path> every_pdf() {
  std::vector<fs::path> out;
  for (const fs::path& folder : {test_support::source_dir() / "tests", test_support::source_dir() / "samples",
                                 fs::path(VESSARO_DRAWINGS_DIR)})
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && entry.path().extension() == ".pdf") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The layout of pdf written once, its tree built page by page as it is written, from the
// elements the writer tells and from each page's bytes (the pages let go as the road lets
// them go), and the bytes written read back as a file.
void expect_same_trees(const fs::path& pdf, const Temp_Dir& dir, const std::vector<double>& markers) {
  KV::PdfToXml loader;
  loader.picture_folder = dir.file("img") + "/";
  if (!loader.open(pdf.string())) return;  // the unreadable fixtures
  place_column_markers(loader, markers);
  Pdf_Xml_Tree from_elements, from_bytes;
  Layout_Page_Builder element_builder(from_elements, "elements"), byte_builder(from_bytes, "bytes");
  Layout_Page_Listener listener;
  listener.page_written = [&](std::string_view page) {
    element_builder.add_page(page);
    byte_builder.add_page(page);
  };
  listener.elements = &element_builder.elements();
  listener.release_pages = true;
  std::string bytes;
  const std::string xml = dir.file("Vessaro.xml");
  if (!loader.save_xml(xml, &bytes, win::Link_Policy::refuse, &listener).ok()) return;  // a page over the limit
  EXPECT_EQ(test_support::read_file(xml), bytes);

  Pdf_Xml_Tree read;
  const Kv_Status loaded = read.load_buffer(bytes.data(), bytes.size(), "read");
  for (Layout_Page_Builder* builder : {&element_builder, &byte_builder}) {
    ASSERT_FALSE(builder->failed());
    EXPECT_EQ(builder->finish(loader.page_count()).kind(), loaded.kind());
  }
  EXPECT_EQ(element_builder.pages_from_bytes(), 0) << "every page built from its elements";
  EXPECT_EQ(test_support::layout_tree_difference(from_elements, read), "");
  EXPECT_EQ(test_support::layout_tree_difference(from_bytes, read), "");
}

// The road's layout of pdf, written while the pages are read, beside the saved one: the
// same file, the same statuses and the same tree built as it is written; or, after a
// picture before any page was taken, saved by the same loader after the load, as the road
// does. Where the road gives it up (a later picture), nothing of it is left. Whether it
// was not given up.
bool expect_same_written_while_loading(const fs::path& pdf, const Temp_Dir& dir, int first, int last) {
  struct Written {
    bool read = false;  // the file opened
    std::string bytes;  // the file, "" where none was written
    Kv_Status written, tree_read;
    Pdf_Xml_Tree tree;
  };
  const auto write = [&](bool while_loading, Written& w) {
    const std::string xml = dir.file(while_loading ? "while.xml" : "after.xml");
    fs::remove(xml);
    KV::PdfToXml loader;
    loader.picture_folder = dir.file("img") + "/";
    if (first != -1) loader.set_page_range(first, last);
    Layout_Reading reading(w.tree, "tree", true, nullptr);
    if (while_loading) loader.write_layout_while_loading(xml, win::Link_Policy::refuse, &reading.listener());
    w.read = loader.open(pdf.string());
    if (!w.read) return;
    const bool saved_after = while_loading && !loader.layout_written_while_loading() && !loader.layout_given_up();
    if (while_loading && loader.layout_given_up()) {
      for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("while.xml"), std::string::npos)
            << entry.path() << " left of a given-up layout";  // the file, or its temporary one
      w.read = false;  // the road reads the file again, as the other side did
      return;
    }
    const Kv_Status written = while_loading && !saved_after ? loader.finish_layout_written_while_loading()
                                            : loader.save_xml(xml, nullptr, win::Link_Policy::refuse, &reading.listener());
    const Layout_Statuses st = reading.finish(written, loader.page_count());
    w.written = st.written;
    w.tree_read = st.read;
    if (fs::exists(xml)) w.bytes = test_support::read_file(xml);
  };
  Written loading, after;
  write(true, loading);
  if (!loading.read) return false;  // unreadable, or given up
  write(false, after);
  EXPECT_TRUE(after.read);
  EXPECT_EQ(loading.written.kind(), after.written.kind());
  EXPECT_EQ(loading.written.message(), after.written.message());
  EXPECT_EQ(loading.bytes, after.bytes);
  EXPECT_EQ(loading.tree_read.kind(), after.tree_read.kind());
  if (loading.written.ok()) {
    EXPECT_EQ(test_support::layout_tree_difference(loading.tree, after.tree), "");
  }
  return true;
}

TEST(LayoutRoads, TheLayoutWrittenWhileTheFileIsReadIsTheSavedOneForEveryPdf) {
  Temp_Dir dir;
  Kv_Scripted_Ui ui;  // the messages of the broken fixtures
  Kv_Ui_Scope scope(ui);
  for (const fs::path& pdf : every_pdf()) {
    SCOPED_TRACE(pdf.string());
    const bool not_given_up = expect_same_written_while_loading(pdf, dir, -1, -1);
    // A range, which lets the other pages go unwritten.
    if (pdf.string().rfind(VESSARO_DRAWINGS_DIR, 0) != 0) expect_same_written_while_loading(pdf, dir, 2, 3);
    // The sample is written so; a picture on the second page gives the writing up.
    if (pdf.filename() == "przedmiar.pdf" || pdf.filename() == "pictures.pdf") {
      EXPECT_TRUE(not_given_up);
    }
    if (pdf.filename() == "jpx-100.pdf") {
      EXPECT_FALSE(not_given_up);
    }
  }
}

TEST(LayoutRoads, TheTreeBuiltWhileWritingIsTheTreeOfTheFileForEveryPdf) {
  Temp_Dir dir;
  Kv_Scripted_Ui ui;  // the messages of the broken fixtures
  Kv_Ui_Scope scope(ui);
  const std::vector<fs::path> pdfs = every_pdf();
  ASSERT_TRUE(fs::exists(fs::path(VESSARO_DRAWINGS_DIR) / "made"));  // the build draws them
  for (const fs::path& pdf : pdfs) {
    SCOPED_TRACE(pdf.string());
    expect_same_trees(pdf, dir, {});
    // The user's column markers, which the tree cuts to the rules.
    if (pdf.parent_path().filename() == "fixtures" && pdf.parent_path().parent_path().filename() == "e2e")
      expect_same_trees(pdf, dir, {120.0, 260.5, 400.0});
  }
}

// With words of every byte but 0 between plain letters, the tree built from the elements
// the writer tells is the file's: a word a reader gets back as it is written is taken as
// the writer tells it, any other (escaped, turned by the reader, ISO-8859-2 at another
// byte) is decoded from its escaped form.
TEST(LayoutRoads, AWordOfEveryByteGivesTheTreeOfTheFile) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    Pdf_Page page(595, 842);
    const std::string word = std::string("a") + static_cast<char>(b) + "z";
    page.add_child(std::make_unique<Pdf_String>(0, Pdf_Box{50, 40, 30, 10}, word));
    page.add_child(std::make_unique<Pdf_String>(0, Pdf_Box{90, 40, 30, 10}, "dalej"));
    page.add_child(std::make_unique<Pdf_String>(0, Pdf_Box{50, 80, 30, 10}, word + word));
    Pdf_Xml_Tree from_elements, read;
    Layout_Page_Builder builder(from_elements, "elements");
    Pdf_Xml_Out out(nullptr);
    out.set_element_sink(&builder.elements());
    page.write_xml(out);
    const std::string bytes = out.bytes();
    builder.add_page(bytes);
    ASSERT_FALSE(builder.failed());
    EXPECT_EQ(builder.pages_from_bytes(), 0);
    const std::string file = "<?xml version=\"1.0\" encoding=\"iso-8859-2\" ?>\r\n<pdf2xml pages=\"1\">\r\n"
                             "<title></title>\r\n" + bytes + "</pdf2xml>";
    const Kv_Status loaded = read.load_buffer(file.data(), file.size(), "read");
    EXPECT_EQ(builder.finish(1).kind(), loaded.kind());
    EXPECT_EQ(test_support::layout_tree_difference(from_elements, read), "");
  }
}

}  // namespace
