#pragma once
// A case's text as the name of a parameterised test (letters, digits and single
// underscores), so that ctest lists each case by what it is, not by its index.
#include <cctype>
#include <string>

inline std::string test_name(const std::string& text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}
