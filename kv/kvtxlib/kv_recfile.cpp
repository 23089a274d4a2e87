/*
 * Keeps a table of open files, on disk or in memory, behind small integer numbers, and builds a
 * block heap and a write-back page cache on top. The disk_file functions wrap the system calls,
 * and the vfile functions choose between disk and memory by the kind of the entry. The heap keeps
 * its block headers and links in the file but its list heads in Kv_Heap. The cache reads and
 * writes pages through the vfile functions, so direct vfile access does not see changes still
 * waiting in a page; cache_flush has to come first. Closing a number flushes and forgets its pages
 * before the number can be reused.
 */
#include "kv/kvtxlib/kv_recfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kv/kvtxlib/dptr_vct.h"
#include "kv/kvtxlib/kv_log.h"
#include "platform/win/path.h"

namespace {

// The two tables of the process, indexed by the same file number.
struct Record_Files {
  Dptr_vct<KVFL_DSC> disk{1};
  Dptr_vct<tag_KV_FH_str> handles{1};

  // Frees what is still open at exit. Cached pages are not written here; that is the work of
  // cache_flush and vfile_close.
  ~Record_Files() {
    for (uint32_t i = 0; i < handles.count(); ++i) std::free(handles[i]->data);
    for (uint32_t i = 0; i < disk.count(); ++i) {
      if (disk[i]->handle >= 0) ::close(disk[i]->handle);
      std::free(disk[i]->name);
    }
  }
};

Record_Files& files() {
  static Record_Files tables;
  return tables;
}

// The entry of an open disk file. Null covers a number outside the table, a closed file and a
// memory file, which has no descriptor.
KVFL_DSC* disk_of(int n) {
  if (n < 0 || static_cast<uint32_t>(n) >= files().disk.count()) return nullptr;
  KVFL_DSC* d = files().disk[static_cast<uint32_t>(n)];
  return d->handle >= 0 ? d : nullptr;
}

tag_KV_FH_str* handle_of(int n) {
  if (n < 0 || static_cast<uint32_t>(n) >= files().handles.count()) return nullptr;
  tag_KV_FH_str* h = files().handles[static_cast<uint32_t>(n)];
  return h->kind == kv_fh_free ? nullptr : h;
}

bool is_memory(const tag_KV_FH_str* h) { return h && (h->kind == kv_fh_memory || h->kind == kv_fh_memory_loaded); }

// A free number (both entries unused), or a new one at the end of both tables.
int free_number() {
  Record_Files& t = files();
  // Finding a number does not reserve it; the caller has to fill the entry before the next search.
  // After disk_file_close alone the handle entry is still taken, so the number is not reused until
  // vfile_close.
  for (uint32_t i = 0; i < t.disk.count() && i < t.handles.count(); ++i)
    if (t.disk[i]->handle < 0 && !t.disk[i]->name && t.handles[i]->kind == kv_fh_free) return static_cast<int>(i);
  if (t.disk.count() >= 0x7FFF) return -1;  // file numbers are 16-bit in the cache
  try {
    // Closed is -1, since 0 is a valid descriptor.
    const KVFL_DSC closed{nullptr, 0, 0, -1};
    const tag_KV_FH_str unused{};
    t.disk.add(closed);
    t.handles.add(unused);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return static_cast<int>(t.disk.count()) - 1;
}

// Room for size bytes in a memory file: the capacity becomes size rounded up to a
// multiple of 8192; the new bytes are zero.
bool reserve_memory(tag_KV_FH_str* h, int64_t size) {
  if (size <= h->capacity) return true;
  // Size 1 gives 8192 and 8193 gives 16384. The sum is done in 64 bits, and the largest capacity
  // that passes the next test is 2147475456, one step below 2 GiB.
  const int64_t capacity = (size + 8191) / 8192 * 8192;
  if (capacity > INT32_MAX) return false;
  void* grown = std::realloc(h->data, static_cast<size_t>(capacity));
  // A failed realloc leaves the old block alive, so h still describes valid data.
  if (!grown) return false;
  std::memset(static_cast<char*>(grown) + h->capacity, 0, static_cast<size_t>(capacity - h->capacity));
  h->data = static_cast<char*>(grown);
  h->capacity = static_cast<int32_t>(capacity);
  return true;
}

// The file format is little-endian; going byte by byte keeps it independent of the host and of
// alignment.
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int32_t get32(const uint8_t* p) {
  // The bytes are widened to unsigned before the shift, because a high byte of 0x80 or more moved
  // by 24 would overflow an int.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

// --- Opening --------------------------------------------------------------------------

int disk_file_open(std::u16string_view path, uint32_t mode) {
  const std::string posix = win::posix_path(path);
  int flags = O_CLOEXEC;
  if ((mode & kvfl_mode_access_mask) == kvfl_mode_read_only)
    flags |= O_RDONLY;
  else
    flags |= O_RDWR;
  // Create empties an existing file and opens it for reading and writing.
  if ((mode & kvfl_mode_access_mask) == kvfl_mode_create) flags |= O_CREAT | O_TRUNC;
  const int n = free_number();
  if (n < 0) return -1;
  // The number and the name are obtained before the file is opened, so running out of either
  // cannot leave an existing file truncated by the create mode.
  char* name = static_cast<char*>(std::malloc(posix.size() + 1));
  if (!name) return -1;
  std::memcpy(name, posix.c_str(), posix.size() + 1);
  const int fd = ::open(posix.c_str(), flags, 0600);
  if (fd < 0) {
    std::free(name);
    return -1;
  }
  *files().disk[static_cast<uint32_t>(n)] = KVFL_DSC{name, mode, 0, fd};
  tag_KV_FH_str* h = files().handles[static_cast<uint32_t>(n)];
  *h = tag_KV_FH_str{};
  h->kind = kv_fh_disk;
  return n;
}

int vfile_open_memory() {
  const int n = free_number();
  if (n < 0) return -1;
  tag_KV_FH_str* h = files().handles[static_cast<uint32_t>(n)];
  *h = tag_KV_FH_str{};
  h->kind = kv_fh_memory;
  return n;
}

const KVFL_DSC* disk_file_entry(int n) { return disk_of(n); }
const tag_KV_FH_str* vfile_entry(int n) { return handle_of(n); }

// --- Disk files -----------------------------------------------------------------------

bool disk_file_close(int n) {
  // Just a number outside the table fails. An entry already closed, or one of a memory file,
  // passes through harmlessly, which vfile_close relies on.
  if (n < 0 || static_cast<uint32_t>(n) >= files().disk.count()) return false;
  KVFL_DSC* d = files().disk[static_cast<uint32_t>(n)];
  if (d->handle >= 0) ::close(d->handle);
  std::free(d->name);
  d->name = nullptr;
  d->handle = -1;
  d->mode = 0;
  d->header_update = 0;
  return true;
}

int32_t disk_file_size(int n) {
  KVFL_DSC* d = disk_of(n);
  // A convention of most calls here: a negative number means no file and gives a harmless 0, while
  // a number that is not open gives -1.
  if (!d) return n < 0 ? 0 : -1;
  struct stat st {};
  if (::fstat(d->handle, &st) != 0 || st.st_size > INT32_MAX) return -1;
  return static_cast<int32_t>(st.st_size);
}

int32_t disk_file_seek(int n, int32_t offset, int origin) {
  KVFL_DSC* d = disk_of(n);
  if (!d) return -1;
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t pos = ::lseek(d->handle, offset, whence);
  // The descriptor has already moved when a position beyond 31 bits is reported as -1.
  if (pos < 0 || pos > INT32_MAX) return -1;
  return static_cast<int32_t>(pos);
}

int32_t disk_file_read(int n, void* buf, int32_t len) {
  KVFL_DSC* d = disk_of(n);
  if (!d) return n < 0 ? 0 : -1;
  if (len < 0) return -1;
  int32_t done = 0;
  // Repeats until len bytes have arrived, so a smaller result means the end of the file. An error
  // after some bytes gives -1, not the partial count.
  while (done < len) {
    const ssize_t got = ::read(d->handle, static_cast<char*>(buf) + done, static_cast<size_t>(len - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<int32_t>(got);
  }
  return done;
}

int32_t disk_file_write(int n, const void* buf, int32_t len) {
  KVFL_DSC* d = disk_of(n);
  if (!d) return n < 0 ? 0 : -1;
  if (len < 0) return -1;
  int32_t done = 0;
  while (done < len) {
    const ssize_t put = ::write(d->handle, static_cast<const char*>(buf) + done, static_cast<size_t>(len - done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return -1;  // a short write is a failure: the disk is full
    done += static_cast<int32_t>(put);
  }
  return done;
}

int32_t disk_file_read_at(int n, int32_t pos, void* buf, int32_t len) {
  if (n < 0) return 0;
  // The sign test is needed: for pos -1 the failed seek also returns -1 and would look like
  // success.
  if (disk_file_seek(n, pos, 0) != pos || pos < 0) return -1;
  return disk_file_read(n, buf, len);
}

int32_t disk_file_write_at(int n, int32_t pos, const void* buf, int32_t len) {
  if (n < 0) return 0;
  if (pos < 0 || disk_file_seek(n, pos, 0) != pos) return -1;
  return disk_file_write(n, buf, len);
}

int disk_file_truncate(int n, int32_t size) {
  KVFL_DSC* d = disk_of(n);
  if (!d) return n < 0 ? 0 : -1;
  // Leaves the descriptor at the new end. A larger size is allowed, and ftruncate fills the
  // extension with zeros.
  if (size < 0 || disk_file_seek(n, size, 0) != size) return -1;
  return ::ftruncate(d->handle, size) == 0 ? 0 : -1;
}

// --- Virtual files --------------------------------------------------------------------

int32_t vfile_seek(int n, int32_t offset, int origin) {
  tag_KV_FH_str* h = handle_of(n);
  if (!h) return n < 0 ? 0 : -1;
  int64_t base = 0;
  if (origin == 1) base = h->pos;
  if (origin == 2) base = vfile_size(n);
  const int64_t pos = base + offset;
  // A position past the end is accepted; a memory file grows when something is written there.
  if (pos < 0 || pos > INT32_MAX) return -1;
  h->pos = static_cast<int32_t>(pos);
  if (h->kind == kv_fh_disk && disk_file_seek(n, h->pos, 0) != h->pos) return -1;
  return h->pos;
}

int32_t vfile_read_at(int n, int32_t pos, void* buf, int32_t len) {
  tag_KV_FH_str* h = handle_of(n);
  // Unlike the writing calls, a number that is not open reads as 0 bytes, the same as the end of
  // the file.
  if (!h || len <= 0) return 0;
  if (h->kind == kv_fh_disk) {
    const int32_t got = disk_file_read_at(n, pos, buf, len);
    if (got > 0) h->pos = pos + got;
    return got;
  }
  if (pos < 0 || pos >= h->size) return 0;
  // Compared by subtraction, because pos + len could overflow 32 bits.
  const int32_t count = len < h->size - pos ? len : h->size - pos;
  std::memcpy(buf, h->data + pos, static_cast<size_t>(count));
  h->pos = pos + count;
  return count;
}

int32_t vfile_write_at(int n, int32_t pos, const void* buf, int32_t len) {
  tag_KV_FH_str* h = handle_of(n);
  if (!h) return n < 0 ? 0 : -1;
  if (len < 0 || pos < 0) return -1;
  // Set before the attempt, so a failed write marks the file as changed too.
  h->dirty = 1;
  if (h->kind == kv_fh_disk) {
    const int32_t put = disk_file_write_at(n, pos, buf, len);
    if (put > 0) h->pos = pos + put;
    return put;
  }
  const int64_t end = static_cast<int64_t>(pos) + len;
  if (end > INT32_MAX || !reserve_memory(h, end)) return -1;
  // Clearing is needed even inside the old capacity: after a shrink from 100 to 10 bytes the old
  // contents are still there, and a write at 50 must expose zeros in 10 to 49.
  if (pos > h->size) std::memset(h->data + h->size, 0, static_cast<size_t>(pos - h->size));  // the gap reads as zero
  if (len > 0) std::memcpy(h->data + pos, buf, static_cast<size_t>(len));
  if (end > h->size) h->size = static_cast<int32_t>(end);
  h->pos = static_cast<int32_t>(end);
  return len;
}

int32_t vfile_write(int n, const void* buf, int32_t len) {
  tag_KV_FH_str* h = handle_of(n);
  if (!h) return n < 0 ? 0 : -1;
  return vfile_write_at(n, h->pos, buf, len);
}

int32_t vfile_size(int n) {
  tag_KV_FH_str* h = handle_of(n);
  if (!h) return n < 0 ? 0 : -1;
  return h->kind == kv_fh_disk ? disk_file_size(n) : h->size;
}

// Shrinking a memory file keeps its capacity, and its position may then lie past the end.
int vfile_set_size(int n, int32_t size) {
  tag_KV_FH_str* h = handle_of(n);
  if (!h) return n < 0 ? 0 : -1;
  if (size < 0) return -1;
  h->dirty = 1;
  if (h->kind == kv_fh_disk) return disk_file_truncate(n, size);
  if (!reserve_memory(h, size)) return -1;
  if (size > h->size) std::memset(h->data + h->size, 0, static_cast<size_t>(size - h->size));
  h->size = size;
  return 0;
}

// Defined with the page cache below; vfile_close needs it earlier.
void cache_discard(int file);

void vfile_close(int n) {
  if (n < 0 || static_cast<uint32_t>(n) >= files().handles.count()) return;
  // Cached pages go back to the file first, and none may outlive it: the number will
  // serve another file.
  (void)cache_flush(n, 1);
  // A page whose write failed survives the flush, so it has to be dropped separately.
  cache_discard(n);
  tag_KV_FH_str* h = files().handles[static_cast<uint32_t>(n)];
  if (is_memory(h)) std::free(h->data);
  *h = tag_KV_FH_str{};
  disk_file_close(n);
}

void rec_file_close(int n) {
  if (n < 0) return;
  const KVFL_DSC* d = disk_of(n);
  // Byte 7 of the file counts its openings. It is lowered for a writable file whose mode does not
  // exclude counting and whose header_update is 0.
  const bool keeps_count = d && d->header_update == 0 &&
                           (d->mode & kvfl_mode_access_mask) != kvfl_mode_read_only &&
                           !(d->mode & kvfl_mode_no_open_count);
  if (keeps_count) {
    uint8_t open_count = 0;
    // A count already at 0 (a damaged header, an opening that was not counted) stays 0:
    // lowered past it, the byte would claim 255 holders of the file.
    if (disk_file_read_at(n, 7, &open_count, 1) == 1 && open_count > 0) {
      --open_count;
      (void)disk_file_write_at(n, 7, &open_count, 1);
    }
  }
  vfile_close(n);
}

int32_t rec_file_expand(int n, int32_t len) {
  const int32_t size = vfile_size(n);
  // Failure ends in fatal_exit, so callers do not test for it. The range is checked in 64 bits
  // before size + len is formed.
  if (size < 0 || len < 0 || static_cast<int64_t>(size) + len > INT32_MAX || vfile_set_size(n, size + len) != 0)
    fatal_exit("expand_file");
  // The old size is where the new, zeroed area begins.
  return size;
}

// --- Block heap -----------------------------------------------------------------------

Kv_Heap heap_init(int file) {
  Kv_Heap heap{file, {}};
  // List heads are file positions, where 0 is valid, so -1 marks an empty list.
  for (int32_t& head : heap.free_head) head = -1;
  return heap;
}

// The 17 bytes are packed without padding: marker at 0, tag at 1, total size at 3, data size at 5
// and again at 7, previous link at 9, next link at 13. heap_write_header must use the same
// offsets. A short read leaves out unchanged.
bool heap_read_header(int file, int32_t pos, Kv_Heap_Block_Header& out) {
  uint8_t raw[kv_heap_header_size];
  if (vfile_read_at(file, pos, raw, kv_heap_header_size) != kv_heap_header_size) return false;
  out.marker = raw[0];
  out.tag = get16(raw + 1);
  out.total_size = get16(raw + 3);
  out.data_size = get16(raw + 5);
  out.data_size_again = get16(raw + 7);
  out.prev_free = get32(raw + 9);
  out.next_free = get32(raw + 13);
  return true;
}

bool heap_write_header(int file, int32_t pos, const Kv_Heap_Block_Header& header) {
  uint8_t raw[kv_heap_header_size];
  raw[0] = header.marker;
  put16(raw + 1, header.tag);
  put16(raw + 3, header.total_size);
  put16(raw + 5, header.data_size);
  put16(raw + 7, header.data_size_again);
  put32(raw + 9, header.prev_free);
  put32(raw + 13, header.next_free);
  return vfile_write_at(file, pos, raw, kv_heap_header_size) == kv_heap_header_size;
}

int32_t heap_append_block(int n, uint16_t tag, const void* data, uint16_t len) {
  if (n < 0) return 0;
  if (len > 0xFFFF - kv_heap_header_size) return -1;  // the total would not fit its 16 bits
  const int32_t start = rec_file_expand(n, len + kv_heap_header_size);
  const uint16_t total = static_cast<uint16_t>(len + kv_heap_header_size);
  const Kv_Heap_Block_Header header{kv_heap_used, tag, total, len, len, -1, -1};
  if (!heap_write_header(n, start, header)) return -1;
  // Without data the block keeps the zeros that the expansion gave it.
  if (len > 0 && data && vfile_write_at(n, start + kv_heap_header_size, data, len) != len) return -1;
  // The result points at the data; the header lies 17 bytes before it.
  return start + kv_heap_header_size;
}

int heap_size_class(uint16_t size) {
  int times = 0;
  uint32_t value = size;
  // Counts how often the size can be multiplied by 4 while staying below 16384. Sizes from 4096
  // are class 0, 1024 to 4095 class 1, 256 to 1023 class 2, 64 to 255 class 3, 16 to 63 class 4
  // and smaller ones 5. For 100 the steps are 400, 1600 and 6400, so class 3.
  while (times < 5 && ((value * 4) >> 8) <= 63) {
    value *= 4;
    ++times;
  }
  return times;
}

namespace {

// The list a free block of that total size belongs to (classes 0..4).
int list_of(uint16_t total) {
  const int c = heap_size_class(total);
  return c < kv_heap_class_count ? c : kv_heap_class_count - 1;
}

// An empty optional leaves that link as it is, while -1 ends the list there.
bool set_links(int file, int32_t pos, std::optional<int32_t> prev, std::optional<int32_t> next) {
  Kv_Heap_Block_Header h{};
  if (!heap_read_header(file, pos, h)) return false;
  if (prev) h.prev_free = *prev;
  if (next) h.next_free = *next;
  return heap_write_header(file, pos, h);
}

}  // namespace

bool heap_unlink(Kv_Heap& heap, int32_t pos) {
  Kv_Heap_Block_Header h{};
  if (!heap_read_header(heap.file, pos, h)) return false;
  if (h.prev_free >= 0) {
    if (!set_links(heap.file, h.prev_free, std::nullopt, h.next_free)) return false;
  } else {
    // The list is found from the size in the header, so a block has to be unlinked before its size
    // changes.
    int32_t& head = heap.free_head[list_of(h.total_size)];
    if (head == pos) head = h.next_free;
  }
  if (h.next_free >= 0 && !set_links(heap.file, h.next_free, h.prev_free, std::nullopt)) return false;
  h.prev_free = -1;
  h.next_free = -1;
  return heap_write_header(heap.file, pos, h);
}

bool heap_push(Kv_Heap& heap, int32_t pos) {
  Kv_Heap_Block_Header h{};
  if (!heap_read_header(heap.file, pos, h)) return false;
  int32_t& head = heap.free_head[list_of(h.total_size)];
  h.prev_free = -1;
  h.next_free = head;
  // The block is written first and the head changed last, so if this write fails the old list is
  // still intact. The caller must have stored the final total size already, since it selects the
  // list.
  if (!heap_write_header(heap.file, pos, h)) return false;
  if (head >= 0 && !set_links(heap.file, head, pos, std::nullopt)) return false;
  head = pos;
  return true;
}

// Cuts len bytes off the end of a free block and returns their position; the piece has no header
// of its own. For len 100 the needed class is that of 117, which is 3, so the heads of lists 0 to
// 2 are tried. A head of 300 bytes keeps 200, moves from list 2 to list 3, and the result is its
// position + 200.
int32_t heap_alloc(Kv_Heap& heap, uint16_t len) {
  const int needed_class = heap_size_class(static_cast<uint16_t>(len + kv_heap_header_size > 0xFFFF ? 0xFFFF : len + kv_heap_header_size));
  // Lists of lower classes hold larger blocks, each longer than len + 17, so the front
  // that stays free still has room for its header.
  for (int c = 0; c < needed_class && c < kv_heap_class_count; ++c) {
    const int32_t pos = heap.free_head[c];
    if (pos < 0) continue;
    Kv_Heap_Block_Header h{};
    if (!heap_read_header(heap.file, pos, h)) return -1;
    if (h.total_size < len + kv_heap_header_size + 1) continue;  // damaged list: do not cut into the header
    const uint16_t rest = static_cast<uint16_t>(h.total_size - len);
    const bool moves = list_of(rest) != list_of(h.total_size);
    if (moves && !heap_unlink(heap, pos)) return -1;
    // heap_unlink has rewritten the links in the file, so the copy read before it would bring the
    // old ones back.
    if (!heap_read_header(heap.file, pos, h)) return -1;
    h.total_size = rest;
    h.data_size = h.data_size_again = static_cast<uint16_t>(rest - kv_heap_header_size);
    if (!heap_write_header(heap.file, pos, h)) return -1;
    if (moves && !heap_push(heap, pos)) return -1;
    return pos + rest;
  }
  // From len 4079 on the needed class is 0 and no list is searched, so such requests extend the
  // file.
  return rec_file_expand(heap.file, len);
}

bool heap_free(Kv_Heap& heap, int32_t pos, uint16_t len) {
  // The header of the free block is written into the freed bytes themselves, so they must hold at
  // least 17.
  if (pos < 0 || len < kv_heap_header_size) return false;
  uint32_t total = len;
  const int32_t size = vfile_size(heap.file);
  // Swallow the free blocks that follow while the sum fits the 16-bit size.
  while (static_cast<int64_t>(pos) + total + kv_heap_header_size <= size) {
    Kv_Heap_Block_Header next{};
    const int32_t next_pos = pos + static_cast<int32_t>(total);
    if (!heap_read_header(heap.file, next_pos, next) || next.marker != kv_heap_free) break;
    if (next.total_size < kv_heap_header_size || total + next.total_size > 0xFFFF) break;
    // Unlinked while its header still tells its list and neighbours. Freeing 100 bytes before a
    // free block of 200 gives one block of 300 in list 2. A free block in front is not merged.
    if (!heap_unlink(heap, next_pos)) return false;
    total += next.total_size;
  }
  const uint16_t total16 = static_cast<uint16_t>(total);
  const uint16_t data = static_cast<uint16_t>(total16 - kv_heap_header_size);
  const Kv_Heap_Block_Header h{kv_heap_free, 0, total16, data, data, -1, -1};
  // heap_push reads the size back from the file, so the header has to be there first.
  return heap_write_header(heap.file, pos, h) && heap_push(heap, pos);
}

// --- Page cache -----------------------------------------------------------------------

namespace {

struct Page_Cache {
  Kv_Cache_Slot slots[kv_cache_slot_count];
  uint32_t clock = 0;
  // Per file, the slot of each page index (-1 when not cached).
  std::vector<std::vector<int16_t>> page_tables;
  std::vector<Kv_Cache_Stream*> streams;  // open streams, not owned

  Page_Cache() {
    for (Kv_Cache_Slot& s : slots) s = Kv_Cache_Slot{kv_cache_free_slot, 0, 0, -1, 0, {}};
  }

  // The reference holds until a higher file number makes page_tables grow, which moves the inner
  // tables.
  std::vector<int16_t>& table_of(int file) {
    if (page_tables.size() <= static_cast<size_t>(file)) page_tables.resize(static_cast<size_t>(file) + 1);
    return page_tables[static_cast<size_t>(file)];
  }

  bool write_back(Kv_Cache_Slot& s) {
    if (!(s.flags & kv_cache_dirty)) return true;
    // A whole page is written, so the file then reaches at least to the end of that page. The
    // dirty bit goes only after success, and a failed page can be tried again.
    if (vfile_write_at(s.file, s.position, s.data, kv_cache_page_size) != kv_cache_page_size) return false;
    s.flags &= static_cast<uint16_t>(~kv_cache_dirty);
    return true;
  }

  // Does not write: a dirty page has to be written back first unless its changes are to be lost.
  void release(int index) {
    Kv_Cache_Slot& s = slots[index];
    std::vector<int16_t>& table = table_of(s.file);
    if (s.page_index < table.size()) table[s.page_index] = -1;
    s.file = kv_cache_free_slot;
    s.flags = 0;
    s.position = -1;
  }

  // A free slot, or the least recently used one that can be written back.
  int take_slot() {
    int best = -1;
    for (int i = 0; i < kv_cache_slot_count; ++i) {
      if (slots[i].file == kv_cache_free_slot) return i;
      if (best < 0 || slots[i].last_use < slots[best].last_use) best = i;
    }
    // Only the oldest page is tried. If it cannot be written, it stays cached and the request
    // fails.
    if (!write_back(slots[best])) return -1;
    release(best);
    return best;
  }
};

Page_Cache& cache() {
  static Page_Cache c;
  return c;
}

}  // namespace

// Returns the start of the page that holds pos, so the caller adds pos % kv_cache_page_size. The
// pointer serves until the slot is given to another page or dropped, which a later call may do.
// With for_write the page is marked dirty before the caller changes it.
uint8_t* cache_page(int file, int32_t pos, bool for_write) {
  if (file < 0 || file >= 0xFFFF || pos < 0 || !handle_of(file)) return nullptr;
  Page_Cache& c = cache();
  const int32_t page_index = pos / kv_cache_page_size;
  if (page_index > 0xFFFE) return nullptr;  // the page table holds 16-bit indices
  std::vector<int16_t>& table = c.table_of(file);
  if (table.size() <= static_cast<size_t>(page_index)) table.resize(static_cast<size_t>(page_index) + 1, -1);
  int slot = table[static_cast<size_t>(page_index)];
  if (slot < 0) {
    slot = c.take_slot();
    if (slot < 0) return nullptr;
    Kv_Cache_Slot& s = c.slots[slot];
    // A page at or past the end of the file is read in part or not at all; the rest must be zero,
    // not the slot's former contents.
    std::memset(s.data, 0, sizeof s.data);
    const int32_t start = page_index * kv_cache_page_size;
    if (vfile_read_at(file, start, s.data, kv_cache_page_size) < 0) return nullptr;
    // Filled in after the read succeeded, so a failed read leaves the slot free.
    s.file = static_cast<uint16_t>(file);
    s.flags = 0;
    s.page_index = static_cast<uint16_t>(page_index);
    s.position = start;
    c.table_of(file)[static_cast<size_t>(page_index)] = static_cast<int16_t>(slot);
  }
  Kv_Cache_Slot& s = c.slots[slot];
  s.last_use = ++c.clock;
  if (for_write) s.flags |= kv_cache_dirty;
  return s.data;
}

int cache_flush(int file, int drop) {
  if (file < 0) return 0;
  Page_Cache& c = cache();
  int result = 0;
  for (int i = 0; i < kv_cache_slot_count; ++i) {
    Kv_Cache_Slot& s = c.slots[i];
    if (s.file != file) continue;
    if (!c.write_back(s)) {
      result = -1;  // kept, still dirty: nothing written is lost
      continue;
    }
    if (drop == 1) c.release(i);
  }
  // The table is cleared when no page is left; after a failure it still has to lead to the pages
  // that were kept.
  if (drop == 1 && result == 0 && static_cast<size_t>(file) < c.page_tables.size())
    c.page_tables[static_cast<size_t>(file)].clear();
  return result;
}

const Kv_Cache_Slot* cache_slots() { return cache().slots; }

void cache_discard(int file) {
  Page_Cache& c = cache();
  for (int i = 0; i < kv_cache_slot_count; ++i)
    if (c.slots[i].file == file) c.release(i);
  if (static_cast<size_t>(file) < c.page_tables.size()) c.page_tables[static_cast<size_t>(file)].clear();
}

// The pointer is kept, so the stream has to be closed or forgotten before it is destroyed.
void cache_open_stream(Kv_Cache_Stream* stream) {
  if (stream) cache().streams.push_back(stream);
}

void cache_forget_stream(Kv_Cache_Stream* stream) {
  auto& streams = cache().streams;
  for (size_t i = 0; i < streams.size(); ++i)
    if (streams[i] == stream) {
      streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

int cache_close_stream(Kv_Cache_Stream* stream, int32_t pos) {
  if (!stream || stream->file < 0) return 0;
  // Pages are dropped before the header is written directly to the file, so no cached copy of that
  // area can go stale or overwrite it.
  int result = cache_flush(stream->file, 1);
  for (Kv_Cache_Stream* s : cache().streams) {
    if (s->file != stream->file) continue;
    // Low word first, then high: position 0x00012345 is stored as 45 23 01 00. The other streams
    // of the file get this in memory only.
    put16(s->header, static_cast<uint16_t>(static_cast<uint32_t>(s->position) & 0xFFFF));
    put16(s->header + 2, static_cast<uint16_t>(static_cast<uint32_t>(s->position) >> 16));
  }
  // Repeated for the stream itself, which need not be among the registered ones.
  put16(stream->header, static_cast<uint16_t>(static_cast<uint32_t>(stream->position) & 0xFFFF));
  put16(stream->header + 2, static_cast<uint16_t>(static_cast<uint32_t>(stream->position) >> 16));
  if (vfile_write_at(stream->file, pos, stream->header, sizeof stream->header) != static_cast<int32_t>(sizeof stream->header))
    result = -1;
  // Forgotten even when a write failed, so the caller may destroy the stream after either result.
  cache_forget_stream(stream);
  return result;
}
