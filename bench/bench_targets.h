#pragma once
// The figures the road's speed and memory are held to: each printed on one line with its
// target and whether it is met, in one form, so that `make bench | grep '^target:'` lists
// every figure of a run beside its target.
#include <cstdio>

namespace bench_support {

// "target: <figure>: <value><unit> (at most <bound><unit>): met" (or "NOT met").
inline void print_target(const char* figure, double value, double at_most, const char* unit, int decimals = 2) {
  std::printf("target: %s: %.*f%s (at most %.*f%s): %s\n", figure, decimals, value, unit, decimals, at_most, unit,
              value <= at_most ? "met" : "NOT met");
}

// The targets.
// The whole road's time and instructions over our own extraction's (vessaro-batch --stop
// pdf2xml), on each bill under each goal template.
constexpr double ROAD_TO_EXTRACTION = 1.2;
constexpr int TARGET_PAGES = 199;     // the bills the peak is measured on
constexpr double PEAK_MIB = 32;       // the road's peak on them
constexpr double MIB_PER_PAGE = 0.1;  // the peak's growth per page, 50 to 3,200 pages

}  // namespace bench_support
