/*
 * Paints two kinds of button into images and sends them Qt events directly, then compares painter
 * calls, pixel counts and control state with tables of expected values. For the custom button, one
 * fixture shows a form with the control and a recorder fills the class-wide painter slots with
 * lambdas; a row sets a state, paints, and reads both the log and the colours. Those slots are
 * shared by all buttons of the class, so the recorder must be alive during a paint and empties
 * them afterwards. For the picture button, a second fixture puts three buttons on one parent and
 * one on another, which lets grouping be told apart from mere proximity.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <string>
#include <vector>

#include "cmpt/kv_button.h"
#include "cmpt/kv_custom_button.h"
#include "platform/vcl/vcl_forms.h"
#include "support/image_lists.h"
#include "support/qt_app.h"
#include "support/widget_events.h"

using namespace vcl;

namespace {

// A release reports no button held, because Qt's held buttons describe the state after the event.
// sendEvent delivers at once, so the control has handled the event when this returns.
void mouse(TControl* c, QEvent::Type type, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, c->widget()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(c->widget(), &e);
}

// What a painted control shows, on white.
template <class Control>
QImage picture_of(Control* c) {
  QImage image(c->Width(), c->Height(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  c->qt_paint(painter);
  return image;
}

int count_colour(const QImage& image, QRgb rgb) {
  int n = 0;
  // The mask drops the top byte, which holds alpha, so only red, green and blue decide a match.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
  return n;
}

// Painters that note which of them ran; the normal one also covers the whole face in red,
// so a test sees whether it ran before or over the caption.
struct Recording_Painters {
  std::vector<std::string> calls;
  // The lambdas capture this object's address, so a recorder must not be copied or moved while it
  // is installed.
  Recording_Painters() {
    KV_custom_button::m_draw_normal = [this](KV_custom_button* b, TCanvas* c) {
      calls.push_back("normal");
      c->Brush.Color = clRed;
      c->Brush.Style = TBrushStyle::bsSolid;
      c->FillRect(b->ClientRect());
    };
    KV_custom_button::m_draw_hover = [this](KV_custom_button*, TCanvas*) { calls.push_back("hover"); };
    KV_custom_button::m_draw_down = [this](KV_custom_button*, TCanvas*) { calls.push_back("down"); };
  }
  // Without this, the next paint of any custom button would call into a dead recorder. The case
  // that paints without painters also relies on finding the slots empty.
  ~Recording_Painters() {
    KV_custom_button::m_draw_normal = nullptr;
    KV_custom_button::m_draw_hover = nullptr;
    KV_custom_button::m_draw_down = nullptr;
  }
};

// A shown form with one custom button.
struct Button_Form {
  TForm form{nullptr};
  KV_custom_button* button = new KV_custom_button(&form);
  Button_Form() {
    form.SetBounds(0, 0, 200, 100);
    button->SetParent(&form);
    button->SetBounds(10, 10, 80, 24);
    button->SetCaption("Dalej");
    form.Show();
  }
};

}  // namespace

// Exactly one painter may run per paint. Being disabled wins over being down: the last two rows
// are down in their group and still get the normal painter. They differ only in whether the
// caption lands over or under it.
TEST(KV_custom_button, PaintersRunInTheOrderOfTheButtonsState) {
  struct Row {
    const char* name;
    std::function<void(KV_custom_button*)> set_up;
    std::string painter;
    bool caption_shows;  // false: the normal painter ran over the caption (a disabled button)
  };
  const Row rows[] = {
      {"up", [](KV_custom_button*) {}, "normal", true},
      {"mouse inside", [](KV_custom_button* b) { enter(b); }, "hover", true},
      {"selected", [](KV_custom_button* b) { b->set_selected(true); }, "hover", true},
      {"pressed", [](KV_custom_button* b) { mouse(b, QEvent::MouseButtonPress, {5, 5}); }, "down", true},
      {"down in its group",
       [](KV_custom_button* b) {
         b->SetGroupIndex(1);
         b->SetDown(true);
       },
       "down", true},
      {"disabled", [](KV_custom_button* b) { b->SetEnabled(false); }, "normal", false},
      {"disabled, down, shown down",
       [](KV_custom_button* b) {
         b->SetGroupIndex(1);
         b->SetDown(true);
         b->SetEnabled(false);
       },
       "normal", true},
      {"disabled, down, not shown down",
       [](KV_custom_button* b) {
         b->SetGroupIndex(1);
         b->SetDown(true);
         // The one difference from the row before: the painter stays the same, but the caption is
         // now covered.
         b->DownWhenDisabled = false;
         b->SetEnabled(false);
       },
       "normal", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Button_Form f;
    Recording_Painters painters;
    row.set_up(f.button);
    // Drops whatever ran while the state was being set, so only the single paint below is judged.
    painters.calls.clear();
    const QImage shown = picture_of(f.button);
    EXPECT_EQ(painters.calls, std::vector<std::string>{row.painter});
    // The face is 80 x 24 = 1920 pixels. If the normal painter runs last, all 1920 are red; a
    // caption drawn over it leaves fewer. The hover and down painters here draw nothing, so only
    // the normal rows turn on this count.
    const bool caption_shows = count_colour(shown, qRgb(255, 0, 0)) < f.button->Width() * f.button->Height();
    EXPECT_EQ(caption_shows, row.caption_shows);
  }
}

TEST(KV_custom_button, WithoutPaintersOnlyThePictureAndCaptionAreDrawn) {
  Button_Form f;
  const QImage shown = picture_of(f.button);
  // Of 1920 pixels more than 960 must stay white, so no face was filled in; the next check wants
  // at least one pixel that is not white.
  EXPECT_GT(count_colour(shown, qRgb(255, 255, 255)), f.button->Width() * f.button->Height() / 2);
  EXPECT_LT(count_colour(shown, qRgb(255, 255, 255)), f.button->Width() * f.button->Height()) << "the caption";
}

TEST(KV_custom_button, TheDropDownPartOpensTheMenuAndClicksNothing) {
  struct Row {
    const char* name;
    bool whole, vertical;
    QPoint at;
    bool opens;
  };
  // The button is 80 by 24. x = 70 is 10 from the right edge and still opens the menu, x = 20 does
  // not. With Vertical the part lies along the bottom instead: y = 20 opens, while x = 75 at y = 5
  // is an ordinary click.
  const Row rows[] = {
      {"near the right edge", false, false, {75, 5}, true},
      {"at the drop-down width exactly", false, false, {70, 5}, true},
      {"elsewhere", false, false, {20, 5}, false},
      {"anywhere with the whole button", true, false, {20, 5}, true},
      {"vertical: near the bottom edge", false, true, {20, 20}, true},
      {"vertical: near the right edge only", false, true, {75, 5}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Button_Form f;
    TPopupMenu menu(nullptr);
    TMenuItem source(nullptr);
    std::vector<TObject*> chosen;
    for (const char* caption : {"Cofnij", "Ponow"}) {
      auto* item = new TMenuItem(nullptr);
      item->Caption = caption;
      // A value besides the caption, to show that the copied item carries more than its text.
      item->Tag = 7;
      item->OnClick = [&](TObject* sender) { chosen.push_back(sender); };
      source.Add(item);
    }
    // The popup menu starts empty; its two items have to come from the source item when the button
    // opens it.
    f.button->SetPopupMenu(&menu);
    f.button->set_menu_item(&source);
    f.button->WholeBtnDropDown = row.whole;
    f.button->Vertical = row.vertical;
    int opened = 0, clicks = 0;
    TPoint where;
    f.button->OnClick = [&](TObject*) { ++clicks; };
    // The hook takes the place of a user at the menu: it records the call, and the item it returns
    // counts as the chosen one. The previous hook is put back right after the click, because this
    // lambda refers to locals of one loop pass.
    auto previous = TPopupMenu::set_popup_hook([&](TPopupMenu& m, int x, int y) {
      ++opened;
      where = {x, y};
      return m.Items()->Count() == 2 ? m.Items()->Items(1) : nullptr;
    });
    click_at(f.button, row.at);
    TPopupMenu::set_popup_hook(previous);
    EXPECT_EQ(opened, row.opens ? 1 : 0);
    EXPECT_EQ(clicks, row.opens ? 0 : 1);
    EXPECT_EQ(f.button->State(), TButtonState::bsUp);
    if (!row.opens) continue;
    EXPECT_EQ(where, f.button->ClientToScreen({0, f.button->Height()})) << "below the button";
    ASSERT_EQ(menu.Items()->Count(), 2);
    EXPECT_EQ(menu.Items()->Items(0)->Caption, "Cofnij");
    EXPECT_EQ(menu.Items()->Items(1)->Tag, 7);
    ASSERT_EQ(chosen.size(), 1u) << "the copy runs the item's handler";
    // The sender must be the copy in the popup menu, not the source item it was made from.
    EXPECT_EQ(chosen[0], menu.Items()->Items(1));
  }
}

// Both objects are deleted while the button still points to them. It has to drop the two pointers
// by itself, and the paint that follows must manage without the list although the image index is
// still 0.
TEST(KV_custom_button, FreedImageListAndMenuItemAreForgotten) {
  Button_Form f;
  auto* images = new TImageList(nullptr, 8, 8);
  add_solid(*images, clBlue);
  auto* item = new TMenuItem(nullptr);
  f.button->set_image_list(images);
  f.button->set_image_index(0);
  f.button->set_menu_item(item);
  EXPECT_GT(count_colour(picture_of(f.button), qRgb(0, 0, 255)), 0);
  delete images;
  delete item;
  EXPECT_EQ(f.button->ImageList(), nullptr);
  EXPECT_EQ(f.button->MenuItem(), nullptr);
  EXPECT_EQ(count_colour(picture_of(f.button), qRgb(0, 0, 255)), 0);
}

TEST(KV_custom_button, SeparatorAndAutoSizeSetTheWidth) {
  Button_Form f;
  f.button->set_separator(true);
  EXPECT_EQ(f.button->Width(), 8);
  TImageList images(nullptr, 16, 16);
  f.button->set_image_list(&images);
  f.button->SetAutoSize(true);
  TCanvas measure;
  measure.Font.Assign(*f.button->Font());
  // Height 24 and a 16-pixel picture give a margin of (24 - 16) * 3 / 2 = 12, so the width is the
  // caption plus 28. Without the picture, below, the caption plus 12 remains.
  EXPECT_EQ(f.button->Width(), measure.TextWidth("Dalej") + 16 + (24 - 16) * 3 / 2);
  f.button->set_image_list(nullptr);
  // No setter of the button is called here; the change in the font object alone has to reach it
  // and resize it.
  f.button->Font()->Size = 12;
  measure.Font.Assign(*f.button->Font());
  EXPECT_EQ(f.button->Width(), measure.TextWidth("Dalej") + 12) << "a font change sizes it again";
}

namespace {

// Three picture buttons of one parent, and one of another.
struct Radio_Form {
  TForm form{nullptr};
  TPanel* other_parent = new TPanel(&form);
  std::vector<KV_Button*> buttons;
  KV_Button* stranger = new KV_Button(&form);
  Radio_Form() {
    form.SetBounds(0, 0, 400, 200);
    other_parent->SetParent(&form);
    other_parent->SetBounds(300, 0, 90, 90);
    // Buttons stand at x = 0, 90 and 180. The first two are radio buttons and the third is a plain
    // one.
    for (int i = 0; i < 3; ++i) {
      auto* b = new KV_Button(&form);
      b->SetParent(&form);
      b->SetBounds(i * 90, 0, 80, 80);
      b->Type = i == 2 ? bt_BUTTON : bt_RADIO_BUTTON;
      buttons.push_back(b);
    }
    stranger->SetParent(other_parent);
    // Checked from the start, so a group that reached past its own parent would show by clearing
    // this button.
    stranger->set_checked(true);
    form.Show();
  }
};

}  // namespace

// The parent alone makes the group, not the Type: clicking the plain third button clears the first
// radio button.
TEST(KV_Button, ButtonsOfOneParentAreOneRadioGroup) {
  Radio_Form f;
  click_at(f.buttons[0], {5, 5});
  EXPECT_TRUE(f.buttons[0]->Checked());
  click_at(f.buttons[2], {5, 5});
  EXPECT_TRUE(f.buttons[2]->Checked()) << "a plain button checks too";
  EXPECT_FALSE(f.buttons[0]->Checked());
  EXPECT_FALSE(f.buttons[1]->Checked());
  EXPECT_TRUE(f.stranger->Checked()) << "another parent's button is not of the group";
  click_at(f.buttons[2], {5, 5});
  EXPECT_TRUE(f.buttons[2]->Checked()) << "pressing a checked button leaves it checked";
}

TEST(KV_Button, StateNumbers) {
  struct Row {
    const char* name;
    bool checked, enabled, hover;
    int state;
  };
  // Checked states lie four above unchecked ones: 1, 2 and 4 become 5, 6 and 8. The last row is
  // hovered as well as disabled and still gives 8, so disabled wins.
  const Row rows[] = {
      {"unchecked", false, true, false, 1},      {"unchecked, hover", false, true, true, 2},
      {"unchecked, disabled", false, false, false, 4}, {"checked", true, true, false, 5},
      {"checked, hover", true, true, true, 6},   {"checked, disabled", true, false, true, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Radio_Form f;
    KV_Button* b = f.buttons[0];
    b->set_checked(row.checked);
    // Done before disabling, so the last row really has both conditions at once.
    if (row.hover) enter(b);
    b->set_enabled(row.enabled);
    EXPECT_EQ(b->get_btn_state(), row.state);
  }
}

TEST(KV_Button, DisabledShowsNoPictureButItsIconAndCheckMark) {
  Radio_Form f;
  TImageList pictures(nullptr, 16, 16), icons(nullptr, 8, 8);
  add_solid(pictures, clBlue);
  // One list serves both marks: index 0 is the lime icon, index 1 the red check mark. Different
  // colours tell them apart in the picture.
  add_solid(icons, clLime);
  add_solid(icons, clRed);
  KV_Button* b = f.buttons[0];
  b->set_img_list(&pictures);
  b->set_icon_list(&icons);
  b->set_img_i(0);
  b->set_icon_i(0);
  b->set_check_i(1);
  b->set_checked(true);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    b->set_enabled(enabled);
    TBitmap shot;
    b->PaintTo(shot);
    EXPECT_EQ(count_colour(shot.image(), qRgb(0, 0, 255)) > 0, enabled) << "picture";
    // The 8 x 8 icon sits 15 in from the left and bottom of an 80-pixel button, so its middle is
    // (19, 61). The check mark starts at (10, 10), with its middle at (14, 14).
    EXPECT_EQ(from_qcolor(shot.image().pixelColor(15 + 4, 80 - 15 - 4)), clLime) << "icon";
    EXPECT_EQ(from_qcolor(shot.image().pixelColor(10 + 4, 10 + 4)), clRed) << "check mark";
  }
  // The button is still checked here, so the type alone must take the mark away.
  b->Type = bt_BUTTON;
  TBitmap plain;
  b->PaintTo(plain);
  EXPECT_EQ(count_colour(plain.image(), qRgb(255, 0, 0)), 0) << "no check mark on a plain button";
}
