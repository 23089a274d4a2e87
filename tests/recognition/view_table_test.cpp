#include "recognition/view_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv/kvtxlib/kv_ui.h"
#include "recognition/fixture_path.h"
#include "recognition/pdf_xml_tree.h"
#include "recognition/recognize_context.h"
#include "recognition/row_type.h"
#include "platform/win/codepage.h"

namespace {

using recognition_test::fixture;

std::vector<std::string> shown(const View_Cell& c) {
  std::vector<std::string> out;
  for (const Pdf_Text* f : c.fragments()) out.push_back(f->text);
  return out;
}

// A view cell showing fragments of one data cell.
struct Cell_Fixture {
  Data_Cell data;
  View_Cell view;
  explicit Cell_Fixture(std::vector<std::string> texts) {
    for (auto& t : texts) view.add_fragment(data.add_text(t));
  }
};

TEST(ViewCell, ReplaceTextKeepsUntouchedFragments) {
  const std::string sep = "\u00A0"_cp;
  struct Row {
    const char* name;
    std::vector<std::string> before;
    std::string edited;
    std::vector<std::string> after;
  };
  const Row rows[] = {
      {"middle edited", {"a", "b", "c"}, "a" + sep + "x" + sep + "c", {"a", "x", "c"}},
      {"separator deleted", {"a", "b", "c"}, "ab" + sep + "c", {"ab", "c"}},
      {"unchanged", {"a", "b"}, "a" + sep + "b", {"a", "b"}},
      {"all replaced", {"a", "b"}, "z", {"z"}},
      // The unchanged start and end overlap ("a" is both): only the start counts.
      {"repeated text shortened", {"a", "a"}, "a", {"a"}},
      {"repeated text lengthened", {"a"}, "a" + sep + "a", {"a a"}},
      {"first edited", {"a", "b", "c"}, "q" + sep + "b" + sep + "c", {"q", "b", "c"}},
      {"last edited", {"a", "b", "c"}, "a" + sep + "b" + sep + "cc", {"a", "b", "cc"}},
      {"emptied", {"a", "b"}, "", {""}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Cell_Fixture f(r.before);
    f.view.replace_text(r.edited);
    EXPECT_EQ(shown(f.view), r.after);
    // What the view no longer shows is gone from the data cell too.
    EXPECT_EQ(f.data.fragment_count(), static_cast<int>(r.after.size()));
  }
}

TEST(ViewCell, PlaceholderIsReplacedAndDuplicatesSkippedOnRequest) {
  Data_Cell data;
  View_Cell view;
  view.add_fragment(data.add_text(""));
  EXPECT_EQ(view.get_text(), "");
  view.add_fragment(data.add_text("real"));
  EXPECT_EQ(shown(view), (std::vector<std::string>{"real"}));
  view.add_fragment(data.add_text(""));  // an empty one is not added to a shown cell
  EXPECT_EQ(view.fragment_count(), 1);

  Pdf_Text* again = data.add_text("real");
  view.add_fragment(again, /*skip_duplicates=*/true);
  EXPECT_EQ(view.fragment_count(), 1);
  EXPECT_EQ(again->marks[MARK_DUPLICATE], 1);
  view.add_fragment(again);  // without the option it shows
  view.add_fragment(again);  // but never twice
  EXPECT_EQ(view.fragment_count(), 2);
  EXPECT_EQ(view.get_text(), "real\u00A0real"_cp);
}

TEST(ViewCell, SplitOffIsolatesAPieceAcrossFragments) {
  Cell_Fixture f({"KNR 2-01", "0101-01 rest"});
  Pdf_Text* piece = f.view.split_off("2-01\u00A00101-01"_cp);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->text, "2-010101-01");
  EXPECT_FALSE(f.view.holds(piece));  // the piece is left for the caller to show
  EXPECT_EQ(piece->owner, &f.data);
  EXPECT_EQ(shown(f.view), (std::vector<std::string>{"KNR ", " rest"}));

  View_Cell to;
  View_Cell::move_text(f.view, "rest", to);
  EXPECT_EQ(shown(to), (std::vector<std::string>{"rest"}));
  EXPECT_EQ(f.view.split_off("\u00A0\u00A0"_cp), nullptr);
  EXPECT_EQ(f.view.split_off("absent"), nullptr);
}

TEST(ViewCell, ResetKeepsAnEmptyFirstFragment) {
  Cell_Fixture f({"NR", "x", "y"});
  f.view.reset();
  EXPECT_EQ(shown(f.view), (std::vector<std::string>{""}));
  EXPECT_EQ(f.data.fragment_count(), 1);
}

// The data table of the ruled two-column fixture, with a view whose rows merge the
// data rows of one printed row (one key).
struct View_Fixture {
  Kv_Scripted_Ui ui;
  Pdf_Xml_Tree tree;
  Data_Table data;
  View_Table view;

  View_Fixture() {
    Kv_Ui_Scope scope(ui);
    EXPECT_TRUE(tree.load(fixture("two_column_table.xml")).ok());
    EXPECT_TRUE(data.build(tree).ok());
    view.source = &data;
    view.set_col_count(data.col_count());
    view.set_role_columns(Col_Roles{-1, -1, -1, -1, -1, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    View_Row* current = nullptr;
    for (Data_Row* d = data.first_row(); d; d = d->next_row()) {
      if (current == nullptr || current->key() != d->key) current = view.add_row();
      current->add_data_row(d);
    }
    view.mark_errors();
  }
};

TEST(ViewTable, ViewRowsMergeTheDataRowsOfOnePrintedRow) {
  View_Fixture f;
  ASSERT_EQ(f.view.row_count(), 2);
  View_Row* item = f.view.row_at(1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->rows.size(), 3u);
  EXPECT_EQ(item->key(), make_row_key(0, 120));
  EXPECT_EQ(item->get_cell_text(16), "1");
  EXPECT_EQ(item->get_cell_text(17), "Roboty  ziemne\u00A0wykop\u00A0ab cd"_cp);
  EXPECT_EQ(item->get_text(17), item->get_cell_text(17));
  EXPECT_EQ(f.view.role(ROLE_OPIS), 17);
  EXPECT_EQ(item->get_cell_text(f.view.role(ROLE_OPIS)), item->get_cell_text(17));

  // Editing the view edits the fragments the data cells own.
  item->set_cell_text(17, "Roboty  ziemne\u00A0wykopy\u00A0ab cd"_cp);
  EXPECT_EQ(item->rows[1]->cell(17)->fragment(0)->text, "wykopy");

  EXPECT_EQ(item->get_value(16, -1), 1.0);
  EXPECT_EQ(item->get_value(17, -1), -1.0);
  // Out of range: empty and ignored.
  EXPECT_EQ(item->get_text(99), "");
  item->set_text(99, "x");
  EXPECT_EQ(f.view.row_at(-1), nullptr);
  EXPECT_EQ(f.view.row_at(2), nullptr);
  View_Row stranger;
  EXPECT_EQ(f.view.row_index(&stranger), 2);
  EXPECT_EQ(f.view.row_index(item), 1);
}

TEST(ViewTable, MergeAndDeleteRowsTakeTheirDataRowsAlong) {
  View_Fixture f;
  View_Row* header = f.view.row_at(0);
  View_Row* item = f.view.row_at(1);
  item->flags.mat_inw = 1;
  header->merge(item);
  EXPECT_EQ(f.view.row_count(), 1);
  EXPECT_EQ(header->rows.size(), 4u);
  EXPECT_EQ(header->flags.mat_inw, 1);
  header->rebuild_texts();
  EXPECT_EQ(header->get_cell_text(16), "Nr\u00A01"_cp);

  EXPECT_EQ(f.view.delete_row(header), nullptr);
  EXPECT_EQ(f.view.row_count(), 0);
  EXPECT_EQ(f.data.first_row(), nullptr);  // the merged data rows went with it
}

// A merged row's cells show what adding the other row's fragments to a new cell shows,
// whether its slot was empty or not: empty fragments and, on request, repeats left out;
// an empty placeholder the row's cell showed gives way to them.
TEST(ViewTable, MergeShowsTheFragmentsANewCellWould) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // the other row's cell; "-" a fragment emptied later
    bool skip_duplicates;
    std::vector<std::string> shown_alone;   // into the empty slot or cell
    std::vector<std::string> shown_after;   // after the row's own "own"
  };
  const Case cases[] = {
      {"one fragment", {"a"}, false, {"a"}, {"own", "a"}},
      {"several", {"a", "b"}, false, {"a", "b"}, {"own", "a", "b"}},
      {"an empty last one", {"a", "-"}, false, {"a"}, {"own", "a"}},
      {"an empty first one", {"-", "b"}, false, {"b"}, {"own", "b"}},
      {"a repeat shown", {"a", "a"}, false, {"a", "a"}, {"own", "a", "a"}},
      {"a repeat skipped", {"a", "a"}, true, {"a"}, {"own", "a"}},
      {"one fragment, repeats skipped", {"a"}, true, {"a"}, {"own", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's slot: empty, a cell showing nothing, a cell showing "own", a cell showing
    // an empty placeholder.
    for (const int slot : {0, 1, 2, 3}) {
      SCOPED_TRACE(slot);
      const bool own = slot == 2;
      Data_Table data;
      View_Table view;
      view.source = &data;
      view.skip_duplicates = c.skip_duplicates;
      view.set_col_count(18);
      Data_Cell owner;
      View_Row* row = view.add_row();
      View_Row* other = view.add_row();
      if (slot > 0) row->cell_create(17);
      if (own) row->cell(17)->add_fragment(owner.add_text("own"));
      if (slot == 3) row->cell(17)->add_fragment(owner.add_text(""));
      View_Cell* source = other->cell_create(17);
      source->span = 2;
      std::vector<Pdf_Text*> emptied;
      for (const std::string& t : c.texts) {
        Pdf_Text* f = owner.add_text(t == "-" ? "x" + std::to_string(emptied.size()) : t);
        source->add_fragment(f);
        if (t == "-") emptied.push_back(f);
      }
      for (Pdf_Text* f : emptied) f->text.clear();
      source->rebuild_text();
      row->merge(other);
      ASSERT_EQ(view.row_count(), 1);
      const View_Cell* merged = row->cell(17);
      ASSERT_NE(merged, nullptr);
      EXPECT_EQ(shown(*merged), own ? c.shown_after : c.shown_alone);
      EXPECT_EQ(merged->span, 0);     // merging takes no span
      EXPECT_EQ(row->cell_count(), 18);
      if (!own) {
        EXPECT_EQ(merged->text(), "");  // not built yet, as in a new cell
      }
    }
  }
}

TEST(ViewTable, InsertedRowOwnsItsOwnDataRow) {
  View_Fixture f;
  View_Row* item = f.view.row_at(1);
  View_Row* added = f.view.insert_row(item);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(f.view.row_index(added), 1);
  EXPECT_EQ(added->inserted, 1);
  ASSERT_EQ(added->rows.size(), 1u);
  EXPECT_EQ(added->rows[0]->inserted, 1);
  EXPECT_EQ(added->rows[0]->next_row(), item->rows[0]);
  added->set_cell_text(17, "new");
  EXPECT_EQ(added->rows[0]->cell(17)->fragment(0)->text, "new");
  View_Row* first = f.view.insert_row(nullptr);
  EXPECT_EQ(f.view.first_root(), first);
  EXPECT_EQ(f.data.first_row(), first->rows[0]);
}

TEST(ViewTable, ColumnsMapPositionsToDataColumns) {
  View_Table t;
  t.set_col_count(4);
  EXPECT_EQ(t.map_column(2), 2);
  EXPECT_EQ(t.map_column(9), 9);   // no record: the position itself
  EXPECT_TRUE(t.column_visible(9));
  t.swap_columns(1, 3);
  EXPECT_EQ(t.map_column(1), 3);
  EXPECT_EQ(t.find_column(3), 1);
  EXPECT_EQ(t.find_column(7), 7);
  t.set_column_visible(3, false);  // the record at position 3 (data column 1)
  // Visibility belongs to data columns: position 1 shows data column 3.
  EXPECT_TRUE(t.column_visible(3));
  t.set_column_visible(1, false);
  EXPECT_FALSE(t.column_visible(3));
  t.delete_column(3);  // the last position: data column 1 goes, indices above it drop
  EXPECT_EQ(t.col_count(), 3);
  EXPECT_EQ(t.map_column(1), 2);
  t.delete_column(1);  // the highest data column: no index lies above it
  EXPECT_EQ(t.map_column(0), 0);
  EXPECT_EQ(t.map_column(1), 1);
}

TEST(ViewTable, DeleteColumnRemovesItFromEveryDataRow) {
  View_Fixture f;
  // A data row that no view row shows.
  auto* hidden = static_cast<Data_Row*>(f.data.append_row(std::make_unique<Data_Row>(f.data.col_count())));
  hidden->cell_create(17)->add_text("hidden opis");
  f.view.delete_column(16);
  EXPECT_EQ(f.data.col_count(), 17);
  EXPECT_EQ(f.data.get_col_type(16), COL_OPIS);
  EXPECT_EQ(hidden->cell(16)->fragment(0)->text, "hidden opis");
  View_Row* item = f.view.row_at(1);
  item->rebuild_texts();
  EXPECT_EQ(item->get_cell_text(16), "Roboty  ziemne\u00A0wykop\u00A0ab cd"_cp);
}

TEST(ViewTable, RoleColumnsComeFromTheChoiceElseTheDefaults) {
  View_Table t;
  Col_Roles chosen;
  chosen.fill(-1);
  chosen[COL_OPIS] = 18;
  chosen[COL_NR] = 16;
  t.set_role_columns(chosen);
  struct Row { const char* name; Role_Index role; int column; };
  const Row rows[] = {
      {"chosen description", ROLE_OPIS, 18},
      {"chosen number", ROLE_NR, 16},
      {"default row kind", ROLE_TYP, 0},
      {"default basis", ROLE_PODSTAWA, 3},
      {"default quantity", ROLE_ILOSC, 8},
      {"default unit: none", ROLE_JM, -1},
      {"default individual code", ROLE_KOD_INDYW, 15},
      {"default investor quantity", ROLE_ILOSC_INW, 14},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(t.role(r.role), r.column);
  }
  EXPECT_EQ(t.role_column(COL_ILOSC_JEDN), -1);
  EXPECT_EQ(t.role_column(COL_OPIS), 18);
}

TEST(ViewTable, ErrorMarkRaisesTheErrorsFlag) {
  View_Fixture f;
  EXPECT_FALSE(f.view.has_errors());
  View_Row* item = f.view.row_at(1);
  item->flags.niezidentyfikowany = 1;
  f.view.mark_errors();
  EXPECT_TRUE(f.view.has_errors());
  std::string attributes;
  item->attribute_text(attributes);
  EXPECT_NE(attributes.find(ERROR_MARK_NAME), std::string::npos);
  EXPECT_EQ(attributes, "niezidentyfikowany nakład pomocniczy\n"_cp);
  f.view.finish();
  EXPECT_EQ(f.view.any_attributes, 1);
  EXPECT_TRUE(f.view.column_visible(17));
  EXPECT_FALSE(f.view.column_visible(5));  // reserved and empty
  item->flags.niezidentyfikowany = 0;
  f.view.mark_errors();
  EXPECT_FALSE(f.view.has_errors());
}

// Marking errors and finishing in one walk gives what the two calls give: a column shows
// when some row's cell there holds text (also only the last row's), not for a cell of
// empty fragments alone.
TEST(ViewTable, OneWalkMarksAndFinishesAsTheTwoCalls) {
  struct Setup {
    Data_Cell owner;
    View_Table view;
    Setup() {
      view.set_col_count(20);
      View_Row* first = view.add_row();
      View_Row* second = view.add_row();
      View_Row* last = view.add_row();
      first->cell_create(17)->add_fragment(owner.add_text("opis"));
      first->cell_create(18)->add_fragment(owner.add_text(""));
      View_Cell* both = second->cell_create(16);
      both->add_fragment(owner.add_text("a"));
      both->add_fragment(owner.add_text("b"));
      Pdf_Text* emptied = owner.add_text("c");
      both->add_fragment(emptied);
      emptied->text.clear();
      second->flags.mat_inw = 1;
      last->cell_create(19)->add_fragment(owner.add_text("x"));
      last->flags.rozne_wartosci = 1;
    }
  };
  Setup apart, together;
  apart.view.mark_errors();
  apart.view.finish();
  together.view.mark_errors_and_finish();
  for (const Setup* s : {&apart, &together}) {
    EXPECT_TRUE(s->view.has_errors());
    EXPECT_EQ(s->view.any_attributes, 1);
    EXPECT_EQ(s->view.row_at(1)->get_cell_text(16), "a\u00A0b"_cp);
    for (int c = 0; c < 20; ++c) {
      SCOPED_TRACE(c);
      EXPECT_EQ(s->view.column_visible(c), c == 16 || c == 17 || c == 19);
    }
  }
}

// Writing into a role's cell: an empty cell gets a fragment owned by the row's first data
// row (no data row, nothing holds the text); no-break spaces become blanks.
TEST(RoleCells, ReplaceWritesIntoTheFirstDataRowsCell) {
  struct Case {
    const char* name;
    bool data_row;
    const char* before;  // what the cell shows first; NULL: no fragment
    std::string text;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"a kind code", true, nullptr, "R", {"R"}},
      {"a no-break space", true, nullptr, "a\u00A0b"_cp, {"a b"}},
      {"an empty text", true, nullptr, "", {""}},
      {"over a fragment", true, "x", "R", {"R"}},
      {"without a data row", false, nullptr, "R", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data_Table data;
    data.set_col_count(18);
    View_Table view;
    view.source = &data;
    view.set_col_count(18);
    view.set_role_columns(Col_Roles{-1, -1, -1, -1, -1, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    View_Row* row = view.add_row();
    Data_Row* d = nullptr;
    if (c.data_row) {
      d = static_cast<Data_Row*>(data.append_row(std::make_unique<Data_Row>(18)));
      row->rows.push_back(d);
    }
    if (c.before) row->cell_create(17)->add_fragment(d->cell_create(17)->add_text(c.before));
    Role_Cells(*row, view).replace(ROLE_OPIS, c.text);
    const View_Cell* cell = row->cell(17);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(shown(*cell), c.shown);
    EXPECT_EQ(cell->text(), c.shown.empty() ? "" : c.shown.front());
    if (d) {
      ASSERT_EQ(cell->fragment_count(), 1);
      EXPECT_EQ(cell->fragment(0)->owner, d->cell(17));
      EXPECT_EQ(d->cell(17)->fragment_count(), 1);
    }
  }
}

TEST(ViewRow, KindFromTheTypColumn) {
  View_Fixture f;  // role "Typ": data column 0 by default
  View_Row* item = f.view.row_at(1);
  EXPECT_TRUE(item->has_kind(ROW_NONE));
  item->set_cell_text(0, row_type_code(ROW_NR));
  EXPECT_TRUE(item->is_resource());
  EXPECT_FALSE(item->is_item());
  item->set_cell_text(0, row_type_code(ROW_U));
  EXPECT_TRUE(item->is_item());
  EXPECT_TRUE(item->has_kind(ROW_U));
  View_Row loose(4);  // in no table: no "Typ" column
  EXPECT_FALSE(loose.has_kind(ROW_NONE));
}

TEST(ViewRow, MoveCellLeavesAnEmptyFragmentOfTheSameOwner) {
  View_Fixture f;
  View_Row* item = f.view.row_at(1);
  Data_Cell* owner = item->rows[0]->cell(16);
  item->move_cell(16, 5);
  item->rebuild_texts();
  EXPECT_EQ(item->get_cell_text(5), "1");
  EXPECT_EQ(item->get_cell_text(16), "");
  ASSERT_EQ(item->cell(16)->fragment_count(), 1);
  EXPECT_EQ(item->cell(16)->fragment(0)->owner, owner);
  EXPECT_EQ(item->cell(16)->fragment(0)->origin_col, 16);

  item->copy_cell(17, 6);  // shown twice; deleting the row frees each fragment once
  item->delete_column(17);
  item->rebuild_texts();
  EXPECT_EQ(item->get_cell_text(16), "");
  EXPECT_EQ(f.view.delete_row(item), nullptr);
}

}  // namespace

namespace {

// Data cells replaced under a view (undo assigns, merges, moves) keep what the view
// still shows alive until the view is rebuilt; the sanitizers check every access.
TEST(ViewTable, ViewCellsOutliveReplacedDataCellsSafely) {
  View_Fixture f;
  View_Row* item = f.view.row_at(1);
  Data_Row* line = item->rows[1];  // "wykop"

  Data_Row snapshot(line->cell_count());
  snapshot.assign(*line);
  line->cell(17)->set_text("changed");
  line->assign(snapshot);           // as an undo does
  line->merge_cells(17, 16);        // the source cell is dropped
  line->move_cells({{16, 17}});
  item->rebuild_texts();            // reads the fragments it still points at
  EXPECT_EQ(item->get_cell_text(17), "Roboty  ziemne\u00A0wykop\u00A0ab cd"_cp);
  EXPECT_EQ(f.view.delete_row(item), nullptr);
}

}  // namespace
