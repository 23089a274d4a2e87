// The step-2 page as the user meets it: the recognised table in the grid, the column
// types and check boxes over it, the row colours and the error frame, the row filter
// and "Filtr", the error banner, the empty table, and the page's message hook (Ctrl+R,
// the mouse leaving a control).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/program_startup.h"
#include "app/find_replace_form.h"
#include "app/step2_form.h"
#include "app/wizard_document.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/win/path.h"
#include "recognition/pdf_config.h"
#include "recognition/recognition_builder.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/row_type.h"
#include "recognition/templates.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/template_ids.h"

using namespace vcl;
using namespace recognition_test;
namespace fs = std::filesystem;

namespace {

// Grid rows 0 and 1 are headers (column letters, then type captions), so data begins at row 2.
// With nothing filtered out, table position i stands in grid row i + 2.
constexpr int FIRST_ROW = 2;

// Lines of a printout: a chapter, a position with its resources, and notes in a column
// without a header; the kinds are written afterwards, so that each test says
// which it shows.
std::unique_ptr<Data_Table> small_printout() {
  // Columns 16 to 20 have captions. Column 21, used by two rows below, has none and so stays
  // without a type, which the tests on untyped columns count on.
  const std::vector<Cell_Spec> header = {{16, "Nr"}, {17, "Podstawa"}, {18, "Opis"}, {19, "Jm"}, {20, "Ilość"}};
  auto table = make_table({{1000, header, true},
                           {2000, {{16, "1"}, {18, "Roboty ziemne"}}},
                           {3000, {{16, "2"}, {17, "KNR 2-01 0101-01"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}},
                           {4000, {{18, "Robotnicy"}, {19, "r-g"}, {20, "3"}}},
                           {5000, {{18, "Piasek"}, {19, "m3"}, {20, "1,5"}}},
                           {6000, {{18, "Koparka"}, {19, "m-g"}, {20, "2"}, {21, "uwagi"}}},
                                                      {8000, {{16, "3"}, {18, "uwaga do pozycji"}, {21, "do sprawdzenia"}}},
                           {9000, {{16, "4"}, {18, "Razem dział"}}}});
  // The type comes from the caption text itself, so changing a caption above can change or lose
  // the type of its column.
  for (const Cell_Spec& c : header) table->set_col_type(c.col, col_type_of_header(cp(c.text.c_str())));
  return table;
}

// The page docked in a window of its own, with the program's settings and templates.
class Step2_Page : public ::testing::Test {
protected:
  // The data folder is emptied before startup, so that no test begins with files an earlier one
  // left there. The templates must exist before one can be applied, and the first apply passes no
  // page because none is made yet.
  void SetUp() override {
    fs::remove_all(fs::path(win::posix_path(program_data_folder())));
    ASSERT_TRUE(program_startup_windows());
    make_templates(pdf_templates(), pdf_config()->szablony);
    pdf_config()->apply_template(TEMPLATE_RODOS, nullptr);
    host.SetBounds(0, 0, 1100, 640);
    Application->MainForm = &host;  // the message hook serves the main window only
    // The page has no owner, so TearDown deletes it.
    page = new TFormStep2(nullptr, document);
    pdf_config()->apply_template(TEMPLATE_RODOS, page);  // as the main window does once the page is made
    page->embed(&host, TAlign::alClient, true);
    host.Show();
    // The window is activated and the queue run, so that the tests begin with a page already shown
    // and able to take focus, keys and clicks.
    host.widget()->activateWindow();
    Application->ProcessMessages();
  }
  // The page goes first, while the host, the document and the view it shows still exist as fixture
  // members. MainForm is cleared because the host it points to dies with the fixture. If SetUp
  // stopped early, page is still null and the delete does nothing.
  void TearDown() override {
    delete page;
    Application->MainForm = nullptr;
    pdf_templates().clear();
    program_shutdown_windows();
  }

  // The table shown after a conversion; then the row kinds by view row, in order.
  void show(std::vector<const char*> kinds = {}) {
    view.reset();  // the view reads its source: it goes first
    table = small_printout();
    view = std::make_unique<View_Table>();
    view->source = table.get();
    page->show_table(view.get());
    // With no kinds given, no row is written, but the filter is still applied.
    set_kinds(kinds);
  }
  // Kinds are matched to rows by order. A list shorter than the table leaves the remaining rows as
  // they were.
  void set_kinds(const std::vector<const char*>& kinds) {
    const int typ = view->role(ROLE_TYP);
    ASSERT_GE(typ, 0);
    size_t i = 0;
    for (View_Row* r = view->first_root(); r && i < kinds.size(); r = r->next_row(), ++i) {
      r->set_cell_text(typ, kinds[i]);
      // The row's texts are rebuilt once its kind has changed and before the filter below looks at
      // the rows.
      r->rebuild_texts();
    }
    // The table was put in the grid before the kinds were written, so the choice of rows has to be
    // made again.
    page->apply_filter();
  }
  // A printout of the recognition's fixtures, converted under template index: the Norma
  // estimate has a resource in "%" of no known kind, a doubtful row.
  void show_printout(const char* name, int template_index) {
    // Without the variable the path is relative to the working directory, which must then lie two
    // levels below the source root.
    const char* root = std::getenv("VESSARO_SOURCE_DIR");
    const std::string xml =
        std::string(root ? root : "../..") + "/tests/recognition/fixtures/printouts/" + name + ".xml";
    Pdf_Xml_Tree tree;
    ASSERT_TRUE(tree.load(xml).ok());
    // As in show(), the old view is dropped before the table it reads is replaced.
    view.reset();
    table = std::make_unique<Data_Table>();
    ASSERT_TRUE(table->build(tree).ok());
    // The template is applied before the view is made, so the new view is created and shown under
    // the settings the caller asked for.
    pdf_config()->apply_template(template_index, page);
    view = std::make_unique<View_Table>();
    view->source = table.get();
    page->show_table(view.get());
  }
  // The index is a position in the table, which filtering does not change, unlike a grid row.
  View_Row* row(int i) const { return view->row_at(i); }
  // The node is searched for because a filter shifts the rows: with positions 1 and 2 hidden,
  // position 5 moves from grid row 7 to 5. A row that is filtered out gives -1, so callers pass
  // only rows they know to be shown.
  int grid_row_of(const View_Row* r) const {
    for (int g = FIRST_ROW; g < page->Grid->RowCount(); ++g)
      if (page->Grid->get_node(g) == r) return g;
    return -1;
  }
  // The rows the grid shows, by table position.
  std::vector<int> shown_rows() const {
    // Grid rows without a node are skipped, so only real table rows are listed.
    std::vector<int> out;
    for (int g = FIRST_ROW; g < page->Grid->RowCount(); ++g)
      if (auto* r = static_cast<View_Row*>(page->Grid->get_node(g))) out.push_back(view->row_index(r));
    return out;
  }
  // A scroll area paints its cells and takes its mouse events in the viewport, so clicks and cell
  // coordinates refer to it and not to the grid widget.
  QWidget* viewport() const { return static_cast<QAbstractScrollArea*>(page->Grid->widget())->viewport(); }
  QPoint centre(int col, int row) const {
    const TRect r = page->Grid->CellRect(col, row);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Pending events run first, so that the image shows the latest layout and colours.
  QImage grab() {
    Application->ProcessMessages();
    return host.widget()->grab().toImage();
  }
  // The point is given in the viewport, but the image is of the whole host window, so it is mapped
  // across. It is then used directly as an image pixel, which assumes a scale of 1.
  TColor pixel(const QImage& image, QPoint at) const {
    const QPoint p = viewport()->mapTo(host.widget(), at);
    const QRgb c = image.pixel(p);
    // TColor keeps red in the low byte: 0x0000FF is pure red, and 0xFFDFBF is red BF, green DF,
    // blue FF, a light blue.
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }

  Wizard_Document document;  // the page's, with no window

  TForm host{nullptr};
  TFormStep2* page = nullptr;
  std::unique_ptr<Data_Table> table;
  // Declared after table and so destroyed before it, which keeps the source alive as long as its
  // view.
  std::unique_ptr<View_Table> view;
};

}  // namespace

TEST_F(Step2_Page, AnEmptyTableShowsBrakWynikowWholeInOneCell) {
  auto empty = std::make_unique<Data_Table>();
  empty->set_col_count(1);
  View_Table none;
  none.source = empty.get();
  page->show_table(&none);
  EXPECT_EQ(page->Grid->ColCount(), 3) << "row numbers, Info and one data column";
  // The message takes a data row of its own under the two headers, although the table has no rows.
  EXPECT_EQ(page->Grid->RowCount(), FIRST_ROW + 1);
  const TFormStep2::Cell_Look look = page->cell_look(2, FIRST_ROW);
  EXPECT_EQ(look.text, "Brak wyników"_cp);
  // Only the centring bits are compared, since the format may carry other flags.
  EXPECT_EQ(look.text_format & DT_CENTER, DT_CENTER);
  EXPECT_GE(page->Grid->ColWidths(2), page->Grid->Canvas()->TextWidth(look.text) + 8) << "the cell holds it whole";
  EXPECT_EQ(page->row_color(FIRST_ROW), TColor(0xFFDFBF));
  const QImage shot = grab();
  // The sample is taken 6 pixels below the centre to meet the background and not the letters.
  EXPECT_EQ(pixel(shot, centre(2, FIRST_ROW) + QPoint(0, 6)), TColor(0xFFDFBF));

  // A fill with no view empties the grid and recognises nothing.
  page->fill_grid(nullptr, true, true);
  // This also makes the page let go of the local view, which dies at the end of the test, before
  // TearDown deletes the page.
  EXPECT_EQ(page->shown_table(), nullptr);
  EXPECT_EQ(page->Grid->root(), nullptr);
  EXPECT_EQ(page->cell_look(2, FIRST_ROW).text, "Brak wyników"_cp);
}

TEST_F(Step2_Page, HeaderRowsShowLettersOfShownColumnsAndTypeCaptions) {
  show();
  // The column is looked up by type, as its place depends on the columns the view puts before it.
  // A result of -1 fails the assertion below.
  const int opis = [&] {
    for (int c = 2; c < page->Grid->ColCount(); ++c)
      if (page->column_type(c) == COL_OPIS) return c;
    return -1;
  }();
  ASSERT_GT(opis, 2);
  EXPECT_EQ(page->cell_look(opis, 1).text, "Opis"_cp);
  EXPECT_EQ(page->cell_look(1, 1).text, "Info");
  // The letter counts only the columns shown before it.
  int shown_before = 0;
  // Counting starts at Info, because the row-number column has no part in the lettering. A hidden
  // column has width 0. With Info and two data columns shown before it, the count is 3 and the
  // letter is D.
  for (int c = 1; c < opis; ++c)
    if (page->Grid->ColWidths(c) > 0) ++shown_before;
  EXPECT_EQ(page->cell_look(opis, 0).text, std::string(1, char('A' + shown_before)));
  // FIRST_ROW + 4 is the fifth data row.
  EXPECT_EQ(page->cell_look(0, FIRST_ROW + 4).text, "5") << "row numbers from 1";
  EXPECT_EQ(page->Grid->AlignColNumber(), opis) << "Opis takes the rest of the width";
}

TEST_F(Step2_Page, ATypeGivenToAnotherColumnLeavesTheOneThatHadIt) {
  show();
  auto column_of = [&](int type) {
    for (int c = 2; c < page->Grid->ColCount(); ++c)
      if (page->column_type(c) == type) return c;
    return -1;
  };
  struct Case {
    const char* name;
    int type;
  };
  const Case cases[] = {{"Ilość", COL_ILOSC}, {"Opis", COL_OPIS}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The old place is noted before the change, since afterwards the type can no longer lead to
    // it.
    const int before = column_of(k.type);
    ASSERT_GE(before, 2);
    // The type goes to the column that is Jm at this moment, so each case also overwrites an
    // existing type.
    const int target = column_of(COL_JM);
    page->set_column_type(target, k.type);
    EXPECT_EQ(column_of(k.type), target);
    EXPECT_EQ(page->column_type(before), COL_NONE);
    // Taking 2 from the grid column gives the view column, and map_column turns that into the
    // table column, which is what the role table holds for each type.
    EXPECT_EQ(column_role_table()[size_t(k.type)], view->map_column(target - 2));
    if (k.type == COL_OPIS) {
      EXPECT_EQ(page->Grid->AlignColNumber(), target);
      // The old Opis column no longer takes the spare width and falls back to 60.
      EXPECT_EQ(page->Grid->ColWidths(before), 60);
    }
    // Both types are put back for the next case. Giving Jm to the target first frees the tested
    // type, which then returns to its old column.
    page->set_column_type(target, COL_JM);
    page->set_column_type(before, k.type);
  }
}

TEST_F(Step2_Page, TheFilterShowsRowsByKindAndDoubtfulRowsWhileErrorsAreTicked) {
  show({"R", "P", "U", "NR", "NM", "", "KST"});
  ASSERT_GE(view->row_count(), 7);
  // Recognition may have marked rows doubtful by itself. Clearing them all leaves row 1 as the
  // only doubtful one, so the expected lists depend on it alone.
  for (View_Row* r = view->first_root(); r; r = r->next_row()) r->flags.niezidentyfikowany = 0;
  row(1)->flags.niezidentyfikowany = 1;  // a doubtful position
  // The flags were written straight into the rows, so the filter has to be run again to see them.
  page->apply_filter();
  struct Case {
    const char* name;
    std::vector<Step2_Filter> unticked;
    std::vector<int> shown;  // table positions of the first seven rows
  };
  // Rows 1 (P) and 2 (U) both belong to Pozycje. With that box unticked row 2 goes, but row 1 is
  // doubtful and stays until Błędy is unticked too.
  const Case cases[] = {
      {"all ticked", {}, {0, 1, 2, 3, 4, 5, 6}},
      {"Pozycje unticked: U goes, the doubtful P stays", {FILTER_POSITIONS}, {0, 1, 3, 4, 5, 6}},
      {"Pozycje and Błędy unticked", {FILTER_POSITIONS, FILTER_ERRORS}, {0, 3, 4, 5, 6}},
      {"Nakłady unticked", {FILTER_RESOURCES}, {0, 1, 2, 5, 6}},
      {"Bez typu unticked", {FILTER_EMPTY}, {0, 1, 2, 3, 4, 6}},
      {"Rozdział/grupa/element unticked", {FILTER_CHAPTERS}, {1, 2, 3, 4, 5, 6}},
      {"Pozostałe unticked", {FILTER_OTHER}, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every box is ticked again first, so no case inherits the filter of the one before.
    for (TCheckBox* box : page->filter_boxes) box->SetChecked(true);
    for (Step2_Filter f : c.unticked) page->filter_boxes[size_t(f)]->SetChecked(false);
    std::vector<int> first_seven;
    // Rows from position 7 on were given no kind here and are left out of the comparison.
    for (int p : shown_rows())
      if (p < 7) first_seven.push_back(p);
    EXPECT_EQ(first_seven, c.shown);
    EXPECT_EQ(page->filter_active, !c.unticked.empty());
  }
}

TEST_F(Step2_Page, FiltrWhileAFilterIsActiveTicksEveryBoxAndClearsTheRowMarks) {
  show({"R", "P", "U"});
  page->filter_boxes[FILTER_POSITIONS]->SetChecked(false);
  ASSERT_TRUE(page->filter_active);
  // The user marks the chapter row with a Ctrl-click on its number.
  QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0, grid_row_of(row(0))));
  // The chapter row could be marked because unticking Pozycje does not hide it. The marks are
  // checked below over the view's rows, not just the grid's.
  page->btn_filtr_click(nullptr);
  EXPECT_FALSE(page->filter_active);
  for (TCheckBox* box : page->filter_boxes) EXPECT_TRUE(box->Checked());
  EXPECT_EQ(int(shown_rows().size()), view->row_count());
  for (View_Row* r = view->first_root(); r; r = r->next_row()) EXPECT_EQ(r->checked, 0);
}

TEST_F(Step2_Page, RowsTakeTheColourOfTheirKind) {
  show({"P", "E", "R", "U", "", "NR"});
  struct Case {
    const char* name;
    int row;
    TColor color;
  };
  // Labour rows alternate between two shades by grid row. Position 5 with all rows shown is grid
  // row 7, which is odd, so 0xF6EEE8 is expected.
  const int odd = grid_row_of(row(5)) % 2 == 1;
  const Case cases[] = {
      {"position", 0, TColor(0xFFDFBF)}, {"element", 1, TColor(0xC9BFFF)}, {"chapter", 2, TColor(0xBFFFCA)},
      {"simplified position", 3, TColor(0xCCF2FF)}, {"no kind: the grid's own", 4, TColor(-1)},
      {"labour, banded by row", 5, TColor(odd ? 0xF6EEE8 : 0xEEE6E0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page->row_color(grid_row_of(row(c.row))), c.color);
  }
  // A doubtful row is red while "Błędy" is ticked, and framed instead when the settings
  // ask for a frame.
  row(0)->flags.niezidentyfikowany = 1;
  EXPECT_EQ(page->row_color(grid_row_of(row(0))), TColor(0x0000FF));
  page->filter_boxes[FILTER_ERRORS]->SetChecked(false);
  EXPECT_EQ(page->row_color(grid_row_of(row(0))), TColor(0xFFDFBF));
  page->filter_boxes[FILTER_ERRORS]->SetChecked(true);
  pdf_config()->only_frame_error = true;
  // Writing the setting directly repaints nothing, so the grid is told to redraw before the
  // picture is taken.
  page->Grid->Invalidate();
  const QImage shot = grab();
  const int g = grid_row_of(row(0));
  EXPECT_EQ(page->row_color(g), TColor(0xFFDFBF));
  const TRect cell = page->Grid->CellRect(2, g);
  // The bottom of a cell rectangle is exclusive. The samples lie one pixel inside the top and on
  // the second-last line, while the middle of the cell must not be red, or the row would be filled
  // and not framed.
  const QPoint top(cell.left + 5, cell.top + 1), bottom(cell.left + 5, cell.bottom - 2);
  EXPECT_EQ(pixel(shot, top), clRed) << "the frame's top edge";
  EXPECT_EQ(pixel(shot, bottom), clRed) << "the frame's bottom edge";
  EXPECT_NE(pixel(shot, QPoint(cell.left + 5, (cell.top + cell.bottom) / 2)), clRed);
  // The frame runs round the whole row, so its left side is looked for in column 0 and not in the
  // data cell.
  const TRect first = page->Grid->CellRect(0, g);
  EXPECT_EQ(pixel(shot, QPoint(first.left + 1, (first.top + first.bottom) / 2)), clRed) << "closed at the left";
}

TEST_F(Step2_Page, HidingUncheckedColumnsHidesEveryUntypedColumnOfAFullFill) {
  // Set before the table is shown, so that the first fill already hides the columns.
  pdf_config()->cols_hidden = true;
  show();
  auto untyped_shown = [&] {
    int n = 0;
    // A column counts as shown only if the view calls it visible and the grid gives it a width, so
    // both must agree.
    for (int c = 2; c < page->Grid->ColCount(); ++c)
      if (page->column_type(c) == COL_NONE && view->column_visible(c - 2) && page->Grid->ColWidths(c) > 0) ++n;
    return n;
  };
  EXPECT_EQ(untyped_shown(), 0);
  // The options panel is opened so that its check box can take real clicks.
  page->ButtonOptionsClick(true);
  Application->ProcessMessages();
  // The printout's kind column (data column 0) holds the kinds but has no type here.
  QTest::mouseClick(page->CheckHideCols->widget(), Qt::LeftButton);
  EXPECT_FALSE(pdf_config()->cols_hidden);
  EXPECT_GT(untyped_shown(), 0);
  QTest::mouseClick(page->CheckHideCols->widget(), Qt::LeftButton);
  EXPECT_TRUE(pdf_config()->cols_hidden);
  EXPECT_EQ(untyped_shown(), 0);
}

TEST_F(Step2_Page, TheErrorBannerGoesAfterItsTimeOrAtTheFirstCellSelected) {
  struct Case {
    const char* name;
    bool by_click;
  };
  for (const Case c : {Case{"the timer", false}, Case{"a click on a cell", true}}) {
    SCOPED_TRACE(c.name);
    // The printout is shown anew for each case, which brings back the banner the previous case has
    // closed.
    show_printout("norma-estimate", TEMPLATE_NORMA);
    ASSERT_TRUE(view->has_errors());
    ASSERT_TRUE(page->PanelError->Visible());
    EXPECT_TRUE(page->Timer->Enabled());
    EXPECT_EQ(page->Timer->Interval(), 3000);
    // In the other case the timer's handler is called by hand, which spares the test the 3000 ms
    // wait.
    if (c.by_click) QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, centre(3, FIRST_ROW + 1));
    else page->Timer->OnTimer(page->Timer);
    EXPECT_FALSE(page->PanelError->Visible());
    EXPECT_FALSE(page->Timer->Enabled());
  }
  // A refill that shows no rows leaves the banner hidden.
  page->fill_grid(view.get(), false, false);
  // The view still has its errors, so the banner stays away because of the last argument and not
  // for lack of errors.
  EXPECT_FALSE(page->PanelError->Visible());
}

TEST_F(Step2_Page, ARefillStartsWithTheRowsUnmarked) {
  show({"R", "P", "U"});
  QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0, grid_row_of(row(1))));
  ASSERT_EQ(row(1)->checked, 1) << "the mark lives in the row";
  // Changing an option refills the grid from the same view. The marks live in its rows and would
  // survive unless the refill cleared them.
  page->set_option(OPT_SKIP_DUPLICATES, true);
  for (View_Row* r = view->first_root(); r; r = r->next_row()) EXPECT_EQ(r->checked, 0);
  // Header rows never keep a mark.
  page->Grid->set_checks(0, true);
  page->Grid->set_checks(1, true);
  EXPECT_FALSE(page->Grid->get_checks(0));
  EXPECT_FALSE(page->Grid->get_checks(1));
}

TEST_F(Step2_Page, OptionBoxesAndTemplateRadiosFollowTheSettings) {
  show();
  // Two boxes a row, the second half-way across; a caption too long for half the row
  // takes the whole row.
  ASSERT_GE(page->option_boxes.size(), 2u);
  const int half = page->GroupAdvanced->Width() / 2;
  int pairs = 0;
  // The loop looks at neighbours, so it ends one short of the last box.
  for (size_t i = 0; i + 1 < page->option_boxes.size(); ++i) {
    TCheckBox* a = page->option_boxes[i];
    TCheckBox* b = page->option_boxes[i + 1];
    // With a group 400 wide, half is 200: a caption over 190 cannot share a row, and its box
    // becomes 380 wide.
    if (a->CaptionWidth() > half - 10) {
      EXPECT_EQ(a->Width(), page->GroupAdvanced->Width() - 20);
    }
    // Only a left-hand box of half width whose neighbour also fits makes a pair. Anything else is
    // passed over.
    if (a->Left() != 10 || a->Width() != half - 10 || b->CaptionWidth() > half - 10) continue;
    EXPECT_EQ(a->Top(), b->Top());
    EXPECT_EQ(b->Left(), half);
    ++pairs;
    // Steps past the right-hand box, so that it is not tried as the left one of another pair.
    ++i;
  }
  // Guards against a layout in which no pair is found and the checks above never run.
  EXPECT_GT(pairs, 3);
  for (TCheckBox* box : page->option_boxes) {
    SCOPED_TRACE(box->Caption());
    // A box's Tag is the index of its option, both in the settings and in a template's options.
    EXPECT_EQ(box->Checked(), pdf_config()->opcje[size_t(box->Tag)] != 0);
  }
  // A click on a box stores its option; a click on another template's radio button
  // applies that template and its options.
  TCheckBox* box = page->option_boxes[0];
  const bool was = box->Checked();
  page->ButtonOptionsClick(true);
  Application->ProcessMessages();
  // The click lands near the left edge, on the box itself, because the control may be much wider
  // than its mark and caption.
  QTest::mouseClick(box->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, box->Height() / 2));
  EXPECT_EQ(pdf_config()->opcje[size_t(box->Tag)] != 0, !was);
  const int other = 0;
  TRadioButton* radio = nullptr;
  // The group may hold other kinds of control, so each is cast and a radio button is picked by its
  // Tag, the template index.
  for (int i = 0; i < page->GroupTemplate->ControlCount(); ++i)
    if (auto* r = dynamic_cast<TRadioButton*>(page->GroupTemplate->Controls(i)); r && r->Tag == other) radio = r;
  ASSERT_NE(radio, nullptr);
  EXPECT_FALSE(radio->TabStop());
  QTest::mouseClick(radio->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->Height() / 2));
  EXPECT_EQ(pdf_config()->current_template, other);
  EXPECT_TRUE(radio->Checked());
  for (TCheckBox* b : page->option_boxes) EXPECT_EQ(b->Checked(), pdf_templates().at(other)->options[size_t(b->Tag)] != 0);
  // Changing the template keeps the same view on the page.
  EXPECT_EQ(page->shown_table(), view.get());
}

TEST_F(Step2_Page, CtrlRTogglesTheReplacePageAndTheMouseLeavesOnce) {
  show();
  ASSERT_TRUE(Application->OnMessage) << "the page's hook is in while it is shown";
  page->Grid->SetFocus();
  QTest::keyClick(page->Grid->widget(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_TRUE(page->PanelBottom->Visible());
  EXPECT_EQ(page->find_page()->Pager->ActivePage(), page->find_page()->PageReplace);
  // Focus is given back to the grid, so the second Ctrl+R starts from the same place as the first
  // even if opening the replace page moved it.
  page->Grid->SetFocus();
  QTest::keyClick(page->Grid->widget(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(page->PanelBottom->Visible());

  // The mouse goes from the grid to the options panel: the grid hears one leave.
  int leaves = 0;
  // This replaces the handler the grid had, so only the counter runs from here on.
  page->Grid->OnMouseLeave = [&](TObject*) { ++leaves; };
  page->ButtonOptionsClick(true);
  Application->ProcessMessages();
  // The enter event is sent by hand, so the grid knows the mouse is inside before it is seen to
  // leave.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), viewport()->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(page->Grid->widget(), &enter);
  // The cursor position and the move event are both supplied, so code reading either one finds the
  // mouse at the same point.
  Mouse->SetCursorPos({viewport()->mapToGlobal(QPoint(50, 50)).x(), viewport()->mapToGlobal(QPoint(50, 50)).y()});
  QTest::mouseMove(viewport(), QPoint(50, 50));
  const QPoint over_options = page->PanelOptions->widget()->mapToGlobal(QPoint(20, 5));
  Mouse->SetCursorPos({over_options.x(), over_options.y()});
  QTest::mouseMove(page->PanelOptions->widget(), QPoint(20, 5));
  // Qt's own Leave follows a move that already put the mouse over the panel. Both tell of one
  // departure, so the handler must run once, not twice.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(page->Grid->widget(), &leave);
  EXPECT_EQ(leaves, 1);

  page->Hide();
  Application->ProcessMessages();
  EXPECT_FALSE(Application->OnMessage) << "the hook goes with the page";
}

TEST_F(Step2_Page, ATypedTableAsTheUserSeesIt) {
  pdf_config()->only_frame_error = true;
  show_printout("norma-estimate", TEMPLATE_NORMA);
  page->ButtonOptionsClick(true);
  // The role gives a table column, and find_column turns it into a view column. Adding 2 steps
  // over the row numbers and Info.
  const int typ = view->find_column(view->role(ROLE_TYP)) + 2;
  page->set_column_type(typ, COL_TYP);
  // The refill puts the new type and the banner on the page before the picture is taken.
  page->fill_grid(view.get(), false, true);
  const QImage shot = grab();
  EXPECT_TRUE(page->PanelError->Visible());
  int doubtful = -1;
  // Takes the first doubtful row the grid shows. A hidden one gives -1, and the search goes on.
  for (View_Row* r = view->first_root(); r; r = r->next_row())
    if (r->flags.is_error() && doubtful < 0) doubtful = grid_row_of(r);
  ASSERT_GE(doubtful, FIRST_ROW);
  const TRect number = page->Grid->CellRect(0, doubtful);
  const TRect kind = page->Grid->CellRect(typ, doubtful);
  EXPECT_EQ(pixel(shot, QPoint(number.left + 1, (number.top + number.bottom) / 2)), clRed) << "framed at the left";
  EXPECT_EQ(pixel(shot, QPoint(kind.left + 5, kind.top + 1)), clRed) << "framed along the top";
  EXPECT_EQ(page->cell_look(typ, doubtful).text, "NMM");
  // The picture is saved only when the variable names a folder, and has no bearing on the result.
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) shot.save(QString(dir) + "/step2_typed_table.png");
}
