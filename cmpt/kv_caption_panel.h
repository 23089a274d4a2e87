#pragma once
// A panel with a caption strip at its top; a click on the strip collapses the panel to
// the strip and a second one brings it back as it was.
#include <functional>

#include "cmpt/kv_panel.h"
#include "platform/vcl/vcl_imglist.h"

class KV_CaptionPanel : public vcl::TPanel {
public:
  explicit KV_CaptionPanel(vcl::TComponent* owner);

  using Allow_Event = std::function<void(vcl::TObject* sender, bool& allow)>;

  int CaptionHeight() const { return caption_height_; }
  void set_caption_height(int height);
  vcl::TColor CaptionColor() const { return caption_color_; }
  void set_caption_color(vcl::TColor color);
  vcl::TFont* CaptionFont() { return &caption_font_; }
  void set_caption_font(const vcl::TFont& font) { caption_font_.Assign(font); }
  bool Expanded() const { return expanded_; }
  // Expanding gives back the height and AutoSize the panel had and shows the children;
  // collapsing keeps the strip only (and as the smallest height) and hides them. A
  // handler that clears allow keeps everything as it is. While loading, only stored.
  void set_expanded(bool expanded);
  vcl::TImageList* Images() const { return images_; }
  void set_image_list(vcl::TImageList* images);
  int CollapsedImage() const { return image_[0]; }
  int ExpandedImage() const { return image_[1]; }
  // Index 0 the picture shown collapsed, 1 expanded.
  void set_images(int index, int image);
  bool QuickRepaint = true;
  KV_Colors* Colors() { return &colors_; }
  void set_colors(const KV_Colors& colors) { colors_.Assign(&colors); }
  Allow_Event OnExpand;
  Allow_Event OnCollapse;

  vcl::TRect AdjustedClientRect() const override;
  void Click() override;

protected:
  void Paint() override;
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void WndProc(vcl::TMessage& message) override;

private:
  void paint_strip();
  int caption_height_ = 22;
  vcl::TColor caption_color_ = vcl::clActiveCaption;
  vcl::TFont caption_font_;
  bool expanded_ = true;
  vcl::TImageList* images_ = nullptr;  // not owned; forgotten when freed
  int image_[2] = {-1, -1};
  KV_Colors colors_;
  int saved_height_ = 0;
  bool saved_auto_size_ = false;
  int last_mouse_y_ = -1;  // of the release that ends in Click
  vcl::TBitmap strip_;     // the caption strip, drawn off the screen
};
