/*
 * Builds workbooks through the setters, then checks what was written in two ways. One path saves
 * to a temporary folder and has an outside reader dump the file as text keyed by row and column.
 * The other walks the raw record stream or the bytes of the container, where limits on record size
 * and count can be seen. The little-endian readers serve the second path. Setters take the column
 * before the row, while the dump's keys put the row first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/workbook/compound_file.h"
#include "platform/workbook/xls_workbook.h"
#include "support/temp_dir.h"
#include "support/xls_dump.h"

using namespace xls;
using test_support::dump_workbook;
using test_support::Temp_Dir;

namespace {

// Folds the bytes in from the highest down, as the file stores the lowest first. The cast to
// uint8_t matters where char is signed: a byte of 0xFE would otherwise widen to a negative number
// and overwrite the bytes above it.
uint32_t read32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
  return v;
}
uint16_t read16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// A failed save is reported with EXPECT, since gtest's ASSERT macros need a function returning
// void. The path comes back either way, so callers still have to check the dump's exit code.
std::string saved(const XlsWorkbook& book, const Temp_Dir& dir, const char* name) {
  const std::string path = dir.file(name);
  const Kv_Status st = book.save(path);
  EXPECT_TRUE(st.ok()) << st.message();
  return path;
}

Xls_Format bordered(Xls_Line line, uint8_t color) {
  Xls_Format f;
  f.left = f.right = f.top = f.bottom = {line, color};
  return f;
}

TEST(Xls_Workbook, FormatsReachAnOutsideReader) {
  XlsWorkbook book;
  // These two indexes are the ones the title format uses below, 24 for its font and 39 for its
  // fill, so the dump must show c01020 and 010203 there and not the default colours.
  book.set_palette_color(24, {0xC0, 0x10, 0x20});
  book.set_palette_color(39, {0x01, 0x02, 0x03});
  Xls_Sheet& sheet = book.sheet();

  Xls_Format title;
  title.font = {u"Tahoma", 240, true, false, false, true, 24};
  title.halign = Xls_HAlign::center;
  title.valign = Xls_VAlign::top;
  title.number_format = format_text;
  title.fill = 39;
  Xls_Format wrapped = bordered(Xls_Line::thin, 8);
  wrapped.wrap = true;
  wrapped.halign = Xls_HAlign::right;
  sheet.set_string(0, 0, u"Nag\u0142\u00f3wek", title);
  // Column 1, row 0: the dump lists this cell as cell:0:1.
  sheet.set_number(1, 0, -1234.5, wrapped);
  sheet.set_string(2, 0, u"", wrapped);          // an empty text is an empty string
  sheet.set_string(1, 1, u"first", wrapped);
  sheet.set_string(1, 1, u"second", wrapped);    // the later setting wins
  sheet.set_string(0, 2, u"\u20ac \u0105\u0119");
  sheet.set_col_width_px(0, 64);
  sheet.set_col_width_px(1, 123);
  sheet.set_col_width_px(2, 5);
  sheet.set_row_height_px(0, 17);
  sheet.set_row_height_px(1, 40);
  sheet.set_row_hidden(2);

  Temp_Dir dir;
  const auto d = dump_workbook(saved(book, dir, "formats.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_FALSE(d.has("log")) << d["log"];
  EXPECT_EQ(d["ole"], "Workbook:4096");  // padded past the mini-stream cut-off
  struct Row { const char* key; const char* value; };
  // Heights are in twentieths of a point, so the title's 240 is 12 points and the default's 200 is
  // 10. Column 1 sets neither font nor fill and must show the defaults, Arial at weight 400 and no
  // pattern. A border reads as line/colour for each side. Palette entries 8 and 63 were not set
  // and check that the other colours keep their place.
  const Row rows[] = {
      {"cell:0:0", "text Nag\u0142\u00f3wek"},
      {"xf:0:0", "h=center v=top wrap=0 fmt=@"},
      {"font:0:0", "Tahoma 240 700 0 1 c01020"},
      {"fill:0:0", "1 010203"},
      {"border:0:0", "0/0 0/0 0/0 0/0"},
      {"cell:0:1", "number -1234.5"},
      {"xf:0:1", "h=right v=bottom wrap=1 fmt=General"},
      {"font:0:1", "Arial 200 400 0 0 none"},
      {"fill:0:1", "0 none"},
      {"border:0:1", "1/8 1/8 1/8 1/8"},
      {"cell:0:2", "text "},
      {"cell:1:1", "text second"},
      {"cell:2:0", "text \u20ac \u0105\u0119"},
      {"colpx:0", "64"},
      {"colpx:1", "123"},
      {"colpx:2", "5"},
      {"rowpx:0", "17"},
      {"rowpx:1", "40"},
      {"rowpx:2", "hidden"},
      {"palette:8", "000000"},
      {"palette:24", "c01020"},
      {"palette:39", "010203"},
      {"palette:63", "333333"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(d[r.key], r.value);
  }
}

// Arguments are first column, first row, last column, last row; the dump gives first row, last
// row, first column, last column. The first three areas share a cell with their neighbour, columns
// 0-1, 1-2 and 2-3, and come out as the single area "0 0 0 3".
TEST(Xls_Workbook, MergedAreasThatOverlapBecomeOne) {
  XlsWorkbook book;
  Xls_Sheet& sheet = book.sheet();
  for (int c = 0; c < 4; ++c) sheet.set_string(c, 0, u"x");
  EXPECT_TRUE(sheet.merge(0, 0, 1, 0));
  EXPECT_TRUE(sheet.merge(1, 0, 2, 0));  // a neighbour's run goes on
  EXPECT_TRUE(sheet.merge(2, 0, 3, 0));
  EXPECT_TRUE(sheet.merge(5, 3, 5, 4));
  EXPECT_TRUE(sheet.merge(5, 4, 5, 6));  // the same along a column
  EXPECT_TRUE(sheet.merge(1, 1, 2, 1));  // another row stays apart
  // A single cell is no area to merge, and column 256 is one past the last, 255. Both calls must
  // leave the list as it was.
  EXPECT_FALSE(sheet.merge(3, 3, 3, 3));
  EXPECT_FALSE(sheet.merge(255, 0, 256, 0));

  Temp_Dir dir;
  const auto d = dump_workbook(saved(book, dir, "merged.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_FALSE(d.has("log")) << d["log"];
  EXPECT_EQ(d["merge:0"], "0 0 0 3");
  EXPECT_EQ(d["merge:1"], "1 1 1 2");
  EXPECT_EQ(d["merge:2"], "3 6 5 5");
  // Six accepted merges leave three areas, so a fourth would mean that a swallowed one was still
  // written.
  EXPECT_FALSE(d.has("merge:3"));
}

// Each area has a row to itself, so none fuse and all 2,100 reach the file. At 1,026 to a record
// they need three: 1,026 + 1,026 + 48.
TEST(Xls_Workbook, ManyMergedAreasSpreadOverRecords) {
  XlsWorkbook book;
  for (int r = 0; r < 2100; ++r) book.sheet().merge(0, r, 1, r);
  Temp_Dir dir;
  const auto d = dump_workbook(saved(book, dir, "many-merged.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_EQ(d["merge:2099"], "2099 2099 0 1");
  const std::string stream = book.workbook_stream();
  int records = 0;
  // A record is a two-byte type, a two-byte body length and the body, so the next one starts 4 +
  // length further on. The bound keeps the header reads inside the stream. In this record type the
  // body opens with its count of areas, read at offset 4.
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + read16(stream, at + 2))
    if (read16(stream, at) == 0x00E5) {
      ++records;
      EXPECT_LE(read16(stream, at + 4), 1026);
    }
  EXPECT_EQ(records, 3);
}

// Long strings, and more of them than one record holds: the table runs on in CONTINUE
// records, some strings broken inside, in one-byte and in two-byte characters.
TEST(Xls_Workbook, SharedStringsAcrossContinueRecords) {
  XlsWorkbook book;
  std::vector<std::u16string> texts;
  for (int i = 0; i < 1500; ++i) {
    // Odd rows need two-byte characters. Even rows do so only when i % 37 is not zero: "café 74"
    // fits one byte per character, as é lies below 0x100. The row number at the end makes each
    // text distinct, so sharing equal strings cannot shrink the table.
    std::u16string t = (i % 2 ? u"\u017b\u00f3\u0142\u0107 " : u"caf\u00e9 ") + std::u16string(size_t(i % 37), u'\u0105');
    for (char c : std::to_string(i)) t += char16_t(c);
    texts.push_back(t);
  }
  // 18,000 bytes here and 20,000 in the next text, against 8,224 for the largest record body: each
  // of the two must be broken more than once.
  texts[700] = std::u16string(9000, u'\u0119');   // two-byte characters over a record
  texts[701] = std::u16string(20000, u'e');       // one-byte characters over two
  for (size_t i = 0; i < texts.size(); ++i) book.sheet().set_string(0, int(i), texts[i]);

  // The stream itself: each CONTINUE that carries on a string starts with an option byte.
  const std::string stream = book.workbook_stream();
  int continues = 0;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + read16(stream, at + 2)) {
    EXPECT_LE(read16(stream, at + 2), 8224);
    if (read16(stream, at) == 0x003C) ++continues;
  }
  // The two long texts alone take 38,000 bytes, which needs five records of at most 8,224, the
  // first one and four that continue it.
  EXPECT_GE(continues, 4);

  Temp_Dir dir;
  const auto d = dump_workbook(saved(book, dir, "strings.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_FALSE(d.has("log")) << d["log"];
  // Encodes one UTF-16 unit at a time, which is enough because the texts hold no surrogate pairs.
  // U+0105 gives 0xC0 | 4 and 0x80 | 5, the bytes C4 85.
  auto utf8 = [](const std::u16string& t) {
    std::string s;
    for (char16_t c : t) {
      if (c < 0x80) s += char(c);
      else if (c < 0x800) s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
      else s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
    }
    return s;
  };
  // Counts each mismatch but prints only the first four, so one shifted string does not flood the
  // log with hundreds of rows.
  int wrong = 0;
  for (size_t i = 0; i < texts.size(); ++i)
    if (d["cell:" + std::to_string(i) + ":0"] != "text " + utf8(texts[i]) && ++wrong < 5)
      ADD_FAILURE() << "row " << i << ": " << d["cell:" + std::to_string(i) + ":0"].substr(0, 80);
  EXPECT_EQ(wrong, 0);
}

// 109 FAT sectors in the header map about 7 MiB; a larger file lists the rest of its
// FAT in DIFAT sectors.
TEST(Xls_Workbook, FileOverSevenMebibytesHasDifatSectors) {
  XlsWorkbook book;
  const int rows = 50000, cols = 10;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) book.sheet().set_number(c, r, r * 100.0 + c + 0.25);
  Temp_Dir dir;
  const std::string path = saved(book, dir, "large.xls");
  const std::string bytes = test_support::read_file(path);
  // A FAT sector holds 128 four-byte entries, each mapping 512 bytes, so 109 of them cover 109 *
  // 128 * 512 = 7,143,424 bytes. The 7,340,032 asked for here is above that, which makes the
  // checks below meaningful.
  ASSERT_GT(bytes.size(), 7u * 1024 * 1024);
  EXPECT_GT(read32(bytes, 44), 109u);           // FAT sectors
  EXPECT_GE(read32(bytes, 72), 1u);             // DIFAT sectors
  // 0xFFFFFFFE marks the end of a chain, the value of this field when there is no DIFAT sector.
  EXPECT_NE(read32(bytes, 68), 0xFFFFFFFEu);    // the first of them

  const auto d = dump_workbook(path, true);
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_FALSE(d.has("log")) << d["log"];
  EXPECT_EQ(d["sheet"], "50000 10");
  EXPECT_EQ(d["cell:0:0"], "number 0.25");
  // Each value encodes its own position, so a misplaced cell shows: 49,999 * 100 + 9 + 0.25.
  EXPECT_EQ(d["cell:49999:9"], "number 4999909.25");
}

// Excel 97 reads 4,050 XF records and 512 fonts: formats past them fold onto the
// default cell format, fonts onto the default font; every value stays.
TEST(Xls_Workbook, FormatsAndFontsPastExcelsLimitsFold) {
  XlsWorkbook book;
  const int rows = 4100;
  for (int r = 0; r < rows; ++r) {
    Xls_Format f;
    f.font.height = 220 + r;  // a font of its own for each row
    f.halign = Xls_HAlign::right;
    book.sheet().set_string(0, r, u"w" + std::u16string(1, char16_t(u'a' + r % 26)), f);
  }
  const std::string stream = book.workbook_stream();
  int xfs = 0, fonts = 0;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + read16(stream, at + 2)) {
    if (read16(stream, at) == 0x00E0) ++xfs;
    if (read16(stream, at) == 0x0031) ++fonts;
  }
  // The counts must equal the limits exactly: fewer would mean that formats were folded too early.
  EXPECT_EQ(xfs, max_xf_records);
  EXPECT_EQ(fonts, max_font_records);

  Temp_Dir dir;
  const auto d = dump_workbook(saved(book, dir, "limits.xls"));
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  EXPECT_FALSE(d.has("log")) << d["log"];
  // The default cell format (Arial 10) holds one of the fonts; the 15 style XFs and the
  // default cell XF come before the rows' own.
  const int own_fonts = max_font_records - 4 - 1, own_xfs = max_xf_records - 15 - 1;
  // With 512 fonts, 507 are left for the rows, so row 506 is the last with its own, at height 220
  // + 506 = 726. With 4,050 XFs, 4,034 are left, so row 4,033 is the last with its own format.
  // Between the two limits a row loses its font but keeps its alignment.
  struct Row { const char* name; int row; const char* font_height; const char* halign; };
  const Row cases[] = {
      {"first row", 0, "220", "right"},
      {"last row with a font of its own", own_fonts - 1, "726", "right"},
      {"first row past the fonts: the default font", own_fonts, "200", "right"},
      {"last row with a format of its own", own_xfs - 1, "200", "right"},
      {"first row past the formats: the default format", own_xfs, "200", "general"},
      {"last row", rows - 1, "200", "general"},
  };
  for (const Row& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = std::to_string(c.row) + ":0";
    EXPECT_EQ(d["cell:" + key], std::string("text w") + char('a' + c.row % 26));
    // The closing blank keeps a prefix from matching a longer value, such as 200 against 2000.
    const std::string font = std::string("Arial ") + c.font_height + " ", halign = std::string("h=") + c.halign + " ";
    EXPECT_EQ(d["font:" + key].substr(0, font.size()), font);
    EXPECT_EQ(d["xf:" + key].substr(0, halign.size()), halign);
  }
}

TEST(Xls_Workbook, CellsOutsideTheSheetAreRefused) {
  XlsWorkbook book;
  Xls_Sheet& sheet = book.sheet();
  struct Row { const char* name; int col, row; bool taken; };
  const Row rows[] = {
      {"last row", 0, max_rows - 1, true},     {"past the last row", 0, max_rows, false},
      {"last column", max_cols - 1, 0, true},  {"past the last column", max_cols, 0, false},
      {"negative", -1, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(sheet.set_string(r.col, r.row, u"x"), r.taken);
    EXPECT_EQ(sheet.set_number(r.col, r.row, 1.0), r.taken);
  }
  EXPECT_FALSE(sheet.set_number(0, 0, 1.0 / 0.0));  // no such number in a cell
  Temp_Dir dir;
  const auto d = dump_workbook(saved(book, dir, "corners.xls"), true);
  ASSERT_EQ(d.exit_code, 0) << d["output"];
  // The extent takes the largest row and the largest column from different cells, as only two
  // corners hold anything.
  EXPECT_EQ(d["sheet"], "65536 256");
}

TEST(Xls_Workbook, ClosestColourByDistanceLowestIndexOnATie) {
  XlsWorkbook book;
  struct Row { const char* name; Xls_Rgb rgb; int index; };
  const Row rows[] = {
      {"black", {0, 0, 0}, 8},
      {"near white", {250, 250, 250}, 9},
      {"navy appears twice (18 and 32)", {0, 0, 128}, 18},
      {"grey 50%", {129, 127, 128}, 23},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(book.closest_color(r.rgb), r.index);
  }
  book.set_palette_color(35, {1, 2, 3});
  EXPECT_EQ(book.closest_color({1, 2, 3}), 35);  // the workbook's own palette
  // A palette belongs to its workbook object, so the change to index 35 above must not show in a
  // new one.
  XlsWorkbook other;
  EXPECT_EQ(other.palette_color(35), (Xls_Rgb{0, 255, 255}));  // another workbook keeps the default
}

TEST(Xls_Workbook, FailedSaveLeavesNoFile) {
  XlsWorkbook book;
  book.sheet().set_string(0, 0, u"x");
  Temp_Dir dir;
  const std::string path = dir.file("missing-folder/book.xls");
  EXPECT_FALSE(book.save(path).ok());
  EXPECT_FALSE(std::filesystem::exists(path));
  // The folder must be empty as well, which also catches a temporary file left behind under
  // another name.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Compound_File, SectorsAndDirectory) {
  struct Row { const char* name; size_t stream; uint32_t size; };
  const Row rows[] = {{"empty stream padded", 0, 4096}, {"just past the cut-off", 4097, 4097}, {"large", 700000, 700000}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string file = build_compound_file(u"Workbook", std::string(r.stream, 'w'));
    ASSERT_EQ(file.size() % 512, 0u);
    EXPECT_EQ(read16(file, 26), 3);          // version 3
    EXPECT_EQ(read16(file, 30), 9);          // 512-byte sectors
    const uint32_t dir = read32(file, 48);
    // The header fills the first 512 bytes, so sector n starts at 512 * (n + 1). Directory entries
    // are 128 bytes long and the root entry comes first, so the stream's entry is the second.
    const size_t entry = 512 * (1 + size_t(dir)) + 128;
    EXPECT_EQ(uint8_t(file[entry + 66]), 2);  // a stream
    EXPECT_EQ(read32(file, entry + 120), r.size);
  }
  // The name field has room for 32 UTF-16 units including the terminator, so 31 characters is the
  // most; 32 give an empty result instead of a cut name.
  EXPECT_EQ(build_compound_file(std::u16string(32, u'x'), "x"), "");
}

}  // namespace
