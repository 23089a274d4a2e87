// The step-2 page's "Pokaż opcje" panel at the window's default size, and the pictures
// of the row kinds: every option and template is reachable (the wheel moves the panel)
// and readable whole; each kind's picture shows its code on its colour, as the grid's
// "Typ" column does, on "Ustaw typ" after a kind is chosen and on its screen tip.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <map>
#include <set>

#include "app/main_form.h"
#include "app/ribbon_icons.h"
#include "app/step2_form.h"
#include "app/undo_history.h"
#include "cmpt/kv_custom_button.h"
#include "platform/ribbon/ribbon.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/ribbon/ribbon_views.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_scroll.h"
#include "platform/win/codepage.h"
#include "recognition/row_type.h"
#include "support/qt_app.h"
#include "support/screen_match.h"
#include "support/step2_window.h"

using namespace vcl;

namespace {

// The colour most pixels of a picture have (the transparent ones aside).
QRgb dominant_colour(const QImage& picture) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) == 255) ++counts[picture.pixel(x, y)];
  QRgb best = 0;
  int most = 0;
  for (const auto& [rgb, n] : counts)
    if (n > most) {
      most = n;
      best = rgb;
    }
  return best;
}

QRgb windows_colour(unsigned colour) {
  if (colour == unsigned(-1)) return QColor(Qt::white).rgb();
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int(colour >> 16)).rgb();
}

class Step2_Options : public Step2_Window_Test {
public:
  void SetUp() override {
    Step2_Window_Test::SetUp();
    form->SetBounds(0, 0, 1073, 655);  // the window's size on a first run
    Application->ProcessMessages();
  }
  // The control's place on the screen lies inside the window's client area and inside
  // the part of the options box that is not scrolled away.
  bool shown_whole(const TControl* c) const {
    const TPoint at = c->ClientToScreen({0, 0});
    const TPoint window = form->ClientToScreen({0, 0});
    const TPoint box = form->step2_page()->ScrollOptions->ClientToScreen({0, 0});
    const int bottom = at.y + c->Height();
    return c->Showing() && at.y >= window.y && bottom <= window.y + form->ClientHeight() && at.y >= box.y &&
           bottom <= box.y + form->step2_page()->ScrollOptions->ClientHeight();
  }
  static void wheel(TControl* over, int notches) {
    QWidget* w = over->widget();
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    for (int i = 0; i < std::abs(notches); ++i) {
      QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w, &e);
    }
    Application->ProcessMessages();
  }
  static void save_picture(const char* name) {
    if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
      form_widget()->grab().save(QString(dir) + "/" + name);
  }
  static QWidget* form_widget() { return main_window()->widget(); }
};

}  // namespace

TEST_F(Step2_Options, EveryOptionIsReachableByTheWheelAndReadsWhole) {
  form->item("ButtonOptions")->Click();
  Application->ProcessMessages();
  TScrollBox* box = form->step2_page()->ScrollOptions;
  ASSERT_TRUE(box->Showing());
  const TPoint window = form->ClientToScreen({0, 0});
  EXPECT_LE(box->ClientToScreen({0, 0}).y + box->Height(), window.y + form->ClientHeight())
      << "the panel ends inside the window";
  save_picture("options_top.png");

  // No caption is cut: every box and template is as wide as its caption asks.
  std::vector<TControl*> controls;
  std::vector<TWinControl*> parents{form->step2_page()->PanelOptions};
  while (!parents.empty()) {
    TWinControl* p = parents.back();
    parents.pop_back();
    for (int i = 0; i < p->ControlCount(); ++i) {
      TControl* c = p->Controls(i);
      controls.push_back(c);
      if (auto* w = dynamic_cast<TWinControl*>(c)) parents.push_back(w);
    }
  }
  int captions = 0;
  for (TControl* c : controls) {
    int wanted = -1;
    if (auto* r = dynamic_cast<TRadioButton*>(c)) wanted = r->CaptionWidth();
    if (auto* b = dynamic_cast<TCheckBox*>(c)) wanted = b->CaptionWidth();
    if (wanted < 0 || !c->Visible()) continue;
    ++captions;
    EXPECT_GE(c->Width(), wanted) << win::cp1250_to_utf8(c->Caption());
    EXPECT_LE(c->Left() + c->Width(), c->Parent()->Width()) << win::cp1250_to_utf8(c->Caption());
  }
  EXPECT_GT(captions, 20);

  // The wheel over a template moves the panel down to its last controls, and back up.
  TControl* over = form->step2_page()->CheckHideCols;
  for (TControl* c : controls)
    if (dynamic_cast<TRadioButton*>(c) && c->Visible()) {
      over = c;
      break;
    }
  const int start = box->VertScrollBar.Position();
  wheel(over, -30);
  EXPECT_GT(box->VertScrollBar.Position(), start) << "the wheel moved the panel";
  for (TControl* last : {static_cast<TControl*>(form->step2_page()->btn_save_szablon),
                         static_cast<TControl*>(form->step2_page()->CheckHideCols),
                         static_cast<TControl*>(form->step2_page()->CheckKeepBase)})
    EXPECT_TRUE(shown_whole(last)) << win::cp1250_to_utf8(last->Caption());
  save_picture("options_bottom.png");
  wheel(form->step2_page()->CheckQuickEdit, 30);
  EXPECT_EQ(box->VertScrollBar.Position(), 0);
}

// The sixteen kinds of "Ustaw typ": each picture is the kind's code on its colour; the
// button and its tip show the picture of the kind it repeats.
TEST_F(Step2_Options, TheRowKindPicturesShowTheirCodeOnTheirColour) {
  std::set<QString> seen;
  for (int kind = 0; kind < ROW_KIND_PICTURES; ++kind) {
    SCOPED_TRACE(kind);
    const QImage* picture = form->ImagesLarge->image(IMAGE_ROW_KIND_LARGE + kind);
    ASSERT_NE(picture, nullptr);
    // The tile's colour: the colour the grid gives the kind's rows.
    EXPECT_EQ(dominant_colour(*picture), windows_colour(row_kind_colour(row_type_code(kind), true)));
    // Its code in dark ink in the middle.
    int ink = 0;
    for (int y = 8; y < 24; ++y)
      for (int x = 6; x < 26; ++x) ink += qGray(picture->pixel(x, y)) < 100;
    EXPECT_GT(ink, 5);
    QString bytes;
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x) bytes += QString::number(picture->pixel(x, y), 16);
    EXPECT_TRUE(seen.insert(bytes).second) << "each kind has a picture of its own";
  }

  TdxBarItem* type = form->item("ButtonType");
  TdxBarItem* comment = form->item("ButtonComment");
  comment->Click();
  Application->ProcessMessages();
  EXPECT_EQ(type->LargeImageIndex(), IMAGE_ROW_KIND_LARGE + int(comment->Tag));
  ASSERT_NE(type->ScreenTip, nullptr);
  const QImage tip = type->ScreenTip->HeaderGlyph;
  ASSERT_FALSE(tip.isNull());
  EXPECT_EQ(dominant_colour(tip), windows_colour(row_kind_colour("K", true))) << "the tip shows the kind's picture";
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) {
    form->Ribbon->widget()->grab().save(QString(dir) + "/ribbon_kind_comment.png");
    type->ScreenTip->HeaderGlyph.scaled(64, 64).save(QString(dir) + "/tip_glyph_comment.png");
    auto* drop = dynamic_cast<TdxBarButton*>(type);
    if (drop) {
      drop->DropDown();
      Application->ProcessMessages();
      if (Bar_Popup* popup = form->Manager->open_popup_window()) popup->widget()->grab().save(QString(dir) + "/kinds_menu.png");
      form->Manager->close_popups();
    }
  }
}

namespace {

// A change of an option box or a template radio by one road, the history's steps after it.
enum class Road { mouse, space, bus };

void change_by(TControl* control, Road road) {
  QWidget* w = control->widget();
  switch (road) {
    case Road::mouse: QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2)); break;
    case Road::space:
      w->setFocus();
      QTest::keyClick(w, Qt::Key_Space);
      break;
    case Road::bus: {
      QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(node, nullptr);
      ASSERT_NE(node->actionInterface(), nullptr);
      // A box is ticked, a radio chosen, as a screen reader offers them.
      const QStringList actions = node->actionInterface()->actionNames();
      const QString action = actions.contains(QAccessibleActionInterface::toggleAction())
                                 ? QAccessibleActionInterface::toggleAction()
                                 : QAccessibleActionInterface::pressAction();
      ASSERT_TRUE(actions.contains(action));
      node->actionInterface()->doAction(action);
      break;
    }
  }
  Application->ProcessMessages();
}

}  // namespace

// Space on a focused option box or template radio, or a screen reader's action on it,
// is the change the mouse makes: the table refilled under the new setting, one step of
// the history, and "Cofnij" gives the page back as it was.
TEST_F(Step2_Options, ABoxOrRadioChangedByKeyOrBusIsTheMousesChange) {
  TFormStep2* page = form->step2_page();
  page->ButtonOptionsClick(true);
  Application->ProcessMessages();
  UndoRedoPdf& history = form->undo_history();
  // An option whose change changes the rows, and a template other than the current one.
  TCheckBox* box = nullptr;
  const int rows = page->Grid->RowCount();
  for (TCheckBox* b : page->option_boxes) {
    if (box || !b->Visible()) continue;
    change_by(b, Road::mouse);
    if (page->Grid->RowCount() != rows) box = b;
    form->item("ButtonUndo")->Click();
    Application->ProcessMessages();
  }
  ASSERT_NE(box, nullptr);
  TRadioButton* radio = nullptr;
  for (int i = 0; i < page->GroupTemplate->ControlCount() && !radio; ++i)
    if (auto* r = dynamic_cast<TRadioButton*>(page->GroupTemplate->Controls(i));
        r && r->Visible() && r->Tag != pdf_config()->current_template)
      radio = r;
  ASSERT_NE(radio, nullptr);

  for (TControl* control : {static_cast<TControl*>(box), static_cast<TControl*>(radio)}) {
    SCOPED_TRACE(win::cp1250_to_utf8(control->Caption()));
    const std::string start = page_state();
    const int done = history.current() + 1;  // the steps before the change
    std::string by_mouse;
    for (Road road : {Road::mouse, Road::space, Road::bus}) {
      SCOPED_TRACE(int(road));
      change_by(control, road);
      const std::string after = page_state();
      EXPECT_NE(after, start) << "the table follows the tick";
      if (road == Road::mouse) by_mouse = after;
      EXPECT_EQ(after, by_mouse);
      EXPECT_EQ(history.current(), done) << "one step";
      EXPECT_EQ(history.count(), done + 1);
      EXPECT_TRUE(screen_shows_fresh_render(form_widget(), "options_road"));
      form->item("ButtonUndo")->Click();
      Application->ProcessMessages();
      EXPECT_EQ(page_state(), start);
      // The next road starts where this one did: its step goes with the next change.
    }
  }
  save_picture("options_after_roads.png");
}
