/*
 * Restyles a form and the controls in it from the screen fonts and the colour scheme. init_fonts
 * fills the font tables and registers the hook with pointers to them; forms built afterwards copy
 * those pointers and hand them back to app_look_hook when they are shown. The hook walks the
 * control tree from parent to child and lets the first rule that handles a control style it,
 * registered rules before built-in ones. free_fonts blanks the tables and removes the hook, after
 * which restyling does nothing.
 */
#include "kv/kvtxlib/ui/kv_look.h"

#include <vector>

#include "kv/kvtxlib/kv_std_fonts.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_stdctrls.h"

using namespace vcl;

namespace {

constexpr TColor blue_form = 0xFAF1E9;

template <class T>
bool is(TControl* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

// A static inside a function is built on first use, so rules can be registered even during the
// static initialisation of other files.
std::vector<Kv_Look_Rule>& extra_rules() {
  static std::vector<Kv_Look_Rule> rules;
  return rules;
}

// Gives the control the font of a scheme element. Without with_colour the control keeps the text
// colour it had, which is read before the font is changed.
void set_font(TControl* c, const Kv_Look_Context& ctx, int element, bool with_colour) {
  const TColor keep = c->Font()->Color;
  ctx.element_font(element, *c->Font());
  c->Font()->Color = with_colour ? ctx.element_text_color(element) : keep;
  c->FontChanged();
}

// The order matters: a test also matches derived classes, so TSizeForm must stand before TForm,
// and the general TWinControl and TControl rules must come last.
const std::vector<Kv_Look_Rule>& built_in_rules() {
  static const std::vector<Kv_Look_Rule> rules = {
      {is<TCustomEdit>, [](TControl* c, const Kv_Look_Context& ctx) {
         static_cast<TCustomEdit*>(c)->AutoSelect = true;
         set_font(c, ctx, te_basic_field, true);
         c->SetColor(ctx.element_back_color(te_basic_field));
         return true;
       }},
      {is<TCustomMemo>, [](TControl* c, const Kv_Look_Context& ctx) {
         set_font(c, ctx, te_basic_field, true);
         c->SetColor(ctx.element_back_color(te_basic_field));
         return true;
       }},
      {[](TControl* c) { return is<TLabel>(c) || is<TButton>(c); },
       [](TControl* c, const Kv_Look_Context& ctx) {
         // Takes over the parent's font, changes only the colour, then detaches again so that a
         // later change of the parent's font does not replace that colour.
         c->SetParentFont(true);
         c->Font()->Color = ctx.element_text_color(te_fixed_text);
         c->FontChanged();
         c->SetParentFont(false);
         return true;
       }},
      {is<TPanel>, [](TControl* c, const Kv_Look_Context&) {
         c->SetParentFont(true);
         c->SetColor(blue_form);
         colour_panel_by_tag(c);
         return true;
       }},
      {is<TSizeForm>, [](TControl* c, const Kv_Look_Context& ctx) {
         set_font(c, ctx, te_basic_field, false);
         static_cast<TSizeForm*>(c)->Scaled = false;
         c->SetColor(blue_form);
         return true;
       }},
      {is<TForm>, [](TControl* c, const Kv_Look_Context& ctx) {
         set_font(c, ctx, te_basic_field, false);
         static_cast<TForm*>(c)->Scaled = false;
         return true;
       }},
      {is<TWinControl>, [](TControl* c, const Kv_Look_Context& ctx) {
         set_font(c, ctx, te_basic_field, true);
         return true;
       }},
      {is<TControl>, [](TControl* c, const Kv_Look_Context& ctx) {
         c->SetParentColor(true);
         set_font(c, ctx, te_basic_field, true);
         return false;  // children are not visited; the rule list ends here anyway
       }},
  };
  return rules;
}

}  // namespace

// Falls back in steps: without a font table the result is Tahoma 8; an element beyond the scheme,
// or a font index outside the table, takes font 0. The colour of out is not touched, so set_font
// decides on it.
void Kv_Look_Context::element_font(int n, TFont& out) const {
  out.Name = "Tahoma";
  out.Size = 8;
  out.Style = 0;
  if (!params || !params->screen_fonts) return;
  int index = 0;
  if (params->screen_text_elements && n < params->screen_text_element_count)
    index = params->screen_text_elements[n].font_index;
  if (index < 0 || index >= kv_screen_font_count) index = 0;
  const Kv_Font_Request& f = (*params->screen_fonts)[size_t(index)].font;
  out.Name = f.name;
  out.Size = f.size_points;
  out.Style = f.styles;
  out.Pitch = f.pitch == Kv_Font_Pitch::fixed ? TFontPitch::fpFixed : TFontPitch::fpDefault;
  out.Charset = f.charset;
}

TColor Kv_Look_Context::element_text_color(int n) const {
  if (params && params->screen_text_elements && n < params->screen_text_element_count)
    return params->screen_text_elements[n].text_color;
  return clWindowText;
}

TColor Kv_Look_Context::element_back_color(int n) const {
  if (params && params->screen_text_elements && n < params->screen_text_element_count)
    return params->screen_text_elements[n].back_color;
  return clWindow;
}

// Registered rules stay for the life of the process. The latest one is tried first, so it can
// override both earlier registrations and the built-in rules.
void kv_register_look_rule(Kv_Look_Rule rule) { extra_rules().push_back(std::move(rule)); }

// Tag -1 makes the panel follow its parent's colour, 1 to 3 choose fixed shades, and every other
// value, 0 included, gives the standard form colour.
void colour_panel_by_tag(TControl* panel) {
  switch (panel->Tag) {
    case -1: panel->SetParentColor(true); break;
    case 1: panel->SetColor(0xF2E4D5); break;
    case 2: panel->SetColor(0xFFDBBF); break;
    case 3: panel->SetColor(0xE5BE9F); break;
    default: panel->SetColor(blue_form); break;
  }
}

void set_fixed_text_font(TControl* control, const Kv_Look_Context& ctx) {
  control->SetParentColor(false);
  set_font(control, ctx, te_fixed_text, true);
}

// Passing handled as true skips styling of this control but still visits its children. The flag
// also decides the descent: if no rule handles the control, its children are left alone.
void restyle_controls(TControl* control, bool handled, const Kv_Look_Context& ctx) {
  control->SetShowHint(true);
  if (!handled) {
    // Rules of the most derived class first; one that does not handle lets the next try.
    std::vector<const Kv_Look_Rule*> rules;
    // The list points into the rule vectors, so a rule must not register another one while it is
    // being applied.
    for (auto it = extra_rules().rbegin(); it != extra_rules().rend(); ++it) rules.push_back(&*it);
    for (const Kv_Look_Rule& rule : built_in_rules()) rules.push_back(&rule);
    for (const Kv_Look_Rule* rule : rules) {
      if (!rule->matches(control)) continue;
      // A rule that returns false may already have changed the control; the next matching rule
      // then works on top of that.
      handled = rule->apply(control, ctx);
      if (handled) break;
    }
  }
  if (!handled) return;
  auto* w = dynamic_cast<TWinControl*>(control);
  if (!w) return;
  // Children come after their parent has been styled, which the label and panel rules need because
  // they take over the parent's font.
  for (int i = 0; i < w->ControlCount(); ++i) restyle_controls(w->Controls(i), false, ctx);
}

void app_look_hook(TControl* control, bool include_control, const Kv_Look_Params& params) {
  form_resizing = 1;
  Kv_Look_Context ctx{&params};
  restyle_controls(control, !include_control, ctx);
  // Dialog components are not child controls, so the walk above does not meet them. Only
  // components owned directly by control are searched.
  for (int i = 0; i < control->ComponentCount(); ++i)
    if (auto* save = dynamic_cast<TSaveDialog*>(control->Components(i))) save->Options |= ofOverwritePrompt;
  form_resizing = 0;
}

// Call it before the first form is built, since a form copies the parameters in its constructor.
// The tables passed in are referenced, not copied, and must stay alive as long as those forms.
void init_fonts(Kv_Look_Hook hook, Kv_Screen_Fonts& screen_fonts, const Kv_Text_Element* screen_elems,
                int screen_elem_count, Kv_Print_Fonts* print_fonts, const Kv_Text_Element* print_elems) {
  screen_fonts = kv_default_screen_fonts(kv_ui());
  if (print_fonts != nullptr) *print_fonts = kv_default_print_fonts(kv_ui());
  Kv_Look_Params params;
  params.screen_fonts = &screen_fonts;
  params.screen_text_elements = screen_elems;
  params.screen_text_element_count = screen_elems != nullptr ? screen_elem_count : 0;
  params.print_text_elements = print_elems;
  params.print_fonts = print_fonts;
  TSizeForm::set_look_hook(hook, params);
}

void free_fonts(Kv_Screen_Fonts& screen_fonts, Kv_Print_Fonts* print_fonts) {
  // The arrays themselves remain, so pointers held by existing forms stay valid but now lead to
  // empty entries.
  screen_fonts.fill(Kv_Font_Entry{});
  if (print_fonts != nullptr) print_fonts->fill(Kv_Font_Entry{});
  TSizeForm::set_look_hook(nullptr, Kv_Look_Params{});
}
