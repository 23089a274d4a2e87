/*
 * Runs the file, shell, printer and counter functions of win against real folders, real programs
 * and environment variables. The file tests build what they need in a Temp_Dir of their own and
 * compare results with what std::filesystem or stat reports. TMPDIR, XDG_DOCUMENTS_DIR and the
 * printer provider belong to the whole process, so the tests that change them save the earlier
 * value first and set it again as their last step.
 */
#include "platform/win/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "platform/win/performance_counter.h"
#include "platform/win/printers.h"
#include "platform/win/shell.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::Temp_Dir;

TEST(FileSystem, AttributesOfFilesAndFolders) {
  Temp_Dir dir;
  test_support::write_file(dir.path() / "a.pdf", "x");
  test_support::write_file(dir.path() / ".ukryty", "x");
  test_support::write_file(dir.path() / "ro.txt", "x");
  ::chmod(dir.file("ro.txt").c_str(), 0444);
  struct Row { const char* name; std::string path; std::optional<uint32_t> attributes; };
  const Row rows[] = {
      {"regular file", dir.file("a.pdf"), win::file_attribute_archive},
      {"hidden file", dir.file(".ukryty"), win::file_attribute_archive | win::file_attribute_hidden},
      {"read-only file", dir.file("ro.txt"), win::file_attribute_archive | win::file_attribute_readonly},
      {"folder with trailing slash", dir.path().string() + "/", win::file_attribute_directory},
      {"missing", dir.file("brak.pdf"), std::nullopt},
      {"empty path", "", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The whole optional is compared, so an extra bit fails as surely as a missing one, and "no
    // such file" stays distinct from attributes of 0.
    EXPECT_EQ(win::file_attributes(r.path), r.attributes);
  }
}

TEST(FileSystem, SearchMatchesWildcardsInNameOrder) {
  Temp_Dir dir;
  // b.pdf is written before a.pdf, so the expected order can't simply be the order of creation.
  for (const char* name : {"b.pdf", "a.pdf", "c.xml", ".d.pdf"}) test_support::write_file(dir.path() / name, "");
  fs::create_directory(dir.path() / "e.pdf");
  std::vector<std::string> names;
  // The constructor already stands on the first match, so the loop asks found() before its first
  // next(); calling next() first would lose a.pdf.
  for (win::File_Search search(dir.path().string() + "/*.pdf"); search.found(); search.next()) names.push_back(search.name());
  EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "b.pdf", "e.pdf"})) << "hidden names need a pattern with '.'";

  // The ? stands for one character, so c.x?l finds c.xml alone and the next step runs off the end,
  // where attributes() gives 0.
  win::File_Search one(dir.file("c.x?l"));
  ASSERT_TRUE(one.found());
  EXPECT_EQ(one.path(), dir.file("c.xml"));
  EXPECT_FALSE(one.next());
  EXPECT_EQ(one.attributes(), 0u);

  // A pattern without matches and a folder that doesn't exist look the same to the caller: found()
  // is false.
  EXPECT_FALSE(win::File_Search(dir.file("*.doc")).found());
  EXPECT_FALSE(win::File_Search(dir.file("nie-ma/*")).found());
}

TEST(FileSystem, CreateFoldersMakesTheParents) {
  Temp_Dir dir;
  struct Row { const char* name; std::string path; bool ok; };
  test_support::write_file(dir.path() / "plik", "");
  const Row rows[] = {
      {"nested", dir.file("Tarkvel/Vessaro/img"), true},
      {"trailing slash", dir.file("xml/"), true},
      {"exists already", dir.path().string(), true},
      {"a file is in the way", dir.file("plik/sub"), false},
      {"empty", "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(win::create_folders(r.path), r.ok);
  }
  // The result true alone would not prove that the whole chain of folders was made.
  EXPECT_TRUE(fs::is_directory(dir.path() / "Tarkvel/Vessaro/img"));
}

TEST(FileSystem, TempFilesAreNewOwnerOnlyAndUnpredictable) {
  Temp_Dir dir;
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const auto name = win::create_temp_file(dir.path().string(), "tmp");
    ASSERT_TRUE(name);
    EXPECT_EQ(fs::path(*name).parent_path(), dir.path());
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(fs::path(*name).filename().string().rfind("tmp", 0), 0u);
    EXPECT_EQ(fs::file_size(*name), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(name->c_str(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    names.insert(*name);
  }
  // A set keeps equal names once, so a single repeat among the 20 calls would leave fewer than 20.
  EXPECT_EQ(names.size(), 20u);
  EXPECT_FALSE(win::create_temp_file(dir.file("nie-ma"), "tmp"));
}

TEST(FileSystem, TempFoldersAreNewPrivateAndUnique) {
  Temp_Dir dir;
  const auto a = win::create_temp_folder(dir.path().string(), "vessaro-");
  const auto b = win::create_temp_folder(dir.path().string() + "/", "vessaro-");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(fs::path(*a).parent_path(), dir.path());
  EXPECT_EQ(fs::path(*a).filename().string().rfind("vessaro-", 0), 0u);
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder would fail the S_ISDIR check
  // below.
  ASSERT_EQ(::lstat(a->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "nobody else can plant files in it";
  EXPECT_TRUE(fs::is_empty(*a));
  EXPECT_FALSE(win::create_temp_folder(dir.file("nie-ma"), "vessaro-"));
}

TEST(FileSystem, TempFolderFollowsTmpdir) {
  Temp_Dir dir;
  const char* old = std::getenv("TMPDIR");
  // Copied into a string because the pointer from getenv may no longer hold after setenv.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", dir.path().c_str(), 1);
  EXPECT_EQ(win::temp_folder(), dir.path().string() + "/");
  // A TMPDIR that names no existing folder is passed over in favour of /tmp/.
  setenv("TMPDIR", dir.file("nie-ma").c_str(), 1);
  EXPECT_EQ(win::temp_folder(), "/tmp/");
  setenv("TMPDIR", saved.c_str(), 1);
}

TEST(FileSystem, ModulePathAndCommandLineNameThisProgram) {
  const std::string module = win::module_path();
  EXPECT_TRUE(fs::exists(module));
  const std::u16string line = win::command_line();
  EXPECT_FALSE(line.empty());
}

TEST(Shell, SpecialFoldersFollowXdgElseHome) {
  const std::string home = std::getenv("HOME");
  const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string saved = docs ? docs : "";
  setenv("XDG_DOCUMENTS_DIR", "/srv/dokumenty/", 1);
  // The trailing slash of the variable is gone from the result.
  EXPECT_EQ(win::special_folder(win::csidl_common_documents).value_or(""), "/srv/dokumenty");
  unsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_EQ(win::special_folder(win::csidl_common_documents).value_or(""), home + "/Documents");
  EXPECT_EQ(win::special_folder(46).value_or(""), home + "/Documents");
  EXPECT_FALSE(win::special_folder(0x7777));
  setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
}

TEST(Shell, ProgramsAreFoundInPath) {
  EXPECT_TRUE(win::find_in_path("sh"));
  EXPECT_FALSE(win::find_in_path("no-such-program-here"));
  EXPECT_FALSE(win::find_in_path(""));
  // Results follow the ShellExecute convention: values above 32 mean success, and 2 means the file
  // was not found.
  EXPECT_EQ(win::shell_execute("no-such-program-here", "x"), 2);
  EXPECT_GT(win::shell_execute("true", ""), 32);
  EXPECT_FALSE(win::find_executable("/nie/ma/pliku.html"));
}

std::vector<win::Printer_Info> two_printers() {
  return {{"Biuro", "usb:1", "drv", 0, 0}, {"Pauza", "lpt", "drv", win::printer_status_paused, 0}};
}

TEST(Printers, QueuesComeFromTheInstalledProvider) {
  // Holds only while no provider is installed, which is why the test ends by putting the previous
  // one back.
  EXPECT_FALSE(win::get_printer("Biuro")) << "no provider, no printers";
  const auto previous = win::set_printer_provider(two_printers);
  EXPECT_EQ(win::list_printers().size(), 2u);
  EXPECT_EQ(win::get_printer("Pauza").value().status, win::printer_status_paused);
  EXPECT_FALSE(win::get_printer("Inna"));
  win::set_printer_provider(previous);
}

TEST(PerformanceCounter, NeverGoesBack) {
  const int64_t a = win::performance_counter();
  const int64_t b = win::performance_counter();
  // Two reads may fall on the same tick, so equal values are allowed.
  EXPECT_LE(a, b);
  // A billion ticks a second makes one tick a nanosecond.
  EXPECT_EQ(win::performance_frequency(), 1000000000);
}

}  // namespace
