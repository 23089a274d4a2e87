#pragma once
// A written XML file as an outside reader sees it: tests/support/xml_dump.py run with the
// system's python3 (its standard library's XML parser). Every text and attribute value
// as Unicode, by "N:TAG" and "N:TAG@NAME" (N the element's place in document order).
#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>

#include "platform/win/codepage.h"
#include "support/temp_dir.h"

namespace test_support {

struct Xml_Dump {
  int exit_code = -1;                           // 0 when the parser took the file
  std::string complaint;                        // what it said when it refused
  std::map<std::string, std::u32string> values;  // key -> text
  std::u32string operator[](const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? U"<absent>" : it->second;
  }
};

inline Xml_Dump dump_xml(const std::string& path) {
  const std::string script = (source_dir() / "tests/support/xml_dump.py").string();
  const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
  Xml_Dump dump;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return dump;
  std::string text;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) text.append(buffer.data(), n);
  const int status = pclose(pipe);
  dump.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      dump.complaint += line + "\n";
      continue;
    }
    std::u32string value;
    std::istringstream codes(line.substr(tab + 1));
    for (unsigned long code; codes >> std::hex >> code;) value.push_back(static_cast<char32_t>(code));
    dump.values[line.substr(0, tab)] = value;
  }
  return dump;
}

// The Unicode text of Windows-1250 bytes, as the code page defines them.
inline std::u32string cp1250_unicode(const std::string& cp1250) {
  std::u32string out;
  for (const char c : cp1250) out.push_back(win::cp1250_to_unicode(static_cast<unsigned char>(c)));
  return out;
}

// UTF-8 of a Unicode text, for messages.
inline std::string utf8_of(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) win::append_utf8(out, c);
  return out;
}

}  // namespace test_support
