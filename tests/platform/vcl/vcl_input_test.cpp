// Keys, mouse and focus as the controls hear them: the order of the VCL's handlers,
// fed with the key and mouse events Qt gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "support/widget_events.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

using Calls = std::vector<std::string>;

// At least two upper-case digits, zero-filled: 0x9 gives "09" and 0xBC gives "BC", which is how
// the expected lists below spell keys and bytes. The buffer has room for seven digits; snprintf
// cuts off anything longer.
std::string hex(unsigned v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", v);
  return buffer;
}

// A shown form with an edit that has the focus and a button after it.
struct Input_Edit_Form {
  // Members are initialised in the order they are declared, so the form has to stand before the
  // controls whose constructors take its address as their owner.
  TForm form{nullptr};
  TEdit* edit = new TEdit(&form);
  TButton* next = new TButton(&form);
  // Shared by the form's and the edit's handlers, so a single comparison checks the order between
  // them as well as the values.
  Calls calls;

  // The controls get their parent before the form is shown, and the focus is asked for once the
  // window is there and activated. The message pass lets the activation settle, so that a key sent
  // by a test meets an edit that already has the focus.
  Input_Edit_Form() {
    edit->SetParent(&form);
    next->SetParent(&form);
    next->SetTop(40);
    form.Show();
    form.widget()->activateWindow();
    edit->SetFocus();
    Application->ProcessMessages();
  }
  // Records KeyDown and KeyPress of the edit and the form's previews.
  void record() {
    // These form handlers are set even where KeyPreview is left alone. The expected lists of those
    // tests have no "form" entries, so they also check that a form without preview stays silent.
    form.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { calls.push_back("form down " + hex(key)); };
    // The cast matters where char is signed: byte B9 would otherwise widen to FFFFFFB9 and be
    // logged as "FFFFFFB" after the cut in hex().
    form.OnKeyPress = [this](TObject*, char& c) { calls.push_back("form press " + hex(uint8_t(c))); };
    edit->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) { calls.push_back("down " + hex(key)); };
    edit->OnKeyPress = [this](TObject*, char& c) { calls.push_back("press " + hex(uint8_t(c))); };
  }
};

}  // namespace

// Each row sends one key and checks two numbers that are easily confused: KeyDown reports the
// virtual key, KeyPress the Windows-1250 byte of the text. For a with ogonek the event carries key
// 0x104 and the UTF-8 bytes C4 85; the edit must report key 41, that of the letter A, and then
// byte B9.
TEST(Vcl_Keys, TypedCharactersGiveTheirKeysAndWindows1250Bytes) {
  struct Row {
    const char* name;
    int qt_key;
    Qt::KeyboardModifiers mods;
    const char* utf8;
    Calls expected;
    std::string expected_text;  // Windows-1250
  };
  // The modifier decides between keys that type the same character: a comma is BC on the main
  // block and 6E on the keypad, with byte 2C both times. The last two rows are the edges: the
  // section sign has no virtual key, so KeyPress comes alone, and a Cyrillic letter has no byte in
  // the code page, so no handler runs and the text stays empty.
  const Row rows[] = {
      {"comma", Qt::Key_Comma, Qt::NoModifier, ",", {"down BC", "press 2C"}, ","},
      {"full stop", Qt::Key_Period, Qt::NoModifier, ".", {"down BE", "press 2E"}, "."},
      {"a with ogonek (AltGr+A)", 0x104, Qt::NoModifier, "\xC4\x85", {"down 41", "press B9"}, "ą"_cp},
      {"l with stroke (AltGr+L)", 0x141, Qt::NoModifier, "\xC5\x82", {"down 4C", "press B3"}, "ł"_cp},
      {"o acute (AltGr+O)", Qt::Key_Oacute, Qt::NoModifier, "\xC3\xB3", {"down 4F", "press F3"}, "ó"_cp},
      {"keypad asterisk", Qt::Key_Asterisk, Qt::KeypadModifier, "*", {"down 6A", "press 2A"}, "*"},
      {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "5", {"down 65", "press 35"}, "5"},
      {"keypad comma is the decimal key", Qt::Key_Comma, Qt::KeypadModifier, ",", {"down 6E", "press 2C"}, ","},
      {"minus of the main block", Qt::Key_Minus, Qt::NoModifier, "-", {"down BD", "press 2D"}, "-"},
      {"shifted digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", {"down 31", "press 21"}, "!"},
      {"a key without a virtual key still types", Qt::Key_section, Qt::NoModifier, "\xC2\xA7", {"press A7"}, "§"_cp},
      {"a character outside Windows-1250 is dropped", 0x416, Qt::NoModifier, "\xD0\xB6", {}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new form for every row, so the text and the log start empty.
    Input_Edit_Form f;
    f.record();
    send_key(f.edit->widget(), row.qt_key, QString::fromUtf8(row.utf8), row.mods);
    EXPECT_EQ(f.calls, row.expected);
    EXPECT_EQ(f.edit->Text(), row.expected_text);
  }
}

// All seven keys go to one edit, so this checks that the text builds up in order when main-block,
// keypad and accented keys are mixed. Each accented letter must end up as a single byte.
TEST(Vcl_Keys, ANumberWithPolishLettersTypesWhole) {
  Input_Edit_Form f;
  struct Key {
    int qt_key;
    Qt::KeyboardModifiers mods;
    const char* utf8;
  };
  const Key keys[] = {{Qt::Key_1, Qt::NoModifier, "1"},        {Qt::Key_Comma, Qt::NoModifier, ","},
                      {Qt::Key_5, Qt::NoModifier, "5"},        {Qt::Key_Period, Qt::NoModifier, "."},
                      {0x104, Qt::NoModifier, "\xC4\x85"},     {Qt::Key_Oacute, Qt::NoModifier, "\xC3\xB3"},
                      {Qt::Key_Asterisk, Qt::KeypadModifier, "*"}};
  for (const Key& k : keys) send_key(f.edit->widget(), k.qt_key, QString::fromUtf8(k.utf8), k.mods);
  EXPECT_EQ(f.edit->Text(), "1,5.ąó*"_cp);
}

TEST(Vcl_Keys, DialogKeysGoToTheFormUnlessTheControlWantsThem) {
  struct Row {
    const char* name;
    int qt_key;
    Qt::KeyboardModifiers mods;
    const char* text;
    bool default_button, cancel_button;
    // A plain function pointer, so the lambdas in the rows cannot capture; what they change comes
    // in through the edit.
    void (*want)(TEdit&);
    Calls expected;
    TModalResult expected_result;
    // True when the button after the edit must have the focus at the end.
    bool focus_moves;
  };
  auto none = [](TEdit&) {};
  // An empty expected list means the form took the key and the edit saw neither KeyDown nor
  // KeyPress. With the edit and one button as tab stops, Shift+Tab from the edit wraps round to
  // the button, the same place Tab leads to. The arrow rows give "down 28" without a press because
  // an arrow types nothing, while Ctrl+Tab must still give character 09 although its event carries
  // no text.
  const Row rows[] = {
      {"Enter presses the default button", Qt::Key_Return, Qt::NoModifier, "\r", true, false, none, {}, mrOk, false},
      {"Enter without a default button reaches the control", Qt::Key_Return, Qt::NoModifier, "\r", false, true, none,
       {"down 0D", "press 0D"}, mrNone, false},
      {"Enter wanted", Qt::Key_Return, Qt::NoModifier, "\r", true, false, [](TEdit& e) { e.WantReturns = true; },
       {"down 0D", "press 0D"}, mrNone, false},
      {"Escape presses the cancel button", Qt::Key_Escape, Qt::NoModifier, "\x1b", true, true, none, {}, mrCancel,
       false},
      {"Escape without a cancel button reaches the control", Qt::Key_Escape, Qt::NoModifier, "\x1b", true, false,
       none, {"down 1B", "press 1B"}, mrNone, false},
      {"Escape wanted with all keys", Qt::Key_Escape, Qt::NoModifier, "\x1b", true, true,
       [](TEdit& e) { e.WantAllKeys = true; }, {"down 1B", "press 1B"}, mrNone, false},
      {"Tab moves on", Qt::Key_Tab, Qt::NoModifier, "\t", false, false, none, {}, mrNone, true},
      {"Shift+Tab moves back (round the end)", Qt::Key_Backtab, Qt::ShiftModifier, "", false, false, none, {}, mrNone,
       true},
      {"Tab wanted", Qt::Key_Tab, Qt::NoModifier, "\t", false, false, [](TEdit& e) { e.WantTabs = true; },
       {"down 09", "press 09"}, mrNone, false},
      {"Tab wanted with all keys", Qt::Key_Tab, Qt::NoModifier, "\t", false, false,
       [](TEdit& e) { e.WantAllKeys = true; }, {"down 09", "press 09"}, mrNone, false},
      {"an edit wants its arrows", Qt::Key_Down, Qt::NoModifier, "", false, false, none, {"down 28"}, mrNone, false},
      {"an arrow not wanted moves on", Qt::Key_Down, Qt::NoModifier, "", false, false,
       [](TEdit& e) { e.WantArrows = false; }, {}, mrNone, true},
      {"Ctrl+Tab is no dialog key", Qt::Key_Tab, Qt::ControlModifier, "", false, false, none, {"down 09", "press 09"},
       mrNone, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Input_Edit_Form f;
    f.next->Default = row.default_button;
    // Set in every row, also where the button is not the default, so a button pressed by mistake
    // shows up as mrOk instead of the expected mrNone.
    f.next->ModalResult = mrOk;
    if (row.cancel_button) {
      auto* cancel = new TButton(&f.form);
      cancel->SetParent(&f.form);
      cancel->SetTop(80);
      // Kept out of the tab order, so the edit and the first button remain the two stops.
      cancel->SetTabStop(false);
      cancel->Cancel = true;
      cancel->ModalResult = mrCancel;
    }
    row.want(*f.edit);
    f.record();
    send_key(f.edit->widget(), row.qt_key, QString::fromUtf8(row.text), row.mods);
    // Lets whatever the key has queued run before the modal result and the focus are read.
    Application->ProcessMessages();
    EXPECT_EQ(f.calls, row.expected);
    EXPECT_EQ(f.form.ModalResult(), row.expected_result);
    EXPECT_EQ(f.next->Focused(), row.focus_moves);
  }
}

TEST(Vcl_Keys, HandlersChangeOrZeroKeysAndCharacters) {
  struct Row {
    const char* name;
    bool preview;
    bool form_zeroes_down, edit_zeroes_down;
    char press_to;  // the edit's KeyPress turns 'a' into this (0: zeroes it)
    Calls expected;
    std::string expected_text;
  };
  // Zeroing KeyDown does not hold back the character: "press 61" and "up 41" still follow, and the
  // letter is typed. When the form zeroes the key, the edit misses its KeyDown but still gets
  // KeyPress and KeyUp. It is KeyPress that decides the text: 'b' replaces the letter and 0 types
  // nothing.
  const Row rows[] = {
      {"plain", false, false, false, 'a', {"down 41", "press 61", "up 41"}, "a"},
      {"the previewing form first", true, false, false, 'a',
       {"form down 41", "down 41", "form press 61", "press 61", "form up 41", "up 41"}, "a"},
      {"a zeroed KeyDown is still followed by KeyPress", false, false, true, 'a', {"down 41", "press 61", "up 41"},
       "a"},
      {"zeroed by the form: the control's KeyDown is skipped", true, true, false, 'a',
       {"form down 41", "form press 61", "press 61", "form up 41", "up 41"}, "a"},
      {"changed in KeyPress", false, false, false, 'b', {"down 41", "press 61", "up 41"}, "b"},
      {"zeroed in KeyPress", false, false, false, 0, {"down 41", "press 61", "up 41"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Input_Edit_Form f;
    // The handlers set below replace three of the four from record(); the form's OnKeyPress stays
    // in use and supplies the "form press" entries.
    f.record();
    f.form.KeyPreview = row.preview;
    // The key is logged before it is zeroed, so the log shows what arrived. The zero goes back to
    // the caller through the reference.
    f.form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
      f.calls.push_back("form down " + hex(key));
      if (row.form_zeroes_down) key = 0;
    };
    f.form.OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) { f.calls.push_back("form up " + hex(key)); };
    f.edit->OnKeyDown = [&](TObject* sender, uint16_t& key, TShiftState) {
      EXPECT_EQ(sender, f.edit);
      f.calls.push_back("down " + hex(key));
      if (row.edit_zeroes_down) key = 0;
    };
    f.edit->OnKeyPress = [&](TObject*, char& c) {
      f.calls.push_back("press " + hex(uint8_t(c)));
      // Logged first and changed afterwards, which is why the rows for 'b' and 0 still expect
      // "press 61".
      if (c == 'a') c = row.press_to;
    };
    f.edit->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) { f.calls.push_back("up " + hex(key)); };
    send_key(f.edit->widget(), Qt::Key_A, "a");
    EXPECT_EQ(f.calls, row.expected);
    EXPECT_EQ(f.edit->Text(), row.expected_text);
  }
}

// Right is zeroed, so the caret must stay at 0. End passes the same handler untouched and moves it
// to 2, which proves that the widget does react to keys and that the first check means something.
TEST(Vcl_Keys, AZeroedNavigationKeyLeavesTheWidgetAlone) {
  Input_Edit_Form f;
  f.edit->SetText("ab");
  f.edit->SetSelStart(0);
  f.edit->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RIGHT) key = 0;
  };
  send_key(f.edit->widget(), Qt::Key_Right, "");
  EXPECT_EQ(f.edit->SelStart(), 0);
  send_key(f.edit->widget(), Qt::Key_End, "");
  EXPECT_EQ(f.edit->SelStart(), 2);
}

TEST(Vcl_Keys, WndProcSeesTypedKeysAndAPostedCharacterIsTyped) {
  // Swallows '+' as a grid does, and records what passes.
  struct Plus_Eater : TEdit {
    using TEdit::TEdit;
    Calls seen;
    // Sees each message before the edit's own handling. Returning without the inherited call keeps
    // '+' from OnKeyPress and from the text; everything else has to be passed on or the edit would
    // stop working.
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_KEYDOWN) seen.push_back("WM_KEYDOWN " + hex(unsigned(m.WParam)));
      if (m.Msg == WM_CHAR) {
        seen.push_back("WM_CHAR " + hex(unsigned(m.WParam)));
        if (m.WParam == '+') {
          m.WParam = 0;
          return;
        }
      }
      TEdit::WndProc(m);
    }
  };
  TForm form(nullptr);
  auto* edit = new Plus_Eater(&form);
  edit->SetParent(&form);
  std::string pressed;
  edit->OnKeyPress = [&](TObject*, char& c) { pressed += c; };
  send_key(edit->widget(), Qt::Key_Plus, "+");
  send_key(edit->widget(), Qt::Key_X, "x");
  // A posted message waits in the queue, so the text is still "x" on the next line and gains the
  // letter once messages are processed. No key goes with it: the expected list ends with WM_CHAR
  // B3 and has no WM_KEYDOWN before it.
  PostMessage(edit, WM_CHAR, 0xB3);  // ł
  EXPECT_EQ(edit->Text(), "x");
  Application->ProcessMessages();
  const Calls expected = {"WM_KEYDOWN BB", "WM_CHAR 2B", "WM_KEYDOWN 58", "WM_CHAR 78", "WM_CHAR B3"};
  EXPECT_EQ(edit->seen, expected);
  EXPECT_EQ(pressed, "xł"_cp);
  EXPECT_EQ(edit->Text(), "xł"_cp);
}

TEST(Vcl_Mouse, ADoubleClickComesOnceInTheVclOrder) {
  struct Row {
    const char* name;
    Qt::MouseButton button;
    Calls expected;
  };
  // For the left button the click follows the first release, and OnDblClick comes before the
  // second OnMouseDown, which carries ssDouble. The second release gives "up" without another
  // click.
  const Row rows[] = {
      {"left", Qt::LeftButton, {"down", "up", "click", "dblclick", "down(dbl)", "up"}},
      {"right: no clicks", Qt::RightButton, {"down", "up", "down(dbl)", "up"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    form.Show();
    Calls calls;
    panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
      calls.push_back(s & ssDouble ? "down(dbl)" : "down");
    };
    panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { calls.push_back("up"); };
    panel->OnClick = [&](TObject*) { calls.push_back("click"); };
    panel->OnDblClick = [&](TObject*) { calls.push_back("dblclick"); };
    // What a window system sends for a double click: the second press comes as the
    // double click.
    const QPointF at(10, 10);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      // Qt reports the buttons still held after the event, so a release lists none, while the
      // button that caused it is passed separately.
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(row.button);
      QMouseEvent e(type, at, panel->widget()->mapToGlobal(at), row.button, held, Qt::NoModifier);
      // sendEvent delivers at once and leaves ownership with the caller, so the event can live on
      // the stack and the log is complete when the loop ends.
      QApplication::sendEvent(panel->widget(), &e);
    }
    EXPECT_EQ(calls, row.expected);
  }
}

namespace {

// A shown form with two edits, the first focused, that logs OnEnter and OnExit.
struct Focus_Form {
  TForm form{nullptr};
  TEdit* first = new TEdit(&form);
  TEdit* second = new TEdit(&form);
  Calls log;

  // The handlers are attached last, after the first edit has its focus, so the set-up leaves no
  // "enter first" in the log.
  Focus_Form() {
    first->SetParent(&form);
    second->SetParent(&form);
    second->SetTop(30);
    form.Show();
    form.widget()->activateWindow();
    first->SetFocus();
    Application->ProcessMessages();
    for (TEdit* e : {first, second}) {
      const std::string name = e == first ? "first" : "second";
      // The name is captured by value because the loop's string is gone by the time the handler
      // runs.
      e->OnEnter = [this, name](TObject*) { log.push_back("enter " + name); };
      e->OnExit = [this, name](TObject*) { log.push_back("exit " + name); };
    }
  }
};

}  // namespace

TEST(Vcl_Focus, EnterAndExitOnlyForMovesBetweenControls) {
  struct Row {
    const char* name;
    void (*act)(Focus_Form&);
    Calls expected;
    // One flag for two checks: it tells which edit must be focused and also which one the form
    // must name as its ActiveControl.
    bool first_keeps_focus;
  };
  const Row rows[] = {
      {"SetFocus on another control", [](Focus_Form& f) { f.second->SetFocus(); }, {"exit first", "enter second"},
       false},
      {"Tab", [](Focus_Form& f) { send_key(f.first->widget(), Qt::Key_Tab, "\t"); }, {"exit first", "enter second"},
       false},
      {"ActiveControl set", [](Focus_Form& f) { f.form.SetActiveControl(f.second); }, {"exit first", "enter second"},
       false},
      {"another window comes and goes",
       [](Focus_Form& f) {
         // The second window lives only inside this step. The focus goes to its edit and comes
         // back, yet the first form must log nothing, since no move took place between its own
         // controls.
         TForm other(nullptr);
         auto* edit = new TEdit(&other);
         edit->SetParent(&other);
         other.Show();
         other.widget()->activateWindow();
         edit->SetFocus();
         Application->ProcessMessages();
         other.Hide();
         f.form.widget()->activateWindow();
       },
       {}, true},
      {"a pop-up menu opens and closes",
       [](Focus_Form& f) {
         QMenu menu;
         menu.addAction(QStringLiteral("x"));
         // popup() returns at once, unlike exec(), so the step can let the menu open and then
         // close it itself.
         menu.popup(f.form.widget()->mapToGlobal(QPoint(5, 5)));
         Application->ProcessMessages();
         menu.close();
       },
       {}, true},
      {"an exit that keeps the focus touches no other control",
       [](Focus_Form& f) {
         // Replaces the logging handler with one that also takes the focus back. The second edit's
         // OnEnter must then not run, and the first must not log an "enter" of its own.
         f.first->OnExit = [&f](TObject*) {
           f.log.push_back("exit first");
           f.first->SetFocus();
         };
         f.second->SetFocus();
       },
       {"exit first"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Focus_Form f;
    // Every row starts from this state; without it the expected lists would mean nothing, so the
    // test stops here instead of reporting misleading differences.
    ASSERT_TRUE(f.first->Focused());
    row.act(f);
    Application->ProcessMessages();
    // A second pass handles work that was queued while the first one ran.
    Application->ProcessMessages();
    EXPECT_EQ(f.log, row.expected);
    EXPECT_EQ(f.first->Focused(), row.first_keeps_focus);
    EXPECT_EQ(f.form.ActiveControl(), row.first_keeps_focus ? f.first : f.second);
  }
}

TEST(Vcl_Focus, ActiveControlOfAHiddenFormTakesTheFocusWhenShown) {
  TForm form(nullptr);
  auto* first = new TEdit(&form);
  first->SetParent(&form);
  auto* second = new TEdit(&form);
  second->SetParent(&form);
  second->SetTop(30);
  // Set while the form is hidden, so it can only be remembered for now. The second edit is chosen
  // because the first, parented earlier, would hide a form that simply focuses its first control.
  form.SetActiveControl(second);
  EXPECT_EQ(form.ActiveControl(), second);
  form.Show();
  form.widget()->activateWindow();
  Application->ProcessMessages();
  EXPECT_TRUE(second->Focused());
  // A deleted control is forgotten.
  delete second;
  // The form must give null here, not a pointer to the deleted edit.
  EXPECT_EQ(form.ActiveControl(), nullptr);
}
