// The step-2 page's column rules without the grid: the template's column map, the type
// of a column and the role table, the full fill's ordering and layout, "Rozpoznaj typ
// kolumny", and the positions the estimate reads.
#include <gtest/gtest.h>

#include <algorithm>

#include "recognition/recognize.h"
#include "recognition/step2_columns.h"
#include "recognition_builder.h"

using namespace recognition_test;

namespace {

constexpr int TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC = 12;  // "Rodos": the layout of usual_printout
constexpr int TEMPLATE_STANDARD = 19;                   // no column map

// Nr | Podstawa | Opis | Jm | Ilość | an untitled column, as on the usual estimate printout,
// the columns typed by their headers as the table builder types them.
std::unique_ptr<Data_Table> usual_printout() {
  const std::vector<Cell_Spec> header = {{16, "Nr"}, {17, "Podstawa"}, {18, "Opis"}, {19, "Jm"}, {20, "Ilość"}};
  auto table = make_table({{1000, header, true},
                           {2000, {{16, "1"}, {17, "KNR 2-01 0101-01"}, {18, "Wykopy"}, {19, "m3"}, {20, "12"},
                                   {21, "uwagi"}}}});
  for (const Cell_Spec& c : header) table->set_col_type(c.col, col_type_of_header(cp(c.text)));
  return table;
}

// The grid after a conversion under a template, as the page fills it.
struct Filled_Page {
  explicit Filled_Page(int template_index, bool cols_hidden = true) : table(usual_printout()) {
    make_builtin_templates(list);
    ctx = context_for_template(list, template_index, roles);
    columns.cols_hidden = cols_hidden;
    columns.fill(view, *table, true, ctx);
  }
  // The grid column that shows data column d.
  int grid_column_of(int d) const { return view.find_column(d) + STEP2_FIRST_DATA_COLUMN; }

  std::unique_ptr<Data_Table> table;
  Template_List list;
  Col_Roles roles{};
  Recognition_Context ctx;
  View_Table view;
  Step2_Columns columns{roles};
};

// Whatever the order of the columns, the position the estimate reads for a type shows the
// data column the recognition took for it.
void expect_positions_show_roles(const Filled_Page& page) {
  const Type_Positions positions = page.columns.type_positions();
  for (int t = 0; t < COL_TYPE_COUNT; ++t) {
    SCOPED_TRACE("column type " + std::to_string(t));
    if (positions[t] >= 0) {
      EXPECT_EQ(page.view.map_column(positions[t]), page.roles[t]);
    }
  }
}

}  // namespace

// The first fill types exactly what the template's column map names: a template without
// a map leaves the printout's columns untyped, whatever their headers say.
TEST(Step2Columns, TheFirstFillTypesWhatTheColumnMapNames) {
  struct Case {
    const char* name;
    int template_index;
    int opis;  // the data column that becomes "Opis", -1 none
  };
  const Case cases[] = {
      {"template of this layout", TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC, 18},
      {"template without a column map", TEMPLATE_STANDARD, -1},
      {"template of another layout", 0, 16},  // Opis | Ilość | Krotność | Jm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Filled_Page page(c.template_index);
    const Col_Roles& map = page.list.at(c.template_index)->column_map;
    for (int t = 0; t < COL_TYPE_COUNT; ++t) {
      SCOPED_TRACE("column type " + std::to_string(t));
      EXPECT_EQ(page.roles[t], map[t]);
      if (map[t] >= 0) {
        EXPECT_EQ(page.columns.column_type(page.grid_column_of(map[t])), t);
      }
    }
    EXPECT_EQ(page.roles[COL_OPIS], c.opis);
    expect_positions_show_roles(page);
  }
}

TEST(Step2Columns, AColumnMapEntryBeyondTheGridIsIgnored) {
  Filled_Page page(TEMPLATE_STANDARD);
  PdfTemplate t;
  t.column_map[COL_OPIS] = 18;
  t.column_map[COL_JM] = page.columns.count() - STEP2_FIRST_DATA_COLUMN;  // one past the last grid column
  page.columns.apply_column_map(t);
  EXPECT_EQ(page.roles[COL_OPIS], 18);
  EXPECT_EQ(page.roles[COL_JM], -1);
  for (int c = 0; c < page.columns.count(); ++c) EXPECT_NE(page.columns.column_type(c), COL_JM) << c;
}

TEST(Step2Columns, ATypeStandsInOneColumnAndTheRolesFollow) {
  Filled_Page page(TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC);
  const int old_quantity = page.grid_column_of(20);
  const int untitled = page.grid_column_of(21);
  page.columns.set_column_type(untitled, COL_ILOSC);
  EXPECT_EQ(page.columns.column_type(untitled), COL_ILOSC);
  EXPECT_EQ(page.columns.column_type(old_quantity), COL_NONE);
  EXPECT_EQ(page.roles[COL_ILOSC], 21);

  // "Opis" given to another column: that one stretches, the old one gets 60 pixels.
  const int old_description = page.grid_column_of(18);
  const int basis = page.grid_column_of(17);
  EXPECT_EQ(page.columns.stretch_column(), old_description);
  page.columns.set_column_type(basis, COL_OPIS);
  EXPECT_EQ(page.columns.stretch_column(), basis);
  EXPECT_EQ(page.columns.column(old_description).width, 60);
  EXPECT_EQ(page.roles[COL_OPIS], 17);
  EXPECT_EQ(page.roles[COL_PODSTAWA], -1);

  page.columns.set_column_type(basis, COL_NONE);
  EXPECT_EQ(page.roles[COL_OPIS], -1);
}

// Among grid columns 3 and up the typed columns stand in ascending order of type; grid
// column 2, the untyped columns and "Typ" keep their places, and reordering changes the
// positions, never the data columns of the roles.
TEST(Step2Columns, TheFullFillOrdersTheTypedColumnsByType) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> map;  // column type, data column
  };
  const std::vector<Case> cases = {
      {"a printout column at position 0", {{COL_PODSTAWA, 0}, {COL_TYP, 19}, {COL_OPIS, 18}, {COL_NR, 20}, {COL_JM, 16}}},
      {"types in reverse order", {{COL_ILOSC, 16}, {COL_JM, 17}, {COL_OPIS, 18}, {COL_PODSTAWA, 19}, {COL_NR, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Filled_Page page(TEMPLATE_STANDARD);
    PdfTemplate& t = *page.list.at(TEMPLATE_STANDARD);
    t.column_map.fill(-1);
    for (auto [type, column] : c.map) t.column_map[type] = column;
    page.columns.fill(page.view, *page.table, true, page.ctx);

    int previous = -1;
    for (int g = STEP2_FIRST_DATA_COLUMN; g < page.columns.count(); ++g) {
      const int type = page.columns.column_type(g);
      const int p = g - STEP2_FIRST_DATA_COLUMN;
      if (g == STEP2_FIRST_DATA_COLUMN || type == COL_NONE || type == COL_TYP) {
        EXPECT_EQ(page.view.map_column(p), p) << "grid column " << g << " moved";
        continue;
      }
      EXPECT_GT(type, previous) << "grid column " << g;
      previous = type;
    }
    for (auto [type, column] : c.map) EXPECT_EQ(page.roles[type], column) << type;
    expect_positions_show_roles(page);
  }
}

TEST(Step2Columns, SwapsBelowGridColumnThreeOrOutsideTheGridAreRefused) {
  Filled_Page page(TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC);
  const int last = page.columns.count() - 1;
  struct Case {
    const char* name;
    int a, b;
  };
  const Case refused[] = {{"grid column 2", 2, 5}, {"the same column", 5, 5}, {"past the last", 3, last + 1},
                          {"the page's own column", 1, 4}};
  std::vector<int> order, types;
  for (int p = 0; p < page.view.col_count(); ++p) order.push_back(page.view.map_column(p));
  for (int g = 0; g <= last; ++g) types.push_back(page.columns.column_type(g));
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(page.columns.swap_columns(c.a, c.b));
    for (int p = 0; p < page.view.col_count(); ++p) EXPECT_EQ(page.view.map_column(p), order[p]);
    for (int g = 0; g <= last; ++g) EXPECT_EQ(page.columns.column_type(g), types[g]);
  }

  const int description = page.grid_column_of(18);
  const int untitled = page.grid_column_of(21);
  page.columns.set_column_checked(untitled, false);
  ASSERT_TRUE(page.columns.swap_columns(description, untitled));
  EXPECT_EQ(page.view.map_column(description - STEP2_FIRST_DATA_COLUMN), 21);
  EXPECT_EQ(page.columns.column_type(untitled), COL_OPIS);
  EXPECT_EQ(page.columns.column_type(description), COL_NONE);
  EXPECT_FALSE(page.columns.column(description).checked);  // the check box travels
  EXPECT_EQ(page.columns.stretch_column(), untitled);
  EXPECT_EQ(page.roles[COL_OPIS], 18);
}

// Typed columns are ticked and shown at their type's width unless nothing shows in them
// ("Typ" is shown anyway); untyped columns are unticked, hidden while unticked columns
// are hidden; the estimate reads only ticked, shown columns.
TEST(Step2Columns, TheFullLayoutTicksTypedColumnsAndHidesEmptyOnes) {
  for (bool cols_hidden : {true, false}) {
    SCOPED_TRACE(cols_hidden ? "unticked columns hidden" : "unticked columns shown");
    Filled_Page page(TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC, cols_hidden);
    const Step2_Columns& columns = page.columns;
    const Step2_Columns::Column& nr = columns.column(page.grid_column_of(16));
    EXPECT_TRUE(nr.checked && !nr.hidden);
    EXPECT_EQ(nr.width, step2_default_column_widths[COL_NR]);
    EXPECT_EQ(columns.column(page.grid_column_of(18)).width, 50);
    EXPECT_EQ(columns.stretch_column(), page.grid_column_of(18));

    const Step2_Columns::Column& untitled = columns.column(page.grid_column_of(21));
    EXPECT_FALSE(untitled.checked);
    EXPECT_EQ(untitled.hidden, cols_hidden);

    const Step2_Columns::Column& note = columns.column(page.grid_column_of(default_roles[COL_NOTATKA]));
    EXPECT_EQ(note.type, COL_NOTATKA);
    EXPECT_TRUE(note.hidden);  // nothing was extracted into it

    const Type_Positions positions = columns.type_positions();
    EXPECT_EQ(positions[COL_NOTATKA], -1);
    EXPECT_EQ(page.view.map_column(positions[COL_OPIS]), 18);
    EXPECT_EQ(positions[COL_TYP], 0);
  }

  // A table without rows: nothing shows anywhere, the "Typ" column stays.
  Data_Table empty;
  empty.set_col_count(TEST_COLUMNS);
  Template_List list;
  make_builtin_templates(list);
  Col_Roles roles;
  const Recognition_Context ctx = context_for_template(list, TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC, roles);
  View_Table view;
  Step2_Columns columns(roles);
  columns.fill(view, empty, true, ctx);
  ASSERT_FALSE(view.column_visible(0));
  EXPECT_EQ(columns.column_type(STEP2_FIRST_DATA_COLUMN), COL_TYP);
  EXPECT_FALSE(columns.column(STEP2_FIRST_DATA_COLUMN).hidden);
  EXPECT_TRUE(columns.column(view.find_column(16) + STEP2_FIRST_DATA_COLUMN).hidden);
}

TEST(Step2Columns, AnUntickedColumnIsNotReadByTheEstimate) {
  Filled_Page page(TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC);
  const int quantity = page.grid_column_of(20);
  ASSERT_GE(page.columns.type_positions()[COL_ILOSC], 0);
  page.columns.set_column_checked(quantity, false);
  EXPECT_EQ(page.columns.type_positions()[COL_ILOSC], -1);
  // A fill without full keeps the choice and hides the column.
  page.columns.fill(page.view, *page.table, false, page.ctx);
  EXPECT_FALSE(page.columns.column(quantity).checked);
  EXPECT_TRUE(page.columns.column(quantity).hidden);
  EXPECT_EQ(page.columns.type_positions()[COL_ILOSC], -1);
}

// "Rozpoznaj typ kolumny" gives every column the type its header names, over what the
// template typed, and recognises the rows again under the new roles.
TEST(Step2Columns, RecognizingColumnsTypesThemByTheirHeaders) {
  struct Case {
    const char* name;
    int template_index;
  };
  const Case cases[] = {{"template without a column map", TEMPLATE_STANDARD},
                        {"template of this layout", TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC},
                        {"template of another layout", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Filled_Page page(c.template_index);
    page.columns.recognize_columns(page.ctx);
    const std::pair<int, int> headers[] = {{COL_NR, 16}, {COL_PODSTAWA, 17}, {COL_OPIS, 18}, {COL_JM, 19}, {COL_ILOSC, 20}};
    for (auto [type, column] : headers) {
      EXPECT_EQ(page.roles[type], column) << type;
      EXPECT_EQ(page.view.role_column(type), column) << "the second pass reads the new role of " << type;
    }
    const std::vector<std::string> got = kinds(page.view);
    EXPECT_NE(std::find(got.begin(), got.end(), "P"), got.end());
    expect_positions_show_roles(page);
  }

  const Filled_Page standard(TEMPLATE_STANDARD);
  const std::vector<std::string> before = kinds(standard.view);
  EXPECT_EQ(std::count(before.begin(), before.end(), "P"), 0)
      << "with no description column nothing is a position";
}

TEST(Step2Columns, NoTwoRolesShareAColumnUnderAnyTemplate) {
  for (int t = 0; t < BUILTIN_TEMPLATE_COUNT; ++t) {
    SCOPED_TRACE("template " + std::to_string(t));
    Filled_Page page(t);
    for (bool pressed : {false, true}) {
      SCOPED_TRACE(pressed ? "after Rozpoznaj typ kolumny" : "first fill");
      if (pressed) page.columns.recognize_columns(page.ctx);
      for (int a = 0; a < COL_TYPE_COUNT; ++a)
        for (int b = a + 1; b < COL_TYPE_COUNT; ++b)
          if (page.roles[a] >= 0) {
            EXPECT_NE(page.roles[a], page.roles[b]) << a << " and " << b;
          }
      expect_positions_show_roles(page);
    }
  }
}

// Option changes refill without full; before the first full fill there are no columns to
// keep, and the estimate reads none.
TEST(Step2Columns, AFillWithoutFullBeforeTheFirstFullFillMakesNoColumns) {
  auto table = usual_printout();
  Template_List list;
  make_builtin_templates(list);
  Col_Roles roles;
  const Recognition_Context ctx = context_for_template(list, TEMPLATE_NR_PODSTAWA_OPIS_JM_ILOSC, roles);
  View_Table view;
  Step2_Columns columns(roles);
  columns.fill(view, *table, false, ctx);
  EXPECT_EQ(columns.count(), 0);
  const Type_Positions positions = columns.type_positions();
  EXPECT_TRUE(std::all_of(positions.begin(), positions.end(), [](int p) { return p == -1; }));
}
