// The windowless road's memory against the printout's length: vessaro-batch's whole road,
// each run in a fresh process, over bills of 50 to 3,200 pages (bench/make-bill.py, both
// bills' styles) under both goal templates, the lengths and cases taken in turn within
// each round so that a change of the machine's load falls on all of them. Per length the
// median peak and time; then the growth of the peak per page between neighbouring lengths
// and from the shortest to the longest, the figure the road's memory is held to.
// VESSARO_BENCH_RUNS sets the number of rounds (default 3).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_children.h"
#include "bench_printout.h"
#include "bench_targets.h"

namespace {

using bench_support::median;

constexpr int LENGTHS[] = {50, 199, 800, 3200};
constexpr size_t LENGTH_COUNT = std::size(LENGTHS);

struct Length_Case {
  const bench_support::Bill_Style* bill;
  int template_index;
  std::vector<std::vector<std::string>> roads;  // by length
  std::vector<double> mib[LENGTH_COUNT], seconds[LENGTH_COUNT];
};

}  // namespace

int main() {
  const char* runs_text = std::getenv("VESSARO_BENCH_RUNS");
  const int runs = runs_text && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 3;
  const std::string dir = bench_support::folder();
  std::vector<Length_Case> cases;
  for (const bench_support::Bill_Style& bill : bench_support::BILL_STYLES) {
    std::vector<std::string> pdfs;
    for (int pages : LENGTHS) {
      pdfs.push_back(dir + "bill-" + bill.style + "-" + std::to_string(pages) + ".pdf");
      bench_support::make_bill(pdfs.back(), pages, bill.style);
    }
    for (int t : bench_support::GOAL_TEMPLATES) {
      Length_Case c{&bill, t, {}, {}, {}};
      for (const std::string& pdf : pdfs)
        c.roads.push_back(
            {VESSARO_BATCH, "--template", std::to_string(t), "--data", dir + "batch-data", pdf, dir + "out.xml"});
      cases.push_back(std::move(c));
    }
  }

  const double load_before = bench_support::load_average();
  for (int i = 0; i < runs; ++i)
    for (Length_Case& c : cases)
      for (size_t k = 0; k < LENGTH_COUNT; ++k) {
        const bench_support::Child_Run run = bench_support::run_child(c.roads[k]);
        if (!run.ok) {
          std::printf("vessaro-batch failed on the %d-page %s under template %d\n", LENGTHS[k], c.bill->name,
                      c.template_index);
          return 1;
        }
        c.mib[k].push_back(double(run.max_rss_kib) / 1024.0);
        c.seconds[k].push_back(run.wall);
      }
  const double load_after = bench_support::load_average();

  std::printf(
      "vessaro-batch's whole road by the bill's length, %d rounds (medians; load average %.1f before,"
      " %.1f after):\n",
      runs, load_before, load_after);
  for (const Length_Case& c : cases) {
    const std::string name = std::string(c.bill->name) + ", template " + std::to_string(c.template_index);
    std::printf("%s:\n  %6s %10s %10s %14s\n", name.c_str(), "pages", "peak MiB", "ms", "MiB per page");
    for (size_t k = 0; k < LENGTH_COUNT; ++k) {
      std::printf("  %6d %10.1f %10.0f", LENGTHS[k], median(c.mib[k]), median(c.seconds[k]) * 1000.0);
      if (k > 0)
        std::printf(" %14.3f", (median(c.mib[k]) - median(c.mib[k - 1])) / double(LENGTHS[k] - LENGTHS[k - 1]));
      std::printf("\n");
    }
    const double slope =
        (median(c.mib[LENGTH_COUNT - 1]) - median(c.mib[0])) / double(LENGTHS[LENGTH_COUNT - 1] - LENGTHS[0]);
    bench_support::print_target(("growth of the road's peak per page, 50 to 3,200 pages, " + name).c_str(), slope,
                                bench_support::MIB_PER_PAGE, " MiB", 3);
  }
  return 0;
}
