// A column grid as Qt's accessibility sees it: children, names, roles, states, places,
// the events of a moving cursor, and the grid going while its object is held.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmpt/kv_grid_access.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_winevents.h"
#include "platform/vcl/vcl_text.h"
#include "support/grid_scheme.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// The common grid with the row count a rebuild finds given by the test.
struct Rebuilt_Grid : KV_common_grid {
  explicit Rebuilt_Grid(TComponent* owner) : KV_common_grid(owner) {}
  using KV_common_grid::KeyDown;
  int rows_found = 0;

protected:
  // Zero means that the test has set nothing, and a rebuild then keeps the rows the grid already
  // has.
  int count_grid_rows() override { return rows_found ? rows_found : RowCount(); }
};

// Columns 0 and 3 have an empty and a blank caption on purpose: the names of their cells must come
// without a header.
const GRID_COLUMN columns[] = {
    {"", "", 30, false}, {"Opis", "", 80, false}, {"Ilość"_cp, "", 60, false},
    {"  ", "", 60, false}, {"Cena", "", 60, false},
};

// A shown form with a grid of 5 columns and 4 rows (one fixed of each) whose cells read
// "c<column>r<row>".
struct Access_Grid_Form {
  // Members are destroyed in reverse order, so the scheme outlives the form built under it. The
  // grid and the edit are plain pointers because the form given to them as owner deletes them.
  Scheme_Scope scheme;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  Rebuilt_Grid* grid = new Rebuilt_Grid(form.get());
  TEdit* other = new TEdit(form.get());

  Access_Grid_Form() {
    form->SetBounds(0, 0, 600, 400);
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 580, 300);
    other->SetParent(form.get());
    other->SetBounds(0, 320, 100, 24);
    INIT_GRID init;
    init.col_count = 5;
    init.row_count = 4;
    init.fixed_cols = 1;
    init.fixed_rows = 1;
    std::strcpy(init.id, "Pozycje");
    grid->init_grid(&init, columns);
    grid->UseCells = true;
    // Filling starts at row 1, since row 0 is the fixed row that holds the column captions.
    for (int r = 1; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); ++c)
        grid->set_cells(c, r, "c" + std::to_string(c) + "r" + std::to_string(r));
    // The form has to be shown before the grid can take the focus, and the messages are processed
    // here so that a test starts with the focus already settled.
    form->Show();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  QAccessibleInterface* iface() const { return QAccessible::queryAccessibleInterface(grid->widget()); }
  KV::Accessible* object() const { return KV::accessible_of(grid); }
  // Turns an id into Qt's index and asks Qt for the child there. It goes through object(), which
  // is made only when Qt first asks, so a test must call iface() before using this or name().
  QAccessibleInterface* child(int id) const {
    const int index = object()->child_index_of(id);
    return index < 0 ? nullptr : iface()->child(index);
  }
  std::string name(int id) const {
    QAccessibleInterface* c = child(id);
    // The marker tells a cell without an interface apart from one whose name is empty.
    return c ? c->text(QAccessible::Name).toStdString() : "<none>";
  }
  // Calls the grid's key handler directly, so the key does not pass through Qt's event delivery or
  // depend on which widget has the focus.
  void key(uint16_t k) { grid->KeyDown(k, 0); }
};

TEST(Grid_Accessible, ChildrenByIdAreTheCellsOfATable) {
  Access_Grid_Form f;
  QAccessibleInterface* grid = f.iface();
  ASSERT_TRUE(grid);
  ASSERT_TRUE(f.object()) << "made on Qt's first question";
  EXPECT_EQ(grid->role(), QAccessible::Table);
  EXPECT_EQ(grid->text(QAccessible::Name).toStdString(), "Pozycje");
  QAccessibleTableInterface* table = grid->tableInterface();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rowCount(), 4);
  EXPECT_EQ(table->columnCount(), 5);
  EXPECT_GE(grid->childCount(), 20) << "every cell, then the grid's own widgets";

  struct Row { const char* name; int id; int row, col; };
  const Row rows[] = {{"the first cell", 1, 0, 0}, {"row 2, column 4", 2005, 2, 4}, {"row 3, column 1", 3002, 3, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QAccessibleInterface* cell = f.child(r.id);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->tableCellInterface());
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), r.row);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), r.col);
    // Compared by pointer: asking by index and asking by row and column must lead to the same
    // object. For id 2005 the index is 2 * 5 + 4 = 14.
    EXPECT_EQ(table->cellAt(r.row, r.col), cell) << "one interface per cell";
    EXPECT_EQ(grid->indexOfChild(cell), f.object()->child_index_of(r.id));
    EXPECT_EQ(cell->parent(), grid);
  }
}

TEST(Grid_Accessible, IdsOutsideTheGridAreRefused) {
  Access_Grid_Form f;
  // The comma runs iface() first for its side effect, as it is what makes the object that object()
  // then returns.
  KV::Accessible* a = (f.iface(), f.object());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->get_child_count(), 4005) << "the loose bound the object reports";
  // With 5 columns and 4 rows, 6 and 1006 point at a column 5 and 4001 at a row 4, both one past
  // the end; 4005 is the bound itself.
  for (int id : {6, 1006, 4001, 4005, -1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(a->child_index_of(id), -1);
    EXPECT_FALSE(a->is_child(id));
    EXPECT_EQ(a->get_child_name(id), "");
  }
  EXPECT_EQ(f.iface()->tableInterface()->cellAt(4, 0), nullptr);
  EXPECT_EQ(f.iface()->tableInterface()->cellAt(0, 5), nullptr);

  // A cell that leaves the grid stops answering.
  QAccessibleInterface* last = f.child(3005);
  ASSERT_TRUE(last);
  // Rows 0 to 2 remain, so 3005 in row 3 is gone. The interface Qt already handed out must stay
  // usable as an object and merely answer as invalid.
  f.grid->SetRowCount(3);
  EXPECT_FALSE(last->isValid());
  EXPECT_EQ(last->text(QAccessible::Name), QString());
  EXPECT_EQ(f.object()->child_index_of(3005), -1);
}

TEST(Grid_Accessible, NamesAnnounceTheHeaderOnceAfterAColumnChange) {
  Access_Grid_Form f;
  (void)f.iface();
  struct Step { const char* name; int col, row, id; const char* said; };
  // The header beyond Latin-1 is stored through _cp, but toStdString returns UTF-8, so the
  // expected text spells out the UTF-8 bytes.
  const Step steps[] = {
      {"first cell read", 1, 1, 1002, "Kolumna:Opis:c1r1"},
      {"read again", 1, 1, 1002, "c1r1"},
      {"down the column", 1, 2, 2002, "c1r2"},
      {"right into a header beyond Latin-1", 2, 2, 2003, "Kolumna:Ilo\xC5\x9B\xC4\x87:c2r2"},
      {"a blank header", 3, 2, 2004, "c3r2"},
      {"the next column", 4, 2, 2005, "Kolumna:Cena:c4r2"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // The cursor moves before the name is read. Moving must not use up the announcement, or the
    // first read in a new column would lack its header.
    f.grid->SetCol(s.col);
    f.grid->SetRow(s.row);
    EXPECT_EQ(f.name(s.id), s.said);
  }
}

TEST(Grid_Accessible, RowSelectMakesTheRowsTheChildren) {
  Access_Grid_Form f;
  f.grid->SetOptions(f.grid->Options() << goRowSelect);
  QAccessibleInterface* grid = f.iface();
  EXPECT_EQ(grid->tableInterface()->columnCount(), 1);
  EXPECT_EQ(f.object()->child_index_count(), 4);
  // Each row is now one cell of a table with a single column, so row 2 is found at column 0,
  // whatever the grid's current column is.
  QAccessibleInterface* row = grid->tableInterface()->cellAt(2, 0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->role(), QAccessible::Row);
  EXPECT_EQ(row->text(QAccessible::Name).toStdString(), "\n- c0r2\n- c1r2\n- c2r2\n- c3r2\n- c4r2");
}

TEST(Grid_Accessible, RolesStatesAndPlaces) {
  Access_Grid_Form f;
  ASSERT_TRUE(f.grid->Focused());
  f.grid->SetCol(2);
  f.grid->SetRow(1);
  QAccessibleInterface* grid = f.iface();
  EXPECT_TRUE(grid->state().focused);
  QAccessibleInterface* current = f.child(1003);
  QAccessibleInterface* other = f.child(2004);
  ASSERT_TRUE(current && other);
  EXPECT_EQ(current->role(), QAccessible::Cell);
  EXPECT_TRUE(current->state().focused);
  EXPECT_TRUE(current->state().focusable);
  EXPECT_TRUE(current->state().selectable);
  EXPECT_FALSE(other->state().focused);
  EXPECT_TRUE(other->state().selectable);
  EXPECT_EQ(grid->focusChild(), current);
  EXPECT_EQ(grid->tableInterface()->selectedCells(), QList<QAccessibleInterface*>{current});
  EXPECT_EQ(f.object()->get_child_state(1003), 0x300004u);

  // A cell's place is its rectangle on the screen, inside the grid's frame.
  auto* area = qobject_cast<QAbstractScrollArea*>(f.grid->widget());
  // CellRect takes the column first and answers relative to the viewport. Mapping from the
  // viewport instead of the grid's widget accounts for the frame around it. The right and bottom
  // edges are exclusive, so plain differences give the size.
  const TRect r = f.grid->CellRect(2, 1);
  const QPoint origin = area->viewport()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(current->rect(), QRect(origin.x() + r.left, origin.y() + r.top, r.right - r.left, r.bottom - r.top));
  // Cell 2004 lies in column 3, the one hidden here.
  f.grid->SetColWidths(3, -1);  // a hidden column has no place
  EXPECT_TRUE(other->rect().isEmpty());

  f.other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(current->state().focused) << "without the focus no cell is focused";
  EXPECT_EQ(grid->focusChild(), nullptr);
}

// What reaches Qt: the event, its child as Qt counts it, and that child's cell.
struct Seen_Event {
  QAccessible::Event type;
  int child;
  int row, col;
};

// Records both the Win_Event stream and what Qt receives. The callbacks capture this, so a log
// must stay where it was built; the destructor puts the previous observers back. Declared after
// the form in the tests, it goes first and does not see the form close.
struct Event_Log {
  std::vector<Seen_Event> qt;
  std::vector<Win_Event> win;
  Qt_Event_Observer previous_qt;
  Win_Event_Hook previous_win;
  Event_Log() {
    previous_qt = set_qt_event_observer([this](QAccessibleEvent& e) {
      // For an event that carries a child index, Qt returns the child's interface here, which is
      // how the row and column become known. An event on the grid itself is logged with -1 for
      // both.
      QAccessibleInterface* target = e.accessibleInterface();
      QAccessibleTableCellInterface* cell = target ? target->tableCellInterface() : nullptr;
      qt.push_back({e.type(), e.child(), cell ? cell->rowIndex() : -1, cell ? cell->columnIndex() : -1});
    });
    previous_win = set_win_event_hook([this](const Win_Event& e) { win.push_back(e); });
  }
  ~Event_Log() {
    set_qt_event_observer(std::move(previous_qt));
    set_win_event_hook(std::move(previous_win));
  }
  void clear() {
    qt.clear();
    win.clear();
  }
};

TEST(Grid_Accessible, MovingTheCursorReportsTheCellAsSelectedAndFocused) {
  Access_Grid_Form f;
  f.grid->SetCol(1);
  f.grid->SetRow(1);
  Event_Log log;
  f.key(VK_RIGHT);
  f.key(VK_DOWN);
  // Two moves give two events each, selection before focus. From column 1, row 1 the right key
  // leads to 1003 and the down key to 2003.
  ASSERT_EQ(log.win.size(), 4u);
  const long ids[] = {1003, 1003, 2003, 2003};
  const unsigned kinds[] = {EVENT_OBJECT_SELECTION, EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION, EVENT_OBJECT_FOCUS};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log.win[i].child_id, ids[i]);
    EXPECT_EQ(log.win[i].event, kinds[i]);
  }
  ASSERT_EQ(log.qt.size(), 4u);
  EXPECT_EQ(log.qt[0].type, QAccessible::Selection);
  EXPECT_EQ(log.qt[1].type, QAccessible::Focus);
  // For 5 columns the index of row 2, column 2 is 2 * 5 + 2 = 12.
  EXPECT_EQ(log.qt[3].child, f.object()->child_index_of(2003)) << "Qt's index, not the id";
  EXPECT_EQ(log.qt[3].row, 2);
  EXPECT_EQ(log.qt[3].col, 2);

  // A move refused by SelectCell reports nothing.
  log.clear();
  f.grid->OnSelectCell = [](TObject*, int, int, bool& ok) { ok = false; };
  f.key(VK_RIGHT);
  EXPECT_TRUE(log.win.empty());
  f.grid->OnSelectCell = nullptr;

  // Without the focus the move is only a selection.
  f.other->SetFocus();
  Application->ProcessMessages();
  // Cleared only after the messages have run, so that events from the change of focus are not
  // counted with the move that follows.
  log.clear();
  f.grid->SetCol(3);
  ASSERT_EQ(log.win.size(), 1u);
  EXPECT_EQ(log.win[0].event, unsigned(EVENT_OBJECT_SELECTION));
  EXPECT_EQ(log.win[0].child_id, 2004);
}

TEST(Grid_Accessible, FocusArrivingReportsTheCurrentCell) {
  Access_Grid_Form f;
  f.grid->SetCol(4);
  f.grid->SetRow(3);
  f.other->SetFocus();
  Application->ProcessMessages();
  // The log starts once the focus has left, so its first entry can only come from the focus
  // returning to the grid.
  Event_Log log;
  f.grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_FALSE(log.qt.empty());
  EXPECT_EQ(log.win.front().event, unsigned(EVENT_OBJECT_FOCUS));
  EXPECT_EQ(log.win.front().child_id, 3005);
  EXPECT_EQ(log.qt.front().type, QAccessible::Focus);
  EXPECT_EQ(log.qt.front().row, 3);
  EXPECT_EQ(log.qt.front().col, 4);
}

TEST(Grid_Accessible, RebuildingTheRowsReportsNothing) {
  Access_Grid_Form f;
  f.grid->SetRow(3);
  Event_Log log;
  // The cursor stands on row 3 when the rebuild finds 2 rows, so it has to fall back to row 1.
  // That move is not the user's, and no event may come from it.
  f.grid->rows_found = 2;
  f.grid->force_redraw(true);
  EXPECT_EQ(f.grid->Row(), 1);
  EXPECT_TRUE(log.win.empty());
  f.key(VK_RIGHT);
  EXPECT_FALSE(log.win.empty()) << "and reports again afterwards";
}

TEST(Grid_Accessible, GridDeletedWhileItsObjectIsHeld) {
  // Held by pointer so that the form can be destroyed in the middle of the test, while the
  // accessible objects live on.
  auto f = std::make_unique<Access_Grid_Form>();
  QAccessibleInterface* grid = f->iface();
  // Ids are kept instead of interface pointers, because the interfaces go with the grid and only
  // an id can still be looked up afterwards.
  const QAccessible::Id grid_id = QAccessible::uniqueId(grid);
  const QAccessible::Id cell_id = QAccessible::uniqueId(f->child(2005));
  std::shared_ptr<KV::GridAccessible> held = f->grid->accessible();
  std::unique_ptr<KV::Accessible> clone = held->create_clone();
  // The header belongs to the cell asked for: the test does not move the cursor, yet column 4 is
  // announced.
  EXPECT_EQ(clone->get_child_name(2005), "Kolumna:Cena:c4r2") << "a clone answers for the same grid";

  // Deletes the grid ahead of its owning form. From here on f->grid dangles, and only the held
  // object and its clone may be asked.
  delete f->grid;
  EXPECT_EQ(QAccessible::accessibleInterface(grid_id), nullptr);
  EXPECT_EQ(QAccessible::accessibleInterface(cell_id), nullptr);
  for (KV::Accessible* a : {static_cast<KV::Accessible*>(held.get()), clone.get()}) {
    EXPECT_EQ(a->get_child_count(), 0);
    EXPECT_EQ(a->child_index_count(), 0);
    EXPECT_EQ(a->child_index_of(1), -1);
    EXPECT_EQ(a->get_child_name(1), "");
    EXPECT_EQ(a->get_focus_child(), 0);
    EXPECT_TRUE(a->get_child_rect(1).right == 0);
    // Has no result to check; it only has to return without reaching for the deleted grid.
    a->notify_focus(1);
  }
  EXPECT_EQ(held->window(), nullptr);
  EXPECT_EQ(held->grid(), nullptr);
  f.reset();
  clone.reset();
  held.reset();
}

TEST(Grid_Accessible, SwitchedOffTheGridAnswersAsAPlainWidget) {
  // The switch is static and shared by all grids, so it is turned back on at the end for later
  // tests. The inner block destroys the form while it is still off.
  KV_column_grid::EnableAccessibility = false;
  {
    Access_Grid_Form f;
    QAccessibleInterface* grid = f.iface();
    ASSERT_TRUE(grid);
    // Qt still gives an interface for the widget, but no object of ours stands behind it, so
    // child() and name() cannot be used here.
    EXPECT_EQ(f.object(), nullptr);
    EXPECT_EQ(grid->tableInterface(), nullptr);
  }
  KV_column_grid::EnableAccessibility = true;
}

}  // namespace
