/*
 * Keeps an array's bookkeeping in a header just before its first element, so callers hold a plain
 * element pointer. Each call steps back from that pointer to the header. Creation and growth get
 * their sizes from block_bytes, which refuses what the 32-bit fields cannot describe. Growth may
 * move the block, so functions that can grow or free take the handle's address, and copies of the
 * old pointer become invalid.
 */
#include "kv/kvtxlib/kv_darr.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

Darr_Header* header_of(const void* arr) {
  return arr ? static_cast<Darr_Header*>(const_cast<void*>(arr)) - 1 : nullptr;
}

void* data_of(Darr_Header* header) { return header + 1; }

// Bytes of a block for capacity elements, or 0 when that does not fit the 32-bit
// fields the header promises (the header counts as well).
size_t block_bytes(int64_t capacity, int32_t elem_size) {
  // 0 can serve as the failure value because even an empty array needs the 16 header bytes.
  if (capacity < 0 || elem_size <= 0) return 0;
  const int64_t bytes = capacity * elem_size;
  if (capacity > INT32_MAX || bytes > INT32_MAX - static_cast<int64_t>(sizeof(Darr_Header))) return 0;
  return sizeof(Darr_Header) + static_cast<size_t>(bytes);
}

void* make(int elem_size, int step, int n) {
  const size_t bytes = block_bytes(n, elem_size);
  if (bytes == 0) return nullptr;
  // calloc supplies the zero-filled elements that darr_alloc promises.
  auto* header = static_cast<Darr_Header*>(std::calloc(1, bytes));
  if (!header) return nullptr;
  header->count = n;
  header->capacity = n;
  header->elem_size = elem_size;
  header->step = step < 1 ? 1 : step;
  return data_of(header);
}

}  // namespace

void darr_create(void** arr, int elem_size, int step) { *arr = make(elem_size, step, 0); }

void darr_alloc(void** arr, int elem_size, int step, int n) { *arr = make(elem_size, step, n < 0 ? 0 : n); }

bool darr_grow(void** arr, int n) {
  Darr_Header* header = header_of(*arr);
  if (!header) return false;
  if (n <= 0) return true;
  const int64_t capacity = static_cast<int64_t>(header->capacity) + n;
  const size_t bytes = block_bytes(capacity, header->elem_size);
  // A failed realloc leaves the old block as it was: the elements are the caller's data.
  void* grown = bytes ? std::realloc(header, bytes) : nullptr;
  if (!grown) return false;
  header = static_cast<Darr_Header*>(grown);
  // Uses the old capacity, so the new one is stored only after the added tail has been zeroed.
  const size_t old_bytes = sizeof(Darr_Header) + static_cast<size_t>(header->capacity) * header->elem_size;
  std::memset(static_cast<char*>(grown) + old_bytes, 0, bytes - old_bytes);
  header->capacity = static_cast<int32_t>(capacity);
  *arr = data_of(header);
  return true;
}

// With step 2 the capacity goes 0, 2, 6, 18. elem must not point into this array, because growing
// may move the block before the copy.
int darr_add(void** arr, const void* elem) {
  Darr_Header* header = header_of(*arr);
  if (!header) return 0;
  if (header->count >= header->capacity) {
    // Doubling (2 x count more) keeps appends cheap; an empty array starts at its step.
    const int64_t wanted = header->count == 0 ? header->step : 2 * static_cast<int64_t>(header->count);
    if (!darr_grow(arr, wanted > INT32_MAX ? INT32_MAX : static_cast<int>(wanted))) return 0;
    // The block may have moved, so the earlier header pointer is no longer valid.
    header = header_of(*arr);
  }
  char* slot = static_cast<char*>(*arr) + static_cast<size_t>(header->count) * header->elem_size;
  // For elem NULL the slot keeps its bytes: zeros when new, the old element if darr_set_count had
  // cut it off.
  if (elem) std::memcpy(slot, elem, static_cast<size_t>(header->elem_size));
  return ++header->count;
}

int darr_count(const void* arr) { return arr ? header_of(arr)->count : 0; }

int darr_capacity(const void* arr) { return arr ? header_of(arr)->capacity : 0; }

int darr_elem_size(const void* arr) { return arr ? header_of(arr)->elem_size : 0; }

int darr_set_count(void* arr, int count) {
  Darr_Header* header = header_of(arr);
  if (!header) return 0;
  if (count < 0) count = 0;
  if (count > header->capacity) count = header->capacity;
  header->count = count;
  return count;
}

void darr_free(void** arr) {
  if (*arr) std::free(header_of(*arr));
  *arr = nullptr;
}
