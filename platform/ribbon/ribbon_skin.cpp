/*
 * Paints button backgrounds and arrows in one of three colour schemes, and stretches a picture to
 * a wanted size in nine parts. The six button methods end in draw_background, which finds the
 * colours by state code and scheme index and gives the canvas its brush back. The stretched
 * picture is kept with the size it was made for: Draw goes through CheckCalculate, which rebuilds
 * it when the size differs, and LoadFromBitmap makes the kept size invalid.
 */
#include "platform/ribbon/ribbon_skin.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace vcl {

namespace {

struct State_Look {
  int state;
  TColor fill;
  TColor frame[3];  // by scheme: "Blue", "Silver", "Black"
};

// The warm highlight of the ribbon's own buttons; the frames follow the scheme.
constexpr State_Look state_looks[] = {
    {rss_hot, RGB(255, 231, 155), {RGB(219, 206, 153), RGB(198, 190, 160), RGB(168, 158, 128)}},
    {rss_hot_other, RGB(255, 244, 207), {RGB(219, 206, 153), RGB(198, 190, 160), RGB(168, 158, 128)}},
    {rss_pressed, RGB(252, 195, 106), {RGB(194, 145, 72), RGB(172, 142, 96), RGB(150, 118, 74)}},
    {rss_checked_hot, RGB(251, 176, 86), {RGB(194, 145, 72), RGB(172, 142, 96), RGB(150, 118, 74)}},
    {rss_checked, RGB(255, 213, 140), {RGB(194, 161, 100), RGB(176, 156, 118), RGB(156, 134, 94)}},
};

constexpr TColor arrow_colors[3] = {RGB(21, 66, 139), RGB(76, 83, 92), RGB(40, 40, 40)};

// The match is exact and case-sensitive. Whatever the name, the result is 0 to 2, so it can index
// the three-colour arrays unchecked.
int scheme_index(std::string_view name) {
  if (name == "Silver") return 1;
  if (name == "Black") return 2;
  return 0;
}

}  // namespace

// The name is kept as given, so scheme_name() returns an unknown name unchanged although it paints
// as "Blue".
TdxCustomRibbonSkin::TdxCustomRibbonSkin(std::string_view scheme_name)
    : scheme_(scheme_name), index_(scheme_index(scheme_name)) {}

// fill and frame stay untouched when the result is false, so a caller must test it before using
// them.
bool TdxCustomRibbonSkin::state_colors(int state, TColor& fill, TColor& frame) const {
  for (const State_Look& look : state_looks)
    if (look.state == state) {
      fill = look.fill;
      frame = look.frame[index_];
      return true;
    }
  return false;
}

TColor TdxCustomRibbonSkin::arrow_color(int state) const {
  // The pressed part's arrow is drawn darker.
  if (state == rss_pressed) return RGB(0, 0, 0);
  return arrow_colors[index_];
}

void TdxCustomRibbonSkin::draw_background(TCanvas* canvas, const TRect& r, int state, bool round) {
  TColor fill = 0, frame = 0;
  // Leaving here comes before the brush is changed, so there is nothing to restore.
  if (!canvas || r.Width() <= 0 || r.Height() <= 0 || !state_colors(state, fill, frame)) return;
  const TColor brush_color = canvas->Brush.Color;
  const TBrushStyle brush_style = canvas->Brush.Style;
  canvas->Brush.Style = TBrushStyle::bsSolid;
  canvas->Brush.Color = fill;
  // One pixel is left free on each side for the frame.
  canvas->FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  canvas->Brush.Color = frame;
  if (!round) {
    canvas->FrameRect(r);
  } else {
    // Four strips one pixel thick that stop short of the corners. For r = (0, 0, 22, 22) the top
    // strip runs from x = 1 up to 21, so pixels 0 and 21 of that row keep what was there.
    canvas->FillRect({r.left + 1, r.top, r.right - 1, r.top + 1});
    canvas->FillRect({r.left + 1, r.bottom - 1, r.right - 1, r.bottom});
    canvas->FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1});
    canvas->FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1});
  }
  canvas->Brush.Color = brush_color;
  canvas->Brush.Style = brush_style;
}

void TdxCustomRibbonSkin::DrawSmallButton(TCanvas* c, const TRect& r, int state) { draw_background(c, r, state, false); }
void TdxCustomRibbonSkin::DrawSmallButtonGlyphBackground(TCanvas* c, const TRect& r, int state) {
  draw_background(c, r, state, false);
}
void TdxCustomRibbonSkin::DrawSmallButtonDropButton(TCanvas* c, const TRect& r, int state) {
  draw_background(c, r, state, false);
}
void TdxCustomRibbonSkin::DrawLargeButton(TCanvas* c, const TRect& r, int state) { draw_background(c, r, state, true); }
void TdxCustomRibbonSkin::DrawLargeButtonGlyphBackground(TCanvas* c, const TRect& r, int state) {
  draw_background(c, r, state, true);
}
void TdxCustomRibbonSkin::DrawLargeButtonDropButton(TCanvas* c, const TRect& r, int state) {
  draw_background(c, r, state, true);
}

void TdxCustomRibbonSkin::DrawArrowDown(TCanvas* canvas, const TRect& r, int state) {
  if (!canvas) return;
  const TColor brush_color = canvas->Brush.Color;
  const TBrushStyle brush_style = canvas->Brush.Style;
  canvas->Brush.Style = TBrushStyle::bsSolid;
  // For a 5 x 4 rectangle the rows are 5, 3 and 1 pixels wide; at i = 3 the sides have crossed (3
  // < 2 fails) and the loop ends.
  canvas->Brush.Color = arrow_color(state);
  // Rows narrowing by a pixel on each side, from the top edge down.
  for (int i = 0; r.left + i < r.right - i && r.top + i < r.bottom; ++i)
    canvas->FillRect({r.left + i, r.top + i, r.right - i, r.top + i + 1});
  canvas->Brush.Color = brush_color;
  canvas->Brush.Style = brush_style;
}

// ---- TdxSkinnedRect ---------------------------------------------------------------

void TdxSkinnedRect::LoadFromBitmap(const TBitmap& bitmap, const TRect& source, const TRect& margins) {
  // A source reaching outside the bitmap is cut to it; one wholly outside becomes empty and so
  // leaves the face empty.
  const QRect part = QRect(source.left, source.top, source.Width(), source.Height()).intersected(
      QRect(0, 0, bitmap.Width(), bitmap.Height()));
  source_.Assign(bitmap.Empty() || part.isEmpty() ? QImage()
                                                 : bitmap.image().copy(part).convertToFormat(QImage::Format_ARGB32));
  margins_ = margins;
  // A size of -1 never equals a clamped size, so the next CheckCalculate rebuilds even for the
  // size used before.
  width_ = height_ = -1;
  picture_.Assign(QImage());
}

void TdxSkinnedRect::CheckCalculate(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  QImage out(width, height, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  if (!source_.Empty() && width > 0 && height > 0) {
    const QImage& in = source_.image();
    const int sw = in.width(), sh = in.height();
    // Borders as wide as asked, but never more than the source or the target holds.
    auto border = [](int first, int second, int source, int target, int& a, int& b) {
      // With margins 10 and 10, a source of 30 and a target of 12, both start at 10; as 20 exceeds
      // 12, they become min(10, 6) = 6 and min(10, 12 - 6) = 6.
      a = std::clamp(first, 0, source);
      b = std::clamp(second, 0, source - a);
      if (a + b > target) {
        a = std::min(a, target / 2);
        b = std::min(b, target - a);
      }
    };
    int l, r, t, b;
    border(margins_.left, margins_.right, sw, width, l, r);
    border(margins_.top, margins_.bottom, sh, height, t, b);
    // Cut lines of the three columns and rows, in source and target. With a source 30 wide,
    // borders of 10 and a target of 50, the middle goes from 10 to 30 pixels while the borders
    // keep their width.
    const int sx[4] = {0, l, sw - r, sw}, sy[4] = {0, t, sh - b, sh};
    const int dx[4] = {0, l, width - r, width}, dy[4] = {0, t, height - b, height};
    QPainter p(&out);
    // Source mode copies alpha as it is instead of blending it with the transparent ground.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const QRect from(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
        const QRect to(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
        // A border of zero width, or a middle squeezed out by the borders, has nothing to draw.
        if (from.isEmpty() || to.isEmpty()) continue;
        // Each part scaled on its own, so no pixel of a neighbouring part bleeds in.
        p.drawImage(to, in.copy(from));
      }
  }
  picture_.Assign(out);
}

// Alpha is applied here and not in the kept picture, so changing it needs no rebuild.
void TdxSkinnedRect::Draw(TCanvas* canvas, const TRect& r) {
  if (!canvas || Empty()) return;
  CheckCalculate(r.Width(), r.Height());
  canvas->Draw(r.left, r.top, picture_, Alpha);
}

}  // namespace vcl
