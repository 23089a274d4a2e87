#pragma once
// TIniFile: sections and keys of a Windows INI file (names case-insensitive, values
// Windows-1250). Every read sees the file as it is on disk; every write rewrites the
// file whole (temporary file, rename), so a failed write leaves the old file and says so.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kv_status.h"
#include "platform/vcl/vcl_classes.h"

namespace vcl {

class TIniFile : public TObject {
public:
  explicit TIniFile(std::string_view cp1250_path) : path_(cp1250_path) {}

  const std::string& FileName() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // the keys
  std::vector<std::string> ReadSections() const;

  [[nodiscard]] Kv_Status WriteString(std::string_view section, std::string_view key, std::string_view value);
  [[nodiscard]] Kv_Status WriteInteger(std::string_view section, std::string_view key, int value);
  [[nodiscard]] Kv_Status WriteBool(std::string_view section, std::string_view key, bool value);
  [[nodiscard]] Kv_Status DeleteKey(std::string_view section, std::string_view key);
  [[nodiscard]] Kv_Status EraseSection(std::string_view section);
  // Writes an empty file when none exists yet.
  [[nodiscard]] Kv_Status EnsureFile();

private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  // error: the errno value of a failed read (0 when read); damaged: lines that are no
  // section, key or comment were skipped.
  std::vector<Section> load(int* error = nullptr, bool* damaged = nullptr) const;
  // The sections a write starts from; fails when the file there cannot be read, or is
  // damaged and cannot be kept aside (".bad") first.
  [[nodiscard]] Kv_Status load_for_write(std::vector<Section>& sections) const;
  [[nodiscard]] Kv_Status save(const std::vector<Section>& sections) const;

  std::string path_;
};

}  // namespace vcl
