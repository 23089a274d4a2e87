// The road without a data folder of its own works in a private throwaway folder: never a
// fixed folder under the shared temporary folder, where another local user could have
// planted files or links before the pictures and "Vessaro.xml" are written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "convert/conversion_road.h"

namespace {

namespace fs = std::filesystem;
using test_support::Temp_Dir;

// TMPDIR pointed at a folder of the test's own while the object lives.
class Tmpdir_Scope {
public:
  explicit Tmpdir_Scope(const fs::path& folder) {
    const char* old = std::getenv("TMPDIR");
    saved_ = old ? old : "";
    had_ = old != nullptr;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~Tmpdir_Scope() {
    if (had_) setenv("TMPDIR", saved_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  Tmpdir_Scope(const Tmpdir_Scope&) = delete;
  Tmpdir_Scope& operator=(const Tmpdir_Scope&) = delete;

private:
  std::string saved_;
  bool had_ = false;
};

TEST(Road_Data_Folder, WithoutOneTheRoadUsesAPrivateFolderAndRemovesIt) {
  Temp_Dir shared_tmp, victim, out;
  // What another user could have left in a shared temporary folder: the fixed name,
  // linked to a folder of the victim's.
  fs::create_directories(shared_tmp.path() / "Tarkvel");
  fs::create_directory_symlink(victim.path(), shared_tmp.path() / "Tarkvel" / "Vessaro");
  Tmpdir_Scope tmpdir(shared_tmp.path());

  Road_Options o;
  o.template_index = 19;
  o.recognize_columns = true;  // as the fixture is converted: "Standard" types nothing by itself
  const fs::path pdf = test_support::source_dir() / "tests" / "e2e" / "fixtures" / "flat-sample.pdf";
  const Road_Result r = convert_pdf_to_wte(pdf.string(), out.file("out.xml"), o);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_TRUE(fs::is_regular_file(out.file("out.xml")));
  EXPECT_TRUE(fs::is_empty(victim.path())) << "nothing written through the planted link";
  int left = 0;
  for (const auto& entry : fs::directory_iterator(shared_tmp.path())) {
    if (entry.path().filename() != "Tarkvel") ADD_FAILURE() << "left behind: " << entry.path();
    ++left;
  }
  EXPECT_EQ(left, 1) << "only what was planted";
}

}  // namespace
