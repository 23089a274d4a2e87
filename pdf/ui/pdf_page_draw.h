#pragma once
// Drawing the page objects for the viewer: a white page, then every object in order at
// the library's drawing zoom. Strokes and fills that only stand for the PDF's own
// vertical rules are left out while the user's column markers replace them.
#include <vector>

#include "pdf/pdf_nodes.h"
#include "platform/vcl/vcl_graphics.h"

class Pdf_Tree;
namespace KV {
class PdfToXml;
}

class Pdf_Page_Painter {
public:
  // The scratch buffer takes the largest sub-node of tree once.
  Pdf_Page_Painter(vcl::TCanvas& canvas, const Pdf_Tree& tree);
  Pdf_Page_Painter(const Pdf_Page_Painter&) = delete;
  Pdf_Page_Painter& operator=(const Pdf_Page_Painter&) = delete;

  // Page n (1-based over the document); nothing for a page that is not loaded.
  void draw_page(int n);
  void draw(const Pdf_Node& node);

private:
  void draw_page_node(const Pdf_Page& page);
  void draw_string(const Pdf_String& word);
  void draw_path(const Pdf_Path& path);
  void draw_sub_path(const Pdf_Sub_Path& sub);
  void draw_fill(const Pdf_Fill& fill);
  void draw_sub_fill(const Pdf_Sub_Fill& sub);
  void draw_image(const Pdf_Image& image);
  void draw_line(const Pdf_Line& line);
  void draw_children(const Pdf_Node& node);

  vcl::TCanvas& canvas_;    // not owned
  const Pdf_Tree& tree_;    // not owned
  std::vector<vcl::TPoint> points_;
};

// The box of node's page units in viewer pixels.
vcl::TRect rect_to_pixels(const Smp_Node* node, const Pdf_Box& box);

// Page n of the loader's document, at the loader's zoom; nothing without a document.
void draw_page(KV::PdfToXml& loader, vcl::TCanvas& canvas, int n);
