/*
 * Keeps equally sized ARGB pictures cut from wider bitmaps. Add and AddMasked differ only in how
 * they mark transparent pixels, and both hand the cutting to add_pieces. Draw and GetBitmap fetch
 * their picture through image(), whose null result for a bad index makes them do nothing.
 */
#include "platform/vcl/vcl_imglist.h"

#include <QPainter>

namespace vcl {

namespace {

QImage greyed(const QImage& source) {
  QImage out = source.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // Maps 0..255 onto 128..255: black becomes 128 and white stays 255.
      const int grey = 128 + qGray(line[x]) / 2;  // faded towards light grey
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
    }
  }
  return out;
}

}  // namespace

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(std::max(1, width)), height_(std::max(1, height)) {}

void TImageList::SetSize(int width, int height) {
  // At least 1, because add_pieces divides by the width. The old pictures go, since each must have
  // the list's size.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  images_.clear();
}

// Cuts source from left to right into transparent pieces and copies in the pixels that are not
// masked out. With a width of 16, a source 40 wide gives two pieces and its last 8 columns are not
// used; one 10 wide gives a single piece, transparent on the right. Rows below the list's height
// are dropped.
int TImageList::add_pieces(const QImage& source, const QImage* mask, const QColor* key) {
  if (source.isNull() || source.width() == 0) return -1;
  const int first = Count();
  const bool keep_alpha = source.hasAlphaChannel();
  const int pieces = std::max(1, source.width() / width_);
  for (int i = 0; i < pieces; ++i) {
    QImage piece(width_, height_, QImage::Format_ARGB32);
    piece.fill(Qt::transparent);
    for (int y = 0; y < height_ && y < source.height(); ++y) {
      for (int x = 0; x < width_ && i * width_ + x < source.width(); ++x) {
        const int sx = i * width_ + x;
        const QColor c = source.pixelColor(sx, y);
        bool clear = false;
        if (mask && sx < mask->width() && y < mask->height()) clear = qGray(mask->pixel(sx, y)) > 127;
        // rgb() leaves the alpha out, so the key matches by colour alone.
        if (key) clear = c.rgb() == key->rgb();
        // A 32-bit picture without a mask brings its own alpha.
        const int alpha = !mask && !key && keep_alpha ? c.alpha() : 255;
        if (!clear) piece.setPixelColor(x, y, QColor(c.red(), c.green(), c.blue(), alpha));
      }
    }
    images_.push_back(piece);
  }
  return first;
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask) {
  const QImage* m = mask && !mask->Empty() ? &mask->image() : nullptr;
  return add_pieces(image.image(), m, nullptr);
}

int TImageList::AddMasked(const TBitmap& image, TColor mask_color) {
  if (image.Empty()) return -1;
  // The empty check above must come first, since this reads a pixel of the last row.
  const QColor key = mask_color == clDefault ? image.image().pixelColor(0, image.Height() - 1) : to_qcolor(mask_color);
  return add_pieces(image.image(), nullptr, &key);
}

void TImageList::Delete(int index) {
  // The pictures after it move down by one, so indices kept by callers change their meaning.
  if (index >= 0 && index < Count()) images_.erase(images_.begin() + index);
}

QImage TImageList::image(int index, bool enabled) const {
  if (index < 0 || index >= Count()) return {};
  return enabled ? images_[size_t(index)] : greyed(images_[size_t(index)]);
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
  const QImage picture = image(index, enabled);
  if (!canvas || picture.isNull()) return;
  TBitmap bitmap;  // a 32-bit bitmap: the canvas blends it by its alpha
  bitmap.Assign(picture);
  canvas->Draw(x, y, bitmap);
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
  const QImage picture = image(index);
  if (picture.isNull()) return;
  QImage on_white(picture.size(), QImage::Format_RGB32);
  on_white.fill(Qt::white);
  QPainter p(&on_white);
  p.drawImage(0, 0, picture);
  p.end();
  bitmap.Assign(on_white);
}

}  // namespace vcl
