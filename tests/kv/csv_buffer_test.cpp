// Csv_Buffer: fields split in place with quotes, doubled quotes and escaped separators.
#include "kv/kvtxlib/csv_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The buffer splits in place and writes into the text, so it works on a copy. The fields are
// copied out before that copy goes away.
std::vector<std::string> split(const char* text, char separator, bool quote_escape) {
  std::string line = text;
  Csv_Buffer csv(separator, quote_escape);
  csv.split(line.data());
  std::vector<std::string> fields;
  for (uint32_t i = 0; i < csv.count(); ++i) fields.push_back(csv.field(i));
  return fields;
}

TEST(CsvBuffer, SplitCases) {
  struct Row {
    const char* name;
    const char* line;
    bool quote_escape;
    std::vector<std::string> expected;
  };
  // The pair with the line "a"b",c shows the two modes. With quote-escape the quote before b is
  // text and the one before the comma closes the field. Without it each quote toggles, so the
  // comma falls inside quotes, and the field keeps its quotes because it does not end in one.
  const Row rows[] = {
      {"plain fields", "a,b,c", false, {"a", "b", "c"}},
      {"quoted field holds a separator", "a,\"b,c\",d", false, {"a", "b,c", "d"}},
      {"backslash before the separator", "a\\,b,c", false, {"a,b", "c"}},
      {"backslash before anything else stays", "a\\b,c\\", false, {"a\\b", "c\\"}},
      {"empty line is one empty field", "", false, {""}},
      {"trailing separator gives an empty field", "x,", false, {"x", ""}},
      {"only separators", ",,", false, {"", "", ""}},
      {"quote-escape: inner quote before a letter is text", "\"a\"b\",c", true, {"a\"b", "c"}},
      {"without quote-escape every quote toggles", "\"a\"b\",c", false, {"\"a\"b\",c"}},
      {"doubled quotes become one", "\"say \"\"hi\"\"\"", false, {"say \"hi\""}},
      {"doubled quotes in quote-escape mode", "\"say \"\"hi\"\"\",x", true, {"say \"hi\"", "x"}},
      {"quote-escape: a quote before CR LF closes", "\"a\"b\"\r\n,c", true, {"\"a\"b\"\r\n", "c"}},
      {"escaped separator inside quotes", "\"a\\,b\",c", false, {"a,b", "c"}},
      {"a lone quote is not unquoted", "\"", false, {"\""}},
      {"two quotes make an empty field", "\"\",z", false, {"", "z"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(split(row.line, ',', row.quote_escape), row.expected);
  }
  // With another separator the comma is an ordinary character.
  EXPECT_EQ(split("a;b,c", ';', false), (std::vector<std::string>{"a", "b,c"}));
}

TEST(CsvBuffer, FieldsPointIntoTheLineAndOutOfRangeIsEmpty) {
  char line[] = "one,two";
  Csv_Buffer csv(',', false);
  csv.split(line);
  ASSERT_EQ(csv.count(), 2u);
  // Compares pointers, not text: the first field is the start of the caller's line, so the line
  // must live as long as the fields are used.
  EXPECT_EQ(csv.field(0), line);
  // An index past the last field gives an empty string and not null, so callers can read it
  // without a test.
  EXPECT_STREQ(csv.field(2), "");
  EXPECT_STREQ(csv.field(100), "");
  // A null line also drops the fields of the split before it.
  csv.split(nullptr);
  EXPECT_EQ(csv.count(), 0u);
  EXPECT_STREQ(csv.field(0), "");
}

}  // namespace
