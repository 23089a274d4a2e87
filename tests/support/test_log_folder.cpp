#include "support/test_log_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

#include "kv/kvtxlib/kv_log.h"
#include "platform/win/codepage.h"
#include "support/test_home.h"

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

// Runs once the test main has pinned HOME, before the first test: what starts the
// program (a window test's application) logs there.
class Log_Folder_Environment : public ::testing::Environment {
public:
  void SetUp() override { reset_test_log(); }
  void TearDown() override { log_close(); }
};

[[maybe_unused]] ::testing::Environment* const log_folder_environment =
    ::testing::AddGlobalTestEnvironment(new Log_Folder_Environment);

// Each test starts a log of its own under its own HOME, as a program of its own would.
[[maybe_unused]] const bool log_per_test = (on_each_test_home(reset_test_log, reset_test_log), true);

}  // namespace

}  // namespace test_support
