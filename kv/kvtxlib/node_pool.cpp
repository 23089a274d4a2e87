#include "kv/kvtxlib/node_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#if NODE_POOL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Free slots and unused parts are poisoned under AddressSanitizer, so a use after
// delete of a pooled object is still reported while its slot stays free.
void poison(void* p, std::size_t n) {
#if NODE_POOL_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n;
#endif
}

void unpoison(void* p, std::size_t n) {
#if NODE_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n;
#endif
}

// REGION_SIZE bytes at a REGION_SIZE boundary (where a huge page can back them), or
// nullptr.
char* map_region() {
  constexpr std::size_t size = Node_Pool::REGION_SIZE;
  void* raw = ::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + size - 1) & ~(std::uintptr_t{size} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + 2 * size - (aligned + size)) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  char* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(region, size, MADV_HUGEPAGE);  // a hint: without huge pages the region still works
#endif
#if NODE_POOL_ASAN
  __lsan_register_root_region(region, size);  // objects here hold heap pointers
#endif
  return region;
}

void unmap_region(char* region) {
#if NODE_POOL_ASAN
  __lsan_unregister_root_region(region, Node_Pool::REGION_SIZE);
  unpoison(region, Node_Pool::REGION_SIZE);
#endif
  ::munmap(region, Node_Pool::REGION_SIZE);
}

// The pool's lock, taken only while a helper shares the pool: the conversion makes and
// lets go of its nodes by the hundred thousand on one thread, and while no helper is
// there no other thread can be in the middle of a call.
class Pool_Lock {
public:
  explicit Pool_Lock(Pool_Spin_Lock& m) : m_(Node_Pool::alone() ? nullptr : &m) {
    if (m_) m_->lock();
  }
  ~Pool_Lock() {
    if (m_) m_->unlock();
  }
  Pool_Lock(const Pool_Lock&) = delete;
  Pool_Lock& operator=(const Pool_Lock&) = delete;

private:
  Pool_Spin_Lock* m_;
};

}  // namespace

// Opened before the helper is made, which sees the count so; closed once it is joined,
// when it can be in no call.
Node_Pool::Helper_Scope::Helper_Scope() { helpers_.fetch_add(1); }

Node_Pool::Helper_Scope::~Helper_Scope() { helpers_.fetch_sub(1); }

struct Node_Pool::Region {
  char* memory = nullptr;        // REGION_SIZE bytes, aligned to REGION_SIZE
  Region* prev = nullptr;        // in the pool's list of regions
  Region* next = nullptr;
  Slab* given_back = nullptr;    // empty slabs ready to be cut again (linked by Slab::next)
  std::size_t never_cut = 0;     // slabs from this index on were never used
  std::size_t slabs_out = 0;     // slabs held by a size
};

constinit Never_Destroyed<Node_Pool> shared_node_pool;  // Pooled objects may be deleted after main()

Node_Pool::~Node_Pool() {
  for (Region* list : {regions_, spares_}) {
    while (Region* r = list) {
      list = r->next;
      unmap_region(r->memory);
      delete r;
    }
  }
}

void Node_Pool::release_spares() {
  Pool_Lock hold(lock_);
  // The empty slabs kept for a size's next slot go back to their regions first: the
  // stage that follows may want their room for other sizes, and a region they alone
  // held is freed with the spares.
  for (Slab*& head : with_room_) {
    for (Slab* s = head; s;) {
      Slab* next = s->next;
      if (s->in_use == 0) {
        if (s->prev) s->prev->next = s->next;
        else head = s->next;
        if (s->next) s->next->prev = s->prev;
        s->prev = s->next = nullptr;
        s->listed = false;
        give_back_slab(s);
      }
      s = next;
    }
  }
  while (Region* r = spares_) {
    spares_ = r->next;
    unmap_region(r->memory);
    delete r;
  }
  spare_count_ = 0;
}

std::size_t Node_Pool::slots_in_use() const {
  Pool_Lock hold(lock_);
  return in_use_;
}

std::size_t Node_Pool::regions_held() const {
  Pool_Lock hold(lock_);
  return region_count_;
}

std::size_t Node_Pool::spare_regions() const {
  Pool_Lock hold(lock_);
  return spare_count_;
}

Node_Pool::Region* Node_Pool::new_region() {
  Region* r = spares_;
  if (r) {
    spares_ = r->next;
    --spare_count_;
    *r = Region{r->memory};
  } else {
    char* memory = map_region();
    if (!memory) return nullptr;
    r = new Region;
    r->memory = memory;
  }
  poison(r->memory, REGION_SIZE);
  r->next = regions_;
  if (regions_) regions_->prev = r;
  regions_ = r;
  ++region_count_;
  return r;
}

Node_Pool::Slab* Node_Pool::take_slab(std::size_t size_class) {
  Region* r = regions_;
  while (r && !r->given_back && r->never_cut == SLABS_PER_REGION) r = r->next;
  if (!r) r = new_region();
  if (!r) return nullptr;
  char* memory;
  if (Slab* old = r->given_back) {
    r->given_back = old->next;
    memory = reinterpret_cast<char*>(old);
  } else {
    memory = r->memory + r->never_cut++ * SLAB_SIZE;
  }
  ++r->slabs_out;
  unpoison(memory, Slab::header());
  auto* s = new (memory) Slab;
  s->region = r;
  s->slot_size = (size_class + 1) * GRAIN;
  s->size_class = size_class;
  s->never_used = memory + Slab::header();
  s->end = memory + SLAB_SIZE;
  return s;
}

void Node_Pool::give_back_slab(Slab* s) {
  Region* r = s->region;
  s->next = r->given_back;
  r->given_back = s;
  poison(reinterpret_cast<char*>(s) + Slab::header(), SLAB_SIZE - Slab::header());
  if (--r->slabs_out != 0) return;
  if (r->prev) r->prev->next = r->next;
  else regions_ = r->next;
  if (r->next) r->next->prev = r->prev;
  --region_count_;
  if (spare_count_ < SPARE_REGIONS) {
    r->prev = nullptr;
    r->next = spares_;
    spares_ = r;
    ++spare_count_;
    return;
  }
  unmap_region(r->memory);
  delete r;
}

void* Node_Pool::allocate_fully(std::size_t size) {
  if (size == 0 || size > LARGEST_SLOT) throw std::bad_alloc();
  const std::size_t size_class = (size + GRAIN - 1) / GRAIN - 1;
  Pool_Lock hold(lock_);
  Slab*& head = with_room_[size_class];
  if (!head) {
    Slab* s = take_slab(size_class);
    if (!s) throw std::bad_alloc();
    s->listed = true;
    head = s;
  }
  Slab* s = head;
  void* slot;
  if (s->free_slots) {
    slot = s->free_slots;
    unpoison(slot, sizeof(void*));
    s->free_slots = *static_cast<void**>(slot);
  } else {
    slot = s->never_used;
    s->never_used += s->slot_size;
  }
  unpoison(slot, size);
  ++s->in_use;
  ++in_use_;
  if (!s->has_room()) {
    head = s->next;
    if (head) head->prev = nullptr;
    s->next = s->prev = nullptr;
    s->listed = false;
  }
  return slot;
}

void Node_Pool::release_fully(void* slot) noexcept {
  Slab* s = Slab::of(slot);
  Pool_Lock hold(lock_);
  unpoison(slot, s->slot_size);
  *static_cast<void**>(slot) = s->free_slots;
  s->free_slots = slot;
  poison(slot, s->slot_size);
  --s->in_use;
  --in_use_;
  Slab*& head = with_room_[s->size_class];
  if (!s->listed) {
    s->prev = nullptr;
    s->next = head;
    if (head) head->prev = s;
    head = s;
    s->listed = true;
  }
  // An empty slab stays only while it is its size's last slab with room.
  if (s->in_use != 0 || (!s->prev && !s->next)) return;
  if (s->prev) s->prev->next = s->next;
  else head = s->next;
  if (s->next) s->next->prev = s->prev;
  give_back_slab(s);
}


// ---- Pointer_Batches -------------------------------------------------------------

// Each array is preceded by its block's address; the block's header counts its arrays.
struct Pointer_Batches::Block {
  std::size_t live = 0;  // arrays cut from the block and not yet let go
  char* next = nullptr;  // where the next array's head goes
  char* end = nullptr;
  char* start() { return reinterpret_cast<char*>(this + 1); }
};

Pointer_Batches::~Pointer_Batches() {
  if (filling_ && filling_->live == 0) ::operator delete(filling_);
}

void** Pointer_Batches::allocate(std::size_t n) {
  const std::size_t bytes = (n + 1) * sizeof(void*);
  Pool_Lock guard(lock_);
#if NODE_POOL_ASAN
  // A block of its own for every array, so that AddressSanitizer sees each one go.
  auto* own = static_cast<Block*>(::operator new(sizeof(Block) + bytes));
  own->live = 1;
  own->next = own->end = own->start() + bytes;
  *reinterpret_cast<Block**>(own->start()) = own;
  ++blocks_;
  ++in_use_;
  return reinterpret_cast<void**>(own->start()) + 1;
#endif
  if (!filling_ || static_cast<std::size_t>(filling_->end - filling_->next) < bytes) {
    const std::size_t size = std::max(BLOCK_SIZE, sizeof(Block) + bytes);
    Block* b = static_cast<Block*>(::operator new(size));
    b->live = 0;
    b->next = b->start();
    b->end = reinterpret_cast<char*>(b) + size;
    if (filling_ && filling_->live == 0) {
      ::operator delete(filling_);
      --blocks_;
    }
    filling_ = b;
    ++blocks_;
  }
  auto** head = reinterpret_cast<Block**>(filling_->next);
  *head = filling_;
  filling_->next += bytes;
  ++filling_->live;
  ++in_use_;
  return reinterpret_cast<void**>(head + 1);
}

void Pointer_Batches::release(void** array) noexcept {
  if (!array) return;
  Block* b = *(reinterpret_cast<Block**>(array) - 1);
  Pool_Lock guard(lock_);
  --in_use_;
  if (--b->live > 0) return;
  if (b == filling_) {
    b->next = b->start();  // empty: filled again from its start
  } else {
    ::operator delete(b);
    --blocks_;
  }
}

void Pointer_Batches::release_spare() noexcept {
  Pool_Lock guard(lock_);
  if (!filling_ || filling_->live > 0) return;
  ::operator delete(filling_);
  filling_ = nullptr;
  --blocks_;
}

std::size_t Pointer_Batches::arrays_in_use() const {
  Pool_Lock guard(lock_);
  return in_use_;
}

std::size_t Pointer_Batches::blocks_held() const {
  Pool_Lock guard(lock_);
  return blocks_;
}
