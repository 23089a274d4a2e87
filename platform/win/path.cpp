/*
 * Converts paths between the product's encodings and UTF-8, and splits them at the last separator
 * of either kind. The splitting calls work on the path as given, before or after conversion.
 */
#include "platform/win/path.h"

#include <algorithm>

#include "platform/win/codepage.h"

namespace win {

std::string posix_path(std::string_view cp1250_path) {
  std::string out = cp1250_to_utf8(cp1250_path);
  // Done after the conversion: in UTF-8 a backslash byte is never part of a longer character.
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string posix_path(std::u16string_view wide_path) {
  std::string out = utf16_to_utf8(wide_path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string product_path(std::string_view utf8_path) { return utf8_to_cp1250(utf8_path); }

std::u16string wide_path(std::string_view utf8_path) { return utf8_to_utf16(utf8_path); }

namespace {

// Index just past the last separator, or 0 without one, so folder and name joined give the path
// back: "C:\dane/a.pdf" yields 8.
template <class Char>
size_t name_start(std::basic_string_view<Char> path) {
  for (size_t i = path.size(); i > 0; --i)
    if (is_path_separator(path[i - 1])) return i;
  return 0;
}

}  // namespace

std::string folder_of(std::string_view path) { return std::string(path.substr(0, name_start(path))); }
std::string name_of(std::string_view path) { return std::string(path.substr(name_start(path))); }
std::u16string folder_of(std::u16string_view path) { return std::u16string(path.substr(0, name_start(path))); }
std::u16string name_of(std::u16string_view path) { return std::u16string(path.substr(name_start(path))); }

std::string with_trailing_separator(std::string path) {
  if (!path.empty() && !is_path_separator(path.back())) path += '/';
  return path;
}

}  // namespace win
