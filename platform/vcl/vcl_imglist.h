#pragma once
// TImageList: pictures of one size, each with its transparency, drawn by index onto a
// canvas (menus, list views, buttons). A bitmap wider than the list's width adds one
// picture per width, left to right.
#include <QImage>
#include <vector>

#include "platform/vcl/vcl_graphics.h"

namespace vcl {

class TImageList : public TComponent {
public:
  explicit TImageList(TComponent* owner, int width = 16, int height = 16);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new size empties the list.
  void SetSize(int width, int height);
  int Count() const { return int(images_.size()); }

  // White mask pixels make the picture transparent there; without a mask it is opaque,
  // unless the bitmap is a 32-bit one, whose alpha the picture keeps.
  // Returns the index of the first picture added, -1 when the bitmap is empty.
  int Add(const TBitmap& image, const TBitmap* mask = nullptr);
  // Pixels of mask_color are transparent; clDefault takes the bottom-left pixel's colour.
  int AddMasked(const TBitmap& image, TColor mask_color);
  void Delete(int index);
  void Clear() { images_.clear(); }

  // Draws the picture blended by its alpha; a disabled one greyed (alpha kept). An
  // index out of range draws nothing.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
  // The picture on white.
  void GetBitmap(int index, TBitmap& bitmap) const;

  // The picture with its alpha channel (a null image for an index out of range).
  QImage image(int index, bool enabled = true) const;

private:
  int add_pieces(const QImage& source, const QImage* mask, const QColor* key);
  int width_, height_;
  std::vector<QImage> images_;  // ARGB32, width_ x height_
};

}  // namespace vcl
