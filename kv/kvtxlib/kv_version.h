#pragma once
// Version information of the program, from the build's version constants.
#include <optional>
#include <string>
#include <string_view>

struct Kv_Version {
  int major = 0;
  int minor = 0;
  int release = 0;  // the third number
  int build = 0;
  std::string type; // the program's type text; empty when there is none
};

// The version this program was built as.
const Kv_Version& kv_program_version();

// The version information of an executable file: the program's own file carries the
// build's version; no other file has version information here (nullopt).
std::optional<Kv_Version> kv_file_version(std::u16string_view path);

// "Wersja major.minor.release.build"; "???" for a file without version information.
std::string kv_version_text(const std::optional<Kv_Version>& version);
// "Wersja major.minor.release.build".
std::string kv_version_text(const Kv_Version& version);
// "v.major.minor.release", and the number major * 100 + minor.
std::string kv_program_version_text();
int kv_program_version_number();
