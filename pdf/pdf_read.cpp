#include "pdf/pdf_read.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "pdf/pdf_tree.h"
#include "pdf/pdf_xml_out.h"
#include "platform/win/codepage.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Windows-1250 bytes tidied in place: no-break spaces as blanks, runs of blanks as one.
// The bytes kept; blank stays true for blanks alone. For UTF-8 text (ascii_only): npos
// at the first byte that is not ASCII, the bytes then half tidied.
template <bool ascii_only>
std::size_t tidy_blanks_of(char* bytes, std::size_t n, bool& blank) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = bytes[i];
    if (ascii_only && static_cast<unsigned char>(c) >= 0x80) return std::string::npos;
    if (static_cast<unsigned char>(c) == 0xA0) c = ' ';
    if (c == ' ' && kept > 0 && bytes[kept - 1] == ' ') continue;
    bytes[kept++] = c;
    blank = blank && (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
  }
  return kept;
}

int truncate_int(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int>(v);
}

}  // namespace

void rect_union(Pdf_Box& r, const Pdf_Box& b) {
  if (r.width == 0 || r.height == 0) {
    r = b;
    return;
  }
  if (b.width == 0 || b.height == 0) return;
  // The box ends where its last glyph ends: grown any further, it would eat the gap a
  // producer drew between two words, and the run builder would join them.
  const double right = std::max(static_cast<double>(r.x) + r.width, static_cast<double>(b.x) + b.width);
  const double bottom = std::max(static_cast<double>(r.y) + r.height, static_cast<double>(b.y) + b.height);
  r.x = std::min(r.x, b.x);
  r.y = std::min(r.y, b.y);
  r.width = static_cast<float>(right - r.x);
  r.height = static_cast<float>(bottom - r.y);
}

std::string pdf_face_name(const std::string& pdf_font_name) {
  std::string face = pdf_font_name;
  if (size_t plus = face.find('+'); plus != std::string::npos) face.erase(0, plus + 1);
  if (size_t comma = face.find(','); comma != std::string::npos) face.erase(comma);
  replace_all(face, "TimesNewRoman", "Times New Roman");
  replace_all(face, "CourierNew", "Courier New");
  if (face.find("Console") != std::string::npos) face = "Courier New";
  return face;
}

void Pdf_Read::start_page(double width, double height) {
  page_ = document_->add(std::make_unique<Pdf_Page>(truncate_int(width), truncate_int(height)));
  page_words_ = 0;
}

void Pdf_Read::set_font(const std::string& pdf_font_name, int size, std::uint32_t colour, bool bold, bool oblique) {
  font_.height = -size;
  font_.colour = colour;
  std::string name = lower(pdf_font_name);
  font_.bold = bold || name.find("bold") != std::string::npos;
  font_.italic = oblique || name.find("italic") != std::string::npos || name.find("oblique") != std::string::npos;
  font_.name = pdf_face_name(pdf_font_name);
  int found = find_font();
  if (found >= 0) {
    font_index_ = found;
    return;
  }
  auto& fonts = pdf_library().fonts;
  fonts.push_back(font_);
  font_index_ = static_cast<int>(fonts.size() - 1);
}

int Pdf_Read::find_font() const {
  const auto& fonts = pdf_library().fonts;
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == font_) return static_cast<int>(i);
  return -1;
}

void Pdf_Read::add_word(const std::string& utf8_text, const Pdf_Box& box) {
  if (!page_) return;
  // No-break spaces as blanks, runs of blanks as one. Most words are ASCII alone, the
  // same in Windows-1250: copied, and tidied in the pass that finds them ASCII.
  std::string text(utf8_text);
  bool blank = true;  // of blanks alone, which the blanks left out do not change
  std::size_t kept = tidy_blanks_of<true>(text.data(), text.size(), blank);
  if (kept == std::string::npos) {
    text = win::utf8_to_cp1250(utf8_text);
    blank = true;
    kept = tidy_blanks_of<false>(text.data(), text.size(), blank);
  }
  text.resize(kept);
  if (blank) return;
  // A page beyond the file's limit is refused when it is written; what it holds past
  // the limit need not be kept meanwhile.
  if (++page_words_ > pdf2xml_max_page_elements + 1) return;
  auto index = static_cast<std::uint16_t>(std::clamp(font_index_, 0, 0xFFFF));
  page_->add_child(std::make_unique<Pdf_String>(index, box, std::move(text)));
}

void Pdf_Read::stroke(std::uint32_t colour, int line_cap, int line_join, double line_width,
                      const std::vector<Pdf_Raw_Subpath>& subpaths) {
  if (!page_) return;
  std::uint32_t pen = pdf_pen_geometric;
  if (line_cap == 0) pen |= pdf_pen_cap_flat;
  else if (line_cap == 2) pen |= pdf_pen_cap_square;
  if (line_join == 0) pen |= pdf_pen_join_miter;
  else if (line_join == 2) pen |= pdf_pen_join_bevel;
  Pdf_Path* path = page_->add_child(std::make_unique<Pdf_Path>(colour, pen, truncate_int(line_width)));
  for (const Pdf_Raw_Subpath& sub : subpaths) {
    size_t n = sub.points.size();
    // A piece continues where the previous one ended, so no segment is lost.
    for (size_t start = 0; start < n; start += pdf_max_sub_points - 1) {
      size_t end = std::min(n, start + pdf_max_sub_points);
      if (start > 0 && end - start < 2) break;
      std::vector<Pdf_Point> points(sub.points.begin() + start, sub.points.begin() + end);
      std::vector<std::uint8_t> types(points.size());
      for (size_t i = start; i < end; ++i) {
        bool curve = sub.curve[i] || (i > 0 && sub.curve[i - 1]);
        types[i - start] = i == start ? pdf_point_move_to : (curve ? pdf_point_bezier : pdf_point_line_to);
      }
      document_->note_points(static_cast<int>(points.size()));
      path->add_child(std::make_unique<Pdf_Sub_Path>(std::move(points), std::move(types)));
      if (end == n) break;
    }
  }
}

void Pdf_Read::fill(std::uint32_t colour, const std::vector<Pdf_Raw_Subpath>& subpaths) {
  if (!page_) return;
  Pdf_Fill* fill = page_->add_child(std::make_unique<Pdf_Fill>(colour));
  for (const Pdf_Raw_Subpath& sub : subpaths) {
    size_t n = sub.points.size();
    for (size_t start = 0; start < n; start += pdf_max_sub_points - 1) {
      size_t end = std::min(n, start + pdf_max_sub_points);
      if (start > 0 && end - start < 2) break;
      std::vector<Pdf_Point> points(sub.points.begin() + start, sub.points.begin() + end);
      document_->note_points(static_cast<int>(points.size()));
      fill->add_child(std::make_unique<Pdf_Sub_Fill>(std::move(points)));
      if (end == n) break;
    }
  }
}

Pdf_Image* Pdf_Read::add_image(const std::string& file_name, const Pdf_Box& box, std::int32_t object_number,
                               const std::optional<Picture_Signature>& signature) {
  if (!page_) return nullptr;
  return page_->add_child(std::make_unique<Pdf_Image>(file_name, box, object_number, signature));
}
