// The colour skin: the schemes it follows, the three painters as the buttons show them,
// the drop-down arrow, the panel and grid colours of a window it is applied to, and
// the painters leaving the button class with the skin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "app/skin_form.h"
#include "cmpt/kv_panel.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/ribbon/ribbon.h"
#include "platform/win/codepage.h"
#include "support/qt_app.h"
#include "support/widget_events.h"

using namespace vcl;

namespace {

// A ribbon to follow, in the scheme given.
struct Scheme_Ribbon {
  // The manager and the ribbon get this form as their owner, and the ribbon's initialiser also
  // takes the manager, so the three members must stay declared in this order.
  TForm form{nullptr};
  TdxBarManager* manager = new TdxBarManager(&form);
  TdxRibbon* ribbon = new TdxRibbon(&form, manager);
  explicit Scheme_Ribbon(const char* scheme) { ribbon->SetColorSchemeName(scheme); }
};

void mouse(TControl* c, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  // Qt reports a move with no button of its own, so the button is filled in only for presses and
  // releases; held is the set still down after the event, which for a release leaves out the
  // released button.
  QMouseEvent e(type, at, c->widget()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                held, Qt::NoModifier);
  // sendEvent delivers before it returns, so a caller can take the button's picture at once
  // without running the event loop.
  QApplication::sendEvent(c->widget(), &e);
}

// What a button shows, on white.
QImage picture_of(KV_custom_button* b) {
  QImage image(b->Width(), b->Height(), QImage::Format_RGB32);
  // The white ground is what the tests rely on: a pixel that still reads clWhite was not painted,
  // or was painted white.
  image.fill(Qt::white);
  QPainter painter(&image);
  // The button paints straight into the image, so it need not be shown and coordinates count from
  // its own corner, whatever its place in the row.
  b->qt_paint(painter);
  return image;
}

// The mask drops the top byte, so that the value compares equal to a plain RGB() colour.
TColor at(const QImage& image, int x, int y) { return from_qcolor(image.pixelColor(x, y)) & 0xFFFFFF; }

TColor fill_of(TdxRibbon* ribbon, int state) {
  TColor fill = 0, frame = 0;
  // state_colors hands back the fill and the frame together; the frame is dropped here.
  ribbon->ColorScheme()->state_colors(state, fill, frame);
  return fill;
}

// A shown form with a row of buttons.
struct Button_Row {
  TForm form{nullptr};
  KV_custom_button* add(int left, int width, KV_BUTTON_POS position = BP_NONE) {
    auto* b = new KV_custom_button(&form);
    b->SetParent(&form);
    b->SetBounds(left, 10, width, 22);
    b->Position = position;
    return b;
  }
  Button_Row() {
    form.SetBounds(0, 0, 360, 44);
    form.SetColor(RGB(233, 241, 250));
  }
};

}  // namespace

// Each case starts from Silver, scheme 1, so an ignored name shows as "still 1" and not as some
// default. "black" beside "Black" pins that the case of the name matters.
TEST(Skin, FollowsTheThreeSchemesAndIgnoresAnyOtherName) {
  struct Case {
    const char* scheme;
    int expected;  // -1: stays as before
  };
  const Case cases[] = {{"Blue", 0}, {"Silver", 1}, {"Black", 2}, {"black", -1}, {"Green", -1}, {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    TFormSkin skin(nullptr);
    Scheme_Ribbon before("Silver");
    skin.set_ribbon(before.ribbon);
    // The pointer itself is remembered: an unknown name must leave the very same face object,
    // while a known one only has to supply a face, since Silver after Silver may or may not build
    // a new one.
    TdxSkinnedRect* face = skin.face(BP_LEFT, false);
    ASSERT_NE(face, nullptr);
    Scheme_Ribbon now(c.scheme);
    skin.set_ribbon(now.ribbon);
    EXPECT_EQ(skin.scheme(), c.expected < 0 ? 1 : c.expected);
    if (c.expected < 0) EXPECT_EQ(skin.face(BP_LEFT, false), face);  // the same faces
    else EXPECT_NE(skin.face(BP_LEFT, false), nullptr);
  }
  // Before any known scheme there are no faces, and the normal painter draws none.
  TFormSkin fresh(nullptr);
  Scheme_Ribbon green("Green");
  // With no scheme ever accepted there is nothing to keep, unlike in the loop above, where Silver
  // was there to fall back on.
  fresh.set_ribbon(green.ribbon);
  EXPECT_EQ(fresh.face(BP_NONE, false), nullptr);
  Button_Row row;
  KV_custom_button* plain = row.add(10, 40);
  const QImage shown = picture_of(plain);
  // The middle of a 40 by 22 button, where a face would have covered the white.
  EXPECT_EQ(at(shown, 20, 11), clWhite);
}

TEST(Skin, TheDropArrowAndTheSplitPartsSitWhereTheButtonSaysTheyDo) {
  struct Case {
    const char* name;
    int width, height;
    bool vertical;
    TRect arrow;
  };
  // All three arrows are 5 wide and 4 high. The divisions are whole-number ones: 65 / 2 gives 32
  // for "beside", and the odd sizes give (30 + 41 - 4) / 2 = 33 and (0 + 23 - 3) / 2 = 10.
  const Case cases[] = {
      {"beside", 40, 22, false, Rect(32, 9, 37, 13)},  // left = (29 + 40 - 4) / 2, top = (0 + 22 - 3) / 2
      {"below", 22, 40, true, Rect(9, 33, 14, 37)},    // top = (29 + 40 - 3) / 2, left = (0 + 22 - 4) / 2
      {"odd sizes", 41, 23, false, Rect(33, 10, 38, 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    KV_custom_button b(&form);
    b.SetBounds(0, 0, c.width, c.height);
    b.Vertical = c.vertical;
    b.DropDownWidth = 10;
    const TRect r = TFormSkin::drop_arrow_rect(&b);
    EXPECT_EQ(r.left, c.arrow.left);
    EXPECT_EQ(r.top, c.arrow.top);
    EXPECT_EQ(r.right, c.arrow.right);
    EXPECT_EQ(r.bottom, c.arrow.bottom);
  }
  // A split button under the mouse: the glyph part (0, 0, 31, 22) hot, the drop part
  // (31, 0, 40, 22) in the other part's look; over the drop part the two swap.
  TFormSkin skin(nullptr);
  Scheme_Ribbon blue("Blue");
  skin.set_ribbon(blue.ribbon);
  Button_Row row;
  TPopupMenu menu(&row.form);
  KV_custom_button* split = row.add(10, 40);
  split->SetPopupMenu(&menu);
  row.form.Show();
  enter(split);
  // x = 5 lies in the glyph part, which ends at 31; the later move to x = 35 lies in the drop
  // part.
  mouse(split, QEvent::MouseMove, {5, 5}, Qt::NoButton);
  QImage shown = picture_of(split);
  EXPECT_EQ(at(shown, 15, 4), fill_of(blue.ribbon, rss_hot));
  EXPECT_EQ(at(shown, 29, 4), fill_of(blue.ribbon, rss_hot));   // inside the glyph part's frame
  EXPECT_EQ(at(shown, 32, 4), fill_of(blue.ribbon, rss_hot_other));
  // This point lies within the arrow rectangle that the "beside" case gives for the same 40 by 22
  // size.
  EXPECT_EQ(at(shown, 34, 10), blue.ribbon->ColorScheme()->arrow_color(rss_hot_other));
  mouse(split, QEvent::MouseMove, {35, 5}, Qt::NoButton);
  shown = picture_of(split);
  EXPECT_EQ(at(shown, 15, 4), fill_of(blue.ribbon, rss_hot_other));
  EXPECT_EQ(at(shown, 32, 4), fill_of(blue.ribbon, rss_hot));
  // Over the drop part the fill and the arrow come from different states: the ground is the hot
  // fill, but the arrow takes the pressed colour.
  EXPECT_EQ(at(shown, 34, 10), blue.ribbon->ColorScheme()->arrow_color(rss_pressed));
}

TEST(Skin, ADownButtonAtRestIsDrawnDownWhenDisabledOnlyWithDownWhenDisabled) {
  TFormSkin skin(nullptr);
  Scheme_Ribbon blue("Blue");
  skin.set_ribbon(blue.ribbon);
  struct Case {
    const char* name;
    bool enabled, down_when_disabled, drawn_down;
  };
  const Case cases[] = {
      {"disabled, DownWhenDisabled", false, true, true},
      {"disabled without it", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Button_Row row;
    KV_custom_button* b = row.add(10, 40);
    // A VCL speed button in group 0 ignores Down, hence the group before SetDown. Disabling comes
    // last, so the button is already down when it is disabled.
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    b->SetDown(true);
    b->DownWhenDisabled = c.down_when_disabled;
    b->SetEnabled(c.enabled);
    const QImage shown = picture_of(b);
    const TColor down_fill = fill_of(blue.ribbon, rss_checked);
    // Comparing the match with drawn_down serves both cases: the checked fill must be there in the
    // first and absent in the second.
    EXPECT_EQ(at(shown, 20, 11) == down_fill, c.drawn_down);
    if (!c.drawn_down) {  // its face instead
      // Differing from the checked fill would also hold for a button that painted nothing, so
      // white is ruled out too.
      EXPECT_NE(at(shown, 20, 11), clWhite);
    }
  }
}

TEST(Skin, ThePaintersShowTheThreeStatesOfAButton) {
  TFormSkin skin(nullptr);
  Scheme_Ribbon blue("Blue");
  skin.set_ribbon(blue.ribbon);
  Button_Row row;
  TPopupMenu menu(&row.form);
  KV_custom_button* left = row.add(10, 50, BP_LEFT);
  KV_custom_button* center = row.add(60, 50, BP_CENTER);
  KV_custom_button* right = row.add(110, 50, BP_RIGHT);
  KV_custom_button* hover = row.add(180, 50);
  KV_custom_button* down = row.add(240, 50);
  KV_custom_button* split = row.add(300, 50);
  // The first entry spells out std::pair and so fixes the list's type; bare braces alone would
  // give the compiler nothing to deduce it from. The captions are converted because the controls
  // hold CP1250 text.
  for (auto [b, caption] : {std::pair{left, "Lewy"}, {center, "Środek"}, {right, "Prawy"}, {hover, "Nad"},
                            {down, "Wciśnięty"}, {split, "Menu"}})
    b->SetCaption(win::utf8_to_cp1250(caption));
  split->SetPopupMenu(&menu);
  row.form.Show();
  QApplication::processEvents();
  // No leave event is sent between these, so several buttons are hot or pressed at once and a
  // single picture can show every state.
  enter(hover);
  enter(down);
  mouse(down, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  enter(split);
  mouse(split, QEvent::MouseMove, {45, 5}, Qt::NoButton);

  struct Case {
    KV_custom_button* button;
    int state;  // -1: the face
  };
  for (const Case& c : {Case{left, -1}, Case{center, -1}, Case{hover, rss_hot}, Case{down, rss_pressed}}) {
    SCOPED_TRACE(c.button->Caption());
    // Three pixels in from the left edge and halfway down the 22, so the sample falls on the
    // button's ground near its edge.
    const TColor middle = at(picture_of(c.button), 3, 11);
    if (c.state < 0) {
      // A face has no single colour to compare with, so it is only told apart from bare white and
      // from the hot fill.
      EXPECT_NE(middle, clWhite);
      EXPECT_NE(middle, fill_of(blue.ribbon, rss_hot));
    } else {
      EXPECT_EQ(middle, fill_of(blue.ribbon, c.state));
    }
  }
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    QApplication::processEvents();
    row.form.widget()->grab().save(QDir(dir).filePath("skin_buttons.png"));
  }
  // The press was held while the pictures were taken; it is let go before the form and its buttons
  // are destroyed.
  mouse(down, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
}

TEST(Skin, AppliedToAWindowItRecoloursItsPanelsAndGridsOfExactlyThoseClasses) {
  struct Panel_Case {
    const char* scheme;
    int tag;
    TColor color;
    bool white_text;
  };
  const Panel_Case panel_cases[] = {
      {"Black", 2, RGB(83, 83, 83), true},      {"Blue", 2, RGB(191, 219, 255), false},
      {"Silver", 2, RGB(208, 212, 221), false}, {"Blue", 1, RGB(213, 228, 242), false},
      {"Black", 3, RGB(159, 190, 229), false},  {"Silver", 9, RGB(237, 241, 243), false},
  };
  for (const Panel_Case& c : panel_cases) {
    SCOPED_TRACE(std::string(c.scheme) + " " + std::to_string(c.tag));
    TFormSkin skin(nullptr);
    Scheme_Ribbon ribbon(c.scheme);
    skin.set_ribbon(ribbon.ribbon);
    TForm window(nullptr);
    // The panel has the window as its owner but no parent, so apply_skin has to reach it through
    // the components the window owns, not through the tree of child controls.
    auto* panel = new KV_Panel(&window);
    panel->Tag = c.tag;
    // Maroon marks a font the skin did not touch: only tag 2 under Black, a dark ground, turns the
    // text white.
    panel->Font()->Color = clMaroon;
    skin.apply_skin(&window);
    EXPECT_EQ(panel->Color(), c.color);
    EXPECT_EQ(panel->Font()->Color, c.white_text ? clWhite : clMaroon);
    // Silver and Black share one grey border; Blue alone has its own.
    EXPECT_EQ(panel->ColorBorderLo(), std::string(c.scheme) == "Blue" ? RGB(141, 178, 227) : RGB(154, 156, 156));
    EXPECT_EQ(panel->ColorBorderHi(), clWhite);
  }

  // Descendants keep their own look; the exact classes change.
  class Own_Panel : public KV_Panel {
  public:
    using KV_Panel::KV_Panel;
  };
  TFormSkin skin(nullptr);
  Scheme_Ribbon blue("Blue");
  skin.set_ribbon(blue.ribbon);
  TForm window(nullptr);
  // It is a KV_Panel by inheritance, so a dynamic_cast would accept it too; its unchanged maroon
  // shows that the skin compares the exact class.
  auto* own = new Own_Panel(&window);
  own->SetColor(clMaroon);
  auto* parented = new KV_Panel(&window);
  // Tag -1 asks for the parent's colour instead of one from the scheme.
  parented->Tag = -1;
  TEXT_ELEM elements[kv_text_elem_count] = {};
  auto* grid = new KV_common_grid(&window);
  // The grid keeps the address of this table and the skin writes through it, so the new colours
  // are read from elements itself below.
  grid->set_tables(nullptr, elements);
  auto* tree = new KV_tree_grid(&window);
  tree->SetColor(clMaroon);
  skin.apply_skin(&window);
  EXPECT_EQ(own->Color(), clMaroon);
  EXPECT_TRUE(parented->ParentColor());
  EXPECT_EQ(tree->Color(), clMaroon);
  EXPECT_FALSE(tree->LineColorOn);
  EXPECT_EQ(grid->Color(), RGB(233, 241, 250));
  EXPECT_EQ(grid->LineColor, RGB(141, 178, 227));
  EXPECT_TRUE(grid->LineColorOn);
  EXPECT_TRUE(grid->FastRedraw);
  EXPECT_EQ(elements[1].text_color, RGB(21, 66, 139));
  EXPECT_EQ(elements[1].back_color, RGB(233, 241, 250));
  EXPECT_EQ(elements[8].back_color, RGB(233, 241, 250));
  EXPECT_EQ(grid->Colors.BorderLo(), RGB(141, 178, 227));
  EXPECT_EQ(grid->Colors.GradientHi(), RGB(233, 241, 250));
  // The same blue that a panel with tag 2 gets under this scheme; the grid's lines and low border
  // likewise share the blue panels' border colour.
  EXPECT_EQ(grid->Colors.GradientLo(), RGB(191, 219, 255));
  EXPECT_EQ(grid->Colors.BorderHi(), clWhite);
}

// The three painters are static members of the button class, shared by all buttons, so a skin that
// goes may clear only those it put in itself.
TEST(Skin, ItsPaintersLeaveTheButtonClassWithIt) {
  auto first = std::make_unique<TFormSkin>(nullptr);
  EXPECT_TRUE(KV_custom_button::m_draw_normal && KV_custom_button::m_draw_hover && KV_custom_button::m_draw_down);
  // A later skin takes over; the first one going leaves the later one's painters alone.
  auto second = std::make_unique<TFormSkin>(nullptr);
  first.reset();
  EXPECT_TRUE(KV_custom_button::m_draw_normal && KV_custom_button::m_draw_hover && KV_custom_button::m_draw_down);
  // A painter the program put in meanwhile is not the skin's to take.
  KV_custom_button::m_draw_hover = [](KV_custom_button*, TCanvas*) {};
  second.reset();
  EXPECT_FALSE(KV_custom_button::m_draw_normal);
  EXPECT_FALSE(KV_custom_button::m_draw_down);
  EXPECT_TRUE(KV_custom_button::m_draw_hover);
  // The hook is static and would outlive this test, so it is cleared by hand; the button below
  // then has no painter at all.
  KV_custom_button::m_draw_hover = nullptr;
  // A button painting after the skin went draws its caption only, without fault.
  Button_Row row;
  KV_custom_button* b = row.add(10, 40);
  EXPECT_EQ(at(picture_of(b), 2, 2), clWhite);
  // The ribbon going first leaves the skin without a painter, not with a dangling one.
  TFormSkin skin(nullptr);
  {
    Scheme_Ribbon blue("Blue");
    // The inner block destroys the ribbon while the skin lives on, and the skin must then report
    // no ribbon.
    skin.set_ribbon(blue.ribbon);
  }
  EXPECT_EQ(skin.ribbon(), nullptr);
  // Entering makes the button hot, so the next paint takes the hover painter, which the new skin
  // has installed and which now has no ribbon to ask for colours.
  enter(b);
  // The picture is thrown away: the check is that painting gets through without a fault.
  picture_of(b);
}
