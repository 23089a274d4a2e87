// Pictures of a page: saved once per image object and flip, JPEG copied as it is,
// everything else as PNG; their texts reach the XML only when the user gave them.
#include <gtest/gtest.h>

#include <png.h>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/picture_file.h"
#include "pdf/show_img.h"
#include "pdf_test_util.h"
#include "platform/win/codepage.h"
#include "support/picture_script_ui.h"
#include "support/tiny_pdf.h"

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

namespace {

// A loader with its own picture folder and the given picture budget.
struct Budget_Load {
  test_support::Temp_Dir dir;
  KV::PdfToXml loader;
  bool ok = false;
  Budget_Load(const std::string& pdf_path, const Picture_Budget& budget) {
    loader.picture_folder = dir.path().string() + "/";
    loader.picture_budget = budget;
    ok = loader.open(pdf_path);
  }
};

int files_in(const std::filesystem::path& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("_pic", 0) == 0) ++n;
  return n;
}

}  // namespace

// Past the budget a picture stays a page object, without a file and unread; the load
// says so once, however many were left out.
TEST(PdfPictures, PicturesPastTheBudgetAreListedUnreadWithOneWarning) {
  struct Row {
    const char* name;
    Picture_Budget budget;
    int files;      // written on page 1 (6 pictures) and page 2 (the logo, then mirrored)
    int left_out;
  };
  const std::uint64_t lots = std::uint64_t{1} << 40;
  const Row rows[] = {
      {"the default budget", Picture_Budget{}, 7, 0},
      // Page 1 decodes 64 + 12 + 20 + 20 + 20 pixels besides its copied JPEG.
      {"80 pixels a page", {80, lots, lots, lots}, 4, 3},
      {"no file bytes at all", {lots, lots, 0, lots}, 0, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Kv_Scripted_Ui ui;
    Kv_Ui_Scope scope(ui);
    Budget_Load f(fixture("pictures.pdf"), r.budget);
    ASSERT_TRUE(f.ok);
    Pdf_Tree& doc = *f.loader.document();
    EXPECT_EQ(doc.left_out_pictures(), r.left_out);
    EXPECT_EQ(files_in(f.dir.path()), r.files);
    // Every picture drawn is still there, those left out without a file name.
    EXPECT_EQ(objects<Pdf_Image>(doc, 1, pdf_kind_image).size(), 6u);
    EXPECT_EQ(objects<Pdf_Image>(doc, 2, pdf_kind_image).size(), 2u);
    int unnamed = 0;
    for (int page = 1; page <= 2; ++page)
      for (const Pdf_Image* image : objects<Pdf_Image>(doc, page, pdf_kind_image)) unnamed += image->file_name().empty();
    EXPECT_EQ(unnamed, r.left_out);
    ASSERT_EQ(ui.boxes.size(), r.left_out ? 1u : 0u);
    if (r.left_out) {
      EXPECT_EQ(ui.boxes[0].text, win::utf8_to_cp1250("Pominięto obrazki (" + std::to_string(r.left_out) +
                                                       "): dokument ma ich za dużo lub są za duże. Tekst i "
                                                       "tabele są odczytane bez nich."));
    }
    EXPECT_TRUE(f.loader.save_xml(f.dir.file("out.xml")).ok());
  }
}

// An inline picture has no object number: the same picture drawn again is found by
// what it draws and saved once; another grey level is another picture.
TEST(PdfPictures, AnInlinePictureDrawnAgainIsSavedOnce) {
  test_support::Temp_Dir dir;
  using test_support::inline_grey_picture;
  const std::string page = inline_grey_picture(8, 4, 0x00, 10, 10) + inline_grey_picture(8, 4, 0x00, 100, 10) +
                           inline_grey_picture(8, 4, 0x80, 200, 10);
  test_support::write_file(dir.path() / "in.pdf", test_support::tiny_pdf({page, page}));
  Budget_Load f(dir.file("in.pdf"), Picture_Budget{});
  ASSERT_TRUE(f.ok);
  std::vector<std::string> names;
  for (int p = 1; p <= 2; ++p)
    for (const Pdf_Image* image : objects<Pdf_Image>(*f.loader.document(), p, pdf_kind_image))
      names.push_back(name_of(image));
  const std::vector<std::string> expected{"_pic0001.png", "_pic0001.png", "_pic0002.png",
                                          "_pic0001.png", "_pic0001.png", "_pic0002.png"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(files_in(f.dir.path()), 2);
}

// The signature a picture is recognised by is made from the pixels as they were written,
// so nothing is read back: the same as reading the file would give, flips included.
TEST(PdfPictures, SignaturesAreThoseOfTheFilesWritten) {
  Loaded f("pictures.pdf");
  ASSERT_TRUE(f.ok);
  int compared = 0;
  for (int page = 1; page <= 2; ++page) {
    for (const Pdf_Image* image : objects<Pdf_Image>(f.doc(), page, pdf_kind_image)) {
      SCOPED_TRACE(name_of(image));
      const bool png = name_of(image).find(".png") != std::string::npos;
      ASSERT_EQ(image->signature().has_value(), png) << "a copied JPEG is not decoded";
      if (!png) continue;
      Rgb_Picture read;
      ASSERT_TRUE(read_picture(image->file_name(), read));
      EXPECT_EQ(*image->signature(), picture_signature(read.width, read.height, read.rgb.data()));
      ++compared;
    }
  }
  EXPECT_EQ(compared, 5);
}

namespace {

// Three pages of large RGB pictures, each PNG deflated in strips on threads (and written
// beside the reading of the next pages): A on page 1, B and A again on page 2, C on page 3.
std::string large_pictures_pdf() {
  constexpr int width = 400, height = 300;
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
  const char* const pages[][2] = {{"/A 9 0 R", "q 300 0 0 200 50 500 cm /A Do Q"},
                                  {"/A 9 0 R /B 10 0 R",
                                   "q 300 0 0 200 50 500 cm /B Do Q q 150 0 0 100 50 100 cm /A Do Q"},
                                  {"/C 11 0 R", "q 300 0 0 200 50 500 cm /C Do Q"}};
  for (const auto& page : pages) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << " +
                      std::string(page[0]) + " >> >> /Contents " + std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back(test_support::pdf_stream(page[1]));
  }
  std::uint32_t noise = 7;
  for (int picture = 0; picture < 3; ++picture) {
    std::string rgb(static_cast<std::size_t>(width) * height * 3, '\0');
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      const std::size_t x = i / 3 % width, y = i / 3 / width;
      rgb[i] = static_cast<char>((x * (picture + 1) + y * 3 + (i % 3) * 80 + (noise >> 29)) & 0xFF);
    }
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                      std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                      std::to_string(rgb.size()) + " >>\nstream\n" + rgb + "\nendstream");
  }
  return test_support::pdf_of_objects(objects);
}

}  // namespace

// A large picture's file is written on a thread while the next pages are read; what the
// load tells is what writing it there and then would have told: its signature, a file
// that could not be written (a link planted at its name) counted as skipped and known by
// no signature, also where it is drawn again, and the file budget spent by the bytes the
// files really took.
TEST(PdfPictures, LargePicturesWrittenBesideTheReadingTellWhatTheirFilesAre) {
  test_support::Temp_Dir source;
  test_support::write_file(source.path() / "large.pdf", large_pictures_pdf());
  std::uintmax_t first_size = 0;
  {
    Budget_Load f(source.file("large.pdf"), Picture_Budget{});
    ASSERT_TRUE(f.ok);
    first_size = std::filesystem::file_size(f.dir.path() / "_pic0001.png");
  }
  ASSERT_GT(first_size, 0u);
  const std::uint64_t lots = std::uint64_t{1} << 40;
  struct Row {
    const char* name;
    std::uint64_t file_bytes;          // the budget of picture file bytes
    bool link_at_first;                // a link planted where A's file goes
    std::vector<std::string> written;  // the files there after the load
    std::vector<std::string> names;    // of the pictures drawn: A, B, A, C
    int skipped, left_out;
  };
  const std::string a = "_pic0001.png", b = "_pic0002.png", c = "_pic0003.png";
  const Row rows[] = {
      {"all written", lots, false, {a, b, c}, {a, b, a, c}, 0, 0},
      {"the first refused", lots, true, {b, c}, {a, b, a, c}, 1, 0},
      {"room for the first file's bytes alone", first_size, false, {a}, {a, "", a, ""}, 0, 2},
      {"room for a byte more", first_size + 1, false, {a, b}, {a, b, a, ""}, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    test_support::Temp_Dir dir;
    if (r.link_at_first) std::filesystem::create_symlink(dir.path() / "elsewhere.png", dir.path() / "_pic0001.png");
    KV::PdfToXml loader;
    loader.picture_folder = dir.path().string() + "/";
    loader.picture_budget.document_bytes = r.file_bytes;
    ASSERT_TRUE(loader.open(source.file("large.pdf")));
    Pdf_Tree& doc = *loader.document();
    EXPECT_EQ(doc.skipped_pictures(), r.skipped);
    EXPECT_EQ(doc.left_out_pictures(), r.left_out);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere.png"));
    std::vector<std::string> written;
    for (const char* name : {"_pic0001.png", "_pic0002.png", "_pic0003.png"}) {
      Rgb_Picture read;
      if (!std::filesystem::is_symlink(dir.path() / name) && read_picture((dir.path() / name).string(), read))
        written.push_back(name);
    }
    EXPECT_EQ(written, r.written);
    std::vector<std::string> names;
    for (int page = 1; page <= 3; ++page) {
      for (const Pdf_Image* image : objects<Pdf_Image>(doc, page, pdf_kind_image)) {
        names.push_back(image->file_name().empty() ? "" : name_of(image));
        SCOPED_TRACE(image->file_name());
        Rgb_Picture read;
        const bool readable = !image->file_name().empty() && !std::filesystem::is_symlink(image->file_name()) &&
                              read_picture(image->file_name(), read);
        EXPECT_EQ(image->signature().has_value(), readable);
        if (readable && image->signature()) {
          EXPECT_EQ(*image->signature(), picture_signature(read.width, read.height, read.rgb.data()));
        }
      }
    }
    EXPECT_EQ(names, r.names);
  }
}

// RGB bytes become the picture's pixels through the picture's decode array: as they are
// without one, mapped with one (here every component inverted).
TEST(PdfPictures, RgbPicturesKeepTheirDecodeArray) {
  struct Row {
    const char* name;
    const char* decode;  // the inline picture's /D entry, or nothing
    bool inverted;
  };
  const Row rows[] = {{"no decode array", "", false},
                      {"the identity written out", "/D [0 1 0 1 0 1] ", false},
                      {"every component inverted", "/D [1 0 1 0 1 0] ", true}};
  const std::uint8_t bytes[] = {0x10, 0x20, 0x30, 0xC0, 0xD0, 0xE0, 0x00, 0x7F, 0xFF};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string hex;
    for (std::uint8_t b : bytes) {
      hex += "0123456789ABCDEF"[b >> 4];
      hex += "0123456789ABCDEF"[b & 15];
    }
    const std::string page = "q 30 0 0 10 10 10 cm\nBI /W 3 /H 1 /CS /RGB /BPC 8 " + std::string(r.decode) +
                             "/F /AHx ID\n" + hex + ">\nEI\nQ\n";
    test_support::Temp_Dir dir;
    test_support::write_file(dir.path() / "in.pdf", test_support::tiny_pdf({page}));
    Budget_Load f(dir.file("in.pdf"), Picture_Budget{});
    ASSERT_TRUE(f.ok);
    Rgb_Picture read;
    ASSERT_TRUE(read_picture((f.dir.path() / "_pic0001.png").string(), read));
    ASSERT_EQ(read.rgb.size(), sizeof bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      const int wanted = r.inverted ? 255 - bytes[i] : bytes[i];
      EXPECT_NEAR(read.rgb[i], wanted, r.inverted ? 1 : 0) << "byte " << i;
    }
  }
}
