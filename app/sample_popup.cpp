/*
 * Shows one sample picture in a borderless window and handles the mouse work a title bar and a
 * system frame would normally do. ShowSamplePicture loads the picture and shows or repaints the
 * window. Dragging the inner controls moves it, while the strip of PanelBlack left free around
 * them resizes it. Both kinds of drag store their press point in the same two fields. The timer
 * limits how often a move is carried out.
 */
#include "app/sample_popup.h"

#include <algorithm>
#include <cstdio>

using namespace vcl;

// The number is padded to two digits, so 3 gives "pictures/sample_03.png"; a longer number is
// written in full and still fits the buffer.
std::string sample_picture_resource(int n) {
  char name[40];
  std::snprintf(name, sizeof name, "pictures/sample_%02d.png", n);
  return name;
}

std::string list_picture_resource(int n) {
  char name[40];
  std::snprintf(name, sizeof name, "pictures/list_%02d.png", n);
  return name;
}

TFormViewImg::TFormViewImg() : TForm(nullptr) {
  Name = "FormViewImg";
  SetCaption("FormViewImg");
  SetBorderStyle(TBorderStyle::bsNone);
  SetBorderIcons(0);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetPosition(TPosition::poDefault);
  SetColor(clGray);
  Constraints()->SetMinWidth(200);
  Constraints()->SetMinHeight(200);
  SetBounds(0, 0, 793, 809);

  // Shared by the panels, the title and the picture, so a drag can start on any of them.
  // Coordinates are relative to the control pressed, which works because only differences from the
  // press point are used.
  const auto paint_down = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PaintBoxMouseDown(s, b, sh, x, y); };
  const auto paint_move = [this](TObject* s, TShiftState sh, int x, int y) { PaintBoxMouseMove(s, sh, x, y); };
  const auto paint_up = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PaintBoxMouseUp(s, b, sh, x, y); };

  PanelBlack = new TPanel(this);
  PanelBlack->SetParent(this);
  PanelBlack->SetAlign(TAlign::alClient);
  PanelBlack->SetBevelOuter(TBevelCut::bvNone);
  PanelBlack->SetColor(clWhite);
  // Keeps the client-aligned PanelMain off the outer pixels; without this border PanelBlack would
  // get no mouse events and the window could not be resized.
  PanelBlack->SetBorderWidth(frame);
  PanelBlack->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { pnl_black_mouse_down(s, b, sh, x, y); };
  PanelBlack->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { pnl_black_mouse_move(s, sh, x, y); };

  PanelMain = new TPanel(this);
  PanelMain->SetParent(PanelBlack);
  PanelMain->SetAlign(TAlign::alClient);
  PanelMain->SetBevelOuter(TBevelCut::bvNone);
  PanelMain->SetColor(clWhite);
  PanelMain->OnMouseDown = paint_down;
  PanelMain->OnMouseMove = paint_move;
  PanelMain->OnMouseUp = paint_up;

  PanelTop = new TPanel(this);
  PanelTop->SetParent(PanelMain);
  PanelTop->SetAlign(TAlign::alTop);
  PanelTop->SetHeight(16);
  PanelTop->SetBevelOuter(TBevelCut::bvNone);
  PanelTop->SetColor(clWhite);
  PanelTop->OnMouseDown = paint_down;
  PanelTop->OnMouseMove = paint_move;
  PanelTop->OnMouseUp = paint_up;

  ButtonClose = new TButton(this);
  ButtonClose->SetParent(PanelTop);
  ButtonClose->SetAlign(TAlign::alRight);
  ButtonClose->SetWidth(24);
  ButtonClose->SetCaption("x");
  ButtonClose->SetTabStop(false);
  ButtonClose->OnClick = [this](TObject* s) { ButtonCloseClick(s); };

  LabelTitle = new TLabel(this);
  LabelTitle->SetParent(PanelTop);
  LabelTitle->SetAlign(TAlign::alClient);
  LabelTitle->SetAlignment(TAlignment::taCenter);
  LabelTitle->Font()->Name = "Tahoma";
  LabelTitle->Font()->Size = 10;
  LabelTitle->Font()->Style = fsBold;
  LabelTitle->Font()->Color = clBlack;
  LabelTitle->FontChanged();
  LabelTitle->OnMouseDown = paint_down;
  LabelTitle->OnMouseMove = paint_move;
  LabelTitle->OnMouseUp = paint_up;

  PanelBox = new TPanel(this);
  PanelBox->SetParent(PanelMain);
  PanelBox->SetBevelOuter(TBevelCut::bvNone);
  PanelBox->SetColor(clWhite);
  PanelBox->SetBounds(0, 22, picture_size, picture_size);

  PaintBox = new TPaintBox(this);
  PaintBox->SetParent(PanelBox);
  PaintBox->SetBounds(3, 2, picture_size, picture_size);
  PaintBox->OnPaint = [this](TObject* s) { PaintBoxPaint(s); };
  PaintBox->OnMouseDown = paint_down;
  PaintBox->OnMouseMove = paint_move;
  PaintBox->OnMouseUp = paint_up;

  Timer = new TTimer(this);
  Timer->SetInterval(50);
  Timer->OnTimer = [this](TObject* s) { TimerExecute(s); };
}

void ShowSamplePicture(TFormViewImg* popup, const std::string& title, int n) {
  if (!popup) return;
  // The visibility test matters: number_ starts at 0, so picture 0 would otherwise never load, and
  // a closed window could not be reopened on the same picture.
  if (n == popup->number_ && popup->Visible()) return;
  popup->number_ = n;
  // Emptied first, so a failed load cannot leave the previous picture under the new title.
  popup->picture_.SetSize(0, 0);
  ++popup->pictures_loaded;
  // A picture that does not load leaves the box white: nothing else depends on it.
  (void)load_resource_picture(popup->picture_, sample_picture_resource(n));
  popup->LabelTitle->SetCaption(title);
  if (popup->Visible()) popup->PaintBox->Invalidate();
  else popup->Show();
}

void TFormViewImg::PaintBoxPaint(TObject*) {
  TCanvas& c = *PaintBox->Canvas();
  c.Brush.Style = TBrushStyle::bsSolid;
  c.Brush.Color = clWhite;
  c.FillRect(PaintBox->ClientRect());
  if (picture_.Empty()) return;
  c.Draw((PaintBox->Width() - picture_size) / 2, (PaintBox->Height() - picture_size) / 2, picture_);
}

void TFormViewImg::PaintBoxMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  drag_x_ = x;
  drag_y_ = y;
  moving_ = true;
}

void TFormViewImg::PaintBoxMouseMove(TObject*, TShiftState, int x, int y) {
  // A skipped event loses nothing, because the next one measures the whole distance from the press
  // point again.
  if (!moving_ || (x == drag_x_ && y == drag_y_) || !may_move_) return;
  // The press point stays fixed because the control travels with the window. With Top() 50, a
  // press at y 100 and the mouse now at 130, the new top is 50 - (100 - 130) = 80.
  const int top = std::clamp(Top() - (drag_y_ - y), 0, move_limit);
  const int left = std::clamp(Left() - (drag_x_ - x), 0, move_limit);
  SetBounds(left, top, Width(), Height());
  // Blocks further moves until the next timer tick, 50 ms apart at most times.
  may_move_ = false;
}

void TFormViewImg::PaintBoxMouseUp(TObject*, TMouseButton, TShiftState, int, int) { moving_ = false; }

void TFormViewImg::TimerExecute(TObject*) { may_move_ = true; }

void TFormViewImg::ButtonCloseClick(TObject*) { Hide(); }

void TFormViewImg::pnl_black_mouse_down(TObject*, TMouseButton, TShiftState, int x, int y) {
  const int w = PanelBlack->Width(), h = PanelBlack->Height();
  // Corners set two bits: in a window 793 wide, a press at x 790, y 2 gives edge_right | edge_top.
  edges_ = 0;
  if (x <= frame) edges_ |= edge_left;
  if (y <= frame) edges_ |= edge_top;
  if (x >= w - frame) edges_ |= edge_right;
  if (y >= h - frame) edges_ |= edge_bottom;
  drag_x_ = x;
  drag_y_ = y;
  resizing_ = true;
}

void TFormViewImg::pnl_black_mouse_move(TObject*, TShiftState shift, int x, int y) {
  const int w = PanelBlack->Width(), h = PanelBlack->Height();
  // The sides are tested first, then top and bottom, so the last two branches see only corners.
  if (y > frame && y < h - frame) PanelBlack->SetCursor(TCursor::crSizeWE);
  else if (x > frame && x <= w - frame) PanelBlack->SetCursor(TCursor::crSizeNS);
  else if ((x <= frame && y <= frame) || (x > frame && y > frame)) PanelBlack->SetCursor(TCursor::crSizeNWSE);
  else PanelBlack->SetCursor(TCursor::crSizeNESW);
  if (!(shift & ssLeft) || (x == drag_x_ && y == drag_y_)) return;
  int left = Left(), top = Top(), width = Width(), height = Height();
  if (x != drag_x_) {
    // PanelBlack fills the borderless form, so the mouse position is itself the new width.
    if (edges_ & edge_right) width = x;
    if (edges_ & edge_left) {
      // The left edge changes width and position together to hold the right edge still. Pressed at
      // x 2 and dragged to 12, a width of 793 becomes 783 and left grows by 10.
      width += drag_x_ - x;
      // Leaves before SetBounds; otherwise left would go on growing at minimum width and push the
      // window sideways.
      if (width < Constraints()->MinWidth()) return;
      left += x - drag_x_;
    }
  }
  if (y != drag_y_) {
    if (edges_ & edge_bottom) height = y;
    if (edges_ & edge_top) {
      height += drag_y_ - y;
      if (height < Constraints()->MinHeight()) return;
      top += y - drag_y_;
    }
  }
  SetBounds(left, top, width, height);
}
