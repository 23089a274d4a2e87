/*
 * Returns a bounded copy, with lengths outside 0 to 14 clamped.
 */
#include "estimate/cpv_codes.h"

#include "kv/kvtxlib/kv_cstr.h"

const char* cpv_prefix(const char* text, int n) {
  static char buffer[15];
  if (n < 0) n = 0;
  if (n > 14) n = 14;
  str_copy_n(buffer, text, n + 1);
  return buffer;
}
