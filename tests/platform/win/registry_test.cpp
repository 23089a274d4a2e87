/*
 * Drives Registry_Key against the text file that stands in for the registry, placed through
 * XDG_CONFIG_HOME. The usual path is to create a key, write through it, then open another key
 * object and read, so that the values are seen to come from the file and not from the first
 * object. Other tests lay down a damaged file, a FIFO or a folder beforehand and check what
 * opening and creating make of it.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "support/temp_dir.h"
#include "platform/win/codepage.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a config folder of its own.
class RegistryTest : public ::testing::Test {
protected:
  // Has to run before a key is touched, as the variable decides where the file lies; it stays set
  // after the test until the next SetUp overwrites it.
  void SetUp() override { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
  test_support::Temp_Dir config_;
};

TEST_F(RegistryTest, FileLivesUnderXdgConfigHomeElseHomeConfig) {
  EXPECT_EQ(win::registry_file_path(), (config_.path() / "Vessaro/registry").string());
  unsetenv("XDG_CONFIG_HOME");
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(win::registry_file_path(), home + "/.config/Vessaro/registry");
}

TEST_F(RegistryTest, MachineShellFoldersKeyOpensForReading) {
  win::Registry_Key key;
  // Opens although no registry file exists yet, unlike the user key in the next test.
  EXPECT_TRUE(key.open(win::Registry_Root::local_machine,
                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                       win::Registry_Access::read));
  EXPECT_FALSE(key.read_string("Common Documents")) << "nothing is invented";
  EXPECT_FALSE(key.write_string("x", "y").ok()) << "a key opened for reading refuses changes";
  // Neither the open nor the refused write above may leave a file behind.
  EXPECT_FALSE(fs::exists(win::registry_file_path())) << "a read test writes nothing";
}

TEST_F(RegistryTest, UserKeyOpensOnlyAfterItWasCreated) {
  win::Registry_Key key;
  EXPECT_FALSE(key.open(win::Registry_Root::current_user, "Software\\Tarkvel\\Vessaro", win::Registry_Access::read));
  ASSERT_TRUE(key.create(win::Registry_Root::current_user, "Software\\Tarkvel\\Vessaro").ok());
  win::Registry_Key again;
  EXPECT_TRUE(again.open(win::Registry_Root::current_user, "software/tarkvel/vessaro/", win::Registry_Access::read))
      << "either separator, any case";
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile) {
  struct Row { const char* name; std::string value_name; std::string value; };
  const Row rows[] = {
      {"plain", "MailFrom", "jan@example.com"},
      {"Polish letters", "Nazwisko", "Łukasz Ściągający"_cp},
      {"characters of the file format", "a=b[c]", "x\\y=z\r\n[w]"},
      {"empty value", "Puste", ""},
  };
  {
    // The block ends this key's life before the next one opens, so what is read below has been
    // through the file.
    win::Registry_Key key;
    ASSERT_TRUE(key.create(win::Registry_Root::current_user, "Software\\Tarkvel\\Vessaro\\Raport").ok());
    for (const Row& r : rows) ASSERT_TRUE(key.write_string(r.value_name, r.value).ok()) << r.name;
    // Above 2147483647, so a number stored or parsed as a signed 32-bit value would not come back.
    ASSERT_TRUE(key.write_dword("Licznik", 4000000000u).ok());
  }
  win::Registry_Key key;
  ASSERT_TRUE(key.open(win::Registry_Root::current_user, "Software\\Tarkvel\\Vessaro\\Raport", win::Registry_Access::write));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(key.read_string(r.value_name).value_or("<none>"), r.value);
  }
  // Value names, like key paths, are found in any case.
  EXPECT_EQ(key.read_dword("licznik").value_or(0), 4000000000u);
  EXPECT_FALSE(key.read_string("Licznik")) << "a number is not a text";
  EXPECT_FALSE(key.read_dword("MailFrom"));

  ASSERT_TRUE(key.delete_value("MailFrom").ok());
  EXPECT_EQ(key.delete_value("MailFrom").kind(), Kv_Status_Kind::not_found);
  // A fresh key shows that the deletion reached the file and left the other values there.
  win::Registry_Key reread;
  ASSERT_TRUE(reread.open(win::Registry_Root::current_user, "Software\\Tarkvel\\Vessaro\\Raport", win::Registry_Access::read));
  EXPECT_FALSE(reread.read_string("MailFrom"));
  EXPECT_TRUE(reread.read_string("Nazwisko"));
}

TEST_F(RegistryTest, TwoKeysWritingInTurnKeepEachOthersValues) {
  win::Registry_Key a, b;
  ASSERT_TRUE(a.create(win::Registry_Root::current_user, "Software\\A").ok());
  // Both keys are open before either writes. If b wrote back the contents it knew when it was
  // created, the x stored by a in between would vanish.
  ASSERT_TRUE(b.create(win::Registry_Root::current_user, "Software\\B").ok());
  ASSERT_TRUE(a.write_string("x", "1").ok());
  ASSERT_TRUE(b.write_string("y", "2").ok());
  win::Registry_Key check;
  ASSERT_TRUE(check.open(win::Registry_Root::current_user, "Software\\A", win::Registry_Access::read));
  EXPECT_EQ(check.read_string("x").value_or(""), "1");
}

TEST_F(RegistryTest, DamagedLinesAreSkipped) {
  fs::create_directories(config_.path() / "Vessaro");
  // The first line stands before any section, the third has no equals sign, and 12x is not a whole
  // number; v sits between the bad lines and must still be read.
  test_support::write_file(config_.path() / "Vessaro/registry",
                           "orphan=sz:1\n[HKCU\\SOFTWARE\\K]\nno equals sign\nv=sz:ok\nw=dword:12x\n");
  win::Registry_Key key;
  ASSERT_TRUE(key.open(win::Registry_Root::current_user, "Software\\K", win::Registry_Access::read));
  EXPECT_EQ(key.read_string("v").value_or(""), "ok");
  // The number is refused outright, not cut down to 12.
  EXPECT_FALSE(key.read_dword("w"));
}

// A FIFO or a folder at the registry file reads as an empty registry at once: the
// program and vessaro-batch start without waiting for a writer (a hang ends in the
// test's time limit), and no write replaces it.
TEST_F(RegistryTest, WhatIsNoRegularFileReadsAsEmptyWithoutWaiting) {
  const fs::path file = config_.path() / "Vessaro/registry";
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "folder");
    // Clears the FIFO of the first round, so that the folder can be made under the same name in
    // the second.
    fs::remove_all(file);
    fs::create_directories(file.parent_path());
    if (fifo)
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    else
      fs::create_directory(file);
    win::Registry_Key key;
    EXPECT_FALSE(key.open(win::Registry_Root::current_user, "Software\\K", win::Registry_Access::read));
    // A write does not replace what it could not read, and says what lies there.
    const Kv_Status created = key.create(win::Registry_Root::current_user, "Software\\K");
    EXPECT_FALSE(created.ok());
    // Messages come in CP1250, so they are turned into UTF-8 for the search and for readable test
    // output.
    EXPECT_NE(win::cp1250_to_utf8(created.message()).find(fifo ? "to kolejka FIFO" : "to folder"), std::string::npos)
        << win::cp1250_to_utf8(created.message());
    EXPECT_TRUE(fifo ? fs::is_fifo(file) : fs::is_directory(file)) << "left as it is";
  }
}

}  // namespace
