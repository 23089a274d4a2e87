/*
 * Turns objects with published properties into XML text and reads them back. Writing walks the
 * property table of an object: nested objects are flattened into dotted names at the same level,
 * while collections nest their items, each with its own properties. Reading runs the other way,
 * from the elements: each name is resolved to an owner and a property, the value is checked
 * against the property's kind and the type number in the element, and only then set. A value that
 * does not fit is counted as skipped and reading goes on, so properties without a usable element
 * keep what they had. Float text is built by hand so that it has one fixed form.
 */
#include "kv/kvtxlib/kv_config_xml.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "kv/kvtxlib/csv_buffer.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/xml_encoding.h"
#include "kv/kvtxlib/xml_tree.h"
#include "kv/kvtxlib/xml_writer.h"
#include "platform/win/codepage.h"

const char* const kv_config_xml_names[KV_CFG_name_count] = {
    "Aktywny", "encoding", "Name", "Item", "Items", "Object", "Property", "Type", "version", "xml",
};

namespace {

constexpr int blanks_per_level = 3;

// --- writing ----------------------------------------------------------------------

void indent(int level) {
  const std::string blanks(static_cast<size_t>(level * blanks_per_level), ' ');
  xml_write_raw(blanks.c_str());
}

// A null name is for the items of a string list, which are told apart by order alone. The name is
// escaped; the type is a plain number and needs no escaping.
void open_property(int level, const std::string* name, int type) {
  indent(level);
  xml_write_raw("<Property");
  if (name) {
    xml_write_raw(" Name=\"");
    xml_write_escaped(name->c_str());
    xml_write_raw("\"");
  }
  xml_write_raw(" Type=\"");
  xml_write_raw(std::to_string(type).c_str());
  xml_write_raw("\">");
}

// One Property element with a value on a line of its own.
void value_line(int level, const std::string* name, int type, const std::string& text) {
  // The text touches both tags with no blanks or line breaks between, because string values are
  // read back untrimmed and would otherwise gain them.
  open_property(level, name, type);
  xml_write_escaped(text.c_str());
  xml_write_raw("</Property>\n");
}

// Picks the narrowest type that holds the value: 127 is int8, 128 is int16, 32768 is int32 and
// 2147483648 is int64. The reader accepts these four types alike for integer properties.
int integer_type(long long v) {
  if (v >= -128 && v <= 127) return kv_va_int8;
  if (v >= -32768 && v <= 32767) return kv_va_int16;
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) return kv_va_int32;
  return kv_va_int64;
}

// The first entry with this value wins. Null tells the writer to fall back to the number, and
// tells the reader that an enumeration has no such value.
const char* ident_of(std::span<const Kv_Ident> idents, long long value) {
  for (const Kv_Ident& id : idents)
    if (id.value == value) return id.name;
  return nullptr;
}

std::string set_text(std::span<const Kv_Ident> idents, long long bits) {
  std::string text;
  for (const Kv_Ident& id : idents) {
    // The range test comes before the shift and keeps its count within 0 to 31. With bits 5, the
    // identifiers of values 0 and 2 are written, joined by a comma and a blank.
    if (id.value < 0 || id.value > 31 || !(bits & (1LL << id.value))) continue;
    if (!text.empty()) text += ", ";
    text += id.name;
  }
  return text;
}

void write_properties(Kv_Persistent& object, const std::string& prefix, int level);

void write_property(Kv_Persistent& object, const Kv_Prop& prop, const std::string& prefix, int level) {
  if (prop.kind == Kv_Prop_Kind::object) {
    // The object gets no element of its own. Its members are written at the same level with its
    // name in front, so member Size of object Font would become "Font.Size", the form that resolve
    // takes apart again. A null object writes nothing.
    if (prop.stored && !prop.stored(object)) return;
    if (Kv_Persistent* sub = prop.object(object)) write_properties(*sub, prefix + prop.name + ".", level);
    return;
  }
  // A property that is left out here has no element, so reading the text later does not touch it.
  if (!kv_prop_is_stored(prop, object)) return;
  std::string name = prefix + prop.name;
  switch (prop.kind) {
    case Kv_Prop_Kind::integer:
    case Kv_Prop_Kind::int64: {
      const long long v = prop.get_ordinal(object);
      // A number that has a name in the property's table is written as that name; the plain number
      // is the fallback.
      if (const char* ident = ident_of(prop.idents, v)) {
        value_line(level, &name, kv_va_ident, ident);
        return;
      }
      value_line(level, &name, integer_type(v), std::to_string(v));
      return;
    }
    case Kv_Prop_Kind::boolean:
      // The type number alone carries the value. The text is for people, and the reader ignores it
      // for these two types.
      value_line(level, &name, prop.get_ordinal(object) ? kv_va_true : kv_va_false,
                 prop.get_ordinal(object) ? "True" : "False");
      return;
    case Kv_Prop_Kind::enumeration: {
      const long long v = prop.get_ordinal(object);
      if (const char* ident = ident_of(prop.idents, v)) {
        value_line(level, &name, kv_va_ident, ident);
        return;
      }
      value_line(level, &name, integer_type(v), std::to_string(v));  // a value the type does not name
      return;
    }
    case Kv_Prop_Kind::set: value_line(level, &name, kv_va_set, set_text(prop.idents, prop.get_ordinal(object))); return;
    case Kv_Prop_Kind::ansi_string: {
      const std::string text = prop.get_ansi(object);
      // The size is counted in bytes: 255 still gives the short type and 256 the long one. Both
      // are read the same way.
      value_line(level, &name, text.size() <= 255 ? kv_va_string : kv_va_lstring, text);
      return;
    }
    case Kv_Prop_Kind::wide_string:
      // The platform streams a wide string as UTF-8 and its writer names that type 18.
      value_line(level, &name, kv_va_wstring, win::utf16_to_utf8(prop.get_wide(object)));
      return;
    case Kv_Prop_Kind::floating:
      value_line(level, &name, kv_va_extended, kv_config_float_text(prop.get_float(object)));
      return;
    case Kv_Prop_Kind::string_list: {
      // A string list streams its items as the defined property "Strings".
      name += ".Strings";
      open_property(level, &name, kv_va_list);
      xml_write_raw("\n");
      for (const std::u16string& item : prop.strings(object)->items())
        value_line(level + 1, nullptr, kv_va_wstring, win::utf16_to_utf8(item));
      indent(level);
      xml_write_raw("</Property>\n");
      return;
    }
    case Kv_Prop_Kind::collection: {
      Kv_Collection* items = prop.collection(object);
      open_property(level, &name, kv_va_collection);
      xml_write_raw("\n");
      indent(level + 1);
      xml_write_raw("<Items>\n");
      for (int i = 0; i < items->Count(); ++i) {
        indent(level + 2);
        xml_write_raw("<Item>\n");
        // The prefix starts empty again, since names inside an item are relative to that item. For
        // a collection at level 1, Items stands at level 2, Item at 3 and the item's properties at
        // 4.
        write_properties(items->item(i), std::string(), level + 3);
        indent(level + 2);
        xml_write_raw("</Item>\n");
      }
      indent(level + 1);
      xml_write_raw("</Items>\n");
      indent(level);
      xml_write_raw("</Property>\n");
      return;
    }
    case Kv_Prop_Kind::object: return;  // handled above
  }
}

void write_properties(Kv_Persistent& object, const std::string& prefix, int level) {
  for (const Kv_Prop& prop : object.published().props()) write_property(object, prop, prefix, level);
}

// --- reading ----------------------------------------------------------------------

std::string_view trimmed(const char* text) {
  // Null counts as empty text. The result is a view into the caller's characters, so it must not
  // outlive them.
  std::string_view s = text ? text : "";
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::optional<long long> parse_integer(std::string_view s) {
  // from_chars does not accept a leading plus, so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text has to be used up, so "12a" is refused, and so is a number too large for 64
  // bits.
  if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::optional<double> parse_float(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::string text(s);
  // A hand-edited file may carry the decimal comma of the user's settings.
  if (text.find('.') == std::string::npos) {
    // Only the first comma is replaced, and only when there is no point: "3,5" reads as 3.5, while
    // "1,234.5" and "1,2,3" fail the full-length check below.
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
  }
  // These spellings, in any letter case, cover what kv_config_float_text writes for values that
  // are not finite.
  if (equal_ignoring_ascii_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (equal_ignoring_ascii_case(text, "inf")) return std::numeric_limits<double>::infinity();
  if (equal_ignoring_ascii_case(text, "-inf")) return -std::numeric_limits<double>::infinity();
  double v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<long long> ident_value(std::span<const Kv_Ident> idents, std::string_view name) {
  for (const Kv_Ident& id : idents)
    if (equal_ignoring_ascii_case(id.name, name)) return id.value;
  return std::nullopt;
}

bool is_valid_utf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t start = pos;
    const char32_t c = win::next_utf8(s, pos);
    // U+FFFD from the decoder counts as a decoding error unless its own three bytes really stand
    // in the text at that place.
    if (c == 0xFFFD && s.substr(start, 3) != "\xEF\xBF\xBD") return false;  // U+FFFD in UTF-8
  }
  return true;
}

bool is_integer_type(int type) {
  return type == kv_va_int8 || type == kv_va_int16 || type == kv_va_int32 || type == kv_va_int64;
}
bool is_float_type(int type) {
  return type == kv_va_extended || type == kv_va_single || type == kv_va_currency || type == kv_va_date ||
         type == kv_va_double;
}

// A string value as Windows-1250 / as UTF-16, from how its type carries it.
std::optional<std::string> ansi_value(int type, const char* raw) {
  // The two plain string types already hold Windows-1250 bytes and are taken unchanged, while the
  // two UTF-8 types are converted. Any other type gives no value, and the caller then skips the
  // property.
  const std::string_view text = raw ? raw : "";
  if (type == kv_va_string || type == kv_va_lstring) return std::string(text);
  if (type == kv_va_wstring || type == kv_va_utf8string) return xml_utf8_to_cp1250(text);
  return std::nullopt;
}

std::optional<std::u16string> wide_value(int type, const char* raw) {
  // A type that promises UTF-8 is still checked, and text that fails is read as Windows-1250. A
  // lone byte 0xF3, for example, is not valid UTF-8 and becomes "ó".
  const std::string_view text = raw ? raw : "";
  if (type == kv_va_string || type == kv_va_lstring) return win::cp1250_to_utf16(text);
  if (type == kv_va_wstring || type == kv_va_utf8string)
    return is_valid_utf8(text) ? win::utf8_to_utf16(text) : win::cp1250_to_utf16(text);
  return std::nullopt;
}

int element_type(const Xml_Tree_Node& element) { return element.attr_int(KV_CFG_Type, 0); }

bool is_property(const Xml_Tree_Node& n) { return n.tag() == KV_CFG_Property; }

int read_properties(Kv_Persistent& object, const Xml_Tree_Node& parent);

bool read_string_list(Kv_String_List& list, int type, const Xml_Tree_Node& element) {
  if (type != kv_va_list) return false;
  // Items are gathered here first, so that a refused list leaves the existing one as it was.
  std::vector<std::u16string> items;
  for (const Xml_Tree_Node* child = element.first_child(); child; child = child->next()) {
    if (!is_property(*child)) continue;
    const int item_type = element_type(*child);
    if (std::optional<std::u16string> text = wide_value(item_type, child->text())) {
      items.push_back(std::move(*text));
      continue;
    }
    // Numbers and identifiers are accepted as their text. They are trimmed, unlike real strings,
    // whose blanks belong to the value.
    if (is_integer_type(item_type) || is_float_type(item_type) || item_type == kv_va_ident) {
      items.push_back(win::cp1250_to_utf16(trimmed(child->text())));
      continue;
    }
    return false;  // a list that holds no strings is not this list
  }
  list.Clear();
  for (std::u16string& item : items) list.Add(std::move(item));
  return true;
}

int read_collection(Kv_Collection& collection, const Xml_Tree_Node& element) {
  // Items under an Items element, as written; Item elements directly inside are read too.
  const Xml_Tree_Node* holder = &element;
  // The first Items child becomes the holder; without one, the holder stays the element itself.
  for (const Xml_Tree_Node* child = element.first_child(); child; child = child->next()) {
    if (child->tag() == KV_CFG_Items) {
      holder = child;
      break;
    }
  }
  // The old items go before any are read, so an element with no Item children leaves the
  // collection empty.
  collection.Clear();
  int skipped = 0;
  for (const Xml_Tree_Node* item = holder->first_child(); item; item = item->next()) {
    if (item->tag() != KV_CFG_Item) continue;
    // The item is added before its properties are read, so an Item that is empty or has skipped
    // values still counts as an item and keeps the order.
    skipped += read_properties(collection.add_item(), *item);
  }
  return skipped;
}

// Reads one value into prop of owner; false when it does not fit (skipped). Nested
// skips inside a collection are added to skipped.
bool read_value(Kv_Persistent& owner, const Kv_Prop& prop, int type, const Xml_Tree_Node& element, int& skipped) {
  // The trimmed text serves numbers, identifiers and sets. The string kinds take the element's
  // text again, with its blanks.
  const std::string_view text = trimmed(element.text());
  switch (prop.kind) {
    case Kv_Prop_Kind::integer:
    case Kv_Prop_Kind::int64: {
      std::optional<long long> v;
      if (is_integer_type(type)) v = parse_integer(text);
      if (type == kv_va_ident) v = ident_value(prop.idents, text);
      if (!v) return false;
      // A 32-bit property refuses a value outside its range instead of cutting it down: 2147483647
      // is set, 2147483648 is skipped.
      if (prop.kind == Kv_Prop_Kind::integer &&
          (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()))
        return false;
      prop.set_ordinal(owner, *v);
      return true;
    }
    case Kv_Prop_Kind::boolean:
      if (type == kv_va_false || type == kv_va_true) {
        prop.set_ordinal(owner, type == kv_va_true);
        return true;
      }
      if (type == kv_va_ident && (equal_ignoring_ascii_case(text, "True") || equal_ignoring_ascii_case(text, "False"))) {
        prop.set_ordinal(owner, equal_ignoring_ascii_case(text, "True"));
        return true;
      }
      return false;
    case Kv_Prop_Kind::enumeration: {
      std::optional<long long> v;
      if (type == kv_va_ident) v = ident_value(prop.idents, text);
      if (is_integer_type(type)) {
        v = parse_integer(text);
        // A number is accepted only if the table names it. With values 0 to 2 in the table, 1 is
        // set and 3 is skipped.
        if (v && !ident_of(prop.idents, *v)) v.reset();
      }
      if (!v) return false;
      prop.set_ordinal(owner, *v);
      return true;
    }
    case Kv_Prop_Kind::set: {
      if (type != kv_va_set) return false;
      std::string line(text);
      // The brackets are optional, so "[a, b]" and "a, b" mean the same set.
      if (!line.empty() && line.front() == '[' && line.back() == ']') line = line.substr(1, line.size() - 2);
      long long bits = 0;
      // Blank text is a valid empty set and leaves bits at 0. Otherwise each identifier adds its
      // bit, so values 0 and 2 give 1 + 4 = 5.
      if (!trimmed(line.c_str()).empty()) {
        Csv_Buffer fields(',', false);
        fields.split(line.data());
        for (uint32_t i = 0; i < fields.count(); ++i) {
          const std::optional<long long> bit = ident_value(prop.idents, trimmed(fields.field(i)));
          if (!bit || *bit < 0 || *bit > 31) return false;  // an unknown element spoils the set
          bits |= 1LL << *bit;
        }
      }
      // Reached only when every element was known, so a spoiled set leaves the property unchanged.
      prop.set_ordinal(owner, bits);
      return true;
    }
    case Kv_Prop_Kind::ansi_string: {
      std::optional<std::string> v = ansi_value(type, element.text());
      if (!v) return false;
      prop.set_ansi(owner, std::move(*v));
      return true;
    }
    case Kv_Prop_Kind::wide_string: {
      std::optional<std::u16string> v = wide_value(type, element.text());
      if (!v) return false;
      prop.set_wide(owner, std::move(*v));
      return true;
    }
    case Kv_Prop_Kind::floating: {
      std::optional<double> v;
      if (is_float_type(type) || is_integer_type(type)) v = parse_float(text);
      // Currency is rounded to four decimals: 1.23456 is scaled to 12345.6, rounded to 12346 and
      // becomes 1.2346.
      if (v && type == kv_va_currency) *v = std::round(*v * 10000.0) / 10000.0;
      if (!v) return false;
      prop.set_float(owner, *v);
      return true;
    }
    case Kv_Prop_Kind::string_list: return read_string_list(*prop.strings(owner), type, element);
    case Kv_Prop_Kind::collection:
      if (type != kv_va_collection) return false;
      // The collection itself counts as read even if values inside it were skipped; those are
      // added to the total here, so the caller must not count them again.
      skipped += read_collection(*prop.collection(owner), element);
      return true;
    case Kv_Prop_Kind::object: return false;  // only its dotted members carry values
  }
  return false;
}

// Finds the property a (dotted) name stands for, walking nested objects; "x.Strings"
// names the string list x.
bool resolve(Kv_Persistent& object, std::string_view name, Kv_Persistent*& owner, const Kv_Prop*& prop) {
  // Each round takes the part before the first dot. For "Font.Size" it looks up Font, steps into
  // that object and looks up Size there. owner and prop are set only on success, and owner is the
  // innermost object, the one the property's accessors must be given.
  Kv_Persistent* current = &object;
  for (;;) {
    const size_t dot = name.find('.');
    const std::string_view head = name.substr(0, dot);
    const Kv_Prop* p = current->published().find(head);
    if (!p) return false;
    if (dot == std::string_view::npos) {
      // An object named without a member has no value to set. A string list passes here, so it can
      // be named with or without ".Strings".
      if (p->kind == Kv_Prop_Kind::object) return false;
      owner = current;
      prop = p;
      return true;
    }
    const std::string_view rest = name.substr(dot + 1);
    if (p->kind == Kv_Prop_Kind::string_list && equal_ignoring_ascii_case(rest, "Strings")) {
      owner = current;
      prop = p;
      return true;
    }
    if (p->kind != Kv_Prop_Kind::object) return false;
    current = p->object(*current);
    // A nested object that does not exist is not created; the value is skipped.
    if (!current) return false;
    name = rest;
  }
}

int read_properties(Kv_Persistent& object, const Xml_Tree_Node& parent) {
  int skipped = 0;
  for (const Xml_Tree_Node* child = parent.first_child(); child; child = child->next()) {
    // Children with other tags are passed over without being counted.
    if (!is_property(*child)) continue;
    const char* name = child->attr(KV_CFG_Name);
    Kv_Persistent* owner = nullptr;
    const Kv_Prop* prop = nullptr;
    // A missing name and an unknown one both count as one skipped value. If a name occurs twice,
    // both elements are applied in order, so the later usable value stays.
    if (!name || !resolve(object, name, owner, prop)) {
      ++skipped;
      continue;
    }
    if (!read_value(*owner, *prop, element_type(*child), *child, skipped)) ++skipped;
  }
  return skipped;
}

}  // namespace

// The closing tag is written without a line break, so the caller decides what follows it. An empty
// component name leaves the attribute out.
void kv_write_object_xml(Kv_Persistent& object, std::string_view component_name, int level) {
  indent(level);
  xml_write_raw("<Object");
  if (!component_name.empty()) {
    xml_write_raw(" Name=");
    xml_write_quoted(std::string(component_name).c_str());
  }
  xml_write_raw(">\n");
  write_properties(object, std::string(), level + 1);
  indent(level);
  xml_write_raw("</Object>");
}

// The element's own tag and name are not checked; only its Property children matter. The result is
// the number of skipped values, nested ones included, and 0 means that all of them fitted.
int kv_read_object_xml(Kv_Persistent& object, const Xml_Tree_Node& element) {
  return read_properties(object, element);
}

std::string kv_config_float_text(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero also compares equal to 0 and loses its sign here.
  if (value == 0) return "0";
  // 15 significant digits, as the platform's general float format.
  char buffer[64];
  // One digit before the point and 14 after it make the 15. The longest such text is far below 64
  // characters, so the buffer cannot run out.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  std::string_view s(buffer, static_cast<size_t>(end - buffer));
  std::string sign;
  if (s.front() == '-') {
    sign = "-";
    s.remove_prefix(1);
  }
  // The text is split into bare digits and an exponent: 1500 arrives as "1.50000000000000e+03" and
  // becomes digits "15" with exponent 3 once the trailing zeros are gone.
  const size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Plain notation covers exponents -4 to 14, so 0.0001 stays as it is, while 0.00001 becomes
  // "1E-5" and 10 to the 15th becomes "1E15".
  if (exponent < -4 || exponent >= 15) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  // For 0.00125 the digits are "125" and the exponent is -3, so two zeros go between the point and
  // the digits.
  if (exponent < 0) return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t int_digits = static_cast<size_t>(exponent) + 1;
  // Digits that end before the units place are filled up with zeros: "15" with exponent 3 needs
  // four places and gives "1500". Otherwise the point goes inside, so "125" with exponent 1 gives
  // "12.5".
  if (digits.size() <= int_digits) return sign + digits + std::string(int_digits - digits.size(), '0');
  return sign + digits.substr(0, int_digits) + "." + digits.substr(int_digits);
}
