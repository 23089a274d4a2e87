#pragma once
// File names between the product and POSIX. The product spells paths in Windows-1250
// with either separator ("C:\\dane\\a.pdf" style or "/home/x/a.pdf"); POSIX calls get
// UTF-8 with '/'. Paths handed back to the product use '/' too, and the product may
// go on appending "\\..." pieces to them: every call here takes both separators.
#include <string>
#include <string_view>

namespace win {

// Windows-1250 product path -> UTF-8 POSIX path ('\\' becomes '/').
std::string posix_path(std::string_view cp1250_path);
// UTF-16 product path -> UTF-8 POSIX path ('\\' becomes '/').
std::string posix_path(std::u16string_view wide_path);

// UTF-8 POSIX path -> Windows-1250 product path (best fit where the code page lacks a
// character) and -> UTF-16.
std::string product_path(std::string_view utf8_path);
std::u16string wide_path(std::string_view utf8_path);

inline bool is_path_separator(char c) { return c == '/' || c == '\\'; }
inline bool is_path_separator(char16_t c) { return c == u'/' || c == u'\\'; }

// The folder part of a path, with its trailing separator ("" when there is none), and
// the name part after the last separator; both separators count.
std::string folder_of(std::string_view path);
std::string name_of(std::string_view path);
std::u16string folder_of(std::u16string_view path);
std::u16string name_of(std::u16string_view path);

// path with one '/' at its end (unchanged when it already ends with a separator or is empty).
std::string with_trailing_separator(std::string path);

}  // namespace win
