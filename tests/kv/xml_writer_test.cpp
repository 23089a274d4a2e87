/*
 * Writes small documents through the XML writer and compares the saved bytes in full. The writer
 * keeps a single current output that its calls share without a handle: xml_open_file starts it
 * with a declaration for the mode chosen beforehand, the tag, text and raw calls append to it, and
 * xml_close_output saves it and reports the result. write_document wraps that order for most
 * layout and escaping tests. The last group turns to the file itself, where a failed save or a
 * discard must leave the old target as it was.
 */
#include "kv/kvtxlib/xml_writer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kv/kvtxlib/xml_reader.h"
#include "platform/win/atomic_file.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

namespace {

const char* const kWriterNames[] = {"Kosztorys", "Nazwa", "Wartosc", "Pozycja", "Opis"};
// These ids index kWriterNames, so both lists must keep the same order, and the count of 5 given
// to xml_open_file must grow with them.
enum { ID_KOSZTORYS, ID_NAZWA, ID_WARTOSC, ID_POZYCJA, ID_OPIS };

const std::string kDeclNone = "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n";
const std::string kDeclIso = "<?xml version=\"1.0\"  encoding=\"iso-8859-2\"?>\r\n";

// Writes one document with the given body calls and returns the file's bytes.
template <typename Body>
std::string write_document(Xml_Encoding mode, Body body) {
  // The folder lives until the function returns, and the bytes are read into the result before it
  // is removed.
  test_support::Temp_Dir dir;
  const std::string path = dir.file("out.xml");
  // The mode has to be set before the file is opened, because the declaration and the byte mapping
  // are fixed from then on.
  xml_set_encoding(mode);
  EXPECT_TRUE(xml_open_file(path, kWriterNames, 5));
  body();
  Kv_Status saved = xml_close_output();
  EXPECT_TRUE(saved.ok()) << saved.message();
  return test_support::read_file(path);
}

TEST(XmlWriterLayout, OneElementGivesDeclarationEmptyLineAndTags) {
  const std::string bytes = write_document(Xml_Encoding::none, [] {
    xml_open_tag(ID_KOSZTORYS);
    xml_close_tag(ID_KOSZTORYS);
  });
  // The line break comes before each tag, not after it. Together with the one that ends the
  // declaration it makes the empty line, and the file ends without a break.
  EXPECT_EQ(bytes, kDeclNone + "\r\n<Kosztorys>\r\n</Kosztorys>");
}

TEST(XmlWriterLayout, NestedElementsAttributesAndTextElements) {
  const std::string bytes = write_document(Xml_Encoding::iso_8859_2, [] {
    // The ids and values alternate until an id of -1 ends the list; without it the call would read
    // past its arguments.
    xml_open_tag_attrs(ID_KOSZTORYS, ID_NAZWA, "K", ID_WARTOSC, "1.50", -1);
    xml_empty_tag(ID_POZYCJA, ID_NAZWA, "p", -1);
    xml_empty_tag(ID_POZYCJA, -1);
    xml_text_element(ID_OPIS, "t");
    // A start tag can also be written in steps: attributes go between xml_start_tag_attrs and
    // xml_end_start_tag, and only then may children follow. A null value comes out as an empty
    // attribute.
    xml_start_tag_attrs(ID_POZYCJA, -1);
    xml_attr(ID_NAZWA, "x");
    xml_attr(ID_WARTOSC, nullptr);
    xml_end_start_tag();
    xml_text_element(ID_OPIS, "");
    xml_close_tag(ID_POZYCJA);
    xml_close_tag(ID_KOSZTORYS);
  });
  EXPECT_EQ(bytes, kDeclIso +
                       "\r\n<Kosztorys Nazwa=\"K\" Wartosc=\"1.50\">"
                       "\r\n  <Pozycja Nazwa=\"p\"/>"
                       "\r\n  <Pozycja/>"
                       "\r\n  <Opis>t</Opis>"
                       "\r\n  <Pozycja Nazwa=\"x\" Wartosc=\"\">"
                       "\r\n    <Opis></Opis>"
                       "\r\n  </Pozycja>"
                       "\r\n</Kosztorys>");
}

TEST(XmlWriterLayout, DeclarationNamesTheMode) {
  struct Row { const char* name; Xml_Encoding mode; const char* decl; };
  const Row rows[] = {
      {"none", Xml_Encoding::none, "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n"},
      {"iso-8859-2", Xml_Encoding::iso_8859_2, "<?xml version=\"1.0\"  encoding=\"iso-8859-2\"?>\r\n"},
      {"utf-8", Xml_Encoding::utf_8, "<?xml version=\"1.0\"  encoding=\"utf-8\"?>\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // With an empty body only the declaration is saved, which shows that the empty line after it
    // belongs to the first tag.
    EXPECT_EQ(write_document(r.mode, [] {}), r.decl);
  }
}

TEST(XmlWriterLayout, RawAndPrintfTextAsItIsWithCrLf) {
  const std::string bytes = write_document(Xml_Encoding::none, [] {
    // Raw text is not a format string, so the percent sign passes through; only the line feeds
    // change, to CR LF.
    xml_write_raw("<!--\n  100% raw\n-->\n");
    // A string put in through %s is not escaped, so "a&b" keeps its ampersand. xml_write_quoted
    // below does escape, and adds the surrounding quotes itself.
    xml_printf("%d|%.2f|%s|%.15g", 7, 1.5, "a&b", 0.1);
    xml_putc('\n');
    xml_write_quoted("q\"");
  });
  EXPECT_EQ(bytes, kDeclNone + "<!--\r\n  100% raw\r\n-->\r\n7|1.50|a&b|0.1\r\n\"q&quot;\"");
}

// Switches LC_NUMERIC to a locale with a decimal comma while it lives, building one when
// the machine has the locale sources; switched() false when neither works.
class Comma_Locale {
public:
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // returns.
  Comma_Locale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
    for (const char* name : {"pl_PL.UTF-8", "pl_PL.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
      if (std::setlocale(LC_NUMERIC, name) != nullptr) return;
    }
    // No installed locale matched, so one is compiled into the temporary folder; a non-zero exit
    // leaves the old locale in force.
    const std::string command = "localedef -i pl_PL -f UTF-8 '" + dir_.file("pl_PL.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    // glibc looks in LOCPATH for compiled locales, so it must be set before setlocale can find the
    // new one.
    setenv("LOCPATH", dir_.path().c_str(), 1);
    std::setlocale(LC_NUMERIC, "pl_PL.UTF-8");
  }
  // The body runs before the members are destroyed, so the old locale is back before the folder
  // with the compiled one goes away.
  ~Comma_Locale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    unsetenv("LOCPATH");
  }
  // Prints a number and looks at the result, which covers each way the constructor can end: "1,5"
  // means that the comma is really in force.
  bool switched() const {
    char probe[8];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    return std::string(probe) == "1,5";
  }

private:
  test_support::Temp_Dir dir_;
  std::string saved_;
};

TEST(XmlWriterLayout, NumbersIgnoreADecimalCommaLocale) {
  Comma_Locale comma;
  if (!comma.switched()) GTEST_SKIP() << "no locale with a decimal comma is available";
  const std::string bytes = write_document(Xml_Encoding::none, [] { xml_printf("%.2f %g", 1.5, 0.25); });
  EXPECT_EQ(bytes, kDeclNone + "1.50 0.25");
  Xml_Tree tree(kWriterNames, 5);
  // 12 is the length of the document in bytes; the parser is given a size and not a terminated
  // string.
  xml_parse_buffer(&tree, "<a v=\"2.5\"/>", 12);
  EXPECT_DOUBLE_EQ(tree.root()->attr_double(-1, 0.0), 2.5);  // "v" is not in the table: id -1
  EXPECT_DOUBLE_EQ(xml_atof(tree.root()->attr_by_name("v")), 2.5);
}

TEST(XmlWriterLayout, NamesFromACallback) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("cb.xml");
  xml_set_encoding(Xml_Encoding::none);
  // With no table, each id is turned into a name by the callback: 7 gives "Seven" and the
  // attribute id 3 gives "Other".
  ASSERT_TRUE(xml_open_file(path, nullptr, 0, [](int id) { return id == 7 ? "Seven" : "Other"; }));
  xml_empty_tag(7, 3, "v", -1);
  ASSERT_TRUE(xml_close_output().ok());
  EXPECT_EQ(test_support::read_file(path), kDeclNone + "\r\n<Seven Other=\"v\"/>");
}

// Names are measured once per document; one that holds a line feed still gets its CR,
// and a null name writes nothing. A document of many pieces is the sum of its tags.
TEST(XmlWriterLayout, TableNamesAndDocumentsOfManyPieces) {
  const char* const names[] = {"Lista", "A\nB", nullptr, "Wiersz"};
  test_support::Temp_Dir dir;
  const std::string path = dir.file("names.xml");
  xml_set_encoding(Xml_Encoding::none);
  ASSERT_TRUE(xml_open_file(path, names, 4));
  std::string expected = kDeclNone + "\r\n<Lista>";
  xml_open_tag(0);
  // Each turn adds about 30 bytes, roughly 600 KB in all, so tags are bound to fall across the
  // borders of the writer's pieces.
  for (int i = 0; i < 20000; ++i) {
    const std::string value = std::to_string(i);
    // Id 2 has a null name, so its attribute shrinks to a blank followed by ="x".
    xml_empty_tag(3, 1, value.c_str(), 2, "x", -1);
    expected += "\r\n  <Wiersz A\r\nB=\"" + value + "\" =\"x\"/>";
  }
  xml_text_element(1, "t");
  expected += "\r\n  <A\r\nB>t</A\r\nB>";
  xml_close_tag(0);
  expected += "\r\n</Lista>";
  ASSERT_TRUE(xml_close_output().ok());
  EXPECT_EQ(test_support::read_file(path), expected);
}

// Values said to be plain (numbers) go out as they stand, over pieces of the file as
// any other; the others are escaped.
TEST(XmlWriterLayout, PlainValuesAsTheyStandOthersEscaped) {
  std::string expected = kDeclNone + "\r\n<Kosztorys>";
  const std::string bytes = write_document(Xml_Encoding::none, [&] {
    xml_open_tag(ID_KOSZTORYS);
    for (int i = 0; i < 20000; ++i) {
      const std::string number = std::to_string(i * 7) + ".25";
      // The third field is the length of a plain value, which is written unescaped: "21.25" for i
      // = 3 has length 5. A length of 0 marks a value that is to be escaped, as "a<b" is here.
      const Xml_Attr_Value attrs[] = {{ID_NAZWA, number.c_str(), static_cast<int>(number.size())},
                                      {ID_WARTOSC, "a<b", 0},
                                      {ID_OPIS, "-3e+20", 6}};
      xml_empty_tag_attr_list(ID_POZYCJA, attrs);
      expected += "\r\n  <Pozycja Nazwa=\"" + number + "\" Wartosc=\"a&lt;b\" Opis=\"-3e+20\"/>";
    }
    xml_close_tag(ID_KOSZTORYS);
    expected += "\r\n</Kosztorys>";
  });
  EXPECT_EQ(bytes, expected);
}

TEST(XmlWriterLayout, EveryDocumentStartsAtLevelZero) {
  // Closing with an element still open succeeds, and the level it left behind must not indent the
  // next document.
  write_document(Xml_Encoding::none, [] { xml_open_tag(ID_KOSZTORYS); });  // left open
  const std::string bytes = write_document(Xml_Encoding::none, [] { xml_text_element(ID_OPIS, "x"); });
  EXPECT_EQ(bytes, kDeclNone + "\r\n<Opis>x</Opis>");
}

TEST(XmlWriterEscaping, BytesOfValuesAndTexts) {
  struct Row { const char* name; std::string text; std::string written; };
  // Dropping CR and writing LF as CR LF gives the same bytes for "x\r\ny" and "x\ny", with no
  // doubled CR.
  const Row rows[] = {
      {"markup characters", "a<b&\"c", "a&lt;b&amp;&quot;c"},
      {"apostrophe and greater-than", "'x'>", "&apos;x&apos;&gt;"},
      {"CR dropped, LF as CR LF", "x\r\ny", "x\r\ny"},
      {"tab kept", "x\ty", "x\ty"},
      {"other control characters as ?", "x\x01y\x1F", "x?y?"},
      {"Windows-1250 bytes as they are under none", "ąśź·"_cp, "ąśź·"_cp},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string bytes = write_document(Xml_Encoding::none, [&] { xml_write_escaped(r.text.c_str()); });
    EXPECT_EQ(bytes, kDeclNone + r.written);
  }
}

TEST(XmlWriterEscaping, IsoDeclarationMovesTheSixLettersAndRefersToTheMiddleDot) {
  // A5 8C 8F B9 9C 9F (A ogonek, S acute, Z acute, a ogonek, s acute, z acute), the middle
  // dot (which ISO-8859-2 lacks), and letters that both code pages place alike.
  const std::string bytes = write_document(Xml_Encoding::iso_8859_2, [] {
    // Byte B7 is the middle dot in Windows-1250 but a caron in ISO-8859-2, so copying it would
    // change the character. It goes out as a reference to its Unicode number, 183.
    xml_write_escaped("ĄŚŹąśź|·|ŁłŻżÓóĘęĆćŃń"_cp);
  });
  EXPECT_EQ(bytes, kDeclIso + "\xA1\xA6\xAC\xB1\xB6\xBC|&#183;|\xA3\xB3\xAF\xBF\xD3\xF3\xCA\xEA\xC6\xE6\xD1\xF1");
}

TEST(XmlWriterEscaping, UtfDeclarationWritesUtf8) {
  // "ą" is the single byte B9 in Windows-1250 and U+0105 in Unicode, which UTF-8 writes as C4 85.
  const std::string bytes = write_document(Xml_Encoding::utf_8, [] { xml_write_escaped("ąź·"_cp); });
  EXPECT_EQ(bytes, "<?xml version=\"1.0\"  encoding=\"utf-8\"?>\r\n\xC4\x85\xC5\xBA\xC2\xB7");
}

TEST(XmlWriterEscaping, MappingFollowsTheDeclarationNotLaterModeChanges) {
  const std::string bytes = write_document(Xml_Encoding::iso_8859_2, [] {
    Xml_Tree tree(kWriterNames, 5);
    xml_parse_buffer(&tree, "<a/>", 4);  // sets the shared mode to utf-8
    xml_write_escaped("ą"_cp);
  });
  // B1 is the place of "ą" in ISO-8859-2. Had the writer followed the mode left by the parser, the
  // bytes would be C4 85 under a declaration that says otherwise.
  EXPECT_EQ(bytes, kDeclIso + "±"_cp);
}

TEST(XmlWriterFile, WritesNothingWhileNoDocumentIsOpen) {
  EXPECT_FALSE(xml_output_is_open());
  // Without an open document these calls do nothing; the missing output is reported only by the
  // failing close.
  xml_open_tag(0);
  xml_write_raw("x");
  xml_printf("%d", 1);
  EXPECT_FALSE(xml_close_output().ok());
}

TEST(XmlWriterFile, OnlyOneDocumentAtATime) {
  test_support::Temp_Dir dir;
  ASSERT_TRUE(xml_open_file(dir.file("a.xml"), kWriterNames, 5));
  // The refused open must not disturb the first document, which stays open and is saved below.
  EXPECT_FALSE(xml_open_file(dir.file("b.xml"), kWriterNames, 5));
  EXPECT_TRUE(xml_output_is_open());
  EXPECT_TRUE(xml_close_output().ok());
  EXPECT_TRUE(std::filesystem::exists(dir.file("a.xml")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.xml")));
}

TEST(XmlWriterFile, OpenFailsForAMissingFolder) {
  test_support::Temp_Dir dir;
  EXPECT_FALSE(xml_open_file(dir.file("no/such/folder/x.xml"), kWriterNames, 5));
  EXPECT_FALSE(xml_output_is_open());
}

TEST(XmlWriterFile, TakesWideAndBackslashPaths) {
  test_support::Temp_Dir dir;
  const std::string folder = dir.path().string();
  const std::u16string wide = std::u16string(folder.begin(), folder.end()) + u"/wide.xml";
  ASSERT_TRUE(xml_open_file(wide, kWriterNames, 5));
  ASSERT_TRUE(xml_close_output().ok());
  EXPECT_TRUE(std::filesystem::exists(dir.file("wide.xml")));
  // The backslash has to be taken as a folder separator; otherwise the file would not be found as
  // back.xml inside the folder.
  ASSERT_TRUE(xml_open_file(folder + "\\back.xml", kWriterNames, 5));
  ASSERT_TRUE(xml_close_output().ok());
  EXPECT_TRUE(std::filesystem::exists(dir.file("back.xml")));
}

TEST(XmlWriterFile, FailedWriteKeepsTheOldFileAndSaysSo) {
  struct Row { const char* name; win::Atomic_Fault_Kind fault; };
  const Row rows[] = {
      {"write", win::Atomic_Fault_Kind::write},
      {"flush", win::Atomic_Fault_Kind::flush},
      {"rename", win::Atomic_Fault_Kind::rename},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    const std::string path = dir.file("old.xml");
    test_support::write_file(path, "old contents");
    // The fault has to be in place from before the open until after the close, since it may strike
    // at any step of the save.
    win::Atomic_Fault_Scope fault(r.fault);
    xml_set_encoding(Xml_Encoding::none);
    ASSERT_TRUE(xml_open_file(path, kWriterNames, 5));
    // The call gives no result of its own, so a write that fails midway shows only in the status
    // from xml_close_output.
    xml_text_element(ID_OPIS, std::string(200000, 'x').c_str());  // more than one piece
    EXPECT_FALSE(xml_close_output().ok());
    // Makes sure that the chosen step was reached; a save that failed for some other reason would
    // otherwise pass as well.
    EXPECT_TRUE(fault.fired());
    EXPECT_FALSE(xml_output_is_open());
    EXPECT_EQ(test_support::read_file(path), "old contents");
    // One entry in the folder means that only old.xml is left and no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(XmlWriterFile, DiscardLeavesTheTargetAlone) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("keep.xml");
  test_support::write_file(path, "old");
  ASSERT_TRUE(xml_open_file(path, kWriterNames, 5));
  xml_open_tag(ID_KOSZTORYS);
  // Discarding ends the output without saving, even with an element open, and leaves no extra file
  // in the folder.
  xml_discard_output();
  EXPECT_FALSE(xml_output_is_open());
  EXPECT_EQ(test_support::read_file(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
