/*
 * Turns font descriptions into LOGFONT records, one at a time or as whole tables, which are plain
 * vectors owned by the caller.
 */
#include "kv/kvtxlib/ui/kv_logfonts.h"

#include <algorithm>
#include <cstring>

win::LOGFONTA kv_logfont(const Kv_Font_Request& font, int pixels_per_inch) {
  win::LOGFONTA lf;
  // Example: 10 points at 96 pixels per inch is 13.33, rounded to -13; the negative sign asks for
  // character height rather than cell height.
  lf.lfHeight = -win::MulDiv(font.size_points, pixels_per_inch, 72);
  lf.lfWeight = (font.styles & kv_font_bold) ? 700 : 400;
  lf.lfItalic = (font.styles & kv_font_italic) ? 1 : 0;
  lf.lfUnderline = (font.styles & kv_font_underline) ? 1 : 0;
  lf.lfStrikeOut = (font.styles & kv_font_strike_out) ? 1 : 0;
  lf.lfCharSet = uint8_t(font.charset);
  lf.lfPitchAndFamily = font.pitch == Kv_Font_Pitch::fixed ? 1 : font.pitch == Kv_Font_Pitch::variable ? 2 : 0;
  // Copies at most one byte less than the field holds, so a long name never overwrites the last
  // byte, which is left for the terminator.
  std::memcpy(lf.lfFaceName, font.name.data(), std::min(font.name.size(), sizeof lf.lfFaceName - 1));
  return lf;
}

Kv_Logfonts make_logfonts(const Kv_Text_Element* elements, int count, std::span<const Kv_Font_Entry> fonts,
                          int pixels_per_inch) {
  Kv_Logfonts out;
  if (count <= 0) return out;
  out.resize(size_t(count));
  if (fonts.empty()) return out;
  for (int i = 0; i < count; ++i) {
    // The tables come from settings files: a font index is checked, not trusted.
    const int wanted = elements ? elements[i].font_index : i;
    const size_t index = wanted >= 0 && size_t(wanted) < fonts.size() ? size_t(wanted) : 0;
    out[size_t(i)] = kv_logfont(fonts[index].font, pixels_per_inch);
  }
  return out;
}

// Swapping with a temporary releases the storage as well; clear() would keep the capacity.
void free_logfonts(Kv_Logfonts& logfonts) { Kv_Logfonts().swap(logfonts); }

Kv_Logfonts join_logfonts(const Kv_Logfonts& a, const Kv_Logfonts& b) {
  Kv_Logfonts out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}
