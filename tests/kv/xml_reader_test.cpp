/*
 * Feeds small documents to the XML reader and checks the tree, the texts and attributes, and the
 * exact error messages. parse() builds a tree over one name table, where a name's index is its id;
 * root_text() and root_attr() reduce the result to a string for the table-driven tests. Nodes
 * belong to their tree, so the tree must be held as long as a node pointer is used. Syntax errors
 * arrive as Xml_Exception, a file that cannot be read as a false result.
 */
#include "kv/kvtxlib/xml_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kv/kvtxlib/xml_encoding.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

namespace {

// The table the documents below are read with: index = id.
const char* const kReaderNames[] = {"Item", "Name", "Object", "Property", "encoding"};
// Names the first four entries of the table, so the order of the two must match.
enum { ID_ITEM, ID_NAME, ID_OBJECT, ID_PROPERTY };

// Lets an Xml_Exception pass to the caller, so it suits documents that are expected to parse.
std::unique_ptr<Xml_Tree> parse(const std::string& doc) {
  auto tree = std::make_unique<Xml_Tree>(kReaderNames, 5, true);
  xml_parse_buffer(tree.get(), doc.data(), doc.size());
  return tree;
}

// The text of the root, "(null)" when it has none.
std::string root_text(const std::string& doc) {
  // The result is copied into a std::string because the tree, and the text with it, goes away on
  // return.
  auto tree = parse(doc);
  const Xml_Tree_Node* root = tree->root();
  if (root == nullptr) return "(no root)";
  return root->text() != nullptr ? root->text() : "(null)";
}

std::string root_attr(const std::string& doc, const char* name) {
  auto tree = parse(doc);
  // Follows root() without a check, so the document given must contain an element.
  const char* value = tree->root()->attr_by_name(name);
  return value != nullptr ? value : "(null)";
}

TEST(XmlReaderErrors, CarryTheirLineAndColumn) {
  struct Row { const char* name; std::string doc; const char* message; int line; int column; };
  // Lines and columns start at 0, and the column counts the characters already read on the line,
  // including the one at fault. In "<a></b>" the mismatch is known after seven characters, so the
  // column is 7. A line feed sets the column back to 0, and CR LF adds one line, not two.
  const Row rows[] = {
      {"empty file", "", "Missing end tag near line 0, column 0\n", 0, 0},
      {"declaration only", "<?xml version=\"1.0\"?>", "Missing end tag near line 0, column 21\n", 0, 21},
      {"root never closed", "<a>\n<b/>\n", "Missing end tag near line 2, column 0\n", 2, 0},
      {"truncated inside a start tag", "<a><b x=\"1", "Missing end tag near line 0, column 10\n", 0, 10},
      {"truncated inside a comment", "<!-- x", "Missing end tag near line 0, column 6\n", 0, 6},
      {"truncated inside an entity", "<a>&am", "Missing end tag near line 0, column 6\n", 0, 6},
      {"other closing name, one line", "<a></b>", "Mismatched close tag near line 0, column 7\n", 0, 7},
      {"other closing name, second line", "<a>\n  <b></c>\n</a>", "Mismatched close tag near line 1, column 9\n", 1, 9},
      {"CR LF counts as one line feed", "<a>\r\n</b>", "Mismatched close tag near line 1, column 4\n", 1, 4},
      {"closing tag before any element", "</a>", "Mismatched close tag near line 0, column 4\n", 0, 4},
      {"slash not followed by >", "<a/ >", "Expected > for tag <a/> near line 0, column 4\n", 0, 4},
      {"slash in a child", "<a><Item/x></a>", "Expected > for tag <Item/> near line 0, column 10\n", 0, 10},
      {"unknown entity in text", "<a>&nbsp;</a>", "Unknown entity: nbsp; near line 0, column 9\n", 0, 9},
      {"unknown entity in a value", "<a b=\"&foo;\"/>", "Unknown entity: foo; near line 0, column 11\n", 0, 11},
      {"attribute without value", "<a b>", "Unexpected character near line 0, column 5\n", 0, 5},
      {"value without quotes", "<a b=1>", "Unexpected character near line 0, column 6\n", 0, 6},
      {"blank after <", "< a>", "Unexpected character near line 0, column 2\n", 0, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Xml_Tree tree(kReaderNames, 5, true);
    try {
      xml_parse_buffer(&tree, r.doc.data(), r.doc.size());
      ADD_FAILURE() << "no exception";
    } catch (const Xml_Exception& e) {
      EXPECT_EQ(e.message(), r.message);
      EXPECT_STREQ(e.what(), r.message);
      EXPECT_EQ(e.line(), r.line);
      EXPECT_EQ(e.column(), r.column);
    }
  }
}

TEST(XmlReaderErrors, KeepTheElementsReadBeforeTheFault) {
  Xml_Tree tree(kReaderNames, 5, true);
  const std::string doc = "<Object><Item Name=\"a\"/><Item Name=\"b\">&bad;</Item></Object>";
  EXPECT_THROW(xml_parse_buffer(&tree, doc.data(), doc.size()), Xml_Exception);
  ASSERT_NE(tree.root(), nullptr);
  ASSERT_NE(tree.root()->first_child(), nullptr);
  EXPECT_STREQ(tree.root()->first_child()->attr(ID_NAME), "a");
  // Object, the first Item and the half-read second one: the element in which the parse stopped is
  // counted too.
  EXPECT_EQ(tree.count(), 3);  // the count is right again after the failed parse
}

TEST(XmlReaderErrors, LongEntityNamesAreRefusedEarly) {
  const std::string doc = "<a>&" + std::string(100000, 'x') + ";</a>";
  Xml_Tree tree(kReaderNames, 5, true);
  try {
    xml_parse_buffer(&tree, doc.data(), doc.size());
    ADD_FAILURE() << "no exception";
  } catch (const Xml_Exception& e) {
    // "<a>&" takes 4 columns; the reader gives up at the 33rd character of the name instead of
    // scanning on for the semicolon. The short message shows that the long name is not copied into
    // it.
    EXPECT_EQ(e.column(), 4 + 33);
    EXPECT_LT(e.message().size(), 200u);
  }
}

TEST(XmlReaderErrors, NestingIsBounded) {
  auto nested = [](int levels) {
    std::string doc;
    for (int i = 0; i < levels; ++i) doc += "<a>";
    for (int i = 0; i < levels; ++i) doc += "</a>";
    return doc;
  };
  {
    auto tree = parse(nested(XML_MAX_DEPTH));
    EXPECT_EQ(tree->count(), XML_MAX_DEPTH);
  }
  // The first part goes one level too deep and stops the parse at start tag number XML_MAX_DEPTH +
  // 1. Each "<a>" is three characters, hence the column 3 * (XML_MAX_DEPTH + 1); the 100000 levels
  // after it are not reached.
  const std::string too_deep = nested(XML_MAX_DEPTH + 1) + nested(100000);
  Xml_Tree tree(kReaderNames, 5, true);
  try {
    xml_parse_buffer(&tree, too_deep.data(), too_deep.size());
    ADD_FAILURE() << "no exception";
  } catch (const Xml_Exception& e) {
    EXPECT_EQ(e.message(), "Elements nested too deeply near line 0, column " +
                               std::to_string(3 * (XML_MAX_DEPTH + 1)) + "\n");
  }
}

TEST(XmlReaderText, EntitiesBlanksAndLineBreaks) {
  struct Row { const char* name; std::string doc; std::string text; };
  // References are turned into Windows-1250: &#179; is a raised three, which the code page lacks,
  // and becomes 3. A reference with number 0, without digits or past Unicode is dropped without an
  // error, unlike an unknown name. Both LF and CR LF come out as CR LF. Text is kept only up to
  // the first child element, so the y after <b/> is lost.
  const Row rows[] = {
      {"leading blanks dropped, trailing kept", "<a>  x &amp; y  </a>", "x & y  "},
      {"the five entities, any case", "<a>&LT;&gt;&Amp;&quot;&apos;</a>", "<>&\"'"},
      {"decimal reference", "<a>&#65;&#66;</a>", "AB"},
      {"hexadecimal reference", "<a>&#x41;&#X62;</a>", "Ab"},
      {"reference to nothing adds nothing", "<a>x&#0;&#;&#abc;y</a>", "xy"},
      {"reference beyond Unicode adds nothing", "<a>x&#99999999999;y</a>", "xy"},
      {"reference to a Polish letter", "<a>&#261;&#346;</a>", "ąŚ"_cp},
      {"reference without a Windows-1250 letter: best fit", "<a>m&#179;</a>", "m3"},
      {"line feed as CR LF", "<a>x\ny</a>", "x\r\ny"},
      {"CR LF as CR LF", "<a>x\r\ny</a>", "x\r\ny"},
      {"blanks only: no text", "<a> \n\t </a>", "(null)"},
      {"empty element: no text", "<a></a>", "(null)"},
      {"text after the first child is not kept", "<a>x<b/>y</a>", "x"},
      {"a comment inside the text is skipped", "<a>x<!-- c -->y</a>", "xy"},
      {"a processing instruction inside is skipped", "<a>x<?pi z?>y</a>", "xy"},
      {"closing tag in other letter case", "<Ab>x</aB>", "x"},
      {"blanks before > of the closing tag", "<a>x</a >", "x"},
      {"declaration and DOCTYPE before the root", "<?xml version=\"1.0\"?>\n<!DOCTYPE a>\n<!-- c -->\n<a>x</a>", "x"},
      {"what follows the root is ignored", "<a>x</a><b>y</b> junk &bad;", "x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(root_text(r.doc), r.text);
  }
}

TEST(XmlReaderText, AttributeValues) {
  struct Row { const char* name; std::string doc; std::string value; };
  // The zero-byte row gives its length, 12, because a std::string built from the literal alone
  // would end at the zero. The reader turns that zero into a blank, so the value stays usable as a
  // C string.
  const Row rows[] = {
      {"double quotes", "<a v=\"x y\"/>", "x y"},
      {"single quotes hold double ones", "<a v='say \"hi\"'/>", "say \"hi\""},
      {"blanks around =", "<a v  =  \"x\" />", "x"},
      {"line break as CR LF", "<a v=\"x\ny\"/>", "x\r\ny"},
      {"tab as a blank", "<a v=\"x\ty\"/>", "x y"},
      {"zero byte as a blank", std::string("<a v=\"x\0y\"/>", 12), "x y"},
      {"entities", "<a v=\"a&lt;b&amp;&quot;c\"/>", "a<b&\"c"},
      {"decimal reference", "<a v=\"&#65;\"/>", "A"},
      {"empty value", "<a v=\"\"/>", ""},
      {"missing attribute", "<a w=\"1\"/>", "(null)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(root_attr(r.doc, "v"), r.value);
  }
}

TEST(XmlReaderTree, NamesResolveThroughTheTable) {
  // The known names are spelled in other letter case than in the table, to show that ids are found
  // without regard to case.
  auto tree = parse("<object><item NAME=\"v\" extra=\"e\"/><Unknown/></object>");
  const Xml_Tree_Node* root = tree->root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), ID_OBJECT);
  EXPECT_STREQ(root->name(), "Object");  // the table's spelling
  const Xml_Tree_Node* item = root->first_child();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->tag(), ID_ITEM);
  EXPECT_STREQ(item->attr(ID_NAME), "v");
  EXPECT_STREQ(item->attr_by_name("Name"), "v");
  EXPECT_EQ(item->attr_by_name("NAME"), nullptr);  // by name the table's text must match exactly
  EXPECT_STREQ(item->attr_by_name("extra"), "e");
  ASSERT_EQ(item->attr_count(), 2);
  // -1 marks an attribute whose name is not in the table; attr_name() still gives the name as the
  // document had it.
  EXPECT_EQ(item->attr_at(1).id, -1);
  EXPECT_STREQ(item->attr_name(item->attr_at(1)), "extra");
  const Xml_Tree_Node* unknown = item->next();
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->tag(), XML_TAG_UNKNOWN);
  EXPECT_STREQ(unknown->name(), "Unknown");
  EXPECT_EQ(unknown->next(), nullptr);
  EXPECT_EQ(tree->count(), 3);
  EXPECT_EQ(unknown->parent(), root);
}

TEST(XmlReaderTree, DuplicateAttributesAreKeptInOrder) {
  auto tree = parse("<a x=\"1\" x=\"2\"/>");
  EXPECT_EQ(tree->root()->attr_count(), 2);
  EXPECT_STREQ(tree->root()->attr_by_name("x"), "1");
}

TEST(XmlReaderTree, CdataSectionIsAChildWithItsRawText) {
  auto tree = parse("<a>x<![CDATA[<b> & ]] &bad;]]>y</a>");
  const Xml_Tree_Node* root = tree->root();
  // The y after the section is dropped, since the root's text ends where its first child begins.
  EXPECT_STREQ(root->text(), "x");
  const Xml_Tree_Node* cdata = root->first_child();
  ASSERT_NE(cdata, nullptr);
  EXPECT_EQ(cdata->tag(), XML_TAG_CDATA);
  // A "]]" followed by a blank is ordinary content; only "]]>" ends the section. Neither tags nor
  // entities are interpreted inside, so &bad; raises no error here.
  EXPECT_STREQ(cdata->text(), "<b> & ]] &bad;");
  EXPECT_EQ(cdata->next(), nullptr);
}

TEST(XmlReaderTree, CommentBeforeTheClosingTagIsNoChild) {
  auto tree = parse("<a><b/><!-- c --></a>");
  // Only a and b are counted; the comment leaves no node.
  EXPECT_EQ(tree->count(), 2);
}

TEST(XmlReaderTree, StopListEndsTheParseAtThatStartTag) {
  const std::string doc = "<Object><Item>1</Item><Property>2</Property><Item>3</Item></Object>";
  Xml_Tree tree(kReaderNames, 5, true);
  const int stop[] = {ID_PROPERTY};
  // The parse reports success although the document was left unfinished: the Property start tag
  // makes its node and ends the reading, so the missing closing tags are no error and the last
  // Item is not counted.
  EXPECT_TRUE(xml_parse_buffer(&tree, doc.data(), doc.size(), stop));
  EXPECT_EQ(tree.count(), 3);  // Object, Item, Property
  EXPECT_EQ(tree.root()->first_child()->next()->tag(), ID_PROPERTY);
}

// What the handler saw of each child of the document element, as it was handed over.
struct Handed_Child {
  // Copies, not pointers, because the reader drops the child after handing it over.
  std::string name, attribute, text, grandchild;
  bool operator==(const Handed_Child&) const = default;
};

TEST(XmlReaderTree, ChildHandlerTakesEachCompleteChildOfTheDocumentElementAndDropsIt) {
  const std::string doc =
      "<Object n=\"2\">root text<Item Name=\"a\">t1<Property>p</Property></Item>"
      "<![CDATA[c]]><Item Name=\"b\"/></Object>";
  Xml_Tree tree(kReaderNames, 5, true);
  std::vector<Handed_Child> seen;
  const Xml_Child_Handler take = [&seen](const Xml_Tree_Node& child) {
    const Xml_Tree_Node* inner = child.first_child();
    seen.push_back({child.name(), child.attr(ID_NAME) ? child.attr(ID_NAME) : "", child.text() ? child.text() : "",
                    inner ? inner->name() : ""});
    ASSERT_NE(child.parent(), nullptr);  // still linked below the document element
    EXPECT_EQ(child.parent()->parent(), nullptr);
  };
  EXPECT_TRUE(xml_parse_buffer(&tree, doc.data(), doc.size(), {}, take));
  // Property comes along inside its Item and is not handed over by itself, and the CDATA section
  // does not reach the handler.
  EXPECT_EQ(seen, (std::vector<Handed_Child>{{"Item", "a", "t1", "Property"}, {"Item", "b", "", ""}}));
  // The document element stays with its attributes and text; of its children only the
  // CDATA section (no element) is left.
  const Xml_Tree_Node* root = tree.root();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->attr_by_name("n"), "2");
  EXPECT_STREQ(root->text(), "root text");
  ASSERT_NE(root->first_child(), nullptr);
  EXPECT_EQ(root->first_child()->tag(), XML_TAG_CDATA);
  EXPECT_EQ(root->first_child()->next(), nullptr);
  // Object and the CDATA node: children handed over no longer count.
  EXPECT_EQ(tree.count(), 2);

  // A fault after a complete child: that child was handed over, then the parse fails.
  seen.clear();
  Xml_Tree broken(kReaderNames, 5, true);
  // Ends inside an attribute value of the second Item, so that child is never complete and must
  // not reach the handler.
  const std::string cut = "<Object><Item Name=\"a\"/><Item Name=\"b";
  EXPECT_THROW(xml_parse_buffer(&broken, cut.data(), cut.size(), {}, take), Xml_Exception);
  EXPECT_EQ(seen, (std::vector<Handed_Child>{{"Item", "a", "", ""}}));
}

TEST(XmlReaderFile, ReadsAFileAndReportsAMissingOne) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("doc.xml");
  test_support::write_file(path, "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n<Object Name=\"x\">\r\n</Object>");
  Xml_Tree tree(kReaderNames, 5, true);
  ASSERT_TRUE(xml_read_file(&tree, path));
  EXPECT_STREQ(tree.root()->attr(ID_NAME), "x");
  EXPECT_EQ(xml_encoding(), Xml_Encoding::none);

  Xml_Tree wide(kReaderNames, 5, true);
  const std::u16string wide_path(path.begin(), path.end());  // the temporary path is ASCII
  EXPECT_TRUE(xml_read_file(&wide, wide_path));

  Xml_Tree missing(kReaderNames, 5, true);
  // An unreadable file gives false instead of an exception, and the tree stays without a root.
  EXPECT_FALSE(xml_read_file(&missing, dir.file("none.xml")));
  EXPECT_EQ(missing.root(), nullptr);

  Xml_Tree folder(kReaderNames, 5, true);
  EXPECT_FALSE(xml_read_file(&folder, dir.path().string()));  // a folder is no file to read
}

}  // namespace
