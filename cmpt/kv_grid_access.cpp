/*
 * Answers accessibility questions about a column grid and carries out actions asked of its cells.
 * Ids, names and places come from a model that reads the grid through a source object; cells the
 * grid paints as controls put their own name, role, state, actions or text over those answers. An
 * object and its clones share one reference to the grid, which disconnecting empties, so the
 * queries test it before they touch the model. The grid's own members at the end create the object
 * on demand, describe and run cell controls, and raise focus and selection events with the ids the
 * model uses.
 */
#include "cmpt/kv_grid_access.h"

#include <QAbstractScrollArea>
#include <QWidget>
#include <algorithm>

#include "cmpt/kv_column_grid.h"
#include "cmpt/kv_grid_export.h"
#include "platform/vcl/vcl_winevents.h"

using namespace vcl;

namespace KV {

// The grid, as long as it lives.
struct GridAccessible::Grid_Ref {
  KV_column_grid* grid = nullptr;  // not owned; null once the grid went
};

// Reads the live grid at each call and keeps nothing itself. g() dereferences without a test, so
// the model may only be asked after ref_->grid was found non-null.
class GridAccessible::Grid_Source : public grid_access::Source {
public:
  explicit Grid_Source(const Grid_Ref& ref) : ref_(ref) {}
  int col_count() const override { return g().ColCount(); }
  int row_count() const override { return g().RowCount(); }
  bool row_select() const override { return g().Options().Contains(goRowSelect); }
  grid_access::Cell current() const override { return {g().Col(), g().Row()}; }
  bool focused() const override { return g().Focused(); }
  std::string grid_name() const override { return g().AccessibleName.empty() ? g().Id : g().AccessibleName; }
  std::string cell_text(int col, int row) const override { return grid_cell_text(g(), col, row); }
  bool col_hidden(int col) const override { return g().IsColHidden(col); }
  std::optional<unsigned> col_revision() const override { return g().ColLayoutRevision(); }

private:
  KV_column_grid& g() const { return *ref_.grid; }
  const Grid_Ref& ref_;
};

GridAccessible::GridAccessible(KV_column_grid* grid) : GridAccessible(std::make_shared<Grid_Ref>(Grid_Ref{grid})) {
  // Only the grid's own object attaches the window; clones come through the private constructor
  // and skip this.
  attach_window(grid);
}

// The order of the members matters: the source refers into *ref_ and the model refers to the
// source, so each must be built before its user and outlive it. A clone gets a model of its own
// and so remembers its announced column separately.
GridAccessible::GridAccessible(std::shared_ptr<Grid_Ref> ref)
    : ref_(std::move(ref)), source_(std::make_unique<Grid_Source>(*ref_)), model_(*source_) {}

// Defined here because destroying the unique_ptr needs Grid_Source complete, which it is not in
// the header.
GridAccessible::~GridAccessible() = default;

KV_column_grid* GridAccessible::grid() const { return disconnected() ? nullptr : ref_->grid; }

void GridAccessible::disconnect() {
  // The reference is shared, so this one assignment silences the object and its clones together.
  ref_->grid = nullptr;
  Accessible::disconnect();
}

std::unique_ptr<Accessible> GridAccessible::create_clone() const {
  return std::unique_ptr<Accessible>(new GridAccessible(ref_));
}

namespace {

// The answers the grid gives for a cell it paints as a control; false for others.
bool cell_answers(KV_column_grid* grid, const grid_access::Model& model, int child, grid_access::Cell& cell,
                  KV_column_grid::Access_Cell& answers) {
  // The null test comes first because cell_of reads the grid. Child 0, the grid itself, has no
  // cell and so never gets a control's answers.
  const std::optional<grid_access::Cell> c = grid ? model.cell_of(child) : std::nullopt;
  if (!c) return false;
  cell = *c;
  return grid->access_cell(cell.col, cell.row, answers);
}

}  // namespace

// Every answer below first asks whether the grid is still there.
int GridAccessible::get_child_count() const { return ref_->grid ? model_.id_bound() : 0; }

std::string GridAccessible::get_child_name(int child) const {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  // An empty name leaves the naming to the model. When the cell does name itself the model is not
  // asked, so a pending column header stays pending for the next plain cell.
  if (cell_answers(ref_->grid, model_, child, cell, answers) && !answers.name.empty()) return answers.name;
  return ref_->grid ? model_.name(child) : std::string();
}

int GridAccessible::get_child_role(int child) const {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  if (cell_answers(ref_->grid, model_, child, cell, answers) && answers.role != 0) return answers.role;
  return ref_->grid ? model_.role(child) : 0;
}

unsigned GridAccessible::get_child_state(int child) const {
  if (!ref_->grid) return unsigned(STATE_SYSTEM_UNAVAILABLE);
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  const unsigned added = cell_answers(ref_->grid, model_, child, cell, answers) ? answers.state : 0u;
  // A control can only add state bits; the model's focusable, selectable and focused bits stay.
  return model_.state(child) | added;
}

std::vector<Access_Action> GridAccessible::get_child_actions(int child) const {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  return cell_answers(ref_->grid, model_, child, cell, answers) ? answers.actions : std::vector<Access_Action>{};
}

void GridAccessible::do_child_action(int child, Access_Action action) {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  if (!cell_answers(ref_->grid, model_, child, cell, answers)) return;
  // The cell is described afresh for each request, so an action it does not offer at this moment
  // is dropped silently.
  if (std::find(answers.actions.begin(), answers.actions.end(), action) == answers.actions.end()) return;
  ref_->grid->access_action(cell.col, cell.row, action);
}

bool GridAccessible::child_text_editable(int child) const {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  return cell_answers(ref_->grid, model_, child, cell, answers) && answers.editable;
}

std::string GridAccessible::get_child_text(int child) const {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  return cell_answers(ref_->grid, model_, child, cell, answers) && answers.editable ? answers.text : std::string();
}

bool GridAccessible::set_child_text(int child, const std::string& text) {
  grid_access::Cell cell;
  KV_column_grid::Access_Cell answers;
  // The same test as in child_text_editable, so a text is taken only where editing is reported.
  // Without a handler the result is false as well.
  if (!cell_answers(ref_->grid, model_, child, cell, answers) || !answers.editable) return false;
  KV_column_grid& g = *ref_->grid;
  return g.OnAccessSetText && g.OnAccessSetText(cell.col, cell.row, text);
}
int GridAccessible::get_focus_child() const { return ref_->grid ? model_.focus_child() : 0; }
int GridAccessible::child_index_count() const { return ref_->grid ? model_.child_count() : 0; }
int GridAccessible::child_id_at(int index) const { return ref_->grid ? model_.id_at(index) : 0; }
// Without a grid the answer is -1, since 0 would mean the first child.
int GridAccessible::child_index_of(int child) const { return ref_->grid ? model_.index_of(child) : -1; }

vcl::TRect GridAccessible::get_child_rect(int child) const {
  const std::optional<grid_access::Cell> cell = ref_->grid ? model_.cell_of(child) : std::nullopt;
  if (!cell) return {};
  KV_column_grid& g = *ref_->grid;
  TRect r = g.CellRect(cell->col, cell->row);
  if (g.Options().Contains(goRowSelect)) {
    // A row's place spans its cells in view.
    r = {};
    for (int c = 0; c < g.ColCount(); ++c) {
      const TRect cr = g.CellRect(c, cell->row);
      // Columns with no width in view are skipped, so their coordinates cannot stretch the row.
      // Cells at 0 to 40 and 40 to 90 join into 0 to 90, with top and bottom taken from the first.
      if (cr.right <= cr.left) continue;
      r = r.right <= r.left ? cr : Rect(std::min(r.left, cr.left), r.top, std::max(r.right, cr.right), r.bottom);
    }
  }
  // Must come before the shift to the screen, which would give an empty rectangle a position.
  if (r.right <= r.left || r.bottom <= r.top) return {};
  // Cell rectangles are the viewport's, inside the grid's frame.
  auto* area = qobject_cast<QAbstractScrollArea*>(g.widget());
  const QWidget* client = area ? area->viewport() : g.widget();
  const QPoint origin = client->mapToGlobal(QPoint(0, 0));
  return Rect(r.left + origin.x(), r.top + origin.y(), r.right + origin.x(), r.bottom + origin.y());
}

bool GridAccessible::get_table_size(int& rows, int& cols) const {
  if (!ref_->grid) return false;
  rows = ref_->grid->RowCount();
  cols = model_.table_cols();
  return true;
}

bool GridAccessible::get_child_cell(int child, int& row, int& col) const {
  const std::optional<grid_access::Cell> cell = ref_->grid ? model_.cell_of(child) : std::nullopt;
  if (!cell) return false;
  row = cell->row;
  // Rows are reported as the grid counts them, columns by their place among the shown ones: with
  // column 1 hidden, grid column 2 is reported as 1.
  col = model_.table_col(cell->col);
  return true;
}

}  // namespace KV

// --- the column grid's side ------------------------------------------------------------
bool KV_column_grid::EnableAccessibility = true;

bool KV_column_grid::access_cell(int col, int row, Access_Cell& cell) {
  // Cleared first so that the handler starts from defaults and nothing of an earlier cell remains.
  cell = {};
  if (col == 0 && row == 0 && ShowMenu && initialised()) {
    // The corner button opens the grid's menu, as its click does.
    cell.role = KV::ROLE_SYSTEM_BUTTONMENU;
    cell.name = "Menu tabeli";
    cell.state = KV::STATE_SYSTEM_HASPOPUP;
    cell.actions = {KV::Access_Action::press, KV::Access_Action::show_menu};
    return true;
  }
  return OnAccessCell && OnAccessCell(col, row, cell);
}

void KV_column_grid::access_action(int col, int row, KV::Access_Action action) {
  // The same condition as in access_cell; the two must change together, or the corner would offer
  // actions that go to the handler. Either of its two actions opens the menu.
  if (col == 0 && row == 0 && ShowMenu && initialised()) {
    if (Enabled() && CanFocus()) SetFocus();
    popup_menu();
    return;
  }
  if (OnAccessAction) OnAccessAction(col, row, action);
}

void install_grid_accessibility() {
  // The static's initialiser runs once, so repeated calls still register a single provider.
  static const bool installed = [] {
    KV::add_accessible_provider([](TWinControl& control) -> KV::Accessible* {
      auto* grid = dynamic_cast<KV_column_grid*>(&control);
      // The pointer is borrowed; the grid's accessible_ keeps the object alive. The switch is read
      // at each question, not at installation.
      return grid && KV_column_grid::EnableAccessibility ? grid->accessible().get() : nullptr;
    });
    return true;
  }();
  (void)installed;
}

std::shared_ptr<KV::GridAccessible> KV_column_grid::accessible() {
  if (!accessible_) accessible_ = std::make_shared<KV::GridAccessible>(this);
  return accessible_;
}

void KV_column_grid::raise_win_events(int col, int row) {
  if (win_events_suppressed_) return;
  // The id focus_child gives for the same cell: column 2 of row 3 is 3003.
  const long child = grid_access::child_id(col, row);
  NotifyWinEvent(EVENT_OBJECT_SELECTION, this, OBJID_CLIENT, child);
  // An unfocused grid reports only the selection, as its current cell does not hold the focus.
  if (Focused()) NotifyWinEvent(EVENT_OBJECT_FOCUS, this, OBJID_CLIENT, child);
}

void KV_column_grid::CurrentCellMoved() {
  KV_editors_grid::CurrentCellMoved();
  // Read after the base class has handled the move, so the event names the cell that is current by
  // then.
  raise_win_events(Col(), Row());
}

void KV_column_grid::WndProc(TMessage& m) {
  // Entering the grid moves no cell, so the current one is announced here; win_events_suppressed_
  // does not hold this back.
  if (m.Msg == WM_SETFOCUS) NotifyWinEvent(EVENT_OBJECT_FOCUS, this, OBJID_CLIENT, grid_access::child_id(Col(), Row()));
  KV_editors_grid::WndProc(m);
}
