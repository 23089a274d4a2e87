#pragma once
// Keys and mouse events sent straight to a control's widget, as the user's keyboard and
// mouse would deliver them (no window focus or cursor position involved).
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>

#include "platform/vcl/vcl_controls.h"

// One key pressed and let go, with the text it types.
inline void send_key(QWidget* w, int qt_key, const QString& text = {},
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
  QApplication::sendEvent(w, &release);
}

// A left click at a point of the control.
inline void click_at(vcl::TControl* c, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, at, c->widget()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(c->widget(), &e);
  }
}

// The mouse comes over the control.
inline void enter(vcl::TControl* c) {
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), c->widget()->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(c->widget(), &e);
}
