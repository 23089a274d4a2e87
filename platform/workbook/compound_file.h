#pragma once
// A compound file (version 3, 512-byte sectors) holding one stream under the root
// storage, as an Excel 97-2003 workbook keeps its "Workbook" stream. A stream shorter
// than the mini-stream cut-off (4,096 bytes) is padded with zeros up to it, so that no
// mini stream is ever needed. Past 109 FAT sectors (a file of about 7 MiB) the FAT is
// listed in DIFAT sectors.
#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

inline constexpr uint32_t cfb_sector_size = 512;
inline constexpr uint32_t cfb_mini_stream_cutoff = 4096;
// The largest stream a version-3 file can describe (its size field is 32 bits).
inline constexpr uint64_t cfb_max_stream_size = 0xFFFFFFFFull - 8 * 1024 * 1024;

// The whole file: header, FAT, DIFAT, directory and the stream's sectors. The stream
// name is at most 31 UTF-16 units. Returns "" when the stream is too large.
std::string build_compound_file(std::u16string_view stream_name, std::string_view stream);

}  // namespace xls
