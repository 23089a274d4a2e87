/*
 * Registers, once, how the look updater styles the choice controls. A rule pairs a type test with
 * an action; the actions take fonts and colours from the look context, except the tree view's,
 * which only removes the border. Controls of the library take four colours, for left and focused;
 * the plain ones take a single pair.
 */
#include "cmpt/kv_choice_look.h"

#include "cmpt/kv_combo.h"
#include "cmpt/kv_combo_edit.h"
#include "cmpt/kv_date_picker.h"
#include "cmpt/kv_list_box.h"
#include "kv/kvtxlib/ui/kv_look.h"

using namespace vcl;

namespace {

// Also true for classes derived from T, which is why the order of registration matters.
template <class T> bool is(TControl* c) { return dynamic_cast<T*>(c) != nullptr; }

void basic_font(TControl* c, const Kv_Look_Context& ctx) {
  TFont font;
  ctx.element_font(te_basic_field, font);
  c->Font()->Assign(font);
}

// 0 and 1 from the basic field, 2 and 3 from the edited one.
template <class T> void field_colors(T* c, const Kv_Look_Context& ctx) {
  c->set_color(0, ctx.element_text_color(te_basic_field));
  c->set_color(1, ctx.element_back_color(te_basic_field));
  c->set_color(2, ctx.element_text_color(te_edited_field));
  c->set_color(3, ctx.element_back_color(te_edited_field));
}

template <class T> Kv_Look_Rule choice_rule(void (*extra)(T*)) {
  return {is<T>, [extra](TControl* c, const Kv_Look_Context& ctx) {
            auto* control = static_cast<T*>(c);
            // A null extra means there is nothing to set beyond font and colours.
            if (extra) extra(control);
            basic_font(c, ctx);
            field_colors(control, ctx);
            return true;
          }};
}

Kv_Look_Rule plain_choice_rule(bool (*matches)(TControl*)) {
  return {matches, [](TControl* c, const Kv_Look_Context& ctx) {
            basic_font(c, ctx);
            // Set after the font, since Assign brings the colour of the assigned font along.
            c->Font()->Color = ctx.element_text_color(te_basic_field);
            c->SetColor(ctx.element_back_color(te_basic_field));
            return true;
          }};
}

}  // namespace

void kv_register_choice_look_rules() {
  static bool registered = false;
  // Later calls return here, so the rules are not added twice.
  if (registered) return;
  registered = true;
  // Bases first: a rule registered later is tried earlier.
  kv_register_look_rule(plain_choice_rule(is<TComboBox>));
  kv_register_look_rule(plain_choice_rule(is<TListBox>));
  kv_register_look_rule({is<TTreeView>, [](TControl* c, const Kv_Look_Context&) {
                           static_cast<TTreeView*>(c)->SetBorderWidth(0);
                           return true;
                         }});
  kv_register_look_rule(choice_rule<KV_date_picker>(nullptr));
  kv_register_look_rule(choice_rule<KV_list_box>(nullptr));
  kv_register_look_rule(choice_rule<KV_combo>([](KV_combo* c) { c->AutoSelect = true; }));
  kv_register_look_rule(choice_rule<KV_combo_edit>([](KV_combo_edit* c) { c->AutoSelect = true; }));
}
