#include "kv/kvtxlib/kv_uid.h"


#include "platform/win/uuid.h"

bool make_uid64(uint64_t* id) {
  if (!id) return false;
  *id = 0;
  win::UUID uuid;
  if (win::UuidCreate(&uuid) != win::RPC_S_OK) return false;
  // The first 8 bytes as they lie in memory: Data1, Data2, Data3 (little-endian).
  *id = uint64_t(uuid.Data1) | uint64_t(uuid.Data2) << 32 | uint64_t(uuid.Data3) << 48;
  return true;
}

uint16_t uid64_check_word(uint64_t id) {
  // FNV-1a over the six low bytes, folded to 16 bits.
  uint32_t h = 2166136261u;
  for (int i = 0; i < 6; ++i) {
    h ^= uint8_t(id >> (8 * i));
    h *= 16777619u;
  }
  return uint16_t(h ^ (h >> 16));
}

bool make_checked_uid64(uint64_t* id) {
  if (!make_uid64(id)) return false;
  *id = (*id & 0x0000FFFFFFFFFFFFull) | uint64_t(uid64_check_word(*id)) << 48;
  return true;
}

bool uid64_is_checked(uint64_t id) { return id != 0 && uint16_t(id >> 48) == uid64_check_word(id); }
