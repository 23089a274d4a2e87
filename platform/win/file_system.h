#pragma once
// Stand-ins for the file calls of the product: attributes, the file search, folders,
// temporary files, the program's own path and its command line. All paths here are in
// POSIX form (UTF-8, '/'); win::posix_path turns a product path into one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// File attribute bits as the product tests them.
enum : uint32_t {
  file_attribute_readonly = 0x01,
  file_attribute_hidden = 0x02,   // a name starting with '.'
  file_attribute_directory = 0x10,
  file_attribute_archive = 0x20,  // every regular file
  file_attribute_normal = 0x80,   // never together with other bits
};

// Attributes of an existing file or folder; nullopt when there is none.
std::optional<uint32_t> file_attributes(std::string_view path);

// The platform's file search: the matches of a pattern whose last part may hold '*'
// and '?' (no wildcards in the folders above it), in name order. "." and ".." are
// not matches.
class File_Search {
public:
  explicit File_Search(std::string_view pattern);
  ~File_Search();
  File_Search(const File_Search&) = delete;
  File_Search& operator=(const File_Search&) = delete;

  bool found() const;               // a current match exists
  const std::string& name() const;  // its name ("" when none)
  std::string path() const;         // its full path
  uint32_t attributes() const;      // its attributes (0 when none)
  bool next();                      // moves on; false when no more

private:
  struct Matches;
  std::unique_ptr<Matches> matches_;
};

// Creates the folder and its missing parents; true when it exists afterwards.
bool create_folders(std::string_view path);

// The temporary folder with a trailing '/': $TMPDIR when it names a folder, else /tmp.
std::string temp_folder();

// Creates a new empty file with a unique, unpredictable name prefix + random part in
// folder (mkstemp: the name is taken atomically, owner-only permissions) and returns
// its path; nullopt when it cannot.
std::optional<std::string> create_temp_file(std::string_view folder, std::string_view prefix);
// The same for a folder (mkdtemp: owner-only permissions, so nobody else can plant
// files or links in it); returns its path without a trailing '/'.
std::optional<std::string> create_temp_folder(std::string_view folder, std::string_view prefix);

// Opens a file for reading when it is a regular file, and only then: a FIFO, a device or
// a folder is refused without the open waiting for a writer (a FIFO there would hang the
// program). -1 with errno otherwise: EISDIR for a folder, ESPIPE for anything else that
// is no regular file. With follow_links false a link is refused too (ELOOP).
int open_regular_file(std::string_view path, bool follow_links = true);
// The whole regular file into bytes; 0, or the errno value of the failure (see above).
int read_regular_file(std::string_view path, std::string& bytes);

// Opens the program's own file for appending (created with owner read and write when
// missing), emptied when asked: only a regular file with no other name is opened, never
// through a link, a FIFO or a device, so that nothing planted there can make it write
// into someone else's file. -1 with errno otherwise (ELOOP for a link, ESPIPE for what is
// no regular file, EMLINK for a file with a second name).
int open_own_file_for_append(std::string_view path, bool empty);

// The program file's path (GetModuleFileName of the program).
std::string module_path();

// The process command line as Windows gives it: the arguments joined by blanks, those
// holding a blank or nothing put in double quotes.
std::u16string command_line();

}  // namespace win
