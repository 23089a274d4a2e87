#pragma once
// What a grid's accessibility object says about its grid, worked out from what it reads
// of it; no widgets here (kv_grid_access.h hands the answers to Qt).
//
// Child ids: 0 is the grid itself; a cell (a row, with row select) is
// row * 1000 + column + 1, fixed rows and columns included. Only ids of cells inside the
// grid are children: row < RowCount and column < ColCount (ColCount itself counts as at
// most 1000, the ids having no room for more). The children in order are the cells row
// after row, or the rows with row select. Hidden columns (a width below 0) are no
// children: the table's columns are the shown ones, in order.
//
// Names: the grid's id for 0; a row's name lists every shown column's text, each after "\n- ";
// a cell's name is its text, announced once with its column's header ("Kolumna:" header
// ":" text) on the first read after the current column changed, when the header (the
// text in row 0) is not blank.
#include <optional>
#include <string>
#include <vector>

namespace grid_access {

inline constexpr int ids_per_row = 1000;
constexpr int child_id(int col, int row) { return row * ids_per_row + col + 1; }

struct Cell {
  int col = 0, row = 0;
  bool operator==(const Cell&) const = default;
};

// What the object reads of its grid.
class Source {
public:
  virtual ~Source() = default;
  virtual int col_count() const = 0;
  virtual int row_count() const = 0;
  virtual bool row_select() const = 0;
  virtual Cell current() const = 0;
  virtual bool focused() const = 0;
  virtual std::string grid_name() const = 0;                  // Windows-1250
  virtual std::string cell_text(int col, int row) const = 0;  // as drawn, Windows-1250
  virtual bool col_hidden(int col) const = 0;
  // A number that changes whenever the columns or their hidden states change; none when
  // the source cannot tell, and the shown columns are then counted at every question.
  virtual std::optional<unsigned> col_revision() const { return std::nullopt; }
};

class Model {
public:
  explicit Model(const Source& grid) : grid_(grid) {}

  // The upper bound of the ids: ColCount + RowCount * 1000.
  int id_bound() const;
  // The cell of a child id; none for 0 and for ids outside the grid.
  std::optional<Cell> cell_of(int id) const;
  bool is_child(int id) const { return id == 0 || index_of(id) >= 0; }

  int child_count() const;
  int id_at(int index) const;     // 0 for an index outside
  int index_of(int id) const;     // -1 for 0 and ids that are no child
  int table_cols() const;         // columns of the children's table (1 with row select)
  int table_col(int col) const;   // a shown grid column's place among them (0 with row select)

  int role(int id) const;         // 0 for ids that are no child
  unsigned state(int id) const;   // 0 for ids that are no child
  int focus_child() const;
  // Reading a cell may announce its header, and remembers the current column so.
  std::string name(int id);       // empty for ids that are no child

private:
  int cols() const;
  int shown_cols() const;
  int nth_shown_col(int n) const;  // -1 past the last
  // The shown grid columns in order, and each grid column's place among them (-1 when
  // hidden); kept while the source's column revision stands. A screen reader walking a
  // table asks for every cell, and each question needs them.
  struct Shown_Columns {
    std::vector<int> cols;
    std::vector<int> place;
  };
  const Shown_Columns& shown() const;
  const Source& grid_;
  mutable Shown_Columns shown_;
  mutable std::optional<unsigned> shown_revision_;
  int announced_col_ = 0;  // the current column when a header was last fetched
};

}  // namespace grid_access
