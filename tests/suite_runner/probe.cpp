// Suites that end their process in the ways a test can: run only through the suites'
// runner by check.py, never as tests of their own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(Probe_Passing, First) {}
TEST(Probe_Passing, Second) {}

TEST(Probe_Failing, Fails) { ADD_FAILURE() << "a failure of its own"; }
TEST(Probe_Failing, Passes) {}

TEST(Probe_Crash, Before) {}
TEST(Probe_Crash, Aborts) { std::abort(); }
TEST(Probe_Crash, After) {}

TEST(Probe_Exit, Exits) { std::_Exit(3); }
TEST(Probe_Exit, After) {}

TEST(Probe_Hang, Hangs) {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
TEST(Probe_Hang, After) {}

// Passes, but its process then ends badly, as a leak found at exit ends it.
TEST(Probe_Bad_Exit, Passes) {
  std::atexit([] { std::_Exit(5); });
}
TEST(Probe_Bad_Exit, Also_Passes) {}

TEST(Probe_Skipped, Skips) { GTEST_SKIP() << "nothing to do here"; }

class Probe_Cases : public ::testing::TestWithParam<int> {};
TEST_P(Probe_Cases, Passes_But_Two) {
  if (GetParam() == 2) std::abort();
}
INSTANTIATE_TEST_SUITE_P(Numbers, Probe_Cases, ::testing::Values(1, 2, 3));
