/*
 * Scales by a fraction on 64-bit magnitudes and puts the sign back last.
 */
#include "platform/win/gdi.h"

#include <cstdlib>
#include <limits>

namespace win {

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t p = uint64_t(product < 0 ? -product : product);
  const uint64_t d = uint64_t(std::llabs(int64_t(denominator)));
  // MulDiv(-5, 1, 2) gives (5 + 1) / 2 = 3, hence -3.
  const uint64_t q = (p + d / 2) / d;  // half away from zero on the magnitude
  // A negative result may be one larger in magnitude.
  if (q > uint64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1u : 0u)) return -1;
  return negative ? int(-int64_t(q)) : int(q);
}

}  // namespace win
