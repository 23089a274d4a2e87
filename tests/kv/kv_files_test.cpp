/*
 * Tests file lookups, temporary names, folder creation and the search for a program against the
 * real file system. Most tests work inside a Temp_Dir, and the ones about temporary names use the
 * folder that win::temp_folder gives and remove what they made. Paths go in as 16-bit text through
 * wide or as code-page bytes, with either separator. Functions that fill in a name must leave it
 * empty on failure, so some tests start with a stale value.
 */
#include "kv/kvtxlib/kv_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "platform/win/codepage.h"
#include "platform/win/file_system.h"
#include "support/temp_dir.h"
#include "support/utf16_text.h"

namespace {

namespace fs = std::filesystem;
using test_support::Temp_Dir;


TEST(FileExists, FilesFoldersAndAttributeMasks) {
  Temp_Dir dir;
  const std::string root = dir.path().string();
  fs::create_directory(dir.path() / "xml");
  test_support::write_file(dir.path() / u8"zażółć.pdf", "x");
  struct Row { const char* name; std::string path; uint32_t mask; bool exists; };
  // The escapes are the UTF-8 bytes of the name created above. A nonzero mask asks for the
  // attribute as well, so an existing file fails when a folder is wanted.
  const Row rows[] = {
      {"file, no mask", root + "/za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.pdf", 0, true},
      {"file written with backslashes", root + "\\za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.pdf", 0, true},
      {"file is not a folder", root + "/za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.pdf", win::file_attribute_directory, false},
      {"folder asked as folder", root + "/xml", win::file_attribute_directory, true},
      {"folder with trailing backslash", root + "\\xml\\", win::file_attribute_directory, true},
      {"missing", root + "/brak.pdf", 0, false},
      {"missing folder part", root + "/nie/ma/a.pdf", 0, false},
      {"empty", "", 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(file_exists(wide(r.path), r.mask), r.exists);
  }
  // The Windows-1250 form: "zażółć.pdf".
  EXPECT_TRUE(file_exists((root + "/zażółć.pdf"_cp).c_str()));
  // The cast picks the overload for narrow text, as a bare nullptr could mean either one.
  EXPECT_FALSE(file_exists(static_cast<const char*>(nullptr)));
}

TEST(FindFile, FirstMatchAndItsAttributes) {
  Temp_Dir dir;
  test_support::write_file(dir.path() / "b.xml", "");
  test_support::write_file(dir.path() / "a.xml", "");
  // b.xml is created first, yet a.xml has to be found, so the first match goes by name and not by
  // age.
  Find_File find(wide(dir.path().string() + "\\*.xml"), 0);
  ASSERT_TRUE(find.found());
  EXPECT_EQ(utf8(find.name()), "a.xml");
  EXPECT_EQ(find.attributes(), win::file_attribute_archive);
  Find_File none(wide(dir.path().string() + "/*.pdf"), 0);
  EXPECT_FALSE(none.found());
  EXPECT_EQ(none.attributes(), 0u);
}

// Making a name also creates the file, so whoever asks for one has to delete it.
TEST(TempNames, UniqueCreatedFilesInTheTemporaryFolder) {
  std::set<std::u16string> names;
  for (int i = 0; i < 10; ++i) {
    std::u16string name;
    ASSERT_TRUE(make_temp_file_name(name, u"rap"));
    const fs::path p(utf8(name));
    EXPECT_TRUE(fs::exists(p)) << "the file is created, so nobody else can take the name";
    EXPECT_EQ(p.filename().string().rfind("rap", 0), 0u);
    EXPECT_EQ(win::temp_folder(), p.parent_path().string() + "/");
    names.insert(name);
    // Deleted before the next round, so the ten names must differ even though the earlier files no
    // longer block them.
    fs::remove(p);
  }
  EXPECT_EQ(names.size(), 10u);
  const std::u16string tmp = temp_file_path();
  ASSERT_FALSE(tmp.empty());
  EXPECT_EQ(fs::path(utf8(tmp)).filename().string().rfind("tmp", 0), 0u);
  fs::remove(utf8(tmp));

  std::u16string escaped;
  ASSERT_TRUE(make_temp_file_name(escaped, u"../x"));
  // The folder part of the prefix must not take effect: "../x" still gives a file directly in the
  // temporary folder.
  EXPECT_EQ(win::temp_folder(), fs::path(utf8(escaped)).parent_path().string() + "/") << "a prefix cannot leave the folder";
  fs::remove(utf8(escaped));
}

TEST(TempNames, FailureGivesAnEmptyName) {
  const char* old = std::getenv("TMPDIR");
  // The value is copied because the pointer from getenv may not survive the setenv below.
  const std::string saved = old ? old : "";
  Temp_Dir dir;
  fs::create_directory(dir.path() / "ro");
  ::chmod((dir.path() / "ro").c_str(), 0500);
  setenv("TMPDIR", (dir.path() / "ro").c_str(), 1);
  // Permission bits do not stop root, who could still create the file, so the checks run only
  // where writing is really refused.
  if (::access((dir.path() / "ro").c_str(), W_OK) != 0) {  // not so for root
    std::u16string name = u"stale";
    EXPECT_FALSE(make_temp_file_name(name, u"tmp"));
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(temp_file_path().empty());
  }
  ::chmod((dir.path() / "ro").c_str(), 0700);
  setenv("TMPDIR", saved.c_str(), 1);
}

TEST(SpecialFolders, CommonDocumentsIsTheDocumentsFolder) {
  const char* docs = std::getenv("XDG_DOCUMENTS_DIR");
  ASSERT_NE(docs, nullptr) << "the test main pins it";
  EXPECT_EQ(utf8(get_common_documents_folder()), fs::path(docs).string());
  // An unknown folder number gives an empty text.
  EXPECT_EQ(get_special_folder(0x7777), u"");
}

TEST(Folders, CreateFolderPathWithParentsAndEitherSeparator) {
  Temp_Dir dir;
  // "\Tarkvel\Vessaro\" appended to a '/' folder, as the data folder is built.
  const std::string data = dir.path().string() + "\\Tarkvel\\Vessaro\\";
  // Neither Tarkvel nor Vessaro exists yet, so a single call has to create both levels, and the
  // closing backslash must not get in the way.
  EXPECT_TRUE(create_folder_path(data.c_str()));
  EXPECT_TRUE(fs::is_directory(dir.path() / "Tarkvel" / "Vessaro"));
  EXPECT_TRUE(create_folder_path(wide(data + "img")));
  EXPECT_TRUE(file_exists(wide(data + "img\\"), win::file_attribute_directory));
  test_support::write_file(dir.path() / "plik", "");
  // plik is an ordinary file, so no folder can be made beneath it and the call has to report
  // failure.
  EXPECT_FALSE(create_folder_path(wide(dir.path().string() + "/plik/x")));
}

TEST(FindExecutable, LeavesNoFileBehindAndAnswersConsistently) {
  std::u16string program = u"stale";
  const bool found = find_executable_for(u"html", program);
  // Whether a program for html exists depends on the machine, so only the agreement between result
  // and name is checked; on failure the stale text has to be cleared.
  EXPECT_EQ(found, !program.empty());
  EXPECT_FALSE(fs::exists("tmp.html")) << "nothing is made in the current folder";
  // Counts files in the temporary folder whose names begin with "vessaro-"; the search may not
  // leave one behind, whether or not it found a program.
  size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(win::temp_folder()))
    if (e.path().filename().string().rfind("vessaro-", 0) == 0) ++leftovers;
  EXPECT_EQ(leftovers, 0u);
}

TEST(MinMax, Ints) {
  EXPECT_EQ(min_int(-3, 2), -3);
  EXPECT_EQ(max_int(-3, 2), 2);
}

}  // namespace
