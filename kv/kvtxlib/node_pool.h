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
// Classes take part by deriving from Pooled. The pool belongs to the program's first
// thread; another thread makes or lets go of pooled objects only inside a Helper_Scope,
// and the pool takes its lock while one is open.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define NODE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NODE_POOL_ASAN 1
#endif
#endif

// The pools' lock: held for a few dozen instructions and hardly ever wanted by two threads
// at once (a helper makes its objects while the first thread parses), so it is taken with
// one atomic exchange instead of a call into the thread library; a thread that finds it
// held lets the others run between its looks.
class Pool_Spin_Lock {
public:
  void lock() noexcept {
    while (held_.exchange(true, std::memory_order_acquire))
      while (held_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() noexcept { held_.store(false, std::memory_order_release); }

private:
  std::atomic<bool> held_{false};
};

class Node_Pool {
public:
  static constexpr std::size_t REGION_SIZE = std::size_t{2} << 20;  // one huge page
  static constexpr std::size_t SLAB_SIZE = std::size_t{64} << 10;
  static constexpr std::size_t GRAIN = 16;                          // slot sizes step by it
  static constexpr std::size_t LARGEST_SLOT = 2048;                 // larger: the general heap
  static constexpr std::size_t SPARE_REGIONS = 2;                   // empty regions kept

  // The pool of every Pooled object; never destroyed, so objects may outlive main().
  static Node_Pool& shared();

  constexpr Node_Pool() = default;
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

  // No helper shares the pool: only the first thread can be in a call, so the lock is
  // not needed. (The process may have other threads, the library's or those that write
  // picture files: they never make or let go of pooled objects.)
  static bool alone() { return helpers_.load(std::memory_order_relaxed) == 0; }

  // Held by the thread that makes a helper thread which makes or lets go of pooled
  // objects, from before the helper is made until it is joined: the pool takes its lock
  // meanwhile. A thread other than the first makes or lets go of pooled objects only
  // within such a scope.
  class Helper_Scope {
  public:
    Helper_Scope();
    ~Helper_Scope();
    Helper_Scope(const Helper_Scope&) = delete;
    Helper_Scope& operator=(const Helper_Scope&) = delete;
  };

  std::size_t slots_in_use() const;
  std::size_t regions_held() const;   // regions with a slab in use
  std::size_t spare_regions() const;  // empty regions kept for reuse

private:
  struct Region;
  // The head of every slab, at its SLAB_SIZE boundary: a slot's slab is found by rounding
  // the slot's address down.
  struct Slab {
    Slab* prev = nullptr;          // in its size's list of slabs with room
    Slab* next = nullptr;          // (or in its region's given-back list)
    Region* region = nullptr;
    void* free_slots = nullptr;    // released slots, each holding the next one's address
    char* never_used = nullptr;    // the first slot not yet handed out
    char* end = nullptr;
    std::size_t slot_size = 0;
    std::size_t size_class = 0;
    std::size_t in_use = 0;
    bool listed = false;           // in its size's list of slabs with room

    static constexpr std::size_t header() { return (sizeof(Slab) + GRAIN - 1) / GRAIN * GRAIN; }  // slots follow it
    bool has_room() const { return free_slots != nullptr || never_used + slot_size <= end; }
    static Slab* of(const void* slot) {
      return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(slot) & ~(std::uintptr_t{SLAB_SIZE} - 1));
    }
  };
  static constexpr std::size_t SIZE_CLASSES = LARGEST_SLOT / GRAIN;
  static constexpr std::size_t SLABS_PER_REGION = REGION_SIZE / SLAB_SIZE;

  // The common case of allocate and release, inline, for a thread that has the pool to
  // itself (alone, or holding the lock): the slab at hand keeps its place in its size's
  // list. NULL / false: the full call is needed.
  void* allocate_quickly(std::size_t size) noexcept;
  bool release_quickly(void* slot) noexcept;
  void* allocate_fully(std::size_t size);
  void release_fully(void* slot) noexcept;

  Slab* take_slab(std::size_t size_class);
  void give_back_slab(Slab* slab);
  Region* new_region();

  static inline std::atomic<int> helpers_{0};  // scopes open (alone() without one)

  mutable Pool_Spin_Lock lock_;
  Slab* with_room_[SIZE_CLASSES] = {};  // per size: slabs that have a free slot
  Region* regions_ = nullptr;           // every region held
  Region* spares_ = nullptr;            // empty regions kept (linked by Region::next)
  std::size_t in_use_ = 0;
  std::size_t region_count_ = 0;
  std::size_t spare_count_ = 0;
};

// An object made before any other static one (it is constant-initialised) and never
// destroyed: what it hands out may be given back after main().
template <class T>
union Never_Destroyed {
  constexpr Never_Destroyed() : value() {}
  ~Never_Destroyed() {}
  T value;
};

// The shared pool.
extern Never_Destroyed<Node_Pool> shared_node_pool;

inline Node_Pool& Node_Pool::shared() { return shared_node_pool.value; }

// Free slots are poisoned under AddressSanitizer, which the quick paths leave to the
// full calls.
inline void* Node_Pool::allocate_quickly(std::size_t size) noexcept {
#if NODE_POOL_ASAN
  (void)size;
  return nullptr;
#else
  if (size == 0 || size > LARGEST_SLOT) return nullptr;
  Slab* s = with_room_[(size - 1) / GRAIN];
  if (!s) return nullptr;
  void* slot = s->free_slots;
  if (slot) {
    void* next = *static_cast<void**>(slot);
    if (!next && s->never_used + s->slot_size > s->end) return nullptr;  // the slab fills
    s->free_slots = next;
  } else {
    if (s->never_used + 2 * s->slot_size > s->end) return nullptr;
    slot = s->never_used;
    s->never_used += s->slot_size;
  }
  ++s->in_use;
  ++in_use_;
  return slot;
#endif
}

inline bool Node_Pool::release_quickly(void* slot) noexcept {
#if NODE_POOL_ASAN
  (void)slot;
  return false;
#else
  Slab* s = Slab::of(slot);
  if (!s->listed || s->in_use <= 1) return false;  // the slab joins its list or empties
  *static_cast<void**>(slot) = s->free_slots;
  s->free_slots = slot;
  --s->in_use;
  --in_use_;
  return true;
#endif
}

inline void* Node_Pool::allocate(std::size_t size) {
  if (alone()) {
    if (void* slot = allocate_quickly(size)) return slot;
  } else {
    lock_.lock();
    void* slot = allocate_quickly(size);
    lock_.unlock();
    if (slot) return slot;
  }
  return allocate_fully(size);
}

inline void Node_Pool::release(void* slot) noexcept {
  if (!slot) return;
  if (alone()) {
    if (release_quickly(slot)) return;
  } else {
    lock_.lock();
    const bool released = release_quickly(slot);
    lock_.unlock();
    if (released) return;
  }
  release_fully(slot);
}

// Objects of a class derived from Pooled are allocated from Node_Pool::shared() (up to
// its largest slot; a larger derived class goes to the general heap, and so does every
// one under AddressSanitizer). Deleting needs
// the object's own size, which a virtual destructor or a final class gives.
struct Pooled {
  // Whether an object of this size comes from the pool. Under AddressSanitizer pooled
  // classes take the general heap: its quarantine catches a use after delete even once
  // the memory is handed out again, and the leak checker names every node left behind.
  // The pool itself is still tested there directly.
  static constexpr bool uses_pool(std::size_t size) {
#if NODE_POOL_ASAN
    (void)size;
    return false;
#else
    return size <= Node_Pool::LARGEST_SLOT;
#endif
  }
  static void* operator new(std::size_t size) {
    if (!uses_pool(size)) return ::operator new(size);
    return Node_Pool::shared().allocate(size);
  }
  static void operator delete(void* p, std::size_t size) noexcept {
    if (!uses_pool(size)) ::operator delete(p);
    else Node_Pool::shared().release(p);
  }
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

// Pointer_Batches: arrays of pointers cut one after another from blocks of the general
// heap, for the many small arrays that are made in a stream and let go in about the same
// order (the slot arrays of a table's rows). One block serves dozens of arrays, so the
// heap is asked once per block instead of once per array; a block goes back to the heap
// when the last of its arrays is let go (the block being filled is reused from its start
// instead). Unlike the node pool its memory stays with the heap, for whatever the next
// stage takes from there. Thread-safe.
class Pointer_Batches {
public:
  static constexpr std::size_t BLOCK_SIZE = std::size_t{16} << 10;

  constexpr Pointer_Batches() = default;
  ~Pointer_Batches();  // frees the block being filled; no array may still be in use
  Pointer_Batches(const Pointer_Batches&) = delete;
  Pointer_Batches& operator=(const Pointer_Batches&) = delete;

  // Room for n pointers (n >= 1), uninitialised; std::bad_alloc when the heap has none.
  void** allocate(std::size_t n);
  // Lets go of an array this object allocated (NULL: nothing).
  void release(void** array) noexcept;
  // Gives back the block being filled when none of its arrays is in use: for a stage
  // that is not about to cut arrays (a dropped document's last block).
  void release_spare() noexcept;

  std::size_t arrays_in_use() const;
  std::size_t blocks_held() const;  // blocks with an array in use, and the one being filled

private:
  struct Block;
  mutable Pool_Spin_Lock lock_;
  Block* filling_ = nullptr;  // where the next array is cut
  std::size_t in_use_ = 0;
  std::size_t blocks_ = 0;
};
