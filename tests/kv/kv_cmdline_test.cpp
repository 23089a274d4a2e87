/*
 * Checks how a command line is cut into tokens, how the stored line is exposed as a count and an
 * argv array, and how a file name is placed in the program's folder. The splitter is a plain
 * function tested by table. The other two tests share the command line kept by
 * kv_set_command_line, so each one sets it before reading anything back.
 */
#include "kv/kvtxlib/kv_cmdline.h"

#include <gtest/gtest.h>

#include "platform/win/codepage.h"
#include "support/utf16_text.h"

namespace {

TEST(CommandLine, SplitsOnBlanksAndQuotes) {
  struct Row { const char* name; std::u16string line; std::vector<std::string> tokens; };
  const Row rows[] = {
      {"program, quoted path with a blank, switch", u"vessaro.exe \"C:\\Moje dane\\a.pdf\" /s",
       {"vessaro.exe", "C:\\Moje dane\\a.pdf", "/s"}},
      {"empty line", u"", {}},
      {"blanks only", u"   ", {}},
      {"runs of blanks", u"  a   b ", {"a", "b"}},
      {"a tab is not a separator", u"a\tb c", {"a\tb", "c"}},
      {"quote inside an unquoted token stays", u"a\"b c", {"a\"b", "c"}},
      {"empty quoted token", u"a \"\" b", {"a", "", "b"}},
      {"unclosed quote runs to the end", u"a \"b c", {"a", "b c"}},
      {"quoted token glued to the next", u"\"a b\"c", {"a b", "c"}},
      {"Polish letters", u"\u0142\u00F3d\u017A", {"\xC5\x82\xC3\xB3" "d\xC5\xBA"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> got;
    // Tokens are turned into UTF-8 so that they compare with the std::string rows and print
    // readably when a row fails.
    for (const auto& t : split_command_line(r.line)) got.push_back(utf8(t));
    EXPECT_EQ(got, r.tokens);
  }
}

TEST(CommandLine, ArgvIsNullTerminatedAndEmptyLineLeavesItUnset) {
  kv_set_command_line(u"/opt/vessaro/bin/vessaro \"/tmp/a b.pdf\" /s");
  ASSERT_EQ(kv_argc(), 3);
  EXPECT_EQ(utf8(kv_argv()[1]), "/tmp/a b.pdf");
  // Three tokens fill indexes 0 to 2, so index 3 has to hold the terminating null pointer.
  EXPECT_EQ(kv_argv()[3], nullptr);
  kv_set_command_line(u"");
  EXPECT_EQ(kv_argc(), 0);
  EXPECT_EQ(kv_argv(), nullptr);
}

TEST(CommandLine, ProgramFolderPathJoinsTheFolderOfArgv0WithTheName) {
  struct Row { const char* name; std::u16string line; std::u16string file; std::u16string expected; };
  const Row rows[] = {
      {"name only", u"/opt/vessaro/bin/vessaro", u"LOG.LOG", u"/opt/vessaro/bin/LOG.LOG"},
      {"folder of the file is dropped", u"/opt/v/vessaro", u"C:\\inne\\Vessaro.ini", u"/opt/v/Vessaro.ini"},
      {"Windows-style argv[0]", u"\"C:\\Program Files\\Vessaro\\vessaro.exe\"", u"LOG.LOG",
       u"C:\\Program Files\\Vessaro\\LOG.LOG"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kv_set_command_line(r.line);
    EXPECT_EQ(utf8(program_folder_path(r.file)), utf8(r.expected));
  }
  // A bare name (started through $PATH): the program file's folder is used.
  kv_set_command_line(u"vessaro");
  const std::u16string path = program_folder_path(u"LOG.LOG");
  // "/LOG.LOG" alone is 8 characters, so a longer path shows that a real folder was put in front
  // of the name, not just the root.
  EXPECT_GT(path.size(), 8u);
  EXPECT_EQ(path.front(), u'/');
}

}  // namespace
