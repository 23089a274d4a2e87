#pragma once
// The registry stand-in. Keys and values live in one small text file,
// $XDG_CONFIG_HOME/Vessaro/registry (else $HOME/.config/Vessaro/registry), read at
// each open and rewritten whole at each change. Key paths take '\\' or '/'.
//
// The machine keys (HKEY_LOCAL_MACHINE) can always be opened for reading, as on a
// machine where the program has ordinary rights: the product only tests that access.
// Any other key opens for reading when it has been created before.
// Names and values are Windows-1250 bytes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kv_status.h"

namespace win {

enum class Registry_Root { classes_root, current_user, local_machine, users };
enum class Registry_Access { read, write };

// The file that holds the keys ("" when neither $XDG_CONFIG_HOME nor $HOME is set).
std::string registry_file_path();

class Registry_Key {
public:
  Registry_Key() = default;
  Registry_Key(const Registry_Key&) = delete;
  Registry_Key& operator=(const Registry_Key&) = delete;

  // RegOpenKeyEx: false when the key cannot be opened with that access (a write
  // opening needs the key to exist, as a read one does, except on the machine root).
  bool open(Registry_Root root, std::string_view subkey, Registry_Access access);
  // RegCreateKeyEx: opens for writing, creating the key (and storing it) when missing.
  [[nodiscard]] Kv_Status create(Registry_Root root, std::string_view subkey);
  void close() { open_ = false; }
  bool is_open() const { return open_; }

  std::optional<std::string> read_string(std::string_view name) const;
  std::optional<uint32_t> read_dword(std::string_view name) const;
  // Each change is written to the file at once (atomically); a key opened for reading
  // refuses changes.
  [[nodiscard]] Kv_Status write_string(std::string_view name, std::string_view value);
  [[nodiscard]] Kv_Status write_dword(std::string_view name, uint32_t value);
  [[nodiscard]] Kv_Status delete_value(std::string_view name);

private:
  [[nodiscard]] Kv_Status store(std::string_view name, std::optional<std::string> stored);

  bool open_ = false;
  bool writable_ = false;
  std::string key_;  // "HKCU\\Software\\...", the section name in the file
  std::map<std::string, std::string> values_;  // name -> "sz:..." or "dword:..." as read at open
};

}  // namespace win
