// The text-layout reader and the table builder over the text-layout XML of a large
// dense printout: pages read and rows built per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_printout.h"
#include "recognition/pdf_cell.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"

namespace {

void BM_Pdf2xmlRead(benchmark::State& state) {
  const std::string& xml = bench_support::large_pdf2xml();
  int pages = 0;
  for (auto _ : state) {
    Pdf_Xml_Tree tree;
    if (!tree.load(xml).ok()) {
      state.SkipWithError("read failed");
      return;
    }
    pages = tree.page_count();
  }
  std::error_code ec;
  state.SetBytesProcessed(static_cast<int64_t>(std::filesystem::file_size(xml, ec)) * state.iterations());
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TableBuild(benchmark::State& state) {
  Pdf_Xml_Tree tree;
  if (!tree.load(bench_support::large_pdf2xml()).ok()) {
    state.SkipWithError("read failed");
    return;
  }
  int rows = 0;
  for (auto _ : state) {
    Data_Table table;
    if (!table.build(tree).ok()) {
      state.SkipWithError("build failed");
      return;
    }
    rows = table.row_count();
  }
  state.counters["rows"] = rows;
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages/s"] = benchmark::Counter(tree.page_count(), benchmark::Counter::kIsIterationInvariantRate);
}

// Both, as the conversion runs them after the extraction.
void BM_ReadAndBuild(benchmark::State& state) {
  const std::string& xml = bench_support::large_pdf2xml();
  int rows = 0, pages = 0;
  for (auto _ : state) {
    Pdf_Xml_Tree tree;
    Data_Table table;
    if (!tree.load(xml).ok() || !table.build(tree).ok()) {
      state.SkipWithError("read or build failed");
      return;
    }
    rows = table.row_count();
    pages = tree.page_count();
  }
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
}

// A cell of one fragment per word, as a page of words without a table gives: growing its
// fragments must stay linear in the words.
void BM_CellOfManyWords(benchmark::State& state) {
  const int words = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Data_Cell cell;
    for (int i = 0; i < words; ++i) cell.add_text("słowo");
    benchmark::DoNotOptimize(cell.fragment_count());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_CellOfManyWords)->RangeMultiplier(2)->Range(12'250, 49'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Pdf2xmlRead)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_TableBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ReadAndBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
