#include "platform/vcl/vcl_graphics.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPalette>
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

bool is_system_color(TColor c) { return (c & 0x80000000u) != 0; }

TColor system_color(TColor c) {
  const unsigned index = c & 0xFF;
  return index < std::size(system_colors) ? system_colors[index] : clBlack;
}

QColor rgb_of(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

struct Family_Map {
  const char* original;
  const char* installed;
};
const Family_Map family_map[] = {
    {"Tahoma", "DejaVu Sans"},          {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"}, {"Segoe UI", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},         {"Marlett", "DejaVu Sans"},
    {"Arial", "Liberation Sans"},       {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},     {"Lucida Console", "DejaVu Sans Mono"},
    {"Symbol", "DejaVu Sans"},  // holds the signs the Symbol bytes stand for
};

bool is_symbol_font(std::string_view name) { return name.size() == 6 && strncasecmp(name.data(), "Symbol", 6) == 0; }

}  // namespace

TColor ColorToRGB(TColor color) { return is_system_color(color) ? system_color(color) : color; }

QColor to_qcolor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  return rgb_of(ColorToRGB(color) & 0xFFFFFF);
}

TColor from_qcolor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QString map_font_family(std::string_view name) {
  for (const Family_Map& m : family_map)
    if (strlen(m.original) == name.size() && strncasecmp(m.original, name.data(), name.size()) == 0)
      return QString::fromLatin1(m.installed);
  return name.empty() ? QStringLiteral("DejaVu Sans") : to_qstring(name);
}

// --- TFont, TPen, TBrush -------------------------------------------------------------
void TFont::Assign(const TFont& o) {
  if (*this == o) return;
  Name.set_quietly(o.Name);
  Size.set_quietly(o.Size);
  Color.set_quietly(o.Color);
  Style.set_quietly(o.Style);
  Pitch.set_quietly(o.Pitch);
  Charset.set_quietly(o.Charset);
  height_ = o.height_;
  height_ppi_ = o.height_ppi_;
  Changed();
}

void TFont::property_changed(const void* property) {
  if (property == &Size) height_ = 0;  // points given: the pixel height follows them
  Changed();
}

int TFont::Height(int ppi) const {
  if (height_ != 0) {
    if (ppi == height_ppi_) return height_;
    return int(std::lround(double(height_) * ppi / height_ppi_));
  }
  return -int(std::lround(Size * ppi / 72.0));
}

void TFont::SetHeight(int height, int ppi) {
  if (ppi <= 0) ppi = 96;
  if (height == height_ && ppi == height_ppi_) return;
  Size.set_quietly(int(std::lround(std::abs(height) * 72.0 / ppi)));
  height_ = height;
  height_ppi_ = ppi;
  Changed();
}

QFont TFont::to_qfont(int ppi) const {
  QFont f(map_font_family(Name.get()));
  // FIXME: a positive height is the cell height in the VCL; it is taken as the
  // character height here.
  f.setPixelSize(std::max(1, std::abs(Height(ppi))));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  if (Pitch == TFontPitch::fpFixed) f.setFixedPitch(true);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

bool TFont::operator==(const TFont& o) const {
  return Name == o.Name && Size == o.Size && Color == o.Color && Style == o.Style && Pitch == o.Pitch &&
         Charset == o.Charset && height_ == o.height_ && (height_ == 0 || height_ppi_ == o.height_ppi_);
}

void TPen::Assign(const TPen& o) {
  dashes = o.dashes;
  if (Color == o.Color && Width == o.Width && Style == o.Style && EndCap == o.EndCap) return;
  Color.set_quietly(o.Color);
  Width.set_quietly(o.Width);
  Style.set_quietly(o.Style);
  EndCap.set_quietly(o.EndCap);
  Changed();
}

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
  struct Entry {
    std::string name;
    int pixel_size;
    TFontStyles style;
    TFontPitch pitch;
    QFont font;
    QFontMetrics metrics;
    // Shaping a text is most of a grid's drawing time, and a grid draws the same texts
    // in every pass.
    QHash<QString, int> advances;
  };
  static constexpr size_t max_entries = 32;
  std::vector<std::unique_ptr<Entry>> entries;
  const Entry* current = nullptr;  // for Font at current_ppi
  int current_ppi = 0;
  const Entry* on_painter = nullptr;  // the font the painter holds

  const Entry& find(const TFont& font, int ppi) {
    if (current && current_ppi == ppi) return *current;
    const int pixel_size = std::max(1, std::abs(font.Height(ppi)));
    for (const auto& e : entries)
      if (e->pixel_size == pixel_size && e->style == font.Style && e->pitch == font.Pitch && e->name == font.Name.get()) {
        current = e.get();
        current_ppi = ppi;
        return *current;
      }
    if (entries.size() >= max_entries) {
      entries.clear();
      on_painter = nullptr;
    }
    QFont q = font.to_qfont(ppi);
    QFontMetrics m(q);
    entries.push_back(std::make_unique<Entry>(Entry{font.Name, pixel_size, font.Style, font.Pitch, q, m, {}}));
    current = entries.back().get();
    current_ppi = ppi;
    return *current;
  }
};

TCanvas::TCanvas() : fonts_(std::make_unique<Font_Cache>()) {
  Font.OnChange = [this](TObject*) { fonts_->current = nullptr; };
}

TCanvas::~TCanvas() { release_painter(); }

void TCanvas::set_device(QPaintDevice* device) {
  release_painter();
  device_ = device;
}

void TCanvas::release_painter() {
  if (!own_painter_) return;
  own_painter_->end();
  own_painter_.reset();
  fonts_->on_painter = nullptr;
}

void TCanvas::set_painter(QPainter* painter, const QRect& paint_area) {
  painter_ = painter;
  paint_area_ = paint_area;
  clipped_ = false;
  saved_.clear();
  fonts_->on_painter = nullptr;
}

QPainter* TCanvas::painter() {
  if (painter_) return painter_;
  if (!device_) return nullptr;
  if (!own_painter_) {
    own_painter_ = std::make_unique<QPainter>();
    if (!own_painter_->begin(device_)) {
      own_painter_.reset();
      return nullptr;
    }
    if (clipped_) own_painter_->setClipRect(clip_);
    fonts_->on_painter = nullptr;
  }
  return own_painter_.get();
}

const QFont& TCanvas::qfont() const { return fonts_->find(Font, PixelsPerInch).font; }
const QFontMetrics& TCanvas::metrics() const { return fonts_->find(Font, PixelsPerInch).metrics; }

int TCanvas::text_advance(const QString& line) const {
  auto& e = const_cast<Font_Cache::Entry&>(fonts_->find(Font, PixelsPerInch));
  if (const auto it = e.advances.constFind(line); it != e.advances.constEnd()) return *it;
  if (e.advances.size() >= 8192) e.advances.clear();
  const int w = e.metrics.horizontalAdvance(line);
  e.advances.insert(line, w);
  return w;
}

QString TCanvas::text_for_font(std::string_view text) const {
  if (!is_symbol_font(Font.Name.get())) return to_qstring(text);
  QString out;
  out.reserve(qsizetype(text.size()));
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool sign = i < text.size() && (uint8_t(text[i]) == 0xD6 || uint8_t(text[i]) == 0xE5);
    if (!sign && i < text.size()) continue;
    out += to_qstring(text.substr(start, i - start));
    if (sign) out += QChar(uint8_t(text[i]) == 0xD6 ? 0x221A : 0x2211);  // radical, summation
    start = i + 1;
  }
  return out;
}

TRect TCanvas::ClipRect() const {
  QRect area = paint_area_;
  if (!painter_) {
    if (!device_) return {};
    area = QRect(0, 0, device_->width(), device_->height());
  } else if (area.isNull() && painter_->device()) {
    area = QRect(0, 0, painter_->device()->width(), painter_->device()->height());
  }
  if (clipped_) area = area.intersected(clip_);
  if (area.isEmpty()) return {};
  return Rect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
}

void TCanvas::IntersectClipRect(const TRect& r) {
  const QRect q(r.left, r.top, r.Width(), r.Height());
  clip_ = clipped_ ? clip_.intersected(q) : q;
  clipped_ = true;
  if (QPainter* p = painter()) p->setClipRect(q, Qt::IntersectClip);
}

int TCanvas::SaveDC() {
  if (!HandleAllocated()) return 0;
  saved_.push_back({bk_mode_, bk_color_, clipped_, clip_});
  return int(saved_.size());
}

bool TCanvas::RestoreDC(int level) {
  const int depth = int(saved_.size());
  const int target = level < 0 ? depth + level + 1 : level;  // the level to come back to
  if (target < 1 || target > depth) return false;
  const Saved_State state = saved_[size_t(target - 1)];
  saved_.resize(size_t(target - 1));
  bk_mode_ = state.bk_mode;
  bk_color_ = state.bk_color;
  clipped_ = state.clipped;
  clip_ = state.clip;
  if (QPainter* p = painter_ ? painter_ : own_painter_.get()) {
    if (clipped_) p->setClipRect(clip_);
    else p->setClipping(false);
  }
  return true;
}

int TCanvas::SetBkMode(int mode) {
  const int before = bk_mode_;
  if (mode == TRANSPARENT || mode == OPAQUE) bk_mode_ = mode;
  return before;
}

TColor TCanvas::SetBkColor(TColor color) {
  const TColor before = bk_color_;
  bk_color_ = color;
  return before;
}

// The painter of one drawing call, with the canvas's pen, brush or font on demand;
// none in measure-only mode. A call that clips for itself saves the painter's state.
class TCanvas::Painter_Scope {
public:
  explicit Painter_Scope(TCanvas& canvas) : canvas_(canvas), painter_(canvas.painter()) {}
  ~Painter_Scope() {
    if (saved_) painter_->restore();
  }
  Painter_Scope(const Painter_Scope&) = delete;
  Painter_Scope& operator=(const Painter_Scope&) = delete;

  QPainter* get() const { return painter_; }
  void clip_to(const QRect& r) {
    if (!saved_) painter_->save();
    saved_ = true;
    painter_->setClipRect(r, Qt::IntersectClip);
  }
  void use_pen() {
    if (canvas_.Pen.Style == TPenStyle::psClear) {
      painter_->setPen(Qt::NoPen);
      return;
    }
    QPen pen(to_qcolor(canvas_.Pen.Color));
    pen.setWidth(std::max(1, canvas_.Pen.Width.get()));
    pen.setCapStyle(canvas_.Pen.EndCap == TPenEndCap::pecSquare ? Qt::SquareCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!canvas_.Pen.dashes.empty()) {
      pen.setDashPattern(QList<qreal>(canvas_.Pen.dashes.begin(), canvas_.Pen.dashes.end()));
    } else {
      switch (canvas_.Pen.Style) {
        case TPenStyle::psDash: pen.setStyle(Qt::DashLine); break;
        case TPenStyle::psDot: pen.setStyle(Qt::DotLine); break;
        case TPenStyle::psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case TPenStyle::psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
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
    const Font_Cache::Entry& e = canvas_.fonts_->find(canvas_.Font, canvas_.PixelsPerInch);
    if (canvas_.fonts_->on_painter != &e || saved_) {
      painter_->setFont(e.font);
      if (!saved_) canvas_.fonts_->on_painter = &e;
    }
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
  PenPos = {x, y};
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  if (Brush.Style != TBrushStyle::bsClear) p.get()->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.brush());
  if (Pen.Style == TPenStyle::psClear) return;
  p.use_pen();
  p.get()->setBrush(Qt::NoBrush);
  const int w = std::max(1, Pen.Width.get());
  p.get()->drawRect(QRectF(x1 + w / 2.0, y1 + w / 2.0, x2 - x1 - w, y2 - y1 - w));
}

void TCanvas::FillRect(const TRect& r) {
  Painter_Scope p(*this);
  if (!p.get() || Brush.Style == TBrushStyle::bsClear) return;
  p.get()->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), p.brush());
}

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
  p.get()->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.use_pen();
  p.use_brush();
  p.get()->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), w / 2.0, h / 2.0);
}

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
  PenPos = points.back();
}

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

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  const QRect clip(r.left, r.top, r.Width(), r.Height());
  if (Brush.Style != TBrushStyle::bsClear) p.get()->fillRect(clip, to_qcolor(Brush.Color));
  p.use_font();
  const QString s = text_for_font(text);
  const QFontMetrics& fm = metrics();
  // Clip only what could reach out of r.
  if (x < r.left || y < r.top || x + fm.horizontalAdvance(s) > r.right || y + fm.height() > r.bottom ||
      (Font.Style & fsItalic))
    p.clip_to(clip);
  p.get()->drawText(x, y + fm.ascent(), s);
}

int TCanvas::TextWidth(std::string_view text) const { return text_advance(text_for_font(text)); }

int TCanvas::TextHeight(std::string_view) const { return metrics().height(); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap, uint8_t opacity) {
  if (bitmap.Empty() || opacity == 0) return;
  const QImage& source = bitmap.image();
  Painter_Scope p(*this);
  if (!p.get()) return;
  const qreal before = p.get()->opacity();
  p.get()->setOpacity(before * opacity / 255.0);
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

TColor TCanvas::Pixel(int x, int y) const {
  const auto* image = dynamic_cast<const QImage*>(device_);
  if (!image || !image->valid(x, y)) return clNone;
  const_cast<TCanvas*>(this)->release_painter();
  return from_qcolor(image->pixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.get()->fillRect(QRect(x, y, 1, 1), to_qcolor(color));
}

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
      if (sides & BF_TOP) q->fillRect(QRect(area.left, area.top, area.Width() - 1, 1), to_qcolor(light));
      if (sides & BF_LEFT) q->fillRect(QRect(area.left, area.top, 1, area.Height() - 1), to_qcolor(light));
      if (sides & BF_BOTTOM) q->fillRect(QRect(area.left, area.bottom - 1, area.Width(), 1), to_qcolor(dark));
      if (sides & BF_RIGHT) q->fillRect(QRect(area.right - 1, area.top, 1, area.Height()), to_qcolor(dark));
    }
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
  if (sides & BF_ADJUST) r = area;
  return true;
}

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
    p.get()->drawImage(x + 1, y + 1, shape(clBtnHighlight));
    p.get()->drawImage(x, y, shape(clBtnShadow));
    return true;
  }
  if (!(flags & DST_TEXT)) return false;
  const TColor colour = Font.Color;
  const TBrushStyle brush = Brush.Style;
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

int TCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) { return draw_text(text_for_font(text), r, flags); }

int TCanvas::DrawText(std::u16string_view text, TRect& r, unsigned flags) {
  return draw_text(to_qstring(text), r, flags);
}

namespace {

QString strip_prefix(const QString& text) {
  if (!text.contains(QLatin1Char('&'))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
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
  if (line.isEmpty()) return {QString()};
  QString current;
  qsizetype i = 0;
  while (i < line.size()) {
    // Next word with the blanks that follow it.
    qsizetype j = i;
    while (j < line.size() && line[j] != QLatin1Char(' ')) ++j;
    while (j < line.size() && line[j] == QLatin1Char(' ')) ++j;
    const QString word = line.mid(i, j - i);
    const QString candidate = current + word;
    if (current.isEmpty() || advance(candidate.trimmed()) <= width) {
      current = candidate;
    } else {
      out << current.trimmed();
      current = word;
    }
    while (break_words && advance(current.trimmed()) > width && current.trimmed().size() > 1) {
      qsizetype k = 1;
      while (k < current.size() && advance(current.left(k + 1)) <= width) ++k;
      out << current.left(k);
      current = current.mid(k);
    }
    i = j;
  }
  out << (out.isEmpty() ? current : current.trimmed());
  return out;
}

}  // namespace

int TCanvas::draw_text(const QString& raw, TRect& r, unsigned flags) {
  const QFontMetrics& fm = metrics();
  QString text = (flags & DT_NOPREFIX) ? raw : strip_prefix(raw);
  if (flags & DT_EXPANDTABS) text.replace(QLatin1Char('\t'), QStringLiteral("        "));
  const int width = r.Width();

  QStringList lines;
  if (flags & DT_SINGLELINE) {
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << text;
  } else {
    text.remove(QLatin1Char('\r'));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (flags & DT_WORDBREAK)
        lines << wrap_line(line, width, [this](const QString& t) { return text_advance(t); }, flags & DT_EDITCONTROL);
      else
        lines << line;
    }
  }
  std::vector<int> widths;
  widths.reserve(size_t(lines.size()));
  for (QString& line : lines) {
    int w = text_advance(line);
    if ((flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && w > width) {
      line = fm.elidedText(line, Qt::ElideRight, width);
      w = text_advance(line);
    }
    widths.push_back(w);
  }

  const int line_height = fm.height() + ((flags & DT_EXTERNALLEADING) ? fm.leading() : 0);
  const int total = int(lines.size()) * line_height;
  const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());

  if (flags & DT_CALCRECT) {
    // The extent of the text: the right edge moves to the widest line (a word-broken
    // text keeps at most the given width unless a word is wider), the bottom below the
    // last line.
    r.right = r.left + widest;
    r.bottom = r.top + total;
    return total;
  }

  int top = r.top;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER) top = r.top + (r.Height() - total) / 2;
    else if (flags & DT_BOTTOM) top = r.bottom - total;
  }

  Painter_Scope p(*this);
  if (!p.get()) return total;
  p.use_font();
  auto line_left = [&](int w) {
    if (flags & DT_CENTER) return r.left + (width - w) / 2;
    if (flags & DT_RIGHT) return r.right - w;
    return r.left;
  };
  // Clip only what could reach out of r.
  if (!(flags & DT_NOCLIP)) {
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
    p.get()->drawText(x, y + fm.ascent(), lines[i]);
    y += line_height;
  }
  return (flags & (DT_VCENTER | DT_BOTTOM)) && (flags & DT_SINGLELINE) ? top - r.top + total : total;
}

// --- TBitmap -------------------------------------------------------------------------
TBitmap::TBitmap() { canvas_.set_device(&image_); }
TBitmap::~TBitmap() = default;

const QImage& TBitmap::image() const {
  canvas_.release_painter();
  return image_;
}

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

void TBitmap::Assign(const TBitmap& other) {
  canvas_.release_painter();
  image_ = other.image().copy();
  Transparent = other.Transparent;
  TransparentColor = other.TransparentColor;
  canvas_.set_device(&image_);
}

void TBitmap::Assign(const QImage& image) {
  canvas_.release_painter();
  image_ = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  canvas_.set_device(&image_);
}

TPixelFormat TBitmap::PixelFormat() const {
  return image_.hasAlphaChannel() ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == PixelFormat()) return;
  canvas_.release_painter();
  image_ = image_.convertToFormat(format == TPixelFormat::pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  canvas_.set_device(&image_);
}

Kv_Status TBitmap::LoadFromFile(std::string_view path) {
  QImage loaded;
  if (!loaded.load(to_qpath(path))) return {Kv_Status_Kind::format_error, std::string(path)};
  Assign(loaded);
  return {};
}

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

}  // namespace vcl
