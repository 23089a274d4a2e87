#pragma once
// Rec_File_Header: the 293-byte header at the start of a record file and inside the
// estimate's data (kind 43). Packed, little-endian, zero-filled before its fields are
// set; the byte offsets are fixed by the files that hold it.
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
class Rec_File_Header {
public:
  static constexpr uint16_t kMagic = 0x564B;
  static constexpr size_t kTitleSize = 19;
  static constexpr size_t kNoticeSize = 30;

  // Defaults (magic, kind 0, versions 1 and 1, title "KV_FILE", the maker's notice),
  // then kind, version and, when given, at most 19 bytes of title.
  explicit Rec_File_Header(uint8_t kind = 0, uint16_t version = 1, const char* title = nullptr);

  uint16_t magic() const { return magic_; }
  uint8_t kind() const { return kind_; }
  uint16_t version() const { return version_; }
  uint16_t version2() const { return version2_; }
  uint8_t open_count() const { return open_count_; }
  void set_open_count(uint8_t n) { open_count_ = n; }
  // Flags byte: bits 0-2 a three-bit field, bit 7 a flag; bits 3-6 stay zero.
  uint8_t flag_field() const { return flags_ & 0x07; }
  void set_flag_field(uint8_t v) { flags_ = uint8_t((flags_ & 0x80) | (v & 0x07)); }
  bool flag() const { return (flags_ & 0x80) != 0; }
  void set_flag(bool on) { flags_ = uint8_t((flags_ & 0x07) | (on ? 0x80 : 0)); }
  uint8_t flags() const { return flags_; }
  // The title without its padding (it may fill all 19 bytes with no terminator).
  std::string title() const;
  std::string notice() const;
  bool has_magic() const { return magic_ == kMagic; }

  // The 293 bytes as they are stored.
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }

private:
  uint16_t magic_;                 // 0: 0x564B
  uint8_t kind_;                   // 2
  uint16_t version_;               // 3
  uint16_t version2_;              // 5: second version word
  uint8_t open_count_;             // 7: lowered when a file opened for writing closes
  uint8_t flags_;                  // 8
  char title_[kTitleSize];         // 9: zero-padded
  char notice_[kNoticeSize];       // 28: the maker's notice, zero-padded
  [[maybe_unused]] uint8_t reserved1_[8];    // 58: zero
  [[maybe_unused]] uint8_t reserved2_;       // 66: zero
  [[maybe_unused]] uint8_t reserved3_[226];  // 67: zero
};
#pragma pack(pop)

static_assert(sizeof(Rec_File_Header) == 293, "Rec_File_Header is 293 bytes on disk");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the header is stored little-endian");
