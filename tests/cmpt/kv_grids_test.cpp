/*
 * Drives the string, editors, column, common and tree grids and the column dialog inside real Qt
 * forms, then checks their state, the pixels they paint and the ini text they write. A grid takes
 * its font and element tables when it is constructed, so a test that needs them makes a
 * Scheme_Scope before the form. Exposed opens the protected input handlers and Grid_Form shows one
 * focused grid, so a test can call a handler directly or send Qt events to the viewport. Hooks and
 * static settings of the grid classes outlive a test, which is why several small helper structs
 * restore them in their destructors.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cmpt/kv_cols_dialog.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_hint_window.h"
#include "cmpt/kv_tree_grid.h"
#include "kv/kvtxlib/kv_assert.h"
#include "kv/kvtxlib/smp_tree.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "platform/vcl/vcl_beep.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_inifile.h"
#include "platform/vcl/vcl_listview.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/win/codepage.h"
#include "support/grid_scheme.h"
#include "support/png_output.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// A caller's error of the grids (a failed assertion) fails the test that made it, unless
// the test catches it on purpose (Assert_Reports).
struct Assertions_Fail_Tests : ::testing::Environment {
  void SetUp() override {
    // ADD_FAILURE is not fatal: the test is marked failed and goes on after the faulty call, so
    // one run can report several errors. The message arrives in code page 1250 and is converted
    // because the test log is UTF-8. Assert_Reports swaps this handler out for a while and puts it
    // back.
    kv_set_assert_handler([](std::string_view message, std::string_view source) {
      ADD_FAILURE() << "caller's error: " << win::cp1250_to_utf8(message) << " (" << source << ")";
    });
  }
};
::testing::Environment* const assertions_fail_tests = ::testing::AddGlobalTestEnvironment(new Assertions_Fail_Tests);

// The using declarations make the grid's protected handlers public, so a test can feed a press, a
// move or a key without a Qt event. They are written Grid:: because the base depends on the
// template parameter.
template <class Grid> struct Exposed : Grid {
  // The owner is passed on to the grid, and it is the owner that frees it. That is why the tests
  // create grids, editors and menus with new and mostly never delete them.
  explicit Exposed(TComponent* owner) : Grid(owner) {}
  using Grid::KeyDown;
  using Grid::KeyPress;
  using Grid::MouseDown;
  using Grid::MouseMove;
  using Grid::MouseUp;
  using Grid::MoveColumn;
};

// A shown form holding one grid.
template <class Grid> struct Grid_Form {
  // Must stay declared before grid, whose initializer already hands over the form's address.
  // Members are initialized in the order of their declaration.
  TForm form{nullptr};
  Exposed<Grid>* grid = new Exposed<Grid>(&form);
  // The grid gets its parent and bounds before the form is shown, and the focus after that,
  // because a control on a hidden form cannot take it. The message pump then delivers the pending
  // show, focus and paint events, so a test starts from a settled grid.
  Grid_Form() {
    form.SetBounds(0, 0, 600, 400);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 580, 380);
    form.Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  // Presses and releases three pixels inside the cell's top left corner, clear of the borders
  // where a press could mean sizing. The handlers are called directly with client coordinates, so
  // Qt's own event path plays no part. The cell has to be in view, otherwise its rectangle gives
  // no usable point.
  void click(int col, int row, TShiftState shift = 0, TMouseButton button = TMouseButton::mbLeft) {
    const TRect r = grid->CellRect(col, row);
    grid->MouseDown(button, shift, r.left + 3, r.top + 3);
    grid->MouseUp(button, shift, r.left + 3, r.top + 3);
  }
  void key(uint16_t k, TShiftState shift = 0) { grid->KeyDown(k, shift); }
};

// Counts the marks afresh by asking row by row, with a checked row adding 1. CheckCount() is
// compared with this sum, so a total that drifted from the marks would show.
int checked_rows(KV_std_grid& g) {
  int n = 0;
  for (int r = 0; r < g.RowCount(); ++r) n += g.get_checks(r);
  return n;
}

TEST(Std_Grid, MadeBeforeStartUpDrawsAsAStringGrid) {
  // The null font table expected below depends on the class statics being cleared before the first
  // grid is made. Tables are picked up in the constructor: the first grid keeps its null even when
  // the scheme arrives, while the second grid, made under the scheme, gets them.
  reset_grid_statics();
  TForm form(nullptr);
  auto* grid = new KV_std_grid(&form);
  EXPECT_EQ(grid->font_table(), nullptr);
  Scheme_Scope scheme;  // set later: the grid keeps what it had
  EXPECT_EQ(grid->font_table(), nullptr);
  auto* later = new KV_std_grid(&form);
  EXPECT_NE(later->font_table(), nullptr);
}

// The data of a cell is what it is drawn with, less the selection: the export and the
// printout must not show the cursor. The caller's byte stays as it was.
TEST(Std_Grid, CellDataIsTheDrawnCellWithoutTheSelection) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  auto& g = *f.grid;
  g.SetColCount(3);
  g.SetRowCount(4);
  // The handler plays the application: it sets the text and may change the type and the state
  // through its reference parameters. The state bit is added with |= so that bits the grid has
  // already put there survive.
  g.OnDrawCellSetData = [](TObject*, int col, int row, TRect&, long& state, long& type, std::string& text, long&,
                           long&, bool) {
    text = "c" + std::to_string(col) + "r" + std::to_string(row);
    if (row == 2) type = gct_chapter_name;
    state |= cs_bold;
  };
  g.UpdateView(-1, -1);
  g.SetCol(1);
  g.SetRow(2);
  GridCellDataType cell;
  // The request itself carries the focused and selected flags, and the cell asked for is the
  // current one. Both routes by which the selection could leak into the result are open, yet the
  // state expected below is cs_bold alone.
  cell.draw_state << gdFocused << gdSelected;
  cell.caller_byte = 7;
  g.GetCellData(1, 2, &cell);
  EXPECT_EQ(cell.text, "c1r2");
  EXPECT_EQ(cell.cell_type, gct_chapter_name);
  EXPECT_EQ(cell.cell_state, cs_bold) << "no selected or focused bit";
  TEXT_ELEM plain;
  // The expected colours are worked out by the grid itself for the same type and an unselected
  // state, so the test does not depend on the scheme's actual values.
  g.set_text_elem(plain, cs_bold, gct_chapter_name);
  EXPECT_EQ(cell.te.back_color, plain.back_color);
  EXPECT_EQ(cell.te.text_color, plain.text_color);
  EXPECT_EQ(cell.caller_byte, 7);
  EXPECT_EQ(cell.filled, 1);
  // The rectangle starts at (0, 0) and has the cell's own width and height; it says nothing about
  // where the cell lies in the grid.
  EXPECT_EQ(cell.rect, TRect(0, 0, g.ColWidths(1), g.RowHeights(2)));

  // A one-line list measures any text as one line.
  const std::string words = "jeden dwa trzy cztery piec szesc siedem osiem";
  // Forty pixels are far too narrow for eight words, so word breaking gives several lines. With
  // OneLineList on, the same call with the same flags must give the height of a short text in 1000
  // pixels, where nothing can wrap.
  const int wrapped = g.grid_cell_height(gct_normal, 40, words, DT_WORDBREAK);
  g.OneLineList = true;
  const int one_line = g.grid_cell_height(gct_normal, 40, words, DT_WORDBREAK);
  EXPECT_GT(wrapped, one_line);
  EXPECT_EQ(one_line, g.grid_cell_height(gct_normal, 1000, "Mg", DT_WORDBREAK));
}

TEST(Std_Grid, CheckCountEqualsTheCheckedRowsAfterEveryStep) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(4);
  g.SetRowCount(12);
  g.SetFixedCols(1);
  g.SetFixedRows(1);
  // Checks have to be switched on before marks are set or clicked; with the switch off, writing a
  // mark is a caller's error and is dropped.
  g.set_use_checks(true);
  g.UpdateView();
  int check_events = 0;
  g.OnCheckChanged = [&](TObject* sender, int, int) {
    EXPECT_EQ(sender, &g);
    ++check_events;
  };
  struct Step { const char* name; std::function<void()> run; int count; };
  // The steps build on one another, so their order is part of the test. Row 3 is checked, row 5
  // comes and goes, then Shift+click on 6 gives rows 3 to 6, which is 4. Row 0 is fixed, so Ctrl+A
  // on 12 rows gives 11. Row 39 makes 12; cutting to 6 rows leaves rows 1 to 5, which is 5, and
  // toggling row 2 off leaves 4.
  const Step steps[] = {
      {"plain click in the check column", [&] { f.click(0, 3); }, 1},
      {"ctrl+click adds a row", [&] { f.click(0, 5, ssCtrl); }, 2},
      {"ctrl+click again removes it", [&] { f.click(0, 5, ssCtrl); }, 1},
      {"shift+click checks a range", [&] { f.click(0, 6, ssShift); }, 4},
      {"right click changes nothing", [&] { f.click(2, 8, 0, TMouseButton::mbRight); }, 4},
      {"plain click on an unchecked data cell clears", [&] { f.click(2, 9); }, 0},
      {"ctrl+A checks every data row", [&] { f.key('A', ssCtrl); }, 11},
      {"ctrl+A again changes nothing", [&] { f.key('A', ssCtrl); }, 11},
      {"more rows arrive unchecked", [&] { g.SetRowCount(40); }, 11},
      {"a row far down", [&] { g.set_checks(39, true); }, 12},
      {"rows go and take their marks", [&] { g.SetRowCount(6); }, 5},
      {"shift+down toggles the current row", [&] { g.SetRow(2); f.key(VK_DOWN, ssShift); }, 4},
      {"clear", [&] { g.ClearChecks(); }, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run();
    EXPECT_EQ(g.CheckCount(), s.count);
    // The running total is compared with a recount after every step, so an error is reported under
    // the name of the step that caused it and not at the end.
    EXPECT_EQ(checked_rows(g), g.CheckCount());
  }
  EXPECT_GT(check_events, 0);
}

TEST(Std_Grid, EnterAndExitRunOnceWithTheGridAsSender) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  auto* other = new TEdit(&f.form);
  other->SetParent(&f.form);
  // The grid ends at 380 and the form at 400, so the edit box at 390 lies below the grid and is a
  // visible second target for the focus.
  other->SetTop(390);
  int enters = 0, exits = 0;
  // The handlers are set after Grid_Form has already focused the grid, so that first entry is not
  // counted. Leaving for the edit box then gives one exit and coming back gives one enter.
  // Messages are pumped after each change so that a late or doubled notification would still be
  // counted.
  f.grid->OnEnter = [&](TObject* s) { EXPECT_EQ(s, f.grid); ++enters; };
  f.grid->OnExit = [&](TObject* s) { EXPECT_EQ(s, f.grid); ++exits; };
  other->SetFocus();
  Application->ProcessMessages();
  f.grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(enters, 1);
}

// The two menus: a right press makes the one of its row the control's menu (a data cell
// also becomes current); a grid given no menus keeps the control's own; a menu that goes
// away is forgotten.
TEST(Std_Grid, ARightPressTakesTheMenuOfItsRow) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  auto& g = *f.grid;
  g.SetColCount(3);
  g.SetRowCount(5);
  g.SetFixedRows(1);
  g.UpdateView();
  // A local object with an owner: declared after f, it is destroyed first and so leaves the form's
  // list of components before the form frees what it owns.
  TPopupMenu own(&f.form);
  g.SetPopupMenu(&own);
  auto right_press = [&](int col, int row) {
    const TRect r = g.CellRect(col, row);
    g.MouseDown(TMouseButton::mbRight, 0, r.left + 3, r.top + 3);
    g.MouseUp(TMouseButton::mbRight, 0, r.left + 3, r.top + 3);
  };
  right_press(1, 0);
  EXPECT_EQ(g.PopupMenu(), &own) << "no menus set: the control's own stays";
  auto* cells = new TPopupMenu(&f.form);
  auto* head = new TPopupMenu(&f.form);
  g.set_popup_menu(0, cells);
  g.set_popup_menu(1, head);
  // Handing over the two menus is enough to replace the control's own menu by the one for cells;
  // no press is needed for that.
  EXPECT_EQ(g.PopupMenu(), cells);
  struct Press {
    const char* name;
    int col, row;
    TPopupMenu* menu;
    int current_row;
  };
  // The presses run in this order on one grid. The header press leaves the current row at 1, the
  // press on cell (2, 3) makes row 3 current, and the press on the fixed column of row 2 takes the
  // menu for cells but leaves the current row at 3.
  const Press presses[] = {
      {"on the header row", 1, 0, head, 1},
      {"on a data cell, which becomes current", 2, 3, cells, 3},
      {"on the fixed column of a data row", 0, 2, cells, 3},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.name);
    right_press(p.col, p.row);
    EXPECT_EQ(g.PopupMenu(), p.menu);
    EXPECT_EQ(g.Row(), p.current_row);
  }
  // After the last press this menu is the one in force, so deleting it must clear both the grid's
  // record of it and the control's menu. The header menu is still known: the next press on row 0
  // brings it back, and deleting that one leaves the control with no menu.
  delete cells;
  EXPECT_EQ(g.PopupMenu(), nullptr);
  EXPECT_EQ(g.PopupMenuCells(), nullptr);
  right_press(1, 0);
  EXPECT_EQ(g.PopupMenu(), head);
  delete head;
  EXPECT_EQ(g.PopupMenuHead(), nullptr);
  EXPECT_EQ(g.PopupMenu(), nullptr);
  EXPECT_EQ(g.get_font(), g.Font());
}

TEST(Std_Grid, CellOwnsItsRightAndBottomLine) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(3);
  g.SetRowCount(3);
  g.SetDefaultColWidth(40);
  g.SetDefaultRowHeight(20);
  g.LineColor = clRed;
  g.OnDrawCellSetData = [](TObject*, int, int, TRect&, long&, long&, std::string& text, long&, long&, bool) {
    text = "x";
  };
  g.UpdateView();
  Application->ProcessMessages();
  const QImage img = g.widget()->grab().toImage();
  const TRect cell = g.CellRect(1, 1);
  auto px = [&](int x, int y) { return from_qcolor(img.pixelColor(x + 0, y + 0)); };
  // The grab holds the whole control; the cell rectangles are client coordinates.
  const QPoint origin = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->pos();
  // A cell rectangle's right and bottom are the first pixels past its area, and that is where the
  // line lies. The sample is taken five pixels along the side, away from the crossing with other
  // lines.
  EXPECT_EQ(from_qcolor(img.pixelColor(origin.x() + cell.right, origin.y() + cell.top + 5)), clRed);
  EXPECT_EQ(from_qcolor(img.pixelColor(origin.x() + cell.left + 5, origin.y() + cell.bottom)), clRed);
  (void)px;
}

TEST(Std_Grid, SortArrowPointsTheWayAndKeepsOffTheRightEdge) {
  struct Row {
    const char* name;
    SORT_COL_TYPE type;
    const char* caption;
    bool up;             // the row of one pixel (the point) is the top one
    bool at_right_edge;  // the caption is too wide: the arrow stops 8 pixels short of the edge
  };
  const Row rows[] = {
      {"down beside a short caption", sctDown, "Opis", false, false},
      {"up beside a short caption", sctUp, "Opis", true, false},
      {"a long caption pushes it to the edge", sctDown, "Bardzo długi nagłówek"_cp, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scheme_Scope scheme;
    // The caption in blue, so that black is the arrow's alone.
    struct Header_Colour {
      // The member initializer saves the colour before the constructor's body overwrites it. The
      // table entry is static and shared by the grids, so the destructor has to put the old colour
      // back for the next pass and the next test.
      TColor before = KV_std_grid::DefTextElemTable[1].text_color;
      Header_Colour() { KV_std_grid::DefTextElemTable[1].text_color = clBlue; }
      ~Header_Colour() { KV_std_grid::DefTextElemTable[1].text_color = before; }
    } header_colour;
    Grid_Form<KV_std_grid> f;
    KV_std_grid& g = *f.grid;
    g.SetColCount(2);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    g.SetDefaultColWidth(100);
    g.SetDefaultRowHeight(20);
    g.SortColNumber = 1;
    g.SortColType = r.type;
    // Only the header row gets the caption. It is centred, so with a short caption the arrow
    // beside it stands well inside the cell, while a caption wider than the column forces the
    // arrow against the edge.
    g.OnDrawCellSetData = [&r](TObject*, int, int row, TRect&, long&, long&, std::string& text, long& format, long&, bool) {
      if (row == 0) text = r.caption;
      format = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
    };
    g.UpdateView();
    Application->ProcessMessages();
    const QImage img = g.widget()->grab().toImage();
    const QPoint origin = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->pos();
    const TRect cell = g.CellRect(1, 0);
    // The arrow is drawn twice: in the disabled look (light edge, shadow), then in black
    // over the shadow.
    auto shadow = [&](int x, int y) { return from_qcolor(img.pixelColor(origin.x() + x, origin.y() + y)) == clBlack; };
    // The arrow's widest row: seven black pixels in a row inside the cell's frame.
    int widest = -1, arrow_left = -1;
    // Scans downwards and stops at the first row with seven black pixels. For an arrow pointing
    // down that is its top row; for one pointing up the rows of 1, 3 and 5 pixels are passed first
    // and its bottom row is found.
    for (int y = cell.top + 2; y < cell.bottom - 2 && widest < 0; ++y)
      for (int x = cell.left + 2; x + 7 <= cell.right - 1; ++x) {
        int run = 0;
        while (run < 7 && shadow(x + run, y)) ++run;
        // The pixel to the left must not be black, which makes x the left end of the run and not a
        // place within it.
        if (run == 7 && !shadow(x - 1, y)) {
          widest = y;
          arrow_left = x;
          break;
        }
      }
    ASSERT_GE(widest, 0) << "an arrow seven pixels wide";
    // Towards its point the rows narrow by two, within the arrow's columns only.
    const int step = r.up ? -1 : 1;
    // Going from the widest row towards the point the widths must be 5, 3 and 1, that is 7 - 2 * i
    // for i from 1 to 3.
    for (int i = 1; i < 4; ++i) {
      int width = 0;
      for (int x = arrow_left; x < arrow_left + 7; ++x) width += shadow(x, widest + i * step);
      EXPECT_EQ(width, 7 - 2 * i) << "row " << i << " from the widest";
    }
    int beyond = 0;
    // Looks one row past the point and one row behind the widest row. Both must be free of black,
    // which fixes the arrow's height at four rows.
    for (int x = arrow_left; x < arrow_left + 7; ++x) beyond += shadow(x, widest + 4 * step) + shadow(x, widest - step);
    EXPECT_EQ(beyond, 0) << "four rows high";
    // With the left end at cell.right - 8 the seven pixels take the columns right - 8 to right -
    // 2, so one free column is left before the cell's right edge.
    if (r.at_right_edge) EXPECT_EQ(arrow_left, cell.right - 8);
    else EXPECT_LT(arrow_left, cell.right - 8);
    // Pressed in: the light edge lies one pixel below right of the arrow's widest row.
    EXPECT_EQ(from_qcolor(img.pixelColor(origin.x() + arrow_left + 6, origin.y() + widest + 1)), ColorToRGB(clBtnHighlight));
  }
}

// Catches the caller's-error reports while it lives.
struct Assert_Reports {
  std::vector<std::string> seen;  // "message | source"
  // Setting a handler returns the former one, so this line both installs the collector and keeps
  // what has to be restored. Reports land in seen, which is declared first and therefore already
  // exists, and do not fail the test. The lambda holds this, so the object must stay where it was
  // made.
  Kv_Assert_Handler previous = kv_set_assert_handler(
      [this](std::string_view message, std::string_view source) { seen.push_back(std::string(message) + " | " + std::string(source)); });
  ~Assert_Reports() { kv_set_assert_handler(std::move(previous)); }
};

// The string grid's own storage is the caller's only with UseCells, the marks only with
// UseChecks: otherwise a read is empty, a write is dropped, and both are a caller's error.
TEST(Std_Grid, StorageAndMarksOnlyWithTheirSwitchOn) {
  TObject object;
  auto concat = [](const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t;
    return all;
  };
  auto use_cells = [](KV_std_grid& g, bool on) { g.UseCells = on; };
  // One row describes one property: how to switch it on, how to write a value and how to read it
  // back as text. The loop below can then put the five properties through the same checks in both
  // positions of their switch.
  struct Accessor {
    const char* property;
    const char* flag;
    std::function<void(KV_std_grid&, bool)> switch_on;
    std::function<void(KV_std_grid&)> write;
    std::function<std::string(KV_std_grid&)> read;  // "" for an empty text or list, null, false
    std::string written;
  };
  const Accessor accessors[] = {
      {"Cells", "UseCells", use_cells, [](KV_std_grid& g) { g.set_cells(1, 2, "x"); },
       [](KV_std_grid& g) { return g.get_cells(1, 2); }, "x"},
      {"Cols", "UseCells", use_cells, [](KV_std_grid& g) { g.set_cols(1, {"a", "b", "c"}); },
       [&](KV_std_grid& g) { return concat(g.get_cols(1)); }, "abc"},
      {"Rows", "UseCells", use_cells, [](KV_std_grid& g) { g.set_rows(2, {"d", "e", "f"}); },
       [&](KV_std_grid& g) { return concat(g.get_rows(2)); }, "def"},
      {"Objects", "UseCells", use_cells, [&](KV_std_grid& g) { g.set_objects(1, 2, &object); },
       [&](KV_std_grid& g) {
         const TObject* got = g.get_objects(1, 2);
         return std::string(got == &object ? "object" : got ? "other" : "");
       },
       "object"},
      {"Checks", "UseChecks", [](KV_std_grid& g, bool on) { g.set_use_checks(on); },
       [](KV_std_grid& g) { g.set_checks(2, true); }, [](KV_std_grid& g) { return std::string(g.get_checks(2) ? "checked" : ""); },
       "checked"},
  };
  for (const Accessor& a : accessors) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(a.property) + (on ? " switched on" : " switched off"));
      // A new form and grid for each pass, so nothing written with the switch on can be read in
      // the pass with it off. No scheme and no shown window are needed, since nothing is painted.
      TForm form(nullptr);
      auto* g = new KV_std_grid(&form);
      g->SetColCount(3);
      g->SetRowCount(3);
      a.switch_on(*g, on);
      // Made after the switch has been set, so it collects what the write and the read report and
      // nothing earlier. While it lives, a caller's error no longer fails the test.
      Assert_Reports reports;
      a.write(*g);
      const std::string read = a.read(*g);
      if (on) {
        EXPECT_EQ(read, a.written);
        EXPECT_TRUE(reports.seen.empty());
        continue;
      }
      EXPECT_EQ(read, "");
      // The literals marked _cp are in code page 1250, the form in which the handler gets the
      // message, so the comparison needs no conversion.
      const std::string report = std::string("Próba użycia KV_std_grid->"_cp) + a.property + " przy wyłączonym "_cp +
                                 a.flag + "! | ..\\cmpt\\kvstdgrd";
      // The write and the read, each in a build with assertions only.
      const std::vector<std::string> expected =
          kv_assertions_active ? std::vector<std::string>{report, report} : std::vector<std::string>();
      EXPECT_EQ(reports.seen, expected);
      // Switching on afterwards tells a dropped write from one that was stored and only hidden by
      // the read. The reports have been compared before this point, so this last read does not
      // disturb them.
      a.switch_on(*g, true);
      EXPECT_EQ(a.read(*g), "") << "the write was dropped";
    }
  }
}

// OnColSizeChanged: once for a drag of a column border in the header (though the align
// column's width follows within it), never for a width set in code.
TEST(Std_Grid, ColSizeEventOnlyForTheUsersDrag) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(4);
  g.SetRowCount(5);
  g.SetFixedCols(0);
  g.SetFixedRows(1);
  g.SetDefaultColWidth(60);
  g.SetOptions(g.Options() << goColSizing);
  g.SetAlignColNumber(3);
  g.UpdateView();
  Application->ProcessMessages();
  int events = 0;
  g.OnColSizeChanged = [&](TObject* sender) {
    EXPECT_EQ(sender, &g);
    ++events;
  };
  QWidget* viewport = static_cast<QAbstractScrollArea*>(g.widget())->viewport();
  // Takes hold of the grid line on the column's right, at half the row's height, and moves it by
  // dx. The events go to the viewport through QTest, so the grid sees the press, move and release
  // a user would cause.
  auto drag_border = [&](int col, int row, int dx) {
    const TRect cell = g.CellRect(col, row);
    const QPoint from(cell.right, (cell.top + cell.bottom) / 2);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(dx, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(dx, 0));
    Application->ProcessMessages();
  };
  struct Step {
    const char* name;
    std::function<void()> run;
    int events;
    int width1;
  };
  // Column 1 starts at 60 and the code sets it to 80 without an event. Dragging its border by 20
  // in the header gives 100 and one event, although the width of column 3 changes in the same
  // drag. The same movement in data row 2 leaves 100, and so does choosing another align column.
  const Step steps[] = {
      {"a width set in code", [&] { g.set_col_widths(1, 80); }, 0, 80},
      {"the border of column 1 dragged in the header", [&] { drag_border(1, 0, 20); }, 1, 100},
      {"the same drag in a data row sizes nothing", [&] { drag_border(1, 2, 20); }, 0, 100},
      {"the align column set in code", [&] { g.SetAlignColNumber(2); }, 0, 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Reset for each step, so the expected numbers are events of that step and not a running
    // total.
    events = 0;
    // Taken before the step, because a drag that widens column 1 by 20 must make the align column
    // 20 narrower in return.
    const int align_width = g.ColWidths(3);
    s.run();
    EXPECT_EQ(events, s.events);
    EXPECT_EQ(g.ColWidths(1), s.width1);
    if (s.events) {
      EXPECT_EQ(g.ColWidths(3), align_width - 20) << "the align column gave up the width";
    }
  }
}

// OnRowSizeChanged follows the measuring of every row, with the new heights in place.
TEST(Std_Grid, RowSizeEventFollowsTheMeasuringOfAllRows) {
  struct Row {
    const char* name;
    bool auto_size;
    std::function<void(KV_std_grid&)> run;
    int events;
  };
  const Row rows[] = {
      {"UpdateView of a grid sized to its rows", true, [](KV_std_grid& g) { g.UpdateView(); }, 1},
      {"UpdateView measures the shown rows only", false, [](KV_std_grid& g) { g.UpdateView(); }, 0},
      {"all rows measured on request", false, [](KV_std_grid& g) { g.UpdateView(); g.check_all_rows_height(); }, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scheme_Scope scheme;
    Grid_Form<KV_std_grid> f;
    KV_std_grid& g = *f.grid;
    g.SetColCount(2);
    g.SetRowCount(4);
    g.SetDefaultRowHeight(12);
    g.AutoRowHeight = true;
    g.AutoSize = r.auto_size;
    // Cell (1, 2) alone has a text, and it has three lines. Row 2 must therefore come out higher
    // than row 3 in each of the cases.
    g.OnDrawCellSetData = [](TObject*, int col, int row, TRect&, long&, long&, std::string& text, long&, long&, bool) {
      if (col == 1 && row == 2) text = "jeden\ndwa\ntrzy";
    };
    int events = 0, tall_row_at_event = -1;
    g.OnRowSizeChanged = [&](TObject* sender) {
      EXPECT_EQ(sender, &g);
      ++events;
      // The height is read inside the handler and compared with the final one after the call. An
      // event sent before the heights were stored would be caught by the difference.
      tall_row_at_event = g.RowHeights(2);
    };
    r.run(g);
    EXPECT_EQ(events, r.events);
    EXPECT_GT(g.RowHeights(2), g.RowHeights(3)) << "three lines";
    if (r.events) {
      EXPECT_EQ(tall_row_at_event, g.RowHeights(2));
    }
  }
}

// The wheel moves the current row by its notches; with m_use_win_scrolling it scrolls
// the view instead (a line for one notch, the thumb for more) and the row stays.
TEST(Std_Grid, WheelMovesTheRowOrScrollsTheView) {
  struct Row {
    const char* name;
    bool win_scrolling;
    int delta;
    int top_row, row;
  };
  // Each case starts with row 10 at the top, row 12 current and row 9 hidden. Without win
  // scrolling 120 moves the row to 11 and -240 to 14. With it one notch up goes from 10 past the
  // hidden 9 to 8, while three notches up give 7, so the thumb counts the hidden row too. Three
  // down give 13, beyond the current row. A delta of 60 is half a notch and changes nothing.
  const Row rows[] = {
      {"a notch up moves the row", false, 120, 10, 11},
      {"two notches down move it two rows", false, -240, 10, 14},
      {"a notch up scrolls a line, over the hidden row", true, 120, 8, 12},
      {"a notch down scrolls a line", true, -120, 11, 12},
      {"three notches up drag the thumb", true, 360, 7, 12},
      {"three notches down drag the thumb past the row", true, -360, 13, 12},
      {"a small turn is no notch", true, 60, 10, 12},
  };
  struct Mode {
    // The switch is a static member shared by the grids. It is saved when mode is made and
    // restored when the test ends, also when an ASSERT leaves the loop early.
    bool before = KV_std_grid::m_use_win_scrolling;
    ~Mode() { KV_std_grid::m_use_win_scrolling = before; }
  } mode;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scheme_Scope scheme;
    Grid_Form<KV_std_grid> f;
    KV_std_grid& g = *f.grid;
    g.SetColCount(3);
    g.SetRowCount(40);
    g.UpdateView();
    // A height of -1 hides the row. The hidden row lies just above the later top row, so a scroll
    // of one line up has to step over it.
    g.SetRowHeights(9, -1);
    // The current row is set before the top row because moving it may scroll the view. The two
    // assertions then confirm the starting position on which the expected numbers rest.
    g.SetRow(12);
    g.SetTopRow(10);
    ASSERT_EQ(g.TopRow(), 10);
    ASSERT_EQ(g.Row(), 12);
    KV_std_grid::m_use_win_scrolling = r.win_scrolling;
    QWidget* viewport = static_cast<QAbstractScrollArea*>(g.widget())->viewport();
    const QPointF at(50, 50);
    // Qt gives the wheel's turn in the angle delta, where 120 is one notch of a usual mouse. The
    // pixel delta is left empty, so the grid has to work from the angle.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, r.delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(g.TopRow(), r.top_row);
    EXPECT_EQ(g.Row(), r.row);
  }
}

// The check mark is the Symbol font's sign in the grid's own font: it grows with it.
TEST(Std_Grid, CheckMarkFollowsTheGridsFont) {
  // Builds a grid with the given font size, checks row 2 and returns how many pixel rows the mark
  // covers in the fixed column. A grid without any dark pixel there gives 0, which the comparison
  // with 3 after the calls turns into a failure.
  auto mark_height = [](int size) {
    Scheme_Scope scheme;
    Grid_Form<KV_std_grid> f;
    KV_std_grid& g = *f.grid;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetDefaultColWidth(40);
    g.SetDefaultRowHeight(40);
    g.Font()->Size = size;
    g.set_use_checks(true);
    g.UseChecksOptions = ucDrawCheck;
    g.UpdateView();
    g.set_checks(2, true);
    EXPECT_EQ(g.symbol_font().Name.get(), "Symbol");
    EXPECT_EQ(g.symbol_font().Size.get(), size);
    Application->ProcessMessages();
    const QImage img = g.widget()->grab().toImage();
    if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
      img.save(QString(dir) + QString("/check_mark_%1.png").arg(size));
    const QPoint origin = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->pos();
    // Inside the cell's frame: the mark is all the dark ink of the fixed cell.
    const TRect cell = g.CellRect(0, 2);
    int top = -1, bottom = -1;
    // The rows are scanned from top to bottom, so top keeps the first row with a dark pixel and
    // bottom ends on the last. A margin of two pixels keeps the cell's frame out of the
    // measurement.
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
      for (int x = cell.left + 2; x < cell.right - 2; ++x)
        if (qGray(img.pixel(origin.x() + x, origin.y() + y)) < 128) {
          if (top < 0) top = y;
          bottom = y;
        }
    EXPECT_LT(top, cell.top + 10) << "at the top of the cell";
    return top < 0 ? 0 : bottom - top + 1;
  };
  const int small = mark_height(8), large = mark_height(16);
  EXPECT_GT(small, 3);
  // Doubling the font size need not double the mark exactly, so one and a half times is asked for.
  // In whole numbers a small mark of 7 rows requires the large one to have at least 11.
  EXPECT_GT(large, small * 3 / 2);
}

// A lowest row height raises the default height below it and every measured row.
TEST(Std_Grid, MinRowHeightRaisesTheDefaultAndTheMeasuredRows) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(2);
  g.SetRowCount(3);
  g.SetDefaultRowHeight(18);
  g.OnDrawCellSetData = [](TObject*, int, int, TRect&, long&, long&, std::string& text, long&, long&, bool) {
    text = "x";
  };
  g.UpdateView();
  // Measured before any lowest height is set. The assertion that it is below 40 makes sure that
  // the first step really raises the row.
  const int one_line = g.check_row_height(1, false, true);
  ASSERT_LT(one_line, 40);
  // The default height of 18 is raised to 40 by the first step. Lowering the limit to 25 and then
  // to 0 does not bring the default down again, while the measured height follows the limit each
  // time as the larger of it and one line.
  const struct { int min, default_height; } steps[] = {{40, 40}, {25, 40}, {0, 40}};
  for (const auto& s : steps) {
    g.SetMinRowHeight(s.min);
    EXPECT_EQ(g.MinRowHeight(), s.min);
    EXPECT_EQ(g.DefaultRowHeight(), s.default_height) << s.min;
    EXPECT_EQ(g.check_row_height(1, false, true), std::max(one_line, s.min)) << s.min;
  }
}

// What the application says of a cell rules it: a rectangle it made higher than the text
// needs is the row's height; Enter on a cell it disabled opens no editor.
TEST(Std_Grid, TheApplicationsRectangleAndDisabledCellRuleTheCell) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  auto& g = *f.grid;
  g.SetColCount(3);
  g.SetRowCount(4);
  g.SetOptions(g.Options() << goEditing);
  g.UseCells = true;
  g.OnDrawCellSetData = [](TObject*, int col, int row, TRect& rect, long& state, long&, std::string& text, long&,
                           long&, bool) {
    text = "x";
    // The handler makes the rectangle 70 pixels high for one cell of row 2. The text needs far
    // less, so the 70 found below can come from the rectangle alone.
    if (row == 2 && col == 1) rect.bottom = rect.top + 70;
    if (row == 3 && col == 1) state |= cs_disabled;
  };
  g.UpdateView();
  EXPECT_LT(g.check_row_height(1, false, true), 40);
  EXPECT_EQ(g.check_row_height(2, false, true), 70);

  for (const auto& [row, opens] : {std::pair{1, true}, std::pair{3, false}}) {
    SCOPED_TRACE(row);
    // Closes an editor left open by the pass before, so the state found after Enter belongs to
    // this row.
    g.SetEditorMode(false);
    g.SetCol(1);
    g.SetRow(row);
    char key = '\r';
    // Enter comes back as 0 in both cases, so the key cannot tell them apart; the editor mode
    // does. It is on for row 1 and stays off for the disabled cell in row 3.
    g.KeyPress(key);
    EXPECT_EQ(key, 0);  // swallowed, or taken by the string grid
    EXPECT_EQ(g.EditorMode(), opens);
  }
}

// Writing the align column's width makes it the narrowest the column gets, as setting
// the align column takes its width then.
TEST(Std_Grid, AlignColumnsOwnWidthIsItsNarrowest) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(4);
  g.SetRowCount(3);
  g.SetDefaultColWidth(60);
  g.UpdateView();
  g.SetAlignColNumber(3);
  EXPECT_EQ(g.AlignColMinWidth, 60);
  const int client = g.ClientWidth(), line = g.GridLineWidth();
  // The client width less four grid lines and the three other columns. It is worked out anew at
  // each call, so it follows the widths as they are changed.
  auto remaining = [&] { return client - 4 * line - g.ColWidths(0) - g.ColWidths(1) - g.ColWidths(2); };
  EXPECT_EQ(g.ColWidths(3), remaining());
  // The written width is stored as the minimum while the column goes on filling the free room. As
  // long as that room is more than 150, its real width does not show the new value.
  g.set_col_widths(3, 150);
  EXPECT_EQ(g.AlignColMinWidth, 150);
  EXPECT_EQ(g.ColWidths(3), remaining()) << "still the remaining width";
  EXPECT_FALSE(g.align_col_at_min());
  // Column 1 now takes the whole client width by itself, so the remaining room is below zero and
  // the align column falls back to its stored minimum of 150.
  g.set_col_widths(1, client);
  EXPECT_EQ(g.ColWidths(3), 150);
  EXPECT_TRUE(g.align_col_at_min());
  g.set_col_widths(2, 90);
  EXPECT_EQ(g.AlignColMinWidth, 150) << "another column's width is its own";
}

TEST(Std_Grid, ExtraCellWidthIsTheEvenCharacterWidth) {
  // An odd width is rounded down to the even number below it: 7 gives 6 and 1 gives 0, while 8
  // stays 8. A null font is accepted and gives 0.
  const struct { int char_width, extra; } rows[] = {{7, 6}, {8, 8}, {1, 0}, {0, 0}};
  for (const auto& r : rows) {
    KV_FONT font{};
    font.metrics.average_char_width = r.char_width;
    EXPECT_EQ(KV_std_grid::extra_cell_width(&font), r.extra) << r.char_width;
  }
  EXPECT_EQ(KV_std_grid::extra_cell_width(nullptr), 0);
}

// A text drawn as cell text by a handler takes the element's colour; with arrow room it
// stays three arrow widths clear of the right edge.
TEST(Std_Grid, CellTextDrawnForAHandlerKeepsRoomForTheArrow) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(2);
  g.SetRowCount(3);
  g.SetDefaultColWidth(200);
  g.SetDefaultRowHeight(24);
  // A copy of the table's entry, so the red stays with this text. Changing the entry in place
  // would recolour other cells drawn from the same table.
  TEXT_ELEM red = g.text_elem_table()[9];
  red.text_color = clRed;
  g.OnDrawCellFinish = [&](TObject*, TCanvas*, int col, int row, TRect& rect, long, long, long, TEXT_ELEM&,
                           std::string&) {
    if (col != 1 || row == 0) return;
    TRect r = rect;
    // Rows 1 and 2 get the same text, font and right alignment and differ in the last argument
    // alone, which is true for row 2 and asks for the arrow's room.
    g.grid_cell_draw_text(&g.font_table()[0], &red, r, "WWW", DT_RIGHT | DT_SINGLELINE | DT_VCENTER, row == 2);
  };
  g.UpdateView();
  Application->ProcessMessages();
  const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
  auto rightmost_red = [&](int row) {
    const TRect cell = g.CellRect(1, row);
    int right = -1;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        // The test for red leaves some tolerance, because smoothed glyph edges are not pure red.
        const QColor c = img.pixelColor(x, y);
        if (c.red() > 160 && c.green() < 100 && c.blue() < 100) right = std::max(right, x);
      }
    return right;
  };
  const int plain = rightmost_red(1), with_room = rightmost_red(2);
  ASSERT_GT(plain, 0) << "drawn in the element's colour";
  EXPECT_GT(plain, g.CellRect(1, 1).right - 12) << "at the right, inside the margin";
  // Since the two texts are alike, the distance between their rightmost red pixels is exactly the
  // room that was kept free.
  EXPECT_EQ(plain - with_room, 3 * KV_std_grid::get_arrow_width());
}

// The application's marks on a cell: an error shows the cell's text in the colour of a
// wrong entry ("Błędny wpis", red), and the row height it asks for is the row's.
TEST(Std_Grid, AnErrorCellIsRedAndTheApplicationSetsTheRowHeight) {
  Scheme_Scope scheme;
  Grid_Form<KV_std_grid> f;
  KV_std_grid& g = *f.grid;
  g.SetColCount(3);
  g.SetRowCount(4);
  g.SetDefaultColWidth(120);
  g.AutoRowHeight = true;
  g.OnDrawCellSetData = [](TObject*, int col, int row, TRect&, long& state, long&, std::string& text, long&, long&,
                           bool) {
    text = "WWWW";
    if (col == 1 && row == 2) state |= cs_error;
  };
  int asked = 0;
  // The height is passed by reference and keeps the grid's own value unless the handler changes
  // it. Row 3 alone asks for 57, so the other rows must stay lower.
  g.OnDrawCellSetRowHeight = [&](TObject*, int row, int& height) {
    ++asked;
    if (row == 3) height = 57;
  };
  g.UpdateView();
  Application->ProcessMessages();
  EXPECT_GT(asked, 0);
  EXPECT_EQ(g.RowHeights(3), 57);
  EXPECT_LT(g.RowHeights(2), 57);
  const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
  auto red_pixels = [&](int col, int row) {
    const TRect cell = g.CellRect(col, row);
    int n = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x) {
        const QColor c = img.pixelColor(x, y);
        n += c.red() > 160 && c.green() < 100 && c.blue() < 100;
      }
    return n;
  };
  // The three counts together show that the mark belongs to one cell: the neighbour in the same
  // row and the cell above it carry the same text and have no red pixel.
  EXPECT_GT(red_pixels(1, 2), 10) << "the error cell's text";
  EXPECT_EQ(red_pixels(2, 2), 0) << "its neighbour's";
  EXPECT_EQ(red_pixels(1, 1), 0) << "the cell above";
}

// --- editors grid ---------------------------------------------------------------------
struct Fake_Editor : TEdit, KV_grid_editor {
  explicit Fake_Editor(TComponent* owner) : TEdit(owner) {}
  // The grid works with a bound control through KV_grid_editor. Here one object is both the edit
  // box and its own editor, so the interface's calls end in the box's text.
  TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& t) override { SetText(t); }
  std::string editor_text() const override { return Text(); }
  void set_editor_font(const TFont&, int) override {}
  bool right = false;
  bool right_aligned() const override { return right; }
};

// A shown grid of four by four with row 0 and column 0 fixed and an editor on columns 1 to 3. Cell
// (2, 1) is disabled and the cursor starts at (1, 1), so a move to the right meets the disabled
// cell at once.
struct Editing_Form : Grid_Form<KV_editors_grid> {
  Editing_Form() {
    grid->SetColCount(4);
    grid->SetRowCount(4);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetOptions(TGridOptions{goVertLine, goHorzLine, goEditing});
    grid->UseCells = true;
    for (int c = 1; c < 4; ++c) {
      editors[c] = new Fake_Editor(&form);
      grid->set_editor(c, editors[c]);
    }
    // The handler keeps this, so a form of this kind must not be copied or moved after it is
    // built.
    grid->OnDrawCellSetData = [this](TObject*, int c, int r, TRect&, long& state, long&, std::string&, long&, long&,
                                     bool) {
      if (c == 2 && r == 1) state |= cs_disabled;
    };
    grid->UpdateView();
    grid->SetCol(1);
    grid->SetRow(1);
  }
  // Indexed by column; entry 0 stays null because the fixed column has no editor. The initializer
  // runs before the constructor's body although it stands after it, so the entries set there are
  // not wiped.
  Fake_Editor* editors[4] = {};
};

TEST(Editors_Grid, ExitKeysMoveTheCursor) {
  Scheme_Scope scheme;
  struct Row { const char* name; uint16_t key; TShiftState shift; int col, row; int start_row = 1, hidden_row = -1; };
  // From (1, 1) Enter, Tab, Shift+Tab and Escape step over the disabled column 2 and end in column
  // 3 of the same row. Down goes to row 2, or to row 3 when row 2 is hidden; Up from row 3 with
  // row 2 hidden ends in row 1.
  const Row rows[] = {
      {"Enter skips the disabled cell", VK_RETURN, 0, 3, 1},
      {"Tab like Enter", VK_TAB, 0, 3, 1},
      {"Shift+Tab like Enter", VK_TAB, ssShift, 3, 1},
      {"Escape like Enter", VK_ESCAPE, 0, 3, 1},
      {"Down moves the row", VK_DOWN, 0, 1, 2},
      {"Down passes a hidden row", VK_DOWN, 0, 1, 3, 1, 2},
      {"Up passes a hidden row", VK_UP, 0, 1, 1, 3, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Editing_Form f;
    if (r.hidden_row >= 0) f.grid->SetRowHeights(r.hidden_row, -1);
    f.grid->SetRow(r.start_row);
    EXPECT_FALSE(f.editors[1]->TabStop()) << "a bound editor is reached through its cell only";
    ASSERT_TRUE(f.grid->start_editing(Edit_Trigger::f2_key));
    EXPECT_TRUE(f.editors[1]->Visible());
    f.editors[1]->SetText("nowy");
    uint16_t k = r.key;
    // Called through the interface, because the layer that leaves the editor and moves the grid's
    // cursor sits there. The return value tells that the key was used up.
    EXPECT_TRUE(static_cast<KV_grid_editor*>(f.editors[1])->key_down(k, r.shift));
    EXPECT_FALSE(f.grid->is_editing());
    EXPECT_FALSE(f.editors[1]->Visible());
    // The text is stored whichever key ended the editing. Escape is no exception: it keeps the new
    // text as Enter does.
    EXPECT_EQ(f.grid->Cells(1, r.start_row), "nowy");
    EXPECT_EQ(f.grid->Col(), r.col);
    EXPECT_EQ(f.grid->Row(), r.row);
  }
}

TEST(Editors_Grid, TypingStartsEditingOnlyWhereAllowed) {
  Scheme_Scope scheme;
  Editing_Form f;
  char a = 'a';
  f.grid->KeyPress(a);  // without UseKeyPress nothing opens
  EXPECT_FALSE(f.grid->is_editing());
  f.grid->UseKeyPress = true;
  char b = 'b';
  // The letter has two effects: it opens the editor of the current cell and it becomes the
  // editor's first character, so nothing typed is lost.
  f.grid->KeyPress(b);
  ASSERT_TRUE(f.grid->is_editing());
  EXPECT_EQ(f.editors[1]->Text(), "b");  // the letter reached the editor
  uint16_t esc = VK_ESCAPE;
  // Ends the editing before the disabled cell is tried. Escape also moves the cursor on to column
  // 3, which is why the column and the row are set again next.
  static_cast<KV_grid_editor*>(f.editors[1])->key_down(esc, 0);
  f.grid->SetCol(2);  // the disabled cell: the layer lets the cursor stand on it
  f.grid->SetRow(1);
  if (f.grid->Col() == 2) {
    char c = 'c';
    f.grid->KeyPress(c);
    EXPECT_FALSE(f.grid->is_editing());
  }
}

TEST(Editors_Grid, EditorsThroughOneInterface) {
  Scheme_Scope scheme;
  Editing_Form f;
  auto* plain = new TEdit(&f.form);
  // An edit box without the editor interface compiles as an argument but is refused with an
  // exception. The refusal must come before anything is changed, since the old editor is still
  // bound afterwards.
  EXPECT_THROW(f.grid->set_editor(1, plain), KV_editor_type_error);
  EXPECT_EQ(f.grid->get_editor(1), f.editors[1]);  // unchanged
  // A column outside the grid, on either side, is answered with null and not with an error.
  EXPECT_EQ(f.grid->get_editor(-1), nullptr);
  EXPECT_EQ(f.grid->get_editor(-5), nullptr);
  EXPECT_EQ(f.grid->get_editor(99), nullptr);
  EXPECT_TRUE(f.editors[1]->WantAllKeys);
  delete f.editors[3];  // an editor that goes first leaves the grid
  EXPECT_EQ(f.grid->get_editor(3), nullptr);
}

// Enter in a bound editor is consumed, with a beep only when BeepOnEnter is set.
TEST(Editors_Grid, EnterInAnEditorBeepsWhenAsked) {
  Scheme_Scope scheme;
  int beeps = 0;
  // Replaces the beep by a counter for the length of the test. The old hook and the static
  // BeepOnEnter are put back in the destructor, so an assertion that leaves the test early
  // restores them as well.
  struct Quiet {
    Beep_Hook previous;
    ~Quiet() {
      set_beep_hook(std::move(previous));
      KV_grid_capability::BeepOnEnter = false;
    }
  } quiet{set_beep_hook([&](unsigned) { ++beeps; })};
  struct Row {
    const char* name;
    bool beep_on_enter, bound;
    char key;
    bool consumed;
    int beeps;
  };
  const Row rows[] = {
      {"Enter without BeepOnEnter", false, true, '\r', true, 0},
      {"Enter with BeepOnEnter", true, true, '\r', true, 1},
      {"a letter with BeepOnEnter", true, true, 'a', false, 0},
      {"Enter in an editor of no grid", true, false, '\r', false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Editing_Form f;
    ASSERT_TRUE(f.grid->start_editing(Edit_Trigger::f2_key));
    // Has the full editor interface but is bound to no grid. Its Enter must pass through untouched
    // and silent even with BeepOnEnter set.
    auto* loose = new Fake_Editor(&f.form);
    KV_grid_capability* editor = r.bound ? static_cast<KV_grid_editor*>(f.editors[1]) : loose;
    KV_grid_capability::BeepOnEnter = r.beep_on_enter;
    beeps = 0;
    char key = r.key;
    EXPECT_EQ(editor->key_press(key), r.consumed);
    // A consumed key is set to 0 so that the control behind does not act on it; a key that is not
    // consumed keeps its value.
    EXPECT_EQ(key, r.consumed ? 0 : r.key);
    EXPECT_EQ(beeps, r.beeps);
  }
}

// --- column grid ----------------------------------------------------------------------
struct Ini_Folder {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv_grids_test";
  std::filesystem::path ini = dir / "Vessaro.ini";
  // Removes the file left by an earlier run and points the column grids' shared ini name at the
  // new one. A grid writes its layout when it is destroyed, so this object has to be declared
  // before the form: the name must still be set when the form goes.
  Ini_Folder() {
    std::filesystem::create_directories(dir);
    std::filesystem::remove(ini);
    KV_column_grid::IniFilename = win::utf8_to_utf16(ini.string());
  }
  ~Ini_Folder() { KV_column_grid::IniFilename.clear(); }
  std::string text() const {
    // Opened as binary, so the line ends are read as they are stored and the texts can be compared
    // byte for byte.
    std::ifstream in(ini, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// The number is the column's width and the last flag hides it from the start. A column's index in
// such an array is its id, which stays with it when the column moves to another position.
const GRID_COLUMN three_columns[] = {{"", "", 30, false}, {"Opis", "", 80, false}, {"Ilość"_cp, "", 60, false}};

// Describes a grid of five rows with one fixed row and one fixed column, where the column with id
// 2 takes the remaining width. The id "Test" is the key under which the layout is kept in the
// section Grids. Passing fewer columns than the array has gives a grid that a longer stored layout
// does not fit.
INIT_GRID three_column_init(int columns = 3) {
  INIT_GRID init;
  init.col_count = columns;
  init.row_count = 5;
  init.align_col_id = 2;
  init.fixed_cols = 1;
  init.fixed_rows = 1;
  std::strcpy(init.id, "Test");
  return init;
}

TEST(Column_Grid, LayoutWrittenByteExact) {
  Scheme_Scope scheme;
  TForm form(nullptr);
  auto* g = new KV_column_grid(&form);
  const GRID_COLUMN cols[] = {{"a", "", 20, false}, {"b", "", 120, false}, {"c", "", 80, false}, {"d", "", 200, false}};
  INIT_GRID init;
  init.col_count = 4;
  init.row_count = 3;
  init.align_col_id = 3;
  init.fixed_rows = 1;
  g->init_grid(&init, cols);
  g->exchange_cols(1, 2, true);
  g->setColHidden(1, true);
  std::string value;
  g->WriteColumnsToString(value);
  // The layout opens with the align column's id, here 3, and the OneLineList switch, here 0. After
  // a third number come id, width and hidden flag for each position. The exchange put id 2 at
  // position 1, and hiding goes by id, so the flag 1 stands with id 1 at position 2. The hidden
  // column is written with its real width of 120.
  EXPECT_EQ(value, "3, 0, 0, 0, 20, 0, 2, 80, 0, 1, 120, 1, 3, 200, 0");
}

TEST(Column_Grid, StoredLayoutAppliedOrRefusedWhole) {
  Scheme_Scope scheme;
  struct Row { const char* name; int columns; const char* value; bool applied; };
  // The good layout has three triples of id, width and hidden flag: id 0 first, then 2 with width
  // 150, then 1 hidden. The same text names more columns than the second grid has. In the last
  // case the leading numbers are fine and one bad id spoils the whole.
  const Row rows[] = {
      {"the three-column layout", 3, "2, 1, 0, 0, 30, 0, 2, 150, 0, 1, 80, 1", true},
      {"the same on two columns", 2, "2, 1, 0, 0, 30, 0, 2, 150, 0, 1, 80, 1", false},
      {"garbage", 3, "zupełnie, coś, innego"_cp, false},
      {"an id below -1", 3, "2, 0, 0, -7, 30, 0", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Ini_Folder folder;
    TIniFile ini(folder.ini.string());
    // The text has to be in the file before init_grid, which is where the grid reads its stored
    // layout.
    ASSERT_TRUE(ini.WriteString("Grids", "Test", r.value));
    TForm form(nullptr);
    auto* g = new KV_column_grid(&form);
    const INIT_GRID init = three_column_init(r.columns);
    g->init_grid(&init, three_columns);
    if (r.applied) {
      EXPECT_EQ(g->get_col_id(1), 2);
      EXPECT_EQ(g->get_col_id(2), 1);
      EXPECT_TRUE(g->getColHidden(1));
      EXPECT_TRUE(g->OneLineList);
    } else {
      for (int p = 0; p < g->ColCount(); ++p) EXPECT_EQ(g->get_col_id(p), p);  // the descriptor layout
      EXPECT_FALSE(g->getColHidden(1));
      // The second case carries a 1 for OneLineList in its leading numbers. That the switch is
      // still off shows that nothing of a refused layout is taken, not even the part before the
      // error.
      EXPECT_FALSE(g->OneLineList);
    }
  }
}

TEST(Column_Grid, IniRoundTripKeepsOtherSectionsByteForByte) {
  Scheme_Scope scheme;
  Ini_Folder folder;
  {
    TIniFile ini(folder.ini.string());
    ASSERT_TRUE(ini.WriteString("Windows", "Okno główne"_cp, "10, 20, 300, 200"));
    ASSERT_TRUE(ini.WriteString("Grids", "Inna", "1, 0, 0"));
  }
  // Keeps the file's beginning up to the section Grids as it was before the grid wrote anything.
  // After the write this part must be the same, byte for byte.
  const std::string windows_before = [&] {
    const std::string t = folder.text();
    return t.substr(0, t.find("[Grids]"));
  }();
  {
    // The inner block ends the form's life, and with it the grid's, before the file is read again.
    TForm form(nullptr);
    auto* g = new KV_column_grid(&form);
    INIT_GRID init = three_column_init();
    init.align_col_id = -1;  // the align column keeps no hidden state in the layout
    g->init_grid(&init, three_columns);
    // After the exchange id 2 with width 60 stands at position 1 and id 1 with width 80 at
    // position 2. The hiding goes by id, the new width by position.
    g->exchange_cols(1, 2, true);
    g->setColHidden(2, true);  // column id 2 now at position 1
    g->set_col_widths(2, 4);   // column id 1: the narrowest kept is 10
  }  // destroyed: the layout is written
  const std::string after = folder.text();
  EXPECT_EQ(after.substr(0, after.find("[Grids]")), windows_before);
  EXPECT_NE(after.find("Inna=1, 0, 0"), std::string::npos);

  TForm form(nullptr);
  auto* again = new KV_column_grid(&form);
  INIT_GRID init = three_column_init();
  init.align_col_id = -1;
  again->init_grid(&init, three_columns);
  EXPECT_EQ(again->get_col_id(1), 2);
  EXPECT_TRUE(again->getColHidden(2)) << after;
  // Showing the column again reveals the width kept while it was hidden, 60 as before the restart.
  // The other column had been set to 4 and comes back as 10.
  again->setColHidden(2, false);
  EXPECT_EQ(again->ColWidths(1), 60);  // the remembered width came back across the restart
  EXPECT_EQ(again->ColWidths(2), 10);
}

TEST(Column_Grid, NoIniNameOrIdNeverTouchesTheFile) {
  Scheme_Scope scheme;
  Ini_Folder folder;
  // The folder object has just set the name, so it is cleared again here. The grid still has its
  // id and a changed width, so the missing name alone keeps the file from being made.
  KV_column_grid::IniFilename.clear();
  {
    TForm form(nullptr);
    auto* g = new KV_column_grid(&form);
    const INIT_GRID init = three_column_init();
    g->init_grid(&init, three_columns);
    g->set_col_widths(1, 200);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.ini));
}

// Width the shown columns other than pos take, with one grid line each, plus pos's line.
int others_width(const KV_column_grid& g, int pos) {
  // Begins with the grid line of the column at pos. The loop then adds width and line for the
  // others and skips hidden columns, whose width is negative and which take no line either.
  int w = g.GridLineWidth();
  for (int p = 0; p < g.ColCount(); ++p)
    if (p != pos && g.ColWidths(p) >= 0) w += g.ColWidths(p) + g.GridLineWidth();
  return w;
}

TEST(Column_Grid, AlignColumnTakesTheRemainingWidthButNotLessThanItsOwn) {
  Scheme_Scope scheme;
  Grid_Form<KV_column_grid> f;
  KV_column_grid& g = *f.grid;
  const INIT_GRID init = three_column_init();
  g.init_grid(&init, three_columns);
  const int client = g.ClientWidth();
  EXPECT_EQ(g.AlignColMinWidth, 60);
  EXPECT_EQ(g.ColWidths(2), client - others_width(g, 2));
  g.setColHidden(1, true);  // the hidden column's room goes to the align column
  EXPECT_EQ(g.ColWidths(2), client - others_width(g, 2));
  g.setColHidden(1, false);
  g.exchange_cols(1, 2, true);  // the align column moves with its id
  EXPECT_EQ(g.AlignColNumber(), 1);
  EXPECT_EQ(g.ColWidths(1), client - others_width(g, 1));
  EXPECT_EQ(g.ColWidths(2), 80);
  // This call goes by id, and id 2 is the align column, now at position 1. The widths 30, 80 and
  // 500 make 610 and do not fit a grid of 580, so the column stays at its own 500 and the
  // horizontal bar appears.
  g.set_width(2, 500);  // wider than the client: it keeps its own width
  EXPECT_EQ(g.ColWidths(1), 500);
  EXPECT_TRUE(g.align_col_at_min());
  g.AutoSize = true;
  g.UpdateView();
  int rows = 0;
  // The height to expect is the sum of the rows with a grid line each. Two pixels are added for
  // the frame and 17 while the bar is there.
  for (int r = 0; r < g.RowCount(); ++r) rows += g.RowHeights(r) + g.GridLineWidth();
  EXPECT_EQ(g.Height(), rows + 2 + 17) << "rows, two pixels and the horizontal bar";
  // Now 30, 80 and 40 make 150, which fits, so the column grows into the free room again, the bar
  // goes and the height drops by 17.
  g.set_width(2, 40);
  EXPECT_FALSE(g.align_col_at_min());
  EXPECT_EQ(g.Height(), rows + 2);
}

// Without the width swap the positions keep their widths, the align column's new one too:
// only a swap gives it its narrowest width.
TEST(Column_Grid, AnExchangeWithoutTheWidthSwapLeavesTheWidthsInPlace) {
  Scheme_Scope scheme;
  Grid_Form<KV_column_grid> f;
  KV_column_grid& g = *f.grid;
  const INIT_GRID init = three_column_init();
  g.init_grid(&init, three_columns);
  const int wide = g.ColWidths(2);
  // The two widths have to differ, otherwise the checks after the exchange could not tell whether
  // they had been swapped.
  ASSERT_GT(wide, 80);
  g.exchange_cols(1, 2, false);
  EXPECT_EQ(g.AlignColNumber(), 1);
  EXPECT_EQ(g.ColWidths(1), 80);
  EXPECT_EQ(g.ColWidths(2), wide);
}

TEST(Column_Grid, ColumnsMarkedAlignShareTheRemainingWidth) {
  Scheme_Scope scheme;
  Grid_Form<KV_column_grid> f;
  KV_column_grid& g = *f.grid;
  const GRID_COLUMN cols[] = {{"", "", 30, false}, {"a", "", 50, false}, {"b", "", 50, false}, {"c", "", 70, false}};
  INIT_GRID init = three_column_init(4);
  init.align_col_id = -2;
  std::strcpy(init.id, "");
  g.init_grid(&init, cols);
  g.Columns[1].Align = g.Columns[3].Align = true;
  g.SetBounds(0, 0, 303, 200);
  Application->ProcessMessages();
  // What remains after the two columns without the mark, 30 and 50, and one grid line for each of
  // the four columns.
  const int left = g.ClientWidth() - 30 - 50 - 4;  // four grid lines
  // The bounds above are chosen to leave an odd number, so that the remainder shows. With 215
  // left, for instance, the first marked column would get 107 and the last 108.
  ASSERT_EQ(left % 2, 1);
  EXPECT_EQ(g.ColWidths(0), 30);
  EXPECT_EQ(g.ColWidths(2), 50);
  EXPECT_EQ(g.ColWidths(1), left / 2);
  EXPECT_EQ(g.ColWidths(3), left / 2 + 1) << "the last one takes the remainder";
}

TEST(Column_Grid, RestyledFormGivesTheGridTheSchemeColours) {
  struct Row {
    const char* name;
    int scheme;  // -1: the program's, through the look updater
    TColor color, line, gradient_lo, header_text;
  };
  const Row rows[] = {
      {"the program's scheme is Blue", -1, 0xFAF1E9, 0xE3B28D, 0xFFDBBF, 0x8B4215},
      {"Blue", 0, 0xFAF1E9, 0xE3B28D, 0xFFDBBF, 0x8B4215},
      {"Silver, its line colour lightened by 40", 1, 0xF2EFEE, 0xBABBBB, 0xDBD2CE, 0x5C534C},
      {"the second Silver", 2, 0xF2EFEE, 0xBABBBB, 0xDBD2CE, 0x5C534C},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scheme_Scope scheme;
    // Declared before the form, so the table lives longer than the grid that points to it. The
    // grid holds the pointer and not a copy, as the last check in the loop confirms.
    std::vector<TEXT_ELEM> elems(KV_common_grid::DefElems(), KV_common_grid::DefElems() + kv_text_elem_count);
    TForm form(nullptr);
    auto* g = new KV_column_grid(&form);
    g->SetParent(&form);
    g->set_tables(KV_common_grid::DefFonts(), elems.data());  // its own copy: the change stays here
    Kv_Look_Params params;
    // A negative number goes through the hook that restyles a whole form with the program's
    // scheme; the others give the grid a scheme by its number. Both ways have to end in the same
    // colours for Blue.
    if (row.scheme < 0) app_look_hook(&form, false, params);
    else g->apply_look(Kv_Look_Context{&params}, row.scheme);
    EXPECT_EQ(g->Color(), row.color);
    EXPECT_EQ(g->LineColor, row.line);
    EXPECT_TRUE(g->LineColorOn);
    EXPECT_EQ(g->Colors.GradientLo(), row.gradient_lo);
    EXPECT_EQ(g->Colors.BorderLo(), row.line);
    EXPECT_EQ(g->Colors.BorderHi(), clWhite);
    EXPECT_EQ(elems[1].text_color, row.header_text);
    EXPECT_EQ(elems[1].back_color, row.color);
    EXPECT_EQ(elems[8].back_color, row.color);
    EXPECT_EQ(g->text_elem_table(), elems.data());
  }
}

TEST(Column_Grid, RowsDragMoreThanTenPixelsAndMoveWhereAllowed) {
  struct Row {
    const char* name;
    int press_row;
    int move;  // pixels down from the press, then on to row 3 unless it is 10 or less
    bool can_drag, can_drop;
    int drag_asks;
    bool moved;  // row 1 landed on row 3
    bool cancel = false;  // the grid is told to forget the press before the move
  };
  // The press is followed by a move of r.move pixels and, beyond ten, by a second one to row 3. An
  // accepted drag is asked for once, on the first move; a refused one is asked for again on the
  // second, which makes 2. Exactly ten pixels raise no question, and neither does a press on the
  // header or one that was cancelled.
  const Row rows[] = {
      {"a drag of a data row moves it", 1, 11, true, true, 1, true},
      {"ten pixels are not yet a drag", 1, 10, true, true, 0, false},
      {"a refused drag is asked again on the next move", 1, 11, false, true, 2, false},
      {"the application refuses the drop", 1, 11, true, false, 1, false},
      {"the header row stays", 0, 11, true, true, 0, false},
      {"a press the grid was told to forget drags nothing", 1, 11, true, true, 0, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scheme_Scope scheme;
    Grid_Form<KV_column_grid> f;
    auto& g = *f.grid;
    INIT_GRID init = three_column_init();
    std::strcpy(init.id, "");
    g.init_grid(&init, three_columns);
    TGridOptions options = g.Options();
    // The operator changes the set it is applied to, so it works on a local copy, and SetOptions
    // makes the grid take the result.
    g.SetOptions(options << goRowMoving);
    int drag_asks = 0;
    std::vector<std::pair<int, int>> asked_drop, moved;
    // Both rows are 1 at this moment, because the question is whether row 1 may be picked up and
    // not where it would land. It stays so for the second question after a refusal, when the mouse
    // is already over row 3.
    g.OnCanDragRow = [&](TObject* sender, int from, int to, const TPoint&, bool& can) {
      EXPECT_EQ(sender, static_cast<TObject*>(f.grid));
      EXPECT_TRUE(can);
      EXPECT_EQ(from, 1);
      EXPECT_EQ(to, 1);
      ++drag_asks;
      can = r.can_drag;
    };
    // Asked for a row that is really being dragged, with the row it came from and the one under
    // the mouse. The answer arrives preset to true, so a handler that does nothing allows the
    // drop.
    g.OnCanDropRow = [&](TObject*, int from, int to, const TPoint&, bool& can) {
      EXPECT_TRUE(can);
      asked_drop.push_back({from, to});
      can = r.can_drop;
    };
    g.OnRowMoved = [&](TObject*, int from, int to) { moved.push_back({from, to}); };
    const TRect from = g.CellRect(1, r.press_row), to = g.CellRect(1, 3);
    const int x = from.left + 5, y = (from.top + from.bottom) / 2;
    int release_y = y + r.move;
    g.MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    if (r.cancel) g.cancel_mouse_down();
    g.MouseMove(ssLeft, x, release_y);
    // A row being dragged scrolls the grid when the mouse goes past its edge.
    EXPECT_EQ(g.ScrollTimerActive(), r.can_drag && r.drag_asks > 0);
    if (r.move > 10) {
      // Ends in the middle of row 3, so the drop target does not depend on how a border between
      // two rows is counted.
      release_y = (to.top + to.bottom) / 2;
      g.MouseMove(ssLeft, x, release_y);
    }
    g.MouseUp(TMouseButton::mbLeft, 0, x, release_y);
    EXPECT_FALSE(g.ScrollTimerActive());
    EXPECT_EQ(drag_asks, r.drag_asks);
    using Moves = std::vector<std::pair<int, int>>;
    const Moves one_to_three = {{1, 3}};
    EXPECT_EQ(moved, r.moved ? one_to_three : Moves());
    const bool dragged = r.can_drag && r.drag_asks > 0;
    // The drop is asked about once, as 1 to 3, even if the answer is no. Where no drag began, the
    // question does not come at all.
    EXPECT_EQ(asked_drop, dragged ? one_to_three : Moves());
    // Once released, moving the mouse drags nothing.
    g.MouseMove(0, x, y + 40);
    EXPECT_EQ(drag_asks, r.drag_asks);
  }
}

TEST(Column_Grid, MenuAndOneLineSwitch) {
  Scheme_Scope scheme;
  // A static switch shared by the grids. It is turned off before the grid is made, and the
  // printing item of the menu is then expected to be disabled.
  KV_column_grid::PrintGrid = false;
  Ini_Folder folder;
  TForm form(nullptr);
  auto* g = new KV_column_grid(&form);
  const INIT_GRID init = three_column_init();
  g->init_grid(&init, three_columns);
  EXPECT_TRUE(g->menu_item(0)->Visible);
  EXPECT_FALSE(g->menu_item(3)->Enabled);  // printing is off
  // The hook takes the place of the user: it returns the item to be chosen in place of showing the
  // menu. Setting it returns the former hook, which goes back in right after the call.
  auto hook = TPopupMenu::set_popup_hook([&](TPopupMenu&, int, int) { return g->menu_item(2); });
  g->popup_menu();
  TPopupMenu::set_popup_hook(hook);
  EXPECT_FALSE(g->menu_item(1)->Visible);  // no save dialog: no export
  EXPECT_TRUE(g->OneLineList);
  EXPECT_TRUE(g->menu_item(2)->Checked);
  // In the stored text 2 is the align column's id and the 1 after it is the one-line switch. The
  // form is still alive here, so this write cannot come from the grid's destruction.
  EXPECT_NE(folder.text().find("Test=2, 1,"), std::string::npos);  // written at once
}

TEST(Column_Dialog, ListBoxesAndClosingOrder) {
  Scheme_Scope scheme;
  Ini_Folder folder;
  TForm form(nullptr);
  auto* g = new KV_column_grid(&form);
  // A line break in a caption becomes a space in the dialog's list, so the second column is listed
  // on one line.
  GRID_COLUMN cols[] = {{"", "", 30, false}, {"Opis\ndługi"_cp, "", 80, false}, {"Opis", "", 60, false}};
  const INIT_GRID init = three_column_init();
  g->init_grid(&init, cols);
  // The model reads the grid when it is made. Toggling a column then acts on the grid at once,
  // while the two boxes wait for close().
  Cols_Dialog_Model d(g);
  ASSERT_EQ(d.items().size(), 3u);
  EXPECT_EQ(d.items()[0].name, "Zaznaczenie");
  EXPECT_EQ(d.items()[0].state, 3);  // shown and greyed
  EXPECT_EQ(d.items()[1].name, "Opis długi"_cp);
  EXPECT_EQ(d.add_up_box.caption, "Dolicz kolumnę Opis"_cp);
  EXPECT_EQ(d.lock_box.caption, "Zablokuj do kolumny Opis");
  d.toggle(1);
  EXPECT_TRUE(g->getColHidden(1));  // at once
  d.toggle(0);
  EXPECT_FALSE(g->getColHidden(0));  // greyed: unchanged
  // Clearing this box stops the adding up of column widths. On closing, the grid is left without
  // an align column, which is id -1.
  d.add_up_box.checked = false;
  d.close();
  EXPECT_EQ(g->getAlignColId(), -1);
  // The layout written at closing already holds the box's effect.
  EXPECT_NE(folder.text().find("Test=-1, 0,"), std::string::npos);
}

TEST(Column_Dialog, WithoutAnAlignColumnBothBoxesAreOff) {
  Scheme_Scope scheme;
  TForm form(nullptr);
  auto* g = new KV_column_grid(&form);
  INIT_GRID init = three_column_init();
  init.align_col_id = -1;
  g->init_grid(&init, three_columns);
  Cols_Dialog_Model d(g);
  EXPECT_FALSE(d.add_up_box.enabled);
  EXPECT_FALSE(d.lock_box.enabled);
  EXPECT_EQ(d.add_up_box.caption, "Doliczaj kolumny");
  EXPECT_EQ(d.lock_box.caption, "Zablokuj kolumny");
}

// The real dialog, answered inside its modal loop as a user would: mouse on the list's
// check pictures and the buttons, then "Zamknij".
struct Cols_Dialog_Script {
  std::function<void(Tdlg_cols&)> answer;
  TCustomForm::Modal_Hook previous;
  int shown = 0;
  // Stands in for the modal loop of a form. The hook counts the call, lets the test act on the
  // open dialog and then presses the closing button. It keeps this, so the object must stay in
  // place, and it must live until the dialog has been run.
  explicit Cols_Dialog_Script(std::function<void(Tdlg_cols&)> a) : answer(std::move(a)) {
    previous = TCustomForm::set_modal_hook([this](TCustomForm& form) {
      ++shown;
      // A cast to a reference throws when another kind of form is shown, so the answer does not
      // run on the wrong dialog.
      auto& dialog = dynamic_cast<Tdlg_cols&>(form);
      answer(dialog);
      QTest::mouseClick(dialog.btn_ok->widget(), Qt::LeftButton);
    });
  }
  ~Cols_Dialog_Script() { TCustomForm::set_modal_hook(previous); }
};

// Clicks five pixels inside the item's check picture through the list's widget, so the list has to
// find out by itself which picture was hit.
void click_state_picture(Tdlg_cols& d, int item) {
  const TRect r = d.list->StateIconRect(item);
  QTest::mouseClick(d.list->widget(), Qt::LeftButton, {}, QPoint(r.left + 5, r.top + 5));
}

// With the columns locked up to the align column, that column's header shows the pin
// (embossed, its strokes black) 12 pixels from its right edge, and the column has a line
// on both sides; unlocked, neither.
TEST(Column_Grid, LockedColumnsShowThePinInTheLastLockedHeader) {
  Scheme_Scope scheme;
  Grid_Form<KV_column_grid> f;
  auto& g = *f.grid;
  const GRID_COLUMN columns[] = {{"", "", 30, false}, {"Opis", "", 120, false}, {"Ilość"_cp, "", 60, false},
                                 {"Cena", "", 60, false}};
  // The align column is id 1, so locking up to it makes position 1 the last locked column. Its
  // header is where the pin belongs.
  INIT_GRID init = three_column_init(4);
  init.align_col_id = 1;
  std::strcpy(init.id, "");
  g.init_grid(&init, columns);
  g.OnDrawCellSetData = [](TObject*, int, int row, TRect&, long&, long&, std::string& text, long&, long&, bool) {
    if (row > 0) text = "x";
  };
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    g.setAlignColFixed(locked);
    ASSERT_EQ(g.getAlignColFixed(), locked);
    g.UpdateView(-1, -1);
    Application->ProcessMessages();
    const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
    if (locked) save_png(g.widget(), "column_grid_pin.png");
    const TRect header = g.CellRect(1, 0);
    // The black pixels right of the caption are the pin's strokes alone.
    int count = 0, left = header.right, top = header.bottom, right = -1, bottom = -1;
    for (int y = header.top; y < header.bottom; ++y)
      for (int x = header.right - 20; x < header.right; ++x) {
        // Pure black alone is counted. The light and grey pixels of the embossing do not match and
        // so do not widen the measured box.
        if (img.pixel(x, y) != qRgb(0, 0, 0)) continue;
        ++count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (!locked) {
      EXPECT_EQ(count, 0);
      continue;
    }
    EXPECT_EQ(count, 27) << "the pin's strokes";
    EXPECT_EQ(left, header.right - 12);
    EXPECT_EQ(right - left + 1, 7);
    // The pin is ten rows high and starts five above the header's middle. In a header from 0 to 20
    // it would take the rows 5 to 14.
    EXPECT_EQ(top, (header.top + header.bottom) / 2 - 5);
    EXPECT_EQ(bottom - top + 1, 10);
    const TRect data = g.CellRect(1, 2);
    // Both lines lie on the column's own pixels, the first and the last of its rectangle, and not
    // on the grid line past its right side.
    EXPECT_EQ(from_qcolor(img.pixelColor(data.left, data.top + 3)), ColorToRGB(g.LineColor)) << "the line on its left";
    EXPECT_EQ(from_qcolor(img.pixelColor(data.right - 1, data.top + 3)), ColorToRGB(g.LineColor)) << "and on its right";
  }
}

// The scheme set before the grid is made (the grid takes its tables when it is made).
struct Scheme_First {
  // Holds the scheme in a base class of its own. Bases are constructed in the order they are
  // listed and before any member, so listing this one ahead of Grid_Form brings the scheme up
  // before the grid. As an ordinary member of the derived struct it would come too late.
  Scheme_Scope scheme;
};

// Four columns with ids 0..3; the one with id 2 is hidden.
struct Four_Columns : Scheme_First, Grid_Form<KV_column_grid> {
  Four_Columns() {
    const GRID_COLUMN columns[] = {{"", "", 30, false}, {"Opis", "", 100, false}, {"Cena", "", 60, true},
                                   {"Ilość"_cp, "", 70, false}};
    INIT_GRID init = three_column_init(4);
    init.align_col_id = -1;
    std::strcpy(init.id, "");
    grid->init_grid(&init, columns);
  }
};

TEST(Column_Grid, DisabledColumnsLeaveTheUsersHandsAndComeBack) {
  struct Row {
    const char* name;
    bool disable_first, disable_hidden;  // ColDisable(1, disable_hidden) first, or not
    bool enable_hidden;                  // then ColEnable(1, enable_hidden)
    bool hidden_between, listed_between;
    bool hidden_after;
  };
  // In the first case column 1 is taken away hidden and comes back shown; in the second it stays
  // on screen but leaves the dialog's list, then comes back hidden. The third enables a column
  // that was never disabled and asks for it to be hidden, which has no effect on what is shown.
  const Row rows[] = {
      {"hidden and taken, shown again", true, true, false, true, false, false},
      {"shown and taken, hidden again", true, false, true, false, true, true},
      {"never taken: enabling leaves the column as it is", false, false, true, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Four_Columns f;
    auto& g = *f.grid;
    if (r.disable_first) {
      g.ColDisable(1, r.disable_hidden);
      EXPECT_TRUE(g.Columns[1].Disabled);
    }
    EXPECT_EQ(g.getColHidden(1), r.hidden_between);
    EXPECT_EQ(g.Columns[1].Visible, r.listed_between) << "listed in the column dialog";
    g.ColEnable(1, r.enable_hidden);
    EXPECT_FALSE(g.Columns[1].Disabled);
    EXPECT_TRUE(g.Columns[1].Visible);
    // The column's record takes the asked value in every case. Whether the column is really hidden
    // follows it only after a disable, so in the third case the two differ.
    EXPECT_EQ(g.Columns[1].Hidden, r.enable_hidden);
    EXPECT_EQ(g.getColHidden(1), r.hidden_after);
  }
}

TEST(Column_Grid, ShownPositionsAndTheBoxesAroundAColumn) {
  Four_Columns f;
  auto& g = *f.grid;
  // Positions 0..3 show ids 0..3 with id 2 hidden; after an exchange id 3 stands at 1.
  g.exchange_cols(1, 3, true);
  ASSERT_EQ(g.get_col_nr(3), 1);
  // Counts shown columns and returns the position of the one asked for. The positions 0 to 3 now
  // hold the ids 0, 3, 2 and 1 with position 2 hidden, so number 2 is position 3 and number 3 does
  // not exist, which gives -1.
  EXPECT_EQ(g.get_visible_col_nr(0), 0);
  EXPECT_EQ(g.get_visible_col_nr(1), 1);
  EXPECT_EQ(g.get_visible_col_nr(2), 3) << "the hidden position 2 is passed over";
  EXPECT_EQ(g.get_visible_col_nr(3), -1);
  // The argument is a column's id, and the answer is the first shown position after it. Id 3
  // stands at 1 and position 2 is hidden, which leaves 3.
  EXPECT_EQ(g.first_visible(3), 3);
  EXPECT_EQ(g.last_visible(1), 1) << "the last shown position before id 1 (at 3)";
  EXPECT_EQ(g.last_visible(-1), 3);
  EXPECT_EQ(g.last_visible(3), 0) << "nothing between the locked column and position 1";

  const TRect pos1 = g.CellRect(1, 2), pos3 = g.CellRect(3, 2), pos0 = g.CellRect(0, 2);
  TRect box;
  // With false the box covers the shown columns between the fixed one and the given id. Positions
  // 1 and 2 lie there and 2 is hidden, so it is position 1 alone; with true it begins at the fixed
  // column.
  g.rect_before(1, 2, box, false);  // id 1 stands at position 3
  EXPECT_EQ(box, pos1);
  g.rect_before(1, 2, box, true);
  EXPECT_EQ(box, TRect(pos0.left, pos0.top, pos1.right, pos1.bottom));
  g.rect_after(3, 2, box);  // id 3 at position 1: the shown columns after it
  EXPECT_EQ(box, pos3);
  g.rect_after(1, 2, box);
  EXPECT_LE(box.right, box.left) << "nothing after the last column";
  g.rect_before(7, 2, box, true);
  EXPECT_LE(box.right, box.left) << "an unknown id";
}

TEST(Column_Grid, EditorsFollowTheirColumnThroughMovesAndRestores) {
  Four_Columns f;
  auto& g = *f.grid;
  auto* opis = new Fake_Editor(&f.form);
  auto* ilosc = new Fake_Editor(&f.form);
  // This call binds an editor by the column's id, while get_editor further down asks by position.
  // After the exchange the two numbers differ, which is what the checks use.
  g.setColEditors(1, opis);
  g.setColEditors(3, ilosc);
  g.exchange_cols(1, 3, true);
  EXPECT_EQ(g.getColEditors(1), opis);
  EXPECT_EQ(g.getColEditors(3), ilosc);
  EXPECT_EQ(g.get_editor(1), ilosc) << "position 1 shows id 3";

  std::vector<TWinControl*> saved;
  // One entry per column, with null where no editor is bound, which is why two editors give a list
  // of four.
  g.saveColEditors(saved);
  ASSERT_EQ(saved.size(), 4u);
  // A restore may hand an editor to another position: it is bound there alone.
  std::swap(saved[1], saved[3]);
  // Each editor now goes where the other one was: opis to position 1 and ilosc to position 3. The
  // old bindings have to be dropped on the way, or an editor would be bound at two positions.
  g.restoreColEditors(saved);
  EXPECT_EQ(g.get_editor(1), opis);
  EXPECT_EQ(g.get_editor(3), ilosc);
  EXPECT_EQ(opis->bound_grid(), &g);
  EXPECT_EQ(g.getColEditors(7), nullptr);
}

// The dark pixels of a cell's caption right of x in a picture of the grid.
std::pair<int, int> caption_columns(const QImage& img, const TRect& cell, int from_x) {
  // Without a dark pixel the result is the cell's right edge and -1, a left greater than the
  // right, which the caller's assertion rejects.
  int left = cell.right, right = -1;
  for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
    for (int x = from_x; x < cell.right - 1; ++x)
      if (qGray(img.pixel(x, y)) < 100) left = std::min(left, x), right = std::max(right, x);
  return {left, right};
}

// The corner button takes the left of cell (0, 0) and the caption is centred in the rest.
TEST(Column_Grid, CornerCaptionStandsRightOfTheButton) {
  Scheme_Scope scheme;
  Grid_Form<KV_column_grid> f;
  auto& g = *f.grid;
  const GRID_COLUMN columns[] = {{"Lp", "", 80, false}, {"Opis", "", 100, false}};
  INIT_GRID init = three_column_init(2);
  init.align_col_id = -1;
  std::strcpy(init.id, "");
  g.init_grid(&init, columns);
  for (int width : {15, 40}) {
    SCOPED_TRACE(width);
    g.set_button_width(width);
    EXPECT_EQ(g.ButtonWidth(), width);
    Application->ProcessMessages();
    const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
    if (width == 15) save_png(g.widget(), "column_grid_corner.png");
    const TRect cell = g.CellRect(0, 0);
    // The room for the caption begins one pixel past the button. In a cell from 0 to 80 with a
    // button of 40 it runs from 41 to 80, so the caption's middle should be near 60.5.
    const int rest = cell.left + width + 1;
    const auto [left, right] = caption_columns(img, cell, rest);
    ASSERT_LT(left, right) << "the caption is drawn";
    // One is added because the last dark column is part of the caption while cell.right lies past
    // the cell. Two pixels of tolerance allow for uneven space around the letters.
    EXPECT_NEAR((left + right + 1) / 2.0, (rest + cell.right) / 2.0, 2.0);
  }
}

// A background handler may paint the cell itself; leaving default_drawing set keeps the
// grid's own background.
TEST(Column_Grid, BackgroundHandlerPaintsInstead) {
  Four_Columns f;
  auto& g = *f.grid;
  int asked = 0;
  g.OnDrawBackground = [&](TObject* sender, TCanvas* canvas, int col, int row, TEXT_ELEM* te, TRect& rect, long,
                           long, bool& default_drawing) {
    EXPECT_EQ(sender, static_cast<TObject*>(f.grid));
    EXPECT_NE(te, nullptr);
    EXPECT_TRUE(default_drawing);
    ++asked;
    // Returning early leaves default_drawing as it came, true, so the grid paints the other cells
    // itself. For cell (1, 2) the flag is cleared, otherwise the grid's background would cover the
    // red.
    if (col != 1 || row != 2) return;
    canvas->Brush.Color = clRed;
    canvas->FillRect(rect);
    default_drawing = false;
  };
  g.UpdateView(-1, -1);
  Application->ProcessMessages();
  const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
  EXPECT_GT(asked, 0);
  const TRect mine = g.CellRect(1, 2), other = g.CellRect(1, 3);
  EXPECT_EQ(img.pixelColor(mine.left + 3, mine.top + 3), QColor(Qt::red));
  EXPECT_NE(img.pixelColor(other.left + 3, other.top + 3), QColor(Qt::red));
}

// A scheme whose parts the screen tells apart: a red face, BorderLo blue, BorderHi lime.
void tell_parts_apart(KV_Colors& scheme) {
  // Both ends of the gradient get the same red, so the face is one flat colour and any pixel
  // inside it can be compared.
  scheme.set_color(kci_gradient_hi, clRed);
  scheme.set_color(kci_gradient_lo, clRed);
  scheme.set_color(kci_border_lo, clBlue);
  // In the VCL's palette clLime is the full green that Qt calls Qt::green, which is why the tests
  // look for that colour.
  scheme.set_color(kci_border_hi, clLime);
}

// A scheme copied into the grid recolours its headers and its frame (left and top in
// BorderLo, right and bottom in BorderHi); the copy is the grid's own.
TEST(Column_Grid, CopiedSchemeRecoloursTheHeadersAndTheFrame) {
  Four_Columns f;
  auto& g = *f.grid;
  KV_Colors scheme;
  tell_parts_apart(scheme);
  g.set_colors(&scheme);
  // Changes the source after it was handed over. The grid has to keep the red, or it would depend
  // on an object that lives only in this test.
  scheme.set_color(kci_gradient_lo, clBlue);
  EXPECT_EQ(g.Colors.GradientLo(), clRed);
  Application->ProcessMessages();
  const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
  const TRect header = g.CellRect(1, 0);
  EXPECT_EQ(img.pixelColor(header.right - 3, header.bottom - 3), QColor(Qt::red));
  // The first picture holds the viewport with the cells alone. The frame is drawn around it, so
  // its four sides are read from a picture of the whole control.
  const QImage whole = g.widget()->grab().toImage();
  const int w = whole.width(), h = whole.height();
  EXPECT_EQ(whole.pixelColor(0, h / 2), QColor(Qt::blue));
  EXPECT_EQ(whole.pixelColor(w / 2, 0), QColor(Qt::blue));
  EXPECT_EQ(whole.pixelColor(w - 1, h / 2), QColor(Qt::green));
  EXPECT_EQ(whole.pixelColor(w / 2, h - 1), QColor(Qt::green));

  TEXT_ELEM plain, head;
  g.get_default_colors(false, plain);
  g.get_default_colors(true, head);
  EXPECT_EQ(plain.back_color, g.text_elem_table()[g.get_te_idx(gct_normal)].back_color);
  EXPECT_EQ(head.text_color, g.text_elem_table()[1].text_color) << "a header cell's colours";

  std::vector<KV_column> columns = g.Columns;
  columns[1].Caption = "Nowa";
  g.set_columns(&columns);
  EXPECT_EQ(g.Columns[1].Caption, "Nowa");
}

// A header cell shows the scheme's raised frame on its own pixels (its right and bottom
// line included) and the scheme's face inside it, with no grey frame of the base grid
// one pixel in and no grid line over the scheme's.
TEST(Column_Grid, HeaderDrawsOnlyTheSchemesFrame) {
  Four_Columns f;
  auto& g = *f.grid;
  KV_Colors scheme;
  tell_parts_apart(scheme);
  g.set_colors(&scheme);
  // A colour that the scheme does not use, so a grid line drawn over the header's own frame would
  // show up as yellow in one of the samples.
  g.LineColor = clYellow;
  g.Invalidate();
  Application->ProcessMessages();
  const QImage img = static_cast<QAbstractScrollArea*>(g.widget())->viewport()->grab().toImage();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) img.save(QString(dir) + "/column_grid_header_frame.png");
  const TRect h = g.CellRect(3, 0);
  const int mx = (h.left + h.right) / 2, my = (h.top + h.bottom) / 2;
  // A raised header has the light colour at the top and left and the dark one at the right and
  // bottom, the reverse of the frame around the whole grid. The samples one pixel further in must
  // already be the red face, which rules out a second frame inside the first.
  const struct { const char* where; int x, y; QColor color; } rows[] = {
      {"top edge", mx, h.top, Qt::green},          {"left edge", h.left, my, Qt::green},
      {"right line", h.right, my, Qt::blue},       {"bottom line", mx, h.bottom, Qt::blue},
      {"one in from the right", h.right - 1, my, Qt::red}, {"one up from the bottom", mx, h.bottom - 1, Qt::red},
      {"one in from the left", h.left + 1, my, Qt::red},   {"one below the top", mx, h.top + 1, Qt::red},
  };
  for (const auto& r : rows) EXPECT_EQ(img.pixelColor(r.x, r.y), r.color) << r.where;
}

TEST(Column_Dialog, FormTogglesMovesAndAppliesItsBoxesBeforeWriting) {
  Scheme_Scope scheme;
  Ini_Folder folder;
  TForm form(nullptr);
  auto* g = new KV_column_grid(&form);
  GRID_COLUMN cols[] = {{"", "", 30, false}, {"Opis\ndługi"_cp, "", 80, false}, {"Ilość"_cp, "", 60, false},
                        {"Cena", "", 60, false}};
  INIT_GRID init = three_column_init(4);
  g->init_grid(&init, cols);
  std::vector<std::string> names;
  std::vector<int> states;
  Cols_Dialog_Script script([&](Tdlg_cols& d) {
    EXPECT_EQ(d.Caption(), "Wybierz kolumny");
    EXPECT_EQ(d.btn_dolicz->Caption(), "Dolicz kolumnę Ilość"_cp);
    EXPECT_TRUE(d.btn_dolicz->Checked());
    for (int i = 0; i < d.list->ItemCount(); ++i) {
      names.push_back(d.list->Item(i)->SubItems.at(0));
      states.push_back(d.list->Item(i)->StateIndex);
    }
    save_png(d.widget(), "cols_dialog.png");
    // The item's index in the list is the column's position. State 1 is a shown column and 0 a
    // hidden one; 3 is shown and greyed, and a click does not change it.
    click_state_picture(d, 3);  // "Cena" hides at once
    EXPECT_TRUE(g->getColHidden(3));
    EXPECT_EQ(d.list->Item(3)->StateIndex, 0);
    click_state_picture(d, 0);  // greyed: stays
    EXPECT_FALSE(g->getColHidden(0));
    EXPECT_EQ(d.list->Item(0)->StateIndex, 3);
    // A press on one picture released on another toggles nothing.
    const TRect a = d.list->StateIconRect(1), b = d.list->StateIconRect(3);
    QTest::mousePress(d.list->widget(), Qt::LeftButton, {}, QPoint(a.left + 5, a.top + 5));
    QTest::mouseRelease(d.list->widget(), Qt::LeftButton, {}, QPoint(b.left + 5, b.top + 5));
    EXPECT_FALSE(g->getColHidden(1));
    EXPECT_TRUE(g->getColHidden(3));
    // "Cena" one up: the grid swaps the columns, the list follows, the moved row stays selected.
    d.list->SetItemIndex(3);
    QTest::mouseClick(d.btn_move_up->widget(), Qt::LeftButton);
    EXPECT_EQ(g->get_col_id(2), 3);
    EXPECT_EQ(d.list->Item(2)->SubItems.at(0), "Cena");
    EXPECT_EQ(d.list->Item(2)->StateIndex, 0);
    EXPECT_EQ(d.list->ItemIndex(), 2);
    d.list->SetItemIndex(1);
    // The column at position 1 cannot go further up, since position 0 is reserved, so the order
    // stays as it was.
    QTest::mouseClick(d.btn_move_up->widget(), Qt::LeftButton);  // never into position 0
    EXPECT_EQ(g->get_col_id(1), 1);
    save_png(d.widget(), "cols_dialog_changed.png");
    // Clicks near the box's left edge, on the square itself, and not in the middle of the control.
    QTest::mouseClick(d.btn_dolicz->widget(), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_FALSE(d.btn_dolicz->Checked());
  });
  // The first item of the menu opens the dialog, and the call returns after the script has closed
  // it. The lists filled inside can therefore be compared below, and the count of 1 shows that the
  // checks in the script were really run.
  g->button_click(g->menu_item(0));
  EXPECT_EQ(script.shown, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Zaznaczenie", "Opis długi"_cp, "Ilość"_cp, "Cena"}));
  EXPECT_EQ(states, (std::vector<int>{3, 1, 3, 1}));
  EXPECT_EQ(g->getAlignColId(), -1);
  // The layout written at closing already holds the unchecked box.
  EXPECT_NE(folder.text().find("Test=-1, 0,"), std::string::npos) << folder.text();
}

TEST(Column_Dialog, DefaultsButtonRestoresGridAndList) {
  Scheme_Scope scheme;
  TForm form(nullptr);
  auto* g = new KV_column_grid(&form);
  const INIT_GRID init = three_column_init();
  g->init_grid(&init, three_columns);
  // The column is hidden first and then moved, so it stands at position 2 and position 1 holds the
  // align column. The button has to undo both changes, in the grid and in the open list.
  g->setColHidden(1, true);
  g->exchange_cols(1, 2, true);
  Cols_Dialog_Script script([&](Tdlg_cols& d) {
    EXPECT_EQ(d.list->Item(1)->StateIndex, 3);  // the align column, greyed
    EXPECT_EQ(d.list->Item(2)->StateIndex, 0);  // "Opis", hidden
    QTest::mouseClick(d.btn_default->widget(), Qt::LeftButton);
    EXPECT_EQ(d.list->Item(1)->SubItems.at(0), "Opis");
    EXPECT_EQ(d.list->Item(1)->StateIndex, 1);
  });
  g->execute_dialog();
  EXPECT_EQ(g->get_col_id(1), 1);
  EXPECT_FALSE(g->getColHidden(1));
}

// --- tree grid ------------------------------------------------------------------------
struct Named_Node : Smp_Node {
  explicit Named_Node(std::string n) : name(std::move(n)) {}
  std::string name;
};

struct Tree_Form : Grid_Form<KV_tree_grid> {
  Smp_Tree tree;
  Named_Node* a = nullptr;
  Named_Node* b = nullptr;
  // The names are out of alphabetical order on purpose of the sort test: B before A among the
  // roots and b2 before b1 below. The tree owns the nodes, while a and b are plain pointers to its
  // two roots.
  Tree_Form() {
    a = tree.add(std::make_unique<Named_Node>("B root"));
    a->add_child(std::make_unique<Named_Node>("b2"));
    a->add_child(std::make_unique<Named_Node>("b1"));
    b = tree.add(std::make_unique<Named_Node>("A root"));
    b->add_child(std::make_unique<Named_Node>("a1"));
    // The tree grid's handler gets the row's node as one more argument. It is tested for null
    // before use, since a row such as the header has no name to show.
    grid->OnDrawCellSetData = [](TObject*, int col, int, TRect&, long&, long&, std::string& text, long&, long&, bool,
                                 void* item) {
      if (item && col == 1) text = static_cast<Named_Node*>(item)->name;
    };
    // Returns a negative number, zero or a positive one, as a comparison of strings does. It gives
    // the order of the names; turning it round for the other direction is the grid's part.
    grid->OnSortCol = [](TObject*, int, void* x, void* y) {
      return static_cast<Named_Node*>(x)->name.compare(static_cast<Named_Node*>(y)->name);
    };
    const GRID_COLUMN cols[] = {{"", "", 20, false}, {"Nazwa", "", 200, false}};
    INIT_GRID init;
    init.col_count = 2;
    init.row_count = 2;
    init.fixed_cols = 1;
    init.fixed_rows = 1;
    init.tree_col_id = 1;
    // The tree grid starts from a node: it is given the first root and reaches the others from
    // there.
    grid->init_grid(&init, cols, a);
  }
  // Lists the names in the order of the rows, from the first row below the header down. What is
  // collapsed or hidden has no row and is missing, so one comparison checks order and expansion
  // together. Rows without a node are left out.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
      if (auto* n = static_cast<Named_Node*>(grid->get_node(r))) out.push_back(n->name);
    return out;
  }
};

TEST(Common_Grid, CutTextShowsAHintWithTheWholeText) {
  const std::string long_text = "Roboty ziemne wykonywane koparkami podsiębiernymi"_cp;
  const std::string very_long = [] {
    std::string t;
    // Two hundred times six characters make 1200, enough to be wider than the screen, so the hint
    // has to wrap.
    for (int i = 0; i < 200; ++i) t += "słowo "_cp;
    return t;
  }();
  struct Row {
    const char* name;
    bool hint_flag;  // of column 1, where the mouse is
    bool one_line_list;
    const std::string* text;
    bool shown, multi_line;
  };
  const std::string short_text = "Ziemia";
  const Row rows[] = {
      {"a cut text in a hint column", true, false, &long_text, true, false},
      {"a text that fits", true, false, &short_text, false, false},
      {"a cut text in a column without hints", false, false, &long_text, false, false},
      {"a one-line list hints in every column", false, true, &long_text, true, false},
      {"wider than the screen: wrapped across it", true, false, &very_long, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scheme_Scope scheme;
    Grid_Form<KV_common_grid> f;
    auto& g = *f.grid;
    INIT_GRID init = three_column_init();
    std::strcpy(init.id, "");
    g.init_grid(&init, three_columns);
    g.Columns[1].Hint = r.hint_flag;
    g.OneLineList = r.one_line_list;
    // One line per cell, as a list shows them: the rows keep their height.
    g.OnDrawCellSetData = [&](TObject*, int, int row, TRect&, long&, long&, std::string& text, long& format, long&,
                              bool, void*) {
      // Rows below the header get the text under test, in every column. Single line and no
      // wrapping mean that a long text is cut off at the column's edge, which is the condition for
      // a hint.
      if (row >= 1) text = *r.text;
      format = DT_SINGLELINE | DT_VCENTER;
    };
    g.UpdateView();
    Application->ProcessMessages();
    const TRect cell = g.CellRect(1, 2);
    g.MouseMove(0, cell.left + 5, cell.top + 3);
    // One hint window serves the grids together, so it is fetched from the class and not from this
    // grid.
    KV_HintWindow* hint = KV_common_grid::shared_hint();
    EXPECT_EQ(hint->IsHintShown(), r.shown);
    // Column 0 never hints.
    if (!r.shown) continue;
    EXPECT_EQ(hint->Caption(), *r.text);
    EXPECT_EQ(hint->multi_line, r.multi_line);
    const TPoint cell_on_screen = g.ClientToScreen({cell.left, cell.top});
    if (r.multi_line) {
      EXPECT_EQ(hint->Left(), 1);
      EXPECT_EQ(hint->Width(), Screen->Width() - 2);
    } else {
      // The hint lies over the cell, one pixel up and to the left of it, and is wider than the
      // cell because it holds the whole text. The wrapped one spans the screen instead, less one
      // pixel on either side.
      EXPECT_EQ(hint->Left(), cell_on_screen.x - 1);
      EXPECT_EQ(hint->Top(), cell_on_screen.y - 1);
      EXPECT_GT(hint->Width(), cell.Width());
      if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
        QImage shot = f.form.widget()->grab().toImage();
        QPainter p(&shot);
        // The hint is a window of its own and is missing from a picture of the form. It is drawn
        // in by hand, its screen position turned into the form's client coordinates first.
        p.drawPixmap(hint->Left() - f.form.ClientToScreen({0, 0}).x, hint->Top() - f.form.ClientToScreen({0, 0}).y,
                     hint->widget()->grab());
        p.end();
        shot.save(QString(dir) + "/cut_text_hint.png");
      }
    }
    // A press hides it.
    g.MouseDown(TMouseButton::mbLeft, 0, cell.left + 5, cell.top + 3);
    g.MouseUp(TMouseButton::mbLeft, 0, cell.left + 5, cell.top + 3);
    EXPECT_FALSE(hint->IsHintShown());
  }
}

TEST(Tree_Grid, RowsExpandAndShiftKeys) {
  Scheme_Scope scheme;
  Tree_Form f;
  using V = std::vector<std::string>;
  EXPECT_EQ(f.names(), (V{"B root", "A root"}));
  f.grid->SetRow(1);
  f.key(VK_RIGHT, ssShift);
  EXPECT_EQ(f.names(), (V{"B root", "b2", "b1", "A root"}));
  f.grid->SetRow(1);
  f.key(VK_LEFT, ssShift);
  EXPECT_EQ(f.names(), (V{"B root", "A root"}));
  // With Shift held, Right opens the current node, Left closes it and Space turns it to the other
  // state. The node was closed before, so Space opens it.
  f.key(VK_SPACE, ssShift);
  EXPECT_EQ(f.names(), (V{"B root", "b2", "b1", "A root"}));
  f.a->no_expand = 1;  // marked childless: Shift+Space changes nothing
  f.key(VK_SPACE, ssShift);
  EXPECT_TRUE(f.a->expanded);
  f.a->no_expand = 0;
  f.a->hidden = 1;  // a hidden first root: the rows start at the next one
  // The mark was set in the node behind the grid's back, so the rows have to be rebuilt before it
  // shows.
  f.grid->force_redraw(true);
  EXPECT_EQ(f.names(), (V{"A root"}));
}

TEST(Tree_Grid, SortDownThenUp) {
  Scheme_Scope scheme;
  Tree_Form f;
  // Opens the whole tree first: the sort orders the children, and closed nodes would have no rows
  // to compare.
  f.grid->change_all_state(true);
  using V = std::vector<std::string>;
  f.grid->sort(1);
  f.grid->force_redraw(true);
  EXPECT_EQ(f.names(), (V{"B root", "b1", "b2", "A root", "a1"}));  // roots keep their order
  f.grid->force_redraw(true);
  // The first sort by the column puts b1 before b2; sorting by the same column again reverses it
  // and leaves the arrow at sctUp. The rebuild in between does not change the direction.
  f.grid->sort(1);  // the same column again: the other way
  f.grid->force_redraw(true);
  EXPECT_EQ(f.names(), (V{"B root", "b2", "b1", "A root", "a1"}));
  EXPECT_EQ(f.grid->SortColType, sctUp);
}

TEST(Tree_Grid, ChecksLiveInTheNodesAcrossARebuild) {
  Scheme_Scope scheme;
  Tree_Form f;
  f.grid->change_all_state(true);
  // With all nodes open, row 1 is "B root" and row 2 its first child. The click in the fixed
  // column marks the row, and the mark is kept in the node.
  f.click(0, 2);  // "b2"
  EXPECT_TRUE(f.a->first_child()->checked);
  EXPECT_EQ(f.grid->CheckCount(), 1);
  f.grid->SetRow(1);
  f.key(VK_LEFT, ssShift);  // collapse: the checked row goes away
  // The count covers the rows on show. Closing the parent takes the marked row away and gives 0,
  // while opening it again finds the mark in the node and gives 1.
  EXPECT_EQ(f.grid->CheckCount(), 0);
  EXPECT_TRUE(f.a->first_child()->checked);  // its node keeps the mark
  f.key(VK_RIGHT, ssShift);
  EXPECT_EQ(f.grid->CheckCount(), 1);
  EXPECT_TRUE(f.grid->get_checks(2));
  f.grid->CheckAll();
  // Two roots and three children have a row each while everything is open.
  EXPECT_EQ(f.grid->CheckCount(), 5);
  EXPECT_TRUE(f.b->first_child()->checked);
  f.grid->ClearChecks();
  EXPECT_FALSE(f.a->checked);
  EXPECT_EQ(f.grid->CheckCount(), 0);
}

TEST(Tree_Grid, SignClickTogglesButTextClickDoesNot) {
  Scheme_Scope scheme;
  Tree_Form f;
  const TRect r = f.grid->CellRect(1, 1);
  // The offset is where the node's text begins inside the cell. Twenty pixels to the right of it
  // lies the text, and five to the left the sign that opens and closes the node.
  const int off = f.grid->get_node_offset(f.a, true);
  f.grid->MouseDown(TMouseButton::mbLeft, 0, r.left + off + 20, r.top + 3);
  f.grid->MouseUp(TMouseButton::mbLeft, 0, r.left + off + 20, r.top + 3);
  EXPECT_FALSE(f.a->expanded);
  f.grid->MouseDown(TMouseButton::mbLeft, 0, r.left + off - 5, r.top + 3);
  f.grid->MouseUp(TMouseButton::mbLeft, 0, r.left + off - 5, r.top + 3);
  EXPECT_TRUE(f.a->expanded);
}

// In the tree column the hint starts where the node's text does, past its indentation.
// A node's text wraps in the width left after its indentation, and its row is as high
// as that wrapping needs: a child's row at one column width is as high as its root's row
// of the same text where the root is left the same width.
TEST(Tree_Grid, RowsAreMeasuredAtTheWidthTheTextGets) {
  Scheme_Scope scheme;
  Tree_Form f;
  auto& g = *f.grid;
  g.AutoRowHeight = true;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "robota ";
  f.a->name = text;
  auto* child = static_cast<Named_Node*>(f.a->first_child());
  ASSERT_NE(child, nullptr);
  child->name = text;
  f.a->expanded = 1;
  g.force_redraw(true);
  ASSERT_EQ(g.get_node(2), child);
  // The extra indentation of the child against its root. At a column width of W the child's text
  // gets as much room as the root's text at W less this amount, so equal texts must wrap alike.
  const int delta = g.get_node_offset(child, true) - g.get_node_offset(f.a, true);
  ASSERT_GT(delta, 0);
  // Many widths are tried, because a wrong wrapping width shows only where it moves a word to
  // another line. With a delta of 20, for instance, the child at 150 would be compared with the
  // root at 130.
  for (int width = 150; width <= 400; width += 7) {
    SCOPED_TRACE(width);
    g.SetColWidths(1, width);
    g.UpdateView();
    const int child_height = g.RowHeights(2);
    // Narrows the column for the second half of the comparison. The child's height had to be read
    // before this, since UpdateView measures the rows again.
    g.SetColWidths(1, width - delta);
    g.UpdateView();
    EXPECT_EQ(child_height, g.RowHeights(1));
  }
}

TEST(Tree_Grid, CutTextHintStartsPastTheIndentation) {
  Scheme_Scope scheme;
  Tree_Form f;
  f.grid->Columns[1].Hint = true;
  f.a->name = "Roboty ziemne wykonywane koparkami podsiębiernymi z odwozem urobku"_cp;
  const TRect r = f.grid->CellRect(1, 1);
  ASSERT_EQ(f.grid->get_node(1), f.a);
  f.grid->MouseMove(0, r.left + 30, r.top + 3);
  KV_HintWindow* hint = KV_common_grid::shared_hint();
  ASSERT_TRUE(hint->IsHintShown());
  EXPECT_EQ(hint->Caption(), f.a->name);
  const int offset = f.grid->get_node_offset(f.a, true);
  ASSERT_GT(offset, 0);
  // The text's beginning inside the cell, less one pixel for the hint's edge, turned into screen
  // coordinates. In a column without a tree the hint starts one pixel left of the cell itself.
  EXPECT_EQ(hint->Left(), f.grid->ClientToScreen({r.left + offset - 1, 0}).x);
}

}  // namespace

namespace {

TEST(Tree_Grid, PaintsTreeSignsTextAndChecks) {
  Scheme_Scope scheme;
  Tree_Form f;
  f.grid->change_all_state(true);
  f.click(0, 2);
  Application->ProcessMessages();
  const QImage img = f.grid->widget()->grab().toImage();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) img.save(QString(dir) + "/tree_grid.png");
  // The row "B root" shows a minus sign in the tree column and "b2" a check mark.
  const QPoint origin = static_cast<QAbstractScrollArea*>(f.grid->widget())->viewport()->pos();
  int dark = 0;
  // Row 2 is the child that was checked by the click, and column 0 holds its mark. More than three
  // dark pixels are enough to show that something was drawn there.
  const TRect check = f.grid->CellRect(0, 2);
  for (int y = check.top; y < check.bottom; ++y)
    for (int x = check.left; x < check.right; ++x)
      dark += qGray(img.pixel(origin.x() + x, origin.y() + y)) < 128;
  EXPECT_GT(dark, 3);
  const TRect tree = f.grid->CellRect(1, 1);
  int sign = 0;
  // Counts the pixels in the tree's line colour within the first twenty columns of the cell, where
  // the lines and the sign stand ahead of the text.
  for (int y = tree.top; y < tree.bottom; ++y)
    for (int x = tree.left; x < tree.left + 20; ++x) sign += from_qcolor(img.pixelColor(origin.x() + x, origin.y() + y)) == kv_tree_line_color;
  EXPECT_GT(sign, 10);
}

// A column moved by the string grid takes its id, its editor, the sort arrow and the
// align mark along; the columns it passes step aside with theirs.
TEST(Column_Grid, AMovedColumnTakesItsEditorSortArrowAndAlignMark) {
  struct Move {
    int from, to;
    std::vector<int> ids;  // by position afterwards
  };
  // A move shifts the columns in between by one place and does not swap the two ends. From 1 to 3
  // the ids 0, 1, 2, 3 become 0, 2, 3, 1; from 3 to 1 they become 0, 3, 1, 2.
  const Move moves[] = {{1, 3, {0, 2, 3, 1}}, {3, 1, {0, 3, 1, 2}}, {2, 3, {0, 1, 3, 2}}};
  const GRID_COLUMN cols[] = {{"a", "", 20, false}, {"b", "", 120, false}, {"c", "", 80, false}, {"d", "", 200, false}};
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << m.from << " -> " << m.to);
    Scheme_Scope scheme;
    Grid_Form<KV_column_grid> f;
    auto& g = *f.grid;
    INIT_GRID init;
    init.col_count = 4;
    init.row_count = 3;
    init.align_col_id = 3;
    init.fixed_cols = 1;
    init.fixed_rows = 1;
    g.init_grid(&init, cols);
    std::vector<Fake_Editor*> editors;
    for (int p = 1; p < 4; ++p) {
      editors.push_back(new Fake_Editor(&f.form));
      g.set_editor(p, editors.back());
    }
    // The number is a position, and position 1 shows column b at this point. After the first move
    // b stands at 3, so the number has to become 3 for the arrow to stay with it.
    g.SortColNumber = 1;
    g.MoveColumn(m.from, m.to);
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(g.get_col_id(p), m.ids[size_t(p)]) << "position " << p;
      if (p > 0) {
        // The editors were bound to the ids 1 to 3 in order, so the one for an id is found at id -
        // 1. Position 0 is the fixed column and has none.
        EXPECT_EQ(g.get_editor(p), editors[size_t(m.ids[size_t(p)] - 1)]) << "position " << p;
      }
    }
    EXPECT_EQ(g.SortColNumber, g.get_col_nr(1)) << "the arrow stays over column b";
    EXPECT_EQ(g.AlignColNumber(), g.get_col_nr(3));
  }
}

}  // namespace
