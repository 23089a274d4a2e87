/*
 * Applies the shared colours to an editor according to its focus, passes the Insert key on to the
 * application and moves the focus along the tab order.
 */
#include "cmpt/kv_editor_pattern.h"

#include <QWidget>

#include "kv/kvtxlib/kv_winhelp.h"
#include "platform/vcl/vcl_forms.h"

using namespace vcl;

void KV_editor_pattern::apply_colors(TWinControl& control, bool parent_color) const {
  apply_colors(control, parent_color, control.Focused());
}

void KV_editor_pattern::apply_colors(TWinControl& control, bool parent_color, bool focused) const {
  if (parent_color) {
    // Compared first, so that FontChanged runs only on a real change. The background is left alone
    // in this branch, as it belongs to the parent.
    if (control.Font()->Color != colors[kv_color_norm_frgr]) {
      control.Font()->Color = colors[kv_color_norm_frgr];
      control.FontChanged();
    }
  } else {
    if (control.Font()->Color != text_color(focused)) {
      control.Font()->Color = text_color(focused);
      control.FontChanged();
    }
    if (control.Color() != back_color(focused)) control.SetColor(back_color(focused));
  }
  control.widget()->update();  // the frame follows
}

bool KV_editor_pattern::insert_key(uint16_t& key, TShiftState shift) const {
  if (key != VK_INSERT) return false;
  unsigned kv = 0;
  if (shift & ssShift) kv |= kv_shift;
  if (shift & ssAlt) kv |= kv_alt;
  if (shift & ssCtrl) kv |= kv_ctrl;
  // The key goes by pointer, so the handler can clear it for the caller.
  return handle_insert_key(insert_mode, &key, kv);
}

void kv_select_next(TWinControl& control) {
  TCustomForm* form = GetParentForm(&control);
  if (!form || form == &control) return;
  form->SelectNext(&control, true, true);
}
