#pragma once
// Files, folders and names of the library: the file search and the existence test,
// temporary names, the shell folders, the program registered for a file type.
// Wide texts are UTF-16 product paths; either separator is accepted, and the paths
// handed back use '/'.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace win {
class File_Search;
}

// First match of the platform's file search.
class Find_File {
public:
  // attr is the caller's attribute wish; every kind of entry matches (the caller
  // tests attributes()).
  Find_File(std::u16string_view pattern, uint32_t attr);
  ~Find_File();
  Find_File(const Find_File&) = delete;
  Find_File& operator=(const Find_File&) = delete;

  bool found() const;
  // Attributes of the match (win::file_attribute_*), 0 when none.
  uint32_t attributes() const;
  std::u16string name() const;

private:
  std::unique_ptr<win::File_Search> search_;
  uint32_t attr_;  // as given
};

// True when path exists and, when attr_mask is not 0, its attributes share a bit with
// attr_mask (win::file_attribute_directory asks for a folder). A trailing separator is
// allowed ("...\\xml\\"). Never shows anything.
bool file_exists(std::u16string_view path, uint32_t attr_mask = 0);
bool file_exists(const char* cp1250_path, uint32_t attr_mask = 0);

// Creates a new empty file with a unique name that starts with prefix in the
// temporary folder and gives its path in out; false (out emptied) when it cannot.
// The name has an unpredictable part and is taken atomically (no race with another
// process taking the same name).
bool make_temp_file_name(std::u16string& out, std::u16string_view prefix);
// make_temp_file_name with the prefix "tmp"; "" on failure.
std::u16string temp_file_path();

// The shell folder's path (win::csidl_*), "" for one this system does not know.
std::u16string get_special_folder(int csidl);
// The shared documents folder (shell folder 46).
std::u16string get_common_documents_folder();

// Creates a folder with its missing parents; true when it exists afterwards.
bool create_folder_path(std::u16string_view path);
bool create_folder_path(const char* cp1250_path);

// The C runtime's locale setting (setlocale).
void set_locale(int category, const char* name);

inline int min_int(int a, int b) { return a < b ? a : b; }
inline int max_int(int a, int b) { return a > b ? a : b; }

// The program registered to open files with the extension ext (without the dot), in
// out. Asks the shell about a temporary file "tmp." + ext in a private temporary
// folder (removed afterwards). False, out empty, when none is registered.
bool find_executable_for(std::u16string_view ext, std::u16string& out);
