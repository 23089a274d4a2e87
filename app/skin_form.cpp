/*
 * Draws custom buttons through three painter slots shared by the whole button class, and recolours
 * panels and grids from one scheme number. set_ribbon turns the ribbon's scheme name into scheme_
 * and a set of faces_. The normal look comes from those faces, while hot, pressed and checked
 * looks come from the ribbon's own painter, so they vanish when there is no ribbon. apply_skin
 * uses scheme_ as it stands at the call, so it must run again after the scheme changes. Since the
 * slots are static, the skin that installed its painters last draws the buttons.
 */
#include "app/skin_form.h"

#include <string>
#include <typeinfo>

#include "cmpt/cmpt_common.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_tree_grid.h"

using namespace vcl;

namespace {

// A painter of the button class bound to one skin; the skin finds its own by this type.
struct Skin_Painter {
  // Not owned. The pointer stays valid because the skin's destructor empties the slots still bound
  // to it.
  TFormSkin* skin;
  TFormSkin::Draw draw;
  void operator()(KV_custom_button* button, TCanvas* canvas) const { (skin->*draw)(button, canvas); }
};

bool bound_to(const KV_custom_button::Painter& painter, const TFormSkin* skin) {
  // target gives null for an empty slot or for a painter of another type, so only a Skin_Painter
  // can match.
  const Skin_Painter* p = painter.target<Skin_Painter>();
  return p && p->skin == skin;
}

constexpr uint8_t face_alpha = 127;  // half-transparent over the button's background

}  // namespace

TFormSkin::TFormSkin(TComponent* owner) : TForm(owner) {
  Name = "FormSkin";
  SetClientWidth(273);
  SetClientHeight(100);
  Font()->Name = "Tahoma";
  Font()->SetHeight(-11);
  // Each image has the form as its owner, which frees it; the raw pointers must not be deleted
  // elsewhere.
  btn_none_b = make_image("btn_none_b", 8);
  btn_left_b = make_image("btn_left_b", 40);
  btn_center_b = make_image("btn_center_b", 72);
  btn_right_b = make_image("btn_right_b", 104);
  btn_top_b = make_image("btn_top_b", 136);
  btn_middle_b = make_image("btn_middle_b", 168);
  btn_bottom_b = make_image("btn_bottom_b", 200);
  btn_none_s = make_image("btn_none_s", 8);
  btn_left_s = make_image("btn_left_s", 40);
  btn_center_s = make_image("btn_center_s", 72);
  btn_right_s = make_image("btn_right_s", 104);
  btn_top_s = make_image("btn_top_s", 136);
  btn_middle_s = make_image("btn_middle_s", 168);
  btn_bottom_s = make_image("btn_bottom_s", 200);
  install_painters();
}

TFormSkin::~TFormSkin() {
  // Only slots still bound to this skin are emptied. If a second skin has installed its painters
  // since, they stay in place and its buttons go on being drawn.
  for (KV_custom_button::Painter* p :
       {&KV_custom_button::m_draw_normal, &KV_custom_button::m_draw_hover, &KV_custom_button::m_draw_down})
    if (bound_to(*p, this)) *p = nullptr;
  // The ribbon may outlive the skin, so it must not keep a form that is gone on its notification
  // list.
  if (ribbon_) ribbon_->RemoveFreeNotification(this);
}

TImage* TFormSkin::make_image(const char* name, int left) {
  auto* image = new TImage(this);
  image->Name = name;
  image->SetParent(this);
  // The last letter of the name picks the row: "btn_left_b" goes to top 16 and "btn_left_s" to top
  // 56. The name must not be empty, since back() needs a character.
  const bool silver = std::string(name).back() == 's';
  image->SetBounds(left, silver ? 56 : 16, 22, 22);
  image->SetVisible(false);
  // The pictures are built into the program; one that failed to load stays empty and
  // its face draws nothing.
  (void)image->Picture()->LoadFromFile(std::string(":/pictures/") + name + ".png");
  image->PictureChanged();
  return image;
}

KV_custom_button::Painter TFormSkin::bound(Draw draw) { return Skin_Painter{this, draw}; }

void TFormSkin::install_painters() {
  KV_custom_button::m_draw_normal = bound(&TFormSkin::draw_normal);
  KV_custom_button::m_draw_hover = bound(&TFormSkin::draw_hover);
  KV_custom_button::m_draw_down = bound(&TFormSkin::draw_down);
}

void TFormSkin::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  // Clears the pointer when the ribbon is destroyed first. From then on painter() gives null and
  // the ribbon-drawn looks are skipped, while scheme_ and the faces stay as they were.
  if (operation == TOperation::opRemove && component == ribbon_) ribbon_ = nullptr;
}

// ---- scheme and faces ---------------------------------------------------------------

void TFormSkin::set_ribbon(TdxRibbon* ribbon) {
  // The old ribbon is released only when another one, or null, takes its place. Passing the same
  // ribbon again is the way to pick up a changed scheme name.
  if (ribbon_ && ribbon_ != ribbon) ribbon_->RemoveFreeNotification(this);
  ribbon_ = ribbon;
  // A null ribbon leaves the last scheme and faces in use.
  if (!ribbon_) return;
  ribbon_->FreeNotification(this);
  const std::string& name = ribbon_->ColorSchemeName();
  if (name == "Blue") {
    scheme_ = 0;
    load_faces(btn_left_b, btn_center_b, btn_right_b, btn_top_b, btn_middle_b, btn_bottom_b, btn_none_b);
  } else if (name == "Silver") {
    scheme_ = 1;
    load_faces(btn_left_s, btn_center_s, btn_right_s, btn_top_s, btn_middle_s, btn_bottom_s, btn_none_s);
  } else if (name == "Black") {
    // "Black" shares the silver faces. Its own number matters only to panels with Tag 2 in
    // set_panel_color; the other colour choices just ask whether the scheme is blue.
    scheme_ = 2;
    load_faces(btn_left_s, btn_center_s, btn_right_s, btn_top_s, btn_middle_s, btn_bottom_s, btn_none_s);
  }
}

void TFormSkin::load_faces(TImage* left, TImage* center, TImage* right, TImage* top, TImage* middle, TImage* bottom,
                           TImage* none) {
  // The new faces are complete before the old ones go.
  std::unique_ptr<TdxSkinnedRect> next[4][2];
  // The first index is the button position and the second is 0 for horizontal, 1 for vertical.
  // Left therefore pairs with top, center with middle and right with bottom. The none picture is
  // loaded twice because each slot owns its face.
  next[0][0] = make_face(none->Picture(), face_alpha);
  next[0][1] = make_face(none->Picture(), face_alpha);
  next[1][0] = make_face(left->Picture(), face_alpha);
  next[1][1] = make_face(top->Picture(), face_alpha);
  next[2][0] = make_face(center->Picture(), face_alpha);
  next[2][1] = make_face(middle->Picture(), face_alpha);
  next[3][0] = make_face(right->Picture(), face_alpha);
  next[3][1] = make_face(bottom->Picture(), face_alpha);
  for (int p = 0; p < 4; ++p)
    for (int v = 0; v < 2; ++v) faces_[p][v] = std::move(next[p][v]);
}

std::unique_ptr<TdxSkinnedRect> TFormSkin::make_face(const TBitmap* bitmap, uint8_t alpha) {
  auto face = std::make_unique<TdxSkinnedRect>();
  // A null bitmap still gives a face, only one without a picture, so load_faces leaves no null
  // entry in faces_.
  if (bitmap) face->LoadFromBitmap(*bitmap, Rect(0, 0, bitmap->Width(), bitmap->Height()), Rect(2, 2, 2, 2));
  face->Alpha = alpha;
  return face;
}

TdxSkinnedRect* TFormSkin::face(KV_BUTTON_POS position, bool vertical) const {
  const int p = int(position);
  // The position is used as an array index, so a value outside 0 to 3 gives null and the caller
  // draws no face.
  if (p < 0 || p > 3) return nullptr;
  return faces_[p][vertical ? 1 : 0].get();
}

// ---- painters -----------------------------------------------------------------------

void TFormSkin::draw_normal(KV_custom_button* button, TCanvas* canvas) {
  const TRect r = button->ClientRect();
  // A separator is left unpainted, arrow included.
  if (button->Separator()) return;
  // A disabled button shows its checked look only if DownWhenDisabled is set; otherwise it gets
  // the ordinary face even while down.
  if (button->Down() && (button->Enabled() || button->DownWhenDisabled)) {
    if (TdxCustomRibbonSkin* p = painter()) p->DrawLargeButton(canvas, r, rss_checked);
  } else if (TdxSkinnedRect* f = face(button->Position, button->Vertical)) {
    // One face serves buttons of many sizes, so it is given this button's size before every
    // drawing.
    f->CheckCalculate(r.Width(), r.Height());
    f->Draw(canvas, r);
  }
  if (button->PopupMenu()) draw_drop_arrow(button, canvas);
}

void TFormSkin::draw_parts(KV_custom_button* button, TCanvas* canvas, int glyph_state, int drop_state) {
  TdxCustomRibbonSkin* p = painter();
  if (!p) return;
  const TRect r = button->ClientRect();
  TRect glyph = r, drop = r;
  if (!button->Vertical) {
    // Both parts meet at one edge, with no gap or overlap. For a button 60 wide with DropDownWidth
    // 12 the glyph part runs from 0 to 49 and the drop-down part from 49 to 60.
    glyph.right = r.right - button->DropDownWidth + 1;
    drop.left = glyph.right;
    p->DrawSmallButtonGlyphBackground(canvas, glyph, glyph_state);
    p->DrawSmallButtonDropButton(canvas, drop, drop_state);
  } else {
    // A vertical button is split the same way along its height, with the drop-down part at the
    // bottom, and uses the large-button backgrounds.
    glyph.bottom = r.bottom - button->DropDownWidth + 1;
    drop.top = glyph.bottom;
    p->DrawLargeButtonGlyphBackground(canvas, glyph, glyph_state);
    p->DrawLargeButtonDropButton(canvas, drop, drop_state);
  }
}

void TFormSkin::draw_hover(KV_custom_button* button, TCanvas* canvas) {
  TdxCustomRibbonSkin* p = painter();
  const TRect r = button->ClientRect();
  const int whole_state = button->Down() ? rss_checked_hot : rss_hot;
  // Without a popup menu there is no drop-down part, so the button is painted in one piece and
  // gets no arrow.
  if (!button->PopupMenu()) {
    if (p) p->DrawSmallButton(canvas, r, whole_state);
    return;
  }
  const bool over = button->over_drop_down();
  if (button->WholeBtnDropDown) {
    if (p) p->DrawSmallButton(canvas, r, whole_state);
  } else {
    // The part under the mouse gets rss_hot and the other rss_hot_other. With the mouse on the
    // arrow of a button that is not down, the glyph part gets rss_hot_other and the drop-down part
    // rss_hot. A button that is down keeps rss_checked_hot on its glyph part wherever the mouse
    // is.
    draw_parts(button, canvas, button->Down() ? rss_checked_hot : over ? rss_hot_other : rss_hot,
               over ? rss_hot : rss_hot_other);
  }
  // Drawn last, or the background would cover it.
  draw_drop_arrow(button, canvas);
}

void TFormSkin::draw_down(KV_custom_button* button, TCanvas* canvas) {
  TdxCustomRibbonSkin* p = painter();
  const TRect r = button->ClientRect();
  if (!button->PopupMenu()) {
    if (p) p->DrawSmallButton(canvas, r, rss_pressed);
    return;
  }
  const bool over = button->over_drop_down();
  if (button->WholeBtnDropDown) {
    if (p) p->DrawSmallButton(canvas, r, rss_pressed);
  } else {
    // Only the part under the mouse looks pressed. Unlike in draw_hover, Down() plays no role
    // here.
    draw_parts(button, canvas, over ? rss_hot_other : rss_pressed, over ? rss_pressed : rss_hot_other);
  }
  draw_drop_arrow(button, canvas);
}

TRect TFormSkin::drop_arrow_rect(const KV_custom_button* button) {
  TRect r = button->ClientRect();
  if (!button->Vertical) {
    // left first holds the edge of the drop-down band and is then centred between that edge and
    // right, so right may change only afterwards. For a 60 x 22 button with DropDownWidth 12 the
    // edge is 47, left becomes (47 + 60 - 4) / 2 = 51 and top (22 - 3) / 2 = 9, giving 51, 9, 56,
    // 13.
    r.left = r.right - button->DropDownWidth - 1;
    r.left = (r.left + r.right - 4) / 2;
    r.top = (r.top + r.bottom - 3) / 2;
    r.right = r.left + 5;
    r.bottom = r.top + 4;
  } else {
    // The same centring along the height: top is worked out while bottom still holds the button's
    // edge, and left while right does.
    r.top = r.bottom - button->DropDownWidth - 1;
    r.top = (r.top + r.bottom - 3) / 2;
    r.left = (r.left + r.right - 4) / 2;
    r.bottom = r.top + 4;
    r.right = r.left + 5;
  }
  return r;
}

void TFormSkin::draw_drop_arrow(KV_custom_button* button, TCanvas* canvas) {
  if (TdxCustomRibbonSkin* p = painter())
    p->DrawArrowDown(canvas, drop_arrow_rect(button), button->over_drop_down() ? rss_pressed : rss_hot_other);
}

// ---- colours ------------------------------------------------------------------------

void TFormSkin::set_panel_color(KV_Panel* panel) {
  const bool blue = scheme_ == 0;
  // The Tag acts as the panel's role. A panel with -1 takes its parent's colour, and an unlisted
  // value gets the default background.
  switch (panel->Tag) {
    case -1: panel->SetParentColor(true); break;
    case 1: panel->SetColor(blue ? RGB(213, 228, 242) : RGB(222, 226, 232)); break;
    case 2:
      if (scheme_ == 2) {
        panel->SetColor(RGB(83, 83, 83));
        panel->Font()->Color = clWhite;
      } else {
        panel->SetColor(blue ? RGB(191, 219, 255) : RGB(208, 212, 221));
      }
      break;
    case 3: panel->SetColor(RGB(159, 190, 229)); break;
    default: panel->SetColor(blue ? RGB(233, 241, 250) : RGB(237, 241, 243)); break;
  }
}

void TFormSkin::set_grid_colors(KV_Colors* colors) {
  const bool blue = scheme_ == 0;
  colors->set_color(kci_border_lo, blue ? RGB(141, 178, 227) : RGB(143, 143, 141));
  colors->set_color(kci_gradient_hi, blue ? RGB(233, 241, 250) : RGB(249, 249, 249));
  colors->set_color(kci_gradient_lo, blue ? RGB(191, 219, 255) : RGB(206, 210, 219));
}

void TFormSkin::apply_skin(TComponent* owner) {
  const bool blue = scheme_ == 0;
  // Visits only the components owner holds directly; what those own in turn is not reached.
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* component = owner->Components(i);
    // Exact classes only: a tree grid or another descendant keeps its own look.
    const std::type_info& type = typeid(*component);
    if (type == typeid(KV_custom_button)) {
      // The slots belong to the class, so one button is enough to bring back this skin's painters
      // for all of them.
      KV_custom_button::m_draw_down = bound(&TFormSkin::draw_down);
      KV_custom_button::m_draw_hover = bound(&TFormSkin::draw_hover);
      KV_custom_button::m_draw_normal = bound(&TFormSkin::draw_normal);
    } else if (type == typeid(KV_Panel)) {
      auto* panel = static_cast<KV_Panel*>(component);
      set_panel_color(panel);
      panel->set_colors(kv_border_lo, blue ? RGB(141, 178, 227) : RGB(154, 156, 156));
      panel->set_colors(kv_border_hi, clWhite);
    } else if (type == typeid(KV_common_grid)) {
      auto* grid = static_cast<KV_common_grid*>(component);
      grid->SetColor(blue ? RGB(233, 241, 250) : RGB(238, 239, 242));
      grid->LineColor = blue ? RGB(141, 178, 227) : RGB(143, 143, 141);
      // The table is shared by every grid that uses it, so the header holds for all.
      TEXT_ELEM* elements = grid->text_elem_table();
      // The table can be null, so both uses are guarded.
      if (elements) elements[te_table_header].text_color = blue ? RGB(21, 66, 139) : RGB(76, 83, 92);
      set_grid_colors(&grid->Colors);
      if (elements) {
        // These backgrounds copy the grid's colour, so they must follow SetColor above.
        elements[te_table_header].back_color = grid->Color();
        elements[te_unavailable_field].back_color = grid->Color();
      }
      grid->LineColorOn = true;
      grid->FastRedraw = true;
      grid->Colors.set_color(kci_border_hi, clWhite);
      // Comes after the last colour change, so the repaint shows the whole new set.
      grid->Invalidate();
    }
  }
}
