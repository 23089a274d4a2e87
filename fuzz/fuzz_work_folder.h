#pragma once
// A temporary folder for the whole run of a fuzz target that needs files on disk, and
// a checked whole-file write into it. Header-only: each target is one source file.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// "<TMPDIR or /tmp>/vessaro-<tag>-XXXXXX/", made at the first call and removed with
// everything in it when the process ends normally.
class Work_Folder {
public:
  explicit Work_Folder(const char* tag) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vessaro-" + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();  // the target cannot run without it
    path_ = pattern + "/";
  }
  ~Work_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Work_Folder(const Work_Folder&) = delete;
  Work_Folder& operator=(const Work_Folder&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

inline const std::string& work_folder(const char* tag) {
  static const Work_Folder folder(tag);
  return folder.path();
}

inline bool write_whole(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

}  // namespace fuzz_support
