#pragma once
// In-place functions on zero-terminated Windows-1250 texts: trimming, digit grouping,
// natural comparison, FNV hashes, binary search. Where a pointer is returned, NULL in
// gives NULL out. Beside them, comparisons of texts of any kind.
#include <cstdint>
#include <string_view>

// Removes trailing blanks and no-break spaces (0xA0).
char* str_rtrim(char* s);
// str_rtrim, then removes leading blanks (0x20 only; a leading 0xA0 stays).
char* str_trim(char* s);
// Deletes the character at index i; nothing when i is outside the text.
char* str_delete_char(char* s, int i);
// Copies at most size - 1 characters and terminates (NULL src gives ""); nothing for
// size < 1. Returns dst.
char* str_copy_n(char* dst, const char* src, int size);
// Concatenates the texts after size up to the first NULL, the whole cut to size - 1
// characters and terminated. Returns dst.
char* str_concat_n(char* dst, int size, ...) __attribute__((sentinel));
// Wide copy of a followed by b (NULL counts as empty); dst must hold both. Returns dst.
char16_t* wstr_concat2(char16_t* dst, const char16_t* a, const char16_t* b);
// Heap copy (free() it); NULL for NULL or when memory runs out.
char* str_dup(const char* s);
// Upper-cases a-z and the nine Polish lower-case letters of Windows-1250.
char* str_upper_pl(char* s);
// Every LF becomes a blank, every CR is removed.
char* str_fold_newlines(char* s);
// Removes every c1 and every c2.
char* str_remove_chars(char* s, char c1, char c2);
// Every no-break space (0xA0) becomes a blank.
char* nbsp_to_space(char* s);

// Turns the first ',' into '.', then separates the integer digits in threes with the
// no-break space 0xA0 (1234567.89 -> 1 234 567.89; a leading minus stays with its
// digits). With width > 0 nothing is grouped unless the whole grouped text fits in
// width characters, so a buffer of width + 1 bytes always suffices; with width <= 0
// the buffer must have room for strlen(s) + strlen(s) / 3 + 1 bytes. Returns s.
char* group_thousands(char* s, int width);

// The same texts when A-Z and a-z are taken as one; other bytes (Polish letters too)
// must be equal.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// Natural comparison: the Polish alphabet (case folded), numbers compared by value
// (one ',' or '.' in a number is its decimal point). Negative, 0 or positive.
int str_compare_natural(const char* a, const char* b);
// The collation key of a byte in that comparison: 0x00-0x40 themselves, the Polish
// alphabet A Ą B C Ć ... Z Ż Ź at 0x41-0x63 in both cases, the other codes in code order
// from 0x64; the middle dot 0xB7 sorts as a blank.
unsigned char pl_collation_key(unsigned char c);
// Word-sort comparison in the Polish alphabet: by collation keys, then (unless
// ignore_case) lower case before upper case, then by bytes. NULL counts as "".
int str_collate_pl(const char* a, const char* b, bool ignore_case);

// FNV hashes (32-bit: multiply by 16777619, then exclusive-or with the byte). A NULL
// text returns the seed.
// Every byte counts, taken as a signed char (0x80-0xFF sign-extended).
uint32_t fnv_hash(uint32_t seed, const char* s);
// Only bytes 0x21-0x7E count: blanks, controls and everything from 0x80 are skipped.
uint32_t fnv_hash_visible(uint32_t seed, const char* s);
// fnv_hash_visible(2166136261, s).
uint32_t fnv_hash_text(const char* s);
// fnv_hash_visible(fnv_hash_text(a), b).
uint32_t fnv_hash_pair(const char* a, const char* b);

// Binary search over count sorted elements of size bytes; compare(key, element).
// Returns the matching element (with *out NULL), or NULL with *out the insertion point:
// the address after the last probe when the key was greater than it, else the last
// probe (base for an empty array).
void* bin_search(const void* key, const void* base, uint32_t count, uint32_t size, void** out,
                 int (*compare)(const void* key, const void* element));

// Absolute value; INT_MIN gives INT_MAX (its true value has no int).
int abs_int(int i);
