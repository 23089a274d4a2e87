// Editing the step-2 table in the grid, as the user does it: the in-cell editors and
// the block of cells picked and dragged with the mouse. Each change is one action in
// the history, and what it wrote survives the next refill.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QAbstractItemView>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/main_form.h"
#include "app/step2_editing.h"
#include "app/undo_actions.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_combo.h"
#include "cmpt/kv_multi_edit.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/pdf_config.h"
#include "recognition/row_type.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/screen_match.h"
#include "support/step2_window.h"

using namespace vcl;

namespace {

using win::cp;

class Step2_Editing_Test : public Step2_Window_Test {
public:
  void SetUp() override {
    Step2_Window_Test::SetUp();
    ASSERT_NE(view(), nullptr);
    ASSERT_GE(view()->row_count(), 6);
    // The sample's texts stand in untyped columns: shown, as the user would have them,
    // in a window that shows the rows the cases click.
    form->SetBounds(0, 0, 1600, 1200);
    if (pdf_config()->cols_hidden) main_window()->step2_page()->toggle_hidden_columns();
    Application->ProcessMessages();
    ASSERT_GT(grid()->ColWidths(DESCRIPTION), 0);
    const TRect last = grid()->CellRect(DESCRIPTION, FIRST_ROW + 6);
    ASSERT_GT(last.bottom, last.top) << "the rows the cases click are in view";
  }
  // The sample's columns (template "Standard"): the row kinds, the basis, the
  // description, the unit.
  static constexpr int TYP = 2, BASIS = 19, DESCRIPTION = 20, UNIT = 21;
  static KV_tree_grid* grid() { return main_window()->step2_page()->Grid; }
  static Step2_Editing& editing() { return main_window()->step2_page()->editing(); }
  UndoRedoPdf& history() const { return form->undo_history(); }
  static View_Row* row(int grid_row) { return static_cast<View_Row*>(grid()->get_node(grid_row)); }
  static std::string text(int col, int grid_row) {
    View_Row* r = row(grid_row);
    return r ? r->get_text(col - 2) : "(no row)";
  }
  static QPoint centre(int col, int row) {
    const TRect r = grid()->CellRect(col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Every cell text by position, row by row, and the column types. An edited cell
  // becomes one fragment, and the 0xA0 between its old fragments a blank (the edit rule):
  // present behaviour, which an undo does not take back, so the state reads them alike.
  std::string table_state() const {
    std::ostringstream out;
    for (int c = 0; c < main_window()->step2_page()->columns().count(); ++c)
      out << main_window()->step2_page()->column_type(c) << ' ';
    out << '\n';
    int i = 0;
    for (View_Row* r = view()->first_root(); r; r = r->next_row(), ++i) {
      out << i;
      for (int p = 0; p < view()->col_count(); ++p) out << " |" << r->get_text(p);
      out << '\n';
    }
    std::string s = out.str();
    std::replace(s.begin(), s.end(), '\xA0', ' ');
    return s;
  }
  void press(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint offset = {}) {
    QTest::mousePress(viewport(), Qt::LeftButton, mods, centre(col, row) + offset);
  }
  void release(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint offset = {}) {
    QTest::mouseRelease(viewport(), Qt::LeftButton, mods, centre(col, row) + offset);
  }
  void click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(viewport(), Qt::LeftButton, mods, centre(col, row));
    Application->ProcessMessages();
  }
  static std::vector<int> picked() {
    std::vector<int> out;
    for (const SelectRow& s : editing().cell_move.rows()) out.push_back(s.row);
    return out;
  }
  static std::string caption_now(UndoRedoPdf& h) { return h.current() >= 0 ? h.action(h.current())->caption : ""; }
  // "Szybka edycja", ticked or unticked as the user does it.
  static void toggle_fast_edit() {
    QTest::mouseClick(main_window()->step2_page()->CheckQuickEdit->widget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, 8));
    Application->ProcessMessages();
  }
  // Where the open editor shows the caret boundary before character `position` of its
  // line, in the grid's viewport.
  QPoint boundary_in_editor(KV_multi_edit& editor, int position) const {
    QPlainTextEdit* memo = editor.qt_memo();
    QTextCursor c(memo->document());
    c.setPosition(position);
    const QRect caret = memo->cursorRect(c);
    return viewport()->mapFromGlobal(memo->viewport()->mapToGlobal(caret.center()));
  }
};

}  // namespace


// Each editor's change is one action, pushed with it; undo and redo give the table as it
// was before and after; a text written survives the next refill (the recognition over
// the source).
TEST_F(Step2_Editing_Test, EachEditorsChangeIsOneActionThatUndoesRedoesAndSurvivesARefill) {
  struct Case {
    const char* name;
    std::function<void(Step2_Editing_Test&)> change;
    std::function<std::string()> caption;
    std::function<void(Step2_Editing_Test&)> check;  // the change as the user sees it
    bool kept_by_refill;
  };
  const int r = FIRST_ROW + 2;  // "Zasypanie wykopów gruntem"
  const Case cases[] = {
      {"the text editor, opened by Enter and left by Enter",
       [r](Step2_Editing_Test& t) {
         t.click(DESCRIPTION, r);
         key(Qt::Key_Return);
         ASSERT_TRUE(editing().EditText->Visible());
         EXPECT_EQ(editing().EditText->get_text(), "Zasypanie wykopów gruntem"_cp);
         type("Zasypka ręczna");
         key(Qt::Key_Return);
         EXPECT_FALSE(editing().EditText->Visible());
         EXPECT_EQ(grid()->Col(), DESCRIPTION) << "Enter goes down the column";
         EXPECT_EQ(grid()->Row(), r + 1);
       },
       [] { return "Edycja: Zasypka ręczna"_cp; },
       [r](Step2_Editing_Test&) { EXPECT_EQ(text(DESCRIPTION, r), "Zasypka ręczna"_cp); }, true},
      // The click places the caret where it was (it used to select the whole text, and
      // the case typed "m2" over it).
      {"the fast editor, opened by a click with its caret where the click was",
       [r](Step2_Editing_Test& t) {
         KV_multi_edit* fast = editing().edit_text_fast;
         toggle_fast_edit();
         ASSERT_TRUE(main_window()->step2_page()->CheckQuickEdit->Checked());
         t.click(UNIT, r);
         ASSERT_TRUE(fast->Visible());
         EXPECT_EQ(fast->get_text(), "m3");
         EXPECT_EQ(fast->SelLength(), 0) << "a click selects nothing";
         // Between the two letters, as the editor shows them over the cell.
         const QPoint between = t.boundary_in_editor(*fast, 1);
         QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::NoModifier, between);
         Application->ProcessMessages();
         ASSERT_TRUE(fast->Visible());
         EXPECT_EQ(fast->SelStart(), 1);
         key(Qt::Key_Delete);
         type("2");
         key(Qt::Key_Tab);  // Enter breaks the line in this one
         EXPECT_TRUE(fast->Visible()) << "the editor went on to the next cell";
         EXPECT_NE(grid()->Col(), UNIT);
         toggle_fast_edit();
         EXPECT_FALSE(fast->Visible());
       },
       [] { return "Edycja: m2"_cp; }, [r](Step2_Editing_Test&) { EXPECT_EQ(text(UNIT, r), "m2"); }, true},
      {"the row-kind combo: \"p\" typed in its list",
       [r](Step2_Editing_Test& t) {
         t.click(TYP, r);
         key(Qt::Key_Return);
         ASSERT_TRUE(editing().combo_typ->Visible());
         EXPECT_TRUE(editing().combo_typ->DroppedDown()) << "the list opens with the editor";
         EXPECT_GE(editing().combo_typ->qt_combo()->view()->width(), 250);
         type("p");
         EXPECT_EQ(editing().combo_typ->ItemIndex(), 4) << "P - Pozycja szczegółowa";
         key(Qt::Key_Return);
         EXPECT_FALSE(editing().combo_typ->Visible());
         EXPECT_FALSE(grid()->is_editing()) << "the choice ends the grid's editing";
       },
       [] { return std::string("Edycja: P"); }, [r](Step2_Editing_Test&) { EXPECT_EQ(text(TYP, r), "P"); }, false},
      {"the row-kind combo opened by a click on its cell's arrow",
       [r](Step2_Editing_Test& t) {
         const TRect cell = grid()->CellRect(TYP, r);
         QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left + 3, cell.top + 6));
         Application->ProcessMessages();
         EXPECT_FALSE(editing().combo_typ->Visible()) << "a click beside the arrow only picks the cell";
         QTest::mouseClick(t.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 6, cell.top + 6));
         Application->ProcessMessages();
         ASSERT_TRUE(editing().combo_typ->Visible());
         EXPECT_TRUE(editing().combo_typ->DroppedDown());
         type("k");
         key(Qt::Key_Return);
         EXPECT_FALSE(editing().combo_typ->Visible());
       },
       [] { return std::string("Edycja: K"); }, [r](Step2_Editing_Test&) { EXPECT_EQ(text(TYP, r), "K"); }, false},
      {"the column-type combo over header row 1",
       [](Step2_Editing_Test& t) {
         t.click(UNIT, 1);
         KV_combo* c = editing().combo;
         ASSERT_TRUE(c->Visible());
         EXPECT_EQ(c->Width(), 250) << "widened";
         EXPECT_LE(c->Left() + c->Width(), grid()->Left() + grid()->Width()) << "within the grid";
         EXPECT_EQ(c->ItemIndex(), 0) << "\"---\": the column has no type";
         c->SetItemIndex(COL_JM + 1);
         c->SetDroppedDown(false);  // the choice closes the list; the grid takes the focus
         Application->ProcessMessages();
         EXPECT_FALSE(c->Visible());
       },
       [] { return std::string("Ustaw typ kolumny"); },
       [](Step2_Editing_Test&) {
         EXPECT_EQ(main_window()->step2_page()->column_type(UNIT), COL_JM);
         EXPECT_EQ(main_window()->step2_page()->cell_look(UNIT, 1).text, col_type_caption(COL_JM));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!form) SetUp();
    UndoRedoPdf& h = history();
    const int count = h.count();
    const std::string before = table_state();
    c.change(*this);
    c.check(*this);
    const std::string after = table_state();
    ASSERT_NE(after, before);
    ASSERT_EQ(h.count(), count + 1) << "one action";
    EXPECT_EQ(caption_now(h), c.caption());
    form->item("ButtonUndo")->Click();
    EXPECT_EQ(table_state(), before);
    form->item("ButtonRedo")->Click();
    EXPECT_EQ(table_state(), after);
    if (c.kept_by_refill) {
      main_window()->step2_page()->fill_grid(false);
      c.check(*this);
      form->item("ButtonUndo")->Click();
      EXPECT_EQ(table_state(), before) << "undone after the refill";
    }
    TearDown();
    form = nullptr;
  }
}

// The page's one road for a cell's text: a refused write records nothing.
TEST_F(Step2_Editing_Test, TheCellWriteRecordsWhatItWritesAndRefusesWhatCannotLand) {
  View_Row& r = *row(FIRST_ROW + 1);
  View_Row stray(view()->col_count());
  const int description = DESCRIPTION - 2;
  struct Case {
    const char* name;
    View_Row* row;
    int position;
    std::string text;
  };
  const Case refused[] = {
      {"a row of no table", &stray, description, "x"},
      {"a position before the first", &r, -1, "x"},
      {"a position past the last", &r, view()->col_count(), "x"},
      {"the text the cell has", &r, description, r.get_text(description)},
  };
  UndoRedoPdf& h = history();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const std::string before = table_state();
    EXPECT_FALSE(main_window()->step2_page()->write_cell_text(*c.row, c.position, c.text));
    EXPECT_EQ(h.count(), 0);
    EXPECT_EQ(table_state(), before);
  }
  EXPECT_TRUE(main_window()->step2_page()->write_cell_text(r, description, "Nasyp", Cell_Write::replace));
  EXPECT_EQ(caption_now(h), "Zamień: Nasyp"_cp);
  EXPECT_TRUE(main_window()->document().table_modified);

  // A group: its parts written one by one, pushed once; an empty group is dropped.
  const std::string before = table_state();
  auto group = std::make_unique<UndoReplaceAll>(*main_window()->step2_page(), "m");
  for (int g : {FIRST_ROW + 1, FIRST_ROW + 2})
    EXPECT_TRUE(main_window()->step2_page()->write_cell_text(*group, *row(g), UNIT - 2, "mb"));
  EXPECT_EQ(h.count(), 1) << "nothing pushed before the group";
  EXPECT_TRUE(main_window()->step2_page()->push_group(std::move(group)));
  EXPECT_EQ(h.count(), 2);
  EXPECT_FALSE(
      main_window()->step2_page()->push_group(std::make_unique<UndoReplaceAll>(*main_window()->step2_page(), "m")));
  EXPECT_EQ(h.count(), 2);
  form->item("ButtonUndo")->Click();
  EXPECT_EQ(table_state(), before) << "both cells back in one step";
}

// The block of cells through the mouse on the real grid, at the cells' centres.
TEST_F(Step2_Editing_Test, ABlockIsPickedByDragShiftAndCtrlAndDraggedToAnotherColumnUndoneInOneStep) {
  const int top = FIRST_ROW;  // "Roboty ziemne": no unit, so the moved text starts with a blank
  // A drag down the column picks the rows it passes; the current cell stays.
  click(DESCRIPTION, top + 4);
  press(DESCRIPTION, top);
  EXPECT_EQ(picked(), std::vector<int>{top});
  for (int g : {top + 1, top + 2, top + 3}) QTest::mouseMove(viewport(), centre(DESCRIPTION, g));
  QTest::mouseMove(viewport(), centre(DESCRIPTION, top + 2));  // back up: the row below goes
  release(DESCRIPTION, top + 2);
  EXPECT_EQ(picked(), (std::vector<int>{top, top + 1, top + 2}));
  EXPECT_EQ(grid()->Row(), top) << "the press moved the cursor, the drag did not";
  EXPECT_FALSE(editing().cell_move.selecting);

  // The frame: bars at the left edge of every picked cell, none beside the others; the
  // handle at the last one's bottom right.
  {
    Application->ProcessMessages();
    const QImage shot = viewport()->grab().toImage();
    auto black = [&](int x, int y) { return shot.pixel(x, y) == qRgb(0, 0, 0); };
    const TRect first = grid()->CellRect(DESCRIPTION, top), last = grid()->CellRect(DESCRIPTION, top + 2);
    const TRect outside = grid()->CellRect(DESCRIPTION, top + 3);
    EXPECT_TRUE(black(first.left + 1, (first.top + first.bottom) / 2));
    EXPECT_TRUE(black(last.right - 2, (last.top + last.bottom) / 2));
    EXPECT_FALSE(black(outside.left + 1, (outside.top + outside.bottom) / 2));
    const TRect handle = editing().cell_move.handle_rect;
    EXPECT_EQ(handle.right, last.right - 1);
    EXPECT_EQ(handle.right - handle.left, 6);
    EXPECT_TRUE(black(handle.left + 3, handle.top + 3));
    EXPECT_FALSE(black(last.right - 2, last.bottom - 8)) << "the right bar stops short of the handle";
  }
  // The handle drags the block on from its anchor.
  {
    const TRect handle = editing().cell_move.handle_rect;
    const QPoint on_handle((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
    QTest::mouseMove(viewport(), on_handle);
    EXPECT_TRUE(editing().cell_move.on_handle);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, on_handle);
    QTest::mouseMove(viewport(), centre(DESCRIPTION, top + 3));
    release(DESCRIPTION, top + 3);
    EXPECT_EQ(picked(), (std::vector<int>{top, top + 1, top + 2, top + 3}));
  }

  // A plain click anchors; a Shift-click above picks from there down to the anchor.
  click(BASIS, top + 4);
  click(BASIS, top + 1, Qt::ShiftModifier);
  EXPECT_EQ(picked(), (std::vector<int>{top + 1, top + 2, top + 3, top + 4}));
  EXPECT_EQ(editing().cell_move.source_column, BASIS);
  // Ctrl-clicks take a row in and out.
  click(BASIS, top + 6, Qt::ControlModifier);
  EXPECT_EQ(picked(), (std::vector<int>{top + 1, top + 2, top + 3, top + 4, top + 6}));
  click(BASIS, top + 2, Qt::ControlModifier);
  EXPECT_EQ(picked(), (std::vector<int>{top + 1, top + 3, top + 4, top + 6}));

  // The description block again, dragged by its edge onto the unit column.
  click(DESCRIPTION, top + 2);
  click(DESCRIPTION, top, Qt::ShiftModifier);
  ASSERT_EQ(picked(), (std::vector<int>{top, top + 1, top + 2}));
  const std::vector<std::string> descriptions = {text(DESCRIPTION, top), text(DESCRIPTION, top + 1),
                                                 text(DESCRIPTION, top + 2)};
  const std::vector<std::string> units = {text(UNIT, top), text(UNIT, top + 1), text(UNIT, top + 2)};
  const std::string before = table_state();
  const int actions = history().count();
  const TRect cell = grid()->CellRect(DESCRIPTION, top + 1);
  const QPoint edge(cell.left + 1, (cell.top + cell.bottom) / 2);
  QTest::mouseMove(viewport(), edge);
  EXPECT_TRUE(editing().cell_move.on_edge);
  QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  EXPECT_TRUE(editing().cell_move.dragging);
  QTest::mouseMove(viewport(), centre(UNIT, top + 1));
  EXPECT_EQ(editing().cell_move.target_column, UNIT);
  {
    Application->ProcessMessages();
    const QImage shot = viewport()->grab().toImage();
    const TRect over = grid()->CellRect(UNIT, top + 1);
    EXPECT_EQ(shot.pixel(over.left + 1, (over.top + over.bottom) / 2), qRgb(0x80, 0x80, 0x80)) << "grey over the target";
    if (const char* dir = std::getenv("VESSARO_PNG_DIR")) shot.save(QString(dir) + "/step2_cell_move.png");
  }
  release(UNIT, top + 1);
  EXPECT_FALSE(editing().cell_move.dragging);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::string moved = units[size_t(i)] + " " + descriptions[size_t(i)];
    std::replace(moved.begin(), moved.end(), '\xA0', ' ');  // one fragment now
    EXPECT_EQ(text(UNIT, top + i), moved);
    EXPECT_EQ(text(DESCRIPTION, top + i), "");
  }
  EXPECT_EQ(text(UNIT, top), " " + descriptions[0]) << "an empty target still gets the blank";
  EXPECT_EQ(editing().cell_move.source_column, UNIT) << "the block went with its cells";
  ASSERT_EQ(history().count(), actions + 1) << "one action for the whole block";
  EXPECT_EQ(caption_now(history()), "Przenieś komórki"_cp);
  const std::string after = table_state();
  form->item("ButtonUndo")->Click();
  EXPECT_EQ(table_state(), before) << "undone in one step";
  form->item("ButtonRedo")->Click();
  EXPECT_EQ(table_state(), after);
  main_window()->step2_page()->fill_grid(false);
  EXPECT_EQ(table_state(), after) << "the moved texts survive a refill";
}

// In fast-edit mode the editor stands on whatever cell the keys move the cursor to:
// the grid's arrows open it, the editor's exit keys take it on; inside it the plain
// arrows move the caret. Each step starts where the one before ended.
TEST_F(Step2_Editing_Test, TheFastEditorFollowsTheCursorMovedByKeys) {
  const int r = FIRST_ROW + 1;
  click(DESCRIPTION, r);
  toggle_fast_edit();
  grid()->SetFocus();  // as a click on the row numbers leaves it
  Application->ProcessMessages();
  KV_multi_edit* fast = editing().edit_text_fast;
  ASSERT_FALSE(fast->Visible());
  struct Step {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int col, row;  // the cell the editor then stands on
  };
  const Step steps[] = {
      {"Down on the grid opens it on the row below", Qt::Key_Down, Qt::NoModifier, DESCRIPTION, r + 1},
      {"Down inside it moves the caret only", Qt::Key_Down, Qt::NoModifier, DESCRIPTION, r + 1},
      {"Ctrl+Down leaves it for the row below", Qt::Key_Down, Qt::ControlModifier, DESCRIPTION, r + 2},
      {"Tab takes it to the next cell", Qt::Key_Tab, Qt::NoModifier, UNIT, r + 2},
      {"Ctrl+Up leaves it for the row above", Qt::Key_Up, Qt::ControlModifier, UNIT, r + 1},
      {"Escape moves on like Tab", Qt::Key_Escape, Qt::NoModifier, UNIT + 1, r + 1},
  };
  const int actions = history().count();
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, st.key, st.mods);
    Application->ProcessMessages();
    ASSERT_TRUE(fast->Visible());
    EXPECT_EQ(grid()->Col(), st.col);
    EXPECT_EQ(grid()->Row(), st.row);
    const TRect cell = grid()->CellRect(st.col, st.row);
    EXPECT_EQ(fast->Left(), cell.left);
    EXPECT_EQ(fast->Top(), cell.top);
    EXPECT_EQ(fast->get_text(), text(st.col, st.row));
    EXPECT_TRUE(fast->Focused());
  }
  EXPECT_EQ(history().count(), actions) << "moving on changed nothing";
  // What was typed goes into its cell when a key takes the editor on.
  type("x");
  key(Qt::Key_Tab);
  EXPECT_EQ(text(UNIT + 1, r + 1), "x");
  EXPECT_EQ(history().count(), actions + 1);
  EXPECT_TRUE(fast->Visible());
  toggle_fast_edit();
  EXPECT_FALSE(fast->Visible());
  grid()->SetFocus();
  Application->ProcessMessages();
  key(Qt::Key_Down);
  EXPECT_EQ(grid()->Row(), r + 2);
  EXPECT_FALSE(fast->Visible()) << "without fast editing the arrows only move the cursor";
}

// A block dragged by its edge towards the grid's sides scrolls it one shown column per
// move: right while the column right of the mouse is cut off, left over the row numbers.
TEST_F(Step2_Editing_Test, ADraggedBlockScrollsTheGridSideways) {
  form->SetBounds(0, 0, 300, 1200);  // a few of the sample's columns at a time
  Application->ProcessMessages();
  auto shown_from = [](int col, int step) {
    for (; col >= 1 && col < grid()->ColCount(); col += step)
      if (grid()->ColWidths(col) >= 0) return col;
    return -1;
  };
  grid()->SetLeftCol(BASIS);
  ASSERT_EQ(grid()->LeftCol(), BASIS);
  click(BASIS, FIRST_ROW);
  const TRect cell = grid()->CellRect(BASIS, FIRST_ROW);
  const QPoint edge(cell.left + 1, (cell.top + cell.bottom) / 2);
  QTest::mouseMove(viewport(), edge);
  QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, edge);
  ASSERT_TRUE(editing().cell_move.dragging);
  // Over the last column shown whole: the one after it comes into view.
  const int last_whole = grid()->LeftCol() + grid()->VisibleColCount() - 1;
  ASSERT_LT(last_whole + 1, grid()->ColCount()) << "the window cuts the columns off";
  QTest::mouseMove(viewport(), centre(last_whole, FIRST_ROW));
  EXPECT_EQ(grid()->LeftCol(), shown_from(BASIS + 1, 1));
  EXPECT_EQ(editing().cell_move.target_column, last_whole);
  // Over the row numbers: back one shown column per move, over the hidden ones.
  const int row_y = centre(0, FIRST_ROW).y();
  int moves = 0;
  for (int left = grid()->LeftCol(); shown_from(left - 1, -1) >= 1; left = grid()->LeftCol(), ++moves) {
    QTest::mouseMove(viewport(), QPoint(5, row_y + (moves % 2)));  // a move, though the mouse hardly goes
    ASSERT_EQ(grid()->LeftCol(), shown_from(left - 1, -1));
  }
  EXPECT_LT(moves, BASIS - 2) << "the hidden columns took no move";
  QTest::mouseMove(viewport(), QPoint(6, row_y + 3));
  EXPECT_EQ(grid()->LeftCol(), shown_from(1, 1)) << "not past the first column";
  // Back over its own column: dropped there, nothing moves.
  const int actions = history().count();
  grid()->SetLeftCol(BASIS);
  QTest::mouseMove(viewport(), centre(BASIS, FIRST_ROW));
  release(BASIS, FIRST_ROW);
  EXPECT_FALSE(editing().cell_move.dragging);
  EXPECT_EQ(history().count(), actions);
}

// A letter picks its whole column; a refill and "Szybka edycja" drop the block.
TEST_F(Step2_Editing_Test, ALetterPicksTheWholeColumnAndARefillDropsTheBlock) {
  const TRect letter = grid()->CellRect(UNIT, 0);
  const QPoint over((letter.left + letter.right) / 2 + 4, (letter.top + letter.bottom) / 2);
  QTest::mouseMove(viewport(), over);
  QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, over);
  EXPECT_EQ(editing().cell_move.source_column, UNIT);
  EXPECT_EQ(int(picked().size()), grid()->RowCount() - FIRST_ROW);
  main_window()->step2_page()->fill_grid(false);
  EXPECT_TRUE(picked().empty());
  click(UNIT, FIRST_ROW + 1);
  ASSERT_FALSE(picked().empty());
  main_window()->step2_page()->CheckQuickEdit->SetChecked(true);
  EXPECT_TRUE(picked().empty());
}

// What the user sees with a cell being edited.
TEST_F(Step2_Editing_Test, AnOpenCellEditorAsTheUserSeesIt) {
  grid()->SetColWidths(DESCRIPTION, 300);  // room for the description, as a user would drag it
  click(DESCRIPTION, FIRST_ROW + 4);
  key(Qt::Key_Return);
  ASSERT_TRUE(editing().EditText->Visible());
  key(Qt::Key_End);
  type(" (poprawka)");
  Application->ProcessMessages();
  const QImage shot = form->widget()->grab().toImage();
  const TRect cell = grid()->CellRect(DESCRIPTION, FIRST_ROW + 4);
  EXPECT_EQ(editing().EditText->Left(), cell.left);
  EXPECT_EQ(editing().EditText->Top(), cell.top);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) shot.save(QString(dir) + "/step2_cell_editor.png");
}

// Which part of a letter cell is the letter: not its check box, not its sizing edge,
// never the row-kind column's.
TEST_F(Step2_Editing_Test, TheLetterUnderTheMouseIsHotOutsideItsCheckBoxAndEdge) {
  struct Case {
    const char* name;
    int col;
    int dx;  // from the cell's left edge; negative from its right edge
    int hot;
  };
  const Case cases[] = {
      {"the middle of a letter", UNIT, 25, UNIT},
      {"on the check box", UNIT, 10, -1},
      {"just past the check box", UNIT, 17, UNIT},
      {"within 4 pixels of the right edge", UNIT, -3, -1},
      {"the row-kind column", TYP, 30, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect r = grid()->CellRect(c.col, 0);
    const int x = c.dx >= 0 ? r.left + c.dx : r.right + c.dx;
    QTest::mouseMove(viewport(), QPoint(x, (r.top + r.bottom) / 2));
    EXPECT_EQ(main_window()->step2_page()->cell_look(c.col, 0).cell_state != 0, c.hot >= 0) << "drawn as hot";
    QTest::mouseMove(viewport(), centre(UNIT, FIRST_ROW));  // off the letters: nothing is hot
    EXPECT_EQ(main_window()->step2_page()->cell_look(c.col, 0).cell_state, 0);
  }
}

// A drag that leaves the grid below its middle picks down to the last row.
TEST_F(Step2_Editing_Test, ADragPastTheGridsBottomPicksDownToTheLastRow) {
  press(BASIS, FIRST_ROW + 2);
  QTest::mouseMove(viewport(), QPoint(centre(BASIS, FIRST_ROW).x(), viewport()->height() + 20));
  release(BASIS, FIRST_ROW + 2);
  const std::vector<int> rows = picked();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), FIRST_ROW + 2);
  EXPECT_EQ(rows.back(), grid()->RowCount() - 1);
  EXPECT_EQ(int(rows.size()), grid()->RowCount() - FIRST_ROW - 2);
}

// "Cofnij" and "Przywróć" (their buttons and their keys) with a cell editor open store
// the editor's text as a step first, then move the history: the edit before stays done.
TEST_F(Step2_Editing_Test, UndoWithAnOpenEditorStoresItsTextFirst) {
  struct Case {
    const char* name;
    std::function<void(Step2_Editing_Test&)> undo;
  };
  const Case cases[] = {
      {"the button", [](Step2_Editing_Test& t) { t.form->item("ButtonUndo")->Click(); }},
      {"Ctrl+Z", [](Step2_Editing_Test&) { key(Qt::Key_Z, Qt::ControlModifier); }},
  };
  const int a = FIRST_ROW + 2, b = FIRST_ROW + 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!form) SetUp();
    const std::string b_before = text(DESCRIPTION, b);
    click(DESCRIPTION, a);
    key(Qt::Key_Return);
    type("Pierwsza");
    key(Qt::Key_Return);
    ASSERT_EQ(text(DESCRIPTION, a), "Pierwsza");
    click(DESCRIPTION, b);
    key(Qt::Key_Return);
    ASSERT_TRUE(editing().EditText->Visible());
    type("Druga");
    c.undo(*this);
    Application->ProcessMessages();
    EXPECT_FALSE(editing().EditText->Visible()) << "the editor closed";
    EXPECT_EQ(text(DESCRIPTION, a), "Pierwsza") << "the edit before stays";
    auto plain = [](std::string t) {
      std::replace(t.begin(), t.end(), '\xA0', ' ');  // the edit rule, kept by the undo
      return t;
    };
    EXPECT_EQ(plain(text(DESCRIPTION, b)), plain(b_before)) << "the open editor's text was the step undone";
    form->item("ButtonRedo")->Click();
    EXPECT_EQ(text(DESCRIPTION, b), "Druga") << "and it can be redone";
    TearDown();
    form = nullptr;
  }
}

// After Enter and an undo one row is current: the cell frame and the row mark stand on
// it, and a command acts on it.
TEST_F(Step2_Editing_Test, AfterEnterAndAnUndoOneRowIsCurrent) {
  const int a = FIRST_ROW + 2;
  click(DESCRIPTION, a);
  ASSERT_EQ(picked(), std::vector<int>{a});
  key(Qt::Key_Return);
  type("Pierwsza");
  key(Qt::Key_Return);
  ASSERT_EQ(grid()->Row(), a + 1);
  EXPECT_EQ(picked(), std::vector<int>{a + 1}) << "the picked cell went down with the cursor";
  key(Qt::Key_Z, Qt::ControlModifier);
  Application->ProcessMessages();
  EXPECT_NE(text(DESCRIPTION, a), "Pierwsza") << "undone";
  EXPECT_EQ(grid()->Row(), a + 1);
  EXPECT_EQ(picked(), std::vector<int>{a + 1});
  EXPECT_EQ(editing().cell_move.source_column, grid()->Col());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    form->widget()->grab().toImage().save(QString(dir) + "/step2_enter_undo.png");
  EXPECT_TRUE(screen_shows_fresh_render(form->widget(), "step2_enter_undo"));
}

// Opening an editor and leaving it without a change records nothing.
TEST_F(Step2_Editing_Test, AnEditorLeftWithoutAChangePushesNothing) {
  const int count = history().count();
  for (int r : {FIRST_ROW + 1, FIRST_ROW + 2, FIRST_ROW + 4}) {
    for (int col : {DESCRIPTION, BASIS, UNIT}) {
      SCOPED_TRACE(testing::Message() << "row " << r << " column " << col);
      click(col, r);
      key(Qt::Key_F2);
      key(Qt::Key_Escape);
      click(col, r);
      key(Qt::Key_F2);
      key(Qt::Key_Return);
      EXPECT_EQ(history().count(), count) << caption_now(history());
    }
  }
}
