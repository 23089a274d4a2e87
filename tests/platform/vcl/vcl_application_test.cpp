// The application object's services to the program: hints "short|long" through one
// reused window, the show-hint event, exceptions shown in a box, the program's path;
// and the status bar and radio buttons of the main window's drop-downs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QWidget>
#include <filesystem>
#include <stdexcept>

#include "platform/vcl/vcl_comctrls.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"

using namespace vcl;

TEST(Hint_Parts, ShortAndLong) {
  struct Row {
    const char* name;
    const char* hint;
    const char* short_part;
    const char* long_part;
  };
  // Each row gives the hint and the two parts expected from it. The split is at the first bar:
  // "a|b|c" gives "a" and "b|c". Without a bar both functions return the whole text, while a
  // leading bar leaves the short part empty and does not fall back to the long one.
  const Row rows[] = {
      {"both parts", "Open|Opens a file", "Open", "Opens a file"},
      {"no bar: the whole text is both", "Open", "Open", "Open"},
      {"only a long part", "|Opens", "", "Opens"},
      {"a second bar belongs to the long part", "a|b|c", "a", "b|c"},
      {"empty", "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GetShortHint(row.hint), row.short_part);
    EXPECT_EQ(GetLongHint(row.hint), row.long_part);
  }
}

// Gives each test a shown form with one button whose hints are switched on. The hint state itself
// lives in the global Application, so it outlasts the fixture and has to be reset after each test.
class Application_Hints : public ::testing::Test {
protected:
  void SetUp() override {
    form.SetBounds(10, 10, 200, 100);
    button.SetParent(&form);
    button.SetShowHint(true);
    form.Show();
  }
  void TearDown() override {
    // A handler set by a test captures that test's locals by reference, so it must be gone before
    // another test activates a hint.
    Application->OnShowHint = nullptr;
    Application->CancelHint();
  }
  // The form is declared before the button because members are destroyed in reverse order: the
  // button goes first, while its owner and parent still exists.
  TForm form{nullptr};
  TButton button{&form};
};

TEST_F(Application_Hints, WithoutAHandlerTheShortPartShowsInOneReusedWindow) {
  button.SetHint("Open|Opens an existing file");
  // What Qt sends after its pause reaches the application's hint, not Qt's tool tip.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button.widget()->mapToGlobal(QPoint(5, 5)));
  // sendEvent delivers synchronously, so the window can be checked on the next lines without
  // waiting for a timer or running the event loop.
  QCoreApplication::sendEvent(button.widget(), &help);
  THintWindow* window = Application->hint_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsHintShown());
  EXPECT_EQ(window->Caption(), "Open");
  // Leaving the control takes it away; the next hint uses the same window.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(button.widget(), &leave);
  EXPECT_FALSE(window->IsHintShown());
  button.SetHint("Save");
  Application->ActivateHint(&button, {50, 50});
  EXPECT_EQ(Application->hint_window(), window);
  EXPECT_EQ(window->Caption(), "Save");
  // The top edge is 20 below the y passed in: 50 + 20 = 70.
  EXPECT_EQ(window->Top(), 70) << "below the cursor";
}

TEST_F(Application_Hints, TheShowHintEventMayRewriteOrRefuse) {
  button.SetHint("Open|Opens");
  TControl* seen = nullptr;
  // The handler receives the short part, "Open" rather than "Open|Opens", and changes text and
  // can_show through references.
  Application->OnShowHint = [&](std::string& text, bool& can_show, THintInfo& info) {
    seen = info.HintControl;
    // This must come before the brackets are added; afterwards the text would be "[Refused]" and
    // the comparison would never refuse.
    can_show = text != "Refused";
    text = "[" + text + "]";
  };
  Application->ActivateHint(&button, {0, 0});
  EXPECT_EQ(seen, &button);
  ASSERT_NE(Application->hint_window(), nullptr);
  EXPECT_EQ(Application->hint_window()->Caption(), "[Open]");
  button.SetHint("Refused");
  Application->ActivateHint(&button, {0, 0});
  // The first hint already created the window, so a refusal shows as a hidden window and not as a
  // null pointer.
  EXPECT_FALSE(Application->hint_window()->IsHintShown());
}

TEST(Application_Object, ExceptionsGoToABoxTitledByTheProgram) {
  std::vector<std::pair<std::string, std::string>> boxes;
  // The hook collects the boxes instead of showing them. It captures a local vector, so the
  // previous hook is put back before the test ends.
  const auto previous = TApplication::set_exception_box_hook(
      [&](const std::string& title, const std::string& text) { boxes.emplace_back(title, text); });
  Application->Title = "Vessaro";
  Application->ShowException(std::runtime_error("Out of paper"));
  Application->HandleException(std::make_exception_ptr(std::runtime_error("Lost.")));
  // An int is not a std::exception and has no message to read, yet a box is still raised, with
  // empty text.
  Application->HandleException(std::make_exception_ptr(42));
  TApplication::set_exception_box_hook(previous);
  // "Out of paper" gains a final period, while "Lost." already has one and stays as it is.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Vessaro", "Out of paper."}, {"Vessaro", "Lost."}, {"Vessaro", ""}};
  EXPECT_EQ(boxes, expected);
}

TEST(Application_Object, ExeNameIsTheProgramsOwnPath) {
  const std::filesystem::path exe(Application->ExeName);
  EXPECT_TRUE(exe.is_absolute()) << Application->ExeName;
  EXPECT_TRUE(std::filesystem::exists(exe));
}

TEST(Application_Object, CreateFormMakesTheFirstFormTheMainForm) {
  TCustomForm* main_before = Application->MainForm;
  // Only an empty MainForm lets the first created form take the place, so the current value is
  // saved and cleared.
  Application->MainForm = nullptr;
  TForm* first = nullptr;
  TForm* second = nullptr;
  Application->CreateForm(first);
  Application->CreateForm(second);
  EXPECT_EQ(Application->MainForm, first);
  EXPECT_EQ(first->GetOwner(), Application);
  delete second;
  delete first;
  // Restoring the saved pointer keeps later tests from seeing the deleted first form as the main
  // form.
  Application->MainForm = main_before;
}

TEST(Form_Canvas, MeasuresInTheFormsFont) {
  TForm form(nullptr);
  form.Font()->Name = "Tahoma";
  form.Font()->Size = 8;
  const int small = form.Canvas()->TextWidth("12 / 12");
  form.Font()->Size = 16;
  // Only relative widths are compared, since pixel counts depend on the fonts installed. The
  // canvas must follow a font size changed after it was first used.
  EXPECT_GT(form.Canvas()->TextWidth("12 / 12"), small);
  EXPECT_GT(small, 0);
}

TEST(Status_Bar, PanelsKeepTheirTextAndTheLastTakesTheRest) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 100);
  TStatusBar bar(&form);
  bar.SetParent(&form);
  bar.AddPanel({"File: ", 90, TAlignment::taCenter, TStatusPanelBevel::pbLowered, false});
  bar.AddPanel({"PDF", 40, TAlignment::taCenter, TStatusPanelBevel::pbRaised, true});
  bar.AddPanel({"", 75, TAlignment::taLeftJustify, TStatusPanelBevel::pbLowered, false});
  bar.SetPanelText(2, "/tmp/a.pdf");
  // Indexes start at 0, so with three panels 5 is out of range and the call must do no harm.
  bar.SetPanelText(5, "ignored");
  EXPECT_EQ(bar.Panel(2).Text, "/tmp/a.pdf");
  EXPECT_TRUE(bar.Panel(1).Bold);
  // The first panel is 90 wide and the second starts 2 further on: 90 + 2 = 92.
  EXPECT_EQ(bar.PanelRect(1).left, 92);
  // The last panel asked for 75 but is stretched to the bar's right edge.
  EXPECT_EQ(bar.PanelRect(2).right, bar.ClientWidth());
  EXPECT_EQ(bar.Align(), TAlign::alBottom);
}

TEST(Radio_Button, OnePerParentIsChecked) {
  TForm form(nullptr);
  TPanel panel(&form);
  panel.SetParent(&form);
  TRadioButton a(&panel), b(&panel), elsewhere(&form);
  a.SetParent(&panel);
  b.SetParent(&panel);
  elsewhere.SetParent(&form);
  std::vector<const TObject*> clicked;
  // One handler serves all three buttons and records the sender, so the list shows both who
  // clicked and in what order.
  for (TRadioButton* r : {&a, &b, &elsewhere}) r->OnClick = [&](TObject* s) { clicked.push_back(s); };
  a.SetChecked(true);
  elsewhere.SetChecked(true);
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  EXPECT_TRUE(b.Checked());
  EXPECT_TRUE(elsewhere.Checked()) << "another parent, another group";
  b.SetChecked(true);  // no change: no click
  // Checking b also unchecks a, but a's switching off adds no entry; only the three real changes
  // to checked are listed.
  const std::vector<const TObject*> expected = {&a, &elsewhere, &b};
  EXPECT_EQ(clicked, expected);
  // Code may clear the checked button directly, without checking another one in its place.
  b.SetChecked(false);
  EXPECT_FALSE(b.Checked());
}

// Tab passes a radio button by; with AutoSize a long caption, or a larger font, widens it
// so that the caption is never cut, and a short one narrows it.
TEST(Radio_Button, IsNoTabStopAndAutoSizeFitsTheCaption) {
  TForm form(nullptr);
  TRadioButton radio(&form);
  radio.SetParent(&form);
  EXPECT_FALSE(radio.TabStop());
  radio.SetCaption("Kosztorys");
  const int fixed = radio.Width();
  radio.SetCaption("Kosztorys inwestorski z nakladami, dlugi");
  EXPECT_EQ(radio.Width(), fixed) << "without AutoSize the width stays";
  // Switching AutoSize on refits the width at once for the caption already set, with no new
  // SetCaption call.
  radio.SetAutoSize(true);
  const int long_caption = radio.Width();
  EXPECT_GT(long_caption, fixed);
  radio.SetCaption("Rodos");
  const int short_caption = radio.Width();
  EXPECT_LT(short_caption, long_caption);
  EXPECT_GT(short_caption, 20) << "the round check and the text";
  // The caption stays the same here, so the font change alone has to trigger the new fit.
  radio.Font()->Size = 16;
  EXPECT_GT(radio.Width(), short_caption);
}
