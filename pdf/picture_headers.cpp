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

// Bytes read at most to find the sizes in a JBIG2 stream's segment headers.
constexpr std::uint64_t max_jbig2_header_walk = std::uint64_t{16} << 20;

// Big-endian numbers from a stream, counting what was read.
struct Stream_Reader {
  Stream* str;
  std::uint64_t read = 0;

  bool number(int bytes, std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
      const int c = str->getChar();
      if (c == EOF) return false;
      v = v << 8 | static_cast<std::uint32_t>(c);
      ++read;
    }
    return true;
  }
  bool skip(std::uint64_t n) {
    while (n > 0) {
      const int step = static_cast<int>(std::min<std::uint64_t>(n, 1 << 20));
      const Goffset got = str->discardChars(static_cast<unsigned>(step));
      if (got < step) return false;
      read += static_cast<std::uint64_t>(step);
      n -= static_cast<std::uint64_t>(step);
    }
    return true;
  }
};

std::uint64_t bitmap_bytes(std::uint64_t width, std::uint64_t height) { return (width + 7) / 8 * height; }

bool is_jbig2_region(std::uint32_t type) {
  switch (type) {
    case 4: case 6: case 7:     // text regions
    case 20: case 22: case 23:  // halftone regions
    case 36: case 38: case 39:  // generic regions
    case 40: case 42: case 43:  // generic refinement regions
      return true;
  }
  return false;
}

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

std::uint64_t jbig2_bitmap_bytes(Stream* str) {
  Stream_Reader in{str};
  std::uint64_t largest = 0, page_width = 0;
  bool striped = false;
  str->reset();
  for (;;) {
    std::uint32_t number = 0, flags = 0, referred = 0, length = 0;
    if (!in.number(4, number)) break;  // the end of the segments
    if (!in.number(1, flags) || !in.number(1, referred)) break;
    const std::uint32_t type = flags & 0x3F;
    std::uint64_t referred_count = referred >> 5;
    if (referred_count == 7) {
      std::uint32_t rest = 0;
      if (!in.number(3, rest)) break;
      referred_count = (static_cast<std::uint64_t>(referred & 0x1F) << 24) | rest;
      if (!in.skip((referred_count + 8) / 8)) break;
    } else if (referred_count > 4) {
      break;  // the decoder refuses such a header as well
    }
    const std::uint64_t reference_size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
    if (!in.skip(referred_count * reference_size) || !in.skip(flags & 0x40 ? 4 : 1)) break;
    if (!in.number(4, length)) break;
    std::uint64_t data_read = 0;
    if (type == 48) {  // page information
      std::uint32_t width = 0, height = 0;
      if (!in.number(4, width) || !in.number(4, height)) break;
      data_read = 8;
      page_width = width;
      striped = height == 0xFFFFFFFF;
      largest = std::max(largest, bitmap_bytes(width, striped ? 0 : height));
    } else if (is_jbig2_region(type)) {
      std::uint32_t width = 0, height = 0, x = 0, y = 0;
      if (!in.number(4, width) || !in.number(4, height) || !in.number(4, x) || !in.number(4, y)) break;
      data_read = 16;
      largest = std::max(largest, bitmap_bytes(width, height));
      if (striped) largest = std::max(largest, bitmap_bytes(page_width, std::uint64_t{y} + height));
    } else if (type == 50) {  // end of stripe: the page grows to its row
      std::uint32_t row = 0;
      if (!in.number(4, row)) break;
      data_read = 4;
      if (striped) largest = std::max(largest, bitmap_bytes(page_width, std::uint64_t{row} + 1));
    }
    // A length the header leaves open is searched for by the decoder; what was seen counts.
    if (length == 0xFFFFFFFF || type == 51) break;
    if (data_read > length) break;
    // A segment that would carry the walk past its bound is not read through: behind a
    // filter, skipping it means decoding it.
    if (in.read + (length - data_read) > max_jbig2_header_walk) {
      largest = UINT64_MAX;
      break;
    }
    if (!in.skip(length - data_read)) break;
  }
  str->close();
  return largest;
}
