// Pictures of ReadOutputDev: every distinct image the page draws becomes a file in the
// picture folder (a JPEG stream copied as it is, anything else as PNG) and a picture
// object in the page.
#include "pdf/read_output_dev.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <GfxState.h>
#include <Object.h>
#include <Stream.h>

#include "pdf/picture_file.h"
#include "pdf/page_work.h"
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

Decoder_Size ReadOutputDev::decoder_size(Stream* str, std::int32_t object_number) {
  if (object_number != 0) {
    if (auto known = decoder_sizes_.find(object_number); known != decoder_sizes_.end()) return known->second;
    return decoder_sizes_[object_number] = decoder_size(str, 0);
  }
  // For JPEG and JPEG 2000 the encoded bytes (behind any filters before them); a JPEG 2000
  // picture its stream withheld has none, and is left out.
  if (str->getKind() == strDCT || str->getKind() == strJPX) {
    Stream* encoded = str->getNextStream();
    if (!encoded) return {};
    return str->getKind() == strDCT ? jpeg_decoder_size(encoded) : jpx_decoder_size(encoded);
  }
  if (str->getKind() != strJBIG2) return {};
  std::uint64_t bytes = 0;
  // The segments shared by the document's JBIG2 pictures, from the decode parameters
  // (one dictionary, or one of an array beside the filters).
  if (Dict* dict = str->getDict()) {
    Object parameters = dict->lookup("DecodeParms");
    if (parameters.isNull()) parameters = dict->lookup("DP");
    auto walk_globals = [&](Object& p) {
      if (!p.isDict()) return;
      const Object& ref = p.dictLookupNF("JBIG2Globals");
      if (ref.isRef()) {
        if (auto known = jbig2_globals_bytes_.find(ref.getRefNum()); known != jbig2_globals_bytes_.end()) {
          bytes = std::max(bytes, known->second);
          return;
        }
      }
      Object globals = p.dictLookup("JBIG2Globals");
      const std::uint64_t walked = globals.isStream() ? jbig2_bitmap_bytes(globals.getStream()) : 0;
      if (ref.isRef()) jbig2_globals_bytes_[ref.getRefNum()] = walked;
      bytes = std::max(bytes, walked);
    };
    if (parameters.isArray()) {
      for (int i = 0; i < parameters.arrayGetLength() && i < 8; ++i) {
        Object p = parameters.arrayGet(i);
        walk_globals(p);
      }
    } else {
      walk_globals(parameters);
    }
  }
  if (Stream* segments = str->getNextStream()) bytes = std::max(bytes, jbig2_bitmap_bytes(segments));
  // A bitmap of one bit a pixel.
  return {bytes, bytes > UINT64_MAX / 8 ? UINT64_MAX : bytes * 8};
}

void ReadOutputDev::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool,
                                  bool, bool inline_image) {
  inline_data_read_ = false;
  save_picture(state, ref, str, width, height, nullptr, inline_image, true);
  if (inline_image && !inline_data_read_) read_past_inline(str, width, height, nullptr, true);
}

void ReadOutputDev::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                              GfxImageColorMap* colour_map, bool, const int*, bool inline_image) {
  inline_data_read_ = false;
  save_picture(state, ref, str, width, height, colour_map, inline_image, false);
  if (inline_image && !inline_data_read_) read_past_inline(str, width, height, colour_map, false);
}

void ReadOutputDev::read_past_inline(Stream* str, int width, int height, GfxImageColorMap* colour_map,
                                     bool is_mask) {
  if (width <= 0 || height <= 0) return;
  std::uint64_t row_bits = static_cast<std::uint64_t>(width);
  if (!is_mask) {
    if (!colour_map || !colour_map->isOk()) return;
    const int components = colour_map->getNumPixelComps(), bits = colour_map->getBits();
    if (components <= 0 || components > 32 || bits <= 0 || bits > 16) return;
    row_bits *= static_cast<std::uint64_t>(components * bits);
  }
  std::uint64_t left = (row_bits + 7) / 8 * static_cast<std::uint64_t>(height);
  // A picture of more data than it holds is read past as far as the page's work lasts.
  constexpr std::uint64_t bytes_per_operation = 64;
  std::uint8_t chunk[1 << 14];
  str->reset();
  while (left > 0 && !meter_->stopped()) {
    const int want = static_cast<int>(std::min<std::uint64_t>(left, sizeof chunk));
    const int n = str->doGetChars(want, chunk);
    if (n <= 0) break;
    left -= static_cast<std::uint64_t>(n);
    meter_->charge_operations(static_cast<std::uint64_t>(n) / bytes_per_operation);
  }
  str->close();
}

std::string ReadOutputDev::make_picture_name(int number, const std::string& extension) const {
  return picture_file_name(picture_folder_, number, extension);
}

namespace {

// The decoded bytes of an image stream: bytes of them, padded with 0xFF as the core's
// image stream pads a short one; false when the stream ends early and complete is wanted.
// rows_ready, when given, counts the whole rows of row_bytes read so far, up to all of
// them at the end, for a thread that deflates them meanwhile in strips of strip_rows
// (woken as each strip's rows are all there).
bool read_decoded(Stream* str, std::size_t bytes, bool complete, std::vector<std::uint8_t>& out,
                  std::atomic<int>* rows_ready = nullptr, std::size_t row_bytes = 1, int strip_rows = 1) {
  // Each page of the picture is touched once, by what the stream gives: a stream that
  // gives less than it claims (often, in a broken file) leaves the rest white, filled
  // at the end, instead of filling the whole picture first and overwriting it.
  out.clear();
  out.reserve(bytes);
  std::uint8_t chunk[1 << 14];
  str->reset();
  while (out.size() < bytes) {
    const int want = static_cast<int>(std::min<std::size_t>(bytes - out.size(), sizeof chunk));
    const int n = str->doGetChars(want, chunk);
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
    if (rows_ready) {
      const int before = rows_ready->load(std::memory_order_relaxed);
      const int rows = static_cast<int>(out.size() / row_bytes);
      rows_ready->store(rows, std::memory_order_release);
      if (rows / strip_rows != before / strip_rows) rows_ready->notify_all();
    }
  }
  str->close();
  const bool whole = out.size() == bytes;
  out.resize(bytes, 0xFF);
  if (rows_ready) {
    rows_ready->store(static_cast<int>(bytes / row_bytes), std::memory_order_release);
    rows_ready->notify_all();
  }
  return !complete || whole;
}

// Plain RGB bytes the map gives back as they are (8 bits, no decode array, no other
// space): their rows are the picture's. Every component maps on its own, so one row of
// every value in all three tells.
bool rgb_as_they_are(GfxImageColorMap* colour_map) {
  if (colour_map->getNumPixelComps() != 3 || colour_map->getBits() != 8 || !colour_map->useRGBLine() ||
      colour_map->getColorSpace()->getMode() != csDeviceRGB)
    return false;
  std::uint8_t values[256 * 3], rgb[256 * 3];
  for (int v = 0; v < 256; ++v) values[3 * v] = values[3 * v + 1] = values[3 * v + 2] = static_cast<std::uint8_t>(v);
  std::uint8_t probe[256 * 3];
  std::memcpy(probe, values, sizeof probe);
  colour_map->getRGBLine(probe, rgb, 256);
  return std::memcmp(rgb, values, sizeof rgb) == 0;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// What an inline picture looks like: its decoded bytes, size, flip and the colours its
// map gives, so that two pictures of the same bytes in other colours stay apart.
std::uint64_t picture_key(const std::vector<std::uint8_t>& raw, int width, int height, int flip, bool is_mask,
                          GfxImageColorMap* colour_map) {
  std::uint64_t h = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
  h = mix(h, static_cast<std::uint64_t>(width));
  h = mix(h, static_cast<std::uint64_t>(height));
  h = mix(h, static_cast<std::uint64_t>(flip) << 1 | (is_mask ? 1 : 0));
  if (!colour_map) return h;
  const int components = colour_map->getNumPixelComps();
  const int bits = colour_map->getBits();
  h = mix(h, static_cast<std::uint64_t>(components) << 8 | static_cast<std::uint64_t>(bits));
  h = mix(h, static_cast<std::uint64_t>(colour_map->getColorSpace()->getMode()));
  // The colours of single-component values (grey levels, palette entries); for more
  // components the darkest and the brightest value.
  unsigned char values[gfxColorMaxComps];
  const int levels = components == 1 && bits <= 8 ? 1 << bits : 2;
  for (int v = 0; v < levels; ++v) {
    std::fill(values, values + components, static_cast<unsigned char>(components == 1 ? v : (v ? 0xFF : 0)));
    GfxRGB rgb;
    colour_map->getRGB(values, &rgb);
    h = mix(h, static_cast<std::uint64_t>(rgb.r) << 34 ^ static_cast<std::uint64_t>(rgb.g) << 17 ^
                   static_cast<std::uint64_t>(rgb.b));
  }
  return h;
}

}  // namespace

bool ReadOutputDev::pixels_fit(std::uint64_t pixels) {
  return page_pixels_ + pixels <= budget_.page_pixels && document_pixels_ + pixels <= budget_.document_pixels &&
         file_fits();
}

bool ReadOutputDev::file_fits_now() const {
  return document_bytes_ < budget_.document_bytes && page_files_ < budget_.page_files &&
         document_files_ < budget_.document_files;
}

bool ReadOutputDev::file_fits() {
  // A picture being written counts as at least what it turns out to be: room left now
  // is room left then.
  if (file_fits_now() || !writing_) return file_fits_now();
  finish_writing();
  return file_fits_now();
}

void ReadOutputDev::finish_writing() {
  if (!writing_) return;
  const std::unique_ptr<Picture_Writing> done = std::move(writing_);
  done->thread.join();
  document_bytes_ -= done->bound;
  if (done->status.ok()) {
    document_bytes_ += done->written;
    return;
  }
  // Not written after all: as if the writing had failed when the picture was drawn.
  --document_files_;
  if (done->on_its_page) --page_files_;
  document_->count_skipped_picture();
  if (done->image) done->image->forget_signature();
  if (done->reference >= 0) pictures_[static_cast<std::size_t>(done->reference)].signature.reset();
  if (done->inline_key) inline_pictures_[*done->inline_key].signature.reset();
}

void ReadOutputDev::count_file() {
  ++page_files_;
  ++document_files_;
}

void ReadOutputDev::charge_pixels(std::uint64_t pixels) {
  page_pixels_ += pixels;
  document_pixels_ += pixels;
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
  const int left = truncate_int(ax), top = truncate_int(ay);
  const int box_width = truncate_int(bx - ax), box_height = truncate_int(by - ay);
  std::int32_t object_number = ref && ref->isRef() ? ref->getRef().num : 0;
  meter_->charge_operations(1);
  if (meter_->stopped()) return;
  if (document_->layout_written_while_loading()) {
    make_queued_calls();  // the pages taken so far are known
    if (document_->picture_gives_up_layout()) {
      meter_->stop_now();  // the file is read again, as usual
      return;
    }
  }

  if (object_number != 0) {
    for (const PictureReference& p : pictures_) {
      if (p.object_number != object_number || p.flip != flip) continue;
      finish_writing();  // its signature may yet go
      add_picture(left, top, box_width, box_height, make_picture_name(p.picture_number, p.extension), object_number,
                  p.signature);
      return;
    }
  }
  const bool three = colour_map && colour_map->getNumPixelComps() == 3;
  const bool one_bit = is_mask || (colour_map && colour_map->getNumPixelComps() == 1 && colour_map->getBits() == 1);
  const bool jpeg = str->getKind() == strDCT && (is_mask || three) && !inline_image;
  if (!jpeg && !one_bit && !colour_map) return;  // an image without colours that is no mask: nothing to show
  // A picture beyond the budget is kept as a page object without a file, unread.
  auto leave_out = [&] {
    document_->count_left_out_picture();
    add_picture(left, top, box_width, box_height, std::string(), object_number);
  };
  const std::uint64_t pixels =
      width > 0 && height > 0 ? static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) : 0;

  std::string extension = jpeg ? "jpg" : "png";
  std::string file_name;
  std::optional<Picture_Signature> signature;
  bool saved = false;
  bool started_writing = false;  // the file is being written on a thread (save_rgb)
  if (jpeg) {
    if (!file_fits()) return leave_out();
    file_name = make_picture_name(++picture_counter_, extension);
    saved = copy_jpeg(str, file_name);
  } else if (pixels == 0) {
    file_name = make_picture_name(++picture_counter_, extension);
  } else {
    // The decoded bytes the picture's rows take.
    const int components = one_bit ? 1 : colour_map->getNumPixelComps();
    const int bits = one_bit ? 1 : colour_map->getBits();
    const bool usable = one_bit || (colour_map->isOk() && components > 0 && components <= 32 && bits > 0 && bits <= 16);
    const std::uint64_t row_bits =
        usable ? static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(components * bits) : 0;
    const std::uint64_t raw_bytes = (row_bits + 7) / 8 * static_cast<std::uint64_t>(height);
    const std::uint64_t rgb_bytes = one_bit ? raw_bytes : pixels * 3;
    // Some decoders allocate by what their stream says, not by the dictionary: the
    // budget counts the pixels they decode.
    const Decoder_Size decoder = decoder_size(str, object_number);
    const std::uint64_t decoded_pixels =
        decoder.samples > picture_max_bytes ? UINT64_MAX : std::max(pixels, decoder.pixels);
    if (!usable || raw_bytes > picture_max_bytes || rgb_bytes > picture_max_bytes ||
        decoder.samples > picture_max_bytes) {
      // Unusable or too large to hold: nothing is read, and the name stays taken.
      document_->count_skipped_picture();
      file_name = make_picture_name(++picture_counter_, extension);
      if (object_number != 0) pictures_.push_back({object_number, flip, picture_counter_, extension, std::nullopt});
      add_picture(left, top, box_width, box_height, file_name, object_number);
      return;
    }
    // An object is known by its number; an inline picture only by what it draws, so
    // its bytes are read first and a picture drawn again is found before it is decoded.
    if (object_number != 0 && !pixels_fit(decoded_pixels)) return leave_out();
    if (object_number == 0 && document_read_bytes_ + raw_bytes > budget_.document_read_bytes) return leave_out();
    if (object_number != 0 && !one_bit && flip == 0 && png_in_strips(static_cast<std::size_t>(width) * 3, height) &&
        rgb_as_they_are(colour_map) && std::thread::hardware_concurrency() > 1) {
      // Its file is written while it is read, the one before done first.
      charge_pixels(decoded_pixels);
      file_name = make_picture_name(++picture_counter_, extension);
      inline_data_read_ = true;
      finish_writing();
      saved = stream_rgb(str, width, height, colour_map, file_name, signature);
      started_writing = writing_ != nullptr;
    } else {
      std::vector<std::uint8_t> raw;
      const bool complete = read_decoded(str, static_cast<std::size_t>(raw_bytes), one_bit, raw);
      inline_data_read_ = true;
      std::uint64_t key = 0;
      if (object_number == 0) {
        document_read_bytes_ += raw_bytes;
        key = picture_key(raw, width, height, flip, is_mask, colour_map);
        auto seen = inline_pictures_.find(key);
        if (seen != inline_pictures_.end()) {
          finish_writing();
          add_picture(left, top, box_width, box_height, seen->second.file_name, 0, seen->second.signature);
          return;
        }
        if (!pixels_fit(decoded_pixels)) return leave_out();
      }
      charge_pixels(decoded_pixels);
      file_name = make_picture_name(++picture_counter_, extension);
      if (!complete) {
        saved = false;  // a 1-bit stream that ends early is not a picture
      } else if (one_bit) {
        const int first = raw[0];
        saved = save_one_bit(std::move(raw), width, height, first, flip, file_name, signature);
      } else {
        // One file written beside the reading at a time: the one before has had this
        // picture's decoding to be done in.
        finish_writing();
        saved = save_rgb(std::move(raw), width, height, colour_map, flip, file_name, signature);
        started_writing = writing_ != nullptr;
      }
      if (object_number == 0) inline_pictures_[key] = Drawn_Picture{file_name, saved ? signature : std::nullopt};
      if (started_writing && object_number == 0) writing_->inline_key = key;
    }
  }
  if (!saved) {
    document_->count_skipped_picture();
    signature.reset();
  }
  // Remembered even when it failed, so a broken logo is not decoded again on every page.
  if (object_number != 0) {
    if (started_writing) writing_->reference = static_cast<std::ptrdiff_t>(pictures_.size());
    pictures_.push_back({object_number, flip, picture_counter_, extension, signature});
  }
  Pdf_Image* image = add_picture(left, top, box_width, box_height, file_name, object_number, signature);
  if (started_writing) writing_->image = image;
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
  if (!win::write_file_atomically_posix(path, bytes, win::Link_Policy::refuse, win::Durability::scratch).ok())
    return false;  // own folder, made again at every load
  document_bytes_ += bytes.size();
  count_file();
  return true;
}

bool ReadOutputDev::save_one_bit(std::vector<std::uint8_t> raw, int width, int height, int first, int flip,
                                 const std::string& path, std::optional<Picture_Signature>& signature) {
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint8_t> buffer(raw.size());
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(flip & 2 ? height - 1 - y : y);
    const std::uint8_t* from = &raw[static_cast<std::size_t>(y) * row_bytes];
    std::uint8_t* to = &buffer[row * row_bytes];
    if (flip & 1)
      std::reverse_copy(from, from + row_bytes, to);
    else
      std::copy(from, from + row_bytes, to);
  }
  raw = std::vector<std::uint8_t>();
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
  const unsigned black_bit = first == 0 ? 1 : 0;
  std::size_t written = 0;
  if (!save_png(path, width, height, row_bytes, buffer.data(), 1, 3, palette, 2, &written).ok()) return false;
  document_bytes_ += written;
  count_file();
  signature = picture_signature(width, height, [&](int x, int y) {
    const std::uint8_t byte = buffer[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x) / 8];
    return ((byte >> (7 - x % 8)) & 1u) == black_bit;
  });
  return true;
}

bool ReadOutputDev::stream_rgb(Stream* str, int width, int height, GfxImageColorMap* colour_map,
                               const std::string& path, std::optional<Picture_Signature>& signature) {
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  const std::size_t bytes = row_bytes * static_cast<std::size_t>(height);
  auto job = std::make_unique<Picture_Writing>();
  job->rows_read.reserve(bytes);  // never moved while the rows are read into it
  job->bound = png_size_bound(row_bytes, height);
  Picture_Writing* const writing = job.get();
  const std::uint8_t* const rows = job->rows_read.data();
  try {
    job->thread = std::thread([writing, rows, path, width, height, row_bytes] {
      writing->status =
          save_png(path, width, height, row_bytes, rows, 24, 2, nullptr, 0, &writing->written, &writing->rows_ready);
    });
  } catch (...) {
    // No thread to be had: read first, written after.
    std::vector<std::uint8_t> raw = std::move(job->rows_read);
    read_decoded(str, bytes, false, raw);
    return save_rgb(std::move(raw), width, height, colour_map, 0, path, signature);
  }
  read_decoded(str, bytes, false, job->rows_read, &writing->rows_ready, row_bytes, png_strip_rows(row_bytes, height));
  document_bytes_ += job->bound;
  count_file();
  signature = picture_signature(width, height, rows);
  writing_ = std::move(job);
  return true;
}

bool ReadOutputDev::save_rgb(std::vector<std::uint8_t> raw, int width, int height,
                             GfxImageColorMap* colour_map, int flip, const std::string& path,
                             std::optional<Picture_Signature>& signature) {
  const int components = colour_map->getNumPixelComps();
  const int bits = colour_map->getBits();
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  // The core's image stream unpacks the components; it reads them from memory here.
  // Bytes of 8 bits are a component each as they are, so their rows are read in place.
  MemStream memory(reinterpret_cast<const char*>(raw.data()), 0, static_cast<Goffset>(raw.size()), Object(objNull));
  ImageStream image(&memory, width, components, bits);
  image.reset();
  const std::size_t raw_row = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  const bool in_place = bits == 8 && raw.size() >= raw_row * static_cast<std::size_t>(height);
  // Whole rows at once where the colour space can, pixel by pixel otherwise. (The colour
  // map may rewrite a row's bytes as it goes: raw is not looked at again.)
  const bool by_line = bits <= 8 && colour_map->useRGBLine();
  const bool as_they_are = in_place && rgb_as_they_are(colour_map);
  // Rows as they are, top to bottom, are the picture's rows: the bytes read are written
  // (mirrored in place when the picture is). Otherwise every byte of a buffer of its own
  // is written below, not cleared first.
  const std::size_t picture_bytes = row_bytes * static_cast<std::size_t>(height);
  const bool rows_as_read = as_they_are && (flip & 2) == 0 && raw.size() == picture_bytes;
  std::unique_ptr<std::uint8_t[]> pixels;
  if (!rows_as_read) pixels.reset(new std::uint8_t[picture_bytes]);
  std::uint8_t* const buffer = rows_as_read ? raw.data() : pixels.get();
  const int rows_to_make = rows_as_read && (flip & 1) == 0 ? 0 : height;
  for (int y = 0; y < rows_to_make; ++y) {
    unsigned char* line = in_place ? raw.data() + static_cast<std::size_t>(y) * raw_row : image.getLine();
    if (!line) {
      image.close();
      return false;
    }
    std::size_t row = static_cast<std::size_t>(flip & 2 ? height - 1 - y : y);
    std::uint8_t* out = &buffer[row * row_bytes];
    if (rows_as_read) {
      // already there
    } else if (as_they_are) {
      std::memcpy(out, line, row_bytes);
    } else if (by_line) {
      colour_map->getRGBLine(line, out, width);
    } else {
      for (int x = 0; x < width; ++x) {
        GfxRGB rgb;
        colour_map->getRGB(line + static_cast<std::size_t>(x) * components, &rgb);
        std::uint8_t* p = out + static_cast<std::size_t>(x) * 3;
        p[0] = static_cast<std::uint8_t>(std::clamp(rgb.r >> 8, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(rgb.g >> 8, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(rgb.b >> 8, 0, 255));
      }
    }
    if (flip & 1) {
      for (int a = 0, b = width - 1; a < b; ++a, --b)
        std::swap_ranges(out + static_cast<std::size_t>(a) * 3, out + static_cast<std::size_t>(a) * 3 + 3,
                         out + static_cast<std::size_t>(b) * 3);
    }
  }
  image.close();
  // A picture large enough to be deflated on threads is written on one of its own, while
  // the pages go on; it counts as written until it is known to have failed.
  if (png_in_strips(row_bytes, height) && std::thread::hardware_concurrency() > 1) {
    auto job = std::make_unique<Picture_Writing>();
    job->pixels = std::move(pixels);
    if (rows_as_read) job->rows_read = std::move(raw);
    job->bound = png_size_bound(row_bytes, height);
    Picture_Writing* const writing = job.get();
    try {
      job->thread = std::thread([writing, buffer, path, width, height, row_bytes] {
        writing->status = save_png(path, width, height, row_bytes, buffer, 24, 2, nullptr, 0, &writing->written);
      });
    } catch (...) {
      // No thread to be had: written here.
      pixels = std::move(job->pixels);
      if (rows_as_read) raw = std::move(job->rows_read);
      job.reset();
    }
    if (job) {
      document_bytes_ += job->bound;
      count_file();
      signature = picture_signature(width, height, buffer);
      writing_ = std::move(job);
      return true;
    }
  }
  std::size_t written = 0;
  if (!save_png(path, width, height, row_bytes, buffer, 24, 2, nullptr, 0, &written).ok()) return false;
  document_bytes_ += written;
  count_file();
  signature = picture_signature(width, height, buffer);
  return true;
}

Pdf_Image* ReadOutputDev::add_picture(int x, int y, int width, int height, const std::string& file_name,
                                      std::int32_t object_number, const std::optional<Picture_Signature>& signature) {
  flush_word();
  make_queued_calls();
  return builder_->add_image(file_name, Pdf_Box{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                         static_cast<float>(height)},
                      object_number, signature);
}
