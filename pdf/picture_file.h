#pragma once
// Picture files of the picture folder: PNG written through libpng, JPEG and PNG read
// back into RGB pixels (for the picture signatures).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kv_status.h"

// Largest pixel buffer a picture may need; numbers in a PDF can claim anything.
constexpr std::size_t picture_max_bytes = std::size_t{64} << 20;

// What one load may spend on pictures. A printout's pictures are logos and the odd scan;
// a file that draws more is hostile or broken, and its further pictures stay page objects
// without a file (the text and the table do not need them).
struct Picture_Budget {
  std::uint64_t page_pixels = 25'000'000;       // decoded per page: two A4 scans at 300 dpi
  std::uint64_t document_pixels = 100'000'000;  // decoded per load
  std::uint64_t document_bytes = std::uint64_t{128} << 20;  // picture files written per load
  // Picture files written per page and per load, whatever their size: each is a durable
  // write of its own (a printout has its logos and the odd scan; a page of 100,000
  // distinct dots is no printout).
  std::uint64_t page_files = 400;
  std::uint64_t document_files = 1000;
  // Decoded stream bytes read per load only to tell identical inline pictures apart.
  std::uint64_t document_read_bytes = std::uint64_t{32} << 20;
};

// Folder + "_pic" + the number in upper-case hexadecimal, four digits as a rule and
// more beyond 0xFFFF (so a long document never overwrites its own pictures) + "." +
// extension.
std::string picture_file_name(const std::string& folder, int number, const std::string& extension);

struct Png_Palette_Entry {
  std::uint8_t red, green, blue;
};

// Writes a PNG: pixel depth 24 (RGB, colour type 2) or 1 (palette, colour type 3);
// rows of row_bytes each. bKGD white (palette index 0), pHYs 3780 per metre. The file
// is written whole or not at all; false on any libpng or file failure. bytes_written, when
// given, receives the size of the file written. rows_ready, when given, counts the rows
// there so far while another thread still fills them in (stored with release order, up
// to height in the end, and notified at least whenever it passes the end of a strip of
// png_strip_rows): each strip is deflated once its rows are there.
[[nodiscard]] Kv_Status save_png(const std::string& utf8_path, int width, int height, std::size_t row_bytes,
                                 const std::uint8_t* pixels, int pixel_depth, int colour_type,
                                 const Png_Palette_Entry* palette, int palette_entries,
                                 std::size_t* bytes_written = nullptr,
                                 const std::atomic<int>* rows_ready = nullptr);

// Whether save_png deflates a picture of these rows in several strips, on several
// threads of its own.
bool png_in_strips(std::size_t row_bytes, int height);
// The rows of each of those strips (the last may have fewer); height for one strip.
int png_strip_rows(std::size_t row_bytes, int height);
// More than the size of any file save_png writes of these rows.
std::uint64_t png_size_bound(std::size_t row_bytes, int height);

struct Rgb_Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width x height x 3, rows top to bottom
};

// Reads a JPEG or PNG file (told apart by its first bytes); false when it is missing,
// unreadable, damaged or larger than picture_max_bytes.
bool read_picture(const std::string& utf8_path, Rgb_Picture& out);
