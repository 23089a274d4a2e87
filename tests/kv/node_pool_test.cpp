#include "kv/kvtxlib/node_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Enough slots of one size to fill several slabs and more than one region.
constexpr std::size_t SLOT = 96;
constexpr std::size_t MANY = 2 * Node_Pool::REGION_SIZE / SLOT;

TEST(NodePool, AReleasedSlotIsTheNextOneOfItsSizeOnly) {
  Node_Pool pool;
  void* a = pool.allocate(SLOT);
  void* b = pool.allocate(SLOT);
  pool.release(a);
  void* other_size = pool.allocate(SLOT + Node_Pool::GRAIN);
  EXPECT_NE(other_size, a);
  EXPECT_EQ(pool.allocate(SLOT - 1), a);  // the same 16-byte step
  EXPECT_EQ(pool.slots_in_use(), 3u);
  for (void* p : {a, b, other_size}) pool.release(p);
  EXPECT_EQ(pool.slots_in_use(), 0u);
}

TEST(NodePool, SlotsOfEverySizeAreAlignedAndApart) {
  Node_Pool pool;
  std::vector<std::pair<unsigned char*, std::size_t>> slots;
  for (std::size_t size = 1; size <= Node_Pool::LARGEST_SLOT; size += 7) {
    auto* p = static_cast<unsigned char*>(pool.allocate(size));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % Node_Pool::GRAIN, 0u) << size;
    std::memset(p, int(size & 0xFF), size);
    slots.emplace_back(p, size);
  }
  for (const auto& [p, size] : slots) {
    const bool intact = std::all_of(p, p + size, [&](unsigned char c) { return c == (size & 0xFF); });
    EXPECT_TRUE(intact) << "slot of " << size << " bytes was overwritten";
  }
  for (const auto& slot : slots) pool.release(slot.first);
}

// A helper thread within its scope and the first thread making and letting go of slots
// at once, on the quick paths and the full ones (slabs filling and emptying): no slot is
// handed to both, and the pool ends as empty as it began.
TEST(NodePool, TwoThreadsSharingThePoolNeverGetTheSameSlot) {
  Node_Pool pool;
  const auto work = [&pool](unsigned char mark, bool& intact) {
    std::vector<unsigned char*> held;
    for (int round = 0; round < 2000; ++round) {
      for (std::size_t i = 0; i < 300; ++i) {
        const std::size_t size = 16 + (i % 5) * 48;
        auto* p = static_cast<unsigned char*>(pool.allocate(size));
        std::memset(p, mark, 16);
        held.push_back(p);
      }
      for (unsigned char* p : held) {
        intact = intact && std::all_of(p, p + 16, [mark](unsigned char c) { return c == mark; });
        pool.release(p);
      }
      held.clear();
    }
  };
  bool helper_intact = true, first_intact = true;
  {
    Node_Pool::Helper_Scope shared;
    std::thread helper(work, 0xA5, std::ref(helper_intact));
    work(0x5A, first_intact);
    helper.join();
  }
  EXPECT_TRUE(helper_intact);
  EXPECT_TRUE(first_intact);
  EXPECT_EQ(pool.slots_in_use(), 0u);
}

// A slab's last slot, its first slot freed again and its emptying are where a slab
// leaves and rejoins its size's list.
TEST(NodePool, AFullSlabTakesItsReleasedSlotsAgainFirst) {
  Node_Pool pool;
  const auto slab_of = [](void* p) { return reinterpret_cast<std::uintptr_t>(p) / Node_Pool::SLAB_SIZE; };
  std::vector<void*> first;  // every slot of the first slab
  void* next = pool.allocate(SLOT);
  const auto slab = slab_of(next);
  while (slab_of(next) == slab) {
    first.push_back(next);
    next = pool.allocate(SLOT);
  }
  ASSERT_GT(first.size(), 2u);
  EXPECT_EQ(std::set<void*>(first.begin(), first.end()).size(), first.size());
  // Released, a slot of the full slab is the next one handed out, then the second slab
  // goes on where it stood.
  pool.release(first[1]);
  EXPECT_EQ(pool.allocate(SLOT), first[1]);
  void* after = pool.allocate(SLOT);
  EXPECT_EQ(slab_of(after), slab_of(next));
  EXPECT_NE(after, next);
  // Emptied, the first slab goes; the second is the size's last with room and stays.
  for (void* p : first) pool.release(p);
  EXPECT_EQ(pool.slots_in_use(), 2u);
  for (void* p : {next, after}) pool.release(p);
  EXPECT_EQ(pool.slots_in_use(), 0u);
  EXPECT_EQ(pool.regions_held(), 1u);
  void* again = pool.allocate(SLOT);
  EXPECT_EQ(again, after);  // its latest released slot
  pool.release(again);
}

TEST(NodePool, EmptiedRegionsAreFreedAndTheRestReused) {
  Node_Pool pool;
  std::vector<void*> slots;
  for (std::size_t i = 0; i < MANY; ++i) slots.push_back(pool.allocate(SLOT));
  EXPECT_GE(pool.regions_held(), 2u);
  // Releasing in another order than allocated still finds each slot's slab.
  std::reverse(slots.begin(), slots.begin() + std::ptrdiff_t(MANY / 2));
  for (void* p : slots) pool.release(p);
  EXPECT_EQ(pool.slots_in_use(), 0u);
  EXPECT_LE(pool.regions_held(), 1u);  // at most the spare slab's region stays

  // A second round of the same and of another size fits where the first one was.
  for (std::size_t i = 0; i < MANY; ++i) slots[i] = pool.allocate(i % 2 ? SLOT : 2 * SLOT);
  for (void* p : slots) pool.release(p);
  EXPECT_LE(pool.regions_held(), 2u);  // one spare slab per size
}

TEST(NodePool, EmptiedRegionsAreKeptUpToTheSpareCountAndTakenFirst) {
  Node_Pool pool;
  std::vector<void*> slots;
  const std::size_t per_region = Node_Pool::REGION_SIZE / SLOT;
  for (std::size_t i = 0; i < (Node_Pool::SPARE_REGIONS + 2) * per_region; ++i) slots.push_back(pool.allocate(SLOT));
  ASSERT_GT(pool.regions_held(), Node_Pool::SPARE_REGIONS + 1);
  for (void* p : slots) pool.release(p);
  EXPECT_LE(pool.regions_held(), 1u);
  EXPECT_EQ(pool.spare_regions(), Node_Pool::SPARE_REGIONS);  // the others were freed

  // The next region needed is a kept one.
  slots.clear();
  for (std::size_t i = 0; i < per_region; ++i) slots.push_back(pool.allocate(SLOT));
  EXPECT_LT(pool.spare_regions(), Node_Pool::SPARE_REGIONS);
  for (void* p : slots) pool.release(p);
  EXPECT_EQ(pool.slots_in_use(), 0u);

  // Released spares are gone; the next region is mapped anew and works.
  pool.release_spares();
  EXPECT_EQ(pool.spare_regions(), 0u);
  const std::size_t held = pool.regions_held();
  slots.clear();
  for (std::size_t i = 0; i < per_region; ++i) {
    slots.push_back(pool.allocate(SLOT));
    std::memset(slots.back(), 0x5A, SLOT);
  }
  EXPECT_GT(pool.regions_held(), held);
  for (void* p : slots) pool.release(p);
  EXPECT_EQ(pool.slots_in_use(), 0u);
}

TEST(NodePool, ReleasingSparesGivesBackTheSlabsKeptForTheirSizes) {
  Node_Pool pool;
  void* kept = pool.allocate(SLOT);
  void* b = pool.allocate(2 * SLOT);
  pool.release(b);  // its slab stays, empty, for the next slot of its size
  pool.release_spares();
  EXPECT_EQ(pool.regions_held(), 1u);
  void* c = pool.allocate(3 * SLOT);
  EXPECT_EQ(c, b);  // another size takes the slab given back
  for (void* p : {kept, c}) pool.release(p);

  // A region held only by such a slab goes.
  pool.release_spares();
  EXPECT_EQ(pool.regions_held(), 0u);
  EXPECT_EQ(pool.spare_regions(), 0u);
  EXPECT_EQ(pool.slots_in_use(), 0u);
}

struct Small_Node : Pooled {
  virtual ~Small_Node() = default;
  std::uint64_t value = 7;
};
struct Large_Node final : Small_Node {
  char payload[Node_Pool::LARGEST_SLOT + 1] = {};
};

TEST(NodePool, PooledClassesUseTheSharedPoolUpToItsLargestSlot) {
  Node_Pool& shared = Node_Pool::shared();
  const std::size_t before = shared.slots_in_use();
  const std::size_t pooled = Pooled::uses_pool(sizeof(Small_Node)) ? 1 : 0;  // none under ASan
  std::unique_ptr<Small_Node> small = std::make_unique<Small_Node>();
  EXPECT_EQ(shared.slots_in_use(), before + pooled);
  EXPECT_FALSE(Pooled::uses_pool(sizeof(Large_Node)));
  std::unique_ptr<Small_Node> large = std::make_unique<Large_Node>();  // the general heap
  EXPECT_EQ(shared.slots_in_use(), before + pooled);
  large.reset();  // deleted through the base: the object's own size picks the heap
  small.reset();
  EXPECT_EQ(shared.slots_in_use(), before);
}

TEST(NodePool, PoolAllocatorArraysComeFromThePoolUpToItsLargestSlot) {
  Node_Pool& shared = Node_Pool::shared();
  const std::size_t before = shared.slots_in_use();
  constexpr std::size_t fits = Node_Pool::LARGEST_SLOT / sizeof(std::uint64_t);
  const std::size_t pooled = Pooled::uses_pool(fits * sizeof(std::uint64_t)) ? 1 : 0;  // none under ASan
  {
    std::vector<std::uint64_t, Pool_Allocator<std::uint64_t>> v;
    v.reserve(fits);
    for (std::size_t i = 0; i < fits; ++i) v.push_back(i);
    EXPECT_EQ(shared.slots_in_use(), before + pooled);
    v.push_back(fits);  // grown beyond the largest slot: the general heap, the slot given back
    EXPECT_EQ(shared.slots_in_use(), before);
    for (std::size_t i = 0; i <= fits; ++i) ASSERT_EQ(v[i], i);
    v.resize(2);
    v.shrink_to_fit();  // back into the pool
    EXPECT_EQ(shared.slots_in_use(), before + pooled);
    EXPECT_EQ(v[1], 1u);
  }
  EXPECT_EQ(shared.slots_in_use(), before);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(NodePoolDeathTest, UseOfAReleasedSlotIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Node_Pool pool;
        auto* p = static_cast<volatile std::uint64_t*>(pool.allocate(sizeof(std::uint64_t)));
        *p = 1;
        pool.release(const_cast<std::uint64_t*>(p));
        *p = 2;
      },
      "use-after-poison");
}
#endif

// Arrays cut from blocks: each holds its pointers apart from the others; a block goes
// when its last array goes, whatever the order, and the block being filled is reused;
// an array larger than a block gets a block of its own; the empty block being filled
// goes when asked.
TEST(PointerBatches, BlocksGoWithTheirLastArrayInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;  // pointers per array, allocated in this order
    bool reverse;                    // released last first (else first first)
  };
  const std::size_t per_block = Pointer_Batches::BLOCK_SIZE / (24 * sizeof(void*));
  const std::vector<Case> cases = {
      {"one array", {23}, false},
      {"several blocks, first first", std::vector<std::size_t>(5 * per_block, 23), false},
      {"several blocks, last first", std::vector<std::size_t>(5 * per_block, 23), true},
      {"mixed sizes", {7, 23, 1, 23, 300, 7, 2 * Pointer_Batches::BLOCK_SIZE / sizeof(void*), 23}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pointer_Batches batches;
    std::vector<void**> arrays;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      void** a = batches.allocate(c.sizes[i]);
      for (std::size_t k = 0; k < c.sizes[i]; ++k) a[k] = reinterpret_cast<void*>(i * 1000 + k);
      arrays.push_back(a);
    }
    EXPECT_EQ(batches.arrays_in_use(), c.sizes.size());
    for (std::size_t i = 0; i < arrays.size(); ++i)
      for (std::size_t k = 0; k < c.sizes[i]; ++k)
        ASSERT_EQ(arrays[i][k], reinterpret_cast<void*>(i * 1000 + k)) << "array " << i;
    if (c.reverse) std::reverse(arrays.begin(), arrays.end());
    for (void** a : arrays) batches.release(a);
    EXPECT_EQ(batches.arrays_in_use(), 0u);
    EXPECT_LE(batches.blocks_held(), 1u);  // at most the block being filled
    void** again = batches.allocate(3);
    EXPECT_LE(batches.blocks_held(), 1u);
    batches.release_spare();  // an array in use keeps its block
    EXPECT_EQ(batches.blocks_held(), 1u);
    batches.release(again);
    batches.release_spare();  // the empty block being filled goes; the next array makes another
    EXPECT_EQ(batches.blocks_held(), 0u);
    void** after = batches.allocate(5);
    after[4] = after;
    EXPECT_EQ(batches.blocks_held(), 1u);
    batches.release(after);
  }
}

}  // namespace
