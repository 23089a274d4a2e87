#include "platform/win/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/codepage.h"
#include "platform/win/path.h"

namespace win {

namespace {

uint32_t attributes_of(const std::string& name, const struct stat& st) {
  uint32_t attributes = S_ISDIR(st.st_mode) ? file_attribute_directory : file_attribute_archive;
  if (!(st.st_mode & S_IWUSR)) attributes |= file_attribute_readonly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= file_attribute_hidden;
  return attributes;
}

}  // namespace

std::optional<uint32_t> file_attributes(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st {};
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return std::nullopt;
  return attributes_of(name_of(std::string_view(p)), st);
}

struct File_Search::Matches {
  std::string folder;  // with its trailing '/', "" for the current folder
  struct Match { std::string name; uint32_t attributes; };
  std::vector<Match> found;
  size_t current = 0;
};

File_Search::File_Search(std::string_view pattern) : matches_(std::make_unique<Matches>()) {
  const std::string folder = folder_of(pattern);
  const std::string wanted = name_of(pattern);
  matches_->folder = folder;
  if (wanted.empty()) return;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::fnmatch(wanted.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
    struct stat st {};
    if (::stat((folder + name).c_str(), &st) != 0) continue;  // a dangling link is no file
    matches_->found.push_back({name, attributes_of(name, st)});
  }
  ::closedir(dir);
  std::sort(matches_->found.begin(), matches_->found.end(),
            [](const Matches::Match& a, const Matches::Match& b) { return a.name < b.name; });
}

File_Search::~File_Search() = default;

bool File_Search::found() const { return matches_->current < matches_->found.size(); }

const std::string& File_Search::name() const {
  static const std::string none;
  return found() ? matches_->found[matches_->current].name : none;
}

std::string File_Search::path() const { return found() ? matches_->folder + name() : std::string(); }

uint32_t File_Search::attributes() const { return found() ? matches_->found[matches_->current].attributes : 0; }

bool File_Search::next() {
  if (found()) ++matches_->current;
  return found();
}

bool create_folders(std::string_view path) {
  std::string p(path);
  if (p.empty()) return false;
  // Each prefix ending before a '/' in turn, then the whole path.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    const std::string prefix = p.substr(0, i);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string temp_folder() {
  const char* env = std::getenv("TMPDIR");
  if (env && *env) {
    struct stat st {};
    if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) return with_trailing_separator(env);
  }
  return "/tmp/";
}

namespace {

// folder/prefix + "XXXXXX" as a writable, zero-ended pattern for mkstemp and mkdtemp.
std::vector<char> temp_pattern(std::string_view folder, std::string_view prefix) {
  std::string pattern = with_trailing_separator(std::string(folder));
  pattern += prefix;
  pattern += "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return name;
}

}  // namespace

std::optional<std::string> create_temp_file(std::string_view folder, std::string_view prefix) {
  std::vector<char> name = temp_pattern(folder, prefix);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return std::string(name.data());
}

std::optional<std::string> create_temp_folder(std::string_view folder, std::string_view prefix) {
  std::vector<char> name = temp_pattern(folder, prefix);
  if (!::mkdtemp(name.data())) return std::nullopt;
  return std::string(name.data());
}

namespace {

enum class Name_Count { any, only_one };

// Closes fd and gives -1, with errno set to error_number (close may change it).
int close_with_error(int fd, int error_number) {
  ::close(fd);
  errno = error_number;
  return -1;
}

// fd when it is a regular file (with no second name, when only_one is asked), switched
// back to blocking, with its status in st; otherwise fd is closed and -1 comes back with
// errno: EISDIR for a folder, ESPIPE for anything else that is no regular file, EMLINK for
// a file with a second name.
int keep_regular_file(int fd, struct stat& st, Name_Count names) {
  if (fd < 0) return -1;
  int error_number = 0;
  if (::fstat(fd, &st) != 0)
    error_number = errno;
  else if (!S_ISREG(st.st_mode))
    error_number = S_ISDIR(st.st_mode) ? EISDIR : ESPIPE;
  else if (names == Name_Count::only_one && st.st_nlink > 1)
    error_number = EMLINK;
  if (error_number) return close_with_error(fd, error_number);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// open_regular_file, with the file's status in st.
int open_regular_file_looked_at(std::string_view path, bool follow_links, struct stat& st) {
  const std::string p(path);
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer before anything is checked.
  const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
  return keep_regular_file(fd, st, Name_Count::any);
}

}  // namespace

int open_regular_file(std::string_view path, bool follow_links) {
  struct stat st {};
  return open_regular_file_looked_at(path, follow_links, st);
}

int read_regular_file(std::string_view path, std::string& bytes) {
  bytes.clear();
  struct stat st {};
  const int fd = open_regular_file_looked_at(path, true, st);
  if (fd < 0) return errno;
  // Read straight into the string, sized by the file; a file that grows meanwhile is
  // still read to its end.
  size_t filled = 0;
  bytes.resize(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 1);
  int error_number = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      break;
    }
    filled += static_cast<size_t>(got);
  }
  ::close(fd);
  bytes.resize(error_number ? 0 : filled);
  return error_number;
}

int open_own_file_for_append(std::string_view path, bool empty) {
  const std::string p(path);
  // No O_TRUNC here: the file is emptied only once it is known to be ours alone.
  struct stat st {};
  const int fd = keep_regular_file(
      ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600), st,
      Name_Count::only_one);
  if (fd < 0 || !empty || ::ftruncate(fd, 0) == 0) return fd;
  return close_with_error(fd, errno);
}

std::string module_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);  // a very long path: no truncation
  }
}

std::u16string command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string line;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    const std::u16string argument = utf8_to_utf16(std::string_view(raw).substr(start, end - start));
    if (!line.empty()) line += u' ';
    if (argument.empty() || argument.find(u' ') != std::u16string::npos)
      line += u"\"" + argument + u"\"";
    else
      line += argument;
    start = end + 1;
  }
  return line;
}

}  // namespace win
