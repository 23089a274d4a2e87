// Number texts: the formatting every grid cell, report line and exchange value goes
// through, and the parsing of printed numbers; texts per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "kv/kvtxlib/kv_numtext.h"

namespace {

// Values as estimates hold them: quantities, unit prices, amounts, a few large sums.
const std::vector<double>& values() {
  // Built once, on the first call, and then shared, so the formatters and the parser work through
  // the same 4096 numbers.
  static const std::vector<double> v = [] {
    std::vector<double> out;
    // Odd i gives a positive value, even i a negative one, and the second term drops out where i
    // is a multiple of 7: i = 1 gives 500123.456789, i = 7 gives 864.197523, i = 0 gives minus
    // zero.
    for (int i = 0; i < 4096; ++i) out.push_back((i % 2 ? 1 : -1) * (i * 123.456789 + (i % 7) * 1e6 / (i + 1)));
    return out;
  }();
  return v;
}

template <class Format>
void run(benchmark::State& state, Format format) {
  const std::vector<double>& v = values();
  const char before = kv_decimal_separator();
  // The separator set here outlives this function, so the one found before is put back after the
  // loop; fixing the comma keeps the figures independent of it.
  kv_set_decimal_separator(',');
  for (auto _ : state)
    for (double x : v) benchmark::DoNotOptimize(format(x));
  kv_set_decimal_separator(before);
  state.counters["texts/s"] =
      benchmark::Counter(double(v.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FmtFixedGrouped(benchmark::State& state) { run(state, [](double x) { return fmt_fixed(x, 2, true); }); }
void BM_FmtAmount2(benchmark::State& state) { run(state, [](double x) { return fmt_amount_2(x); }); }
void BM_FmtNumberN(benchmark::State& state) { run(state, [](double x) { return fmt_number_n(x, 3); }); }
void BM_FmtG15(benchmark::State& state) { run(state, [](double x) { return fmt_g15(x, true); }); }
void BM_FmtPrec(benchmark::State& state) { run(state, [](double x) { return fmt_prec(x, 6, false); }); }

void BM_StrToDouble(benchmark::State& state) {
  std::vector<std::vector<char>> texts;
  for (double x : values()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", x);
    // printf writes a point in the default C locale, while the parsing below runs with the comma
    // set.
    for (char* c = buffer; *c; ++c)
      if (*c == '.') *c = ',';
    // The + 1 keeps the closing zero: str_to_double gets only a pointer, no length.
    texts.emplace_back(buffer, buffer + std::char_traits<char>::length(buffer) + 1);
  }
  const char before = kv_decimal_separator();
  kv_set_decimal_separator(',');
  for (auto _ : state)
    for (const auto& t : texts) {
      double value = 0;
      benchmark::DoNotOptimize(str_to_double(t.data(), &value));
      benchmark::DoNotOptimize(value);
    }
  kv_set_decimal_separator(before);
  state.counters["texts/s"] =
      benchmark::Counter(double(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_FmtFixedGrouped);
BENCHMARK(BM_FmtAmount2);
BENCHMARK(BM_FmtNumberN);
BENCHMARK(BM_FmtG15);
BENCHMARK(BM_FmtPrec);
BENCHMARK(BM_StrToDouble);

}  // namespace

BENCHMARK_MAIN();
