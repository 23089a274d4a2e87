#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

// Runs check as an ordinary user and returns what it returns ("" for all well). Tests
// of refused permissions mean nothing to root, who may read and write anything: as
// root, check runs in a child process as the user "nobody", after the folder owned
// (with everything in it) is handed to that user. Otherwise check runs here.
std::string run_unprivileged(const std::filesystem::path& owned, const std::function<std::string()>& check);

}  // namespace test_support
