#pragma once
// Whether the screen shows what a widget would paint now. On the offscreen platform
// QScreen::grabWindow returns the window's backing store, which only changes where the
// widgets were invalidated; QWidget::grab paints the widget anew from its state. A
// widget that changed its state without asking for a repaint shows the difference.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "platform/vcl/vcl_forms.h"

inline ::testing::AssertionResult screen_shows_fresh_render(QWidget* w, const std::string& name) {
  vcl::Application->ProcessMessages();  // the paints asked for so far reach the backing store
  QWidget* window = w->window();
  const QPoint at = w->mapTo(window, QPoint(0, 0));
  const QImage screen =
      window->screen()->grabWindow(window->winId(), at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(
          QImage::Format_RGB32);
  const QImage fresh = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (screen.size() != fresh.size())
    return ::testing::AssertionFailure() << name << ": the screen holds " << screen.width() << "x" << screen.height()
                                         << ", the rendering " << fresh.width() << "x" << fresh.height();
  int differing = 0;
  QRect where;
  for (int y = 0; y < fresh.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
    for (int x = 0; x < fresh.width(); ++x)
      if (a[x] != b[x]) {
        ++differing;
        where |= QRect(x, y, 1, 1);
      }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    screen.save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + "_screen.png");
    fresh.save(QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(name) + "_fresh.png");
  }
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ from a fresh rendering, within ("
                                       << where.left() << "," << where.top() << ")-(" << where.right() << ","
                                       << where.bottom() << ")";
}
