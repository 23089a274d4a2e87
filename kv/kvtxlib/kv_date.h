#pragma once
// Kv_Short_Date: a date packed into 16 bits, as estimate records store it:
// bits 0-3 month, bits 4-8 day, bits 9-15 year - 2000. Day 0 means no date.
// Trivially copyable, two bytes wide and byte-aligned (the word is kept as two
// little-endian bytes), so packed records can hold it at any offset.
#include <cstdint>

class Kv_Short_Date {
public:
  Kv_Short_Date() = default;  // no date
  // Fields out of range are cut to their bits (year 2000..2127, month 0..15, day 0..31).
  Kv_Short_Date(int year, int month, int day) { set(year, month, day); }
  static Kv_Short_Date from_packed(uint16_t packed) {
    Kv_Short_Date d;
    d.set_packed(packed);
    return d;
  }

  void set(int year, int month, int day);
  void clear() { set_packed(0); }

  uint16_t packed() const { return uint16_t(bytes_[0] | bytes_[1] << 8); }
  void set_packed(uint16_t packed) {
    bytes_[0] = uint8_t(packed);
    bytes_[1] = uint8_t(packed >> 8);
  }
  int month() const { return packed() & 0x0F; }
  int day() const { return (packed() >> 4) & 0x1F; }
  int year() const { return 2000 + (packed() >> 9); }
  bool is_set() const { return day() != 0; }

  bool operator==(const Kv_Short_Date& other) const { return packed() == other.packed(); }

private:
  uint8_t bytes_[2] = {0, 0};  // the packed word, low byte first
};
static_assert(sizeof(Kv_Short_Date) == 2 && alignof(Kv_Short_Date) == 1,
              "Kv_Short_Date is stored in packed records");
