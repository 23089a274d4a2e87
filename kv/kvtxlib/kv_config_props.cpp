/*
 * Works on settings objects through their property tables: finds a key by name, decides whether it
 * is written, copies and resets values. The kind of a property tells which of its accessors are
 * set, so a new kind needs a branch in each switch here. The copy and the reset walk the whole
 * table and recurse into nested objects, the copy into collection items too. The stored font is
 * described by such a table as well, with the names of its constants.
 */
#include "kv/kvtxlib/kv_config_props.h"

#include <cmath>

#include "kv/kvtxlib/kv_cstr.h"

namespace {

// Plain colours are 0x00BBGGRR, so clMaroon 0x000080 is red at half strength and clNavy 0x800000
// blue. System colours are cast to int32_t and become negative, clWindowText -2147483640, because
// get_ordinal widens the int32_t Color the same way; as unsigned values they would not match it.
constexpr Kv_Ident color_idents[] = {
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},        {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},          {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},
    {"clScrollBar", static_cast<int32_t>(0x80000000u)},
    {"clBackground", static_cast<int32_t>(0x80000001u)},
    {"clActiveCaption", static_cast<int32_t>(0x80000002u)},
    {"clInactiveCaption", static_cast<int32_t>(0x80000003u)},
    {"clMenu", static_cast<int32_t>(0x80000004u)},
    {"clWindow", static_cast<int32_t>(0x80000005u)},
    {"clWindowFrame", static_cast<int32_t>(0x80000006u)},
    {"clMenuText", static_cast<int32_t>(0x80000007u)},
    {"clWindowText", static_cast<int32_t>(0x80000008u)},
    {"clCaptionText", static_cast<int32_t>(0x80000009u)},
    {"clActiveBorder", static_cast<int32_t>(0x8000000Au)},
    {"clInactiveBorder", static_cast<int32_t>(0x8000000Bu)},
    {"clAppWorkSpace", static_cast<int32_t>(0x8000000Cu)},
    {"clHighlight", static_cast<int32_t>(0x8000000Du)},
    {"clHighlightText", static_cast<int32_t>(0x8000000Eu)},
    {"clBtnFace", static_cast<int32_t>(0x8000000Fu)},
    {"clBtnShadow", static_cast<int32_t>(0x80000010u)},
    {"clGrayText", static_cast<int32_t>(0x80000011u)},
    {"clBtnText", static_cast<int32_t>(0x80000012u)},
    {"clInactiveCaptionText", static_cast<int32_t>(0x80000013u)},
    {"clBtnHighlight", static_cast<int32_t>(0x80000014u)},
    {"cl3DDkShadow", static_cast<int32_t>(0x80000015u)},
    {"cl3DLight", static_cast<int32_t>(0x80000016u)},
    {"clInfoText", static_cast<int32_t>(0x80000017u)},
    {"clInfoBk", static_cast<int32_t>(0x80000018u)},
    {"clNone", 0x1FFFFFFF},       {"clDefault", 0x20000000},
};

constexpr Kv_Ident charset_idents[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

// The values are bit indexes, not masks: fsUnderline is 2 here, while kv_fs_underline is 1 << 2 =
// 4.
constexpr Kv_Ident font_style_idents[] = {
    {"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeOut", 3},
};

constexpr Kv_Ident font_pitch_idents[] = {{"fpDefault", 0}, {"fpVariable", 1}, {"fpFixed", 2}};

int mul_div(int a, int b, int c) {  // a * b / c, rounded half away from zero
  // Widened so that the product cannot overflow; c must be positive for the rounding to hold. For
  // 8 points, 8 * 96 = 768, and (768 + 36) / 72 gives 11, the rounded 10.67.
  const long long p = static_cast<long long>(a) * b;
  const long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
  return static_cast<int>(q);
}

}  // namespace

// Copies the base's entries, so the new table does not depend on base afterwards. They come first
// and find() returns the first match, so a name repeated in props still resolves to the base's
// entry.
Kv_Prop_Table Kv_Prop_Table::extending(const Kv_Prop_Table& base, std::initializer_list<Kv_Prop> props) {
  Kv_Prop_Table table;
  table.props_ = base.props_;
  table.props_.insert(table.props_.end(), props.begin(), props.end());
  return table;
}

// The pointer refers into the table and is valid as long as the table is; null means no such name.
const Kv_Prop* Kv_Prop_Table::find(std::string_view name) const {
  for (const Kv_Prop& p : props_)
    if (equal_ignoring_ascii_case(p.name, name)) return &p;
  return nullptr;
}

bool kv_prop_is_stored(const Kv_Prop& prop, Kv_Persistent& object) {
  // The property's own test replaces the default rule entirely, even for a value equal to its
  // default.
  if (prop.stored) return prop.stored(object);
  switch (prop.kind) {
    case Kv_Prop_Kind::integer:
    case Kv_Prop_Kind::int64:
    case Kv_Prop_Kind::boolean:
    case Kv_Prop_Kind::enumeration:
    case Kv_Prop_Kind::set:
      return !prop.ordinal_default || prop.get_ordinal(object) != *prop.ordinal_default;
    case Kv_Prop_Kind::ansi_string: return !prop.get_ansi(object).empty();
    case Kv_Prop_Kind::wide_string: return !prop.get_wide(object).empty();
    case Kv_Prop_Kind::floating: {
      if (!prop.float_default) return true;
      const double v = prop.get_float(object);
      return !(v == *prop.float_default);  // NaN is always written
    }
    case Kv_Prop_Kind::string_list: return prop.strings(object)->Count() > 0;
    case Kv_Prop_Kind::collection: return true;  // written even when empty, as the platform does
    case Kv_Prop_Kind::object: return true;      // its own properties decide
  }
  return true;
}

// The accessors come from the table of from and cast to without a check, so both objects must be
// of the same class. Values are copied whether or not they would be stored.
void kv_assign_published(Kv_Persistent& from, Kv_Persistent& to) {
  for (const Kv_Prop& prop : from.published().props()) {
    switch (prop.kind) {
      case Kv_Prop_Kind::integer:
      case Kv_Prop_Kind::int64:
      case Kv_Prop_Kind::boolean:
      case Kv_Prop_Kind::enumeration:
      case Kv_Prop_Kind::set: prop.set_ordinal(to, prop.get_ordinal(from)); break;
      case Kv_Prop_Kind::ansi_string: prop.set_ansi(to, prop.get_ansi(from)); break;
      case Kv_Prop_Kind::wide_string: prop.set_wide(to, prop.get_wide(from)); break;
      case Kv_Prop_Kind::floating: prop.set_float(to, prop.get_float(from)); break;
      case Kv_Prop_Kind::string_list: {
        Kv_String_List* source = prop.strings(from);
        Kv_String_List* target = prop.strings(to);
        // The accessors may give one list for both objects; clearing it would then empty the
        // source before it is copied.
        if (source != target) {
          target->Clear();
          for (const std::u16string& item : source->items()) target->Add(item);
        }
        break;
      }
      case Kv_Prop_Kind::collection: {
        Kv_Collection* source = prop.collection(from);
        Kv_Collection* target = prop.collection(to);
        if (source == target) break;
        target->Clear();
        // The target makes its own items and each is filled property by property, so the
        // collections share none.
        for (int i = 0; i < source->Count(); ++i) kv_assign_published(source->item(i), target->add_item());
        break;
      }
      case Kv_Prop_Kind::object: {
        Kv_Persistent* source = prop.object(from);
        Kv_Persistent* target = prop.object(to);
        if (source && target && source != target) kv_assign_published(*source, *target);
        break;
      }
    }
  }
}

// Texts, lists and collections keep their contents, as do numbers declared without a default.
void kv_reset_to_defaults(Kv_Persistent& object) {
  for (const Kv_Prop& prop : object.published().props()) {
    switch (prop.kind) {
      case Kv_Prop_Kind::integer:
      case Kv_Prop_Kind::int64:
      case Kv_Prop_Kind::boolean:
      case Kv_Prop_Kind::enumeration:
      case Kv_Prop_Kind::set:
        if (prop.ordinal_default) prop.set_ordinal(object, *prop.ordinal_default);
        break;
      case Kv_Prop_Kind::floating:
        if (prop.float_default) prop.set_float(object, *prop.float_default);
        break;
      case Kv_Prop_Kind::object:
        if (Kv_Persistent* sub = prop.object(object)) kv_reset_to_defaults(*sub);
        break;
      case Kv_Prop_Kind::ansi_string:
      case Kv_Prop_Kind::wide_string:
      case Kv_Prop_Kind::string_list:
      case Kv_Prop_Kind::collection: break;
    }
  }
}

Kv_Config_Font::Kv_Config_Font(std::u16string name, int size_points, uint32_t style, int32_t charset, int32_t color)
    : Charset(charset), Color(color), Name(std::move(name)), Style(style) {
  set_size_points(size_points);
}

// The minus turns a negative character height into a positive size: -11 gives 792 / 96 = 8.25, so
// 8. Different heights can share a size: -10 gives 7.5, which also rounds to 8.
int Kv_Config_Font::size_points() const { return -mul_div(Height, 72, 96); }
// 12 points become 12 * 96 / 72 = 16, held as -16.
void Kv_Config_Font::set_size_points(int size_points) { Height = -mul_div(size_points, 96, 72); }

namespace {

// A font is made with a name, so an empty name is written too: left out, it would read
// back as the name the font was made with.
Kv_Prop font_name_prop() {
  Kv_Prop p = kv_wide_prop("Name", &Kv_Config_Font::Name);
  p.stored = [](Kv_Persistent&) { return true; };
  return p;
}

}  // namespace

// Only Pitch declares a default. The other properties are always written, since fonts are
// constructed with differing values and a missing key would leave those in place. It also means
// that kv_reset_to_defaults() changes nothing in a font but Pitch.
const Kv_Prop_Table& Kv_Config_Font::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_int_prop("Charset", &Kv_Config_Font::Charset, std::nullopt, kv_charset_idents()),
      kv_int_prop("Color", &Kv_Config_Font::Color, std::nullopt, kv_color_idents()),
      kv_int_prop("Height", &Kv_Config_Font::Height),
      font_name_prop(),
      kv_enum_prop("Pitch", &Kv_Config_Font::Pitch, kv_font_pitch_idents(), 0),
      kv_set_prop("Style", &Kv_Config_Font::Style, kv_font_style_idents()),
  });
  return table;
}

// Each span views a constexpr array of static storage, so it stays valid for the whole run.
std::span<const Kv_Ident> kv_color_idents() { return color_idents; }
std::span<const Kv_Ident> kv_charset_idents() { return charset_idents; }
std::span<const Kv_Ident> kv_font_style_idents() { return font_style_idents; }
std::span<const Kv_Ident> kv_font_pitch_idents() { return font_pitch_idents; }
