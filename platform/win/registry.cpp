/*
 * Keeps keys and values in one escaped text file, parsed into nested maps and written back whole.
 * Opening or creating a key copies its values into the object, and reads are answered from that
 * copy. A change reads the file again, alters one value, writes everything and only then refreshes
 * the copy; what another object wrote is therefore seen after the next open or successful change.
 * Key paths are folded to upper case and value names to lower case before they are looked up.
 */
#include "platform/win/registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/win/atomic_file.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"
#include "platform/win/codepage.h"

namespace win {

namespace {

// File layout: "[HKCU\Software\Key]" lines start a key; "name=sz:text" and
// "name=dword:123" lines hold its values. Bytes outside printable ASCII, '\\', '=' and
// ']' in names and values are written "\xHH", so that any Windows-1250 text survives.
using Key_Values = std::map<std::string, std::string>;
using Store = std::map<std::string, Key_Values>;

// Line breaks, '=' and brackets must not appear raw, since the reader splits the file at them:
// "a=b" is stored as "a\x3Db". The loop takes unsigned bytes so that c >> 4 stays within 0 to 15
// for bytes of 0x80 and above.
std::string escape(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '=' || c == '[' || c == ']') {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses escape: "\x3D" gives 3 * 16 + 13 = 61, which is '='. A sequence that is cut short or
// holds a non-hex digit is kept as plain text, so "\x4" at the end stays as it is.
std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex_value(text[i + 2]) >= 0 && hex_value(text[i + 3]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
      i += 3;
      continue;
    }
    out += text[i];
  }
  return out;
}

const char* root_name(Registry_Root root) {
  switch (root) {
    case Registry_Root::classes_root: return "HKCR";
    case Registry_Root::current_user: return "HKCU";
    case Registry_Root::local_machine: return "HKLM";
    case Registry_Root::users: return "HKU";
  }
  return "HKCU";
}

// "HKCU\Software\A\B": backslashes only, no doubled, leading or trailing separators;
// key names compare without regard to ASCII case, as the registry's do.
std::string key_path(Registry_Root root, std::string_view subkey) {
  std::string out = root_name(root);
  std::string part;
  // Empty parts add nothing, which is what removes doubled and outer separators: "/Software//Abc\"
  // under current_user becomes "HKCU\SOFTWARE\ABC". An empty subkey leaves the root name alone.
  auto flush = [&] {
    if (!part.empty()) out += "\\" + part;
    part.clear();
  };
  for (char c : subkey) {
    if (is_path_separator(c)) {
      flush();
      continue;
    }
    part += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  flush();
  return out;
}

// error: the errno value of a failed read (0 when read or when there is no file).
Store read_store(int* error = nullptr) {
  Store store;
  if (error) *error = 0;
  const std::string file = registry_file_path();
  if (file.empty()) return store;
  // Read as the program's other own files are: a FIFO or a device planted there would
  // hold the program before its first window; what is no regular file reads as empty.
  std::string bytes;
  if (const int e = read_regular_file(file, bytes); e != 0) {
    // A missing file or parent folder counts as an empty store, so that the first create can make
    // the file. Other failures are reported only to a caller that passes error; open passes none
    // and then finds no keys.
    if (error && e != ENOENT && e != ENOTDIR) *error = e;
    return store;
  }
  std::istringstream in(bytes);
  std::string line;
  Key_Values* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // The pointer stays good while further keys are added, because std::map does not move its
      // elements. A section that appears twice is continued, and a later value of the same name
      // replaces the earlier one.
      current = &store[unescape(std::string_view(line).substr(1, line.size() - 2))];
      continue;
    }
    // The first '=' is the separator, since escape leaves none inside a name. Lines skipped below
    // do not enter the map and so are gone after the next write.
    const size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;  // a damaged line is skipped
    (*current)[unescape(std::string_view(line).substr(0, eq))] = unescape(std::string_view(line).substr(eq + 1));
  }
  return store;
}

// A file that is there but could not be read is not replaced by what one write knows.
Kv_Status refuse_unread(int error) {
  return Kv_Status::failure(Kv_Status_Kind::io_error, "Nie można zapisać pliku "_cp + product_path(registry_file_path()) +
                                                          " (" + own_file_refusal_text(registry_file_path(), error) + ")");
}

Kv_Status write_store(const Store& store) {
  const std::string file = registry_file_path();
  if (file.empty()) return Kv_Status::failure(Kv_Status_Kind::not_found, "Brak folderu ustawień (HOME)"_cp);
  // The first write may come before the settings folder exists.
  if (!create_folders(folder_of(std::string_view(file))))
    return Kv_Status::failure(Kv_Status_Kind::io_error, "Nie można utworzyć folderu "_cp + product_path(folder_of(std::string_view(file))));
  std::string text;
  for (const auto& [key, values] : store) {
    // A key without values still gets its header line; without it the key would not be found at
    // the next open.
    text += "[" + escape(key) + "]\n";
    for (const auto& [name, value] : values) text += escape(name) + "=" + escape(value) + "\n";
  }
  return write_file_atomically_posix(file, text);
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// An empty variable counts as unset. Callers take the empty result as having no place for the
// file: reading then gives an empty store and writing fails with not_found.
std::string registry_file_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config) {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    folder = with_trailing_separator(home) + ".config";
  }
  return with_trailing_separator(folder) + "Vessaro/registry";
}

bool Registry_Key::open(Registry_Root root, std::string_view subkey, Registry_Access access) {
  // Closed first, so that a failed open does not leave the object usable with the values of its
  // former key.
  open_ = false;
  key_ = key_path(root, subkey);
  const Store store = read_store();
  const auto found = store.find(key_);
  if (found == store.end() && root != Registry_Root::local_machine) return false;
  // A machine key that is not in the file opens with no values; if opened for writing, the first
  // write adds it.
  values_ = found == store.end() ? Key_Values{} : found->second;
  writable_ = access == Registry_Access::write;
  open_ = true;
  return true;
}

Kv_Status Registry_Key::create(Registry_Root root, std::string_view subkey) {
  open_ = false;
  key_ = key_path(root, subkey);
  int error = 0;
  Store store = read_store(&error);
  if (error) return refuse_unread(error);
  // Must be taken before store[key_] below, which inserts the key when it is missing. A key that
  // was already there costs no write.
  const bool existed = store.count(key_) != 0;
  values_ = store[key_];
  if (!existed)
    if (auto st = write_store(store); !st) return st;
  writable_ = true;
  open_ = true;
  return Kv_Status::success();
}

std::optional<std::string> Registry_Key::read_string(std::string_view name) const {
  if (!open_) return std::nullopt;
  const auto found = values_.find(lower_ascii(name));
  // The prefix carries the type, so a dword read as a string counts as missing, and the other way
  // round.
  if (found == values_.end() || found->second.rfind("sz:", 0) != 0) return std::nullopt;
  return found->second.substr(3);
}

std::optional<uint32_t> Registry_Key::read_dword(std::string_view name) const {
  if (!open_) return std::nullopt;
  const auto found = values_.find(lower_ascii(name));
  if (found == values_.end() || found->second.rfind("dword:", 0) != 0) return std::nullopt;
  const std::string digits = found->second.substr(6);
  // Ten digits are the length of 4294967295, so the conversion below cannot overflow; the check
  // after it refuses 4294967296 to 9999999999. Testing for digits also keeps out signs and blanks,
  // which strtoull would accept.
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  if (value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

Kv_Status Registry_Key::write_string(std::string_view name, std::string_view value) {
  return store(name, "sz:" + std::string(value));
}

Kv_Status Registry_Key::write_dword(std::string_view name, uint32_t value) {
  return store(name, "dword:" + std::to_string(value));
}

Kv_Status Registry_Key::delete_value(std::string_view name) { return store(name, std::nullopt); }

// Common path of all changes; a stored value of nullopt means delete.
Kv_Status Registry_Key::store(std::string_view name, std::optional<std::string> stored) {
  if (!open_ || !writable_)
    return Kv_Status::failure(Kv_Status_Kind::internal_error, "Klucz rejestru nie jest otwarty do zapisu");
  // Another key object may have changed the file since: merge into what is there now.
  int error = 0;
  Store store = read_store(&error);
  if (error) return refuse_unread(error);
  Key_Values& values = store[key_];
  const std::string key_name = lower_ascii(name);
  if (stored)
    values[key_name] = *stored;
  else if (values.erase(key_name) == 0)
    return Kv_Status::failure(Kv_Status_Kind::not_found, "Brak wartości "_cp + std::string(name));
  if (auto st = write_store(store); !st) return st;
  // Only after a successful write, so that a failed one leaves the copy as it was.
  values_ = values;
  return Kv_Status::success();
}

}  // namespace win
