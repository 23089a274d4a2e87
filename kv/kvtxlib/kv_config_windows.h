#pragma once
// Window placements kept in the settings: one KV_window_config per window key, in a
// KV_windows_config collection. A placement is applied so that at least 100 pixels of
// the window stay on the virtual screen.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "kv/kvtxlib/kv_config_props.h"
#include "kv/kvtxlib/kv_ui.h"

inline constexpr int32_t kv_placement_unset = INT32_MIN;

class KV_window_config : public Kv_Persistent {
public:
  const Kv_Prop_Table& published() const override;

  // Applies the set values to the window; returns Data.
  std::string apply_to(Kv_Placeable_Window& form) const;
  // Records where the window is (nothing changes when the platform cannot say).
  void read_from(const Kv_Placeable_Window& form, std::string_view data);

  std::string Id;                      // the window's key (Windows-1250)
  int32_t Left = kv_placement_unset;
  int32_t Top = kv_placement_unset;
  int32_t Width = kv_placement_unset;
  int32_t Height = kv_placement_unset;
  Kv_Window_State WindowState = Kv_Window_State::normal;
  std::string Data;                    // free text the window keeps with its placement
};

class KV_windows_config : public Kv_Owned_Collection<KV_window_config> {
public:
  // The placement with this Id applied to the form; its Data, or "" when there is none.
  std::string restore(std::string_view id, Kv_Placeable_Window& form);
  // Records the form under id (a new item when missing); nothing for an empty id.
  void store(std::string_view id, const Kv_Placeable_Window& form, std::string_view data);
  // Item 0 (made when the collection is empty) becomes the main window's placement,
  // named "Okno glowne", and is applied to the form; returns its Data.
  std::string restore_main(Kv_Placeable_Window& form);
  // Records the form into the main item, once restore_main designated one.
  void store_main(const Kv_Placeable_Window& form, std::string_view data);

  KV_window_config* main_item() const { return main_; }
  // The item with this Id, or null.
  KV_window_config* find(std::string_view id);
  void Clear() override {
    main_ = nullptr;
    Kv_Owned_Collection<KV_window_config>::Clear();
  }

private:
  KV_window_config* main_ = nullptr;  // not owned: an item of this collection
};

// The Id of the main window's placement ("Okno glowne" in Windows-1250).
const std::string& kv_main_window_id();
