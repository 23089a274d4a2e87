/*
 * Turns the build's version constants into one shared record, and that record into texts and a
 * number.
 */
#include "kv/kvtxlib/kv_version.h"

#include <filesystem>
#include <system_error>

#include "platform/win/path.h"
#include "vessaro_version.h"

const Kv_Version& kv_program_version() {
  static const Kv_Version version{VESSARO_VERSION_MAJOR, VESSARO_VERSION_MINOR, VESSARO_VERSION_PATCH,
                                  VESSARO_VERSION_BUILD, std::string()};
  return version;
}

std::string kv_version_text(const Kv_Version& v) {
  return "Wersja " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.release) + "." +
         std::to_string(v.build);
}

std::string kv_program_version_text() {
  const Kv_Version& v = kv_program_version();
  return "v." + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.release);
}

int kv_program_version_number() {
  const Kv_Version& v = kv_program_version();
  // 3.7 gives 307 whatever the release and build; a minor of 100 would collide with the next
  // major, 3.100 and 4.0 both giving 400.
  return v.major * 100 + v.minor;
}

std::optional<Kv_Version> kv_file_version(std::u16string_view path) {
  std::error_code ec;
  // Compares file identity, not spelling, so a link to the running executable matches too; with ec
  // a missing file yields nullopt instead of an exception.
  if (std::filesystem::equivalent(win::posix_path(path), "/proc/self/exe", ec) && !ec) return kv_program_version();
  return std::nullopt;
}

std::string kv_version_text(const std::optional<Kv_Version>& version) {
  return version ? kv_version_text(*version) : std::string("???");
}
