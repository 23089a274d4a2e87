#pragma once
// Published properties of the settings classes: each class describes its stored keys in
// a table (name, kind, declared default, access), and the settings file is written and
// read through that table. A property whose value equals its declared default, or whose
// stored test says no, is not written; one without a declared default always is.
//
//   const Kv_Prop_Table& My_Settings::published() const {
//     static const Kv_Prop_Table table = Kv_Prop_Table::of({
//         kv_bool_prop("cols_hidden", &My_Settings::cols_hidden, true),
//         kv_int_prop("last_used", &My_Settings::last_used, 0),
//         kv_object_prop("sub", [](My_Settings& s) { return &s.sub; }),
//     });
//     return table;
//   }
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kv/kvtxlib/kv_config_list.h"

class Kv_Prop_Table;

// An object with published properties.
class Kv_Persistent {
public:
  virtual ~Kv_Persistent() = default;
  virtual const Kv_Prop_Table& published() const = 0;
};

// A collection property: items of one class, made by the collection itself.
class Kv_Collection {
public:
  virtual ~Kv_Collection() = default;
  virtual int Count() const = 0;
  virtual Kv_Persistent& item(int index) = 0;
  virtual Kv_Persistent& add_item() = 0;
  virtual void Clear() = 0;
};

// The usual collection: owns its items.
template <class Item>
class Kv_Owned_Collection : public Kv_Collection {
public:
  Kv_Owned_Collection() = default;
  Kv_Owned_Collection(const Kv_Owned_Collection&) = delete;
  Kv_Owned_Collection& operator=(const Kv_Owned_Collection&) = delete;

  int Count() const override { return static_cast<int>(items_.size()); }
  Item& item(int index) override { return *items_[static_cast<size_t>(index)]; }
  const Item& item(int index) const { return *items_[static_cast<size_t>(index)]; }
  Item& add_item() override {
    items_.push_back(std::make_unique<Item>());
    return *items_.back();
  }
  Item& Add() { return add_item(); }
  // Deletes item index (later ones move down a place); an index out of range is ignored.
  void Delete(int index) {
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
  }
  void Clear() override { items_.clear(); }

private:
  std::vector<std::unique_ptr<Item>> items_;
};

enum class Kv_Prop_Kind {
  integer,      // int32; written as the smallest integer type that holds it
  int64,
  boolean,
  enumeration,  // an identifier from the property's names, by ordinal
  set,          // a bit set; element names by bit index
  ansi_string,  // Windows-1250 text
  wide_string,  // UTF-16 text, UTF-8 in the file
  floating,     // double
  string_list,  // a Kv_String_List
  collection,   // a Kv_Collection
  object,       // a nested Kv_Persistent, written under dotted names
};

// A name of an enumeration ordinal, a set element (bit index) or an integer constant.
struct Kv_Ident {
  const char* name;
  long long value;
};

struct Kv_Prop {
  std::string name;
  Kv_Prop_Kind kind = Kv_Prop_Kind::integer;
  std::span<const Kv_Ident> idents;       // enumeration, set, or integer constants
  std::optional<long long> ordinal_default;  // integer, int64, boolean, enumeration, set
  std::optional<double> float_default;

  std::function<long long(Kv_Persistent&)> get_ordinal;
  std::function<void(Kv_Persistent&, long long)> set_ordinal;
  std::function<double(Kv_Persistent&)> get_float;
  std::function<void(Kv_Persistent&, double)> set_float;
  std::function<std::string(Kv_Persistent&)> get_ansi;
  std::function<void(Kv_Persistent&, std::string)> set_ansi;
  std::function<std::u16string(Kv_Persistent&)> get_wide;
  std::function<void(Kv_Persistent&, std::u16string)> set_wide;
  std::function<Kv_String_List*(Kv_Persistent&)> strings;
  std::function<Kv_Collection*(Kv_Persistent&)> collection;
  std::function<Kv_Persistent*(Kv_Persistent&)> object;
  std::function<bool(Kv_Persistent&)> stored;  // empty: stored by the default rule
};

class Kv_Prop_Table {
public:
  Kv_Prop_Table() = default;
  static Kv_Prop_Table of(std::initializer_list<Kv_Prop> props) { return Kv_Prop_Table(props); }
  // The properties of a base class followed by those of the class.
  static Kv_Prop_Table extending(const Kv_Prop_Table& base, std::initializer_list<Kv_Prop> props);

  const std::vector<Kv_Prop>& props() const { return props_; }
  // By name, ignoring ASCII case as the platform's property lookup does.
  const Kv_Prop* find(std::string_view name) const;

private:
  explicit Kv_Prop_Table(std::initializer_list<Kv_Prop> props) : props_(props) {}
  std::vector<Kv_Prop> props_;
};

// Whether the property is written: its stored test, else not equal to its default.
bool kv_prop_is_stored(const Kv_Prop& prop, Kv_Persistent& object);

// Copies every published property of from to to (objects of the same class): values,
// string lists, collections item by item, nested objects.
void kv_assign_published(Kv_Persistent& from, Kv_Persistent& to);

// Resets what has a declared default to it (nested objects too); the rest is left.
void kv_reset_to_defaults(Kv_Persistent& object);

// --- Builders over members ----------------------------------------------------------
namespace kv_prop_detail {
template <class T>
T& self(Kv_Persistent& p) { return static_cast<T&>(p); }
}  // namespace kv_prop_detail

template <class T>
Kv_Prop kv_bool_prop(const char* name, bool T::*member, std::optional<bool> def = std::nullopt) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::boolean;
  if (def) p.ordinal_default = *def ? 1 : 0;
  p.get_ordinal = [member](Kv_Persistent& o) -> long long { return kv_prop_detail::self<T>(o).*member ? 1 : 0; };
  p.set_ordinal = [member](Kv_Persistent& o, long long v) { kv_prop_detail::self<T>(o).*member = v != 0; };
  return p;
}

template <class T>
Kv_Prop kv_int_prop(const char* name, int32_t T::*member, std::optional<int32_t> def = std::nullopt,
                    std::span<const Kv_Ident> constants = {}) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::integer;
  p.idents = constants;
  if (def) p.ordinal_default = *def;
  p.get_ordinal = [member](Kv_Persistent& o) -> long long { return kv_prop_detail::self<T>(o).*member; };
  p.set_ordinal = [member](Kv_Persistent& o, long long v) { kv_prop_detail::self<T>(o).*member = static_cast<int32_t>(v); };
  return p;
}

template <class T>
Kv_Prop kv_int64_prop(const char* name, int64_t T::*member, std::optional<int64_t> def = std::nullopt) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::int64;
  if (def) p.ordinal_default = *def;
  p.get_ordinal = [member](Kv_Persistent& o) -> long long { return kv_prop_detail::self<T>(o).*member; };
  p.set_ordinal = [member](Kv_Persistent& o, long long v) { kv_prop_detail::self<T>(o).*member = v; };
  return p;
}

// An enumeration member of any enum or integer type; names[i].value is the ordinal.
template <class T, class E>
Kv_Prop kv_enum_prop(const char* name, E T::*member, std::span<const Kv_Ident> names,
                     std::optional<std::type_identity_t<E>> def = std::nullopt) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::enumeration;
  p.idents = names;
  if (def) p.ordinal_default = static_cast<long long>(*def);
  p.get_ordinal = [member](Kv_Persistent& o) -> long long { return static_cast<long long>(kv_prop_detail::self<T>(o).*member); };
  p.set_ordinal = [member](Kv_Persistent& o, long long v) { kv_prop_detail::self<T>(o).*member = static_cast<E>(v); };
  return p;
}

// A set held as bits (bit i = element names[k] whose value is i).
template <class T>
Kv_Prop kv_set_prop(const char* name, uint32_t T::*member, std::span<const Kv_Ident> names,
                    std::optional<uint32_t> def = std::nullopt) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::set;
  p.idents = names;
  if (def) p.ordinal_default = *def;
  p.get_ordinal = [member](Kv_Persistent& o) -> long long { return kv_prop_detail::self<T>(o).*member; };
  p.set_ordinal = [member](Kv_Persistent& o, long long v) { kv_prop_detail::self<T>(o).*member = static_cast<uint32_t>(v); };
  return p;
}

// Strings have the empty text as their default: an empty one is not written.
template <class T>
Kv_Prop kv_ansi_prop(const char* name, std::string T::*member) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::ansi_string;
  p.get_ansi = [member](Kv_Persistent& o) { return kv_prop_detail::self<T>(o).*member; };
  p.set_ansi = [member](Kv_Persistent& o, std::string v) { kv_prop_detail::self<T>(o).*member = std::move(v); };
  return p;
}

template <class T>
Kv_Prop kv_wide_prop(const char* name, std::u16string T::*member) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::wide_string;
  p.get_wide = [member](Kv_Persistent& o) { return kv_prop_detail::self<T>(o).*member; };
  p.set_wide = [member](Kv_Persistent& o, std::u16string v) { kv_prop_detail::self<T>(o).*member = std::move(v); };
  return p;
}

// Floats have 0 as their default unless another is declared.
template <class T>
Kv_Prop kv_float_prop(const char* name, double T::*member, std::optional<double> def = 0.0) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::floating;
  p.float_default = def;
  p.get_float = [member](Kv_Persistent& o) { return kv_prop_detail::self<T>(o).*member; };
  p.set_float = [member](Kv_Persistent& o, double v) { kv_prop_detail::self<T>(o).*member = v; };
  return p;
}

// The accessor gives the list, collection or object of an instance (never null).
template <class T, class Access>
Kv_Prop kv_strings_prop(const char* name, Access access) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::string_list;
  p.strings = [access](Kv_Persistent& o) -> Kv_String_List* { return access(kv_prop_detail::self<T>(o)); };
  return p;
}

template <class T, class Access>
Kv_Prop kv_collection_prop(const char* name, Access access) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::collection;
  p.collection = [access](Kv_Persistent& o) -> Kv_Collection* { return access(kv_prop_detail::self<T>(o)); };
  return p;
}

template <class T, class Access>
Kv_Prop kv_object_prop(const char* name, Access access) {
  Kv_Prop p;
  p.name = name;
  p.kind = Kv_Prop_Kind::object;
  p.object = [access](Kv_Persistent& o) -> Kv_Persistent* { return access(kv_prop_detail::self<T>(o)); };
  return p;
}

// --- Fonts ------------------------------------------------------------------------
// Colours as the platform holds them: 0x00BBGGRR, or 0x80000000 plus a system colour index.
inline constexpr int32_t kv_cl_black = 0x000000;
inline constexpr int32_t kv_cl_window_text = static_cast<int32_t>(0x80000008u);

// Font style bits of a stored font (the set's element order).
enum : uint32_t { kv_fs_bold = 1, kv_fs_italic = 2, kv_fs_underline = 4, kv_fs_strike_out = 8 };

// A font as the settings store it: Charset, Color, Height, Name, Pitch, Style.
class Kv_Config_Font : public Kv_Persistent {
public:
  Kv_Config_Font() = default;
  // size in points at 96 pixels per inch
  Kv_Config_Font(std::u16string name, int size_points, uint32_t style, int32_t charset = 238,
                 int32_t color = kv_cl_black);

  const Kv_Prop_Table& published() const override;
  bool operator==(const Kv_Config_Font& o) const {
    return Charset == o.Charset && Color == o.Color && Height == o.Height && Name == o.Name && Pitch == o.Pitch &&
           Style == o.Style;
  }

  int size_points() const;               // from the height
  void set_size_points(int size_points);

  int32_t Charset = 1;                   // DEFAULT_CHARSET
  int32_t Color = kv_cl_window_text;
  int32_t Height = -11;                  // pixels; negative: character height
  std::u16string Name = u"Tahoma";
  int32_t Pitch = 0;                     // 0 default, 1 variable, 2 fixed
  uint32_t Style = 0;                    // kv_fs_* bits
};

// The constants the platform names in the settings file.
std::span<const Kv_Ident> kv_color_idents();
std::span<const Kv_Ident> kv_charset_idents();
std::span<const Kv_Ident> kv_font_style_idents();
std::span<const Kv_Ident> kv_font_pitch_idents();
