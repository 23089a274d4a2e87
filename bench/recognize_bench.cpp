// The row recognition over the table of a large dense printout (199 pages), against the
// reading and building before it: the recognition must stay a small share of the road.
#include <benchmark/benchmark.h>

#include "bench_printout.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize.h"
#include "recognition/templates.h"

namespace {

// Template "Norma" with resources: its column map is the printout's layout (Lp. | Podstawa |
// Opis | j.m. | Norma | Cena | Wartość).
constexpr int TEMPLATE_OF_THE_LAYOUT = bench_support::TEMPLATE_OF_THE_BILL;

void BM_RecognizeRows(benchmark::State& state) {
  Pdf_Xml_Tree tree;
  Data_Table table;
  if (!tree.load(bench_support::large_pdf2xml()).ok() || !table.build(tree).ok()) {
    state.SkipWithError("read or build failed");
    return;
  }
  Template_List templates;
  make_builtin_templates(templates);
  Col_Roles roles;
  const Recognition_Context ctx = context_for_template(templates, TEMPLATE_OF_THE_LAYOUT, roles);
  int rows = 0;
  for (auto _ : state) {
    View_Table view;
    RecognizeRows(&view, &table, true, ctx);  // the source keeps the splits of earlier runs, as in step 2
    rows = view.row_count();
  }
  state.counters["rows"] = rows;
  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pages/s"] = benchmark::Counter(tree.page_count(), benchmark::Counter::kIsIterationInvariantRate);
}

// Reading, building and recognising, as the conversion runs them after the extraction.
void BM_ReadBuildRecognize(benchmark::State& state) {
  const std::string& xml = bench_support::large_pdf2xml();
  Template_List templates;
  make_builtin_templates(templates);
  for (auto _ : state) {
    Pdf_Xml_Tree tree;
    Data_Table table;
    if (!tree.load(xml).ok() || !table.build(tree).ok()) {
      state.SkipWithError("read or build failed");
      return;
    }
    Col_Roles roles;
    const Recognition_Context ctx = context_for_template(templates, TEMPLATE_OF_THE_LAYOUT, roles);
    View_Table view;
    RecognizeRows(&view, &table, true, ctx);
    benchmark::DoNotOptimize(view.row_count());
  }
}

BENCHMARK(BM_RecognizeRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadBuildRecognize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
