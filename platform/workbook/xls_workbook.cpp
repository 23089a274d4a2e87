#include "platform/workbook/xls_workbook.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/atomic_file.h"
#include "platform/workbook/compound_file.h"
#include "platform/win/codepage.h"

namespace xls {
namespace {

// Record types.
enum : uint16_t {
  rec_eof = 0x000A,
  rec_continue = 0x003C,
  rec_window1 = 0x003D,
  rec_codepage = 0x0042,
  rec_colinfo = 0x007D,
  rec_boundsheet = 0x0085,
  rec_palette = 0x0092,
  rec_font = 0x0031,
  rec_xf = 0x00E0,
  rec_mergedcells = 0x00E5,
  rec_sst = 0x00FC,
  rec_labelsst = 0x00FD,
  rec_extsst = 0x00FF,
  rec_dimensions = 0x0200,
  rec_number = 0x0203,
  rec_row = 0x0208,
  rec_window2 = 0x023E,
  rec_style = 0x0293,
  rec_bof = 0x0809,
};

constexpr size_t max_record_body = 8224;    // longer data goes on in CONTINUE records
constexpr int style_xf_count = 15;          // XF 0-14 are styles, 15 the default cell
constexpr int default_font_count = 4;       // fonts 0-3; index 4 does not exist
constexpr int merged_per_record = 1026;     // so that one record stays within 8,224 bytes
constexpr int rows_per_block = 32;          // ROW records of a block precede its cells
constexpr int digit_width_px = 7;           // the '0' of the default font (Arial 10) at 96 dpi
constexpr int twips_per_px = 15;            // at 96 dpi
constexpr uint16_t default_row_twips = 255;

// Excel's default colours of indexes 8 to 63.
constexpr Xls_Rgb default_palette[palette_size] = {
    {0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
    {255, 0, 255},   {0, 255, 255},   {128, 0, 0},     {0, 128, 0},     {0, 0, 128},     {128, 128, 0},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {153, 153, 255}, {153, 51, 102},
    {255, 255, 204}, {204, 255, 255}, {102, 0, 102},   {255, 128, 128}, {0, 102, 204},   {204, 204, 255},
    {0, 0, 128},     {255, 0, 255},   {255, 255, 0},   {0, 255, 255},   {128, 0, 128},   {128, 0, 0},
    {0, 128, 128},   {0, 0, 255},     {0, 204, 255},   {204, 255, 255}, {204, 255, 204}, {255, 255, 153},
    {153, 204, 255}, {255, 153, 204}, {204, 153, 255}, {255, 204, 153}, {51, 102, 255},  {51, 204, 204},
    {153, 204, 0},   {255, 204, 0},   {255, 153, 0},   {255, 102, 0},   {102, 102, 153}, {150, 150, 150},
    {0, 51, 102},    {51, 153, 102},  {0, 51, 0},      {51, 51, 0},     {153, 51, 0},    {153, 51, 102},
    {51, 51, 153},   {51, 51, 51},
};

// A record body under construction, little-endian.
struct Body {
  std::string bytes;
  void u8(unsigned v) { bytes.push_back(char(v & 0xFF)); }
  void u16(unsigned v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
  }
  size_t size() const { return bytes.size(); }
};

void put_record(std::string& stream, uint16_t type, const Body& body) {
  Body head;
  head.u16(type);
  head.u16(unsigned(body.size()));
  stream += head.bytes;
  stream += body.bytes;
}

bool needs_high_bytes(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

// Characters of a string, one byte each when none is above U+00FF, else UTF-16.
void put_chars(Body& b, std::u16string_view text, bool high) {
  for (char16_t c : text) high ? b.u16(c) : b.u8(c);
}

// ShortXLUnicodeString: an 8-bit count, the option byte and the characters.
void put_short_string(Body& b, std::u16string_view text) {
  text = text.substr(0, 255);
  const bool high = needs_high_bytes(text);
  b.u8(unsigned(text.size()));
  b.u8(high ? 1 : 0);
  put_chars(b, text, high);
}

void put_font(Body& b, const Xls_Font& f) {
  b.u16(unsigned(std::clamp(f.height, 20, 8191)));
  b.u16((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) | (f.underline ? 0x04 : 0) | (f.strike_out ? 0x08 : 0));
  b.u16(f.color);
  b.u16(f.bold ? 700 : 400);
  b.u16(0);                       // no super- or subscript
  b.u8(f.underline ? 1 : 0);
  b.u8(0);                        // family: not known
  b.u8(f.charset);
  b.u8(0);
  put_short_string(b, f.name);
}

void put_xf(Body& b, int font, const Xls_Format& f, bool style, unsigned used_flags) {
  b.u16(unsigned(font));
  b.u16(f.number_format);
  b.u16(style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell has style 0
  b.u8(unsigned(f.halign) | (f.wrap ? 0x08 : 0) | (unsigned(f.valign) << 4));
  b.u8(0);                          // no rotation
  b.u8(0);                          // no indent
  b.u8(used_flags);
  b.u32(uint32_t(f.left.line) | uint32_t(f.right.line) << 4 | uint32_t(f.top.line) << 8 |
        uint32_t(f.bottom.line) << 12 | uint32_t(f.left.color & 0x7F) << 16 | uint32_t(f.right.color & 0x7F) << 23);
  b.u32(uint32_t(f.top.color & 0x7F) | uint32_t(f.bottom.color & 0x7F) << 7 | uint32_t(f.fill ? 1 : 0) << 26);
  b.u16(f.fill ? unsigned(*f.fill & 0x7F) | 64u << 7 : 64u | 65u << 7);
}

// Column width in 1/256 of the default font's digit, padding included, from pixels.
unsigned col_width_units(int px) { return unsigned(std::clamp((px * 256 + digit_width_px / 2) / digit_width_px, 0, 0xFFFF)); }

// The shared-string table with its CONTINUE records and the EXTSST index over it.
// Each EXTSST entry points at a string by its place in the stream and in its record.
void put_sst(std::string& stream, const std::vector<std::u16string>& strings, uint32_t total) {
  const uint32_t unique = uint32_t(strings.size());
  const uint32_t bucket = std::max<uint32_t>(8, (unique + 127) / 128);
  Body ext;
  ext.u16(bucket);

  Body rec;
  uint16_t rec_type = rec_sst;
  rec.u32(total);
  rec.u32(unique);
  auto flush = [&] {
    put_record(stream, rec_type, rec);
    rec = Body{};
    rec_type = rec_continue;
  };
  for (uint32_t i = 0; i < unique; ++i) {
    const std::u16string& s = strings[i];
    const bool high = needs_high_bytes(s);
    const size_t char_size = high ? 2 : 1;
    // The count and option byte stay with the first character.
    if (rec.size() + 3 + (s.empty() ? 0 : char_size) > max_record_body) flush();
    if (i % bucket == 0) {
      ext.u32(uint32_t(stream.size() + 4 + rec.size()));  // the string's place in the stream
      ext.u16(unsigned(4 + rec.size()));                  // and within its record
      ext.u16(0);
    }
    rec.u16(unsigned(s.size()));
    rec.u8(high ? 1 : 0);
    size_t done = 0;
    while (done < s.size()) {
      size_t room = (max_record_body - rec.size()) / char_size;
      if (room == 0) {
        flush();
        rec.u8(high ? 1 : 0);  // a continued string starts its record with a fresh option byte
        room = (max_record_body - rec.size()) / char_size;
      }
      const size_t n = std::min(room, s.size() - done);
      put_chars(rec, std::u16string_view(s).substr(done, n), high);
      done += n;
    }
  }
  flush();
  put_record(stream, rec_extsst, ext);
}

}  // namespace

// --- sheet ----------------------------------------------------------------------------
bool Xls_Sheet::set_string(int col, int row, std::u16string_view text, const Xls_Format& format) {
  if (col < 0 || col >= max_cols || row < 0 || row >= max_rows) return false;
  text = text.substr(0, 32767);  // the most a cell holds
  cells_.push_back({uint32_t(row) << 8 | uint32_t(col), Cell_Kind::string, book_->format_index(format),
                    book_->string_index(text), 0.0});
  return true;
}

bool Xls_Sheet::set_number(int col, int row, double value, const Xls_Format& format) {
  if (col < 0 || col >= max_cols || row < 0 || row >= max_rows || !std::isfinite(value)) return false;
  cells_.push_back({uint32_t(row) << 8 | uint32_t(col), Cell_Kind::number, book_->format_index(format), 0, value});
  return true;
}

bool Xls_Sheet::set_col_width_px(int col, int px) {
  if (col < 0 || col >= max_cols) return false;
  if (col_widths_.size() <= size_t(col)) col_widths_.resize(size_t(col) + 1, -1);
  col_widths_[size_t(col)] = std::max(px, 0);
  return true;
}

bool Xls_Sheet::set_row_height_px(int row, int px) {
  if (row < 0 || row >= max_rows) return false;
  if (rows_.size() <= size_t(row)) rows_.resize(size_t(row) + 1);
  if (px < 0) rows_[size_t(row)].hidden = true;
  else rows_[size_t(row)].height_px = px;
  return true;
}

bool Xls_Sheet::set_row_hidden(int row) { return set_row_height_px(row, -1); }

bool Xls_Sheet::merge(int col1, int row1, int col2, int row2) {
  if (col1 > col2) std::swap(col1, col2);
  if (row1 > row2) std::swap(row1, row2);
  if (col1 < 0 || row1 < 0 || col2 >= max_cols || row2 >= max_rows) return false;
  if (col1 == col2 && row1 == row2) return false;
  Area a{col1, row1, col2, row2};
  // Join every area it overlaps along the same rows or the same columns, again and again,
  // since the union may reach a further one.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < merged_.size(); ++i) {
      const Area& m = merged_[i];
      const bool same_rows = m.row1 == a.row1 && m.row2 == a.row2 && m.col1 <= a.col2 && a.col1 <= m.col2;
      const bool same_cols = m.col1 == a.col1 && m.col2 == a.col2 && m.row1 <= a.row2 && a.row1 <= m.row2;
      if (!same_rows && !same_cols) continue;
      a = {std::min(a.col1, m.col1), std::min(a.row1, m.row1), std::max(a.col2, m.col2), std::max(a.row2, m.row2)};
      merged_.erase(merged_.begin() + long(i));
      joined = true;
      break;
    }
  }
  merged_.push_back(a);
  return true;
}

// --- workbook -------------------------------------------------------------------------
XlsWorkbook::XlsWorkbook() {
  std::copy(std::begin(default_palette), std::end(default_palette), palette_.begin());
  formats_.push_back(Xls_Format{});  // XF 15, the default cell format
}

Xls_Rgb XlsWorkbook::palette_color(int index) const {
  if (index < palette_first || index >= palette_first + palette_size) return {};
  return palette_[size_t(index - palette_first)];
}

void XlsWorkbook::set_palette_color(int index, Xls_Rgb rgb) {
  if (index < palette_first || index >= palette_first + palette_size) return;
  palette_[size_t(index - palette_first)] = rgb;
}

uint8_t XlsWorkbook::closest_color(Xls_Rgb rgb) const {
  int best = 0, best_distance = 1 << 30;
  for (int i = 0; i < palette_size; ++i) {
    const Xls_Rgb& p = palette_[size_t(i)];
    const int d = std::abs(p.r - rgb.r) + std::abs(p.g - rgb.g) + std::abs(p.b - rgb.b);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return uint8_t(best + palette_first);
}

uint16_t XlsWorkbook::format_index(const Xls_Format& format) {
  // Neighbouring cells mostly share a format: look at the last one found first.
  if (last_format_ < formats_.size() && formats_[last_format_] == format)
    return uint16_t(style_xf_count + last_format_);
  const auto it = std::find(formats_.begin(), formats_.end(), format);
  if (it == formats_.end() && style_xf_count + formats_.size() >= size_t(max_xf_records))
    return uint16_t(style_xf_count);  // no room for another: the default cell format
  last_format_ = size_t(it - formats_.begin());
  if (it == formats_.end()) formats_.push_back(format);
  return uint16_t(style_xf_count + last_format_);
}

uint32_t XlsWorkbook::string_index(std::u16string_view text) {
  const auto [it, added] = string_lookup_.emplace(std::u16string(text), uint32_t(strings_.size()));
  if (added) strings_.emplace_back(text);
  return it->second;
}

std::string XlsWorkbook::workbook_stream() const {
  // The cells in record order, the last setting of a cell winning.
  std::vector<Xls_Sheet::Cell> cells = sheet_.cells_;
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  {
    std::vector<Xls_Sheet::Cell> unique;
    unique.reserve(cells.size());
    for (const auto& c : cells) {
      if (!unique.empty() && unique.back().key == c.key) unique.back() = c;
      else unique.push_back(c);
    }
    cells.swap(unique);
  }
  const uint32_t string_cells =
      uint32_t(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.kind == Xls_Sheet::Cell_Kind::string; }));

  // Fonts: the four defaults, then one per distinct font of the formats (index 4 skipped).
  std::vector<Xls_Font> fonts;
  std::vector<int> format_font(formats_.size());
  for (size_t i = 0; i < formats_.size(); ++i) {
    auto it = std::find(fonts.begin(), fonts.end(), formats_[i].font);
    if (it == fonts.end()) {
      if (default_font_count + fonts.size() >= size_t(max_font_records)) {
        format_font[i] = 0;  // no room for another: the default font
        continue;
      }
      it = fonts.insert(fonts.end(), formats_[i].font);
    }
    format_font[i] = default_font_count + 1 + int(it - fonts.begin());  // user font k is index k + 5
  }

  std::string s;
  Body b;
  auto rec = [&](uint16_t type) {
    put_record(s, type, b);
    b = Body{};
  };
  auto bof = [&](unsigned kind) {
    b.u16(0x0600);  // BIFF8
    b.u16(kind);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);
    b.u32(0x06);    // lowest version that reads it
    rec(rec_bof);
  };

  // --- globals
  bof(0x0005);
  b.u16(1200);  // strings are UTF-16
  rec(rec_codepage);
  b.u16(0), b.u16(0), b.u16(0x3000), b.u16(0x2000);  // window position and size (twips)
  b.u16(0x0038);                                      // scroll bars and sheet tabs shown
  b.u16(0), b.u16(0), b.u16(1), b.u16(600);           // active sheet, first tab, selected, tab ratio
  rec(rec_window1);
  const Xls_Font default_font;
  for (int i = 0; i < default_font_count; ++i) {
    put_font(b, default_font);
    rec(rec_font);
  }
  for (const Xls_Font& f : fonts) {
    put_font(b, f);
    rec(rec_font);
  }
  const Xls_Format style_format;  // bottom-aligned, General
  for (int i = 0; i < style_xf_count; ++i) {
    put_xf(b, 0, style_format, true, i == 0 ? 0x00 : 0xF4);
    rec(rec_xf);
  }
  for (size_t i = 0; i < formats_.size(); ++i) {
    put_xf(b, format_font[i], formats_[i], false, 0xFC);  // every attribute its own
    rec(rec_xf);
  }
  b.u16(0x8000);  // built-in "Normal" on XF 0
  b.u8(0);
  b.u8(0xFF);
  rec(rec_style);
  b.u16(palette_size);
  for (const Xls_Rgb& c : palette_) b.u8(c.r), b.u8(c.g), b.u8(c.b), b.u8(0);
  rec(rec_palette);
  const size_t sheet_offset_at = s.size() + 4;
  b.u32(0);  // the sheet's offset, set below
  b.u16(0);  // visible worksheet
  put_short_string(b, sheet_.name.empty() ? u"Arkusz1" : sheet_.name);
  rec(rec_boundsheet);
  put_sst(s, strings_, string_cells);
  rec(rec_eof);

  // --- sheet
  const uint32_t sheet_offset = uint32_t(s.size());
  for (int i = 0; i < 4; ++i) s[sheet_offset_at + size_t(i)] = char((sheet_offset >> (8 * i)) & 0xFF);
  bof(0x0010);
  for (size_t c = 0; c < sheet_.col_widths_.size(); ++c) {
    if (sheet_.col_widths_[c] < 0) continue;
    b.u16(unsigned(c)), b.u16(unsigned(c));
    b.u16(col_width_units(sheet_.col_widths_[c]));
    b.u16(style_xf_count);
    b.u16(0);
    b.u16(0);
    rec(rec_colinfo);
  }
  int first_row = 0, last_row = -1, first_col = max_cols, last_col = -1;
  if (!cells.empty()) {
    first_row = int(cells.front().key >> 8);
    last_row = int(cells.back().key >> 8);
    for (const auto& c : cells) {
      first_col = std::min(first_col, int(c.key & 0xFF));
      last_col = std::max(last_col, int(c.key & 0xFF));
    }
  }
  for (const auto& m : sheet_.merged_) {  // a merged area lies inside the used range too
    if (last_row < 0) first_row = m.row1;
    first_row = std::min(first_row, m.row1);
    last_row = std::max(last_row, m.row2);
    first_col = std::min(first_col, m.col1);
    last_col = std::max(last_col, m.col2);
  }
  if (last_col < 0) first_col = 0;
  b.u32(uint32_t(first_row)), b.u32(uint32_t(last_row + 1));
  b.u16(unsigned(first_col)), b.u16(unsigned(last_col + 1));
  b.u16(0);
  rec(rec_dimensions);

  // Rows in blocks of 32: their ROW records, then their cells.
  const int row_records = std::max(int(sheet_.rows_.size()), last_row + 1);
  size_t next_cell = 0;
  for (int block = 0; block < row_records; block += rows_per_block) {
    const int block_end = std::min(block + rows_per_block, row_records);
    const size_t block_cells = next_cell;
    size_t k = next_cell;
    for (int r = block; r < block_end; ++r) {
      const Xls_Sheet::Row_Info info = size_t(r) < sheet_.rows_.size() ? sheet_.rows_[size_t(r)] : Xls_Sheet::Row_Info{};
      int lo = -1, hi = -1;
      for (; k < cells.size() && int(cells[k].key >> 8) == r; ++k) {
        if (lo < 0) lo = int(cells[k].key & 0xFF);
        hi = int(cells[k].key & 0xFF);
      }
      if (lo < 0 && info.height_px < 0 && !info.hidden) continue;
      uint32_t flags = 0x100;
      unsigned twips = default_row_twips;
      if (info.height_px >= 0) {
        twips = unsigned(std::clamp(info.height_px * twips_per_px, 2, 8192));
        flags |= 0x40;  // the height is the row's own
      }
      if (info.hidden) flags |= 0x20 | 0x40;
      b.u16(unsigned(r));
      b.u16(unsigned(lo < 0 ? 0 : lo)), b.u16(unsigned(lo < 0 ? 0 : hi + 1));
      b.u16(twips);
      b.u16(0), b.u16(0);
      b.u32(flags);
      rec(rec_row);
    }
    for (k = block_cells; k < cells.size() && int(cells[k].key >> 8) < block_end; ++k) {
      const auto& c = cells[k];
      b.u16(c.key >> 8), b.u16(c.key & 0xFF), b.u16(c.xf);
      if (c.kind == Xls_Sheet::Cell_Kind::string) {
        b.u32(c.sst);
        rec(rec_labelsst);
      } else {
        b.f64(c.number);
        rec(rec_number);
      }
    }
    next_cell = k;
  }

  b.u16(0x06B6);  // grid lines, headers, zeros, outline symbols; selected and shown
  b.u16(0), b.u16(0);
  b.u16(64), b.u16(0);
  b.u16(0), b.u16(0), b.u32(0);
  rec(rec_window2);
  for (size_t i = 0; i < sheet_.merged_.size(); i += merged_per_record) {
    const size_t n = std::min(sheet_.merged_.size() - i, size_t(merged_per_record));
    b.u16(unsigned(n));
    for (size_t j = i; j < i + n; ++j) {
      const auto& m = sheet_.merged_[j];
      b.u16(unsigned(m.row1)), b.u16(unsigned(m.row2)), b.u16(unsigned(m.col1)), b.u16(unsigned(m.col2));
    }
    rec(rec_mergedcells);
  }
  rec(rec_eof);
  return s;
}

std::string XlsWorkbook::file_bytes() const { return build_compound_file(u"Workbook", workbook_stream()); }

Kv_Status XlsWorkbook::save(std::string_view cp1250_path) const {
  const std::string bytes = file_bytes();
  if (bytes.empty())
    return Kv_Status::failure(Kv_Status_Kind::internal_error, "Arkusz jest zbyt duży dla pliku Excel 97-2003."_cp);
  return win::write_file_atomically(cp1250_path, bytes);
}

}  // namespace xls
