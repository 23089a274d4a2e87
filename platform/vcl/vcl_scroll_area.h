#pragma once
// A scroll area for a control that scrolls itself by whole cells or steps: the area moves
// nothing, keys and the wheel go on to the control, and mouse events end at the viewport
// instead of travelling up to the area a second time.
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace vcl {

class Control_Scroll_Area : public QAbstractScrollArea {
protected:
  void scrollContentsBy(int, int) override {}
  void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace vcl
