/*
 * Turns the page tree into text-layout XML: a page writes its element around its children, paths
 * and fills pass the call down, and their sub-nodes write the segments keeps_segment() accepts.
 * next_segment() walks by the same test with a cursor that is not rewound, so a sub-node can be
 * walked through once. Marker lines and vertical rules depend on the pdf_library() settings at the
 * moment of the call.
 */
#include "pdf/pdf_nodes.h"

#include "pdf/pdf_library.h"
#include "pdf/pdf_xml_out.h"
#include "pdf/show_img.h"

// The scale comes from the width before clamping: 1570 points give 0.5. A width of zero or less
// gets 1.0 instead of a division by zero.
Pdf_Page::Pdf_Page(int width, int height)
    : Pdf_Node(pdf_kind_page),
      scale_(width > 0 ? 785.0 / width : 1.0),
      width_(clamp16(width)),
      height_(clamp16(height)) {}

void Pdf_Page::write_xml(Pdf_Xml_Out& out) const {
  out.append("<page width=\"");
  out.integer(width_);
  out.append("\" height=\"");
  out.integer(height_);
  out.append("\">");
  out.end_line();
  out.start_page();
  if (Layout_Element_Sink* sink = out.element_sink()) sink->page_element(width_, height_);
  for (const Smp_Node* child = first_child(); child; child = child->next()) {
    static_cast<const Pdf_Node*>(child)->write_xml(out);
    // Tested after each child, so one child may pass the limit before the loop sees it; the page
    // then has no end tag.
    if (out.page_elements() > pdf2xml_max_page_elements) return;  // refused by the caller
  }
  out.append("</page>");
  out.end_line();
}

void Pdf_Path::write_xml(Pdf_Xml_Out& out) const {
  for (const Smp_Node* child = first_child(); child; child = child->next())
    static_cast<const Pdf_Node*>(child)->write_xml(out);
}

void Pdf_Sub_Node::write_xml(Pdf_Xml_Out& out) const {
  for (int i = 0; i + 1 < count(); ++i) {
    if (!keeps_segment(i)) continue;
    write_line_element(out, points_[i].x, points_[i].y, points_[i + 1].x, points_[i + 1].y);
  }
}

bool Pdf_Sub_Node::next_segment(Pdf_Point& a, Pdf_Point& b) {
  for (; cursor_ + 1 < count(); ++cursor_) {
    if (!keeps_segment(cursor_)) continue;
    a = points_[cursor_];
    b = points_[cursor_ + 1];
    // The return skips the loop's own step; without this one the same segment would come back on
    // every call.
    ++cursor_;
    return true;
  }
  return false;
}

Pdf_Sub_Path::Pdf_Sub_Path(std::vector<Pdf_Point> points, std::vector<std::uint8_t> types)
    : Pdf_Sub_Node(pdf_kind_sub_path, std::move(points)), types_(std::move(types)) {
  // Makes types_ as long as points_, since keeps_segment() indexes both alike: missing types count
  // as straight lines, surplus ones are dropped.
  types_.resize(points_.size(), pdf_point_line_to);
}

// Only axis-parallel straight segments are rules; curves and what touches them are not.
bool Pdf_Sub_Path::keeps_segment(int i) const {
  const Pdf_Point& a = points_[i];
  const Pdf_Point& b = points_[i + 1];
  if (types_[i] == pdf_point_bezier || types_[i + 1] == pdf_point_bezier) return false;
  // Compared exactly: (10, 20) to (10, 80) is vertical, (10, 20) to (10.5, 80) is neither and is
  // dropped.
  bool vertical = a.x == b.x;
  bool horizontal = a.y == b.y;
  if (!vertical && !horizontal) return false;
  // Both hold only when the two points coincide, which leaves no length to draw.
  if (vertical && horizontal) return false;
  if (vertical && pdf_skips_vertical_rules()) return false;
  return true;
}

void Pdf_Fill::write_xml(Pdf_Xml_Out& out) const {
  // This colour test guards the XML alone; next_segment() on the children does not ask it.
  if (!is_rule_colour(colour_)) return;
  for (const Smp_Node* child = first_child(); child; child = child->next())
    static_cast<const Pdf_Node*>(child)->write_xml(out);
}

Pdf_Sub_Fill::Pdf_Sub_Fill(std::vector<Pdf_Point> points) : Pdf_Sub_Node(pdf_kind_sub_fill, std::move(points)) {}

// Unlike a stroked subpath, a fill keeps slanted edges too; only vertical ones go, and only while
// the user's markers replace them.
bool Pdf_Sub_Fill::keeps_segment(int i) const {
  return !(points_[i].x == points_[i + 1].x && pdf_skips_vertical_rules());
}


void Pdf_String::write_xml(Pdf_Xml_Out& out) const {
  if (text_.empty()) return;
  if (out.element_sink() == nullptr) {
    out.text_element(3, box_, xml_escaped(text_, out.escape_room()));
  } else {
    bool reads_back = false;
    const std::string_view escaped = xml_escaped(text_, out.escape_room(), reads_back);
    out.text_element(3, box_, escaped, reads_back);  // the word stays until the page is let go
  }
  out.end_line();
}

// A picture reaches the file only with a text the user gave for it; the element ends
// without a line end, as the reader expects of pictures.
void Pdf_Image::write_xml(Pdf_Xml_Out& out) const {
  Tfrm_show_img* pictures = out.pictures();
  if (!pictures) return;
  const Picture_Signature* signature = signature_ ? &*signature_ : nullptr;
  if (pictures->recognise(file_name_, object_number_, signature) != picture_answer_known) return;
  out.text_element(6, box_, xml_escape_picture_text(pictures->text()));
}

void Pdf_Line::write_xml(Pdf_Xml_Out& out) const {
  if (!pdf_library().user_lines) return;
  write_line_element(out, a_.x, a_.y, b_.x, b_.y);
}

const Pdf_Page* page_of(const Smp_Node* node) {
  for (; node; node = node->parent()) {
    auto* pdf = dynamic_cast<const Pdf_Node*>(node);
    if (pdf && pdf->get_type() == pdf_kind_page) return static_cast<const Pdf_Page*>(pdf);
  }
  return nullptr;
}
