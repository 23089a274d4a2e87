#include "kv/kvtxlib/xml_names.h"

#include <algorithm>

namespace {

unsigned char fold_ascii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// stricmp over ASCII letters; other bytes compare by value.
int compare_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = fold_ascii(static_cast<unsigned char>(*a));
    unsigned char cb = fold_ascii(static_cast<unsigned char>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

}  // namespace

Xml_Name_Map::Xml_Name_Map(const char* const* names, int count) {
  if (names == nullptr || count <= 0) return;
  names_.assign(names, names + count);
  for (int id = 0; id < count; ++id) {
    if (names_[id] != nullptr) sorted_ids_.push_back(id);
  }
  // Equal names (ignoring case) keep id order, so a lookup finds the lowest id.
  std::stable_sort(sorted_ids_.begin(), sorted_ids_.end(),
                   [this](int a, int b) { return compare_nocase(names_[a], names_[b]) < 0; });
}

int Xml_Name_Map::id_of(const char* name) const {
  if (name == nullptr) return -1;
  auto it = std::lower_bound(sorted_ids_.begin(), sorted_ids_.end(), name,
                             [this](int id, const char* key) { return compare_nocase(names_[id], key) < 0; });
  if (it == sorted_ids_.end() || compare_nocase(names_[*it], name) != 0) return -1;
  return *it;
}

const char* Xml_Name_Map::name_of(int id) const {
  if (id < 0 || id >= count()) return nullptr;
  return names_[id];
}
