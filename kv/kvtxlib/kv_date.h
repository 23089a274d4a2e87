#pragma once
// Kv_Short_Date: a date packed into 16 bits, as estimate records store it:
// bits 0-3 month, bits 4-8 day, bits 9-15 year - 2000. Day 0 means no date.
// Trivially copyable and two bytes wide, so packed records can hold it directly.
#include <cstdint>

class Kv_Short_Date {
public:
  Kv_Short_Date() = default;  // no date
  // Fields out of range are cut to their bits (year 2000..2127, month 0..15, day 0..31).
  Kv_Short_Date(int year, int month, int day) { set(year, month, day); }
  static Kv_Short_Date from_packed(uint16_t packed) {
    Kv_Short_Date d;
    d.packed_ = packed;
    return d;
  }

  void set(int year, int month, int day);
  void clear() { packed_ = 0; }

  uint16_t packed() const { return packed_; }
  int month() const { return packed_ & 0x0F; }
  int day() const { return (packed_ >> 4) & 0x1F; }
  int year() const { return 2000 + (packed_ >> 9); }
  bool is_set() const { return day() != 0; }

  bool operator==(const Kv_Short_Date& other) const { return packed_ == other.packed_; }

private:
  uint16_t packed_ = 0;
};
static_assert(sizeof(Kv_Short_Date) == 2, "Kv_Short_Date is stored in packed records");
