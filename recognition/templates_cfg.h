#pragma once
// The stored side of the recognition templates: the sub-group flags that tell the
// recognition which printout variant it reads, and the user's own templates as the
// settings file keeps them.
#include <string>

#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_props.h"

// Which printout variant a template reads. All flags are false when made.
class SzablonSubGroups : public Kv_Persistent {
public:
  SzablonSubGroups() = default;
  SzablonSubGroups(const SzablonSubGroups&) = default;
  SzablonSubGroups& operator=(const SzablonSubGroups&) = default;
  bool operator==(const SzablonSubGroups& o) const;

  const Kv_Prop_Table& published() const override;

  // The flags of a built-in template id; ids without a variant (1, 4, 17 to 20 and any
  // other) set none. Flags already set stay.
  void set_kind(int id);
  void clear();
  void Assign(const SzablonSubGroups& other) { *this = other; }

  // A bill of quantities printout.
  bool any_pmiar() const {
    return is_norma_pmiar || is_morvena_pmiar || is_rodos_pmiar || is_winbud_pmiar_1 || is_winbud_pmiar_2 ||
           is_morvena_pmiar_upzp;
  }
  bool any_winbud() const { return is_winbud_pmiar_1 || is_winbud_pmiar_2 || is_winbud_naklad; }
  bool any_morvena() const {
    return is_morvena_pmiar || is_morvena_naklad || is_morvena_naklad_upzp || is_morvena_naklad_fI_fII ||
           is_morvena_pmiar_upzp;
  }

  bool is_norma = false;
  bool is_norma_naklad = false;
  bool is_norma_naklad_wylicz = false;
  bool is_norma_naklad_bez_wylicz = false;
  bool is_norma_pmiar = false;
  bool is_morvena_pmiar = false;
  bool is_morvena_naklad = false;
  bool is_morvena_naklad_upzp = false;
  bool is_morvena_naklad_fI_fII = false;
  bool is_rodos_naklad = false;
  bool is_morvena_pmiar_upzp = false;
  bool is_rodos_pmiar = false;
  bool is_winbud_pmiar_1 = false;
  bool is_winbud_pmiar_2 = false;
  bool is_winbud_naklad = false;
};

// One user template as stored.
class Cfg_Szablon_Item : public Kv_Persistent {
public:
  Cfg_Szablon_Item() = default;
  Cfg_Szablon_Item(const Cfg_Szablon_Item&) = delete;
  Cfg_Szablon_Item& operator=(const Cfg_Szablon_Item&) = delete;

  const Kv_Prop_Table& published() const override;

  std::string caption;         // Windows-1250
  Kv_String_List cols;         // 18 lines: the printout column of column type k, or "-1"
  Kv_String_List opcje;        // 19 lines: option byte i, "0" or "1"
  SzablonSubGroups sub_groups;
};

// The user's own templates, and one "shown" line per template of the template list
// ("0" for a template the user hid).
class Cfg_Szablon : public Kv_Owned_Collection<Cfg_Szablon_Item> {
public:
  Kv_String_List visible;
};
