#pragma once
// The XML writer: one document at a time for the whole process. Elements and
// attributes are named by their id in a table of names (or by a callback), every
// element starts on a new line indented by two blanks per open level, values are
// escaped and put into the code page the declaration names (xml_set_encoding before
// xml_open_file). Every line feed is written as CR LF.
//
// The file is written whole or not at all: the document goes to a temporary file beside
// the target, and only xml_close_output puts it in place, reporting whether every write,
// the close and the rename succeeded. While no document is open every write does nothing.
//
//   xml_set_encoding(Xml_Encoding::iso_8859_2);
//   if (!xml_open_file(path, names, count, nullptr)) return ...;
//   xml_open_tag_attrs(ID_Kosztorys, ID_Nazwa, name, ID_Waluta, currency, -1);
//   xml_text_element(ID_Nazwa, text);
//   xml_close_tag(ID_Kosztorys);
//   Kv_Status saved = xml_close_output();
#include <cassert>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "kv/kvtxlib/xml_encoding.h"
#include "platform/kv_status.h"
#include "platform/win/atomic_file.h"

// The name of an id when the names do not come from a table.
using Xml_Name_Callback = const char* (*)(int id);

// One attribute of a start tag: the id of its name and its Windows-1250 value.
struct Xml_Attr_Value {
  int id;
  const char* value;  // NULL is written as an empty value
  // Above 0: the value's length, every byte of it printable ASCII other than " & ' < >
  // (a number's text), so it goes out as it stands; 0 (left out): escaped as usual.
  int plain_length;
};

// Opens path for writing (through a temporary file beside it) and writes the
// declaration. The path is a product path: UTF-16, or Windows-1250 bytes; either
// separator. names[0..count-1] name the ids (the table must outlive the document);
// when name_of is given it names them instead; with neither, only the writes that take
// no id make sense. false when the file cannot be created or a document is already open
// (that one stays open).
[[nodiscard]] bool xml_open_file(std::u16string_view wide_path, const char* const* names,
                                 int count, Xml_Name_Callback name_of = nullptr);
[[nodiscard]] bool xml_open_file(std::string_view cp1250_path, const char* const* names,
                                 int count, Xml_Name_Callback name_of = nullptr);
// The same, saying why it failed: the path and the reason (Windows-1250 text).
// links: refuse for a file the program writes on its own (see win::Atomic_File).
[[nodiscard]] Kv_Status xml_open_output(std::u16string_view wide_path, const char* const* names,
                                        int count, Xml_Name_Callback name_of = nullptr,
                                        win::Link_Policy links = win::Link_Policy::follow);
[[nodiscard]] Kv_Status xml_open_output(std::string_view cp1250_path, const char* const* names,
                                        int count, Xml_Name_Callback name_of = nullptr,
                                        win::Link_Policy links = win::Link_Policy::follow);
// Finishes the document: the file replaces the target only when every byte was written;
// otherwise the target is left as it was and the status says why. Output closed after.
Kv_Status xml_close_output();
// Drops the open document: the temporary file goes, the target stays as it was.
void xml_discard_output();
bool xml_output_is_open();

// Line feed, indentation, <name>; one level deeper.
void xml_open_tag(int id);
// One level up; line feed, indentation, </name>.
void xml_close_tag(int id);
// Line feed, indentation, <name and the attributes; one level deeper; the start tag
// stays open for xml_attr, xml_end_start_tag or xml_end_empty_tag.
void xml_start_tag_attr_list(int id, std::span<const Xml_Attr_Value> attrs);
// xml_start_tag_attr_list, then ">".
void xml_open_tag_attr_list(int id, std::span<const Xml_Attr_Value> attrs);
// xml_start_tag_attr_list, then xml_end_empty_tag.
void xml_empty_tag_attr_list(int id, std::span<const Xml_Attr_Value> attrs);
// A blank, name="escaped value" into the open start tag.
void xml_attr(int attr_id, const char* value);
// ">" after xml_start_tag_attrs.
void xml_end_start_tag();
// One level up, then "/>".
void xml_end_empty_tag();
// Line feed, indentation, <name>escaped text</name>; the level is unchanged.
void xml_text_element(int id, const char* text);
// "escaped text" with its double quotes.
void xml_write_quoted(const char* text);
// The text escaped: " & ' < > as entities, CR dropped, control characters other than
// tab and line feed as '?', every other byte in the declared code page.
void xml_write_escaped(const char* text);
// The text as it is (not a format).
void xml_write_raw(const char* text);
// printf-style text as it is; numbers always with '.', whatever the process locale.
void xml_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void xml_putc(char c);

// The variadic forms take (id, value) pairs ended by -1, in the order the attributes
// are written: xml_open_tag_attrs(ID_Waluta, ID_Typ, "EUR", ID_Kurs, rate, -1).
namespace xml_detail {
inline void collect_attrs(Xml_Attr_Value*, int end) {
  assert(end == -1 && "attribute pairs end with -1");
  (void)end;
}
template <typename Value, typename... Rest>
void collect_attrs(Xml_Attr_Value* out, int id, Value value, Rest... rest) {
  static_assert(std::is_convertible_v<Value, const char*>, "attribute values are texts");
  *out = {id, value, 0};
  collect_attrs(out + 1, rest...);
}
template <void (*Write)(int, std::span<const Xml_Attr_Value>), typename... Args>
void write_tag(int id, Args... args) {
  static_assert(sizeof...(Args) % 2 == 1, "(id, value) pairs ended by -1");
  constexpr std::size_t count = sizeof...(Args) / 2;
  Xml_Attr_Value attrs[count + 1];
  collect_attrs(attrs, args...);
  Write(id, std::span<const Xml_Attr_Value>(attrs, count));
}
}  // namespace xml_detail

template <typename... Args>
void xml_start_tag_attrs(int id, Args... pairs_then_minus_one) {
  xml_detail::write_tag<xml_start_tag_attr_list>(id, pairs_then_minus_one...);
}
template <typename... Args>
void xml_open_tag_attrs(int id, Args... pairs_then_minus_one) {
  xml_detail::write_tag<xml_open_tag_attr_list>(id, pairs_then_minus_one...);
}
template <typename... Args>
void xml_empty_tag(int id, Args... pairs_then_minus_one) {
  xml_detail::write_tag<xml_empty_tag_attr_list>(id, pairs_then_minus_one...);
}
