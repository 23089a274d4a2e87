#include "platform/vcl/vcl_graphics.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "platform/vcl/vcl_text.h"
#include "platform/win/atomic_file.h"

namespace vcl {

namespace {

// The palette role that stands for each system colour index (COLOR_*).
QColor system_color(unsigned index) {
  const QPalette pal = QApplication::instance() ? QApplication::palette() : QPalette();
  switch (index) {
    case 5: return pal.color(QPalette::Base);             // clWindow
    case 8: return pal.color(QPalette::Text);             // clWindowText
    case 7: return pal.color(QPalette::WindowText);       // clMenuText
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: case 4: return pal.color(QPalette::Button);  // clBtnFace, clMenu
    case 16: return pal.color(QPalette::Dark);            // clBtnShadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 20: return pal.color(QPalette::Light);           // clBtnHighlight
    case 21: return pal.color(QPalette::Shadow);
    case 22: return pal.color(QPalette::Midlight);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 1: case 2: case 3: return pal.color(QPalette::Highlight);
    case 9: return pal.color(QPalette::HighlightedText);
    default: return pal.color(QPalette::Window);
  }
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
};

}  // namespace

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000) == clSystemColor) return from_qcolor(system_color(color & 0xFF));
  return color;
}

QColor to_qcolor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  if ((color & 0xFF000000) == clSystemColor) return system_color(color & 0xFF);
  return rgb_of(color & 0xFFFFFF);
}

TColor from_qcolor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QString map_font_family(std::string_view name) {
  for (const Family_Map& m : family_map)
    if (strlen(m.original) == name.size() && strncasecmp(m.original, name.data(), name.size()) == 0)
      return QString::fromLatin1(m.installed);
  return name.empty() ? QStringLiteral("DejaVu Sans") : to_qstring(name);
}

// --- TFont ---------------------------------------------------------------------------
void TFont::Assign(const TFont& o) {
  Name = o.Name;
  Size = o.Size;
  Color = o.Color;
  Style = o.Style;
  Pitch = o.Pitch;
  Charset = o.Charset;
}

int TFont::Height(int ppi) const { return -int(std::lround(Size * ppi / 72.0)); }

void TFont::SetHeight(int height, int ppi) { Size = int(std::lround(std::abs(height) * 72.0 / ppi)); }

QFont TFont::to_qfont(int ppi) const {
  QFont f(map_font_family(Name));
  f.setPixelSize(std::max(1, -Height(ppi)));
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
         Charset == o.Charset;
}

// --- TCanvas -------------------------------------------------------------------------
// The painter for one drawing call: the one of the paint in progress, or a new one on
// the device; none in measure-only mode.
class TCanvas::Painter_Scope {
public:
  explicit Painter_Scope(TCanvas& canvas) : canvas_(canvas) {
    if (canvas.painter_) {
      painter_ = canvas.painter_;
    } else if (canvas.device_) {
      own_ = std::make_unique<QPainter>(canvas.device_);
      painter_ = own_.get();
    }
    if (painter_) painter_->save();
  }
  ~Painter_Scope() {
    if (painter_) painter_->restore();
  }
  Painter_Scope(const Painter_Scope&) = delete;
  Painter_Scope& operator=(const Painter_Scope&) = delete;

  QPainter* get() const { return painter_; }
  void use_pen() {
    if (canvas_.Pen.Style == TPenStyle::psClear) {
      painter_->setPen(Qt::NoPen);
      return;
    }
    QPen pen(to_qcolor(canvas_.Pen.Color));
    pen.setWidth(std::max(1, canvas_.Pen.Width));
    pen.setCapStyle(Qt::FlatCap);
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
    painter_->setBrush(QBrush(to_qcolor(canvas_.Brush.Color), style));
  }
  void use_font() {
    painter_->setFont(canvas_.Font.to_qfont(canvas_.PixelsPerInch));
    painter_->setPen(to_qcolor(canvas_.Font.Color));
  }

private:
  TCanvas& canvas_;
  std::unique_ptr<QPainter> own_;
  QPainter* painter_ = nullptr;  // not owned unless own_
};

TCanvas::~TCanvas() = default;

void TCanvas::LineTo(int x, int y) {
  Painter_Scope p(*this);
  if (p.get()) {
    p.use_pen();
    // A flat-capped line leaves the end point out, as GDI does.
    p.get()->drawLine(PenPos.x, PenPos.y, x, y);
  }
  PenPos = {x, y};
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  if (Brush.Style != TBrushStyle::bsClear) {
    p.use_brush();
    p.get()->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), p.get()->brush());
  }
  if (Pen.Style == TPenStyle::psClear) return;
  p.use_pen();
  p.get()->setBrush(Qt::NoBrush);
  const int w = std::max(1, Pen.Width);
  p.get()->drawRect(QRectF(x1 + w / 2.0, y1 + w / 2.0, x2 - x1 - w, y2 - y1 - w));
}

void TCanvas::FillRect(const TRect& r) {
  Painter_Scope p(*this);
  if (!p.get() || Brush.Style == TBrushStyle::bsClear) return;
  p.use_brush();
  p.get()->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), p.get()->brush());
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
  const QString s = to_qstring(text);
  const QFontMetrics fm(Font.to_qfont(PixelsPerInch));
  if (Brush.Style != TBrushStyle::bsClear)
    p.get()->fillRect(QRect(x, y, fm.horizontalAdvance(s), fm.height()), to_qcolor(Brush.Color));
  p.use_font();
  p.get()->drawText(x, y + fm.ascent(), s);
  PenPos = {x + fm.horizontalAdvance(s), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  const QRect clip(r.left, r.top, r.Width(), r.Height());
  if (Brush.Style != TBrushStyle::bsClear) p.get()->fillRect(clip, to_qcolor(Brush.Color));
  p.get()->setClipRect(clip);
  p.use_font();
  const QFontMetrics fm(Font.to_qfont(PixelsPerInch));
  p.get()->drawText(x, y + fm.ascent(), to_qstring(text));
}

int TCanvas::TextWidth(std::string_view text) const {
  return QFontMetrics(Font.to_qfont(PixelsPerInch)).horizontalAdvance(to_qstring(text));
}

int TCanvas::TextHeight(std::string_view) const { return QFontMetrics(Font.to_qfont(PixelsPerInch)).height(); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  Painter_Scope p(*this);
  if (!p.get() || bitmap.Empty()) return;
  if (!bitmap.Transparent) {
    p.get()->drawImage(x, y, bitmap.image());
    return;
  }
  // The transparent colour is that of the bottom-left pixel unless one is given.
  QImage img = bitmap.image().convertToFormat(QImage::Format_ARGB32);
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
  Painter_Scope p(*this);
  if (!p.get() || bitmap.Empty()) return;
  p.get()->drawImage(QRect(r.left, r.top, r.Width(), r.Height()), bitmap.image());
}

TColor TCanvas::Pixel(int x, int y) const {
  const auto* image = dynamic_cast<const QImage*>(device_);
  if (!image || !image->valid(x, y)) return clNone;
  return from_qcolor(image->pixelColor(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  Painter_Scope p(*this);
  if (!p.get()) return;
  p.get()->fillRect(QRect(x, y, 1, 1), to_qcolor(color));
}

int TCanvas::DrawText(std::string_view text, TRect& r, unsigned flags) { return draw_text(to_qstring(text), r, flags); }

int TCanvas::DrawText(std::u16string_view text, TRect& r, unsigned flags) {
  return draw_text(to_qstring(text), r, flags);
}

namespace {

QString strip_prefix(const QString& text) {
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
QStringList wrap_line(const QString& line, int width, const QFontMetrics& fm, bool break_words) {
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
    if (current.isEmpty() || fm.horizontalAdvance(candidate.trimmed()) <= width) {
      current = candidate;
    } else {
      out << current.trimmed();
      current = word;
    }
    while (break_words && fm.horizontalAdvance(current.trimmed()) > width && current.trimmed().size() > 1) {
      qsizetype k = 1;
      while (k < current.size() && fm.horizontalAdvance(current.left(k + 1)) <= width) ++k;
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
  const QFont font = Font.to_qfont(PixelsPerInch);
  const QFontMetrics fm(font);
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
        lines << wrap_line(line, width, fm, flags & DT_EDITCONTROL);
      else
        lines << line;
    }
  }
  if (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    for (QString& line : lines)
      if (fm.horizontalAdvance(line) > width) line = fm.elidedText(line, Qt::ElideRight, width);
  }

  const int line_height = fm.height() + ((flags & DT_EXTERNALLEADING) ? fm.leading() : 0);
  const int total = int(lines.size()) * line_height;
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));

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
  if (!(flags & DT_NOCLIP)) p.get()->setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
  p.use_font();
  int y = top;
  for (const QString& line : lines) {
    const int w = fm.horizontalAdvance(line);
    int x = r.left;
    if (flags & DT_CENTER) x = r.left + (width - w) / 2;
    else if (flags & DT_RIGHT) x = r.right - w;
    p.get()->drawText(x, y + fm.ascent(), line);
    y += line_height;
  }
  return (flags & (DT_VCENTER | DT_BOTTOM)) && (flags & DT_SINGLELINE) ? top - r.top + total : total;
}

// --- TBitmap -------------------------------------------------------------------------
TBitmap::TBitmap() { canvas_.set_device(&image_); }
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == Width() && height == Height() && !image_.isNull()) return;
  QImage next(width, height, QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!image_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
  canvas_.set_device(&image_);
}

void TBitmap::Assign(const TBitmap& other) {
  image_ = other.image_.copy();
  Transparent = other.Transparent;
  TransparentColor = other.TransparentColor;
  canvas_.set_device(&image_);
}

void TBitmap::Assign(const QImage& image) {
  image_ = image.convertToFormat(QImage::Format_RGB32);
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
  if (!image_.save(&buffer, bmp ? "BMP" : "PNG")) return {Kv_Status_Kind::io_error, std::string(path)};
  win::Atomic_File out;
  if (auto st = out.open(path); !st) return st;
  if (auto st = out.write(bytes.constData(), size_t(bytes.size())); !st) return st;
  return out.commit();
}

}  // namespace vcl
