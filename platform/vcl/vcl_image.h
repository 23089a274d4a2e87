#pragma once
// TImage, the control that shows a picture (blended by its alpha, sized to it with
// AutoSize), and the program's pictures compiled in as resources.
#include <string_view>

#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_graphics.h"

namespace vcl {

class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* owner);
  TBitmap* Picture() { return &picture_; }
  // Call after changing the picture.
  void PictureChanged();
  bool AutoSize = false;
  bool Stretch = false;
  bool Center = false;
  bool Transparent = false;

protected:
  void Paint() override;

private:
  TBitmap picture_;
};

// Reads a PNG compiled into the program (name as in its resource file, e.g.
// "pictures/sample_00.png") into bitmap, keeping its alpha. On failure the bitmap is
// left as it was and the status names the resource.
[[nodiscard]] Kv_Status load_resource_picture(TBitmap& bitmap, std::string_view name);

}  // namespace vcl
