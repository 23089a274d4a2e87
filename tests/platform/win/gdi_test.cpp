#include "platform/win/gdi.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Gdi_MulDiv, RoundsHalfAwayFromZeroWithAWideProduct) {
  struct Row {
    int number, numerator, denominator, expected;
  };
  const Row rows[] = {
      {10, 600, 96, 63},            // 62.5 rounds up
      {-10, 600, 96, -63},          // and down below zero
      {10, -600, 96, -63},
      {-10, -600, -96, -63},
      {5, 1, 2, 3},                 // 2.5
      {-5, 1, 2, -3},
      {7, 1, 3, 2},                 // 2.33
      {-8, 1, 3, -3},               // -2.67
      {100000, 100000, 100000, 100000},  // the product is past 32 bits
      {INT_MAX, 2, 2, INT_MAX},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MAX, 2, 1, -1},          // the result does not fit
      {1, 1, 0, -1},                // division by 0
      {0, 5, 7, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(win::MulDiv(r.number, r.numerator, r.denominator), r.expected)
        << r.number << " * " << r.numerator << " / " << r.denominator;
}

}  // namespace
