// KvBuff: appends at the end, little-endian integers, readers that fall back to the
// caller's default, and the buffer that may not grow.
#include "kv/kvtxlib/kv_buff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(KvBuff, PutAndGetRoundTrip) {
  KvBuff b;
  b.put_int(-2);
  b.put_uint(0x01020304u);
  b.put_byte(1);
  b.add_byte(0);
  b.put_block("xyz", 3);
  ASSERT_EQ(b.length(), 4u + 4u + 2u + 3u);
  const uint8_t expected[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 1, 0, 'x', 'y', 'z'};
  EXPECT_EQ(std::memcmp(b.data(), expected, sizeof expected), 0);

  EXPECT_EQ(b.get_int(7), -2);
  EXPECT_EQ(b.get_uint(7), 0x01020304u);
  EXPECT_TRUE(b.get_bool(false));
  EXPECT_FALSE(b.get_bool(true));
  EXPECT_EQ(b.remaining(), 3u);
  EXPECT_EQ(b.get_int(99), 99);  // three bytes left: the default, position unchanged
  EXPECT_EQ(b.remaining(), 3u);
  EXPECT_TRUE(b.get_bool(false));
  EXPECT_TRUE(b.get_bool(false));
  EXPECT_TRUE(b.get_bool(false));
  EXPECT_FALSE(b.get_bool(false));  // exhausted
  EXPECT_TRUE(b.get_bool(true));
  EXPECT_EQ(b.get_uint(5), 5u);
}

TEST(KvBuff, ReadPositionSurvivesGrowth) {
  KvBuff b;
  b.put_int(11);
  EXPECT_EQ(b.get_int(0), 11);
  for (int i = 0; i < 1000; ++i) b.put_int(i);  // reallocates many times
  EXPECT_EQ(b.get_int(-1), 0);
  EXPECT_EQ(b.get_int(-1), 1);
  b.rewind();
  EXPECT_EQ(b.get_int(-1), 11);
  b.set_read_pos(4 + 4 * 999);
  EXPECT_EQ(b.get_int(-1), 999);
  EXPECT_EQ(b.get_int(-1), -1);
}

TEST(KvBuff, GrowthAndBlocks) {
  KvBuff b;
  b.add_byte(1);
  EXPECT_EQ(b.capacity(), 2u);  // (0 + 1) x 2
  b.add_byte(2);
  b.add_byte(3);
  EXPECT_EQ(b.capacity(), 6u);  // (2 + 1) x 2
  uint8_t* at = b.put_block_at(4, nullptr);  // room only
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at, b.data() + 3);
  EXPECT_EQ(b.length(), 7u);
  EXPECT_GE(b.capacity(), b.length());
  b.put_block("a", 0);
  b.put_block("a", -5);
  EXPECT_EQ(b.length(), 7u);
  b.clear();
  EXPECT_EQ(b.length(), 0u);
  EXPECT_EQ(b.get_int(-3), -3);
}

TEST(KvBuff, AttachedBytesAreReadButNeverGrownOrFreed) {
  const uint8_t bytes[] = {5, 0, 0, 0, 1};
  KvBuff b;
  b.put_int(1);
  b.attach(bytes, sizeof bytes);
  EXPECT_FALSE(b.is_growable());
  EXPECT_EQ(b.get_int(0), 5);
  EXPECT_TRUE(b.get_bool(false));
  EXPECT_THROW(b.put_int(1), KvReadException);
  EXPECT_THROW(b.add_byte(1), KvReadException);
  EXPECT_THROW(b.put_block("x", 1), KvReadException);
  b.clear();  // forgets the foreign bytes and may grow again
  EXPECT_TRUE(b.is_growable());
  b.put_int(3);
  EXPECT_EQ(b.get_int(0), 3);
}

}  // namespace
