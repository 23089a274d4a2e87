/*
 * Packs year, month and day into the date's 16-bit word.
 */
#include "kv/kvtxlib/kv_date.h"

void Kv_Short_Date::set(int year, int month, int day) {
  // 2024-03-15 gives 24 << 9 | 15 << 4 | 3 = 0x30F3.
  unsigned y = unsigned(year - 2000) & 0x7F;
  set_packed(uint16_t(y << 9 | (unsigned(day) & 0x1F) << 4 | (unsigned(month) & 0x0F)));
}
