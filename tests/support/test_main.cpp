// Every test program starts in a pinned environment: HOME and the XDG folders point
// at a temporary folder of its own, and the C locale is in force, so that no test
// reads or writes the developer's own settings or depends on a decimal comma; windows,
// where a test makes any, go to Qt's offscreen platform. A program that has the
// library's log writes LOG.LOG under that HOME (test_log_folder.cpp).
//
// The tests of a suite share a process, so each test gets a fresh HOME of its own as
// well (test_home.h): a setting, a data folder or a log one test leaves is never what
// the next one finds.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_home.h"

namespace test_support {

namespace {

struct Home_Hook {
  std::function<void()> start;
  std::function<void()> end;
};

std::vector<Home_Hook>& home_hooks() {
  static std::vector<Home_Hook> hooks;
  return hooks;
}

// The TMPDIR pinned to HOME follows each test's HOME; one set from outside stays.
void point_home_at(const std::filesystem::path& home, bool temp_follows_home) {
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
  if (temp_follows_home) setenv("TMPDIR", home.c_str(), 1);
}

class Home_Per_Test : public ::testing::EmptyTestEventListener {
public:
  Home_Per_Test(std::filesystem::path process_home, bool temp_follows_home)
      : process_home_(std::move(process_home)), temp_follows_home_(temp_follows_home) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    std::string folder = (std::filesystem::temp_directory_path() / "vessaro-test-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("mkdtemp failed");
    home_ = folder;
    point_home_at(home_, temp_follows_home_);
    for (const Home_Hook& hook : home_hooks()) hook.start();
  }
  // Removed here and not when the listener goes: a death test's forked child that exits
  // destroys the listener too, and must leave the test's HOME to the test.
  void OnTestEnd(const ::testing::TestInfo&) override {
    point_home_at(process_home_, temp_follows_home_);
    for (auto hook = home_hooks().rbegin(); hook != home_hooks().rend(); ++hook) hook->end();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
    home_.clear();
  }

private:
  std::filesystem::path process_home_;
  bool temp_follows_home_;
  std::filesystem::path home_;
};

}  // namespace

void on_each_test_home(std::function<void()> start, std::function<void()> end) {
  home_hooks().push_back({std::move(start), std::move(end)});
}

}  // namespace test_support

int main(int argc, char** argv) {
  test_support::Temp_Dir home;
  const bool temp_follows_home = std::getenv("TMPDIR") == nullptr;
  test_support::point_home_at(home.path(), temp_follows_home);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new test_support::Home_Per_Test(home.path(), temp_follows_home));
  return RUN_ALL_TESTS();
}
