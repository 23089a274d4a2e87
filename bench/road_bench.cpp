// The whole conversion road (PDF -> text-layout XML -> table -> recognition -> estimate
// -> WTE XML) against our own extraction, on two 199-page bills (the bench bill and a
// heavier printout of another producer) under the two goal templates.
//
// Two parts. The paired part runs, per bill and template,
// vessaro-batch's whole road and its extraction alone (--stop pdf2xml), each in a fresh
// process, one after the other (which goes first alternates, and each child starts with
// the disk settled: no child pays for another's writes), with the road's stages from a
// child of this program and pdftotext -bbox-layout beside them: the ratio of each pair's
// times, the whole road's peak memory, as medians; and each road's instructions once under callgrind (no cache
// simulation: the counts, unlike the times, do not move with the machine's load). The
// Google Benchmark part then repeats the road inside this process (warm heap) on the
// bench bill, and pdftotext.
// VESSARO_BENCH_RUNS sets the number of paired runs (default 8: each order 4 times).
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
using bench_support::numbers;
using bench_support::run_child;
using bench_support::settle_disk;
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

// The process's peak resident memory in KiB since it started.
long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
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
// and the whole road's seconds, processor seconds and faults. The peak of a stage is the
// process's peak at the stage's end (never lowered in between): the stage where it stops
// growing is the one that sets it.
int run_one_road(const char* pdf, const char* out, const char* data, int template_index) {
  prepare_heap_for_road();  // as vessaro-batch does
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Road_Options options = road_options(data);
  options.template_index = template_index;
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

// vessaro-batch over pdf under the template: the whole road, or with stop its first part.
std::vector<std::string> batch(const std::string& pdf, int template_index, const char* stop, const std::string& out) {
  std::vector<std::string> a = {VESSARO_BATCH, "--template", std::to_string(template_index), "--data",
                                bench_support::folder() + "batch-data"};
  if (stop) a.insert(a.end(), {"--stop", stop});
  a.insert(a.end(), {pdf, out});
  return a;
}

// One bill under one template: the whole road and our extraction (vessaro-batch --stop
// pdf2xml), each in a process of its own, in pairs; the stages of the road from a child
// of this program beside them.
struct Road_Case {
  const bench_support::Bill_Style* bill;
  int template_index;
  std::vector<std::string> whole, extraction, stages, pdftotext;
  // The instruction counts (callgrind) of the whole road and of the extraction; 0 unmeasured.
  double whole_instructions = 0, extraction_instructions = 0;
};

std::string case_name(const Road_Case& c) {
  return std::string(c.bill->name) + ", template " + std::to_string(c.template_index);
}

std::vector<Road_Case> road_cases(const char* self) {
  std::vector<Road_Case> cases;
  const std::string dir = bench_support::folder();
  for (const bench_support::Bill_Style& bill : bench_support::BILL_STYLES)
    for (int t : bench_support::GOAL_TEMPLATES) {
      const std::string& pdf = bench_support::bill_pdf(bill);
      const std::string tag = std::string(bill.style) + "-" + std::to_string(t);
      cases.push_back({&bill, t, batch(pdf, t, nullptr, dir + tag + ".wte.xml"),
                       batch(pdf, t, "pdf2xml", dir + tag + ".layout.xml"),
                       {self, ONE_ROAD, pdf, dir + tag + ".stages.xml", dir + "paired-data", std::to_string(t)},
                       {"pdftotext", "-q", "-bbox-layout", pdf, dir + tag + ".html"}});
    }
  return cases;
}

// --- Instructions: callgrind, no cache simulation ------------------------------------------

bool have_valgrind() { return std::system("command -v valgrind >/dev/null 2>&1") == 0; }

// The "totals:" (or "summary:") line of a callgrind output file: the instructions run.
double callgrind_total(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  double total = 0;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) total = std::atof(line.c_str() + line.find(':') + 1);
  return total;
}

// Every case's two roads under callgrind, a few at a time: the counts do not depend on the
// machine's load, so they may run side by side.
void count_instructions(std::vector<Road_Case>& cases) {
  const std::string dir = bench_support::folder();
  struct Job {
    double* total;
    std::vector<std::string> argv;
    std::string out;
  };
  std::vector<Job> jobs;
  for (size_t k = 0; k < cases.size(); ++k)
    for (int part = 0; part < 2; ++part) {
      Road_Case& c = cases[k];
      const std::string out = dir + "callgrind-" + std::to_string(k) + "-" + std::to_string(part) + ".out";
      std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out};
      const std::vector<std::string>& road = part ? c.extraction : c.whole;
      argv.insert(argv.end(), road.begin(), road.end());
      argv.back() += ".callgrind";  // its own output beside the paired runs'
      jobs.push_back({part ? &c.extraction_instructions : &c.whole_instructions, argv, out});
    }
  constexpr size_t AT_ONCE = 4;
  for (size_t first = 0; first < jobs.size(); first += AT_ONCE) {
    std::vector<pid_t> running;
    const size_t last = std::min(jobs.size(), first + AT_ONCE);
    std::fflush(nullptr);
    for (size_t j = first; j < last; ++j) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
          ::dup2(null_fd, STDOUT_FILENO);
          ::dup2(null_fd, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const std::string& a : jobs[j].argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
      }
      running.push_back(pid);
    }
    for (size_t j = first; j < last; ++j) {
      int status = 0;
      const pid_t pid = running[j - first];
      if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        *jobs[j].total = callgrind_total(jobs[j].out);
    }
  }
}

// --- The paired runs ---------------------------------------------------------------------------

constexpr size_t PER_STAGE = 4;  // seconds, processor seconds, faults, peak KiB

// Each case's pairs, the cases taken in turn within each round so that a change of the
// machine's load falls on all of them; then each case's figures and target lines.
bool paired_runs(const char* self) {
  const char* runs_text = std::getenv("VESSARO_BENCH_RUNS");
  const int runs = runs_text && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 8;
  std::vector<Road_Case> cases = road_cases(self);
  const size_t n = cases.size();
  struct Case_Figures {
    std::array<std::vector<double>, ROAD_STAGE_COUNT> stage_s, stage_cpu, stage_faults, stage_mib;
    std::vector<double> whole_s, extraction_s, to_extraction, cpu_to_extraction, whole_mib, extraction_mib,
        to_pdftotext;
  };
  const bool with_pdftotext = have_pdftotext();
  std::vector<Case_Figures> figures(n);
  // Each child as the other: the disk settled before it, and the two orders in turn.
  const auto settled_run = [](const std::vector<std::string>& argv) {
    settle_disk();
    return run_child(argv);
  };
  const double load_before = load_average();
  for (int i = 0; i < runs; ++i)
    for (size_t k = 0; k < n; ++k) {
      const Road_Case& c = cases[k];
      Case_Figures& f = figures[k];
      const bool whole_first = i % 2 == 0;
      const Child_Run first = settled_run(whole_first ? c.whole : c.extraction);
      const Child_Run second = settled_run(whole_first ? c.extraction : c.whole);
      const Child_Run& whole = whole_first ? first : second;
      const Child_Run& extraction = whole_first ? second : first;
      const Child_Run stages = settled_run(c.stages);
      const std::vector<double> fields = numbers(stages.output);
      if (!whole.ok || !extraction.ok || !stages.ok || fields.size() != PER_STAGE * ROAD_STAGE_COUNT + 3) {
        std::printf("paired run %d on the %s failed (whole road %d, extraction %d, stages %d)\n", i + 1,
                    case_name(c).c_str(), whole.ok, extraction.ok, stages.ok);
        return false;
      }
      for (size_t s = 0; s < ROAD_STAGE_COUNT; ++s) {
        f.stage_s[s].push_back(fields[PER_STAGE * s]);
        f.stage_cpu[s].push_back(fields[PER_STAGE * s + 1]);
        f.stage_faults[s].push_back(fields[PER_STAGE * s + 2]);
        f.stage_mib[s].push_back(fields[PER_STAGE * s + 3] / 1024.0);
      }
      f.whole_s.push_back(whole.wall);
      f.extraction_s.push_back(extraction.wall);
      f.to_extraction.push_back(whole.wall / extraction.wall);
      f.cpu_to_extraction.push_back(whole.cpu / extraction.cpu);
      f.whole_mib.push_back(double(whole.max_rss_kib) / 1024.0);
      f.extraction_mib.push_back(double(extraction.max_rss_kib) / 1024.0);
      if (!with_pdftotext) continue;
      const Child_Run theirs = settled_run(c.pdftotext);
      if (theirs.ok) f.to_pdftotext.push_back(whole.wall / theirs.wall);
    }
  const double load_after = load_average();
  const bool counted = have_valgrind();
  const double load_before_counts = load_average();
  if (counted) count_instructions(cases);

  std::printf("\nvessaro-batch's whole road and its extraction (--stop pdf2xml), each in a process of its own, %d"
              " paired runs per case over %d pages (medians; load average %.1f before, %.1f after):\n",
              runs, bench_support::requested_pages(), load_before, load_after);
  for (size_t k = 0; k < n; ++k) {
    const Road_Case& c = cases[k];
    const Case_Figures& f = figures[k];
    std::printf("\n%s:\n  the road's stages (a child of this benchmark; peak: the process's at the stage's end)\n",
                case_name(c).c_str());
    std::printf("  %-12s %9s %9s %9s %12s\n", "stage", "ms", "cpu ms", "faults", "peak MiB");
    for (size_t s = 0; s < ROAD_STAGE_COUNT; ++s)
      std::printf("  %-12s %9.1f %9.1f %9.0f %12.1f\n", stage_names[s], median(f.stage_s[s]) * 1000.0,
                  median(f.stage_cpu[s]) * 1000.0, median(f.stage_faults[s]), median(f.stage_mib[s]));
    std::printf("  vessaro-batch: whole road %.1f ms (%.1f MiB), extraction %.1f ms (%.1f MiB); processor time"
                " whole / extraction %.2fx\n",
                median(f.whole_s) * 1000.0, median(f.whole_mib), median(f.extraction_s) * 1000.0,
                median(f.extraction_mib), median(f.cpu_to_extraction));
    if (!f.to_pdftotext.empty())
      std::printf("  whole road / pdftotext -bbox-layout (processes): %.2fx\n", median(f.to_pdftotext));
    const std::string name = case_name(c);
    bench_support::print_target(("whole road / our extraction, paired wall time, " + name).c_str(),
                                median(f.to_extraction), bench_support::ROAD_TO_EXTRACTION, "x");
    if (counted) {
      std::printf("  instructions: whole road %.0f M, extraction %.0f M, the road adds %.0f M\n",
                  c.whole_instructions / 1e6, c.extraction_instructions / 1e6,
                  (c.whole_instructions - c.extraction_instructions) / 1e6);
      const double ratio = c.extraction_instructions > 0 ? c.whole_instructions / c.extraction_instructions : 0;
      if (ratio > 0)
        bench_support::print_target(("whole road / our extraction, instructions, " + name).c_str(), ratio,
                                    bench_support::ROAD_TO_EXTRACTION, "x");
      else
        std::printf("target: whole road / our extraction, instructions, %s: callgrind failed: NOT met\n", name.c_str());
    }
    if (bench_support::requested_pages() == bench_support::TARGET_PAGES)
      bench_support::print_target(("peak MiB of the whole road at 199 pages, " + name).c_str(), median(f.whole_mib),
                                  bench_support::PEAK_MIB, " MiB", 1);
  }
  if (counted)
    std::printf("\n(instructions: callgrind without cache simulation, one run per road; load average %.1f before)\n",
                load_before_counts);
  else
    std::printf("\nvalgrind not installed: the instruction targets are not measured\n");
  return true;
}

// The console report, and the road in this process against pdftotext.
class Road_Reporter : public benchmark::ConsoleReporter {
public:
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
  }

private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], ONE_ROAD) == 0)
    return run_one_road(argv[2], argv[3], argv[4], std::atoi(argv[5]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The paired runs first, while this process is small: a child's peak as wait4 gives it
  // counts the forked copy of its parent, as large as the parent was before the child's exec.
  const bool paired_ok = paired_runs("/proc/self/exe");
  Road_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return paired_ok ? 0 : 1;
}
