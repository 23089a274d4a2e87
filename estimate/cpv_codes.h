#pragma once
// CPV codes of a node: pairs of a main and an additional code, either of which may be
// absent (an empty text is stored as absent).
#include <optional>
#include <string>
#include <vector>

class CPV_ADD {
public:
  CPV_ADD() = default;
  CPV_ADD(const char* main, const char* additional) {
    set_main(main);
    set_additional(additional);
  }
  // nullptr when absent.
  const char* main() const { return main_ ? main_->c_str() : nullptr; }
  const char* additional() const { return additional_ ? additional_->c_str() : nullptr; }
  void set_main(const char* s) { main_ = store(s); }
  void set_additional(const char* s) { additional_ = store(s); }
  void clear() {
    main_.reset();
    additional_.reset();
  }

private:
  static std::optional<std::string> store(const char* s) {
    if (!s || !*s) return std::nullopt;
    return std::string(s);
  }
  std::optional<std::string> main_;
  std::optional<std::string> additional_;
};

class CPV_ADD_VCT {
public:
  // Appends an entry; nothing when main is nullptr (an empty main is stored as absent).
  void add(const char* main, const char* additional) {
    if (!main) return;
    entries_.emplace_back(main, additional);
  }
  std::size_t count() const { return entries_.size(); }
  CPV_ADD* at(std::size_t i) { return &entries_[i]; }
  const CPV_ADD* at(std::size_t i) const { return &entries_[i]; }
  void free_entries() {
    for (CPV_ADD& e : entries_) e.clear();
  }
  void clear() { entries_.clear(); }

private:
  std::vector<CPV_ADD> entries_;
};

// At most n (n <= 14) characters of a text, in one static buffer overwritten by the next call.
const char* cpv_prefix(const char* text, int n);
