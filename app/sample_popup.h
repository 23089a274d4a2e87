#pragma once
// TFormViewImg: the small stay-on-top window that shows a built-in template's sample
// printout (a right click on its step-1 button). It has no title bar: the user moves it
// by dragging the picture and sizes it by its 5-pixel white frame.
#include <string>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_image.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"

class TFormViewImg : public vcl::TForm {
public:
  static constexpr int picture_size = 765;  // the sample pictures are this square
  static constexpr int frame = 5;           // PanelBlack's border: where the sizing grips are
  static constexpr int move_limit = 1000;   // the window's Left and Top stay within 0..this

  TFormViewImg();

  vcl::TPanel* PanelBlack;
  vcl::TPanel* PanelMain;
  vcl::TPanel* PanelTop;
  vcl::TLabel* LabelTitle;
  vcl::TButton* ButtonClose;
  vcl::TPanel* PanelBox;
  vcl::TPaintBox* PaintBox;
  vcl::TTimer* Timer;

  // The picture shown (empty when its resource would not load: a white box then).
  const vcl::TBitmap& picture() const { return picture_; }
  int number() const { return number_; }
  int pictures_loaded = 0;  // resource reads, for the tests

  // The handlers, as the components call them.
  void PaintBoxPaint(vcl::TObject* sender);
  void PaintBoxMouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void PaintBoxMouseMove(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void PaintBoxMouseUp(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void pnl_black_mouse_down(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
  void pnl_black_mouse_move(vcl::TObject* sender, vcl::TShiftState shift, int x, int y);
  void ButtonCloseClick(vcl::TObject* sender);
  void TimerExecute(vcl::TObject* sender);

private:
  friend void ShowSamplePicture(TFormViewImg* popup, const std::string& title, int n);
  enum Edge : unsigned { edge_top = 1, edge_left = 2, edge_right = 4, edge_bottom = 8 };

  vcl::TBitmap picture_;
  int number_ = 0;
  int drag_x_ = 0, drag_y_ = 0;  // the mouse at the last press, in the pressed control
  bool moving_ = false;
  bool may_move_ = true;  // set by the timer: at most one move per tick
  bool resizing_ = false;
  unsigned edges_ = 0;    // the frame edges being dragged
};

// Shows sample picture n (0-based; its resource is the n-th sample) titled title
// (Windows-1250); nothing happens while the pop-up already shows that picture.
void ShowSamplePicture(TFormViewImg* popup, const std::string& title, int n);

// The resource name of sample picture n and of the list picture n.
std::string sample_picture_resource(int n);
std::string list_picture_resource(int n);
