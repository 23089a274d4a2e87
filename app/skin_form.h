#pragma once
// The colour skin: a form that is never shown. It holds the button faces (a blue set
// and a silver one, seven positions each) and, following the colour scheme of the main
// window's ribbon, paints every KV_custom_button of the program through the button
// class's painters; applied to a window it recolours the panels and grids that window
// owns. The painters it installs are taken out of the button class when it goes, so no
// button ever calls a skin that is gone.
#include <cstdint>
#include <memory>

#include "cmpt/kv_custom_button.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_skin.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"

class KV_Panel;
class KV_Colors;

class TFormSkin : public vcl::TForm {
public:
  explicit TFormSkin(vcl::TComponent* owner);
  ~TFormSkin() override;
  TFormSkin(const TFormSkin&) = delete;
  TFormSkin& operator=(const TFormSkin&) = delete;

  // The faces, 22 x 22, invisible: "_b" for "Blue", "_s" for "Silver" and "Black".
  vcl::TImage *btn_none_b, *btn_left_b, *btn_center_b, *btn_right_b, *btn_top_b, *btn_middle_b, *btn_bottom_b;
  vcl::TImage *btn_none_s, *btn_left_s, *btn_center_s, *btn_right_s, *btn_top_s, *btn_middle_s, *btn_bottom_s;

  // Follows the ribbon's scheme ("Blue", "Silver", "Black", compared exactly); another
  // name keeps the scheme and the faces as they were.
  void set_ribbon(vcl::TdxRibbon* ribbon);
  // Rebuilds the eight faces from one set of pictures.
  void load_faces(vcl::TImage* left, vcl::TImage* center, vcl::TImage* right, vcl::TImage* top, vcl::TImage* middle,
                  vcl::TImage* bottom, vcl::TImage* none);
  // One face from a picture: stretched to any size with 2-pixel borders kept, drawn at
  // alpha over the button's background.
  static std::unique_ptr<vcl::TdxSkinnedRect> make_face(const vcl::TBitmap* bitmap, uint8_t alpha);

  // The three painters and the arrow of a button with a drop-down part.
  void draw_normal(KV_custom_button* button, vcl::TCanvas* canvas);
  void draw_hover(KV_custom_button* button, vcl::TCanvas* canvas);
  void draw_down(KV_custom_button* button, vcl::TCanvas* canvas);
  void draw_drop_arrow(KV_custom_button* button, vcl::TCanvas* canvas);
  // The 5 x 4 rectangle draw_drop_arrow fills.
  static vcl::TRect drop_arrow_rect(const KV_custom_button* button);

  // A painter of this skin for the button class (removed again by the destructor).
  using Draw = void (TFormSkin::*)(KV_custom_button* button, vcl::TCanvas* canvas);
  KV_custom_button::Painter bound(Draw draw);
  // The three painters of this skin into the button class.
  void install_painters();

  // A panel's background by its Tag; three colours of a grid's colour set.
  void set_panel_color(KV_Panel* panel);
  void set_grid_colors(KV_Colors* colors);
  // Recolours what owner holds, by exact class: custom buttons, panels, common grids.
  void apply_skin(vcl::TComponent* owner);

  int scheme() const { return scheme_; }  // 0 "Blue", 1 "Silver", 2 "Black"
  vcl::TdxRibbon* ribbon() const { return ribbon_; }
  // The face of a button position; null before the first known scheme.
  vcl::TdxSkinnedRect* face(KV_BUTTON_POS position, bool vertical) const;

protected:
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
  vcl::TImage* make_image(const char* name, int left);
  // The ribbon's scheme painter, or null without a ribbon.
  vcl::TdxCustomRibbonSkin* painter() const { return ribbon_ ? ribbon_->ColorScheme() : nullptr; }
  // The split painters: the glyph and drop-down parts of a button with a PopupMenu.
  void draw_parts(KV_custom_button* button, vcl::TCanvas* canvas, int glyph_state, int drop_state);

  uint8_t scheme_ = 0;
  vcl::TdxRibbon* ribbon_ = nullptr;  // not owned
  std::unique_ptr<vcl::TdxSkinnedRect> faces_[4][2];  // by Position, then Vertical
};
