// Hostile PDFs through the extraction (load and text-layout XML, as the conversion's first
// step runs them): pictures that once took a second each, a page of a million text
// operators, a looping page tree; pages that stop at the page budget (self-doubling forms,
// ten million fills or strokes, 200 MB of operands) and a JBIG2 picture whose stream
// claims a page of 120000 x 120000; a tiling pattern of 0.01 pt cells and mesh shadings
// of a million triangles or points. Each must end within its bound with its message or a
// file; a run above the bound is reported as an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench_printout.h"
#include "pdf/pdf_tree.h"

namespace {

constexpr double bound_seconds = 2.0;  // per file, without sanitizers

const std::string& hostile_folder() {
  static const std::string path = [] {
    const std::string out = bench_support::folder() + "hostile/";
    const std::string command = "python3 '" VESSARO_SOURCE_DIR "/fuzz/make-hostile-pdfs.py' '" + out + "' '" +
                                VESSARO_SOURCE_DIR "/samples/kosztorys.pdf'";
    if (std::system(command.c_str()) != 0) bench_support::fail(command);
    return out;
  }();
  return path;
}

void BM_HostilePdf(benchmark::State& state, const char* name) {
  const std::string pdf = hostile_folder() + name;
  double slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    KV::PdfToXml loader;
    loader.picture_folder = bench_support::folder();
    if (loader.open(pdf)) {
      std::string kept;
      (void)loader.save_xml(bench_support::folder() + "hostile.xml", &kept);
      benchmark::DoNotOptimize(kept.data());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() > slowest) slowest = took.count();
  }
  state.counters["slowest_s"] = slowest;
  if (slowest > bound_seconds)
    state.SkipWithError((std::to_string(slowest) + " s, above the bound of " + std::to_string(bound_seconds) + " s").c_str());
}

}  // namespace

BENCHMARK_CAPTURE(BM_HostilePdf, pictures_20_inline, "pictures-20-inline.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, pictures_60_distinct, "pictures-60-distinct.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, estimate_with_pictures, "estimate-with-pictures.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, picture_1000000x1, "picture-1000000x1.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, picture_8x1000000, "picture-8x1000000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, text_1000000, "text-1000000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, page_tree_loop, "page-tree-loop.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, count_2147483647, "count-2147483647.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, forms_twice_20, "forms-twice-20.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, forms_twice_40, "forms-twice-40.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, fills_10000000, "fills-10000000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, strokes_10000000, "strokes-10000000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, operands_200MB, "operands-200MB.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, jbig2_100_says_120000, "jbig2-100-says-120000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, jpeg_100_says_30000, "jpeg-100-says-30000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, jpx_100_says_30000, "jpx-100-says-30000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, jpx_flate_100_says_30000, "jpx-flate-100-says-30000.pdf")
    ->Unit(benchmark::kMillisecond);

// What the loader once lost, wrote wrongly or read without a bound.
BENCHMARK_CAPTURE(BM_HostilePdf, inline_left_out_3500, "inline-left-out-3500.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, annotations_100000, "annotations-100000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, pictures_100000_1x1, "pictures-100000-1x1.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, content_image_jpeg_30000, "content-image-jpeg-30000.pdf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, content_image_jbig2_120000, "content-image-jbig2-120000.pdf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, glyph_jpeg_30000, "glyph-jpeg-30000.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, pattern_jpeg_30000, "pattern-jpeg-30000.pdf")->Unit(benchmark::kMillisecond);
// Patterns and mesh shadings: a cell of a hundredth of a point over a page, a million
// triangles, a million lattice points, 100000 patches; each is one fill of its area.
BENCHMARK_CAPTURE(BM_HostilePdf, pattern_cell_0_01, "pattern-cell-0.01.pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, shading_triangles_1000000, "shading-triangles-1000000.pdf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, shading_lattice_1000x1000, "shading-lattice-1000x1000.pdf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, shading_patches_100000, "shading-patches-100000.pdf")
    ->Unit(benchmark::kMillisecond);
// The same mesh in an encrypted file: measured on what it decrypts to.
BENCHMARK_CAPTURE(BM_HostilePdf, shading_triangles_1000000_encrypted, "shading-triangles-1000000-encrypted.pdf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostilePdf, jpeg_100_says_30000_encrypted, "jpeg-100-says-30000-encrypted.pdf")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
