#pragma once
// The framed and drawn controls beside the panel: the 3-D frame routine, the group box,
// the shape and the splitter. A splitter sits in its parent's alignment beside the
// control it resizes: the visible control of the same alignment whose edge touches the
// splitter's near side.
#include <memory>

#include "platform/vcl/vcl_controls.h"

class QWidget;

namespace vcl {

// The VCL's 3-D frame: top and left edges in top_left, bottom and right (with their
// corners) in bottom_right, width pixels; r shrinks by width on every side.
void Frame3D(TCanvas* canvas, TRect& r, TColor top_left, TColor bottom_right, int width);

class TGroupBox : public TCustomControl {
public:
  explicit TGroupBox(TComponent* owner);
  // Below the caption line, one pixel in from the etched frame.
  TRect AdjustedClientRect() const override;

protected:
  // The etched frame, the caption on the box's colour at its top left.
  void Paint() override;
};

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
  explicit TShape(TComponent* owner);
  TShapeType Shape() const { return shape_; }
  void SetShape(TShapeType shape);
  // Their changes repaint the shape.
  TPen Pen;
  TBrush Brush;

protected:
  void Paint() override;

private:
  TShapeType shape_ = TShapeType::stRectangle;
};

enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

class TSplitter : public TGraphicControl {
public:
  explicit TSplitter(TComponent* owner);
  ~TSplitter() override;
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool beveled);
  // The smallest size the neighbour and the parent's remaining client area keep.
  int MinSize = 30;
  // Dragged to MinSize or below, the neighbour snaps shut (size 0); off, it stops at
  // MinSize.
  bool AutoSnap = true;
  // rsUpdate resizes while the mouse moves; the others show where the edge goes and
  // resize when the button is released (rsNone without showing).
  TResizeStyle ResizeStyle = TResizeStyle::rsPattern;
  TNotifyEvent OnMoved;
  TNotifyEvent OnPaint;

  // The control this splitter resizes now, or null.
  TControl* FindControl() const;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // The cursor follows the alignment: across a left or right edge, or along a top one.
  void MouseEnter() override;

private:
  bool horizontal() const { return Align() == TAlign::alLeft || Align() == TAlign::alRight; }
  // The neighbour's size for the mouse at (x, y), within MinSize and the room left.
  int size_for(int x, int y) const;
  void apply_size(int size);
  void show_line(int size);
  bool beveled_ = false;
  TControl* control_ = nullptr;  // not owned: the neighbour while dragging
  TPoint down_at_;               // in the parent's client coordinates
  int start_size_ = 0, max_size_ = 0;
  std::unique_ptr<QWidget> line_;  // where the edge goes while dragging
};

}  // namespace vcl
