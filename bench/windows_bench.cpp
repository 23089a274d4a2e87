// The program's windows driven offscreen over the large printout, as a new user converts
// it: "Otwórz" answered with the printout, its template clicked on step 1, "Następny krok",
// the step-2 table shown, "Następny krok", step 3 shown; then template switches on step 2
// (each the radio button's click, a step of the history), and two more conversions of the
// same file in the same process. Beside it, in the same run and alternating with it, the
// windowless road of vessaro-batch on the same file and template: `--stop rows` (the same
// work as step 1 to the step-2 table), the whole road and `--stop pdf2xml` (our extraction
// alone). Every road runs in a fresh process of its own; the figures are medians of the
// paired runs, the ratios medians of each run's ratio.
//
// Memory: the process's peak is never lowered (the kernel's high-water mark, and the
// child's peak as its parent sees it, are the program's real peak). Each conversion's own
// peak is the highest resident memory a sampling thread saw from its "Następny krok" on
// step 1 to step 3 shown.
// VESSARO_BENCH_RUNS sets the number of paired runs (default 5); with VESSARO_BENCH_GAPS
// set, the child also tells on stderr every pause between repaints over 50 ms and the
// resident memory through each conversion and the pooled objects after each template switch
// (and, beside each conversion's peak, what step 3 shown holds), the resident memory by
// where it lies (the main heap's also by 4 MiB band), and the files whose resident pages
// changed since the last time told.
#include <QApplication>
#include <QTest>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "app/step1_form.h"
#include "app/step2_form.h"
#include "app/step3_form.h"
#include "app/undo_history.h"
#include "bench_children.h"
#include "bench_printout.h"
#include "bench_targets.h"
#include "cmpt/kv_button.h"
#include "cmpt/kv_tree_grid.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/node_pool.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "recognition/pdf_config.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"

using namespace vcl;

namespace {

using bench_support::median;
using bench_support::numbers;
using bench_support::run_child;
using Clock = std::chrono::steady_clock;
constexpr const char* WINDOWS = "--windows";  // the child's mode: the windows road, its figures on stdout
constexpr int SWITCHES = 20;                  // template switches on step 2 after the first conversion

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Processor time of the process (every thread, user and system): on a loaded machine it
// moves far less than the wall clock.
double cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long status_kib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return -1;
}
long peak_kib() { return status_kib("VmHWM:"); }
long resident_kib() { return status_kib("VmRSS:"); }

// The resident memory by where it lies: the main heap, the other anonymous mappings (the
// pool's regions, blocks mapped apart, the threads' stacks and heaps) and the mapped
// files (the code and data of the program and its libraries, by file); and the threads.
struct Resident_Parts {
  long heap = 0, anonymous = 0, files = 0;
  int threads = 0;
  std::map<std::string, long> by_file;
};
Resident_Parts resident_parts() {
  Resident_Parts parts;
  std::ifstream smaps("/proc/self/smaps");
  std::string line, name;
  long* part = nullptr;
  while (std::getline(smaps, line)) {
    unsigned long from = 0, to = 0;
    int name_at = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %*s %*s %*s %*s %n", &from, &to, &name_at) == 2) {
      name = name_at > 0 ? line.substr(size_t(name_at)) : std::string();
      part = name == "[heap]" ? &parts.heap : name.empty() || name[0] == '[' ? &parts.anonymous : &parts.files;
    } else if (part && line.compare(0, 4, "Rss:") == 0) {
      const long kib = std::atol(line.c_str() + 4);
      *part += kib;
      if (part == &parts.files) parts.by_file[name] += kib;
    }
  }
  parts.threads = int(status_kib("Threads:"));
  return parts;
}

// The main heap's resident KiB by 4 MiB band from its start: the pages a document left
// pinned by the few objects that outlive it, high in a heap its undo images had grown.
std::vector<long> heap_bands_kib() {
  std::vector<long> bands;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  unsigned long from = 0, to = 0;
  while (std::getline(maps, line))
    if (line.find("[heap]") != std::string::npos && std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2) break;
  std::FILE* pagemap = to > from ? std::fopen("/proc/self/pagemap", "rb") : nullptr;
  if (!pagemap) return bands;
  const unsigned long page = unsigned(::sysconf(_SC_PAGESIZE)), band = 4ul << 20;
  std::vector<std::uint64_t> entries((to - from) / page);
  // One entry a page, bit 63 set while the page is resident.
  if (::fseeko(pagemap, off_t(from / page * sizeof(std::uint64_t)), SEEK_SET) == 0)
    entries.resize(std::fread(entries.data(), sizeof(std::uint64_t), entries.size(), pagemap));
  std::fclose(pagemap);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t b = i * page / band;
    if (b >= bands.size()) bands.resize(b + 1);
    if (entries[i] >> 63) bands[b] += long(page / 1024);
  }
  return bands;
}

// The highest resident memory, sampled every millisecond from a thread of its own: the
// peak of one part of the run (from the last restart), with the process's own peak left as
// it is. One sampler serves the whole run, so every conversion is measured alike: a thread
// started and ended for each would leave its own traces (its stack, the C library's code
// and data of a thread's end) in the conversions after the first.
class Resident_Sampler {
public:
  Resident_Sampler() : thread_([this] { sample(); }) {}
  ~Resident_Sampler() {
    stop_ = true;
    thread_.join();
  }
  Resident_Sampler(const Resident_Sampler&) = delete;
  Resident_Sampler& operator=(const Resident_Sampler&) = delete;
  // From now on: the peak starts again at the resident memory of this moment.
  void restart() {
    ++generation_;
    peak_pages_ = resident_pages();
  }
  long peak_kib() const { return peak_pages_.load() * page_kib_; }

private:
  static long resident_pages() {
    long size = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
      std::fclose(f);
    }
    return resident;
  }
  void sample() {
    while (!stop_) {
      // A sample taken before a restart is not one of the part that starts there.
      const unsigned generation = generation_;
      const long resident = resident_pages();
      long peak = peak_pages_;
      while (resident > peak && generation == generation_ && !peak_pages_.compare_exchange_weak(peak, resident)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const long page_kib_ = ::sysconf(_SC_PAGESIZE) / 1024;
  std::atomic<long> peak_pages_{0};
  std::atomic<unsigned> generation_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// --- The child: the windows road ----------------------------------------------------------

// Every paint of a widget while it listens: the progress bar's repaints during a conversion.
class Paint_Clock : public QObject {
public:
  std::vector<Clock::time_point>* ticks = nullptr;
  std::vector<long>* resident = nullptr;  // with VESSARO_BENCH_GAPS: the memory at each paint
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (ticks && event->type() == QEvent::Paint) {
      ticks->push_back(Clock::now());
      if (resident) resident->push_back(resident_kib());
    }
    return QObject::eventFilter(watched, event);
  }
};

struct Windows_Child {
  TMainForm* form = nullptr;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope{ui};
  std::string pdf;
  std::vector<Clock::time_point> ticks;  // every paint during the conversion
  Paint_Clock paints;
  double cpu = 0;                        // processor seconds of the last conversion
  Resident_Sampler* sampler = nullptr;   // the peak of each conversion, for the whole run

  void click(const char* name) {
    form->item(name)->Click();
    Application->ProcessMessages();
  }
  bool choose_template(int index) {
    form->step1_page()->scroll_to_template(index);
    KV_Button* button = form->step1_page()->template_button(index);
    if (!button || !button->Visible()) return false;
    QTest::mouseClick(button->widget(), Qt::LeftButton, {}, QPoint(button->Width() / 2, button->Height() / 2));
    Application->ProcessMessages();
    return pdf_config()->current_template == index;
  }
  // "Następny krok" on step 1 until the step-2 table is shown: seconds, and the longest
  // time the window went without a repaint (its start and end included).
  bool convert(double& seconds, double& longest_gap) {
    ticks.clear();
    const double cpu_started = cpu_seconds();
    const auto started = Clock::now();
    ticks.push_back(started);
    paints.ticks = &ticks;
    std::vector<long> resident;
    if (std::getenv("VESSARO_BENCH_GAPS")) paints.resident = &resident;
    click("ButtonNext1");
    Application->ProcessMessages();  // the table painted
    paints.ticks = nullptr;
    paints.resident = nullptr;
    for (size_t i = 0; i < resident.size(); i += std::max<size_t>(1, resident.size() / 12))
      std::fprintf(stderr, "paint %zu of %zu: %ld KiB resident\n", i, resident.size(), resident[i]);
    seconds = since(started);
    cpu = cpu_seconds() - cpu_started;
    ticks.push_back(Clock::now());
    longest_gap = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
      const double gap = std::chrono::duration<double>(ticks[i] - ticks[i - 1]).count();
      if (std::getenv("VESSARO_BENCH_GAPS") && gap > 0.05) std::fprintf(stderr, "gap %zu of %zu: %.3f s\n", i, ticks.size(), gap);
      longest_gap = std::max(longest_gap, gap);
    }
    return form->document().step == Wizard_Step::table;
  }

  // With VESSARO_BENCH_GAPS: the resident memory and the pooled objects at a moment of the run.
  static void tell_resident(const char* when) {
    if (!std::getenv("VESSARO_BENCH_GAPS")) return;
    const Node_Pool& pool = Node_Pool::shared();
    std::fprintf(stderr, "%s: %ld KiB resident, %zu pooled objects in %zu regions (and %zu empty ones kept)", when,
                 resident_kib(), pool.slots_in_use(), pool.regions_held(), pool.spare_regions());
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "; the heap: %zu KiB in use, %zu KiB free, %zu KiB mapped apart", heap.uordblks / 1024,
                 heap.fordblks / 1024, heap.hblkhd / 1024);
#endif
    const Resident_Parts parts = resident_parts();
    std::fprintf(stderr, "\n  resident: %ld KiB the heap, %ld KiB other anonymous, %ld KiB files; %d threads\n", parts.heap,
                 parts.anonymous, parts.files, parts.threads);
    std::fprintf(stderr, "  the heap's resident KiB by 4 MiB band:");
    for (long kib : heap_bands_kib()) std::fprintf(stderr, " %ld", kib);
    std::fprintf(stderr, "\n");
    // What each file has resident beside the last time told: code first run since then.
    static std::map<std::string, long> files_before;
    for (const auto& [file, kib] : parts.by_file) {
      const auto before = files_before.find(file);
      const long was = before == files_before.end() ? 0 : before->second;
      if (!files_before.empty() && kib != was) std::fprintf(stderr, "  %+ld KiB %s\n", kib - was, file.c_str());
    }
    files_before = parts.by_file;
  }

  int run() {
    if (!program_startup_windows()) return 1;
    set_file_dialog_hook([this](File_Dialog_Kind, const TOpenDialog*) { return std::optional<std::string>(pdf); });
    form = new TMainForm(nullptr);
    form->SetBounds(0, 0, 1280, 900);
    form->Show();
    Application->ProcessMessages();
    qApp->installEventFilter(&paints);

    auto t = Clock::now();
    click("ButtonOpen");
    const double open_s = since(t);
    if (pdf_config()->source_file.empty()) return 2;
    t = Clock::now();
    if (!choose_template(bench_support::TEMPLATE_OF_THE_BILL)) return 3;
    const double template_s = since(t);

    double step2_s = 0, gap_s = 0, step3_s = 0;
    int grid_rows = 0;
    double step2_cpu = 0;
    long conversion_one = 0;
    {
      tell_resident("before the first conversion");
      sampler->restart();
      if (!convert(step2_s, gap_s)) return 4;
      step2_cpu = cpu;
      grid_rows = form->step2_page()->Grid->RowCount();
      t = Clock::now();
      click("ButtonNext2");
      step3_s = since(t);
      if (form->document().step != Wizard_Step::estimate) return 5;
      conversion_one = sampler->peak_kib();
      tell_resident("step 3 shown");
    }
    const long peak_one = peak_kib();

    // Template switches on step 2: each the radio button's full refill.
    click("ButtonPrev3");
    std::vector<double> switch_s;
    long resident_after_one_switch = 0;
    tell_resident("after the first conversion, back on step 2");
    for (int i = 0; i < SWITCHES; ++i) {
      t = Clock::now();
      // The radio button's click, as the mouse makes it (the button checks itself and
      // its click applies the template): the switch is a step of the history.
      const int to = i % 2 ? bench_support::TEMPLATE_OF_THE_BILL : bench_support::TEMPLATE_OTHER;
      TWinControl* group = form->step2_page()->GroupTemplate;
      for (int k = 0; k < group->ControlCount(); ++k)
        if (auto* radio = dynamic_cast<TRadioButton*>(group->Controls(k)); radio && radio->Tag == pdf_templates().at(to)->id)
          radio->SetChecked(true);
      Application->ProcessMessages();
      switch_s.push_back(since(t));
      if (i == 0) resident_after_one_switch = resident_kib();
      if (std::getenv("VESSARO_BENCH_GAPS"))
        std::fprintf(stderr, "switch %d: %zu pooled objects in %zu regions, %ld KiB resident\n", i,
                     Node_Pool::shared().slots_in_use(), Node_Pool::shared().regions_held(), resident_kib());
    }
    const long resident_after_switches = resident_kib();
    tell_resident("after the switches");
    if (form->undo_history().count() != SWITCHES) {
      std::fprintf(stderr, "the history holds %d actions after %d template switches\n", form->undo_history().count(),
                   SWITCHES);
      return 6;
    }

    // Two more conversions of the same file: the file opened again (the user's table
    // goes), back on step 1, the template, "Następny krok", step 3.
    const long peak_before_second = peak_kib();
    const long resident_before_second = resident_kib();
    double again_s = 0, again_gap = 0;
    long conversion_again[2] = {};
    for (int n = 2; n <= 3; ++n) {
      click("ButtonOpen");
      if (!choose_template(bench_support::TEMPLATE_OF_THE_BILL)) return 7;
      tell_resident(n == 2 ? "before the second conversion" : "before the third conversion");
      sampler->restart();
      if (!convert(again_s, again_gap)) return 8;
      click("ButtonNext2");
      if (form->document().step != Wizard_Step::estimate) return 9;
      conversion_again[n - 2] = sampler->peak_kib();
      tell_resident("step 3 shown");
    }
    const long peak_end = peak_kib();
    std::sort(switch_s.begin(), switch_s.end());
    std::printf("%.6f %.6f %.6f %.6f %.6f %ld %ld %ld %.6f %.6f %ld %ld %.6f %.6f %d %ld %ld %ld %ld\n", open_s,
                template_s, step2_s, gap_s, step3_s, conversion_one, conversion_again[0], conversion_again[1],
                switch_s[switch_s.size() / 2], switch_s.back(), resident_after_one_switch, resident_after_switches,
                again_s, step2_cpu, grid_rows, resident_before_second, peak_one, peak_before_second, peak_end);
    std::fflush(stdout);
    return 0;
  }
};

// --- The parent: paired runs ----------------------------------------------------------------

int paired_runs() {
  const char* runs_text = std::getenv("VESSARO_BENCH_RUNS");
  const int runs = runs_text && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 5;
  const std::string& pdf = bench_support::large_pdf();
  const std::string dir = bench_support::folder();
  const std::string tpl = std::to_string(bench_support::TEMPLATE_OF_THE_BILL);
  auto batch = [&](const char* stop, const char* out) {
    std::vector<std::string> a = {VESSARO_BATCH, "--template", tpl, "--data", dir + "batch-data"};
    if (stop) a.insert(a.end(), {"--stop", stop});
    a.insert(a.end(), {pdf, dir + out});
    return a;
  };
  using bench_support::Child_Run;
  const std::vector<std::string> windows = {"/proc/self/exe", WINDOWS, pdf};
  const auto rows = batch("rows", "rows.tsv"), whole = batch(nullptr, "whole.xml"), xml = batch("pdf2xml", "x.xml");

  enum {
    OPEN, TEMPLATE, STEP2, GAP, STEP3, CONV1, CONV2, CONV3, SWITCH, SWITCH_MAX, RES1, RESN, AGAIN, STEP2_CPU,
    GRID_ROWS, RES_BEFORE2, PEAK1, PEAK_BEFORE2, PEAK_END, FIELDS
  };
  std::vector<double> f[FIELDS];
  std::vector<double> rows_s, whole_s, xml_s, rows_mib, whole_mib, xml_mib, windows_mib, to_rows, to_xml, peak_to_whole,
      rows_cpu, cpu_to_rows, cpu_to_xml;
  const double load_before = bench_support::load_average();
  for (int i = 0; i < runs; ++i) {
    const Child_Run w = run_child(windows), r = run_child(rows), a = run_child(whole), x = run_child(xml);
    const std::vector<double> v = numbers(w.output);
    if (!w.ok || v.size() != FIELDS || !r.ok || !a.ok || !x.ok) {
      std::printf("paired run %d failed (windows %d, rows %d, whole %d, pdf2xml %d; the windows' child exited with %d)\n",
                  i + 1, w.ok, r.ok, a.ok, x.ok, w.exit_code);
      return 1;
    }
    for (int k = 0; k < FIELDS; ++k) f[k].push_back(v[size_t(k)]);
    rows_s.push_back(r.wall);
    whole_s.push_back(a.wall);
    xml_s.push_back(x.wall);
    rows_mib.push_back(r.max_rss_kib / 1024.0);
    whole_mib.push_back(a.max_rss_kib / 1024.0);
    xml_mib.push_back(x.max_rss_kib / 1024.0);
    windows_mib.push_back(w.max_rss_kib / 1024.0);
    to_rows.push_back(v[STEP2] / r.wall);
    to_xml.push_back(a.wall / x.wall);
    rows_cpu.push_back(r.cpu);
    cpu_to_rows.push_back(v[STEP2_CPU] / r.cpu);
    cpu_to_xml.push_back(a.cpu / x.cpu);
    peak_to_whole.push_back(v[CONV1] / double(a.max_rss_kib));
  }
  const double load_after = bench_support::load_average();
  auto ms = [&](int k) { return median(f[k]) * 1000.0; };
  auto mib = [&](int k) { return median(f[k]) / 1024.0; };
  std::printf("The windows road and the windowless road, %d paired runs over %d pages (%.0f grid rows), template %d\n"
              "(medians; load average %.1f before, %.1f after):\n",
              runs, bench_support::requested_pages(), median(f[GRID_ROWS]), bench_support::TEMPLATE_OF_THE_BILL,
              load_before, load_after);
  std::printf("  windows: open %.0f ms, template %.0f ms, step 1 -> step-2 table %.0f ms (longest time without a"
              " repaint %.0f ms), step 3 %.0f ms, a third conversion %.0f ms\n",
              ms(OPEN), ms(TEMPLATE), ms(STEP2), ms(GAP), ms(STEP3), ms(AGAIN));
  std::printf("  windows: template switch on step 2 %.0f ms (slowest of %d: %.0f ms); resident after one switch"
              " %.1f MiB, after %d %.1f MiB (aim: at most 50 MiB more)\n",
              ms(SWITCH), SWITCHES, median(f[SWITCH_MAX]) * 1000.0, mib(RES1), SWITCHES, mib(RESN));
  std::printf("  windowless: --stop rows %.0f ms (%.1f MiB), whole road %.0f ms (%.1f MiB), --stop pdf2xml %.0f ms"
              " (%.1f MiB)\n",
              median(rows_s) * 1000.0, median(rows_mib), median(whole_s) * 1000.0, median(whole_mib),
              median(xml_s) * 1000.0, median(xml_mib));
  std::printf("windows road / windowless road (step 1 -> step-2 table / --stop rows): %.2fx (aim: at most 1.5x);"
              " processor time %.0f ms / %.0f ms: %.2fx\n",
              median(to_rows), ms(STEP2_CPU), median(rows_cpu) * 1000.0, median(cpu_to_rows));
  std::printf("memory of the program (its own peak, never lowered): %.1f MiB after the first conversion, %.1f MiB"
              " after the template switches, %.1f MiB after three conversions; the process as its parent saw it"
              " %.1f MiB\n",
              mib(PEAK1), mib(PEAK_BEFORE2), mib(PEAK_END), median(windows_mib));
  std::printf("  resident before the file is opened the second time (the first document, after %d template switches):"
              " %.1f MiB\n", SWITCHES, mib(RES_BEFORE2));
  std::printf("  each conversion's peak (step 1 to step 3 shown, sampled): first %.1f MiB, second %.1f MiB, third"
              " %.1f MiB\n", mib(CONV1), mib(CONV2), mib(CONV3));
  bench_support::print_target("windows' peak of the second conversion, against the first's", mib(CONV2), mib(CONV1),
                              " MiB", 1);
  bench_support::print_target("windows' peak of the third conversion, against the first's", mib(CONV3), mib(CONV1),
                              " MiB", 1);
  bench_support::print_target("windows' process peak after three conversions, against before the second", mib(PEAK_END),
                              mib(PEAK_BEFORE2), " MiB", 1);
  std::printf("program peak after one conversion / windowless road's peak: %.2fx (aim: at most 2x)\n",
              median(peak_to_whole));
  // Held to their targets by road_bench, on both bills and both goal templates.
  std::printf("windowless road / extraction (vessaro-batch whole road / --stop pdf2xml): %.2fx, peak %.1f MiB;"
              " processor time %.2fx\n",
              median(to_xml), median(whole_mib), median(cpu_to_xml));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc == 3 && std::strcmp(argv[1], WINDOWS) == 0) {
    // The program's settings and data folder in a folder of its own, as on first use.
    char home[] = "/tmp/vessaro-windows-bench-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("HOME", home, 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    static int qt_argc = 1;
    static char name[] = "vessaro";
    static char* qt_argv[] = {name, nullptr};
    start_application(qt_argc, qt_argv);
    static Windows_Child child;
    child.pdf = argv[2];
    static Resident_Sampler sampler;  // started before the program's windows, as their first thread
    child.sampler = &sampler;
    const int rc = child.run();
    std::string rm = std::string("rm -rf '") + home + "'";
    if (std::system(rm.c_str()) != 0) return 1;
    std::_Exit(rc);
  }
  return paired_runs();
}
