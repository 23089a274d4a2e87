// The grid printout: grids printed into a PDF by the layer's PDF printer and read back
// with pdftotext -bbox (every cell's text inside its cell, the header rows atop every
// page, the page breaks at the body's bottom, the title on page 1, the footers), the
// printer device over a TPrinter and the printer's readiness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "cmpt/kv_column_grid.h"
#include "cmpt/kv_grid_print.h"
#include "cmpt/kv_grid_statics.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "kv/kvtxlib/ui/kv_printer_object.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_printers.h"
#include "support/grid_scheme.h"
#include "support/pdf_words.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

using namespace vcl;
using test_support::Pdf_Word;

namespace {

constexpr int screen_ppi = 96;

struct Print_Ini_Scope {
  explicit Print_Ini_Scope(const test_support::Temp_Dir& dir) {
    TIniForm::reset_ini_filename();
    TIniForm::set_ini_filename(dir.file("wydruk.ini"));
  }
  ~Print_Ini_Scope() { TIniForm::reset_ini_filename(); }
};
double points(int printer_pixels) { return printer_pixels * 72.0 / pdf_printer_resolution; }

// A grid of cols x rows with two header rows ("H<pos>", "N<pos>") and cells "r<row>c<pos>";
// position 2 is hidden ("UKRYTA" must never print). Every column is `width` pixels wide.
struct Print_Grid {
  Scheme_Scope scheme;
  TForm form{nullptr};
  KV_column_grid* grid = new KV_column_grid(&form);

  Print_Grid(int cols, int rows, int width) {
    INIT_GRID init;
    init.col_count = cols;
    init.row_count = rows;
    init.fixed_rows = 2;
    std::strcpy(init.id, "Wydruk");
    std::vector<GRID_COLUMN> columns(static_cast<size_t>(cols));
    for (int i = 0; i < cols; ++i) columns[size_t(i)] = {"K", "", width, i == 2};
    grid->UseDefaultEditor = true;
    grid->init_grid(&init, columns.data());
    grid->KosztorysName = "Kosztorys";
    grid->Id = "Wydruk";
    grid->OnDrawCellSetData = [](TObject*, int col, int row, TRect&, long&, long&, std::string& text, long& format,
                                 long&, bool) {
      text = col == 2 ? "UKRYTA" : row == 0 ? "H" + std::to_string(col) : row == 1 ? "N" + std::to_string(col)
                                                                           : "r" + std::to_string(row) + "c" + std::to_string(col);
      format = DT_SINGLELINE | (col % 2 ? DT_RIGHT : DT_LEFT);
    };
    grid->UpdateView();
  }
  std::string text(int pos, int row) const {
    return row == 0 ? "H" + std::to_string(pos) : row == 1 ? "N" + std::to_string(pos)
                                                           : "r" + std::to_string(row) + "c" + std::to_string(pos);
  }
};

// A PDF printer of its own for a test, standing in as the device of the report; the
// preview dialog keeps its place in an INI file of the test's own.
struct Pdf_Target {
  test_support::Temp_Dir dir;
  Print_Ini_Scope ini{dir};
  std::string file = dir.file("tabela.pdf");
  TPrinter printer;
  KV_printer device{&printer, ORIENT_PORTRAIT};
  Pdf_Target() { EXPECT_TRUE(printer.SetPdfFile(file)); }
};

const Pdf_Word* find_word(const std::vector<Pdf_Word>& words, int page, const std::string& text) {
  for (const Pdf_Word& w : words)
    if (w.page == page && w.text == text) return &w;
  return nullptr;
}

bool inside(const Pdf_Word& w, const TRect& r) {
  const double slack = 0.5;  // points: pdftotext rounds its boxes
  return w.x_min >= points(r.left) - slack && w.x_max <= points(r.right) + slack && w.y_min >= points(r.top) - slack &&
         w.y_max <= points(r.bottom) + slack;
}

TEST(Grid_Print, PdfPagesAsPlanned) {
  struct Case {
    const char* name;
    int cols, rows, width;
    int pages_down, pages_across;
  };
  const Case cases[] = {
      {"two pages down", 4, 120, 90, 2, 1},
      {"two pages across", 12, 6, 100, 1, 2},
      {"two by two", 12, 120, 100, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Print_Grid sample(c.cols, c.rows, c.width);
    KV_column_grid& grid = *sample.grid;
    Pdf_Target target;
    GridPrintRaportOptions options;
    options.title = grid.get_grid_title();
    options.print_type = PRINT_NOW;
    KV_grid_raport report(grid, options, &target.device);
    ASSERT_TRUE(report.Execute(options.title.c_str(), options.print_type, &options, false));

    const auto& pages = report.pages();
    const int count = c.pages_down * c.pages_across;
    ASSERT_EQ(int(pages.size()), count);
    ASSERT_EQ(test_support::pdf_page_count(target.file), count);
    const std::vector<Pdf_Word> words = test_support::pdf_words(target.file);
    for (const Pdf_Word& w : words) EXPECT_NE(w.text, "UKRYTA") << "a hidden column is printed";

    const int left = int(options.MarginLeft * pdf_printer_resolution / 25.4 + 0.5);  // and every other margin
    const double body_right = points(target.device.get_page_width() - left);
    for (int p = 0; p < count; ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      const Grid_Print_Page& page = pages[size_t(p)];
      // Pages go across first: 1a, 1b, 2a, 2b.
      EXPECT_EQ(page.row_page, p / c.pages_across);
      EXPECT_EQ(page.col_page, p % c.pages_across);

      // The cells: the screen's sizes at the printer's resolution, side by side from
      // the left margin, the header rows first from the body's top, then the rows.
      std::map<int, int> row_top;
      int x = left, last_row = -1, y = page.body_top;
      for (const Grid_Print_Cell& cell : page.cells) {
        if (cell.row != last_row) {
          x = left;
          if (last_row != -1) y += win::MulDiv(grid.RowHeights(last_row), pdf_printer_resolution, screen_ppi);
          last_row = cell.row;
        }
        EXPECT_EQ(cell.rect.left, x);
        EXPECT_EQ(cell.rect.top, y);
        EXPECT_EQ(cell.rect.Width(), win::MulDiv(grid.ColWidths(cell.pos) + 1, pdf_printer_resolution, screen_ppi));
        EXPECT_EQ(cell.rect.Height(), win::MulDiv(grid.RowHeights(cell.row), pdf_printer_resolution, screen_ppi));
        x = cell.rect.right;
        row_top.emplace(cell.row, cell.rect.top);
        // Its text, as pdftotext finds it on this page, stands inside it.
        const Pdf_Word* w = find_word(words, p + 1, sample.text(cell.pos, cell.row));
        ASSERT_NE(w, nullptr) << sample.text(cell.pos, cell.row);
        EXPECT_TRUE(inside(*w, cell.rect)) << w->text << " at " << w->x_min << "," << w->y_min << "-" << w->x_max
                                           << "," << w->y_max;
      }
      ASSERT_GE(row_top.size(), 3u);
      EXPECT_EQ(row_top.begin()->first, 0) << "the header rows head the page";
      EXPECT_EQ(std::next(row_top.begin())->first, 1);
      EXPECT_EQ(row_top.at(0), page.body_top);

      // The page breaks where the next row would cross the body's bottom.
      const Grid_Print_Cell& last = page.cells.back();
      EXPECT_LE(last.rect.bottom, page.body_bottom);
      if (page.row_page + 1 < c.pages_down)
        EXPECT_GT(last.rect.bottom + last.rect.Height(), page.body_bottom) << "room for one more row";
      else
        EXPECT_EQ(last.row, c.rows - 1);

      // The footer under the body: the text at the left, the place in the middle, the
      // number at the right.
      const std::string number = std::to_string(p + 1) + "/" + std::to_string(count);
      EXPECT_EQ(page.number, number);
      const Pdf_Word* n = find_word(words, p + 1, number);
      const Pdf_Word* v = find_word(words, p + 1, "Vessaro");
      ASSERT_NE(n, nullptr) << number;
      ASSERT_NE(v, nullptr);
      EXPECT_GE(n->y_min, points(page.body_bottom));
      EXPECT_NEAR(n->x_max, body_right, 1.0);
      EXPECT_NEAR(v->x_min, points(left), 1.0);
      EXPECT_NEAR(v->y_min, n->y_min, 0.5);
      if (c.pages_across > 1) {
        const std::string place = std::to_string(page.row_page + 1) + char('a' + page.col_page);
        EXPECT_EQ(page.place, place);
        const Pdf_Word* pl = find_word(words, p + 1, place);
        ASSERT_NE(pl, nullptr) << place;
        EXPECT_NEAR((pl->x_min + pl->x_max) / 2, (points(left) + body_right) / 2, 1.0);
        EXPECT_NEAR(pl->y_min, n->y_min, 0.5);
      } else {
        EXPECT_TRUE(page.place.empty());
      }

      // The title heads the first page only, above the body; the pages beside it keep
      // its room, so that their rows stand level with the first page's.
      const Pdf_Word* title = find_word(words, p + 1, "Kosztorys");
      EXPECT_EQ(title != nullptr, p == 0);
      if (p == 0) {
        ASSERT_NE(title, nullptr);
        EXPECT_LE(title->y_max, points(page.body_top));
        EXPECT_GT(page.body_top, left) << "the title takes room";
      }
      EXPECT_EQ(page.body_top, page.row_page == 0 ? pages[0].body_top : left);  // the top margin is 6 mm too
    }
  }
}

// The application's printer replaced by a PDF printer for a test, and put back.
struct Application_Pdf_Printer {
  test_support::Temp_Dir dir;
  Print_Ini_Scope ini{dir};
  std::unique_ptr<TPrinter> previous;
  explicit Application_Pdf_Printer(const std::string& file) {
    auto printer = std::make_unique<TPrinter>();
    EXPECT_TRUE(printer->SetPdfFile(file));
    previous = SetPrinter(std::move(printer));
  }
  ~Application_Pdf_Printer() {
    SetPrinter(std::move(previous));
    KV_column_grid::BeforePrint = nullptr;
    KV_column_grid::AfterPrint = nullptr;
  }
};

TEST(Grid_Print, FromTheGridsMenu) {
  struct Case {
    const char* name;
    bool go_ahead;
    bool folder_exists;
    bool printed;
    const char* box;
  };
  const Case cases[] = {
      {"printed", true, true, true, nullptr},
      {"refused before printing", false, true, false, nullptr},
      {"the file cannot be written", true, false, false, "Nie możliwy jest wydruk tej tabeli."_cp},  // said by the dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::Temp_Dir dir;
    const std::string file = dir.file(c.folder_exists ? "tabela.pdf" : "brak/tabela.pdf");
    Application_Pdf_Printer application(file);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope ui_scope(ui);
    Print_Grid sample(4, 10, 80);  // PrintGrid is on in the library until the program turns it off
    int before = 0, after = 0;
    KV_column_grid::BeforePrint = [&](PrintRaport* report, GridPrintRaportOptions* options, bool& ok) {
      ++before;
      EXPECT_NE(report, nullptr);
      EXPECT_EQ(options->title, "Kosztorys - Wydruk");
      options->print_type = PRINT_NOW;
      ok = c.go_ahead;
    };
    KV_column_grid::AfterPrint = [&](PrintRaport*, GridPrintRaportOptions*) { ++after; };
    ASSERT_TRUE(sample.grid->menu_item(3)->Enabled);
    sample.grid->button_click(sample.grid->menu_item(3));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, c.go_ahead ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(file), c.printed);
    if (c.printed) {
      EXPECT_EQ(test_support::pdf_page_count(file), 1);
      EXPECT_NE(find_word(test_support::pdf_words(file), 1, "r9c3"), nullptr);
    }
    ASSERT_EQ(ui.boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(ui.boxes[0].kind, Kv_Box_Kind::error);
      EXPECT_EQ(ui.boxes[0].text, c.box);
    }
  }
}

TEST(Grid_Print, WithoutBeforePrintThePrinterSetUpDecides) {
  test_support::Temp_Dir dir;
  const std::string file = dir.file("tabela.pdf");
  Application_Pdf_Printer application(file);
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope(ui);
  Print_Grid sample(4, 10, 80);
  int asked = 0, after = 0;
  Printer_Setup_Hook previous = set_printer_setup_hook([&](const TPrinterSetupDialog&, const TPrinter&) {
    ++asked;
    return std::optional<Printer_Setup_Answer>();  // cancelled
  });
  KV_column_grid::AfterPrint = [&](PrintRaport*, GridPrintRaportOptions*) { ++after; };
  sample.grid->print_all_data();
  set_printer_setup_hook(std::move(previous));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(ui.boxes.empty());
}

// The report's device over the layer's printers: the PDF printer answers for itself,
// the measure-only device stands for no printer at all.
TEST(Grid_Print, PrinterDeviceOverTPrinter) {
  test_support::Temp_Dir dir;
  TPrinter pdf;
  ASSERT_TRUE(pdf.SetPdfFile(dir.file("a.pdf")));
  pdf.SetOrientation(TPrinterOrientation::poLandscape);
  KV_printer device(&pdf, ORIENT_KEEP);
  EXPECT_EQ(device.tprinter(), &pdf);
  EXPECT_FALSE(device.get_portrait()) << "orientation 0 keeps the printer's";
  EXPECT_EQ(device.get_page_width(), pdf.PageWidth());
  EXPECT_EQ(device.get_page_height(), pdf.PageHeight());
  EXPECT_EQ(device.get_resolution_x(), 600);
  EXPECT_TRUE(device.is_pdf());
  EXPECT_EQ(device.get_handle(), pdf.Handle());
  device.set_title("Wydruk");
  EXPECT_EQ(pdf.Title, "Wydruk");
  KV_printer turned(&pdf, ORIENT_PORTRAIT);
  EXPECT_EQ(pdf.Orientation(), TPrinterOrientation::poPortrait);
  // Two copies go into the one file, in turn.
  pdf.SetCopies(2);
  for (int copy = 0; copy < 2; ++copy) {
    ASSERT_TRUE(device.begin_doc());
    EXPECT_TRUE(device.start_page());  // a second page
    EXPECT_TRUE(device.end_doc());
  }
  EXPECT_EQ(test_support::pdf_page_count(dir.file("a.pdf")), 4);

  // Without printers the layer's printer only measures: the device is the nominal page.
  TPrinter measuring;
  if (measuring.Kind() == Printer_Kind::measure_only) {
    KV_printer none(&measuring, ORIENT_LANDSCAPE);
    EXPECT_EQ(none.tprinter(), nullptr);
    EXPECT_EQ(none.get_page_width(), 7008);
    EXPECT_EQ(none.get_page_height(), 4958);
    EXPECT_FALSE(none.is_pdf());
    uint8_t status = 99;
    EXPECT_FALSE(printer_status(&measuring, &status));
    EXPECT_EQ(status, kv_printer_missing);
  }
  uint8_t status = 99;
  EXPECT_TRUE(printer_status(&pdf, &status)) << "a file is always ready";
  EXPECT_EQ(status, kv_printer_ready);
  EXPECT_FALSE(printer_status(static_cast<TPrinter*>(nullptr), &status));
  EXPECT_EQ(status, kv_printer_missing);

  // The shared device follows the printer it is pointed at, and the application's.
  EXPECT_EQ(KV_printer::from_tprinter(&pdf)->tprinter(), &pdf);
  EXPECT_EQ(KV_printer::from_tprinter(&pdf), KV_printer::active_printer());
  {
    TPrinter gone;
    ASSERT_TRUE(gone.SetPdfFile(dir.file("b.pdf")));
    KV_printer::from_tprinter(&gone);
  }
  EXPECT_EQ(KV_printer::m_static->tprinter(), nullptr) << "a printer destroyed under it counts as none";
}

TEST(Grid_Print, ColumnLettersGoOnPastZ) {
  struct Row { int col_page; const char* letters; };
  for (const Row& r : {Row{0, "a"}, Row{1, "b"}, Row{25, "z"}, Row{26, "aa"}, Row{27, "ab"}, Row{52, "ba"}})
    EXPECT_EQ(grid_print_column_letters(r.col_page), r.letters) << r.col_page;
}

}  // namespace
