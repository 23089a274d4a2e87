// Keys, mouse and code on a grid of the library, sent through the window as a user
// types them: where the cursor and the view end up, what SelectCell may refuse, and
// the in-cell editors opened and left by keys.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <ostream>

#include "cmpt/kv_editors_grid.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/grid_state.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// An edit that leaves keys to its grid first, as the library's edits do.
struct Cell_Editor : TEdit, KV_grid_editor {
  explicit Cell_Editor(TComponent* owner) : TEdit(owner) {}
  TWinControl* editor_control() override { return this; }
  void set_editor_text(const std::string& t) override { SetText(t); }
  std::string editor_text() const override { return Text(); }
  void set_editor_font(const TFont&, int) override {}
  // Set directly by a test, so a row can be made to grow without wrapping real text.
  int lines = 1;
  int line_count() const override { return lines; }
  bool refuse_exit = false;
  bool exit_allowed() override { return !refuse_exit; }
  void KeyDown(uint16_t& key, TShiftState shift) override {
    // The grid's side sees the key first; the edit handles it only when key_down reports it as not
    // consumed.
    if (!key_down(key, shift)) TEdit::KeyDown(key, shift);
  }
  void KeyPress(char& key) override {
    // The character is passed by reference, so the edit receives whatever key_press leaves in it.
    key_press(key);
    TEdit::KeyPress(key);
  }
  void DoExit() override {
    TEdit::DoExit();
    do_exit();
  }
};

// A shown form: a 6 x 30 editors grid whose client area holds the fixed row and five
// rows of 20 + 1 pixels, editors on columns 1 and 2, and an edit after it in the tab order.
struct Key_Form {
  // Must stay the first member: the initialiser of after passes its address as owner, and members
  // are constructed in declaration order.
  TForm form{nullptr};
  KV_editors_grid* grid = nullptr;
  TEdit* after = new TEdit(&form);
  // Indexed by grid column. Entry 0 stays null, and columns from 3 on have no entry.
  Cell_Editor* editors[3] = {};

  Key_Form() {
    // These tables are statics shared by grids, not members of this one, so they are filled before
    // the grid is created and the destructor calls the reset.
    KV_std_grid::DefFontTable = KV_common_grid::DefFonts();
    KV_std_grid::DefTextElemTable = KV_common_grid::DefElems();
    form.SetBounds(0, 0, 500, 300);
    grid = new KV_editors_grid(&form);
    grid->SetParent(&form);
    grid->SetDefaultColWidth(50);
    grid->SetDefaultRowHeight(20);
    grid->SetColCount(6);
    grid->SetRowCount(30);
    grid->SetScrollBars(TScrollStyle::ssVertical);
    // Six rows of 21 pixels plus 2 for the frame. Six columns of about 50 pixels fit in 400, so
    // the tests scroll vertically only.
    grid->SetBounds(0, 0, 400, 2 + 6 * 21);
    grid->SetOptions(grid->Options() << goEditing);
    grid->UseCells = true;
    for (int c = 1; c <= 2; ++c) {
      editors[c] = new Cell_Editor(&form);
      grid->set_editor(c, editors[c]);
    }
    after->SetParent(&form);
    after->SetTop(200);
    grid->UpdateView();
    form.Show();
    // Qt gives keyboard focus within the active window, so activation comes before SetFocus, and
    // the pending events are processed before a test sends its first key.
    form.widget()->activateWindow();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  ~Key_Form() { reset_grid_statics(); }

  // The top row is set last, because changing the current row can itself scroll the view.
  void place(int col, int row, int top) {
    grid->SetCol(col);
    grid->SetRow(row);
    grid->SetTopRow(top);
  }
  void key(int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Keys go to whichever widget has the focus, so with an editor open they reach the editor and
    // not the grid, as with a real user.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid->widget();
    QTest::keyClick(target, Qt::Key(qt_key), mods);
    Application->ProcessMessages();
  }
  // A scroll area receives its mouse events through the viewport, so clicks have to be sent there
  // rather than to the outer widget.
  QWidget* viewport() const { return static_cast<QAbstractScrollArea*>(grid->widget())->viewport(); }
  void click(int col, int row) {
    const TRect r = grid->CellRect(col, row);
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(r.left + 5, r.top + 5));
    Application->ProcessMessages();
  }
};

struct Key_Row {
  const char* name;
  Cell_And_View start;
  int key;
  Qt::KeyboardModifiers mods;
  Cell_And_View expected;
};

const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;

// One form serves all rows, so each begins by placing the cursor. The assertion on the start state
// catches a placement that did not take hold, which would make the result of the key meaningless.
// A failed ASSERT leaves this function but not the test that called it.
void run_rows(Key_Form& f, std::initializer_list<Key_Row> rows) {
  for (const Key_Row& r : rows) {
    SCOPED_TRACE(r.name);
    f.place(r.start.col, r.start.row, r.start.top);
    ASSERT_EQ(state_of(*f.grid), r.start);
    f.key(r.key, r.mods);
    EXPECT_EQ(state_of(*f.grid), r.expected);
    EXPECT_FALSE(f.grid->is_editing());
  }
}

}  // namespace

// Row 0 and column 0 are fixed, so the first data cell is 1, 1. Five rows are shown: a page moves
// cursor and top by four, so the row at the edge stays visible (top 1 becomes 5). At the end, row
// 29 is the lowest of rows 25 to 29, hence top 25.
TEST(Grid_Keys, MoveTheCellAndTheView) {
  Key_Form f;
  run_rows(f, {
      {"down", {1, 1, 1}, Qt::Key_Down, none, {1, 2, 1}},
      {"down off the last shown row scrolls one", {1, 5, 1}, Qt::Key_Down, none, {1, 6, 2}},
      {"up above the view scrolls back", {1, 4, 4}, Qt::Key_Up, none, {1, 3, 3}},
      {"right", {2, 3, 1}, Qt::Key_Right, none, {3, 3, 1}},
      {"right in the last column wraps to the next row", {5, 3, 1}, Qt::Key_Right, none, {1, 4, 1}},
      {"right in the last column of the last row stays", {5, 29, 25}, Qt::Key_Right, none, {5, 29, 25}},
      {"left in the first column wraps to the row above", {1, 3, 1}, Qt::Key_Left, none, {5, 2, 1}},
      {"left in the first data row stays", {1, 1, 1}, Qt::Key_Left, none, {1, 1, 1}},
      {"ctrl right does not wrap", {5, 3, 1}, Qt::Key_Right, ctrl, {5, 3, 1}},
      {"page down", {1, 1, 1}, Qt::Key_PageDown, none, {1, 5, 5}},
      {"page up", {1, 10, 8}, Qt::Key_PageUp, none, {1, 6, 4}},
      {"ctrl page down: last shown row", {1, 3, 1}, Qt::Key_PageDown, ctrl, {1, 5, 1}},
      {"ctrl page up: top row", {1, 4, 2}, Qt::Key_PageUp, ctrl, {1, 2, 2}},
      {"home", {4, 7, 3}, Qt::Key_Home, none, {1, 7, 3}},
      {"end", {2, 7, 3}, Qt::Key_End, none, {5, 7, 3}},
      {"ctrl home", {4, 20, 16}, Qt::Key_Home, ctrl, {1, 1, 1}},
      {"ctrl end", {2, 3, 1}, Qt::Key_End, ctrl, {5, 29, 25}},
  });
}

TEST(Grid_Keys, HiddenRowsAndColumnsAreNeverCurrent) {
  Key_Form f;
  // A size of -1 hides a column or row. With columns 1 and 5 and rows 2 and 4 hidden, moving right
  // from column 4 of row 3 passes the hidden row 4 and lands on column 2 of row 5.
  f.grid->SetColWidths(5, -1);
  f.grid->SetColWidths(1, -1);
  f.grid->SetRowHeights(4, -1);
  f.grid->SetRowHeights(2, -1);
  run_rows(f, {
      {"right before a hidden last column wraps", {4, 3, 1}, Qt::Key_Right, none, {2, 5, 1}},
      {"left before a hidden first column wraps over a hidden row", {2, 3, 1}, Qt::Key_Left, none, {4, 1, 1}},
      {"end", {2, 3, 1}, Qt::Key_End, none, {4, 3, 1}},
      {"home", {4, 3, 1}, Qt::Key_Home, none, {2, 3, 1}},
      {"down over a hidden row", {2, 3, 1}, Qt::Key_Down, none, {2, 5, 1}},
  });
  f.place(2, 3, 1);
  f.grid->SetCol(1);
  f.grid->SetRow(4);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{2, 3, 1})) << "code cannot make them current";
}

TEST(Grid_Keys, ARefusedCellLeavesCellAndViewByKeyMouseAndCode) {
  Key_Form f;
  std::vector<std::pair<int, int>> asked;
  f.grid->OnSelectCell = [&](TObject*, int col, int row, bool& ok) {
    asked.emplace_back(col, row);
    // Unlike a hidden cell, a refused one is not skipped: right from column 2 stays there instead
    // of going on to column 4.
    ok = row != 4 && row != 20 && col != 3;
  };
  run_rows(f, {
      {"down onto a refused row", {1, 3, 1}, Qt::Key_Down, none, {1, 3, 1}},
      {"wrapping onto a refused row moves nothing", {5, 3, 1}, Qt::Key_Right, none, {5, 3, 1}},
      {"right onto a refused column", {2, 1, 1}, Qt::Key_Right, none, {2, 1, 1}},
      {"ctrl end is allowed", {1, 1, 1}, Qt::Key_End, ctrl, {5, 29, 25}},
  });
  f.place(1, 1, 1);
  f.click(3, 2);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 1, 1})) << "by mouse";
  f.grid->SetRow(20);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 1, 1})) << "by code";
  // Placing the cursor and the refused attempts have filled the list too. After clearing it, the
  // move must ask exactly once, for the final cell.
  asked.clear();
  f.grid->SetRow(10);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 10}}));
  // Row 10 comes into view as the lowest of five rows, so the top becomes 6.
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 10, 6}));
}

TEST(Grid_Keys, TabMovesAlongTheRowOnlyWithGoTabs) {
  Key_Form f;
  f.place(5, 3, 1);
  f.key(Qt::Key_Tab);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{5, 3, 1})) << "without goTabs the cell stays";
  EXPECT_TRUE(f.after->Focused()) << "and the focus moves on";

  f.grid->SetOptions(f.grid->Options() << goTabs);
  // The first Tab moved the focus to the edit, so the grid needs it back before it can receive
  // keys.
  f.grid->SetFocus();
  Application->ProcessMessages();
  f.place(5, 5, 1);
  f.key(Qt::Key_Tab);
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{1, 6, 2})) << "wraps to the next row and scrolls to it";
  f.key(Qt::Key_Backtab, shift);
  // Row 5 is already visible below top row 2, so going back does not scroll.
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{5, 5, 2}));
  EXPECT_TRUE(f.grid->Focused());
}

// Leaving with Enter, Tab or Escape goes to the next cell that has an editor. From column 2 of row
// 5, columns 3 to 5 have none, so the cursor wraps to column 1 of row 6 and the top moves to 2.
TEST(Grid_Keys, F2AndEnterOpenTheColumnEditorAndItsExitKeysMoveOn) {
  struct Row {
    const char* name;
    int open_key;
    Cell_And_View start;
    bool opens;
    int exit_key;
    Qt::KeyboardModifiers exit_mods;
    Cell_And_View after;
  };
  const Row rows[] = {
      {"F2, then Enter: the next editable cell", Qt::Key_F2, {1, 3, 1}, true, Qt::Key_Return, none, {2, 3, 1}},
      {"Enter, then Tab", Qt::Key_Return, {1, 3, 1}, true, Qt::Key_Tab, none, {2, 3, 1}},
      {"the row's last editable cell wraps", Qt::Key_F2, {2, 5, 1}, true, Qt::Key_Return, none, {1, 6, 2}},
      {"Escape moves on like Enter", Qt::Key_F2, {1, 3, 1}, true, Qt::Key_Escape, none, {2, 3, 1}},
      {"Down leaves and moves the row", Qt::Key_F2, {2, 5, 1}, true, Qt::Key_Down, none, {2, 6, 2}},
      {"Up leaves and moves the row", Qt::Key_Return, {2, 3, 1}, true, Qt::Key_Up, none, {2, 2, 1}},
      {"a column without editor opens nothing", Qt::Key_F2, {3, 3, 1}, false, 0, none, {3, 3, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new form for each row, so neither stored text nor an open editor affects the next case.
    Key_Form f;
    f.place(r.start.col, r.start.row, r.start.top);
    f.key(r.open_key);
    EXPECT_EQ(state_of(*f.grid), r.start) << "opening leaves the cell";
    ASSERT_EQ(f.grid->is_editing(), r.opens);
    // Has to come before the lookup below, since column 3 lies past the end of the editors array.
    if (!r.opens) continue;
    Cell_Editor* e = f.editors[r.start.col];
    EXPECT_TRUE(e->Focused());
    e->SetText("nowy");
    f.key(r.exit_key, r.exit_mods);
    EXPECT_FALSE(f.grid->is_editing());
    EXPECT_FALSE(e->Visible());
    EXPECT_TRUE(f.grid->Focused());
    // The text reaches the cell on leaving, and that includes Escape: it stores the text and does
    // not discard it.
    EXPECT_EQ(f.grid->Cells(r.start.col, r.start.row), "nowy");
    EXPECT_EQ(state_of(*f.grid), r.after);
  }
}

TEST(Grid_Keys, AnOpenEditorClosesBeforeTheCursorMovesUnlessItRefuses) {
  Key_Form f;
  f.place(1, 3, 1);
  f.key(Qt::Key_F2);
  ASSERT_TRUE(f.grid->is_editing());
  f.editors[1]->SetText("po myszy");
  // The editor must store its text in cell 1, 3 before the cursor moves; otherwise the text could
  // end up in the clicked cell.
  f.click(4, 2);
  EXPECT_FALSE(f.grid->is_editing()) << "a click elsewhere ends editing";
  EXPECT_EQ(f.grid->Cells(1, 3), "po myszy");
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{4, 2, 1}));

  f.place(2, 3, 1);
  f.key(Qt::Key_F2);
  ASSERT_TRUE(f.grid->is_editing());
  f.editors[2]->refuse_exit = true;
  // Moving by code is subject to the same rule as a click: while exit_allowed returns false, the
  // row change is dropped and both editor and cursor stay.
  f.grid->SetRow(7);
  EXPECT_TRUE(f.grid->is_editing()) << "an editor that keeps its text open keeps the cell";
  EXPECT_EQ(state_of(*f.grid), (Cell_And_View{2, 3, 1}));
  f.editors[2]->refuse_exit = false;
  f.grid->SetRow(7);
  EXPECT_FALSE(f.grid->is_editing());
  EXPECT_EQ(f.grid->Row(), 7);
}

TEST(Grid_Keys, AMultiLineEditorMakesItsRowGrowWhileEditing) {
  Key_Form f;
  f.grid->AutoRowHeight = true;
  f.place(1, 3, 1);
  f.grid->SetCells(1, 3, "jeden");
  // The height for one line of text, used as the measure for growing and for shrinking back.
  const int before = f.grid->check_row_height(3, false, true);
  // Set before F2, so the editor already reports three lines when it opens.
  f.editors[1]->lines = 3;
  f.key(Qt::Key_F2);
  ASSERT_TRUE(f.grid->is_editing());
  EXPECT_GT(f.grid->RowHeights(3), 2 * before);
  EXPECT_EQ(f.editors[1]->Height(), f.grid->CellRect(1, 3).Height()) << "the editor covers the grown cell";
  f.key(Qt::Key_Escape);
  // Once the editor is closed the row is sized by the stored one-line text again, although the
  // editor still reports three lines.
  EXPECT_EQ(f.grid->RowHeights(3), before);
}
