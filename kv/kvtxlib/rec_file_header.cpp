/*
 * Builds the header in place over zeroed bytes and reads its texts back up to the first zero or
 * the field's end.
 */
#include "kv/kvtxlib/rec_file_header.h"

#include <cstring>

namespace {
const char kDefaultTitle[] = "KV_FILE";
const char kNotice[] = "(c) Tarkvel, Vessaro";
}  // namespace

Rec_File_Header::Rec_File_Header(uint8_t kind, uint16_t version, const char* title) {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  magic_ = kMagic;
  version2_ = 1;
  std::memcpy(title_, kDefaultTitle, sizeof kDefaultTitle - 1);
  std::memcpy(notice_, kNotice, sizeof kNotice - 1);
  kind_ = kind;
  version_ = version;
  if (title) {
    // Without this a shorter title would keep the default's tail: "AB" would read back as
    // "AB_FILE".
    std::memset(title_, 0, sizeof title_);
    std::memcpy(title_, title, strnlen(title, sizeof title_));
  }
}

std::string Rec_File_Header::title() const { return std::string(title_, strnlen(title_, sizeof title_)); }

std::string Rec_File_Header::notice() const {
  return std::string(notice_, strnlen(notice_, sizeof notice_));
}
