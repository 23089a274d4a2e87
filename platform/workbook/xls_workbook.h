#pragma once
// XlsWorkbook: an Excel 97-2003 workbook (BIFF8) built in memory and written in one pass
// into a compound file. It holds one worksheet of string and number cells, each with a
// cell format (font, alignment, wrapping, borders, solid fill, number format), column
// widths and row heights in pixels, hidden rows and merged areas, and its own palette
// of 56 colours (indexes 8 to 63). Formats and fonts are shared between equal cells;
// strings go once into the shared-string table. A sheet holds at most 65,536 rows and
// 256 columns; a cell beyond them is refused by the setters. Excel 97 reads at most
// 4,050 cell formats (XF records, the 15 style XFs among them) and 512 fonts: a cell of
// a format past those takes the default cell format, a format of a font past them the
// default font. Its value is kept either way.
//
//   xls::XlsWorkbook book;
//   book.sheet().set_string(0, 0, u"Nazwa", format);
//   if (auto st = book.save(path); !st) ...   // written whole or not at all
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kv_status.h"

namespace xls {

inline constexpr int max_rows = 65536;
inline constexpr int max_cols = 256;
inline constexpr int palette_first = 8;   // the first palette index a cell may use
inline constexpr int palette_size = 56;   // indexes 8 to 63
inline constexpr uint16_t system_text_color = 0x7FFF;  // a font's "automatic" colour
inline constexpr uint16_t format_general = 0;
inline constexpr uint16_t format_text = 49;  // the built-in "@"
inline constexpr int max_xf_records = 4050;
inline constexpr int max_font_records = 512;

struct Xls_Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Xls_Rgb&) const = default;
};

enum class Xls_HAlign : uint8_t { general = 0, left = 1, center = 2, right = 3 };
enum class Xls_VAlign : uint8_t { top = 0, center = 1, bottom = 2 };
enum class Xls_Line : uint8_t { none = 0, thin = 1, medium = 2 };

struct Xls_Font {
  std::u16string name = u"Arial";
  int height = 200;        // twips (a twentieth of a point)
  bool bold = false, italic = false, underline = false, strike_out = false;
  uint16_t color = system_text_color;  // palette index
  uint8_t charset = 238;   // Central European
  bool operator==(const Xls_Font&) const = default;
};

struct Xls_Border {
  Xls_Line line = Xls_Line::none;
  uint8_t color = 0;       // palette index; 8 is black in the default palette
  bool operator==(const Xls_Border&) const = default;
};

struct Xls_Format {
  Xls_Font font;
  uint16_t number_format = format_general;
  Xls_HAlign halign = Xls_HAlign::general;
  Xls_VAlign valign = Xls_VAlign::bottom;
  bool wrap = false;
  Xls_Border left, right, top, bottom;
  std::optional<uint8_t> fill;  // a solid fill of this palette index; none when empty
  bool operator==(const Xls_Format&) const = default;
};

class XlsWorkbook;

class Xls_Sheet {
public:
  // Each setter returns false, storing nothing, for a cell outside the sheet (and for a
  // number that is not finite). A cell set again takes the later value. A text past
  // 32,767 characters, the most a cell holds, is cut there.
  bool set_string(int col, int row, std::u16string_view text, const Xls_Format& format = {});
  bool set_number(int col, int row, double value, const Xls_Format& format = {});
  // Widths and heights in screen pixels (96 dpi) of the default font; a negative height
  // or set_row_hidden hides the row.
  bool set_col_width_px(int col, int px);
  bool set_row_height_px(int row, int px);
  bool set_row_hidden(int row);
  // A merged area, corners included. Areas that overlap along one row or one column
  // become one; refused when a corner is outside the sheet or the area is one cell.
  bool merge(int col1, int row1, int col2, int row2);

  std::u16string name = u"Arkusz1";

private:
  friend class XlsWorkbook;
  explicit Xls_Sheet(XlsWorkbook& book) : book_(&book) {}

  enum class Cell_Kind : uint8_t { string, number };
  struct Cell {
    uint32_t key;     // row << 8 | col, the order the records go in
    Cell_Kind kind;
    uint16_t xf;
    uint32_t sst;     // string index (string cells)
    double number;
  };
  struct Row_Info {
    int height_px = -1;  // -1: the default height
    bool hidden = false;
  };
  struct Area {
    int col1, row1, col2, row2;
  };

  XlsWorkbook* book_;  // not owned: the workbook holds its sheets
  std::vector<Cell> cells_;  // in setting order; sorted when written
  std::vector<int> col_widths_;  // pixels per column, -1 for the default width
  std::vector<Row_Info> rows_;
  std::vector<Area> merged_;
};

class XlsWorkbook {
public:
  XlsWorkbook();
  XlsWorkbook(const XlsWorkbook&) = delete;
  XlsWorkbook& operator=(const XlsWorkbook&) = delete;

  Xls_Sheet& sheet() { return sheet_; }

  // The palette of this workbook: Excel's default colours until they are set.
  Xls_Rgb palette_color(int index) const;       // index 8 to 63; black for others
  void set_palette_color(int index, Xls_Rgb rgb);  // ignored outside 8 to 63
  // The palette index (8 to 63) nearest to rgb by the sum of the absolute differences
  // of red, green and blue; the lowest index on a tie.
  uint8_t closest_color(Xls_Rgb rgb) const;

  // The BIFF8 "Workbook" stream, and the whole file around it.
  std::string workbook_stream() const;
  std::string file_bytes() const;
  // Writes the file at a Windows-1250 product path through the atomic writer: on any
  // failure nothing of it is left and the old file stays.
  [[nodiscard]] Kv_Status save(std::string_view cp1250_path) const;

private:
  friend class Xls_Sheet;
  uint16_t format_index(const Xls_Format& format);  // the cell XF of a format
  uint32_t string_index(std::u16string_view text);  // its place in the shared strings

  std::array<Xls_Rgb, palette_size> palette_;
  std::vector<Xls_Format> formats_;       // cell XF 15 + i
  size_t last_format_ = 0;                // the format found last (neighbours share one)
  std::vector<std::u16string> strings_;   // the shared-string table, unique
  std::unordered_map<std::u16string, uint32_t> string_lookup_;  // text -> index
  Xls_Sheet sheet_{*this};
};

}  // namespace xls
