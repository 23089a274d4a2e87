// The whole conversion road (PDF -> text-layout XML -> table -> recognition -> estimate
// -> WTE XML) over the large printout, beside pdftotext -bbox-layout over the same file
// in the same run; prints the ratio of the two and the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench_printout.h"
#include "kv/kvtxlib/kv_ui.h"
#include "tools/harness/conversion_road.h"

namespace {

using bench_support::large_pdf;

void BM_WholeRoad(benchmark::State& state) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Road_Options options;
  options.template_index = 12;  // "Rodos": its column map is the generator's layout
  options.data_folder = bench_support::folder() + "data";
  const std::string out = bench_support::folder() + "road.wte.xml";
  int pages = 0;
  for (auto _ : state) {
    Road_Result r = convert_pdf_to_wte(large_pdf(), out, options);
    if (!r.ok()) {
      state.SkipWithError(r.message.c_str());
      return;
    }
    pages = r.page_count;
  }
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages"] = pages;
}

void BM_PdftotextBboxLayout(benchmark::State& state) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    state.SkipWithError("pdftotext not installed (poppler-utils)");
    return;
  }
  const std::string command =
      "pdftotext -q -bbox-layout '" + large_pdf() + "' '" + bench_support::folder() + "pdftotext.html'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("pdftotext failed");
      return;
    }
  }
}

BENCHMARK(BM_WholeRoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PdftotextBboxLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console report, then the ratio of the road to pdftotext and our peak memory.
class Ratio_Reporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
      std::printf("peak memory (this process): %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    const auto ours = times_.find("BM_WholeRoad"), theirs = times_.find("BM_PdftotextBboxLayout");
    if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) return;
    std::printf("whole road / pdftotext -bbox-layout: %.2fx (aim: at most 2x)\n", ours->second / theirs->second);
  }

private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
