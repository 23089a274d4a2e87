#pragma once
// The page objects of a loaded PDF: pages, words, stroked paths, fills, pictures and
// the user's marker lines, hung on Smp_Tree (pages are the roots). Coordinates are
// PDF points at 72 dpi in device space: x to the right, y downwards, origin top-left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kv/kvtxlib/smp_tree.h"
#include "pdf/show_img.h"

class Pdf_Xml_Out;

// A page size kept in 16 bits: one larger is kept as the largest they hold, never
// wrapped to a negative size.
inline std::int16_t clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Page-object kinds, as the text-layout reader and the glyph dialog know them.
enum Pdf_Kind : std::int8_t {
  pdf_kind_page = 0,
  pdf_kind_path = 1,
  pdf_kind_sub_path = 2,
  pdf_kind_fill = 3,
  pdf_kind_sub_fill = 4,
  pdf_kind_string = 5,
  pdf_kind_image = 6,
  pdf_kind_line = 7,
};

// PolyDraw point types of a stroked subpath.
enum : std::uint8_t {
  pdf_point_move_to = 6,
  pdf_point_line_to = 2,
  pdf_point_bezier = 4,
};

struct Pdf_Point {
  float x = 0;
  float y = 0;
};

struct Pdf_Box {
  float x = 0, y = 0, width = 0, height = 0;
};

class Pdf_Node : public Smp_Node {
public:
  explicit Pdf_Node(Pdf_Kind kind) : kind_(kind) {}
  Pdf_Kind get_type() const { return kind_; }
  // Writes what this object contributes to the text-layout XML (maybe nothing).
  virtual void write_xml(Pdf_Xml_Out& out) const = 0;

private:
  Pdf_Kind kind_;
};

// Paths and fills: a polygon of points with a cursor over its segments. Each kind says
// which segments are rules; the writer and the segment walk keep just those.
class Pdf_Sub_Node : public Pdf_Node {
public:
  Pdf_Sub_Node(Pdf_Kind kind, std::vector<Pdf_Point> points) : Pdf_Node(kind), points_(std::move(points)) {}
  void write_xml(Pdf_Xml_Out& out) const override;
  // The next segment that the XML writer would keep (without its 5.0 length limit),
  // moving the cursor past it; false when none is left.
  bool next_segment(Pdf_Point& a, Pdf_Point& b);
  const std::vector<Pdf_Point>& points() const { return points_; }
  int count() const { return static_cast<int>(points_.size()); }

protected:
  // Whether the segment from point i to point i + 1 is a rule.
  virtual bool keeps_segment(int i) const = 0;
  std::vector<Pdf_Point> points_;

private:
  std::int32_t cursor_ = 0;  // index of the first point not yet looked at
};

class Pdf_Page : public Pdf_Node {
public:
  Pdf_Page(int width, int height);
  void write_xml(Pdf_Xml_Out& out) const override;
  double scale() const { return scale_; }
  int width() const { return width_; }
  int height() const { return height_; }

private:
  double scale_;        // pixels per point: every page is 785 pixels wide at zoom 1.0
  std::int16_t width_;  // points, truncated
  std::int16_t height_;
};

class Pdf_Path : public Pdf_Node {
public:
  Pdf_Path(std::uint32_t colour, std::uint32_t pen_style, std::int32_t line_width)
      : Pdf_Node(pdf_kind_path), colour_(colour), pen_style_(pen_style), line_width_(line_width) {}
  void write_xml(Pdf_Xml_Out& out) const override;
  std::uint32_t brush_style() const { return 0; }  // always solid
  std::uint32_t colour() const { return colour_; }  // COLORREF: R | G << 8 | B << 16
  std::uint32_t pen_style() const { return pen_style_; }
  std::int32_t line_width() const { return line_width_; }

private:
  std::uint32_t colour_;
  std::uint32_t pen_style_;   // geometric pen | end cap | join
  std::int32_t line_width_;   // the PDF line width, truncated
};

class Pdf_Sub_Path : public Pdf_Sub_Node {
public:
  Pdf_Sub_Path(std::vector<Pdf_Point> points, std::vector<std::uint8_t> types);
  const std::vector<std::uint8_t>& types() const { return types_; }

private:
  bool keeps_segment(int i) const override;
  std::vector<std::uint8_t> types_;  // one PolyDraw type per point
};

class Pdf_Fill : public Pdf_Node {
public:
  explicit Pdf_Fill(std::uint32_t colour) : Pdf_Node(pdf_kind_fill), colour_(colour) {}
  void write_xml(Pdf_Xml_Out& out) const override;
  std::uint32_t colour() const { return colour_; }

private:
  std::uint32_t colour_;  // COLORREF
};

class Pdf_Sub_Fill : public Pdf_Sub_Node {
public:
  explicit Pdf_Sub_Fill(std::vector<Pdf_Point> points);

private:
  // The closing edge back to the first point is not a segment of its own.
  bool keeps_segment(int i) const override;
};

class Pdf_String : public Pdf_Node {
public:
  // The reader's words are moved in once, straight into the node (tens of thousands a file).
  Pdf_String(std::uint16_t font_index, Pdf_Box box, std::string&& text)
      : Pdf_Node(pdf_kind_string), font_index_(font_index), box_(box), text_(std::move(text)) {}
  Pdf_String(std::uint16_t font_index, Pdf_Box box, const std::string& text)
      : Pdf_Node(pdf_kind_string), font_index_(font_index), box_(box), text_(text) {}
  void write_xml(Pdf_Xml_Out& out) const override;
  std::uint16_t font_index() const { return font_index_; }
  const Pdf_Box& box() const { return box_; }
  float get_x() const { return box_.x; }
  float get_y() const { return box_.y; }
  float get_width() const { return box_.width; }
  float get_height() const { return box_.height; }
  // Windows-1250 text; the glyph-replacement dialog rewrites its glyph tokens in place.
  const std::string& get_text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

private:
  std::uint16_t font_index_;  // into the library's font list
  Pdf_Box box_;
  std::string text_;
};

class Pdf_Image : public Pdf_Node {
public:
  Pdf_Image(std::string file_name, Pdf_Box box, std::int32_t object_number,
            std::optional<Picture_Signature> signature = std::nullopt)
      : Pdf_Node(pdf_kind_image),
        file_name_(std::move(file_name)),
        box_(box),
        object_number_(object_number),
        signature_(signature) {}
  void write_xml(Pdf_Xml_Out& out) const override;
  // May name a file never written, or nothing for a picture left out unread.
  const std::string& file_name() const { return file_name_; }
  const Pdf_Box& box() const { return box_; }                   // whole numbers
  std::int32_t object_number() const { return object_number_; } // 0 for an inline picture
  // Made from the pixels when the file was written (none for a copied JPEG).
  const std::optional<Picture_Signature>& signature() const { return signature_; }
  // The file was not written after all: the picture is known by its file alone.
  void forget_signature() { signature_.reset(); }

private:
  std::string file_name_;
  Pdf_Box box_;
  std::int32_t object_number_;
  std::optional<Picture_Signature> signature_;
};

class Pdf_Line : public Pdf_Node {
public:
  Pdf_Line(float x1, float y1, float x2, float y2) : Pdf_Node(pdf_kind_line), a_{x1, y1}, b_{x2, y2} {}
  void write_xml(Pdf_Xml_Out& out) const override;
  Pdf_Point a() const { return a_; }
  Pdf_Point b() const { return b_; }

private:
  Pdf_Point a_, b_;
};

// The page an object belongs to (the object itself for a page); nullptr when detached.
const Pdf_Page* page_of(const Smp_Node* node);
