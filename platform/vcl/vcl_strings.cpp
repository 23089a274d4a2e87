#include "platform/vcl/vcl_strings.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <strings.h>

#include "platform/win/atomic_file.h"
#include "platform/win/path.h"

namespace vcl {

namespace {
bool same_text(std::string_view a, std::string_view b, bool case_sensitive) {
  if (a.size() != b.size()) return false;
  if (case_sensitive) return a == b;
  return strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

TStringList::~TStringList() { Clear(); }

int TStringList::Add(std::string_view text, TObject* object) {
  items_.push_back({std::string(text), object});
  return Count() - 1;
}

void TStringList::Insert(int index, std::string_view text, TObject* object) {
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, Item{std::string(text), object});
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  if (OwnsObjects) delete items_[size_t(index)].object;
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() {
  if (OwnsObjects)
    for (Item& item : items_) delete item.object;
  items_.clear();
}

int TStringList::IndexOf(std::string_view text) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (same_text(items_[i].text, text, CaseSensitive)) return int(i);
  return -1;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
    if (CaseSensitive) return a.text < b.text;
    return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
  });
}

std::string TStringList::Text() const {
  std::string out;
  for (const Item& item : items_) {
    out += item.text;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      Add(text.substr(start));
      break;
    }
    Add(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

std::string TStringList::Values(std::string_view name) const {
  for (const Item& item : items_) {
    const size_t eq = item.text.find('=');
    if (eq != std::string::npos && same_text(std::string_view(item.text).substr(0, eq), name, CaseSensitive))
      return item.text.substr(eq + 1);
  }
  return {};
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const std::string line = std::string(name) + "=" + std::string(value);
  for (Item& item : items_) {
    const size_t eq = item.text.find('=');
    if (eq != std::string::npos && same_text(std::string_view(item.text).substr(0, eq), name, CaseSensitive)) {
      item.text = line;
      return;
    }
  }
  Add(line);
}

Kv_Status TStringList::LoadFromFile(std::string_view cp1250_path) {
  std::ifstream in(win::posix_path(cp1250_path), std::ios::binary);
  if (!in) return {Kv_Status_Kind::not_found, std::string(cp1250_path)};
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return {Kv_Status_Kind::io_error, std::string(cp1250_path)};
  SetText(all.str());
  return {};
}

Kv_Status TStringList::SaveToFile(std::string_view cp1250_path) const {
  win::Atomic_File out;
  if (auto st = out.open(cp1250_path); !st) return st;
  if (auto st = out.write(Text()); !st) return st;
  return out.commit();
}

}  // namespace vcl
