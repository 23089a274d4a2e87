/*
 * Exercises files that are reached by number, in memory or on disk, and the record-file close,
 * block heap and page cache that work on those numbers. The vfile_ calls take a number of either
 * kind, so the heap and cache tests run on memory files. A closed number is handed out again, so
 * pages cached for one file must not outlive its close. The heap keeps its list heads in a Kv_Heap
 * and its block headers and links in the file; the cache holds changed pages until a flush, an
 * eviction or a close writes them.
 */
#include "kv/kvtxlib/kv_recfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kv/kvtxlib/kv_log.h"
#include "platform/win/codepage.h"
#include "support/temp_dir.h"
#include "support/test_log_folder.h"
#include "support/utf16_text.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Temp_Dir;


TEST(MemoryFile, WritesGrowSizeAndCapacityInWholeBlocks) {
  const int n = vfile_open_memory();
  ASSERT_GE(n, 0);
  EXPECT_EQ(vfile_size(n), 0);
  EXPECT_EQ(vfile_write(n, "abc", 3), 3);
  EXPECT_EQ(vfile_entry(n)->capacity, 8192);
  EXPECT_EQ(vfile_entry(n)->dirty, 1);
  // A write past the end leaves a zero gap.
  EXPECT_EQ(vfile_write_at(n, 10000, "z", 1), 1);
  EXPECT_EQ(vfile_size(n), 10001);
  EXPECT_EQ(vfile_entry(n)->capacity, 16384);
  char buf[8] = {};
  EXPECT_EQ(vfile_read_at(n, 1, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), std::string("bc\0\0", 4));
  EXPECT_EQ(vfile_entry(n)->pos, 5) << "reading advances";
  EXPECT_EQ(vfile_read_at(n, 10000, buf, 8), 1) << "min(len, size - pos)";
  EXPECT_EQ(vfile_read_at(n, 10001, buf, 8), 0) << "at the end";
  EXPECT_EQ(vfile_read_at(n, -1, buf, 8), 0) << "negative position";
  EXPECT_EQ(vfile_write_at(n, -1, "x", 1), -1);
  vfile_close(n);
  EXPECT_EQ(vfile_entry(n), nullptr);
}

TEST(MemoryFile, SeekAndSetSize) {
  const int n = vfile_open_memory();
  ASSERT_EQ(vfile_write(n, "0123456789", 10), 10);
  struct Row { const char* name; int32_t offset; int origin; int32_t pos; };
  // The rows run in order on one file, since origin 1 counts from where the row before left it: 3,
  // then 3 + 2 = 5, then 10 - 1 = 9. The last would land at 9 - 20 = -11.
  const Row rows[] = {
      {"from the start", 3, 0, 3},
      {"from the current position", 2, 1, 5},
      {"from the end", -1, 2, 9},
      {"before the start is refused", -20, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(vfile_seek(n, r.offset, r.origin), r.pos);
  }
  EXPECT_EQ(vfile_set_size(n, 4), 0);
  EXPECT_EQ(vfile_size(n), 4);
  EXPECT_EQ(vfile_set_size(n, 8), 0);
  char buf[8];
  ASSERT_EQ(vfile_read_at(n, 0, buf, 8), 8);
  EXPECT_EQ(std::string(buf, 8), std::string("0123\0\0\0\0", 8)) << "grown room reads as zero, not old bytes";
  vfile_close(n);
}

// The answer depends on the call and on the number: a negative number has size 0, while 1000,
// which names no open file, gives -1, as does a disk seek on -1. Callers can't test for one value
// throughout.
TEST(RecordFiles, NegativeAndUnknownNumbersDoNothing) {
  char buf[4];
  EXPECT_EQ(vfile_size(-1), 0);
  EXPECT_EQ(vfile_read_at(-1, 0, buf, 4), 0);
  EXPECT_EQ(vfile_write(-1, buf, 4), 0);
  EXPECT_EQ(disk_file_seek(-1, 0, 0), -1);
  EXPECT_EQ(disk_file_read(-1, buf, 4), 0);
  EXPECT_EQ(disk_file_truncate(-1, 0), 0);
  EXPECT_EQ(vfile_size(1000), -1);
  vfile_close(-1);
  rec_file_close(-1);
  EXPECT_EQ(cache_flush(-1, 1), 0);
}

TEST(DiskFile, ReadWriteTruncateThroughTheVirtualLayer) {
  Temp_Dir dir;
  const int n = disk_file_open(wide(dir.file("dane.kv")), kvfl_mode_create);
  ASSERT_GE(n, 0);
  EXPECT_STREQ(disk_file_entry(n)->name, dir.file("dane.kv").c_str());
  EXPECT_EQ(vfile_write_at(n, 4, "abcd", 4), 4);
  EXPECT_EQ(vfile_size(n), 8);
  char buf[8];
  EXPECT_EQ(vfile_read_at(n, 0, buf, 8), 8);
  EXPECT_EQ(std::string(buf, 8), std::string("\0\0\0\0abcd", 8));
  EXPECT_EQ(disk_file_truncate(n, 6), 0);
  EXPECT_EQ(disk_file_size(n), 6);
  // The result is the size before growing, which is where the new room starts: 6 here, and the
  // file is then 6 + 10 = 16 bytes long.
  EXPECT_EQ(rec_file_expand(n, 10), 6);
  EXPECT_EQ(vfile_size(n), 16);
  vfile_close(n);
  EXPECT_EQ(disk_file_entry(n), nullptr);
  EXPECT_EQ(read_file(dir.file("dane.kv")).size(), 16u);
  EXPECT_EQ(disk_file_open(wide(dir.file("brak/x.kv")), kvfl_mode_read_write), -1);
}

TEST(DiskFile, NumbersAreReusedAfterClosing) {
  const int a = vfile_open_memory();
  const int b = vfile_open_memory();
  EXPECT_NE(a, b);
  vfile_close(a);
  EXPECT_EQ(vfile_open_memory(), a);
  vfile_close(a);
  vfile_close(b);
}

TEST(RecFileClose, LowersTheOpenCountOnlyForFilesOpenedForWriting) {
  struct Row { const char* name; uint32_t mode; uint8_t count_before; uint8_t count_after; };
  const Row rows[] = {
      {"read-write lowers it", kvfl_mode_read_write, 3, 2},
      {"read-only leaves it", kvfl_mode_read_only, 3, 3},
      {"no-open-count bit leaves it", kvfl_mode_read_write | kvfl_mode_no_open_count, 3, 3},
      {"a count of 0 stays 0, not 255", kvfl_mode_read_write, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    // A header made by hand: 0x4B 0x56 in front, the open count in byte 7, the rest zeros. The
    // count is read back from disk after the close, so a lowered value must have reached the file.
    std::string header(293, '\0');
    header[0] = 0x4B;
    header[1] = 0x56;
    header[7] = static_cast<char>(r.count_before);
    test_support::write_file(dir.file("k.kst"), header);
    const int n = disk_file_open(wide(dir.file("k.kst")), r.mode);
    ASSERT_GE(n, 0);
    rec_file_close(n);
    EXPECT_EQ(static_cast<uint8_t>(read_file(dir.file("k.kst"))[7]), r.count_after);
    EXPECT_EQ(disk_file_entry(n), nullptr);
  }
}

TEST(RecFileExpand, FailureEndsTheProcess) {
  Temp_Dir dir;
  log_reset();
  set_log_dir(wide(dir.path().string() + "/"));
  const int n = vfile_open_memory();
  // The call runs in a child process, so its exit leaves this one going and n still has to be
  // closed here. What the child logged is checked in the file on disk, as its memory is gone.
  EXPECT_EXIT(rec_file_expand(n, 0x7FFFFFF0), ::testing::ExitedWithCode(1), "expand_file");
  EXPECT_NE(read_file(dir.file("LOG.LOG")).find("Error Exit: expand_file"), std::string::npos);
  vfile_close(n);
  test_support::reset_test_log();
}

TEST(BlockHeap, SizeClasses) {
  struct Row { uint16_t size; int cls; };
  // Class numbers fall as sizes rise: the limits are 16, 64, 256, 1024 and 4096, and class 0 takes
  // everything from 4096 up. A larger class therefore has a smaller index in free_head.
  const Row rows[] = {{1, 5}, {15, 5}, {16, 4}, {17, 4}, {63, 4}, {64, 3}, {255, 3}, {256, 2},
                      {1023, 2}, {1024, 1}, {4095, 1}, {4096, 0}, {65535, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.size);
    EXPECT_EQ(heap_size_class(r.size), r.cls);
  }
}

TEST(BlockHeap, AppendedBlockHasAUsedHeaderThenTheData) {
  const int n = vfile_open_memory();
  ASSERT_EQ(vfile_write(n, "HEAD", 4), 4);
  const int32_t data = heap_append_block(n, 0x1234, "dane", 4);
  // The result is where the data starts, past the 4 bytes of HEAD and the 17-byte header.
  // heap_alloc, used further down, gives the start of the block instead.
  EXPECT_EQ(data, 4 + 17);
  Kv_Heap_Block_Header h{};
  ASSERT_TRUE(heap_read_header(n, 4, h));
  EXPECT_EQ(h.marker, kv_heap_used);
  EXPECT_EQ(h.tag, 0x1234);
  EXPECT_EQ(h.total_size, 21);
  EXPECT_EQ(h.data_size, 4);
  EXPECT_EQ(h.data_size_again, 4);
  EXPECT_EQ(h.prev_free, -1);
  EXPECT_EQ(h.next_free, -1);
  char buf[4];
  ASSERT_EQ(vfile_read_at(n, data, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "dane");
  // Byte layout: marker, tag, total, size, size, links.
  unsigned char raw[17];
  ASSERT_EQ(vfile_read_at(n, 4, raw, 17), 17);
  // Numbers are little-endian and packed without gaps: 1 + 2 + 2 + 2 + 2 + 4 + 4 = 17 bytes. The
  // total of 21 is 17 + 4, and each link of -1 is four 0xFF bytes.
  const unsigned char expected[17] = {101, 0x34, 0x12, 21, 0, 4, 0, 4, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(raw, expected, 17), 0);
  EXPECT_EQ(heap_append_block(n, 1, nullptr, 0xFFFF), -1) << "a total past 16 bits is refused";
  vfile_close(n);
}

// Positions can be traced by hand: the owner's area ends at 100, and four blocks of 600 bring the
// file's end to 2500, where the last request lands. Sizes given to heap_alloc count the whole
// block, header included.
TEST(BlockHeap, FreeMergesFollowingFreeBlocksAndAllocCutsFromTheEnd) {
  const int n = vfile_open_memory();
  Kv_Heap heap = heap_init(n);
  ASSERT_EQ(vfile_set_size(n, 100), 0);  // a header area of the owner
  // Four neighbouring blocks of 600 bytes at 100, 700, 1300 and 1900.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(heap_alloc(heap, 600), 100 + 600 * i) << "empty lists extend the file";
  // The later block goes first because merging looks forward: when 700 is freed, its neighbour at
  // 700 + 600 = 1300 is already free, and the two make 1200 bytes.
  ASSERT_TRUE(heap_free(heap, 1300, 600));
  ASSERT_TRUE(heap_free(heap, 700, 600));  // swallows the block at 1300
  Kv_Heap_Block_Header h{};
  ASSERT_TRUE(heap_read_header(n, 700, h));
  EXPECT_EQ(h.marker, kv_heap_free);
  EXPECT_EQ(h.total_size, 1200);
  EXPECT_EQ(heap.free_head[1], 700) << "1200 bytes are class 1";
  EXPECT_EQ(heap.free_head[2], -1) << "the swallowed 600-byte block left its list";

  // 100 bytes (117 is class 2) come from the larger class 1, cut from the block's end.
  EXPECT_EQ(heap_alloc(heap, 100), 1800);
  // The free block ran from 700 to 1900, so cutting 100 off its end gives 1800 and leaves its
  // start, and so its place in the list, unchanged. The data size is 1100 - 17 = 1083.
  ASSERT_TRUE(heap_read_header(n, 700, h));
  EXPECT_EQ(h.total_size, 1100);
  EXPECT_EQ(h.data_size, 1083);
  EXPECT_EQ(heap.free_head[1], 700) << "still class 1";
  // 300 more: the rest, 800 bytes, is class 2 and moves to that list.
  EXPECT_EQ(heap_alloc(heap, 300), 1500);
  EXPECT_EQ(heap.free_head[1], -1);
  EXPECT_EQ(heap.free_head[2], 700);
  // 300 once more (class 2): the free 800-byte block is not of a larger class.
  EXPECT_EQ(heap_alloc(heap, 300), 2500) << "the file grows";
  vfile_close(n);
}

TEST(BlockHeap, CutBlockMovesToTheListOfItsNewClass) {
  const int n = vfile_open_memory();
  Kv_Heap heap = heap_init(n);
  ASSERT_EQ(heap_alloc(heap, 1100), 0);
  ASSERT_EQ(heap_alloc(heap, 100), 1100);  // keeps the free block from the file's end
  ASSERT_TRUE(heap_free(heap, 0, 1100));
  ASSERT_EQ(heap_size_class(1100), 1);
  const int32_t got = heap_alloc(heap, 200);  // 217 is class 2: class 1 is larger
  EXPECT_EQ(got, 900);
  // The rest, 1100 - 200 = 900 bytes, is class 2, so the block changes lists. It starts at 0, a
  // valid position, which is why an empty list is marked by -1.
  EXPECT_EQ(heap.free_head[1], -1);
  EXPECT_EQ(heap.free_head[heap_size_class(900)], 0);
  vfile_close(n);
}

TEST(BlockHeap, FreeListsAreDoublyLinked) {
  const int n = vfile_open_memory();
  Kv_Heap heap = heap_init(n);
  int32_t pos[3];
  for (int i = 0; i < 3; ++i) {
    pos[i] = heap_alloc(heap, 40);
    ASSERT_EQ(heap_alloc(heap, 40), pos[i] + 40);  // a used neighbour keeps them apart
  }
  for (int i = 0; i < 3; ++i) {
    // The neighbour's header is written here because heap_free goes by the marker of the following
    // block when it merges. The data size is 40 - 17 = 23.
    Kv_Heap_Block_Header used{kv_heap_used, 1, 40, 23, 23, -1, -1};
    ASSERT_TRUE(heap_write_header(n, pos[i] + 40, used));
  }
  // Each freed block goes to the front, so the list runs pos[2], pos[1], pos[0]. Unlinking the
  // middle one must mend the links on both sides; unlinking the first must move free_head.
  for (int32_t p : pos) ASSERT_TRUE(heap_free(heap, p, 40));
  const int c = heap_size_class(40);
  EXPECT_EQ(heap.free_head[c], pos[2]);
  ASSERT_TRUE(heap_unlink(heap, pos[1]));
  Kv_Heap_Block_Header first{}, last{};
  ASSERT_TRUE(heap_read_header(n, pos[2], first));
  ASSERT_TRUE(heap_read_header(n, pos[0], last));
  EXPECT_EQ(first.next_free, pos[0]);
  EXPECT_EQ(last.prev_free, pos[2]);
  ASSERT_TRUE(heap_unlink(heap, pos[2]));
  EXPECT_EQ(heap.free_head[c], pos[0]);
  vfile_close(n);
}

TEST(PageCache, PagesAreLoadedWrittenBackAndDropped) {
  const int n = vfile_open_memory();
  std::string bytes(2048, 'a');
  // Each 512-byte page gets its own letter, so one byte tells which page was loaded. Position 600
  // lies in the second page, and cache_page returns that page's start, not the byte at 600.
  for (int i = 0; i < 2048; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>('a' + i / 512);
  ASSERT_EQ(vfile_write(n, bytes.data(), 2048), 2048);

  uint8_t* page = cache_page(n, 600, false);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page[0], 'b');
  EXPECT_EQ(cache_page(n, 1023, false), page) << "same page";
  page = cache_page(n, 600, true);
  page[0] = 'X';
  char first;
  ASSERT_EQ(vfile_read_at(n, 512, &first, 1), 1);
  EXPECT_EQ(first, 'b') << "not written before a flush";

  EXPECT_EQ(cache_flush(n, 0), 0);
  ASSERT_EQ(vfile_read_at(n, 512, &first, 1), 1);
  EXPECT_EQ(first, 'X');
  int cached = 0;
  for (int i = 0; i < kv_cache_slot_count; ++i)
    if (cache_slots()[i].file == n) {
      ++cached;
      EXPECT_EQ(cache_slots()[i].flags & kv_cache_dirty, 0) << "clean after the flush";
      EXPECT_EQ(cache_slots()[i].position, 512);
    }
  EXPECT_EQ(cached, 1);
  // A second argument of 1 also gives up the slots, where 0 wrote the page but kept it cached.
  EXPECT_EQ(cache_flush(n, 1), 0);
  for (int i = 0; i < kv_cache_slot_count; ++i) EXPECT_NE(cache_slots()[i].file, n);
  vfile_close(n);
}

TEST(PageCache, MoreThanTwentyPagesEvictTheOldestAfterWritingItBack) {
  const int n = vfile_open_memory();
  ASSERT_EQ(vfile_set_size(n, 512 * 30), 0);
  for (int p = 0; p < 30; ++p) {
    uint8_t* page = cache_page(n, p * 512, true);
    ASSERT_NE(page, nullptr);
    page[0] = static_cast<uint8_t>(p + 1);
  }
  uint8_t b = 0;
  ASSERT_EQ(vfile_read_at(n, 0, &b, 1), 1);
  EXPECT_EQ(b, 1) << "the evicted page was written back";
  ASSERT_EQ(vfile_read_at(n, 29 * 512, &b, 1), 1);
  EXPECT_EQ(b, 0) << "the newest is still only cached";
  vfile_close(n);  // writes the rest back before the number is given away
  const int m = vfile_open_memory();
  // Slots are tied to the file number, so a page left behind would be found under m. The new file
  // is empty, and its first page has to read as zeros, not as the 1 stored before.
  EXPECT_EQ(m, n);
  uint8_t* page = cache_page(m, 0, false);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page[0], 0) << "no page of the closed file is seen by the next one";
  vfile_close(m);
}

TEST(PageCache, ClosingAStreamStoresPositionsAndWritesItsHeader) {
  const int n = vfile_open_memory();
  ASSERT_EQ(vfile_set_size(n, 1024), 0);
  Kv_Cache_Stream a{n, 0x00012345, {}};
  Kv_Cache_Stream b{n, 7, {}};
  // The first 4 header bytes are left alone because closing puts the stream's position there,
  // lowest byte first: 0x00012345 becomes 45 23 01 00.
  std::memcpy(a.header + 4, "owner", 5);
  cache_open_stream(&a);
  cache_open_stream(&b);
  cache_page(n, 0, true)[0] = 'P';
  EXPECT_EQ(cache_close_stream(&a, 100), 0);
  uint8_t raw[68];
  ASSERT_EQ(vfile_read_at(n, 100, raw, 68), 68);
  EXPECT_EQ(raw[0], 0x45);
  EXPECT_EQ(raw[1], 0x23);
  EXPECT_EQ(raw[2], 0x01);
  EXPECT_EQ(raw[3], 0x00);
  EXPECT_EQ(std::memcmp(raw + 4, "owner", 5), 0);
  EXPECT_EQ(b.header[0], 7) << "the other stream of the file has its position stored";
  uint8_t p = 0;
  ASSERT_EQ(vfile_read_at(n, 0, &p, 1), 1);
  EXPECT_EQ(p, 'P') << "pages were flushed";
  // The cache still points to b, a local of this test, so b must be taken off before it goes out
  // of scope.
  cache_forget_stream(&b);
  vfile_close(n);
}

}  // namespace
