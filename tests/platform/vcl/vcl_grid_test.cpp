/*
 * Tests a string grid through the events a user would cause. A form is shown with a 6 x 30 grid,
 * and key and mouse events are sent straight to its widgets; the tests then compare the current
 * cell, the top row, sizes, cell texts and a log written by the grid's overridden hooks. Expected
 * numbers follow from the fixture's geometry, 51 pixels per column and 21 per row with one fixed
 * row and column, so they change along with it. The option set and the row arrays are tested
 * without the form.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_grids.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/grid_state.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// A grid that reports its moments, so a test sees when the VCL's hooks ran.
struct Probe_Grid : TStringGrid {
  explicit Probe_Grid(TComponent* owner) : TStringGrid(owner) {}
  std::vector<std::string> log;
  std::function<bool(int, int)> allow;  // SelectCell's answer; empty: yes
  bool SelectCell(int col, int row) override {
    log.push_back("select " + std::to_string(col) + "," + std::to_string(row));
    return allow ? allow(col, row) : TStringGrid::SelectCell(col, row);
  }
  void TopLeftChanged() override {
    log.push_back("topleft " + std::to_string(LeftCol()) + "," + std::to_string(TopRow()));
    TStringGrid::TopLeftChanged();
  }
  void ColWidthsChanged() override {
    // The state still reads as sizing when the hook runs for a drag, which tells the user's change
    // from one made by code.
    log.push_back(GridState() == TGridState::gsColSizing ? "widths by mouse" : "widths");
  }
  void RowHeightsChanged() override {
    log.push_back(GridState() == TGridState::gsRowSizing ? "heights by mouse" : "heights");
  }
  using TStringGrid::MoveColumn;
  using TStringGrid::TimedScroll;
};

// A shown, focused form with a 6 x 30 grid whose client area holds the fixed row and
// exactly five rows of 20 + 1 pixels; a second control follows it in the tab order.
struct Grid_Form {
  TForm form{nullptr};
  Probe_Grid* grid = new Probe_Grid(&form);
  TEdit* after = new TEdit(&form);

  Grid_Form() {
    form.SetBounds(0, 0, 500, 300);
    grid->SetParent(&form);
    grid->SetDefaultColWidth(50);
    grid->SetDefaultRowHeight(20);
    grid->SetColCount(6);
    grid->SetRowCount(30);
    grid->SetScrollBars(TScrollStyle::ssVertical);
    // Two frame pixels plus six rows of 21, one fixed and five scrolled, make 128 in all and leave
    // 126 inside.
    grid->SetBounds(0, 0, 400, 2 + 6 * 21);  // a one-pixel frame all round
    after->SetParent(&form);
    after->SetTop(200);
    // A cell's text is its own column and row, so after a move it tells where the cell came from.
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c)
        grid->SetCells(c, r, std::to_string(c) + ":" + std::to_string(r));
    form.Show();
    form.widget()->activateWindow();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  QWidget* viewport() const { return static_cast<QAbstractScrollArea*>(grid->widget())->viewport(); }
  // The top row comes last, because making a cell current may scroll the view to it. The log is
  // cleared after that, so it holds just what the test does next. Moving the cell asks SelectCell,
  // so the place must be one the grid accepts.
  void place(int col, int row, int top) {
    grid->SetCol(col);
    grid->SetRow(row);
    grid->SetTopRow(top);
    grid->log.clear();
  }
  void key(int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    // Once the in-place editor is open it has the focus and must get the keys, as with a real
    // keyboard; the grid is the fallback when nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid->widget();
    QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
    QApplication::sendEvent(target, &release);
    Application->ProcessMessages();
  }
  // x and y are in the viewport's coordinates, the same as CellRect's. A release has to pass
  // NoButton, since buttons tells what is still held down after the event.
  void mouse(QEvent::Type type, int x, int y, Qt::MouseButtons buttons = Qt::LeftButton) {
    const QPointF p(x, y);
    QMouseEvent e(type, p, viewport()->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &e);
  }
  void click(int x, int y) {
    mouse(QEvent::MouseButtonPress, x, y);
    mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    Application->ProcessMessages();
  }
  // The centre of a cell that is in view.
  QPoint centre(int col, int row) const {
    const TRect r = grid->CellRect(col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

}  // namespace

TEST(Vcl_Grid, GeometryOfTheFixture) {
  Grid_Form f;
  EXPECT_EQ(f.grid->ClientHeight(), 6 * 21);
  EXPECT_EQ(f.grid->VisibleRowCount(), 5);
  EXPECT_EQ(f.grid->CellRect(0, 0), Rect(0, 0, 50, 20));
  // Columns start every 51 pixels and rows every 21: cell (2, 3) begins at 2 * 51 = 102 and 3 * 21
  // = 63.
  EXPECT_EQ(f.grid->CellRect(2, 3), Rect(102, 63, 152, 83));
  // Row 6 would start at 6 * 21 = 126, the first pixel below the client area, so it gets an empty
  // rectangle.
  EXPECT_EQ(f.grid->CellRect(1, 6), TRect{}) << "below the view";
  const TGridCoord hit = f.grid->MouseCoord(102, 62);
  EXPECT_EQ(hit, (TGridCoord{2, 2}));
  EXPECT_EQ(f.grid->MouseCoord(101, 10), (TGridCoord{1, 0})) << "the grid line belongs to the cell left of it";
  EXPECT_EQ(f.grid->MouseCoord(399, 10), (TGridCoord{-1, -1})) << "right of the last column";
  EXPECT_TRUE(f.grid->Focused());
}

TEST(Vcl_Grid, KeysMoveTheCellAndTheView) {
  struct Row {
    const char* name;
    Cell_And_View start;
    int key;
    Qt::KeyboardModifiers mods;
    Cell_And_View expected;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
  // Five rows show below the fixed one, so a page moves 4: from 1 to 5, and from 10 with top 8
  // back to 6 with top 4. The last possible top is 25, showing rows 25..29, and it holds the view
  // when the cell is stopped at 29.
  const Row rows[] = {
      {"down", {1, 1, 1}, Qt::Key_Down, none, {1, 2, 1}},
      {"down off the last shown row scrolls one", {1, 5, 1}, Qt::Key_Down, none, {1, 6, 2}},
      {"up at the first data row stays", {1, 1, 1}, Qt::Key_Up, none, {1, 1, 1}},
      {"up above the view scrolls back", {1, 4, 4}, Qt::Key_Up, none, {1, 3, 3}},
      {"right", {2, 3, 1}, Qt::Key_Right, none, {3, 3, 1}},
      {"right at the last column stays", {5, 3, 1}, Qt::Key_Right, none, {5, 3, 1}},
      {"left at the first data column stays", {1, 3, 1}, Qt::Key_Left, none, {1, 3, 1}},
      {"page down moves a page less one row", {1, 1, 1}, Qt::Key_PageDown, none, {1, 5, 5}},
      {"page down near the end stops at the last row", {1, 28, 25}, Qt::Key_PageDown, none, {1, 29, 25}},
      {"page up", {1, 10, 8}, Qt::Key_PageUp, none, {1, 6, 4}},
      {"page up near the top", {1, 3, 2}, Qt::Key_PageUp, none, {1, 1, 1}},
      {"ctrl page down goes to the last shown row", {1, 3, 1}, Qt::Key_PageDown, ctrl, {1, 5, 1}},
      {"ctrl page up goes to the top row", {1, 4, 2}, Qt::Key_PageUp, ctrl, {1, 2, 2}},
      {"home goes to the first data column", {4, 7, 3}, Qt::Key_Home, none, {1, 7, 3}},
      {"end goes to the last column", {2, 7, 3}, Qt::Key_End, none, {5, 7, 3}},
      {"ctrl home goes to the first data cell", {4, 20, 16}, Qt::Key_Home, ctrl, {1, 1, 1}},
      {"ctrl end goes to the last cell", {2, 3, 1}, Qt::Key_End, ctrl, {5, 29, 25}},
      {"ctrl down scrolls and keeps the cell", {1, 3, 1}, Qt::Key_Down, ctrl, {1, 3, 2}},
      {"ctrl up scrolls and keeps the cell", {1, 3, 2}, Qt::Key_Up, ctrl, {1, 3, 1}},
  };
  Grid_Form f;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    f.place(r.start.col, r.start.row, r.start.top);
    // Stops here if the grid did not take up the start position, since the result of the key would
    // then say nothing.
    ASSERT_EQ(state_of(*f.grid), r.start);
    f.key(r.key, r.mods);
    EXPECT_EQ(state_of(*f.grid), r.expected);
  }
}

TEST(Vcl_Grid, TabMovesAlongTheRowOnlyWithGoTabs) {
  Grid_Form f;
  f.place(5, 3, 1);
  f.key(Qt::Key_Tab);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{5, 3, 1})) << "without goTabs the cell stays";
  EXPECT_TRUE(f.after->Focused()) << "and the focus moves on";

  f.grid->SetOptions(f.grid->Options() << goTabs);
  f.grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(f.grid->Focused());
  f.place(5, 5, 1);
  // From column 5, the last, Tab goes to the first data column of row 6; rows 1..5 were shown, so
  // the top becomes 2. Going back needs no scrolling, as row 5 is still in view.
  f.key(Qt::Key_Tab);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 6, 2})) << "wraps to the next row and scrolls to it";
  EXPECT_TRUE(f.grid->Focused());
  f.key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{5, 5, 2})) << "shift+tab goes back over the row end";
  f.grid->SetTabStops(2, false);
  f.place(1, 3, 1);
  f.key(Qt::Key_Tab);
  EXPECT_EQ(f.grid->Col(), 3) << "a column without tab stop is passed";
}

TEST(Vcl_Grid, HiddenRowsAndColumnsAreNeverCurrent) {
  Grid_Form f;
  // A size of -1 hides a row or column: it cancels the one-pixel line too, so nothing of it is
  // left on the screen.
  f.grid->SetRowHeights(3, -1);
  f.grid->SetColWidths(2, -1);
  f.grid->SetRowHeights(28, -1);
  f.grid->SetRowHeights(29, -1);
  f.grid->SetColWidths(5, -1);
  struct Row {
    const char* name;
    Cell_And_View start;
    int key;
    Qt::KeyboardModifiers mods;
    Cell_And_View expected;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
  // Ctrl+End shows rows 23..27, because 28 and 29 are hidden. Page Up from 7 aims at 7 - 4 = 3,
  // which is hidden, and goes one further in the same direction to 2.
  const Row rows[] = {
      {"down steps over a hidden row", {1, 2, 1}, Qt::Key_Down, none, {1, 4, 1}},
      {"up steps over it back", {1, 4, 1}, Qt::Key_Up, none, {1, 2, 1}},
      {"right steps over a hidden column", {1, 4, 1}, Qt::Key_Right, none, {3, 4, 1}},
      {"right with only hidden columns left stays", {4, 4, 1}, Qt::Key_Right, none, {4, 4, 1}},
      {"end lands on the last shown column", {1, 4, 1}, Qt::Key_End, none, {4, 4, 1}},
      {"ctrl end lands on the last shown row", {1, 4, 1}, Qt::Key_End, ctrl, {4, 27, 23}},
      {"down at the last shown row stays", {1, 27, 23}, Qt::Key_Down, none, {1, 27, 23}},
      {"page up onto the hidden row lands above it", {1, 7, 6}, Qt::Key_PageUp, none, {1, 2, 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    f.place(r.start.col, r.start.row, r.start.top);
    ASSERT_EQ(state_of(*f.grid), r.start);
    f.key(r.key, r.mods);
    EXPECT_EQ(state_of(*f.grid), r.expected);
  }

  f.place(1, 2, 1);
  f.grid->SetRow(3);
  f.grid->SetCol(2);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 2, 1})) << "code cannot make them current";
  EXPECT_TRUE(f.grid->log.empty()) << "nor is SelectCell asked about them";
  // Scans a line of pixels down through column 1 and then one across row 1: no point may answer
  // with the hidden row or column, not even where its line would have been.
  for (int y = 0; y < f.grid->ClientHeight(); ++y) EXPECT_NE(f.grid->MouseCoord(60, y).Y, 3) << "y " << y;
  for (int x = 0; x < f.grid->ClientWidth(); ++x) EXPECT_NE(f.grid->MouseCoord(x, 30).X, 2) << "x " << x;

  // Hiding the current row moves the cell to the next shown one.
  f.place(1, 5, 1);
  f.grid->SetRowHeights(5, -1);
  EXPECT_EQ(f.grid->Row(), 6);
  // Column 2 has been hidden since the start, so leaving column 1 passes over it to 3.
  f.grid->SetColWidths(1, -1);
  EXPECT_EQ(f.grid->Col(), 3);
}

TEST(Vcl_Grid, ARefusedCellLeavesCellAndViewByKeyMouseAndCode) {
  Grid_Form f;
  // Row 5 is refused for Page Down, 2 for the click and 20 for SetRow; row 1 stays allowed because
  // place needs it between the steps.
  f.grid->allow = [](int, int row) { return row != 5 && row != 20 && row != 2; };

  f.place(1, 1, 1);
  f.key(Qt::Key_PageDown);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 1, 1})) << "by key";
  // A single select entry and no topleft: the cell is asked for before anything scrolls, so a
  // refusal has nothing to undo.
  EXPECT_EQ(f.grid->log, std::vector<std::string>{"select 1,5"});

  f.place(1, 1, 1);
  const QPoint p = f.centre(3, 2);
  f.click(p.x(), p.y());
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 1, 1})) << "by mouse";

  f.place(1, 1, 1);
  f.grid->SetRow(20);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 1, 1})) << "by code";
  EXPECT_EQ(f.grid->log, std::vector<std::string>{"select 1,20"});

  // An accepted move asks once, then scrolls.
  f.place(1, 1, 1);
  f.grid->SetRow(10);
  EXPECT_EQ(f.grid->log, (std::vector<std::string>{"select 1,10", "topleft 1,6"}));
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 10, 6}));

  f.place(1, 1, 1);
  const QPoint q = f.centre(4, 3);
  f.click(q.x(), q.y());
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{4, 3, 1}));
}

TEST(Vcl_Grid, ScrollBarMovesTheViewNotTheCell) {
  Grid_Form f;
  f.place(1, 2, 1);
  QScrollBar* bar = static_cast<QAbstractScrollArea*>(f.grid->widget())->verticalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  // The bar's value is the top row itself: the first one after the fixed row is 1, and 30 rows
  // less the 5 shown gives 25.
  EXPECT_EQ(bar->minimum(), 1);
  EXPECT_EQ(bar->maximum(), 25);
  bar->setValue(12);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 2, 12}));
  EXPECT_EQ(f.grid->log, std::vector<std::string>{"topleft 1,12"});
  f.grid->SetTopRow(99);
  EXPECT_EQ(f.grid->TopRow(), 25) << "the view never scrolls past the last full page";
  EXPECT_EQ(bar->value(), 25);
}

TEST(Vcl_Grid, ColumnsAndRowsAreSizedByTheirBorderInTheFixedCells) {
  Grid_Form f;
  f.grid->SetOptions(f.grid->Options() << goColSizing << goRowSizing);
  f.grid->log.clear();
  // Column 1 spans 51..100; its border line is at 101.
  struct Row {
    const char* name;
    int press_x, press_y, release_x, release_y;
    int width1, height2;
  };
  // The rows build on each other. Dragging from 97 to 127 widens column 1 from 50 to 80 and puts
  // its line at 131, so 135 is 4 pixels right of it; 20 back gives 60 and a line at 111, which the
  // next two rows aim at. Row 2 has its line at 62, and 61 to 71 adds 10.
  const Row rows[] = {
      {"a press 4 pixels left of the border drags it", 97, 10, 127, 10, 80, 20},
      {"a press 4 pixels right of it too", 135, 10, 115, 10, 60, 20},
      {"5 pixels away is a press on the cell", 106, 10, 130, 10, 60, 20},
      {"in a data row nothing is sized", 111, 30, 140, 30, 60, 20},
      {"a row border in the fixed column", 20, 61, 20, 71, 60, 30},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    f.mouse(QEvent::MouseButtonPress, r.press_x, r.press_y);
    f.mouse(QEvent::MouseMove, r.release_x, r.release_y);
    f.mouse(QEvent::MouseButtonRelease, r.release_x, r.release_y, Qt::NoButton);
    Application->ProcessMessages();
    EXPECT_EQ(f.grid->ColWidths(1), r.width1);
    EXPECT_EQ(f.grid->RowHeights(2), r.height2);
  }
  // Presses on cells can log other entries, so the sizing ones are picked out. A finished drag
  // yields one entry, and the two presses that size nothing yield none.
  std::vector<std::string> sized;
  for (const std::string& entry : f.grid->log)
    if (entry.find("by mouse") != std::string::npos) sized.push_back(entry);
  EXPECT_EQ(sized, (std::vector<std::string>{"widths by mouse", "widths by mouse", "heights by mouse"}));
}

TEST(Vcl_Grid, EditorOpensWithF2EnterOrATypedCharacterAndWritesBack) {
  Grid_Form f;
  f.grid->SetOptions(f.grid->Options() << goEditing);
  std::vector<std::string> set;
  f.grid->OnSetEditText = [&](TObject*, int col, int row, const std::string& v) {
    set.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + v);
  };
  f.place(2, 3, 1);
  f.key(Qt::Key_F2);
  ASSERT_TRUE(f.grid->EditorMode());
  // The pointer is kept through the whole test: closing hides the editor, and opening it on
  // another cell uses the same object again.
  TInplaceEdit* edit = f.grid->InplaceEditor();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->Visible());
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(edit->Text(), "2:3");
  EXPECT_EQ(edit->BoundsRect(), f.grid->CellRect(2, 3));
  f.key(Qt::Key_End);
  f.key(Qt::Key_A, Qt::NoModifier, "a");
  f.key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_FALSE(f.grid->EditorMode());
  EXPECT_FALSE(edit->Visible());
  EXPECT_TRUE(f.grid->Focused());
  EXPECT_EQ(f.grid->Cells(2, 3), "2:3a");
  EXPECT_EQ(set.back(), "2,3=2:3a");

  // A character typed on the grid replaces the text; Down leaves for the next row.
  f.key(Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_TRUE(f.grid->EditorMode());
  EXPECT_EQ(edit->Text(), "x");
  // The key goes to the editor, which closes and writes x back while the grid moves on to row 4.
  f.key(Qt::Key_Down);
  EXPECT_FALSE(f.grid->EditorMode());
  EXPECT_EQ(f.grid->Row(), 4);
  EXPECT_EQ(f.grid->Cells(2, 3), "x");

  // Enter on the grid opens the editor too.
  f.key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_TRUE(f.grid->EditorMode());
  EXPECT_EQ(edit->Text(), "2:4");
}

TEST(Vcl_Grid, MovingAColumnTakesItsWidthCellsAndTheCurrentCell) {
  Grid_Form f;
  f.grid->SetColWidths(1, 70);
  f.place(1, 2, 1);
  std::vector<std::pair<int, int>> moved;
  f.grid->OnColumnMoved = [&](TObject*, int from, int to) { moved.emplace_back(from, to); };
  // Taking column 1 out moves 2..4 one place left, so 2:2 now stands in column 1, and the moved
  // one lands at 4 with its width of 70.
  f.grid->MoveColumn(1, 4);
  EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 4}}));
  EXPECT_EQ(f.grid->ColWidths(4), 70);
  EXPECT_EQ(f.grid->Cells(4, 2), "1:2");
  EXPECT_EQ(f.grid->Cells(1, 2), "2:2");
  EXPECT_EQ(f.grid->Col(), 4);
}

// A row dragged past the top or bottom of the scrolled rows, or a column past their
// sides, scrolls the view one row (column) per tick of the scroll timer, and the place
// the dragged one lands follows the edge the mouse went past.
TEST(Vcl_Grid, DraggingARowOrColumnPastTheEdgeScrollsTowardsTheMouse) {
  struct Case {
    const char* name;
    bool column;           // goColMoving in the fixed row, else goRowMoving in the fixed column
    int top_or_left;       // TopRow (LeftCol) before
    int pressed;           // the row (column) pressed
    int mouse_x, mouse_y;  // where the mouse goes and stays
    int ticks;
    int after;             // TopRow (LeftCol) after the ticks
    int landed;            // where the pressed one is after the release
  };
  // Five rows of 21 pixels below the fixed one, 126 pixels in all; columns of 120
  // pixels, three of them shown after the fixed one of 50.
  const Case cases[] = {
      {"below the last row: down one row per tick", false, 1, 2, 20, 140, 3, 4, 8},
      {"over the fixed row: up one row per tick", false, 10, 11, 20, 5, 2, 8, 8},
      {"inside the rows: no scrolling", false, 1, 2, 20, 70, 3, 1, 3},
      {"at the last rows: no further", false, 25, 26, 20, 140, 3, 25, 29},
      {"right of the last column: one column per tick", true, 1, 2, 420, 10, 1, 2, 4},
      {"over the fixed column: back one column", true, 3, 3, 10, 10, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid_Form f;
    if (c.column) {
      f.grid->SetScrollBars(TScrollStyle::ssNone);
      for (int col = 1; col < f.grid->ColCount(); ++col) f.grid->SetColWidths(col, 120);
      f.grid->SetOptions(f.grid->Options() << goColMoving);
      f.grid->SetLeftCol(c.top_or_left);
    } else {
      f.grid->SetOptions(f.grid->Options() << goRowMoving);
      f.grid->SetTopRow(c.top_or_left);
    }
    // The press must hit the fixed row for a column and the fixed column for a row, as dragging
    // starts there; the other coordinate is the middle of the one pressed.
    const QPoint press = c.column ? QPoint(f.centre(c.pressed, 0).x(), 10) : QPoint(20, f.centre(0, c.pressed).y());
    f.mouse(QEvent::MouseButtonPress, press.x(), press.y());
    EXPECT_TRUE(f.grid->ScrollTimerActive());
    f.mouse(QEvent::MouseMove, c.mouse_x, c.mouse_y);
    // The ticks are called by hand to make their number exact; no events are processed between
    // press and release, so the running timer adds none.
    for (int i = 0; i < c.ticks; ++i) f.grid->TimedScroll();
    EXPECT_EQ(c.column ? f.grid->LeftCol() : f.grid->TopRow(), c.after);
    f.mouse(QEvent::MouseButtonRelease, c.mouse_x, c.mouse_y, Qt::NoButton);
    EXPECT_FALSE(f.grid->ScrollTimerActive());
    // The pressed column's text in row 1, or the pressed row's in column 1, identifies it after
    // the move. In the first case three ticks lead from top 1 to 4, rows 4..8 show, and a mouse
    // below them drops row 2 at 8.
    const std::string moved = c.column ? std::to_string(c.pressed) + ":1" : "1:" + std::to_string(c.pressed);
    EXPECT_EQ(c.column ? f.grid->Cells(c.landed, 1) : f.grid->Cells(1, c.landed), moved);
  }
}

// The timer itself drives the scrolling while the mouse stays put past the edge.
TEST(Vcl_Grid, TheScrollTimerRunsWhileARowIsDraggedAndStopsOnRelease) {
  Grid_Form f;
  f.grid->SetOptions(f.grid->Options() << goRowMoving);
  f.mouse(QEvent::MouseButtonPress, 20, f.centre(0, 2).y());
  f.mouse(QEvent::MouseMove, 20, 140);
  // Going from top 1 to 3 takes two ticks, so the timer is seen to repeat; the 5 seconds are a
  // limit and not a fixed wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return f.grid->TopRow() >= 3; }, 5000));
  f.mouse(QEvent::MouseButtonRelease, 20, 140, Qt::NoButton);
  const int top = f.grid->TopRow();
  // Gives a timer that was not stopped the time to scroll again, with events running meanwhile.
  QTest::qWait(200);
  EXPECT_EQ(f.grid->TopRow(), top) << "nothing scrolls once the row is dropped";
}

TEST(Vcl_Grid, OptionsAddAndIgnoreValuesOutsideTheSet) {
  TGridOptions o;
  // 18 and -1 are no members of the set; adding them must leave it as it was, as the comparison
  // with just the two real options shows.
  o << goEditing << goTabs << TGridOption(18) << TGridOption(-1);
  EXPECT_TRUE(o.Contains(goEditing));
  EXPECT_TRUE(o.Contains(goTabs));
  EXPECT_FALSE(o.Contains(TGridOption(18)));
  EXPECT_EQ(o, (TGridOptions{goEditing, goTabs}));
  o >> goTabs;
  EXPECT_EQ(o, TGridOptions{goEditing});
  EXPECT_TRUE((o * TGridOptions{goTabs}).Empty());
}

// VESSARO_PNG_DIR set: the grid is written there as a picture to look at.
TEST(Vcl_Grid, GrabbedGridShowsFixedCellsLinesAndTheCurrentCell) {
  Grid_Form f;
  f.grid->SetColWidths(3, -1);
  f.grid->SetRowHeights(2, -1);
  f.place(2, 4, 1);
  const QImage image = f.grid->widget()->grab().toImage();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) image.save(QString::fromLocal8Bit(dir) + "/vcl_grid.png");
  // The picture includes the widget's frame while cells are measured from the viewport, so pixel
  // adds the viewport's offset.
  const QPoint origin = f.viewport()->mapTo(f.grid->widget(), QPoint(0, 0));
  auto pixel = [&](int x, int y) { return from_qcolor(image.pixelColor(origin.x() + x, origin.y() + y)); };
  EXPECT_EQ(pixel(40, 15), ColorToRGB(clBtnFace)) << "a fixed cell";
  EXPECT_EQ(pixel(50, 30), clBlack) << "the fixed column's line";
  EXPECT_EQ(pixel(60, 20), clBlack) << "the fixed row's line";
  // Column 2 spans 102..151 with its line at 152. With row 2 hidden, y = 50 lies in row 3, which
  // starts at 42.
  EXPECT_EQ(pixel(152, 50), clSilver) << "a data line";
  EXPECT_EQ(pixel(140, 27), ColorToRGB(clWindow)) << "a data cell";
}

// A grid emptied of a large table gives its rows' arrays back, while a small shrink (a
// refill of nearly the same rows) keeps their room; the cells that stay keep their texts.
TEST(Vcl_Grid, RowArraysShrunkFarGiveTheirRoomBack) {
  struct Case {
    size_t from, to;
    bool room_kept;
  } cases[] = {{20000, 2, false}, {20000, 4999, false}, {20000, 5001, true}, {100, 90, true}, {0, 0, true}};
  // The cases lie on both sides of a quarter of the old size: from 20000, 5001 keeps the room and
  // 4999 gives it back. A plain resize downwards does not lower a vector's capacity, so giving
  // room back needs new storage.
  for (const Case& c : cases) {
    std::vector<int> rows(c.from, 7);
    const size_t room = rows.capacity();
    resize_giving_back(rows, c.to, 7);
    EXPECT_EQ(rows.size(), c.to);
    EXPECT_EQ(rows.capacity() == room, c.room_kept) << c.from << " -> " << c.to;
  }

  TStringGrid grid(nullptr);
  grid.SetColCount(3);
  grid.SetRowCount(20000);
  grid.SetCells(1, 0, "Lp.");
  grid.SetCells(2, 1, "KNR 2-01");
  // This text is in a row that the shrink to 2 removes; growing back must bring an empty cell and
  // not the old text, while rows 0 and 1 keep theirs.
  grid.SetCells(0, 19999, "ostatni");
  grid.SetRowCount(2);
  grid.SetRowCount(20000);
  EXPECT_EQ(grid.Cells(1, 0), "Lp.");
  EXPECT_EQ(grid.Cells(2, 1), "KNR 2-01");
  EXPECT_EQ(grid.Cells(0, 19999), "");
  EXPECT_EQ(grid.RowCount(), 20000);
}
