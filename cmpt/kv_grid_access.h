#pragma once
// KV::GridAccessible: a column grid as accessibility clients see it, a table whose
// children are its cells (its rows with row select), named by the texts they are drawn
// with (the answers are kv_grid_access_core.h's). A child's place is its cell's screen
// rectangle.
//
// The grid makes its object on Qt's first question about it (while
// KV_column_grid::EnableAccessibility holds) and disconnects it when it is destroyed;
// whoever holds the object or one of its clones longer gets no answers from then on,
// never a read of the gone grid.
#include <memory>
#include <string>

#include "cmpt/kv_grid_access_core.h"
#include "platform/access/kv_accessible.h"

class KV_column_grid;

namespace KV {

class GridAccessible : public Accessible {
public:
  // Attaches the grid's window.
  explicit GridAccessible(KV_column_grid* grid);
  ~GridAccessible() override;

  KV_column_grid* grid() const;
  void disconnect() override;

  std::unique_ptr<Accessible> create_clone() const override;
  int get_child_count() const override;
  std::string get_child_name(int child) const override;
  int get_child_role(int child) const override;
  unsigned get_child_state(int child) const override;
  int get_focus_child() const override;

  int child_index_count() const override;
  int child_id_at(int index) const override;
  int child_index_of(int child) const override;
  vcl::TRect get_child_rect(int child) const override;
  bool get_table_size(int& rows, int& cols) const override;
  bool get_child_cell(int child, int& row, int& col) const override;
  std::vector<Access_Action> get_child_actions(int child) const override;
  void do_child_action(int child, Access_Action action) override;
  bool child_text_editable(int child) const override;
  std::string get_child_text(int child) const override;
  bool set_child_text(int child, const std::string& text) override;

private:
  struct Grid_Ref;
  class Grid_Source;
  explicit GridAccessible(std::shared_ptr<Grid_Ref> ref);

  std::shared_ptr<Grid_Ref> ref_;          // shared with the clones; emptied by disconnect
  std::unique_ptr<Grid_Source> source_;
  mutable grid_access::Model model_;       // reading a name remembers the announced column
};

}  // namespace KV

// Lets Qt's accessibility ask the column grids for their objects (once for all grids).
void install_grid_accessibility();
