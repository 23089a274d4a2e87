#pragma once
// Shell stand-ins: the special folders, opening a file or starting a program the way
// the desktop would, and the program registered for a file. Paths are POSIX (UTF-8).
#include <optional>
#include <string>
#include <string_view>

namespace win {

// Shell folder ids the product asks for.
enum : int {
  csidl_desktop_directory = 0x10,
  csidl_personal = 0x05,         // the user's documents
  csidl_appdata = 0x1A,
  csidl_local_appdata = 0x1C,
  csidl_common_appdata = 0x23,
  csidl_common_documents = 0x2E, // 46, the shared documents: the product's data lives here
};

// The folder's path without a trailing separator; nullopt for an id this system does
// not know or when neither the XDG variable nor $HOME says where it is.
// Documents ($XDG_DOCUMENTS_DIR, else $HOME/Documents) serve for the user's and the
// shared documents alike; the folder need not exist yet.
std::optional<std::string> special_folder(int csidl);

// ShellExecute: with program empty, opens file with the desktop's opener (xdg-open);
// otherwise starts program with parameters as its one argument (when not empty). The
// started process is not waited for. Returns a value above 32 on success, as the
// Windows call does (2 when the program cannot be found).
int shell_execute(std::string_view program, std::string_view file_or_parameters);

// FindExecutable: the program that opens an existing file, here the desktop's opener
// when it is installed; nullopt otherwise.
std::optional<std::string> find_executable(std::string_view file);

// Searches $PATH for a program name; nullopt when it is not there.
std::optional<std::string> find_in_path(std::string_view program);

}  // namespace win
