#include "pdf/picture_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "platform/win/atomic_file.h"

namespace {

// --- PNG writing: libpng writes into memory through our callbacks; the bytes then go
// to the file in one atomic write.

struct Png_Sink {
  std::string* bytes;  // not owned
};

void png_write_cb(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Png_Sink*>(png_get_io_ptr(png));
  try {
    sink->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    png_error(png, "Write Error");
  }
}

void png_flush_cb(png_structp) {}

// Plain C frame for libpng's longjmp: nothing here has a destructor.
bool encode_png(std::string* bytes, int width, int height, std::size_t row_bytes, const std::uint8_t* pixels,
                int pixel_depth, int colour_type, const Png_Palette_Entry* palette, int palette_entries) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  Png_Sink sink{bytes};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, png_write_cb, png_flush_cb);
  // The files are shown on screen and read back at most once; for a large picture the
  // default level and the trial of every row filter cost far more time than they save
  // bytes.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  int channels = pixel_depth > 8 ? 3 : 1;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), pixel_depth / channels,
               colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_16 background{};
  background.index = 0;
  background.red = background.green = background.blue = 255;
  png_set_bKGD(png, info, &background);
  png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
  png_color plte[256];
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    int n = palette_entries < 0 ? 0 : (palette_entries > 256 ? 256 : palette_entries);
    for (int i = 0; i < n; ++i) plte[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    png_set_PLTE(png, info, plte, n);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * row_bytes));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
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

std::string picture_file_name(const std::string& folder, int number, const std::string& extension) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(number));
  return folder + "_pic" + digits + "." + extension;
}

Kv_Status save_png(const std::string& utf8_path, int width, int height, std::size_t row_bytes,
                   const std::uint8_t* pixels, int pixel_depth, int colour_type, const Png_Palette_Entry* palette,
                   int palette_entries, std::size_t* bytes_written) {
  if (width <= 0 || height <= 0 || !pixels)
    return Kv_Status::failure(Kv_Status_Kind::format_error, "empty picture");
  std::string bytes;
  if (!encode_png(&bytes, width, height, row_bytes, pixels, pixel_depth, colour_type, palette, palette_entries))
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
