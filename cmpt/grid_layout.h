#pragma once
// The column layout of a column grid as its INI value keeps it: the align column, the
// one-line-list and locked flags, then per display position the column id, its
// remembered width and whether it is hidden, all "%i" joined by ", ". Plain code: the
// grid reads and writes the value and applies what these functions accept.
#include <optional>
#include <string>
#include <vector>

struct Grid_Column_Record {
  int col_id = -1;
  int position = 0;   // display position (the order read)
  int width = -1;
  bool hidden = true;
};

// GridColumnsData: the parsed layout.
struct GridColumnsData {
  int align_col_id = 0;
  bool align_col_fixed = false;
  bool one_line_list = false;
  std::vector<Grid_Column_Record> records;
};

// Reads the value item by item (a missing item takes its default: 0 for the three
// leading numbers, then id -1, width -1, hidden 1); the records end at id -1.
GridColumnsData read_columns_string(std::string text);
std::string write_columns_string(const GridColumnsData& data);

// The position and id maps a layout gives a grid whose positions now show `current`
// (one column id per position). nullopt when the layout does not describe that grid:
// a record outside its positions or ids, an id given twice, a width below -1, an
// align column it does not have, or positions that would not show every column once.
struct Grid_Column_Maps {
  std::vector<int> position_to_id;
  std::vector<int> id_to_position;
};
std::optional<Grid_Column_Maps> layout_column_maps(const GridColumnsData& data, const std::vector<int>& current);
