#pragma once
// KV_std_grid: the root of the grid family. A string grid that draws every cell itself:
// for each cell it asks the application (OnDrawCellSetData) for the text, the kind, the
// state, the text format and the drawing flags, and takes the cell's font and colours
// from the colour scheme (text elements and font table). It adds row check marks, a
// sort arrow, automatic row heights and suspension of repainting and of recalculation.
// A cell owns (width + 1) x (height + 1) pixels: its right and bottom grid lines are its
// own. Without the tables (made before start-up set them) it draws as a string grid.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmpt/cmpt_common.h"
#include "cmpt/grid_checks.h"
#include "kv/kvtxlib/kv_std_fonts.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/vcl/vcl_grids.h"

// One named text element of a colour scheme (font index, text and background colour).
using TEXT_ELEM = Kv_Text_Element;
// One entry of a font table: the font and its measured height and character width.
using KV_FONT = Kv_Font_Entry;
inline constexpr int kv_text_elem_count = 19;

// Cell kinds (GRID_CELL_TYPE).
enum : long {
  gct_normal = 0, gct_header = 1, gct_pressed_header = 2, gct_button = 3, gct_estimate_name = 4,
  gct_chapter_name = 5, gct_group_name = 6, gct_element_name = 7, gct_blocked_resource = 8, gct_browsed_text = 9,
  gct_no_background = 10,
};
// Cell states (the names the cell-data handlers know).
enum : long {
  cs_selected = 1, cs_focused = 2, cs_fixed = 4, cs_disabled = 8, cs_editable = 0x10, cs_bold = 0x40,
  cs_error = 0x80, cs_highlighted = 0x100, cs_tree_cell = 0x200, cs_strike_out = 0x800,
};
// Drawing flags.
enum : long {
  df_text = 1, df_background = 2, df_top_line = 4, df_bottom_line = 8, df_left_line = 0x10, df_right_line = 0x20,
  df_all = 63,
};
enum SORT_COL_TYPE { sctUp, sctDown, sctCount };
enum : unsigned { ucDrawCheck = 1, ucDrawSelected = 2 };

// Everything the grid knows about one cell, as it is drawn but without the selection
// (the export, the printout and accessibility read cells so). The caller sets the draw
// state first.
struct GridCellDataType {
  vcl::TRect rect{};
  long cell_type = 0, cell_state = 0, text_format = 0, draw_flags = 0;
  Kv_Text_Element te{};
  std::string text;
  vcl::TGridDrawState draw_state;
  unsigned char caller_byte = 0;  // the caller's; left as it is
  unsigned char filled = 0;       // 1 once filled
  int32_t word = 0;
};

class KV_std_grid;
using TDrawCellSetDataEvent =
    std::function<void(vcl::TObject* sender, int col, int row, vcl::TRect& rect, long& cell_state, long& cell_type,
                       std::string& text, long& text_format, long& draw_flags, bool edited)>;
using TBeforeDrawCellEvent = std::function<void(vcl::TObject* sender, int col, int row, TEXT_ELEM& te)>;
using TDrawCellFinishEvent =
    std::function<void(vcl::TObject* sender, vcl::TCanvas* canvas, int col, int row, vcl::TRect& rect, long cell_state,
                       long cell_type, long draw_flags, TEXT_ELEM& te, std::string& text)>;
using TDrawCellTextEvent = std::function<void(vcl::TObject* sender, int col, int row, vcl::TRect& rect)>;
using TRowLinesEvent = std::function<void(vcl::TObject* sender, int row, int& lines)>;
using THeadClickEvent = std::function<void(vcl::TObject* sender, int col, int row)>;
using TCheckChangedEvent = std::function<void(vcl::TObject* sender, int first_row, int last_row)>;
using TCheckRowChangedEvent = std::function<void(vcl::TObject* sender, int row, bool old_state)>;

class KV_std_grid : public vcl::TStringGrid {
public:
  static KV_FONT* DefFontTable;       // not owned; 10 entries
  static TEXT_ELEM* DefTextElemTable;  // not owned; 19 entries
  // Signs of the Symbol font for draw_symbol: the summation sign (alone or below a line
  // feed) and the radical sign, which stands for the check mark. TYLDA is a plain "~".
  static constexpr const char* TYLDA = "~";
  static constexpr const char* SUMA = "\xE5";
  static constexpr const char* SUMA_EX = "\n\xE5";
  static constexpr const char* CHECK = "\xD6";
  // The wheel scrolls the view and leaves the current row (else it moves the row).
  static inline bool m_use_win_scrolling = false;

  explicit KV_std_grid(vcl::TComponent* owner);
  ~KV_std_grid() override;

  // The sort arrows, 7 x 8 pictures pointing up and down (dark on white): made on first
  // use and let go when a grid is destroyed; the next use makes them again.
  static const vcl::TBitmap& sort_arrow_picture(bool up);

  // --- published properties ---------------------------------------------------------
  vcl::TColor LineColor = vcl::clBlack;
  bool LineColorOn = false;  // stored; the lines are drawn in LineColor either way
  bool AutoRowHeight = false;
  bool UseCells = false;
  bool get_use_checks() const { return use_checks_; }
  void set_use_checks(bool on);
  unsigned UseChecksOptions = 0;  // ucDrawCheck, ucDrawSelected
  int SortColNumber = -1;
  SORT_COL_TYPE SortColType = sctDown;
  // The lowest row height; a DefaultRowHeight below it is raised to it.
  int MinRowHeight() const { return min_row_height_; }
  void SetMinRowHeight(int height);
  bool ArrowsChangeRow = true;
  bool OneLineList = false;
  bool FastRedraw = false;
  // The column that takes the width the others leave (-1 none). Setting a column makes
  // its present width the narrowest it may get.
  int AlignColNumber() const { return align_col_number_; }
  void SetAlignColNumber(int col) { set_align_col_number(col, false); }
  // The same keeping AlignColMinWidth (the column only moved).
  void set_align_col_number(int col, bool keep_min_width);
  int AlignColMinWidth = 0;
  // The align column could not get the remaining width and kept its minimum.
  bool align_col_at_min() const { return align_at_min_; }
  // The control's height follows the sum of its row heights.
  bool AutoSize = false;
  bool Drawing() const { return drawing_; }
  bool Metering() const { return metering_ > 0; }
  void set_line_color(vcl::TColor color) { LineColor = color; Invalidate(); }
  void set_line_color_on(bool on) { LineColorOn = on; Invalidate(); }
  vcl::TFont* get_font() { return Font(); }
  // The menus of the data rows (index 0, also the control's own menu) and of the header
  // rows (1); a right press makes the one of its row the control's menu. Not owned.
  void set_popup_menu(int index, vcl::TPopupMenu* menu);
  vcl::TPopupMenu* PopupMenuCells() const { return cells_menu_; }
  vcl::TPopupMenu* PopupMenuHead() const { return head_menu_; }

  TBeforeDrawCellEvent BeforeDrawCell;
  TDrawCellSetDataEvent OnDrawCellSetData;
  TDrawCellFinishEvent OnDrawCellFinish;
  TRowLinesEvent OnDrawCellSetRowHeight;
  TDrawCellTextEvent OnDrawCellText;
  TRowLinesEvent OnCountHeight;
  THeadClickEvent OnClickHead, OnDblClickHead;
  TCheckChangedEvent OnCheckChanged;
  TCheckRowChangedEvent OnCheckRowChanged;
  vcl::TMouseEvent OnBeforeMouseDown;
  // After the user sized a column by its border (not for widths set in code); after
  // every row's height was measured again.
  vcl::TNotifyEvent OnColSizeChanged, OnRowSizeChanged;

  // --- tables -------------------------------------------------------------------------
  KV_FONT* font_table() const { return font_table_; }
  TEXT_ELEM* text_elem_table() const { return te_table_; }
  void set_tables(KV_FONT* fonts, TEXT_ELEM* elements);
  // The font of a font-table entry (Tahoma 8 without a table).
  vcl::TFont& table_font(int index);
  // The average character width of a font-table entry (0 without a table); the cell
  // text keeps half of it free on either side.
  int table_char_width(int index) const;

  // --- cell storage (only with UseCells) ------------------------------------------------
  // Without UseCells (a caller's error, asserted) a read is empty or null and a write is
  // ignored; the same holds for the checks without UseChecks.
  std::string get_cells(int col, int row) const;
  void set_cells(int col, int row, std::string_view text);
  std::vector<std::string> get_cols(int col) const;
  void set_cols(int col, const std::vector<std::string>& texts);
  std::vector<std::string> get_rows(int row) const;
  void set_rows(int row, const std::vector<std::string>& texts);
  vcl::TObject* get_objects(int col, int row) const;
  void set_objects(int col, int row, vcl::TObject* object);

  // --- checks ---------------------------------------------------------------------------
  virtual bool get_checks(int row) const;
  void set_checks(int row, bool state);
  virtual bool mark_row(int row, bool state);
  bool IsChecked() const { return CheckCount() > 0; }
  int CheckCount() const { return use_checks_ ? checks_.count() : 0; }
  void SetCheckOnly(int row);
  void SetCheckAdd(int row);
  void SetCheckUpTo(int row, bool keep_current);
  void CheckAll();
  void ClearChecks();
  void NotCheckMouseUp() { press_row_ = -1; }

  int get_row() const { return Row(); }
  void set_row(int row);
  int get_col_widths(int col) const { return ColWidths(col); }
  virtual void set_col_widths(int col, int width);

  // --- cells ----------------------------------------------------------------------------
  virtual void set_default_cell_value(int col, int row, vcl::TGridDrawState state, long& cell_state, long& cell_type,
                                      std::string& text, long& text_format, long& draw_flags);
  virtual void DrawCellSetData(int col, int row, vcl::TRect& rect, vcl::TGridDrawState state, long& cell_state,
                               long& cell_type, std::string& text, long& text_format, long& draw_flags, bool edited);
  // Fills the cell's data as the cell is drawn, without the selection bits.
  void GetCellData(int col, int row, GridCellDataType* data);
  int get_te_idx(long cell_type) const;
  void set_text_elem(TEXT_ELEM& te, long cell_state, long cell_type) const;
  // The cell state the application gives for the cell drawn as focused.
  long get_cell_state(int col, int row);
  // The same with state bits added before the application is asked, for an edit or not.
  long focused_cell_state(int col, int row, long added_state, bool edited);

  // --- view -----------------------------------------------------------------------------
  virtual void DontUpdateView() { data_valid_ = false; }
  virtual void UpdateView(int from_row = -1, int to_row = -1);
  bool view_valid() const { return data_valid_; }
  void DenyRepaint() { repaint_ = false; }
  void AllowRepaint() {
    repaint_ = true;
    Invalidate();
  }
  bool CanRepaint() const { return repaint_; }
  virtual int check_row_height(int row, bool apply, bool all_cols);
  // Every row of the stored range measured and applied; with AutoSize the height follows.
  void check_all_rows_height();
  // The fixed rows and the rows in view measured and applied (scrolling measures the rest
  // as they come into view): after texts changed under the grid.
  void check_visible_rows_height();
  // The align column for the width (-1: the client width), then the rows' heights.
  void update_cols_rows_sizes(int width);
  virtual void recalc_align_col_size(int width);
  void qt_resized(int width, int height) override;
  int extra_cell_height() const { return 4; }
  // The room a cell's text leaves at its sides: the font's average character width,
  // rounded down to an even number so that both sides get the same half.
  static int extra_cell_width(const KV_FONT* font) {
    return font ? font->metrics.average_char_width / 2 * 2 : 0;
  }
  // The sort arrow's picture size.
  static constexpr int get_arrow_width() { return 7; }
  static constexpr int get_arrow_height() { return 8; }
  // The height of a text in a cell of the kind, word-wrapped to the width (one line in
  // a one-line list), padding included.
  int grid_cell_height(long cell_type, int width, std::string_view text, long text_format);
  // Draws a text as a cell's text is drawn, with the entry's font and its average
  // character width as margin, in the element's text colour, on the canvas the cells
  // are being painted on; with arrow_room the text keeps clear of a sort arrow at the
  // right. The text height plus 4.
  int grid_cell_draw_text(const KV_FONT* font, const TEXT_ELEM* te, vcl::TRect& rect, std::string_view text,
                          long text_format, bool arrow_room);
  // Asks OnDrawCellSetRowHeight (while the data is valid) for a row measured on its
  // align column.
  virtual void DrawCellSetRowHeight(int row, int& height);
  // The grid's font under the name "Symbol", whatever else the grid's font changes.
  const vcl::TFont& symbol_font();
  // Draws a string of Symbol-font signs (SUMA, CHECK...) at the top left of rect in the
  // element's text colour, as cell text without format flags.
  virtual void draw_symbol(const char* symbol, TEXT_ELEM& te, vcl::TRect& rect);

protected:
  // A menu of set_popup_menu going away is forgotten.
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void Paint() override;
  void DrawCell(int col, int row, const vcl::TRect& rect, vcl::TGridDrawState state) override;
  void SizeChanged(int old_col_count, int old_row_count) override;
  void ColWidthsChanged() override;
  void TopLeftChanged() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void DblClick() override;
  void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
  void KeyPress(char& key) override;
  bool DoMouseWheel(vcl::TShiftState shift, int delta, vcl::TPoint pos) override;

  virtual int calculate_cell_height(int font_index, vcl::TRect& rect, int min_lines, int col, int row, long cell_type,
                                    long cell_state, const std::string& text, long text_format);
  virtual void grid_cell_draw_back(vcl::TCanvas* canvas, int col, int row, TEXT_ELEM* te, vcl::TRect& rect,
                                   long cell_type, long cell_state);
  virtual void draw_button(vcl::TCanvas* canvas, vcl::TRect rect, int col, long cell_type);
  virtual void draw_cell_frame(vcl::TCanvas* canvas, int col, int row, vcl::TRect rect, long draw_flags,
                               long cell_type);
  virtual void draw_cell_text(vcl::TCanvas* canvas, int col, int row, vcl::TRect rect, TEXT_ELEM& te,
                              const std::string& text, long text_format, long cell_state);
  virtual void draw_cell_finish(vcl::TCanvas* canvas, int col, int row, vcl::TRect& rect, long cell_state,
                                long cell_type, long draw_flags, TEXT_ELEM& te, std::string& text);
  // Called for every mark that changed (the tree grid keeps it in the row's node).
  virtual void mark_changed(int /*row*/, bool /*state*/) {}
  int find_row_height(int row, int col);
  // The font of a text element with the state's bold and strike-out.
  void select_cell_font(vcl::TCanvas* canvas, const TEXT_ELEM& te, long cell_state);
  Row_Checks& checks() { return checks_; }

private:
  static inline std::unique_ptr<vcl::TBitmap> m_up_icon, m_down_icon;
  void draw_sort_arrow(vcl::TCanvas* canvas, const vcl::TRect& r, const std::string& text, long text_format);
  int draw_text_in_cell(const vcl::TFont& face, int char_width, vcl::TColor color, vcl::TRect& rect,
                        std::string_view text, long text_format, bool arrow_room);

  KV_FONT* font_table_ = nullptr;   // not owned
  TEXT_ELEM* te_table_ = nullptr;   // not owned
  std::vector<std::unique_ptr<vcl::TFont>> fonts_;  // the table's fonts as font objects
  vcl::TPopupMenu* cells_menu_ = nullptr;  // not owned
  vcl::TPopupMenu* head_menu_ = nullptr;   // not owned
  Row_Checks checks_;
  bool use_checks_ = false;
  bool data_valid_ = false;
  bool repaint_ = true;
  bool drawing_ = false;
  int metering_ = 0;
  bool measuring_rows_ = false;
  bool measuring_all_ = false;
  bool recalculating_ = false;
  int align_col_number_ = -1;
  int min_row_height_ = 0;
  bool align_at_min_ = false;
  int press_row_ = -1;
  vcl::TPoint last_mouse_;
  int row_at_press_ = -1;
  int range_from_ = -1, range_to_ = -1;
  bool col_sized_by_user_ = false;  // a drag of a column border changed a width
  vcl::TFont symbol_font_;
};
