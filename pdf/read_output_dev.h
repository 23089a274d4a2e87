#pragma once
// Our output device for Poppler's core: while a page is displayed, Poppler calls it for
// every string, painted path and picture, and it hands them to the page builder as
// words, paths, fills and pictures. It answers Poppler's questions and translates;
// Pdf_Read builds. Only pdf/ includes this header (it brings Poppler's).
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <OutputDev.h>

#include "pdf/pdf_nodes.h"
#include "pdf/pdf_read.h"
#include "pdf/picture_file.h"
#include "pdf/picture_headers.h"

class GfxFont;
class GfxState;
class GooString;
class Page_Work_Meter;
class Pdf_Tree;

// The box of a path's points in page space; any is false for a path without points.
struct Path_Box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
};

// One saved picture of an image object, so that drawing it again reuses the file.
struct PictureReference {
  std::int32_t object_number = 0;
  std::int32_t flip = 0;            // bit 0 mirrored left to right, bit 1 top to bottom
  std::int32_t picture_number = 0;  // the number in the file name
  std::string extension;            // "jpg" or "png"
  std::optional<Picture_Signature> signature;  // of the pixels written (none for a JPEG copy)
};

// A saved picture found again by what it draws rather than by its object.
struct Drawn_Picture {
  std::string file_name;
  std::optional<Picture_Signature> signature;
};

// A large picture's PNG file written on a thread of its own while the pages go on. Until
// it is done the device counts it as written (a file, its bytes at their bound, its
// signature) and takes that back when the writing fails, before any count or signature
// is looked at that could tell the difference.
struct Picture_Writing {
  std::thread thread;
  std::unique_ptr<std::uint8_t[]> pixels;  // the rows being written, converted
  std::vector<std::uint8_t> rows_read;     // or the bytes read, when they are the rows
  std::atomic<int> rows_ready{0};          // of rows_read, while they are still being read
  Kv_Status status;                        // of the writing, once the thread is joined
  std::size_t written = 0;                 // the file's size
  std::uint64_t bound = 0;                 // counted for it meanwhile
  bool on_its_page = true;                 // no page has started since
  Pdf_Image* image = nullptr;              // not owned: the page object given its signature
  std::ptrdiff_t reference = -1;           // its entry in the picture list, if any
  std::optional<std::uint64_t> inline_key; // its entry among the inline pictures, if any
};

// The last words of a page (the look back of the test for a text drawn twice), found
// again by the horizontal bands their boxes cross: a word is compared with the words of
// its own lines, not with every word of the page.
class Recent_Words {
public:
  static constexpr std::size_t look_back = 512;

  struct Word {
    std::string text;  // without blanks
    Pdf_Box box;
  };

  // The bands a box crosses, worked out once for both the look up and the adding of a word.
  struct Span {
    std::int64_t first = 0, last = -1;
    bool by_bands = false;  // false: offered to every box (too tall, not finite)
  };
  static Span span_of(const Pdf_Box& box);

  void clear();
  // The word whose box crosses span (span_of(box)).
  void add(std::string_view text, const Pdf_Box& box, const Span& span);
  // Whether match(word) holds for a word of the look back whose box may overlap the box
  // of span (every word whose box overlaps it is offered; others may be).
  template <class Match>
  bool any(const Span& span, Match&& match) const;

private:
  struct Band {
    std::vector<std::uint64_t> words;  // numbers of the words crossing it, oldest first
    std::size_t first_live = 0;        // the words before it have left the look back
  };
  static constexpr int max_bands = 64;  // a taller box is compared with every word
  bool live(std::uint64_t number) const { return number + look_back >= count_; }

  std::vector<Word> ring_;   // word n at n % look_back; kept from page to page
  std::size_t filled_ = 0;   // words of ring_ that belong to this page
  std::uint64_t count_ = 0;  // words added since clear()
  // Bands of the page itself by index, those beyond it (a box off the page's top or far
  // below it) by the map.
  static constexpr std::int64_t indexed_bands = 1024;
  static bool indexed(std::int64_t b) { return b >= 0 && b < indexed_bands; }
  // The band, made where it is not yet (an indexed one must be within page_bands_).
  Band& band(std::int64_t b) const { return indexed(b) ? page_bands_[static_cast<std::size_t>(b)] : bands_[b]; }
  const Band* find_band(std::int64_t b) const {
    if (indexed(b))
      return static_cast<std::size_t>(b) < page_bands_.size() ? &page_bands_[static_cast<std::size_t>(b)] : nullptr;
    auto found = bands_.find(b);
    return found == bands_.end() ? nullptr : &found->second;
  }
  mutable std::vector<Band> page_bands_;  // grown to the bands used; kept with their room
  mutable std::unordered_map<std::int64_t, Band> bands_;
  std::vector<std::uint64_t> tall_;  // words in no band: offered to every box
};

template <class Match>
bool Recent_Words::any(const Span& span, Match&& match) const {
  const std::int64_t first = span.first, last = span.last;
  std::size_t offered = 0;
  bool by_bands = span.by_bands;
  if (by_bands) {
    for (std::int64_t b = first; b <= last; ++b) {
      Band* band = const_cast<Band*>(find_band(b));
      if (!band) continue;
      while (band->first_live < band->words.size() && !live(band->words[band->first_live])) ++band->first_live;
      offered += band->words.size() - band->first_live;
    }
    // More words to offer than the look back holds: offered one by one instead.
    by_bands = offered + tall_.size() <= filled_;
  }
  if (!by_bands) {
    for (std::size_t i = 0; i < filled_; ++i)
      if (match(ring_[i])) return true;
    return false;
  }
  for (std::int64_t b = first; b <= last; ++b) {
    const Band* band = find_band(b);
    if (!band) continue;
    for (std::size_t i = band->first_live; i < band->words.size(); ++i)
      if (match(ring_[band->words[i] % look_back])) return true;
  }
  for (std::uint64_t n : tall_)
    if (live(n) && match(ring_[n % look_back])) return true;
  return false;
}

// The way a string's text advances on the page.
enum class Text_Direction { right, down, left, up };

// Calls of a page's builder waiting to be made, in order, packed: a call is its kind and
// then what it carries, so that whoever makes them reads little of what the reading
// wrote. Read back with a Queued_Calls::Reader in the order written.
class Queued_Calls {
public:
  enum Kind : std::uint8_t { page, word, font, fill, stroke };

  std::size_t count() const { return count_; }
  std::size_t bytes() const { return size_; }
  // No call left; the room stays, unless it is more than a batch of calls needs.
  void clear() {
    count_ = size_ = 0;
    if (capacity_ > max_kept_bytes) {
      data_.reset();
      capacity_ = 0;
    }
  }

  void start(Kind kind) {
    ++count_;
    put(kind);
  }
  template <class T> void put(const T& value) { std::memcpy(room(sizeof value), &value, sizeof value); }
  void put_text(std::string_view text);
  void put_subpaths(const std::vector<Pdf_Raw_Subpath>& subpaths);

  class Reader {
  public:
    explicit Reader(const Queued_Calls& calls) : at_(calls.data_.get()) {}
    template <class T> T get() {
      T value;
      std::memcpy(&value, at_, sizeof value);
      at_ += sizeof value;
      return value;
    }
    void get_text(std::string& text);
    // Into subpaths, their room kept.
    void get_subpaths(std::vector<Pdf_Raw_Subpath>& subpaths);

  private:
    const char* at_;
  };

private:
  static constexpr std::size_t max_kept_bytes = 1 << 20;
  char* room(std::size_t n) {
    if (capacity_ - size_ < n) grow(n);
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void grow(std::size_t n);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0, count_ = 0;
};

class ReadOutputDev : public OutputDev {
public:
  // builder, document and meter are not owned; picture_folder ends with a separator.
  // The meter is charged with the page's work; once it stops, nothing more is kept.
  ReadOutputDev(Pdf_Read* builder, Pdf_Tree* document, std::string picture_folder, Picture_Budget budget,
                Page_Work_Meter* meter);
  ~ReadOutputDev() override;
  ReadOutputDev(const ReadOutputDev&) = delete;
  ReadOutputDev& operator=(const ReadOutputDev&) = delete;

  // Device coordinates with the origin at the top-left corner, y downwards.
  bool upsideDown() override { return true; }
  // Whole strings come to drawString, not glyph by glyph.
  bool useDrawChar() override { return false; }
  // Type 3 strings come to drawString too.
  bool interpretType3Chars() override { return false; }
  // Paths and pictures matter as much as text.
  bool needNonText() override { return true; }

  // Forms are drawn by the core as long as the page's budget lasts; past it every
  // further form comes to drawForm, which draws nothing.
  bool useDrawForm() override;
  void drawForm(Ref) override {}

  // Patterns and shadings (read_output_dev_shadings.cpp). A printout paints them behind
  // a header or a band at most: each is taken as one fill of the area it paints, never
  // cell by cell or triangle by triangle, so its cost is one fill whatever its cell,
  // triangle or patch count, and a gradient is not read as a thousand rules.
  bool useTilingPatternFill() override { return true; }
  bool useShadedFills(int type) override { return type >= 1 && type <= 7; }
  bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern,
                         const double* matrix, int x0, int y0, int x1, int y1, double x_step,
                         double y_step) override;
  bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
  bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double t_min, double t_max) override;
  bool axialShadedSupportExtend(GfxState*, GfxAxialShading*) override { return true; }
  bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double s_min, double s_max) override;
  bool radialShadedSupportExtend(GfxState*, GfxRadialShading*) override { return true; }
  bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
  bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;
  // Poppler brackets the pattern fill of a text with these two.
  void saveTextPos(GfxState* state) override;
  void restoreTextPos(GfxState* state) override;

  void startPage(int page_number, GfxState* state, XRef* xref) override;
  void saveState(GfxState* state) override;
  void restoreState(GfxState* state) override;
  void updateCTM(GfxState* state, double m11, double m12, double m21, double m22, double m31, double m32) override;
  void clip(GfxState* state) override;
  void eoClip(GfxState* state) override;
  void endPage() override;
  void updateFont(GfxState* state) override;
  void stroke(GfxState* state) override;
  void fill(GfxState* state) override;
  void eoFill(GfxState* state) override;
  void drawString(GfxState* state, const GooString* s) override;
  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                     bool interpolate, bool inline_image) override;
  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colour_map,
                 bool interpolate, const int* mask_colours, bool inline_image) override;

  int picture_counter() const { return picture_counter_; }
  // The pages read so far made whole: every call of the builder made and their picture
  // files all written (or failed), before the load looks at its pages or lets one go.
  // The device's end waits for them too.
  void finish_pages() {
    make_queued_calls();
    finish_writing();
  }
  // The pages begun so far.
  int pages_started() const { return pages_started_; }

private:
  // Text of the string (UTF-8) and its box size in device units; advance and height
  // are the same size in text space, unmapped counts the characters without text.
  void convert_text(GfxState* state, const GooString* s, std::string& text, double& width, double& height,
                    double& advance, double& text_height, int& unmapped);
  // The code has no text of its own in the font: Poppler gave the code itself as its text.
  bool is_unmapped_code(const std::shared_ptr<GfxFont>& font, CharCode code, const Unicode* u, int u_len) {
    return u_len == 1 && u && u[0] == code && code <= 255 && code_without_text(font, code);
  }
  // Nearly every code of a printout's strings is asked: the answer kept is read here.
  bool code_without_text(const std::shared_ptr<GfxFont>& font, CharCode code) {
    if (font == unmapped_font_ && codes_->unmapped[code] != 0) return codes_->unmapped[code] == 1;
    return ask_code_without_text(font, code);
  }
  bool ask_code_without_text(const std::shared_ptr<GfxFont>& font, CharCode code);
  // What the character of code gives (u, u_len: its Unicode from the font): its UTF-8
  // text appended to text, or, without text, unmapped counted up.
  void add_char_text(const std::shared_ptr<GfxFont>& font, CharCode code, const Unicode* u, int u_len,
                     std::string& text, int& unmapped);
  // What a byte of a string in an 8-bit font gives, as that font gives it every time: its
  // advance, and its text or none. Kept per byte for unmapped_font_.
  struct Byte_Code {
    enum Kind : std::uint8_t { ask, text, no_text } kind = ask;  // ask: through the font each time
    std::uint8_t size = 0;  // bytes of utf8 (text only)
    char utf8[6] = {};
    bool learnt = false;    // the fields above are known
    double dx = 0, dy = 0;
  };
  // What is learnt of one font's codes, all of it given by the font's object alone.
  struct Font_Codes {
    std::array<std::uint8_t, 256> unmapped{};  // per code: 0 not yet asked, 1 without text, 2 with
    std::array<Byte_Code, 256> bytes{};        // an 8-bit font's bytes
    bool space_known = false;                  // space_advance is known
    double space_advance = 0, space_advance_dy = 0;  // of a blank in text space, as drawString takes it
  };
  // Poppler makes each page's fonts anew from the file's font objects: what was learnt of
  // a font object on an earlier page holds for it again. At most so many are kept.
  static constexpr std::size_t max_known_fonts = 64;
  // Makes font the one codes_ tell of.
  void take_font(const std::shared_ptr<GfxFont>& font);
  void learn_byte_code(const std::shared_ptr<GfxFont>& font, unsigned char byte, Byte_Code& known);
  bool same_as_word(const std::string& text) const;
  // An earlier word of the page and the box overlap by more than half of each, and it
  // holds the same characters: a copy drawn again, however it was cut into strings.
  // span: Recent_Words::span_of(box).
  bool drawn_before(std::string_view text, const Pdf_Box& box, const Recent_Words::Span& span) const;
  // text may be taken over: it is left with any content.
  void append_to_word(std::string& text, const Pdf_Box& box, bool blank);
  void flush_word();
  void drop_word() { word_pending_ = false; }
  // The calls queued handed to the call maker, which makes them meanwhile (made here
  // where there is no maker).
  void hand_over_calls();
  // Every call queued made, before the builder is called here or its pages are looked at.
  void make_queued_calls();
  // Room for one more call in the queue, of kind, the queue handed over first when full.
  Queued_Calls& queue(Queued_Calls::Kind kind);
  // The builder's calls of calls, in their order: the call maker's work.
  void make_calls(const Queued_Calls& calls);
  // A word, not yet checked for being a copy drawn again.
  void take_word(const std::string& text, const Pdf_Box& box);
  // The box lies wholly outside the page's visible area (the crop box, which is the
  // device page: the page is displayed with the crop box, not clipped to it).
  bool outside_page(double x1, double y1, double x2, double y2) const;
  bool outside_page(const Path_Box& box) const;

  // Pictures (read_output_dev_images.cpp).
  void save_picture(GfxState* state, Object* ref, Stream* str, int width, int height,
                    GfxImageColorMap* colour_map, bool inline_image, bool is_mask);
  std::string make_picture_name(int number, const std::string& extension) const;
  bool copy_jpeg(Stream* str, const std::string& path);
  // Poppler looks for an inline picture's "EI" in the content stream's bytes after what
  // was read of its data: the data of one not read is read past, as the core's own
  // devices do, or its undecoded bytes would be parsed as the page's operators.
  void read_past_inline(Stream* str, int width, int height, GfxImageColorMap* colour_map, bool is_mask);
  bool save_one_bit(std::vector<std::uint8_t> buffer, int width, int height, int first, int flip,
                    const std::string& path, std::optional<Picture_Signature>& signature);
  // A picture of RGB rows as they are read, top to bottom, deflated beside the reading.
  bool stream_rgb(Stream* str, int width, int height, GfxImageColorMap* colour_map, const std::string& path,
                  std::optional<Picture_Signature>& signature);
  bool save_rgb(std::vector<std::uint8_t> raw, int width, int height, GfxImageColorMap* colour_map,
                int flip, const std::string& path, std::optional<Picture_Signature>& signature);
  // One fill of the painted area: the clip's box within the page, cut to the box the
  // shading itself covers when it is known (area_given). Nothing for a pattern filling
  // text, whose letters are taken as words already.
  void fill_painted_area(GfxState* state, std::uint32_t colour, const Path_Box& area_given);
  // Charges a path of the current state to the page's work; false once the page is past it.
  bool charge_path(GfxState* state);
  // What the picture's decoder allocates and works through whatever its dictionary
  // says; zero when only the dictionary's size counts. Measured once per image object.
  Decoder_Size decoder_size(Stream* str, std::int32_t object_number);
  // Budget: may a picture of so many pixels still be decoded on this page?
  bool pixels_fit(std::uint64_t pixels);
  void charge_pixels(std::uint64_t pixels);
  // May another picture file be written on this page and in this load? A picture being
  // written counts at its bound; when that leaves no room, its writing is waited for.
  bool file_fits();
  bool file_fits_now() const;
  void count_file();
  // Waits for the picture being written, if any, and takes back what it was counted as
  // when it failed.
  void finish_writing();
  Pdf_Image* add_picture(int x, int y, int width, int height, const std::string& file_name,
                         std::int32_t object_number, const std::optional<Picture_Signature>& signature = std::nullopt);

  Pdf_Read* builder_;                   // not owned
  Pdf_Tree* document_;                  // not owned
  Page_Work_Meter* meter_;              // not owned
  GfxState* state_ = nullptr;           // not owned: the page's state between startPage and endPage
  std::string font_name_;               // of the current PDF font
  bool bold_ = false;                   // bold wanted for the current font
  bool oblique_ = false;                // slanted text or an italic font
  int font_size_ = 0;                   // font height in page units
  std::uint32_t colour_ = 0;            // COLORREF of the current text
  bool font_changed_ = true;            // the builder's font must be set before the next word
  double last_x_ = -1000, last_y_ = -1000, last_width_ = -1000, last_height_ = -1000;  // last string's box
  Text_Direction last_direction_ = Text_Direction::right;
  double page_width_ = 0, page_height_ = 0;
  Pdf_Box last_box_{};                  // the same box as floats
  std::shared_ptr<GfxFont> unmapped_font_;      // the font codes_ tell of
  // Fonts of the file's own objects by object number and generation, and one table for
  // a font without an object of its own (Poppler's invented numbers), learnt anew each time.
  std::unordered_map<std::uint64_t, std::unique_ptr<Font_Codes>> known_fonts_;
  std::unique_ptr<Font_Codes> passing_font_ = std::make_unique<Font_Codes>();
  Font_Codes* codes_ = passing_font_.get();     // unmapped_font_'s: in known_fonts_ or passing_font_
  std::string string_text_;                         // UTF-8 text of the string being drawn
  std::string word_text_;               // UTF-8 text of the pending word
  std::string bare_word_;               // the word made without its blanks, when it has any
  Pdf_Box word_box_{};
  bool word_pending_ = false;
  Recent_Words page_words_;                 // the page's last words made, for drawn_before
  std::vector<Pdf_Raw_Subpath> subpaths_;   // of the path being stroked or filled, room kept
  // The builder's calls not made yet, in order.
  Queued_Calls queue_;
  int pages_started_ = 0;
  static constexpr std::size_t max_queued_calls = 1024;
  static constexpr std::size_t max_queued_bytes = 128 << 10;
  // What only the calls' making uses (by the call maker, while the reading goes on).
  std::string call_text_;                      // the word's or the font's, read back
  std::vector<Pdf_Raw_Subpath> call_subpaths_;  // the path's, read back, room kept
  // A path of more points gives its room back once made.
  static constexpr std::size_t max_kept_path_points = 4096;
  std::vector<PictureReference> pictures_;  // pictures saved during this load
  // Inline pictures saved during this load, by a hash of their decoded bytes and looks.
  std::unordered_map<std::uint64_t, Drawn_Picture> inline_pictures_;
  // Measured headers: of image objects drawn before (a picture left out on one page is
  // drawn again on the next), and of the JBIG2 segments pictures share, by object number.
  std::unordered_map<std::int32_t, Decoder_Size> decoder_sizes_;
  std::unordered_map<std::int32_t, std::uint64_t> jbig2_globals_bytes_;
  std::string picture_folder_;
  int picture_counter_ = 0;             // number of the last picture file
  Picture_Budget budget_;
  std::uint64_t page_pixels_ = 0;       // decoded on the current page
  std::uint64_t document_pixels_ = 0;   // decoded during this load
  std::uint64_t document_bytes_ = 0;    // picture files written during this load
  std::uint64_t page_files_ = 0;        // picture files written on the current page
  std::uint64_t document_files_ = 0;    // and during this load
  std::uint64_t document_read_bytes_ = 0;  // stream bytes read to tell inline pictures apart
  bool inline_data_read_ = false;       // the inline picture being drawn was read
  std::unique_ptr<Picture_Writing> writing_;  // the picture file being written, if any
  bool painting_text_pattern_ = false;  // between saveTextPos and restoreTextPos
  // Makes the queued calls on a thread of its own; none where no thread could be made.
  class Call_Maker;
  std::unique_ptr<Call_Maker> maker_;
};
