#include "kv/kvtxlib/kv_config_list.h"

#include "platform/win/codepage.h"

namespace {

// Case folding of the list's search: ASCII and the Latin letters of the Polish alphabet,
// through the platform's simple upper-case mapping of the Latin-1 and Latin Extended-A
// blocks.
char16_t fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Pairs: even upper, odd lower, shifted by one between 0x139 and 0x148 and from 0x179.
    const bool shifted = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    const bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
    return lower ? static_cast<char16_t>(c - 1) : c;
  }
  return c;
}

bool equal_ignoring_case(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

std::string Kv_String_List::item_cp1250(int index) const { return win::utf16_to_cp1250((*this)[index]); }

void Kv_String_List::add_cp1250(std::string_view item) { Add(win::cp1250_to_utf16(item)); }

void Kv_String_List::Insert(int index, std::u16string item) {
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  items_.insert(items_.begin() + index, std::move(item));
}

void Kv_String_List::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

std::optional<int> Kv_String_List::IndexOf(std::u16string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (equal_ignoring_case((*this)[i], text)) return i;
  return std::nullopt;
}

void KV_config_list::remove_item(std::u16string_view item) {
  if (std::optional<int> index = IndexOf(item)) Delete(*index);
}

void KV_config_list::add_recent(std::u16string_view item) {
  if (item.empty()) return;
  remove_item(item);
  Insert(0, std::u16string(item));
  if (max_count_ != 0 && Count() > max_count_) Delete(Count() - 1);
}
