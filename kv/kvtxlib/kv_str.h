#pragma once
// KvStr: the length-prefixed character string of the product (Windows-1250 bytes).
//
// One pointer. NULL means never assigned and reads as the empty text. Otherwise it
// points at the characters of a heap block laid out as
//   [int32 capacity][int32 length][characters ... '\0']
// with the pointer at the characters: the length lives at pointer - 4 and the capacity
// (character bytes the block holds, terminator included) at pointer - 8. The block is
// sized with realloc and freed with free. Growth never writes past the block.
#include <cstdint>
#include <cstdlib>
#include <string>

class KvStr {
public:
  KvStr() = default;
  explicit KvStr(const char* s) { assign(s); }
  KvStr(const KvStr& other) { *this = other; }
  KvStr(KvStr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  // Inline: most of a node's texts were never assigned, and nodes go by the thousand.
  ~KvStr() {
    if (p_) std::free(p_ - kHeader);
  }

  KvStr& operator=(const char* s) {
    assign(s);
    return *this;
  }
  // Copies the other text; a never-assigned source empties this one.
  KvStr& operator=(const KvStr& other);
  KvStr& operator=(KvStr&& other) noexcept;
  // The characters of a platform string (AnsiString in the original is std::string here).
  KvStr& operator=(const std::string& s);

  // The raw pointer: NULL when never assigned.
  char* data() const { return p_; }
  // The characters, "" when never assigned.
  const char* c_str() const { return p_ ? p_ : ""; }
  int length() const { return p_ ? reinterpret_cast<const std::int32_t*>(p_ - kHeader)[1] : 0; }
  int capacity() const { return p_ ? reinterpret_cast<const std::int32_t*>(p_ - kHeader)[0] : 0; }
  bool is_empty() const { return !p_ || !*p_; }

  // NULL or "" empties the text (any block is kept); otherwise copies s with its
  // terminator.
  void assign(const char* s);
  // Copies at most size - 1 bytes of p (stopping at a zero byte) and terminates;
  // size below 1, or a NULL p, empties.
  void assign_n(const char* p, int size);
  // First character 0 and length 0; the block stays allocated.
  void clear();
  // Room for n characters, terminator at n, length n; the characters before it are
  // whatever the block held (the caller fills them).
  void set_length(int n);

  // Appends s; on a never-assigned string it is an assign. NULL appends nothing.
  KvStr& operator+=(const char* s);
  KvStr& operator+=(const KvStr& s) { return *this += s.c_str(); }
  // Appends n bytes of p and terminates; n <= 0 or a NULL p appends nothing.
  void append(const char* p, int n);
  // Appends one character; 0 is ignored.
  void append_char(char c);

  // The text becomes exactly the formatted text. Numbers are formatted in the "C"
  // locale whatever the process locale is.
  void sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The formatted text appended after the present text.
  void cat_sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Word-sort comparison in the Polish alphabet (lower case before upper case of the
  // same letter); NULL counts as "". Negative, 0 or positive.
  int compare(const char* s) const;
  // The same without regard to case.
  int compare_nocase(const char* s) const;
  int compare_nocase(const KvStr& s) const { return compare_nocase(s.c_str()); }
  bool equals_nocase(const char* s) const { return compare_nocase(s) == 0; }
  // Byte-wise equality; false when s is NULL.
  bool equals(const char* s) const;
  // False when the text is shorter than s (or s is NULL).
  bool ends_with(const char* s) const;

  // Keeps the block when it already holds more than n character bytes; otherwise
  // (n > 0) reallocates it for 2n. Throws std::bad_alloc when memory runs out.
  void reserve(int n);
  // Room to append n characters: keeps the block while length + n stays below the
  // capacity, otherwise reallocates for 2 x (capacity + n) + 1, keeping the length.
  void grow(int n);

  // The library's one shared empty string.
  static const KvStr& empty_string();

  // The capacity and length words in front of the characters.
  static constexpr std::size_t kHeader = 8;

private:
  void set_length_field(int n);
  void reallocate(int capacity);

  char* p_ = nullptr;  // the characters inside the heap block, or NULL
};
