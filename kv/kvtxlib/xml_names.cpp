#include "kv/kvtxlib/xml_names.h"

#include <algorithm>

namespace {

inline unsigned char fold_ascii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// stricmp over ASCII letters; other bytes compare by value.
int compare_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = fold_ascii(static_cast<unsigned char>(*a));
    unsigned char cb = fold_ascii(static_cast<unsigned char>(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// The name's first bytes folded and packed into a number; false when the name is longer
// than the number holds.
bool short_key(const char* name, std::uint64_t& key) {
  key = 0;
  for (unsigned i = 0; i < sizeof key; ++i) {
    const unsigned char c = fold_ascii(static_cast<unsigned char>(name[i]));
    if (c == 0) return true;
    key |= std::uint64_t{c} << (8 * i);
  }
  return name[sizeof key] == '\0';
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
  // Names that fold to the same first byte stand together in that order.
  size_t i = 0;
  for (int c = 0; c < 256; ++c) {
    first_with_[size_t(c)] = static_cast<std::uint32_t>(i);
    while (i < sorted_ids_.size() && fold_ascii(static_cast<unsigned char>(names_[sorted_ids_[i]][0])) == c) ++i;
  }
  first_with_[256] = static_cast<std::uint32_t>(i);
  short_keys_.resize(sorted_ids_.size());
  for (size_t k = 0; k < sorted_ids_.size(); ++k)
    short_keys_[k].fits = short_key(names_[sorted_ids_[k]], short_keys_[k].key);
}

int Xml_Name_Map::id_of(const char* name) const {
  if (name == nullptr) return -1;
  // Only the names that start as name does are searched: a reader asks for every
  // element and attribute it meets.
  const unsigned char first = fold_ascii(static_cast<unsigned char>(*name));
  const auto begin = sorted_ids_.begin() + first_with_[first];
  const auto end = sorted_ids_.begin() + first_with_[first + 1];
  std::uint64_t key = 0;
  if (short_key(name, key)) {
    // A short name is one number to compare; the first equal one has the lowest id.
    for (std::uint32_t k = first_with_[first]; k < first_with_[first + 1]; ++k)
      if (short_keys_[k].fits && short_keys_[k].key == key) return sorted_ids_[k];
    return -1;
  }
  auto it = std::lower_bound(begin, end, name,
                             [this](int id, const char* wanted) { return compare_nocase(names_[id], wanted) < 0; });
  if (it == end || compare_nocase(names_[*it], name) != 0) return -1;
  return *it;
}

const char* Xml_Name_Map::name_of(int id) const {
  if (id < 0 || id >= count()) return nullptr;
  return names_[id];
}
