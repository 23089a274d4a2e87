#pragma once
// The column rules of the step-2 page, without the grid: every grid column's type and
// check box, the column-role table that the recognition reads, the typing, ordering and
// layout of a full fill, "Rozpoznaj typ kolumny", and the positions the estimate reads.
// The page is this class plus the grid that shows its decisions; the conversion road
// runs it alone, as a user who presses nothing.
//
// Grid geometry: grid columns 0 (row numbers) and 1 ("Info") belong to the page; grid
// column c from 2 up shows display position c - 2 of the view.
#include <array>
#include <vector>

#include "recognition/col_type.h"
#include "recognition/recognize_context.h"
#include "recognition/view_table.h"

// Grid column of display position 0, which no column swap moves.
inline constexpr int STEP2_FIRST_DATA_COLUMN = 2;
// Width of an untyped data column, in pixels.
inline constexpr int STEP2_UNTYPED_WIDTH = 50;
// Width of every column type, in pixels.
extern const std::array<int, COL_TYPE_COUNT> step2_default_column_widths;

// The display position of the column that carries each column type; -1 when no column
// carries it, or its column is unticked or hidden.
using Type_Positions = std::array<int, COL_TYPE_COUNT>;

class Step2_Columns {
public:
  // One grid column as the page lays it out.
  struct Column {
    int type = COL_NONE;       // column type, -1 none; a type stands in one column at most
    bool checked = true;       // ticked for use: its check box in header row 0
    int width = STEP2_UNTYPED_WIDTH;  // pixels; kept while the column is hidden
    bool hidden = false;
    bool operator==(const Column&) const = default;
  };

  // role_table is the column-role table the page writes and every recognition pass of
  // fill reads; not owned, it must outlive this object.
  explicit Step2_Columns(Col_Roles& role_table);
  Step2_Columns(const Step2_Columns&) = delete;
  Step2_Columns& operator=(const Step2_Columns&) = delete;

  bool cols_hidden = true;  // "Ukryj odznaczone kolumny": unticked columns are hidden

  // The page's fill: the recognition pass over all rows of source into view (under ctx,
  // reading this object's role table), then, when full, fresh columns (all ticked, none
  // typed) typed by the column map of ctx's current template and put in order of type;
  // then the layout. view and source are not owned and must outlive the next call.
  void fill(View_Table& view, Data_Table& source, bool full, const Recognition_Context& ctx);

  // Types from the template's column map: a map entry c (0 or more) types grid column
  // c + 2 when the grid has it. Every other column is left untyped.
  void apply_column_map(const PdfTemplate& t);
  // Gives grid column col the type (-1 clears it); the column that had the type loses
  // it; the role table is rebuilt from every typed column. An out-of-range column does
  // nothing.
  void set_column_type(int col, int type);
  // Exchanges two grid columns with everything they carry (the view's data columns,
  // widths, hidden states, check boxes, types). Refused (false) unless both lie from
  // grid column 3 up inside the grid and differ.
  bool swap_columns(int a, int b);
  // The full fill's ordering: among grid columns 3 and up, the typed columns other than
  // "Typ" take ascending order of type; untyped columns, "Typ" and grid column 2 stay.
  void order_by_type();
  // Widths, hiding and check boxes of the data columns; does nothing before a full fill.
  void layout_columns(bool full);
  // "Rozpoznaj typ kolumny": every column whose printout header named a type gets it,
  // from the last display position to the first; then the layout of a full fill and a
  // fill without full (the recognition runs again under the new roles). Does nothing
  // before a fill.
  void recognize_columns(const Recognition_Context& ctx);

  // Everything the columns hold, for undo to put back (the role table follows).
  struct State {
    std::vector<Column> columns;
    int stretch_column = -1;
    int stretch_min_width = 0;
    bool cols_hidden = true;
    bool operator==(const State&) const = default;
  };
  State state() const { return {columns_, stretch_column_, stretch_min_width_, cols_hidden}; }
  void restore(const State& s);
  // Hides or shows a grid column keeping its width (nothing outside the grid).
  void set_column_hidden(int c, bool hidden);

  // What the conversion into an estimate reads, from the current state.
  Type_Positions type_positions() const;

  int count() const { return static_cast<int>(columns_.size()); }  // ColCount; 0 before a fill
  // Grid column c; a default (untyped, ticked, shown) column outside the grid.
  const Column& column(int c) const;
  int column_type(int c) const { return column(c).type; }
  // The user ticks or unticks a column (nothing outside the grid).
  void set_column_checked(int c, bool checked);
  int stretch_column() const { return stretch_column_; }  // the "Opis" column fills the rest; -1 none
  int stretch_min_width() const { return stretch_min_width_; }
  const Col_Roles& roles() const { return roles_; }
  View_Table* view() const { return view_; }

private:
  void rebuild_roles();
  void resize(int grid_columns);
  bool inside(int c) const { return c >= 0 && c < count(); }

  Col_Roles& roles_;                // not owned
  View_Table* view_ = nullptr;      // not owned: the table the page shows
  std::vector<Column> columns_;     // by grid column
  int stretch_column_ = -1;
  int stretch_min_width_ = 0;
};
