#pragma once
// The look updater: when a form is shown, its controls are restyled by class with the
// fonts of the standard font table and the colours of the text elements. The rules are
// a list from the most derived class to TControl; a rule that does not handle its
// control lets the next matching one try. The control library adds the rules of its
// own classes with kv_register_look_rule.
#include <functional>

#include "kv/kvtxlib/ui/kv_forms.h"

// Colour scheme of the system: 0 "Blue" (1 and 2 "Silver").
inline constexpr int kv_look_scheme = 0;

struct Kv_Look_Context {
  const Kv_Look_Params* params = nullptr;
  // Font of the font-table entry that text element n names (Tahoma 8 without tables).
  void element_font(int n, vcl::TFont& out) const;
  vcl::TColor element_text_color(int n) const;
  vcl::TColor element_back_color(int n) const;
};

struct Kv_Look_Rule {
  std::function<bool(vcl::TControl*)> matches;
  // Restyles the control; true when the control counts as handled (its children are
  // then restyled in turn).
  std::function<bool(vcl::TControl*, const Kv_Look_Context&)> apply;
};

// Adds a rule ahead of the built-in ones (more derived classes first).
void kv_register_look_rule(Kv_Look_Rule rule);

// The registered look hook.
void app_look_hook(vcl::TControl* control, bool include_control, const Kv_Look_Params& params);
void restyle_controls(vcl::TControl* control, bool handled, const Kv_Look_Context& context);
void colour_panel_by_tag(vcl::TControl* panel);
void set_fixed_text_font(vcl::TControl* control, const Kv_Look_Context& context);

// Fills the font tables with the standard fonts and registers them, with the look hook
// and the colour schemes (screen_elem_count entries of screen_elems), with the form
// bases. The tables stay the caller's and must live until free_fonts.
void init_fonts(Kv_Look_Hook hook, Kv_Screen_Fonts& screen_fonts, const Kv_Text_Element* screen_elems,
                int screen_elem_count, Kv_Print_Fonts* print_fonts, const Kv_Text_Element* print_elems);
// Empties the font tables (the print table when given); forms made afterwards are no
// longer restyled with them.
void free_fonts(Kv_Screen_Fonts& screen_fonts, Kv_Print_Fonts* print_fonts);
