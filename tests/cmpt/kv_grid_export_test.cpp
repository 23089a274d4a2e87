/*
 * Exports a column grid to CSV and to an Excel workbook, then checks the files byte by byte or
 * through a workbook dump. The functions that turn one cell's text into a CSV field, a number or
 * workbook text are checked first, on their own, from tables of cases. The export tests then build
 * a Sample_Grid, whose draw handler serves cells from one constant map, write into a temporary
 * folder and compare the result with what the map and the colour scheme call for. File choosing
 * and shell opening go through hooks that capture a test's locals, so the old hooks must be put
 * back before those locals go away.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "cmpt/kv_grid_export.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/vcl/kv_save_dialog.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/workbook/xls_workbook.h"
#include "support/grid_scheme.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/xls_dump.h"
#include "platform/win/codepage.h"

using namespace vcl;
using test_support::dump_workbook;
using test_support::Temp_Dir;

namespace {

// Quoting depends on the format as well as the text: only a right-aligned field without
// DT_WORDBREAK stands bare, and only while it holds no ';', quote, CR or LF. So "12,5" gives 12,5;
// when right-aligned but "12,5"; once wrapping is added. The closing ';' is part of the field,
// which is why an empty right-aligned cell still yields ";".
TEST(Grid_Export_Pieces, CsvFields) {
  struct Row { const char* name; const char* text; long format; const char* field; };
  const Row rows[] = {
      {"plain text is quoted", "Opis", DT_WORDBREAK, "\"Opis\";"},
      {"a quote is doubled", "Rura \"PCV\"", DT_WORDBREAK, "\"Rura \"\"PCV\"\"\";"},
      {"right-aligned stands bare", "12,5", DT_RIGHT, "12,5;"},
      {"right-aligned and wrapped is quoted", "12,5", DT_RIGHT | DT_WORDBREAK, "\"12,5\";"},
      {"right-aligned with ';'", "1;2", DT_RIGHT, "\"1;2\";"},
      {"right-aligned with '\"'", "5\"", DT_RIGHT, "\"5\"\"\";"},
      {"right-aligned with CR", "1\r2", DT_RIGHT, "\"1\r2\";"},
      {"right-aligned with LF", "1\n2", DT_RIGHT, "\"1\n2\";"},
      {"empty right-aligned", "", DT_RIGHT, ";"},
      {"nothing trimmed", "  a ", 0, "\"  a \";"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(csv_field(r.text, r.format), r.field);
  }
}

// One sign is accepted, in front, and at most one decimal separator. "1.5" passes because the
// point counts as a separator beside the comma, and for the same reason "1.234,5" has two and is
// no number. Nothing is read from a partly numeric text: "12 szt." gives nullopt, not 12.
TEST(Grid_Export_Pieces, NumbersOnlyWhenTheWholeTextIsOne) {
  struct Row { const char* name; const char* text; std::optional<double> value; };
  const Row rows[] = {
      {"groups with a non-breaking space", "1\u00A0234,50"_cp, 1234.5},
      {"groups with a blank", "1 234,5", 1234.5},
      {"negative", "-5", -5.0},
      {"leading plus", "+7", 7.0},
      {"zero", "0,00", 0.0},
      {"plus inside", "1+2", std::nullopt},
      {"minus at the end", "5-", std::nullopt},
      {"a unit after it", "12 szt.", std::nullopt},
      {"two separators", "1,2,3", std::nullopt},
      {"a point reads as the separator too", "1.5", 1.5},
      {"a point as thousands separator", "1.234,5", std::nullopt},
      {"sign alone", "-", std::nullopt},
      {"empty", "", std::nullopt},
      {"long digits", "12345678901234567890", 12345678901234567890.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(cell_number(r.text, ','), r.value);
  }
}

// Markup is dropped only when the text starts with the byte 0xFE; without it '<' is ordinary text.
TEST(Grid_Export_Pieces, WorkbookTextTrimmedAndMarkupDropped) {
  struct Row { const char* name; const char* text; const char* stored; };
  // The literal "\xFE" "a<b" is in two pieces because a hex escape takes in every hex digit after
  // it, and 'a' is one. "\xFE<b>" needs no split, since '<' ends the escape.
  const Row rows[] = {
      {"blanks and controls trimmed", " \t a b\r\n", "a b"},
      {"formatted text loses marker and markup", "\xFE<b>Gruby</b> i <i>ko</i>niec", "Gruby i koniec"},
      {"an unclosed tag runs to the end", "\xFE" "a<b", "a"},
      {"plain '<' stays", "a < b", "a < b"},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(workbook_cell_text(r.text), r.stored);
  }
}

// The library's scheme, a decimal comma and no save dialog left behind.
struct Export_Scope : Scheme_Scope {
  // The number cases in the sample, such as "12,5", are read as numbers only under this separator.
  Export_Scope() { kv_set_decimal_separator(','); }
  // SaveDialog is static and FromTheMenu points it at a local dialog, so it must be cleared or the
  // next test would find a dangling pointer.
  ~Export_Scope() { KV_column_grid::SaveDialog = nullptr; }
};

// What the map says about one cell. A format or type of 0 or more replaces the grid's own, while
// state holds bits added to those the grid passes in, so 0 changes nothing.
struct Cell_Data {
  const char* text;
  long format = -1;  // -1: the grid's own
  long state = 0;
  long type = -1;    // -1: the grid's own
};

// Positions: 0 row numbers, 1 "Opis", 2 hidden, 3 "Ilość", 4 "Uwagi". Row 0 is the
// header; row 3 is dropped from the workbook; row 5 is hidden.
const std::map<std::pair<int, int>, Cell_Data>& sample_cells() {
  // Keys are {position, row}, column first. Position 2 has text only in rows 0 and 1, to show up
  // if a hidden column leaks into an export. In row 2 the three visible cells all carry 0x20 and
  // are expected back as one merged area.
  static const std::map<std::pair<int, int>, Cell_Data> cells = {
      {{1, 0}, {"Opis"}}, {{2, 0}, {"UKRYTE"}}, {{3, 0}, {"Ilość"_cp}}, {{4, 0}, {"Uwagi"}},
      {{1, 1}, {"Rura \"PCV\" 110"}}, {{2, 1}, {"UKRYTE"}}, {{3, 1}, {"12,5", DT_RIGHT}},
      {{4, 1}, {"ąę"_cp, -1, cs_bold | cs_strike_out}},
      {{1, 2}, {"\xFE<b>scalone</b>", -1, 0x20}}, {{3, 2}, {"też"_cp, DT_RIGHT, 0x20}}, {{4, 2}, {"koniec", -1, 0x20}},
      {{1, 3}, {"pominięty"_cp, -1, 0x400}}, {{3, 3}, {"-5", DT_RIGHT}}, {{4, 3}, {""}},
      {{1, 4}, {"a\r\nb", -1, cs_disabled}}, {{3, 4}, {"5-", DT_RIGHT}}, {{4, 4}, {"1;2", DT_RIGHT, 0, gct_element_name}},
      {{1, 5}, {"ukryty wiersz"}}, {{3, 5}, {"", DT_RIGHT}}, {{4, 5}, {""}},
  };
  return cells;
}

// One entry for each of the five positions; the number is the width in pixels and the last member
// hides the column.
const GRID_COLUMN sample_columns[] = {
    {"", "", 30, false}, {"Opis", "", 120, false}, {"Ukryta", "", 50, true}, {"Ilość"_cp, "", 64, false},
    {"Uwagi", "", 90, false},
};

// Members are destroyed in reverse order, so the form goes before the scheme it was built under.
// The draw handler captures this, so a Sample_Grid must stay where it was constructed.
struct Sample_Grid {
  Export_Scope scheme;
  TForm form{nullptr};
  KV_column_grid* grid = new KV_column_grid(&form);
  // Collects the sender of every handler call, so that a test can check which object the handler
  // was given.
  std::vector<TObject*> senders;

  explicit Sample_Grid(int cols = 5, int rows = 6) {
    INIT_GRID init;
    init.col_count = cols;
    init.row_count = rows;
    init.fixed_cols = 1;
    init.fixed_rows = 1;
    std::strcpy(init.id, "Eksport");
    grid->UseDefaultEditor = true;  // else every cell without an editor shows as disabled
    // The column table has exactly five entries, so a grid of another width must not be given it.
    if (cols == 5) grid->init_grid(&init, sample_columns);
    else grid->init_grid(&init);
    // The arguments passed by reference hold the grid's defaults on entry; whatever the handler
    // leaves alone stays in force.
    grid->OnDrawCellSetData = [this](TObject* sender, int col, int row, TRect&, long& state, long& type,
                                     std::string& text, long& format, long&, bool) {
      senders.push_back(sender);
      // Row numbers are made up here, which lets a grid of any height have content. Being
      // right-aligned, they reach the workbook as numbers: row 4 becomes "number 4.0". The corner
      // cell {0, 0} falls through to the map, has no entry there and stays empty.
      if (col == 0 && row > 0) {
        text = std::to_string(row);
        format = DT_RIGHT;
        return;
      }
      const auto it = sample_cells().find({col, row});
      if (it == sample_cells().end()) return;
      text = it->second.text;
      if (it->second.format >= 0) format = it->second.format;
      if (it->second.type >= 0) type = it->second.type;
      state |= it->second.state;
    };
    grid->UpdateView();
    // Only the standard six-row sample gets special heights: a taller row 1 for the size check and
    // a hidden row 5.
    if (rows == 6) {
      grid->SetRowHeights(1, 40);
      grid->SetRowHeights(5, -1);
    }
  }
};

TEST(Grid_Export, CsvByteExact) {
  Sample_Grid sample;
  Temp_Dir dir;
  const std::string path = dir.file("tabela.csv");
  ASSERT_TRUE(sample.grid->export_to_csv(path));
  EXPECT_EQ(test_support::read_file(path),
            test_support::read_file(test_support::source_dir() / "tests/cmpt/fixtures/grid_export.csv"));
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(sample.senders.empty());
  for (TObject* sender : sample.senders) EXPECT_EQ(sender, sample.grid);  // the handler learns its grid
}

// Lines set by the handler replace the grid's own content and are written as they are, each ended
// with CR LF; no quoting or ';' is added.
TEST(Grid_Export, CsvFromTheHandlersLines) {
  Sample_Grid sample;
  sample.grid->OnExportCSV = [](TObject*, std::vector<std::string>& lines) { lines = {"a;b", "ą"_cp}; };
  Temp_Dir dir;
  ASSERT_TRUE(sample.grid->export_to_csv(dir.file("own.csv")));
  EXPECT_EQ(test_support::read_file(dir.file("own.csv")), "a;b\r\ną\r\n"_cp);
}

TEST(Grid_Export, WorkbookAsAnOutsideReaderSeesIt) {
  Sample_Grid sample;
  KV_column_grid& g = *sample.grid;
  Temp_Dir dir;
  const std::string path = dir.file("tabela.xls");
  ASSERT_TRUE(g.export_to_xls(path));
  const auto d = dump_workbook(path);
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_FALSE(d.has("log")) << d["log"];

  // Goes through ColorToRGB first because a TColor may name a system colour instead of holding RGB
  // values. Six hex digits and the terminator fit in the 8 bytes.
  auto hex = [](TColor c) {
    c = ColorToRGB(c);
    char s[8];
    std::snprintf(s, sizeof s, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return std::string(s);
  };
  // Expected colours come from the scheme's own table, so most of the rows below follow a change
  // of scheme by themselves.
  const TEXT_ELEM* te = KV_common_grid::DefElems();
  const std::string header_fill = "1 " + hex(te[1].back_color);
  // Output rows: grid rows 0, 1, 2, 4, 5 (3 is dropped); columns: positions 0, 1, 3, 4.
  struct Row { const char* key; std::string value; };
  // Keys count output rows and columns from 0, row first, after dropped rows and hidden columns
  // are gone: cell:3:2 is grid row 4, position 3. A merge reads first row, last row, first column,
  // last column. That cell also shows that right alignment alone makes no number: "5-" keeps the
  // General format but is stored as text.
  const Row rows[] = {
      {"sheet", "5 4"},
      {"cell:0:0", "text "},
      {"xf:0:1", "h=center v=top wrap=1 fmt=@"},
      {"cell:0:1", "text Opis"},
      {"cell:0:2", "text Ilo\u015b\u0107"},   // a hidden column leaves no gap
      {"font:0:1", "Tahoma 160 400 0 0 " + hex(te[1].text_color)},
      {"fill:0:1", header_fill},
      {"cell:1:0", "number 1.0"},
      {"xf:1:0", "h=right v=top wrap=0 fmt=General"},
      {"cell:1:1", "text Rura \"PCV\" 110"},
      {"xf:1:1", "h=general v=top wrap=1 fmt=@"},
      {"font:1:1", "Tahoma 160 400 0 0 000000"},
      {"fill:1:1", "1 ffffff"},
      {"border:1:1", "1/8 1/8 1/8 1/8"},
      {"cell:1:2", "number 12.5"},
      {"xf:1:2", "h=right v=top wrap=0 fmt=General"},
      {"cell:1:3", "text \u0105\u0119"},
      {"font:1:3", "Tahoma 160 700 0 1 000000"},
      {"cell:2:1", "text scalone"},
      {"cell:2:2", "text te\u017c"},
      {"merge:0", "2 2 1 3"},                 // three neighbours, one area
      {"cell:3:0", "number 4.0"},             // grid row 3 left no empty row
      {"cell:3:1", "text a\\r\\nb"},
      {"fill:3:1", "1 e9f1fa"},               // the scheme's colour, exact from entry 29
      {"cell:3:2", "text 5-"},
      {"xf:3:2", "h=right v=top wrap=0 fmt=General"},
      {"cell:3:3", "text 1;2"},
      {"font:3:3", "Arial 200 700 0 0 ff0000"},
      {"cell:4:1", "text "},                  // present behaviour: a hidden row's cells come empty, as the grid gives them
      {"rowpx:4", "hidden"},
      {"palette:24", hex(te[9].text_color)},  {"palette:25", hex(te[9].back_color)},
      {"palette:26", hex(te[4].text_color)},  {"palette:27", hex(te[4].back_color)},
      {"palette:28", hex(te[8].text_color)},  {"palette:29", hex(te[8].back_color)},
      {"palette:30", hex(te[5].text_color)},  {"palette:31", hex(te[5].back_color)},
      {"palette:32", hex(te[14].text_color)}, {"palette:33", hex(te[14].back_color)},
      {"palette:34", hex(te[2].text_color)},  {"palette:35", hex(te[2].back_color)},
      {"palette:36", hex(te[1].text_color)},  {"palette:37", hex(te[1].back_color)},
      {"palette:38", hex(te[15].text_color)}, {"palette:39", hex(te[15].back_color)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(d[r.key], r.value);
  }
  EXPECT_FALSE(d.has("merge:1"));  // the last position merges nothing
  // Sizes within a pixel of the grid's.
  const int positions[] = {0, 1, 3, 4};
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(std::stoi(d["colpx:" + std::to_string(c)]), g.ColWidths(positions[c]), 1);
  }
  // Output row 3 is grid row 4, because row 3 was dropped. Hidden row 5 has no height to compare
  // and is checked above as "hidden".
  const int grid_rows[] = {0, 1, 2, 4};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_NEAR(std::stoi(d["rowpx:" + std::to_string(r)]), g.RowHeights(grid_rows[r]), 1);
  }
}

// The flagged cell at position 3 has no visible neighbour to its right any more, so the merged
// area ends with it at output column 2 instead of 3.
TEST(Grid_Export, LastVisibleCellMergesNothing) {
  Sample_Grid sample;
  sample.grid->setColHidden(4, true);  // "też" at position 3 is now the last one shown
  Temp_Dir dir;
  ASSERT_TRUE(sample.grid->export_to_xls(dir.file("tabela.xls")));
  const auto d = dump_workbook(dir.file("tabela.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_EQ(d["sheet"], "5 3");
  EXPECT_EQ(d["merge:0"], "2 2 1 2");
  EXPECT_FALSE(d.has("merge:1"));
}

TEST(Grid_Export, WorkbookFromTheHandler) {
  Sample_Grid sample;
  // set_number takes the column before the row, the reverse of the dump's keys, so (2, 3) is read
  // back as cell:3:2. The sheet then measures 4 rows by 3 columns.
  sample.grid->OnExportXLS = [](TObject*, xls::XlsWorkbook& book) { book.sheet().set_number(2, 3, 7.5); };
  Temp_Dir dir;
  ASSERT_TRUE(sample.grid->export_to_xls(dir.file("own.xls")));
  const auto d = dump_workbook(dir.file("own.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_EQ(d["sheet"], "4 3");
  EXPECT_EQ(d["cell:3:2"], "number 7.5");
  EXPECT_NE(d["palette:29"], "ffffff");  // the scheme's colours are there for the handler too
}

// Each case is one past a limit of the xls format, 256 columns by 65,536 rows. The refusal has to
// leave no file behind and show exactly one error.
TEST(Grid_Export, GridPastTheSheetsLimitsIsRefused) {
  struct Row { const char* name; int cols, rows; };
  const Row rows[] = {{"257 columns", 257, 2}, {"65,537 rows", 1, 65537}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope ui_scope(ui);
    Sample_Grid sample(r.cols, r.rows);
    Temp_Dir dir;
    EXPECT_FALSE(sample.grid->export_to_xls(dir.file("big.xls")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].text, grid_too_large_for_xls);
    EXPECT_EQ(ui.dialogs[0].title, "Błąd"_cp);
    EXPECT_EQ(ui.dialogs[0].flags, unsigned(kv_mb_ok | kv_mb_icon_error));
  }
}

// The counterpart of the refusal above: exactly 65,536 rows must pass. The only column is position
// 0, so the last cell holds its own row number, 65535.
TEST(Grid_Export, LastRowsOfTheSheetFit) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope(ui);
  Sample_Grid sample(1, 65536);
  Temp_Dir dir;
  EXPECT_TRUE(sample.grid->export_to_xls(dir.file("full.xls")));
  EXPECT_TRUE(ui.dialogs.empty());
  const auto d = dump_workbook(dir.file("full.xls"), true);
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_EQ(d["cell:65535:0"], "number 65535.0");
}

// The menu entry end to end: the save dialog's answer, the file written and then, only
// after a good write and when the box is on, opened.
TEST(Grid_Export, FromTheMenu) {
  // The chosen names have no extension; the filter decides it, 1 giving .xls and 2 giving .csv.
  // The folder "brak" is never created, which is what makes those two writes fail.
  struct Row {
    const char* name;
    const char* chosen;   // nullptr: the dialog is cancelled
    int filter;           // as the user leaves it
    bool open_afterwards;
    const char* written;  // the file expected, nullptr for none
    bool opened;
    bool failure_shown;
  };
  const Row rows[] = {
      {"workbook, opened", "tabela", 1, true, "tabela.xls", true, false},
      {"csv, opened", "tabela", 2, true, "tabela.csv", true, false},
      {"not opened when the box is off", "tabela", 1, false, "tabela.xls", false, false},
      {"failed workbook opens nothing", "brak/tabela", 1, true, nullptr, false, true},
      {"failed csv opens nothing", "brak/tabela", 2, true, nullptr, false, true},
      {"cancelled", nullptr, 1, true, nullptr, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope ui_scope(ui);
    Sample_Grid sample;
    Temp_Dir dir;
    KV_save_dialog dialog(nullptr);
    dialog.OpenAfterwards = r.open_afterwards;
    // The dialog is declared after the sample and so dies first; the sample's scope then clears
    // this pointer.
    KV_column_grid::SaveDialog = &dialog;
    std::string offered;
    // Answers in the user's place. The hook receives a const dialog, yet the user's choice of
    // filter is kept in the dialog itself, hence the const_cast. FileName is noted before any
    // answer, so it is the name the grid proposed.
    auto old_dialog = set_file_dialog_hook([&](File_Dialog_Kind, const TOpenDialog* d) -> std::optional<std::string> {
      offered = d->FileName;
      EXPECT_EQ(d->Filter, "Arkusz kalkulacyjny Excel|*.xls|Pliki CSV|*.csv");
      if (!r.chosen) return std::nullopt;
      const_cast<TOpenDialog*>(d)->FilterIndex = r.filter;
      return dir.file(r.chosen);
    });
    std::vector<std::string> opened;
    // Only records the path and reports success; no program is started.
    auto old_shell = set_shell_open_hook([&](const std::string& path) {
      opened.push_back(path);
      return true;
    });
    sample.grid->button_click(sample.grid->menu_item(1));
    // Both hooks refer to locals of this pass of the loop, so they are taken out before the pass
    // ends.
    set_file_dialog_hook(old_dialog);
    set_shell_open_hook(old_shell);

    EXPECT_EQ(offered, sample.grid->get_grid_title());
    if (r.written) {
      EXPECT_TRUE(std::filesystem::exists(dir.file(r.written)));
      // Exactly one entry, so a leftover temporary file would fail the test too.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    EXPECT_EQ(opened.size(), r.opened ? 1u : 0u);
    if (r.opened && !opened.empty()) {
      EXPECT_EQ(opened[0], dir.file(r.written));
    }
    ASSERT_EQ(ui.dialogs.size(), r.failure_shown ? 1u : 0u);
    if (r.failure_shown) {
      EXPECT_EQ(ui.dialogs[0].text, loc_text("grid.cant_write_file"));
    }
  }
}

// SaveDialog is null here, as Export_Scope leaves it after every test. The hook is there to prove
// that the click never gets as far as asking for a file name, and that no error is shown either.
TEST(Grid_Export, MenuWithoutSaveDialogDoesNothing) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope(ui);
  Sample_Grid sample;
  bool asked = false;
  auto old_dialog = set_file_dialog_hook([&](File_Dialog_Kind, const TOpenDialog*) -> std::optional<std::string> {
    asked = true;
    return std::nullopt;
  });
  sample.grid->button_click(sample.grid->menu_item(1));
  set_file_dialog_hook(old_dialog);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(ui.dialogs.empty());
}

}  // namespace
