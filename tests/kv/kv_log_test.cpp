/*
 * Checks where the program log goes, what writing does to the text, and how fatal errors end the
 * program. The log state is process-wide: log_reset clears it, set_log_dir or log_open_file
 * chooses the target, and the first log_printf opens the log if nothing has done so yet. The
 * fixture therefore points the log into a temporary folder before a test and puts the test log
 * back afterwards. A test that changes the folder calls log_reset first, because a failed open is
 * remembered until then.
 */
#include "kv/kvtxlib/kv_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "kv/kvtxlib/kv_cmdline.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "support/temp_dir.h"
#include "support/test_log_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Temp_Dir;

TEST(TestProgramLog, GoesUnderTheProgramsOwnHomeNotBesideTheBinary) {
  log_printf("x\n");
  const fs::path log = log_file_path();
  EXPECT_NE(log, fs::path(win::utf16_to_utf8(program_folder_path(u"LOG.LOG"))));
  EXPECT_EQ(log, test_support::test_log_folder() / "LOG.LOG");
  // The log's folder lies directly under HOME, hence two steps up from LOG.LOG.
  EXPECT_EQ(log.parent_path().parent_path(), fs::path(std::getenv("HOME")));
}

class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The reset comes before the new folder, so that an open or failed log from an earlier test
    // does not carry over.
    log_reset();
    set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/"));
  }
  void TearDown() override { test_support::reset_test_log(); }
  std::string log_text() const { return read_file(dir_.path() / "LOG.LOG"); }
  Temp_Dir dir_;
};

TEST_F(LogTest, FirstWriteOfARunEmptiesTheOldLog) {
  test_support::write_file(dir_.path() / "LOG.LOG", "from the last run\r\n");
  log_printf("%s %d\n", "pierwszy", 1);
  log_printf("drugi\n");
  EXPECT_EQ(log_text(), "pierwszy 1\r\ndrugi\r\n") << "line feeds become CR LF";
}

TEST_F(LogTest, NewLogIsOwnerReadWrite) {
  log_printf("x");
  struct stat st {};
  ASSERT_EQ(::stat((dir_.path() / "LOG.LOG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The folder may come with backslashes and without a final separator; the log name is still joined
// on as a path component.
TEST_F(LogTest, FolderWithoutSeparatorAndBackslashesAreAccepted) {
  fs::create_directory(dir_.path() / "dane");
  log_reset();
  set_log_dir(win::utf8_to_utf16(dir_.path().string() + "\\dane"));
  log_printf("a");
  EXPECT_EQ(read_file(dir_.path() / "dane" / "LOG.LOG"), "a");
}

TEST_F(LogTest, LogFolderLongerThan260CharactersIsKeptWhole) {
  fs::path deep = dir_.path();
  // Eight names of 40 characters plus their separators add 328 characters to the temporary path.
  for (int i = 0; i < 8; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  fs::create_directories(deep);
  ASSERT_GT(deep.string().size(), 300u);
  log_reset();
  set_log_dir(win::utf8_to_utf16(deep.string()));
  log_printf("deep");
  EXPECT_EQ(read_file(deep / "LOG.LOG"), "deep");
}

TEST_F(LogTest, PolishBytesAreWrittenAsTheyAre) {
  log_printf("Ilość\t%s\n"_cp, "m3");
  EXPECT_EQ(log_text(), "Ilość\tm3\r\n"_cp);
}

TEST_F(LogTest, LongTextIsNotCut) {
  const std::string long_text(100000, 'x');
  log_printf("%s|", long_text.c_str());
  EXPECT_EQ(log_text(), long_text + "|");
}

TEST_F(LogTest, UnopenableLogSwallowsTextAndIsNotRetried) {
  log_reset();
  set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/nie/ma/"));
  EXPECT_FALSE(log_open());
  log_printf("lost\n");  // the program carries on
  // The folder now exists, so an open that tried again would succeed; the next check shows that
  // the earlier failure is kept until log_reset.
  fs::create_directories(dir_.path() / "nie/ma");
  EXPECT_FALSE(log_open()) << "a second log_open after a failed first one does not try again";
  EXPECT_FALSE(fs::exists(dir_.path() / "nie/ma/LOG.LOG"));
  log_reset();
  set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/nie/ma/"));
  EXPECT_TRUE(log_open());
}

TEST_F(LogTest, OpenFileCanKeepTheOldTextAndCommitEachWrite) {
  const std::string path = dir_.file("inny.log");
  test_support::write_file(path, "old\r\n");
  // With false as the second argument the old text stays and new text is appended.
  ASSERT_TRUE(log_open_file(win::utf8_to_utf16(path), false, true));
  EXPECT_EQ(log_file_path(), path);
  log_printf("new\n");
  EXPECT_EQ(read_file(path), "old\r\nnew\r\n");
  // A failed open also drops the previous target: the path is empty afterwards instead of still
  // naming inny.log.
  EXPECT_FALSE(log_open_file(win::utf8_to_utf16(dir_.file("brak/x.log")), true, false));
  EXPECT_EQ(log_file_path(), "");
}

TEST_F(LogTest, FatalReportShowsTheBoxAndLogsTheText) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  log_printf("start\n");
  // fatal_report takes a va_list, so this variadic lambda packs ordinary arguments into one.
  auto report = [](const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    fatal_report(fmt, args);
    va_end(args);
  };
  report("Nie mozna otworzyc zbioru: %s", "/x/y.dat");
  ASSERT_EQ(ui.fatal_texts.size(), 1u);
  EXPECT_EQ(ui.fatal_texts[0], "Nie mozna otworzyc zbioru: /x/y.dat");
  // The log entry has an empty line before it and a line end after it, while the box text has
  // neither.
  EXPECT_EQ(log_text(), "start\r\n\r\nError Exit: Nie mozna otworzyc zbioru: /x/y.dat\r\n");
}

TEST_F(LogTest, FatalExitEndsWithCodeOneAfterBoxAndLog) {
  const std::string log = (dir_.path() / "LOG.LOG").string();
  // The exit happens in a child process, so the test survives it and can read the log the child
  // wrote.
  EXPECT_EXIT(fatal_exit("expand_file %d", 7), ::testing::ExitedWithCode(1), "Error Exit");
  EXPECT_EQ(read_file(log), "\r\nError Exit: expand_file 7\r\n");
}

TEST_F(LogTest, FatalExitWithoutALogStillEnds) {
  // The chosen folder does not exist, so the log cannot be opened; the text must still reach
  // stderr and the exit code must still be 1.
  log_reset();
  set_log_dir(win::utf8_to_utf16(dir_.path().string() + "/nie/ma/"));
  EXPECT_EXIT(fatal_exit("bez logu"), ::testing::ExitedWithCode(1), "bez logu");
}

}  // namespace
