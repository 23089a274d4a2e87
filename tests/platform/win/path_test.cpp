/*
 * Checks the conversion between product paths, which hold CP1250 bytes and may use backslashes,
 * and POSIX paths in UTF-8 with slashes, then the splitting of a path at its last separator.
 */
#include "platform/win/path.h"

#include <gtest/gtest.h>
#include "platform/win/codepage.h"

namespace {

TEST(Path, ProductPathsBecomePosixPaths) {
  struct Row { const char* name; std::string product; std::string posix; };
  const Row rows[] = {
      {"backslashes become slashes", "C:\\dane\\a.pdf", "C:/dane/a.pdf"},
      {"mixed separators", "/home/u/Documents\\Tarkvel\\Vessaro\\LOG.LOG", "/home/u/Documents/Tarkvel/Vessaro/LOG.LOG"},
      {"Polish letters become UTF-8", "/tmp/Łódź.pdf"_cp, "/tmp/\xC5\x81\xC3\xB3" "d\xC5\xBA.pdf"},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(win::posix_path(r.product), r.posix);
  }
  EXPECT_EQ(win::posix_path(u"a\\\u0141.txt"), "a/\xC5\x81.txt");
  // Only the letters change on the way back: slashes stay slashes.
  EXPECT_EQ(win::product_path("/tmp/\xC5\x81\xC3\xB3" "d\xC5\xBA.pdf"), "/tmp/Łódź.pdf"_cp);
}

TEST(Path, FolderAndNameTakeBothSeparators) {
  struct Row { const char* name; const char* path; const char* folder; const char* file; };
  const Row rows[] = {
      {"slash", "/a/b/c.xml", "/a/b/", "c.xml"},
      {"backslash", "C:\\a\\c.xml", "C:\\a\\", "c.xml"},
      {"mixed, last wins", "/a\\b/c", "/a\\b/", "c"},
      {"no folder", "c.xml", "", "c.xml"},
      {"folder only", "/a/", "/a/", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The folder keeps its closing separator, so folder and name joined give the path again:
    // "/a\b/" and "c".
    EXPECT_EQ(win::folder_of(std::string_view(r.path)), r.folder);
    EXPECT_EQ(win::name_of(std::string_view(r.path)), r.file);
  }
  EXPECT_EQ(win::with_trailing_separator("/a"), "/a/");
  EXPECT_EQ(win::with_trailing_separator("C:\\a\\"), "C:\\a\\");
  // An empty path stays empty, since adding a separator would turn it into the root folder.
  EXPECT_EQ(win::with_trailing_separator(""), "");
}

}  // namespace
