#include "pdf/read_output_dev.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <goo/GooString.h>

#include "kv/kvtxlib/node_pool.h"
#include "pdf/page_work.h"
#include "pdf/pdf_tree.h"
#include "platform/win/codepage.h"

namespace {

// The COLORREF of a colour, bytes from fixed-point components: text colours take the
// component shifted right by 8.
std::uint32_t text_colorref(const GfxRGB& rgb) {
  auto byte = [](GfxColorComp c) { return static_cast<std::uint32_t>(std::clamp(c >> 8, 0, 255)); };
  return byte(rgb.r) | byte(rgb.g) << 8 | byte(rgb.b) << 16;
}

// Paths and fills take component x 255 / 65536.
std::uint32_t paint_colorref(const GfxRGB& rgb) {
  auto byte = [](GfxColorComp c) {
    long long v = static_cast<long long>(c) * 255 / 65536;
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, 255));
  };
  return byte(rgb.r) | byte(rgb.g) << 8 | byte(rgb.b) << 16;
}

int truncate_int(double v) {
  if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
  return static_cast<int>(v);
}

// Poppler maps a glyph name it does not know to the character code itself; such a
// code has no text of its own, and its glyph token is what the user gets to replace.
// This is the part of the test that depends on the font and the code alone.
bool code_names_no_text(const GfxFont* font, CharCode code) {
  if (font->isCIDFont() || font->hasToUnicodeCMap()) return false;
  // Bitmap Type 3 fonts (TeX's) name their glyphs by number (/a49, /g192): where the
  // code is a plain letter or digit it is the text, as pdftotext takes it too.
  if (font->getType() == fontType3 && code < 128 && std::isalnum(static_cast<int>(code))) return false;
  const char* name = static_cast<const Gfx8BitFont*>(font)->getCharName(static_cast<int>(code));
  if (!name || std::strcmp(name, ".notdef") == 0) return false;
  return globalParams && globalParams->mapNameToUnicodeText(name) == 0;
}

// The current path in page space into out (its room kept from path to path), and the
// box of its points, in one walk.
void subpaths_of(GfxState* state, Path_Box& box, std::vector<Pdf_Raw_Subpath>& out) {
  box = Path_Box{};
  const GfxPath* path = state->getPath();
  out.resize(path ? static_cast<size_t>(std::max(path->getNumSubpaths(), 0)) : 0);
  for (size_t i = 0; i < out.size(); ++i) {
    const GfxSubpath* sub = path->getSubpath(static_cast<int>(i));
    Pdf_Raw_Subpath& raw = out[i];
    const int n = sub->getNumPoints();
    // Sized first and written in place: no test for room at every point.
    raw.points.resize(static_cast<size_t>(std::max(n, 0)));
    raw.curve.resize(static_cast<size_t>(std::max(n, 0)));
    Pdf_Point* const points = raw.points.data();
    for (int j = 0; j < n; ++j) {
      double x, y;
      state->transform(sub->getX(j), sub->getY(j), &x, &y);
      const float px = static_cast<float>(x), py = static_cast<float>(y);
      points[j] = {px, py};
      raw.curve[static_cast<size_t>(j)] = sub->getCurve(j);
      if (!box.any) {
        box.x1 = box.x2 = px;
        box.y1 = box.y2 = py;
        box.any = true;
      }
      box.x1 = std::min<double>(box.x1, px);
      box.x2 = std::max<double>(box.x2, px);
      box.y1 = std::min<double>(box.y1, py);
      box.y2 = std::max<double>(box.y2, py);
    }
  }
}

// Overlap of a and b as in the duplicate test; the right and bottom edges of b (the
// last string) are taken truncated.
bool overlap(const Pdf_Box& a, const Pdf_Box& b, double& area) {
  double left = std::max(a.x, b.x);
  double right = std::min(static_cast<double>(a.x + a.width), std::trunc(static_cast<double>(b.x + b.width)));
  double top = std::max(a.y, b.y);
  double bottom = std::min(static_cast<double>(a.y + a.height), std::trunc(static_cast<double>(b.y + b.height)));
  double w = right - left, h = bottom - top;
  if (!(w > 0 && h > 0)) return false;
  area = w * h;
  return true;
}

// Share of a space width up to which a gap still joins two strings.
constexpr double JOIN_SHARE = 0.21;
// A font that gives no width at " " nor at "A" (a subset on codes 1..N): pdftotext
// parts words at gaps above a tenth of the font size, and so do we.
constexpr double WORD_BREAK_EM = 0.1;

// A box seen along its text's own direction: where it starts and how long it is along
// the text, where its top is and how thick it is across it. Upright text keeps x and
// y, so that the join test reads as on an upright page whatever the turn.
struct Frame {
  double along, length, across, thickness;
};

Frame frame_of(double x, double y, double w, double h, Text_Direction dir) {
  switch (dir) {
    case Text_Direction::down: return {y, h, -(x + w), w};
    case Text_Direction::left: return {-(x + w), w, -(y + h), h};
    case Text_Direction::up: return {-(y + h), h, x, w};
    case Text_Direction::right: break;
  }
  return {x, w, y, h};
}

// s without its blanks, into out (its room kept from word to word).
void without_blanks(const std::string& s, std::string& out) {
  out.clear();
  std::size_t from = 0;
  for (std::size_t blank; (blank = s.find(' ', from)) != std::string::npos; from = blank + 1)
    out.append(s, from, blank - from);
  out.append(s, from, std::string::npos);
}

}  // namespace

// Words of a page a new word is checked against as a copy drawn again (fake bold) are
// the last Recent_Words::look_back: the copy follows its original closely.
void Recent_Words::clear() {
  filled_ = 0;  // the words' room is kept for the next page's
  count_ = 0;
  for (Band& band : page_bands_) {  // and so is the bands' (a band without words offers none)
    band.words.clear();
    band.first_live = 0;
  }
  bands_.clear();
  tall_.clear();
}

Recent_Words::Span Recent_Words::span_of(const Pdf_Box& box) {
  constexpr double band_height = 16;
  // floor() of a finite value well within the integers, without a call into the library.
  const auto floor_of = [](double v) {
    const auto t = static_cast<std::int64_t>(v);
    return t - (static_cast<double>(t) > v ? 1 : 0);
  };
  Span span;
  // The bottom as the overlap test takes it: the sum in floats.
  const float bottom = box.y + box.height;
  if (!(std::fabs(box.y) < 1e9f && std::fabs(bottom) < 1e9f)) return span;
  span.first = floor_of(static_cast<double>(std::min(box.y, bottom)) / band_height);
  span.last = floor_of(static_cast<double>(std::max(box.y, bottom)) / band_height);
  span.by_bands = span.last - span.first < max_bands;
  return span;
}

void Recent_Words::add(std::string_view text, const Pdf_Box& box, const Span& span) {
  const std::uint64_t number = count_++;
  if (filled_ < look_back) ++filled_;
  if (ring_.size() <= number % look_back) {
    ring_.push_back({std::string(text), box});
  } else {
    Word& word = ring_[number % look_back];  // its text's room is taken over
    word.text.assign(text);
    word.box = box;
  }
  if (!span.by_bands) {
    tall_.push_back(number);
    // Only the live ones are kept, so that a page of tall words stays within the look back.
    if (tall_.size() > 2 * look_back)
      tall_.erase(std::remove_if(tall_.begin(), tall_.end(), [&](std::uint64_t n) { return !live(n); }), tall_.end());
    return;
  }
  const std::int64_t first = span.first, last = span.last;
  if (const std::int64_t top = std::min(last, indexed_bands - 1);
      top >= 0 && static_cast<std::size_t>(top) >= page_bands_.size())
    page_bands_.resize(static_cast<std::size_t>(top) + 1);
  for (std::int64_t b = first; b <= last; ++b) {
    Band& band = this->band(b);
    if (band.first_live > look_back) {
      band.words.erase(band.words.begin(), band.words.begin() + static_cast<std::ptrdiff_t>(band.first_live));
      band.first_live = 0;
    }
    band.words.push_back(number);
  }
}

// Makes the builder's calls on a thread of its own, a batch at a time, while the core
// parses on: the word building and the page objects are a sixth of a printout's reading
// (and a layout written while loading takes each page there once it is whole), and a
// queued call holds all it needs, nothing of the core's state. One batch is made while
// the next is queued; the device hands the next over once the one before is made.
class ReadOutputDev::Call_Maker {
public:
  explicit Call_Maker(ReadOutputDev& device) : device_(device), thread_([this] { run(); }) {}
  ~Call_Maker() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Call_Maker(const Call_Maker&) = delete;
  Call_Maker& operator=(const Call_Maker&) = delete;

  // The calls to be made; calls takes back the room of the batch made before, empty. A
  // call that failed there fails here, and every hand-over after it: no later call is made.
  void hand_over(Queued_Calls& calls) {
    std::unique_lock lock(mutex_);
    made_.wait(lock, [this] { return !busy_; });
    if (failure_) std::rethrow_exception(failure_);
    std::swap(calls, batch_);
    busy_ = true;
    lock.unlock();
    wake_.notify_one();
  }
  // Once every call handed over is made; a failure there fails here.
  void wait() {
    std::unique_lock lock(mutex_);
    made_.wait(lock, [this] { return !busy_; });
    if (failure_) std::rethrow_exception(failure_);
  }

private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return busy_ || ending_; });
      if (!busy_) break;
      lock.unlock();
      std::exception_ptr failure;
      try {
        if (!failed_) device_.make_calls(batch_);
      } catch (...) {
        failed_ = true;
        failure = std::current_exception();
      }
      batch_.clear();
      lock.lock();
      if (failure) failure_ = failure;
      busy_ = false;
      made_.notify_all();
    }
    lock.unlock();
    device_.document_->wait_for_layout_flush();  // of pages written here
  }

  ReadOutputDev& device_;
  Node_Pool::Helper_Scope pool_shared_;  // the page objects are made there
  std::mutex mutex_;
  std::condition_variable wake_;  // a batch handed over, or the end
  std::condition_variable made_;  // the batch made
  Queued_Calls batch_;
  bool busy_ = false;    // batch_ is being made
  bool ending_ = false;
  bool failed_ = false;  // the maker's own: no call is made after a failed one
  std::exception_ptr failure_;
  std::thread thread_;  // last: started once the rest exists
};

ReadOutputDev::ReadOutputDev(Pdf_Read* builder, Pdf_Tree* document, std::string picture_folder,
                             Picture_Budget budget, Page_Work_Meter* meter)
    : builder_(builder),
      document_(document),
      meter_(meter),
      picture_folder_(std::move(picture_folder)),
      budget_(budget) {
  try {
    maker_ = std::make_unique<Call_Maker>(*this);
  } catch (const std::system_error&) {
    // No thread to be had: the calls are made here, as they are queued.
  }
}

ReadOutputDev::~ReadOutputDev() {
  // The load makes every call before it lets the device go (finish_pages); leaving
  // through a failure, the batch in hand is waited for and nothing more is made.
  maker_.reset();
  finish_writing();
}

bool ReadOutputDev::useDrawForm() {
  // Asked for every form about to be drawn: a form drawing its child twice, forty levels
  // deep, is paid for drawing by drawing, not once by its size.
  meter_->charge_form();
  return meter_->stopped();
}

// The operators that reach the device without drawing are work of the page all the same.
void ReadOutputDev::saveState(GfxState*) { meter_->charge_operations(1); }
void ReadOutputDev::restoreState(GfxState*) { meter_->charge_operations(1); }
void ReadOutputDev::updateCTM(GfxState*, double, double, double, double, double, double) {
  meter_->charge_operations(1);
}
void ReadOutputDev::clip(GfxState* state) { charge_path(state); }
void ReadOutputDev::eoClip(GfxState* state) { charge_path(state); }

bool ReadOutputDev::charge_path(GfxState* state) {
  std::uint64_t points = 0;
  if (const GfxPath* path = state->getPath()) {
    for (int i = 0; i < path->getNumSubpaths(); ++i)
      points += static_cast<std::uint64_t>(std::max(path->getSubpath(i)->getNumPoints(), 0));
  }
  meter_->charge_path(points);
  return !meter_->stopped();
}

void ReadOutputDev::startPage(int, GfxState* state, XRef*) {
  state_ = state;
  page_pixels_ = 0;
  page_files_ = 0;
  if (writing_) writing_->on_its_page = false;
  page_width_ = state ? state->getPageWidth() : 0;
  page_height_ = state ? state->getPageHeight() : 0;
  last_x_ = last_y_ = last_width_ = last_height_ = -1000.0;
  last_box_ = Pdf_Box{};
  font_changed_ = true;
  bold_ = oblique_ = false;
  font_size_ = 0;
  colour_ = 0;
  font_name_.clear();
  drop_word();
  last_direction_ = Text_Direction::right;
  painting_text_pattern_ = false;
  Queued_Calls& call = queue(Queued_Calls::page);
  call.put<double>(page_width_);
  call.put<double>(page_height_);
  ++pages_started_;
  document_->notify_progress();
}

void ReadOutputDev::endPage() {
  // The page's calls go with the next page's (its start is a call among them).
  flush_word();
  state_ = nullptr;
  // The page's fonts go with it: none of them is held past it; nor is the room of its
  // largest path (a queued one's goes once it is made).
  unmapped_font_.reset();
  std::vector<Pdf_Raw_Subpath>().swap(subpaths_);
}

void ReadOutputDev::updateFont(GfxState* state) {
  const std::shared_ptr<GfxFont>& font = state->getFont();
  if (!font || !font->isOk() || !font->getName()) return;
  bool bold = (font->getFlags() & fontBold) != 0;
  bool italic = (font->getFlags() & fontItalic) != 0;
  double tx, ty, dx, dy;
  state->textTransformDelta(0, state->getFontSize(), &tx, &ty);
  state->transformDelta(tx, ty, &dx, &dy);
  int size = truncate_int(-dy);
  const std::string& name = *font->getName();
  if (bold == bold_ && italic == oblique_ && size == font_size_ && name == font_name_) return;
  font_changed_ = true;
  bold_ = bold;
  oblique_ = italic;
  font_size_ = size;
  font_name_ = name;
}

void ReadOutputDev::convert_text(GfxState* state, const GooString* s, std::string& text, double& width,
                                 double& height, double& advance, double& text_height, int& unmapped) {
  text.clear();
  unmapped = 0;
  const std::shared_ptr<GfxFont>& font_ptr = state->getFont();
  const GfxFont* font = font_ptr.get();
  const char* p = s->c_str();
  int len = s->getLength();
  double sum_dx = 0, sum_dy = 0;
  int spaces = 0, chars = 0;
  // The string's font is the one whose codes' answers are kept (code_without_text).
  if (font_ptr != unmapped_font_) take_font(font_ptr);
  Font_Codes& codes = *codes_;
  text.reserve(static_cast<std::size_t>(std::max(len, 0)));
  if (!font->isCIDFont()) {
    // An 8-bit font: one byte a character, each byte read as the font reads it. The
    // bytes' texts gather in a buffer of the stack and go into text a buffer at a time.
    char gathered[256];
    std::size_t held = 0;  // bytes of gathered not yet in text
    for (; len > 0; ++p, --len) {
      const auto byte = static_cast<unsigned char>(*p);
      Byte_Code& known = codes.bytes[byte];
      if (!known.learnt) learn_byte_code(font_ptr, byte, known);
      double dx = known.dx, dy = known.dy;
      if (known.kind == Byte_Code::text) {
        if (held + sizeof known.utf8 > sizeof gathered) {
          text.append(gathered, held);
          held = 0;
        }
        std::memcpy(gathered + held, known.utf8, sizeof known.utf8);  // all six: a fixed copy
        held += known.size;
      } else if (known.kind == Byte_Code::no_text) {
        ++unmapped;
      } else {
        text.append(gathered, held);
        held = 0;
        CharCode code = 0;
        const Unicode* u = nullptr;
        int u_len = 0;
        double ox, oy;
        if (font->getNextChar(p, len, &code, &u, &u_len, &dx, &dy, &ox, &oy) != 1) break;
        add_char_text(font_ptr, code, u, u_len, text, unmapped);
      }
      sum_dx += dx;
      sum_dy += dy;
      spaces += byte == ' ';
      ++chars;
    }
    text.append(gathered, held);
  }
  while (len > 0) {
    CharCode code = 0;
    const Unicode* u = nullptr;
    int u_len = 0;
    double dx = 0, dy = 0, ox, oy;
    const int n = font->getNextChar(p, len, &code, &u, &u_len, &dx, &dy, &ox, &oy);
    if (n <= 0) break;
    add_char_text(font_ptr, code, u, u_len, text, unmapped);
    sum_dx += dx;
    sum_dy += dy;
    spaces += n == 1 && *p == ' ';
    ++chars;
    p += n;
    len -= n;
  }
  double fs = state->getFontSize();
  double w, h;
  if (font->getWMode() == 0) {
    w = (sum_dx * fs + (chars - 1) * state->getCharSpace() + spaces * state->getWordSpace()) *
        state->getHorizScaling();
    h = fs;
  } else {
    w = fs;
    h = sum_dy * fs + (chars - 1) * state->getCharSpace() + spaces * state->getWordSpace();
  }
  double tx, ty, dx, dy;
  state->textTransformDelta(w, h, &tx, &ty);
  state->transformDelta(tx, ty, &dx, &dy);
  width = dx;
  height = -dy;
  advance = w;
  text_height = h;
}

void ReadOutputDev::add_char_text(const std::shared_ptr<GfxFont>& font, CharCode code, const Unicode* u, int u_len,
                                  std::string& text, int& unmapped) {
  // A lone character that is its own code may have no text (is_unmapped_code); the
  // answers kept are the string's font's.
  const bool own_code = u_len == 1 && u && u[0] == code && code <= 255;
  const auto without_text = [&] {
    const std::uint8_t known = codes_->unmapped[code];
    return known != 0 ? known == 1 : ask_code_without_text(font, code);
  };
  if (u_len == 1 && u && u[0] < 0x80) {
    if (own_code && without_text())
      ++unmapped;
    else
      text.push_back(static_cast<char>(u[0]));  // UTF-8 of ASCII, the most of a printout
  } else if (u && u_len > 0 && !(own_code && without_text())) {
    for (int i = 0; i < u_len; ++i) {
      if (u[i] < 0x80)
        text.push_back(static_cast<char>(u[i]));
      else if (u[i] <= 0x10FFFF)
        win::append_utf8(text, static_cast<char32_t>(u[i]));
    }
  } else {
    ++unmapped;
  }
}

void ReadOutputDev::learn_byte_code(const std::shared_ptr<GfxFont>& font, unsigned char byte, Byte_Code& known) {
  known = Byte_Code{};
  known.learnt = true;
  const char one = static_cast<char>(byte);
  CharCode code = 0;
  const Unicode* u = nullptr;
  int u_len = 0;
  double ox, oy;
  if (font->getNextChar(&one, 1, &code, &u, &u_len, &known.dx, &known.dy, &ox, &oy) != 1) return;  // asked each time
  std::string text;
  int unmapped = 0;
  add_char_text(font, code, u, u_len, text, unmapped);
  if (unmapped > 0) {
    known.kind = Byte_Code::no_text;
  } else if (text.size() <= sizeof known.utf8) {
    known.kind = Byte_Code::text;
    known.size = static_cast<std::uint8_t>(text.size());
    std::memcpy(known.utf8, text.data(), text.size());
  }
}

void ReadOutputDev::take_font(const std::shared_ptr<GfxFont>& font) {
  unmapped_font_ = font;
  const Ref* id = font ? font->getID() : nullptr;
  // Poppler numbers a font without an object of its own from 100000 up (Annots' fonts
  // get negative ones): such numbers may be given again to another font.
  if (id && id->num >= 0 && id->gen >= 0 && id->gen < 100000) {
    const std::uint64_t key = static_cast<std::uint64_t>(id->num) << 32 | static_cast<std::uint32_t>(id->gen);
    if (auto found = known_fonts_.find(key); found != known_fonts_.end()) {
      codes_ = found->second.get();
      return;
    }
    if (known_fonts_.size() < max_known_fonts) {
      codes_ = known_fonts_.emplace(key, std::make_unique<Font_Codes>()).first->second.get();
      return;
    }
  }
  *passing_font_ = Font_Codes{};
  codes_ = passing_font_.get();
}

bool ReadOutputDev::ask_code_without_text(const std::shared_ptr<GfxFont>& font, CharCode code) {
  // The answer looks a glyph name up in Poppler's global table, under its lock: it is
  // kept for each code of the font the strings are drawn in, held so that no other
  // font can take its address meanwhile.
  if (font != unmapped_font_) take_font(font);
  std::uint8_t& known = codes_->unmapped[code];
  if (known == 0) known = code_names_no_text(font.get(), code) ? 1 : 2;
  return known == 1;
}

bool ReadOutputDev::drawn_before(std::string_view text, const Pdf_Box& box, const Recent_Words::Span& span) const {
  const double area = static_cast<double>(box.width) * box.height;
  if (!(area > 0) || text.empty()) return false;
  return page_words_.any(span, [&](const Recent_Words::Word& word) {
    const Pdf_Box& b = word.box;
    // Most words offered lie beside the box on its line: the test of w > 0 below in
    // floats, as it comes out in doubles, before anything else is worked out.
    if (!(std::min(box.x + box.width, b.x + b.width) > std::max(box.x, b.x))) return false;
    const double w = std::min<double>(box.x + box.width, b.x + b.width) - std::max(box.x, b.x);
    const double h = std::min<double>(box.y + box.height, b.y + b.height) - std::max(box.y, b.y);
    // Over half of either box: a copy lies where its original lies, while a word set
    // inside another one's trailing blanks (the next column of a table) does not.
    return w > 0 && h > 0 && w * h > 0.5 * area && w * h > 0.5 * static_cast<double>(b.width) * b.height &&
           word.text.find(text) != std::string::npos;
  });
}

bool ReadOutputDev::same_as_word(const std::string& text) const {
  if (!word_pending_) return false;
  size_t i = 0, j = 0;
  const std::string& a = word_text_;
  while (i < a.size() && j < text.size()) {
    if (a[i] == ' ') {
      ++i;
      continue;
    }
    if (text[j] == ' ') {
      ++j;
      continue;
    }
    if (a[i] != text[j]) return false;
    ++i;
    ++j;
  }
  return i == a.size() && j == text.size();
}

void ReadOutputDev::append_to_word(std::string& text, const Pdf_Box& box, bool blank) {
  if (!word_pending_) {
    word_box_ = Pdf_Box{};
    if (!blank) {
      // Most words are one string: its text becomes the word's as it stands, not copied.
      word_text_.swap(text);
      rect_union(word_box_, box);
      word_pending_ = true;
      return;
    }
    word_text_.clear();
  }
  if (blank) word_text_ += ' ';
  word_text_ += text;
  rect_union(word_box_, box);
  word_pending_ = true;
}

void Queued_Calls::grow(std::size_t n) {
  const std::size_t wanted = std::max(size_ + n, std::max<std::size_t>(2 * capacity_, 4096));
  auto data = std::make_unique_for_overwrite<char[]>(wanted);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = wanted;
}

void Queued_Calls::put_text(std::string_view text) {
  put(static_cast<std::uint32_t>(text.size()));
  std::memcpy(room(text.size()), text.data(), text.size());
}

void Queued_Calls::Reader::get_text(std::string& text) {
  const auto n = get<std::uint32_t>();
  text.assign(at_, n);
  at_ += n;
}

void Queued_Calls::put_subpaths(const std::vector<Pdf_Raw_Subpath>& subpaths) {
  put(static_cast<std::uint32_t>(subpaths.size()));
  for (const Pdf_Raw_Subpath& sub : subpaths) {
    const std::size_t n = sub.points.size();
    put(static_cast<std::uint32_t>(n));
    std::memcpy(room(n * sizeof(Pdf_Point)), sub.points.data(), n * sizeof(Pdf_Point));
    char* curve = room(n);
    for (std::size_t i = 0; i < n; ++i) curve[i] = i < sub.curve.size() && sub.curve[i];
  }
}

void Queued_Calls::Reader::get_subpaths(std::vector<Pdf_Raw_Subpath>& subpaths) {
  subpaths.resize(get<std::uint32_t>());
  for (Pdf_Raw_Subpath& sub : subpaths) {
    const auto n = get<std::uint32_t>();
    sub.points.resize(n);
    std::memcpy(sub.points.data(), at_, n * sizeof(Pdf_Point));
    at_ += n * sizeof(Pdf_Point);
    sub.curve.resize(n);
    for (std::size_t i = 0; i < n; ++i) sub.curve[i] = at_[i] != 0;
    at_ += n;
  }
}

// The calls of the builder wait in a queue and are made together, by the call maker
// while the core parses on: whenever the queue is full, and before a picture or a
// shading (which go to the builder at once) or the load's look at its pages. Made string
// by string, the word building and the builder's code took turns with the core's
// parsing and pushed each other out of the processor's instruction cache every time.
// The calls are made in the order they came; a page's start is one of them.
Queued_Calls& ReadOutputDev::queue(Queued_Calls::Kind kind) {
  if (queue_.count() >= max_queued_calls || queue_.bytes() >= max_queued_bytes) hand_over_calls();
  queue_.start(kind);
  return queue_;
}

void ReadOutputDev::hand_over_calls() {
  if (queue_.count() == 0) return;
  if (maker_) {
    maker_->hand_over(queue_);
  } else {
    make_calls(queue_);
    queue_.clear();
  }
}

void ReadOutputDev::make_queued_calls() {
  hand_over_calls();
  if (maker_) maker_->wait();
}

void ReadOutputDev::make_calls(const Queued_Calls& calls) {
  Queued_Calls::Reader read(calls);
  for (std::size_t i = 0; i < calls.count(); ++i) {
    switch (read.get<Queued_Calls::Kind>()) {
      case Queued_Calls::page: {
        if (Pdf_Page* done = builder_->page()) document_->page_read(done);  // whole now
        const auto width = read.get<double>();
        builder_->start_page(width, read.get<double>());
        page_words_.clear();
        break;
      }
      case Queued_Calls::word: {
        const auto box = read.get<Pdf_Box>();
        read.get_text(call_text_);
        take_word(call_text_, box);
        break;
      }
      case Queued_Calls::font: {
        const auto size = read.get<int>();
        const auto colour = read.get<std::uint32_t>();
        const auto bold = read.get<bool>();
        const auto oblique = read.get<bool>();
        read.get_text(call_text_);
        builder_->set_font(call_text_, size, colour, bold, oblique);
        break;
      }
      case Queued_Calls::fill: {
        const auto colour = read.get<std::uint32_t>();
        read.get_subpaths(call_subpaths_);
        builder_->fill(colour, call_subpaths_);
        break;
      }
      case Queued_Calls::stroke: {
        const auto colour = read.get<std::uint32_t>();
        const auto line_cap = read.get<int>();
        const auto line_join = read.get<int>();
        const auto line_width = read.get<double>();
        read.get_subpaths(call_subpaths_);
        builder_->stroke(colour, line_cap, line_join, line_width, call_subpaths_);
        break;
      }
    }
  }
  // A path of many points gives its room back once made.
  std::size_t points = 0;
  for (const Pdf_Raw_Subpath& sub : call_subpaths_) points += sub.points.capacity();
  if (points > max_kept_path_points) std::vector<Pdf_Raw_Subpath>().swap(call_subpaths_);
}

void ReadOutputDev::flush_word() {
  if (!word_pending_) return;
  word_pending_ = false;
  Queued_Calls& call = queue(Queued_Calls::word);
  call.put<Pdf_Box>(word_box_);
  call.put_text(word_text_);
}

void ReadOutputDev::take_word(const std::string& text, const Pdf_Box& box) {
  std::string_view bare = text;
  if (text.find(' ') != std::string::npos) {
    without_blanks(text, bare_word_);
    bare = bare_word_;
  }
  const Recent_Words::Span span = Recent_Words::span_of(box);
  if (drawn_before(bare, box, span)) return;  // the second copy of a text drawn twice
  builder_->add_word(text, box);
  if (bare.empty()) return;
  page_words_.add(bare, box, span);
}

void ReadOutputDev::drawString(GfxState* state, const GooString* s) {
  meter_->charge_operations(1);
  if (meter_->stopped()) return;
  const std::shared_ptr<GfxFont>& font_ptr = state->getFont();
  if (!font_ptr || !s) return;
  const GfxFont* font = font_ptr.get();
  std::string& text = string_text_;  // its room kept from string to string
  double w = 0, h = 0, advance = 0, text_height = 0;
  int unmapped = 0;
  convert_text(state, s, text, w, h, advance, text_height, unmapped);

  // The way the text advances on the page: a turned string is measured along it.
  double ax, ay, ux, uy;
  state->textTransformDelta(1, 0, &ux, &uy);
  state->transformDelta(ux, uy, &ax, &ay);
  const Text_Direction direction = std::fabs(ax) >= std::fabs(ay)
                                       ? (ax >= 0 ? Text_Direction::right : Text_Direction::left)
                                       : (ay >= 0 ? Text_Direction::down : Text_Direction::up);

  double fs = state->getFontSize();
  double sw = 0;
  if (font->isOk()) {
    // The font's own: measured once for the strings in it (convert_text made it the kept font).
    Font_Codes& codes = *codes_;
    if (!codes.space_known) {
      CharCode code;
      const Unicode* u;
      int u_len;
      double ox, oy;
      codes.space_advance = codes.space_advance_dy = 0;
      font->getNextChar(" ", 1, &code, &u, &u_len, &codes.space_advance, &codes.space_advance_dy, &ox, &oy);
      if (codes.space_advance == 0) {
        font->getNextChar("A", 1, &code, &u, &u_len, &codes.space_advance, &codes.space_advance_dy, &ox, &oy);
        codes.space_advance /= 2;
      }
      if (codes.space_advance == 0) codes.space_advance = WORD_BREAK_EM / JOIN_SHARE;  // a subset font without either glyph
      codes.space_known = true;
    }
    const double adv = codes.space_advance, adv_dy = codes.space_advance_dy;
    double swp = (adv * fs + state->getCharSpace() + state->getWordSpace()) * state->getHorizScaling();
    double tx, ty, dx, dy;
    state->textTransformDelta(swp, adv_dy, &tx, &ty);
    state->transformDelta(tx, ty, &dx, &dy);
    // Along the text, whichever way it is turned (upright, this is the x component).
    sw = direction == Text_Direction::right && dy == 0 ? dx : std::hypot(dx, dy);
  }

  double hx, hy;
  state->textTransformDelta(0, (1 + font->getDescent()) * fs, &hx, &hy);
  double x0, y0;
  state->transform(state->getCurX() + hx, state->getCurY() + hy, &x0, &y0);
  double sx, sy;
  state->transformDelta(hx, hy, &sx, &sy);
  bool slanted = sx != 0;
  if (slanted != oblique_) {
    oblique_ = slanted;
    font_changed_ = true;
  }
  // A turned or mirrored string: its box is where its glyphs are drawn, the box of the
  // four corners of its advance by its height, as pdftotext places it.
  if (!(w > 0 && h > 0)) {
    double ex, ey, fx, fy, px, py;
    state->textTransformDelta(advance, 0, &px, &py);
    state->transformDelta(px, py, &ex, &ey);
    state->textTransformDelta(0, -text_height, &px, &py);
    state->transformDelta(px, py, &fx, &fy);
    const double xs[] = {x0, x0 + ex, x0 + fx, x0 + ex + fx};
    const double ys[] = {y0, y0 + ey, y0 + fy, y0 + ey + fy};
    const double left = *std::min_element(xs, xs + 4), top = *std::min_element(ys, ys + 4);
    w = *std::max_element(xs, xs + 4) - left;
    h = *std::max_element(ys, ys + 4) - top;
    x0 = left;
    y0 = top;
  }

  double tx, ty, dx, dy;
  state->textTransformDelta(0, fs, &tx, &ty);
  state->transformDelta(tx, ty, &dx, &dy);
  int size = truncate_int(-dy);
  GfxRGB rgb;
  state->getFillRGB(&rgb);
  std::uint32_t colour = text_colorref(rgb);
  if (size != font_size_ || colour != colour_) {
    font_size_ = size;
    colour_ = colour;
    font_changed_ = true;
  }

  // What no viewer shows (a page cut to its crop box) is no part of the printout.
  if (outside_page(x0, y0, x0 + w, y0 + h)) return;

  Pdf_Box box{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h)};
  bool dup = false;
  double area = 0;
  if (overlap(box, last_box_, area) && area > 0.5 * w * h) dup = same_as_word(text);

  // Gap and line are measured along the text's own direction.
  const Frame now = frame_of(x0, y0, w, h, direction);
  const Frame last = frame_of(last_x_, last_y_, last_width_, last_height_, last_direction_);
  double gap = std::fabs(now.along - (last.along + last.length));
  bool same_line = (now.across <= last.across + last.thickness && last.across + last.thickness <= now.across + now.thickness) ||
                   (last.across <= now.across + now.thickness && now.across + now.thickness <= last.across + last.thickness);
  bool join = direction == last_direction_ && (now.across == last.across || same_line) && -sw < gap &&
              gap < JOIN_SHARE * sw;
  if (!join) {
    if (dup)
      drop_word();  // the earlier copy of an overprinted text goes
    else
      flush_word();
  }

  if (font_changed_) {
    font_changed_ = false;
    Queued_Calls& call = queue(Queued_Calls::font);
    call.put<int>(font_size_);
    call.put<std::uint32_t>(colour_);
    call.put<bool>(bold_);
    call.put<bool>(oblique_);
    call.put_text(font_name_);
  }

  // Glyphs without text get tokens the user can replace; blanks between them stay.
  const bool only_blanks = text.find_first_not_of(' ') == std::string::npos;
  if (!text.empty() && !(only_blanks && unmapped > 0)) {
    append_to_word(text, box, false);
  } else {
    std::string tokens;
    const char* p = s->c_str();
    int len = s->getLength();
    int step = font->isCIDFont() ? 2 : 1;
    int object = font->getID()->num;
    for (; len >= step; p += step, len -= step) {
      CharCode code = 0;
      const Unicode* u = nullptr;
      int u_len = 0;
      double adx, ady, ox, oy;
      font->getNextChar(p, step, &code, &u, &u_len, &adx, &ady, &ox, &oy);
      if (u && u_len == 1 && u[0] == ' ' && !is_unmapped_code(font_ptr, code, u, u_len)) {
        tokens += ' ';
        continue;
      }
      char token[64];
      std::snprintf(token, sizeof token, "FONT:%dZNAK:%u", object, static_cast<unsigned>(code));
      tokens += token;
    }
    if (tokens.find_first_not_of(' ') != std::string::npos) append_to_word(tokens, box, false);
  }

  last_x_ = x0;
  last_y_ = y0;
  last_width_ = w;
  last_height_ = h;
  last_direction_ = direction;
  last_box_ = box;
}

bool ReadOutputDev::outside_page(double x1, double y1, double x2, double y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return x2 < 0 || y2 < 0 || x1 > page_width_ || y1 > page_height_;
}

bool ReadOutputDev::outside_page(const Path_Box& box) const {
  return box.any && outside_page(box.x1, box.y1, box.x2, box.y2);
}

void ReadOutputDev::stroke(GfxState* state) {
  if (!charge_path(state)) return;  // counts the subpaths' points before anything is copied
  Path_Box box;
  subpaths_of(state, box, subpaths_);
  if (outside_page(box)) return;
  GfxRGB rgb;
  state->getStrokeRGB(&rgb);
  Queued_Calls& call = queue(Queued_Calls::stroke);
  call.put<std::uint32_t>(paint_colorref(rgb));
  call.put<int>(state->getLineCap());
  call.put<int>(state->getLineJoin());
  call.put<double>(state->getLineWidth());
  call.put_subpaths(subpaths_);
}

void ReadOutputDev::fill(GfxState* state) {
  if (!charge_path(state)) return;
  Path_Box box;
  subpaths_of(state, box, subpaths_);
  if (outside_page(box)) return;
  GfxRGB rgb;
  state->getFillRGB(&rgb);
  Queued_Calls& call = queue(Queued_Calls::fill);
  call.put<std::uint32_t>(paint_colorref(rgb));
  call.put_subpaths(subpaths_);
}

void ReadOutputDev::eoFill(GfxState* state) { fill(state); }
