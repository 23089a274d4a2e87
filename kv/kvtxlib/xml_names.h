#pragma once
// Element and attribute names by table index. The XML reader and writer name things by
// their index in a table of names given by the caller (the id); this map answers both
// ways: the name of an id, and the id of a name (case-insensitive, ASCII letters only).
#include <array>
#include <cstdint>
#include <vector>

class Xml_Name_Map {
public:
  Xml_Name_Map() = default;  // no names: every lookup fails
  // names[0..count-1] stay owned by the caller and must outlive the map (they are static
  // tables in practice). A NULL entry names nothing.
  Xml_Name_Map(const char* const* names, int count);

  // The id of name ignoring ASCII case, or -1 when the table does not hold it.
  int id_of(const char* name) const;
  // The table's name of id, or NULL for an id outside the table.
  const char* name_of(int id) const;
  int count() const { return static_cast<int>(names_.size()); }
  bool empty() const { return names_.empty(); }

private:
  std::vector<const char*> names_;  // by id; not owned
  std::vector<int> sorted_ids_;     // ids ordered by name, ignoring case
  // By first byte (folded): where the names that start with it begin in sorted_ids_;
  // [256] is the end.
  std::array<std::uint32_t, 257> first_with_{};
  // By place in sorted_ids_: names of up to eight bytes folded into one number.
  struct Short_Key {
    std::uint64_t key = 0;
    bool fits = false;
  };
  std::vector<Short_Key> short_keys_;
};
