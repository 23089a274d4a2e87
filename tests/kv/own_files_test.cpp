// The program's own files (the settings, the log, a layout it reads) when something that
// is not a regular file of ours stands at their name: a FIFO is refused at once instead of
// hanging the program (a hang here ends in the test's time limit), and a link or a second name is never written through.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kv/kvtxlib/kv_config.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/xml_reader.h"
#include "kv/kvtxlib/xml_tree.h"
#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"
#include "support/all_kinds_config.h"
#include "support/temp_dir.h"
#include "support/test_log_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

void make_fifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

TEST(OwnFiles, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  Temp_Dir dir;
  const std::string fifo = dir.file("fifo"), folder = dir.file("folder"), file = dir.file("file");
  make_fifo(fifo);
  fs::create_directory(folder);
  write_file(file, "abc");
  fs::create_symlink(file, dir.file("link"));
  struct Case {
    std::string path;
    bool follow_links;
    int error;  // 0: read
  } const cases[] = {
      {fifo, true, ESPIPE}, {folder, true, EISDIR}, {"/dev/null", true, ESPIPE},
      {dir.file("link"), true, 0}, {dir.file("link"), false, ELOOP}, {dir.file("none"), true, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int fd = win::open_regular_file(c.path, c.follow_links);
    EXPECT_EQ(fd < 0 ? errno : 0, c.error);
    if (fd >= 0) ::close(fd);
  }
  std::string bytes = "old";
  EXPECT_EQ(win::read_regular_file(fifo, bytes), ESPIPE);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(win::read_regular_file(file, bytes), 0);
  EXPECT_EQ(bytes, "abc");
}

TEST(OwnFiles, AFifoAsTheSettingsFileOrAReadXmlIsRefusedAndKept) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Temp_Dir dir;
  const std::string cfg = dir.file("Vessaro.cfg");
  make_fifo(cfg);

  Xml_Tree tree(nullptr, 0);
  EXPECT_FALSE(xml_read_file(&tree, std::u16string_view(win::wide_path(cfg))));

  test_support::All_Kinds settings(win::wide_path(cfg));
  const Kv_Status loaded = settings.load();
  EXPECT_EQ(loaded.kind(), Kv_Status_Kind::io_error);
  ASSERT_EQ(ui.dialogs.size(), 1u) << "the user is told";
  // Never replaced by the defaults on the way out.
  EXPECT_FALSE(settings.save().ok());
  EXPECT_TRUE(fs::is_fifo(cfg));
}

// A link planted at the settings file: read through (it may hold the user's settings),
// but never written through, so the file it leads to stays as it was.
TEST(OwnFiles, TheSettingsAreNotSavedThroughALink) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  Temp_Dir dir;
  const std::string cfg = dir.file("Vessaro.cfg"), victim = dir.file("victim.txt");
  write_file(victim, "the user's text");
  fs::create_symlink(victim, cfg);
  test_support::All_Kinds settings(win::wide_path(cfg));
  settings.small = 5;
  const Kv_Status saved = settings.save();
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.message().find("dowi"), std::string::npos) << saved.message();
  EXPECT_EQ(read_file(victim), "the user's text");
  EXPECT_TRUE(fs::is_symlink(cfg));
}

class OwnLogFile : public ::testing::Test {
protected:
  void SetUp() override {
    log_reset();
    set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/"));
  }
  void TearDown() override { test_support::reset_test_log(); }
  std::string log_path() const { return dir_.file("LOG.LOG"); }
  Temp_Dir dir_;
};

TEST_F(OwnLogFile, ALinkOrASecondNameAtTheLogLeavesItsFileAlone) {
  const std::string victim = dir_.file("victim.txt");
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    log_reset();
    set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/"));
    fs::remove(log_path());
    write_file(victim, "the user's text");
    if (hard)
      fs::create_hard_link(victim, log_path());
    else
      fs::create_symlink(victim, log_path());
    EXPECT_FALSE(log_open());
    log_printf("a warning\n");  // swallowed: the program goes on
    EXPECT_EQ(read_file(victim), "the user's text");
  }
}

TEST_F(OwnLogFile, AFifoAtTheLogDoesNotHangTheFirstWarning) {
  make_fifo(log_path());
  EXPECT_FALSE(log_open());
  log_printf("a warning\n");
  EXPECT_TRUE(fs::is_fifo(log_path()));
}

// The one line that says the log stays empty names what lies at its name, in Polish.
TEST_F(OwnLogFile, TheLineThatTheLogCannotBeOpenedSaysWhatLiesThere) {
  const struct {
    const char* what;
    const char* reason;
  } cases[] = {
      {"FIFO", "to kolejka FIFO, nie zwykły plik"},
      {"link", "to dowiązanie, nie zwykły plik"},
      {"folder", "to folder, nie plik"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_reset();
    set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/"));
    fs::remove_all(log_path());
    const std::string what = c.what;
    if (what == "FIFO") make_fifo(log_path());
    if (what == "link") fs::create_symlink(dir_.file("elsewhere"), log_path());
    if (what == "folder") fs::create_directory(log_path());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(log_open());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Nie można otworzyć dziennika " + log_path() + " (" + c.reason + ")\n");
  }
}

TEST_F(OwnLogFile, TheLogOfTheRunStillStartsEmptyAndAppends) {
  write_file(log_path(), "the last run\r\n");
  log_printf("one\n");
  log_printf("two\n");
  EXPECT_EQ(read_file(log_path()), "one\r\ntwo\r\n");
}

}  // namespace
