// Small records: the packed date, the 293-byte record-file header and the 64-bit
// identifiers made from UUIDs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>

#include "kv/kvtxlib/kv_date.h"
#include "kv/kvtxlib/kv_uid.h"
#include "kv/kvtxlib/rec_file_header.h"
#include "platform/win/uuid.h"

namespace {

TEST(ShortDate, PackedBits) {
  Kv_Short_Date d(2016, 3, 7);
  // The year counts from 2000 and sits above the day, with the month lowest: 16 << 9 is 8192, 7 <<
  // 4 is 112, plus 3 makes 8307.
  EXPECT_EQ(d.packed(), 16 << 9 | 7 << 4 | 3);
  EXPECT_EQ(d.year(), 2016);
  EXPECT_EQ(d.month(), 3);
  EXPECT_EQ(d.day(), 7);
  EXPECT_TRUE(d.is_set());
  EXPECT_FALSE(Kv_Short_Date().is_set());
  EXPECT_EQ(Kv_Short_Date::from_packed(d.packed()), d);
  EXPECT_EQ(Kv_Short_Date(2127, 12, 31).year(), 2127);
}

TEST(ShortDate, SitsAtAnyOffsetOfAPackedRecord) {
#pragma pack(push, 1)
  struct Price {
    uint8_t code;
    Kv_Short_Date date;  // offset 1: odd
  };
#pragma pack(pop)
  static_assert(offsetof(Price, date) == 1);
  Price p{1, Kv_Short_Date(2024, 2, 29)};
  EXPECT_EQ(p.date.day(), 29);  // read through a misaligned member, no sanitizer report
  // The low byte comes first in the record. For this date it is 0xD2: 29 << 4 | 2 is 0x1D2, and
  // the year starts at bit 9, above this byte.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&p)[1], uint8_t(p.date.packed()));
}

TEST(RecFileHeader, DefaultsAtTheirOffsets) {
  Rec_File_Header h(43, 7, "Kosztorys");
  const uint8_t* b = h.bytes();
  EXPECT_EQ(b[0], 0x4B);  // magic 0x564B, little-endian
  EXPECT_EQ(b[1], 0x56);
  EXPECT_EQ(b[2], 43);
  EXPECT_EQ(b[3], 7);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[5], 1);  // second version word
  EXPECT_EQ(b[6], 0);
  EXPECT_EQ(b[7], 0);  // open count
  EXPECT_EQ(b[8], 0);  // flags
  EXPECT_EQ(std::memcmp(b + 9, "Kosztorys", 9), 0);
  for (int i = 9 + 9; i < 28; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_NE(b[28], 0);  // the maker's notice
  EXPECT_EQ(b[28 + 29], 0);
  for (int i = 58; i < 293; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(h.title(), "Kosztorys");
}

TEST(RecFileHeader, DefaultTitleAndLongTitleCutToNineteenBytes) {
  Rec_File_Header plain;
  EXPECT_EQ(plain.kind(), 0);
  EXPECT_EQ(plain.version(), 1);
  EXPECT_EQ(plain.title(), "KV_FILE");
  Rec_File_Header longer(1, 1, "0123456789abcdefghijXYZ");
  EXPECT_EQ(longer.title(), "0123456789abcdefghi");
  // The title field is bytes 9 to 27, 19 in all, and the notice follows at 28. A full title has no
  // terminating zero, so reading it has to stop by count.
  EXPECT_NE(longer.bytes()[28], '\0');  // the title did not run into the notice
  EXPECT_EQ(longer.notice(), plain.notice());
}

TEST(RecFileHeader, FlagsKeepTheirBits) {
  Rec_File_Header h;
  h.set_flag_field(5);
  h.set_flag(true);
  EXPECT_EQ(h.flags(), 0x85);
  // The field owns the low three bits and set_flag owns bit 7: 0xFF is cut to 7, and 0x80 from the
  // earlier call stays, giving 0x87.
  h.set_flag_field(0xFF);
  EXPECT_EQ(h.flags(), 0x87);  // bits 3-6 stay zero
  h.set_flag(false);
  EXPECT_EQ(h.flags(), 0x07);
  h.set_open_count(3);
  EXPECT_EQ(h.bytes()[7], 3);
}

TEST(Uid64, IdentifiersAreDistinctAndCarryTheirCheckWord) {
  std::set<uint64_t> seen;
  for (int i = 0; i < 100; ++i) {
    uint64_t id = 0;
    ASSERT_TRUE(make_checked_uid64(&id));
    EXPECT_TRUE(uid64_is_checked(id));
    EXPECT_EQ(uint16_t(id >> 48), uid64_check_word(id));
    seen.insert(id);
    uint64_t plain = 0;
    ASSERT_TRUE(make_uid64(&plain));
    EXPECT_NE(plain, 0u);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_FALSE(uid64_is_checked(0));
  // The check word is taken while the last word is 4, then the final xor turns that into 5 and the
  // leading 0001 alters the top word, so the two no longer agree.
  EXPECT_FALSE(uid64_is_checked(0x0001000200030004ull ^ (uint64_t(uid64_check_word(0x0000000200030004ull)) << 48) ^ 1));
}

TEST(Uid64, NoUuidGivesZeroAndFalse) {
  // This switch stays on until it is turned off below. The checks between are EXPECT, not ASSERT,
  // so a failing one still reaches that line and later tests get their UUIDs.
  win::uuid_fail_for_tests(true);
  uint64_t id = 123;
  EXPECT_FALSE(make_uid64(&id));
  EXPECT_EQ(id, 0u);
  id = 123;
  EXPECT_FALSE(make_checked_uid64(&id));
  EXPECT_EQ(id, 0u);
  win::uuid_fail_for_tests(false);
  EXPECT_TRUE(make_uid64(&id));
}

TEST(Uid64, UuidIsVersionFour) {
  win::UUID u;
  ASSERT_EQ(win::UuidCreate(&u), win::RPC_S_OK);
  // The version is the top four bits of Data3, and the variant is the top two bits of Data4[0],
  // binary 10.
  EXPECT_EQ(u.Data3 >> 12, 4);
  EXPECT_EQ(u.Data4[0] >> 6, 2);
}

}  // namespace
