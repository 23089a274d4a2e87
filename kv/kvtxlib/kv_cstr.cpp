/*
 * Works on the bytes of Windows-1250 texts without asking the process locale. The editing
 * functions rewrite the caller's buffer in place; most only shorten or replace, while
 * group_thousands lengthens the text and so needs spare room. Both Polish comparisons and
 * pl_collation_key read one shared key table, in which a letter's two cases have the same key and
 * only the terminator has key 0. The hashes share one step function and take a seed, so a hash can
 * be continued over several texts.
 */
#include "kv/kvtxlib/kv_cstr.h"

#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char kNbsp = 0xA0;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Collation keys of the natural comparison, built once.
struct Collation_Table {
  // Indexed by byte. Keys 0x00-0x40 equal their codes, so digits keep their order and sort before
  // letters.
  unsigned char key[256];
  Collation_Table() {
    // The Polish alphabet, each letter as (upper, lower) in Windows-1250.
    static const unsigned char letters[][2] = {
        {'A', 'a'}, {0xA5, 0xB9}, {'B', 'b'}, {'C', 'c'}, {0xC6, 0xE6}, {'D', 'd'},
        {'E', 'e'}, {0xCA, 0xEA}, {'F', 'f'}, {'G', 'g'}, {'H', 'h'},   {'I', 'i'},
        {'J', 'j'}, {'K', 'k'},   {'L', 'l'}, {0xA3, 0xB3}, {'M', 'm'}, {'N', 'n'},
        {0xD1, 0xF1}, {'O', 'o'}, {0xD3, 0xF3}, {'P', 'p'}, {'Q', 'q'}, {'R', 'r'},
        {'S', 's'}, {0x8C, 0x9C}, {'T', 't'}, {'U', 'u'},   {'V', 'v'}, {'W', 'w'},
        {'X', 'x'}, {'Y', 'y'},   {'Z', 'z'}, {0xAF, 0xBF}, {0x8F, 0x9F}};
    bool assigned[256] = {};
    for (int c = 0; c <= 0x40; ++c) {
      key[c] = static_cast<unsigned char>(c);
      assigned[c] = true;
    }
    // The 35 letter pairs take 0x41-0x63. The 120 codes left over at the end take 0x64-0xDB, so
    // the counter stays within a byte.
    unsigned char next = 0x41;
    for (const auto& letter : letters) {
      key[letter[0]] = key[letter[1]] = next++;
      assigned[letter[0]] = assigned[letter[1]] = true;
    }
    key[0xB7] = 0x20;  // the middle dot sorts as a blank
    assigned[0xB7] = true;
    // The assigned marks keep this pass from overwriting the keys of letters and of the middle
    // dot.
    for (int c = 0x41; c < 256; ++c) {
      if (assigned[c]) continue;
      key[c] = next++;
    }
  }
};

const Collation_Table& collation() {
  // Built at the first call; the language guarantees a single initialisation even when threads
  // arrive together.
  static const Collation_Table table;
  return table;
}

// The lower-case halves of the pairs in Collation_Table; the two lists have to agree, or
// str_collate_pl misorders texts that differ in case.
bool is_lower_pl(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c == 0xB9 || c == 0xE6 || c == 0xEA || c == 0xB3 ||
         c == 0xF1 || c == 0xF3 || c == 0x9C || c == 0xBF || c == 0x9F;
}

// Reads a number run at p: digits with at most one ',' or '.' as its decimal point.
// Returns the value and moves p past the run.
double read_number_run(const unsigned char*& p) {
  std::string text;
  bool has_point = false;
  while (true) {
    unsigned char c = *p;
    if (is_digit(c)) {
      text.push_back(char(c));
    } else if ((c == ',' || c == '.') && !has_point) {
      has_point = true;
      text.push_back('.');
    } else {
      break;
    }
    ++p;
  }
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

uint32_t fnv_step(uint32_t h, uint32_t byte) { return (h * 16777619u) ^ byte; }

}  // namespace

char* str_rtrim(char* s) {
  if (!s) return s;
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == ' ' || static_cast<unsigned char>(s[n - 1]) == kNbsp)) --n;
  s[n] = 0;
  return s;
}

// The trailing end goes first, which leaves fewer bytes to move; the + 1 in the move carries the
// terminator along.
char* str_trim(char* s) {
  if (!s) return s;
  str_rtrim(s);
  size_t lead = 0;
  while (s[lead] == ' ') ++lead;
  if (lead) std::memmove(s, s + lead, std::strlen(s + lead) + 1);
  return s;
}

char* str_delete_char(char* s, int i) {
  if (!s || i < 0) return s;
  size_t n = std::strlen(s);
  if (size_t(i) >= n) return s;
  // n - i bytes are the characters after i plus the terminator.
  std::memmove(s + i, s + i + 1, n - size_t(i));
  return s;
}

// strnlen looks at no more than size - 1 bytes, so a long src is never scanned to its end. Since
// memmove copies, src and dst may overlap.
char* str_copy_n(char* dst, const char* src, int size) {
  if (!dst || size < 1) return dst;
  if (!src) src = "";
  size_t n = strnlen(src, size_t(size) - 1);
  std::memmove(dst, src, n);
  dst[n] = 0;
  return dst;
}

// The list must end with a NULL pointer, as that is what stops the loop when there is room left.
// dst may also be the first text, which appends the others to it; it must not come later, because
// its terminator is overwritten by then.
char* str_concat_n(char* dst, int size, ...) {
  if (!dst || size < 1) return dst;
  size_t room = size_t(size) - 1;
  size_t used = 0;
  va_list args;
  va_start(args, size);
  for (const char* s = va_arg(args, const char*); s; s = va_arg(args, const char*)) {
    size_t n = strnlen(s, room - used);
    std::memmove(dst + used, s, n);
    used += n;
    if (used == room) break;
  }
  va_end(args);
  dst[used] = 0;
  return dst;
}

char16_t* wstr_concat2(char16_t* dst, const char16_t* a, const char16_t* b) {
  if (!dst) return dst;
  char16_t* p = dst;
  for (const char16_t* s : {a, b}) {
    if (!s) continue;
    while (*s) *p++ = *s++;
  }
  *p = 0;
  return dst;
}

char* str_dup(const char* s) { return s ? strdup(s) : nullptr; }

char* str_upper_pl(char* s) {
  if (!s) return s;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
    unsigned char c = *p;
    if (c >= 'a' && c <= 'z') {
      *p = static_cast<unsigned char>(c - 'a' + 'A');
      continue;
    }
    // The distance between the cases varies (0x14 for ą, 0x20 for ć, 0x10 for ł), so these letters
    // need a table instead of one subtraction.
    switch (c) {
      case 0xB9: *p = 0xA5; break;  // ą
      case 0xE6: *p = 0xC6; break;  // ć
      case 0xEA: *p = 0xCA; break;  // ę
      case 0xB3: *p = 0xA3; break;  // ł
      case 0xF1: *p = 0xD1; break;  // ń
      case 0xF3: *p = 0xD3; break;  // ó
      case 0x9C: *p = 0x8C; break;  // ś
      case 0x9F: *p = 0x8F; break;  // ź
      case 0xBF: *p = 0xAF; break;  // ż
      default: break;
    }
  }
  return s;
}

// CR LF becomes a single blank. The write position never passes the read position, so one buffer
// is enough.
char* str_fold_newlines(char* s) {
  if (!s) return s;
  char* out = s;
  for (const char* p = s; *p; ++p) {
    if (*p == '\r') continue;
    *out++ = *p == '\n' ? ' ' : *p;
  }
  *out = 0;
  return s;
}

char* str_remove_chars(char* s, char c1, char c2) {
  if (!s) return s;
  char* out = s;
  for (const char* p = s; *p; ++p)
    if (*p != c1 && *p != c2) *out++ = *p;
  *out = 0;
  return s;
}

char* nbsp_to_space(char* s) {
  if (!s) return s;
  for (char* p = s; *p; ++p)
    if (static_cast<unsigned char>(*p) == kNbsp) *p = ' ';
  return s;
}

// Works from the decimal point leftwards, so positions still to be visited are not shifted by an
// insertion. With "1234567.89" and width 12, two separators bring 10 characters to exactly 12 and
// the text is grouped; with width 11 it comes back ungrouped, though a comma has already become
// '.'.
char* group_thousands(char* s, int width) {
  if (!s) return s;
  char* comma = std::strchr(s, ',');
  if (comma) *comma = '.';
  size_t len = std::strlen(s);
  char* point = std::strchr(s, '.');
  size_t p = point ? size_t(point - s) : len;
  if (width > 0) {
    size_t tail = len - p;  // from the '.' to the end, inclusive
    // Must precede the subtraction below, which is unsigned and would wrap around.
    if (tail > size_t(width)) return s;
    size_t room = size_t(width) - tail;
    size_t digits = 0;
    while (digits < p && is_digit(static_cast<unsigned char>(s[p - 1 - digits]))) ++digits;
    if (digits && digits + (digits - 1) / 3 > room) return s;
    // The insertions the loop below will make, counted exactly: a sign before the digits
    // (or anything else the loop groups) must fit too, or the grouped text would outgrow
    // a buffer of width + 1 bytes.
    size_t inserts = 0;
    // Has to step exactly like the grouping loop below; change the two together.
    for (size_t q = p; q >= 4 && is_digit(static_cast<unsigned char>(s[q - 4])); q -= 3) ++inserts;
    if (len + inserts > size_t(width)) return s;
  }
  // A separator goes in only when a digit stands before the group of three: "-123" stays whole,
  // "-1234" is split after the 1.
  while (p >= 4 && is_digit(static_cast<unsigned char>(s[p - 4]))) {
    size_t at = p - 3;
    // The count includes the terminator, so the text stays closed after each insertion.
    std::memmove(s + at + 1, s + at, len - at + 1);
    s[at] = static_cast<char>(kNbsp);
    ++len;
    p -= 3;
  }
  return s;
}

unsigned char pl_collation_key(unsigned char c) { return collation().key[c]; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Digit runs that start at the same point compare as numbers, so "poz. 2" comes before "poz. 10".
// Different texts can compare equal: "007" and "7", or "1,5" and "1.5".
int str_compare_natural(const char* a, const char* b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
  const unsigned char* key = collation().key;
  // Skips the identical start, but stops at a digit so that numbers are read whole. Skipping the
  // common 1 of "105" and "15" would leave "05" and "5", which are equal.
  while (*pa && *pa == *pb && !is_digit(*pa)) {
    ++pa;
    ++pb;
  }
  while (true) {
    int ka = key[*pa];
    int kb = key[*pb];
    bool both_digits = is_digit(*pa) && is_digit(*pb);
    if (ka != kb && !both_digits) return ka - kb;
    // The keys are equal here and only the terminator has key 0, so both texts have ended.
    if (ka == 0) return ka - kb;
    if (!is_digit(*pa)) {
      ++pa;
      ++pb;
      continue;
    }
    double va = read_number_run(pa);
    double vb = read_number_run(pb);
    if (va != vb) return va < vb ? -1 : 1;
  }
}

// A difference of letters decides at once, wherever it stands; case and byte differences are only
// remembered until both texts end. So "Ala" comes after "ala" but before "alb".
int str_collate_pl(const char* a, const char* b, bool ignore_case) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b ? b : "");
  const unsigned char* key = collation().key;
  int case_order = 0;  // first difference of case: lower case first
  int byte_order = 0;  // first difference of bytes
  for (;; ++pa, ++pb) {
    // Also handles texts of unequal length: the terminator has the lowest key, so a text that is
    // the start of another sorts first.
    if (key[*pa] != key[*pb]) return key[*pa] < key[*pb] ? -1 : 1;
    if (!*pa) break;
    if (*pa == *pb) continue;
    if (!case_order && is_lower_pl(*pa) != is_lower_pl(*pb))
      case_order = is_lower_pl(*pa) ? -1 : 1;
    if (!byte_order) byte_order = *pa < *pb ? -1 : 1;
  }
  if (ignore_case) {
    // Letters alike but for case are equal; other same-key bytes (the middle dot and the
    // blank) still order by byte.
    return case_order ? 0 : byte_order;
  }
  return case_order ? case_order : byte_order;
}

// Sign extension makes 0xB9 enter as 0xFFFFFFB9, which changes the upper bits too. Treating the
// bytes as unsigned would give other hashes for every text with Polish letters.
uint32_t fnv_hash(uint32_t seed, const char* s) {
  if (!s) return seed;
  uint32_t h = seed;
  for (const signed char* p = reinterpret_cast<const signed char*>(s); *p; ++p)
    h = fnv_step(h, static_cast<uint32_t>(static_cast<int32_t>(*p)));
  return h;
}

// Texts that differ only in skipped bytes hash alike, such as "a b" and "ab".
uint32_t fnv_hash_visible(uint32_t seed, const char* s) {
  if (!s) return seed;
  uint32_t h = seed;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p)
    if (*p >= 0x21 && *p <= 0x7E) h = fnv_step(h, *p);
  return h;
}

uint32_t fnv_hash_text(const char* s) { return fnv_hash_visible(2166136261u, s); }

// The second text continues the first one's hash with no mark between them, so ("ab", "c") and
// ("a", "bc") give the same value.
uint32_t fnv_hash_pair(const char* a, const char* b) { return fnv_hash_visible(fnv_hash_text(a), b); }

// The elements must be in the order that compare defines. Among equal elements the one probed
// first is returned, not necessarily the first in the array.
void* bin_search(const void* key, const void* base, uint32_t count, uint32_t size, void** out,
                 int (*compare)(const void* key, const void* element)) {
  if (out) *out = nullptr;
  const char* lo = static_cast<const char*>(base);
  const char* insertion = lo;
  uint32_t n = count;
  while (n > 0) {
    const char* probe = lo + size_t(n / 2) * size;
    int c = compare(key, probe);
    if (c == 0) return const_cast<char*>(probe);
    if (c > 0) {
      // The probe itself is dropped as well: of 5 elements, index 2 is probed and 2 remain on the
      // right. On the other branch the n / 2 elements before the probe remain.
      n = n - n / 2 - 1;
      lo = probe + size;
      insertion = lo;
    } else {
      n = n / 2;
      insertion = probe;
    }
  }
  if (out) *out = const_cast<char*>(insertion);
  return nullptr;
}

int abs_int(int i) {
  // Tested before negating, because -INT_MIN overflows int.
  if (i == INT_MIN) return INT_MAX;
  return i < 0 ? -i : i;
}
