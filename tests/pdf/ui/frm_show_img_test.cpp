// The picture-text question answered through the real dialog, in its modal loop, and
// the learning that follows each answer.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "kv/kvtxlib/kv_ui.h"
#include "pdf/show_img.h"
#include "pdf/ui/frm_show_img.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

namespace {

// A 40 x 40 picture, black in the given quarter (0 to 3), white elsewhere.
std::string black_quarter_png(const test_support::Temp_Dir& dir, int quarter, const char* name) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  // quarter % 2 picks the column and quarter / 2 the row: quarter 3 blackens x and y from 20 to
  // 39, quarter 2 blackens x 0 to 19 and y 20 to 39.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) image.setPixel(x + (quarter % 2) * 20, y + (quarter / 2) * 20, qRgb(0, 0, 0));
  const std::string path = dir.file(name);
  EXPECT_TRUE(image.save(QString::fromStdString(path)));
  return path;
}

// Answers the next dialogs in order: the text to type (nullptr: keep) and the button.
struct Scripted_Answers {
  struct Answer {
    const char* type;
    // A pointer to member lets a script name its button before any dialog exists; the hook applies
    // it to the form that turns up.
    vcl::TButton* Tfrm_show_img_form::*button;
  };
  std::vector<Answer> answers;
  std::vector<std::string> presets;  // what each dialog showed in its text box
  std::vector<std::vector<std::string>> offered;
  vcl::TCustomForm::Modal_Hook previous;

  explicit Scripted_Answers(std::vector<Answer> a) : answers(std::move(a)) {
    // The hook captures this, so the script object has to stay where it was built until its
    // destructor puts the previous hook back.
    previous = vcl::TCustomForm::set_modal_hook([this](vcl::TCustomForm& form) {
      // A cast to a reference throws std::bad_cast if some other form is shown modally, so a wrong
      // dialog cannot be answered by mistake.
      auto& dialog = dynamic_cast<Tfrm_show_img_form&>(form);
      // Both records are taken before any typing, so they hold what the dialog offered by itself.
      presets.push_back(dialog.typed_text());
      offered.push_back(dialog.known_texts());
      // With the script used up, the assertion returns from the hook before any button is clicked;
      // the two records above already have their entry.
      ASSERT_FALSE(answers.empty()) << "asked once too often";
      // A copy, because erasing the first element would leave a reference to it dangling.
      const Answer a = answers.front();
      answers.erase(answers.begin());
      if (a.type) dialog.text->SetText(a.type);
      (dialog.*a.button)->Click();
    });
  }
  ~Scripted_Answers() { vcl::TCustomForm::set_modal_hook(previous); }
};

}  // namespace

TEST(Picture_Text_Dialog, OkLearnsSkipRemembersTheSkipAndNeverTheLastText) {
  install_picture_text_ui();
  test_support::Temp_Dir dir;
  const std::string first = black_quarter_png(dir, 0, "_pic0001.png");
  const std::string second = black_quarter_png(dir, 3, "_pic0002.png");
  Tfrm_show_img learning;
  {
    // The inner block ends the script before the last checks, which therefore have to be answered
    // from what was learned.
    Scripted_Answers script({{"Kosztorys", &Tfrm_show_img_form::btn_ok}, {nullptr, &Tfrm_show_img_form::btn_skip}});
    EXPECT_EQ(learning.recognise(first, 11), picture_answer_known);
    EXPECT_EQ(learning.text(), "Kosztorys");
    // The same object again, and a look-alike without a reference: known, nobody asked.
    EXPECT_EQ(learning.recognise(first, 11), picture_answer_known);
    EXPECT_EQ(learning.recognise(first, 0), picture_answer_known);

    // Another picture: the box shows the last text, the user skips.
    EXPECT_EQ(learning.recognise(second, 12), picture_answer_skip);
    // Four calls but two dialogs: the second and third calls were answered without asking. It is
    // an assertion because the next lines index entry 1.
    ASSERT_EQ(script.presets.size(), 2u);
    EXPECT_EQ(script.presets[1], "Kosztorys");
    EXPECT_EQ(script.offered[1], std::vector<std::string>{"Kosztorys"});
    EXPECT_TRUE(script.answers.empty());
  }
  // The skip is remembered without the text that stood in the box.
  ASSERT_EQ(learning.learned().size(), 2u);
  EXPECT_TRUE(learning.learned()[1].skipped);
  EXPECT_TRUE(learning.learned()[1].text.empty());
  EXPECT_EQ(learning.recognise(second, 12), picture_answer_skip);
  EXPECT_EQ(learning.recognise(second, 0), picture_answer_skip);
  EXPECT_EQ(learning.recognise(first, 11), picture_answer_known);
  EXPECT_EQ(learning.text(), "Kosztorys");
}

TEST(Picture_Text_Dialog, SkipAllEndsEveryFurtherPicture) {
  install_picture_text_ui();
  test_support::Temp_Dir dir;
  const std::string first = black_quarter_png(dir, 1, "_pic0001.png");
  const std::string second = black_quarter_png(dir, 2, "_pic0002.png");
  Tfrm_show_img learning;
  // The script holds one answer for each of the first two pictures; a dialog for the third call
  // would fail as one too many.
  Scripted_Answers script({{"tekst", &Tfrm_show_img_form::btn_ok}, {nullptr, &Tfrm_show_img_form::btn_skip_all}});
  EXPECT_EQ(learning.recognise(first, 1), picture_answer_known);
  EXPECT_EQ(learning.recognise(second, 2), picture_answer_skip_all);
  EXPECT_TRUE(learning.skip_all());
  // The first picture was learned with a text, yet the answer is now skip: the skip-all state is
  // looked at ahead of what was learned.
  EXPECT_EQ(learning.recognise(first, 1), picture_answer_skip) << "also a picture learned before";
}

TEST(Picture_Text_Dialog, DialogShowsThePictureWithItsLayout) {
  test_support::Temp_Dir dir;
  const std::string file = black_quarter_png(dir, 0, "_pic0001.png");
  Tfrm_show_img_form form(nullptr);
  // prepare fills the form without a modal loop. The texts go in as b, a and are expected back
  // sorted.
  form.prepare(file, {"b", "a"}, "b");
  EXPECT_EQ(form.ClientWidth(), 515);
  EXPECT_EQ(form.ClientHeight(), 358);
  EXPECT_EQ(form.img->Picture()->Width(), 40);
  EXPECT_EQ(form.typed_text(), "b");
  EXPECT_EQ(form.known_texts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(form.btn_ok->Default);
  // Each button's modal result is the answer code itself, so the dialog's result needs no
  // translation table.
  EXPECT_EQ(form.btn_ok->ModalResult, picture_answer_known);
  EXPECT_EQ(form.btn_skip->ModalResult, picture_answer_skip);
  EXPECT_EQ(form.btn_skip_all->ModalResult, picture_answer_skip_all);
  EXPECT_EQ(form.btn_skip->Caption(), "Pomiń"_cp);

  if (const char* keep = std::getenv("VESSARO_PNG_DIR")) {
    form.Show();
    form.widget()->grab().save(QString::fromStdString(std::string(keep) + "/show_img.png"));
    form.Hide();
  }

  Tfrm_show_img_form broken(nullptr);
  // A file that cannot be loaded leaves the picture empty, and the form can still be prepared.
  broken.prepare(dir.file("missing.png"), {}, "");
  EXPECT_TRUE(broken.img->Picture()->Empty());
}
