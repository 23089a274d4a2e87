/*
 * Appends values to a block that grows through realloc and reads them back from a separate offset.
 * put_block and its callers grow through reserve, while add_byte grows the block itself; attach
 * switches to foreign bytes, which both refuse to extend, until clear makes the buffer growable
 * again.
 */
#include "kv/kvtxlib/kv_buff.h"

#include <cstdlib>
#include <cstring>
#include <new>

KvBuff::~KvBuff() {
  if (growable_) std::free(data_);
}

uint8_t* KvBuff::reserve(uint32_t n) {
  // Strictly less, so one byte stays spare after the append: from empty, four bytes give capacity
  // 5 and four more give 9.
  if (uint64_t(length_) + n < capacity_) return data_;
  uint64_t wanted = uint64_t(capacity_) + n;
  if (wanted < uint64_t(length_) + n + 1) wanted = uint64_t(length_) + n + 1;
  if (wanted > UINT32_MAX) throw std::bad_alloc();
  void* block = std::realloc(data_, size_t(wanted));
  if (!block) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(block);
  capacity_ = uint32_t(wanted);
  return data_;
}

void KvBuff::put_block(const void* p, int n) {
  // Tested before n, so even an empty append throws on an attached buffer.
  if (!growable_) throw KvReadException();
  if (n <= 0) return;
  // May move the block, so p must not point into this buffer.
  reserve(uint32_t(n));
  if (p) std::memcpy(data_ + length_, p, size_t(n));
  length_ += uint32_t(n);
}

uint8_t* KvBuff::put_block_at(int n, const void* p) {
  uint32_t at = length_;
  put_block(p, n);
  return data_ ? data_ + at : nullptr;
}

void KvBuff::add_byte(uint8_t b) {
  if (!growable_) throw KvReadException();
  if (length_ >= capacity_) {
    // From empty the capacity goes 2, 6, 14.
    uint64_t wanted = (uint64_t(capacity_) + 1) * 2;
    if (wanted > UINT32_MAX) throw std::bad_alloc();
    void* block = std::realloc(data_, size_t(wanted));
    if (!block) throw std::bad_alloc();
    data_ = static_cast<uint8_t*>(block);
    capacity_ = uint32_t(wanted);
  }
  data_[length_++] = b;
}

void KvBuff::put_int(int32_t v) { put_uint(uint32_t(v)); }

void KvBuff::put_uint(uint32_t v) {
  uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  put_block(bytes, 4);
}

bool KvBuff::get_bool(bool def) {
  if (remaining() < 1) return def;
  return data_[read_pos_++] != 0;
}

uint32_t KvBuff::get_uint(uint32_t def) {
  if (remaining() < 4) return def;
  const uint8_t* p = data_ + read_pos_;
  read_pos_ += 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t KvBuff::get_int(int32_t def) {
  if (remaining() < 4) return def;
  return int32_t(get_uint(0));
}

void KvBuff::attach(const void* data, uint32_t length) {
  // Freed before data is taken over, so data must not lie in this buffer's own block.
  if (growable_) std::free(data_);
  data_ = static_cast<uint8_t*>(const_cast<void*>(data));
  length_ = data ? length : 0;
  capacity_ = length_;
  read_pos_ = 0;
  growable_ = false;
}

void KvBuff::clear() {
  if (!growable_) {
    // Foreign bytes are only read: forget them and own nothing again.
    data_ = nullptr;
    capacity_ = 0;
    growable_ = true;
  }
  length_ = 0;
  read_pos_ = 0;
}
