/*
 * Turns the stored column layout into records and back, and checks it against the grid's present
 * columns. The text is consumed from the front, so the order of reads here and of writes in
 * write_columns_string must stay the same.
 */
#include "cmpt/grid_layout.h"

#include "kv/kvtxlib/kv_list.h"

GridColumnsData read_columns_string(std::string text) {
  GridColumnsData data;
  data.align_col_id = cut_list_int(text, 0);
  data.one_line_list = cut_list_int(text, 0) != 0;
  data.align_col_fixed = cut_list_int(text, 0) != 0;
  for (int position = 0;; ++position) {
    Grid_Column_Record r;
    r.col_id = cut_list_int(text, -1);
    if (r.col_id == -1) break;
    r.position = position;
    r.width = cut_list_int(text, -1);
    r.hidden = cut_list_int(text, 1) != 0;
    data.records.push_back(r);
    // An id below -1 does not end the list; the check of the maps refuses it.
  }
  return data;
}

std::string write_columns_string(const GridColumnsData& data) {
  std::string out;
  add_list_int(out, data.align_col_id);
  add_list_int(out, data.one_line_list ? 1 : 0);
  add_list_int(out, data.align_col_fixed ? 1 : 0);
  // Positions are not written: the reader numbers the records as they come, so they must stand in
  // position order to read back unchanged.
  for (const Grid_Column_Record& r : data.records) {
    add_list_int(out, r.col_id);
    add_list_int(out, r.width);
    add_list_int(out, r.hidden ? 1 : 0);
  }
  return out;
}

std::optional<Grid_Column_Maps> layout_column_maps(const GridColumnsData& data, const std::vector<int>& current) {
  const int count = int(current.size());
  if (data.align_col_id < -2 || data.align_col_id >= count) return std::nullopt;
  Grid_Column_Maps maps;
  maps.position_to_id = current;
  std::vector<bool> given(size_t(count), false);
  for (const Grid_Column_Record& r : data.records) {
    if (r.col_id < 0 || r.col_id >= count || r.position < 0 || r.position >= count) return std::nullopt;
    if (r.width < -1 || given[size_t(r.col_id)]) return std::nullopt;
    given[size_t(r.col_id)] = true;
    // Positions without a record keep their current id. With {0, 1, 2} showing, a lone record
    // putting id 2 at position 0 gives {2, 1, 2}, which the loop below refuses because 2 appears
    // twice.
    maps.position_to_id[size_t(r.position)] = r.col_id;
  }
  maps.id_to_position.assign(size_t(count), -1);
  for (int p = 0; p < count; ++p) {
    const int id = maps.position_to_id[size_t(p)];
    if (id < 0 || id >= count || maps.id_to_position[size_t(id)] != -1) return std::nullopt;
    maps.id_to_position[size_t(id)] = p;
  }
  return maps;
}
