/*
 * Puts the library's file calls on top of the platform layer. Wide paths are turned into the
 * host's form on the way in and back into wide product paths on the way out; the char overloads
 * first convert from Windows-1250. The existence test runs through Find_File, and both
 * temp_file_path and find_executable_for create real entries on disk, of which only the latter
 * removes its own.
 */
#include "kv/kvtxlib/kv_files.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"
#include "platform/win/shell.h"

Find_File::Find_File(std::u16string_view pattern, uint32_t attr)
    : search_(std::make_unique<win::File_Search>(win::posix_path(pattern))), attr_(attr) {}

// Defined here because the header only declares win::File_Search, and unique_ptr needs the
// complete type to delete it.
Find_File::~Find_File() = default;

bool Find_File::found() const { return search_->found(); }

uint32_t Find_File::attributes() const { return search_->attributes(); }

std::u16string Find_File::name() const { return win::wide_path(search_->name()); }

bool file_exists(std::u16string_view path, uint32_t attr_mask) {
  // A folder written with its trailing separator still names the folder.
  while (path.size() > 1 && win::is_path_separator(path.back())) path.remove_suffix(1);
  if (path.empty()) return false;
  Find_File find(path, attr_mask);
  if (!find.found()) return false;
  // With a mask, one shared bit is enough; an entry with none of the bits counts as missing.
  return attr_mask == 0 || (find.attributes() & attr_mask) != 0;
}

bool file_exists(const char* cp1250_path, uint32_t attr_mask) {
  return file_exists(win::cp1250_to_utf16(cp1250_path ? cp1250_path : ""), attr_mask);
}

// The file stays on disk and is the caller's to delete. prefix must not be a view of out, which is
// emptied before prefix is read.
bool make_temp_file_name(std::u16string& out, std::u16string_view prefix) {
  out.clear();
  // Separators in the prefix would leave the temporary folder.
  std::u16string safe(prefix);
  for (char16_t& c : safe)
    if (win::is_path_separator(c)) c = u'_';
  const auto name = win::create_temp_file(win::temp_folder(), win::utf16_to_utf8(safe));
  if (!name) return false;
  out = win::wide_path(*name);
  return true;
}

std::u16string temp_file_path() {
  std::u16string out;
  // The result needs no test, as out is left empty on failure.
  make_temp_file_name(out, u"tmp");
  return out;
}

std::u16string get_special_folder(int csidl) {
  const auto folder = win::special_folder(csidl);
  return folder ? win::wide_path(*folder) : std::u16string();
}

std::u16string get_common_documents_folder() { return get_special_folder(win::csidl_common_documents); }

bool create_folder_path(std::u16string_view path) {
  std::string p = win::posix_path(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return win::create_folders(p);
}

bool create_folder_path(const char* cp1250_path) {
  return create_folder_path(win::cp1250_to_utf16(cp1250_path ? cp1250_path : ""));
}

// Affects the whole process. A name the C runtime does not know leaves the locale unchanged, and
// the caller is not told.
void set_locale(int category, const char* name) { std::setlocale(category, name); }

bool find_executable_for(std::u16string_view ext, std::u16string& out) {
  out.clear();
  // Not in the current folder, as a plain "tmp.html" there could be somebody's file.
  const std::optional<std::string> made = win::create_temp_folder(win::temp_folder(), "vessaro-");
  if (!made) return false;
  const std::string& folder = *made;
  std::string ext8 = win::utf16_to_utf8(ext);
  // A '/' in the extension would name a subfolder that does not exist.
  for (char& c : ext8)
    if (c == '/') c = '_';
  const std::string file = folder + "/tmp." + ext8;
  std::optional<std::string> program;
  // An empty file is enough, since only its name carries the extension. If it cannot be created,
  // program stays empty and the folder is still removed.
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fclose(f);
    program = win::find_executable(file);
    // Must happen before rmdir, which removes only empty folders.
    std::remove(file.c_str());
  }
  ::rmdir(folder.c_str());
  if (!program || program->empty()) return false;
  out = win::wide_path(*program);
  return true;
}
