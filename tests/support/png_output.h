#pragma once
// Pictures of what a test drew, for a person to look at: written only when
// VESSARO_PNG_DIR names a folder, so that a run leaves nothing in the source or build tree.
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdlib>

inline void keep_png(const QImage& image, const char* name) {
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) image.save(QString::fromLocal8Bit(dir) + "/" + name);
}

inline void save_png(QWidget* w, const char* name) {
  if (std::getenv("VESSARO_PNG_DIR")) keep_png(w->grab().toImage(), name);
}
