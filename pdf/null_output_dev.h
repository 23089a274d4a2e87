#pragma once
// A device for Poppler's core that takes every call and draws nothing: the yardstick of
// what Poppler's own parsing costs, beside our own device (the fuzz yardstick and the
// extraction benchmarks). Only pdf/, fuzz/ and bench/ include this header (it brings
// Poppler's).
#include <algorithm>
#include <cstdint>

#include <string>

#include <GfxState.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Stream.h>

#include "pdf/stoppable_file_stream.h"

class Null_Output_Dev : public OutputDev {
public:
  // decode_pictures: every picture's data is decoded through and dropped, as a device
  // that shows pictures must decode them; otherwise a picture costs nothing (an inline
  // one is read past, as the core's default does).
  explicit Null_Output_Dev(bool decode_pictures = false) : decode_pictures_(decode_pictures) {}

  bool upsideDown() override { return true; }
  bool useDrawChar() override { return true; }
  bool interpretType3Chars() override { return false; }
  // A pattern or a shading is one call, as in our device, so that a tiny tile does not
  // become millions of calls.
  bool useTilingPatternFill() override { return true; }
  bool useShadedFills(int) override { return true; }
  bool tilingPatternFill(GfxState*, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int, int, int, double,
                         double) override {
    return true;
  }
  bool functionShadedFill(GfxState*, GfxFunctionShading*) override { return true; }
  bool axialShadedFill(GfxState*, GfxAxialShading*, double, double) override { return true; }
  bool radialShadedFill(GfxState*, GfxRadialShading*, double, double) override { return true; }
  bool gouraudTriangleShadedFill(GfxState*, GfxGouraudTriangleShading*) override { return true; }
  bool patchMeshShadedFill(GfxState*, GfxPatchMeshShading*) override { return true; }

  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert, bool interpolate,
                     bool inline_image) override {
    if (!decode_pictures_)
      return OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inline_image);
    read_through(str, (static_cast<std::uint64_t>(std::max(width, 0)) + 7) / 8 * std::max(height, 0));
  }
  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colour_map,
                 bool interpolate, const int* mask_colours, bool inline_image) override {
    if (!decode_pictures_ || !colour_map || !colour_map->isOk())
      return OutputDev::drawImage(state, ref, str, width, height, colour_map, interpolate, mask_colours, inline_image);
    const std::uint64_t row_bits = static_cast<std::uint64_t>(std::max(width, 0)) *
                                   static_cast<std::uint64_t>(colour_map->getNumPixelComps() * colour_map->getBits());
    read_through(str, (row_bits + 7) / 8 * static_cast<std::uint64_t>(std::max(height, 0)));
  }

  std::uint64_t decoded_bytes() const { return decoded_bytes_; }

private:
  void read_through(Stream* str, std::uint64_t bytes) {
    unsigned char chunk[1 << 14];
    str->reset();
    while (bytes > 0) {
      const int n = str->doGetChars(static_cast<int>(std::min<std::uint64_t>(bytes, sizeof chunk)), chunk);
      if (n <= 0) break;
      bytes -= static_cast<std::uint64_t>(n);
      decoded_bytes_ += static_cast<std::uint64_t>(n);
    }
    str->close();
  }

  bool decode_pictures_;
  std::uint64_t decoded_bytes_ = 0;
};

// Opens the file through the loader's own stream (so that what it withholds, a frame of
// gigabytes or millions of mesh points, is withheld here too) and displays its first
// max_pages pages as our load displays them, into device; false when it does not open.
inline bool display_into(Null_Output_Dev& device, const std::string& path, int max_pages) {
  const bool stop = false;
  Stoppable_File file;
  BaseStream* base = file.open(path, &stop);
  if (!base) return false;
  PDFDoc doc(base);
  if (!doc.isOk()) return false;
  for (int page = 1; page <= doc.getNumPages() && page <= max_pages; ++page)
    doc.displayPage(&device, page, 72, 72, 0, false, false, true);
  return true;
}
