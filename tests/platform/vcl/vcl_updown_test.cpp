// The up-down buttons and the scroll codes of the scroll bars, driven with Qt's test
// mouse and keys as a user drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/vcl/vcl_comctrls.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// A shown form with a page-number edit and its up-down, 1 .. 5.
struct Page_Entry {
  // Members are built in the order they are declared, and edit and updown take &form in their
  // initialisers, so form has to stay first.
  TForm form{nullptr};
  TEdit* edit = new TEdit(&form);
  TUpDown* updown = new TUpDown(&form);
  std::vector<std::string> clicks;

  Page_Entry() {
    form.SetBounds(40, 40, 300, 200);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 49, 21);
    updown->SetMin(1);
    updown->SetMax(5);
    updown->SetAssociate(edit);
    // The handler keeps this, so a Page_Entry must stay where it was built; a copy's up-down would
    // still record into the first one.
    updown->OnClick = [this](TObject*, TUDBtnType b) { clicks.push_back(b == TUDBtnType::btNext ? "next" : "prev"); };
    form.Show();
    edit->SetFocus();
    Application->ProcessMessages();
  }
  QToolButton* button(TUDBtnType b) const {
    const QList<QToolButton*> buttons = updown->widget()->findChildren<QToolButton*>();
    // Relies on the order in which the buttons were made: next first, prev second. value() gives
    // null for a missing button instead of failing on the index. The first test checks the order
    // against the geometry.
    return buttons.value(b == TUDBtnType::btNext ? 0 : 1);
  }
  void press(TUDBtnType b) const { QTest::mouseClick(button(b), Qt::LeftButton); }
};

TEST(Up_Down, SitsAtItsEditsRightEdgeAndShowsThePosition) {
  Page_Entry p;
  // The edit's left 10 plus its width 49 gives 59; top and height are the edit's own 10 and 21.
  EXPECT_EQ(p.updown->Left(), 59);
  EXPECT_EQ(p.updown->Top(), 10);
  EXPECT_EQ(p.updown->Height(), 21);
  EXPECT_EQ(p.edit->Text(), "1");
  // The up arrow is the upper button.
  EXPECT_LT(p.button(TUDBtnType::btNext)->geometry().top(), p.button(TUDBtnType::btPrev)->geometry().top());
}

TEST(Up_Down, ButtonsAndArrowKeysStepThePosition) {
  enum class Act { up_button, down_button, up_key, down_key };
  struct Row {
    const char* name;
    const char* typed;  // typed into the edit first; null: nothing
    bool wrap;
    Act act;
    int position;
    const char* click;
  };
  // Every row starts from position 1. The typed text is read before the step: "9" is first held to
  // the maximum 5, and Down then gives 4, while "abc" leaves 1 and Up gives 2. With wrap, Down
  // from 1 goes to 5.
  const Row rows[] = {
      {"up button", nullptr, false, Act::up_button, 2, "next"},
      {"Up key in the edit", nullptr, false, Act::up_key, 2, "next"},
      {"down at the start stays, still a click", nullptr, false, Act::down_button, 1, "prev"},
      {"Down key at the start wraps round", nullptr, true, Act::down_key, 5, "prev"},
      {"steps from a typed number", "4", false, Act::up_button, 5, "next"},
      {"a typed number past the end is held to it", "9", false, Act::down_key, 4, "prev"},
      {"text that is no number is ignored", "abc", false, Act::up_key, 2, "next"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new form for each row, so neither the position nor the recorded clicks carry over.
    Page_Entry p;
    p.updown->Wrap = r.wrap;
    if (r.typed) {
      // The edit already shows "1"; selecting it makes the typed text replace it instead of
      // standing beside it.
      p.edit->SelectAll();
      QTest::keyClicks(p.edit->widget(), r.typed);
    }
    switch (r.act) {
      case Act::up_button: p.press(TUDBtnType::btNext); break;
      case Act::down_button: p.press(TUDBtnType::btPrev); break;
      case Act::up_key: QTest::keyClick(p.edit->widget(), Qt::Key_Up); break;
      case Act::down_key: QTest::keyClick(p.edit->widget(), Qt::Key_Down); break;
    }
    EXPECT_EQ(p.updown->Position(), r.position);
    EXPECT_EQ(p.edit->Text(), std::to_string(r.position));
    // Comparing the whole list also proves that a step is told just once, whether it came from a
    // button or from a key.
    EXPECT_EQ(p.clicks, std::vector<std::string>{r.click});
  }
}

TEST(Up_Down, WithoutArrowKeysTheEditKeepsItsKeysAndADeletedEditEndsTheAssociation) {
  Page_Entry p;
  p.updown->ArrowKeys = false;
  QTest::keyClick(p.edit->widget(), Qt::Key_Up);
  EXPECT_EQ(p.updown->Position(), 1);
  EXPECT_TRUE(p.clicks.empty());
  // p.edit dangles from here on, so the rest of the test goes through updown alone. The up-down
  // has to drop its own pointer too, or SetPosition below would write into a deleted edit.
  delete p.edit;
  EXPECT_EQ(p.updown->Associate(), nullptr);
  p.updown->SetPosition(3);  // nothing to show it in, nothing touched
  EXPECT_EQ(p.updown->Position(), 3);
}

// ---- Scroll codes ----------------------------------------------------------------------

QRect part_of(QScrollBar* bar, QStyle::SubControl part) {
  // QScrollBar's initStyleOption is protected, so the option is filled by hand. initFrom copies
  // only the general widget state; where the thumb and the page areas lie depends on the range,
  // value and page set here. The result is in the bar's coordinates, ready to be used as a mouse
  // position.
  QStyleOptionSlider o;
  o.initFrom(bar);
  o.orientation = bar->orientation();
  o.minimum = bar->minimum();
  o.maximum = bar->maximum();
  o.sliderPosition = bar->sliderPosition();
  o.sliderValue = bar->value();
  o.singleStep = bar->singleStep();
  o.pageStep = bar->pageStep();
  o.subControls = QStyle::SC_All;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, part, bar);
}

// A shown vertical bar 0 .. 100, page 10, recording the codes it reports.
struct Bar_Form {
  TForm form{nullptr};
  TScrollBar* bar = new TScrollBar(&form);
  std::vector<std::pair<TScrollCode, int>> codes;
  Bar_Form() {
    form.SetBounds(40, 40, 200, 300);
    bar->SetParent(&form);
    bar->SetKind(TScrollBarKind::sbVertical);
    bar->SetBounds(10, 10, 17, 200);
    // Position 50 in the range 0 to 100 keeps the thumb in the middle, with room to page and step
    // both ways.
    bar->SetParams(50, 0, 100);
    bar->SetLargeChange(10);
    // Records the offered position and leaves the reference alone, so the bar goes where it
    // proposed to go.
    bar->OnScroll = [this](TObject*, TScrollCode code, int& position) { codes.push_back({code, position}); };
    form.Show();
    Application->ProcessMessages();
  }
  QScrollBar* qbar() const { return static_cast<QScrollBar*>(bar->widget()); }
  void click(QStyle::SubControl part) const {
    // Clicks the middle of the part as the current style lays it out, so no pixel positions are
    // fixed here.
    QTest::mouseClick(qbar(), Qt::LeftButton, {}, part_of(qbar(), part).center());
  }
};

TEST(Scroll_Codes, MouseAndKeysReportTheCodesAndThePositionToTake) {
  using C = TScrollCode;
  enum class Act { line_down, line_up, page_down, page_up, home_key, end_key };
  struct Row {
    const char* name;
    Act act;
    C code;
    int position;  // the position OnScroll is offered and the bar then takes
  };
  // All rows start from 50: an arrow moves by 1, a click beside the thumb by the large change 10,
  // and Home and End go to the ends of the range.
  const Row rows[] = {
      {"down arrow", Act::line_down, C::scLineDown, 51},
      {"up arrow", Act::line_up, C::scLineUp, 49},
      {"below the thumb", Act::page_down, C::scPageDown, 60},
      {"above the thumb", Act::page_up, C::scPageUp, 40},
      {"Home key", Act::home_key, C::scTop, 0},
      {"End key", Act::end_key, C::scBottom, 100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bar_Form f;
    switch (r.act) {
      case Act::line_down: f.click(QStyle::SC_ScrollBarAddLine); break;
      case Act::line_up: f.click(QStyle::SC_ScrollBarSubLine); break;
      case Act::page_down: f.click(QStyle::SC_ScrollBarAddPage); break;
      case Act::page_up: f.click(QStyle::SC_ScrollBarSubPage); break;
      case Act::home_key: QTest::keyClick(f.qbar(), Qt::Key_Home); break;
      case Act::end_key: QTest::keyClick(f.qbar(), Qt::Key_End); break;
    }
    // One action gives two reports, the code itself and then scEndScroll with the position
    // reached. The check stops the test before the indexing below.
    ASSERT_EQ(f.codes.size(), 2u);
    EXPECT_EQ(f.codes[0], std::make_pair(r.code, r.position));
    EXPECT_EQ(f.codes[1], std::make_pair(C::scEndScroll, r.position));
    // The control and the Qt widget under it each answer for the position, and the two must agree.
    EXPECT_EQ(f.bar->Position(), r.position);
    EXPECT_EQ(f.qbar()->value(), r.position);
  }
}

TEST(Scroll_Codes, TheHandlerDecidesWhereTheBarGoes) {
  Bar_Form f;
  f.bar->OnScroll = [](TObject*, TScrollCode code, int& position) {
    // The bar would offer 51; the handler's 75 replaces it through the reference. The scEndScroll
    // that follows is left untouched, so it must not move the bar back.
    if (code == TScrollCode::scLineDown) position = 75;
  };
  f.click(QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(f.bar->Position(), 75);
  EXPECT_EQ(f.qbar()->value(), 75);
}

TEST(Scroll_Codes, ADraggedThumbTracksThenReportsItsPositionAndTheEnd) {
  Bar_Form f;
  QScrollBar* q = f.qbar();
  // Taken before the press, because the thumb's rectangle moves with the drag.
  const QPoint start = part_of(q, QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(q, Qt::LeftButton, {}, start);
  QTest::mouseMove(q, start + QPoint(0, 30));
  QTest::mouseRelease(q, Qt::LeftButton, {}, start + QPoint(0, 30));
  ASSERT_GE(f.codes.size(), 3u);
  // The number of scTrack reports may vary, so the closing pair, scPosition and scEndScroll, is
  // found from the end.
  const size_t n = f.codes.size();
  EXPECT_EQ(f.codes[0].first, TScrollCode::scTrack);
  EXPECT_GT(f.codes[0].second, 50);
  EXPECT_EQ(f.codes[n - 2].first, TScrollCode::scPosition);
  // The pointer moves once and is released at that same point, so the first tracked position is
  // already the final one.
  EXPECT_EQ(f.codes[n - 2].second, f.codes[0].second);
  EXPECT_EQ(f.codes[n - 1].first, TScrollCode::scEndScroll);
  EXPECT_EQ(f.bar->Position(), f.codes[0].second);
}

// A bar of Qt's own, as a scroll area has: it moves only when the handler moves it.
TEST(Scroll_Codes, AQtBarMovesOnlyWhenTheHandlerSetsIt) {
  QScrollBar bar(Qt::Vertical);
  bar.setRange(0, 100);
  bar.setPageStep(10);
  bar.setValue(20);
  bar.resize(17, 200);
  bar.show();
  std::vector<std::pair<int, int>> codes;
  // The position comes by value here, unlike in OnScroll, so the callback can move the bar only by
  // calling setValue itself.
  report_scroll_codes(&bar, [&](int code, int position) { codes.push_back({code, position}); });
  QTest::keyClick(&bar, Qt::Key_PageDown);
  // Both codes carry the unmoved 20, not the 30 that a page of 10 would lead to.
  EXPECT_EQ(codes, (std::vector<std::pair<int, int>>{{SB_PAGEDOWN, 20}, {SB_ENDSCROLL, 20}}));
  EXPECT_EQ(bar.value(), 20);
}

}  // namespace
