// The look updater's rules for the library's edits.
#include "cmpt/kv_edit.h"
#include "cmpt/kv_multi_edit.h"
#include "kv/kvtxlib/ui/kv_look.h"

using namespace vcl;

namespace {

// Colours 0 to 3 from the basic and the edited field.
template <class Edit>
void set_field_colors(Edit& e, const Kv_Look_Context& ctx) {
  e.set_color(kv_color_norm_frgr, ctx.element_text_color(te_basic_field));
  e.set_color(kv_color_norm_bkgr, ctx.element_back_color(te_basic_field));
  e.set_color(kv_color_actv_frgr, ctx.element_text_color(te_edited_field));
  e.set_color(kv_color_actv_bkgr, ctx.element_back_color(te_edited_field));
}

// element_font writes straight into the control's font, so the colour is taken out first and put
// back afterwards. The text colour comes from set_color and the focus state, not from the look's
// font. FontChanged has to follow, since the fields were changed in place.
void set_field_font(TControl& c, const Kv_Look_Context& ctx) {
  const TColor keep = c.Font()->Color;
  ctx.element_font(te_basic_field, *c.Font());
  c.Font()->Color = keep;
  c.FontChanged();
}

}  // namespace

void kv_register_edit_look_rules() {
  // A second call adds nothing; without the flag the same rules would be registered again.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Registered rules go ahead of the built-in ones; the button first, it is also a control.
  kv_register_look_rule({[](TControl* c) { return dynamic_cast<KV_edit_button*>(c) != nullptr; },
                         [](TControl*, const Kv_Look_Context&) { return true; }});
  kv_register_look_rule({[](TControl* c) { return dynamic_cast<KV_standard_edit*>(c) != nullptr; },
                         [](TControl* c, const Kv_Look_Context& ctx) {
                           auto& e = *static_cast<KV_standard_edit*>(c);
                           e.AutoSelect = true;
                           // Only a free, visible edit gets the fixed height. One bound to a grid
                           // takes its height from the cell in set_editor_rect, and 24 here would
                           // break that fit.
                           if (!e.bound_grid() && e.Visible()) e.SetHeight(24);
                           set_field_font(e, ctx);
                           set_field_colors(e, ctx);
                           return true;
                         }});
  // The same treatment as the standard edit but without a height, which stays as it was set.
  kv_register_look_rule({[](TControl* c) { return dynamic_cast<KV_multi_edit*>(c) != nullptr; },
                         [](TControl* c, const Kv_Look_Context& ctx) {
                           auto& e = *static_cast<KV_multi_edit*>(c);
                           e.AutoSelect = true;
                           set_field_font(e, ctx);
                           set_field_colors(e, ctx);
                           return true;
                         }});
}
