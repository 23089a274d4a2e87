#pragma once
// The record-file layer: a table of open disk files, memory-backed virtual files, a
// block heap inside a file and a page cache. One small file number indexes the disk
// table, the virtual-file table and the cache alike. Sizes and positions are 32-bit,
// as in the files themselves.
//
// Every call takes the file number; a negative or unknown number does nothing and
// returns 0 (or -1 where said).
#include <cstdint>
#include <string_view>

// One open disk file.
struct KVFL_DSC {
  char* name;              // heap text (UTF-8 path), NULL when free
  uint32_t mode;           // kvfl_mode_* bits
  uint32_t header_update;  // non-zero: the owner keeps the header itself
  int handle;              // the descriptor, -1 when closed
};

// One virtual file: a disk file or a block of memory.
struct tag_KV_FH_str {
  uint8_t kind;      // kv_fh_*
  int32_t pos;       // current position
  char* data;        // memory kinds: the bytes (malloc'ed)
  int32_t size;      // memory kinds: bytes in use
  int32_t capacity;  // memory kinds: bytes allocated, a multiple of 8192
  uint8_t dirty;     // written since opened
};

enum : uint8_t { kv_fh_free = 0, kv_fh_disk = 1, kv_fh_memory = 2, kv_fh_memory_loaded = 3 };

// Mode bits of a disk file. The two low bits together mean read-only; bit 3 marks a
// file whose header keeps no open count.
enum : uint32_t {
  kvfl_mode_write = 0x0,
  kvfl_mode_read_write = 0x1,
  kvfl_mode_create = 0x2,
  kvfl_mode_read_only = 0x3,
  kvfl_mode_access_mask = 0x3,
  kvfl_mode_no_open_count = 0x8,
};

// Opening (the layer's own choice of calls). Both give the new file number, -1 on
// failure. A disk file in read-only mode is opened for reading; kvfl_mode_create
// creates a missing file (owner read and write) and empties an existing one.
int disk_file_open(std::u16string_view path, uint32_t mode);
int vfile_open_memory();

// The table entries of a number (NULL when not open); for tests and the owners.
const KVFL_DSC* disk_file_entry(int n);
const tag_KV_FH_str* vfile_entry(int n);

bool disk_file_close(int n);
int32_t disk_file_size(int n);                          // -1 on failure
int32_t disk_file_seek(int n, int32_t offset, int origin);  // -1 for a negative number or failure
int32_t disk_file_read(int n, void* buf, int32_t len);   // bytes read, -1 on failure
int32_t disk_file_write(int n, const void* buf, int32_t len);  // bytes written, -1 on failure
int32_t disk_file_read_at(int n, int32_t pos, void* buf, int32_t len);
int32_t disk_file_write_at(int n, int32_t pos, const void* buf, int32_t len);
int disk_file_truncate(int n, int32_t size);             // 0 or -1

// origin 0 from the start, 1 from the current position, 2 from the end. Returns the
// new position (-1 when it would be negative).
int32_t vfile_seek(int n, int32_t offset, int origin);
int32_t vfile_read_at(int n, int32_t pos, void* buf, int32_t len);
int32_t vfile_write_at(int n, int32_t pos, const void* buf, int32_t len);  // -1 on failure
int32_t vfile_write(int n, const void* buf, int32_t len);
int32_t vfile_size(int n);
int vfile_set_size(int n, int32_t size);  // 0 or -1
void vfile_close(int n);

// Closes a record file: for a file opened for writing whose header the layer keeps,
// the open count (byte 7 of the file header) is lowered by one first; a count of 0
// stays 0.
void rec_file_close(int n);
// Grows the file by len zero bytes and returns its former size; a failure ends the
// process (fatal exit "expand_file").
int32_t rec_file_expand(int n, int32_t len);

// --- Block heap ---------------------------------------------------------------------
// Blocks inside a record file, each behind a 17-byte header: marker (101 used, 0xFF
// free), 16-bit tag (0 when free), 16-bit total size with the header, 16-bit data size
// twice, 32-bit positions of the previous and next free block (-1 for none).
enum : int { kv_heap_header_size = 17, kv_heap_class_count = 5 };
enum : uint8_t { kv_heap_used = 101, kv_heap_free = 0xFF };

struct Kv_Heap_Block_Header {
  uint8_t marker;
  uint16_t tag;
  uint16_t total_size;
  uint16_t data_size;
  uint16_t data_size_again;
  int32_t prev_free;
  int32_t next_free;
};

// The caller-held heap: the file and the heads of the five free lists by size class
// (-1 for an empty list).
struct Kv_Heap {
  int file;
  int32_t free_head[kv_heap_class_count];
};

// A heap over file n with empty free lists.
Kv_Heap heap_init(int file);
bool heap_read_header(int file, int32_t pos, Kv_Heap_Block_Header& out);
bool heap_write_header(int file, int32_t pos, const Kv_Heap_Block_Header& header);

// Appends a used block holding len bytes of data; returns the data's position.
int32_t heap_append_block(int n, uint16_t tag, const void* data, uint16_t len);
// 0..5: how often size can be multiplied by 4 before its high byte exceeds 63. Larger
// sizes give smaller classes; a block (17 bytes or more) falls in 0..4.
int heap_size_class(uint16_t size);
// len bytes of room: cut from the end of the first free block in the lists of larger
// blocks than len + 17 (the rest stays free), else appended at the end of the file.
// Returns their position, -1 on failure.
int32_t heap_alloc(Kv_Heap& heap, uint16_t len);
// Frees len bytes at pos (len >= 17), merging with the free blocks that follow (up to
// a total of 65535 bytes), and puts the block on the list of its class.
bool heap_free(Kv_Heap& heap, int32_t pos, uint16_t len);
bool heap_unlink(Kv_Heap& heap, int32_t pos);
bool heap_push(Kv_Heap& heap, int32_t pos);

// --- Page cache ---------------------------------------------------------------------
// 20 pages of 512 bytes shared by all record files; pages are loaded on use and the
// least recently used clean-or-written-back page makes room.
enum : int { kv_cache_slot_count = 20, kv_cache_page_size = 512 };
enum : uint16_t { kv_cache_free_slot = 0xFFFF, kv_cache_dirty = 0x0002 };

struct Kv_Cache_Slot {
  uint16_t file;        // file number, kv_cache_free_slot when free
  uint16_t flags;       // kv_cache_dirty
  uint16_t page_index;  // index into the file's page table
  int32_t position;     // file position of the page
  uint32_t last_use;    // for choosing the page to drop
  uint8_t data[kv_cache_page_size];
};

// The page of file n that holds pos (its first byte at pos rounded down to 512);
// marked dirty when for_write. NULL when it cannot be read or no slot can be freed.
// Bytes past the end of the file read as zero.
uint8_t* cache_page(int file, int32_t pos, bool for_write);
// Writes back every dirty page of file and marks it clean; with drop the pages are
// freed and the file's page table reset. 0, or -1 when a write-back failed (that page
// stays dirty and is kept).
int cache_flush(int file, int drop);
// The slot table, for tests.
const Kv_Cache_Slot* cache_slots();

// A stream in a record file: its 68-byte header lives at a file position of the
// owner's choice; the first four bytes of the header hold the stream's position as two
// 16-bit halves, the rest belongs to the owner.
struct Kv_Cache_Stream {
  int file;
  int32_t position;
  uint8_t header[68];
};
// Registers an open stream / forgets it.
void cache_open_stream(Kv_Cache_Stream* stream);
void cache_forget_stream(Kv_Cache_Stream* stream);
// Flushes and drops the pages of every open stream of the stream's file, stores each
// such stream's position in its header, writes this stream's header at pos and
// forgets this stream. 0, or -1 when a write failed.
int cache_close_stream(Kv_Cache_Stream* stream, int32_t pos);
