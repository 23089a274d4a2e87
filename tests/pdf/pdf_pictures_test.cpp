// Pictures of a page: saved once per image object and flip, JPEG copied as it is,
// everything else as PNG; their texts reach the XML only when the user gave them.
#include <gtest/gtest.h>

#include <png.h>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/picture_file.h"
#include "pdf/show_img.h"
#include "pdf_test_util.h"
#include "platform/win/codepage.h"

using namespace pdf_test;

namespace {

std::string name_of(const Pdf_Image* image) {
  return std::filesystem::path(image->file_name()).filename().string();
}

// A black pixel?
bool black(const Rgb_Picture& p, int x, int y) {
  const std::uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
  return px[0] == 0 && px[1] == 0 && px[2] == 0;
}

// The PNG header fields and whether the named chunk is there.
struct Png_Facts {
  int bit_depth = 0, colour_type = -1;
  bool phys_3780 = false, background = false;
};

Png_Facts png_facts(const std::string& path) {
  Png_Facts facts;
  std::string bytes = test_support::read_file(path);
  if (bytes.size() < 33) return facts;
  facts.bit_depth = static_cast<unsigned char>(bytes[24]);
  facts.colour_type = static_cast<unsigned char>(bytes[25]);
  facts.phys_3780 = bytes.find(std::string("pHYs\0\0\x0E\xC4\0\0\x0E\xC4\x01", 13)) != std::string::npos;
  facts.background = bytes.find("bKGD") != std::string::npos;
  return facts;
}

// Answers the picture question from a script and records what it was asked.
class Picture_Script_Ui : public Kv_Headless_Ui, public Picture_Text_Ui {
public:
  struct Answer {
    int result;
    std::string text;
  };
  std::vector<Answer> answers;
  std::vector<std::string> asked;

  int ask_picture_text(const std::string& file, const std::vector<std::string>&, std::string& text) override {
    asked.push_back(file);
    if (answers.empty()) return picture_answer_skip;
    Answer a = answers.front();
    answers.erase(answers.begin());
    text = a.text;
    return a.result;
  }
};

}  // namespace

TEST(PdfPictures, EachImageObjectAndFlipIsSavedOnce) {
  Loaded f("pictures.pdf");
  ASSERT_TRUE(f.ok);
  auto page1 = objects<Pdf_Image>(f.doc(), 1, pdf_kind_image);
  auto page2 = objects<Pdf_Image>(f.doc(), 2, pdf_kind_image);
  ASSERT_EQ(page1.size(), 6u);
  ASSERT_EQ(page2.size(), 2u);
  struct Row {
    const char* name;
    const Pdf_Image* image;
    const char* file;
    Pdf_Box box;
    bool inline_image;
  };
  const Row rows[] = {
      {"RGB JPEG copied", page1[0], "_pic0001.jpg", {100, 100, 64, 32}, false},
      {"grey JPEG as PNG", page1[1], "_pic0002.png", {200, 100, 32, 32}, false},
      {"raw RGB as PNG", page1[2], "_pic0003.png", {300, 100, 40, 30}, false},
      {"mirrored mask", page1[3], "_pic0004.png", {100, 200, 100, 20}, false},
      {"1-bit grey", page1[4], "_pic0005.png", {250, 200, 100, 20}, false},
      {"inline picture", page1[5], "_pic0006.png", {400, 200, 50, 10}, true},
      {"the logo again: same file", page2[0], "_pic0001.jpg", {100, 100, 64, 32}, false},
      {"the logo upside down: a file of its own", page2[1], "_pic0007.jpg", {300, 100, 64, 32}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(name_of(r.image), r.file);
    EXPECT_TRUE(std::filesystem::exists(r.image->file_name()));
    EXPECT_FLOAT_EQ(r.image->box().x, r.box.x);
    EXPECT_FLOAT_EQ(r.image->box().y, r.box.y);
    EXPECT_FLOAT_EQ(r.image->box().width, r.box.width);
    EXPECT_FLOAT_EQ(r.image->box().height, r.box.height);
    EXPECT_EQ(r.image->object_number() == 0, r.inline_image);
  }
  EXPECT_EQ(page2[0]->object_number(), page1[0]->object_number());
  EXPECT_EQ(f.doc().skipped_pictures(), 0);
}

TEST(PdfPictures, JpegIsTheStreamOfThePdfByteForByte) {
  Loaded f("pictures.pdf");
  ASSERT_TRUE(f.ok);
  std::string pdf = test_support::read_file(fixture("pictures.pdf"));
  for (const char* name : {"_pic0001.jpg", "_pic0007.jpg"}) {
    SCOPED_TRACE(name);
    std::string jpeg = test_support::read_file(f.dir.path() / name);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
    // The stream is stored unfiltered, so the copy must be a run of the file's bytes,
    // ending where the stream ends.
    size_t at = pdf.find(jpeg);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(pdf.substr(at + jpeg.size(), 10), "\nendstream");
  }
}

TEST(PdfPictures, PngFilesCarryTheirPixelsAndChunks) {
  Loaded f("pictures.pdf");
  ASSERT_TRUE(f.ok);
  struct Row {
    const char* file;
    int bit_depth, colour_type;
  };
  const Row rows[] = {{"_pic0002.png", 8, 2}, {"_pic0003.png", 8, 2}, {"_pic0004.png", 1, 3}, {"_pic0005.png", 1, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    Png_Facts facts = png_facts((f.dir.path() / r.file).string());
    EXPECT_EQ(facts.bit_depth, r.bit_depth);
    EXPECT_EQ(facts.colour_type, r.colour_type);
    EXPECT_TRUE(facts.phys_3780);
    EXPECT_TRUE(facts.background);
  }
  Rgb_Picture rgb;
  ASSERT_TRUE(read_picture((f.dir.path() / "_pic0003.png").string(), rgb));
  ASSERT_EQ(rgb.width, 4);
  ASSERT_EQ(rgb.height, 3);
  const std::uint8_t first_row[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  EXPECT_TRUE(std::equal(std::begin(first_row), std::end(first_row), rgb.rgb.begin()));

  // The mask's rows are "1000000000"; drawn mirrored they read "0000000001" from the
  // left, and its first byte (0x80) makes bit 1 white.
  Rgb_Picture mask;
  ASSERT_TRUE(read_picture((f.dir.path() / "_pic0004.png").string(), mask));
  ASSERT_EQ(mask.width, 10);
  for (int y = 0; y < 2; ++y) {
    SCOPED_TRACE(y);
    for (int x = 0; x < 9; ++x) EXPECT_TRUE(black(mask, x, y)) << x;
    EXPECT_FALSE(black(mask, 9, y));
  }
  // Inverted 1-bit rows "0111111111" with first byte 0x7F: bit 0 is black.
  Rgb_Picture bw;
  ASSERT_TRUE(read_picture((f.dir.path() / "_pic0005.png").string(), bw));
  EXPECT_TRUE(black(bw, 0, 0));
  EXPECT_FALSE(black(bw, 1, 0));
}

TEST(PdfPictures, NamesGrowBeyondFourDigitsInsteadOfWrapping) {
  struct Row {
    int number;
    const char* name;
  };
  const Row rows[] = {{1, "img/_pic0001.png"}, {10, "img/_pic000A.png"}, {0xFFFF, "img/_picFFFF.png"},
                      {0x10001, "img/_pic10001.png"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(picture_file_name("img/", r.number, "png"), r.name);
  }
}

TEST(PdfPictures, HeadlessWritingSkipsUnknownPictures) {
  Loaded f("pictures.pdf");
  ASSERT_TRUE(f.ok);
  std::string path = f.dir.file("out.xml");
  ASSERT_TRUE(f.loader.save_xml(path).ok());
  std::string xml = test_support::read_file(path);
  EXPECT_EQ(xml.find("      <text"), std::string::npos);
  EXPECT_NE(xml.find("str=\"Obrazki\""), std::string::npos);
}

TEST(PdfPictures, KnownPictureTextsAreWrittenWithoutALineEnd) {
  Loaded f("pictures.pdf");
  ASSERT_TRUE(f.ok);
  Picture_Script_Ui ui;
  Kv_Ui_Scope scope(ui);
  // The logo gets a text; every other picture is skipped.
  ui.answers = {{picture_answer_known, win::utf8_to_cp1250("Logo ±")}};
  f.loader.set_page_range(2, 2);
  std::string path = f.dir.file("out.xml");
  ASSERT_TRUE(f.loader.save_xml(path).ok());
  std::string xml = test_support::read_file(path);
  EXPECT_NE(xml.find("      <text id=\"1\" x=\"100.0000\" y=\"100.0000\" width=\"64.0000\" height=\"32.0000\" "
                     "str=\"Logo &#177;\"/>      <text id=\"2\" x=\"300.0000\""),
            std::string::npos)
      << xml;
  // The upside-down copy is another object-flip file but the same look: no second question.
  EXPECT_EQ(ui.asked.size(), 1u);
  EXPECT_NE(xml.find("str=\"Logo &#177;\"/></page>"), std::string::npos);

  // A second conversion of the same document asks nothing.
  ASSERT_TRUE(f.loader.save_xml(path).ok());
  EXPECT_EQ(ui.asked.size(), 1u);
}

TEST(PdfPictures, AnImageOnlyPageHasOnePictureAndNoWords) {
  Loaded f("image-only.pdf");
  ASSERT_TRUE(f.ok);
  auto images = objects<Pdf_Image>(f.doc(), 1, pdf_kind_image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_FLOAT_EQ(images[0]->box().x, 0);
  EXPECT_FLOAT_EQ(images[0]->box().y, 0);
  EXPECT_FLOAT_EQ(images[0]->box().width, 595);
  EXPECT_FLOAT_EQ(images[0]->box().height, 842);
  EXPECT_TRUE(objects<Pdf_String>(f.doc(), 1, pdf_kind_string).empty());
  std::string path = f.dir.file("out.xml");
  ASSERT_TRUE(f.loader.save_xml(path).ok());
  EXPECT_NE(test_support::read_file(path).find("<page width=\"595\" height=\"842\">\r\n</page>\r\n"), std::string::npos);
}
