#include "pdf/picture_headers.h"

#include <algorithm>

#include <Object.h>
#include <Stream.h>

namespace {

// Headers come first; a file with more than this before them is not read for its picture.
constexpr std::uint64_t max_header_bytes = std::uint64_t{16} << 20;

struct Header_Reader {
  Stream* str;
  std::uint64_t read = 0;

  bool byte(std::uint32_t& v) {
    if (read >= max_header_bytes) return false;
    const int c = str->getChar();
    if (c == EOF) return false;
    ++read;
    v = static_cast<std::uint32_t>(c);
    return true;
  }
  bool number(int bytes, std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
      std::uint32_t b = 0;
      if (!byte(b)) return false;
      v = v << 8 | b;
    }
    return true;
  }
  bool skip(std::uint64_t n) {
    for (std::uint32_t b = 0; n > 0; --n)
      if (!byte(b)) return false;
    return true;
  }
};

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return b == 0 ? 0 : (a + b - 1) / b; }

bool is_jpeg_frame(std::uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool is_progressive_frame(std::uint32_t marker) { return (marker & 0x03) == 0x02 && is_jpeg_frame(marker); }

constexpr Decoder_Size unknown{UINT64_MAX, UINT64_MAX};

}  // namespace

Decoder_Size jpeg_decoder_size(Stream* encoded) {
  Header_Reader in{encoded};
  encoded->reset();
  Decoder_Size size = unknown;
  // As the decoder does, whatever comes before the first marker is passed over.
  std::uint32_t previous = 0, b = 0;
  bool started = false;
  while (!started && in.byte(b)) {
    started = previous == 0xFF && b == 0xD8;
    previous = b;
  }
  std::uint64_t frame_samples = 0, frame_pixels = 0, components = 0;
  bool progressive = false, have_frame = false;
  while (started) {
    std::uint32_t marker = 0;
    if (!in.byte(b) || b != 0xFF) break;
    do {
      if (!in.byte(marker)) break;
    } while (marker == 0xFF);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without a length
    std::uint32_t length = 0;
    if (marker == 0xD9 || !in.number(2, length) || length < 2) break;
    if (is_jpeg_frame(marker) && !have_frame) {
      std::uint32_t precision = 0, height = 0, width = 0, count = 0;
      if (!in.number(1, precision) || !in.number(2, height) || !in.number(2, width) || !in.number(1, count)) break;
      std::uint32_t sampling[256][2] = {};
      std::uint32_t most_h = 1, most_v = 1;
      bool read_all = true;
      for (std::uint32_t c = 0; c < count && read_all; ++c) {
        std::uint32_t id = 0, factors = 0, table = 0;
        read_all = in.byte(id) && in.byte(factors) && in.byte(table);
        sampling[c][0] = std::max<std::uint32_t>(1, factors >> 4);
        sampling[c][1] = std::max<std::uint32_t>(1, factors & 0x0F);
        most_h = std::max(most_h, sampling[c][0]);
        most_v = std::max(most_v, sampling[c][1]);
      }
      if (!read_all) break;
      // libjpeg's whole-frame buffer: each component's blocks, rounded up to its factors,
      // 64 coefficients a block.
      for (std::uint32_t c = 0; c < count; ++c) {
        const std::uint64_t across = ceil_div(ceil_div(std::uint64_t{width} * sampling[c][0], most_h), 8);
        const std::uint64_t down = ceil_div(ceil_div(std::uint64_t{height} * sampling[c][1], most_v), 8);
        frame_samples += ceil_div(across, sampling[c][0]) * sampling[c][0] * ceil_div(down, sampling[c][1]) *
                         sampling[c][1] * 64;
      }
      frame_pixels = std::uint64_t{width} * height;
      components = count;
      progressive = is_progressive_frame(marker);
      have_frame = true;
      if (!in.skip(length - 8 - 3 * std::uint64_t{count})) break;
      continue;
    }
    if (marker == 0xDA && have_frame) {  // the first scan
      std::uint32_t in_scan = 0;
      if (!in.number(1, in_scan)) break;
      const bool whole_frame = progressive || in_scan < components;
      size = whole_frame ? Decoder_Size{frame_samples, frame_pixels} : Decoder_Size{};
      break;
    }
    if (!in.skip(length - 2)) break;
  }
  encoded->close();
  return size;
}

Decoder_Size jpx_decoder_size(Stream* encoded) {
  Header_Reader in{encoded};
  encoded->reset();
  Decoder_Size size = unknown;
  // The codestream starts with its start and size markers (FF4F FF51), in a JP2 file
  // inside the codestream box.
  std::uint32_t window = 0, b = 0;
  bool found = false;
  while (!found && in.byte(b)) {
    window = window << 8 | b;
    found = window == 0xFF4FFF51;
  }
  std::uint32_t length = 0, capabilities = 0, x1 = 0, y1 = 0, x0 = 0, y0 = 0, tile[4] = {}, count = 0;
  if (found && in.number(2, length) && in.number(2, capabilities) && in.number(4, x1) && in.number(4, y1) &&
      in.number(4, x0) && in.number(4, y0) && in.number(4, tile[0]) && in.number(4, tile[1]) &&
      in.number(4, tile[2]) && in.number(4, tile[3]) && in.number(2, count) && x1 > x0 && y1 > y0) {
    std::uint64_t samples = 0;
    bool read_all = true;
    for (std::uint32_t c = 0; c < count && read_all; ++c) {
      std::uint32_t depth = 0, step_x = 0, step_y = 0;
      read_all = in.byte(depth) && in.byte(step_x) && in.byte(step_y);
      step_x = std::max<std::uint32_t>(1, step_x);
      step_y = std::max<std::uint32_t>(1, step_y);
      samples += (ceil_div(x1, step_x) - ceil_div(x0, step_x)) * (ceil_div(y1, step_y) - ceil_div(y0, step_y));
    }
    if (read_all) size = {samples, std::uint64_t{x1 - x0} * (y1 - y0)};
  }
  encoded->close();
  return size;
}
