// Text cells painted through TCanvas as a grid paints them: a filled background, a
// bold header row and a line of text per cell, about 3,000 cells a pass. One pass
// on a widget's painter (a paint event) and one on a bitmap; passes per second.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/win/codepage.h"

namespace {

constexpr int rows = 100, cols = 30, cell_width = 60, cell_height = 18;

// The texts of one pass: quantities, prices and Polish words, as estimates hold them.
const std::vector<std::string>& cell_texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    const char* words[] = {"Roboty ziemne", "mł"_cp, "Beton B-20", "Łącznik"_cp, "szt."};
    for (int i = 0; i < rows * cols; ++i) {
      char buffer[32];
      if (i % 3 == 0) std::snprintf(buffer, sizeof buffer, "%d,%02d", i * 7 % 10000, i % 100);
      else std::snprintf(buffer, sizeof buffer, "%s", words[i % 5]);
      out.emplace_back(buffer);
    }
    return out;
  }();
  return texts;
}

void paint_cells(vcl::TCanvas& canvas) {
  const std::vector<std::string>& texts = cell_texts();
  for (int r = 0; r < rows; ++r) {
    canvas.Font.Style = r == 0 ? vcl::fsBold : 0u;
    for (int c = 0; c < cols; ++c) {
      vcl::TRect cell = vcl::Bounds(c * cell_width, r * cell_height, cell_width - 1, cell_height - 1);
      canvas.Brush.Color = r == 0 ? vcl::clBtnFace : (r % 2 ? vcl::clWindow : vcl::RGB(240, 248, 255));
      canvas.FillRect(cell);
      canvas.DrawText(texts[size_t(r * cols + c)], cell, vcl::DT_SINGLELINE | vcl::DT_VCENTER | vcl::DT_LEFT);
    }
  }
}

void BM_CellsOnAPaintersPass(benchmark::State& state) {
  QImage target(cols * cell_width, rows * cell_height, QImage::Format_RGB32);
  vcl::TCanvas canvas;
  canvas.Font.Name = "Tahoma";
  for (auto _ : state) {
    QPainter painter(&target);
    canvas.set_painter(&painter, target.rect());
    paint_cells(canvas);
    canvas.set_painter(nullptr);
  }
  state.counters["cells/s"] = benchmark::Counter(rows * cols, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CellsOnABitmap(benchmark::State& state) {
  vcl::TBitmap bitmap;
  bitmap.SetSize(cols * cell_width, rows * cell_height);
  for (auto _ : state) {
    paint_cells(*bitmap.Canvas());
    benchmark::DoNotOptimize(bitmap.image().constBits());
  }
  state.counters["cells/s"] = benchmark::Counter(rows * cols, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_CellsOnAPaintersPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellsOnABitmap)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vcl::start_application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vcl::stop_application();
  return 0;
}
