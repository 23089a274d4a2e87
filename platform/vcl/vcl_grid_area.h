#pragma once
// The grid's Qt side, shared by the grid's source files (not part of the layer's interface).
#include <QPaintEvent>
#include <QPainter>

#include "platform/vcl/vcl_grids.h"
#include "platform/vcl/vcl_scroll_area.h"

namespace vcl {

// The Qt side of a grid: the viewport is painted by the grid, the frame around it by
// PaintBorder; keys, the wheel and scrolling are the grid's (whole cells), and mouse
// events end at the viewport instead of travelling up to the area a second time.
class Grid_Scroll_Area : public Control_Scroll_Area {
public:
  TCustomGrid* grid = nullptr;  // not owned; cleared when the grid goes
  void set_frame_width(int width) {
    setFrameStyle(width > 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(width);
  }

protected:
  bool viewportEvent(QEvent* e) override {
    if (e->type() == QEvent::Paint && grid) {
      QPainter painter(viewport());
      grid->qt_paint_viewport(painter, static_cast<QPaintEvent*>(e)->rect());
      return true;
    }
    // The control's size is the area's, not the viewport's: the grid works the client
    // size out itself.
    if (e->type() == QEvent::Resize) return false;
    return QAbstractScrollArea::viewportEvent(e);
  }
  bool event(QEvent* e) override {
    // The area's own paint event never reaches paintEvent (the scroll area hands it to
    // the frame's painting directly): the frame is the grid's.
    if (e->type() == QEvent::Paint && grid) {
      paintEvent(static_cast<QPaintEvent*>(e));
      return true;
    }
    const bool done = QAbstractScrollArea::event(e);
    if (e->type() == QEvent::Resize && grid) grid->qt_resized(width(), height());
    return done;
  }
  void paintEvent(QPaintEvent*) override {
    if (!grid) return;
    QPainter painter(this);
    grid->qt_paint_frame(painter);
  }
};

// A key that types: backspace or a printable byte.
inline bool grid_typed_character(char key) {
  const auto c = static_cast<unsigned char>(key);
  return c == 8 || c >= 32;
}

}  // namespace vcl
