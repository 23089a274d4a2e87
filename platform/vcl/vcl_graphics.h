#pragma once
// Fonts, pens, brushes, bitmaps and the canvas. TCanvas draws through QPainter on a
// widget while it paints, on a bitmap at any time, or on a printer; without a device it
// only measures (the report engine measures text before its first page). Font sizes
// are points at the canvas's PixelsPerInch, turned into pixel sizes here, so text
// measures the same on every machine. Original font names map to installed fonts.
#include <QColor>
#include <QFont>
#include <QImage>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kv/kvtxlib/kv_status.h"
#include "platform/vcl/vcl_classes.h"

class QPainter;
class QPaintDevice;

namespace vcl {

QColor to_qcolor(TColor color);
TColor from_qcolor(const QColor& color);

// The installed family that stands for a font name of the original ("Tahoma",
// "MS Sans Serif", "Arial", "Courier New", ...).
QString map_font_family(std::string_view cp1250_name);

enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TPersistent {
public:
  TFont() = default;
  void Assign(const TFont& other);

  std::string Name = "Tahoma";     // Windows-1250
  int Size = 8;                    // points
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  TFontPitch Pitch = TFontPitch::fpDefault;
  int Charset = 238;

  // Height in pixels as the VCL gives it (negative: character height) at ppi.
  int Height(int ppi = 96) const;
  void SetHeight(int height, int ppi = 96);

  QFont to_qfont(int ppi = 96) const;
  bool operator==(const TFont& other) const;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TPen : public TPersistent {
public:
  void Assign(const TPen& other) { Color = other.Color; Width = other.Width; Style = other.Style; dashes = other.dashes; }
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
  std::vector<double> dashes;  // a user dash pattern in pen widths (on, off, ...); empty: by Style
};

class TBrush : public TPersistent {
public:
  void Assign(const TBrush& other) { Color = other.Color; Style = other.Style; }
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

// DrawText flags (the Win32 values).
enum : unsigned {
  DT_LEFT = 0x0, DT_TOP = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_EDITCONTROL = 0x2000,
  DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_WORD_ELLIPSIS = 0x40000,
};

class TBitmap;

class TCanvas : public TPersistent {
public:
  TCanvas() = default;  // measure-only until a device is given
  ~TCanvas() override;

  TFont Font;
  TPen Pen;
  TBrush Brush;
  int PixelsPerInch = 96;

  // A device to open a painter on for each drawing call (a bitmap's image, a printer);
  // not owned.
  void set_device(QPaintDevice* device) { device_ = device; }
  // The painter of a paint in progress; not owned. Null ends it.
  void set_painter(QPainter* painter) { painter_ = painter; }
  bool HandleAllocated() const { return painter_ || device_; }

  TPoint PenPos;
  void MoveTo(int x, int y) { PenPos = {x, y}; }
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void TextOut(int x, int y, std::string_view text);
  void TextRect(const TRect& r, int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  void Draw(int x, int y, const TBitmap& bitmap);
  void StretchDraw(const TRect& r, const TBitmap& bitmap);
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // DrawText: lays out text in r by the DT_* flags and draws it (nothing is drawn with
  // DT_CALCRECT, which sets r to the text's extent instead). Returns the text height.
  int DrawText(std::string_view text, TRect& r, unsigned flags);
  int DrawText(std::u16string_view text, TRect& r, unsigned flags);

private:
  class Painter_Scope;
  int draw_text(const QString& text, TRect& r, unsigned flags);
  QPaintDevice* device_ = nullptr;  // not owned
  QPainter* painter_ = nullptr;     // not owned
};

class TBitmap : public TPersistent {
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  void SetSize(int width, int height);  // new area is white
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  bool Empty() const { return image_.isNull() || image_.width() == 0; }
  TCanvas* Canvas() { return &canvas_; }
  void Assign(const TBitmap& other);
  void Assign(const QImage& image);
  [[nodiscard]] Kv_Status LoadFromFile(std::string_view cp1250_path);
  // PNG or BMP by extension, written whole.
  [[nodiscard]] Kv_Status SaveToFile(std::string_view cp1250_path) const;

  bool Transparent = false;
  TColor TransparentColor = clDefault;

  const QImage& image() const { return image_; }

private:
  QImage image_;
  TCanvas canvas_;
};

}  // namespace vcl
