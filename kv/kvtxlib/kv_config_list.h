#pragma once
// String lists of the settings: a plain list of texts (one per line of a setting) and
// the bounded recent-item list. Items are wide (UTF-16) as the settings file carries them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Kv_String_List {
public:
  Kv_String_List() = default;
  virtual ~Kv_String_List() = default;
  Kv_String_List(const Kv_String_List&) = default;
  Kv_String_List& operator=(const Kv_String_List&) = default;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::u16string& operator[](int index) const { return items_[static_cast<size_t>(index)]; }
  const std::vector<std::u16string>& items() const { return items_; }
  // The item in Windows-1250 (best fit).
  std::string item_cp1250(int index) const;

  void Add(std::u16string item) { items_.push_back(std::move(item)); }
  void add_cp1250(std::string_view item);
  void Insert(int index, std::u16string item);
  void Delete(int index);
  virtual void Clear() { items_.clear(); }
  // The first item equal to text ignoring case, as the platform's list searches.
  std::optional<int> IndexOf(std::u16string_view text) const;

  bool operator==(const Kv_String_List& other) const { return items_ == other.items_; }

private:
  std::vector<std::u16string> items_;
};

// The recent items: the newest first, at most max_count of them (0: no bound).
class KV_config_list : public Kv_String_List {
public:
  explicit KV_config_list(int max_count = 0) : max_count_(max_count) {}

  int max_count() const { return max_count_; }
  void set_max_count(int max_count) { max_count_ = max_count; }

  // Moves item to the front (adding it when missing) and drops the oldest beyond the
  // maximum; an empty item does nothing.
  void add_recent(std::u16string_view item);
  // Deletes the item when the list holds it (ignoring case).
  void remove_item(std::u16string_view item);

private:
  int max_count_ = 0;  // 0 = unbounded
};
