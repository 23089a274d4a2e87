/*
 * Keeps texts paired with object pointers in one vector; an index that valid() rejects reads as
 * empty or null and changes nothing, while Insert clamps instead.
 */
#include "platform/vcl/vcl_strings.h"

#include <algorithm>
#include <strings.h>

namespace vcl {

TStringList::~TStringList() { Clear(); }

std::string TStringList::Strings(int index) const { return valid(index) ? items_[size_t(index)].text : std::string(); }

void TStringList::SetString(int index, std::string_view text) {
  if (valid(index)) items_[size_t(index)].text = text;
}

TObject* TStringList::Objects(int index) const { return valid(index) ? items_[size_t(index)].object : nullptr; }

void TStringList::SetObject(int index, TObject* object) {
  if (valid(index)) items_[size_t(index)].object = object;
}

void TStringList::Insert(int index, std::string_view text, TObject* object) {
  // With 3 items, 9 appends and -1 inserts at the front.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, Item{std::string(text), object});
}

void TStringList::Delete(int index) {
  if (!valid(index)) return;
  // Comes before the erase, which drops the only pointer the list holds.
  if (OwnsObjects) delete items_[size_t(index)].object;
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() {
  if (OwnsObjects)
    for (Item& item : items_) delete item.object;
  items_.clear();
}

void TStringList::Sort() {
  // Stable, so texts that compare equal, such as "a" and "A" without CaseSensitive, keep their
  // order; objects move with their texts.
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    if (CaseSensitive) return a.text < b.text;
    return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
  });
}

}  // namespace vcl
