#include "platform/win/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/codepage.h"
#include "platform/win/path.h"

namespace win {

namespace {

// The one fault a test may arm; plain counters, the product never touches them.
struct Fault {
  Atomic_Fault_Kind kind = Atomic_Fault_Kind::none;
  int remaining = 0;  // calls of that kind still to pass before the one that fails
  bool fired = false;
};
Fault g_fault;

// True when this call of the given kind is the one that must fail.
bool fault_strikes(Atomic_Fault_Kind kind) {
  if (g_fault.kind != kind || g_fault.fired) return false;
  if (--g_fault.remaining > 0) return false;
  g_fault.fired = true;
  return true;
}

std::string random_suffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 8; ++i) out += letters[generator() % (sizeof letters - 1)];
  return out;
}

// "Nie można zapisać pliku " and the like, with the path and the system's reason.
std::string message(const char* what, const std::string& posix_target, int error_number) {
  std::string text = what;
  text += product_path(posix_target);
  if (error_number != 0) {
    text += " (";
    text += std::strerror(error_number);
    text += ")";
  }
  return text;
}

const char kCannotCreate[] = "Nie mo\xBFna utworzy\xE6 pliku ";
const char kCannotWrite[] = "Nie mo\xBFna zapisa\xE6 pliku ";
const char kCannotReplace[] = "Nie mo\xBFna zast\xB9pi\xE6 pliku ";

}  // namespace

Atomic_File::~Atomic_File() { discard(); }

Kv_Status Atomic_File::open(std::string_view cp1250_path) { return open_posix(posix_path(cp1250_path)); }

Kv_Status Atomic_File::open(std::u16string_view wide_path) { return open_posix(posix_path(wide_path)); }

Kv_Status Atomic_File::open_posix(std::string_view utf8_path) {
  if (fd_ >= 0) return Kv_Status::failure(Kv_Status_Kind::internal_error, "Atomic_File: already open");
  target_ = utf8_path;
  status_ = Kv_Status::success();
  if (target_.empty() || target_.back() == '/')
    return fail(Kv_Status_Kind::io_error, kCannotCreate, EISDIR);

  const std::string folder = folder_of(target_);
  const std::string name = name_of(target_);
  // A name of our own beside the target: same file system, so the rename is atomic;
  // O_EXCL with a random part, so nobody can put a file or a link there before us.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = folder + "." + name + "." + random_suffix() + ".tmp";
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error_number = errno;
    temp_.clear();
    return fail(error_number == ENOENT ? Kv_Status_Kind::not_found : Kv_Status_Kind::io_error, kCannotCreate,
                error_number);
  }
  // A replaced file keeps its permissions.
  struct stat old_file {};
  if (::stat(target_.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode))
    (void)::fchmod(fd_, old_file.st_mode & 07777);
  return status_;
}

Kv_Status Atomic_File::fail(Kv_Status_Kind kind, const char* what, int error_number) {
  if (status_.ok()) status_ = Kv_Status::failure(kind, message(what, target_, error_number));
  discard();
  return status_;
}

Kv_Status Atomic_File::write(const void* data, size_t size) {
  if (!status_.ok()) return status_;
  if (fd_ < 0) return Kv_Status::failure(Kv_Status_Kind::internal_error, "Atomic_File: write without open");
  if (fault_strikes(Atomic_Fault_Kind::write)) return fail(Kv_Status_Kind::io_error, kCannotWrite, ENOSPC);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(Kv_Status_Kind::io_error, kCannotWrite, errno);
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return status_;
}

Kv_Status Atomic_File::commit() {
  if (!status_.ok()) return status_;
  if (fd_ < 0) return Kv_Status::failure(Kv_Status_Kind::internal_error, "Atomic_File: commit without open");
  // The data must be on disk before the rename makes it the file: otherwise a crash
  // could leave an empty file under the old name.
  if (fault_strikes(Atomic_Fault_Kind::flush)) return fail(Kv_Status_Kind::io_error, kCannotWrite, EIO);
  if (::fsync(fd_) != 0) return fail(Kv_Status_Kind::io_error, kCannotWrite, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(Kv_Status_Kind::io_error, kCannotWrite, errno);  // removes the temporary file
  int rename_error = 0;
  if (fault_strikes(Atomic_Fault_Kind::rename))
    rename_error = EACCES;
  else if (::rename(temp_.c_str(), target_.c_str()) != 0)
    rename_error = errno;
  if (rename_error != 0) return fail(Kv_Status_Kind::io_error, kCannotReplace, rename_error);
  temp_.clear();
  // Best effort: make the rename itself durable.
  const std::string folder = folder_of(target_);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return status_;
}

void Atomic_File::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

Kv_Status write_file_atomically(std::string_view cp1250_path, std::string_view bytes) {
  return write_file_atomically_posix(posix_path(cp1250_path), bytes);
}

Kv_Status write_file_atomically(std::u16string_view wide_path, std::string_view bytes) {
  return write_file_atomically_posix(posix_path(wide_path), bytes);
}

Kv_Status write_file_atomically_posix(std::string_view utf8_path, std::string_view bytes) {
  Atomic_File out;
  if (auto st = out.open_posix(utf8_path); !st) return st;
  if (auto st = out.write(bytes); !st) return st;
  return out.commit();
}

Atomic_Fault_Scope::Atomic_Fault_Scope(Atomic_Fault_Kind kind, int nth) {
  g_fault.kind = kind;
  g_fault.remaining = nth < 1 ? 1 : nth;
  g_fault.fired = false;
}

Atomic_Fault_Scope::~Atomic_Fault_Scope() { g_fault = Fault{}; }

bool Atomic_Fault_Scope::fired() const { return g_fault.fired; }

}  // namespace win
