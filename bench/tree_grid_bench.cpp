// A tree grid of 10,000 rows (100 chapters of 99 positions, all expanded) filling a
// 1,280 x 1,024 window with the library's colour scheme: one full repaint, and a
// repaint after scrolling by one row and by one page. Aim: a pass within 16 ms.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"
#include "kv/kvtxlib/smp_tree.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/win/codepage.h"

namespace {

// The draw handler casts each row's item straight to Row_Node, so every node put in the tree must
// be one.
struct Row_Node : Smp_Node {
  explicit Row_Node(std::string t) : text(std::move(t)) {}
  std::string text;
};

// The window, the tree and the grid, made once for all the benchmarks.
struct Bench_Grid {
  // Declared before the form and so destroyed after it: the nodes outlive the window that shows
  // them.
  Smp_Tree tree;
  vcl::TForm form{nullptr};
  KV_tree_grid* grid = nullptr;

  Bench_Grid() {
    KV_std_grid::DefFontTable = KV_common_grid::DefFonts();
    KV_std_grid::DefTextElemTable = KV_common_grid::DefElems();
    Smp_Node* first = nullptr;
    for (int c = 0; c < 100; ++c) {
      auto* chapter = tree.add(std::make_unique<Row_Node>("Rozdział "_cp + std::to_string(c + 1)));
      if (!first) first = chapter;
      // 100 chapters and 100 x 99 positions make the 10,000 rows.
      for (int p = 0; p < 99; ++p)
        chapter->add_child(std::make_unique<Row_Node>("Roboty ziemne, pozycja " + std::to_string(p + 1)));
    }
    form.SetBounds(0, 0, 1280, 1024);
    grid = new KV_tree_grid(&form);
    grid->SetParent(&form);
    grid->SetAlign(vcl::TAlign::alClient);
    static const GRID_COLUMN cols[] = {{"", "", 20, false},         {"Opis", "", 400, false},
                                       {"j.m.", "m3", 0, false},     {"Ilość"_cp, "0000,00", 0, false},
                                       {"Cena", "00 000,00", 0, false}, {"Wartość"_cp, "000 000,00", 0, false}};
    INIT_GRID init;
    init.col_count = 6;
    init.row_count = 2;
    init.align_col_id = 1;
    init.fixed_cols = 1;
    init.fixed_rows = 1;
    init.tree_col_id = 1;
    grid->OnDrawCellSetData = [](vcl::TObject*, int col, int row, vcl::TRect&, long&, long&, std::string& text, long& format,
                                 long&, bool, void* item) {
      // A cell without a node behind it keeps the text and format it came with.
      if (!item) return;
      switch (col) {
        case 1: text = static_cast<Row_Node*>(item)->text; break;
        case 2: text = "m3"; break;
        // The number columns take their text from the row number, so it differs from row to row:
        // row 1234 gives "234,25" here and "8638,00" in the last column.
        case 3: text = std::to_string(row % 1000) + ",25"; format |= vcl::DT_RIGHT; break;
        case 4: text = "1 234,56"; format |= vcl::DT_RIGHT; break;
        case 5: text = std::to_string(row * 7) + ",00"; format |= vcl::DT_RIGHT; break;
        default: break;
      }
    };
    grid->init_grid(&init, cols, first);
    form.Show();
    grid->change_all_state(true);
    grid->force_redraw(true);
    // The paints queued by showing and expanding are handled here, before any timing starts.
    vcl::Application->ProcessMessages();
  }
  QWidget* viewport() const { return static_cast<QAbstractScrollArea*>(grid->widget())->viewport(); }
  // Qt's repaint() paints before it returns, where update() would only queue and merge requests,
  // so the paint falls inside the timed iteration.
  void repaint() { viewport()->repaint(); }
};

// Made on first use and gone before the application ends: its windows cannot outlive it.
std::unique_ptr<Bench_Grid> the_grid;

// The first call must come after main has started the application, since it creates widgets.
Bench_Grid& bench_grid() {
  if (!the_grid) the_grid = std::make_unique<Bench_Grid>();
  return *the_grid;
}

void BM_FullRepaint(benchmark::State& state) {
  Bench_Grid& g = bench_grid();
  // Row 0 is the fixed heading, so 1 is the top of the scrolled rows; the benchmarks share one
  // grid, and the last may have left it elsewhere.
  g.grid->SetTopRow(1);
  for (auto _ : state) g.repaint();
  state.counters["rows"] = g.grid->RowCount() - 1;
  state.counters["shown"] = g.grid->VisibleRowCount();
}

void scroll_and_repaint(benchmark::State& state, bool by_page) {
  Bench_Grid& g = bench_grid();
  g.grid->SetTopRow(1);
  for (auto _ : state) {
    const int step = by_page ? g.grid->VisibleRowCount() : 1;
    int top = g.grid->TopRow() + step;
    // Back to the start before the last rows are reached, so that each step really scrolls. With
    // 10,001 rows and 40 visible, top 9,960 is still shown, while 9,961 + 40 reaches the count and
    // becomes 1.
    if (top + g.grid->VisibleRowCount() >= g.grid->RowCount()) top = 1;
    g.grid->SetTopRow(top);
    g.repaint();
  }
}

void BM_ScrollByRow(benchmark::State& state) { scroll_and_repaint(state, false); }
void BM_ScrollByPage(benchmark::State& state) { scroll_and_repaint(state, true); }

}  // namespace

BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollByRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollByPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // A platform already chosen in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  vcl::start_application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The widgets must go while the application still exists, so this comes before stop_application.
  the_grid.reset();
  reset_grid_statics();
  vcl::stop_application();
  return 0;
}
