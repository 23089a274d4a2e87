// Patterns and shadings as the output device takes them: one fill of the area each paints.
// Left to Poppler, a tiling pattern is drawn cell by cell (a cell of 0.01 pt over a page
// is ten billion form drawings) and a shading strip by strip or triangle by triangle;
// either way a gradient behind a table header reaches the page as thousands of small
// fills, which the text-layout writer takes for rules.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <GfxState.h>

#include "pdf/page_work.h"
#include "pdf/read_output_dev.h"

namespace {

// The colour a pattern stands for when it has none of its own (a coloured pattern's
// cells paint their own colours): a light grey, as a viewer's eye takes a fine pattern.
constexpr std::uint32_t patterned_colour = 0xD0D0D0;

// As paths and fills take their colours: component x 255 / 65536.
std::uint32_t shading_colorref(const GfxRGB& rgb) {
  auto byte = [](GfxColorComp c) {
    long long v = static_cast<long long>(c) * 255 / 65536;
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, 255));
  };
  return byte(rgb.r) | byte(rgb.g) << 8 | byte(rgb.b) << 16;
}

std::uint32_t colorref_of(GfxColorSpace* space, const GfxColor& colour) {
  if (!space) return patterned_colour;
  GfxRGB rgb;
  space->getRGB(&colour, &rgb);
  return shading_colorref(rgb);
}

void add_point(Path_Box& box, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!box.any) {
    box = Path_Box{x, y, x, y, true};
    return;
  }
  box.x1 = std::min(box.x1, x);
  box.y1 = std::min(box.y1, y);
  box.x2 = std::max(box.x2, x);
  box.y2 = std::max(box.y2, y);
}

// A point of the shading's space (the user space at the time of painting) on the page.
void add_user_point(Path_Box& box, GfxState* state, double x, double y) {
  double dx, dy;
  state->transform(x, y, &dx, &dy);
  add_point(box, dx, dy);
}

}  // namespace

void ReadOutputDev::saveTextPos(GfxState*) { painting_text_pattern_ = true; }
void ReadOutputDev::restoreTextPos(GfxState*) { painting_text_pattern_ = false; }

void ReadOutputDev::fill_painted_area(GfxState* state, std::uint32_t colour, const Path_Box& area_given) {
  meter_->charge_operations(1);
  if (meter_->stopped() || painting_text_pattern_) return;
  double x1, y1, x2, y2;
  state->getClipBBox(&x1, &y1, &x2, &y2);
  x1 = std::max(x1, 0.0);
  y1 = std::max(y1, 0.0);
  x2 = std::min(x2, page_width_);
  y2 = std::min(y2, page_height_);
  if (area_given.any) {
    x1 = std::max(x1, area_given.x1);
    y1 = std::max(y1, area_given.y1);
    x2 = std::min(x2, area_given.x2);
    y2 = std::min(y2, area_given.y2);
  }
  if (!(x2 > x1 && y2 > y1)) return;  // also a box of NaNs
  meter_->charge_path(5);
  if (meter_->stopped()) return;
  // The rectangle as "re f" makes it: four corners, closed on the first.
  Pdf_Raw_Subpath area;
  const float l = static_cast<float>(x1), t = static_cast<float>(y1), r = static_cast<float>(x2),
              b = static_cast<float>(y2);
  area.points = {{l, b}, {r, b}, {r, t}, {l, t}, {l, b}};
  area.curve.assign(area.points.size(), false);
  make_queued_calls();
  builder_->fill(colour, {area});
}

bool ReadOutputDev::tilingPatternFill(GfxState* state, Gfx*, Catalog*, GfxTilingPattern*, const double*, int, int,
                                      int, int, double, double) {
  // An uncoloured pattern paints in the colour Poppler has set as the fill colour; for a
  // coloured one it sets black in DeviceGray. (The pattern object itself is not asked:
  // Poppler exports no type information of it, which a sanitized build's checks need.)
  std::uint32_t colour = patterned_colour;
  GfxColorSpace* space = state->getFillColorSpace();
  const GfxColor* fill = state->getFillColor();
  if (space && fill && !(space->getMode() == csDeviceGray && fill->c[0] == 0)) {
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    colour = shading_colorref(rgb);
  }
  fill_painted_area(state, colour, Path_Box{});
  return true;  // drawn, whatever the number of cells
}

bool ReadOutputDev::functionShadedFill(GfxState* state, GfxFunctionShading* shading) {
  double x0, y0, x1, y1;
  shading->getDomain(&x0, &y0, &x1, &y1);
  GfxColor colour{};
  shading->getColor((x0 + x1) / 2, (y0 + y1) / 2, &colour);
  // The domain, through the shading's own matrix, is all it paints.
  const double* m = shading->getMatrix();
  Path_Box area;
  for (double x : {x0, x1})
    for (double y : {y0, y1}) add_user_point(area, state, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]);
  fill_painted_area(state, colorref_of(shading->getColorSpace(), colour), area);
  return true;
}

bool ReadOutputDev::axialShadedFill(GfxState* state, GfxAxialShading* shading, double t_min, double t_max) {
  GfxColor colour{};
  shading->getColor((t_min + t_max) / 2, &colour);
  fill_painted_area(state, colorref_of(shading->getColorSpace(), colour), Path_Box{});
  return true;
}

bool ReadOutputDev::radialShadedFill(GfxState* state, GfxRadialShading* shading, double s_min, double s_max) {
  GfxColor colour{};
  shading->getColor((s_min + s_max) / 2, &colour);
  fill_painted_area(state, colorref_of(shading->getColorSpace(), colour), Path_Box{});
  return true;
}

bool ReadOutputDev::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) {
  const int n = shading->getNTriangles();
  if (n <= 0) return true;
  // The triangles' corners bound what the mesh paints; reading them costs a fraction of
  // what parsing them did.
  Path_Box area;
  GfxColor first{};
  for (int i = 0; i < n; ++i) {
    double x[3], y[3];
    if (shading->isParameterized()) {
      double t[3];
      shading->getTriangle(i, &x[0], &y[0], &t[0], &x[1], &y[1], &t[1], &x[2], &y[2], &t[2]);
      if (i == 0) shading->getParameterizedColor(t[0], &first);
    } else {
      GfxColor c[3];
      shading->getTriangle(i, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
      if (i == 0) first = c[0];
    }
    for (int k = 0; k < 3; ++k) add_user_point(area, state, x[k], y[k]);
  }
  if (!area.any) return true;
  fill_painted_area(state, colorref_of(shading->getColorSpace(), first), area);
  return true;
}

bool ReadOutputDev::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) {
  const int n = shading->getNPatches();
  if (n <= 0) return true;
  // A patch lies within the hull of its control points.
  Path_Box area;
  for (int i = 0; i < n; ++i) {
    const GfxPatch* patch = shading->getPatch(i);
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) add_user_point(area, state, patch->x[a][b], patch->y[a][b]);
  }
  if (!area.any) return true;
  const GfxPatch* patch = shading->getPatch(0);
  GfxColor first{};
  if (shading->isParameterized()) {
    shading->getParameterizedColor(patch->color[0][0].c[0], &first);
  } else {
    const int comps = std::clamp(shading->getColorSpace()->getNComps(), 0, gfxColorMaxComps);
    for (int k = 0; k < comps; ++k) first.c[k] = dblToCol(patch->color[0][0].c[k]);
  }
  fill_painted_area(state, colorref_of(shading->getColorSpace(), first), area);
  return true;
}
