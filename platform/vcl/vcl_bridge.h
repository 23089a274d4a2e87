#pragma once
// The widget side of a control: a Qt widget class that hands its events to the control
// it belongs to. Used inside platform/ and the window folders only.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <type_traits>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_text.h"

namespace vcl {

// The Qt shape of a VCL cursor.
Qt::CursorShape cursor_shape(TCursor cursor);

// A message posted to a control (PostMessage): delivered through its WndProc.
class Posted_Message_Event : public QEvent {
public:
  static QEvent::Type type_id() {
    static const int id = QEvent::registerEventType();
    return QEvent::Type(id);
  }
  explicit Posted_Message_Event(TMessage m) : QEvent(type_id()), message(m) {}
  TMessage message;
};

// The key event that types c (Windows-1250): Enter, Tab, Backspace and Escape as their
// keys, anything else as text.
QKeyEvent key_event_for_character(char c, Qt::KeyboardModifiers modifiers);

class Bridge_Base {
public:
  virtual ~Bridge_Base() = default;
  TControl* control = nullptr;  // not owned: the control owns the widget
};

template <class Base>
class Bridge : public Base, public Bridge_Base {
public:
  template <class... Args>
  explicit Bridge(TControl* owner_control, Args&&... args) : Base(std::forward<Args>(args)...) {
    control = owner_control;
  }
  // Paint on the control's canvas instead of the widget's own painting.
  bool paints_itself = false;

private:
  bool in_double_click_ = false;

public:

protected:
  TWinControl* win() const { return dynamic_cast<TWinControl*>(control); }

  bool event(QEvent* e) override {
    if (!control) return Base::event(e);
    if (e->type() == Posted_Message_Event::type_id()) {
      TMessage m = static_cast<Posted_Message_Event*>(e)->message;
      control->WndProc(m);
      return true;
    }
    // Tab is a key like any other for the pipeline; Qt would move the focus first.
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        keyPressEvent(k);
        return true;
      }
    }
    return Base::event(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    TWinControl* w = win();
    if (!w) return Base::keyPressEvent(e);
    const Key_Outcome out = w->qt_key_press(*e);
    switch (out.kind) {
      case Key_Outcome::consumed: e->accept(); return;
      case Key_Outcome::replaced: {
        QKeyEvent changed = key_event_for_character(out.replacement, e->modifiers());
        Base::keyPressEvent(&changed);
        // As for a passed key: the pipeline ran here, the parent must not run it again
        // (a Tab an edit ignores would move a grid's cell after the edit left it).
        e->accept();
        return;
      }
      case Key_Outcome::pass: break;
    }
    Base::keyPressEvent(e);
    // The pipeline ran here; a key the widget ignored must not run it again upwards.
    e->accept();
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    TWinControl* w = win();
    if (w && w->qt_key_release(*e)) return e->accept();
    Base::keyReleaseEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    Base::focusInEvent(e);
    if (TWinControl* w = win()) w->qt_focus_in();
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    if (TWinControl* w = win()) w->qt_focus_out();
  }
  void moveEvent(QMoveEvent* e) override {
    Base::moveEvent(e);
    if (control && this->isWindow()) control->qt_window_moved(this->geometry().x(), this->geometry().y());
  }
  void resizeEvent(QResizeEvent* e) override {
    Base::resizeEvent(e);
    // A scroll area hands its viewport's resizes here too: only the widget's own count.
    if (control && e->size() == this->size()) control->qt_resized(e->size().width(), e->size().height());
  }
  void mousePressEvent(QMouseEvent* e) override {
    Base::mousePressEvent(e);
    if (control && !in_double_click_) control->qt_mouse_press(*e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Base::mouseReleaseEvent(e);
    if (control) control->qt_mouse_release(*e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    // Qt's own handling runs the press again; the control hears the double click once.
    in_double_click_ = true;
    Base::mouseDoubleClickEvent(e);
    in_double_click_ = false;
    if (control) control->qt_mouse_double(*e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Base::mouseMoveEvent(e);
    if (!control) return;
    control->qt_mouse_move(*e);
    // The move is the control's alone: a button that ignores it must not hand it on to
    // the control's parent.
    e->accept();
  }
  void enterEvent(QEnterEvent* e) override {
    Base::enterEvent(e);
    if (control) control->Perform(CM_MOUSEENTER);
  }
  void leaveEvent(QEvent* e) override {
    Base::leaveEvent(e);
    if (control) control->Perform(CM_MOUSELEAVE);
  }
  void wheelEvent(QWheelEvent* e) override {
    if (control && control->qt_mouse_wheel(*e)) return e->accept();
    Base::wheelEvent(e);
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    if (control && control->qt_context_menu(e->pos().x(), e->pos().y())) return e->accept();
    Base::contextMenuEvent(e);
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (e->mimeData()->hasUrls()) return e->acceptProposedAction();
    Base::dragEnterEvent(e);
  }
  void dropEvent(QDropEvent* e) override {
    TWinControl* w = win();
    if (!w || !e->mimeData()->hasUrls()) return Base::dropEvent(e);
    std::vector<std::string> files;
    for (const QUrl& url : e->mimeData()->urls())
      if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());  // UTF-8: any name survives
    e->acceptProposedAction();
    w->qt_drop(files);
  }
  void paintEvent(QPaintEvent* e) override {
    if (!control) return Base::paintEvent(e);
    if (!paints_itself) {
      Base::paintEvent(e);
      // The widget painted itself; the control may add its frame. A scroll area hands
      // its viewport's paints here too: those are not this widget's to frame.
      if (!this->testAttribute(Qt::WA_WState_InPaintEvent)) return;
      QPainter painter(this);
      TCanvas frame;
      frame.set_painter(&painter, e->rect());
      control->Perform(WM_NCPAINT, intptr_t(&frame));
      frame.set_painter(nullptr);
      return;
    }
    QPainter painter(this);
    if (auto* c = dynamic_cast<TCustomControl*>(control)) c->qt_paint(painter, e->rect());
    else if (auto* g = dynamic_cast<TGraphicControl*>(control)) g->qt_paint(painter, e->rect());
  }
};

}  // namespace vcl
