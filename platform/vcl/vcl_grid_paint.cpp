// How a grid paints: its frame, its cells, and what it repaints after a change.
#include "platform/vcl/vcl_grids.h"
#include "platform/vcl/vcl_grid_area.h"

#include <QPainter>
#include <algorithm>

#include "platform/vcl/vcl_bridge.h"
#include "platform/vcl/vcl_forms.h"

namespace vcl {

// --- painting ------------------------------------------------------------------------
void TCustomGrid::qt_paint_viewport(QPainter& painter, const QRect&) {
  // The canvas borrows the caller's painter only until Paint returns; the pointer is cleared
  // afterwards so that no later drawing goes to a painter that is gone. Font, brush and pen are
  // set again each time because the last cell painted leaves its own settings behind.
  canvas_.set_painter(&painter);
  canvas_.Font.Assign(*Font());
  canvas_.Brush.Color = EffectiveColor();
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  canvas_.Pen.Assign(TPen());
  Paint();
  canvas_.set_painter(nullptr);
}

void TCustomGrid::qt_paint_frame(QPainter& painter) {
  canvas_.set_painter(&painter);
  canvas_.Brush.Color = EffectiveColor();
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  PaintBorder(&canvas_, Rect(0, 0, area_->width(), area_->height()));
  canvas_.set_painter(nullptr);
}

// Fills the whole rectangle first and then, for bsSingle, draws the outline over the fill; the
// other order would wipe the outline out.
void TCustomGrid::PaintBorder(TCanvas* canvas, const TRect& r) {
  canvas->Brush.Color = EffectiveColor();
  canvas->FillRect(r);
  if (border_style_ != TBorderStyle::bsSingle) return;
  canvas->Brush.Color = clBtnShadow;
  canvas->FrameRect(r);
}

void TCustomGrid::Paint() {
  const int cw = ClientWidth(), ch = ClientHeight();
  // The width of a line comes from goVertLine and goHorzLine even beside fixed cells.
  // goFixedVertLine and goFixedHorzLine only choose whether the strip there is black or in the
  // background colour.
  const int vline = options_.Contains(goVertLine) ? grid_line_width_ : 0;
  const int hline = options_.Contains(goHorzLine) ? grid_line_width_ : 0;
  const std::vector<TGridSpan> cols = shown_col_spans(), rows = shown_row_spans();
  const int right = cols.empty() ? 0 : cols.back().start + col_extent(cols.back().index);
  const int bottom = rows.empty() ? 0 : rows.back().start + row_extent(rows.back().index);

  // Grid lines first: a cell that paints over its own line has the last word.
  for (const TGridSpan& r : rows) {
    for (const TGridSpan& c : cols) {
      const bool fixed = c.index < fixed_cols_ || r.index < fixed_rows_;
      const bool draw_v = options_.Contains(fixed ? goFixedVertLine : goVertLine) || !fixed;
      const bool draw_h = options_.Contains(fixed ? goFixedHorzLine : goHorzLine) || !fixed;
      const TColor line = fixed ? clBlack : clSilver;
      if (vline > 0) {
        canvas_.Brush.Color = draw_v ? line : EffectiveColor();
        // The strip begins where the cell ends: a cell that starts at 10 with size 64 and a line
        // width of 1 gets x 74 to 75. It reaches down by hline to cover the corner, which the
        // horizontal strip then paints again.
        canvas_.FillRect(Rect(c.start + c.size, r.start, c.start + c.size + vline, r.start + r.size + hline));
      }
      if (hline > 0) {
        canvas_.Brush.Color = draw_h ? line : EffectiveColor();
        canvas_.FillRect(Rect(c.start, r.start + r.size, c.start + c.size + vline, r.start + r.size + hline));
      }
    }
  }

  const TGridRect sel = Selection();
  const bool focused = Focused();
  for (const TGridSpan& r : rows) {
    for (const TGridSpan& c : cols) {
      const TRect where = Rect(c.start, r.start, c.start + c.size, r.start + r.size);
      TGridDrawState state;
      const bool fixed = c.index < fixed_cols_ || r.index < fixed_rows_;
      // A cell in a fixed column or row gets neither the focused nor the selected state.
      if (fixed) {
        state << gdFixed;
      } else {
        if (focused && c.index == current_.X && r.index == current_.Y) state << gdFocused;
        if (c.index >= sel.Left && c.index <= sel.Right && r.index >= sel.Top && r.index <= sel.Bottom) state << gdSelected;
      }
      // The open editor covers its cell.
      if (state.Contains(gdFocused) && editor_mode_ && inplace_edit_ && inplace_edit_->Visible()) continue;
      // Set anew for each cell, since the highlight of the previous cell or an OnDrawCell handler
      // may have changed the canvas.
      canvas_.Font.Assign(*Font());
      canvas_.Pen.Assign(TPen());
      canvas_.Brush.Style = TBrushStyle::bsSolid;
      if (DefaultDrawing) {
        if (fixed) {
          canvas_.Brush.Color = fixed_color_;
        } else if (state.Contains(gdSelected) &&
                   (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect))) {
          // The focused cell of a selection keeps the plain colours so that it stands out, unless
          // goDrawFocusSelected or goRowSelect asks for the highlight there too.
          canvas_.Brush.Color = clHighlight;
          canvas_.Font.Color = clHighlightText;
        } else {
          canvas_.Brush.Color = EffectiveColor();
        }
        canvas_.FillRect(where);
      }
      // Comes after the background and before the raised edges and the focus frame, so the cell's
      // content cannot cover those two.
      DrawCell(c.index, r.index, where, state);
      if (!DefaultDrawing) continue;
      if (fixed && options_.Contains(goFixedVertLine) && options_.Contains(goFixedHorzLine)) {
        // The raised look of the fixed cells.
        canvas_.Brush.Color = clBtnHighlight;
        // Light edges at the top and left, dark ones at the bottom and right, all one pixel wide
        // and inside the cell. The dark edges come last and so own the corners they share with the
        // light ones.
        canvas_.FillRect(Rect(where.left, where.top, where.right, where.top + 1));
        canvas_.FillRect(Rect(where.left, where.top, where.left + 1, where.bottom));
        canvas_.Brush.Color = clBtnShadow;
        canvas_.FillRect(Rect(where.left, where.bottom - 1, where.right, where.bottom));
        canvas_.FillRect(Rect(where.right - 1, where.top, where.right, where.bottom));
      }
      if (state.Contains(gdFocused) && !options_.Contains(goRowSelect) &&
          !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor))) {
        canvas_.Pen.Color = clBlack;
        canvas_.Pen.Style = TPenStyle::psDot;
        canvas_.Brush.Style = TBrushStyle::bsClear;
        canvas_.Rectangle(where);
      }
    }
  }

  // What lies beyond the last column and row.
  canvas_.Brush.Style = TBrushStyle::bsSolid;
  canvas_.Brush.Color = EffectiveColor();
  // The right strip takes the full height, so the bottom strip stops at right. With cw 320 and
  // right 200 they cover x 200 to 320 and x 0 to 200.
  if (right < cw) canvas_.FillRect(Rect(right, 0, cw, ch));
  if (bottom < ch) canvas_.FillRect(Rect(0, bottom, std::min(right, cw), ch));

  // The border being dragged, or where a moved column or row would land.
  canvas_.Brush.Color = clBlack;
  if (grid_state_ == TGridState::gsColSizing) canvas_.FillRect(Rect(sizing_pos_, 0, sizing_pos_ + 1, ch));
  if (grid_state_ == TGridState::gsRowSizing) canvas_.FillRect(Rect(0, sizing_pos_, cw, sizing_pos_ + 1));
  if (grid_state_ == TGridState::gsColMoving) {
    // A column moved to the right ends up after its target, so the mark goes to the target's far
    // edge; moved to the left, it goes to the near edge. Moving 1 to 3 marks the right side of
    // column 3, moving 3 to 1 the left side of column 1.
    const int x = col_left(move_target_) + (move_target_ > move_index_ ? ColWidths(move_target_) : 0);
    if (x >= 0) canvas_.FillRect(Rect(x - 1, 0, x + 1, ch));
  }
  if (grid_state_ == TGridState::gsRowMoving) {
    const int y = row_top(move_target_) + (move_target_ > move_index_ ? RowHeights(move_target_) : 0);
    if (y >= 0) canvas_.FillRect(Rect(0, y - 1, cw, y + 1));
  }
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

QWidget* TCustomGrid::client_widget() const { return area_->viewport(); }

void TCustomGrid::InvalidateCell(int col, int row) {
  const TRect r = CellRect(col, row);
  if (r.Width() <= 0 && r.Height() <= 0) return;
  // Takes in the grid line after the cell as well. update() only queues the repaint, so several
  // calls in a row usually end in one paint.
  area_->viewport()->update(QRect(r.left, r.top, r.Width() + grid_line_width_, r.Height() + grid_line_width_));
}

void TCustomGrid::InvalidateRow(int row) {
  const int y = row_top(row);
  // A hidden row, or one with a negative row_top, has nothing on screen to repaint.
  if (y < 0 || IsRowHidden(row)) return;
  area_->viewport()->update(QRect(0, y, ClientWidth(), RowHeights(row) + grid_line_width_));
}

void TCustomGrid::InvalidateCol(int col) {
  const int x = col_left(col);
  if (x < 0 || IsColHidden(col)) return;
  area_->viewport()->update(QRect(x, 0, ColWidths(col) + grid_line_width_, ClientHeight()));
}

}  // namespace vcl
