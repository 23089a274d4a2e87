#pragma once
// Find and replace on the step-2 page: docked in the page's bottom panel under the grid,
// it searches the cells of the column types ticked in its tree with a find pattern ("*"
// any run, "?" one character, a blank any white space), shows each match selected in a
// read-only editor over its cell, and replaces one match or all of them, each change an
// undo action of the page's history.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_panel.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_lists.h"
#include "platform/vcl/vcl_pager.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_treeview.h"
#include "recognition/col_type.h"

class KV_tree_grid;
class Search_Regex;
class TFormStep2;
class UndoItem;
class UndoMultiText;
class View_Row;

// The state of each column type's node in the tree: searched, not searched, and the
// same two under the mouse. The pictures of Images follow these numbers.
enum : int { SEARCH_ON = 0, SEARCH_OFF = 1, SEARCH_ON_HOT = 2, SEARCH_OFF_HOT = 3 };
// By column type; the root "Wszystkie" keeps its state in the last entry (the "Typ"
// column, which is never searched).
extern std::array<int, COL_TYPE_COUNT> search_column_states;

// What a tree node stands for: a column type (-1 until set) and its display position.
struct TTreeNodeEx {
  int type = -1;
  int position = 0;
};

class TFormFindReplace : public TTabForm {
public:
  // host: the panel the page docks into (the step-2 page's bottom panel); page: the
  // step-2 page whose grid is searched. Neither is owned.
  TFormFindReplace(vcl::TWinControl* host, TFormStep2& page);
  ~TFormFindReplace() override;

  // Shows the page on its find or replace tab, or closes it (visible false). A page
  // already shown stays as it is.
  void show_page(bool replace, bool visible);
  // Hides the match editor and the host panel; the ribbon button goes up.
  void close_page();
  bool page_shown() const;
  // The next match from the current one; with wrap the search goes round the table once.
  // Without a match: false, and with message the user is told.
  bool find_next(bool message, bool wrap);
  // Scrolls the grid to the match and shows it selected in the match editor.
  void show_match();
  // Replaces the current match; with a group the change becomes its part, otherwise an
  // action of its own.
  void replace_current(UndoMultiText* group);
  // The tree's columns taken again from the grid (the page's column changes call it).
  void rebuild_tree();
  void update_look() override;

  bool found() const { return found_; }
  int current_row() const { return row_; }            // grid row
  int current_position() const { return position_; }  // display position
  int match_index() const { return match_index_; }    // 1-based; 0 before a match
  int match_length() const { return match_length_; }

  // --- controls (owned as components) ------------------------------------------------
  KV_Panel* pnl_all = nullptr;
  KV_Panel* pnl_left = nullptr;
  KV_Panel* PanelLeftTop = nullptr;
  vcl::TLabel* LabelTree = nullptr;
  vcl::TTreeView* Tree = nullptr;
  vcl::TPager* Pager = nullptr;
  vcl::TPagerPage* PageFind = nullptr;
  vcl::TPagerPage* PageReplace = nullptr;
  KV_Panel* PanelTop = nullptr;
  vcl::TLabel* LabelFind = nullptr;
  vcl::TComboBox* ComboFind = nullptr;
  vcl::TCheckBox* CheckCaseSensitive = nullptr;
  vcl::TLabel* Label2 = nullptr;
  vcl::TComboBox* ComboReplace = nullptr;
  KV_Panel* PanelButtons = nullptr;
  vcl::TButton* ButtonClose = nullptr;
  vcl::TButton* ButtonNext = nullptr;
  vcl::TButton* ButtonReplace = nullptr;
  vcl::TButton* ButtonReplaceAll = nullptr;
  KV_multi_edit* EditText = nullptr;  // its parent is the grid; owned as a component
  vcl::TImageList* Images = nullptr;

  // --- handlers --------------------------------------------------------------------
  void ButtonNextClick(vcl::TObject* sender);
  void ButtonReplaceClick(vcl::TObject* sender);
  void ButtonReplaceAllClick(vcl::TObject* sender);
  void ButtonCloseClick(vcl::TObject* sender);
  void ComboKeyDown(vcl::TObject* sender, uint16_t& key, vcl::TShiftState shift);
  void ComboExit(vcl::TObject* sender);
  void ComboFindEnter(vcl::TObject* sender);
  void PagerChange(vcl::TObject* sender);
  void TreeMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void TreeMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void TreeCustomDrawItem(vcl::TObject* sender, vcl::TTreeNode* node, vcl::TCustomDrawState state,
                          bool& default_draw);
  void TreeCollapsed(vcl::TObject* sender, vcl::TTreeNode* node);
  void EditTextExit(vcl::TObject* sender);
  void EditTextKeyPress(vcl::TObject* sender, char& key);
  void EditTextKeyUpDown(vcl::TObject* sender, uint16_t& key, vcl::TShiftState shift);

private:
  void make_images();
  void set_found(bool found);
  View_Row* row_at(int grid_row) const;
  // Whether the cells of the column at display position are searched.
  bool searched_position(int position) const;
  void set_node_state(vcl::TTreeNode* node, int state);
  static int node_type(const vcl::TTreeNode* node);
  void drop_hover();

  vcl::TWinControl* host_;  // not owned: the step-2 page's bottom panel
  TFormStep2& page_;        // not owned
  KV_tree_grid* grid_;      // not owned: the page's
  int row_ = 0;             // grid row of the cell being searched
  int position_ = 0;        // display position of the cell being searched
  int match_index_ = 0;     // 1-based index of the current match in that cell; 0: from its start
  int match_length_ = 0;    // characters of the current match, as the pattern reports them
  bool found_ = false;      // a match is current
  bool buttons_follow_ = true;  // "Zamień" enabled exactly while a match is current
  std::unique_ptr<Search_Regex> regex_;  // the pattern of the last search
  std::vector<std::unique_ptr<TTreeNodeEx>> node_data_;  // what the tree's nodes stand for
  vcl::TTreeNode* hot_node_ = nullptr;  // not owned: the node under the mouse
};
