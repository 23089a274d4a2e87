/*
 * Uses a string as a queue: the cut functions consume values from the front of the caller's string
 * and the add functions append at its end, so a reader must cut in the order the writer added.
 */
#include "kv/kvtxlib/kv_list.h"

#include <climits>
#include <cstring>

namespace {

// Trims bytes up to the blank at both ends, as the platform's Trim does.
std::string trimmed(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

}  // namespace

std::string cut_list_item(std::string& list, const char* sep) {
  if (list.empty()) return std::string();
  const size_t at = (sep && *sep) ? list.find(sep) : std::string::npos;
  if (at == std::string::npos) {
    std::string item = trimmed(list);
    list.clear();
    return item;
  }
  std::string item = trimmed(list.substr(0, at));
  // Only one character goes; the blank that add_list_item writes after sep stays and falls to the
  // next cut's trimming.
  list.erase(0, at + 1);
  return item;
}

int cut_list_int(std::string& list, int def) {
  if (list.empty()) return def;
  size_t i = 0;
  while (i < list.size() && (list[i] == ' ' || list[i] == '\t')) ++i;
  bool negative = false;
  if (i < list.size() && (list[i] == '-' || list[i] == '+')) negative = list[i++] == '-';
  long long value = 0;
  // Further digits are skipped once value exceeds INT_MAX; testing before the multiplication keeps
  // it well inside long long until the clamping below.
  for (; i < list.size() && list[i] >= '0' && list[i] <= '9'; ++i)
    if (value <= INT_MAX) value = value * 10 + (list[i] - '0');  // stops growing past int
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  // Searched from the list's start, so "12x, 7" gives 12 and leaves " 7".
  const size_t comma = list.find(',');
  if (comma == std::string::npos)
    list.clear();
  else
    list.erase(0, comma + 1);
  return static_cast<int>(value);
}

void add_list_item(std::string& list, const char* item, const char* sep) {
  if (!item || !*item) return;
  if (!list.empty()) {
    list += sep ? sep : "";
    list += ' ';
  }
  list += item;
}

void add_list_int(std::string& list, int i) { add_list_item(list, std::to_string(i).c_str()); }

// Masking drops higher bits: 17 gives 1.
unsigned cut_list_font_style(std::string& list) { return static_cast<unsigned>(cut_list_int(list, 0)) & 15u; }

void add_list_font_style(std::string& list, unsigned styles) { add_list_int(list, static_cast<int>(styles & 15u)); }
