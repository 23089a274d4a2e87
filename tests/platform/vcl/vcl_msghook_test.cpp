// The application's message hook: key-down, wheel and mouse-move events of the main
// window's controls reach Application->OnMessage first, as the messages Windows queues;
// Handled stops them; other windows and embedded foreign widgets are left alone.
#include "platform/vcl/vcl_msghook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QSpinBox>
#include <QWheelEvent>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"

using namespace vcl;

namespace {

// A main window with one control of each kind the tests need, and a log for each side: seen holds
// what the hook got, control_saw what reached the controls afterwards. Setting handle makes the
// hook stop the messages that follow.
struct Main_Window {
  TForm form{nullptr};
  TEdit* edit = new TEdit(&form);
  TPaintBox* box = new TPaintBox(&form);
  TPanel* panel = new TPanel(&form);
  std::vector<TMessage> seen;
  bool handle = false;
  std::vector<std::string> control_saw;

  Main_Window() {
    edit->SetParent(&form);
    box->SetParent(&form);
    box->SetBounds(0, 40, 200, 100);
    panel->SetParent(&form);
    panel->SetBounds(0, 150, 200, 100);
    form.SetBounds(0, 0, 300, 300);
    // Tells the application which window is the main one; the hook looks only at that window's
    // controls.
    Application->MainForm = &form;
    form.Show();
    form.widget()->activateWindow();
    edit->SetFocus();
    Application->ProcessMessages();
    // Assigned after the window is shown and its pending events are done, so that seen starts out
    // empty.
    Application->OnMessage = [this](TMessage& m, bool& handled) {
      seen.push_back(m);
      handled = handle;
    };
    edit->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { control_saw.push_back("key " + std::to_string(key)); };
    box->OnMouseMove = [this](TObject*, TShiftState, int x, int y) {
      control_saw.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
  }
  // Application outlives this object, and its handler holds a pointer to it. Both are taken back,
  // or a later test would call into a window that is gone.
  ~Main_Window() {
    Application->OnMessage = nullptr;
    Application->MainForm = nullptr;
  }
};

void press(QWidget* w, int qt_key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, qt_key, mods);
  QApplication::sendEvent(w, &e);
}

// The turn is given as an angle, 120 for one notch, with an empty pixel distance. A negative value
// turns towards the user.
void wheel(QWidget* w, QPoint at, int delta) {
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                false);
  QApplication::sendEvent(w, &e);
}

// A move is caused by no button, but the left one is given as held, which must show up in the
// message.
void move(QWidget* w, QPoint at) {
  QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(Message_Hook, KeyDownComesFirstAndHandledStopsIt) {
  Main_Window m;
  ASSERT_EQ(QApplication::focusWidget(), m.edit->widget());
  // Key 40 is VK_DOWN, the code the edit gets when the hook lets the key through. When handled,
  // its log stays empty.
  const struct {
    const char* name;
    bool handle;
    std::vector<std::string> control_saw;
  } rows[] = {{"left alone: the edit hears it", false, {"key 40"}}, {"handled: it stops", true, {}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    m.seen.clear();
    m.control_saw.clear();
    m.handle = r.handle;
    press(m.edit->widget(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(m.seen.size(), 1u);
    EXPECT_EQ(m.seen[0].Msg, unsigned(WM_KEYDOWN));
    EXPECT_EQ(m.seen[0].WParam, VK_DOWN);
    // Here LParam carries the shift state, not the repeat count and scan code that Windows puts
    // there.
    EXPECT_EQ(m.seen[0].LParam, intptr_t(ssShift));
    EXPECT_EQ(m.control_saw, r.control_saw);
  }
}

TEST(Message_Hook, WheelAndMouseMoveCarryTheirPlaces) {
  Main_Window m;
  wheel(m.box->widget(), QPoint(20, 30), -120);
  ASSERT_EQ(m.seen.size(), 1u);
  EXPECT_EQ(m.seen[0].Msg, unsigned(WM_MOUSEWHEEL));
  // The turn is in the high word, which is unsigned: -120 is stored as 65416, and the cast gives
  // the sign back.
  EXPECT_EQ(int16_t(HIWORD(m.seen[0].WParam)), -120);
  const QPoint g = m.box->widget()->mapToGlobal(QPoint(20, 30));
  // The wheel carries a screen position, unlike the mouse move below, which is relative to the
  // control. The cast keeps screen places left of or above the origin negative.
  EXPECT_EQ(int16_t(LOWORD(m.seen[0].LParam)), g.x());
  EXPECT_EQ(int16_t(HIWORD(m.seen[0].LParam)), g.y());

  m.seen.clear();
  move(m.box->widget(), QPoint(15, 25));
  ASSERT_EQ(m.seen.size(), 1u);
  EXPECT_EQ(m.seen[0].Msg, unsigned(WM_MOUSEMOVE));
  EXPECT_EQ(m.seen[0].WParam, intptr_t(MK_LBUTTON));
  // The same point that was sent, 15 and 25, with no shift to the form or the screen.
  EXPECT_EQ(m.seen[0].LParam, MAKELPARAM(15, 25));
  EXPECT_EQ(m.control_saw, std::vector<std::string>{"move 15,25"});

  m.seen.clear();
  m.control_saw.clear();
  m.handle = true;
  move(m.box->widget(), QPoint(16, 26));
  // The hook still sees the message that it stops.
  EXPECT_EQ(m.seen.size(), 1u);
  EXPECT_TRUE(m.control_saw.empty()) << "handled: the box never sees it";
}

TEST(Message_Hook, OtherWindowsAndForeignWidgetsKeepTheirEvents) {
  Main_Window m;
  // A second top-level form that is not the application's MainForm, with an edit of the same class
  // as the main window's.
  TForm dialog(nullptr);
  TEdit* dialog_edit = new TEdit(&dialog);
  dialog_edit->SetParent(&dialog);
  dialog.Show();
  dialog.widget()->activateWindow();
  dialog_edit->SetFocus();
  Application->ProcessMessages();
  press(dialog_edit->widget(), Qt::Key_Up);
  wheel(dialog_edit->widget(), QPoint(3, 3), 120);
  EXPECT_TRUE(m.seen.empty()) << "a dialog's edit keeps its keys and wheel";

  // A spin box that a control embeds (as the ribbon does) keeps its arrows.
  m.form.widget()->activateWindow();
  // A plain Qt widget inside the panel's widget, with no control of the layer behind it. The
  // panel's widget is its parent and deletes it.
  auto* spin = new QSpinBox(m.panel->widget());
  spin->show();
  spin->setFocus();
  Application->ProcessMessages();
  m.seen.clear();
  press(spin, Qt::Key_Up);
  EXPECT_TRUE(m.seen.empty());
  // The step from 0 to 1 shows that the key really reached the spin box and was not merely missing
  // from the log.
  EXPECT_EQ(spin->value(), 1);
}

TEST(Message_Hook, AWheelPassedUpToTheParentsCountsOnce) {
  Main_Window m;
  // The panel ignores the wheel, so Qt offers it to the form too.
  QWheelEvent e(QPointF(10, 10), m.panel->widget()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(m.panel->widget(), &e);
  // One turn of the wheel is one message, however many parents are offered the event on its way
  // up.
  EXPECT_EQ(m.seen.size(), 1u);
  // The form's own delivery of the same wheel, as the propagation makes it, is not a second one.
  QWheelEvent up(m.panel->widget()->mapTo(m.form.widget(), QPointF(10, 10)), e.globalPosition(), QPoint(),
                 QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  TMessage msg;
  // Asks the translation directly. The event has the same screen position and turn as the first,
  // with only its local point mapped to the form, and false means that no message comes of it.
  EXPECT_FALSE(message_for_event(m.form.widget(), &up, msg));
}

// A hook synthesises the leave of the control it last saw under the mouse; Qt's own
// leave may come before or after it. OnMouseLeave runs once for every enter.
TEST(Message_Hook, MouseLeaveRunsOncePerEnterWhicheverLeaveComesFirst) {
  struct Row {
    const char* name;
    std::vector<const char*> events;  // "enter", "qt leave", "hook leave"
    int leaves;
  };
  // In the last row the first enter is closed by the hook and the second by Qt; the hook leave
  // after that finds no enter open, so the total is 2.
  const Row rows[] = {
      {"Qt's leave first", {"enter", "qt leave", "hook leave"}, 1},
      {"the hook's first", {"enter", "hook leave", "qt leave"}, 1},
      {"no enter, no leave", {"hook leave", "qt leave"}, 0},
      {"each enter its leave", {"enter", "hook leave", "enter", "qt leave", "hook leave"}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TForm form(nullptr);
    // On the stack after the form and so destroyed before it, which lets the panel leave the form
    // while that still exists.
    TPanel panel(&form);
    panel.SetParent(&form);
    int leaves = 0;
    panel.OnMouseLeave = [&](TObject*) { ++leaves; };
    for (const char* e : row.events) {
      // Compared as text; the bare pointers would compare addresses.
      const std::string_view event = e;
      if (event == "enter") {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), panel.widget()->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(panel.widget(), &enter);
      } else if (event == "qt leave") {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(panel.widget(), &leave);
      } else {
        // Stands for the leave that a hook makes up: it comes as a message to the control and not
        // as a Qt event.
        panel.Perform(CM_MOUSELEAVE);
      }
    }
    EXPECT_EQ(leaves, row.leaves);
  }
}
