#pragma once
// The recognised table: a flat list of rows (the roots of a tree), each a vector of
// cells by data column, each cell a list of text fragments. Rows are owned by the
// table, cells by their rows, fragments by their data cells.
//
// Data columns 0 to 15 are reserved for what the recognition moves or extracts into
// fixed columns; the printout's columns start at FIRST_PRINTOUT_COLUMN.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kv/kvtxlib/smp_tree.h"
#include "platform/kv_status.h"
#include "recognition/pdf_cell.h"
#include "recognition/progress.h"

class Pdf_Table;
class Pdf_Xml_Node;
class Pdf_Xml_Tree;
class Table_Node;

inline constexpr int FIRST_PRINTOUT_COLUMN = 16;

// A row's key: the printed table it comes from and the top of its ruled row. Rows cut
// from one ruled row share it; keys order rows by table, then by top, for any page
// height. A key of -1 (an outside row of the first table) never joins another row.
using Row_Key = std::int64_t;
inline constexpr Row_Key NO_ROW_KEY = -1;
constexpr Row_Key make_row_key(std::int32_t table_number, std::int32_t top) {
  return static_cast<Row_Key>(table_number) * (Row_Key{1} << 32) + top;
}

class Row_Node : public Smp_Node {
public:
  explicit Row_Node(int cell_slots = 0) : slot_count_(std::max(cell_slots, 0)) {}
  ~Row_Node() override;  // keeps its table's last-appended row valid, deletes the cells

  std::int32_t kind_hint = -1;   // a ROW_TYPE given to the row directly, -1 none
  std::uint8_t inserted = 0;     // inserted by the user
  std::uint8_t in_resources = 0; // lies in the resource list of an item

  int cell_count() const { return slot_count_; }
  // Every column is a slot of the row.
  bool has_cols(std::initializer_list<int> cols) const {
    for (int c : cols)
      if (c < 0 || c >= cell_count()) return false;
    return true;
  }
  // NULL when the slot is empty or col is out of range.
  Pdf_Cell* cell_get(int col) const {
    // Unsigned, a negative col or one before the held slots lies beyond them too.
    const unsigned i = static_cast<unsigned>(col) - static_cast<unsigned>(first_held_);
    return i < stored_ ? slots_[i] : nullptr;
  }
  // Grows the slots to col + 1 and makes the cell when the slot is empty; NULL for a
  // negative col.
  Pdf_Cell* cell_create(int col);
  // Takes the cell out of slot col, which stays, empty (NULL when there is none). Unlike
  // drop_cell nothing is retired: the caller owns the cell now.
  std::unique_ptr<Pdf_Cell> release_cell(int col);
  // Puts cell into slot col (0 <= col), growing the slots as cell_create does; the slot
  // must be empty. Returns the cell.
  Pdf_Cell* place_cell(int col, std::unique_ptr<Pdf_Cell> cell);
  // col -1: no cell holds a non-empty fragment; otherwise slot col is empty, out of
  // range, or its cell holds no non-empty fragment.
  bool col_empty(int col) const {
    if (col == -1) return all_cells_empty();
    const Pdf_Cell* c = cell_get(col);
    return c == nullptr || c->is_empty();
  }
  // Every cell outside the listed columns is absent or empty.
  bool empty_except(std::initializer_list<int> cols) const;
  // Slots from first_stored_col() to before stored_end_col() are stored; the others are
  // empty.
  int first_stored_col() const { return first_held_; }
  int stored_end_col() const { return first_held_ + static_cast<int>(stored_); }
  // f(col, cell) for every cell the row holds, by column. f may take the cell out of its
  // slot (release_cell) but not add or remove slots.
  template <class F>
  void for_each_cell(F&& f) const {
    // f changes no slot but the one it is given: the bounds are read once.
    Pdf_Cell* const* const held = slots_;
    const unsigned stored = stored_;
    const int first = first_held_;
    for (unsigned k = 0; k < stored; ++k)
      if (Pdf_Cell* c = held[k]) f(first + static_cast<int>(k), *c);
  }
  // Each (source, target) pair whose columns both exist: the target receives the cell
  // the source held before the operation. Sources that are no target are left empty;
  // a target's previous cell that moved nowhere is dropped.
  void move_cells(std::initializer_list<std::pair<int, int>> moves);
  // Drops the cell and removes its slot; later cells move one column left.
  void remove_cell(int col);
  // Deletes the row and returns its previous sibling; without one, returns the row
  // itself, undeleted.
  Row_Node* remove_return_prev();

  void set_cell_count(int n);  // grows or shrinks the slots (cells beyond are dropped)
  // Drops the cell of the slot (the slot stays, empty).
  void drop_cell(int col);

protected:
  virtual std::unique_ptr<Pdf_Cell> create_cell() = 0;

  // A Data_Row: told apart without comparing type records, whose names a comparison
  // of two different types reads.
  std::uint8_t is_data_row_ = 0;

private:
  bool all_cells_empty() const;
  // Cells taken out of their slots stay allocated with the row: view cells may still
  // show their fragments until the view is rebuilt.
  void retire(std::unique_ptr<Pdf_Cell> cell);
  // Slot col (0 <= col < cell_count()), held from now on.
  Pdf_Cell*& held_slot(int col);
  // Slot col (0 <= col), the slots grown to col + 1 first.
  Pdf_Cell*& grown_slot(int col);
  // Stores the n slots from column first on (first <= first_held_ while any are
  // stored), the stored ones keeping their columns; the others are empty.
  void store_slots(int first, unsigned n);
  void free_slots() noexcept;
  // The cell out of slot col, which stays, empty; col must be stored.
  std::unique_ptr<Pdf_Cell> take_slot(int col) {
    Pdf_Cell*& slot = slots_[col - first_held_];
    return std::unique_ptr<Pdf_Cell>(std::exchange(slot, nullptr));
  }

  // Of the row's cell_count() slots only those from first_held_ to the last that held
  // a cell are stored (see held_slot): a data row's cells stand in a few of the table's
  // columns, and its rows are many. The others are empty.
  // A data row's arrays are cut from batches (see pdf_table.cpp), its first one too,
  // which most data rows widen to the reserved columns soon after: the widened-from array
  // stays in its block until the table's rows go, all at once. Every other row's come
  // from the heap.
  Pdf_Cell** slots_ = nullptr;     // stored_ slots, first_held_ on, each owning its cell
  unsigned stored_ = 0;
  unsigned room_ : 31 = 0;         // slots the array has
  unsigned batched_ : 1 = 0;       // the array comes from the data rows' batches
  int first_held_ = 0;
  int slot_count_ = 0;
  std::unique_ptr<std::vector<std::unique_ptr<Pdf_Cell>>> retired_cells_;  // made with the first retired
};

class Data_Row final : public Row_Node {
public:
  explicit Data_Row(int cell_slots = 0) : Row_Node(cell_slots) { is_data_row_ = 1; }

  std::uint8_t header = 0;       // given by a table's first ruled row
  std::uint8_t table_start = 0;  // the first row object made for a printed table
  std::uint8_t outside = 0;      // started by a run outside every table box
  Row_Key key = NO_ROW_KEY;
  std::int32_t skip = 0;         // 1 keeps the row out of the view

  Data_Cell* cell(int col) const { return static_cast<Data_Cell*>(cell_get(col)); }
  Data_Cell* cell_create(int col) { return static_cast<Data_Cell*>(Row_Node::cell_create(col)); }
  Data_Row* next_row() const { return static_cast<Data_Row*>(next()); }
  Data_Row* prev_row() const { return static_cast<Data_Row*>(prev()); }

  void drop_empty_fragments();
  // Moves a copy of the source cell's fragments to the end of the target cell (made
  // when absent; a "\n" fragment separates them from a non-empty target), then drops
  // the source cell. Nothing for -1 or equal columns or an absent or empty source.
  void merge_cells(int from, int to);
  // The same with the source cell taken from another row.
  void take_cell(Data_Row& src, int src_col, int dst_col);
  // The highest column whose cell contains s; -1 when none.
  int find_last_col(std::string_view s) const;
  // Flags, key, skip, inserted and (by Data_Cell::assign) every cell o has.
  void assign(const Data_Row& o);

protected:
  std::unique_ptr<Pdf_Cell> create_cell() override { return std::make_unique<Data_Cell>(); }
};

class Pdf_Table : public Smp_Tree {
public:
  Pdf_Table() = default;
  ~Pdf_Table() override;

  int col_count() const { return col_count_; }
  virtual void set_col_count(int n) { col_count_ = n; }

  // Links r after the last appended row (as the first row when there is none); r
  // becomes the last appended row.
  Row_Node* append_row(std::unique_ptr<Row_Node> r);
  Row_Node* last_appended() const { return last_row_; }
  Row_Node* first_row_node() const { return static_cast<Row_Node*>(root()); }
  int row_count() const;

private:
  friend class Row_Node;
  int col_count_ = 0;
  Row_Node* last_row_ = nullptr;  // not owned
};

class Data_Table final : public Pdf_Table {
public:
  Data_Table() = default;

  // Fills the table from a loaded tree: one run of a ruled cell becomes a fragment,
  // the table's columns become data columns from 16 on, the first header keyword found
  // in a column types it. progress is called once per printed table; when it answers
  // "cancelled" the build stops after that table and the result is cancelled (the rows
  // so far stay, but the table is not complete).
  [[nodiscard]] Kv_Status build(const Pdf_Xml_Tree& tree, const Progress_Callback& progress = {});
  // The same table, the runs' texts moved out of the tree rather than copied: for a tree
  // that goes after the build. Its runs are left without text (their nodes stay).
  [[nodiscard]] Kv_Status build_taking_texts(Pdf_Xml_Tree& tree, const Progress_Callback& progress = {});
  // The same, page by page as the tree is built (each page whole, its cells and columns
  // made): start_build, then every page of the tree in its order. A failure (no memory)
  // leaves the table to be built again from the whole tree.
  void start_build();
  void build_page_taking_texts(Pdf_Xml_Node& page);

  void set_col_count(int n) override;
  // -1 beyond the type vector.
  int get_col_type(int col) const;
  // Stores the type of an existing column, or appends it when col is the vector's length.
  void set_col_type(int col, int type);
  // Removes data column col from every row and from the type vector.
  void remove_column(int col);

  Data_Row* first_row() const { return static_cast<Data_Row*>(root()); }
  // Gives back the last block of the data rows' slot arrays when no data row holds one:
  // kept for the next rows of a build, it would outlive a dropped document.
  static void release_spare_slots() noexcept;

  // The steps of the build, public for the tests.
  void add_table(const Table_Node& t);
  void new_row(bool header, std::int32_t top, bool outside);
  void add_text(const char* text, int first_col, int span, int origin_col);
  void type_column(std::string_view text, int col);

private:
  Kv_Status build_tables(const Pdf_Xml_Tree& tree, const Progress_Callback& progress);
  // The next table's runs, under the next table number.
  void add_numbered_table(const Table_Node& t, bool take_texts);
  // add_table; take_texts moves the runs' texts out (the caller holds the tree as non-const).
  void add_runs(const Table_Node& t, bool take_texts);
  // add_text for a text that is there.
  void add_run(std::string_view text, int first_col, int span, int origin_col);
  // The same, the text moved into the fragment where it stands whole.
  void add_run(std::string&& text, int first_col, int span, int origin_col);

  std::unique_ptr<Data_Row> row_being_built_;  // only inside add_table
  std::vector<std::int32_t> col_types_;        // by data column, -1 none
  std::int32_t table_number_ = 0;              // tables built so far
  bool take_texts_ = false;                    // during build_taking_texts
};
