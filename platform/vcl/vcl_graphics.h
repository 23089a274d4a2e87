#pragma once
// Fonts, pens, brushes, bitmaps and the canvas. TCanvas draws through QPainter on a
// widget while it paints, on a bitmap at any time, or on a printer; without a device it
// only measures (the report engine measures text before its first page). Font sizes
// are points at the canvas's PixelsPerInch, turned into pixel sizes here, so text
// measures the same on every machine; a height given in pixels is kept as given.
// Original font names map to installed fonts. TFont, TPen and TBrush tell their owner
// (OnChange) of every change.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kv_status.h"
#include "platform/vcl/vcl_classes.h"
#include "platform/win/gdi.h"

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

template <class T>
class Graphics_Property;

// The base of TFont, TPen and TBrush: OnChange runs once for each change, after it.
class TGraphicsObject : public TPersistent {
public:
  TNotifyEvent OnChange;

protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  // A property of this object took a new value.
  virtual void property_changed(const void* property) {
    (void)property;
    Changed();
  }

private:
  template <class T>
  friend class Graphics_Property;
};

// A property of a graphics object: it reads as its value, and assigning a different
// value tells the object.
template <class T>
class Graphics_Property {
public:
  Graphics_Property(TGraphicsObject* owner, T value) : owner_(owner), value_(std::move(value)) {}
  Graphics_Property(const Graphics_Property&) = delete;
  Graphics_Property& operator=(const Graphics_Property& other) { return *this = other.value_; }
  Graphics_Property& operator=(const T& value) {
    if (value == value_) return *this;
    value_ = value;
    owner_->property_changed(this);
    return *this;
  }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }
  template <class U>
  Graphics_Property& operator|=(const U& bits) {
    return *this = T(value_ | bits);
  }
  template <class U>
  Graphics_Property& operator&=(const U& bits) {
    return *this = T(value_ & bits);
  }
  friend bool operator==(const Graphics_Property& a, const Graphics_Property& b) { return a.value_ == b.value_; }
  friend bool operator==(const Graphics_Property& a, const T& b) { return a.value_ == b; }
  // For Assign, which tells the object once for all its properties.
  void set_quietly(const T& value) { value_ = value; }

private:
  TGraphicsObject* owner_;  // not owned: the object the property belongs to
  T value_;
};

class TFont : public TGraphicsObject {
public:
  TFont() = default;
  // Takes all of other's properties; one OnChange when anything differs.
  void Assign(const TFont& other);

  Graphics_Property<std::string> Name{this, "Tahoma"};  // Windows-1250
  Graphics_Property<int> Size{this, 8};                 // points
  Graphics_Property<TColor> Color{this, clWindowText};
  Graphics_Property<TFontStyles> Style{this, 0};
  Graphics_Property<TFontPitch> Pitch{this, TFontPitch::fpDefault};
  Graphics_Property<int> Charset{this, 238};

  // Height in pixels as the VCL gives it (negative: character height) at ppi. A height
  // set in pixels comes back as it was set; Size then holds the nearest whole points.
  int Height(int ppi = 96) const;
  void SetHeight(int height, int ppi = 96);
  // The average character width in pixels at ppi (LOGFONT's lfWidth): the letters are
  // stretched or narrowed to it. 0: the font's own width.
  int Width(int ppi = 96) const;
  void SetWidth(int width, int ppi = 96);

  QFont to_qfont(int ppi = 96) const;
  bool operator==(const TFont& other) const;

protected:
  void property_changed(const void* property) override;

private:
  int height_ = 0;  // pixels at height_ppi_ as set by SetHeight; 0: from Size
  int height_ppi_ = 96;
  int width_ = 0;   // pixels at width_ppi_ as set by SetWidth; 0: natural
  int width_ppi_ = 96;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The ends of a line: flat at its end points (the cosmetic pen's), or squared off half
// the pen's width beyond them, so that the wide lines of a frame close at its corners.
enum class TPenEndCap { pecFlat, pecSquare };
enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TPen : public TGraphicsObject {
public:
  void Assign(const TPen& other);
  Graphics_Property<TColor> Color{this, clBlack};
  Graphics_Property<int> Width{this, 1};
  Graphics_Property<TPenStyle> Style{this, TPenStyle::psSolid};
  Graphics_Property<TPenEndCap> EndCap{this, TPenEndCap::pecFlat};
  // A user dash pattern in pen widths (on, off, ...); empty: by Style. Read by each
  // drawing call; changing it tells nobody.
  std::vector<double> dashes;
};

class TBrush : public TGraphicsObject {
public:
  void Assign(const TBrush& other);
  Graphics_Property<TColor> Color{this, clWhite};
  Graphics_Property<TBrushStyle> Style{this, TBrushStyle::bsSolid};
};

// DrawText flags (the Win32 values).
enum : unsigned {
  DT_LEFT = 0x0, DT_TOP = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_EDITCONTROL = 0x2000,
  DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_WORD_ELLIPSIS = 0x40000,
  // With DT_EXPANDTABS: bits 8-15 give the tab size in average characters (8 without it);
  // those bits then mean nothing else.
  DT_TABSTOP = 0x80,
};

// Mapping modes (SetMapMode): logical units are device pixels, or the window's extents
// are stretched onto the viewport's.
enum : int { MM_TEXT = 1, MM_ANISOTROPIC = 8 };

// Background modes (SetBkMode).
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// DrawEdge edges and sides (the Win32 values).
enum : unsigned {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
  BF_TOPLEFT = BF_TOP | BF_LEFT, BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
  BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM, BF_MIDDLE = 0x800, BF_ADJUST = 0x2000,
};

// DrawState: what to draw and how (the Win32 values this stand-in knows).
// DSS_MONO: the picture's dark parts (or the text) in one colour, the brush's of the
// call; black when the call names none.
enum : unsigned { DST_TEXT = 0x1, DST_BITMAP = 0x4, DSS_NORMAL = 0x0, DSS_DISABLED = 0x20, DSS_MONO = 0x80 };

class TBitmap;

class TCanvas : public TPersistent {
public:
  TCanvas();  // measure-only until a device is given
  ~TCanvas() override;

  TFont Font;
  TPen Pen;
  TBrush Brush;
  int PixelsPerInch = 96;

  // A device to draw on (a bitmap's image, a printer); not owned. One painter serves
  // every call until release_painter, the next set_device or the canvas's end.
  void set_device(QPaintDevice* device);
  void release_painter();
  // The painter of a paint in progress and the area it repaints; not owned. Null ends it.
  void set_painter(QPainter* painter, const QRect& paint_area = QRect());
  bool HandleAllocated() const { return painter_ || device_; }

  // The part of the device the drawing may change: the area of the paint in progress,
  // narrowed by the clipping set meanwhile; the device's size otherwise, empty without
  // a device.
  TRect ClipRect() const;
  // Narrows the clipping to r (until RestoreDC).
  void IntersectClipRect(const TRect& r);
  // Saves clipping, background mode and colour; returns the saved level (1, 2, ...),
  // 0 without a device.
  int SaveDC();
  // Back to the state saved at level (negative: that many levels back); false for a
  // level that was never saved.
  bool RestoreDC(int level = -1);
  // How DrawText fills behind its lines: TRANSPARENT (as given) or OPAQUE in the
  // background colour. TextOut and TextRect go by Brush as the VCL's do. Returns the
  // mode before.
  int SetBkMode(int mode);
  int GetBkMode() const { return bk_mode_; }
  TColor SetBkColor(TColor color);

  TPoint PenPos;
  void MoveTo(int x, int y) { PenPos = {x, y}; }
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Ellipse(int x1, int y1, int x2, int y2);
  // A rectangle with corners rounded by ellipses of w x h.
  void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void TextOut(int x, int y, std::string_view text);
  void TextRect(const TRect& r, int x, int y, std::string_view text);
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  // Draws the bitmap blended over what is there at opacity (255 opaque, 0 nothing).
  void Draw(int x, int y, const TBitmap& bitmap, uint8_t opacity = 255);
  void StretchDraw(const TRect& r, const TBitmap& bitmap);
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // DrawText: lays out text in r by the DT_* flags and draws it (nothing is drawn with
  // DT_CALCRECT, which sets r to the text's extent instead). Returns the text height.
  // With the Symbol font the bytes 0xD6 and 0xE5 are the radical and summation signs.
  int DrawText(std::string_view text, TRect& r, unsigned flags);
  int DrawText(std::u16string_view text, TRect& r, unsigned flags);
  // DrawText that also tells how many characters of text it laid out on the lines that
  // fit in r's height (at least one line): DRAWTEXTPARAMS' uiLengthDrawn. With
  // DT_WORDBREAK the lines break as a text layout breaks them (DT_EDITCONTROL: inside a
  // word too long for a line).
  int DrawTextEx(std::string_view text, TRect& r, unsigned flags, int* length_drawn);
  int DrawTextEx(std::u16string_view text, TRect& r, unsigned flags, int* length_drawn);
  // TextOut along a direction in tenths of a degree counter-clockwise (a LOGFONT's
  // escapement): at 900 the text runs upwards from (x, y).
  void TextOutAngle(int x, int y, std::string_view text, int escapement);
  // The arc of the ellipse in (x1, y1, x2, y2) from the ray towards (x3, y3)
  // counter-clockwise to the ray towards (x4, y4), in Pen; a full ellipse when the rays
  // coincide.
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // A picture at the logical point (x, y), pixel for pixel whatever the mapping.
  void SetDIBitsToDevice(int x, int y, const QImage& image);
  // A picture stretched over the logical rectangle r.
  void StretchDIBits(const TRect& r, const QImage& image);

  // Mapping: in MM_ANISOTROPIC a logical point p lands on the device at
  // (p - window origin) x viewport extent / window extent + viewport origin, for drawing,
  // clipping and text alike; text is measured in logical units. Each returns the value
  // it replaces.
  int SetMapMode(int mode);
  int GetMapMode() const { return map_mode_; }
  TSize SetWindowExtEx(int width, int height);
  TSize SetViewportExtEx(int width, int height);
  TPoint SetWindowOrgEx(int x, int y);
  TPoint SetViewportOrgEx(int x, int y);

  // DrawEdge: the 3-D edges of r in the button colours; with BF_ADJUST r shrinks to
  // the inside. False for no edge.
  bool DrawEdge(TRect& r, unsigned edge, unsigned sides);
  // DrawState's text and picture cases: at (x, y), normal or in the disabled look
  // (embossed grey). flags: DST_TEXT or DST_BITMAP, with DSS_NORMAL or DSS_DISABLED.
  bool DrawState(unsigned flags, int x, int y, std::string_view text, const TBitmap* bitmap = nullptr);
  // DrawState with the colour DSS_MONO draws in.
  bool DrawState(unsigned flags, int x, int y, std::string_view text, const TBitmap* bitmap, TColor mono_color);

  // The measurements of Font at PixelsPerInch, kept per font state.
  const QFont& qfont() const;
  const QFontMetrics& metrics() const;
  // The advance of a line in the current font, measured once per font.
  int text_advance(const QString& line) const;
  // Forgets the advances measured so far, the fonts staying measured: the texts a grid
  // measured are those of the document it showed.
  void forget_text_advances();
  // Product text as Qt shows it in Font: Windows-1250, with the Symbol font's signs.
  QString text_for_font(std::string_view text) const;

private:
  struct Font_Cache;
  struct Saved_State {
    int bk_mode;
    TColor bk_color;
    bool clipped;
    QRect clip;
  };
  class Painter_Scope;
  int draw_text(const QString& text, TRect& r, unsigned flags, int* length_drawn = nullptr);
  // The characters of text on its first max_lines lines of width, as DrawText lays them out.
  int laid_out_length(const QString& text, unsigned flags, int width, int max_lines) const;
  // The device text is measured on: the bitmap's or printer's own, else the screen's.
  QPaintDevice* measure_device() const { return device_; }
  void apply_mapping(QPainter* painter) const;
  int map_mode_ = MM_TEXT;
  bool mapping_applied_ = false;            // a painter holds a transform of ours
  TSize window_ext_{1, 1}, viewport_ext_{1, 1};
  TPoint window_org_{0, 0}, viewport_org_{0, 0};
  QPainter* painter();  // the painter to draw with, opened on the device on first use; null
  QPaintDevice* device_ = nullptr;          // not owned
  QPainter* painter_ = nullptr;             // not owned
  std::unique_ptr<QPainter> own_painter_;   // on device_
  QRect paint_area_;                        // of the paint in progress
  bool clipped_ = false;                    // clip_ narrows the drawing
  QRect clip_;
  std::vector<Saved_State> saved_;
  int bk_mode_ = TRANSPARENT;
  TColor bk_color_ = clWhite;
  std::unique_ptr<Font_Cache> fonts_;
};

// A LOGFONT as a font at ppi: its height and average character width in pixels,
// weight, italic, underline, strike-out, character set and face name.
void assign_logfont(TFont& font, const win::LOGFONTA& logfont, int ppi);

// A device-independent bitmap: BITMAPINFO (the 40-byte BITMAPINFOHEADER and any
// palette) and the bits, rows bottom-up, each padded to 4 bytes; little-endian.
struct Dib {
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
};
// 24 bits a pixel, or 32 with the alpha for an image that has one.
Dib dib_from_image(const QImage& image);
// The picture of a DIB of 1, 4, 8, 24 or 32 bits a pixel without compression (top-down
// when the height is negative); a null image when the header, palette or bits do not
// hold together.
QImage image_from_dib(const uint8_t* info, size_t info_size, const uint8_t* bits, size_t bits_size);

// pf24bit: opaque pixels; pf32bit: pixels with their alpha, drawn blended.
enum class TPixelFormat { pf24bit, pf32bit };

class TBitmap : public TPersistent {
public:
  TBitmap();
  ~TBitmap() override;

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  // New area is white (opaque); the pixel format stays.
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const;
  // To pf32bit the pixels stay opaque; to pf24bit their alpha is dropped.
  void SetPixelFormat(TPixelFormat format);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  bool Empty() const { return image_.isNull() || image_.width() == 0; }
  TCanvas* Canvas() { return &canvas_; }
  void Assign(const TBitmap& other);
  // An image with an alpha channel gives a pf32bit bitmap, any other pf24bit.
  void Assign(const QImage& image);
  [[nodiscard]] Kv_Status LoadFromFile(std::string_view cp1250_path);
  // A picture of the program's resources by its name: the resource ":/resources/<name>"
  // as a PNG, BMP or XPM file.
  [[nodiscard]] Kv_Status LoadFromResourceName(std::string_view name);
  // PNG or BMP by extension, written whole.
  [[nodiscard]] Kv_Status SaveToFile(std::string_view cp1250_path) const;

  bool Transparent = false;
  TColor TransparentColor = clDefault;

  // The picture; any drawing in progress is finished first.
  const QImage& image() const;

private:
  QImage image_;
  mutable TCanvas canvas_;
};

}  // namespace vcl
