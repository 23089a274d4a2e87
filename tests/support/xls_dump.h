#pragma once
// A written workbook as an outside reader sees it: tests/support/xls_dump.py run with
// the system's python3 (olefile and xlrd, which tools/install-deps installs). A missing
// python3 or module is a failure of the test, not a skip.
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>

#include "support/temp_dir.h"

namespace test_support {

struct Xls_Dump {
  int exit_code = -1;                        // 0 when both readers took the file
  std::map<std::string, std::string> lines;  // key -> value
  std::string operator[](const std::string& key) const {
    const auto it = lines.find(key);
    return it == lines.end() ? "<absent>" : it->second;
  }
  bool has(const std::string& key) const { return lines.count(key) != 0; }
};

inline Xls_Dump dump_workbook(const std::string& path, bool summary = false) {
  const std::string script = (source_dir() / "tests/support/xls_dump.py").string();
  const std::string command =
      "PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + script + "' '" + path + "'" + (summary ? " --summary" : "") + " 2>&1";
  Xls_Dump dump;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return dump;
  std::string text;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) text.append(buffer.data(), n);
  const int status = pclose(pipe);
  dump.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) dump.lines["output"] += line + "\n";  // the reader's complaint
    else dump.lines[line.substr(0, tab)] = line.substr(tab + 1);
    start = end + 1;
  }
  return dump;
}

}  // namespace test_support
