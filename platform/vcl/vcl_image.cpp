/*
 * Draws a bitmap in a control, stretched, centred or at the top left, and loads such bitmaps from
 * the PNG resources built into the program.
 */
#include "platform/vcl/vcl_image.h"

#include <QImage>
#include <QString>

namespace vcl {

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetParentColor(true);
  SetBounds(0, 0, 105, 105);
}

void TImage::PictureChanged() {
  if (AutoSize && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
}

void TImage::Paint() {
  if (picture_.Empty()) return;
  if (Stretch) return Canvas()->StretchDraw(ClientRect(), picture_);
  int x = 0, y = 0;
  if (Center) {
    // A picture larger than the control gets a negative offset and is cut on both sides: 205 wide
    // in 105 starts at -50.
    x = (Width() - picture_.Width()) / 2;
    y = (Height() - picture_.Height()) / 2;
  }
  Canvas()->Draw(x, y, picture_);
}

Kv_Status load_resource_picture(TBitmap& bitmap, std::string_view name) {
  QImage loaded;
  const QString path = QStringLiteral(":/") + QString::fromUtf8(name.data(), qsizetype(name.size()));
  // Decoded into a local image first, so a failure returns before bitmap is touched.
  if (!loaded.load(path, "PNG")) return {Kv_Status_Kind::format_error, std::string(name)};
  bitmap.Assign(loaded);
  return {};
}

}  // namespace vcl
