#pragma once
// UTF-16 texts of the platform layer's file and command-line calls, written and read
// as UTF-8 in the tests.
#include <string>

#include "platform/win/codepage.h"

inline std::string utf8(const std::u16string& s) { return win::utf16_to_utf8(s); }
inline std::u16string wide(const std::string& utf8) { return win::utf8_to_utf16(utf8); }
