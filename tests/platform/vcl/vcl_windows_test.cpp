/*
 * Checks where forms are placed, what hint windows and popup menus show, how image lists cut up
 * and mask bitmaps, and which accessibility events reach a hook. The tests build their own
 * controls and judge drawing by single pixels, read from a grabbed widget, a menu icon or a
 * bitmap. Two pieces of state outlive a test: the application's main form and the event hook. A
 * test that changes one of them puts it back, since it would otherwise point at locals that are
 * gone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_hintwindow.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_winevents.h"
#include "support/image_lists.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

}  // namespace

TEST(Vcl_FormPosition, CentredOnTheMainFormTheOwnerOrTheScreen) {
  TForm main_form(nullptr);
  main_form.SetBounds(100, 80, 400, 300);
  main_form.Show();
  TForm other(nullptr);
  other.SetBounds(10, 10, 200, 100);
  other.Show();
  struct Row {
    const char* name;
    TPosition position;
    bool main_form_set;
    TComponent* owner;
    TPoint expected;
  };
  // Read at run time, so the expected centres hold on a screen of any size.
  const int sw = Screen->Width(), sh = Screen->Height();
  // The dialog is 120 by 60. On the main form that gives 100 + 140 = 240 and 80 + 120 = 200; on
  // the owner 10 + 40 = 50 and 10 + 20 = 30. Application is a component but not a form, so that
  // row falls back to 240, 200.
  const Row rows[] = {
      {"main form centre", TPosition::poMainFormCenter, true, nullptr, {100 + (400 - 120) / 2, 80 + (300 - 60) / 2}},
      {"no main form: the screen", TPosition::poMainFormCenter, false, nullptr, {(sw - 120) / 2, (sh - 60) / 2}},
      {"owner form centre", TPosition::poOwnerFormCenter, true, &other, {10 + (200 - 120) / 2, 10 + (100 - 60) / 2}},
      {"an owner that is no form: the main form", TPosition::poOwnerFormCenter, true, Application, {240, 200}},
      {"screen centre", TPosition::poScreenCenter, true, nullptr, {(sw - 120) / 2, (sh - 60) / 2}},
      {"designed stays", TPosition::poDesigned, true, nullptr, {3, 4}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Application->MainForm = r.main_form_set ? &main_form : nullptr;
    auto* dialog = new TForm(r.owner);
    dialog->SetBounds(3, 4, 120, 60);
    dialog->SetPosition(r.position);
    dialog->Show();
    // Read after Show, with the designed place 3, 4 set beforehand, so a dialog that was never
    // centred would still stand there.
    EXPECT_EQ((TPoint{dialog->Left(), dialog->Top()}), r.expected);
    delete dialog;
  }
  // main_form is a local, so the global pointer to it has to go before the test returns.
  Application->MainForm = nullptr;
}

TEST(Vcl_FormPosition, ACentredFormNeverStartsAboveOrLeftOfTheDesktop) {
  TForm main_form(nullptr);
  main_form.SetBounds(0, 0, 100, 80);
  main_form.Show();
  Application->MainForm = &main_form;
  TForm dialog(nullptr);
  dialog.SetBounds(0, 0, 300, 200);
  // Plain centring would give (100 - 300) / 2 = -100 and (80 - 200) / 2 = -60, outside a desktop
  // that starts at 0, so the form is held to the desktop's corner.
  dialog.SetPosition(TPosition::poMainFormCenter);
  dialog.Show();
  EXPECT_EQ(dialog.Left(), Screen->DesktopLeft());
  EXPECT_EQ(dialog.Top(), Screen->DesktopTop());
  Application->MainForm = nullptr;
}

TEST(Vcl_HintWindow, ShowsItsTextAtTheRectangleAndHidesWhenReleased) {
  THintWindow hint(nullptr);
  const TRect size = hint.CalcHintRect(300, "Tekst podpowiedzi");
  EXPECT_EQ(size.left, 0);
  EXPECT_GT(size.Width(), 6);
  EXPECT_GT(size.Height(), 2);
  const TRect narrow = hint.CalcHintRect(40, "Tekst podpowiedzi");
  EXPECT_GT(narrow.Height(), size.Height()) << "word-wrapped to the width";

  hint.ActivateHint(Bounds(20, 30, size.Width(), size.Height()), "Tekst podpowiedzi");
  EXPECT_TRUE(hint.IsHintShown());
  EXPECT_EQ(hint.Caption(), "Tekst podpowiedzi");
  // The window comes out 4 pixels taller than the rectangle it was given; left, top and width are
  // taken as they are.
  EXPECT_EQ(hint.BoundsRect(), Bounds(20, 30, size.Width(), size.Height() + 4));
  const QImage image = hint.widget()->grab().toImage();
  EXPECT_EQ(from_qcolor(image.pixelColor(0, 0)), ColorToRGB(clWindowFrame)) << "the frame";
  EXPECT_EQ(from_qcolor(image.pixelColor(image.width() - 3, image.height() - 3)), ColorToRGB(clInfoBk));

  // Off the right edge of the screen it moves back on.
  hint.ActivateHint(Bounds(Screen->DesktopWidth() - 10, 30, 80, 20), "x");
  // The rectangle starts 10 pixels before the desktop's width and is 80 wide, so it is shifted
  // left until its right edge meets the desktop's.
  EXPECT_EQ(hint.Left() + hint.Width(), Screen->DesktopLeft() + Screen->DesktopWidth());
  hint.ReleaseHandle();
  EXPECT_FALSE(hint.IsHintShown());

  hint.SetBorderStyle(TBorderStyle::bsNone);
  // The same object is shown again after ReleaseHandle, this time without a border, so the corner
  // pixel is background.
  hint.ActivateHint(Bounds(20, 30, 60, 20), "x");
  EXPECT_EQ(from_qcolor(hint.widget()->grab().toImage().pixelColor(0, 0)), ColorToRGB(clInfoBk)) << "no frame";
}

TEST(Vcl_Menu, ItemsShowThePictureOfTheirImageIndex) {
  TImageList images(nullptr, 8, 8);
  add_solid(images, clRed);
  add_solid(images, clBlue);
  ASSERT_EQ(images.Count(), 2);
  TPopupMenu menu(nullptr);
  menu.Images = &images;
  // The list holds two pictures, so 1 is the blue one, -1 stands for none and 7 lies past the end.
  for (int index : {1, -1, 7}) {
    auto* item = new TMenuItem(nullptr);
    item->Caption = "pozycja";
    item->ImageIndex = index;
    menu.Items()->Add(item);
  }
  std::vector<QImage> icons;
  // Popup returns only once the menu has closed, so the timer is set beforehand; it fires while
  // the menu is open, reads the icons and closes it.
  QTimer::singleShot(50, [&] {
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr);
    // An item without an icon still adds an empty image, which keeps icons[i] in step with the
    // i-th item.
    for (QAction* a : shown->actions()) icons.push_back(a->icon().isNull() ? QImage() : a->icon().pixmap(8, 8).toImage());
    shown->close();
  });
  menu.Popup(10, 10);
  // An ASSERT inside the lambda leaves only the lambda, so this check is what stops the test if no
  // menu was found.
  ASSERT_EQ(icons.size(), 3u);
  ASSERT_FALSE(icons[0].isNull());
  EXPECT_EQ(from_qcolor(icons[0].pixelColor(4, 4)), clBlue);
  EXPECT_TRUE(icons[1].isNull()) << "no picture";
  EXPECT_TRUE(icons[2].isNull()) << "an index past the list";
}

TEST(Vcl_ImageList, WideBitmapsSplitAndMasksMakeHoles) {
  TImageList images(nullptr, 4, 4);
  TBitmap strip;
  strip.SetSize(12, 4);
  strip.Canvas()->Brush.Color = clFuchsia;
  strip.Canvas()->FillRect(Rect(0, 0, 12, 4));
  strip.Canvas()->Brush.Color = clGreen;
  // The strip of 12 splits into three pictures of 4. Green covers x 4 to 7 and y 0 to 1, the upper
  // half of picture 1; the rest is the mask colour.
  strip.Canvas()->FillRect(Rect(4, 0, 8, 2));
  EXPECT_EQ(images.AddMasked(strip, clFuchsia), 0);
  ASSERT_EQ(images.Count(), 3);
  EXPECT_EQ(images.image(1).pixelColor(1, 1).alpha(), 255);
  EXPECT_EQ(images.image(1).pixelColor(1, 3).alpha(), 0) << "the mask colour is a hole";

  TBitmap target;
  target.SetSize(10, 10);
  images.Draw(target.Canvas(), 2, 2, 1);
  // Drawn at 2, 2, so target pixel 3, 3 is the picture's 1, 1, which is green, and 3, 5 is its 1,
  // 3, which is a hole.
  EXPECT_EQ(target.Canvas()->Pixel(3, 3), clGreen);
  EXPECT_EQ(target.Canvas()->Pixel(3, 5), clWhite) << "drawn through the hole";
  images.Draw(target.Canvas(), 0, 0, 9);  // out of range: nothing
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clWhite);
}

TEST(Vcl_WinEvents, EventsCarryTheirChildId) {
  std::vector<Win_Event> seen;
  // The hook is global and this one writes into the local seen, so the previous hook is kept to be
  // put back.
  Win_Event_Hook previous = set_win_event_hook([&](const Win_Event& e) { seen.push_back(e); });
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  NotifyWinEvent(EVENT_OBJECT_SELECTION, edit, OBJID_CLIENT, 2005);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, edit, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT, 3);  // no control: nothing
  // Restored before the first ASSERT, which could otherwise leave the test early with the hook
  // still pointing at seen.
  set_win_event_hook(std::move(previous));
  // Three calls but two events: the one with a null control never reaches the hook.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, unsigned(EVENT_OBJECT_SELECTION));
  EXPECT_EQ(seen[0].control, edit);
  EXPECT_EQ(seen[0].object_id, OBJID_CLIENT);
  EXPECT_EQ(seen[0].child_id, 2005);
  EXPECT_EQ(seen[1].child_id, CHILDID_SELF);
}
