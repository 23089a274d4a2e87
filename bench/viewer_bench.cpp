// One page of the large printout drawn into a render slot of the page viewer, as the
// viewer does when a slot's page changes: the slot sized to the page at the zoom, then
// every word, rule and fill of the page. The densest page (most page objects) of the
// generator's printout, at zoom 1.0 and 2.0; time per page.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_printout.h"
#include "pdf/pdf_tree.h"
#include "pdf/ui/pdf_page_draw.h"
#include "platform/vcl/vcl_forms.h"

namespace {

int objects_under(const Smp_Node* node) {
  int n = 0;
  for (const Smp_Node* child = node->first_child(); child; child = child->next()) n += 1 + objects_under(child);
  return n;
}

struct Densest_Page {
  KV::PdfToXml loader;
  int page = 0;
  int objects = 0;
  int pages = 0;
  Densest_Page() {
    if (!bench_support::load_quietly(loader, bench_support::large_pdf())) bench_support::fail("loading the printout");
    Pdf_Tree& doc = *loader.document();
    pages = doc.loaded_pages();
    for (int n = 1; n <= doc.loaded_pages(); ++n) {
      const int count = objects_under(doc.page(n));
      if (count > objects) {
        objects = count;
        page = n;
      }
    }
  }
};

Densest_Page& densest() {
  static Densest_Page d;
  return d;
}

void BM_DensestPageIntoASlot(benchmark::State& state) {
  Densest_Page& d = densest();
  const double zoom = double(state.range(0)) / 100;
  d.loader.set_zoom(zoom);
  vcl::TBitmap slot;
  for (auto _ : state) {
    slot.SetSize(d.loader.page_width(d.page), d.loader.page_height(d.page));
    draw_page(d.loader, *slot.Canvas(), d.page);
    slot.Canvas()->release_painter();
    benchmark::DoNotOptimize(slot.image().constBits());
  }
  state.SetLabel("page " + std::to_string(d.page) + " of " + std::to_string(d.pages) + ", " + std::to_string(d.objects) + " objects, zoom " +
                 std::to_string(zoom).substr(0, 3));
}

}  // namespace

BENCHMARK(BM_DensestPageIntoASlot)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vcl::start_application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vcl::stop_application();
  return 0;
}
