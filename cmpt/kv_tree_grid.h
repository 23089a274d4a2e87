#pragma once
// KV_common_grid ties each grid row to an application object (the grid item) and
// hands it, with the column's id, to the application with every request for cell data;
// a header click sorts by the column. KV_tree_grid shows a tree of Smp_Node: one row
// per shown node, the tree drawn in its tree column, expanding and collapsing by mouse,
// Shift keys and menu, and the row marks kept in the nodes' check bytes alone.
#include <vector>

#include "cmpt/kv_column_grid.h"

class KV_HintWindow;

class Smp_Node;

struct TGridCellData {
  int col_id = 0;
  int row = 0;
  std::string* text = nullptr;
  std::string extra_text;
  vcl::TRect* rect = nullptr;
  long* cell_state = nullptr;
  long* cell_type = nullptr;
  long* text_format = nullptr;
  long* draw_flags = nullptr;
  bool edited = false;
  void* grid_item = nullptr;
};

using TCommonCellDataEvent =
    std::function<void(vcl::TObject* sender, int col_id, int row, vcl::TRect& rect, long& cell_state, long& cell_type,
                       std::string& text, long& text_format, long& draw_flags, bool edited, void* grid_item)>;
using TCellSetDataExEvent = std::function<void(vcl::TObject* sender, TGridCellData& data)>;
using TSortColEvent = std::function<int(vcl::TObject* sender, int sort_col_id, void* a, void* b)>;
using TCanSortColEvent = std::function<bool(vcl::TObject* sender, int sort_col_id)>;

class KV_common_grid : public KV_column_grid {
public:
  explicit KV_common_grid(vcl::TComponent* owner);
  ~KV_common_grid() override;

  // The library's own colour scheme and fonts, for grids made before start-up set the
  // tables.
  static TEXT_ELEM* DefElems();
  static KV_FONT* DefFonts();

  int AdditionalsRows = 0;
  TCommonCellDataEvent OnDrawCellSetData;  // the common form, with the column id and the item
  TCellSetDataExEvent OnCellSetDataEx;
  TSortColEvent OnSortCol;
  TCanSortColEvent OnCanSortCol;

  // Rebuilds the rows after the application changed its data.
  void force_redraw(bool full);
  void* get_item(int row) const;
  virtual void sort(int col_id);
  virtual void sort();

  // The hint the common grids share (made on first use, freed with the last grid; null
  // while no common grid lives): it shows the whole text of a cell whose text is cut
  // while the mouse is over it.
  static KV_HintWindow* shared_hint();

protected:
  virtual int count_grid_rows() { return RowCount(); }
  // Moves the hint's rectangle where the cell's text starts (nothing here).
  virtual void offset_hint_rect(int col_id, vcl::TRect& rect, void* item) {
    (void)col_id, (void)rect, (void)item;
  }
  virtual void on_cell_set_data(int col, int row, vcl::TRect& rect, long& cell_state, long& cell_type,
                                std::string& text, long& text_format, long& draw_flags, bool edited);
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  void DoExit() override;
  std::vector<void*>& items() { return items_; }
  bool in_redraw() const { return in_redraw_; }

private:
  // Shows the cut text of the cell under the client point, or hides the hint.
  void update_cut_text_hint(int x, int y);
  std::vector<void*> items_;  // one per row; not owned
  bool in_redraw_ = false;
};

class KV_tree_grid : public KV_common_grid {
public:
  enum GRID_SELECT_MODE { GSM_NORMAL, GSM_WHOLE_NODES };
  explicit KV_tree_grid(vcl::TComponent* owner);

  int TreeColId = 1;
  void set_tree_col(int col_id) {
    TreeColId = col_id;
    Invalidate();
  }
  bool TreeColFixed = false;
  GRID_SELECT_MODE SelectMode = GSM_NORMAL;
  std::function<void(vcl::TObject* sender, Smp_Node* node, bool& expanded)> OnTreeSignClick;
  std::function<void(vcl::TObject* sender, Smp_Node* node, bool& counted)> OnNodeCount;

  void init_grid(const INIT_GRID* init, const GRID_COLUMN* columns, Smp_Node* root);
  void set_root(Smp_Node* root);
  Smp_Node* root() const { return root_; }
  Smp_Node* get_node(int row) const { return static_cast<Smp_Node*>(get_item(row)); }
  Smp_Node* get_current_node() const { return get_node(Row()); }
  int get_node_offset(const Smp_Node* node, bool extra) const;
  void change_all_state(bool expand);

  bool get_checks(int row) const override;
  bool mark_row(int row, bool state) override;
  using KV_common_grid::sort;
  void sort() override;

protected:
  int count_grid_rows() override;
  void offset_hint_rect(int col_id, vcl::TRect& rect, void* item) override;
  void on_cell_set_data(int col, int row, vcl::TRect& rect, long& cell_state, long& cell_type, std::string& text,
                        long& text_format, long& draw_flags, bool edited) override;
  void mark_changed(int row, bool state) override;
  void grid_cell_draw_back(vcl::TCanvas* canvas, int col, int row, TEXT_ELEM* te, vcl::TRect& rect, long cell_type,
                           long cell_state) override;
  void draw_cell_text(vcl::TCanvas* canvas, int col, int row, vcl::TRect rect, TEXT_ELEM& te, const std::string& text,
                      long text_format, long cell_state) override;
  // A tree cell's text is measured, and edited, where it is drawn: past the indentation.
  int calculate_cell_height(int font_index, vcl::TRect& rect, int min_lines, int col, int row, long cell_type,
                            long cell_state, const std::string& text, long text_format) override;
  void set_editor_rect(int col, int row, vcl::TRect r, long cell_state) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;

private:
  bool is_tree_col(int col) const;
  Smp_Node* root_ = nullptr;  // not owned: the application's tree
  bool swallow_space_ = false;
  vcl::TMenuItem* expand_item_ = nullptr;    // owned by the menu
  vcl::TMenuItem* collapse_item_ = nullptr;  // owned by the menu
};
