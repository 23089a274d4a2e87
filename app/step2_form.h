#pragma once
// The second wizard page: the recognised table in a tree grid whose nodes are the view
// rows, the columns' types and check boxes over it, the template and option panel at
// its right, the row filter and the error banner. The column rules themselves are
// Step2_Columns (shared with the windowless road); the page shows their decisions.
//
// Grid geometry: rows 0 (column letters and check boxes) and 1 (column types) are the
// header; grid row r from 2 shows one view row; column 0 shows row numbers, column 1
// "Info" (the row's resource attributes), column c from 2 display position c - 2.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/step2_commands.h"
#include "app/undo_target.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_tree_grid.h"
#include "convert/conversion_stages.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "recognition/pdf_config.h"
#include "recognition/step2_columns.h"

namespace vcl {
class TdxBarPopupMenu;
class TImage;
}  // namespace vcl
class TFormFindReplace;
class Tfrm_text;
class View_Table;
class View_Row;
class KV_custom_button;
class UndoItem;
class UndoMultiText;
class Step2_Editing;
struct Wizard_Document;

// Indexes of the page's pictures in Icons.
enum : int { STEP2_ICON_DROP_DOWN = 0, STEP2_ICON_UNCHECKED = 2, STEP2_ICON_CHECKED = 3 };
// Which action a cell write records: a user's edit, or a replacement of the find page.
enum class Cell_Write { edit, replace };
// The six boxes of the row filter, from the top.
enum Step2_Filter : int {
  FILTER_EMPTY, FILTER_POSITIONS, FILTER_CHAPTERS, FILTER_OTHER, FILTER_ERRORS, FILTER_RESOURCES, FILTER_COUNT,
};

class TFormStep2 : public TTabForm, public Template_Page, public Step2_Undo_Target {
public:
  // Shows document's table; step 3 reads its rows through the document.
  TFormStep2(vcl::TComponent* owner, Wizard_Document& document);
  ~TFormStep2() override;

  // After a conversion: the template panel rebuilt, then a full fill of table (not
  // owned; the main window's).
  void show_table(View_Table* table);
  // Called between the passes of a fill (the recognition's and the grid's) and every
  // Recognition_Context::ROWS_PER_CALL source rows inside a pass over them, for a caller
  // that repaints its progress meanwhile; may be empty.
  std::function<void()> fill_progress;
  View_Table* shown_table() const { return view_; }
  // The recognition over every row of view and the grid refilled; full also resets the
  // columns (types from the template, order, widths); set_root shows the rows and, when
  // the table has doubtful rows, the error banner. Without a view the grid is emptied
  // and nothing is recognised.
  void fill_grid(View_Table* view, bool full, bool set_root);
  // Applies the template whose radio button is checked (refills in full).
  void apply_template(bool record_undo);
  // Ticks each option box from the option byte its Tag names, running no handler.
  void load_options() override;
  // Stores option byte option, then refills without resetting the columns.
  void set_option(int option, bool value);
  int column_type(int grid_column) const { return columns_.column_type(grid_column); }
  // Gives grid column col type t (-1 none); the column that had t loses it; repaints.
  void set_column_type(int col, int type);
  bool column_checked(int grid_column) const { return columns_.column(grid_column).checked; }
  // "Ukryj odznaczone kolumny".
  void toggle_hidden_columns() override;
  // The row filter evaluated again (row marks cleared, rows recounted).
  void apply_filter() override;
  void close_cell_editor() override;
  // An open cell editor holds a text its cell does not have yet (the ribbon's rules
  // count it as a change).
  bool open_edit_changes() const;

  // --- writing cells: the one road for every text a command puts into a cell ----------
  // Writes text into row's cell at display position `position` through the edit rule
  // (View_Row::set_text: into the fragments the row shows, so that the next refill keeps
  // it), recording it: one UndoText (UndoReplace for Cell_Write::replace) pushed with the
  // change, then the grid repaints. False, recording and writing nothing, for a row that
  // is not in the shown table, a position outside it, or a text the cell already has.
  bool write_cell_text(View_Row& row, int position, std::string_view text, Cell_Write kind = Cell_Write::edit);
  // The same as one part of a group action (UndoMultiText and its kin): the part is built
  // before the change and added to group; nothing is pushed or repainted. The caller then
  // hands the group to push_group once.
  bool write_cell_text(UndoMultiText& group, View_Row& row, int position, std::string_view text);
  // Pushes a group filled by write_cell_text and repaints once; a group without parts is
  // dropped (nothing changed). False when dropped.
  bool push_group(std::unique_ptr<UndoMultiText> group);
  // The in-cell editors and the block of cells moved with the mouse.
  Step2_Editing& editing() { return *editing_; }
  void layout_template_panel();
  // Shows or hides the options panel ("Pokaż opcje").
  void ButtonOptionsClick(bool show);
  void update_look() override;

  // What the main window and the conversion read.
  // What step 3 builds its estimate from: the shown table, the typed, ticked and shown
  // columns' positions and "Zachowaj oryginalne podstawy".
  Step2_Rows estimate_rows() const {
    return {view_, columns_.type_positions(), CheckKeepBase && CheckKeepBase->Checked()};
  }
  Wizard_Document& document() const { return document_; }
  void build_estimate(Koszt_Node* root, bool expanded) const { build_step2_estimate(estimate_rows(), root, expanded); }
  bool filter_active = false;
  const Step2_Columns& columns() const { return columns_; }

  // --- Step2_Undo_Target ---------------------------------------------------------------
  View_Table* view() override { return view_; }
  Step2_Columns& columns() override { return columns_; }
  bool is_page_visible() const override { return Showing(); }
  void repaint_grid() override;
  void rows_changed() override;
  void columns_changed() override;
  void fill_grid(bool full) override;
  void refill_keep_scroll() override;
  void recognize_columns() override;
  int template_index() const override;
  void apply_template(int index) override;
  Template_Options& option_bytes() override;
  void toggle_column_check(int grid_column) override;
  void filter_changed() override;
  void insert_column(int position) override;
  void delete_column(int position) override;
  Type_Positions type_positions() const { return columns_.type_positions(); }
  // The hook the page installs while shown: Ctrl+R and the synthesised mouse leave.
  void app_message(vcl::TMessage& message, bool& handled);
  // Find and replace, docked in PanelBottom (made with the page).
  TFormFindReplace* find_page() const { return find_page_.get(); }
  // The find page docked under the grid asks for its height: it gets it as far as the
  // grid keeps its header and a few rows in view, and follows the page's size.
  void dock_bottom_panel(int wanted_height);
  // "Zaawansowane wyodrębnianie tekstu", made on first use; its button shows it modally.
  Tfrm_text& text_dialog();
  void show_text_dialog();
  // The text a cell shows and how (the grid's cell-data event), for grid row and column.
  struct Cell_Look {
    std::string text;
    long text_format = 0;
    long cell_type = 0;
    long cell_state = 0;
    vcl::TRect rect{};
  };
  Cell_Look cell_look(int col, int row);
  // The background of a data row (Windows colour), or -1 for the grid's own.
  vcl::TColor row_color(int row) const;
  // Whether the filter shows the row.
  bool row_shown(const View_Row& row) const;

  // --- controls (owned as components) --------------------------------------------------
  vcl::TScrollBox* ScrollOptions = nullptr;
  KV_Panel* PanelOptions = nullptr;
  KV_Panel* PanelTemplate = nullptr;
  vcl::TGroupBox* GroupTemplate = nullptr;
  vcl::TGroupBox* GroupAdvanced = nullptr;
  vcl::TGroupBox* GroupEdit = nullptr;
  vcl::TCheckBox* CheckHideCols = nullptr;
  vcl::TCheckBox* CheckQuickEdit = nullptr;
  vcl::TCheckBox* CheckKeepBase = nullptr;
  KV_Panel* PanelInfo = nullptr;
  vcl::TLabel* LabelInfo = nullptr;
  KV_Panel* pnl_line = nullptr;
  vcl::TLabel* LabelHint = nullptr;
  KV_tree_grid* Grid = nullptr;
  KV_Panel* PanelBottom = nullptr;
  KV_Panel* PanelFilter = nullptr;
  vcl::TGroupBox* grp_filter = nullptr;
  std::array<vcl::TCheckBox*, FILTER_COUNT> filter_boxes{};  // check_empty ... check_naklad
  KV_Panel* PanelError = nullptr;
  KV_Panel* PanelError2 = nullptr;
  vcl::TImage* ImageError = nullptr;
  vcl::TLabel* LabelError1 = nullptr;
  vcl::TLabel* LabelError2 = nullptr;
  vcl::TTimer* Timer = nullptr;
  vcl::TImageList* Icons = nullptr;
  vcl::TdxBarPopupMenu* PopupMenu = nullptr;  // the grid's context menu (with the main window)
  std::vector<vcl::TCheckBox*> option_boxes;  // Tag = option index
  KV_custom_button* btn_text = nullptr;
  KV_custom_button* btn_save_szablon = nullptr;

  // --- handlers -------------------------------------------------------------------------
  void check_mouse_up(vcl::TObject* sender);
  void rbtn_mouse_up(vcl::TObject* sender);
  void check_hid_cols_click(vcl::TObject* sender);
  void check_fast_edit_click(vcl::TObject* sender);
  void btn_set_filter_click(vcl::TObject* sender);
  void btn_filtr_click(vcl::TObject* sender);
  void TimerExecute(vcl::TObject* sender);
  void GridSelectCell(vcl::TObject* sender, int col, int row, bool& can_select);
  void show_info_hint(vcl::TObject* sender);
  void GridKeyDown(vcl::TObject* sender, uint16_t& key, vcl::TShiftState shift);
  void grid_click_head(vcl::TObject* sender, int col, int row);
  // "Ustaw typ" and its sixteen kind buttons (Tag = the row kind): the kind's code into
  // every checked row, or else the current row; a kind button becomes what "Ustaw typ"
  // repeats. Nothing without rows or without a row-kind column.
  void ButtonTypeClick(vcl::TObject* sender);
  void set_row_kind(int kind);
  void show_type_tip_picture();
  // Rows, columns, the recognition buttons, "Zapisz szablon", the column check boxes.
  Step2_Commands& commands() { return *commands_; }

protected:
  void DoShow() override;
  void DoHide() override;
  // WM_OPEN_FAST_EDITOR: the fast editor follows the cursor once it has moved.
  void WndProc(vcl::TMessage& message) override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Resize() override;

private:
  void fit_bottom_panel();
  // The options panel moved down (up for a negative distance) within its range.
  bool scroll_options(int distance);
  int bottom_wanted_height_ = 0;  // what the docked find page asked for
  friend class Step2_Commands;
  friend class Step2_Editing;
  // Into the document's history, the change made just after.
  void push_undo(std::unique_ptr<UndoItem> action);
  // A correction of the table the user has not saved to a file yet.
  void mark_modified();
  // open_edit_changes() turned: the window's ribbon follows.
  void open_edit_changed();
  void set_mouse_control(vcl::TControl* control);
  void make_option_panel();
  void make_filter_panel();
  void make_error_banner();
  void make_grid();
  void make_icons();
  void hook_info_hints(vcl::TWinControl* parent);
  void hook_wheel(vcl::TWinControl* control);
  vcl::TRadioButton* template_radio(int template_index);
  // The columns' decisions onto the grid: count, widths, hiding, the stretching column.
  void show_columns();
  // The grid column typed "Typ" (-1 none).
  int typ_column() const;
  // The row-kind code of a row ("" without a "Typ" column).
  std::string kind_code(const View_Row& row) const;
  View_Row* row_at(int grid_row) const;
  bool frame_errors(const View_Row& row) const;
  void draw_row_frame(vcl::TCanvas* canvas, int col, const vcl::TRect& rect);
  int last_visible_column() const;
  // The data column whose cell says "Brak wyników" in an empty table: the widest shown.
  int empty_table_column() const;
  void grid_set_data(int col, int row, vcl::TRect& rect, long& cell_state, long& cell_type, std::string& text,
                     long& text_format, bool edited, void* item);
  void grid_cell_finish(vcl::TCanvas* canvas, int col, int row, vcl::TRect& rect);
  void hide_error_banner();
  void post_filter_changed();

  Wizard_Document& document_;
  std::unique_ptr<Step2_Editing> editing_;  // the in-cell editors, the cell-move block
  View_Table* view_ = nullptr;  // not owned: the main window's
  Step2_Columns columns_;       // the column rules; writes the column-role table
  int hot_column_ = -1;         // grid column whose letter cell is under the mouse
  bool fast_edit_ = false;
  View_Row* edit_row_ = nullptr;  // not owned: the row of the cell being edited
  vcl::TControl* info_control_ = nullptr;  // not owned: the control whose hint PanelInfo shows
  vcl::TControl* mouse_control_ = nullptr; // not owned: the control under the last mouse move
  vcl::TPoint mouse_pos_{0, 0};
  bool hook_installed_ = false;  // Application->OnMessage is the page's app_message
  std::vector<vcl::TControl*> group_decor_;  // labels and lines of the template panel; owned as components
  std::vector<vcl::TRadioButton*> radios_;   // by template index; owned as components
  std::unique_ptr<Step2_Commands> commands_;
  std::unique_ptr<TFormFindReplace> find_page_;  // its controls go before the panel it docks in
  std::unique_ptr<Tfrm_text> text_dialog_;
};
