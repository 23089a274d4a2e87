/*
 * Turns a fixture's bare file name into its full path in the source tree.
 */
#pragma once
#include <string>

#include "support/temp_dir.h"

namespace recognition_test {

inline std::string fixture(const char* name) {
  return (test_support::source_dir() / "tests/recognition/fixtures" / name).string();
}

}  // namespace recognition_test
