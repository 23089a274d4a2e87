/*
 * Builds a compound file in memory with one stream under the root storage. The numbers of FAT and
 * DIFAT sectors are settled first; then a zeroed buffer is filled in the order header, FAT, DIFAT,
 * one directory sector, stream. Sector ids count from 0 after the header, so every position
 * follows from these numbers. An empty or overlong name or an oversized stream gives an empty
 * string.
 */
#include "platform/workbook/compound_file.h"

#include <cstring>
#include <vector>

namespace xls {
namespace {

constexpr uint32_t free_sector = 0xFFFFFFFF;
constexpr uint32_t end_of_chain = 0xFFFFFFFE;
constexpr uint32_t fat_sector_mark = 0xFFFFFFFD;
constexpr uint32_t difat_sector_mark = 0xFFFFFFFC;
constexpr uint32_t no_stream = 0xFFFFFFFF;
constexpr uint32_t ids_per_sector = cfb_sector_size / 4;   // 128
constexpr uint32_t header_difat_ids = 109;
constexpr uint32_t difat_ids_per_sector = ids_per_sector - 1;  // the last points on

// Writes in place, low byte first on any host; the buffer must already reach past at + 1.
void put16(std::string& out, size_t at, uint16_t v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char(v >> 8);
}
void put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Rounds up: 4097 bytes need (4097 + 511) / 512 = 9 sectors.
uint32_t sectors_for(uint64_t bytes) { return uint32_t((bytes + cfb_sector_size - 1) / cfb_sector_size); }

// One 128-byte directory entry.
void put_entry(std::string& out, size_t at, std::u16string_view name, uint8_t type, uint32_t child,
               uint32_t start, uint32_t size) {
  for (size_t i = 0; i < name.size(); ++i) put16(out, at + 2 * i, name[i]);
  // The length is in bytes and includes the ending zero: "Root Entry" gives 2 * 11 = 22. The limit
  // of 31 characters makes it 64 at most, just filling the name field.
  put16(out, at + 64, uint16_t(2 * (name.size() + 1)));
  out[at + 66] = char(type);
  out[at + 67] = 1;  // black in the red-black tree
  put32(out, at + 68, no_stream);
  put32(out, at + 72, no_stream);
  put32(out, at + 76, child);
  put32(out, at + 116, start);
  put32(out, at + 120, size);
}

}  // namespace

std::string build_compound_file(std::u16string_view stream_name, std::string_view stream) {
  if (stream_name.empty() || stream_name.size() > 31 || stream.size() > cfb_max_stream_size) return {};
  // A shorter stream would belong in the mini stream. Raising its size to the cutoff avoids that
  // structure, but the directory then records the raised size and readers see zeros after the
  // data.
  const uint64_t stream_size = std::max<uint64_t>(stream.size(), cfb_mini_stream_cutoff);
  const uint32_t stream_sectors = sectors_for(stream_size);
  const uint32_t dir_sectors = 1;

  // The FAT maps itself and the DIFAT too: grow both until they cover everything.
  uint32_t fat = 1, difat = 0;
  // With 127 stream sectors the first pass counts 1 + 0 + 1 + 127 = 129, which needs 2 FAT
  // sectors; the second counts 130, still 2, and the loop ends. Both numbers start at their least
  // and only grow.
  for (;;) {
    const uint32_t total = fat + difat + dir_sectors + stream_sectors;
    const uint32_t need_fat = (total + ids_per_sector - 1) / ids_per_sector;
    const uint32_t need_difat =
        need_fat > header_difat_ids ? (need_fat - header_difat_ids + difat_ids_per_sector - 1) / difat_ids_per_sector : 0;
    if (need_fat == fat && need_difat == difat) break;
    fat = need_fat;
    difat = need_difat;
  }
  const uint32_t first_difat = fat;
  const uint32_t dir_sector = fat + difat;
  const uint32_t first_stream = dir_sector + dir_sectors;
  const uint32_t total = first_stream + stream_sectors;

  std::string out(size_t(cfb_sector_size) * (1 + total), '\0');
  // The added 1 skips the header, so sector 0 starts at byte 512.
  auto sector_at = [](uint32_t id) { return size_t(cfb_sector_size) * (1 + size_t(id)); };

  // Header.
  static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(out.data(), signature, 8);
  put16(out, 24, 0x003E);  // minor version
  put16(out, 26, 0x0003);  // major version 3
  put16(out, 28, 0xFFFE);  // little-endian
  put16(out, 30, 9);       // 512-byte sectors
  put16(out, 32, 6);       // 64-byte mini sectors
  put32(out, 44, fat);
  put32(out, 48, dir_sector);
  put32(out, 56, cfb_mini_stream_cutoff);
  put32(out, 60, end_of_chain);  // no mini FAT
  put32(out, 68, difat ? first_difat : end_of_chain);
  put32(out, 72, difat);
  // FAT sectors come first in the file, so the index of each is also its sector id.
  for (uint32_t i = 0; i < header_difat_ids; ++i) put32(out, 76 + 4 * i, i < fat ? i : free_sector);

  // DIFAT sectors: the FAT sectors past the header's 109, each sector chained to the next.
  for (uint32_t d = 0; d < difat; ++d) {
    const size_t at = sector_at(first_difat + d);
    for (uint32_t i = 0; i < difat_ids_per_sector; ++i) {
      // The second DIFAT sector starts at 109 + 127 = 236.
      const uint32_t fat_index = header_difat_ids + d * difat_ids_per_sector + i;
      put32(out, at + 4 * i, fat_index < fat ? fat_index : free_sector);
    }
    put32(out, at + 4 * difat_ids_per_sector, d + 1 < difat ? first_difat + d + 1 : end_of_chain);
  }

  // FAT.
  std::vector<uint32_t> fat_ids(size_t(fat) * ids_per_sector, free_sector);
  for (uint32_t i = 0; i < fat; ++i) fat_ids[i] = fat_sector_mark;
  for (uint32_t i = 0; i < difat; ++i) fat_ids[first_difat + i] = difat_sector_mark;
  fat_ids[dir_sector] = end_of_chain;
  // Each entry names the next sector of the stream, and the last one ends the chain.
  for (uint32_t i = 0; i < stream_sectors; ++i)
    fat_ids[first_stream + i] = i + 1 < stream_sectors ? first_stream + i + 1 : end_of_chain;
  for (size_t i = 0; i < fat_ids.size(); ++i) put32(out, sector_at(uint32_t(i / ids_per_sector)) + 4 * (i % ids_per_sector), fat_ids[i]);

  // Directory: the root storage and its one stream; the sector's other entries stay empty.
  const size_t dir = sector_at(dir_sector);
  // Child 1 is the index of the stream's entry below; without a mini stream the root has no start
  // sector.
  put_entry(out, dir, u"Root Entry", 5, 1, end_of_chain, 0);
  put_entry(out, dir + 128, stream_name, 2, no_stream, first_stream, uint32_t(stream_size));
  for (size_t e = 2; e < cfb_sector_size / 128; ++e) {
    // Zero would be a valid entry index, the root's, so unused links must be set explicitly.
    put32(out, dir + 128 * e + 68, no_stream);
    put32(out, dir + 128 * e + 72, no_stream);
    put32(out, dir + 128 * e + 76, no_stream);
  }

  // Any padding up to the end of the last sector is already zero.
  std::memcpy(out.data() + sector_at(first_stream), stream.data(), stream.size());
  return out;
}

}  // namespace xls
