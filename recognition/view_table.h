#pragma once
// The table step 2 shows and edits: view rows laid over the data table. A view row
// stands for one printed row and merges the data rows (text lines) that belong to it;
// its cells show fragments owned by the cells of those data rows, so moving text
// between view cells never copies it. Column records give the display order of the
// data columns and their visibility.
//
// Positions are display positions; a data column is an index into the rows' cells.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/col_type.h"
#include "recognition/pdf_table.h"
#include "recognition/view_cell.h"

class View_Table;

// The error mark of the view, as the step-2 banner and the attribute text name it.
inline constexpr const char* ERROR_MARK_NAME = "niezidentyfikowany";

struct View_Row_Flags {
  std::uint8_t mp = 1;                  // counts into the auxiliary-materials base; 0 shows "(-Mp)"
  std::uint8_t mat_inw = 0;             // material supplied by the investor
  std::uint8_t stala_ilosc = 0;         // the quantity is the resource's own, not a norm
  std::uint8_t niezidentyfikowany = 0;  // unidentified auxiliary resource: the row's error mark
  std::uint8_t rozne_wartosci = 0;      // the quantity or unit cell holds differing values: an error mark

  bool is_error() const { return niezidentyfikowany != 0 || rozne_wartosci != 0; }
  // Some attribute differs from a new row's.
  bool any() const {
    return mp == 0 || mat_inw != 0 || stala_ilosc != 0 || niezidentyfikowany != 0 || rozne_wartosci != 0;
  }
  // Appends one line per attribute (Windows-1250).
  void text(std::string& out) const;
  bool operator==(const View_Row_Flags&) const = default;
};

class View_Row_Inner : public Row_Node {
public:
  explicit View_Row_Inner(int cell_slots) : Row_Node(cell_slots) {}

  View_Cell* cell(int col) const { return static_cast<View_Cell*>(cell_get(col)); }
  View_Cell* cell_create(int col) { return static_cast<View_Cell*>(Row_Node::cell_create(col)); }

protected:
  std::unique_ptr<Pdf_Cell> create_cell() override { return std::make_unique<View_Cell>(); }
};

class View_Row final : public View_Row_Inner {
public:
  explicit View_Row(int cell_slots = 0) : View_Row_Inner(cell_slots) {}
  ~View_Row() override = default;  // the merged data rows are not deleted here

  Pointer_List<Data_Row> rows;  // merged data rows in merge order; not owned (the data table owns them)
  View_Row_Flags flags;
  std::uint8_t resource = 0;    // a resource row, or in the resource part of an item
  std::string value;            // the value text last found in the row

  View_Table* table() const;
  Row_Key key() const { return rows.empty() ? NO_ROW_KEY : rows.front()->key; }
  View_Row* prev_row() const { return static_cast<View_Row*>(prev()); }
  View_Row* next_row() const { return static_cast<View_Row*>(next()); }
  const View_Row_Flags& attributes() const { return flags; }
  void attribute_text(std::string& out) const { flags.text(out); }

  // Merges data row d: appended to rows; every cell of d goes into the view cell of
  // its column (made when missing).
  void add_data_row(Data_Row* d);

  // The text of the cell at display position p, as last rebuilt; "" when the row lacks
  // the column. set_text applies an edited text there (ignored out of range).
  const std::string& get_text(int p) const;
  void set_text(int p, std::string_view text);
  // The same at data column d. A cell that shows nothing yet is given a fragment of
  // the first merged data row to hold the text.
  const std::string& get_cell_text(int d) const;
  void set_cell_text(int d, std::string_view text);
  // The number printed at display position p (as last rebuilt); def when none.
  double get_value(int p, double def) const;

  // Every fragment of from goes to to; from then shows one new empty fragment, owned by
  // the data cell that owned its first fragment.
  void move_cell(int from, int to);
  // The fragments of from are also shown by to.
  void copy_cell(int from, int to);
  // Takes other's fragments column by column and its data rows, ORs its mat_inw and
  // stala_ilosc, and deletes other.
  void merge(View_Row* other);
  // Deletes every shown fragment and every merged data row.
  void delete_contents();
  // Deletes the fragments of data column d and removes the column from the row.
  void delete_column(int d);
  void rebuild_texts();

  // The kind in the "Typ" cell: a resource (8 to 15), an item (4 or 5), exactly k
  // (0 for an untyped row). False when the view has no "Typ" column.
  bool is_resource() const;
  bool is_item() const;
  bool has_kind(int k) const { return k >= 0 && kind() == k; }
  // The kind in the "Typ" cell (0 for an untyped row), -1 when the view has no "Typ"
  // column.
  int kind() const;

private:
  bool skip_duplicates() const;
};

// A display position: the data column it shows and whether it is shown.
struct Pdf_Column {
  explicit Pdf_Column(std::int32_t index) : index(index) {}
  std::int32_t index;
  bool visible = true;
};

// The roles of the recognition, in the order of View_Table::roles.
enum Role_Index : int {
  ROLE_PODSTAWA, ROLE_TYP, ROLE_NR, ROLE_OPIS, ROLE_JM, ROLE_ILOSC, ROLE_NOTATKA, ROLE_NORMA,
  ROLE_STWIOR, ROLE_WSK_R, ROLE_WSK_M, ROLE_WSK_S, ROLE_MNOZ, ROLE_KOD_CPV, ROLE_CENA,
  ROLE_ILOSC_INW, ROLE_KOD_INDYW,
  ROLE_COUNT,
};

// A data column for every COL_TYPE; -1 for none.
using Col_Roles = std::array<std::int32_t, COL_TYPE_COUNT>;

// The reserved data columns the recognition fills by default.
extern const Col_Roles default_roles;
// The role of a column type; -1 for "Ilość jedn", which has none.
int role_of_col_type(int type);

class View_Table final : public Pdf_Table {
public:
  View_Table() = default;
  ~View_Table() override;

  std::uint8_t any_attributes = 0;  // some row has a resource attribute
  std::array<std::int32_t, ROLE_COUNT> roles{};  // the data column of each role
  std::string tag;                  // layout tag of the document
  std::uint8_t flag = 0;
  std::uint8_t errors = 0;          // some row carries the error mark
  Data_Table* source = nullptr;     // not owned: the table the view shows
  bool skip_duplicates = false;     // "Pomiń duplikaty": cells do not show a repeated fragment

  // Cells that own fragments of no data row (computed norms and their notes).
  Data_Cell* add_owned_cell();

  void set_col_count(int n) override;
  int column_record_count() const { return static_cast<int>(columns_.size()); }
  Pdf_Column* column(int p) const;
  int map_column(int p) const;
  int find_column(int d) const;
  bool column_visible(int p) const;
  void set_column_visible(int p, bool visible);
  void set_column_index(int p, int d);
  void swap_columns(int p, int q);
  void clear_columns() { columns_.clear(); }
  int get_col_type(int p) const;

  // The data column of a role / of a column type (-1 none).
  int role(Role_Index r) const { return roles[r]; }
  int role_column(int col_type) const;
  // For every column type, the data column chosen in step 2 (chosen[t] != -1), else
  // the default.
  void set_role_columns(const Col_Roles& chosen, const Col_Roles& defaults = default_roles);

  View_Row* first_root() const { return static_cast<View_Row*>(root()); }
  View_Row* row_at(int i) const;
  int row_index(const View_Row* row) const;  // the row count when the row is not here
  View_Row* add_row();                       // a new, empty view row at the end

  // A new row inserted by the user before `before` (at the start when NULL), with a
  // data row of its own in the source; NULL without a source.
  View_Row* insert_row(View_Row* before);
  // Deletes the row with its contents and data rows; returns the row after it.
  View_Row* delete_row(View_Row* row);
  void add_column();
  void delete_column(int p);

  bool has_errors() const { return errors != 0; }
  // Visibility of every data column from the cells; any_attributes from the rows.
  void finish();
  // errors from the rows' error marks; rebuilds every row's cell texts.
  void mark_errors();
  // Both, in one walk over the rows.
  void mark_errors_and_finish();

private:
  void settle_rows(bool mark, bool finish);

  std::vector<std::unique_ptr<Pdf_Column>> columns_;  // by display position; NULL: no record
  std::vector<std::unique_ptr<Data_Cell>> owned_cells_;
};
