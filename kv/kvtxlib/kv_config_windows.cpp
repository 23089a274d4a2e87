/*
 * Carries window placements between the settings and live windows. Applying goes from a stored
 * item to the form, recording goes from the form's geometry back into the item, and the published
 * table exposes the same fields under their settings names. Items are looked up by key, while the
 * main window goes through item 0, which has to be designated by a restore before anything can be
 * recorded for it.
 */
#include "kv/kvtxlib/kv_config_windows.h"

#include <algorithm>

#include "platform/win/codepage.h"

namespace {

constexpr Kv_Ident window_state_idents[] = {{"wsNormal", 0}, {"wsMinimized", 1}, {"wsMaximized", 2}};

}  // namespace

// Converted once, on the first call; the result can be compared byte for byte with Id, which is
// kept in Windows-1250.
const std::string& kv_main_window_id() {
  static const std::string id = win::utf8_to_cp1250("Okno główne");
  return id;
}

const Kv_Prop_Table& KV_window_config::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_ansi_prop("Id", &KV_window_config::Id),
      kv_int_prop("Left", &KV_window_config::Left),
      kv_int_prop("Top", &KV_window_config::Top),
      kv_int_prop("Width", &KV_window_config::Width),
      kv_int_prop("Height", &KV_window_config::Height),
      kv_enum_prop("WindowState", &KV_window_config::WindowState, window_state_idents),
      kv_ansi_prop("Data", &KV_window_config::Data),
  });
  return table;
}

std::string KV_window_config::apply_to(Kv_Placeable_Window& form) const {
  // The size goes first because the position limits below use the form's current width and height.
  // An unset dimension keeps the form's own value.
  if (Width != kv_placement_unset || Height != kv_placement_unset)
    form.set_size(Width != kv_placement_unset ? Width : form.get_width(),
                  Height != kv_placement_unset ? Height : form.get_height());
  // With a width of 800 and a virtual width of 1920, a Left of -2000 becomes -700 and a Left of
  // 5000 becomes 1820.
  const Kv_Screen_Metrics screen = kv_ui().screen_metrics();
  // At least 100 pixels of the window stay on the virtual screen.
  if (Left != kv_placement_unset)
    form.set_left(std::min(std::max<int64_t>(Left, 100 - form.get_width()), int64_t{screen.virtual_width} - 100));
  if (Top != kv_placement_unset)
    form.set_top(std::min(std::max<int64_t>(Top, 100 - form.get_height()), int64_t{screen.virtual_height} - 100));
  form.set_window_state(WindowState);
  return Data;
}

void KV_window_config::read_from(const Kv_Placeable_Window& form, std::string_view data) {
  Kv_Window_Geometry g;
  // On failure the earlier values stay, Data included.
  if (!form.get_geometry(g)) return;
  if (g.state == Kv_Window_State::normal) {
    Left = g.left;
    Top = g.top;
    Width = g.width;
    Height = g.height;
  } else {
    // A window that is not in the normal state gives its normal bounds, so the stored rectangle is
    // the one to return to.
    Left = g.normal_left;
    Top = g.normal_top;
    Width = g.normal_width;
    Height = g.normal_height;
  }
  // A minimized window is recorded as normal, so it does not come back minimized.
  WindowState = g.state == Kv_Window_State::maximized ? Kv_Window_State::maximized : Kv_Window_State::normal;
  Data = std::string(data);
}

KV_window_config* KV_windows_config::find(std::string_view id) {
  for (int i = 0; i < Count(); ++i)
    if (item(i).Id == id) return &item(i);
  return nullptr;
}

std::string KV_windows_config::restore(std::string_view id, Kv_Placeable_Window& form) {
  KV_window_config* placement = find(id);
  return placement ? placement->apply_to(form) : std::string();
}

void KV_windows_config::store(std::string_view id, const Kv_Placeable_Window& form, std::string_view data) {
  if (id.empty()) return;
  KV_window_config* placement = find(id);
  if (!placement) {
    placement = &Add();
    placement->Id = std::string(id);
  }
  placement->read_from(form, data);
}

std::string KV_windows_config::restore_main(Kv_Placeable_Window& form) {
  if (Count() == 0) Add();
  // Later store_main calls write to this item until Clear resets the pointer.
  main_ = &item(0);
  main_->Id = kv_main_window_id();
  return main_->apply_to(form);
}

void KV_windows_config::store_main(const Kv_Placeable_Window& form, std::string_view data) {
  if (main_) main_->read_from(form, data);
}
