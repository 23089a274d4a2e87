#include "platform/win/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;
namespace fs = std::filesystem;

size_t files_in(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneWhole) {
  Temp_Dir dir;
  const std::string target = dir.file("Vessaro.cfg");
  ASSERT_TRUE(win::write_file_atomically(target, "first").ok());
  EXPECT_EQ(read_file(target), "first");

  win::Atomic_File out;
  ASSERT_TRUE(out.open(target).ok());
  EXPECT_NE(out.temp_path(), target);
  EXPECT_EQ(fs::path(out.temp_path()).parent_path(), dir.path()) << "the temporary file lies beside the target";
  ASSERT_TRUE(out.write("sec").ok());
  ASSERT_TRUE(out.write(std::string_view("ond\r\n")).ok());
  EXPECT_EQ(read_file(target), "first") << "nothing reaches the target before the commit";
  ASSERT_TRUE(out.commit().ok());
  EXPECT_EQ(read_file(target), "second\r\n");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFile, BackslashPathsAreAccepted) {
  Temp_Dir dir;
  fs::create_directory(dir.path() / "xml");
  const std::string target = dir.path().string() + "\\xml\\out.xml";
  ASSERT_TRUE(win::write_file_atomically(target, "<a/>").ok());
  EXPECT_EQ(read_file(dir.path() / "xml" / "out.xml"), "<a/>");
}

TEST(AtomicFile, PolishFileNameIsWrittenAsUtf8) {
  Temp_Dir dir;
  // "zażółć.xml" in Windows-1250
  const std::string target = dir.path().string() + "/za\xBF\xF3\xB3\xE6.xml";
  ASSERT_TRUE(win::write_file_atomically(target, "x").ok());
  EXPECT_EQ(read_file(dir.path() / u8"zażółć.xml"), "x");
  ASSERT_TRUE(win::write_file_atomically(dir.path().u16string() + u"\\\u0142\u00F3d\u017A.xml", "y").ok());
  EXPECT_EQ(read_file(dir.path() / u8"łódź.xml"), "y");
}

TEST(AtomicFile, AnySimulatedFailureLeavesTheOldFileAndNoTemporaryFile) {
  struct Row { const char* name; win::Atomic_Fault_Kind kind; int nth; };
  const Row rows[] = {
      {"first write fails", win::Atomic_Fault_Kind::write, 1},
      {"third write fails", win::Atomic_Fault_Kind::write, 3},
      {"flush to disk fails", win::Atomic_Fault_Kind::flush, 1},
      {"rename fails", win::Atomic_Fault_Kind::rename, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Temp_Dir dir;
    const std::string target = dir.file("Vessaro.cfg");
    write_file(target, "old settings");

    win::Atomic_Fault_Scope fault(r.kind, r.nth);
    win::Atomic_File out;
    ASSERT_TRUE(out.open(target).ok());
    Kv_Status st;
    for (int i = 0; i < 4 && st.ok(); ++i) st = out.write("part ");
    if (st.ok()) st = out.commit();
    EXPECT_TRUE(fault.fired());
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.kind(), Kv_Status_Kind::io_error);
    EXPECT_NE(st.message().find("Vessaro.cfg"), std::string::npos) << st.message();
    EXPECT_FALSE(out.commit().ok()) << "a failed file never commits later";
    EXPECT_EQ(read_file(target), "old settings");
    EXPECT_EQ(files_in(dir.path()), 1u) << "the temporary file is gone";
  }
}

TEST(AtomicFile, FailureOnlyStrikesTheNthWriteAcrossFiles) {
  Temp_Dir dir;
  win::Atomic_Fault_Scope fault(win::Atomic_Fault_Kind::write, 2);
  EXPECT_TRUE(win::write_file_atomically(dir.file("a"), "a").ok());
  EXPECT_FALSE(win::write_file_atomically(dir.file("b"), "b").ok());
  EXPECT_TRUE(win::write_file_atomically(dir.file("c"), "c").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "b"));
}

TEST(AtomicFile, MissingFolderOrFolderTargetFails) {
  Temp_Dir dir;
  const Kv_Status missing = win::write_file_atomically(dir.file("nie/ma/out.xml"), "x");
  EXPECT_EQ(missing.kind(), Kv_Status_Kind::not_found);
  EXPECT_FALSE(win::write_file_atomically(dir.path().string() + "/", "x").ok());
  fs::create_directory(dir.path() / "sub");
  EXPECT_FALSE(win::write_file_atomically(dir.file("sub"), "x").ok()) << "a folder is not replaced by a file";
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

TEST(AtomicFile, DestructionWithoutCommitDiscards) {
  Temp_Dir dir;
  const std::string target = dir.file("out.xml");
  write_file(target, "old");
  {
    win::Atomic_File out;
    ASSERT_TRUE(out.open(target).ok());
    ASSERT_TRUE(out.write("half").ok());
  }
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissions) {
  Temp_Dir dir;
  const std::string target = dir.file("out.xml");
  write_file(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(win::write_file_atomically(target, "new").ok());
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, SecondOpenAndWriteWithoutOpenAreRefused) {
  Temp_Dir dir;
  win::Atomic_File out;
  EXPECT_EQ(out.write("x").kind(), Kv_Status_Kind::internal_error);
  ASSERT_TRUE(out.open(dir.file("a")).ok());
  EXPECT_EQ(out.open(dir.file("b")).kind(), Kv_Status_Kind::internal_error);
  EXPECT_TRUE(out.commit().ok());
  EXPECT_EQ(read_file(dir.file("a")), "");
}

}  // namespace
