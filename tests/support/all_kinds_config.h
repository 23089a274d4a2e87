/*
 * Describes two settings types to the store through tables that pair each published name with a
 * way to reach the member. Each published() builds its table on the first call and returns that
 * same one for every later object, so entries hold member pointers or lambdas taking the object,
 * never an address inside one instance. The nested Sub_Flags brings a table of its own, which
 * All_Kinds reaches through its "sub" entry.
 */
#pragma once
// A settings class with one published property of every kind the store knows, shared by
// the settings-store tests and the settings fuzz target.
#include <cstdint>
#include <string>

#include "kv/kvtxlib/kv_config.h"
#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_props.h"
#include "kv/kvtxlib/kv_config_windows.h"

namespace test_support {

constexpr Kv_Ident device_names[] = {{"DEV_PRINTER", 0}, {"DEV_PDF", 1}};
// These numbers cannot be masks: 0 would add no style, and 3 would equal 1 and 2 together.
constexpr Kv_Ident style_names[] = {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3}};

struct Sub_Flags : Kv_Persistent {
  bool flag = false;
  bool other = false;
  const Kv_Prop_Table& published() const override {
    static const Kv_Prop_Table t = Kv_Prop_Table::of({
        kv_bool_prop("flag", &Sub_Flags::flag, false),
        kv_bool_prop("other", &Sub_Flags::other, false),
    });
    return t;
  }
};

// One property of every kind.
class All_Kinds : public KV_config {
public:
  using KV_config::KV_config;
  const Kv_Prop_Table& published() const override {
    // Where an entry ends in a default, it equals the member's initialiser below, as true does for
    // cols_hidden; change both together, or a fresh object no longer holds its published defaults.
    static const Kv_Prop_Table t = Kv_Prop_Table::of({
        kv_bool_prop("cols_hidden", &All_Kinds::cols_hidden, true),
        kv_bool_prop("untouched", &All_Kinds::untouched, true),
        kv_int_prop("small", &All_Kinds::small, 0),
        kv_int_prop("medium", &All_Kinds::medium, 0),
        kv_int_prop("large", &All_Kinds::large, 0),
        kv_int64_prop("huge", &All_Kinds::huge, 0),
        kv_enum_prop("device", &All_Kinds::device, device_names, 0),
        kv_set_prop("style", &All_Kinds::style, style_names, 0u),
        kv_ansi_prop("caption", &All_Kinds::caption),
        kv_wide_prop("folder", &All_Kinds::folder),
        kv_float_prop("ratio", &All_Kinds::ratio),
        kv_collection_prop<All_Kinds>("okna", [](All_Kinds& s) { return &s.okna; }),
        kv_strings_prop<All_Kinds>("recent", [](All_Kinds& s) { return &s.recent; }),
        kv_object_prop<All_Kinds>("sub", [](All_Kinds& s) { return &s.sub; }),
        kv_object_prop<All_Kinds>("font", [](All_Kinds& s) { return &s.font; }),
        kv_int_prop("after", &All_Kinds::after, 0),
    });
    return t;
  }

  bool cols_hidden = true;
  bool untouched = true;
  int32_t small = 0, medium = 0, large = 0;
  int64_t huge = 0;
  int32_t device = 0;
  uint32_t style = 0;
  std::string caption;
  std::u16string folder;
  double ratio = 0;
  // The table's lambdas return pointers to this and the next three members, valid only while the
  // settings object lives.
  KV_windows_config okna;
  KV_config_list recent{10};
  Sub_Flags sub;
  Kv_Config_Font font{u"Arial", 12, kv_fs_bold};
  // Published last, so that a plain value still follows the nested members.
  int32_t after = 0;
};

}  // namespace test_support
