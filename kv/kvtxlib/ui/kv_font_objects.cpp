/*
 * Converts between the plain font description and the VCL font object, and builds the three pens
 * for report edges. The overload that takes a printer only asks it for its kind and resolution and
 * passes both on, so the pen rules live in one place. The caller owns the returned pens.
 */
#include "kv/kvtxlib/ui/kv_font_objects.h"

#include "platform/vcl/vcl_printers.h"

using namespace vcl;

void kv_font_object(const Kv_Font_Request& r, TFont& font) {
  font.Name = r.name;
  font.Size = r.size_points;
  font.Style = r.styles;
  font.Pitch = r.pitch == Kv_Font_Pitch::fixed      ? TFontPitch::fpFixed
               : r.pitch == Kv_Font_Pitch::variable ? TFontPitch::fpVariable
                                                    : TFontPitch::fpDefault;
  font.Charset = r.charset;
  font.Color = clBlack;
}

// Inverse of kv_font_object, except that the font's colour is not carried over.
Kv_Font_Request kv_font_request(const TFont& font) {
  Kv_Font_Request r;
  r.name = font.Name;
  r.size_points = font.Size;
  r.styles = font.Style;
  r.pitch = font.Pitch == TFontPitch::fpFixed      ? Kv_Font_Pitch::fixed
            : font.Pitch == TFontPitch::fpVariable ? Kv_Font_Pitch::variable
                                                   : Kv_Font_Pitch::default_pitch;
  r.charset = font.Charset;
  return r;
}

std::array<std::unique_ptr<TPen>, 3> make_print_pens(const Kv_Print_Elements& elements, bool is_pdf, int resolution_x) {
  std::array<std::unique_ptr<TPen>, 3> pens;
  for (int i = 0; i < 2; ++i) {
    pens[size_t(i)] = std::make_unique<TPen>();
    pens[size_t(i)]->Color = clBlack;
    pens[size_t(i)]->Width = elements.edges[size_t(i)].width;
  }
  auto dotted = std::make_unique<TPen>();
  dotted->Color = clBlack;
  // At least 1, because the dash lengths below are divided by it.
  const int width = std::max(1, elements.edges[2].width);
  if (is_pdf) {
    dotted->Style = TPenStyle::psDot;
    dotted->Width = 2 * width;
  } else {
    dotted->Width = width;
    // Example: 600 pixels per inch gives a scale of 6.25; with width 2 the dashes become 3.125 and
    // 6.25 pen widths, thus 6.25 pixels on and 12.5 off.
    const double scale = (resolution_x > 0 ? resolution_x : 600) / 96.0;
    // Qt counts dashes in pen widths; the pattern is in device pixels.
    dotted->dashes = {1 * scale / width, 2 * scale / width};
  }
  pens[2] = std::move(dotted);
  return pens;
}

std::array<std::unique_ptr<TPen>, 3> make_print_pens(const Kv_Print_Elements& elements, const TPrinter* printer) {
  if (!printer) return make_print_pens(elements, false, 0);
  return make_print_pens(elements, printer->is_pdf(), printer->GetDeviceCaps(LOGPIXELSX));
}
