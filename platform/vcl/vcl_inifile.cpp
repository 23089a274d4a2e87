/*
 * Reads and writes settings in an INI text file without keeping its contents in memory between
 * calls. Each read parses the file anew through load; a write goes through load_for_write, changes
 * the list of sections and hands all of it to save. Names compare without regard to case, and
 * order in the file is kept. The list holds sections and keys only, so a rewrite leaves out
 * comment lines.
 */
#include "platform/vcl/vcl_inifile.h"

#include <cerrno>
#include <charconv>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>

#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"

namespace vcl {

namespace {

// The sizes are compared first, so strncasecmp stays inside both views, which need not end in a
// zero.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Serves constant and writable lists alike: the pointer returned is const when the list is. The
// first section of that name wins, and a null pointer means there is none. The pointer holds only
// until the list grows or shrinks.
template <class Sections>
auto find_section(Sections& sections, std::string_view name) -> decltype(&sections[0]) {
  for (auto& s : sections)
    if (same_name(s.name, name)) return &s;
  return nullptr;
}

}  // namespace

// On a read error the list is empty and error carries the code; damaged is then false. Both
// pointers may be null, as the reading methods leave them.
std::vector<TIniFile::Section> TIniFile::load(int* error, bool* damaged) const {
  std::vector<Section> sections;
  if (error) *error = 0;
  if (damaged) *damaged = false;
  // Only a regular file is read (a FIFO there must not hang the program); anything else
  // reads as no file, and the next write refuses it with the reason.
  std::string bytes;
  if (const int e = win::read_regular_file(win::posix_path(path_), bytes); e != 0) {
    if (error) *error = e;
    return sections;
  }
  std::istringstream in(bytes);
  std::string raw;
  // A line that is no section, key or comment (or a zero byte) is damage: the lines
  // around it are still read, and the file is kept aside before it is rewritten.
  bool bad = bytes.find('\0') != std::string::npos;
  while (std::getline(in, raw)) {
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      if (close == std::string_view::npos) bad = true;
      // In "[Main]" the bracket is at 5, so 4 characters from 1 give "Main". Without a closing
      // bracket the rest of the line is the name, so the keys below still find a section.
      sections.push_back({std::string(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)), {}});
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || sections.empty()) {
      bad = true;
      continue;
    }
    // Split at the first equals sign only: "Path = a=b" gives the key "Path" and the value "a=b".
    // A semicolon inside a value stays part of it.
    sections.back().entries.push_back({std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1)))});
  }
  if (damaged) *damaged = bad;
  return sections;
}

// Every change to the file starts here. A missing file counts as an empty list, so the first write
// creates it; any other read error stops the write. A damaged file is written again only after
// keep_aside has returned a name for its copy.
Kv_Status TIniFile::load_for_write(std::vector<Section>& sections) const {
  int error = 0;
  bool damaged = false;
  sections = load(&error, &damaged);
  const std::string posix = win::posix_path(path_);
  // A file that is there but cannot be read is not replaced by what little this write
  // knows; what lies there is named (a FIFO, a folder, a link, a file without rights).
  if (error != 0 && error != ENOENT && error != ENOTDIR)
    return Kv_Status::failure(Kv_Status_Kind::io_error, "Nie można zapisać pliku "_cp + win::product_path(posix) + " (" +
                                                             win::own_file_refusal_text(posix, error) + ")");
  if (damaged && win::keep_aside(posix).empty())
    return Kv_Status::failure(Kv_Status_Kind::io_error,
                              "Nie można zapisać pliku "_cp + win::product_path(posix) +
                                  " (jest uszkodzony, a nie można zachować jego kopii)"_cp);
  return {};
}

// Writes the whole list as text, with a blank line after each section that load skips. Commit
// comes last and is reached only when opening and writing both succeeded.
Kv_Status TIniFile::save(const std::vector<Section>& sections) const {
  std::string text;
  for (const Section& s : sections) {
    text += "[" + s.name + "]\r\n";
    for (const Entry& e : s.entries) text += e.key + "=" + e.value + "\r\n";
    text += "\r\n";
  }
  win::Atomic_File out;
  if (auto st = out.open(path_, win::Link_Policy::refuse); !st) return st;  // the program's own file
  if (auto st = out.write(text); !st) return st;
  return out.commit();
}

// The default is for a missing section or key only; a key with nothing after its equals sign reads
// as an empty string.
std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const auto sections = load();
  if (const Section* s = find_section(sections, section))
    for (const Entry& e : s->entries)
      if (same_name(e.key, key)) return e.value;
  return std::string(def);
}

// The whole text must be a number that fits an int, otherwise def is returned. "12" gives 12 and
// "0x1F" gives 31, while "12a", "+5", "3000000000" and an empty value give def.
int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const std::string text = ReadString(section, key, "");
  int value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    auto [p, ec] = std::from_chars(begin + 2, end, value, 16);
    return ec == std::errc() && p == end ? value : def;
  }
  auto [p, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && p == end ? value : def;
}

// Any number but 0 is true; a word such as "true" is no number and gives def.
bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const auto sections = load();
  if (const Section* s = find_section(sections, section))
    for (const Entry& e : s->entries)
      if (same_name(e.key, key)) return true;
  return false;
}

bool TIniFile::SectionExists(std::string_view section) const {
  const auto sections = load();
  return find_section(sections, section) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  const auto sections = load();
  if (const Section* s = find_section(sections, section))
    for (const Entry& e : s->entries) keys.push_back(e.key);
  return keys;
}

// A section that occurs twice in the file is listed twice.
std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : load()) names.push_back(s.name);
  return names;
}

Kv_Status TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // A line break in a value would start a new line of the file.
  std::string clean(value);
  for (char& c : clean)
    if (c == '\r' || c == '\n') c = ' ';
  std::vector<Section> sections;
  if (auto st = load_for_write(sections); !st) return st;
  Section* s = find_section(sections, section);
  if (!s) {
    sections.push_back({std::string(section), {}});
    // Taken after push_back, which may move the sections in memory.
    s = &sections.back();
  }
  // Only the first matching key changes, the one ReadString finds, and it keeps its spelling and
  // place.
  for (Entry& e : s->entries) {
    if (!same_name(e.key, key)) continue;
    e.value = clean;
    return save(sections);
  }
  s->entries.push_back({std::string(key), clean});
  return save(sections);
}

Kv_Status TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

Kv_Status TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

// A missing section is a success without a write. In the first section of that name, every entry
// with the key goes, so a duplicate cannot come back into view.
Kv_Status TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<Section> sections;
  if (auto st = load_for_write(sections); !st) return st;
  Section* s = find_section(sections, section);
  if (!s) return {};
  std::erase_if(s->entries, [&](const Entry& e) { return same_name(e.key, key); });
  return save(sections);
}

// Removes all sections of that name, not just the first, and writes the file even when none
// matched.
Kv_Status TIniFile::EraseSection(std::string_view section) {
  std::vector<Section> sections;
  if (auto st = load_for_write(sections); !st) return st;
  std::erase_if(sections, [&](const Section& s) { return same_name(s.name, section); });
  return save(sections);
}

// Whatever already lies at the path counts as present and is not opened. Otherwise an empty list
// is saved, which makes an empty file.
Kv_Status TIniFile::EnsureFile() {
  struct stat st {};
  if (::stat(win::posix_path(path_).c_str(), &st) == 0) return {};
  return save({});
}

}  // namespace vcl
