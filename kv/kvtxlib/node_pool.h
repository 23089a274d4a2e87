#pragma once
// Node_Pool: the memory of the many small objects the conversion makes by the thousand
// (tree nodes, table cells, text fragments). A page of a printout gives a few thousand
// of them; allocated one by one from the general heap, each new page of memory they
// reach costs a page fault, and on a virtual machine a fault costs far more than the
// object's construction.
//
// Objects are grouped by size (16-byte steps up to LARGEST_SLOT) into slabs of
// SLAB_SIZE; slabs are cut from regions of REGION_SIZE, which the system is asked to
// back with one huge page each, so a region costs one fault instead of 512. A released
// slot is reused by the next object of its size; a slab left empty goes back to its
// region (each size keeps one spare), and a region left empty is kept for the next one
// needed (up to SPARE_REGIONS; beyond them it is freed): the conversion's stages let go
// of one layer and build the next one at once, and a kept region costs no fault again.
//
// Classes take part by deriving from Pooled. The pool is thread-safe.
#include <cstddef>
#include <mutex>

class Node_Pool {
public:
  static constexpr std::size_t REGION_SIZE = std::size_t{2} << 20;  // one huge page
  static constexpr std::size_t SLAB_SIZE = std::size_t{64} << 10;
  static constexpr std::size_t GRAIN = 16;                          // slot sizes step by it
  static constexpr std::size_t LARGEST_SLOT = 2048;                 // larger: the general heap
  static constexpr std::size_t SPARE_REGIONS = 2;                   // empty regions kept

  // The pool of every Pooled object; never destroyed, so objects may outlive main().
  static Node_Pool& shared();

  Node_Pool() = default;
  ~Node_Pool();  // frees its regions; no slot may still be in use
  Node_Pool(const Node_Pool&) = delete;
  Node_Pool& operator=(const Node_Pool&) = delete;

  // A slot of at least size bytes (1..LARGEST_SLOT), aligned to GRAIN; std::bad_alloc
  // when no region can be had.
  void* allocate(std::size_t size);
  // Gives back a slot this pool allocated.
  void release(void* slot) noexcept;

  // Gives back the empty slabs kept for their sizes and unmaps the empty regions kept
  // for reuse: for a stage that is not about to take them.
  void release_spares();

  std::size_t slots_in_use() const;
  std::size_t regions_held() const;   // regions with a slab in use
  std::size_t spare_regions() const;  // empty regions kept for reuse

private:
  struct Region;
  struct Slab;
  static constexpr std::size_t SIZE_CLASSES = LARGEST_SLOT / GRAIN;
  static constexpr std::size_t SLABS_PER_REGION = REGION_SIZE / SLAB_SIZE;

  Slab* take_slab(std::size_t size_class);
  void give_back_slab(Slab* slab);
  Region* new_region();

  mutable std::mutex lock_;
  Slab* with_room_[SIZE_CLASSES] = {};  // per size: slabs that have a free slot
  Region* regions_ = nullptr;           // every region held
  Region* spares_ = nullptr;            // empty regions kept (linked by Region::next)
  std::size_t in_use_ = 0;
  std::size_t region_count_ = 0;
  std::size_t spare_count_ = 0;
};

// Objects of a class derived from Pooled are allocated from Node_Pool::shared() (up to
// its largest slot; a larger derived class goes to the general heap, and so does every
// one under AddressSanitizer). Deleting needs
// the object's own size, which a virtual destructor or a final class gives.
struct Pooled {
  // Whether an object of this size comes from the pool (not under AddressSanitizer).
  static bool uses_pool(std::size_t size);
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
};

// An allocator that takes its arrays from the pool the way Pooled objects are (up to
// the largest slot; larger ones, and every one under AddressSanitizer, from the general
// heap): for the small arrays the pooled objects hold by the thousand, which come and go
// with them.
template <class T>
struct Pool_Allocator {
  using value_type = T;
  Pool_Allocator() = default;
  template <class U>
  Pool_Allocator(const Pool_Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Pooled::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Pooled::operator delete(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Pool_Allocator<U>&) const noexcept { return true; }
};
