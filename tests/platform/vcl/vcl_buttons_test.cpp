/*
 * Drives VCL-style controls through synthetic Qt events and off-screen drawing, then checks the
 * state, geometry and pixels that result. The mouse helpers send events straight to a control's
 * widget and return once they are handled, so a test can look at the control between press, move
 * and release. Controls are created with a form as owner and put on it, or on a panel or box, by a
 * separate SetParent call. The drawing tests paint into a white TBitmap and read its image back.
 * The speed button and splitter tables build a fresh form for each row, so one row's state can't
 * reach the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/vcl/vcl_buttons.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "support/widget_events.h"

using namespace vcl;

namespace {

// `at` is in the widget's own coordinates, and the global position is derived from where the
// widget is now. A widget that has moved between two events therefore needs a corrected `at` for
// the same spot on the screen.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void press(TControl* c, QPoint at) { mouse(c->widget(), QEvent::MouseButtonPress, at, Qt::LeftButton); }
void move(TControl* c, QPoint at) { mouse(c->widget(), QEvent::MouseMove, at, Qt::LeftButton); }
// No button is held here because Qt reports the buttons as they are after the event: a press
// includes the button, a release no longer does.
void release(TControl* c, QPoint at) { mouse(c->widget(), QEvent::MouseButtonRelease, at, Qt::NoButton); }
void leave(TControl* c) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(c->widget(), &e);
}

// Records the components it is told have gone.
struct Watcher : TComponent {
  using TComponent::TComponent;
  // Addresses only: each component is being destroyed when it is recorded, so a pointer may be
  // compared but not followed.
  std::vector<TComponent*> gone;
  // Optional log, null when the order is of no interest. Several watchers may share one vector,
  // which shows the order across components.
  std::vector<std::string>* loaded = nullptr;
  void Notification(TComponent* c, TOperation op) override {
    if (op == TOperation::opRemove) gone.push_back(c);
  }
  void Loaded() override {
    // Logged before the base call, so the suffix tells whether the component still counted as
    // loading when its Loaded began.
    if (loaded) loaded->push_back(Name + (Loading() ? " loading" : ""));
    TComponent::Loaded();
  }
};

}  // namespace

TEST(Vcl_FreeNotification, WhicheverGoesFirstIsForgottenByTheOther) {
  Watcher button(nullptr);
  auto* list = new TImageList(nullptr);
  list->FreeNotification(&button);
  delete list;
  // Stops the test if nothing was recorded, since the next line reads element 0.
  ASSERT_EQ(button.gone.size(), 1u);
  EXPECT_EQ(button.gone[0], list);

  // The other way round: the watcher goes first and the list has nobody to tell.
  auto* watcher = new Watcher(nullptr);
  auto* menu_item = new TMenuItem(nullptr);
  menu_item->FreeNotification(watcher);
  delete watcher;
  delete menu_item;  // would reach a deleted watcher without the request going both ways

  Watcher quiet(nullptr);
  auto* removed = new TImageList(nullptr);
  removed->FreeNotification(&quiet);
  // Withdraws the request while both are alive, so the deletion below must leave the record empty.
  removed->RemoveFreeNotification(&quiet);
  delete removed;
  EXPECT_TRUE(quiet.gone.empty());
}

TEST(Vcl_Loaded, RunsOnceForEveryComponentOwnedFirst) {
  std::vector<std::string> order;
  Watcher form(nullptr);
  form.Name = "form";
  form.loaded = &order;
  auto* child = new Watcher(&form);
  child->Name = "child";
  child->loaded = &order;
  // Called on the form alone; the owned child must enter the loading state with it.
  form.BeginLoading();
  EXPECT_TRUE(child->Loading());
  form.EndLoading();
  // The owned child comes before its owner, and both entries end in "loading": the flag is still
  // set during Loaded and is down only once EndLoading has returned.
  EXPECT_EQ(order, (std::vector<std::string>{"child loading", "form loading"}));
  EXPECT_FALSE(form.Loading());
  EXPECT_FALSE(child->Loading());
  form.EndLoading();
  EXPECT_EQ(order.size(), 2u) << "not loading any more: no second Loaded";
}

TEST(Vcl_Constraints, HoldInSetBoundsAlignmentAndWhenChanged) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->Constraints()->SetMinWidth(50);
  panel->Constraints()->SetMaxHeight(80);
  // Both limits act on one call: width 10 is raised to 50 and height 120 is cut to 80.
  panel->SetBounds(0, 0, 10, 120);
  EXPECT_EQ(panel->Width(), 50);
  EXPECT_EQ(panel->Height(), 80);
  panel->Constraints()->SetMaxHeight(60);
  EXPECT_EQ(panel->Height(), 60) << "a new limit applies at once";

  auto* client = new TPanel(&form);
  client->SetParent(&form);
  client->Constraints()->SetMaxWidth(120);
  client->SetAlign(TAlign::alClient);
  EXPECT_EQ(client->Width(), 120) << "alignment offers 300";

  auto* bottom = new TPanel(&form);
  bottom->SetParent(&form);
  bottom->SetHeight(10);
  bottom->Constraints()->SetMinHeight(30);
  // 200 - 30 gives the top of 170 expected below. Placing it by the requested height of 10 would
  // give 190.
  bottom->SetAlign(TAlign::alBottom);
  EXPECT_EQ(bottom->Height(), 30);
  EXPECT_EQ(bottom->Top(), 170) << "placed by its constrained height";
}

TEST(Vcl_MouseEnterLeave, ReachTheControlAndItsEvents) {
  TForm form(nullptr);
  auto* button = new TSpeedButton(&form);
  button->SetParent(&form);
  form.Show();
  std::vector<std::string> events;
  button->OnMouseEnter = [&](TObject*) { events.push_back("enter"); };
  button->OnMouseLeave = [&](TObject*) { events.push_back("leave"); };
  enter(button);
  // Checked between the two events, because after both the flag is back at false and would prove
  // nothing.
  EXPECT_TRUE(button->MouseInControl());
  leave(button);
  EXPECT_FALSE(button->MouseInControl());
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

// One row: how the button is set up, what the mouse does, what comes of it.
struct Speed_Row {
  const char* name;
  // 0 means the button belongs to no group; the other button is then not set down beforehand.
  int group;
  bool allow_all_up;
  bool down_before;
  // In the button's own coordinates. The move goes there as well, so the button sees the mouse
  // leave before the release.
  QPoint release_at;
  int clicks;
  bool down_after;
};

TEST(Vcl_SpeedButton, PressAndReleaseTable) {
  const Speed_Row rows[] = {
      {"plain button released over it", 0, false, false, {5, 5}, 1, false},
      {"plain button released elsewhere", 0, false, false, {-100, -100}, 0, false},
      {"group button goes down", 1, false, false, {5, 5}, 1, true},
      {"the one down button of its group stays down", 1, false, true, {5, 5}, 1, true},
      {"with AllowAllUp it comes up", 1, true, true, {5, 5}, 1, false},
      {"group button released elsewhere stays up", 1, false, false, {40, 5}, 0, false},
  };
  for (const Speed_Row& row : rows) {
    SCOPED_TRACE(row.name);
    TForm form(nullptr);
    auto* button = new TSpeedButton(&form);
    auto* other = new TSpeedButton(&form);
    for (TSpeedButton* b : {button, other}) {
      b->SetParent(&form);
      b->SetGroupIndex(row.group);
      b->SetAllowAllUp(row.allow_all_up);
    }
    other->SetLeft(30);
    // The order matters: the other button goes down first, then the tested one takes over if the
    // row wants it down. Without down_before, the other is still down when the press comes, so a
    // click has to bring it up.
    if (row.group) other->SetDown(true);
    if (row.down_before) button->SetDown(true);
    form.Show();
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    press(button, {5, 5});
    // Either pressed state will do, as the rows start with the button both up and down.
    EXPECT_EQ(button->State() == TButtonState::bsDown || button->State() == TButtonState::bsExclusive, true);
    move(button, row.release_at);
    release(button, row.release_at);
    EXPECT_EQ(clicks, row.clicks);
    EXPECT_EQ(button->Down(), row.down_after);
    if (row.group && row.down_after) {
      EXPECT_FALSE(other->Down()) << "the group has one down button";
    }
  }
}

namespace {

// A picture of what one look draws on a white ground.
QImage look(const std::function<void(TCanvas*, const TRect&)>& draw, int w = 20, int h = 20) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  draw(bitmap.Canvas(), Rect(0, 0, w, h));
  return bitmap.image();
}

// ColorToRGB turns system colours such as clBtnText into plain ones before comparing. The match is
// exact, so blended edge pixels don't count.
int count_colour(const QImage& image, TColor colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += from_qcolor(image.pixelColor(x, y)) == ColorToRGB(colour);
  return n;
}

}  // namespace

TEST(Vcl_ButtonLooks, ThemedPartsShowTheirStates) {
  for (Theme_Part part : {Theme_Part::push_button, Theme_Part::combo_arrow}) {
    SCOPED_TRACE(part == Theme_Part::push_button ? "push button" : "combo arrow");
    std::vector<QImage> states;
    // The order fixes the indexes used below: 0 normal, 1 hot, 2 pressed, 3 disabled. Hot must
    // draw successfully but isn't compared, so a style may show it like normal.
    for (int state : {tbs_normal, tbs_hot, tbs_pressed, tbs_disabled})
      states.push_back(look([&](TCanvas* c, const TRect& r) {
        EXPECT_TRUE(draw_theme_background(c, part, state, r));
      }));
    const QImage blank = look([](TCanvas*, const TRect&) {});
    EXPECT_NE(states[0], blank) << "something is drawn";
    EXPECT_NE(states[0], states[2]) << "pressed differs from normal";
    EXPECT_NE(states[0], states[3]) << "disabled differs from normal";
  }
  set_visual_styles_enabled(false);
  const QImage off = look([](TCanvas* c, const TRect& r) {
    EXPECT_FALSE(draw_theme_background(c, Theme_Part::push_button, tbs_normal, r));
  });
  // The switch belongs to no object of this test, so it has to be turned back on for whatever runs
  // later.
  set_visual_styles_enabled(true);
  EXPECT_EQ(count_colour(off, clWhite), 400) << "without visual styles nothing is drawn";
}

TEST(Vcl_ButtonLooks, ClassicFrameControlsInTheirFourStates) {
  struct Row {
    const char* name;
    unsigned type, state;
    TColor top_left;      // the outermost pixel at the top left
    // Read as yes or no: 1 asks for at least one such pixel, 0 for none.
    int arrow_black;      // pixels of the arrow in button text colour
    // A positive value turns the check on and -1 skips it; the number itself is not compared.
    int arrow_grey;       // pixels in the shadow colour inside the arrow's box
  };
  const Row rows[] = {
      {"push button", DFC_BUTTON, DFCS_BUTTONPUSH, cl3DLight, 0, -1},
      {"push button pushed", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED, clBtnShadow, 0, -1},
      {"push button pushed flat", DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_FLAT, clBtnShadow, 0, -1},
      {"combo arrow", DFC_SCROLL, DFCS_SCROLLCOMBOBOX, cl3DLight, 1, -1},
      {"combo arrow pushed", DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_PUSHED, clBtnShadow, 1, -1},
      {"combo arrow inactive", DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_INACTIVE, cl3DLight, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QImage picture = look([&](TCanvas* c, const TRect& r) { EXPECT_TRUE(DrawFrameControl(c, r, row.type, row.state)); });
    EXPECT_EQ(from_qcolor(picture.pixelColor(0, 0)), ColorToRGB(row.top_left));
    EXPECT_EQ(count_colour(picture, clBtnText) > 0, row.arrow_black > 0);
    if (row.arrow_grey > 0) {
      EXPECT_GT(count_colour(picture, clBtnShadow), 2 * 19) << "the arrow as well as the frame";
    }
  }
  // An unknown control type is answered with false, and the picture still comes back with its
  // size.
  EXPECT_FALSE(look([](TCanvas* c, const TRect& r) { EXPECT_FALSE(DrawFrameControl(c, r, 99, 0)); }).isNull());
}

namespace {

// A form with a left panel, a splitter beside it and a client panel.
struct Split_Form {
  // Must stay the first member: members are initialised in the order of declaration, and the three
  // below take its address as their owner.
  TForm form{nullptr};
  TPanel* side = new TPanel(&form);
  TSplitter* splitter = new TSplitter(&form);
  TPanel* rest = new TPanel(&form);
  explicit Split_Form(TAlign align) {
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    const bool across = align == TAlign::alLeft || align == TAlign::alRight;
    side->SetBounds(align == TAlign::alRight ? 200 : 0, align == TAlign::alBottom ? 100 : 0, 100, 100);
    side->SetParent(&form);
    side->SetAlign(align);
    splitter->SetAlign(align);
    // Starts on the inner side of the neighbour: left 100 for alLeft, where the side panel ends,
    // but left 0 for alRight, where that panel begins at 200. The splitter is 3 pixels thick.
    splitter->SetBounds(align == TAlign::alLeft ? 100 : 0, align == TAlign::alTop ? 100 : 0, across ? 3 : 300, across ? 200 : 3);
    splitter->SetParent(&form);
    rest->SetParent(&form);
    rest->SetAlign(TAlign::alClient);
    form.Show();
  }
  // The size along the direction of the drag: width for left and right, height for top and bottom.
  int side_size() const { return splitter->Align() == TAlign::alLeft || splitter->Align() == TAlign::alRight ? side->Width() : side->Height(); }
};

}  // namespace

TEST(Vcl_Splitter, DraggingResizesTheNeighbourWithinMinSize) {
  struct Row {
    const char* name;
    TAlign align;
    TResizeStyle style;
    QPoint by;         // how far the mouse moves
    int during, after; // the neighbour's size while moving and after the release
    // Off only in the row that shows the plain limit; with snapping on, that drag would close the
    // neighbour instead.
    bool snap = true;  // AutoSnap
  };
  // Each neighbour starts at 100 and MinSize is 30. Moving by -95 would leave 5, which is held at
  // 30 without snapping; -70 gives exactly 30 and snaps to 0, while -69 gives 31 and stays. Moving
  // by 400 stops at 267, which is 300 less the splitter's 3 and the client's 30.
  const Row rows[] = {
      {"left, resized live", TAlign::alLeft, TResizeStyle::rsUpdate, {50, 0}, 150, 150},
      {"left, resized on release", TAlign::alLeft, TResizeStyle::rsPattern, {50, 0}, 100, 150},
      {"left, not below MinSize", TAlign::alLeft, TResizeStyle::rsUpdate, {-95, 0}, 30, 30, false},
      {"left, snapped shut at MinSize", TAlign::alLeft, TResizeStyle::rsUpdate, {-70, 0}, 0, 0},
      {"left, snapped shut on release", TAlign::alLeft, TResizeStyle::rsPattern, {-95, 0}, 100, 0},
      {"left, just above MinSize stays", TAlign::alLeft, TResizeStyle::rsUpdate, {-69, 0}, 31, 31},
      {"left, the client keeps MinSize", TAlign::alLeft, TResizeStyle::rsUpdate, {400, 0}, 267, 267},
      {"right grows leftwards", TAlign::alRight, TResizeStyle::rsUpdate, {-40, 0}, 140, 140},
      {"top grows downwards", TAlign::alTop, TResizeStyle::rsLine, {0, 20}, 100, 120},
      {"bottom grows upwards", TAlign::alBottom, TResizeStyle::rsUpdate, {0, -20}, 120, 120},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Split_Form f(row.align);
    f.splitter->ResizeStyle = row.style;
    f.splitter->AutoSnap = row.snap;
    ASSERT_EQ(f.splitter->FindControl(), f.side);
    int moved = 0;
    f.splitter->OnMoved = [&](TObject*) { ++moved; };
    press(f.splitter, {1, 1});
    move(f.splitter, QPoint(1, 1) + row.by);
    EXPECT_EQ(f.side_size(), row.during);
    // A live splitter moved with its neighbour: the release is where the mouse is now.
    const int dx = row.style == TResizeStyle::rsUpdate ? row.during - 100 : 0;
    QPoint at = QPoint(1, 1) + row.by;
    // Example: dragged live by 50, the left splitter has itself moved 50, so the local point goes
    // from 51 back to 1. On the right, -40 makes the neighbour 140, and -39 + 40 is again 1.
    if (row.align == TAlign::alLeft) at.rx() -= dx;
    if (row.align == TAlign::alRight) at.rx() += dx;
    if (row.align == TAlign::alTop) at.ry() -= dx;
    if (row.align == TAlign::alBottom) at.ry() += dx;
    release(f.splitter, at);
    EXPECT_EQ(f.side_size(), row.after);
    // At least one call, since a live drag may report more than the release alone.
    EXPECT_GE(moved, 1);
    // The splitter sits at the neighbour's edge again.
    EXPECT_EQ(f.splitter->FindControl(), f.side);
  }
}

TEST(Vcl_Bitmap, ThirtyTwoBitPicturesKeepTheirAlpha) {
  QImage half(4, 4, QImage::Format_ARGB32);
  half.fill(QColor(255, 0, 0, 128));
  TBitmap bitmap;
  bitmap.Assign(half);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  // Widened from 4 to 6 columns: column 1 is old picture, column 5 is new area.
  bitmap.SetSize(6, 4);
  EXPECT_EQ(bitmap.image().pixelColor(1, 1).alpha(), 128) << "SetSize keeps the format and the pixels";
  EXPECT_EQ(bitmap.image().pixelColor(5, 1).alpha(), 255) << "new area white";
  TBitmap opaque;
  opaque.SetSize(2, 2);
  EXPECT_EQ(opaque.PixelFormat(), TPixelFormat::pf24bit);
  opaque.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_EQ(opaque.image().pixelColor(0, 0).alpha(), 255);
}

TEST(Vcl_ImageList, AlphaPicturesBlendAndDisabledOnesKeepTheirHoles) {
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  picture.setPixelColor(1, 1, QColor(0, 0, 0, 128));
  picture.setPixelColor(2, 2, QColor(0, 0, 255, 255));
  TBitmap source;
  source.Assign(picture);
  TImageList images(nullptr, 4, 4);
  ASSERT_EQ(images.Add(source), 0);
  EXPECT_EQ(images.image(0).pixelColor(1, 1).alpha(), 128);
  EXPECT_EQ(images.image(0).pixelColor(0, 0).alpha(), 0);
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    TBitmap target;
    target.SetSize(4, 4);
    images.Draw(target.Canvas(), 0, 0, 0, enabled);
    const QColor blended = target.image().pixelColor(1, 1);
    // Black at alpha 128 over white leaves about 127. The disabled picture is fainter still: 191
    // lies halfway between 127 and 255. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(blended.red(), enabled ? 127 : 191, 2) << "half black over white";
    EXPECT_EQ(from_qcolor(target.image().pixelColor(0, 0)), clWhite) << "a hole stays a hole";
  }
}

TEST(Vcl_Panel, BorderWidthBetweenTheBevelsInTheColourAndTransparency) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 40, 30);
  panel->SetColor(clRed);
  panel->SetBevelInner(TBevelCut::bvLowered);
  panel->SetBorderWidth(3);
  TBitmap shot;
  panel->PaintTo(shot);
  EXPECT_EQ(from_qcolor(shot.image().pixelColor(0, 0)), ColorToRGB(clBtnHighlight)) << "outer bevel";
  EXPECT_EQ(from_qcolor(shot.image().pixelColor(2, 10)), clRed) << "border";
  EXPECT_EQ(from_qcolor(shot.image().pixelColor(4, 10)), ColorToRGB(clBtnShadow)) << "inner bevel";
  // From the edge inwards: outer bevel at 0, border at 1 to 3, inner bevel at 4. That insets 5 on
  // each side, so 40 x 30 leaves 5 to 35 and 5 to 25.
  EXPECT_EQ(panel->AdjustedClientRect(), Rect(5, 5, 35, 25));

  panel->SetTransparent(true);
  TBitmap see_through;
  // The ground has to be there before painting: the new white pixels are what a transparent panel
  // must leave untouched.
  see_through.SetSize(40, 30);
  panel->PaintTo(see_through);
  EXPECT_EQ(from_qcolor(see_through.image().pixelColor(20, 15)), clWhite) << "the ground shows";
}

TEST(Vcl_Panel, AutoSizeFitsTheChildren) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBorderWidth(2);  // insets 3: bevel 1 + border 2
  auto* child = new TPanel(&form);
  child->SetParent(panel);
  child->SetBounds(3, 3, 50, 20);
  auto* top = new TPanel(&form);
  top->SetParent(panel);
  top->SetHeight(10);
  top->SetAlign(TAlign::alTop);
  panel->SetAutoSize(true);
  EXPECT_EQ(panel->Width(), 3 + 50 + 3);
  EXPECT_EQ(panel->Height(), 3 + 20 + 3);
  // The width comes from the unaligned child alone: 56 less two insets of 3 leaves 50 for the
  // aligned one, which would otherwise hold the panel at its old width.
  EXPECT_EQ(top->Width(), 50) << "the aligned child follows the new width";
}

TEST(Vcl_GroupBox, ChildrenStartBelowTheCaption) {
  TForm form(nullptr);
  auto* box = new TGroupBox(&form);
  box->SetParent(&form);
  box->SetCaption("Opcje");
  auto* inside = new TPanel(&form);
  inside->SetParent(box);
  inside->SetAlign(TAlign::alClient);
  TCanvas measure;
  // The caption's height depends on the fonts installed, so it is measured with a default canvas
  // rather than written as a number.
  EXPECT_EQ(inside->Top(), measure.TextHeight("0") + 2);
  EXPECT_EQ(inside->Left(), 2);
}

TEST(Vcl_Shape, ACircleSitsInTheMiddleOfAWideShape) {
  TForm form(nullptr);
  auto* shape = new TShape(&form);
  shape->SetParent(&form);
  shape->SetBounds(0, 0, 60, 20);
  // In 60 x 20 the shorter side sets the diameter: 20, centred on 30, 10 and reaching from about
  // 20 to 40 across. The point at 5 is therefore ground, though it is within the shape's bounds.
  shape->SetShape(TShapeType::stCircle);
  shape->Brush.Color = clBlue;
  TBitmap shot;
  shot.SetSize(60, 20);
  TBitmap* target = &shot;
  QPainter painter(const_cast<QImage*>(&target->image()));
  shape->qt_paint(painter);
  // Painting ends before the pixels are read.
  painter.end();
  EXPECT_EQ(from_qcolor(shot.image().pixelColor(30, 10)), clBlue);
  EXPECT_EQ(from_qcolor(shot.image().pixelColor(5, 10)), clWhite) << "outside the circle";
}
