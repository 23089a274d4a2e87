#pragma once
// KvBuff: the growable byte buffer of the product (records, memory XML output).
//
// Appends go at the end; the get_* readers read from a read position that no writing
// operation moves. Integers are little-endian. A buffer that does not own its bytes
// (attached to the caller's data) refuses appends and never frees them.
#include <cstdint>

// Raised by an append to a buffer that may not grow (an empty exception object).
class KvReadException {};

class KvBuff {
public:
  KvBuff() = default;  // empty, growable
  virtual ~KvBuff();
  KvBuff(const KvBuff&) = delete;
  KvBuff& operator=(const KvBuff&) = delete;

  // Makes room for n more bytes: when length + n >= capacity the capacity grows by n.
  // Returns the data pointer. Throws std::bad_alloc when memory runs out.
  uint8_t* reserve(uint32_t n);
  // Appends n bytes of p (n <= 0 appends nothing; a NULL p appends n unset bytes).
  // Throws KvReadException on a buffer that may not grow.
  void put_block(const void* p, int n);
  // put_block, then the address where the bytes went (NULL when there is no data).
  // The address is valid until the next append.
  uint8_t* put_block_at(int n, const void* p);
  // One byte; a full buffer grows to (capacity + 1) x 2.
  void add_byte(uint8_t b);
  void put_byte(uint8_t b) { add_byte(b); }
  void put_int(int32_t v);
  void put_uint(uint32_t v);

  // Readers never fail: with too few bytes left they return the default and do not
  // move the read position.
  bool get_bool(bool def);
  int32_t get_int(int32_t def);
  uint32_t get_uint(uint32_t def);

  // Reading starts at the first byte; rewind() and set_read_pos() move it. It is kept
  // as an offset, so growing the buffer never leaves it dangling.
  void rewind() { read_pos_ = 0; }
  void set_read_pos(uint32_t offset) { read_pos_ = offset < length_ ? offset : length_; }
  uint32_t read_pos() const { return read_pos_; }
  uint32_t remaining() const { return length_ - read_pos_; }

  // Reads the caller's bytes in place: any own data is freed, the buffer stops
  // growing and will not free these bytes; the read position is the first byte.
  void attach(const void* data, uint32_t length);
  // Length and read position 0; the allocation stays.
  void clear();

  uint8_t* data() const { return data_; }
  uint32_t length() const { return length_; }
  uint32_t capacity() const { return capacity_; }
  bool is_growable() const { return growable_; }

private:
  uint32_t length_ = 0;     // bytes written so far
  uint32_t capacity_ = 0;   // bytes allocated
  uint8_t* data_ = nullptr; // the bytes (realloc/free when growable)
  uint32_t read_pos_ = 0;   // offset of the next get_*
  bool growable_ = true;    // owns and may grow its data
};
