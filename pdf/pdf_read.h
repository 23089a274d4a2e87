#pragma once
// The page builder: turns what the output device saw into page objects of the document
// being loaded. Knows nothing of Poppler.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf/pdf_library.h"
#include "pdf/pdf_nodes.h"

class Pdf_Tree;

// Pen style bits of a stroked path, as GDI's geometric pens take them.
enum : std::uint32_t {
  pdf_pen_geometric = 0x10000,
  pdf_pen_cap_flat = 0x200,
  pdf_pen_cap_square = 0x100,
  pdf_pen_join_miter = 0x2000,
  pdf_pen_join_bevel = 0x1000,
};

// One subpath in page units; curve[i] is set for a curve control point.
struct Pdf_Raw_Subpath {
  std::vector<Pdf_Point> points;
  std::vector<bool> curve;
};

// Largest point count of one sub-node; longer subpaths are split into pieces.
constexpr int pdf_max_sub_points = 32767;

class Pdf_Read {
public:
  explicit Pdf_Read(Pdf_Tree* document) : document_(document) {}
  Pdf_Read(const Pdf_Read&) = delete;
  Pdf_Read& operator=(const Pdf_Read&) = delete;

  // Appends a new page (points, truncated).
  void start_page(double width, double height);
  // The font of words completed from now on.
  void set_font(const std::string& pdf_font_name, int size, std::uint32_t colour, bool bold, bool oblique);
  // A finished word (UTF-8) with its box; blanks-only words are dropped.
  void add_word(const std::string& utf8_text, const Pdf_Box& box);
  void stroke(std::uint32_t colour, int line_cap, int line_join, double line_width,
              const std::vector<Pdf_Raw_Subpath>& subpaths);
  void fill(std::uint32_t colour, const std::vector<Pdf_Raw_Subpath>& subpaths);
  // The picture made, or none without a page.
  Pdf_Image* add_image(const std::string& file_name, const Pdf_Box& box, std::int32_t object_number,
                       const std::optional<Picture_Signature>& signature = std::nullopt);

  Pdf_Page* page() const { return page_; }
  int font_index() const { return font_index_; }
  const Pdf_Font& font() const { return font_; }

private:
  int find_font() const;

  Pdf_Font font_{"Times New Roman"};  // scratch font of the current word font
  int font_index_ = 0;                // in the library's font list
  Pdf_Tree* document_;                // not owned
  Pdf_Page* page_ = nullptr;          // not owned: the page being built
  std::size_t page_words_ = 0;        // words the page was given, also those not kept
};

// Bounding box of r and b as a word grows: an empty r takes b, an empty b changes
// nothing; otherwise r becomes the exact box of both.
void rect_union(Pdf_Box& r, const Pdf_Box& b);

// The face name of a PDF font name: no subset prefix, nothing after ",", and the
// names Windows spells differently.
std::string pdf_face_name(const std::string& pdf_font_name);
