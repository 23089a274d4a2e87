/*
 * Exercises a growing array that the caller holds as a plain element pointer, while its count,
 * capacity and element size are read back through functions. Calls that may allocate take the
 * address of that pointer, since the block can move, and freeing sets it to null. Adding returns
 * the new count, with 0 for failure, and growing returns whether the room is there. The tests
 * cover normal growth, null arrays, zero filling and growth that cannot succeed.
 */
#include "kv/kvtxlib/kv_darr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The first add makes room for step elements, and each time the array is full, twice the count is
// added: with step 2 it goes 2, 2 + 4 = 6, 6 + 12 = 18.
TEST(Darr, CapacityGrowsByStepThenDoublesTheCount) {
  struct Row { const char* name; int step; std::vector<int> capacities; };
  const Row rows[] = {
      {"step 2 gives 2, 6, 18", 2, {2, 2, 6, 6, 6, 6, 18}},
      {"step 0 counts as 1", 0, {1, 3, 3, 9}},
      {"negative step counts as 1", -5, {1, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    int* arr = nullptr;
    darr_create(&arr, r.step);
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(darr_count(arr), 0);
    EXPECT_EQ(darr_capacity(arr), 0);
    for (size_t i = 0; i < r.capacities.size(); ++i) {
      const int value = static_cast<int>(i) * 7;
      EXPECT_EQ(darr_add(&arr, &value), static_cast<int>(i) + 1);
      EXPECT_EQ(darr_capacity(arr), r.capacities[i]);
    }
    for (size_t i = 0; i < r.capacities.size(); ++i) EXPECT_EQ(arr[i], static_cast<int>(i) * 7);
    darr_free(&arr);
    EXPECT_EQ(arr, nullptr);
  }
}

TEST(Darr, NullArrayIsAcceptedEverywhere) {
  void* arr = nullptr;
  const int value = 1;
  EXPECT_EQ(darr_add(&arr, &value), 0);
  EXPECT_EQ(arr, nullptr);
  EXPECT_FALSE(darr_grow(&arr, 10));
  EXPECT_EQ(arr, nullptr);
  EXPECT_EQ(darr_count(arr), 0);
  EXPECT_EQ(darr_set_count(arr, 3), 0);
  darr_free(&arr);
  EXPECT_EQ(arr, nullptr);
}

TEST(Darr, AddWithoutElementLeavesAZeroSlotAndGrowZeroFills) {
  double* arr = nullptr;
  darr_create(&arr, 4);
  const double one = 1.5;
  darr_add(&arr, &one);
  EXPECT_EQ(darr_add(&arr, static_cast<const double*>(nullptr)), 2);
  EXPECT_EQ(arr[1], 0.0);
  // The room asked for is added to the capacity and not to the count: 4 + 100 = 104, though only 2
  // elements are in use.
  EXPECT_TRUE(darr_grow(&arr, 100));
  EXPECT_EQ(darr_capacity(arr), 104);
  EXPECT_EQ(darr_count(arr), 2);
  EXPECT_EQ(arr[0], 1.5);
  for (int i = 2; i < 104; ++i) EXPECT_EQ(arr[i], 0.0);
  darr_free(&arr);
}

TEST(Darr, AllocGivesZeroedElementsInUse) {
  struct Entry { double value; char name[104]; };
  Entry* arr = nullptr;
  darr_alloc(&arr, 2, 3);
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(darr_count(arr), 3);
  EXPECT_EQ(darr_capacity(arr), 3);
  EXPECT_EQ(darr_elem_size(arr), static_cast<int>(sizeof(Entry)));
  EXPECT_EQ(arr[2].value, 0.0);
  EXPECT_EQ(arr[2].name[0], 0);
  Entry e{2.0, "x"};
  // The three allocated elements already count as used, so the new one lands at index 3. The array
  // was full, hence 3 + 6 = 9.
  EXPECT_EQ(darr_add(&arr, &e), 4);
  EXPECT_EQ(darr_capacity(arr), 9);
  EXPECT_STREQ(arr[3].name, "x");
  darr_free(&arr);
}

TEST(Darr, FailedGrowthKeepsTheArrayAndSaysSo) {
  // Element size times capacity past the 32-bit fields cannot be had, as when the
  // memory runs out: the array stays as it was, elements and all, and the caller hears.
  struct Row { const char* name; int step; int added_before; };
  // Elements are 2^20 bytes, so 2^12 of them need 2^32 bytes, one more than 32 bits can hold.
  // Creating the array still works, because no room for elements is taken before the first add.
  const Row rows[] = {
      {"grow on an array holding an element", 1, 1},
      {"first add growing by a step too large", 1 << 12, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    void* arr = nullptr;
    darr_create(&arr, 1 << 20, r.step);
    ASSERT_NE(arr, nullptr);
    std::vector<char> element(1 << 20, 'k');
    for (int i = 0; i < r.added_before; ++i) ASSERT_EQ(darr_add(&arr, element.data()), i + 1);
    void* before = arr;
    const int capacity = darr_capacity(arr);
    if (r.added_before > 0) {
      EXPECT_FALSE(darr_grow(&arr, 1 << 12));
    } else {
      EXPECT_EQ(darr_add(&arr, element.data()), 0) << "nothing was added";
    }
    ASSERT_EQ(arr, before) << "the array is kept";
    EXPECT_EQ(darr_count(arr), r.added_before);
    EXPECT_EQ(darr_capacity(arr), capacity);
    if (r.added_before > 0) {
      // Looks at the last byte of the element, so a block cut short would be noticed.
      EXPECT_EQ(static_cast<char*>(arr)[(1 << 20) - 1], 'k');
    }
    darr_free(&arr);
  }
}

TEST(Darr, GrowReportsWhetherTheRoomIsThere) {
  int* arr = nullptr;
  EXPECT_FALSE(darr_grow(&arr, 4)) << "no array, no room";
  darr_create(&arr, 1);
  EXPECT_TRUE(darr_grow(&arr, 4));
  // An explicit request is met exactly and the step of 1 plays no part.
  EXPECT_EQ(darr_capacity(arr), 4);
  EXPECT_TRUE(darr_grow(&arr, 0)) << "nothing asked, nothing missing";
  EXPECT_EQ(darr_capacity(arr), 4);
  darr_free(&arr);
}

TEST(Darr, ElementSizeZeroMakesNoArray) {
  void* arr = nullptr;
  darr_create(&arr, 0, 1);
  EXPECT_EQ(arr, nullptr);
}

TEST(Darr, HolderFreesAndSetCountClamps) {
  Darr_Holder<int> holder(2);
  for (int i = 0; i < 5; ++i) darr_add(holder.handle(), &i);
  EXPECT_EQ(holder.count(), 5);
  EXPECT_EQ(holder[4], 4);
  // Five adds with step 2 leave a capacity of 6, so asking for 100 gives 6; a negative count
  // becomes 0.
  EXPECT_EQ(darr_set_count(holder.data(), 100), darr_capacity(holder.data()));
  EXPECT_EQ(darr_set_count(holder.data(), -1), 0);
}

}  // namespace
