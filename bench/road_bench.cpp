// The whole conversion road (PDF -> text-layout XML -> table -> recognition -> estimate
// -> WTE XML) over the large printout, beside pdftotext -bbox-layout over the same file
// in the same run.
//
// Two parts. The Google Benchmark part repeats the road inside this process (warm heap)
// and pdftotext. The paired part then runs the road once per fresh process of its own,
// as vessaro-batch does, alternating with pdftotext: each stage's time, processor time,
// page faults and peak memory, the whole road against our own extraction (the road's
// first stage, in the same process), against pdftotext, and the road process's peak
// memory, as medians.
// VESSARO_BENCH_RUNS sets the number of paired runs (default 7).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_children.h"
#include "bench_printout.h"
#include "bench_targets.h"
#include "kv/kvtxlib/kv_ui.h"
#include "convert/conversion_road.h"

namespace {

using bench_support::large_pdf;
using bench_support::load_average;
using bench_support::median;
using bench_support::run_child;
using bench_support::Child_Run;
using Clock = std::chrono::steady_clock;

constexpr int TEMPLATE_OF_THE_LAYOUT = bench_support::TEMPLATE_OF_THE_BILL;
constexpr const char* ONE_ROAD = "--one-road";  // the child's mode: one road, its figures on stdout

const char* const stage_names[ROAD_STAGE_COUNT] = {"extraction", "XML read", "table build",
                                                   "recognition", "import", "write"};

Road_Options road_options(const std::string& data_folder) {
  Road_Options options;
  options.template_index = TEMPLATE_OF_THE_LAYOUT;
  options.data_folder = data_folder;
  return options;
}

// The process's peak resident memory in KiB since it started or since the last reset.
long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Lowers the peak to the present resident memory; false where the kernel does not allow it.
bool reset_peak_rss() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return ok;
}

// The process's processor time (user and system) in seconds and its minor page faults so
// far. On a busy machine the processor time moves less than the wall clock, and on this
// machine's virtual memory every first touch of a page is dear: both show what a mend
// changes where the wall clock is lost in the noise.
double cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Time, processor time, page faults and peak memory of each stage of one road.
struct Stage_Figures {
  std::array<double, ROAD_STAGE_COUNT> seconds{};
  std::array<double, ROAD_STAGE_COUNT> cpu_seconds{};
  std::array<long, ROAD_STAGE_COUNT> faults{};
  std::array<long, ROAD_STAGE_COUNT> peak_kib{};
};

class Stage_Clock {
public:
  explicit Stage_Clock(bool with_memory) : with_memory_(with_memory) {}

  void operator()(Road_Stage s, bool begins) {
    const auto i = static_cast<size_t>(s);
    if (begins) {
      if (with_memory_) reset_peak_rss();
      cpu_started_ = cpu_seconds();
      faults_started_ = minor_faults();
      started_ = Clock::now();
      return;
    }
    figures.seconds[i] += std::chrono::duration<double>(Clock::now() - started_).count();
    figures.cpu_seconds[i] += cpu_seconds() - cpu_started_;
    figures.faults[i] += minor_faults() - faults_started_;
    if (with_memory_) figures.peak_kib[i] = peak_rss_kib();
  }

  Stage_Figures figures;

private:
  bool with_memory_;
  Clock::time_point started_;
  double cpu_started_ = 0;
  long faults_started_ = 0;
};

// --- In this process ---------------------------------------------------------------------

void BM_WholeRoad(benchmark::State& state) {
  const std::string& pdf = large_pdf();  // generated before the clock runs
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  const std::string out = bench_support::folder() + "road.wte.xml";
  Road_Options options = road_options(bench_support::folder() + "data");
  Stage_Clock stage_clock(false);
  options.on_stage = std::ref(stage_clock);
  int pages = 0;
  for (auto _ : state) {
    Road_Result r = convert_pdf_to_wte(pdf, out, options);
    if (!r.ok()) {
      state.SkipWithError(r.message.c_str());
      return;
    }
    pages = r.page_count;
  }
  for (int i = 0; i < ROAD_STAGE_COUNT; ++i)
    state.counters[std::string(stage_names[i]) + " ms"] =
        benchmark::Counter(stage_clock.figures.seconds[size_t(i)] * 1000.0, benchmark::Counter::kAvgIterations);
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

std::string pdftotext_command() {
  return "pdftotext -q -bbox-layout '" + large_pdf() + "' '" + bench_support::folder() + "pdftotext.html'";
}

bool have_pdftotext() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

void BM_PdftotextBboxLayout(benchmark::State& state) {
  if (!have_pdftotext()) {
    state.SkipWithError("pdftotext not installed (poppler-utils)");
    return;
  }
  const std::string command = pdftotext_command();  // the printout made before the clock runs
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("pdftotext failed");
      return;
    }
  }
}

BENCHMARK(BM_WholeRoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PdftotextBboxLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// --- One road per process ----------------------------------------------------------------

// The child: one road, then "<seconds> <processor seconds> <faults> <peak KiB>" per stage
// and the whole road's seconds, processor seconds and faults.
int run_one_road(const char* pdf, const char* out, const char* data) {
  prepare_heap_for_road();  // as vessaro-batch does
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Road_Options options = road_options(data);
  Stage_Clock stage_clock(true);
  options.on_stage = std::ref(stage_clock);
  const double cpu_started = cpu_seconds();
  const long faults_started = minor_faults();
  const auto started = Clock::now();
  const Road_Result r = convert_pdf_to_wte(pdf, out, options);
  const double whole = std::chrono::duration<double>(Clock::now() - started).count();
  const double whole_cpu = cpu_seconds() - cpu_started;
  const long whole_faults = minor_faults() - faults_started;
  if (!r.ok()) {
    std::fprintf(stderr, "road failed: %s\n", r.message.c_str());
    return 1;
  }
  const Stage_Figures& f = stage_clock.figures;
  for (size_t i = 0; i < ROAD_STAGE_COUNT; ++i)
    std::printf("%.6f %.6f %ld %ld ", f.seconds[i], f.cpu_seconds[i], f.faults[i], f.peak_kib[i]);
  std::printf("%.6f %.6f %ld\n", whole, whole_cpu, whole_faults);
  return 0;
}

void paired_runs(const char* self) {
  const char* runs_text = std::getenv("VESSARO_BENCH_RUNS");
  const int runs = runs_text && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 7;
  const bool with_pdftotext = have_pdftotext();
  const std::string self_path = self;
  const std::vector<std::string> road = {self_path, ONE_ROAD, large_pdf(), bench_support::folder() + "paired.wte.xml",
                                         bench_support::folder() + "paired-data"};
  const std::vector<std::string> theirs = {"pdftotext", "-q", "-bbox-layout", large_pdf(),
                                           bench_support::folder() + "paired.html"};

  constexpr size_t per_stage = 4;  // seconds, processor seconds, faults, peak KiB
  std::array<std::vector<double>, ROAD_STAGE_COUNT> stage_s, stage_cpu, stage_faults, stage_mib;
  std::vector<double> whole, whole_cpu, whole_faults, process_wall, rss_mib, pdftotext_s, to_extraction,
      cpu_to_extraction, to_pdftotext;
  const double load_before = load_average();
  for (int i = 0; i < runs; ++i) {
    const Child_Run ours = run_child(road);
    std::vector<double> fields;
    for (const char* p = ours.output.c_str(); *p;) {
      char* end = nullptr;
      const double v = std::strtod(p, &end);
      if (end == p) break;
      fields.push_back(v);
      p = end;
    }
    if (!ours.ok || fields.size() != per_stage * ROAD_STAGE_COUNT + 3) {
      std::printf("paired run %d: the road failed\n", i + 1);
      return;
    }
    for (size_t s = 0; s < ROAD_STAGE_COUNT; ++s) {
      stage_s[s].push_back(fields[per_stage * s]);
      stage_cpu[s].push_back(fields[per_stage * s + 1]);
      stage_faults[s].push_back(fields[per_stage * s + 2]);
      stage_mib[s].push_back(fields[per_stage * s + 3] / 1024.0);
    }
    const size_t tail = per_stage * ROAD_STAGE_COUNT;
    whole.push_back(fields[tail]);
    whole_cpu.push_back(fields[tail + 1]);
    whole_faults.push_back(fields[tail + 2]);
    process_wall.push_back(ours.wall);
    rss_mib.push_back(double(ours.max_rss_kib) / 1024.0);
    to_extraction.push_back(fields[tail] / fields[0]);
    cpu_to_extraction.push_back(fields[tail + 1] / fields[1]);
    if (!with_pdftotext) continue;
    const Child_Run pdftotext = run_child(theirs);
    if (!pdftotext.ok) continue;
    pdftotext_s.push_back(pdftotext.wall);
    to_pdftotext.push_back(ours.wall / pdftotext.wall);
  }
  const double load_after = load_average();

  std::printf("\nOne road per process, %d paired runs (medians; load average %.1f before, %.1f after):\n", runs,
              load_before, load_after);
  std::printf("  %-12s %9s %9s %9s %12s\n", "stage", "ms", "cpu ms", "faults", "peak MiB");
  for (size_t s = 0; s < ROAD_STAGE_COUNT; ++s)
    std::printf("  %-12s %9.1f %9.1f %9.0f %12.1f\n", stage_names[s], median(stage_s[s]) * 1000.0,
                median(stage_cpu[s]) * 1000.0, median(stage_faults[s]), median(stage_mib[s]));
  std::printf("  %-12s %9.1f %9.1f %9.0f %12.1f   (process: %.1f ms start to exit)\n", "whole road",
              median(whole) * 1000.0, median(whole_cpu) * 1000.0, median(whole_faults), median(rss_mib),
              median(process_wall) * 1000.0);
  if (!pdftotext_s.empty())
    std::printf("  %-12s %9.1f                                    (pdftotext -bbox-layout, start to exit)\n",
                "pdftotext", median(pdftotext_s) * 1000.0);
  std::printf("whole road / our extraction, processor time: %.2fx\n", median(cpu_to_extraction));
  bench_support::print_target("whole road / our extraction", median(to_extraction), bench_support::ROAD_TO_EXTRACTION,
                               "x");
  if (!to_pdftotext.empty())
    std::printf("whole road / pdftotext -bbox-layout (processes): %.2fx\n", median(to_pdftotext));
  std::printf("peak memory of the road's process: %.1f MiB (highest run %.1f MiB)\n", median(rss_mib),
              *std::max_element(rss_mib.begin(), rss_mib.end()));
  if (bench_support::requested_pages() == bench_support::TARGET_PAGES)
    bench_support::print_target("peak MiB of the road's process at 199 pages", median(rss_mib), bench_support::PEAK_MIB,
                                " MiB", 1);
}

// The console report, then the paired runs.
class Road_Reporter : public benchmark::ConsoleReporter {
public:
  explicit Road_Reporter(const char* self) : self_(self) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration) times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ours = times_.find("BM_WholeRoad"), theirs = times_.find("BM_PdftotextBboxLayout");
    if (ours != times_.end() && theirs != times_.end() && theirs->second > 0)
      std::printf("whole road in this process / pdftotext -bbox-layout: %.2fx\n", ours->second / theirs->second);
    if (ours != times_.end()) paired_runs(self_);
  }

private:
  const char* self_;
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], ONE_ROAD) == 0) return run_one_road(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Road_Reporter reporter("/proc/self/exe");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
