#pragma once
// What every editor of the library shares (the edits and the choice controls): two
// colour pairs and the frame colours by focus, the insert mode the application switches
// for all editors at once, Escape bringing back the contents of the entry, Enter moving
// to the next tab stop, and an exit event that can keep the focus.
#include <functional>
#include <string>

#include "platform/vcl/vcl_controls.h"

// OnExit of the library's editors: can_exit false keeps the focus in the control.
using TKVExitEvent = std::function<void(vcl::TObject* sender, bool& can_exit)>;

// Colour indices of set_color.
enum KV_editor_color_index {
  kv_color_norm_frgr = 0,
  kv_color_norm_bkgr = 1,
  kv_color_actv_frgr = 2,
  kv_color_actv_bkgr = 3,
  kv_color_norm_border = 4,
  kv_color_actv_border = 5,
};

// The state of the editor pattern, one per control.
struct KV_editor_pattern {
  vcl::TColor colors[6] = {vcl::clWindowText, vcl::clWindow, vcl::clWindowText,
                           vcl::clWindow,     vcl::cl3DDkShadow, vcl::cl3DDkShadow};
  bool insert_mode = true;
  bool aborted = false;    // Escape brought the contents back; cleared on each entry
  bool save_flag = true;   // the next entry saves the contents (see enter / exit_done)

  vcl::TColor text_color(bool focused) const { return colors[focused ? kv_color_actv_frgr : kv_color_norm_frgr]; }
  vcl::TColor back_color(bool focused) const { return colors[focused ? kv_color_actv_bkgr : kv_color_norm_bkgr]; }
  vcl::TColor border_color(bool focused) const { return colors[focused ? kv_color_actv_border : kv_color_norm_border]; }
  // The colours of control by its focus; with parent_color only the text colour (normal).
  void apply_colors(vcl::TWinControl& control, bool parent_color) const;
  void apply_colors(vcl::TWinControl& control, bool parent_color, bool focused) const;
  // Insert without Shift, Ctrl or Alt goes to the application first (message 5032):
  // true when it switched the mode and the key is gone.
  bool insert_key(uint16_t& key, vcl::TShiftState shift) const;
  // Entry: true when the contents are to be saved now (the first entry since an exit
  // that went through).
  bool enter() {
    aborted = false;
    const bool save = save_flag;
    save_flag = false;
    return save;
  }
  // An exit that went through: the next entry saves again.
  void exit_done() { save_flag = true; }
};

// Gives the focus to the next tab stop of control's form after it, round the end; nothing
// without a form or another candidate.
void kv_select_next(vcl::TWinControl& control);

