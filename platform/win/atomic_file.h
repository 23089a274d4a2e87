#pragma once
// Every file the product writes (settings, INI, text-layout XML, exchange XML,
// pictures) goes through here, so that it is written whole or not at all: the bytes go
// to a temporary file beside the target, each write, the flush to disk and the close
// are checked, and only then does a rename put the new file in place of the old one.
// On any failure the temporary file is removed, the old target stays as it was, and the
// caller gets a failing status.
//
// Only an absent or a regular file is replaced. A link is followed to the file it leads
// to, which is replaced in its own folder (the link stays); a folder, a FIFO, a device
// or a file that may not be written (read-only) is refused before anything is made.
// A file size limit does not kill the program halfway: the write fails as on a full disk.
//
//   win::Atomic_File out;
//   if (auto st = out.open(path); !st) return st;
//   if (auto st = out.write(head); !st) return st;   // the destructor discards
//   if (auto st = out.write(body); !st) return st;
//   return out.commit();
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "platform/kv_status.h"

namespace win {

class Kernel_Ring;

// Whether a link at the target is followed (a file the user named) or refused (a file
// the program writes on its own, where a planted link would make it overwrite another).
enum class Link_Policy { follow, refuse };

// Whether a committed file must survive a crash of the machine (flushed to disk, and its
// rename too) or is scratch the program makes again whenever it needs it (the pictures of
// a loaded PDF): a flush costs milliseconds, and a load may write hundreds of pictures.
enum class Durability { durable, scratch };

class Atomic_File {
public:
  Atomic_File();
  ~Atomic_File();  // an uncommitted file is discarded
  Atomic_File(const Atomic_File&) = delete;
  Atomic_File& operator=(const Atomic_File&) = delete;

  // Creates the temporary file beside target (a Windows-1250 product path, either
  // separator), or beside the file a link there leads to. Fails when the target is
  // refused (see check_output_target), when the folder does not exist or takes no new
  // file, or when a file is already open in this object.
  [[nodiscard]] Kv_Status open(std::string_view cp1250_path, Link_Policy links = Link_Policy::follow);
  [[nodiscard]] Kv_Status open(std::u16string_view wide_path, Link_Policy links = Link_Policy::follow);
  // The same for a path already in POSIX form (UTF-8, '/').
  [[nodiscard]] Kv_Status open_posix(std::string_view utf8_path, Link_Policy links = Link_Policy::follow);

  // Appends bytes. After the first failure every later write and the commit fail with
  // that same status.
  [[nodiscard]] Kv_Status write(const void* data, size_t size);
  [[nodiscard]] Kv_Status write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

  // Flushes to disk (not scratch), closes and renames over the target. The file is closed
  // afterwards whatever the outcome; on failure nothing of it remains.
  [[nodiscard]] Kv_Status commit(Durability durability = Durability::durable);
  // Drops the temporary file; the target is left alone.
  void discard();
  // Has the system begin writing the bytes so far to disk, without waiting for it: a
  // commit later has less to wait for.
  void start_writeback();
  // From now on each write has the system begin writing the file's whole pages so far to
  // disk, as start_writeback does: a large file written in pieces with work between them
  // is then mostly on disk by its commit, whose flush waits only for the last piece.
  // Neither does anything for a Deferred_Commit's scratch file (see there).
  void write_back_as_written();
  // Waits for the flush the kernel runs for the file (if one is under way); a failed one
  // fails the file. A thread that wrote the file calls it before it ends: the kernel
  // drops the steps a thread left waiting when it ends.
  void wait_for_flush();
  // The bytes written so far, read back from the temporary file; false when they cannot be.
  bool read_back(std::string& bytes) const;

  bool is_open() const { return fd_ >= 0; }
  // The first failure so far (ok while all went well).
  const Kv_Status& status() const { return status_; }
  // The file that will be replaced, as POSIX path (a link's destination when the path
  // named a link), and the temporary file ("" while none is open).
  const std::string& target_path() const { return target_; }
  const std::string& temp_path() const { return temp_; }

private:
  friend class Deferred_Commit;

  Kv_Status fail(Kv_Status_Kind kind, const char* what, const std::string& reason);
  void start_written_pages();
  // The file's ring of steps run by the kernel, made when first asked for; nullptr
  // where the system offers none.
  Kernel_Ring* ring();
  // Has the kernel flush the bytes from flushed_ to end to disk while the writing goes
  // on; false when it did not take the step.
  bool flush_in_kernel(std::uint64_t end);
  // Whether the flush under way (if any) has ended, waited for or not; a failed one
  // fails the file.
  bool flush_ended(bool wait);
  // The old file at the target held open across the rename (-1 for none worth it), and
  // let go of after it: see rename_into_place.
  int hold_replaced_file() const;
  void let_go_of_replaced();
  // The scratch commit's removal and rename handed to the kernel (Deferred_Commit);
  // false when it did not take them: then nothing was renamed.
  bool rename_in_kernel();
  // The commit in two halves, with the rename between them: the flush (not scratch) and
  // the close; then, told how the rename went (0 or its errno), the folder's flush.
  Kv_Status close_for_commit(Durability durability);
  // Puts the closed temporary file in the target's place: 0, or the errno of the failure.
  int rename_into_place();
  Kv_Status finish_commit(Durability durability, int rename_error);

  int fd_ = -1;          // the temporary file, -1 when none
  bool write_back_ = false;        // each write starts the writeback of its whole pages
  bool scratch_ = false;           // a Deferred_Commit's scratch: never written back by us
  std::uint64_t written_ = 0;      // bytes written to the temporary file
  std::uint64_t written_back_ = 0; // bytes at its front whose writeback has started
  std::uint64_t flushed_ = 0;      // bytes at its front a flush in the kernel was asked for
  bool flushing_ = false;          // a flush runs in the kernel
  bool without_ring_ = false;      // the system offers no ring
  std::unique_ptr<Kernel_Ring> ring_;
  int replaced_ = -1;              // the old file, held open from the rename to the commit's end
  std::string shown_;    // the path as given (POSIX), named in the messages
  std::string target_;   // POSIX path of the file to replace (a link's destination)
  std::string temp_;     // POSIX path of the temporary file beside it
  Kv_Status status_;
};

// A file committed later than it is written, for a writer with more work to do than wait
// for the disk: start() has the system begin writing the file out at once, and wait()
// commits it (the flush then waits only for what is not on disk yet), so the writing
// goes on meanwhile. Whole or absent as ever: the rename comes only after the flush (none
// for scratch), and a file never started is discarded; one started is committed at the
// latest when the object goes.
//
//   win::Deferred_Commit layout;
//   if (auto st = layout.file().open(path); !st) return st;
//   ...                                  // writes into layout.file()
//   layout.start();                      // the disk begins; more work meanwhile
//   if (auto st = layout.wait(); !st) return st;
//
// A scratch file is never written out by us (neither as written nor at start()): on
// ext4 that gives its blocks at once and ties its megabytes to the next journal commit,
// which a durable file flushed later would wait for. It is closed at start() and its
// rename handed to the system to run while the caller goes on (where the system offers
// that, io_uring: the old file removed first, then the new one renamed to its name; else
// wait() renames over it): replacing a file of megabytes frees its blocks, which on a
// disk mounted to discard them waits for the disk. No thread of ours is made for it: a
// second thread would make every later malloc and free of the process take their locks.
class Deferred_Commit {
public:
  // durability: what the commit at wait() makes of the file (see Atomic_File::commit).
  explicit Deferred_Commit(Durability durability = Durability::durable);
  ~Deferred_Commit();
  Deferred_Commit(const Deferred_Commit&) = delete;
  Deferred_Commit& operator=(const Deferred_Commit&) = delete;

  // The file to write; no more writes once started.
  Atomic_File& file() { return file_; }
  // Has the system write the file out now, to be committed as Atomic_File::commit does
  // at wait(); a file whose writes failed (or a second start) starts nothing. Scratch is
  // never written out before the system does so on its own (see above).
  void start();
  // Commits a started file and tells the commit's status: the file's own failure when
  // nothing was started (ok for a file never opened), and the same status at every
  // later call.
  [[nodiscard]] Kv_Status wait();

private:
  Atomic_File file_;
  Durability durability_ = Durability::durable;
  Kv_Status status_;
  bool started_ = false;
  bool committed_ = false;
  bool closed_ = false;  // scratch: closed at start(), the rename still to come or under way
  bool renaming_ = false;  // scratch: the rename under way in the file's ring
};

// The reason an errno value stands for, in the user's words (Windows-1250, "" for 0):
// "brak uprawnień", "brak miejsca na dysku", "folder nie istnieje" ...
std::string system_error_text(int error_number);
// Why the program's own file at posix_path could not be opened, for the failure
// error_number: what lies there when it is no regular file ("to dowiązanie, nie zwykły
// plik", "to kolejka FIFO, nie zwykły plik", "to folder, nie plik" ...), else the
// reason of error_number.
std::string own_file_refusal_text(std::string_view posix_path, int error_number);

// Puts a damaged file of the program aside under the first free name beside it (".bad",
// ".bad2", ... ".bad100") and returns that name; "" when it could not be kept. A copy
// kept before is never overwritten, except that with every name taken the oldest goes.
std::string keep_aside(const std::string& path);

// Whether a file could be written at utf8_path (POSIX form): ok for an absent file, a
// writable regular file, or a link that leads to either; otherwise the failure that
// Atomic_File::open would give, with the path and what lies there.
[[nodiscard]] Kv_Status check_output_target(std::string_view utf8_path);

// The whole file in one call: open, one write, commit.
[[nodiscard]] Kv_Status write_file_atomically(std::string_view cp1250_path, std::string_view bytes);
[[nodiscard]] Kv_Status write_file_atomically(std::u16string_view wide_path, std::string_view bytes);
[[nodiscard]] Kv_Status write_file_atomically_posix(std::string_view utf8_path, std::string_view bytes,
                                                    Link_Policy links = Link_Policy::follow,
                                                    Durability durability = Durability::durable);

// Removes from folder (POSIX form) the temporary files that writes here left behind when
// the program was killed mid-write: only names of that form (".<name>.<8 letters or
// digits>.tmp"), regular files of this user, last written before not_after and no longer
// held open by their writer (so that a write another instance has under way, or one
// waiting for its commit, is left alone). Returns how many went.
int remove_stale_temp_files(std::string_view folder, std::time_t not_after);

// --- Test hook -------------------------------------------------------------------
// Makes the n-th write, flush or rename (counted over all Atomic_File objects from the
// moment the scope starts) fail as a full disk or a refused rename would. One fault
// per scope; scopes do not nest.
enum class Atomic_Fault_Kind { none, write, flush, rename };

class Atomic_Fault_Scope {
public:
  Atomic_Fault_Scope(Atomic_Fault_Kind kind, int nth = 1);
  ~Atomic_Fault_Scope();
  Atomic_Fault_Scope(const Atomic_Fault_Scope&) = delete;
  Atomic_Fault_Scope& operator=(const Atomic_Fault_Scope&) = delete;
  // Whether the fault has struck.
  bool fired() const;
};

}  // namespace win
