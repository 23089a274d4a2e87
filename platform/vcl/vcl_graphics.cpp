/*
 * Puts GDI-style drawing on top of Qt: colours, fonts, pens and brushes, a canvas, an in-memory
 * bitmap, and conversion to and from device-independent bitmaps. A drawing call opens a
 * Painter_Scope, which takes the painter given by set_painter or one the canvas opens on its
 * device when first needed; with neither, the canvas can still measure text. Text calls look up Qt
 * fonts and metrics in a cache that a change of Font makes search again. Clip, mapping and
 * background settings live in the canvas, so a painter opened later can take them over. A bitmap
 * and its canvas share one image, and the canvas's painter has to be released before that image is
 * read or replaced.
 */
#include "platform/vcl/vcl_graphics.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "platform/vcl/vcl_text.h"
#include "platform/win/atomic_file.h"

namespace vcl {

namespace {

// The system colours (COLOR_* index) of Windows' standard scheme: the program was drawn
// against them, so they do not follow the desktop's style. Unknown indexes are black,
// as GetSysColor gives them.
constexpr TColor system_colors[] = {
    RGB(200, 200, 200),  // 0 scroll bar
    RGB(0, 0, 0),        // 1 background
    RGB(153, 180, 209),  // 2 active caption
    RGB(191, 205, 219),  // 3 inactive caption
    RGB(240, 240, 240),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(100, 100, 100),  // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(0, 0, 0),        // 9 caption text
    RGB(180, 180, 180),  // 10 active border
    RGB(244, 247, 252),  // 11 inactive border
    RGB(171, 171, 171),  // 12 application workspace
    RGB(0, 120, 215),    // 13 highlight
    RGB(255, 255, 255),  // 14 highlighted text
    RGB(240, 240, 240),  // 15 button face
    RGB(160, 160, 160),  // 16 button shadow
    RGB(109, 109, 109),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(0, 0, 0),        // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(105, 105, 105),  // 21 3-D dark shadow
    RGB(227, 227, 227),  // 22 3-D light
    RGB(0, 0, 0),        // 23 tooltip text
    RGB(255, 255, 225),  // 24 tooltip background
    RGB(0, 0, 0),        // 25 (none)
    RGB(0, 102, 204),    // 26 hot light
    RGB(185, 209, 234),  // 27 active caption gradient
    RGB(215, 228, 242),  // 28 inactive caption gradient
    RGB(0, 120, 215),    // 29 menu highlight
    RGB(240, 240, 240),  // 30 menu bar
};

// The top bit marks a colour as an index into system_colors instead of an RGB value.
bool is_system_color(TColor c) { return (c & 0x80000000u) != 0; }

// The low byte is the index: 0x8000000F gives entry 15, the button face (240, 240, 240). The table
// ends at 30, so 31 and above give black.
TColor system_color(TColor c) {
  const unsigned index = c & 0xFF;
  return index < std::size(system_colors) ? system_colors[index] : clBlack;
}

QColor rgb_of(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// One substitution: a font name asked for and the family used in its place.
struct Family_Map {
  const char* original;
  const char* installed;
};
// Names are matched whole and without regard to case; a name that is not listed goes to Qt as it
// is.
const Family_Map family_map[] = {
    {"Tahoma", "DejaVu Sans"},          {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"}, {"Segoe UI", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},         {"Marlett", "DejaVu Sans"},
    {"Arial", "Liberation Sans"},       {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},     {"Lucida Console", "DejaVu Sans Mono"},
    {"Symbol", "DejaVu Sans"},  // holds the signs the Symbol bytes stand for
};

// The length is tested first, since a string_view need not end in a NUL and the comparison must
// not read past it.
bool is_symbol_font(std::string_view name) { return name.size() == 6 && strncasecmp(name.data(), "Symbol", 6) == 0; }

}  // namespace

// A plain colour comes back with its upper byte untouched; to_qcolor masks that byte off itself.
TColor ColorToRGB(TColor color) { return is_system_color(color) ? system_color(color) : color; }

// clNone is tested before the system colour lookup, so it becomes transparent and not some entry
// of the table.
QColor to_qcolor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  return rgb_of(ColorToRGB(color) & 0xFFFFFF);
}

// The alpha of c is lost: a TColor made here has only red, green and blue.
TColor from_qcolor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// Both the length and the letters must agree, so "Arial" is replaced by "Liberation Sans" while
// "Arial Black" passes through unchanged. An empty name gives DejaVu Sans.
QString map_font_family(std::string_view name) {
  for (const Family_Map& m : family_map)
    if (strlen(m.original) == name.size() && strncasecmp(m.original, name.data(), name.size()) == 0)
      return QString::fromLatin1(m.installed);
  return name.empty() ? QStringLiteral("DejaVu Sans") : to_qstring(name);
}

// --- TFont, TPen, TBrush -------------------------------------------------------------
void TFont::Assign(const TFont& o) {
  // Equal fonts, and a font assigned to itself, stop here without Changed(), so a canvas does not
  // have to look its font up again.
  if (*this == o) return;
  // The fields are copied quietly and Changed() is called once at the end, when the font is
  // complete; a listener never sees a mix of the old and new font.
  Name.set_quietly(o.Name);
  Size.set_quietly(o.Size);
  Color.set_quietly(o.Color);
  Style.set_quietly(o.Style);
  Pitch.set_quietly(o.Pitch);
  Charset.set_quietly(o.Charset);
  height_ = o.height_;
  height_ppi_ = o.height_ppi_;
  width_ = o.width_;
  width_ppi_ = o.width_ppi_;
  Changed();
}

// The property is recognised by its address. Any property change ends in Changed(), which is how a
// canvas learns that its current font is out of date.
void TFont::property_changed(const void* property) {
  if (property == &Size) height_ = 0;  // points given: the pixel height follows them
  Changed();
}

// Returns the height in pixels at ppi, negative when it comes from the point size: Size 8 at 96
// ppi is 10.67, so -11. A height given by SetHeight wins and is scaled from the resolution it was
// given for: -11 at 96 becomes -22 at 192.
int TFont::Height(int ppi) const {
  // Zero means that no pixel height was set, which also keeps height_ppi_ from being used as a
  // divisor before SetHeight has filled it in.
  if (height_ != 0) {
    if (ppi == height_ppi_) return height_;
    return int(std::lround(double(height_) * ppi / height_ppi_));
  }
  return -int(std::lround(Size * ppi / 72.0));
}

// Keeps the height with its sign and resolution, and brings Size into line with it. A resolution
// of zero or less counts as 96.
void TFont::SetHeight(int height, int ppi) {
  if (ppi <= 0) ppi = 96;
  if (height == height_ && ppi == height_ppi_) return;
  // 11 pixels at 96 ppi are 8.25 points, stored as 8. The rounding does no harm to the height,
  // because Height() goes by height_ as long as that is not 0.
  Size.set_quietly(int(std::lround(std::abs(height) * 72.0 / ppi)));
  height_ = height;
  height_ppi_ = ppi;
  Changed();
}

// A width of 0 means the font's natural width and stays 0 at every resolution; another is scaled
// like the height.
int TFont::Width(int ppi) const {
  if (width_ == 0 || ppi == width_ppi_) return width_;
  return int(std::lround(double(width_) * ppi / width_ppi_));
}

// The sign of the width is dropped. For width 0 the resolution is left out of the comparison,
// since it has no effect there.
void TFont::SetWidth(int width, int ppi) {
  if (ppi <= 0) ppi = 96;
  width = std::abs(width);
  if (width == width_ && (width == 0 || ppi == width_ppi_)) return;
  width_ = width;
  width_ppi_ = ppi;
  Changed();
}

// The order of the steps counts: style and pitch are set before the font is measured, and the
// final pixel size before the stretch, because both alter the metrics that the later steps read.
QFont TFont::to_qfont(int ppi) const {
  QFont f(map_font_family(Name.get()));
  // A negative height is the character height, the pixel size; a positive one the cell
  // height (the character with its internal leading), which the pixel size is scaled to.
  const int height = Height(ppi);
  // Qt wants a pixel size above zero, so a font of size 0 becomes one pixel high.
  f.setPixelSize(std::max(1, std::abs(height)));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  if (Pitch == TFontPitch::fpFixed) f.setFixedPitch(true);
  f.setHintingPreference(QFont::PreferFullHinting);
  if (height > 0) {
    const int cell = QFontMetrics(f).ascent() + QFontMetrics(f).descent();
    // If a font of pixel size 16 has a cell of 19, a wanted cell height of 16 gives 16 * 16 / 19,
    // or 13 pixels.
    if (cell > 0 && cell != height) f.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
  }
  if (const int width = Width(ppi); width > 0) {
    // The letters are stretched from the font's own average width to the one asked for.
    const int natural = QFontMetrics(f).averageCharWidth();
    // The stretch is a percentage: a width of 6 asked of a font whose average is 8 gives 75. The
    // clamp keeps to the range Qt accepts.
    if (natural > 0) f.setStretch(std::clamp(int(std::lround(width * 100.0 / natural)), 1, 4000));
  }
  return f;
}

// The resolutions are compared only where a height or width is set. The same size expressed at two
// resolutions counts as different.
bool TFont::operator==(const TFont& o) const {
  return Name == o.Name && Size == o.Size && Color == o.Color && Style == o.Style && Pitch == o.Pitch &&
         Charset == o.Charset && height_ == o.height_ && (height_ == 0 || height_ppi_ == o.height_ppi_) &&
         width_ == o.width_ && (width_ == 0 || width_ppi_ == o.width_ppi_);
}

// The dashes are copied before the test, which does not look at them: a pen that differs only in
// its dashes takes them over without a call of Changed().
void TPen::Assign(const TPen& o) {
  dashes = o.dashes;
  if (Color == o.Color && Width == o.Width && Style == o.Style && EndCap == o.EndCap) return;
  Color.set_quietly(o.Color);
  Width.set_quietly(o.Width);
  Style.set_quietly(o.Style);
  EndCap.set_quietly(o.EndCap);
  Changed();
}

// As with the font, the fields are copied quietly and one Changed() follows; an equal brush causes
// none.
void TBrush::Assign(const TBrush& o) {
  if (Color == o.Color && Style == o.Style) return;
  Color.set_quietly(o.Color);
  Style.set_quietly(o.Style);
  Changed();
}

// --- TCanvas -------------------------------------------------------------------------
// The fonts a canvas has drawn with, each measured once: a grid switches between a few
// fonts for every cell.
struct TCanvas::Font_Cache {
  // One measured font. The fields from name to pitch are the key that find compares; font, metrics
  // and advances follow from it. The colour is no part of it, as use_font sets that through the
  // pen.
  struct Entry {
    std::string name;
    const QPaintDevice* device;  // measured on; null: the screen
    int pixel_size;
    int pixel_width;  // 0: natural
    TFontStyles style;
    TFontPitch pitch;
    QFont font;
    QFontMetrics metrics;
    // Shaping a text is most of a grid's drawing time, and a grid draws the same texts
    // in every pass.
    QHash<QString, int> advances;
  };
  // When the cache is full it is emptied as a whole, not entry by entry.
  static constexpr size_t max_entries = 32;
  // The entries are held by pointer so that they stay where they are when the vector grows:
  // current, on_painter and the references returned by qfont() and metrics() point into them.
  std::vector<std::unique_ptr<Entry>> entries;
  const Entry* current = nullptr;  // for Font at current_ppi on current_device
  int current_ppi = 0;
  const QPaintDevice* current_device = nullptr;
  // Lets use_font skip setFont. It must go back to null whenever the painter is replaced or the
  // entries are deleted.
  const Entry* on_painter = nullptr;  // the font the painter holds

  // Looks up the entry for the font at this resolution and device: first the current one, then a
  // search by key, and last a new entry, measured and added.
  const Entry& find(const TFont& font, int ppi, QPaintDevice* device) {
    // The font itself is not compared here. This relies on Font.OnChange clearing current, so code
    // that puts another handler there has to keep that reset.
    if (current && current_ppi == ppi && current_device == device) return *current;
    const int pixel_size = std::max(1, std::abs(font.Height(ppi)));
    const int pixel_width = font.Width(ppi);
    for (const auto& e : entries)
      if (e->pixel_size == pixel_size && e->pixel_width == pixel_width && e->device == device &&
          e->style == font.Style && e->pitch == font.Pitch && e->name == font.Name.get()) {
        current = e.get();
        current_ppi = ppi;
        current_device = device;
        return *current;
      }
    if (entries.size() >= max_entries) {
      // This ends every reference handed out earlier by qfont() or metrics(), so none may be held
      // across a change of font. current dangles for a moment and is set again below before
      // anything reads it.
      entries.clear();
      on_painter = nullptr;
    }
    QFont q = font.to_qfont(ppi);
    // A printer's or bitmap's text is measured on that device, at its resolution.
    QFontMetrics m = device ? QFontMetrics(q, device) : QFontMetrics(q);
    // Binds the font to the device's resolution as well, so that the drawn text agrees with the
    // metrics taken above.
    if (device) q = QFont(q, device);
    entries.push_back(
        std::make_unique<Entry>(Entry{font.Name, device, pixel_size, pixel_width, font.Style, font.Pitch, q, m, {}}));
    current = entries.back().get();
    current_ppi = ppi;
    current_device = device;
    return *current;
  }
};

// The handler captures this canvas by address, so the object must not be moved while its Font can
// still call it.
TCanvas::TCanvas() : fonts_(std::make_unique<Font_Cache>()) {
  Font.OnChange = [this](TObject*) { fonts_->current = nullptr; };
}

// Painting is ended while fonts_ still exists, because release_painter writes to it.
TCanvas::~TCanvas() { release_painter(); }

// The painter on the old device is ended before the pointer changes. Clip and mapping stay and are
// applied to the painter that painter() opens next.
void TCanvas::set_device(QPaintDevice* device) {
  release_painter();
  device_ = device;
}

// Ends the canvas's own painter so that the device can be read, replaced or deleted; the next
// drawing call opens another. A painter given by set_painter is not touched.
void TCanvas::release_painter() {
  if (!own_painter_) return;
  own_painter_->end();
  own_painter_.reset();
  fonts_->on_painter = nullptr;
}

// Lends the canvas a painter for a while; null sends drawing back to the device. Clip and saved
// states belonged to the former painter and are dropped, and the font is forgotten because the new
// painter may hold another.
void TCanvas::set_painter(QPainter* painter, const QRect& paint_area) {
  painter_ = painter;
  paint_area_ = paint_area;
  clipped_ = false;
  saved_.clear();
  fonts_->on_painter = nullptr;
}

// The given painter comes first, then the canvas's own, opened on demand. Null means that there is
// nothing to paint on, which callers have to check.
QPainter* TCanvas::painter() {
  if (painter_) return painter_;
  if (!device_) return nullptr;
  if (!own_painter_) {
    own_painter_ = std::make_unique<QPainter>();
    // If painting cannot begin, nothing is kept, so the next drawing call tries again.
    if (!own_painter_->begin(device_)) {
      own_painter_.reset();
      return nullptr;
    }
    // The mapping goes first because clip_ is in logical units and Qt reads a clip rectangle
    // through the transform in force.
    apply_mapping(own_painter_.get());
    if (clipped_) own_painter_->setClipRect(clip_);
    fonts_->on_painter = nullptr;
  }
  return own_painter_.get();
}

const QFont& TCanvas::qfont() const { return fonts_->find(Font, PixelsPerInch, measure_device()).font; }
const QFontMetrics& TCanvas::metrics() const { return fonts_->find(Font, PixelsPerInch, measure_device()).metrics; }

// The width of a text in the current font, shaped once and then remembered in the font's entry.
// The cast is there to fill that memory; nothing else of the entry changes.
int TCanvas::text_advance(const QString& line) const {
  auto& e = const_cast<Font_Cache::Entry&>(fonts_->find(Font, PixelsPerInch, measure_device()));
  if (const auto it = e.advances.constFind(line); it != e.advances.constEnd()) return *it;
  // Bounds the memory for a font that draws ever new texts: at 8192 widths they are all dropped
  // and collected afresh.
  if (e.advances.size() >= 8192) e.advances.clear();
  const int w = e.metrics.horizontalAdvance(line);
  e.advances.insert(line, w);
  return w;
}

// Drops the remembered widths but keeps the fonts and their metrics.
void TCanvas::forget_text_advances() {
  for (const auto& e : fonts_->entries) e->advances.clear();
}

// Under the Symbol font two bytes stand for signs that the replacement font has at other code
// points. The text between them is converted in runs: "a", 0xD6, "b" gives "a", the radical, "b".
QString TCanvas::text_for_font(std::string_view text) const {
  if (!is_symbol_font(Font.Name.get())) return to_qstring(text);
  QString out;
  out.reserve(qsizetype(text.size()));
  size_t start = 0;
  // The loop runs one step past the last byte so that the final run is flushed too; text[i] is not
  // read in that step.
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool sign = i < text.size() && (uint8_t(text[i]) == 0xD6 || uint8_t(text[i]) == 0xE5);
    if (!sign && i < text.size()) continue;
    out += to_qstring(text.substr(start, i - start));
    if (sign) out += QChar(uint8_t(text[i]) == 0xD6 ? 0x221A : 0x2211);  // radical, summation
    start = i + 1;
  }
  return out;
}

// The area that drawing can reach, in logical units: the paint area or the whole device, narrowed
// by the clip. It is an empty rectangle when there is no device or nothing is left.
TRect TCanvas::ClipRect() const {
  QRect area = paint_area_;
  if (!painter_) {
    if (!device_) return {};
    area = QRect(0, 0, device_->width(), device_->height());
  } else if (area.isNull() && painter_->device()) {
    // A painter handed over without a paint area stands for its whole device.
    area = QRect(0, 0, painter_->device()->width(), painter_->device()->height());
  }
  if (map_mode_ == MM_ANISOTROPIC) {
    // The device's area in logical units, where clip_ is.
    const qreal sx = qreal(viewport_ext_.cx) / window_ext_.cx, sy = qreal(viewport_ext_.cy) / window_ext_.cy;
    // The reverse of apply_mapping: with a window extent of 200 on a viewport extent of 100 the
    // scale is 0.5, and a device 100 pixels wide is 200 units wide.
    const QRectF logical((area.left() - viewport_org_.x) / sx + window_org_.x,
                         (area.top() - viewport_org_.y) / sy + window_org_.y, area.width() / sx, area.height() / sy);
    // Extents of opposite sign flip an axis and give a negative size, which normalized() turns
    // round. Fractions are rounded outwards so that no reachable pixel is left out.
    area = logical.normalized().toAlignedRect();
  }
  if (clipped_) area = area.intersected(clip_);
  if (area.isEmpty()) return {};
  // QRect's right and bottom are the last pixels inside, those of TRect the first ones outside,
  // hence the added 1.
  return Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
}

// The clip is kept in clip_ even when nothing can be painted yet. If painter() opens a painter
// here, it has the new clip already, and intersecting it once more changes nothing.
void TCanvas::IntersectClipRect(const TRect& r) {
  const QRect q(r.left, r.top, r.Width(), r.Height());
  clip_ = clipped_ ? clip_.intersected(q) : q;
  clipped_ = true;
  if (QPainter* p = painter()) p->setClipRect(q, Qt::IntersectClip);
}

// Saves the background mode, background colour and clip; pen, brush, font and mapping are not
// included. The result is a level counted from 1, or 0 when nothing was saved.
int TCanvas::SaveDC() {
  if (!HandleAllocated()) return 0;
  saved_.push_back({bk_mode_, bk_color_, clipped_, clip_});
  return int(saved_.size());
}

bool TCanvas::RestoreDC(int level) {
  const int depth = int(saved_.size());
  // A negative level counts back from the newest: with three states saved, -1 is level 3 and -3 is
  // level 1. Zero, or a level beyond the depth, is refused.
  const int target = level < 0 ? depth + level + 1 : level;  // the level to come back to
  if (target < 1 || target > depth) return false;
  const Saved_State state = saved_[size_t(target - 1)];
  // Going back to a level uses it up together with all those saved after it.
  saved_.resize(size_t(target - 1));
  bk_mode_ = state.bk_mode;
  bk_color_ = state.bk_color;
  clipped_ = state.clipped;
  clip_ = state.clip;
  // No painter is opened just for this, as painter() applies clip_ to one it opens later.
  // setClipRect replaces the narrower clip here instead of intersecting with it.
  if (QPainter* p = painter_ ? painter_ : own_painter_.get()) {
    if (clipped_) p->setClipRect(clip_);
    else p->setClipping(false);
  }
  return true;
}

// Returns the mode in force before the call; a value other than the two known ones leaves it as it
// was.
int TCanvas::SetBkMode(int mode) {
  const int before = bk_mode_;
  if (mode == TRANSPARENT || mode == OPAQUE) bk_mode_ = mode;
  return before;
}

// draw_text fills behind its lines with this colour in OPAQUE mode. TextOut and TextRect go by
// Brush instead.
TColor TCanvas::SetBkColor(TColor color) {
  const TColor before = bk_color_;
  bk_color_ = color;
  return before;
}

// Maps a logical point to (point - window origin) * viewport extent / window extent + viewport
// origin. With extents of 500 on 1000 and a viewport origin of 10, x = 200 lands on 110.
void TCanvas::apply_mapping(QPainter* p) const {
  if (!p) return;
  if (map_mode_ != MM_ANISOTROPIC) {
    // The transform is reset only if this canvas had set one, so a transform that a given painter
    // brought with it survives in text mode.
    if (mapping_applied_) p->setWorldTransform(QTransform());
    return;
  }
  QTransform t;
  // Qt applies the step added last to a point first, so the steps stand in reverse: window origin,
  // scale, viewport origin.
  t.translate(viewport_org_.x, viewport_org_.y);
  t.scale(qreal(viewport_ext_.cx) / window_ext_.cx, qreal(viewport_ext_.cy) / window_ext_.cy);
  t.translate(-window_org_.x, -window_org_.y);
  p->setWorldTransform(t);
}

namespace {
// The painter in use, if there is one. The mapping setters need not open any, because painter()
// applies the mapping when it does.
QPainter* active_painter(QPainter* given, const std::unique_ptr<QPainter>& own) { return given ? given : own.get(); }
}  // namespace

// Returns the previous mode, or 0 for a mode that is not supported, which changes nothing.
int TCanvas::SetMapMode(int mode) {
  const int before = map_mode_;
  if (mode != MM_TEXT && mode != MM_ANISOTROPIC) return 0;
  map_mode_ = mode;
  apply_mapping(active_painter(painter_, own_painter_));
  // Set after apply_mapping, which needs the old value to know whether there is a transform to
  // take back.
  mapping_applied_ = mode == MM_ANISOTROPIC;
  return before;
}

TSize TCanvas::SetWindowExtEx(int width, int height) {
  const TSize before = window_ext_;
  if (width != 0 && height != 0) window_ext_ = {width, height};  // GDI refuses a zero extent
  apply_mapping(active_painter(painter_, own_painter_));
  return before;
}

// Zero is refused here too, since ClipRect divides by the scale made from this extent.
TSize TCanvas::SetViewportExtEx(int width, int height) {
  const TSize before = viewport_ext_;
  if (width != 0 && height != 0) viewport_ext_ = {width, height};
  apply_mapping(active_painter(painter_, own_painter_));
  return before;
}

// Sets the logical point that falls on the viewport origin, and returns the one before.
TPoint TCanvas::SetWindowOrgEx(int x, int y) {
  const TPoint before = window_org_;
  window_org_ = {x, y};
  apply_mapping(active_painter(painter_, own_painter_));
  return before;
}

// Sets the device point where the window origin falls, and returns the one before.
TPoint TCanvas::SetViewportOrgEx(int x, int y) {
  const TPoint before = viewport_org_;
  viewport_org_ = {x, y};
  apply_mapping(active_painter(painter_, own_painter_));
  return before;
}

// The painter of one drawing call, with the canvas's pen, brush or font on demand;
// none in measure-only mode. A call that clips for itself saves the painter's state.
class TCanvas::Painter_Scope {
public:
  // May open the canvas's own painter. When get() is null, none of the other methods may be
  // called, as they use the painter unchecked.
  explicit Painter_Scope(TCanvas& canvas) : canvas_(canvas), painter_(canvas.painter()) {}
  ~Painter_Scope() {
    if (saved_) painter_->restore();
  }
  // A copy would restore the painter's state a second time.
  Painter_Scope(const Painter_Scope&) = delete;
  Painter_Scope& operator=(const Painter_Scope&) = delete;

  QPainter* get() const { return painter_; }
  // Saves the state on the first call only, to match the single restore in the destructor; further
  // calls narrow the clip.
  void clip_to(const QRect& r) {
    if (!saved_) painter_->save();
    saved_ = true;
    painter_->setClipRect(r, Qt::IntersectClip);
  }
  // Turns the canvas's pen into a Qt pen; psClear draws no outline at all.
  void use_pen() {
    if (canvas_.Pen.Style == TPenStyle::psClear) {
      painter_->setPen(Qt::NoPen);
      return;
    }
    QPen pen(to_qcolor(canvas_.Pen.Color));
    // A width of 0 or less is drawn as one pixel.
    pen.setWidth(std::max(1, canvas_.Pen.Width.get()));
    // A one-pixel pen stays one device pixel wide when logical units are scaled.
    if (canvas_.map_mode_ == MM_ANISOTROPIC && canvas_.Pen.Width <= 1) pen.setCosmetic(true);
    pen.setCapStyle(canvas_.Pen.EndCap == TPenEndCap::pecSquare ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Dashes of the pen's own take precedence over its Style. Qt counts their lengths in pen
    // widths.
    if (!canvas_.Pen.dashes.empty()) {
      pen.setDashPattern(QList<qreal>(canvas_.Pen.dashes.begin(), canvas_.Pen.dashes.end()));
    } else {
      switch (canvas_.Pen.Style) {
        case TPenStyle::psDash: pen.setStyle(Qt::DashLine); break;
        case TPenStyle::psDot: pen.setStyle(Qt::DotLine); break;
        case TPenStyle::psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case TPenStyle::psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        // Other styles keep the solid line that a new QPen has.
        default: break;
      }
    }
    painter_->setPen(pen);
  }
  void use_brush() {
    if (canvas_.Brush.Style == TBrushStyle::bsClear) {
      painter_->setBrush(Qt::NoBrush);
      return;
    }
    painter_->setBrush(brush());
  }
  // bsClear would come out solid here, so callers of this method test for it first.
  QBrush brush() const {
    Qt::BrushStyle style = Qt::SolidPattern;
    switch (canvas_.Brush.Style) {
      case TBrushStyle::bsHorizontal: style = Qt::HorPattern; break;
      case TBrushStyle::bsVertical: style = Qt::VerPattern; break;
      case TBrushStyle::bsFDiagonal: style = Qt::FDiagPattern; break;
      case TBrushStyle::bsBDiagonal: style = Qt::BDiagPattern; break;
      case TBrushStyle::bsCross: style = Qt::CrossPattern; break;
      case TBrushStyle::bsDiagCross: style = Qt::DiagCrossPattern; break;
      default: break;
    }
    return QBrush(to_qcolor(canvas_.Brush.Color), style);
  }
  // The font, set before any clipping so the painter keeps it afterwards.
  void use_font() {
    const Font_Cache::Entry& e = canvas_.fonts_->find(canvas_.Font, canvas_.PixelsPerInch, canvas_.measure_device());
    // Inside a saved state the font is set every time and not recorded, because restore() puts the
    // earlier font back and on_painter would then name the wrong one.
    if (canvas_.fonts_->on_painter != &e || saved_) {
      painter_->setFont(e.font);
      if (!saved_) canvas_.fonts_->on_painter = &e;
    }
    // Qt draws text with the pen, so the colour is set on every call: an outline drawn in between
    // has replaced it.
    painter_->setPen(to_qcolor(canvas_.Font.Color));
  }

private:
  TCanvas& canvas_;
  QPainter* painter_;  // not owned
  bool saved_ = false;
};

void TCanvas::LineTo(int x, int y) {
  Painter_Scope p(*this);
  if (p.get()) {
    p.use_pen();
    // A flat-capped line leaves the end point out, as GDI does. Qt's thin line leaves
    // out the end with the larger coordinate along its longer axis, whichever way it
    // runs: a line running left or up is moved one pixel on along that axis, so that
    // its start is painted and its end is not.
    int x0 = PenPos.x, y0 = PenPos.y, x1 = x, y1 = y;
    // From (10, 0) to (5, 0) the line is moved to run from 11 to 6: pixels 10 down to 6 are
    // painted and 5 is left out.
    if (Pen.Width <= 1 && Pen.EndCap == TPenEndCap::pecFlat) {
      const bool horizontal_major = std::abs(x1 - x0) >= std::abs(y1 - y0);
      if (horizontal_major && x1 < x0) {
        ++x0;
        ++x1;
      } else if (!horizontal_major && y1 < y0) {
        ++y0;
        ++y1;
      }
    }
    p.get()->drawLine(x0, y0, x1, y1);
  }
  // The pen position moves even when there is nothing to paint on.
  PenPos = {x, y};
}

// Fills the whole box first, then draws the frame inside it. The right and bottom coordinates are
// the first outside.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  if (Brush.Style != TBrushStyle::bsClear) p.get()->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.brush());
  if (Pen.Style == TPenStyle::psClear) return;
  p.use_pen();
  // Without this drawRect would fill again with whatever brush the painter still holds.
  p.get()->setBrush(Qt::NoBrush);
  const int w = std::max(1, Pen.Width.get());
  // The line runs half a pen width inside the edge: for 0 to 10 and a pen of 3 it starts at 1.5
  // with a size of 7, so the stroke covers exactly 0 to 10.
  p.get()->drawRect(QRectF(x1 + w / 2.0, y1 + w / 2.0, x2 - x1 - w, y2 - y1 - w));
}

void TCanvas::FillRect(const TRect& r) {
  Painter_Scope p(*this);
  if (!p.get() || Brush.Style == TBrushStyle::bsClear) return;
  p.get()->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), p.brush());
}

// Draws a border one pixel wide in the brush's colour, whatever the brush's style; the pen plays
// no part.
void TCanvas::FrameRect(const TRect& r) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  const QColor c = to_qcolor(Brush.Color);
  QPainter* q = p.get();
  q->fillRect(QRect(r.left, r.top, r.Width(), 1), c);
  q->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
  q->fillRect(QRect(r.left, r.top, 1, r.Height()), c);
  q->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.use_pen();
  p.use_brush();
  // With a one-pixel pen Qt's outline reaches one pixel beyond the size of the rectangle. Taking 1
  // off keeps a box of 0 to 10 within pixels 0 to 9.
  p.get()->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.use_pen();
  p.use_brush();
  // w and h are the full width and height of the corner ellipse, while Qt wants radii, hence the
  // halves.
  p.get()->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), w / 2.0, h / 2.0);
}

// Closes the outline from the last point to the first and fills it. PenPos stays where it was,
// unlike after Polyline.
void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Painter_Scope p(*this);
  if (!p.get() || points.empty()) return;
  p.use_pen();
  p.use_brush();
  QPolygon poly;
  for (const TPoint& pt : points) poly << QPoint(pt.x, pt.y);
  p.get()->drawPolygon(poly);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Painter_Scope p(*this);
  if (!p.get() || points.empty()) return;
  p.use_pen();
  QPolygon poly;
  for (const TPoint& pt : points) poly << QPoint(pt.x, pt.y);
  p.get()->drawPolyline(poly);
  // Drawing can go on from the last point with LineTo. An empty list, or no painter, has returned
  // before this and leaves the position alone.
  PenPos = points.back();
}

// y is the top of the line, so the ascent is added to get the baseline Qt draws from. Unless the
// brush is clear, the text's own box is filled first. PenPos ends up behind the text, but does not
// move without a painter.
void TCanvas::TextOut(int x, int y, std::string_view text) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  const QString s = text_for_font(text);
  const QFontMetrics& fm = metrics();
  const int advance = fm.horizontalAdvance(s);
  if (Brush.Style != TBrushStyle::bsClear) p.get()->fillRect(QRect(x, y, advance, fm.height()), to_qcolor(Brush.Color));
  p.use_font();
  p.get()->drawText(x, y + fm.ascent(), s);
  PenPos = {x + advance, y};
}

// Fills all of r, not just the box of the text, and leaves PenPos alone. Italic text is always
// clipped because its letters can lean out past their measured width.
void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  const QRect clip(r.left, r.top, r.Width(), r.Height());
  if (Brush.Style != TBrushStyle::bsClear) p.get()->fillRect(clip, to_qcolor(Brush.Color));
  // Done before clip_to, so that the font outlasts the restore and the next call can skip setting
  // it.
  p.use_font();
  const QString s = text_for_font(text);
  const QFontMetrics& fm = metrics();
  // Clip only what could reach out of r.
  if (x < r.left || y < r.top || x + fm.horizontalAdvance(s) > r.right || y + fm.height() > r.bottom ||
      (Font.Style & fsItalic))
    p.clip_to(clip);
  p.get()->drawText(x, y + fm.ascent(), s);
}

// escapement is in tenths of a degree counter-clockwise: 900 makes the text run upwards. Full
// turns are left to TextOut, which also moves PenPos; turned text does not.
void TCanvas::TextOutAngle(int x, int y, std::string_view text, int escapement) {
  if (escapement % 3600 == 0) {
    TextOut(x, y, text);
    return;
  }
  Painter_Scope p(*this);
  if (!p.get()) return;
  const QString s = text_for_font(text);
  // The font is set before save(), so on_painter still holds true after restore().
  p.use_font();
  QPainter* q = p.get();
  q->save();
  // From here (x, y) is the origin of the turned axes, which is why the box and the text start at
  // 0.
  q->translate(x, y);
  q->rotate(-escapement / 10.0);  // Qt turns clockwise
  if (Brush.Style != TBrushStyle::bsClear)
    q->fillRect(QRect(0, 0, metrics().horizontalAdvance(s), metrics().height()), to_qcolor(Brush.Color));
  q->drawText(0, metrics().ascent(), s);
  q->restore();
}

// Draws part of the ellipse in the box, counter-clockwise from the direction of (x3, y3) to that
// of (x4, y4). Those points need not lie on the ellipse; their angle from the centre is what
// counts.
void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.use_pen();
  const QRectF box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  const QPointF centre = box.center();
  // Angles as Qt counts them: counter-clockwise from three o'clock, y pointing up.
  auto angle = [&](int x, int y) { return std::atan2(-(y - centre.y()), x - centre.x()) * 180.0 / M_PI; };
  const double start = angle(x3, y3);
  // From 90 to 0 degrees the difference is -90, which the loop makes 270. Equal angles give 360,
  // the whole ellipse.
  double span = angle(x4, y4) - start;
  while (span <= 0) span += 360.0;
  // Qt counts these angles in sixteenths of a degree.
  p.get()->drawArc(box, int(std::lround(start * 16)), int(std::lround(span * 16)));
}

// Draws image pixel for device pixel: the mapping moves the corner but does not scale the picture,
// unlike in StretchDIBits.
void TCanvas::SetDIBitsToDevice(int x, int y, const QImage& image) {
  if (image.isNull()) return;
  Painter_Scope p(*this);
  if (!p.get()) return;
  QPainter* q = p.get();
  // The corner has to be mapped before the transform is reset below.
  const QPoint at = q->worldTransform().map(QPoint(x, y));
  q->save();
  q->setWorldTransform(QTransform());
  q->drawImage(at, image);
  q->restore();
}

void TCanvas::StretchDIBits(const TRect& r, const QImage& image) {
  if (image.isNull()) return;
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.get()->drawImage(QRect(r.left, r.top, r.Width(), r.Height()), image);
}

int TCanvas::TextWidth(std::string_view text) const { return text_advance(text_for_font(text)); }

// The height of one line in the current font; the text is not looked at, so an empty one has the
// same height.
int TCanvas::TextHeight(std::string_view) const { return metrics().height(); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap, uint8_t opacity) {
  if (bitmap.Empty() || opacity == 0) return;
  // Fetched before the scope opens a painter, because image() ends the painter of the bitmap's
  // canvas, and that could be this very canvas.
  const QImage& source = bitmap.image();
  Painter_Scope p(*this);
  if (!p.get()) return;
  const qreal before = p.get()->opacity();
  // Multiplied with the opacity already in force: 255 leaves it as it is, 128 about halves it.
  p.get()->setOpacity(before * opacity / 255.0);
  // Puts the opacity back on both ways out. It is declared after the scope and so destroyed before
  // it, while the painter is still there.
  struct Opacity_Back {
    QPainter* painter;
    qreal opacity;
    ~Opacity_Back() { painter->setOpacity(opacity); }
  } back{p.get(), before};
  if (!bitmap.Transparent) {
    p.get()->drawImage(x, y, source);
    return;
  }
  // The transparent colour is that of the bottom-left pixel unless one is given.
  QImage img = source.convertToFormat(QImage::Format_ARGB32);
  // The key is compared without its alpha, and matching pixels turn fully transparent. This
  // happens in a copy, so the bitmap keeps its colours.
  const QRgb key = bitmap.TransparentColor == clDefault ? img.pixel(0, img.height() - 1)
                                                         : to_qcolor(bitmap.TransparentColor).rgb();
  for (int yy = 0; yy < img.height(); ++yy) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
    for (int xx = 0; xx < img.width(); ++xx)
      if ((line[xx] & 0xFFFFFF) == (key & 0xFFFFFF)) line[xx] = 0;
  }
  p.get()->drawImage(x, y, img);
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  const QImage& source = bitmap.image();
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.get()->drawImage(QRect(r.left, r.top, r.Width(), r.Height()), source);
}

// Reads by image position, without the mapping. clNone is the answer outside the image and for a
// device that is not a QImage.
TColor TCanvas::Pixel(int x, int y) const {
  const auto* image = dynamic_cast<const QImage*>(device_);
  if (!image || !image->valid(x, y)) return clNone;
  // Ends the canvas's own painting first, so that what was drawn is in the image before the pixel
  // is read.
  const_cast<TCanvas*>(this)->release_painter();
  return from_qcolor(image->pixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.get()->fillRect(QRect(x, y, 1, 1), to_qcolor(color));
}

// Draws up to two rings, the outer then the inner, each on the area the one before has left.
// Without an edge bit it returns false and does nothing. If both raised and sunken are given for a
// ring, raised wins.
bool TCanvas::DrawEdge(TRect& r, unsigned edge, unsigned sides) {
  const unsigned outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
  const unsigned inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
  if (!outer && !inner) return false;
  Painter_Scope p(*this);
  TRect area = r;
  // One ring: top and left in light, then bottom and right (corners included) in dark.
  auto ring = [&](TColor light, TColor dark) {
    if (p.get()) {
      QPainter* q = p.get();
      // One pixel short on the right: that corner belongs to the dark side.
      if (sides & BF_TOP) q->fillRect(QRect(area.left, area.top, area.Width() - 1, 1), to_qcolor(light));
      if (sides & BF_LEFT) q->fillRect(QRect(area.left, area.top, 1, area.Height() - 1), to_qcolor(light));
      if (sides & BF_BOTTOM) q->fillRect(QRect(area.left, area.bottom - 1, area.Width(), 1), to_qcolor(dark));
      if (sides & BF_RIGHT) q->fillRect(QRect(area.right - 1, area.top, 1, area.Height()), to_qcolor(dark));
    }
    // The area shrinks only on the sides asked for, and also when nothing is painted. With four
    // sides and two rings, (0, 0, 20, 20) becomes (2, 2, 18, 18).
    if (sides & BF_LEFT) ++area.left;
    if (sides & BF_TOP) ++area.top;
    if (sides & BF_RIGHT) --area.right;
    if (sides & BF_BOTTOM) --area.bottom;
  };
  if (outer & BDR_RAISEDOUTER) ring(cl3DLight, cl3DDkShadow);
  else if (outer & BDR_SUNKENOUTER) ring(clBtnShadow, clBtnHighlight);
  if (inner & BDR_RAISEDINNER) ring(clBtnHighlight, clBtnShadow);
  else if (inner & BDR_SUNKENINNER) ring(cl3DDkShadow, cl3DLight);
  if ((sides & BF_MIDDLE) && p.get() && area.Width() > 0 && area.Height() > 0)
    p.get()->fillRect(QRect(area.left, area.top, area.Width(), area.Height()), to_qcolor(clBtnFace));
  // The caller's rectangle is changed only on request; the rings worked on a copy.
  if (sides & BF_ADJUST) r = area;
  return true;
}

// The two overloads share the work by DSS_MONO and hand a call to each other when it is not
// theirs. Their tests are opposite, so a call is passed on at most once.
bool TCanvas::DrawState(unsigned flags, int x, int y, std::string_view text, const TBitmap* bitmap) {
  if (flags & DSS_MONO) return DrawState(flags, x, y, text, bitmap, clBlack);
  const bool disabled = flags & DSS_DISABLED;
  if (flags & DST_BITMAP) {
    if (!bitmap || bitmap->Empty()) return false;
    if (!disabled) {
      Draw(x, y, *bitmap);
      return true;
    }
    // The disabled look: the picture's dark parts embossed, light below right, shadow on top.
    const QImage source = bitmap->image().convertToFormat(QImage::Format_ARGB32);
    auto shape = [&](TColor colour) {
      QImage out(source.size(), QImage::Format_ARGB32);
      out.fill(Qt::transparent);
      const QRgb ink = to_qcolor(colour).rgb();
      for (int yy = 0; yy < source.height(); ++yy)
        for (int xx = 0; xx < source.width(); ++xx)
          if (qGray(source.pixel(xx, yy)) < 192) out.setPixel(xx, yy, ink);
      return out;
    };
    Painter_Scope p(*this);
    if (!p.get()) return false;
    // The light copy goes first, one pixel down and right; the dark copy then covers all but its
    // lower right rim.
    p.get()->drawImage(x + 1, y + 1, shape(clBtnHighlight));
    p.get()->drawImage(x, y, shape(clBtnShadow));
    return true;
  }
  if (!(flags & DST_TEXT)) return false;
  const TColor colour = Font.Color;
  const TBrushStyle brush = Brush.Style;
  // TextOut fills its box unless the brush is clear, and the second, shadowed text would then wipe
  // out the light one below it. Style and colour are put back at the end.
  Brush.Style = TBrushStyle::bsClear;
  if (disabled) {
    Font.Color = clBtnHighlight;
    TextOut(x + 1, y + 1, text);
    Font.Color = clBtnShadow;
  }
  TextOut(x, y, text);
  Font.Color = colour;
  Brush.Style = brush;
  return true;
}

bool TCanvas::DrawState(unsigned flags, int x, int y, std::string_view text, const TBitmap* bitmap,
                        TColor mono_color) {
  if (!(flags & DSS_MONO)) return DrawState(flags, x, y, text, bitmap);
  if (flags & DST_BITMAP) {
    if (!bitmap || bitmap->Empty()) return false;
    // The picture turned monochrome: its dark parts take the colour, the rest shows through.
    const QImage source = bitmap->image().convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // Pixels with no alpha are left out below, since their stored colour is often 0 and would
    // count as dark.
    const QRgb ink = to_qcolor(mono_color).rgb();
    for (int yy = 0; yy < source.height(); ++yy)
      for (int xx = 0; xx < source.width(); ++xx)
        if (qAlpha(source.pixel(xx, yy)) > 0 && qGray(source.pixel(xx, yy)) < 192) out.setPixel(xx, yy, ink);
    Painter_Scope p(*this);
    if (!p.get()) return false;
    p.get()->drawImage(x, y, out);
    return true;
  }
  if (!(flags & DST_TEXT)) return false;
  const TColor colour = Font.Color;
  const TBrushStyle brush = Brush.Style;
  Brush.Style = TBrushStyle::bsClear;
  Font.Color = mono_color;
  TextOut(x, y, text);
  Font.Color = colour;
  Brush.Style = brush;
  return true;
}

// Byte text goes through the Symbol replacement; the UTF-16 overload below is converted directly.
int TCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) { return draw_text(text_for_font(text), r, flags); }

int TCanvas::DrawText(std::u16string_view text, TRect& r, unsigned flags) {
  return draw_text(to_qstring(text), r, flags);
}

// As DrawText, and reports through length_drawn how many characters fit in the lines r has room
// for.
int TCanvas::DrawTextEx(std::string_view text, TRect& r, unsigned flags, int* length_drawn) {
  return draw_text(text_for_font(text), r, flags, length_drawn);
}

int TCanvas::DrawTextEx(std::u16string_view text, TRect& r, unsigned flags, int* length_drawn) {
  return draw_text(to_qstring(text), r, flags, length_drawn);
}

namespace {

// Takes out the accelerator marks: "&File" becomes "File", and "&&" a single "&".
QString strip_prefix(const QString& text) {
  if (!text.contains(QLatin1Char('&'))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      // The character after the mark is taken over unseen, so a second "&" stays as text. A mark
      // at the very end is dropped.
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

// Greedy wrap at width; words wider than a line are broken only when break_words.
template <class Advance>
QStringList wrap_line(const QString& line, int width, Advance advance, bool break_words) {
  QStringList out;
  // An empty line still yields one entry, so blank lines keep their height.
  if (line.isEmpty()) return {QString()};
  QString current;
  qsizetype i = 0;
  while (i < line.size()) {
    // Next word with the blanks that follow it.
    qsizetype j = i;
    while (j < line.size() && line[j] != QLatin1Char(' ')) ++j;
    while (j < line.size() && line[j] == QLatin1Char(' ')) ++j;
    // The word carries its trailing blanks, but widths are taken of trimmed text, so blanks at the
    // end of a line never force a break.
    const QString word = line.mid(i, j - i);
    const QString candidate = current + word;
    // The first word of a line is accepted whatever its width. With letters of width 1 and a width
    // of 10, "hello big world" breaks into "hello big" and "world".
    if (current.isEmpty() || advance(candidate.trimmed()) <= width) {
      current = candidate;
    } else {
      out << current.trimmed();
      current = word;
    }
    while (break_words && advance(current.trimmed()) > width && current.trimmed().size() > 1) {
      // At least one character goes out in each round, so the loop ends even if no character fits.
      qsizetype k = 1;
      while (k < current.size() && advance(current.left(k + 1)) <= width) ++k;
      out << current.left(k);
      current = current.mid(k);
    }
    i = j;
  }
  // A line that was never broken keeps its outer blanks as they were written.
  out << (out.isEmpty() ? current : current.trimmed());
  return out;
}

}  // namespace

namespace {

const QString ellipsis = QString(QChar(0x2026));

// A line too wide for width, shortened as the ellipsis flag asks: at its end, after its
// last whole word that fits, or (a path) in the middle so that as much as possible of
// the part from the last separator on stays.
template <class Advance>
QString elide_line(const QString& line, int width, unsigned flags, Advance advance, const QFontMetrics& fm) {
  if (flags & DT_PATH_ELLIPSIS) {
    // Either kind of slash counts. "C:\docs\file.txt" keeps "\file.txt" while "C:\docs" loses
    // letters from its end until the whole fits.
    const qsizetype sep = std::max(line.lastIndexOf(QLatin1Char('\\')), line.lastIndexOf(QLatin1Char('/')));
    if (sep <= 0) return fm.elidedText(line, Qt::ElideMiddle, width);
    QString head = line.left(sep);
    const QString tail = line.mid(sep);
    while (!head.isEmpty() && advance(head + ellipsis + tail) > width) head.chop(1);
    if (advance(head + ellipsis + tail) <= width) return head + ellipsis + tail;
    // The last part alone is too wide, so it is cut at its right end.
    return fm.elidedText(ellipsis + tail, Qt::ElideRight, width);
  }
  if (flags & DT_WORD_ELLIPSIS) {
    // Tries the blanks from the right, so the longest run of whole words wins. If none fits, the
    // line is cut between characters below.
    for (qsizetype end = line.lastIndexOf(QLatin1Char(' ')); end > 0; end = line.lastIndexOf(QLatin1Char(' '), end - 1)) {
      const QString candidate = line.left(end).trimmed() + ellipsis;
      if (line.left(end).trimmed().isEmpty()) break;
      if (advance(candidate) <= width) return candidate;
    }
  }
  return fm.elidedText(line, Qt::ElideRight, width);
}

}  // namespace

// Lays the text out as lines, shortens and measures them, and then either reports the extent or
// paints. The steps up to DT_CALCRECT need no painter, so they work on a canvas that only
// measures. The result is the height of the text.
int TCanvas::draw_text(const QString& raw, TRect& r, unsigned flags, int* length_drawn) {
  const QFontMetrics& fm = metrics();
  int tab_chars = 8;
  if (flags & DT_TABSTOP) {
    // With DT_TABSTOP the second byte of flags is the tab size in characters: 0x0400 there means
    // 4, and 0 the usual 8.
    tab_chars = int((flags >> 8) & 0xFF);
    if (tab_chars == 0) tab_chars = 8;
    // The count sits on the bits of other flags, such as DT_NOCLIP, and has to go before those are
    // tested.
    flags &= ~0xFF00u;
  }
  const bool expand_tabs = flags & DT_EXPANDTABS;
  // Kept at 1 or more because positions are divided by it.
  const int tab_width = std::max(1, tab_chars * std::max(1, fm.averageCharWidth()));
  QString text = (flags & DT_NOPREFIX) ? raw : strip_prefix(raw);
  const int width = r.Width();
  // Tabs move on to the next multiple of the tab width.
  auto advance = [&](const QString& t) {
    if (!expand_tabs || !t.contains(QLatin1Char('\t'))) return text_advance(t);
    int x = 0;
    const QStringList parts = t.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
      x += text_advance(parts[i]);
      // With a tab width of 40 a text ending at 30 moves to 40, and one ending exactly at 40 moves
      // on to 80.
      if (i + 1 < parts.size()) x = (x / tab_width + 1) * tab_width;
    }
    return x;
  };

  QStringList lines;
  if (flags & DT_SINGLELINE) {
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << text;
  } else {
    text.remove(QLatin1Char('\r'));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (flags & DT_WORDBREAK)
        lines << wrap_line(line, width, advance, flags & DT_EDITCONTROL);
      else
        lines << line;
    }
  }
  std::vector<int> widths;
  widths.reserve(size_t(lines.size()));
  for (QString& line : lines) {
    int w = advance(line);
    // Only lines too wide for r are shortened. They are measured again, since alignment and
    // background go by the final width.
    if ((flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && w > width) {
      line = elide_line(line, width, flags, advance, fm);
      w = advance(line);
    }
    widths.push_back(w);
  }

  const int line_height = fm.height() + ((flags & DT_EXTERNALLEADING) ? fm.leading() : 0);
  const int total = int(lines.size()) * line_height;
  const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  if (length_drawn) {
    // At least one line counts as fitting. r is read here, before DT_CALCRECT changes it.
    const int fitting = std::max(1, line_height > 0 ? r.Height() / line_height : 1);
    *length_drawn = laid_out_length(raw, flags, width, fitting);
  }

  if (flags & DT_CALCRECT) {
    // The extent of the text: the right edge moves to the widest line (a word-broken
    // text keeps at most the given width unless a word is wider), the bottom below the
    // last line.
    r.right = r.left + widest;
    r.bottom = r.top + total;
    return total;
  }

  int top = r.top;
  // Vertical alignment is for single lines; other text starts at the top.
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) top = r.top + (r.Height() - total) / 2;
    else if (flags & DT_BOTTOM) top = r.bottom - total;
  }

  Painter_Scope p(*this);
  if (!p.get()) return total;
  // Set before the clip below for the same reason as in TextRect.
  p.use_font();
  auto line_left = [&](int w) {
    if (flags & DT_CENTER) return r.left + (width - w) / 2;
    if (flags & DT_RIGHT) return r.right - w;
    return r.left;
  };
  // Clip only what could reach out of r.
  if (!(flags & DT_NOCLIP)) {
    // Testing the widest line is enough, as the others reach no further to either side. Italic
    // text can lean out of its width and is clipped.
    const bool inside = top >= r.top && top + total <= r.bottom && line_left(widest) >= r.left &&
                        r.left + widest <= r.right && !(Font.Style & fsItalic);
    if (!inside) p.clip_to(QRect(r.left, r.top, r.Width(), r.Height()));
  }
  const QColor background = to_qcolor(bk_color_);
  int y = top;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int w = widths[size_t(i)];
    const int x = line_left(w);
    if (bk_mode_ == OPAQUE) p.get()->fillRect(QRect(x, y, w, line_height), background);
    // The parts between tabs are placed by the same rule as in advance, so what is painted is as
    // wide as what was measured.
    if (expand_tabs && lines[i].contains(QLatin1Char('\t'))) {
      int at = 0;
      const QStringList parts = lines[i].split(QLatin1Char('\t'));
      for (qsizetype k = 0; k < parts.size(); ++k) {
        p.get()->drawText(x + at, y + fm.ascent(), parts[k]);
        at += text_advance(parts[k]);
        if (k + 1 < parts.size()) at = (at / tab_width + 1) * tab_width;
      }
    } else {
      p.get()->drawText(x, y + fm.ascent(), lines[i]);
    }
    y += line_height;
  }
  // For a centred or bottom-aligned line the result runs from r.top to the bottom of the text: 14
  // pixels centred in 20 start at 3 and give 17.
  return (flags & (DT_VCENTER | DT_BOTTOM)) && (flags & DT_SINGLELINE) ? top - r.top + total : total;
}

// Counts the characters in the first max_lines lines, after the accelerator marks are taken out. A
// single line counts whole.
int TCanvas::laid_out_length(const QString& raw, unsigned flags, int width, int max_lines) const {
  QString text = (flags & DT_NOPREFIX) ? raw : strip_prefix(raw);
  if (flags & DT_SINGLELINE) return int(text.size());
  if (!(flags & DT_WORDBREAK)) {
    qsizetype end = 0;
    for (int line = 0; line < max_lines && end < text.size(); ++line) {
      const qsizetype nl = text.indexOf(QLatin1Char('\n'), end);
      // The line feed counts as part of its line: "ab", line feed, "cd" gives 3 for one line.
      end = nl < 0 ? text.size() : nl + 1;
    }
    return int(end);
  }
  // A line break is a break in the layout too; one character for one, so counts match.
  for (QChar& c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QChar::LineSeparator;
  QTextLayout layout(text, qfont(), measure_device());
  QTextOption option;
  option.setWrapMode((flags & DT_EDITCONTROL) ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  int length = 0;
  for (int line = 0; line < max_lines; ++line) {
    QTextLine l = layout.createLine();
    // No further line: the text ended before max_lines, and length already covers all of it.
    if (!l.isValid()) break;
    l.setLineWidth(std::max(0, width));
    length = l.textStart() + l.textLength();
  }
  layout.endLayout();
  return length;
}

// --- TBitmap -------------------------------------------------------------------------
TBitmap::TBitmap() { canvas_.set_device(&image_); }
TBitmap::~TBitmap() = default;

// Ends the canvas's painting first, so the caller sees all that was drawn. The reference is to the
// live image, which later drawing or a new size alters.
const QImage& TBitmap::image() const {
  canvas_.release_painter();
  return image_;
}

// Keeps the picture at the top left, cuts off what no longer fits and fills new area with white.
// Negative sizes count as 0.
void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == Width() && height == Height() && !image_.isNull()) return;
  canvas_.release_painter();
  QImage next(width, height, image_.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!image_.isNull()) {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);  // alpha kept as it was
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
  canvas_.set_device(&image_);
}

// Takes a deep copy, so later drawing on either bitmap does not show in the other. The
// transparency settings come along.
void TBitmap::Assign(const TBitmap& other) {
  canvas_.release_painter();
  image_ = other.image().copy();
  Transparent = other.Transparent;
  TransparentColor = other.TransparentColor;
  canvas_.set_device(&image_);
}

void TBitmap::Assign(const QImage& image) {
  canvas_.release_painter();
  // The picture is held as ARGB32 or RGB32 only; PixelFormat() reads the format off the alpha
  // channel and stores none itself.
  image_ = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  canvas_.set_device(&image_);
}

TPixelFormat TBitmap::PixelFormat() const {
  return image_.hasAlphaChannel() ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
}

// pf32bit adds an alpha channel; any other format that differs from the current one gives RGB32.
void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == PixelFormat()) return;
  canvas_.release_painter();
  image_ = image_.convertToFormat(format == TPixelFormat::pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  canvas_.set_device(&image_);
}

Kv_Status TBitmap::LoadFromFile(std::string_view path) {
  // Loaded into a local image first, so a failure leaves the bitmap as it was. A missing file is
  // reported as format_error as well.
  QImage loaded;
  if (!loaded.load(to_qpath(path))) return {Kv_Status_Kind::format_error, std::string(path)};
  Assign(loaded);
  return {};
}

Kv_Status TBitmap::LoadFromResourceName(std::string_view name) {
  // The extensions are tried in this order; a resource that exists but cannot be loaded does not
  // stop the search.
  for (const char* extension : {".png", ".bmp", ".xpm"}) {
    const QString path = QStringLiteral(":/resources/") + QString::fromLatin1(name.data(), qsizetype(name.size())) +
                         QLatin1String(extension);
    QImage loaded;
    if (!QFile::exists(path) || !loaded.load(path)) continue;
    Assign(loaded);
    return {};
  }
  return {Kv_Status_Kind::not_found, std::string(name)};
}

// The picture is encoded in memory before the file is opened, so a failed encoding does not touch
// it. A name ending in .bmp, in any case, gives a BMP, any other a PNG.
Kv_Status TBitmap::SaveToFile(std::string_view path) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const bool bmp = path.size() >= 4 && strncasecmp(path.data() + path.size() - 4, ".bmp", 4) == 0;
  if (!image().save(&buffer, bmp ? "BMP" : "PNG")) return {Kv_Status_Kind::io_error, std::string(path)};
  win::Atomic_File out;
  if (auto st = out.open(path); !st) return st;
  if (auto st = out.write(bytes.constData(), size_t(bytes.size())); !st) return st;
  return out.commit();
}

// --- LOGFONT and DIBs -----------------------------------------------------------------
void assign_logfont(TFont& font, const win::LOGFONTA& lf, int ppi) {
  // The face name may fill its array without a closing NUL, so the search for one is bounded.
  const size_t n = strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
  font.Name = std::string(lf.lfFaceName, n);
  TFontStyles style = 0;
  // Weights from 600 on count as bold, so 500 stays normal and 700 is bold.
  if (lf.lfWeight >= 600) style |= fsBold;
  if (lf.lfItalic) style |= fsItalic;
  if (lf.lfUnderline) style |= fsUnderline;
  if (lf.lfStrikeOut) style |= fsStrikeOut;
  font.Style = style;
  font.Charset = lf.lfCharSet;
  // Height 0 asks for no particular size, so the font keeps the one it has; a width of 0 does go
  // through and restores the natural width.
  if (lf.lfHeight != 0) font.SetHeight(lf.lfHeight, ppi);
  font.SetWidth(lf.lfWidth, ppi);
}

namespace {

// Writes the low byte first, as the DIB header wants it. The vector must already be long enough.
void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Put together byte by byte, so neither the pointer's alignment nor the machine's byte order
// matters.
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr size_t header_size = 40;  // BITMAPINFOHEADER
constexpr int max_dib_side = 65536;

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16. The
// 64-bit width keeps the product from overflowing.
size_t dib_stride(int64_t width, int bits) { return size_t(((width * bits + 31) / 32) * 4); }

}  // namespace

// Writes a 40-byte header and bottom-up rows, with 32 bits a pixel if the image has alpha and 24
// otherwise. A null image gives an empty Dib.
Dib dib_from_image(const QImage& source) {
  Dib dib;
  if (source.isNull()) return dib;
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int bits = alpha ? 32 : 24;
  const int w = image.width(), h = image.height();
  const size_t stride = dib_stride(w, bits);
  // Fields not written below stay 0, among them the compression (none) and the number of palette
  // colours.
  dib.info.assign(header_size, 0);
  put32(dib.info, 0, header_size);
  put32(dib.info, 4, uint32_t(w));
  put32(dib.info, 8, uint32_t(h));  // positive: bottom-up
  put16(dib.info, 12, 1);
  put16(dib.info, 14, uint16_t(bits));
  put32(dib.info, 20, uint32_t(stride * size_t(h)));
  put32(dib.info, 24, uint32_t(image.dotsPerMeterX()));
  put32(dib.info, 28, uint32_t(image.dotsPerMeterY()));
  dib.bits.assign(stride * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Image row 0 goes into the last row of the DIB. The padding keeps the zeros the buffer was
    // filled with.
    uint8_t* out = dib.bits.data() + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const QRgb c = line[x];
      *out++ = uint8_t(qBlue(c));
      *out++ = uint8_t(qGreen(c));
      *out++ = uint8_t(qRed(c));
      if (alpha) *out++ = uint8_t(qAlpha(c));
    }
  }
  return dib;
}

// Accepts uncompressed DIBs of 1, 4, 8, 24 or 32 bits and returns a null image for anything else.
// The header, palette and pixel sizes are checked against the buffers before the data is read.
QImage image_from_dib(const uint8_t* info, size_t info_size, const uint8_t* bits, size_t bits_size) {
  if (!info || info_size < header_size) return {};
  const uint32_t size = get32(info);
  const int32_t width = int32_t(get32(info + 4));
  const int32_t height = int32_t(get32(info + 8));
  const uint16_t planes = get16(info + 12);
  const int bit_count = get16(info + 14);
  const uint32_t compression = get32(info + 16);
  const uint32_t colours_used = get32(info + 32);
  // The test against info_size also keeps the subtraction in the palette check from wrapping
  // round.
  if (size < header_size || size > info_size || planes != 1 || compression != 0) return {};
  // INT32_MIN is turned away first because it has no positive counterpart for std::abs.
  if (width <= 0 || height == 0 || height == INT32_MIN || width > max_dib_side || std::abs(height) > max_dib_side) return {};
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) return {};
  const int rows = std::abs(height);
  std::vector<QRgb> palette;
  if (bit_count <= 8) {
    // A count of 0 means the full palette for the depth, such as 16 entries for 4 bits.
    const uint32_t entries = colours_used ? colours_used : (1u << bit_count);
    if (entries > (1u << bit_count) || size_t(entries) * 4 > info_size - size) return {};
    for (uint32_t i = 0; i < entries; ++i) {
      // The palette follows the header, four bytes an entry in the order blue, green, red and one
      // unused.
      const uint8_t* q = info + size + i * 4;
      palette.push_back(qRgb(q[2], q[1], q[0]));
    }
  }
  const size_t stride = dib_stride(width, bit_count);
  if (!bits || stride * size_t(rows) > bits_size) return {};
  bool any_alpha = false;
  QImage image(width, rows, QImage::Format_ARGB32);
  for (int y = 0; y < rows; ++y) {
    // A positive height means that the rows are stored from the bottom up, a negative one from the
    // top down.
    const uint8_t* in = bits + stride * size_t(height > 0 ? rows - 1 - y : y);
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bit_count == 32) {
        const uint8_t* q = in + size_t(x) * 4;
        line[x] = qRgba(q[2], q[1], q[0], q[3]);
        // Remembers whether the fourth byte was ever used, which decides below if the picture has
        // alpha.
        any_alpha = any_alpha || q[3] != 0;
      } else if (bit_count == 24) {
        const uint8_t* q = in + size_t(x) * 3;
        line[x] = qRgb(q[2], q[1], q[0]);
      } else {
        const int per_byte = 8 / bit_count;
        // The leftmost pixel is in the highest bits: with 4 bits, pixel 2 is the upper half of
        // byte 1 (shift 4) and pixel 3 the lower half (shift 0).
        const int shift = 8 - bit_count * (x % per_byte + 1);
        const unsigned index = (in[x / per_byte] >> shift) & ((1u << bit_count) - 1);
        // The palette may be shorter than the depth allows; an index past its end is black.
        line[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
      }
    }
  }
  // GDI leaves the fourth byte of 32-bit pixels at 0: such a picture is opaque.
  if (bit_count != 32 || !any_alpha) return image.convertToFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace vcl
