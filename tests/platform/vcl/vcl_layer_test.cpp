#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_inifile.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

using namespace vcl;
using test_support::Temp_Dir;

namespace {

// Counts its deletions, so a test sees who deleted what.
struct Counted_Panel : TPanel {
  Counted_Panel(TComponent* owner, int& deleted) : TPanel(owner), deleted_(deleted) {}
  ~Counted_Panel() override { ++deleted_; }
  int& deleted_;
};

void send_key(QWidget* w, int qt_key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, qt_key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, mods, text);
  QApplication::sendEvent(w, &release);
}

}  // namespace

TEST(Vcl_Ownership, OwnerDeletesComponentsAndParentDeletesChildControls) {
  int deleted = 0;
  auto* form = new TForm(nullptr);
  auto* outer = new Counted_Panel(form, deleted);
  outer->SetParent(form);
  // Owned by the form, parented by the panel: whichever goes first, nothing twice.
  auto* inner = new Counted_Panel(form, deleted);
  inner->SetParent(outer);
  auto* timer = new TTimer(form);
  EXPECT_EQ(form->ComponentCount(), 3);
  delete inner;  // leaves both lists
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(outer->ControlCount(), 0);
  inner = new Counted_Panel(form, deleted);
  inner->SetParent(outer);
  (void)timer;
  delete form;
  EXPECT_EQ(deleted, 3);
}

TEST(Vcl_Align, EdgesTakeTheirStripsAndClientTheRest) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  auto make = [&](TAlign align, int w, int h) {
    auto* p = new TPanel(&form);
    p->SetBounds(0, 0, w, h);
    p->SetParent(&form);
    p->SetAlign(align);
    return p;
  };
  TPanel* top = make(TAlign::alTop, 10, 30);
  TPanel* bottom = make(TAlign::alBottom, 10, 20);
  TPanel* left = make(TAlign::alLeft, 40, 10);
  TPanel* right = make(TAlign::alRight, 50, 10);
  TPanel* client = make(TAlign::alClient, 1, 1);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 180, 300, 200));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 40, 180));
  EXPECT_EQ(right->BoundsRect(), Rect(250, 30, 300, 180));
  EXPECT_EQ(client->BoundsRect(), Rect(40, 30, 250, 180));

  // A border narrows the area; hiding a strip gives its room to the client.
  form.SetBorderWidth(5);
  top->SetVisible(false);
  EXPECT_EQ(client->BoundsRect(), Rect(45, 5, 245, 175));
  form.SetClientWidth(400);
  EXPECT_EQ(right->BoundsRect(), Rect(345, 5, 395, 175));
}

TEST(Vcl_Keys, PipelineRunsPreviewKeyDownKeyPressKeyUpAndHonoursChanges) {
  struct Row {
    const char* name;
    bool preview;
    uint16_t zero_in_form_down;  // form zeroes this key in KeyDown
    uint16_t zero_in_down;       // the edit zeroes this key in KeyDown
    char press_to;               // the edit's KeyPress changes 'a' into this (0: zeroes it)
    std::vector<std::string> expected_calls;
    std::string expected_text;
  };
  const Row rows[] = {
      {"plain", false, 0, 0, 'a', {"down", "press", "up"}, "a"},
      {"preview first", true, 0, 0, 'a', {"form down", "down", "form press", "press", "form up", "up"}, "a"},
      {"zeroed in KeyDown: no KeyPress, nothing typed", false, 0, 'A', 'a', {"down", "up"}, ""},
      {"zeroed by the form", true, 'A', 0, 'a', {"form down", "form up", "up"}, ""},
      {"changed in KeyPress", false, 0, 0, 'b', {"down", "press", "up"}, "b"},
      {"zeroed in KeyPress", false, 0, 0, 0, {"down", "press", "up"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TForm form(nullptr);
    form.KeyPreview = row.preview;
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    std::vector<std::string> calls;
    form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
      calls.push_back("form down");
      if (key == row.zero_in_form_down) key = 0;
    };
    form.OnKeyPress = [&](TObject*, char&) { calls.push_back("form press"); };
    form.OnKeyUp = [&](TObject*, uint16_t&, TShiftState) { calls.push_back("form up"); };
    edit->OnKeyDown = [&](TObject* sender, uint16_t& key, TShiftState) {
      EXPECT_EQ(sender, edit);
      calls.push_back("down");
      if (key == row.zero_in_down) key = 0;
    };
    edit->OnKeyPress = [&](TObject*, char& c) {
      calls.push_back("press");
      if (c == 'a') c = row.press_to;
    };
    edit->OnKeyUp = [&](TObject*, uint16_t&, TShiftState) { calls.push_back("up"); };
    send_key(edit->widget(), Qt::Key_A, "a");
    EXPECT_EQ(calls, row.expected_calls);
    EXPECT_EQ(edit->Text(), row.expected_text);
  }
}

TEST(Vcl_Keys, EnterAndEscapePressDefaultAndCancelButtonsUnlessTheControlWantsThem) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->Default = true;
  ok->ModalResult = mrOk;
  auto* cancel = new TButton(&form);
  cancel->SetParent(&form);
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  form.Show();
  send_key(edit->widget(), Qt::Key_Return, "\r");
  EXPECT_EQ(form.ModalResult(), mrOk);
  send_key(edit->widget(), Qt::Key_Escape, "\x1b");
  EXPECT_EQ(form.ModalResult(), mrCancel);

  // An in-cell editor takes Enter and Tab itself: they reach its KeyPress.
  form.SetModalResult(mrNone);
  edit->WantReturns = true;
  edit->WantTabs = true;
  std::string pressed;
  edit->OnKeyPress = [&](TObject*, char& c) { pressed += c; };
  send_key(edit->widget(), Qt::Key_Return, "\r");
  send_key(edit->widget(), Qt::Key_Tab, "\t");
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(pressed, "\r\t");
}

TEST(Vcl_Events, UnassignedEventsAreSkippedAndSenderComesFirst) {
  TForm form(nullptr);
  auto* box = new TCheckBox(&form);
  box->SetParent(&form);
  box->SetChecked(true);  // no handler: nothing happens
  TObject* seen = nullptr;
  box->OnClick = [&](TObject* sender) { seen = sender; };
  EXPECT_FALSE(static_cast<bool>(form.OnShow));
  box->SetChecked(false);
  EXPECT_EQ(seen, box);
}

TEST(Vcl_Messages, PostedMessagesArriveInOrderThroughWndProc) {
  struct Receiver : TForm {
    using TForm::TForm;
    std::vector<std::pair<unsigned, intptr_t>> got;
    void WndProc(TMessage& m) override { got.emplace_back(m.Msg, m.WParam); }
  };
  Receiver form(nullptr);
  PostMessage(&form, WM_USER + 24, 3);
  PostMessage(&form, WM_USER + 23);
  EXPECT_TRUE(form.got.empty());
  Application->ProcessMessages();
  const std::vector<std::pair<unsigned, intptr_t>> expected = {{WM_USER + 24, 3}, {WM_USER + 23, 0}};
  EXPECT_EQ(form.got, expected);
}

TEST(Vcl_Focus, ExitHandlerThatCallsSetFocusKeepsTheFocus) {
  TForm form(nullptr);
  auto* first = new TEdit(&form);
  first->SetParent(&form);
  auto* second = new TEdit(&form);
  second->SetParent(&form);
  second->SetTop(30);
  form.Show();
  form.widget()->activateWindow();
  first->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(first->Focused());
  int exits = 0;
  first->OnExit = [&](TObject*) {
    if (++exits == 1) first->SetFocus();
  };
  second->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(first->Focused());
}

TEST(Vcl_IniFile, ValuesSurviveARoundTripAndNamesIgnoreCase) {
  Temp_Dir dir;
  const std::string path = dir.file("test.ini");
  {
    TIniFile ini(path);
    ASSERT_TRUE(ini.WriteString("Windows", "Dialog", "10, 20, 300, 200, 0").ok());
    ASSERT_TRUE(ini.WriteInteger("Grids", "Width", -5).ok());
    ASSERT_TRUE(ini.WriteString("Windows", "Polish", "\xA3\xF3" "d\x9F").ok());
    ASSERT_TRUE(ini.WriteString("Windows", "Broken", "a\r\nb").ok());
  }
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("windows", "DIALOG", ""), "10, 20, 300, 200, 0");
  EXPECT_EQ(ini.ReadInteger("Grids", "Width", 0), -5);
  EXPECT_EQ(ini.ReadString("Windows", "Polish", ""), "\xA3\xF3" "d\x9F");
  EXPECT_EQ(ini.ReadString("Windows", "Broken", ""), "a  b");
  EXPECT_EQ(ini.ReadString("Windows", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("Windows", "Dialog", 7), 7);  // not a number
  ASSERT_TRUE(ini.DeleteKey("Windows", "Dialog").ok());
  EXPECT_FALSE(ini.ValueExists("Windows", "Dialog"));

  TIniFile unwritable(dir.file("no/such/folder/x.ini"));
  EXPECT_FALSE(unwritable.WriteString("a", "b", "c").ok());
}
