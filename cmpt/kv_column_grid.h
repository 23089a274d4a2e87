#pragma once
// KV_column_grid: the grid that knows its columns. Every column has a fixed id (its index
// in the descriptors); a two-way map between ids and display positions lets the user
// reorder, resize, hide and lock columns while the application keeps addressing
// columns by id. The layout lives in section "Grids" of the INI file under the grid's
// Id. A stored layout that does not describe this grid (garbled, foreign, out of range,
// an id twice) is refused whole: the descriptor layout stays.
#include <memory>
#include <string>
#include <vector>

#include "cmpt/grid_layout.h"
#include "platform/kv_status.h"
#include "cmpt/kv_editors_grid.h"
#include "platform/access/kv_accessible.h"

struct Kv_Look_Context;

namespace vcl {
class TImageList;
class TPopupMenu;
class TMenuItem;
}  // namespace vcl
namespace xls {
class XlsWorkbook;
}
class KV_save_dialog;
class Cols_Dialog_Model;
class PrintRaport;
struct GridPrintRaportOptions;
namespace KV {
class GridAccessible;
}

struct INIT_GRID {
  int col_count = 0;
  int row_count = 0;
  int align_col_id = -1;  // -1 none, -2 the columns marked Align share the remaining width
  int fixed_cols = 0;
  int fixed_rows = 0;
  char id[128] = {};      // the key of the layout
  int tree_col_id = 0;
  bool sort_arrow_room = false;
};

struct GRID_COLUMN {
  const char* caption = nullptr;  // may hold line feeds
  const char* mask = nullptr;     // a sample as wide as the usual content
  int width = 0;                  // 0: from the mask and the caption
  bool hidden = false;
};

struct KV_column {
  std::string Caption, Mask;  // Windows-1250
  int Width = 0;
  bool Hidden = false;
  bool Disabled = false;  // the user may not show or hide it
  bool Align = false;     // shares the remaining width (align id -2)
  bool Hint = false;
  vcl::TWinControl* Editor = nullptr;  // not owned
  bool Visible = true;    // listed in the column dialog
};

// The grid's column descriptors, one per column id.
using KV_columns = std::vector<KV_column>;

class KV_column_grid : public KV_editors_grid {
public:
  static std::u16string IniFilename;
  static KV_FONT* DefPrntTitleFont;   // not owned
  static KV_FONT* DefPrntHdrFtrFont;  // not owned
  static bool PrintGrid;
  static bool ExportGrid;
  static KV_save_dialog* SaveDialog;  // not owned; none in this program
  static bool EnableAccessibility;    // the grids answer accessibility clients
  // Around the printout (none: the printer set-up dialog decides): before it, with ok
  // true on entry, deciding whether it goes ahead; after it.
  static std::function<void(PrintRaport* report, GridPrintRaportOptions* options, bool& ok)> BeforePrint;
  static std::function<void(PrintRaport* report, GridPrintRaportOptions* options)> AfterPrint;
  static vcl::TImageList* Images;     // not owned: the menu's pictures (the main window's)
  // The pin of the locked columns' header (7 x 10, "PIN" of the program's resources):
  // loaded on first use, let go by the first grid destroyed (a later grid loads it again).
  static std::unique_ptr<vcl::TBitmap> m_pin_icon;
  static const vcl::TBitmap& pin_icon();

  explicit KV_column_grid(vcl::TComponent* owner);
  ~KV_column_grid() override;

  std::string Id;             // Windows-1250; also the key of the stored column layout
  std::string AccessibleName; // the grid's name for assistive tools; empty: Id
  std::string KosztorysName;
  bool ShowMenu = false;
  // The width of the corner button in cell (0, 0); a new width repaints that cell.
  int ButtonWidth() const { return button_width_; }
  void set_button_width(int width);
  KV_columns Columns;
  KV_Colors Colors;
  vcl::TNotifyEvent OnOneLineListChanged;
  // Before a cell's background is painted (not for cells without one); clearing
  // default_drawing leaves the background to the handler.
  using TDrawBackgroundEvent =
      std::function<void(vcl::TObject* sender, vcl::TCanvas* canvas, int col, int row, TEXT_ELEM* te,
                         vcl::TRect& rect, long cell_type, long cell_state, bool& default_drawing)>;
  TDrawBackgroundEvent OnDrawBackground;
  // Row dragging (with goRowMoving): whether the drag may start and whether the row may
  // land at to; can is true on entry.
  using TRowDragEvent = std::function<void(vcl::TObject* sender, int from, int to, const vcl::TPoint& point, bool& can)>;
  TRowDragEvent OnCanDragRow;
  TRowDragEvent OnCanDropRow;

  // The look of the colour scheme (0 "Blue", 1 and 2 "Silver") when the grid's form is
  // restyled: colours on the grid, its line colour and the header element of its table.
  void apply_look(const Kv_Look_Context& ctx, int scheme);

  void init_grid(const INIT_GRID* init, const GRID_COLUMN* columns);
  void init_grid(const INIT_GRID* init);
  bool initialised() const { return initialised_; }
  const INIT_GRID& init_data() const { return init_; }

  void set_col_count(int n);
  int get_col_count() const { return ColCount(); }
  int get_col_id(int pos) const;
  int get_col_nr(int id) const;
  int get_current_col_id() const { return get_col_id(Col()); }
  void set_current_col_id(int id);
  // The first shown position after the column id (after the locked columns for -1) and
  // the last one before it (before the end for -1) down to the locked columns; 0 when none.
  int first_visible(int id) const;
  int last_visible(int id) const;
  // The position of the n-th shown column (0-based), -1 when there are fewer.
  int get_visible_col_nr(int n) const;
  // The on-screen box of the row's cells from the first scrolling column (position 0
  // with from_start) to the last shown column before id, and from the first shown column
  // after id to the end; empty when no such cell is on the screen.
  void rect_before(int id, int row, vcl::TRect& rect, bool from_start) const;
  void rect_after(int id, int row, vcl::TRect& rect) const;

  void set_col_widths(int pos, int width) override;
  void set_width(int id, int width);
  int remembered_width(int id) const;
  bool getColHidden(int id) const;
  void setColHidden(int id, bool hidden);
  // Hides or shows the column and takes it out of the user's hands (the column dialog
  // does not list a column hidden so); ColEnable gives it back, showing or hiding it
  // again only when it had been taken.
  void ColDisable(int id, bool hidden);
  void ColEnable(int id, bool hidden);
  int getAlignColId() const { return align_col_id_; }
  // -1 none, -2 the columns marked Align share the remaining width.
  void setAlignColId(int id);
  bool getAlignColFixed() const;
  void setAlignColFixed(bool on);
  int get_fixed_cols() const { return locked_cols_; }
  void set_fixed_cols(int n);
  void exchange_cols(int pos1, int pos2, bool swap_widths);
  void set_to_default();
  // The in-cell editors by column id, and those of all positions at once (for a change
  // that rebuilds the positions).
  vcl::TWinControl* getColEditors(int id) const { return get_editor(get_col_nr(id)); }
  void setColEditors(int id, vcl::TWinControl* editor);
  void saveColEditors(std::vector<vcl::TWinControl*>& editors) const;
  void restoreColEditors(const std::vector<vcl::TWinControl*>& editors);
  // The text element an ordinary cell (a header cell with fixed) gets by default.
  void get_default_colors(bool fixed, TEXT_ELEM& te) const;
  // Copies a colour scheme or the column descriptors into the grid.
  void set_colors(const KV_Colors* colors) { Colors.Assign(colors); }
  void set_columns(const KV_columns* columns);
  // The header colours follow Colors again; the grid is repainted.
  void change_colors();
  // The next mouse move is no drag of the pressed row.
  void cancel_mouse_down() { mouse_pressed_ = false; }
  std::string get_grid_title() const;
  void set_koszt_name(const std::string& path);

  // The layout. Reading refuses a value that does not describe this grid.
  bool ReadColumnsFromIni();
  void WriteColumnsToIni();
  bool ReadColumnsFromString(const std::string& value);
  void WriteColumnsToString(std::string& value) const;
  void setColumnsToData(GridColumnsData& data) const;
  bool setColumnsFromData(const GridColumnsData& data);
  // How often writing the layout failed (reported to the user once per grid).
  int layout_write_failures() const { return write_failures_; }

  // Export (kv_grid_export.cpp): the file is written whole or not at all. A failure is
  // shown to the user ("grid.cant_write_file", or the refusal of a grid too large for a
  // sheet) and answers false. With a handler assigned, it fills the lines (Windows-1250,
  // without line ends) or the workbook and the grid writes only the result.
  bool export_to_csv(const std::string& FileName);
  bool export_to_xls(const std::string& FileName);
  std::function<void(vcl::TObject* sender, std::vector<std::string>& lines)> OnExportCSV;
  std::function<void(vcl::TObject* sender, xls::XlsWorkbook& book)> OnExportXLS;
  // Palette entries 24 to 39 of book take the scheme's usual colours.
  static void make_excel_palette(xls::XlsWorkbook& book);

  // Prints the grid (kv_grid_print.cpp). A failure is shown to the user ("Nie możliwy
  // jest wydruk tej tabeli.") and the grid carries on.
  void print_all_data();

  // Accessibility of what a cell paints as a control of its own (a check box, a
  // drop-down, a button): a handler that fills the cell's answers for such a cell and
  // returns true; its role, name and actions replace the cell's, its state adds to it.
  // A cell marked editable offers its text to clients, who write it through
  // OnAccessSetText (the user's road; false: refused). The grid answers for its corner
  // button itself.
  struct Access_Cell {
    int role = 0;                             // MSAA role; 0: the cell's own
    std::string name;                         // Windows-1250; empty: the cell's own
    unsigned state = 0;                       // added to the cell's
    std::vector<KV::Access_Action> actions;   // run by OnAccessAction
    bool editable = false;
    std::string text;                         // the text a client edits (Windows-1250)
  };
  std::function<bool(int col, int row, Access_Cell& cell)> OnAccessCell;
  std::function<void(int col, int row, KV::Access_Action action)> OnAccessAction;
  std::function<bool(int col, int row, const std::string& text)> OnAccessSetText;
  // The answers for a cell: the corner button's, the handler's, or none.
  bool access_cell(int col, int row, Access_Cell& cell);
  void access_action(int col, int row, KV::Access_Action action);

  // The grid's own menu (column dialog, export, one-line list, print).
  vcl::TPopupMenu* grid_menu() const { return menu_; }
  vcl::TMenuItem* menu_item(int position) const;
  void popup_menu();
  void button_click(vcl::TObject* sender);
  bool get_menu_cols_visible() const;
  void set_menu_cols_visible(bool visible);
  // The column dialog (modal).
  void execute_dialog();

  // Accessibility (kv_grid_access.cpp): the grid's object, made on first use; the
  // current cell reported as selected and, with the focus, as focused (child id
  // row * 1000 + column + 1), unless the rows are being rebuilt.
  std::shared_ptr<KV::GridAccessible> accessible();
  void raise_win_events(int col, int row);

protected:
  void DrawCellSetData(int col, int row, vcl::TRect& rect, vcl::TGridDrawState state, long& cell_state,
                       long& cell_type, std::string& text, long& text_format, long& draw_flags, bool edited) override;
  void draw_cell_finish(vcl::TCanvas* canvas, int col, int row, vcl::TRect& rect, long cell_state, long cell_type,
                        long draw_flags, TEXT_ELEM& te, std::string& text) override;
  void grid_cell_draw_back(vcl::TCanvas* canvas, int col, int row, TEXT_ELEM* te, vcl::TRect& rect, long cell_type,
                           long cell_state) override;
  virtual void draw_cell_background(vcl::TCanvas* canvas, int col, int row, const vcl::TRect& rect,
                                    vcl::TColor color, long cell_type, long cell_state);
  void draw_button(vcl::TCanvas* canvas, vcl::TRect rect, int col, long cell_type) override;
  void draw_cell_frame(vcl::TCanvas* canvas, int col, int row, vcl::TRect rect, long draw_flags,
                       long cell_type) override;
  // The one-pixel frame around the grid: left and top BorderLo, right and bottom BorderHi.
  virtual void draw_grid_border(vcl::TCanvas* canvas, const vcl::TRect& window_rect);
  void PaintBorder(vcl::TCanvas* canvas, const vcl::TRect& window_rect) override;
  // The corner button's caption starts right of the button.
  void draw_cell_text(vcl::TCanvas* canvas, int col, int row, vcl::TRect rect, TEXT_ELEM& te,
                      const std::string& text, long text_format, long cell_state) override;
  void ColWidthsChanged() override;
  void recalc_align_col_size(int width) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  // A vertical move of more than 10 pixels with the left button down starts dragging the
  // pressed row (goRowMoving).
  void MouseMove(vcl::TShiftState shift, int x, int y) override;
  bool BeginRowDrag(int& origin, int& destination, const vcl::TPoint& mouse_pt) override;
  bool EndRowDrag(int& origin, int& destination, const vcl::TPoint& mouse_pt) override;
  void ColumnMoved(int from_index, int to_index) override;
  int find_col_width(const std::string& mask, const std::string& caption, int extra);
  vcl::TRect corner_button_rect();
  void CurrentCellMoved() override;
  void WndProc(vcl::TMessage& m) override;  // the focus arriving reports the current cell
  bool win_events_suppressed_ = false;      // set while the rows are rebuilt

private:
  void apply_locked_cols();
  void report_write_failure(const Kv_Status& status);

  INIT_GRID init_;
  bool initialised_ = false;
  std::vector<int> pos_to_id_, id_to_pos_, widths_;
  int locked_cols_ = 0;
  int align_col_id_ = -1;
  int button_width_ = 15;
  bool button_pressed_ = false;
  bool mouse_pressed_ = false;  // the left button went down on the grid and no drag began
  int press_y_ = 0;
  int press_row_ = -1;
  bool in_widths_changed_ = false;
  int write_failures_ = 0;
  vcl::TColor header_hi_ = vcl::clBtnFace, header_lo_ = vcl::clBtnFace;
  vcl::TPopupMenu* menu_ = nullptr;       // owned by the grid as a component
  std::vector<vcl::TMenuItem*> items_;    // owned by the menu
  std::shared_ptr<KV::GridAccessible> accessible_;  // clients may share it
};
