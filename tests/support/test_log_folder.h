#pragma once
// LOG.LOG of a test program goes to a folder under the program's own HOME (see
// test_main.cpp), never beside the test binaries. Linked into every test program that
// has the library's log.
#include <filesystem>

namespace test_support {

// The folder that takes LOG.LOG in this test program: "$HOME/log/".
std::filesystem::path test_log_folder();
// log_reset(), then the log back in the test program's folder: for tests that point it
// elsewhere or close it.
void reset_test_log();

}  // namespace test_support
