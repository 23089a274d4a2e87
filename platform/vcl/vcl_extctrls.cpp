/*
 * Paints raised and sunken frames, a captioned group box and simple shapes, and lets a splitter
 * resize the control beside it. Frame3D serves both the group box and the splitter's bevel, and
 * shrinks the rectangle it is given. A splitter drag runs from MouseDown, which finds the
 * neighbour and its largest size, through MouseMove, which resizes it or moves a marker line, to
 * MouseUp, which settles the size. Between them control_ marks the drag: while it is null, moves
 * and releases change nothing.
 */
#include "platform/vcl/vcl_extctrls.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace vcl {

// Draws one ring per turn and leaves r as the area inside: (0, 0, 10, 10) with width 2 comes back
// as (2, 2, 8, 8). It stops early when no area is left.
void Frame3D(TCanvas* canvas, TRect& r, TColor top_left, TColor bottom_right, int width) {
  for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
    canvas->Brush.Style = TBrushStyle::bsSolid;
    canvas->Brush.Color = top_left;
    // The top and left strips end one pixel short, so the top right and bottom left corners take
    // the bottom_right colour.
    canvas->FillRect(Rect(r.left, r.top, r.right - 1, r.top + 1));
    canvas->FillRect(Rect(r.left, r.top, r.left + 1, r.bottom - 1));
    canvas->Brush.Color = bottom_right;
    canvas->FillRect(Rect(r.right - 1, r.top, r.right, r.bottom));
    canvas->FillRect(Rect(r.left, r.bottom - 1, r.right, r.bottom));
    r = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
}

// --- TGroupBox -----------------------------------------------------------------------
TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  widget_->setFocusPolicy(Qt::NoFocus);
  SetBounds(0, 0, 185, 105);
}

TRect TGroupBox::AdjustedClientRect() const {
  // A canvas of its own, given the control's font, measures the text, so the layout can be
  // computed outside painting.
  TCanvas measure;
  measure.Font.Assign(*Font());
  TRect r = TCustomControl::AdjustedClientRect();
  // Room for the caption line: with a text height of 13 the top moves down by 15 in all, the other
  // sides move in by 2.
  r.top += measure.TextHeight("0");
  return Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
}

void TGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush.Color = EffectiveColor();
  c->FillRect(ClientRect());
  const int h = c->TextHeight("0");
  // The frame starts half a line down so that its top edge runs behind the middle of the caption:
  // a height of 13 puts it at 5.
  TRect r = Rect(0, h / 2 - 1, Width(), Height());
  Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
  // The first call has shrunk r by one pixel, so this ring lies just inside it with the colours
  // swapped, which gives an etched groove.
  Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  if (Caption().empty()) return;
  TRect text = Rect(8, 0, 0, h);
  // DT_CALCRECT only measures: it sizes the rectangle, which is then filled to wipe out the frame
  // behind the caption before the text is drawn.
  c->DrawText(Caption(), text, DT_SINGLELINE | DT_CALCRECT);
  c->Brush.Color = EffectiveColor();
  c->Brush.Style = TBrushStyle::bsSolid;
  c->FillRect(text);
  if (!Enabled()) c->Font.Color = clGrayText;
  c->Brush.Style = TBrushStyle::bsClear;
  c->DrawText(Caption(), text, DT_SINGLELINE);
}

// --- TShape --------------------------------------------------------------------------
TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
  // A change to the pen's or the brush's properties repaints the shape without a setter here.
  Pen.OnChange = [this](TObject*) { Invalidate(); };
  Brush.OnChange = [this](TObject*) { Invalidate(); };
  SetBounds(0, 0, 65, 65);
}

void TShape::SetShape(TShapeType shape) {
  if (shape == shape_) return;
  shape_ = shape;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->Pen.Assign(Pen);
  c->Brush.Assign(Brush);
  // The pen runs inside the control.
  const int x = Pen.Width / 2, y = x;
  // In a control 65 wide, a pen of 1 gives x 0 and width 65; a pen of 3 gives x 1 and width 63.
  int w = Width() - Pen.Width + 1, h = Height() - Pen.Width + 1;
  // A pen of width 0 would come out one pixel too large by the formula above; this brings it to
  // the same size as a pen of 1.
  if (Pen.Width == 0) {
    --w;
    --h;
  }
  int left = x, top = y;
  const bool square = shape_ == TShapeType::stSquare || shape_ == TShapeType::stRoundSquare ||
                      shape_ == TShapeType::stCircle;
  if (square) {
    // The square kinds use the shorter side and are centred along the longer one: 100 by 60 gives
    // a side of 60, moved right by 20.
    const int side = std::min(w, h);
    left += (w - side) / 2;
    top += (h - side) / 2;
    w = h = side;
  }
  switch (shape_) {
    case TShapeType::stRectangle: case TShapeType::stSquare: c->Rectangle(left, top, left + w, top + h); break;
    case TShapeType::stRoundRect: case TShapeType::stRoundSquare: {
      const int radius = std::min(w, h) / 4;
      c->RoundRect(left, top, left + w, top + h, radius, radius);
      break;
    }
    case TShapeType::stEllipse: case TShapeType::stCircle: c->Ellipse(left, top, left + w, top + h); break;
  }
}

// --- TSplitter -----------------------------------------------------------------------
TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  click_on_mouse_up_ = false;
  SetBounds(0, 0, 3, 100);
  SetAlign(TAlign::alLeft);
  SetCursor(TCursor::crSizeWE);
}

TSplitter::~TSplitter() = default;

void TSplitter::SetBeveled(bool beveled) {
  if (beveled == beveled_) return;
  beveled_ = beveled;
  Invalidate();
}

void TSplitter::MouseEnter() {
  // Chosen anew on each entry, since Align may have changed since the constructor set the cursor.
  SetCursor(horizontal() ? TCursor::crSizeWE : TCursor::crSizeNS);
  TGraphicControl::MouseEnter();
}

// The neighbour is the first visible control with the same Align whose edge meets the splitter's
// exactly. For alLeft, a panel at 0 with width 150 matches a splitter at 150; one pixel of gap and
// it is not found.
TControl* TSplitter::FindControl() const {
  TWinControl* parent = Parent();
  if (!parent || Align() == TAlign::alNone || Align() == TAlign::alClient) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    bool touches = false;
    switch (Align()) {
      case TAlign::alLeft: touches = c->Left() + c->Width() == Left(); break;
      case TAlign::alRight: touches = c->Left() == Left() + Width(); break;
      case TAlign::alTop: touches = c->Top() + c->Height() == Top(); break;
      case TAlign::alBottom: touches = c->Top() == Top() + Height(); break;
      default: break;
    }
    if (touches) return c;
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  control_ = FindControl();
  if (!control_) return;
  // Kept in the parent's coordinates, because x and y are relative to a splitter that may move
  // during the drag.
  down_at_ = {x + Left(), y + Top()};
  start_size_ = horizontal() ? control_->Width() : control_->Height();
  // The room: the parent's client area less MinSize and every control along the same
  // axis, the neighbour's own size given back.
  const TRect client = Parent()->AdjustedClientRect();
  // With a client width of 400, MinSize 30, a left panel of 150 and this splitter of 3, the limit
  // is 400 - 30 - 150 - 3 + 150 = 367, which leaves 30 for the rest.
  max_size_ = (horizontal() ? client.Width() : client.Height()) - MinSize;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    const TControl* c = Parent()->Controls(i);
    if (!c->Visible()) continue;
    const TAlign a = c->Align();
    if (horizontal() && (a == TAlign::alLeft || a == TAlign::alRight)) max_size_ -= c->Width();
    if (!horizontal() && (a == TAlign::alTop || a == TAlign::alBottom)) max_size_ -= c->Height();
  }
  max_size_ += start_size_;
  if (ResizeStyle != TResizeStyle::rsUpdate && ResizeStyle != TResizeStyle::rsNone) show_line(start_size_);
}

int TSplitter::size_for(int x, int y) const {
  const int dx = x + Left() - down_at_.x, dy = y + Top() - down_at_.y;
  int size = start_size_;
  switch (Align()) {
    case TAlign::alLeft: size += dx; break;
    // A neighbour on the right or at the bottom grows when the mouse moves towards the start of
    // the axis, hence the minus.
    case TAlign::alRight: size -= dx; break;
    case TAlign::alTop: size += dy; break;
    case TAlign::alBottom: size -= dy; break;
    default: break;
  }
  // Too little room leaves the neighbour as it is rather than below MinSize.
  if (max_size_ < MinSize) return start_size_;
  // std::clamp needs its lower bound not above the upper one, which the return above ensures.
  size = std::clamp(size, MinSize, max_size_);
  // With AutoSnap and MinSize 30, a drag to 20 is clamped to 30 and then becomes 0, so the
  // neighbour closes; stopping at exactly 30 closes it too.
  return AutoSnap && size <= MinSize ? 0 : size;
}

void TSplitter::apply_size(int size) {
  if (!control_) return;
  if (horizontal()) control_->SetWidth(size);
  else control_->SetHeight(size);
}

void TSplitter::show_line(int size) {
  TWinControl* parent = Parent();
  if (!parent || !control_) return;
  // Built at the first need and kept: MouseUp only hides it, and the next drag shows it again.
  if (!line_) {
    line_ = std::make_unique<QWidget>(parent->widget());
    // Without this the widget would not paint the dotted brush set in its palette.
    line_->setAutoFillBackground(true);
    QPalette pal = line_->palette();
    pal.setBrush(QPalette::Window, QBrush(QColor(64, 64, 64), Qt::Dense4Pattern));
    line_->setPalette(pal);
  }
  QRect at;
  switch (Align()) {
    case TAlign::alLeft: at = QRect(control_->Left() + size, Top(), Width(), Height()); break;
    // The line stands where the splitter would land. For a right panel at 250 with width 150, size
    // 100 and a splitter of 3, that is 250 + 150 - 100 - 3 = 297.
    case TAlign::alRight: at = QRect(control_->Left() + control_->Width() - size - Width(), Top(), Width(), Height()); break;
    case TAlign::alTop: at = QRect(Left(), control_->Top() + size, Width(), Height()); break;
    case TAlign::alBottom: at = QRect(Left(), control_->Top() + control_->Height() - size - Height(), Width(), Height()); break;
    default: return;
  }
  line_->setGeometry(at);
  line_->show();
  // Brings the line above the sibling controls it crosses.
  line_->raise();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!control_) return;
  const int size = size_for(x, y);
  if (ResizeStyle == TResizeStyle::rsUpdate) {
    // Positions are the parent's, so the splitter moving along changes nothing here.
    apply_size(size);
    // In this style OnMoved fires at each mouse move of the drag, in the others once, at release.
    if (OnMoved) OnMoved(this);
  } else if (ResizeStyle != TResizeStyle::rsNone) {
    show_line(size);
  }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::mbLeft || !control_) return;
  if (line_) line_->hide();
  // With rsUpdate the moves have already set the size. The other styles set it here, including
  // rsNone, which shows nothing during the drag.
  if (ResizeStyle != TResizeStyle::rsUpdate) {
    apply_size(size_for(x, y));
    if (OnMoved) OnMoved(this);
  }
  // Ends the drag; it comes last because apply_size and size_for still work for the neighbour
  // above.
  control_ = nullptr;
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  c->Brush.Color = EffectiveColor();
  c->FillRect(ClientRect());
  if (beveled_) {
    TRect r = ClientRect();
    // The bevel is inset by one pixel on the two long sides, so the background shows beside it.
    if (horizontal()) r = Rect(r.left + 1, r.top, r.right - 1, r.bottom);
    else r = Rect(r.left, r.top + 1, r.right, r.bottom - 1);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  }
  // Called last, so a handler draws on top of the background and the bevel.
  if (OnPaint) OnPaint(this);
}

}  // namespace vcl
