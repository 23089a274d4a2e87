#pragma once
// Dptr_vct<T>: the growable array of the product. It holds pointers or small records by
// value and manages only its own array: whoever puts a pointer in owns the pointee and
// deletes it. Elements are moved and copied as plain bytes (never constructed or
// destroyed), so T must be a pointer or a plain record.
//
// Growth: add() grows a full vector by twice its count (by the growth step when empty),
// so from empty with step 1 the capacity goes 1, 3, 9, 27, ... Slots added by growth
// hold zero bytes. Index operations do not check bounds: callers keep indices below the
// count. A failed allocation throws std::bad_alloc and leaves the vector as it was.
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

template <typename T>
class Dptr_vct {
public:
  // Compare function of sort(): receives the addresses of two elements.
  using Compare = int (*)(const void*, const void*);

  explicit Dptr_vct(uint32_t step = 1) { init(step); }
  ~Dptr_vct() { free(); }
  Dptr_vct(const Dptr_vct&) = delete;
  Dptr_vct& operator=(const Dptr_vct&) = delete;

  // An empty vector with the given growth step (0 counts as 1). Forgets any array
  // without freeing it: only for a vector that holds none.
  void init(uint32_t step) {
    data_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    step_ = step ? step : 1;
    current_ = -1;
    compare_ = nullptr;
  }

  // Frees the array (not the pointees): empty, capacity 0, current index -1.
  void free() {
    std::free(data_);
    data_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    current_ = -1;
  }

  uint32_t count() const { return count_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t step() const { return step_; }
  T* data() const { return data_; }

  // Address of slot i (no bounds check).
  T* operator[](uint32_t i) const {
    assert(i < capacity_ && "Dptr_vct index beyond its array");
    return data_ + i;
  }

  // Appends x and returns the new count.
  uint32_t add(const T& x) {
    Bytes saved(x);  // x may live in this array, which growth moves
    if (count_ >= capacity_) grow(count_ ? 2 * count_ : step_);
    saved.store_to(data_ + count_);
    return ++count_;
  }

  // capacity += n; the n new slots hold zero bytes.
  void grow(uint32_t n) {
    if (n == 0) return;
    if (n > max_slots() - capacity_) throw std::bad_alloc();
    uint32_t new_capacity = capacity_ + n;
    void* block = std::realloc(static_cast<void*>(data_), size_t(new_capacity) * sizeof(T));
    if (!block) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    std::memset(static_cast<void*>(data_ + capacity_), 0, size_t(n) * sizeof(T));
    capacity_ = new_capacity;
  }

  // Opens slot i and returns its address. Below the count the tail moves up by one;
  // at or beyond the end the count becomes i + 1 and the slots between keep their bytes
  // (zero when just grown).
  T* insert(uint32_t i) {
    if (count_ >= capacity_ || i >= capacity_) {
      if (i + 1 >= capacity_) {
        uint32_t need = i + 1 - capacity_;
        grow(need > step_ ? need : step_);
      } else {
        grow(step_);
      }
    }
    if (i < count_) {
      std::memmove(static_cast<void*>(data_ + i + 1), static_cast<const void*>(data_ + i),
                   size_t(count_ - i) * sizeof(T));
      ++count_;
    } else {
      count_ = i + 1;
    }
    return data_ + i;
  }
  T* insert(uint32_t i, const T& x) {
    Bytes saved(x);  // x may live in this array, which insert moves
    T* slot = insert(i);
    saved.store_to(slot);
    return slot;
  }

  // Drops slot i, moving the tail down; the element (or its pointee) is not freed.
  void remove(uint32_t i) {
    assert(i < count_ && "Dptr_vct::remove beyond the count");
    --count_;
    std::memmove(static_cast<void*>(data_ + i), static_cast<const void*>(data_ + i + 1),
                 size_t(count_ - i) * sizeof(T));
  }

  // count := n; nothing is freed or cleared (0 empties and keeps the array).
  void set_count(uint32_t n) {
    assert(n <= capacity_ && "Dptr_vct::set_count beyond the array");
    count_ = n;
  }

  // Sorts the count elements with the C library's quick sort; remembers compare.
  void sort(Compare compare) {
    compare_ = compare;
    if (compare && count_ > 1) std::qsort(static_cast<void*>(data_), count_, sizeof(T), compare);
  }
  Compare compare() const { return compare_; }

  // A cursor for the owner's use; the vector itself never reads it.
  int32_t current() const { return current_; }
  void set_current(int32_t index) { current_ = index; }

private:
  static constexpr uint32_t max_slots() {
    size_t limit = std::numeric_limits<size_t>::max() / sizeof(T);
    return limit < std::numeric_limits<uint32_t>::max() ? uint32_t(limit)
                                                        : std::numeric_limits<uint32_t>::max();
  }
  // The bytes of one element, kept aside while the array moves.
  struct Bytes {
    explicit Bytes(const T& x) { std::memcpy(bytes, static_cast<const void*>(&x), sizeof(T)); }
    void store_to(T* slot) const { std::memcpy(static_cast<void*>(slot), bytes, sizeof(T)); }
    alignas(T) unsigned char bytes[sizeof(T)];
  };

  T* data_ = nullptr;        // element array (malloc/realloc/free), NULL while capacity is 0
  uint32_t count_ = 0;       // elements in use
  uint32_t capacity_ = 0;    // slots allocated
  uint32_t step_ = 1;        // growth step, at least 1
  int32_t current_ = -1;     // owner's cursor, -1 after init and free
  Compare compare_ = nullptr;  // compare function of the last sort
};
