#pragma once
// LOGFONTA, the GDI's description of a font (60 bytes, as the report engine keeps its
// font tables), and its conversion to and from a TFont at a resolution.
#include <cstdint>

#include "platform/vcl/vcl_graphics.h"

namespace vcl {

enum : int32_t { FW_NORMAL = 400, FW_BOLD = 700 };
enum : uint8_t {
  OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0, PROOF_QUALITY = 2,
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
};
inline constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  int32_t lfHeight = 0;  // pixels; negative: the character height, positive: the cell height
  int32_t lfWidth = 0;   // average character width; 0: the font's own
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = FW_NORMAL;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = OUT_DEFAULT_PRECIS;
  uint8_t lfClipPrecision = CLIP_DEFAULT_PRECIS;
  uint8_t lfQuality = DEFAULT_QUALITY;
  uint8_t lfPitchAndFamily = DEFAULT_PITCH;
  char lfFaceName[LF_FACESIZE] = {};  // Windows-1250, zero-terminated
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is the GDI's 60-byte record");

// The font as a LOGFONTA at ppi: its height in pixels there (lfHeight negative, as
// the VCL's font handles have it), weight, styles, character set, pitch and name (cut
// to 31 bytes).
LOGFONTA logfont_of(const TFont& font, int ppi);
// The font a LOGFONTA describes at ppi (lfWidth, escapement and precision are not
// kept); colour untouched. A weight of 600 or more is bold.
void font_from_logfont(const LOGFONTA& logfont, int ppi, TFont& font);

}  // namespace vcl
