#pragma once
// Set<T, Lo, Hi>: the VCL's small sets of enumerators (grid options, draw states). An
// element outside Lo..Hi is ignored when added or removed and never contained.
#include <cstdint>
#include <initializer_list>

namespace vcl {

template <class T, int Lo, int Hi>
class Set {
  static_assert(Lo <= Hi && Hi - Lo < 32, "a set holds at most 32 elements");

public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<T> elements) {
    for (T e : elements) *this << e;
  }

  constexpr Set& operator<<(T e) {
    if (in_range(e)) bits_ |= mask(e);
    return *this;
  }
  constexpr Set& operator>>(T e) {
    if (in_range(e)) bits_ &= ~mask(e);
    return *this;
  }
  constexpr bool Contains(T e) const { return in_range(e) && (bits_ & mask(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr Set& Clear() {
    bits_ = 0;
    return *this;
  }

  constexpr Set operator+(Set o) const { return from_bits(bits_ | o.bits_); }  // union
  constexpr Set operator-(Set o) const { return from_bits(bits_ & ~o.bits_); }
  constexpr Set operator*(Set o) const { return from_bits(bits_ & o.bits_); }  // intersection
  constexpr Set& operator+=(Set o) { return *this = *this + o; }
  constexpr Set& operator-=(Set o) { return *this = *this - o; }
  constexpr Set& operator*=(Set o) { return *this = *this * o; }
  constexpr bool operator==(const Set&) const = default;

  // Bit i stands for element Lo + i.
  constexpr uint32_t ToInt() const { return bits_; }
  static constexpr Set FromInt(uint32_t bits) { return from_bits(bits); }

private:
  static constexpr bool in_range(T e) { return int(e) >= Lo && int(e) <= Hi; }
  static constexpr uint32_t mask(T e) { return uint32_t(1) << (int(e) - Lo); }
  static constexpr Set from_bits(uint32_t bits) {
    Set s;
    s.bits_ = bits & (Hi - Lo == 31 ? ~uint32_t(0) : (uint32_t(1) << (Hi - Lo + 1)) - 1);
    return s;
  }
  uint32_t bits_ = 0;
};

}  // namespace vcl
