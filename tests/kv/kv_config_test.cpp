/*
 * Exercises the settings object against real files: properties are written as XML, read into a
 * fresh object and compared by value and by byte. fill and expected_file are a matched pair, while
 * Loaded and file_with feed hand-written text to load. Later tests follow the failures: a
 * malformed file is set aside and the defaults stay, an unreadable one blocks saving, and a failed
 * save keeps the old bytes. Dialogs are caught by a Kv_Scripted_Ui, whose Kv_Ui_Scope has to be in
 * place before the load that may raise them.
 */
#include "kv/kvtxlib/kv_config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_print.h"
#include "kv/kvtxlib/kv_config_windows.h"
#include "kv/kvtxlib/kv_config_xml.h"
#include "kv/kvtxlib/kv_log.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "support/all_kinds_config.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

using test_support::All_Kinds;

// Gives the object the values that expected_file spells out, so the two must be changed together.
// The members after and untouched are left alone on purpose: they keep their defaults and have no
// line in the expected file.
void fill(All_Kinds& s) {
  s.cols_hidden = false;
  // The four integers each need a different width, and the Type number written follows the value:
  // -5 gets Type 2, 1000 gets 3, 100000 gets 4 and 5000000000 gets 19.
  s.small = -5;
  s.medium = 1000;
  s.large = 100000;
  s.huge = 5000000000LL;
  s.device = 1;
  s.style = kv_fs_bold | kv_fs_underline;
  // caption is a Windows-1250 string and folder below is UTF-16, so the same letter leaves
  // different bytes in the file: ą is B9 in caption but C4 85 in folder. The & and the quotes also
  // make the writer escape them.
  s.caption = win::utf8_to_cp1250("Zażółć & \"gęślą\"");
  s.folder = u"C:\\Dane\\Wyceny ąę";
  s.ratio = 1.5;
  KV_window_config& w = s.okna.Add();
  w.Id = kv_main_window_id();
  // -700 does not fit in one byte and is written as Type 3, whereas Top with 10 is written as Type
  // 2, although both are coordinates of the same window.
  w.Left = -700;
  w.Top = 10;
  w.Width = 800;
  w.Height = 600;
  w.WindowState = Kv_Window_State::maximized;
  s.recent.Add(u"a.pdf");
  s.recent.Add(u"łódź.pdf");
  s.sub.flag = true;
}

// The exact bytes save must produce after fill: CRLF line ends, three blanks per level, and no
// line end after the closing tag. The font lines are there although fill does not touch font.
std::string expected_file() {
  // One file name below is split into two literals before its letter d. A hex escape takes every
  // hex digit that follows, so without the split \xB3 and d would be read as one escape.
  std::string x =
      "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n"
      "\r\n"
      "<Object>\r\n"
      "   <Property Name=\"cols_hidden\" Type=\"8\">False</Property>\r\n"
      "   <Property Name=\"small\" Type=\"2\">-5</Property>\r\n"
      "   <Property Name=\"medium\" Type=\"3\">1000</Property>\r\n"
      "   <Property Name=\"large\" Type=\"4\">100000</Property>\r\n"
      "   <Property Name=\"huge\" Type=\"19\">5000000000</Property>\r\n"
      "   <Property Name=\"device\" Type=\"7\">DEV_PDF</Property>\r\n"
      "   <Property Name=\"style\" Type=\"11\">fsBold, fsUnderline</Property>\r\n"
      "   <Property Name=\"caption\" Type=\"6\">Za\xBF\xF3\xB3\xE6 &amp; &quot;g\xEA\x9Cl\xB9&quot;</Property>\r\n"
      "   <Property Name=\"folder\" Type=\"18\">C:\\Dane\\Wyceny \xC4\x85\xC4\x99</Property>\r\n"
      "   <Property Name=\"ratio\" Type=\"5\">1.5</Property>\r\n"
      "   <Property Name=\"okna\" Type=\"14\">\r\n"
      "      <Items>\r\n"
      "         <Item>\r\n"
      "            <Property Name=\"Id\" Type=\"6\">Okno g\xB3\xF3wne</Property>\r\n"
      "            <Property Name=\"Left\" Type=\"3\">-700</Property>\r\n"
      "            <Property Name=\"Top\" Type=\"2\">10</Property>\r\n"
      "            <Property Name=\"Width\" Type=\"3\">800</Property>\r\n"
      "            <Property Name=\"Height\" Type=\"3\">600</Property>\r\n"
      "            <Property Name=\"WindowState\" Type=\"7\">wsMaximized</Property>\r\n"
      "         </Item>\r\n"
      "      </Items>\r\n"
      "   </Property>\r\n"
      "   <Property Name=\"recent.Strings\" Type=\"1\">\r\n"
      "      <Property Type=\"18\">a.pdf</Property>\r\n"
      "      <Property Type=\"18\">\xC5\x82\xC3\xB3" "d\xC5\xBA.pdf</Property>\r\n"
      "   </Property>\r\n"
      "   <Property Name=\"sub.flag\" Type=\"9\">True</Property>\r\n"
      "   <Property Name=\"font.Charset\" Type=\"7\">EASTEUROPE_CHARSET</Property>\r\n"
      "   <Property Name=\"font.Color\" Type=\"7\">clBlack</Property>\r\n"
      "   <Property Name=\"font.Height\" Type=\"2\">-16</Property>\r\n"
      "   <Property Name=\"font.Name\" Type=\"18\">Arial</Property>\r\n"
      "   <Property Name=\"font.Style\" Type=\"11\">fsBold</Property>\r\n"
      "</Object>";
  return x;
}

std::u16string wide_posix_path(const std::string& posix) { return win::wide_path(posix); }

// Writes text as the settings file and loads it into a fresh object.
struct Loaded {
  // The members are already built when this body runs, so path is valid here. The load result is
  // kept in status instead of being asserted, which leaves each test to decide what it expects.
  explicit Loaded(const std::string& text) {
    test_support::write_file(path, text);
    status = settings.load(wide_posix_path(path));
  }
  // Has to stay the first member: path is initialised from it, and members are destroyed in
  // reverse order, so the folder object outlives settings.
  test_support::Temp_Dir dir;
  std::string path = dir.file("Vessaro.cfg");
  All_Kinds settings;
  Kv_Status status;
};

// Wraps property lines in the same header and root element that save writes. Callers supply the
// indentation and line ends themselves.
std::string file_with(const std::string& properties) {
  return "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n\r\n<Object>\r\n" + properties + "</Object>";
}

}  // namespace

TEST(KvConfig, EveryPropertyKindIsWrittenByteForByteAndReadBack) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("Vessaro.cfg");
  All_Kinds written(wide_posix_path(path));
  fill(written);
  ASSERT_TRUE(written.save().ok());
  EXPECT_TRUE(written.last_save_ok());
  EXPECT_EQ(test_support::read_file(path), expected_file());

  // A second object is used so that the values checked below can come from nowhere but the file or
  // its own defaults.
  All_Kinds read(wide_posix_path(path));
  ASSERT_TRUE(read.load().ok());
  EXPECT_EQ(read.skipped_on_load(), 0);
  EXPECT_FALSE(read.cols_hidden);
  // This property has no line in the file, so true is the default surviving the load.
  EXPECT_TRUE(read.untouched);
  EXPECT_EQ(read.small, -5);
  EXPECT_EQ(read.medium, 1000);
  EXPECT_EQ(read.large, 100000);
  EXPECT_EQ(read.huge, 5000000000LL);
  EXPECT_EQ(read.device, 1);
  EXPECT_EQ(read.style, kv_fs_bold | kv_fs_underline);
  EXPECT_EQ(read.caption, written.caption);
  EXPECT_EQ(read.folder, written.folder);
  EXPECT_EQ(read.ratio, 1.5);
  ASSERT_EQ(read.okna.Count(), 1);
  EXPECT_EQ(read.okna.item(0).Id, kv_main_window_id());
  EXPECT_EQ(read.okna.item(0).Left, -700);
  EXPECT_EQ(read.okna.item(0).WindowState, Kv_Window_State::maximized);
  EXPECT_EQ(read.recent, written.recent);
  EXPECT_TRUE(read.sub.flag);
  EXPECT_EQ(read.font, written.font);

  // Written again, the file is the same to the byte.
  ASSERT_TRUE(read.save().ok());
  // Comparing bytes after a load and a second save catches a value that reads back equal but would
  // be written with another type, order or escape.
  EXPECT_EQ(test_support::read_file(path), expected_file());
}

TEST(KvConfig, DefaultsAreNotWrittenButCollectionsAlwaysAre) {
  test_support::Temp_Dir dir;
  // A small settings type whose defaults are all visible here, so the test can tell a default that
  // is left out from a property that was lost.
  struct Plain : KV_config {
    using KV_config::KV_config;
    bool a = true;
    int32_t n = 3;
    std::string s;
    std::u16string w;
    Kv_String_List list;
    // The defaults passed to the table repeat the member initialisers, a as true and n as 3. If
    // the two drifted apart, an untouched object would no longer produce the empty root element
    // expected below.
    const Kv_Prop_Table& published() const override {
      static const Kv_Prop_Table t = Kv_Prop_Table::of({
          kv_bool_prop("a", &Plain::a, true), kv_int_prop("n", &Plain::n, 3), kv_ansi_prop("s", &Plain::s),
          kv_wide_prop("w", &Plain::w), kv_strings_prop<Plain>("list", [](Plain& p) { return &p.list; }),
      });
      return t;
    }
  } plain(wide_posix_path(dir.file("a.cfg")));
  ASSERT_TRUE(plain.save().ok());
  // The empty string list leaves no trace either: nothing stands between the opening and closing
  // tags.
  EXPECT_EQ(test_support::read_file(dir.file("a.cfg")),
            "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n\r\n<Object>\r\n</Object>");

  All_Kinds empty(wide_posix_path(dir.file("b.cfg")));
  ASSERT_TRUE(empty.save().ok());
  const std::string text = test_support::read_file(dir.file("b.cfg"));
  // An empty collection still writes its Items pair, unlike the empty string list recent, which is
  // checked next.
  EXPECT_NE(text.find("   <Property Name=\"okna\" Type=\"14\">\r\n      <Items>\r\n      </Items>\r\n   </Property>\r\n"),
            std::string::npos);
  EXPECT_EQ(text.find("recent"), std::string::npos);

  // A window placement never stored carries its unset coordinates.
  empty.okna.Add().Id = "x";
  ASSERT_TRUE(empty.save().ok());
  // -2147483648 is the smallest 32-bit integer, so it takes Type 4, as 100000 does in
  // expected_file.
  EXPECT_NE(test_support::read_file(dir.file("b.cfg")).find("<Property Name=\"Left\" Type=\"4\">-2147483648</Property>"),
            std::string::npos);
}

TEST(KvConfig, UnknownAndIllTypedPropertiesAreSkippedOneByOne) {
  // Each line but the last breaks one rule: an unknown name, a type that does not fit the
  // property, an unknown identifier, a number out of range, a group named without its member, or
  // no name at all.
  Loaded l(file_with(
      "   <Property Name=\"nobody\" Type=\"2\">1</Property>\r\n"
      "   <Property Name=\"small\" Type=\"6\">abc</Property>\r\n"
      "   <Property Name=\"cols_hidden\" Type=\"2\">0</Property>\r\n"
      "   <Property Name=\"style\" Type=\"11\">fsBold, fsBlinking</Property>\r\n"
      "   <Property Name=\"device\" Type=\"7\">DEV_FAX</Property>\r\n"
      "   <Property Name=\"medium\" Type=\"4\">99999999999</Property>\r\n"
      "   <Property Name=\"sub\" Type=\"9\">True</Property>\r\n"
      "   <Property Name=\"sub.nobody\" Type=\"9\">True</Property>\r\n"
      "   <Property Type=\"9\">True</Property>\r\n"
      "   <Property Name=\"ratio\" Type=\"5\">1,x</Property>\r\n"
      "   <Property Name=\"okna\" Type=\"14\"><Items><Item>"
      "<Property Name=\"Top\" Type=\"2\">7</Property><Property Name=\"Bogus\" Type=\"2\">7</Property>"
      "</Item></Items></Property>\r\n"
      "   <Property Name=\"after\" Type=\"2\">42</Property>\r\n"));
  ASSERT_TRUE(l.status.ok());
  // Ten of the outer properties are refused, and Bogus inside the collection item is the eleventh.
  // The okna element and its Top are accepted and do not count.
  EXPECT_EQ(l.settings.skipped_on_load(), 11);
  EXPECT_EQ(l.settings.small, 0);
  // The 0 came as an integer, which is not taken for a boolean, so the default true stands.
  EXPECT_TRUE(l.settings.cols_hidden);
  // One unknown name rejects the whole set: fsBold is valid, yet it is not kept without
  // fsBlinking.
  EXPECT_EQ(l.settings.style, 0u);
  EXPECT_EQ(l.settings.device, 0);
  // 99999999999 is above the 32-bit limit of 2147483647. The value is dropped, not cut down to
  // fit.
  EXPECT_EQ(l.settings.medium, 0);
  EXPECT_FALSE(l.settings.sub.flag);
  ASSERT_EQ(l.settings.okna.Count(), 1);
  // An item survives a bad property inside it, and its good properties are kept.
  EXPECT_EQ(l.settings.okna.item(0).Top, 7);
  // This property comes last in the file, so its value proves that loading went on past every
  // refused one.
  EXPECT_EQ(l.settings.after, 42);
}

TEST(KvConfig, EveryPlausibleFormIsRead) {
  // Each row holds one property as file text and a check of the object it produces. The _cp rows
  // carry Windows-1250 bytes, the \x rows UTF-8, and together they cover both encodings for narrow
  // and wide strings.
  struct Row { const char* name; const char* property; std::function<void(const All_Kinds&)> check; };
  const Row rows[] = {
      {"a small integer as int32", "<Property Name=\"small\" Type=\"4\">12</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.small, 12); }},
      {"an integer as int64", "<Property Name=\"large\" Type=\"19\">-7</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.large, -7); }},
      {"a boolean as identifier", "<Property Name=\"cols_hidden\" Type=\"7\">false</Property>",
       [](const All_Kinds& s) { EXPECT_FALSE(s.cols_hidden); }},
      {"an enumeration as its ordinal", "<Property Name=\"device\" Type=\"2\">1</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.device, 1); }},
      {"an enumeration ignoring case", "<Property Name=\"DEVICE\" Type=\"7\">dev_pdf</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.device, 1); }},
      {"a set in brackets without blanks", "<Property Name=\"style\" Type=\"11\">[fsItalic,fsBold]</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.style, kv_fs_bold | kv_fs_italic); }},
      {"an empty set", "<Property Name=\"style\" Type=\"11\"></Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.style, 0u); }},
      {"a long ANSI string", "<Property Name=\"caption\" Type=\"12\">długi</Property>"_cp,
       [](const All_Kinds& s) { EXPECT_EQ(s.caption, "długi"_cp); }},
      {"an ANSI string as UTF-8", "<Property Name=\"caption\" Type=\"18\">\xC5\x82</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.caption, "ł"_cp); }},
      {"a wide string as ANSI", "<Property Name=\"folder\" Type=\"6\">ł</Property>"_cp,
       [](const All_Kinds& s) { EXPECT_EQ(s.folder, u"ł"); }},
      {"a wide string as type 20", "<Property Name=\"folder\" Type=\"20\">\xC5\x82</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.folder, u"ł"); }},
      {"a wide string that is not UTF-8", "<Property Name=\"folder\" Type=\"18\">łó</Property>"_cp,
       [](const All_Kinds& s) { EXPECT_EQ(s.folder, u"łó"); }},
      {"a float as integer", "<Property Name=\"ratio\" Type=\"2\">3</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.ratio, 3.0); }},
      {"a float as double with exponent", "<Property Name=\"ratio\" Type=\"21\">1.25E2</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.ratio, 125.0); }},
      {"a string list under its own name with ANSI items",
       "<Property Name=\"recent\" Type=\"1\"><Property Type=\"6\">xł</Property><Property Type=\"2\">5</Property></Property>"_cp,
       [](const All_Kinds& s) {
         ASSERT_EQ(s.recent.Count(), 2);
         EXPECT_EQ(s.recent[0], u"xł");
         // The item was declared as an integer, and the list takes its text as it stands.
         EXPECT_EQ(s.recent[1], u"5");
       }},
      {"collection items without Items",
       "<Property Name=\"okna\" Type=\"14\"><Item>1<Property Name=\"Id\" Type=\"6\">a</Property></Item>"
       "<Item><Property Name=\"Id\" Type=\"6\">b</Property></Item></Property>",
       [](const All_Kinds& s) {
         // The stray 1 in front of the first item's property is ignored, and the items are found
         // without an Items element around them.
         ASSERT_EQ(s.okna.Count(), 2);
         EXPECT_EQ(s.okna.item(1).Id, "b");
       }},
      {"an empty collection", "<Property Name=\"okna\" Type=\"14\"><Items></Items></Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.okna.Count(), 0); }},
      {"a font colour as number", "<Property Name=\"font.Color\" Type=\"4\">255</Property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.font.Color, 255); }},
      {"lower-case element names", "<property Name=\"small\" Type=\"2\">9</property>",
       [](const All_Kinds& s) { EXPECT_EQ(s.small, 9); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Loaded l(file_with(std::string("   ") + r.property + "\r\n"));
    ASSERT_TRUE(l.status.ok());
    // Needed beside the row's own check: the empty set and the empty collection expect what a
    // default object holds anyway, so a zero count is what shows they were accepted.
    EXPECT_EQ(l.settings.skipped_on_load(), 0);
    r.check(l.settings);
  }
}

TEST(KvConfig, AFailedWriteLeavesTheOldFileAndReportsFailure) {
  // One row for each stage at which replacing the file can fail.
  struct Row { const char* name; win::Atomic_Fault_Kind fault; };
  const Row rows[] = {{"write", win::Atomic_Fault_Kind::write},
                      {"flush", win::Atomic_Fault_Kind::flush},
                      {"rename", win::Atomic_Fault_Kind::rename}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    const std::string path = dir.file("Vessaro.cfg");
    All_Kinds s(wide_posix_path(path));
    fill(s);
    ASSERT_TRUE(s.save().ok());
    const std::string before = test_support::read_file(path);

    // The new value makes the content differ from the saved file. Otherwise an accidental
    // overwrite would leave the same bytes and go unnoticed.
    s.small = 77;
    {
      // The fault lives as long as this block, so the save after it runs without one.
      win::Atomic_Fault_Scope fault(r.fault);
      const Kv_Status st = s.save();
      // Confirms that the save reached the chosen stage. Without this, a failure from some other
      // cause could pass for the injected one.
      EXPECT_TRUE(fault.fired());
      EXPECT_FALSE(st.ok());
      EXPECT_EQ(st.kind(), Kv_Status_Kind::io_error);
    }
    EXPECT_FALSE(s.last_save_ok());
    EXPECT_EQ(test_support::read_file(path), before);
    // The folder held just the settings file before the failed save, so a count of 1 means that
    // nothing was added beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file stays behind";

    // A failure is not sticky: the same object can save again, and last_save_ok follows the latest
    // attempt.
    ASSERT_TRUE(s.save().ok());
    EXPECT_TRUE(s.last_save_ok());
  }

  // The same reporting for a failure that is not injected: the target folder does not exist.
  All_Kinds nowhere(wide_posix_path("/nonexistent-folder/Vessaro.cfg"));
  EXPECT_FALSE(nowhere.save().ok());
  EXPECT_FALSE(nowhere.last_save_ok());
}

TEST(KvConfig, AMalformedFileIsKeptAsideTheUserIsToldAndDefaultsStay) {
  // where is the phrase the dialog must contain, in UTF-8. It gives a line and column, or says
  // that the document is not the program's settings.
  struct Row { const char* name; std::string text; const char* where; };
  const Row rows[] = {
      {"unclosed element", "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n\r\n<Object>\r\n   <Property Name=\"small\" Type=\"2\">5",
       "błąd w wierszu 4, kolumnie 36"},
      {"another document", "<?xml version=\"1.0\"?><pdf2xml></pdf2xml>", "to nie są ustawienia programu"},
      {"empty file", "", "błąd w wierszu 1, kolumnie 1"},
      {"binary rubbish", std::string("\x00\x01<<>>\xFF", 7), "błąd w wierszu 1, kolumnie 7"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    const std::string path = dir.file("Vessaro.cfg");
    test_support::write_file(path, r.text);
    // Occupies the first name, which forces the copy of the new file to ".bad2".
    test_support::write_file(path + ".bad", "an older bad file");

    Kv_Scripted_Ui ui;
    // Has to come before make_kv_config, which already loads the file and raises the dialog.
    Kv_Ui_Scope scope(ui);
    auto settings = make_kv_config<All_Kinds>(wide_posix_path(path));
    EXPECT_EQ(settings->load_status().kind(), Kv_Status_Kind::format_error);
    // Nothing from the damaged file is kept. In the first row, small was already open with a 5 in
    // it, yet it stays 0.
    EXPECT_EQ(settings->small, 0);
    EXPECT_TRUE(settings->cols_hidden);

    // Kept beside under the next free name, byte for byte; the older one untouched.
    EXPECT_EQ(test_support::read_file(path + ".bad2"), r.text);
    EXPECT_EQ(test_support::read_file(path + ".bad"), "an older bad file");
    EXPECT_EQ(settings->kept_bad_file(), wide_posix_path(path + ".bad2"));
    // The damaged file was moved, not copied, so its old name is free for the save on leaving.
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_NE(ui.dialogs[0].text.find(win::product_path(path)), std::string::npos);
    EXPECT_NE(ui.dialogs[0].text.find(win::product_path(path + ".bad2")), std::string::npos);
    EXPECT_EQ(ui.dialogs[0].flags & kv_mb_icon_mask, static_cast<unsigned>(kv_mb_icon_exclamation));
    // Where the file is damaged, in Polish; never the file's own bytes.
    EXPECT_NE(ui.dialogs[0].text.find(win::utf8_to_cp1250(std::string("uszkodzony i nie został wczytany:\n") + r.where +
                                                          "\n")),
              std::string::npos)
        << ui.dialogs[0].text;
    // These bytes occur in the damaged samples and have no place in the message, so finding one
    // would mean that file content leaked into it.
    for (char byte : {'\x01', '\xFF', '<'}) {
      EXPECT_EQ(ui.dialogs[0].text.find(byte), std::string::npos) << ui.dialogs[0].text;
    }

    // Leaving saves a sound file in its place.
    settings.reset();
    All_Kinds again(wide_posix_path(path));
    EXPECT_TRUE(again.load().ok());
  }
}

// A settings file the program could not read is the user's, not ours: leaving must not
// replace it with the defaults. The save is refused and says why; the file stays as it
// was, to be read again once it can be.
TEST(KvConfig, AFileThatCouldNotBeReadIsNeverOverwritten) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("Vessaro.cfg");
  {
    All_Kinds s(wide_posix_path(path));
    fill(s);
    ASSERT_TRUE(s.save().ok());
  }
  const std::string before = test_support::read_file(path);
  // Mode 0 takes away reading as well, so the next load meets a file that exists but cannot be
  // opened.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);

  // A privileged user passes over file modes, so the load has to run without privileges for mode 0
  // to matter. The body returns a description of the first problem, or an empty string, and that
  // is checked outside.
  const std::string problem = test_support::run_unprivileged(dir.path(), [&]() -> std::string {
    set_log_dir(wide_posix_path(dir.path().string()));  // the one folder this user may write
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    auto settings = make_kv_config<All_Kinds>(wide_posix_path(path));
    // The kind has to be io_error, not format_error: the content was not seen, so it must not be
    // judged malformed and moved away.
    if (settings->load_status().kind() != Kv_Status_Kind::io_error) return "load: " + settings->load_status().message();
    if (ui.dialogs.size() != 1) return "the user was not told of the unreadable file";
    settings->small = 42;
    // Replacing a file by rename needs rights on the folder, not on the file, so mode 0 alone
    // would not protect it. The refusal has to come from the object, which remembers the failed
    // load.
    const Kv_Status saved = settings->save();
    if (saved.ok() || settings->last_save_ok()) return "the unread file was written over";
    if (saved.message().find(win::product_path(path)) == std::string::npos) return "no file name: " + saved.message();
    if (saved.message().find("nie został wczytany"_cp) == std::string::npos) return "no reason: " + saved.message();
    settings.reset();  // leaving saves, or here must not
    struct stat st {};
    // A file put in its place would normally carry a usable mode, so a mode that is still 0 shows
    // that the original was left there.
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & 0777) != 0) return "the file changed its mode";
    return "";
  });
  EXPECT_EQ(problem, "");
  EXPECT_EQ(test_support::read_file(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + ".bad")) << "an unreadable file is not taken for a malformed one";

  // A folder that cannot be looked into hides the file: that is no first start either.
  std::filesystem::create_directory(dir.path() / "locked");
  const std::string hidden = dir.file("locked/Vessaro.cfg");
  test_support::write_file(hidden, before);
  // Mode 0600 on a folder lacks the search bit, so names inside it cannot be looked up. The
  // program gets an access error, not the plain absence of a file that a first start would give.
  ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0600), 0);
  const std::string hidden_problem = test_support::run_unprivileged(dir.path(), [&]() -> std::string {
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    All_Kinds s(wide_posix_path(hidden));
    const Kv_Status st = s.load();
    // A missing file loads quietly with status ok, so this check tells the hidden file apart from
    // one that does not exist.
    if (st.kind() != Kv_Status_Kind::io_error) return "load: " + st.message();
    return s.save().ok() ? "saved over the hidden file" : "";
  });
  EXPECT_EQ(hidden_problem, "");
  // The search bit has to come back before the file inside can be read for the comparison.
  ASSERT_EQ(::chmod(dir.file("locked").c_str(), 0700), 0);
  EXPECT_EQ(test_support::read_file(hidden), before);

  // Once it is readable again, the same object may save (loading a sound file clears the refusal).
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  All_Kinds again(wide_posix_path(path));
  ASSERT_TRUE(again.load().ok());
  EXPECT_TRUE(again.save().ok());
}

// With ".bad" to ".bad100" all kept, a further malformed file still goes aside: the
// oldest copy makes room, and no other copy is touched.
TEST(KvConfig, WhenEveryKeptNameIsTakenTheOldestCopyMakesRoom) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("Vessaro.cfg");
  // The first copy has no number: 1 gives ".bad", 2 gives ".bad2" and 100 gives ".bad100".
  auto kept_name = [&](int n) { return path + ".bad" + (n > 1 ? std::to_string(n) : std::string()); };
  const auto now = std::filesystem::file_time_type::clock::now();
  // Times are set by hand because files written moments apart would hardly differ in age. Copy 1
  // becomes 199 hours old, copy 100 becomes 100 hours old and copy 57 becomes 1000. The oldest is
  // thus neither the first nor the last number, and picking by name would fail.
  for (int n = 1; n <= 100; ++n) {
    test_support::write_file(kept_name(n), "copy " + std::to_string(n));
    // .bad57 is the oldest; the others are younger the higher their number.
    const auto age = n == 57 ? std::chrono::hours(1000) : std::chrono::hours(200 - n);
    std::filesystem::last_write_time(kept_name(n), now - age);
  }
  // The tag is cut off before it closes, which makes the file malformed and sends it aside.
  test_support::write_file(path, "<Object><Property");

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  auto settings = make_kv_config<All_Kinds>(wide_posix_path(path));
  EXPECT_EQ(settings->load_status().kind(), Kv_Status_Kind::format_error);
  // The object reports the reused name, so the user is pointed to the copy that now holds the new
  // content.
  EXPECT_EQ(settings->kept_bad_file(), wide_posix_path(kept_name(57)));
  EXPECT_EQ(test_support::read_file(kept_name(57)), "<Object><Property");
  for (int n = 1; n <= 100; ++n)
    if (n != 57) {
      EXPECT_EQ(test_support::read_file(kept_name(n)), "copy " + std::to_string(n)) << kept_name(n);
    }
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_NE(ui.dialogs[0].text.find(win::product_path(kept_name(57))), std::string::npos);

  settings.reset();
  EXPECT_TRUE(std::filesystem::exists(path)) << "the corrupt file is kept, so a sound one may take its place";
  EXPECT_EQ(test_support::read_file(kept_name(57)), "<Object><Property");
}

// Cut or damaged anywhere, a settings file never brings the program down: it is read,
// or set aside with the user told.
TEST(KvConfig, DamagedCopiesOfASoundFileLoadOrFallBackWithoutHarm) {
  const std::string sound = expected_file();
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  // Every 13th position is tried twice: first the text ends there, then the text is whole but the
  // byte there is changed. The first pass at 0 gives an empty file.
  for (size_t cut = 0; cut < sound.size(); cut += 13) {
    for (int damage = 0; damage < 2; ++damage) {
      std::string text = sound.substr(0, damage ? sound.size() : cut);
      // XOR with a nonzero value is sure to change the byte. At position 0, for example, < (0x3C)
      // becomes f (0x66).
      if (damage) text[cut] = static_cast<char>(text[cut] ^ 0x5A);
      SCOPED_TRACE(std::to_string(cut) + (damage ? " flipped" : " cut"));
      // A new folder for each pass keeps ".bad" free, which is why the check at the end can expect
      // that exact name.
      test_support::Temp_Dir dir;
      const std::string path = dir.file("Vessaro.cfg");
      test_support::write_file(path, text);
      // The scripted UI is shared by all passes and its list grows, so dialogs are counted against
      // this mark.
      const size_t dialogs_before = ui.dialogs.size();
      All_Kinds s(wide_posix_path(path));
      const Kv_Status st = s.load();
      // Damage inside a value can still leave well-formed XML, so success is allowed too. It must
      // then be silent and leave the file where it is.
      if (st.ok()) {
        EXPECT_EQ(ui.dialogs.size(), dialogs_before);
        EXPECT_TRUE(std::filesystem::exists(path));
        continue;
      }
      EXPECT_EQ(st.kind(), Kv_Status_Kind::format_error);
      EXPECT_EQ(ui.dialogs.size(), dialogs_before + 1);
      EXPECT_EQ(test_support::read_file(path + ".bad"), text);
    }
  }
}

TEST(KvConfig, AMissingFileOrNoFileNameKeepsTheDefaultsQuietly) {
  test_support::Temp_Dir dir;
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  All_Kinds missing(wide_posix_path(dir.file("none.cfg")));
  EXPECT_TRUE(missing.load().ok());
  // Built without a path, so there is nothing to read or write. Both calls still report success
  // and raise no dialog.
  All_Kinds no_file;
  EXPECT_TRUE(no_file.load().ok());
  EXPECT_TRUE(no_file.save().ok());
  EXPECT_TRUE(ui.dialogs.empty());
}

TEST(KvConfig, LongAnsiStringsAndTheComponentNameRoundTrip) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("long.cfg");
  All_Kinds s(wide_posix_path(path));
  // The text of 303 characters is written as Type 12, where the short caption in expected_file has
  // Type 6. The three characters at the end need escaping in the long form as well.
  s.caption = std::string(300, 'x') + "<&>";
  // The name becomes an attribute of the root element, which is otherwise written without one.
  s.set_component_name("Ustawienia");
  ASSERT_TRUE(s.save().ok());
  const std::string text = test_support::read_file(path);
  EXPECT_NE(text.find("<Object Name=\"Ustawienia\">\r\n"), std::string::npos);
  EXPECT_NE(text.find("<Property Name=\"caption\" Type=\"12\">" + std::string(300, 'x') + "&lt;&amp;&gt;</Property>"),
            std::string::npos);
  All_Kinds back(wide_posix_path(path));
  ASSERT_TRUE(back.load().ok());
  EXPECT_EQ(back.caption, s.caption);
  EXPECT_EQ(back.component_name(), "Ustawienia");
}

// The settings file declares "none": text strings keep every Windows-1250 byte as it is,
// and read back the same.
TEST(KvConfig, EveryWindows1250CharacterOfATextRoundTrips) {
  test_support::Temp_Dir dir;
  const std::string path = dir.file("all.cfg");
  All_Kinds s(wide_posix_path(path));
  // Builds one string of 223 characters, from 0x21 to 0xFF, leaving out the blank and the control
  // characters below it. The counter is an int because an 8-bit one could not pass 0xFF to end the
  // loop. The markup characters are in this range, so escaping is covered too.
  for (int b = 0x21; b <= 0xFF; ++b) s.caption.push_back(static_cast<char>(b));
  ASSERT_TRUE(s.save().ok());
  All_Kinds back(wide_posix_path(path));
  ASSERT_TRUE(back.load().ok());
  EXPECT_EQ(back.caption, s.caption);
}

TEST(KvConfig, FloatTextsAreThoseOfThePlatform) {
  struct Row { double value; const char* text; };
  // The rows stand on both sides of each switch in format: 0.0001 is plain but 0.00001 becomes
  // 1E-5, and 123456789012345 is plain but 1e15 becomes 1E15. One third shows the limit of 15
  // significant digits. Exponents have neither a plus sign nor leading zeros.
  const Row rows[] = {{1.5, "1.5"},         {0, "0"},           {-2, "-2"},           {0.1, "0.1"},
                      {0.0001, "0.0001"},   {0.00001, "1E-5"},  {1e15, "1E15"},       {123456789012345.0, "123456789012345"},
                      {1.25e20, "1.25E20"}, {1.0 / 3, "0.333333333333333"}, {-1e-10, "-1E-10"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(kv_config_float_text(r.value), r.text);
  }
}

// Damaged files that parse: whatever is read saves, and the saved file reads back to the
// same settings and saves to the same bytes.
TEST(KvConfig, WhatADamagedFileLoadsSavesAndReadsBackTheSame) {
  // Font names that are empty, blank or given by a self-closing element: well-formed XML with a
  // value the writer might treat differently from the reader.
  const std::string cases[] = {
      "<Object><Property Name=\"font.Name\" Type=\"18\"></Property></Object>",
      "<Object><Property Name=\"font.Name\" Type=\"6\"> </Property></Object>",
      "<Object><Property Name=\"folder\" Type=\"18\"></Property><Property Name=\"font.Name\" Type=\"18\"/></Object>",
  };
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    Loaded first(text);
    ASSERT_TRUE(first.status.ok()) << first.status.message();
    const std::string saved = first.dir.file("saved.cfg"), again = first.dir.file("again.cfg");
    // The target is passed in because the object was built without a file of its own. The two
    // outputs get separate names so that both can be compared at the end.
    ASSERT_TRUE(first.settings.save(wide_posix_path(saved)).ok());
    All_Kinds reread(wide_posix_path(saved));
    ASSERT_TRUE(reread.load().ok());
    EXPECT_EQ(reread.skipped_on_load(), 0);
    // Compared with what the first object holds, not with a fixed text: the test asks for a stable
    // result and leaves open which name an empty element yields.
    EXPECT_EQ(reread.font.Name, first.settings.font.Name);
    ASSERT_TRUE(reread.save(wide_posix_path(again)).ok());
    // One save has to be enough to settle the form of the file, so a second load and save may not
    // change a byte.
    EXPECT_EQ(test_support::read_file(again), test_support::read_file(saved));
  }
}
