#pragma once
// Published properties to and from the XML form of the settings file: an Object element
// holding one Property element per stored property (Name, Type = the platform's stream
// value-type number, the value as text), lists and collections nested, three blanks of
// indentation per level. Writing goes to the open XML document (xml_writer.h); reading
// takes a parsed Object element and skips, one by one, what does not fit.
#include <string>
#include <string_view>

#include "kv/kvtxlib/kv_config_props.h"

class Xml_Tree_Node;

// Ids of the reader's name table of the settings file.
enum Kv_Config_Xml_Id : int {
  KV_CFG_Aktywny = 0,
  KV_CFG_encoding,
  KV_CFG_Name,
  KV_CFG_Item,
  KV_CFG_Items,
  KV_CFG_Object,
  KV_CFG_Property,
  KV_CFG_Type,
  KV_CFG_version,
  KV_CFG_xml,
  KV_CFG_name_count
};
extern const char* const kv_config_xml_names[KV_CFG_name_count];

// The platform's stream value types, as the Type attribute numbers them.
enum Kv_Value_Type : int {
  kv_va_null = 0,
  kv_va_list = 1,
  kv_va_int8 = 2,
  kv_va_int16 = 3,
  kv_va_int32 = 4,
  kv_va_extended = 5,
  kv_va_string = 6,
  kv_va_ident = 7,
  kv_va_false = 8,
  kv_va_true = 9,
  kv_va_binary = 10,
  kv_va_set = 11,
  kv_va_lstring = 12,
  kv_va_nil = 13,
  kv_va_collection = 14,
  kv_va_single = 15,
  kv_va_currency = 16,
  kv_va_date = 17,
  kv_va_wstring = 18,
  kv_va_int64 = 19,
  kv_va_utf8string = 20,
  kv_va_double = 21,
};

// Writes object as an Object element starting at the current position of the open
// document: "<Object" [Name="..."] ">", its properties one level deeper, "</Object>" at
// level's indentation without a final line feed.
void kv_write_object_xml(Kv_Persistent& object, std::string_view component_name, int level);

// Reads the Property children of an Object element into object. Returns how many
// property elements were skipped (unknown name, wrong type, unreadable value).
int kv_read_object_xml(Kv_Persistent& object, const Xml_Tree_Node& element);

// A float as the platform's float-to-text gives it, with '.': up to 15 significant
// digits, "1.5", "0.0001", "1E-5", "1.25E20".
std::string kv_config_float_text(double value);
