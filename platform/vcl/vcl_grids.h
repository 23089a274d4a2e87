#pragma once
// TCustomGrid, TStringGrid and TInplaceEdit over a QAbstractScrollArea.
//
// Geometry: cell (c, r) takes ColWidths(c) x RowHeights(r) pixels and is followed by
// GridLineWidth pixels of grid line. A negative width or height hides the column or
// row: it takes no pixels, no line, is never hit by the mouse, never painted and never
// becomes the current cell (keys, mouse and code step over it or leave the cell as it
// is). Coordinates are client coordinates (the viewport, inside the border).
//
// Scrolling is by whole cells: the vertical scroll bar is TopRow, the horizontal one
// LeftCol. Fixed rows and columns never scroll.
//
// The overridable operations run at the VCL's moments:
//  - SelectCell before the current cell moves, by key, mouse, wheel or code (Col, Row,
//    FocusCell); a false answer leaves both the cell and the view as they are.
//  - TopLeftChanged after TopRow or LeftCol moved (keys, scroll bars, code);
//    CurrentCellMoved after the current cell moved.
//  - SizeChanged after ColCount or RowCount changed; ColumnMoved / RowMoved after
//    MoveColumn / MoveRow (also by mouse with goColMoving / goRowMoving);
//    ColWidthsChanged / RowHeightsChanged after a width or height changed (by code or by
//    dragging a border within 4 pixels in the fixed rows or columns; GridState() is
//    gsColSizing / gsRowSizing during the call that the mouse caused).
//  - TimedScroll every 60 ms while a column or row is moved by mouse (goColMoving,
//    goRowMoving, BeginRowMoving): with the mouse beyond the scrolled area the view moves
//    one column or row towards it, and the place the moved one would land follows.
//  - KeyDown (OnKeyDown first, then navigation), KeyPress (OnKeyPress first, then Enter
//    toggles the editor; a typed character with goEditing opens it), MouseDown,
//    MouseMove, MouseUp (Click after a press on a data cell).
//  - CanEditShow, GetEditText, SetEditText (on every change in the editor), CreateEditor.
//  - Paint walks the visible cells; with DefaultDrawing each cell is filled by its state
//    first (FixedColor, clHighlight or Color), then DrawCell draws it; DrawCell of
//    TStringGrid writes the cell's text with DefaultDrawing, then calls OnDrawCell.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_sets.h"
#include "platform/vcl/vcl_stdctrls.h"

class QTimer;

namespace vcl {

// A shown column or row in a grid's client area: its index, client position and size
// (its line not included).
struct TGridSpan {
  int index, start, size;
};

class TCustomGrid;
class Grid_Scroll_Area;

// Resizes a grid's array of rows (or columns) to n. One that shrinks to under a quarter of
// its room gives the room back: a grid emptied of a large table does not keep its rows'
// arrays while the next table is made.
template <class Rows, class... Fill>
void resize_giving_back(Rows& rows, std::size_t n, const Fill&... fill) {
  rows.resize(n, fill...);
  if (rows.capacity() / 4 > n) rows.shrink_to_fit();
}

enum TGridOption : int {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
  goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
  goAlwaysShowEditor, goThumbTracking, goFixedColClick, goFixedRowClick, goFixedHotTrack,
};
// operator<< adds an option; a value outside goFixedVertLine..goFixedHotTrack is ignored.
using TGridOptions = Set<TGridOption, goFixedVertLine, goFixedHotTrack>;

enum TGridDrawStates : int { gdSelected, gdFocused, gdFixed, gdHotTrack };
using TGridDrawState = Set<TGridDrawStates, gdSelected, gdHotTrack>;

enum class TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
  int X = 0, Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

using TDrawCellEvent =
    std::function<void(TObject* sender, int col, int row, const TRect& rect, TGridDrawState state)>;
using TSelectCellEvent = std::function<void(TObject* sender, int col, int row, bool& can_select)>;
using TMovedEvent = std::function<void(TObject* sender, int from_index, int to_index)>;
using TGetEditEvent = std::function<void(TObject* sender, int col, int row, std::string& value)>;
using TSetEditEvent = std::function<void(TObject* sender, int col, int row, const std::string& value)>;

// The editor a grid shows over its current cell. Up, Down, PgUp, PgDn, Escape, Tab (with
// goTabs) and Left/Right at the text's ends go to the grid's KeyDown; every character
// goes to the grid's KeyPress first (Enter there closes the editor).
class TInplaceEdit : public TEdit {
public:
  explicit TInplaceEdit(TComponent* owner);
  TCustomGrid* Grid() const { return grid_; }
  void SetGrid(TCustomGrid* grid) { grid_ = grid; }  // not owned: the grid owns the editor
  // Shows the editor on the rectangle (client coordinates of the grid); an empty
  // rectangle hides it.
  void Move(const TRect& rect);
  // Takes the text and length limit of the grid's current cell.
  void UpdateContents();
  void Deselect();

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;

protected:
  void DoEnter() override;
  void DoExit() override;

private:
  void send_to_grid(uint16_t& key, TShiftState shift);
  TCustomGrid* grid_ = nullptr;  // not owned
};

class TCustomGrid : public TWinControl {
public:
  explicit TCustomGrid(TComponent* owner);
  ~TCustomGrid() override;

  int ColCount() const { return int(col_widths_.size()); }
  // Changes whenever a column's width (and so whether it is hidden) or the count changes:
  // what is derived from the columns can be kept until it moves.
  unsigned ColLayoutRevision() const { return col_layout_revision_; }
  void SetColCount(int count);
  int RowCount() const { return int(row_heights_.size()); }
  void SetRowCount(int count);
  // At most ColCount - 1 (RowCount - 1); setting them puts the current cell and the view
  // at the first cell after them, as the VCL does.
  int FixedCols() const { return fixed_cols_; }
  void SetFixedCols(int count);
  int FixedRows() const { return fixed_rows_; }
  void SetFixedRows(int count);

  // Setting a default gives every column (row) that width (height).
  int DefaultColWidth() const { return default_col_width_; }
  void SetDefaultColWidth(int width);
  int DefaultRowHeight() const { return default_row_height_; }
  void SetDefaultRowHeight(int height);
  // Out-of-range indices read 0 and are not written.
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);
  bool IsColHidden(int col) const { return ColWidths(col) < 0; }
  bool IsRowHidden(int row) const { return RowHeights(row) < 0; }
  bool TabStops(int col) const;
  void SetTabStops(int col, bool stop);
  int GridLineWidth() const { return grid_line_width_; }
  void SetGridLineWidth(int width);

  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions options);

  // The current cell. Setting moves there through SelectCell and brings it into view.
  int Col() const { return current_.X; }
  void SetCol(int col);
  int Row() const { return current_.Y; }
  void SetRow(int row);
  // The first scrolled (non-fixed) row and column shown.
  int TopRow() const { return top_left_.Y; }
  void SetTopRow(int row);
  int LeftCol() const { return top_left_.X; }
  void SetLeftCol(int col);
  // Scrolled rows (columns) from TopRow (LeftCol) that are shown whole; hidden ones
  // between them count.
  int VisibleRowCount() const;
  int VisibleColCount() const;
  TGridRect Selection() const;
  void SetSelection(const TGridRect& selection);

  // Whether the scroll timer runs (a column or row is being moved by mouse).
  bool ScrollTimerActive() const;

  bool EditorMode() const { return editor_mode_; }
  void SetEditorMode(bool on);
  TInplaceEdit* InplaceEditor() const { return inplace_edit_; }

  bool DefaultDrawing = true;
  TColor FixedColor() const { return fixed_color_; }
  void SetFixedColor(TColor color);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle style);
  // bsSingle draws a one-pixel frame around the client area; bsNone none.
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  TCanvas* Canvas() { return &canvas_; }

  // The rectangle of a cell in client coordinates; empty when the cell is hidden or
  // not in view (a partly shown cell gives its whole rectangle).
  TRect CellRect(int col, int row) const;
  // The cell under a client point; -1, -1 when there is none.
  TGridCoord MouseCoord(int x, int y) const;
  void MouseToCell(int x, int y, int& col, int& row) const;

  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetBorderWidth(int width);

  void InvalidateCell(int col, int row);
  void InvalidateRow(int row);
  void InvalidateCol(int col);
  void InvalidateGrid() { Invalidate(); }

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;

  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;

  // --- called by the grid's widget ------------------------------------------------
  void qt_resized(int width, int height) override;
  void qt_paint_viewport(QPainter& painter, const QRect& exposed);
  void qt_paint_frame(QPainter& painter);
  void qt_scrolled(bool vertical, int value);

protected:
  // The cells are painted by the area's viewport.
  QWidget* client_widget() const override;
  // The columns or rows that start inside the client area, found in one pass.
  std::vector<TGridSpan> shown_col_spans() const;
  std::vector<TGridSpan> shown_row_spans() const;

  virtual void Paint();
  virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
  // The border around the client area (bsSingle, BorderWidth), on the whole control's
  // rectangle.
  virtual void PaintBorder(TCanvas* canvas, const TRect& window_rect);
  virtual bool SelectCell(int col, int row);
  virtual void TopLeftChanged();
  virtual void SizeChanged(int old_col_count, int old_row_count);
  // After the current cell moved (keys, mouse, code, or a count that left it outside),
  // with the cell brought into view.
  virtual void CurrentCellMoved() {}
  virtual void ColumnMoved(int from_index, int to_index);
  virtual void RowMoved(int from_index, int to_index);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual bool BeginColumnDrag(int& origin, int& destination, const TPoint& mouse_pt);
  virtual bool EndColumnDrag(int& origin, int& destination, const TPoint& mouse_pt);
  virtual bool BeginRowDrag(int& origin, int& destination, const TPoint& mouse_pt);
  virtual bool EndRowDrag(int& origin, int& destination, const TPoint& mouse_pt);

  virtual bool CanEditShow();
  virtual bool CanEditAcceptKey(char key);
  virtual bool CanEditModify();
  virtual std::string GetEditText(int col, int row);
  virtual void SetEditText(int col, int row, const std::string& value);
  virtual int GetEditLimit();  // 0: no limit
  virtual TInplaceEdit* CreateEditor();
  void ShowEditor();
  void HideEditor();
  // Opens the editor and types ch into it (a character typed on the grid).
  virtual void ShowEditorChar(char ch);
  // Places the editor again on the current cell (after its rectangle changed).
  void InvalidateEditor();

  // Moves the current cell through SelectCell; false when it refused or the cell is
  // hidden or out of range. move_anchor false keeps the selection's anchor (goRangeSelect).
  bool FocusCell(int col, int row, bool move_anchor);
  void MoveColumn(int from_index, int to_index);
  void MoveRow(int from_index, int to_index);
  // Brings a cell into view by moving TopRow / LeftCol as little as needed.
  void ScrollInView(int col, int row);
  void MoveTopLeft(int left_col, int top_row);
  TGridState GridState() const { return grid_state_; }
  // Starts moving row by mouse (as a press in its fixed column does with goRowMoving),
  // for a grid that starts the drag another way; false for a fixed, hidden or
  // out-of-range row or while another mouse action runs.
  bool BeginRowMoving(int row);
  // One step of the scroll timer (see above); nothing unless a column or row is moved.
  virtual void TimedScroll();

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool DoMouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void DoEnter() override;
  void DoExit() override;

  TCanvas canvas_;

private:
  friend class TInplaceEdit;
  struct Sizing_Hit {
    TGridState state = TGridState::gsNormal;
    int index = -1;   // the column or row whose border it is
    int offset = 0;   // border position minus the mouse position
  };

  int col_extent(int col) const;
  int row_extent(int row) const;
  int col_left(int col) const;  // client x of a shown column, or -1
  int row_top(int row) const;
  int max_left_col() const;
  int max_top_row() const;
  int fixed_width() const;
  int fixed_height() const;
  // The next shown column (row) from index in steps of step, inside from..to; -1 none.
  int shown_col(int index, int step, int from, int to) const;
  int shown_row(int index, int step, int from, int to) const;
  int nearest_shown_col(int col) const;
  int nearest_shown_row(int row) const;
  bool cell_selectable(int col, int row) const;
  bool move_current(int col, int row, bool move_anchor, bool ask);
  bool set_current_unasked(int col, int row, bool notify = true);  // false: it was there
  void leave_hidden_current();
  // Sets fixed_cols_ or fixed_rows_ (fixed) to count, already in range.
  void set_fixed(int& fixed, int count);
  void apply_top_left(int left_col, int top_row, bool notify);
  void update_scroll_bars();
  void update_edit();
  void hide_edit();
  void update_text();
  Sizing_Hit sizing_hit(int x, int y) const;
  void resize_arrays(int cols, int rows);
  void editor_focus_left();
  void editor_focus_came();
  void start_moving(TGridState state, int index);
  void stop_scroll_timer();

  Grid_Scroll_Area* area_ = nullptr;  // not owned: the control's widget
  std::vector<int> col_widths_;
  unsigned col_layout_revision_ = 0;  // see ColLayoutRevision
  std::vector<int> row_heights_;
  std::vector<bool> tab_stops_;
  int fixed_cols_ = 1;
  int fixed_rows_ = 1;
  int default_col_width_ = 64;
  int default_row_height_ = 24;
  int grid_line_width_ = 1;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridCoord top_left_{1, 1};
  TColor fixed_color_ = clBtnFace;
  TScrollStyle scroll_bars_ = TScrollStyle::ssBoth;
  TBorderStyle border_style_ = TBorderStyle::bsSingle;
  bool show_vbar_ = false;  // worked out by update_scroll_bars
  bool show_hbar_ = false;
  bool updating_bars_ = false;

  TGridState grid_state_ = TGridState::gsNormal;
  int sizing_index_ = -1;
  int sizing_offset_ = 0;
  int sizing_pos_ = -1;     // client position of the border being dragged
  int move_index_ = -1;     // column or row being moved
  int move_target_ = -1;
  TPoint moving_mouse_{};          // the mouse's last client point while moving
  QTimer* scroll_timer_ = nullptr;  // owned by the grid's widget; made on the first move

  TInplaceEdit* inplace_edit_ = nullptr;  // owned by the grid as a component
  bool editor_mode_ = false;
  int inplace_col_ = -1, inplace_row_ = -1;
  bool loading_editor_ = false;     // the editor is taking the cell's text
  bool editor_forwarding_ = false;  // KeyPress comes from the editor
  bool going_to_editor_ = false;    // the focus moves from the grid to its editor
  bool returning_from_editor_ = false;
};

class TStringGrid : public TCustomGrid {
public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;

  // Out-of-range cells read empty (null) and are not written.
  const std::string& Cells(int col, int row) const;
  void SetCells(int col, int row, std::string_view text);
  TObject* Objects(int col, int row) const;  // not owned
  void SetObjects(int col, int row, TObject* object);
  std::vector<std::string> Cols(int col) const;
  void SetCols(int col, const std::vector<std::string>& texts);
  std::vector<std::string> Rows(int row) const;
  void SetRows(int row, const std::vector<std::string>& texts);

protected:
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  void SizeChanged(int old_col_count, int old_row_count) override;
  void ColumnMoved(int from_index, int to_index) override;
  void RowMoved(int from_index, int to_index) override;
  std::string GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const std::string& value) override;

private:
  struct Cell {
    std::string text;
    TObject* object = nullptr;  // not owned
  };
  Cell* cell(int col, int row);
  const Cell* cell(int col, int row) const;
  // [row][col]; a row gets its cells at its first write (a grid that draws from its
  // own data, row by row, never needs them), the reading side sees none as empty.
  std::vector<std::vector<Cell>> cells_;
};

}  // namespace vcl
