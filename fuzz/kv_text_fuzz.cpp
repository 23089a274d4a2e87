// The text layer under arbitrary bytes: CSV splitting, natural comparison, digit
// grouping, number parsing and formatting, and KvStr edits. A text that outgrows its
// buffer, an asymmetric comparison or a KvStr whose stored length lies traps.
#include <cstdint>
#include <cstring>
#include <string>

#include "kv/kvtxlib/csv_buffer.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_str.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void split_csv(uint8_t mode, const std::string& text) {
  std::string line = text;
  Csv_Buffer csv(mode % 3 == 0 ? ',' : ';', (mode & 1) != 0);
  csv.split(line.data());
  check(csv.count() >= 1);
  for (uint32_t i = 0; i <= csv.count(); ++i) check(std::strlen(csv.field(i)) <= text.size());
}

void compare_halves(const std::string& text) {
  std::string a = text.substr(0, text.size() / 2);
  std::string b = text.substr(text.size() / 2);
  int ab = str_compare_natural(a.c_str(), b.c_str());
  int ba = str_compare_natural(b.c_str(), a.c_str());
  check((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0));
  check(str_compare_natural(a.c_str(), a.c_str()) == 0);
}

void group(const std::string& text) {
  char buffer[kFmtBufferSize] = {};
  std::strncpy(buffer, text.c_str(), kFmtBufferSize - 1);
  group_thousands(buffer, kFmtBufferSize - 1);
  check(std::strlen(buffer) <= size_t(kFmtBufferSize - 1));
}

void format_bits(const uint8_t* bytes) {
  double x;
  std::memcpy(&x, bytes, sizeof x);
  for (int n = -1; n <= 8; ++n) {
    check(std::strlen(fmt_fixed(x, n, true)) <= 50);
    check(std::strlen(fmt_number_n(x, n)) <= 50);
    check(std::strlen(fmt_factor(x, n)) <= 50);
    check(std::strlen(fmt_prec(x, n * 7, true)) <= 50);
  }
  check(std::strlen(fmt_amount_2(x)) <= 50);
  check(std::strlen(fmt_g15(x, true)) <= 50);
}

void edit_kvstr(const std::string& text) {
  KvStr s;
  for (char c : text) {
    switch (c & 7) {
      case 0: s += text.c_str(); break;
      case 1: s.append_char(c); break;
      case 2: s.assign(s.c_str() + s.length() / 2); break;
      case 3: s.assign_n(s.c_str() + (s.length() ? 1 : 0), c & 0x3F); break;
      case 4: s.set_length(s.length() / 2); break;
      case 5:
        s.cat_sprintf("%s", s.c_str());
        // KvStr has no limit below INT_MAX / 2 for this to cross; longer texts only move
        // the blocks out of the allocator's pools into fresh pages for every doubling.
        if (s.length() > 16384) s.clear();
        break;
      case 6: {
        KvStr copy(s);
        s = copy;
        break;
      }
      default: s.clear(); break;
    }
    check(int(std::strlen(s.c_str())) <= s.length());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  text = std::string(text.c_str());  // up to the first zero byte, as the product sees it
  split_csv(data[0], text);
  compare_halves(text);
  group(text);
  double value = 0;
  str_to_double(text.c_str(), &value);
  if (size >= 9) format_bits(data + 1);
  edit_kvstr(text);
  return 0;
}
