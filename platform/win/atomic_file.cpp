#include "platform/win/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>
#include <csignal>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
// A fault of kind is armed and has not struck yet.
bool fault_armed(Atomic_Fault_Kind kind) { return g_fault.kind == kind && !g_fault.fired; }

bool fault_strikes(Atomic_Fault_Kind kind) {
  if (!fault_armed(kind)) return false;
  if (--g_fault.remaining > 0) return false;
  g_fault.fired = true;
  return true;
}

constexpr char suffix_letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t suffix_length = 8;
constexpr std::string_view temp_extension = ".tmp";

std::string random_suffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string out;
  for (size_t i = 0; i < suffix_length; ++i) out += suffix_letters[generator() % (sizeof suffix_letters - 1)];
  return out;
}

// The temporary name of a file beside it: "." + name + "." + random suffix + ".tmp".
std::string temp_name(const std::string& folder, const std::string& name) {
  return folder + "." + name + "." + random_suffix() + std::string(temp_extension);
}

bool is_temp_name(std::string_view n) {
  const size_t tail = 1 + suffix_length + temp_extension.size();
  if (n.size() < 2 + tail || n.front() != '.' || !n.ends_with(temp_extension)) return false;
  const std::string_view suffix = n.substr(n.size() - tail, tail - temp_extension.size());
  if (suffix.front() != '.') return false;
  for (char c : suffix.substr(1))
    if (std::string_view(suffix_letters).find(c) == std::string_view::npos) return false;
  return true;
}

constexpr auto& kCannotCreate = "Nie można utworzyć pliku "_cp;
constexpr auto& kCannotWrite = "Nie można zapisać pliku "_cp;
constexpr auto& kCannotReplace = "Nie można zastąpić pliku "_cp;

// "Nie można zapisać pliku X (reason)": always the path the caller gave.
std::string message(const char* what, const std::string& shown_path, const std::string& reason) {
  std::string text = what;
  text += product_path(shown_path);
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

// The reason in the user's words (Windows-1250): the system's own texts are English and
// would stand inside a Polish sentence.
std::string polish_reason(int error_number) {
  switch (error_number) {
    case 0: return "";
    case EACCES:
    case EPERM: return "brak uprawnień"_cp;
    case EROFS: return "brak uprawnień: dysk tylko do odczytu"_cp;
    case ENOSPC:
    case EDQUOT: return "brak miejsca na dysku";
    case EFBIG: return "plik przekracza dozwolony rozmiar";
    case ENOENT:
    case ENOTDIR: return "folder nie istnieje";
    case EISDIR: return "to folder, nie plik";
    case ESPIPE: return "to nie jest zwykły plik"_cp;
    case EMLINK: return "plik ma drugą nazwę (twarde dowiązanie)"_cp;
    case ELOOP: return "za dużo dowiązań w ścieżce"_cp;
    case ENAMETOOLONG: return "za długa nazwa"_cp;
    case EEXIST: return "plik już istnieje"_cp;
    case EMFILE:
    case ENFILE: return "za dużo otwartych plików"_cp;
    case EIO: return "błąd zapisu na dysku"_cp;
    case EBUSY:
    case ETXTBSY: return "plik jest używany"_cp;
    case EXDEV: return "inny dysk";
    // Opened without waiting: a FIFO nobody reads from, a device that is not there.
    case ENXIO: return "to urządzenie lub kolejka FIFO bez odbiorcy"_cp;
    case ENODEV: return "brak urządzenia"_cp;
    case EAGAIN: return "plik jest chwilowo zajęty"_cp;
    default: return "błąd systemu nr "_cp + std::to_string(error_number);
  }
}

std::string system_reason(int error_number) { return polish_reason(error_number); }

// Why a file that exists at a path cannot be replaced by a new one ("" when it can).
std::string refusal_reason(const std::string& path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) {
    // Like the read-only attribute: no write bit at all holds even for the administrator.
    if ((st.st_mode & 0222) == 0) return "plik tylko do odczytu";
    if (::access(path.c_str(), W_OK) != 0) return system_reason(errno);
    return "";
  }
  if (S_ISDIR(st.st_mode)) return "to folder, nie plik";
  if (S_ISFIFO(st.st_mode)) return "to kolejka FIFO, nie zwykły plik"_cp;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "to urządzenie, nie zwykły plik"_cp;
  return "to nie jest zwykły plik"_cp;
}

// Where a write to path must go: the path itself, or the file its chain of links ends
// at (which may not exist yet). Refuses what must not be replaced; messages name path.
Kv_Status resolve_target(const std::string& path, std::string& resolved, struct stat& found, bool& exists,
                         Link_Policy links = Link_Policy::follow) {
  resolved = path;
  exists = false;
  for (int hops = 0;; ++hops) {
    if (::lstat(resolved.c_str(), &found) != 0) {
      const int error_number = errno;
      // A new file (also under a "folder" that is a file); its folder is checked when it is made.
      if (error_number == ENOENT || error_number == ENOTDIR) return {};
      return Kv_Status::failure(Kv_Status_Kind::io_error, message(kCannotWrite, path, system_reason(error_number)));
    }
    if (!S_ISLNK(found.st_mode)) break;
    if (links == Link_Policy::refuse)
      return Kv_Status::failure(Kv_Status_Kind::io_error,
                                message(kCannotWrite, path, "to dowiązanie, nie zwykły plik"_cp));
    if (hops >= 40)
      return Kv_Status::failure(Kv_Status_Kind::io_error, message(kCannotWrite, path, system_reason(ELOOP)));
    std::string link(size_t(found.st_size > 0 ? found.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(resolved.c_str(), link.data(), link.size());
    if (n < 0 || size_t(n) >= link.size()) {
      const std::string reason = system_reason(n < 0 ? errno : ENAMETOOLONG);
      return Kv_Status::failure(Kv_Status_Kind::io_error, message(kCannotWrite, path, reason));
    }
    link.resize(size_t(n));
    resolved = !link.empty() && link[0] == '/' ? link : folder_of(resolved) + link;
  }
  exists = true;
  std::string reason = refusal_reason(resolved, found);
  if (reason.empty()) return {};
  if (resolved != path) reason += ": " + product_path(resolved);
  return Kv_Status::failure(Kv_Status_Kind::io_error, message(kCannotWrite, path, reason));
}

// Blocks SIGXFSZ for the scope, so that a write past the file size limit fails with
// EFBIG instead of ending the program; a signal raised meanwhile is taken off before the
// old mask comes back.
class File_Size_Signal_Block {
public:
  File_Size_Signal_Block() {
    sigset_t xfsz;
    sigemptyset(&xfsz);
    sigaddset(&xfsz, SIGXFSZ);
    blocked_ = pthread_sigmask(SIG_BLOCK, &xfsz, &old_) == 0 && !sigismember(&old_, SIGXFSZ);
  }
  ~File_Size_Signal_Block() {
    if (!blocked_) return;
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
      sigset_t xfsz;
      sigemptyset(&xfsz);
      sigaddset(&xfsz, SIGXFSZ);
      const struct timespec now {};
      while (sigtimedwait(&xfsz, nullptr, &now) == SIGXFSZ) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  File_Size_Signal_Block(const File_Size_Signal_Block&) = delete;
  File_Size_Signal_Block& operator=(const File_Size_Signal_Block&) = delete;

private:
  sigset_t old_;
  bool blocked_ = false;
};

// Moves from to to, unless to exists (errno EEXIST then).
bool move_unless_taken(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name, then the first goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

// Steps handed to the kernel (io_uring) to run on a worker of its own while the caller
// goes on: a ring of a few entries, set up for the file that needs it and closed with it.
// Each step carries a tag, by which its end is asked for; no thread of ours is made for
// them (a second thread would make every later malloc and free of the process take
// their locks).
class Kernel_Ring {
public:
  Kernel_Ring() = default;
  ~Kernel_Ring() {
    if (sqes_ != MAP_FAILED) ::munmap(sqes_, sqes_size_);
    if (rings_ != MAP_FAILED) ::munmap(rings_, rings_size_);
    if (ring_ >= 0) ::close(ring_);
  }
  Kernel_Ring(const Kernel_Ring&) = delete;
  Kernel_Ring& operator=(const Kernel_Ring&) = delete;

  // False when the system offers no ring; then nothing of it may be used.
  bool open() {
    io_uring_params params{};
    ring_ = int(::syscall(__NR_io_uring_setup, entries, &params));
    if (ring_ < 0 || !(params.features & IORING_FEAT_SINGLE_MMAP) || params.sq_entries < entries) return false;
    rings_size_ = std::max<size_t>(params.sq_off.array + params.sq_entries * sizeof(__u32),
                                   params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe));
    rings_ = ::mmap(nullptr, rings_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring_, IORING_OFF_SQ_RING);
    sqes_size_ = params.sq_entries * sizeof(io_uring_sqe);
    sqes_ = ::mmap(nullptr, sqes_size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring_, IORING_OFF_SQES);
    if (rings_ == MAP_FAILED || sqes_ == MAP_FAILED) return false;
    char* const rings = static_cast<char*>(rings_);
    sq_tail_ = reinterpret_cast<unsigned*>(rings + params.sq_off.tail);
    sq_mask_ = *reinterpret_cast<unsigned*>(rings + params.sq_off.ring_mask);
    sq_array_ = reinterpret_cast<unsigned*>(rings + params.sq_off.array);
    cq_head_ = reinterpret_cast<unsigned*>(rings + params.cq_off.head);
    cq_tail_ = reinterpret_cast<unsigned*>(rings + params.cq_off.tail);
    cq_mask_ = *reinterpret_cast<unsigned*>(rings + params.cq_off.ring_mask);
    cqes_ = reinterpret_cast<io_uring_cqe*>(rings + params.cq_off.cqes);
    return true;
  }

  // The cleared entry of the next step (at most `entries` before a submit), tagged so.
  io_uring_sqe& add(__u64 tag) {
    const unsigned slot = (*sq_tail_ + added_++) & sq_mask_;
    io_uring_sqe& sqe = static_cast<io_uring_sqe*>(sqes_)[slot];
    std::memset(&sqe, 0, sizeof sqe);
    sqe.user_data = tag;
    sq_array_[slot] = slot;
    return sqe;
  }

  // Hands the steps added since the last call to the kernel: how many it took, or -1.
  // Steps not taken would go with the next call's: the ring is then of no more use.
  int submit() {
    const unsigned count = added_;
    added_ = 0;
    __atomic_store_n(sq_tail_, *sq_tail_ + count, __ATOMIC_RELEASE);
    int taken;
    do taken = int(::syscall(__NR_io_uring_enter, ring_, count, 0, 0, nullptr, 0));
    while (taken < 0 && errno == EINTR);
    if (taken != int(count)) usable_ = false;
    return taken;
  }

  // False once the kernel left steps untaken.
  bool usable() const { return usable_; }

  // Whether the step tagged so has ended, without waiting; error: 0, or its errno.
  bool ended(__u64 tag, int& error) {
    take_completions();
    for (unsigned i = 0; i < ended_count_; ++i) {
      if (ended_[i].tag != tag) continue;
      error = ended_[i].error;
      ended_[i] = ended_[--ended_count_];
      return true;
    }
    return false;
  }

  // Waits for the step tagged so to end: 0, or its errno; EIO when the kernel could not
  // be asked (the step may still run), not the errno of that asking, which the caller
  // would take for the step's.
  int wait_for(__u64 tag) {
    for (int error = 0;;) {
      if (ended(tag, error)) return error;
      if (::syscall(__NR_io_uring_enter, ring_, 0, 1, IORING_ENTER_GETEVENTS, nullptr, 0) < 0 && errno != EINTR)
        return EIO;
    }
  }

  // Steps in flight at once, at most.
  static constexpr unsigned entries = 4;

private:
  // The completions the kernel posted, kept by tag until asked for.
  void take_completions() {
    for (unsigned head = *cq_head_; head != __atomic_load_n(cq_tail_, __ATOMIC_ACQUIRE); ++head) {
      const io_uring_cqe& cqe = cqes_[head & cq_mask_];
      if (ended_count_ < std::size(ended_)) ended_[ended_count_++] = {cqe.user_data, cqe.res < 0 ? -cqe.res : 0};
      __atomic_store_n(cq_head_, head + 1, __ATOMIC_RELEASE);
    }
  }

  struct Ended {
    __u64 tag;
    int error;
  };
  int ring_ = -1;
  void* rings_ = MAP_FAILED;
  size_t rings_size_ = 0;
  void* sqes_ = MAP_FAILED;
  size_t sqes_size_ = 0;
  unsigned* sq_tail_ = nullptr;
  unsigned sq_mask_ = 0;
  unsigned* sq_array_ = nullptr;
  unsigned added_ = 0;
  unsigned* cq_head_ = nullptr;
  unsigned* cq_tail_ = nullptr;
  unsigned cq_mask_ = 0;
  io_uring_cqe* cqes_ = nullptr;
  // Room for every step a file's ring takes: a flush, a close, a removal and a rename.
  Ended ended_[2 * entries] = {};
  unsigned ended_count_ = 0;
  bool usable_ = true;
};

namespace {

// The steps' tags in a file's ring.
constexpr __u64 flush_step = 1, close_step = 2, removal_step = 3, rename_step = 4;

}  // namespace

Atomic_File::Atomic_File() = default;
Atomic_File::~Atomic_File() { discard(); }

Kv_Status Atomic_File::open(std::string_view cp1250_path, Link_Policy links) {
  return open_posix(posix_path(cp1250_path), links);
}

Kv_Status Atomic_File::open(std::u16string_view wide_path, Link_Policy links) {
  return open_posix(posix_path(wide_path), links);
}

Kv_Status Atomic_File::open_posix(std::string_view utf8_path, Link_Policy links) {
  if (fd_ >= 0) return Kv_Status::failure(Kv_Status_Kind::internal_error, "Atomic_File: already open");
  shown_ = utf8_path;
  target_ = utf8_path;
  status_ = Kv_Status::success();
  write_back_ = false;
  written_ = written_back_ = flushed_ = 0;
  ring_.reset();  // each file's steps in a ring of its own
  if (target_.empty() || target_.back() == '/')
    return fail(Kv_Status_Kind::io_error, kCannotCreate, system_reason(EISDIR));

  struct stat old_file {};
  bool exists = false;
  if (auto st = resolve_target(shown_, target_, old_file, exists, links); !st) {
    status_ = st;
    return status_;
  }
  const std::string folder = folder_of(target_);
  const std::string name = name_of(target_);
  // A name of our own beside the target: same file system, so the rename is atomic;
  // O_EXCL with a random part, so nobody can put a file or a link there before us.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = temp_name(folder, name);
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error_number = errno;
    temp_.clear();
    const std::string shown_folder = product_path(folder.empty() ? std::string("./") : folder);
    if (error_number == ENOENT || error_number == ENOTDIR)
      return fail(Kv_Status_Kind::not_found, kCannotCreate, "folder nie istnieje: " + shown_folder);
    if (error_number == EACCES || error_number == EPERM || error_number == EROFS)
      return fail(Kv_Status_Kind::io_error, kCannotCreate,
                  system_reason(error_number) + " do zapisu w folderze " + shown_folder);
    return fail(Kv_Status_Kind::io_error, kCannotCreate, system_reason(error_number) + ": folder " + shown_folder);
  }
  // Held while the file is open, however long it waits for its commit: another
  // instance's sweep of stale temporary files leaves a locked one alone.
  (void)::flock(fd_, LOCK_EX | LOCK_NB);
  // A replaced file keeps its permissions.
  if (exists) (void)::fchmod(fd_, old_file.st_mode & 07777);
  return status_;
}

Kv_Status Atomic_File::fail(Kv_Status_Kind kind, const char* what, const std::string& reason) {
  if (status_.ok()) status_ = Kv_Status::failure(kind, message(what, shown_, reason));
  discard();
  return status_;
}

Kv_Status Atomic_File::write(const void* data, size_t size) {
  if (!status_.ok()) return status_;
  if (fd_ < 0) return Kv_Status::failure(Kv_Status_Kind::internal_error, "Atomic_File: write without open");
  if (fault_strikes(Atomic_Fault_Kind::write))
    return fail(Kv_Status_Kind::io_error, kCannotWrite, system_reason(ENOSPC));
  File_Size_Signal_Block no_size_signal;
  const char* bytes = static_cast<const char*>(data);
  written_ += size;
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(Kv_Status_Kind::io_error, kCannotWrite, system_reason(errno));
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  if (write_back_) start_written_pages();
  return status_;
}

Kv_Status Atomic_File::commit(Durability durability) {
  if (auto st = close_for_commit(durability); !st.ok()) return st;
  return finish_commit(durability, rename_into_place());
}

int Atomic_File::rename_into_place() {
  if (fault_strikes(Atomic_Fault_Kind::rename)) return EACCES;
  if (replaced_ < 0) replaced_ = hold_replaced_file();  // (a deferred scratch commit may hold it already)
  return ::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno;
}

// The last name of a file of megabytes gone, the rename itself frees its blocks before
// it returns: milliseconds, with the caller waiting. Held open across the rename, the
// old file is freed at its last close instead, which the kernel's worker makes once the
// folder's flush has made the rename durable (a flush meanwhile would wait for the
// freeing).
int Atomic_File::hold_replaced_file() const {
  constexpr off_t worth_it = 1024 * 1024;  // a small file is freed at once
  const int fd = ::open(target_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size >= worth_it) return fd;
  ::close(fd);
  return -1;
}

void Atomic_File::let_go_of_replaced() {
  const int fd = replaced_;
  replaced_ = -1;
  if (fd < 0) return;
  if (Kernel_Ring* const ring = this->ring()) {
    io_uring_sqe& close = ring->add(close_step);
    close.opcode = IORING_OP_CLOSE;
    close.fd = fd;
    close.flags = IOSQE_ASYNC;  // closed on the kernel's worker, which then frees the file
    // Waited for until the descriptor is out of ours; the freeing comes after. Whatever
    // the step tells, the descriptor is closed, unless the kernel knows no such step
    // (of a step whose end is unknown, a descriptor left open is the lesser harm).
    if (ring->submit() == 1 && ring->wait_for(close_step) != EINVAL) return;
  }
  ::close(fd);
}

Kv_Status Atomic_File::close_for_commit(Durability durability) {
  if (!status_.ok()) return status_;
  if (fd_ < 0) return Kv_Status::failure(Kv_Status_Kind::internal_error, "Atomic_File: commit without open");
  // The data must be on disk before the rename makes it the file: otherwise a crash
  // could leave an empty file under the old name.
  if (durability == Durability::durable) {
    (void)flush_ended(true);  // one still running in the kernel; a failed one fails the file
    if (!status_.ok()) return status_;
  }
  if (fault_strikes(Atomic_Fault_Kind::flush)) return fail(Kv_Status_Kind::io_error, kCannotWrite, system_reason(EIO));
  if (durability == Durability::durable && ::fsync(fd_) != 0)
    return fail(Kv_Status_Kind::io_error, kCannotWrite, system_reason(errno));
  // Written to just now: from the close (which lets go of the lock) to the rename, the
  // sweep takes the file for one still being written.
  (void)::futimens(fd_, nullptr);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)  // fail() removes the temporary file
    return fail(Kv_Status_Kind::io_error, kCannotWrite, system_reason(errno));
  return status_;
}

Kv_Status Atomic_File::finish_commit(Durability durability, int rename_error) {
  struct Let_Go {
    Atomic_File& file;
    ~Let_Go() { file.let_go_of_replaced(); }
  } let_go{*this};  // after the folder's flush
  if (!status_.ok()) return status_;
  if (rename_error != 0) return fail(Kv_Status_Kind::io_error, kCannotReplace, system_reason(rename_error));
  temp_.clear();
  if (durability != Durability::durable) return status_;
  // Best effort: make the rename itself durable.
  const std::string folder = folder_of(target_);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return status_;
}

void Atomic_File::start_writeback() {
  if (fd_ >= 0 && !scratch_) (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void Atomic_File::write_back_as_written() { write_back_ = !scratch_; }

void Atomic_File::wait_for_flush() { (void)flush_ended(true); }

bool Atomic_File::read_back(std::string& bytes) const {
  if (fd_ < 0) return false;
  bytes.resize(static_cast<size_t>(written_));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

Kernel_Ring* Atomic_File::ring() {
  if (!ring_ && !without_ring_) {
    ring_ = std::make_unique<Kernel_Ring>();
    if (!ring_->open()) {
      ring_.reset();
      without_ring_ = true;
    }
  }
  return ring_ && ring_->usable() ? ring_.get() : nullptr;
}

// A whole megabyte at a time: a call for every small piece costs more than it spares,
// and the commit's flush waits for at most that much. The end stays on a page boundary
// (a megabyte is whole pages), so that no page still filling is written out now and
// again once full. The pages are flushed to the disk itself, not only sent on: a
// virtual machine's disk takes them into its host's memory, and the commit's flush would
// then wait for the host to write all of them. One flush at a time runs in the kernel;
// the pages that come meanwhile are only sent on, and the next flush takes them along.
void Atomic_File::start_written_pages() {
  constexpr std::uint64_t step = 1024 * 1024;
  const std::uint64_t whole = written_ - written_ % step;
  if (whole <= written_back_) return;
  const bool flush_free = flush_ended(false);
  if (!status_.ok()) return;  // the flush before failed
  if (!flush_free || !flush_in_kernel(whole))
    (void)::sync_file_range(fd_, off_t(written_back_), off_t(whole - written_back_), SYNC_FILE_RANGE_WRITE);
  written_back_ = whole;
}

bool Atomic_File::flush_in_kernel(std::uint64_t end) {
  Kernel_Ring* const ring = this->ring();
  if (!ring) return false;
  // The bytes after those flushed before (a flush's length is 32 bits).
  const std::uint64_t length = std::min<std::uint64_t>(end - flushed_, std::uint64_t{1} << 30);
  io_uring_sqe& flush = ring->add(flush_step);
  flush.opcode = IORING_OP_FSYNC;
  flush.fd = fd_;
  flush.off = flushed_;
  flush.len = unsigned(length);
  flush.fsync_flags = IORING_FSYNC_DATASYNC;
  flush.flags = IOSQE_ASYNC;  // it would block: straight to the kernel's worker
  if (ring->submit() != 1) return false;
  flushing_ = true;
  flushed_ += length;
  return true;
}

bool Atomic_File::flush_ended(bool wait) {
  if (!flushing_) return true;
  int error = 0;
  if (wait) error = ring_->wait_for(flush_step);
  else if (!ring_->ended(flush_step, error)) return false;
  flushing_ = false;
  if (fault_strikes(Atomic_Fault_Kind::flush)) error = EIO;
  if (error != 0) (void)fail(Kv_Status_Kind::io_error, kCannotWrite, system_reason(error));
  return true;
}

Deferred_Commit::Deferred_Commit(Durability durability) : durability_(durability) {
  file_.scratch_ = durability == Durability::scratch;
}

Deferred_Commit::~Deferred_Commit() { (void)wait(); }

void Deferred_Commit::start() {
  if (started_ || !file_.is_open()) return;
  started_ = true;
  file_.start_writeback();  // not scratch
  if (durability_ != Durability::scratch) return;
  // Nothing to flush: the file is closed now and its rename begun.
  status_ = file_.close_for_commit(durability_);
  if (!status_.ok()) return;
  closed_ = true;
  // A rename fault of the tests strikes at wait(), where the rename is then made.
  if (fault_armed(Atomic_Fault_Kind::rename)) return;
  file_.replaced_ = file_.hold_replaced_file();  // freed once renamed, as rename_into_place does
  renaming_ = file_.rename_in_kernel();
}

// The old file is removed first, then the new one renamed to its name: renamed over an
// old file, ext4 allocates the new file's blocks at once and ties its data to the next
// journal commit, so that the user's own file, flushed next, would wait for the disk to
// take megabytes of scratch. Between the two steps the name is absent, which scratch may
// be.
bool Atomic_File::rename_in_kernel() {
  Kernel_Ring* const ring = this->ring();
  if (!ring) return false;
  // The old file goes; whether it was there or not, the rename follows (a hard link of
  // the chain: the rename runs even when the removal fails).
  io_uring_sqe& removal = ring->add(removal_step);
  removal.opcode = IORING_OP_UNLINKAT;
  removal.fd = AT_FDCWD;  // the target, as a path of this process
  removal.addr = reinterpret_cast<std::uintptr_t>(target_.c_str());
  removal.flags = IOSQE_ASYNC | IOSQE_IO_HARDLINK;
  io_uring_sqe& rename = ring->add(rename_step);
  rename.opcode = IORING_OP_RENAMEAT;
  rename.fd = AT_FDCWD;  // the temporary file, the same
  rename.addr = reinterpret_cast<std::uintptr_t>(temp_.c_str());
  rename.len = unsigned(AT_FDCWD);  // the target, the same
  rename.addr2 = reinterpret_cast<std::uintptr_t>(target_.c_str());
  rename.flags = IOSQE_ASYNC;
  const int taken = ring->submit();
  if (taken == 2) return true;
  // Taken in part: the removal ends before the caller renames on its own.
  if (taken == 1) (void)ring->wait_for(removal_step);
  return false;
}

Kv_Status Deferred_Commit::wait() {
  if (!started_) return file_.status();
  if (committed_) return status_;
  committed_ = true;
  if (!closed_) {
    // Durable, or a scratch file whose close failed (status_ tells).
    if (status_.ok()) status_ = file_.commit(durability_);
    return status_;
  }
  // The removal's outcome is not asked: an absent old file is the usual case, and were
  // it left, the rename replaces it.
  const int rename_error = renaming_ ? file_.ring_->wait_for(rename_step) : file_.rename_into_place();
  renaming_ = false;
  status_ = file_.finish_commit(durability_, rename_error);
  return status_;
}

void Atomic_File::discard() {
  // A flush still running ends in the kernel (the ring's close waits for none of it).
  ring_.reset();
  flushing_ = false;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

std::string system_error_text(int error_number) { return polish_reason(error_number); }

std::string own_file_refusal_text(std::string_view posix_path, int error_number) {
  const std::string path(posix_path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return "to dowiązanie, nie zwykły plik"_cp;
    if (!S_ISREG(st.st_mode)) return refusal_reason(path, st);
  }
  return system_error_text(error_number);
}

// Puts a malformed settings file aside under the first free name beside it (".bad",
// ".bad2", ... ".bad100") and returns that name; "" when it could not be kept. A copy
// kept before is never overwritten, except that with every name taken the oldest goes.
std::string keep_aside(const std::string& path) {
  constexpr int kept_names = 100;
  const auto name_of = [&path](int n) { return path + ".bad" + (n > 1 ? std::to_string(n) : std::string()); };
  // Names are made as they are tried: nearly always the first one is free.
  bool all_taken = true;
  for (int n = 1; n <= kept_names; ++n) {
    std::string name = name_of(n);
    if (move_unless_taken(path, name)) return name;
    if (errno != EEXIST) {
      all_taken = false;
      break;
    }
  }
  std::vector<std::string> names;
  for (int n = 1; n <= kept_names; ++n) names.push_back(name_of(n));
  std::error_code ec;
  if (all_taken) {
    const std::string* oldest = &names.front();
    auto oldest_time = std::filesystem::last_write_time(*oldest, ec);
    for (const std::string& name : names) {
      const auto t = std::filesystem::last_write_time(name, ec);
      if (!ec && t < oldest_time) {
        oldest = &name;
        oldest_time = t;
      }
    }
    if (std::rename(path.c_str(), oldest->c_str()) == 0) return *oldest;
    if (std::filesystem::copy_file(path, *oldest, std::filesystem::copy_options::overwrite_existing, ec) && !ec)
      return *oldest;
    return {};
  }
  // A folder that refuses the rename may still take a copy.
  for (const std::string& name : names)
    if (std::filesystem::copy_file(path, name, std::filesystem::copy_options::none, ec) && !ec) return name;
  return {};
}

int remove_stale_temp_files(std::string_view folder, std::time_t not_after) {
  std::string base(folder);
  if (!base.empty() && base.back() != '/') base += '/';
  DIR* dir = ::opendir(base.empty() ? "." : base.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_temp_name(entry->d_name)) continue;
    const std::string path = base + entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (st.st_mtime >= not_after) continue;
    // A file its writer still holds open (locked) is no leftover, however old its time:
    // a file committed later than written may wait long.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

Kv_Status check_output_target(std::string_view utf8_path) {
  const std::string path(utf8_path);
  if (path.empty() || path.back() == '/')
    return Kv_Status::failure(Kv_Status_Kind::io_error, message(kCannotCreate, path, system_reason(EISDIR)));
  std::string resolved;
  struct stat found {};
  bool exists = false;
  return resolve_target(path, resolved, found, exists);
}

Kv_Status write_file_atomically(std::string_view cp1250_path, std::string_view bytes) {
  return write_file_atomically_posix(posix_path(cp1250_path), bytes);
}

Kv_Status write_file_atomically(std::u16string_view wide_path, std::string_view bytes) {
  return write_file_atomically_posix(posix_path(wide_path), bytes);
}

Kv_Status write_file_atomically_posix(std::string_view utf8_path, std::string_view bytes, Link_Policy links,
                                      Durability durability) {
  Atomic_File out;
  if (auto st = out.open_posix(utf8_path, links); !st) return st;
  if (auto st = out.write(bytes); !st) return st;
  return out.commit(durability);
}

Atomic_Fault_Scope::Atomic_Fault_Scope(Atomic_Fault_Kind kind, int nth) {
  g_fault.kind = kind;
  g_fault.remaining = nth < 1 ? 1 : nth;
  g_fault.fired = false;
}

Atomic_Fault_Scope::~Atomic_Fault_Scope() { g_fault = Fault{}; }

bool Atomic_Fault_Scope::fired() const { return g_fault.fired; }

}  // namespace win
