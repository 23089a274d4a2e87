#pragma once
// A temporary folder for the whole run of a fuzz target that needs files on disk, and
// a checked whole-file write into it. Header-only: each target is one source file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// Where the work folders go: a memory-backed folder when the machine has one, since
// every input is written and synced there (on a disk the syncs cost more than the
// input), else TMPDIR or /tmp. VESSARO_FUZZ_DIR chooses another.
inline std::string work_folder_base() {
  const char* chosen = std::getenv("VESSARO_FUZZ_DIR");
  if (chosen && *chosen) return chosen;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

// "<base>/vessaro-<tag>-XXXXXX/", made at the first call and removed with everything in
// it when the process ends normally.
class Work_Folder {
public:
  explicit Work_Folder(const char* tag) {
    std::string pattern = work_folder_base() + "/vessaro-" + tag + "-XXXXXX";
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
