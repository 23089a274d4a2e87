/*
 * Checks the table of names, the tree nodes that use it and the number readers xml_atoi and
 * xml_atof. The tests either build a node by hand or parse a short document into a tree, then read
 * names, texts and attributes back. An expected id is a position in kTreeNames, and -1 stands for
 * a name outside it. The setter test depends on the shared encoding mode it sets first, and the
 * dump test on the one shared log, which it closes before reading and resets afterwards.
 */
#include "kv/kvtxlib/xml_tree.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/xml_encoding.h"
#include "kv/kvtxlib/xml_names.h"
#include "kv/kvtxlib/xml_reader.h"
#include "support/temp_dir.h"
#include "support/test_log_folder.h"
#include "platform/win/codepage.h"

namespace {

// The null entry leaves a gap in the ids: "NAME" keeps id 5 and id 4 has no name.
const char* const kTreeNames[] = {"Name", "Type", "Item", "aktywny", nullptr, "NAME"};

TEST(XmlNameMap, LooksNamesUpIgnoringCase) {
  Xml_Name_Map map(kTreeNames, 6);
  struct Row { const char* name; int id; };
  const Row rows[] = {
      {"Name", 0}, {"name", 0},  // "NAME" (id 5) spells the same: the lower id wins
      {"TYPE", 1}, {"Item", 2}, {"Aktywny", 3}, {"Items", -1}, {"", -1}, {"Nam", -1},
      {"N", -1}, {"_Name", -1}, {"\xFFName", -1},  // no name starts so
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(map.id_of(r.name), r.id);
  }
  EXPECT_EQ(map.id_of(nullptr), -1);
  EXPECT_STREQ(map.name_of(1), "Type");
  EXPECT_EQ(map.name_of(4), nullptr);
  EXPECT_EQ(map.name_of(-1), nullptr);
  EXPECT_EQ(map.name_of(6), nullptr);
  EXPECT_EQ(Xml_Name_Map(nullptr, 0).id_of("Name"), -1);
}

TEST(XmlTreeNode, NumbersInAttributesIgnoreTheLocale) {
  struct Row { const char* name; const char* value; int as_int; double as_double; };
  // The node has no table, so "v" gets id -1 and can be read by that id as well as by name.
  // Reading stops at the first character that does not fit: "1,5" gives 1 both ways. The last
  // value is too large for an int, so attr_int falls back to the default while attr_double still
  // reads it.
  const Row rows[] = {
      {"integer", "12", 12, 12.0},
      {"blanks and sign", "  -7", -7, -7.0},
      {"plus sign", "+3", 3, 3.0},
      {"number then text", "5px", 5, 5.0},
      {"decimal point", "1.5", 1, 1.5},
      {"decimal comma is not a point", "1,5", 1, 1.0},
      {"exponent", "2.5e3", 2, 2500.0},
      {"no number", "abc", -99, -99.0},
      {"empty", "", -99, -99.0},
      {"int overflow", "99999999999", -99, 99999999999.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Xml_Tree_Node node(nullptr);
    node.add_attr_cp1250("v", r.value);
    EXPECT_EQ(node.attr_int(-1, -99), r.as_int);
    EXPECT_EQ(node.attr_int_by_name("v", -99), r.as_int);
    EXPECT_DOUBLE_EQ(node.attr_double(-1, -99.0), r.as_double);
  }
  Xml_Tree_Node empty(nullptr);
  EXPECT_EQ(empty.attr_int(0, 4), 4);
  EXPECT_DOUBLE_EQ(empty.attr_double(0, 0.5), 0.5);
}

TEST(XmlTreeNode, AtoiAndAtof) {
  EXPECT_EQ(xml_atoi(nullptr), 0);
  EXPECT_EQ(xml_atoi("x"), 0);
  EXPECT_EQ(xml_atoi("42 "), 42);
  EXPECT_DOUBLE_EQ(xml_atof(nullptr), 0.0);
  EXPECT_DOUBLE_EQ(xml_atof(""), 0.0);
  EXPECT_DOUBLE_EQ(xml_atof("0.25"), 0.25);
  EXPECT_TRUE(std::isinf(xml_atof("1e999")));
}

// Plain decimals take a road of their own: each must read as the exact reading gives it.
TEST(XmlTreeNode, DecimalsReadAsTheExactReadingGivesThem) {
  // from_chars ignores the locale and reads the longest valid start of the text, so "1.5.3" gives
  // 1.5, "12e" gives 12 and "0x10" gives 0.
  const auto exact = [](const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    return v;
  };
  std::vector<std::string> texts = {
      "0.1", "2.675", "1234.5678", "0.0001", "595.2756", "841.8898", ".5", "5.", "1.5.3", "0x10", "12e", "007.25",
      "123456789012345", "1234567890123456", "0.000000000000001", "0.30000000000000004", "9007199254740993",
      "99999999999999.9", "3.14159265358979"};
  // For k = 203 the text is "2.7511": 203 / 100 is 2 and 203 * 37 is 7511.
  for (int k = 0; k < 200000; k += 7) {  // four decimals, as the layout writes its numbers
    char text[32];
    std::snprintf(text, sizeof text, "%d.%04d", k / 100, (k * 37) % 10000);
    texts.push_back(text);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    // EXPECT_EQ asks for the very same double; EXPECT_DOUBLE_EQ would let a last-digit rounding
    // difference pass.
    EXPECT_EQ(xml_atof(t.c_str()), exact(t));
    EXPECT_EQ(xml_atof(("-" + t).c_str()), -exact(t));
  }
}

TEST(XmlTreeNode, NamesTextsAndAttributesBySetters) {
  Xml_Tree tree(kTreeNames, 6);
  Xml_Tree_Node node(tree);
  // A name found in the table reads back in the table's spelling, while an unknown one keeps its
  // own text under tag -1.
  node.set_name("item");
  EXPECT_EQ(node.tag(), 2);
  EXPECT_STREQ(node.name(), "Item");
  node.set_name("Other");
  EXPECT_EQ(node.tag(), -1);
  EXPECT_STREQ(node.name(), "Other");
  node.set_tag(1);
  EXPECT_STREQ(node.name(), "Type");

  xml_set_encoding(Xml_Encoding::iso_8859_2);
  node.set_text("±"_cp);
  EXPECT_STREQ(node.text(), "ą"_cp);  // converted from the document's code page
  // B6 is "ś" in ISO-8859-2 but 9C in Windows-1250, so the stored byte must differ from the one
  // passed in.
  node.add_attr("Name", "\xB6");
  node.add_attr("free", "x");
  EXPECT_STREQ(node.attr(0), "ś"_cp);
  EXPECT_STREQ(node.attr_by_name("free"), "x");
  auto copy = node.attr_dup(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy.get(), "ś"_cp);
  EXPECT_EQ(node.attr_dup(3), nullptr);
  // An empty text is still a text: text() gives "" here and null only once clear() has run.
  node.set_text_cp1250("");
  ASSERT_NE(node.text(), nullptr);
  EXPECT_STREQ(node.text(), "");

  node.clear();
  EXPECT_EQ(node.tag(), -1);
  EXPECT_EQ(node.text(), nullptr);
  EXPECT_EQ(node.attr_count(), 0);
  EXPECT_STREQ(node.name(), "");
}

TEST(XmlTreeNode, DumpLine) {
  Xml_Tree tree(kTreeNames, 6);
  const std::string doc = "<Root><Child Name=\"n\" x=\"1\">text</Child></Root>";
  xml_parse_buffer(&tree, doc.data(), doc.size());
  // Names from the table are not kept, so the dump shows NULL for them.
  EXPECT_EQ(tree.root()->dump_line(), "   Root");
  EXPECT_EQ(tree.root()->first_child()->dump_line(), "      Child NULL=n x=1  text");

  test_support::Temp_Dir dir;
  const std::string log = dir.file("LOG.LOG");
  ASSERT_TRUE(log_open_file(std::u16string(log.begin(), log.end()), true, false));
  tree.root()->first_child()->dump();
  // The log must be closed before the file is read, so that the dumped line is complete on disk.
  log_close();
  EXPECT_EQ(test_support::read_file(log), "      Child NULL=n x=1  text\r\n");
  test_support::reset_test_log();
}

}  // namespace
