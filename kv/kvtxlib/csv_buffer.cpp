/*
 * Splits a line in two steps: split_line cuts it at the free separators and turns escaped ones
 * into text, then unquote shortens each field where it lies. Quotes stay in the text during the
 * cut, so unquote can still see which fields were wrapped.
 */
#include "kv/kvtxlib/csv_buffer.h"

#include <cstring>

Csv_Buffer::Csv_Buffer(char separator, bool quote_escape)
    : quote_escape_(quote_escape), separator_(separator) {}

void Csv_Buffer::split(char* line) {
  fields_.set_count(0);
  if (line) split_line(line);
}

// One pass: r reads, w writes (w never passes r, since escapes only shrink the text).
void Csv_Buffer::split_line(char* line) {
  const char sep = separator_;
  bool in_quotes = false;
  char* field_start = line;
  char* w = line;
  for (const char* r = line; *r;) {
    char c = *r;
    // Without the test of sep, a zero separator would match the terminator after a final backslash
    // and carry r past the end of the line.
    if (c == '\\' && r[1] == sep && sep) {
      *w++ = sep;  // a literal separator, never a field end
      r += 2;
      continue;
    }
    if (c == '"' && quote_handling_) {
      if (in_quotes && quote_escape_) {
        if (r[1] == sep || (r[1] == '\r' && r[2] == '\n')) in_quotes = false;
      } else {
        in_quotes = !in_quotes;
      }
      *w++ = c;
      ++r;
      continue;
    }
    if (c == sep && !in_quotes) {
      *w++ = 0;
      fields_.add(field_start);
      field_start = w;
      ++r;
      continue;
    }
    *w++ = c;
    ++r;
  }
  *w = 0;
  fields_.add(field_start);
  for (uint32_t i = 0; i < fields_.count(); ++i) unquote(*fields_[i]);
}

void Csv_Buffer::unquote(char* field) {
  size_t n = std::strlen(field);
  if (n >= 2 && field[0] == '"' && field[n - 1] == '"') {
    std::memmove(field, field + 1, n - 2);
    n -= 2;
    field[n] = 0;
  }
  // Doubled quotes shrink in unwrapped fields too: a""b becomes a"b.
  char* w = field;
  for (const char* r = field; *r; ++r) {
    *w++ = *r;
    if (r[0] == '"' && r[1] == '"') ++r;
  }
  *w = 0;
}
