// The About box as a user meets it: keys that close it, links that go to the desktop's
// handler, the underline that follows the mouse, and the address taken from the e-mail
// label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/about_form.h"
#include "app/skin_form.h"
#include "platform/ribbon/ribbon.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/codepage.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// Shows the box modally; while its loop runs, act gets it. Returns whether the loop ended.
template <class Act>
bool run_modal(Tdlg_winieta_pdf& box, Act act) {
  bool ran = false;
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm& form) {
    ran = true;
    act(static_cast<Tdlg_winieta_pdf&>(form));
    // Whatever act did, the loop must not hang the test.
    if (form.IsModal() && form.ModalResult() == mrNone) form.SetModalResult(mrAbort);
  });
  box.ShowModal();
  TCustomForm::set_modal_hook(std::move(previous));
  return ran;
}

void move_over(TControl* control) {
  const QPoint at(2, 2);
  QMouseEvent e(QEvent::MouseMove, at, control->widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(control->widget(), &e);
}

bool underlined(const TLabel* label) { return label->Font()->Style & fsUnderline; }

}  // namespace

TEST(About_Box, EscAndEnterAndTheButtonCloseItOtherKeysDoNot) {
  struct Case {
    const char* name;
    Qt::Key key;  // Qt::Key_unknown: the button is clicked instead
  };
  const Case cases[] = {{"Esc", Qt::Key_Escape}, {"Enter", Qt::Key_Return}, {"Zamknij", Qt::Key_unknown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tdlg_winieta_pdf box(nullptr);
    bool open_after_other_key = false;
    ASSERT_TRUE(run_modal(box, [&](Tdlg_winieta_pdf& b) {
      QTest::keyClick(b.widget(), Qt::Key_A);
      QTest::keyClick(b.widget(), Qt::Key_Space);
      open_after_other_key = b.ModalResult() == mrNone && b.Visible();
      if (c.key == Qt::Key_unknown) QTest::mouseClick(b.btn_ok->widget(), Qt::LeftButton, {}, QPoint(10, 10));
      else QTest::keyClick(b.widget(), c.key);
    }));
    EXPECT_TRUE(open_after_other_key);
    EXPECT_EQ(box.ModalResult(), mrCancel);  // closed, not cut off by the test's guard
  }
}

TEST(About_Box, IsBorderlessAndCentredOnTheScreen) {
  Tdlg_winieta_pdf box(nullptr);
  box.Show();
  QApplication::processEvents();
  EXPECT_EQ(box.BorderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(box.ClientWidth(), 590);
  EXPECT_EQ(box.ClientHeight(), 420);
  EXPECT_NEAR(box.Left(), (Screen->Width() - box.Width()) / 2, 1);
  EXPECT_NEAR(box.Top(), (Screen->Height() - box.Height()) / 2, 1);
}

TEST(About_Box, LinksHandTheirAddressesToTheDesktop) {
  std::vector<std::string> opened;
  auto previous = set_shell_open_hook([&](const std::string& url) {
    opened.push_back(url);
    return false;  // nobody to open it: the box says nothing
  });
  Tdlg_winieta_pdf box(nullptr);
  box.Show();
  struct Case {
    TLabel* label;
    std::string expected;
  };
  const Case cases[] = {
      {box.lbl_http, "http://www.example.com"},
      {box.lbl_http_data, "http://dane.example.com"},
      {box.lbl_email, "mailto:biuro@example.com"},
      {box.lbl_telefon, ""},  // not a link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label->Name);
    opened.clear();
    QTest::mouseClick(c.label->widget(), Qt::LeftButton, {}, QPoint(3, 3));
    if (c.expected.empty()) EXPECT_TRUE(opened.empty());
    else EXPECT_EQ(opened, std::vector<std::string>{c.expected});
  }
  EXPECT_TRUE(box.Visible());
  set_shell_open_hook(std::move(previous));
}

TEST(About_Box, ALinkIsUnderlinedUnderTheMouseAndClearedByTheRest) {
  // As the program shows it: "Zamknij" painted by the skin in the ribbon's scheme.
  TForm main(nullptr);
  TdxRibbon* ribbon = new TdxRibbon(&main, new TdxBarManager(&main));
  TFormSkin skin(nullptr);
  skin.set_ribbon(ribbon);
  Tdlg_winieta_pdf box(nullptr);
  box.Show();
  QApplication::processEvents();
  for (TLabel* link : {box.lbl_http, box.lbl_http_data, box.lbl_email}) {
    SCOPED_TRACE(link->Name);
    for (TControl* rest : std::vector<TControl*>{box.Shape1, box.lbl_nazwa_firmy, box.lbl_ulica, box.btn_ok}) {
      SCOPED_TRACE(rest->Name);
      move_over(link);
      EXPECT_TRUE(underlined(link));
      move_over(rest);
      EXPECT_FALSE(underlined(link));
    }
  }
  // Going from one link to the next leaves the first underlined until the box's rest
  // is crossed, as the box has always done.
  move_over(box.lbl_http);
  move_over(box.lbl_email);
  EXPECT_TRUE(underlined(box.lbl_http) && underlined(box.lbl_email));
  move_over(box.Shape1);
  EXPECT_FALSE(underlined(box.lbl_http) || underlined(box.lbl_email));

  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    move_over(box.lbl_http);
    QApplication::processEvents();
    box.widget()->grab().save(QDir(dir).filePath("about.png"));
  }
}

TEST(About_Box, TheMailAddressIsTakenFromTheAtBackOverLetters) {
  struct Case {
    const char* caption;  // UTF-8
    const char* address;
  };
  const Case cases[] = {
      {"biuro@example.com", "biuro@example.com"},                 // only letters before: the whole caption
      {"e-mail: biuro@example.com", "biuro@example.com"},         // a word, a colon, a blank: after the blank
      {"Poczta:żółw@example.com", "żółw@example.com"},            // Polish letters are letters
      {"@example.com", "@example.com"},                           // nothing before the "@"
      {"pomoc2@example.com", "@example.com"},                     // a digit stops the walk (the box's rule)
      {"bez adresu", ""},                                         // no "@": nothing to open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(win::cp1250_to_utf8(Tdlg_winieta_pdf::email_address(win::utf8_to_cp1250(c.caption))), c.address);
  }
}
