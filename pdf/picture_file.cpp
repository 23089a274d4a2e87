#include "pdf/picture_file.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "platform/win/atomic_file.h"

namespace {

// --- PNG writing. The chunks are few and plain; the image data, nearly all of the
// work, is deflated in strips of rows, each a deflate stream of its own ended on a byte
// boundary (as parallel compressors do), so that the strips of a large picture are
// compressed side by side on several threads. The strips are cut by rows, never by the
// threads, so the bytes are the same whatever the machine.

void put_u32(std::string& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
  out.append(b, 4);
}

void put_chunk(std::string& out, const char* type, const char* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(data, size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.data() + start), out.size() - start);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_chunk(out, type, data.data(), data.size());
}

// Rows of at least this many bytes make one strip; a picture of one strip is deflated
// on the calling thread alone. A picture of more strips has a multiple of max_threads of
// them, so that on a machine of as many threads none of them waits on another's last
// strip (the count follows the picture alone: the bytes are the same everywhere). Small
// strips are deflated sooner after their rows are read, and faster (their hash chains
// stay short), for a file larger by under 1% (a photograph's).
constexpr std::size_t strip_bytes = std::size_t{64} << 10;
constexpr int max_threads = 4;
// Rows are filtered this many bytes at a time into a buffer that stays in the cache.
constexpr std::size_t filter_bytes = std::size_t{32} << 10;

struct Png_Strip {
  int first_row = 0, rows = 0;
  // The strip's IDAT chunk: room for the length, the type, the deflated rows (the first
  // strip's after the zlib header); the length and the CRC are put by the caller.
  std::string chunk;
  uLong crc = 0;  // of the type and the data so far
  uLong adler = 1;
  bool ok = false;
};

// out = row - above, byte by byte (the "up" filter), eight bytes at a time: with the top
// bit of each of row's bytes set and each of above's cleared, no byte borrows from the
// next, and the top bits are put right after.
void subtract_row(std::uint8_t* out, const std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
  constexpr std::uint64_t top = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, row + i, 8);
    std::memcpy(&b, above + i, 8);
    const std::uint64_t d = ((a | top) - (b & ~top)) ^ ((a ^ ~b) & top);
    std::memcpy(out + i, &d, 8);
  }
  for (; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

// Rows first_row .. first_row + rows - 1 filtered ("up": each byte less the byte above,
// the first row of the picture as it is) and deflated; last ends the whole stream.
void deflate_strip(Png_Strip& strip, std::size_t row_bytes, const std::uint8_t* pixels, bool last) {
  z_stream z{};
  // Level 1: the files are shown on screen and read back at most once, and for a large
  // picture a higher level costs far more time than it saves bytes.
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  try {
    const std::size_t line = row_bytes + 1;
    const std::size_t total = line * static_cast<std::size_t>(strip.rows);
    const int batch_rows = static_cast<int>(std::max<std::size_t>(1, filter_bytes / line));
    std::vector<std::uint8_t> filtered(line * static_cast<std::size_t>(std::min(batch_rows, strip.rows)));
    const std::size_t head = strip.first_row == 0 ? 10 : 8;  // length, type, zlib header
    strip.chunk.resize(head + deflateBound(&z, static_cast<uLong>(total)) + 16);
    if (strip.first_row == 0) {
      strip.chunk[8] = '\x78';  // a zlib stream of a 32 KiB window, fastest level
      strip.chunk[9] = '\x01';
    }
    z.next_out = reinterpret_cast<Bytef*>(strip.chunk.data() + head);
    z.avail_out = static_cast<uInt>(strip.chunk.size() - head);
    int result = Z_OK;
    for (int done = 0; done < strip.rows && result == Z_OK;) {
      const int n = std::min(batch_rows, strip.rows - done);
      for (int r = 0; r < n; ++r) {
        const std::size_t y = static_cast<std::size_t>(strip.first_row + done + r);
        const std::uint8_t* row = pixels + y * row_bytes;
        std::uint8_t* out = filtered.data() + static_cast<std::size_t>(r) * line;
        if (y == 0) {
          out[0] = 0;  // none: the row above is all zeros
          std::memcpy(out + 1, row, row_bytes);
        } else {
          out[0] = 2;  // up
          subtract_row(out + 1, row, row - row_bytes, row_bytes);
        }
      }
      done += n;
      const std::size_t bytes = line * static_cast<std::size_t>(n);
      strip.adler = adler32_z(strip.adler, filtered.data(), bytes);
      z.next_in = filtered.data();
      z.avail_in = static_cast<uInt>(bytes);
      // A strip before the last ends on a byte boundary with its stream left open, so the
      // next strip's blocks follow it in the one stream of the file.
      const int flush = done < strip.rows ? Z_NO_FLUSH : last ? Z_FINISH : Z_FULL_FLUSH;
      result = deflate(&z, flush);
      if (flush == Z_NO_FLUSH && result == Z_OK && z.avail_in != 0) result = Z_BUF_ERROR;
    }
    strip.ok = last ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0 && z.avail_out > 0);
    strip.chunk.resize(strip.chunk.size() - z.avail_out);
    std::memcpy(strip.chunk.data() + 4, "IDAT", 4);
    strip.crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(strip.chunk.data() + 4),
                        strip.chunk.size() - 4);
  } catch (...) {
    strip.ok = false;
  }
  deflateEnd(&z);
}

bool encode_png(std::string* bytes, int width, int height, std::size_t row_bytes, const std::uint8_t* pixels,
                int pixel_depth, int colour_type, const Png_Palette_Entry* palette, int palette_entries,
                const std::atomic<int>* rows_ready) {
  if (row_bytes > (std::size_t{1} << 30) || static_cast<std::uint64_t>(row_bytes + 1) * height > (1ull << 32))
    return false;
  const int channels = pixel_depth > 8 ? 3 : 1;
  std::string& out = *bytes;
  out.assign("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put_u32(ihdr, static_cast<std::uint32_t>(width));
  put_u32(ihdr, static_cast<std::uint32_t>(height));
  ihdr += static_cast<char>(pixel_depth / channels);
  ihdr += static_cast<char>(colour_type);
  ihdr.append(3, '\0');  // deflate, adaptive filtering, no interlace
  put_chunk(out, "IHDR", ihdr);
  if (colour_type == 3) {
    const int n = palette_entries < 0 ? 0 : (palette_entries > 256 ? 256 : palette_entries);
    std::string plte;
    for (int i = 0; i < n; ++i) {
      plte += static_cast<char>(palette[i].red);
      plte += static_cast<char>(palette[i].green);
      plte += static_cast<char>(palette[i].blue);
    }
    put_chunk(out, "PLTE", plte);
    put_chunk(out, "bKGD", std::string(1, '\0'));  // white: palette index 0
  } else {
    put_chunk(out, "bKGD", std::string("\0\xFF\0\xFF\0\xFF", 6));  // white
  }
  std::string phys;
  put_u32(phys, 3780);
  put_u32(phys, 3780);
  phys += '\x01';  // per metre
  put_chunk(out, "pHYs", phys);

  const std::size_t line = row_bytes + 1;
  const int rows_per_strip = png_strip_rows(row_bytes, height);
  std::vector<Png_Strip> strips;
  for (int first = 0; first < height; first += rows_per_strip)
    strips.push_back({first, std::min(rows_per_strip, height - first), {}, 0, 1, false});
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < strips.size();) {
      const int needed = strips[i].first_row + strips[i].rows;
      for (int there; rows_ready && (there = rows_ready->load(std::memory_order_acquire)) < needed;)
        rows_ready->wait(there, std::memory_order_acquire);
      deflate_strip(strips[i], row_bytes, pixels, i + 1 == strips.size());
    }
  };
  std::vector<std::thread> helpers;
  const unsigned wanted = std::min<std::size_t>(
      {strips.size(), unsigned{max_threads}, std::max(1u, std::thread::hardware_concurrency())});
  try {
    for (unsigned t = 1; t < wanted; ++t) helpers.emplace_back(work);
  } catch (...) {
    // No thread to be had: the calling thread does it all.
  }
  work();
  for (std::thread& t : helpers) t.join();

  // One IDAT chunk a strip; the last ends with the check sum of the whole stream.
  uLong adler = 1;
  std::size_t size = out.size() + 12 + 4;  // IEND and the check sum
  for (const Png_Strip& strip : strips) {
    if (!strip.ok) return false;
    adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(line * static_cast<std::size_t>(strip.rows)));
    size += strip.chunk.size() + 4;
  }
  out.reserve(size);
  for (std::size_t i = 0; i < strips.size(); ++i) {
    Png_Strip& strip = strips[i];
    std::string& chunk = strip.chunk;
    if (i + 1 == strips.size()) {
      const std::size_t at = chunk.size();
      put_u32(chunk, static_cast<std::uint32_t>(adler));
      strip.crc = crc32_z(strip.crc, reinterpret_cast<const Bytef*>(chunk.data() + at), 4);
    }
    const std::uint32_t length = static_cast<std::uint32_t>(chunk.size() - 8);
    const char b[4] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                       static_cast<char>(length >> 8), static_cast<char>(length)};
    std::memcpy(chunk.data(), b, 4);
    out += chunk;
    std::string().swap(chunk);
    put_u32(out, static_cast<std::uint32_t>(strip.crc));
  }
  put_chunk(out, "IEND", "", 0);
  return true;
}

// --- Reading back.

bool read_whole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

struct Png_Source {
  const std::string* bytes;  // not owned
  std::size_t pos;
};

void png_read_cb(png_structp png, png_bytep data, png_size_t length) {
  auto* src = static_cast<Png_Source*>(png_get_io_ptr(png));
  if (src->bytes->size() - src->pos < length) png_error(png, "Read Error");
  std::memcpy(data, src->bytes->data() + src->pos, length);
  src->pos += length;
}

// A damaged picture is no news to the user: libpng's complaints are not printed.
[[noreturn]] void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet_warning(png_structp, png_const_charp) {}

bool decode_png(const std::string& bytes, Rgb_Picture& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Png_Source src{&bytes, 0};
  png_bytep* rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, png_read_cb);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || static_cast<std::size_t>(width) * height * 3 > picture_max_bytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) png_error(png, "no memory");
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rgb.data() + static_cast<std::size_t>(y) * width * 3;
  png_read_image(png, rows);
  std::free(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Jpeg_Error {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpeg_error_exit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Jpeg_Error*>(cinfo->err)->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// The pixel buffer is sized and owned by the caller's vector before any longjmp can
// happen in the row loop, so no destructor is skipped.
bool decode_jpeg(const std::string& bytes, Rgb_Picture& out) {
  jpeg_decompress_struct cinfo{};
  Jpeg_Error err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_exit;
  err.mgr.emit_message = jpeg_quiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  // Starting allocates by the frame's size (a progressive frame whole): it is checked first.
  if (static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height * 3 > picture_max_bytes) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::size_t need = static_cast<std::size_t>(cinfo.output_width) * cinfo.output_height * 3;
  if (cinfo.output_components != 3 || need == 0 || need > picture_max_bytes) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.rgb.resize(need);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * cinfo.output_width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

int png_strip_rows(std::size_t row_bytes, int height) {
  const int rows = static_cast<int>(std::max<std::size_t>(1, strip_bytes / (row_bytes + 1)));
  if (height <= rows) return height;
  const int wanted = (height + rows - 1) / rows;
  const int count = (wanted + max_threads - 1) / max_threads * max_threads;
  return (height + count - 1) / count;
}

bool png_in_strips(std::size_t row_bytes, int height) { return png_strip_rows(row_bytes, height) < height; }

std::uint64_t png_size_bound(std::size_t row_bytes, int height) {
  // Deflate grows data it cannot shrink by a few bytes in thousands; the chunks and the
  // ends of the strips take a few dozen bytes each.
  const std::uint64_t data = static_cast<std::uint64_t>(row_bytes + 1) * static_cast<std::uint64_t>(height);
  return data + data / 64 + (std::uint64_t{64} << 10);
}

std::string picture_file_name(const std::string& folder, int number, const std::string& extension) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(number));
  return folder + "_pic" + digits + "." + extension;
}

Kv_Status save_png(const std::string& utf8_path, int width, int height, std::size_t row_bytes,
                   const std::uint8_t* pixels, int pixel_depth, int colour_type, const Png_Palette_Entry* palette,
                   int palette_entries, std::size_t* bytes_written, const std::atomic<int>* rows_ready) {
  if (width <= 0 || height <= 0 || !pixels)
    return Kv_Status::failure(Kv_Status_Kind::format_error, "empty picture");
  std::string bytes;
  if (!encode_png(&bytes, width, height, row_bytes, pixels, pixel_depth, colour_type, palette, palette_entries,
                  rows_ready))
    return Kv_Status::failure(Kv_Status_Kind::internal_error, "PNG encoding failed");
  if (bytes_written) *bytes_written = bytes.size();
  // The picture folder is the program's own: a link planted at a picture's name is
  // refused, not written through. Its pictures are made again at every load.
  return win::write_file_atomically_posix(utf8_path, bytes, win::Link_Policy::refuse, win::Durability::scratch);
}

bool read_picture(const std::string& utf8_path, Rgb_Picture& out) {
  out = Rgb_Picture{};
  std::string bytes;
  if (!read_whole(utf8_path, bytes)) return false;
  bool ok = false;
  // The files' signatures: PNG, then JPEG.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
    ok = decode_png(bytes, out);
  else if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3) == 0)
    ok = decode_jpeg(bytes, out);
  if (!ok) out = Rgb_Picture{};
  return ok;
}
