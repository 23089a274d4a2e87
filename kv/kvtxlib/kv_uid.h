#pragma once
// 64-bit identifiers made from UUIDs (provenance marks of written files).
#include <cstdint>

// The first 8 bytes of a new UUID. False, with *id 0, when no UUID can be made.
bool make_uid64(uint64_t* id);
// make_uid64 with its fourth 16-bit word (bits 48-63) replaced by uid64_check_word of
// the first three. False, with *id 0, when no UUID can be made.
bool make_checked_uid64(uint64_t* id);
// The check word of an identifier: a fixed function of its three low 16-bit words.
uint16_t uid64_check_word(uint64_t id);
// True when the fourth word of a non-zero identifier is its check word.
bool uid64_is_checked(uint64_t id);
