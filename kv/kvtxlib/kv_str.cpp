#include "kv/kvtxlib/kv_str.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>

#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_numtext.h"

namespace {

int32_t* header_of(char* p) { return reinterpret_cast<int32_t*>(p - KvStr::kHeader); }

}  // namespace

KvStr& KvStr::operator=(const KvStr& other) {
  if (this == &other) return *this;
  int n = other.length();
  if (n == 0) {  // never assigned or empty: empties this one, keeping any block
    clear();
    return *this;
  }
  reserve(n);
  std::memcpy(p_, other.p_, size_t(n) + 1);
  set_length_field(n);
  return *this;
}

KvStr& KvStr::operator=(KvStr&& other) noexcept {
  if (this == &other) return *this;
  if (p_) std::free(p_ - kHeader);
  p_ = other.p_;
  other.p_ = nullptr;
  return *this;
}

KvStr& KvStr::operator=(const std::string& s) {
  if (s.empty()) {
    clear();
    return *this;
  }
  if (s.size() >= size_t(INT_MAX) / 2) throw std::bad_alloc();
  int n = int(s.size());
  reserve(n);
  std::memcpy(p_, s.data(), size_t(n));
  p_[n] = 0;
  set_length_field(n);
  return *this;
}

void KvStr::set_length_field(int n) { header_of(p_)[1] = n; }

// The block is sized for `capacity` character bytes (terminator included) and the
// capacity word records exactly that, so nothing ever writes past it.
void KvStr::reallocate(int capacity) {
  if (capacity < 1 || size_t(capacity) > size_t(INT_MAX) - kHeader) throw std::bad_alloc();
  int length = this->length();
  void* block = std::realloc(p_ ? p_ - kHeader : nullptr, kHeader + size_t(capacity));
  if (!block) throw std::bad_alloc();
  bool fresh = !p_;
  p_ = static_cast<char*>(block) + kHeader;
  header_of(p_)[0] = capacity;
  if (fresh) {
    header_of(p_)[1] = 0;
    p_[0] = 0;
  } else {
    if (length >= capacity) length = capacity - 1;
    header_of(p_)[1] = length;
    p_[length] = 0;
  }
}

void KvStr::reserve(int n) {
  if (n <= 0) return;
  if (capacity() > n) return;
  if (n > INT_MAX / 2 - int(kHeader)) throw std::bad_alloc();
  reallocate(2 * n);
}

void KvStr::grow(int n) {
  if (n < 0) return;
  int cap = capacity();
  int len = length();
  if (p_ && len + n < cap) return;
  long long wanted = 2LL * (static_cast<long long>(cap) + n) + 1;
  if (wanted > INT_MAX / 2) throw std::bad_alloc();
  reallocate(int(wanted));
}

void KvStr::assign(const char* s) {
  if (!s || !*s) {
    clear();
    return;
  }
  if (s == p_) return;
  size_t n = std::strlen(s);
  if (n >= size_t(INT_MAX) / 2) throw std::bad_alloc();
  // s may point into this very block; reserve keeps the block when it is large enough
  // and otherwise reallocs it, so copy the source first when it lives here.
  if (p_ && s > p_ && s < p_ + capacity()) {
    std::memmove(p_, s, n + 1);
    set_length_field(int(n));
    return;
  }
  reserve(int(n));
  std::memcpy(p_, s, n + 1);
  set_length_field(int(n));
}

void KvStr::assign_n(const char* p, int size) {
  if (!p || size < 1) {
    clear();
    return;
  }
  size_t n = strnlen(p, size_t(size) - 1);
  if (n == 0) {
    clear();
    return;
  }
  if (p_ && p >= p_ && p < p_ + capacity()) {
    std::memmove(p_, p, n);
  } else {
    reserve(int(n));
    std::memcpy(p_, p, n);
  }
  p_[n] = 0;
  set_length_field(int(n));
}

void KvStr::clear() {
  if (!p_) return;
  p_[0] = 0;
  set_length_field(0);
}

void KvStr::set_length(int n) {
  if (n < 0) n = 0;
  if (n == 0 && !p_) return;
  reserve(n == 0 ? 1 : n);
  p_[n] = 0;
  set_length_field(n);
}

KvStr& KvStr::operator+=(const char* s) {
  if (!s) return *this;
  if (!p_) {
    assign(s);
    return *this;
  }
  append(s, int(std::strlen(s)));
  return *this;
}

void KvStr::append(const char* p, int n) {
  if (!p || n <= 0) return;
  // p may point into this very block, which growth moves.
  if (p_ && p >= p_ && p < p_ + capacity()) {
    size_t offset = size_t(p - p_);
    grow(n);
    p = p_ + offset;
  } else {
    grow(n);
  }
  int len = length();
  std::memmove(p_ + len, p, size_t(n));
  p_[len + n] = 0;
  set_length_field(len + n);
}

void KvStr::append_char(char c) {
  if (!c) return;
  append(&c, 1);
}

namespace {

// Formats into a KvStr after `keep` characters of its present text. The text is made
// aside first, since an argument may point into the string's own block.
// A short text is formatted once, on the stack; a long one is measured by that first
// pass and formatted again into a block of its size (left unfilled until then).
void format_after(KvStr& str, int keep, const char* fmt, va_list args) {
  Kv_C_Locale_Scope c_locale;
  char small[512];
  va_list first;
  va_copy(first, args);
  int n = std::vsnprintf(small, sizeof small, fmt, first);
  va_end(first);
  if (n < 0) n = 0;
  if (n >= INT_MAX / 2 - keep) throw std::bad_alloc();
  const char* text = small;
  std::unique_ptr<char[]> large;
  if (size_t(n) >= sizeof small) {
    large.reset(new char[size_t(n) + 1]);
    std::vsnprintf(large.get(), size_t(n) + 1, fmt, args);
    text = large.get();
  }
  str.set_length(keep + n);
  if (n > 0) std::memcpy(str.data() + keep, text, size_t(n));
}

}  // namespace

void KvStr::sprintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  format_after(*this, 0, fmt, args);
  va_end(args);
}

void KvStr::cat_sprintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  format_after(*this, length(), fmt, args);
  va_end(args);
}

int KvStr::compare(const char* s) const { return str_collate_pl(c_str(), s ? s : "", false); }

int KvStr::compare_nocase(const char* s) const { return str_collate_pl(c_str(), s ? s : "", true); }

bool KvStr::equals(const char* s) const { return s && std::strcmp(c_str(), s) == 0; }

bool KvStr::ends_with(const char* s) const {
  if (!s) return false;
  size_t n = std::strlen(s);
  size_t len = size_t(length());
  if (len < n) return false;
  return std::memcmp(c_str() + len - n, s, n) == 0;
}

const KvStr& KvStr::empty_string() {
  static const KvStr empty;
  return empty;
}
