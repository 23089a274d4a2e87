// A template switch on the step-2 page over the table of the large dense printout (199
// pages): the radio button's apply_template with its full refill (the recognition over
// every row, the columns typed and laid out, the grid's rows recounted and the shown
// rows measured), as the user waits for it. Aim: under 0.3 s. The refill must not
// measure every row's height nor make a widget per row.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>

#include "app/program_startup.h"
#include "app/step2_form.h"
#include "app/wizard_document.h"
#include "bench_printout.h"
#include "platform/vcl/vcl_forms.h"
#include "recognition/pdf_table.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"

namespace {

constexpr int TEMPLATE_OF_THE_LAYOUT = bench_support::TEMPLATE_OF_THE_BILL;
constexpr int TEMPLATE_STANDARD = bench_support::TEMPLATE_OTHER;

// The page docked in a window with the large printout's table shown, made once.
struct Bench_Page {
  Pdf_Xml_Tree tree;
  Data_Table table;
  View_Table view;
  Wizard_Document document;  // the page's, with no window
  vcl::TForm host{nullptr};
  TFormStep2* page = nullptr;

  Bench_Page() {
    if (!tree.load(bench_support::large_pdf2xml()).ok() || !table.build(tree).ok())
      bench_support::fail("reading or building the table");
    program_startup_windows();
    make_templates(pdf_templates(), pdf_config()->szablony);
    pdf_config()->apply_template(TEMPLATE_OF_THE_LAYOUT, nullptr);
    host.SetBounds(0, 0, 1280, 900);
    page = new TFormStep2(nullptr, document);
    page->embed(&host, vcl::TAlign::alClient, true);
    host.Show();
    view.source = &table;
    page->show_table(&view);
    vcl::Application->ProcessMessages();
  }
  // The template's radio button clicked: checked, then applied with its refill.
  void switch_to(int index) { page->apply_template(index); }
};

Bench_Page& bench_page() {
  static Bench_Page p;
  return p;
}

void BM_TemplateSwitch(benchmark::State& state) {
  Bench_Page& p = bench_page();
  int index = TEMPLATE_STANDARD;
  for (auto _ : state) {
    p.switch_to(index);
    vcl::Application->ProcessMessages();  // the repaint the user sees
    index = index == TEMPLATE_STANDARD ? TEMPLATE_OF_THE_LAYOUT : TEMPLATE_STANDARD;
  }
  state.counters["rows"] = p.view.row_count();
  state.counters["grid rows"] = p.page->Grid->RowCount();
}

BENCHMARK(BM_TemplateSwitch)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The program's settings and data folder go to the bench's own folder, not the user's.
  setenv("HOME", bench_support::folder().c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_CONFIG_HOME");
  static int qt_argc = 1;
  static char name[] = "step2_bench";
  static char* qt_argv[] = {name, nullptr};
  vcl::start_application(qt_argc, qt_argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The page, its window and the settings go with the process: nothing here is kept.
  std::_Exit(0);
}
