/*
 * Converts a TFont to a LOGFONTA and back; heights are in pixels, so both directions need the same
 * ppi to give the same size.
 */
#include "platform/vcl/vcl_logfont.h"

#include <algorithm>
#include <cstring>

namespace vcl {

LOGFONTA logfont_of(const TFont& font, int ppi) {
  LOGFONTA lf;
  lf.lfHeight = font.Height(ppi);
  // Only two weights are written, so a 600 read as bold goes back out as 700.
  lf.lfWeight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.Style & fsItalic) ? 1 : 0;
  lf.lfUnderline = (font.Style & fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = (font.Style & fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = uint8_t(font.Charset);
  lf.lfPitchAndFamily = font.Pitch == TFontPitch::fpFixed      ? FIXED_PITCH
                        : font.Pitch == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                               : DEFAULT_PITCH;
  const std::string& name = font.Name.get();
  // At most 31 bytes are copied into the zeroed array, which keeps the closing zero.
  std::memcpy(lf.lfFaceName, name.data(), std::min(name.size(), size_t(LF_FACESIZE - 1)));
  return lf;
}

void font_from_logfont(const LOGFONTA& lf, int ppi, TFont& font) {
  // The bound matters for a name that fills all 32 bytes without a zero.
  const size_t length = strnlen(lf.lfFaceName, LF_FACESIZE);
  font.Name = std::string(lf.lfFaceName, length);
  TFontStyles style = 0;
  if (lf.lfWeight >= 600) style |= fsBold;
  if (lf.lfItalic) style |= fsItalic;
  if (lf.lfUnderline) style |= fsUnderline;
  if (lf.lfStrikeOut) style |= fsStrikeOut;
  font.Style = style;
  font.Charset = lf.lfCharSet;
  // The low two bits hold the pitch, the rest the family: 0x31 gives 1, fixed.
  const int pitch = lf.lfPitchAndFamily & 3;
  font.Pitch = pitch == FIXED_PITCH ? TFontPitch::fpFixed : pitch == VARIABLE_PITCH ? TFontPitch::fpVariable
                                                                                    : TFontPitch::fpDefault;
  if (lf.lfHeight != 0) font.SetHeight(lf.lfHeight, ppi);
}

}  // namespace vcl
