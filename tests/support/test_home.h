#pragma once
// Each test runs with a HOME of its own (test_main.cpp), made before the test starts and
// removed after it ends, as if it had the process to itself: the tests of a suite share
// one process (cmake/test-suites.py).
#include <functional>

namespace test_support {

// start runs once each test's HOME is in place; end once HOME is the program's own
// again, before the test's is removed. For what a test program keeps under HOME (its log).
void on_each_test_home(std::function<void()> start, std::function<void()> end);

}  // namespace test_support
