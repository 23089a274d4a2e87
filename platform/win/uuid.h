#pragma once
// UuidCreate stand-in: a random (version 4) UUID from the system's random source.
#include <cstdint>

namespace win {

struct UUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(UUID) == 16, "UUID is 16 bytes");

inline constexpr long RPC_S_OK = 0;
inline constexpr long RPC_S_UUID_NO_ADDRESS = 1739;  // no UUID could be made

// Fills *id and returns RPC_S_OK; RPC_S_UUID_NO_ADDRESS (with *id zeroed) when the
// random source cannot be read, or while tests have switched the source off.
long UuidCreate(UUID* id);

// Tests: while true, UuidCreate fails as it would without a random source.
void uuid_fail_for_tests(bool fail);

}  // namespace win
