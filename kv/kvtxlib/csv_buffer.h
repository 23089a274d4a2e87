#pragma once
// Csv_Buffer: splits one line of separated values into fields, in place. Fields point
// into the caller's line, which must stay alive and unchanged while they are used.
//
// Rules: a backslash right before the separator stands for a literal separator (the
// backslash goes); double quotes group text that holds separators; a field wrapped in
// double quotes loses them and "" inside becomes ". In quote-escape mode a double quote
// inside quotes closes them only before a separator or CR LF; elsewhere it is text.
#include <cstdint>

#include "kv/kvtxlib/dptr_vct.h"

class Csv_Buffer {
public:
  Csv_Buffer(char separator, bool quote_escape);
  virtual ~Csv_Buffer() = default;
  Csv_Buffer(const Csv_Buffer&) = delete;
  Csv_Buffer& operator=(const Csv_Buffer&) = delete;

  // Empties the field list; a non-NULL line is split in place (n free separators give
  // n + 1 fields, an empty line one empty field).
  void split(char* line);
  uint32_t count() const { return fields_.count(); }
  // Field i; "" when i >= count().
  const char* field(uint32_t i) const { return i < fields_.count() ? *fields_[i] : ""; }

private:
  void split_line(char* line);
  static void unquote(char* field);

  bool quote_handling_ = true;  // quotes are always interpreted
  bool quote_escape_;           // a quote inside quotes closes only before a separator
  char separator_;              // the field separator
  Dptr_vct<char*> fields_{1};   // starts of the fields inside the last line
};
