#pragma once
// KV_edit_button: the small button an edit of the library shows at its right edge, a
// drop-down arrow (EBT_COMBO) or a picture (EBT_IMAGE). It paints the platform's themed
// parts through QStyle, or the classic frame controls when visual styles are off. It is
// a speed button: it takes no focus, follows the mouse and clicks on release over it.
#include "platform/vcl/vcl_buttons.h"

namespace vcl {
class TImageList;
}

enum EDIT_BUTTON_type { EBT_COMBO = 0, EBT_IMAGE = 1 };

class KV_edit_button : public vcl::TSpeedButton {
public:
  // The edit is owner and parent.
  explicit KV_edit_button(vcl::TWinControl* edit);

  EDIT_BUTTON_type Type() const { return type_; }
  void set_type(EDIT_BUTTON_type type);
  // A freed list is forgotten (free notification).
  vcl::TImageList* Images() const { return images_; }
  void set_images(vcl::TImageList* images);
  int ImageIndex() const { return image_index_; }
  void set_image_index(int index);
  // Held down by the mouse now.
  bool Pressed() const { return State() == vcl::TButtonState::bsDown; }

  // Visual styles for every edit button; off draws the classic frame controls (tests
  // reach both looks).
  static bool get_visual_styles_enabled() { return visual_styles_; }
  static void set_visual_styles_enabled(bool enabled) { visual_styles_ = enabled; }
  bool IsVisualStylesEnabled() const { return visual_styles_; }

  // The face of the button in its present state, as Paint draws it.
  void drawThemedButton(vcl::TCanvas& canvas, bool pressed);
  // The theme state: 1 normal, 2 hot (the mouse over it), 3 pressed, 4 disabled.
  int theme_state(bool pressed) const;

protected:
  void Paint() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
  static inline bool visual_styles_ = true;
  EDIT_BUTTON_type type_ = EBT_COMBO;
  vcl::TImageList* images_ = nullptr;  // not owned
  int image_index_ = 0;
};
