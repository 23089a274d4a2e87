/*
 * Paints the nodes of a loaded PDF page onto a VCL canvas. The free draw_page stores the loader's
 * zoom in the library and builds a painter, whose draw picks a method by the node's kind and
 * descends through draw_children. Path and fill nodes set the pen and brush and draw nothing
 * themselves; their sub-nodes are stroked or filled with those tools, so a sub-node handed to draw
 * alone takes whatever tools the canvas has. points_ is a scratch buffer that each sub-node method
 * refills.
 */
#include "pdf/ui/pdf_page_draw.h"

#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>

#include "pdf/pdf_library.h"
#include "pdf/pdf_to_xml.h"
#include "pdf/pdf_tree.h"

namespace {

// The style sits in the low four bits and the higher bits are ignored: 0x10002 gives psDot. 0 and
// 6 to 15 draw solid.
vcl::TPenStyle pen_style_of(std::uint32_t gdi_style) {
  switch (gdi_style & 0xF) {
    case 1: return vcl::TPenStyle::psDash;
    case 2: return vcl::TPenStyle::psDot;
    case 3: return vcl::TPenStyle::psDashDot;
    case 4: return vcl::TPenStyle::psDashDotDot;
    case 5: return vcl::TPenStyle::psClear;
    default: return vcl::TPenStyle::psSolid;
  }
}

// Keeps the canvas pen and brush of the caller across one object's drawing.
class Tools_Scope {
public:
  // Copies the tools rather than pointing at them, because the drawing code changes the canvas's
  // own Pen and Brush in place. The font is not kept.
  explicit Tools_Scope(vcl::TCanvas& canvas) : canvas_(canvas) {
    pen_.Assign(canvas.Pen);
    brush_.Assign(canvas.Brush);
  }
  ~Tools_Scope() {
    canvas_.Pen.Assign(pen_);
    canvas_.Brush.Assign(brush_);
  }
  Tools_Scope(const Tools_Scope&) = delete;
  Tools_Scope& operator=(const Tools_Scope&) = delete;

private:
  vcl::TCanvas& canvas_;
  vcl::TPen pen_;
  vcl::TBrush brush_;
};

constexpr int bezier_steps = 16;

}  // namespace

vcl::TRect rect_to_pixels(const Smp_Node* node, const Pdf_Box& box) {
  // The far corner is converted from its own page position, not from a converted width, so
  // rounding errors do not add up.
  return vcl::Rect(to_pixels(node, box.x), to_pixels(node, box.y), to_pixels(node, box.x + box.width),
                    to_pixels(node, box.y + box.height));
}

Pdf_Page_Painter::Pdf_Page_Painter(vcl::TCanvas& canvas, const Pdf_Tree& tree) : canvas_(canvas), tree_(tree) {
  // A negative count would turn into a huge size_t.
  points_.reserve(static_cast<std::size_t>(std::max(0, tree.max_points())));
}

void Pdf_Page_Painter::draw_page(int n) {
  const Pdf_Page* page = tree_.page(n);
  if (page != nullptr) draw(*page);
}

void Pdf_Page_Painter::draw(const Pdf_Node& node) {
  switch (node.get_type()) {
    case pdf_kind_page: draw_page_node(static_cast<const Pdf_Page&>(node)); break;
    case pdf_kind_path: draw_path(static_cast<const Pdf_Path&>(node)); break;
    case pdf_kind_sub_path: draw_sub_path(static_cast<const Pdf_Sub_Path&>(node)); break;
    case pdf_kind_fill: draw_fill(static_cast<const Pdf_Fill&>(node)); break;
    case pdf_kind_sub_fill: draw_sub_fill(static_cast<const Pdf_Sub_Fill&>(node)); break;
    case pdf_kind_string: draw_string(static_cast<const Pdf_String&>(node)); break;
    case pdf_kind_image: draw_image(static_cast<const Pdf_Image&>(node)); break;
    case pdf_kind_line: draw_line(static_cast<const Pdf_Line&>(node)); break;
  }
}

void Pdf_Page_Painter::draw_children(const Pdf_Node& node) {
  for (const Smp_Node* child = node.first_child(); child; child = child->next())
    draw(*static_cast<const Pdf_Node*>(child));
}

void Pdf_Page_Painter::draw_page_node(const Pdf_Page& page) {
  {
    // The block ends before the children are drawn, so they meet the caller's pen and brush, not
    // the white one.
    Tools_Scope keep(canvas_);
    canvas_.Brush.Style = vcl::TBrushStyle::bsSolid;
    canvas_.Brush.Color = vcl::clWhite;
    canvas_.FillRect(vcl::Rect(0, 0, to_pixels(&page, page.width()), to_pixels(&page, page.height())));
  }
  draw_children(page);
}

void Pdf_Page_Painter::draw_string(const Pdf_String& word) {
  const auto& fonts = pdf_library().fonts;
  // An index past the font table leaves the canvas's current font in use.
  if (word.font_index() < fonts.size()) {
    const Pdf_Font& font = fonts[word.font_index()];
    canvas_.Font.Name = font.name;
    canvas_.Font.Style = (font.bold ? vcl::fsBold : 0u) | (font.italic ? vcl::fsItalic : 0u);
    canvas_.Font.Color = font.colour;
    // Heights are negative character heights: one pixel is taken off the drawn size.
    canvas_.Font.SetHeight(to_pixels(&word, font.height) + 1, canvas_.PixelsPerInch);
  }
  // One unit more at the top keeps accents inside the clip.
  Pdf_Box box = word.box();
  // The bottom edge stays put: y 100 and height 12 become 99 and 13, still ending at 112.
  box.y -= 1;
  box.height += 1;
  const vcl::TRect r = rect_to_pixels(&word, box);
  Tools_Scope keep(canvas_);
  canvas_.Brush.Style = vcl::TBrushStyle::bsClear;
  canvas_.TextRect(r, r.left, r.top, word.get_text());
}

void Pdf_Page_Painter::draw_path(const Pdf_Path& path) {
  Tools_Scope keep(canvas_);
  canvas_.Pen.Style = pen_style_of(path.pen_style());
  canvas_.Pen.Width = to_pixels(&path, path.line_width() / 5);  // 0 draws one pixel wide
  canvas_.Pen.Color = path.colour();
  canvas_.Pen.dashes.clear();
  canvas_.Brush.Style = vcl::TBrushStyle::bsSolid;
  canvas_.Brush.Color = path.colour();
  draw_children(path);
}

void Pdf_Page_Painter::draw_sub_path(const Pdf_Sub_Path& sub) {
  const auto& pts = sub.points();
  const auto& types = sub.types();
  // Compared in page units, so a slightly slanted stroke whose ends round to one pixel column is
  // still drawn.
  if (pdf_skips_vertical_rules() && pts.size() == 2 && pts[0].x == pts[1].x) return;
  points_.clear();
  for (const Pdf_Point& p : pts) points_.push_back({to_pixels(&sub, p.x), to_pixels(&sub, p.y)});

  // Runs of line-to and flattened Bezier points, each started by a move-to.
  std::vector<vcl::TPoint> run;
  auto flush = [&] {
    if (run.size() >= 2) canvas_.Polyline(run);
    run.clear();
  };
  const std::size_t n = points_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The low bit is the close flag and the rest the kind, so 3 reads as kind 2 with close. A
    // point without a type counts as line-to.
    const std::uint8_t type = i < types.size() ? static_cast<std::uint8_t>(types[i] & ~1u) : std::uint8_t(pdf_point_line_to);
    const bool close = i < types.size() && (types[i] & 1u) != 0;
    // The first point opens a run whatever its type.
    if (type == pdf_point_move_to || run.empty()) {
      flush();
      run.push_back(points_[i]);
    } else if (type == pdf_point_bezier && i + 2 < n) {
      const vcl::TPoint p0 = run.back(), c1 = points_[i], c2 = points_[i + 1], p3 = points_[i + 2];
      // The start point is already in the run, so s begins at 1; at s = 16, t is 1 and the curve
      // ends exactly on p3. For x values 0, 0, 100, 100, s = 4 gives 15.625, stored as 16.
      for (int s = 1; s <= bezier_steps; ++s) {
        const double t = double(s) / bezier_steps, u = 1 - t;
        const double x = u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x;
        const double y = u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y;
        run.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
      }
      i += 2;
    } else {
      run.push_back(points_[i]);
    }
    if (close && !run.empty()) run.push_back(run.front());
  }
  flush();
}

void Pdf_Page_Painter::draw_fill(const Pdf_Fill& fill) {
  // A white fill is left out with its sub-fills, so it covers nothing drawn before it.
  if (fill.colour() == 0xFFFFFF) return;
  Tools_Scope keep(canvas_);
  canvas_.Pen.Style = vcl::TPenStyle::psSolid;
  canvas_.Pen.Width = 1;
  canvas_.Pen.dashes.clear();
  canvas_.Pen.Color = fill.colour();
  canvas_.Brush.Style = vcl::TBrushStyle::bsSolid;
  canvas_.Brush.Color = fill.colour();
  draw_children(fill);
}

void Pdf_Page_Painter::draw_sub_fill(const Pdf_Sub_Fill& sub) {
  const auto& pts = sub.points();
  points_.clear();
  for (const Pdf_Point& p : pts) points_.push_back({to_pixels(&sub, p.x), to_pixels(&sub, p.y)});
  int vertical_pairs = 0;
  float max_dx = 0, max_dy = 0;
  // The pair from the last point back to the first is not counted. The closed bar (0,0), (2,0),
  // (2,100), (0,100), (0,0) has two vertical pairs, max_dx 2 and max_dy 100; 20 < 100, so it is
  // skipped while rules are hidden. At width 10 it would be drawn.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    if (pts[i].x == pts[i + 1].x) ++vertical_pairs;
    max_dx = std::max(max_dx, std::fabs(pts[i + 1].x - pts[i].x));
    max_dy = std::max(max_dy, std::fabs(pts[i + 1].y - pts[i].y));
  }
  // A tall thin bar is a vertical rule painted as a rectangle.
  if (pdf_skips_vertical_rules() && vertical_pairs == 2 && max_dx * 10.0 < max_dy) return;
  canvas_.Polygon(points_);  // even-odd, as the PDF's fills come
}

void Pdf_Page_Painter::draw_image(const Pdf_Image& image) {
  const Pdf_Box& box = image.box();
  if (box.width == 0 || box.height == 0) return;
  // A picture that cannot be read is left out without a word: the text still shows.
  const QImage picture(QString::fromUtf8(image.file_name().data(), static_cast<int>(image.file_name().size())));
  if (picture.isNull()) return;
  vcl::TBitmap bitmap;
  bitmap.Assign(picture);
  canvas_.StretchDraw(rect_to_pixels(&image, box), bitmap);
}

void Pdf_Page_Painter::draw_line(const Pdf_Line& line) {
  if (!pdf_library().user_lines) return;
  Tools_Scope keep(canvas_);
  canvas_.Pen.Style = vcl::TPenStyle::psSolid;
  canvas_.Pen.Width = 1;
  canvas_.Pen.dashes.clear();
  canvas_.Pen.Color = vcl::clBlack;
  canvas_.MoveTo(to_pixels(&line, line.a().x), to_pixels(&line, line.a().y));
  canvas_.LineTo(to_pixels(&line, line.b().x), to_pixels(&line, line.b().y));
}

void draw_page(KV::PdfToXml& loader, vcl::TCanvas& canvas, int n) {
  Pdf_Tree* tree = loader.document();
  if (tree == nullptr) return;
  // Must precede the painting, which converts page units at this zoom; the value stays in the
  // library afterwards.
  pdf_library().drawing_zoom = loader.zoom();
  Pdf_Page_Painter(canvas, *tree).draw_page(n);
}
