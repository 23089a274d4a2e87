/*
 * Registers look rules, pairs of a type test and an action that sets colours, fonts and other
 * looks of a matching control. add_rule builds such a pair for one class, so that the actions work
 * with typed pointers. The order of registration matters, because a type test accepts derived
 * classes too. The actions read the context and the colour scheme when they run, not when they are
 * registered.
 */
#include "cmpt/kv_panel_look.h"

#include "cmpt/kv_button.h"
#include "cmpt/kv_caption_panel.h"
#include "cmpt/kv_custom_button.h"
#include "cmpt/kv_edit_button.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_print_preview.h"
#include "cmpt/kv_splitter.h"
#include "cmpt/kv_sum_panel.h"
#include "kv/kvtxlib/ui/kv_look.h"

using namespace vcl;

namespace {

constexpr TColor blue_border_lo = 0xE3B28D;
// The background round the pages of a print preview, by colour scheme.
constexpr TColor preview_background[] = {0xDCB291, 0xAEAEAE, 0x484848};

template <class T>
bool is(TControl* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

template <class T>
void add_rule(std::function<void(T*, const Kv_Look_Context&)> apply) {
  // The static_cast relies on is<T> having accepted the control first. apply is captured by value
  // because the rule outlives this call.
  kv_register_look_rule({is<T>, [apply](TControl* c, const Kv_Look_Context& ctx) {
                           apply(static_cast<T*>(c), ctx);
                           return true;
                         }});
}

void splitter_look(TSplitter* s) {
  s->ResizeStyle = TResizeStyle::rsPattern;
  s->MinSize = 8;
  s->SetBeveled(true);
}

}  // namespace

void kv_register_panel_look_rules() {
  static bool registered = false;
  if (registered) return;
  // Without the flag a second call would register the rules again.
  registered = true;
  // The rules run last registered first, so the layer's classes come before the
  // library's classes derived from them.
  // An edit's button is a speed button too; it keeps its own face.
  kv_register_look_rule({[](TControl* c) { return is<TSpeedButton>(c) && !is<KV_edit_button>(c); },
                         [](TControl* c, const Kv_Look_Context&) {
                           static_cast<TSpeedButton*>(c)->SetFlat(true);
                           return true;
                         }});
  add_rule<TSplitter>([](TSplitter* s, const Kv_Look_Context&) { splitter_look(s); });
  // Calls splitter_look itself, so the result does not depend on the TSplitter rule running as
  // well.
  add_rule<KV_splitter>([](KV_splitter* s, const Kv_Look_Context&) {
    splitter_look(s);
    s->SetColor(0xF2DAC2);
    s->set_colors(kv_border_hi, 0xFAF1E9);
    s->set_colors(kv_border_lo, 0xD57833);
    s->set_bevel_type(bvtStripes);
  });
  add_rule<KV_Panel>([](KV_Panel* p, const Kv_Look_Context& ctx) {
    set_fixed_text_font(p, ctx);
    colour_panel_by_tag(p);
    p->FullRepaint = false;
    p->set_colors(kv_border_lo, blue_border_lo);
    p->set_colors(kv_border_hi, clWhite);
  });
  // The scheme indexes preview_background directly: it has to stay within 0..2, and a new scheme
  // needs its own entry there.
  add_rule<KV_print_preview>(
      [](KV_print_preview* p, const Kv_Look_Context&) { p->SetColor(preview_background[kv_look_scheme]); });
  add_rule<KV_GroupBox>([](KV_GroupBox* g, const Kv_Look_Context& ctx) {
    set_fixed_text_font(g, ctx);
    colour_panel_by_tag(g);
    g->set_colors(kv_border_lo, blue_border_lo);
    g->set_colors(kv_border_hi, clWhite);
  });
  add_rule<KV_CaptionPanel>([](KV_CaptionPanel* p, const Kv_Look_Context&) {
    p->SetColor(0xFAF1E9);
    p->Colors()->set_color(kci_border_hi, clWhite);
    p->Colors()->set_color(kci_border_lo, blue_border_lo);
    p->Colors()->set_color(kci_border_hi, clBtnHighlight);
  });
  add_rule<KV_sum_panel>([](KV_sum_panel* p, const Kv_Look_Context& ctx) {
    // Turned off first, so that the parent's font does not replace the one set below.
    p->SetParentFont(false);
    TFont font;
    ctx.element_font(te_element_name, font);
    p->set_font(&font);
    p->Colors()->set_color(kci_border_hi, clBtnHighlight);
    p->Colors()->set_color(kci_border_lo, clBtnShadow);  // no pager styler in this program
    if (p->HilightBackground) {
      // Comes after set_font, so that the marked field's text colour is the one that stays.
      p->Font()->Color = ctx.element_text_color(te_marked_field);
      p->SetColor(ctx.element_back_color(te_marked_field));
    }
  });
}
