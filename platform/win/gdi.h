#pragma once
// The plain GDI data that portable code hands to the windows: the LOGFONT record of a
// font table and MulDiv, the scaling every resolution change goes through.
#include <cstdint>

namespace win {

// LOGFONT as the product fills it (60 bytes; heights in pixels at some resolution,
// negative for the character height without internal leading).
struct LOGFONTA {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;   // tenths of a degree, counter-clockwise
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;     // 700 bold
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 238;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};   // Windows-1250, zero-terminated
};
static_assert(sizeof(LOGFONTA) == 60);

inline constexpr uint8_t OUT_TT_PRECIS = 4;
inline constexpr uint8_t PROOF_QUALITY = 2;

// number x numerator / denominator with a 64-bit product, rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);

}  // namespace win
