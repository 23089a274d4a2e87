/*
 * Moves the focus on from a control to its form's next tab stop.
 */
#include "cmpt/kv_choice_colors.h"

#include "platform/vcl/vcl_forms.h"

void kv_select_next(vcl::TWinControl* control) {
  vcl::TCustomForm* form = vcl::GetParentForm(control);
  if (!form || form == control) return;
  form->SelectNext(control, true, true);
}
