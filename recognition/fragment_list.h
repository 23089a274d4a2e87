#pragma once
// Pointer_List: a list of pointers with the vector operations the table uses, for lists
// that nearly always hold a single entry. Fragment_List, the fragments a table cell holds
// or shows: nearly every cell holds one, and a table has a data cell and a view cell for
// every filled column of every row; the data rows a view row merges, mostly one. The list
// keeps one entry in place and goes to the heap only from the second, so such a list
// costs no allocation of its own; a longer one takes its buffer from the node pool, as
// the cells and rows holding it are. Like a vector, the heap buffer is kept when the list
// shrinks, and an insert or erase invalidates the iterators from its position on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "kv/kvtxlib/node_pool.h"

class Pdf_Text;

template <class T>
class Pointer_List {
public:
  using value_type = T*;
  using iterator = T**;
  using const_iterator = T* const*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  Pointer_List() noexcept : inline_(nullptr) {}
  ~Pointer_List() {
    if (on_heap()) release(heap_, capacity_);
  }
  Pointer_List(const Pointer_List&) = delete;
  Pointer_List& operator=(const Pointer_List&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }

  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  T*& operator[](std::size_t i) { return data()[i]; }
  T* operator[](std::size_t i) const { return data()[i]; }
  T* front() const { return data()[0]; }
  T* back() const { return data()[size_ - 1]; }

  // Room for n entries; std::bad_alloc leaves the list as it was.
  void reserve(std::size_t n) {
    if (n > capacity_) move_to(n);
  }
  void push_back(T* f) {
    if (size_ == capacity_) move_to(grown());
    data()[size_++] = f;
  }
  iterator insert(const_iterator pos, T* f) {
    const std::size_t i = static_cast<std::size_t>(pos - data());
    if (size_ == capacity_) move_to(grown());
    T** d = data();
    std::move_backward(d + i, d + size_, d + size_ + 1);
    d[i] = f;
    ++size_;
    return d + i;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T** d = data();
    const std::size_t from = static_cast<std::size_t>(first - d);
    const std::size_t to = static_cast<std::size_t>(last - d);
    std::move(d + to, d + size_, d + from);
    size_ -= static_cast<std::uint32_t>(to - from);
    return d + from;
  }
  void clear() { size_ = 0; }
  // Shrinks to n, or grows with null entries.
  void resize(std::size_t n) {
    if (n > size_) {
      reserve(n);
      std::fill(data() + size_, data() + n, nullptr);
    }
    size_ = static_cast<std::uint32_t>(n);
  }

private:
  using Allocator = Pool_Allocator<T*>;
  static T** allocate(std::size_t n) { return Allocator().allocate(n); }
  static void release(T** buffer, std::size_t n) { Allocator().deallocate(buffer, n); }

  bool on_heap() const { return capacity_ > 1; }
  T** data() { return on_heap() ? heap_ : &inline_; }
  T* const* data() const { return on_heap() ? heap_ : &inline_; }
  std::size_t grown() const { return std::size_t{2} * capacity_; }
  void move_to(std::size_t n) {
    T** buffer = allocate(n);
    std::copy(begin(), end(), buffer);
    if (on_heap()) release(heap_, capacity_);
    heap_ = buffer;
    capacity_ = static_cast<std::uint32_t>(n);
  }

  union {
    T* inline_;  // the only entry, while capacity_ is 1
    T** heap_;   // owned, capacity_ entries
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 1;
};

using Fragment_List = Pointer_List<Pdf_Text>;
