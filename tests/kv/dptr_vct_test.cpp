// Dptr_vct: growth by twice the count, insertion and removal moving the tail, and the
// slots that growth adds holding zero bytes.
#include "kv/kvtxlib/dptr_vct.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the counted elements and leaves out the spare slots.
std::vector<int> contents(const Dptr_vct<int>& v) {
  std::vector<int> out;
  for (uint32_t i = 0; i < v.count(); ++i) out.push_back(*v[i]);
  return out;
}

TEST(DptrVct, AddGrowsByTwiceTheCount) {
  Dptr_vct<int> v(1);
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(v.add(i), uint32_t(i + 1));
    capacities.push_back(v.capacity());
  }
  // A full vector adds twice its count to its capacity: 1 becomes 3, 3 becomes 9 and 9 becomes 27.
  // The first 1 is the step, since twice a count of zero would add nothing.
  EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 3, 3, 9, 9, 9, 9, 9, 9, 27}));
  EXPECT_EQ(contents(v), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The spare slots can be read through the index operator up to the capacity, which is what makes
  // this check possible.
  for (uint32_t i = v.count(); i < v.capacity(); ++i) EXPECT_EQ(*v[i], 0) << i;
}

TEST(DptrVct, StepOfZeroCountsAsOneAndStepLeadsAnEmptyVector) {
  Dptr_vct<int> zero(0);
  EXPECT_EQ(zero.step(), 1u);
  EXPECT_EQ(zero.current(), -1);
  Dptr_vct<int> eight(8);
  // From an empty vector the step sets the first capacity, so one element already brings room for
  // eight.
  eight.add(1);
  EXPECT_EQ(eight.capacity(), 8u);
}

TEST(DptrVct, InsertCases) {
  struct Row {
    const char* name;
    std::vector<int> start;
    uint32_t at;
    std::vector<int> expected;
  };
  // An insertion beyond the end fills the gap with zeros and makes the count one more than the
  // index: at 6 in three elements gives seven.
  const Row rows[] = {
      {"at 5 on an empty vector", {}, 5, {0, 0, 0, 0, 0, 42}},
      {"at 0 shifts three up", {1, 2, 3}, 0, {42, 1, 2, 3}},
      {"in the middle", {1, 2, 3}, 2, {1, 2, 42, 3}},
      {"at the end", {1, 2, 3}, 3, {1, 2, 3, 42}},
      {"beyond the end", {1, 2, 3}, 6, {1, 2, 3, 0, 0, 0, 42}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Dptr_vct<int> v(1);
    for (int x : row.start) v.add(x);
    int* slot = v.insert(row.at, 42);
    // The returned pointer must be the slot in the array as it is after any growth, not in the one
    // left behind.
    EXPECT_EQ(slot, v[row.at]);
    EXPECT_EQ(contents(v), row.expected);
    EXPECT_LE(v.count(), v.capacity());
  }
}

TEST(DptrVct, InsertOfAnElementOfTheSameVector) {
  Dptr_vct<int> v(1);
  v.add(7);  // full: inserting must first move the array
  // The argument refers into the array that is about to move, so insert has to take the value
  // before it lets go of the old memory.
  v.insert(0, *v[0]);
  v.add(*v[1]);
  EXPECT_EQ(contents(v), (std::vector<int>{7, 7, 7}));
}

TEST(DptrVct, RemoveAndSetCount) {
  Dptr_vct<int> v(1);
  v.add(1);
  v.remove(0);
  EXPECT_EQ(v.count(), 0u);
  for (int i = 1; i <= 4; ++i) v.add(i);
  // Removal takes an index, not a value, and closes the gap: 3 and 4 move down one place.
  v.remove(1);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 3, 4}));
  v.remove(2);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 3}));
  int* array = v.data();
  uint32_t capacity = v.capacity();
  // Sets the count alone; the array and its capacity stay for the next elements, unlike free()
  // below, which gives both up.
  v.set_count(0);
  v.add(9);
  EXPECT_EQ(v.data(), array);  // reused, not reallocated
  EXPECT_EQ(v.capacity(), capacity);
  EXPECT_EQ(contents(v), (std::vector<int>{9}));
  v.free();
  EXPECT_EQ(v.data(), nullptr);
  EXPECT_EQ(v.capacity(), 0u);
  v.add(5);
  EXPECT_EQ(contents(v), (std::vector<int>{5}));
}

int compare_ints(const void* a, const void* b) {
  int x = *static_cast<const int*>(a);
  int y = *static_cast<const int*>(b);
  // A plain x - y could overflow for values far apart; the two comparisons give -1, 0 or 1 for any
  // pair.
  return (x > y) - (x < y);
}

TEST(DptrVct, SortRemembersItsCompare) {
  Dptr_vct<int> v(1);
  for (int x : {5, 3, 9, 1}) v.add(x);
  v.sort(compare_ints);
  EXPECT_EQ(contents(v), (std::vector<int>{1, 3, 5, 9}));
  // The vector keeps the function it was sorted with and hands it back through compare().
  EXPECT_EQ(v.compare(), &compare_ints);
}

TEST(DptrVct, HoldsPointersWithoutOwningThem) {
  int a = 1, b = 2;
  {
    Dptr_vct<int*> v(1);
    v.add(&a);
    v.add(&b);
    EXPECT_EQ(*v[1], &b);
  }  // freeing the vector leaves the pointees alone
  EXPECT_EQ(a + b, 3);
}

}  // namespace
