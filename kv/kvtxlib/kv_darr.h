#pragma once
// Headed dynamic array: the handle points at the elements, and a 16-byte header
// (count, capacity, element size, growth step) stands just before them. NULL is an
// array that does not exist; every call accepts it. The interpreter's variable list
// and the exchange-format writer keep their tables this way.
//
// The calls take the address of the handle (void**), as C code does; the templates at
// the end spare C++ callers the casts. `Darr_Holder` frees an array when it goes.
#include <cstdint>

struct Darr_Header {
  int32_t count;      // elements in use
  int32_t capacity;   // elements the block has room for
  int32_t elem_size;  // bytes per element
  int32_t step;       // growth from an empty array, at least 1
};
static_assert(sizeof(Darr_Header) == 16, "the header is 16 bytes");

// Header only: count 0, capacity 0, step max(step, 1). *arr is NULL when out of memory
// or elem_size is not positive. A previous array in *arr is not freed.
void darr_create(void** arr, int elem_size, int step);
// Header and zero-filled room for n elements, count = capacity = n (NULL on failure).
void darr_alloc(void** arr, int elem_size, int step, int n);
// Appends one element (elem_size bytes from elem; the slot stays zero for elem NULL).
// When full, the capacity grows by 2 x count, or by the step when the array is empty.
// Returns the new count; 0 for a NULL array or when growing failed (the array then
// stays as it was, as with darr_grow).
int darr_add(void** arr, const void* elem);
// Adds n elements of capacity, zero-filled. False when the memory cannot be had: the
// array, its elements and its handle stay as they were. False for a NULL array; n <= 0
// changes nothing and is true.
[[nodiscard]] bool darr_grow(void** arr, int n);
// Count, capacity, element size; 0 for NULL.
int darr_count(const void* arr);
int darr_capacity(const void* arr);
int darr_elem_size(const void* arr);
// Sets the count, within 0..capacity (a shorter count forgets the tail; nothing is
// freed). Returns the count now in force, 0 for NULL.
int darr_set_count(void* arr, int count);
// Frees the block; *arr := NULL.
void darr_free(void** arr);

// Typed forms of the same calls.
template <class T> void darr_create(T** arr, int step) {
  void* p = nullptr;
  darr_create(&p, static_cast<int>(sizeof(T)), step);
  *arr = static_cast<T*>(p);
}
template <class T> void darr_alloc(T** arr, int step, int n) {
  void* p = nullptr;
  darr_alloc(&p, static_cast<int>(sizeof(T)), step, n);
  *arr = static_cast<T*>(p);
}
template <class T> int darr_add(T** arr, const T* elem) {
  void* p = *arr;
  int count = darr_add(&p, static_cast<const void*>(elem));
  *arr = static_cast<T*>(p);
  return count;
}
template <class T> [[nodiscard]] bool darr_grow(T** arr, int n) {
  void* p = *arr;
  const bool grown = darr_grow(&p, n);
  *arr = static_cast<T*>(p);
  return grown;
}
template <class T> void darr_free(T** arr) {
  void* p = *arr;
  darr_free(&p);
  *arr = nullptr;
}

// Owns one headed array: frees it on destruction. The handle itself stays a plain
// pointer, so the darr_* calls work on `holder.handle()`.
template <class T> class Darr_Holder {
public:
  Darr_Holder() = default;
  explicit Darr_Holder(int step) { darr_create(&data_, step); }
  ~Darr_Holder() { darr_free(&data_); }
  Darr_Holder(const Darr_Holder&) = delete;
  Darr_Holder& operator=(const Darr_Holder&) = delete;

  T** handle() { return &data_; }
  T* data() const { return data_; }
  int count() const { return darr_count(data_); }
  T& operator[](int i) const { return data_[i]; }

private:
  T* data_ = nullptr;  // owned
};
