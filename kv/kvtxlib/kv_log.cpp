#include "kv/kvtxlib/kv_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kv/kvtxlib/kv_cmdline.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"

namespace {

// The log state of the process.
struct Log_State {
  std::u16string folder;  // empty until set; ends with a separator
  int fd = -1;            // -1 while closed
  bool tried = false;     // opening was tried in this run
  bool commit = false;    // flush to disk after each write
  std::string path;       // POSIX path of the open file
};

// Never destroyed: destructors of other static objects may still write to the log.
// The file is closed at exit instead.
Log_State& log_state() {
  static Log_State* state = [] {
    std::atexit(log_close);
    return new Log_State;
  }();
  return *state;
}

std::string format(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), fmt, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

bool write_all(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void write_text(const std::string& text) {
  if (!log_open()) return;  // a log that cannot be opened swallows the text
  Log_State& log = log_state();
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  if (!write_all(log.fd, out)) return;  // nothing to report a failing log to
  if (log.commit) (void)::fsync(log.fd);
}

}  // namespace

void set_log_dir(std::u16string_view folder) {
  std::u16string f(folder);
  if (!f.empty() && !win::is_path_separator(f.back())) f += u'/';
  log_state().folder = f;
}

void set_log_dir(const char* cp1250_folder) {
  set_log_dir(win::cp1250_to_utf16(cp1250_folder ? cp1250_folder : ""));
}

bool log_open() {
  Log_State& log = log_state();
  if (log.fd >= 0) return true;
  if (log.tried) return false;
  log.tried = true;
  const std::u16string path = log.folder.empty() ? program_folder_path(u"LOG.LOG") : log.folder + u"LOG.LOG";
  return log_open_file(path, true, false);
}

bool log_open_file(std::u16string_view path, bool empty, bool commit) {
  Log_State& log = log_state();
  log_close();
  const std::string posix = win::posix_path(path);
  // Never through a link, a FIFO or a second name: a file planted there is left alone.
  const int fd = win::open_own_file_for_append(posix, empty);
  if (fd < 0) {
    const int error = errno;  // before the strings below can change it
    // The program goes on without its log; one line says why the log stays empty.
    const std::string line = "Nie można otworzyć dziennika "_cp + win::product_path(posix) + " (" +
                             win::own_file_refusal_text(posix, error) + ")";
    std::fprintf(stderr, "%s\n", win::cp1250_to_utf8(line).c_str());
    return false;
  }
  log.fd = fd;
  log.commit = commit;
  log.path = posix;
  return true;
}

void log_close() {
  Log_State& log = log_state();
  if (log.fd >= 0) ::close(log.fd);
  log.fd = -1;
  log.path.clear();
}

std::string log_file_path() { return log_state().path; }

void log_vprintf(const char* fmt, va_list args) { write_text(format(fmt, args)); }

void log_printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  log_vprintf(fmt, args);
  va_end(args);
}

void fatal_report(const char* fmt, va_list args) {
  const std::string text = format(fmt, args);
  kv_ui().fatal_box(text);
  write_text("\nError Exit: " + text + "\n");
}

void fatal_exit(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  fatal_report(fmt, args);
  va_end(args);
  log_close();
  std::exit(1);
}

void log_reset() {
  log_close();
  Log_State& log = log_state();
  log.folder.clear();
  log.tried = false;
  log.commit = false;
}
