#pragma once
// A page's record of what it was asked to do: the part of a wizard page that is not
// yet its own window keeps it, and the tests read it.
#include <string>
#include <string_view>
#include <vector>

// What a page was asked to do, in order ("show_table", "clear_preview", ...).
class Page_Calls {
public:
  void record(std::string call) { calls_.push_back(std::move(call)); }
  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  // How often a call starting with prefix was made.
  int count(std::string_view prefix) const;

private:
  std::vector<std::string> calls_;
};
