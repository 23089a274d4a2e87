/*
 * Checks how forms keep their place between runs, restyle themselves on showing, pass on the
 * typing mode, place a hint and sit inside another window. The round-trip tests save with one
 * form, destroy it and load with a second, so a value can come back only through the INI file or
 * the placement table. Much of the state is static or global: the INI file name, windows_config,
 * the look hook and Application->OnMessage. The fixture resets the first two around its tests; the
 * tests that set the others clear them again.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <stdexcept>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "kv/kvtxlib/ui/kv_hint.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "platform/vcl/vcl_inifile.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

using namespace vcl;
using test_support::Temp_Dir;

namespace {

class Ini_Form_Test : public ::testing::Test {
protected:
  // The file name is cleared before it is set because a second set_ini_filename() throws, and a
  // name left by an earlier test would count as the first.
  void SetUp() override {
    install_qt_ui();
    TIniForm::reset_ini_filename();
    TIniForm::set_ini_filename(dir.file("Vessaro.ini"));
    TIniForm::windows_config = nullptr;
  }
  void TearDown() override {
    TIniForm::reset_ini_filename();
    TIniForm::windows_config = nullptr;
  }
  Temp_Dir dir;
};

// Keeps the whole history of modes, not just the last, so a test sees a call too many as well as a
// missing one.
struct Mode_Edit : TEdit, Kv_Insert_Mode_Target {
  using TEdit::TEdit;
  void set_insert_mode(bool insert) override { modes.push_back(insert); }
  std::vector<bool> modes;
};

}  // namespace

TEST_F(Ini_Form_Test, NeedsTheIniFileNameOnceAndOnlyOnce) {
  EXPECT_THROW(TIniForm::set_ini_filename("again.ini"), std::runtime_error);
  TIniForm::reset_ini_filename();
  try {
    TIniForm form(nullptr);
    ADD_FAILURE() << "constructed without an INI file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("set_ini_filename()"), std::string::npos);
  }
}

TEST_F(Ini_Form_Test, PositionRoundTripsThroughTheIniFileWithItsDataText) {
  {
    TIniForm form(nullptr);
    EXPECT_EQ(form.load_position("dlg_test", 200, 100, 300, 150), "");
    form.SetBounds(40, 50, 320, 240);
    ASSERT_TRUE(form.save_position("kolumny, 3").ok());
  }
  // Left, top, width and height come first, then a 0, then the data text. That text holds a comma
  // of its own, so a reader may split off only the first five fields and must take the rest whole.
  EXPECT_EQ(TIniFile(dir.file("Vessaro.ini")).ReadString("Windows", "dlg_test", ""), "40, 50, 320, 240, 0, kolumny, 3");
  TIniForm form(nullptr);
  EXPECT_EQ(form.load_position("dlg_test", 200, 100), "kolumny, 3");
  EXPECT_EQ(form.BoundsRect(), Bounds(40, 50, 320, 240));
}

TEST_F(Ini_Form_Test, AWindowMovedByTheUserIsSavedWhereItStands) {
  {
    TIniForm form(nullptr);
    form.load_position("dlg_moved", 200, 100, 300, 150);
    form.SetBounds(40, 50, 320, 240);
    form.Show();
    Application->ProcessMessages();
    form.widget()->setGeometry(130, 90, 360, 260);  // as the window system moves and sizes it
    Application->ProcessMessages();
    Kv_Window_Geometry g;
    ASSERT_TRUE(form.get_geometry(g));
    EXPECT_EQ(g.left, 130);
    EXPECT_EQ(g.top, 90);
    EXPECT_EQ(g.width, 360);
    EXPECT_EQ(g.normal_left, 130);
    ASSERT_TRUE(form.save_position("").ok());
  }
  // With an empty data text the entry ends after the fifth field, without a trailing comma.
  EXPECT_EQ(TIniFile(dir.file("Vessaro.ini")).ReadString("Windows", "dlg_moved", ""), "130, 90, 360, 260, 0");
}

TEST_F(Ini_Form_Test, SavedPositionOffTheScreenIsPulledBack) {
  const Kv_Screen_Metrics screen = kv_ui().screen_metrics();
  struct Row {
    const char* name;
    const char* saved;
    int left, top;
  };
  const int w = screen.virtual_width, h = screen.virtual_height;
  // The strip that must stay in view is 5% of the virtual width, at most 300. With a width of 1920
  // it is 96: a form saved too far right lands at 1920 - 96 = 1824, one too far left at 96 - 300 =
  // -204, where its last 96 pixels show.
  const int mx = std::min(300, w * 5 / 100);
  const Row rows[] = {
      {"far right keeps 5% in view", "99999, 10, 300, 200, 0", w - mx, 10},
      {"far left keeps 5% in view", "-99999, 10, 300, 200, 0", mx - 300, 10},
      {"negative top becomes 0", "10, -50, 300, 200, 0", 10, 0},
      {"below the screen keeps 20 pixels", "10, 99999, 300, 200, 0", 10, h - 20},
      {"garbage keeps the centred place", "x, y", (screen.width - 300) / 2, (screen.height - 200) / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(TIniFile(dir.file("Vessaro.ini")).WriteString("Windows", "dlg", row.saved).ok());
    TIniForm form(nullptr);
    // The garbage row carries no usable size, so its centred place is worked out from the 300 by
    // 200 set here.
    form.SetBounds(0, 0, 300, 200);
    (void)form.load_position("dlg", 0, 0);
    EXPECT_EQ(form.Left(), row.left);
    EXPECT_EQ(form.Top(), row.top);
  }
}

TEST_F(Ini_Form_Test, SettingsPlacementsTakeOverWhenRegistered) {
  KV_windows_config placements;
  // From here loading and saving use this local table instead of the file. TearDown() clears the
  // pointer so that no later form follows it to a table that is gone.
  TIniForm::windows_config = &placements;
  {
    TIniForm form(nullptr);
    (void)form.load_position("dlg_cfg", 0, 0, 250, 120);
    form.SetBounds(30, 40, 250, 120);
    ASSERT_TRUE(form.save_position("dane").ok());
  }
  ASSERT_NE(placements.find("dlg_cfg"), nullptr);
  EXPECT_EQ(placements.find("dlg_cfg")->Left, 30);
  TIniForm form(nullptr);
  EXPECT_EQ(form.load_position("dlg_cfg", 0, 0), "dane");
  EXPECT_EQ(form.BoundsRect(), Bounds(30, 40, 250, 120));
  // Nothing went to the INI file.
  EXPECT_FALSE(TIniFile(dir.file("Vessaro.ini")).ValueExists("Windows", "dlg_cfg"));
}

TEST(Look_Updater, RestylesOnEveryShowBeforeTheFormsOwnOnShow) {
  static int hook_calls = 0;
  TSizeForm::set_look_hook([](TControl* c, bool include, const Kv_Look_Params& p) {
    ++hook_calls;
    app_look_hook(c, include, p);
  }, {});
  TSizeForm form(nullptr);
  auto* parented = new TPanel(&form);
  parented->SetParent(&form);
  // The tags choose the styling: -1 leaves the panel on its parent's colour, while 3 gives it a
  // colour of its own and turns its hint on.
  parented->Tag = -1;
  auto* dark = new TPanel(&form);
  dark->SetParent(&form);
  dark->Tag = 3;
  TColor seen_in_on_show = 0;
  // Reads the colour at the moment OnShow runs; finding the restyled value shows that the hook has
  // already done its work.
  form.OnShow = [&](TObject*) { seen_in_on_show = form.Color(); };
  form.Show();
  form.Hide();
  form.Show();
  EXPECT_EQ(hook_calls, 2);
  EXPECT_EQ(seen_in_on_show, 0xFAF1E9u);
  EXPECT_EQ(parented->EffectiveColor(), 0xFAF1E9u);
  EXPECT_TRUE(parented->ParentColor());
  EXPECT_EQ(dark->Color(), 0xE5BE9Fu);
  EXPECT_TRUE(dark->ShowHint());
  // The hook belongs to the class, not to this form, so it is taken out for the tests that follow.
  TSizeForm::set_look_hook(nullptr, {});
}

TEST(Look_Updater, FormsAskTheApplicationForTheTypingMode) {
  for (bool answer_overwrite : {false, true}) {
    SCOPED_TRACE(answer_overwrite ? "application answers overwrite" : "nobody answers");
    if (answer_overwrite)
      Application->OnMessage = [](TMessage& m, bool& handled) {
        // LParam 0 answers overwrite, and handled marks the message as answered. Without an answer
        // the form settles on insert mode, as the first pass shows.
        if (m.Msg == 0x13A4) m.LParam = 0, handled = true;
      };
    TSizeForm form(nullptr);
    auto* edit = new Mode_Edit(&form);
    edit->SetParent(&form);
    form.Show();
    EXPECT_EQ(edit->modes, std::vector<bool>{!answer_overwrite});
    Application->OnMessage = nullptr;
  }
}

TEST(Insert_Mode, TheModeReachesEditorsInNestedPanelsOnly) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* in_panel = new Mode_Edit(&form);
  in_panel->SetParent(panel);
  auto* edit = new Mode_Edit(&form);
  edit->SetParent(&form);
  // A TEdit that is no Kv_Insert_Mode_Target sits among the others to show that the walk passes
  // over such controls.
  auto* plain = new TEdit(&form);
  plain->SetParent(&form);
  set_insert_mode_recursive(&form, false);
  EXPECT_EQ(in_panel->modes, std::vector<bool>{false});
  EXPECT_EQ(edit->modes, std::vector<bool>{false});
  set_insert_mode_recursive(panel, true);
  EXPECT_EQ(in_panel->modes, (std::vector<bool>{false, true}));
  EXPECT_EQ(edit->modes, std::vector<bool>{false}) << "only below the control given";
  set_insert_mode_recursive(nullptr, true);
}

TEST(Hint_Controler, ScreenTipAppearsTwentyPixelsBelowTheHintedControl) {
  TForm main(nullptr);
  main.SetBounds(100, 100, 500, 300);
  TdxBarManager manager(&main);
  auto* ribbon = new TdxRibbon(&main, &manager);
  ribbon->SetParent(&main);
  ribbon->SetAlign(TAlign::alTop);
  auto* tip = new TdxBarScreenTip(&main);
  tip->Header = "Otwórz"_cp;
  tip->Description = "Otwiera plik PDF.";
  THintControler controller(ribbon, tip);
  EXPECT_EQ(THintControler::instance(), &controller);
  auto* control = new TPanel(&main);
  control->SetParent(&main);
  control->SetBounds(10, 150, 80, 30);
  control->SetHint("hint");
  main.Show();
  ribbon->show_control_hint(control);
  ASSERT_NE(ribbon->hint_window(), nullptr);
  // The control is 30 high, so this is the screen position of its lower left corner; the tip
  // starts at the same x and 20 pixels further down.
  const TPoint below = control->ClientToScreen({0, control->Height()});
  EXPECT_EQ(ribbon->hint_window()->Left(), below.x);
  EXPECT_EQ(ribbon->hint_window()->Top(), below.y + 20);
  EXPECT_EQ(ribbon->hint_window()->header(), tip->Header);
  EXPECT_EQ(ribbon->hint_window()->description(), tip->Description);
}

TEST(Tab_Form, EmbeddedPageFillsItsContainerAndIsNoWindow) {
  TForm main(nullptr);
  main.SetClientWidth(400);
  main.SetClientHeight(300);
  auto* holder = new TPanel(&main);
  // Without the bevel the holder's client area is the full 400 by 300, which the page's expected
  // bounds rely on.
  holder->SetBevelOuter(TBevelCut::bvNone);
  holder->SetParent(&main);
  holder->SetAlign(TAlign::alClient);
  auto* page = new TTabForm(nullptr);
  page->embed(holder, TAlign::alClient, true);
  EXPECT_EQ(page->Parent(), holder);
  EXPECT_FALSE(page->widget()->isWindow());
  EXPECT_EQ(page->BoundsRect(), Rect(0, 0, 400, 300));
  EXPECT_EQ(page->BorderStyle(), TBorderStyle::bsNone);
  main.Show();
  EXPECT_TRUE(page->Showing());
  // Keys typed on the page reach the main window's preview: one window, one pipeline.
  main.KeyPreview = true;
  bool previewed = false;
  main.OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { previewed = true; };
  // The editor sits in the embedded page, not directly in the main form; its key still has to pass
  // the main form's OnKeyDown because KeyPreview is on.
  auto* edit = new TEdit(page);
  edit->SetParent(page);
  (void)edit->run_key_down('A', 0, 'a');
  EXPECT_TRUE(previewed);
}
