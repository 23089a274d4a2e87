/*
 * Checks that the program's version number and texts follow the build constants, and that version
 * information is found for the running executable but not for other or absent files.
 */
#include "kv/kvtxlib/kv_version.h"

#include <gtest/gtest.h>

#include "vessaro_version.h"

TEST(KvVersion, TextsAndNumberComeFromTheBuildConstants) {
  const Kv_Version& v = kv_program_version();
  EXPECT_EQ(v.major, VESSARO_VERSION_MAJOR);
  EXPECT_EQ(kv_version_text({2, 5, 3, 17, ""}), "Wersja 2.5.3.17");
  EXPECT_EQ(kv_program_version_text(), "v." + std::to_string(VESSARO_VERSION_MAJOR) + "." +
                                           std::to_string(VESSARO_VERSION_MINOR) + "." +
                                           std::to_string(VESSARO_VERSION_PATCH));
  // Major 2 and minor 5 would give 2 * 100 + 5 = 205.
  EXPECT_EQ(kv_program_version_number(), VESSARO_VERSION_MAJOR * 100 + VESSARO_VERSION_MINOR);
  // Searching backwards from position 0 can match only at the very start, so 0 means the text
  // begins with the major number.
  EXPECT_EQ(std::string(VESSARO_VERSION_TEXT).rfind(std::to_string(v.major), 0), 0u);
}

TEST(KvVersion, OnlyTheProgramsOwnFileHasVersionInformation) {
  const std::optional<Kv_Version> own = kv_file_version(u"/proc/self/exe");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->major, VESSARO_VERSION_MAJOR);
  EXPECT_TRUE(own->type.empty());
  EXPECT_FALSE(kv_file_version(u"/bin/sh"));
  EXPECT_FALSE(kv_file_version(u"/no/such/file"));
  EXPECT_EQ(kv_version_text(kv_file_version(u"/no/such/file")), "???");
}
