/*
 * Checks scrolling, the mouse wheel, hit-testing and the screen cursor on real Qt widgets. The
 * scroll box tests share a list that is taller than its box and follow the children's positions
 * and the bars together, since moving either must move the other. User actions are sent to the
 * underlying widgets as Qt events or slider actions, so they take the same path as real input.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_mouse.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// A box of 200 x 300 with three children 235 pixels apart, as the template list.
struct List_Box {
  TForm form{nullptr};
  TScrollBox* box = new TScrollBox(&form);
  std::vector<TPanel*> items;
  List_Box() {
    form.SetBounds(40, 40, 300, 400);
    box->SetParent(&form);
    box->SetBounds(0, 0, 200, 300);
    for (int k = 0; k < 3; ++k) {
      auto* p = new TPanel(box);
      p->SetParent(box);
      // The tops are 5, 240 and 475, so the last panel ends at 475 + 230 = 705, well beyond the
      // 300 of the box.
      p->SetBounds(5, k * 235 + 5, 170, 230);
      items.push_back(p);
    }
    // Called once the children are in place, so that the ranges take in all three.
    box->update_bars();
  }
};

TEST(Scroll_Box, ScrollByMovesTheChildrenAndTheBarsFollow) {
  List_Box l;
  EXPECT_EQ(l.box->VertScrollBar.Range(), 2 * 235 + 235);
  // A negative amount moves the children up: the first goes from 5 to -230, the second from 240 to
  // 5, and the bar's position grows by the same 235.
  l.box->ScrollBy(0, -235);
  EXPECT_EQ(l.items[0]->Top(), -230);
  EXPECT_EQ(l.items[1]->Top(), 5);
  EXPECT_EQ(l.box->VertScrollBar.Position(), 235);
  EXPECT_EQ(l.box->VertScrollBar.Range(), 705) << "what is scrolled away still counts";
  l.box->VertScrollBar.SetPosition(10000);
  EXPECT_EQ(l.box->VertScrollBar.Position(), 705 - l.box->ClientHeight()) << "clamped to the end";
  l.box->VertScrollBar.SetPosition(0);
  EXPECT_EQ(l.items[0]->Top(), 5);
}

TEST(Scroll_Box, HiddenBarsTakeNoRoomAndShownOnesDo) {
  List_Box l;
  // Qt reports a widget as visible only when its window is shown, so the bars cannot be tested
  // before this.
  l.form.Show();
  const auto bar = l.box->widget()->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
  const auto vertical_shown = [&] {
    for (QScrollBar* b : bar)
      if (b->orientation() == Qt::Vertical) return b->isVisible();
    return false;
  };
  EXPECT_TRUE(vertical_shown());
  // The vertical bar takes 16 pixels, leaving 184, still enough for panels that end at 175.
  EXPECT_EQ(l.box->ClientWidth(), 200 - 16);
  l.box->VertScrollBar.SetVisible(false);
  l.box->HorzScrollBar.SetVisible(false);
  EXPECT_FALSE(vertical_shown());
  EXPECT_EQ(l.box->ClientWidth(), 200);
  EXPECT_EQ(l.box->ClientHeight(), 300);
}

TEST(Scroll_Box, TheWheelReportsItsDirection) {
  List_Box l;
  std::vector<std::string> seen;
  l.box->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    seen.push_back("down");
    handled = true;
  };
  l.box->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool&) { seen.push_back("up"); };
  l.form.Show();
  // 120 is one notch of an ordinary wheel; a negative value turns it towards the user, which is
  // down.
  for (int delta : {-120, 120}) {
    QWheelEvent e(QPointF(10, 10), QPointF(50, 50), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(l.box->widget(), &e);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
}

TEST(Scroll_Bar, PositionIsClampedAndEveryMoveRunsOnChange) {
  TForm form(nullptr);
  auto* bar = new TScrollBar(&form);
  bar->SetParent(&form);
  bar->SetKind(TScrollBarKind::sbVertical);
  EXPECT_GT(bar->Height(), bar->Width()) << "a vertical bar stands up";
  bar->SetParams(0, 0, 20);
  bar->SetLargeChange(5);
  std::vector<int> changes;
  // Attached after the set-up calls, so only the moves below are recorded.
  bar->OnChange = [&](TObject*) { changes.push_back(bar->Position()); };
  struct Case {
    int set, expect;
  };
  // Setting 7 a second time moves nothing and reports nothing; -3 and 99 are clamped to the ends,
  // so four calls give three changes.
  for (const Case c : {Case{7, 7}, Case{7, 7}, Case{-3, 0}, Case{99, 20}}) {
    bar->SetPosition(c.set);
    EXPECT_EQ(bar->Position(), c.expect);
  }
  EXPECT_EQ(changes, (std::vector<int>{7, 0, 20}));
  // The last position becomes 20 - 6 + 1 = 15, which pulls the bar back from 20.
  bar->SetPageSize(6);
  EXPECT_EQ(bar->Position(), 15) << "with a page, the last position leaves a page to show";
  // The step goes through Qt as a user's would and moves by the page size of 6, from 15 to 9, not
  // by the 5 given as the large change.
  static_cast<QScrollBar*>(bar->widget())->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(bar->Position(), 9) << "the user's page step";
  EXPECT_EQ(changes.back(), 9);
}

TEST(Mouse, FindDragTargetGivesTheInnermostControl) {
  TForm form(nullptr);
  form.SetBounds(60, 60, 300, 200);
  auto* outer = new TPanel(&form);
  outer->SetParent(&form);
  outer->SetBounds(10, 10, 200, 150);
  auto* inner = new TPanel(&form);
  inner->SetParent(outer);
  inner->SetBounds(20, 20, 50, 50);
  form.Show();
  const TPoint in_inner = inner->ClientToScreen({5, 5});
  // In the outer panel's coordinates the inner one covers 20 to 70, so this point lies beside it.
  const TPoint in_outer = outer->ClientToScreen({150, 100});
  EXPECT_EQ(FindDragTarget(in_inner, false), inner);
  EXPECT_EQ(FindDragTarget(in_outer, false), outer);
  inner->SetEnabled(false);
  // A disabled control hides what lies under it: the result is null, not the outer panel.
  EXPECT_EQ(FindDragTarget(in_inner, false), nullptr);
  EXPECT_EQ(FindDragTarget(in_inner, true), inner);
  EXPECT_EQ(FindDragTarget({-5000, -5000}, true), nullptr);
}

TEST(Screen, CursorsKeepTheirShapes) {
  struct Case {
    TCursor cursor;
    Qt::CursorShape shape;
  };
  const Case cases[] = {
      {TCursor::crHourGlass, Qt::WaitCursor},  {TCursor::crSizeAll, Qt::SizeAllCursor},
      {TCursor::crSizeNWSE, Qt::SizeFDiagCursor}, {TCursor::crSizeNESW, Qt::SizeBDiagCursor},
      {TCursor::crSizeWE, Qt::SizeHorCursor},  {TCursor::crHandPoint, Qt::PointingHandCursor},
  };
  for (const Case& c : cases) {
    Screen->SetCursor(c.cursor);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
  }
  // A single reset clears the override after six changes, so the cursors replace each other
  // instead of piling up on Qt's stack.
  Screen->SetCursor(TCursor::crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
