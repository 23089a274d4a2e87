// Picture-text learning: by object number, by the look of the picture, and the
// answers "Pomiń" and "Pomiń wszystkie".
#include <gtest/gtest.h>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/picture_file.h"
#include "pdf/show_img.h"
#include "support/picture_script_ui.h"
#include "support/temp_dir.h"

namespace {

// A 40 x 40 RGB picture, white with a black block at (x0, y0) of size w x h.
std::string write_picture(const test_support::Temp_Dir& dir, const std::string& name, int x0, int y0, int w, int h) {
  // Starts from all 255, so a block with zero width or height leaves a wholly white picture.
  std::vector<std::uint8_t> rgb(40 * 40 * 3, 255);
  // The block is clipped at the right and bottom edges only, so x0 and y0 must not be negative.
  for (int y = y0; y < y0 + h && y < 40; ++y)
    for (int x = x0; x < x0 + w && x < 40; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * 40 + x) * 3 + c] = 0;
  std::string path = dir.file(name);
  // ASSERT_TRUE needs a function returning void, so a failed write is recorded here and the path
  // is returned all the same.
  EXPECT_TRUE(save_png(path, 40, 40, 40 * 3, rgb.data(), 24, 2, nullptr, 0).ok());
  return path;
}

}  // namespace

TEST(PictureTexts, SignatureCountsBlackPixelsPerCell) {
  // A black left half of a 40 x 40 picture fills the two left columns of cells.
  std::vector<std::uint8_t> rgb(40 * 40 * 3, 255);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 20; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * 40 + x) * 3 + c] = 0;
  Picture_Signature s = picture_signature(40, 40, rgb.data());
  // Cells are stored column by column: the cell at column 1, row 2 is s[6]. A cell covers 10 x 10
  // pixels of this picture yet counts 625 when full, so counts are on a fixed scale of 25 x 25 per
  // cell, not in source pixels.
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) EXPECT_EQ(s[column * 4 + row], column < 2 ? 625 : 0) << column << "," << row;
}

TEST(PictureTexts, SignatureMatchAllowsAThirdOfACell) {
  Image_Text entry;
  entry.counts.fill(300);
  Picture_Signature near;
  // A full cell counts 625 and a third of that is 208 in whole numbers: a difference of 208 still
  // matches, 209 does not.
  near.fill(300 + 208);
  Picture_Signature far = near;
  // One cell over the limit is enough to refuse the match, though the other fifteen are within it.
  far[7] = 300 + 209;
  Picture_Signature white{};
  EXPECT_EQ(signature_matches(entry, near), 1);
  EXPECT_EQ(signature_matches(entry, far), -1);
  // Pictures without a black pixel tell nothing: they match nothing, not each other.
  Image_Text blank;
  EXPECT_EQ(signature_matches(blank, white), -1);
  EXPECT_EQ(signature_matches(entry, white), -1);
}

TEST(PictureTexts, LearnedByObjectNumberAndByLook) {
  test_support::Temp_Dir dir;
  std::string a = write_picture(dir, "a.png", 0, 0, 20, 40);
  // One more black column adds a tenth of a cell to each cell of the third column, roughly 63 of
  // 625 and well under the 208 allowed, so it counts as the same look.
  std::string a_twin = write_picture(dir, "a2.png", 0, 0, 21, 40);
  // The opposite half is black, so every cell differs from a.png by the full 625.
  std::string b = write_picture(dir, "b.png", 20, 0, 20, 40);
  Picture_Script_Ui ui;
  Kv_Ui_Scope scope(ui);
  // Answers are used up in order, one for each question; the four calls below may ask only twice.
  ui.answers = {{picture_answer_known, "Alfa"}, {picture_answer_known, "Beta"}};
  Tfrm_show_img learning;
  EXPECT_EQ(learning.recognise(a, 12), picture_answer_known);
  EXPECT_EQ(learning.text(), "Alfa");
  EXPECT_EQ(learning.recognise(a, 12), picture_answer_known);       // by object number
  EXPECT_EQ(learning.recognise(a_twin, 40), picture_answer_known);  // by look
  EXPECT_EQ(learning.text(), "Alfa");
  EXPECT_EQ(learning.recognise(b, 0), picture_answer_known);        // another look: asked
  EXPECT_EQ(learning.text(), "Beta");
  EXPECT_EQ(ui.asked.size(), 2u);
  EXPECT_EQ(ui.preset[1], "Alfa");  // the text box keeps the last text
  // The twin found by its look adds no second "Alfa".
  EXPECT_EQ(learning.known_texts(), (std::vector<std::string>{"Alfa", "Beta"}));
}

TEST(PictureTexts, ASkippedPictureStaysSkippedAndNeverTakesAnotherText) {
  test_support::Temp_Dir dir;
  std::string a = write_picture(dir, "a.png", 0, 0, 20, 40);
  std::string b = write_picture(dir, "b.png", 20, 0, 20, 40);
  Picture_Script_Ui ui;
  Kv_Ui_Scope scope(ui);
  // The skip comes with the text still standing in the box; the last check below makes sure it is
  // not stored with the skipped picture.
  ui.answers = {{picture_answer_known, "Alfa"}, {picture_answer_skip, "Alfa"}};
  Tfrm_show_img learning;
  EXPECT_EQ(learning.recognise(a, 1), picture_answer_known);
  EXPECT_EQ(learning.recognise(b, 2), picture_answer_skip);
  EXPECT_EQ(learning.recognise(b, 2), picture_answer_skip);  // remembered, not asked again
  EXPECT_EQ(learning.recognise(b, 3), picture_answer_skip);  // the same look, another object
  EXPECT_EQ(ui.asked.size(), 2u);
  // Two entries after four calls: recognising b again, by number or by look, adds none.
  ASSERT_EQ(learning.learned().size(), 2u);
  EXPECT_TRUE(learning.learned()[1].skipped);
  EXPECT_EQ(learning.learned()[1].text, "");
}

TEST(PictureTexts, PicturesWithoutBlackAreAskedEachByThemselves) {
  test_support::Temp_Dir dir;
  std::string white1 = write_picture(dir, "w1.png", 0, 0, 0, 0);
  std::string white2 = write_picture(dir, "w2.png", 0, 0, 0, 0);
  Picture_Script_Ui ui;
  Kv_Ui_Scope scope(ui);
  // Two different texts show that the second white picture does not inherit the first one's.
  ui.answers = {{picture_answer_known, "Pierwszy"}, {picture_answer_known, "Drugi"}};
  Tfrm_show_img learning;
  EXPECT_EQ(learning.recognise(white1, 5), picture_answer_known);
  EXPECT_EQ(learning.recognise(white2, 6), picture_answer_known);
  EXPECT_EQ(learning.text(), "Drugi");
  EXPECT_EQ(ui.asked.size(), 2u);
}

TEST(PictureTexts, SkipAllSkipsEverythingAfterwards) {
  test_support::Temp_Dir dir;
  std::string a = write_picture(dir, "a.png", 0, 0, 20, 40);
  std::string b = write_picture(dir, "b.png", 20, 0, 20, 40);
  Picture_Script_Ui ui;
  Kv_Ui_Scope scope(ui);
  ui.answers = {{picture_answer_known, "Alfa"}, {picture_answer_skip_all, ""}};
  Tfrm_show_img learning;
  EXPECT_EQ(learning.recognise(a, 1), picture_answer_known);
  // Only the call that was answered returns skip_all; later calls return the plain skip, so
  // callers must expect both values.
  EXPECT_EQ(learning.recognise(b, 2), picture_answer_skip_all);
  EXPECT_TRUE(learning.skip_all());
  // Object 1 already has the text "Alfa", so the skip-all state has to be tested before the lookup
  // by number.
  EXPECT_EQ(learning.recognise(a, 1), picture_answer_skip);  // also what was learned before
  EXPECT_EQ(ui.asked.size(), 2u);
}

TEST(PictureTexts, WithoutWindowsNothingIsAskedOrGuessed) {
  test_support::Temp_Dir dir;
  std::string a = write_picture(dir, "a.png", 0, 0, 20, 40);
  Kv_Headless_Ui headless;
  Kv_Ui_Scope scope(headless);
  Tfrm_show_img learning;
  EXPECT_EQ(learning.recognise(a, 1), picture_answer_skip);
  EXPECT_EQ(learning.recognise(dir.file("missing.png"), 0), picture_answer_skip);
  // Unlike a skip the user chose, a skip for want of windows is not remembered as an entry.
  EXPECT_TRUE(learning.learned().empty());
}

TEST(PictureTexts, AnUnreadablePictureCountsAsSkipped) {
  test_support::Temp_Dir dir;
  // The eight signature bytes are those of a real PNG, so a check of the signature alone would
  // accept this file.
  test_support::write_file(dir.path() / "broken.png", "\x89PNG\r\n\x1a\nnot really");
  Picture_Script_Ui ui;
  Kv_Ui_Scope scope(ui);
  Tfrm_show_img learning;
  EXPECT_EQ(learning.recognise(dir.file("broken.png"), 3), picture_answer_skip);
  EXPECT_EQ(learning.recognise(dir.file("missing.jpg"), 4), picture_answer_skip);
  // No answers are scripted: the pictures have to fail at reading, before any question is put.
  EXPECT_TRUE(ui.asked.empty());
}
