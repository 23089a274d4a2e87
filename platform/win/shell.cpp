/*
 * Finds folders from XDG variables or $HOME, looks programs up in $PATH and starts them through a
 * background shell. shell_execute ties these together: it resolves the program or the desktop's
 * opener, builds the arguments and has them started.
 */
#include "platform/win/shell.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/win/path.h"

// POSIX leaves this declaration to the program; the spawned shell gets the same environment
// through it.
extern char** environ;

namespace win {

namespace {

std::optional<std::string> env_folder(const char* variable, const char* below_home) {
  const char* value = std::getenv(variable);
  if (value && *value) return std::string(value);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return with_trailing_separator(home) + below_home;
}

// Stops at one character, so "/" stays the root while "/home/x//" becomes "/home/x".
std::string without_trailing_separator(std::string path) {
  while (path.size() > 1 && is_path_separator(path.back())) path.pop_back();
  return path;
}

// Runs "sh -c 'exec "$0" "$@" &'": the shell puts the program in the background and
// ends at once, so the caller is not held up and leaves no unreaped child.
bool start_detached(const std::vector<std::string>& argv) {
  // The words after the script become $0, $1 and so on. Being quoted there, they are not parsed
  // again, so a blank or '$' in a file name arrives unchanged.
  std::vector<std::string> words = {"/bin/sh", "-c", "\"$0\" \"$@\" </dev/null >/dev/null 2>&1 &"};
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  // Pointers are taken once words is complete; adding to it later could move the strings.
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // Tells that the shell put the job in the background, not that the program itself ran well.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> special_folder(int csidl) {
  std::optional<std::string> folder;
  switch (csidl) {
    case csidl_personal:
    case csidl_common_documents: folder = env_folder("XDG_DOCUMENTS_DIR", "Documents"); break;
    case csidl_desktop_directory: folder = env_folder("XDG_DESKTOP_DIR", "Desktop"); break;
    case csidl_appdata: folder = env_folder("XDG_CONFIG_HOME", ".config"); break;
    case csidl_local_appdata:
    case csidl_common_appdata: folder = env_folder("XDG_DATA_HOME", ".local/share"); break;
    default: return std::nullopt;
  }
  if (!folder) return std::nullopt;
  return without_trailing_separator(*folder);
}

std::optional<std::string> find_in_path(std::string_view program) {
  if (program.empty()) return std::nullopt;
  auto runnable = [](const std::string& p) {
    struct stat st {};
    // Folders can pass the X_OK test too, hence the check for a regular file.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string_view::npos) {
    std::string p(program);
    return runnable(p) ? std::optional<std::string>(p) : std::nullopt;
  }
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // With <= an empty last piece is still visited: "/usr/bin:" searches /usr/bin and then ".", as
  // an empty $PATH entry means the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = with_trailing_separator(dir) + std::string(program);
    if (runnable(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

int shell_execute(std::string_view program, std::string_view file_or_parameters) {
  std::vector<std::string> argv;
  if (program.empty()) {
    const auto opener = find_in_path("xdg-open");
    if (!opener || file_or_parameters.empty()) return 2;
    argv = {*opener, std::string(file_or_parameters)};
  } else {
    const auto found = find_in_path(program);
    if (!found) return 2;
    argv = {*found};
    if (!file_or_parameters.empty()) argv.emplace_back(file_or_parameters);
  }
  // 42 has no meaning beyond being above 32.
  return start_detached(argv) ? 42 : 5;
}

std::optional<std::string> find_executable(std::string_view file) {
  // Only existence matters; the answer does not depend on the file's type.
  struct stat st {};
  if (::stat(std::string(file).c_str(), &st) != 0) return std::nullopt;
  return find_in_path("xdg-open");
}

}  // namespace win
