#include "support/test_log_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "kv/kvtxlib/kv_log.h"
#include "platform/win/codepage.h"

namespace test_support {

std::filesystem::path test_log_folder() {
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / "log";
}

void reset_test_log() {
  log_reset();
  const std::string folder = test_log_folder().string() + "/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  set_log_dir(win::utf8_to_utf16(folder));
}

namespace {

// Runs once the test main has pinned HOME, before the first test.
class Log_Folder_Environment : public ::testing::Environment {
public:
  void SetUp() override { reset_test_log(); }
  void TearDown() override { log_close(); }
};

[[maybe_unused]] ::testing::Environment* const log_folder_environment =
    ::testing::AddGlobalTestEnvironment(new Log_Folder_Environment);

}  // namespace

}  // namespace test_support
