#pragma once
#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
class Temp_Dir {
public:
  Temp_Dir();
  ~Temp_Dir();
  Temp_Dir(const Temp_Dir&) = delete;
  Temp_Dir& operator=(const Temp_Dir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// Whole contents of a file as bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

// The source tree, for fixtures: tests/<folder>/fixtures/...
std::filesystem::path source_dir();
// A folder of the test tree: tests/<folder> of the source tree.
inline std::filesystem::path tests_folder(const std::string& folder) { return source_dir() / "tests" / folder; }

}  // namespace test_support
