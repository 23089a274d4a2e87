// Every test program starts in a pinned environment: HOME and the XDG folders point
// at a temporary folder of its own, and the C locale is in force, so that no test
// reads or writes the developer's own settings or depends on a decimal comma; windows,
// where a test makes any, go to Qt's offscreen platform. A program that has the
// library's log writes LOG.LOG under that HOME (test_log_folder.cpp).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
  test_support::Temp_Dir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home.path() / "Documents").c_str(), 1);
  setenv("TMPDIR", home.path().c_str(), 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
