// PDF extraction over a large dense printout: the load through Poppler into page
// objects, the text-layout XML write, both together (the conversion's first step), and
// pdftotext -bbox-layout over the same file as the yardstick (same PDF core).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench_printout.h"
#include "pdf/pdf_tree.h"

namespace {

using bench_support::large_pdf;
using bench_support::load_quietly;

void set_rates(benchmark::State& state, int pages, double bytes = 0) {
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages"] = pages;
  // SetBytesProcessed wants the total of the run, so the bytes of one iteration are multiplied by
  // the iterations; with bytes left at 0 no byte rate is shown.
  if (bytes > 0) state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

void BM_PdfLoad(benchmark::State& state) {
  const std::string& pdf = large_pdf();
  int pages = 0;
  for (auto _ : state) {
    // A new loader for each iteration, so its construction and destruction are part of the
    // measured time.
    KV::PdfToXml loader;
    if (!load_quietly(loader, pdf)) {
      state.SkipWithError("load failed");
      return;
    }
    pages = loader.page_count();
  }
  set_rates(state, pages);
}

void BM_Pdf2xmlWrite(benchmark::State& state) {
  // Loaded once, before the loop: only save_xml is timed, run again and again on the same loaded
  // pages.
  KV::PdfToXml loader;
  if (!load_quietly(loader, large_pdf())) {
    state.SkipWithError("load failed");
    return;
  }
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  const std::string out = bench_support::folder() + "write.xml";
  for (auto _ : state) {
    if (!loader.save_xml(out).ok()) {
      state.SkipWithError("write failed");
      return;
    }
  }
  std::error_code ec;
  set_rates(state, loader.page_count(), double(std::filesystem::file_size(out, ec)));
}

// What `vessaro-batch --stop pdf2xml` does, without the process start.
void BM_PdfLoadAndWrite(benchmark::State& state) {
  const std::string& pdf = large_pdf();
  const std::string out = bench_support::folder() + "road.xml";
  int pages = 0;
  for (auto _ : state) {
    KV::PdfToXml loader;
    if (!load_quietly(loader, pdf)) {
      state.SkipWithError("load failed");
      return;
    }
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    if (!loader.save_xml(out).ok()) {
      state.SkipWithError("write failed");
      return;
    }
    pages = loader.page_count();
  }
  set_rates(state, pages);
}

void BM_PdftotextBboxLayout(benchmark::State& state) {
  // Skipped without the tool; the reporter then finds no time for this benchmark and prints no
  // ratio.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
    state.SkipWithError("pdftotext not installed (poppler-utils)");
    return;
  }
  const std::string command =
      "pdftotext -q -bbox-layout '" + large_pdf() + "' '" + bench_support::folder() + "pdftotext.html'";
  // Each iteration also pays for a shell and a process start, which the runs of our own loader do
  // not have.
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("pdftotext failed");
      return;
    }
  }
  // pdftotext reports no page count here, so our loader supplies it after the timed loop; a failed
  // load gives 0 pages.
  KV::PdfToXml loader;
  set_rates(state, load_quietly(loader, large_pdf()) ? loader.page_count() : 0);
}

// Wall time is used throughout because the work of pdftotext runs in a child process, whose
// processor time the benchmark's own CPU clock does not count.
BENCHMARK(BM_PdfLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Pdf2xmlWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_PdfLoadAndWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PdftotextBboxLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The console report plus the ratio of our extraction to pdftotext's.
class Ratio_Reporter : public benchmark::ConsoleReporter {
public:
  // Colour codes only on a terminal; output sent to a file or pipe stays plain.
  Ratio_Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // Keyed by the bare function name, without the suffixes that MinTime and UseRealTime add to
    // the full one, so Finalize can look it up. Failed runs and aggregates are left out, and a
    // later repetition replaces an earlier one. The times are per iteration in the benchmark's
    // unit.
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ours = times_.find("BM_PdfLoadAndWrite"), theirs = times_.find("BM_PdftotextBboxLayout");
    // Either time is missing when its benchmark was filtered out or failed. Both are in
    // milliseconds, so they divide directly: 300 against 200 prints 1.50x.
    if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) return;
    std::printf("pdf2xml (load + write) / pdftotext -bbox-layout: %.2fx (aim: at most 1.5x)\n",
                ours->second / theirs->second);
  }

private:
  std::map<std::string, double> times_;
};

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the run can be given the reporter with the ratio.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
