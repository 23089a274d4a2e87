// The undo history of the step-2 table: every action taken back and made again over a
// real table and column model, the history's list of buttons, and sequences that cross
// a refill (the recognition rebuilds the rows and changes the source in place).
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/undo_actions.h"
#include "app/undo_history.h"
#include "app/undo_target.h"
#include "cmpt/kv_custom_button.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "recognition/recognize.h"
#include "recognition/recognition_builder.h"
#include "recognition/row_type.h"
#include "support/qt_app.h"
#include "support/template_ids.h"

using namespace recognition_test;
using namespace vcl;

namespace {


// A header row, a chapter and three positions with their quantities.
std::unique_ptr<Data_Table> chapter_and_positions() {
  // The number in each cell is its data column, 16 to 20. The tests look cells up by these numbers
  // through find_column, 18 being the description and 20 the quantity.
  const std::vector<Cell_Spec> header = {{16, "Nr"}, {17, "Podstawa"}, {18, "Opis"}, {19, "Jm"}, {20, "Ilość"}};
  auto table = make_table({{1000, header, true},
                           {2000, {{16, "1"}, {18, "Roboty ziemne"}}},
                           {3000, {{16, "2"}, {17, "KNR 2-01 0101-01"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"}}},
                           {4000, {{16, "3"}, {17, "KNR 2-01 0102-01"}, {18, "Zasypanie wykopów"}, {19, "m3"}, {20, "7,5"}}},
                           {5000, {{16, "4"}, {17, "KNR 2-01 0103-01"}, {18, "Plantowanie"}, {19, "m2"}, {20, "40"}}}});
  // Each data column gets its type from its own header text, so the header words matter to the
  // recognition as well as to the reader: rewording "Opis" may give column 18 another type.
  for (const Cell_Spec& c : header) table->set_col_type(c.col, col_type_of_header(cp(c.text.c_str())));
  return table;
}

// The step-2 page without its grid: a real table, column model and option boxes.
class Fake_Page : public Step2_Undo_Target {
public:
  // The body ends with apply_template because that call needs the filled template list and the
  // boxes: it reads list.at(index), sets the boxes through load_options and fills the grid. A
  // constructed page is therefore a freshly filled one, the starting state of each test.
  explicit Fake_Page(int template_index = TEMPLATE_RODOS) : table(chapter_and_positions()) {
    make_builtin_templates(list);
    for (int o = 0; o < TEMPLATE_OPTION_COUNT; ++o) {
      option_boxes.push_back(std::make_unique<TCheckBox>(nullptr));
      // Tag ties the box to its option byte, as load_options reads options[Tag]. option_box goes
      // by the place in the vector instead, so tag and place must stay equal.
      option_boxes.back()->Tag = o;
      option_boxes.back()->SetCaption("Opcja " + std::to_string(o));
    }
    hide_box.SetCaption("Ukryj odznaczone kolumny"_cp);
    hide_box.SetCheckedWithoutClick(true);
    filter_box.SetCaption("Pozycje"_cp);
    filter_box.SetCheckedWithoutClick(true);
    apply_template(template_index);
  }

  // --- Step2_Undo_Target
  View_Table* view() override { return &view_table; }
  Step2_Columns& columns() override { return columns_; }
  bool is_page_visible() const override { return visible; }
  // Calls that would only touch the screen or tell others are counted, not carried out. state()
  // leaves the counters out, so an action may repaint as often as it likes without spoiling a
  // comparison.
  void close_cell_editor() override { ++editor_closes; }
  void repaint_grid() override { ++repaints; }
  void rows_changed() override { ++row_resets; }
  void columns_changed() override { ++column_updates; }
  // The context is built anew for each fill, so a fill works with the option bytes of that moment,
  // including those changed since the template was applied.
  void fill_grid(bool full) override { columns_.fill(view_table, *table, full, context()); }
  // There is no scroll position here to keep, which leaves a fill that is not full.
  void refill_keep_scroll() override { fill_grid(false); }
  void recognize_columns() override { columns_.recognize_columns(context()); }
  int template_index() const override { return template_; }
  // context() reads both template_ and options, so they are set before the fill. The options are
  // copied out of the list, which lets a box change the page's bytes and leave the template's own
  // as they were.
  void apply_template(int index) override {
    template_ = index;
    options = list.at(index)->options;
    roles = list.at(index)->column_map;  // as the settings hand the template's roles over
    load_options();
    fill_grid(true);
  }
  Template_Options& option_bytes() override { return options; }
  void load_options() override {
    for (auto& box : option_boxes) box->SetCheckedWithoutClick(options[static_cast<size_t>(box->Tag)] != 0);
  }
  void toggle_hidden_columns() override {
    // The flag flips first and the loop then hands its new value to the unticked columns; ticked
    // ones and column 0 are left alone. With the same ticks, a second call takes the first one
    // back.
    columns_.cols_hidden = !columns_.cols_hidden;
    for (int c = 1; c < columns_.count(); ++c)
      if (!columns_.column(c).checked) columns_.set_column_hidden(c, columns_.cols_hidden);
  }
  void toggle_column_check(int c) override {
    // The new tick is worked out once, before it is stored, and also decides the hiding. While
    // cols_hidden is false an unticked column stays in view; while it is true, unticking hides the
    // column and ticking shows it again.
    const bool checked = !columns_.column(c).checked;
    columns_.set_column_checked(c, checked);
    if (columns_.cols_hidden) columns_.set_column_hidden(c, !checked);
  }
  void apply_filter() override {
    // Clears the mark of each row in the root chain, the same chain state() prints, so a mark that
    // an undo fails to bring back shows up in the comparison.
    for (View_Row* r = view_table.first_root(); r; r = r->next_row()) r->checked = 0;
  }
  void filter_changed() override { ++filter_messages; }
  // The new data column is shown at the position.
  void insert_column(int position) override {
    // The column is added at the end and swapped down one place at a time, which keeps the others
    // in order. With seven columns after the add and position 3, the swaps are 6-5, 5-4 and 4-3,
    // and the columns from 3, 4 and 5 end at 4, 5 and 6.
    view_table.add_column();
    for (int p = view_table.col_count() - 1; p > position; --p) view_table.swap_columns(p, p - 1);
  }
  void delete_column(int position) override { view_table.delete_column(position); }

  Recognition_Context context() {
    // The template's context comes first, then the page's own option bytes replace the ones in it.
    // Without that second step a flipped option would be lost at the next fill.
    Recognition_Context ctx = context_for_template(list, template_, context_roles);
    ctx.options = options;
    return ctx;
  }
  // The index counts rows as the table stands now, so after a deletion, an insertion or a refill
  // the same number can mean another row object.
  View_Row& row(int i) { return *view_table.row_at(i); }
  TCheckBox& option_box(Template_Option o) { return *option_boxes[static_cast<size_t>(o)]; }
  // The grid column that shows data column d.
  int grid_column_of(int d) const { return view_table.find_column(d) + STEP2_FIRST_DATA_COLUMN; }

  // Everything an undo must put back, as text so that a difference reads plainly.
  std::string state() const {
    // The text holds no row addresses, so a table rebuilt with new row objects equals the old one
    // as long as its content, order and marks agree.
    std::ostringstream s;
    s << "template " << template_ << "\noptions";
    for (auto o : options) s << ' ' << int(o);
    s << "\nboxes";
    for (const auto& box : option_boxes) s << ' ' << box->Checked();
    s << " hide " << hide_box.Checked() << " filter " << filter_box.Checked();
    s << "\ncolumn order";
    // The order is printed apart from the cells, so swapping two empty columns still changes the
    // text.
    for (int p = 0; p < view_table.col_count(); ++p) s << ' ' << view_table.map_column(p);
    s << "\ncolumns (type checked width hidden)";
    for (int c = 0; c < columns_.count(); ++c) {
      const Step2_Columns::Column& col = columns_.column(c);
      s << " [" << col.type << ' ' << col.checked << ' ' << col.width << ' ' << col.hidden << ']';
    }
    s << " stretch " << columns_.stretch_column() << " cols_hidden " << columns_.cols_hidden << "\nroles";
    for (int r : roles) s << ' ' << r;
    int i = 0;
    for (const View_Row* r = view_table.first_root(); r; r = r->next_row(), ++i) {
      // A row without any text still gets its "row" line, so inserting or deleting a blank row is
      // noticed. Empty cells are left out, which makes a cell set to "" and one that was empty
      // from the start read the same.
      s << "\nrow " << i << (r->checked ? " checked:" : ":");
      for (int p = 0; p < view_table.col_count(); ++p)
        if (!r->get_text(p).empty()) s << " [" << p << "] " << utf8(r->get_text(p));
    }
    return s.str();
  }

  std::unique_ptr<Data_Table> table;
  Template_List list;
  Col_Roles roles{};
  Col_Roles context_roles{};
  View_Table view_table;
  Template_Options options{};
  std::vector<std::unique_ptr<TCheckBox>> option_boxes;
  TCheckBox hide_box{nullptr};
  TCheckBox filter_box{nullptr};
  bool visible = true;
  int repaints = 0, row_resets = 0, column_updates = 0, filter_messages = 0, editor_closes = 0;

private:
  Step2_Columns columns_{roles};
  int template_ = 0;
};

// A click on a check box as the page's handler sees it: the box shows the new state.
void click(TCheckBox& box) { box.SetCheckedWithoutClick(!box.Checked()); }

// The page's edit of one cell: the action built before the change.
std::unique_ptr<UndoItem> edit(Fake_Page& page, int row, int position, const std::string& utf8_text) {
  // UndoText is given only the new text, so it has to be built while the cell still holds the old
  // one; after set_text the text to put back would be gone from the row.
  auto action = std::make_unique<UndoText>(page, page.row(row), position, cp(utf8_text.c_str()));
  page.row(row).set_text(position, cp(utf8_text.c_str()));
  return action;
}

// The change of an option box, as the page's mouse-up handler makes it.
std::unique_ptr<UndoItem> change_option(Fake_Page& page, Template_Option option) {
  TCheckBox& box = page.option_box(option);
  // The box flips before the action is built, because the action expects a box that already shows
  // the new state. The option byte and the grid change only after that, so the action is built
  // while both are still as they were.
  click(box);
  auto action = std::make_unique<UndoChangeOption>(page, box);
  page.option_bytes()[option] = box.Checked();
  page.fill_grid(false);
  return action;
}

// The multi-cell actions share this one change and differ only in their class, so a difference
// between the cases that use it comes from the action and not from the edit.
template <class Multi>
std::function<std::unique_ptr<UndoItem>(Fake_Page&)> edit_two_cells(const char* text) {
  // The returned function keeps the pointer and not a copy of the text, so the text must outlive
  // it. The callers pass string literals, which do.
  return [text](Fake_Page& page) -> std::unique_ptr<UndoItem> {
    auto action = std::make_unique<Multi>(page, cp(text));
    const int opis = page.view_table.find_column(18);
    for (int r : {1, 3}) {
      // Each part is added before its own cell is overwritten, for the same reason as in edit().
      // Rows 1 and 3 are not neighbours, so one action has to cover rows that lie apart.
      action->add_part(page.row(r), opis, cp(text));
      page.row(r).set_text(opis, cp(text));
    }
    return action;
  };
}

// One row of the round-trip table. make_change must both alter the page and return the action that
// describes the alteration. What prepare does comes before the first snapshot and so belongs to
// the state an undo must return to.
struct Round_Trip {
  const char* name;
  const char* caption;  // UTF-8
  std::function<std::unique_ptr<UndoItem>(Fake_Page&)> make_change;  // changes the page, returns its action
  int template_index = TEMPLATE_RODOS;
  std::function<void(Fake_Page&)> prepare = nullptr;  // the state before, when not the fresh fill
};

const std::vector<Round_Trip>& round_trips() {
  // The table is built once, at the first call. Its functions take the page as a parameter and
  // hold none themselves, so each case can run on a page of its own.
  static const std::vector<Round_Trip> cases = {
      {"one cell edited", "Edycja: Nasyp", [](Fake_Page& p) { return edit(p, 2, p.view_table.find_column(18), "Nasyp"); }},
      {"one cell replaced", "Zamień: 13", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // A data column's number is not its position in the view, so the position is asked for
         // each time; 20 names the quantity wherever it is shown.
         const int quantity = p.view_table.find_column(20);
         auto a = std::make_unique<UndoReplace>(p, p.row(2), quantity, "13");
         p.row(2).set_text(quantity, "13");
         return a;
       }},
      {"two cells edited at once", "Edycja wielu: Rów", edit_two_cells<UndoMultiText>("Rów")},
      {"every match replaced", "Zamień wszystkie: Rów", edit_two_cells<UndoReplaceAll>("Rów")},
      {"text extracted", "Zaawansowane wyodrębnianie tekstu: Rów", edit_two_cells<UndoExtractText>("Rów")},
      {"cells moved to another column", "Przenieś komórki", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         auto a = std::make_unique<Pdf_Undo_Move_Cells>(p);
         // The source table has no text in data column 21, so the cells move to a column that is
         // otherwise unused.
         const int from = p.view_table.find_column(19), to = p.view_table.find_column(21);
         for (int r : {2, 3}) {
           const std::string text = p.row(r).get_text(from);
           // One move makes two parts in each row: the target receives the text and the source
           // becomes empty. Rows 2 and 3 therefore give four parts, and an undo has to reverse
           // both halves of each move.
           a->add_part(p.row(r), to, text);
           p.row(r).set_text(to, text);
           a->add_part(p.row(r), from, "");
           p.row(r).set_text(from, "");
         }
         return a;
       }},
      {"column emptied", "Usuń kolumnę", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // Two numberings meet here. The action and the column model take the grid column, while
         // parts and cell texts take the view position, which is smaller by
         // STEP2_FIRST_DATA_COLUMN.
         const int column = p.grid_column_of(17);
         auto a = std::make_unique<Pdf_Undo_Delete_Col>(p, column);
         for (View_Row* r = p.view_table.first_root(); r; r = r->next_row()) {
           a->add_part(*r, column - STEP2_FIRST_DATA_COLUMN, "");
           r->set_text(column - STEP2_FIRST_DATA_COLUMN, "");
         }
         // Hiding and refilling come after the cells are emptied, so the refill already works on
         // the emptied column, and undo has to bring back texts and visibility across it.
         p.columns().set_column_hidden(column, true);
         p.refill_keep_scroll();
         return a;
       }},
      {"template changed", "Zmień szablon na Standard", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // Built before apply_template, while the page still has the old template, options and
         // rows. Afterwards they are replaced and could not be saved.
         auto a = std::make_unique<UndoChangeTemplate>(p, TEMPLATE_STANDARD, p.list.at(TEMPLATE_STANDARD)->name);
         p.apply_template(TEMPLATE_STANDARD);
         return a;
       },
       TEMPLATE_RODOS,
       // Options of the user's own and a moved column, which the new template's fill forgets.
       [](Fake_Page& p) {
         // Flipping the byte alone would leave its check box behind, so the boxes are loaded and
         // the grid refilled to give a consistent page before the snapshot is taken.
         p.option_bytes()[OPT_SKIP_HEADER] = !p.option_bytes()[OPT_SKIP_HEADER];
         p.load_options();
         p.fill_grid(false);
         p.columns().swap_columns(4, 5);
       }},
      {"option changed", "Zmień opcje Opcja 1", [](Fake_Page& p) { return change_option(p, OPT_SKIP_HEADER); }},
      {"unticked columns shown", "Zmień opcje Ukryj odznaczone kolumny", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // As with an option box, the flip comes before the action is built and the columns change
         // after it.
         click(p.hide_box);
         auto a = std::make_unique<UndoHideCol>(p, p.hide_box);
         p.toggle_hidden_columns();
         return a;
       }},
      {"filter box unticked", "Zmień filtr: Pozycje", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // The starting state has a mark on row 2, so apply_filter has something to clear and the
         // undo must restore a row's mark as well as the box.
         click(p.filter_box);
         auto a = std::make_unique<Pdf_Undo_Filter>(p, p.filter_box);
         p.apply_filter();
         return a;
       },
       TEMPLATE_RODOS, [](Fake_Page& p) { p.row(2).checked = 1; }},
      {"columns swapped", "Przesuń kolumnę", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         auto a = std::make_unique<UndoSwapCols>(p, 4, 5);
         p.columns().swap_columns(4, 5);
         return a;
       }},
      {"third row deleted", "Usuń wiersz", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // The action is built from the row while the row is still in the table, since it needs
         // the row's content and its place.
         auto a = std::make_unique<UndoDeleteRow>(p, p.row(2));
         p.view_table.delete_row(&p.row(2));
         return a;
       }},
      {"last row deleted", "Usuń wiersz", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // The last row has no row after it, so an undo that could only insert before a following
         // neighbour would fail here.
         View_Row& last = p.row(p.view_table.row_count() - 1);
         auto a = std::make_unique<UndoDeleteRow>(p, last);
         p.view_table.delete_row(&last);
         return a;
       }},
      {"rows deleted, collected bottom first", "Usuń wiele wierszy", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         auto a = std::make_unique<UndoMultiDeleteRow>(p);
         // delete_rows both records the rows and removes them, so no delete_row call follows. The
         // three pointers are taken before the call, and no index can shift in between. The order
         // 3, 0, 2 is unsorted and includes the first row and two neighbours.
         a->delete_rows({&p.row(3), &p.row(0), &p.row(2)});
         return a;
       }},
      {"row inserted", "Wstaw wiersz", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // Here the action comes after the change, because it needs the row that the insertion has
         // just made.
         View_Row* inserted = p.view_table.insert_row(&p.row(1));
         return std::make_unique<Pdf_Undo_Insert_Row>(p, *inserted);
       }},
      {"column inserted", "Wstaw kolumnę", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // The page inserts first and the action then needs only the position of the new column,
         // 3, to take it away again.
         p.insert_column(3);
         return std::make_unique<UndoInsertCol>(p, 3);
       }},
      {"row kinds recognised", "Rozpoznaj typ wiersza", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // The refill rebuilds the rows from the source table, so the action must exist before it
         // to keep the kinds shown until then.
         auto a = std::make_unique<Pdf_Undo_Row_Type>(p);
         p.fill_grid(false);
         return a;
       },
       // A kind the user typed, which the recognition overwrites.
       TEMPLATE_RODOS, [](Fake_Page& p) { p.row(3).set_cell_text(p.view_table.role(ROLE_TYP), "K"); }},
      {"column types recognised", "Rozpoznaj typ kolumny", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         auto a = std::make_unique<Pdf_Undo_Col_Type>(p);
         p.recognize_columns();
         return a;
       },
       TEMPLATE_STANDARD},
      {"column type set", "Ustaw typ kolumny", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         const int basis = p.grid_column_of(17);
         // One assignment touches two columns, as "Opis" can stand in one only. The undo must
         // therefore restore the type of the column that lost it as well as that of the chosen
         // one.
         auto a = std::make_unique<Pdf_Undo_Set_Col_Type>(p, basis, COL_OPIS);  // "Opis" leaves its column
         p.columns().set_column_type(basis, COL_OPIS);
         return a;
       }},
      {"column unticked", "Zaznacz/odznacz kolumnę", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         // The action is told only the column and not the new tick, so it is built before the
         // toggle.
         const int column = p.grid_column_of(19);
         auto a = std::make_unique<Pdf_Undo_Check_Col>(p, column);
         p.toggle_column_check(column);
         return a;
       }},
  };
  return cases;
}

}  // namespace

// Every action: the change shows; undo gives back the state before, redo the state after
// the change, and a second round gives the same again.
TEST(UndoActions, EveryActionTakesItsChangeBackAndMakesItAgain) {
  for (const Round_Trip& c : round_trips()) {
    SCOPED_TRACE(c.name);
    // Each case gets a new page, so a failed undo in one case cannot spoil the next.
    Fake_Page page(c.template_index);
    if (c.prepare) c.prepare(page);
    const std::string before = page.state();
    std::unique_ptr<UndoItem> action = c.make_change(page);
    const std::string after = page.state();
    // A change without effect would pass the undo checks even if the action did nothing, so it
    // counts as a failure. ASSERT also leaves the test here, and the cases after it do not run.
    ASSERT_NE(after, before) << "the change changed nothing";
    EXPECT_EQ(utf8(action->caption), c.caption);
    // The second round shows that an action can be used again: one that gave away its saved rows
    // or texts in the first undo would fail now.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE("round " + std::to_string(round + 1));
      action->Undo(true);
      EXPECT_EQ(page.state(), before);
      action->Redo(true);
      EXPECT_EQ(page.state(), after);
    }
  }
}

// The box an action flips back runs no click handler: the handler would push a second
// action.
TEST(UndoActions, AFlippedBoxRunsNoClickHandler) {
  Fake_Page page;
  int clicks = 0;
  // The handlers are set before the boxes are touched. The flips made by the test itself go
  // through SetCheckedWithoutClick and do not count, so a click counted here can come only from an
  // undo or redo.
  for (TCheckBox* box : {&page.option_box(OPT_SKIP_HEADER), &page.hide_box, &page.filter_box})
    box->OnClick = [&clicks](TObject*) { ++clicks; };
  std::vector<std::unique_ptr<UndoItem>> actions;
  actions.push_back(change_option(page, OPT_SKIP_HEADER));
  click(page.hide_box);
  actions.push_back(std::make_unique<UndoHideCol>(page, page.hide_box));
  click(page.filter_box);
  actions.push_back(std::make_unique<Pdf_Undo_Filter>(page, page.filter_box));
  for (auto& a : actions) {
    a->Undo(true);
    a->Redo(true);
  }
  EXPECT_EQ(clicks, 0);
  // One message comes from Undo and one from Redo of the filter action; building the action sends
  // none.
  EXPECT_EQ(page.filter_messages, 2);  // the main window hears of both filter flips
}

// Sequences that cross a refill: what the recognition rebuilt in between comes back cell
// for cell, whichever order the steps go.
TEST(UndoActions, EditsSurviveARefillInBetween) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<UndoItem>(Fake_Page&)> refill;
  };
  const Case cases[] = {
      {"option change", [](Fake_Page& p) { return change_option(p, OPT_SKIP_HEADER); }},
      {"row recognition", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         auto a = std::make_unique<Pdf_Undo_Row_Type>(p);
         p.fill_grid(false);
         return a;
       }},
      {"template change", [](Fake_Page& p) -> std::unique_ptr<UndoItem> {
         auto a = std::make_unique<UndoChangeTemplate>(p, TEMPLATE_STANDARD, p.list.at(TEMPLATE_STANDARD)->name);
         p.apply_template(TEMPLATE_STANDARD);
         return a;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake_Page page;
    const std::string start = page.state();
    const int opis = page.view_table.find_column(18);
    // This action is made for a row object that the refill below replaces, so it has to find its
    // row again by something other than the old address.
    auto first = edit(page, 2, opis, "Wykopy ręczne");
    const std::string edited = page.state();
    auto second = c.refill(page);
    const std::string refilled = page.state();  // every row object is new, if nothing else

    // The steps go back newest first, as the history walks them, and each snapshot is compared on
    // the way in both directions.
    second->Undo(true);
    EXPECT_EQ(page.state(), edited);
    first->Undo(true);
    EXPECT_EQ(page.state(), start);
    first->Redo(true);
    EXPECT_EQ(page.state(), edited);
    second->Redo(true);
    EXPECT_EQ(page.state(), refilled);

    // Edits after the refill's undo and after an edit's undo reach the source: the next
    // refill keeps them.
    second->Undo(true);
    auto third = edit(page, 3, opis, "Zasypka");
    // This undo leaves the order of the history on purpose: the third edit, on another row, stays
    // in place while the first is taken back, and the fourth then writes to the row just restored.
    first->Undo(true);
    auto fourth = edit(page, 2, opis, "Wykop szeroki");
    page.fill_grid(false);
    // The refill reads from the source table, so these texts are found only if the edits wrote
    // through to it and did not stay in the shown rows.
    EXPECT_NE(page.state().find("Zasypka"), std::string::npos);
    EXPECT_NE(page.state().find("Wykop szeroki"), std::string::npos);
  }
}

// Switches back and forth, with edits between them: the images of the switches share
// the rows they have in common, and each still gives back its own table, in any order
// the history walks them, also when the first ones are gone.
TEST(UndoActions, ManySwitchesGiveEachTableBackWhileSharingTheirRows) {
  Fake_Page page;
  const int opis = page.view_table.find_column(18);
  std::vector<std::unique_ptr<UndoItem>> steps;
  // states holds one entry more than steps: states[k] is the page before step k and states[k + 1]
  // the page after it.
  std::vector<std::string> states{page.state()};
  const char* texts[] = {"Nasyp", "Wykop szeroki", "Zasypka", "Rów", "Plantowanie ręczne", "Nasyp"};
  for (int i = 0; i < 6; ++i) {
    // The page starts with TEMPLATE_RODOS, so even rounds go to the standard template and odd ones
    // back, and each switch is a real change.
    const int to = i % 2 ? TEMPLATE_RODOS : TEMPLATE_STANDARD;
    auto a = std::make_unique<UndoChangeTemplate>(page, to, page.list.at(to)->name);
    page.apply_template(to);
    steps.push_back(std::move(a));
    states.push_back(page.state());
    // The edited rows run 1, 2, 3, 1, 2, 3 over the six rounds, so each switch has one row that
    // differs from the last image and others that it can share.
    steps.push_back(edit(page, 1 + i % 3, opis, texts[i]));
    states.push_back(page.state());
  }
  // k is an int because an unsigned counter would never fall below 0 and the loop would not end.
  // ASSERT stops at the first mismatch, as the later comparisons build on that state.
  for (int k = int(steps.size()) - 1; k >= 0; --k) {
    steps[size_t(k)]->Undo(true);
    ASSERT_EQ(page.state(), states[size_t(k)]) << "undo of step " << k;
  }
  for (size_t k = 0; k < steps.size(); ++k) {
    steps[k]->Redo(true);
    ASSERT_EQ(page.state(), states[k + 1]) << "redo of step " << k;
  }
  // The oldest steps go (a new file, a cut redo tail): the images left keep their rows.
  steps.erase(steps.begin(), steps.begin() + 4);
  // Four steps are two switches with their edits. Of twelve steps eight are left, and the one now
  // at index k was at k + 4, so undoing index 7 must give states[11].
  for (int k = int(steps.size()) - 1; k >= 0; --k) {
    steps[size_t(k)]->Undo(true);
    ASSERT_EQ(page.state(), states[size_t(k) + 4]) << "undo of step " << k + 4;
  }
}

namespace {

// The history over a fake page, with the ribbon's two buttons.
struct History : ::testing::Test {
  TdxBarManager manager{nullptr};
  TdxBarButton undo_button{nullptr, &manager};
  TdxBarButton redo_button{nullptr, &manager};
  // The page stands before the history, so it is destroyed after it: the actions kept in the
  // history refer to this page.
  Fake_Page page;
  UndoRedoPdf history{&undo_button, &redo_button, nullptr, nullptr, &manager};

  void SetUp() override { history.set_page(&page); }

  // An edit of the description of row r, pushed as the page pushes it.
  void push_edit(int r, const std::string& text) {
    // edit() changes the cell before PushUndo is called, so the history receives an action that
    // has already been carried out.
    history.PushUndo(edit(page, r, page.view_table.find_column(18), text));
  }
  std::string description(int r) { return utf8(page.row(r).get_text(page.view_table.find_column(18))); }
  // The list's buttons from the top.
  static std::vector<KV_custom_button*> buttons(TScrollBox* list) {
    std::vector<KV_custom_button*> out;
    // The list may hold only KV_custom_button controls: for another kind the cast gives null,
    // which the sort would dereference. The sort by Top makes the result independent of the order
    // in which the buttons were created.
    for (int i = 0; i < list->ControlCount(); ++i) out.push_back(dynamic_cast<KV_custom_button*>(list->Controls(i)));
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Top() < b->Top(); });
    return out;
  }
  static std::vector<std::string> texts(TScrollBox* list) {
    std::vector<std::string> out;
    for (KV_custom_button* b : buttons(list)) out.push_back(utf8(b->Caption()));
    return out;
  }
};

}  // namespace

TEST_F(History, ANewEditCutsWhatCouldBeRedone) {
  EXPECT_FALSE(undo_button.Enabled());
  EXPECT_FALSE(redo_button.Enabled());
  push_edit(1, "a");
  push_edit(2, "b");
  push_edit(3, "c");
  history.UndoStep();
  EXPECT_TRUE(redo_button.Enabled());
  EXPECT_EQ(texts(history.redo_list()), (std::vector<std::string>{"Edycja: c"}));
  push_edit(1, "d");
  // After three pushes current is 2, and the undo takes it to 1. The new edit drops "c" and takes
  // its place, so the count is 3 again and current is 2.
  EXPECT_EQ(history.count(), 3);
  EXPECT_EQ(history.current(), 2);
  EXPECT_FALSE(redo_button.Enabled());
  EXPECT_TRUE(texts(history.redo_list()).empty());
  EXPECT_EQ(texts(history.undo_list()), (std::vector<std::string>{"Edycja: d", "Edycja: b", "Edycja: a"}));
  EXPECT_EQ(buttons(history.undo_list())[0]->ImageIndex(), UndoRedoPdf::UNDO_IMAGE);
}

TEST_F(History, ALongCaptionIsShortenedAndWholeInTheHint) {
  struct Case {
    const char* name;
    std::string text;  // after "Edycja: " (8 characters)
    std::string shown;
  };
  // The prefix has 8 characters. With 21 more the caption has 29 and stays whole; with 22 it has
  // 30 and is cut to 26 plus three dots, 29 in all. Longer texts shrink to the same 29.
  const Case cases[] = {
      {"29 characters", std::string(21, 'x'), "Edycja: " + std::string(21, 'x')},
      {"30 characters", std::string(22, 'x'), "Edycja: " + std::string(18, 'x') + "..."},
      {"35 characters", std::string(27, 'x'), "Edycja: " + std::string(18, 'x') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    push_edit(1, c.text);
    // The cases share one history, and the newest action is at the top, so front() is the one just
    // pushed.
    KV_custom_button* b = buttons(history.undo_list()).front();
    EXPECT_EQ(b->Caption(), c.shown);
    EXPECT_EQ(b->Hint(), "Edycja: " + c.text);
  }
}

// The drop-down lists as a user meets them: shown on the window, clicked with the mouse.
TEST_F(History, AListButtonStepsUpToItsAction) {
  TForm window(nullptr);
  window.SetBounds(0, 0, 300, 700);
  // A second history with a window for its lists, unlike the fixture's, which has none. It is
  // declared after the window and so destroyed before it.
  UndoRedoPdf lists(&undo_button, &redo_button, &window, nullptr, &manager);
  lists.set_page(&page);
  for (const char* t : {"a", "b", "c", "d"}) lists.PushUndo(edit(page, 1, page.view_table.find_column(18), t));
  window.Show();
  auto click = [&](TScrollBox* list, int k) {
    // The list is shown only for the click, as a drop-down is, so that the mouse event goes to a
    // visible button.
    list->SetVisible(true);
    KV_custom_button* b = buttons(list).at(static_cast<size_t>(k));
    QTest::mouseClick(b->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(b->Width() / 2, b->Height() / 2));
    list->SetVisible(false);
  };
  lists.ShowUndoList();
  ASSERT_EQ(buttons(lists.undo_list()).size(), 4u);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    lists.undo_list()->SetVisible(true);
    lists.undo_list()->widget()->grab().save(QString(dir) + "/undo-list.png");
  }
  // From the top the list reads d, c, b, a. Clicking index 2 undoes d, c and b, which leaves only
  // "a" applied and current at 0.
  click(lists.undo_list(), 2);  // the third from the top: "b"
  EXPECT_EQ(lists.current(), 0);
  EXPECT_EQ(description(1), "a");
  EXPECT_EQ(texts(lists.redo_list()), (std::vector<std::string>{"Edycja: b", "Edycja: c", "Edycja: d"}));

  lists.ShowRedoList();
  click(lists.redo_list(), 0);
  EXPECT_EQ(lists.current(), 1);
  EXPECT_EQ(description(1), "b");

  // Hovering the second redo button marks the buttons a click would redo.
  std::vector<KV_custom_button*> redo = buttons(lists.redo_list());
  // One redo has been made, so the list holds c and d. Redoing d means redoing c first, hence both
  // are marked.
  redo[1]->OnMouseEnter(redo[1]);
  EXPECT_TRUE(redo[0]->Selected());
  EXPECT_TRUE(redo[1]->Selected());
}

TEST_F(History, TwentyFiveActionsMakeAListOf600PixelsThatScrolls) {
  for (int i = 0; i < 25; ++i) push_edit(1, std::to_string(i));
  TScrollBox* list = history.undo_list();
  EXPECT_EQ(list->Height(), UndoRedoPdf::LIST_MAX_HEIGHT);
  EXPECT_EQ(list->VertScrollBar.Range(), 25 * UndoRedoPdf::BUTTON_HEIGHT);
  list->VertScrollBar.SetPosition(90);
  EXPECT_EQ(list->VertScrollBar.Position(), 90);
  history.LayoutLists();  // the layout keeps the scrolled place
  EXPECT_EQ(buttons(list).front()->Top(), -90);
  // The fourth button is at 0 when the first is at -90, so a button is 30 pixels high. The 25
  // buttons need 750 pixels, more than the list may be high, and so it scrolls.
  EXPECT_EQ(buttons(list)[3]->Top(), 0);
  history.ShowUndoList();  // opening the drop-down starts at the top
  EXPECT_EQ(buttons(list).front()->Top(), 0);
  EXPECT_EQ(history.redo_list()->Height(), 0);
}

TEST_F(History, NothingIsUndoneWhileAnotherStepIsShown) {
  const std::string original = description(1);
  push_edit(1, "a");
  page.visible = false;
  history.UndoStep();
  EXPECT_EQ(description(1), "a");
  // The step is refused outright: neither the cell nor the place in the history moves, so the
  // action can still be undone once the page is visible again.
  EXPECT_EQ(history.current(), 0);
  page.visible = true;
  history.UndoStep();
  page.visible = false;
  history.RedoStep();
  // -1 means that no action is applied. The redo left it there because the page was hidden again.
  EXPECT_EQ(history.current(), -1);
  EXPECT_EQ(description(1), original);
}

TEST_F(History, ADeletedThirdRowComesBackThird) {
  const std::string third = description(2);
  // The function is called on the spot, so the row is already gone when PushUndo receives the
  // action.
  history.PushUndo([&] {
    auto a = std::make_unique<UndoDeleteRow>(page, page.row(2));
    page.view_table.delete_row(&page.row(2));
    return a;
  }());
  EXPECT_NE(description(2), third);
  history.UndoStep();
  EXPECT_EQ(description(2), third);
  history.RedoStep();
  EXPECT_NE(description(2), third);
  // The direct delete_row above does not notify the page, so the two resets are those of the undo
  // and the redo.
  EXPECT_EQ(page.row_resets, 2);
}

TEST_F(History, ClearAllEmptiesBothListsAndDisablesBothButtons) {
  push_edit(1, "a");
  push_edit(1, "b");
  // After this undo each list has one entry, so the clearing is checked on two lists that are not
  // empty.
  history.UndoStep();
  history.ClearAll();
  EXPECT_EQ(history.count(), 0);
  EXPECT_FALSE(undo_button.Enabled());
  EXPECT_FALSE(redo_button.Enabled());
  EXPECT_EQ(history.undo_list()->ControlCount(), 0);
  EXPECT_EQ(history.redo_list()->ControlCount(), 0);
}
