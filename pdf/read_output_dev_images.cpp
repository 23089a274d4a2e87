// Pictures of ReadOutputDev: every distinct image the page draws becomes a file in the
// picture folder (a JPEG stream copied as it is, anything else as PNG) and a picture
// object in the page.
#include "pdf/read_output_dev.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <GfxState.h>
#include <Object.h>
#include <Stream.h>

#include "pdf/picture_file.h"
#include "pdf/pdf_tree.h"
#include "platform/win/atomic_file.h"

namespace {

unsigned char reverse_bits(unsigned char b) {
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  b = static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return b;
}

int truncate_int(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int>(v);
}

// The encoded bytes of a stream can be as large as the file; a picture file is not.
constexpr std::size_t max_jpeg_bytes = picture_max_bytes;

}  // namespace

void ReadOutputDev::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool,
                                  bool, bool inline_image) {
  save_picture(state, ref, str, width, height, nullptr, inline_image, true);
}

void ReadOutputDev::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                              GfxImageColorMap* colour_map, bool, const int*, bool inline_image) {
  save_picture(state, ref, str, width, height, colour_map, inline_image, false);
}

std::string ReadOutputDev::make_picture_name(int number, const std::string& extension) const {
  return picture_file_name(picture_folder_, number, extension);
}

void ReadOutputDev::save_picture(GfxState* state, Object* ref, Stream* str, int width, int height,
                                 GfxImageColorMap* colour_map, bool inline_image, bool is_mask) {
  double ax, ay, bx, by;
  state->transform(0, 1, &ax, &ay);
  state->transform(1, 0, &bx, &by);
  int flip = 0;
  if (ax > bx) {
    flip |= 1;
    std::swap(ax, bx);
  }
  if (ay > by) {
    flip |= 2;
    std::swap(ay, by);
  }
  std::int32_t object_number = ref && ref->isRef() ? ref->getRef().num : 0;

  std::string file_name;
  bool found = false;
  if (object_number != 0) {
    for (const PictureReference& p : pictures_) {
      if (p.object_number != object_number || p.flip != flip) continue;
      file_name = make_picture_name(p.picture_number, p.extension);
      found = true;
      break;
    }
  }
  if (!found) {
    std::string extension;
    bool saved = false;
    bool three = colour_map && colour_map->getNumPixelComps() == 3;
    bool one_bit = is_mask || (colour_map && colour_map->getNumPixelComps() == 1 && colour_map->getBits() == 1);
    if (str->getKind() == strDCT && (is_mask || three) && !inline_image) {
      extension = "jpg";
      file_name = make_picture_name(++picture_counter_, extension);
      saved = copy_jpeg(str, file_name);
    } else if (one_bit) {
      extension = "png";
      file_name = make_picture_name(++picture_counter_, extension);
      saved = save_one_bit(str, width, height, flip, file_name);
    } else if (colour_map) {
      extension = "png";
      file_name = make_picture_name(++picture_counter_, extension);
      saved = save_rgb(str, width, height, colour_map, flip, file_name);
    } else {
      return;  // an image without colours that is no mask: nothing to show
    }
    if (!saved) document_->count_skipped_picture();
    // Remembered even when it failed, so a broken logo is not decoded again on every page.
    if (object_number != 0) pictures_.push_back({object_number, flip, picture_counter_, extension});
  }
  add_picture(truncate_int(ax), truncate_int(ay), truncate_int(bx - ax), truncate_int(by - ay), file_name,
              object_number);
}

bool ReadOutputDev::copy_jpeg(Stream* str, const std::string& path) {
  Stream* raw = str->getNextStream();
  if (!raw) return false;
  std::string bytes;
  raw->reset();
  unsigned char buf[4096];
  for (;;) {
    int n = raw->doGetChars(sizeof buf, buf);
    if (n <= 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > max_jpeg_bytes) {
      raw->close();
      return false;
    }
    bytes.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
  raw->close();
  if (bytes.empty()) return false;
  return win::write_file_atomically_posix(path, bytes).ok();
}

bool ReadOutputDev::save_one_bit(Stream* str, int width, int height, int flip, const std::string& path) {
  if (width <= 0 || height <= 0) return false;
  std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  if (row_bytes * static_cast<std::size_t>(height) > picture_max_bytes) return false;
  std::vector<std::uint8_t> buffer(row_bytes * static_cast<std::size_t>(height));
  str->reset();
  int first = -1;
  bool complete = true;
  for (int y = 0; y < height && complete; ++y) {
    std::size_t row = static_cast<std::size_t>(flip & 2 ? height - 1 - y : y);
    for (std::size_t i = 0; i < row_bytes; ++i) {
      int c = str->getChar();
      if (c == EOF) {
        complete = false;
        break;
      }
      if (first < 0) first = c;
      std::size_t col = flip & 1 ? row_bytes - 1 - i : i;
      buffer[row * row_bytes + col] = static_cast<std::uint8_t>(c);
    }
  }
  str->close();
  if (!complete) return false;  // a stream that ends early is not a picture
  if (flip & 1) {
    for (std::uint8_t& b : buffer) b = reverse_bits(b);
    int shift = width % 8 ? 8 - width % 8 : 0;
    if (shift) {
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        unsigned next = i + 1 < buffer.size() ? buffer[i + 1] : 0;
        buffer[i] = static_cast<std::uint8_t>((buffer[i] << shift) | (next >> (8 - shift)));
      }
    }
  }
  // The first pixels are taken as the picture's white background.
  Png_Palette_Entry palette[2];
  if (first == 0) {
    palette[0] = {255, 255, 255};
    palette[1] = {0, 0, 0};
  } else {
    palette[0] = {0, 0, 0};
    palette[1] = {255, 255, 255};
  }
  return save_png(path, width, height, row_bytes, buffer.data(), 1, 3, palette, 2).ok();
}

bool ReadOutputDev::save_rgb(Stream* str, int width, int height, GfxImageColorMap* colour_map, int flip,
                             const std::string& path) {
  if (width <= 0 || height <= 0 || !colour_map->isOk()) return false;
  int components = colour_map->getNumPixelComps();
  int bits = colour_map->getBits();
  if (components <= 0 || components > 32 || bits <= 0 || bits > 16) return false;
  std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  if (row_bytes * static_cast<std::size_t>(height) > picture_max_bytes) return false;
  std::vector<std::uint8_t> buffer(row_bytes * static_cast<std::size_t>(height));
  ImageStream image(str, width, components, bits);
  image.reset();
  bool complete = true;
  for (int y = 0; y < height; ++y) {
    unsigned char* line = image.getLine();
    if (!line) {
      complete = false;
      break;
    }
    std::size_t row = static_cast<std::size_t>(flip & 2 ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      GfxRGB rgb;
      colour_map->getRGB(line + static_cast<std::size_t>(x) * components, &rgb);
      std::size_t col = static_cast<std::size_t>(flip & 1 ? width - 1 - x : x);
      std::uint8_t* p = &buffer[row * row_bytes + col * 3];
      p[0] = static_cast<std::uint8_t>(std::clamp(rgb.r >> 8, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(rgb.g >> 8, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(rgb.b >> 8, 0, 255));
    }
  }
  image.close();
  if (!complete) return false;
  return save_png(path, width, height, row_bytes, buffer.data(), 24, 2, nullptr, 0).ok();
}

void ReadOutputDev::add_picture(int x, int y, int width, int height, const std::string& file_name,
                                std::int32_t object_number) {
  flush_word();
  builder_->add_image(file_name, Pdf_Box{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                         static_cast<float>(height)},
                      object_number);
}
