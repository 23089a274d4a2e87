// The editor pattern of the library's edits and choice controls, as one table over the
// editor kinds: each kind is a row of editor_kinds(), each case runs over every kind
// that has it. Then the number edit's own cases, the multi-line edit's line breaks and
// the editors as in-cell editors of a grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "cmpt/kv_combo.h"
#include "cmpt/kv_combo_edit.h"
#include "cmpt/kv_date_picker.h"
#include "cmpt/kv_edit.h"
#include "cmpt/kv_edit_text.h"
#include "cmpt/kv_editors_grid.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_tree_grid.h"
#include "cmpt/kv_multi_edit.h"
#include "cmpt/kv_number_edit.h"
#include "cmpt/kv_panel_look.h"
#include "cmpt/kv_tree_combo.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_winhelp.h"
#include "platform/vcl/vcl_text.h"
#include "kv/kvtxlib/kv_ui.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "kv/kvtxlib/ui/kv_look.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_imglist.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/grid_scheme.h"
#include "support/qt_app.h"
#include "support/widget_events.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Types Windows-1250 text as the keyboard would.
void type(QWidget* w, std::string_view cp1250) {
  // Each byte goes out as a key event of its own, which works because Windows-1250 uses one byte
  // per character. The key code is Qt::Key_unknown, so only the event's text tells the editor what
  // was typed.
  for (char c : cp1250) send_key(w, Qt::Key_unknown, to_qstring(std::string_view(&c, 1)));
}

// What a case needs of an editor kind.
struct Editor_Kind {
  const char* name;
  std::function<TWinControl*(TComponent* owner)> make;
  std::function<void(TWinControl*, int index, TColor)> set_color;
  // Left empty for a kind whose exit_event is false. Calling an empty std::function throws, so a
  // case must test exit_event first.
  std::function<void(TWinControl*, TKVExitEvent)> set_on_exit;
  std::function<bool(TWinControl*)> insert_mode;
  std::function<void(TWinControl*, bool)> set_insert_mode;
  // Takes a start and a length, not an end. A length of 0 only places the caret, as the cases do
  // with the sample's size to get behind its last character.
  std::function<void(TWinControl*, int start, int length)> select;
  std::function<int(TWinControl*)> caret;
  std::string sample;         // a text the kind accepts whole
  char typed = 'x';           // a key it accepts
  bool takes_letters = true;  // Polish letters arrive
  // What the kind has of the pattern: the frame in colours 4 and 5, the exit event that
  // can keep the focus, typing of its own (overwrite, letters), asking for the other
  // insert mode by Insert (else it only follows the form's switch).
  bool frame = true, exit_event = true, typing = true, asks_insert = true;
};

// Null when the control does not implement KV_grid_editor. text_of and set_text_of dereference the
// result unchecked, so every kind in the table has to implement that interface.
KV_grid_editor* editor_of(TWinControl* c) { return dynamic_cast<KV_grid_editor*>(c); }
std::string text_of(TWinControl* c) { return editor_of(c)->editor_text(); }
void set_text_of(TWinControl* c, const std::string& t) { editor_of(c)->set_editor_text(t); }

// Builds a table row from an editor class. Apart from make, the functions take the control as
// TWinControl and cast it back with static_cast, which checks nothing, so they may be given only a
// control made by the same row. What the class lacks is found at compile time and switches off the
// matching flag.
template <class E>
Editor_Kind kind_of(const char* name, std::string sample, char typed, bool letters, std::function<void(E&)> setup = {}) {
  Editor_Kind k;
  k.name = name;
  // The setup is captured by copy, so one row can make any number of editors after kind_of has
  // returned. It runs right after construction, before the editor has a parent. The editor belongs
  // to the owner passed in and is not deleted by the cases.
  k.make = [setup](TComponent* owner) -> TWinControl* {
    auto* e = new E(owner);
    if (setup) setup(*e);
    return e;
  };
  k.set_color = [](TWinControl* c, int i, TColor color) { static_cast<E*>(c)->set_color(i, color); };
  // The declared type of OnExit decides. Only a TKVExitEvent carries the bool by which a handler
  // can refuse the exit; for a class with another event type the assignment would not fit, so that
  // branch is left uncompiled.
  if constexpr (std::is_same_v<decltype(E::OnExit), TKVExitEvent>)
    k.set_on_exit = [](TWinControl* c, TKVExitEvent ev) { static_cast<E*>(c)->OnExit = std::move(ev); };
  else k.exit_event = false;
  k.insert_mode = [](TWinControl* c) { return static_cast<E*>(c)->InsertMode(); };
  k.set_insert_mode = [](TWinControl* c, bool m) { static_cast<E*>(c)->set_insert_mode(m); };
  // A class without SetSelLength takes the else branch, and since the discarded branch is not
  // instantiated, such a class needs none of the selection methods.
  if constexpr (requires(E& e) { e.SetSelLength(0); }) {
    k.select = [](TWinControl* c, int start, int length) {
      static_cast<E*>(c)->SetSelStart(start);
      static_cast<E*>(c)->SetSelLength(length);
    };
    k.caret = [](TWinControl* c) { return static_cast<E*>(c)->SelStart(); };
  } else {
    // These do nothing but are callable, unlike an empty function: the Escape case calls select
    // for every kind without looking at typing first.
    k.select = [](TWinControl*, int, int) {};
    k.caret = [](TWinControl*) { return 0; };
    k.typing = false;
  }
  k.sample = std::move(sample);
  k.typed = typed;
  k.takes_letters = letters;
  return k;
}

// Built once, on the first call, and shared by all cases. The rows hold only functions and flags;
// no control exists until make is called. The order matters: other cases take row 0 as the line
// edit and row 1 as the number edit and cast accordingly, so new kinds belong at the end.
const std::vector<Editor_Kind>& editor_kinds() {
  static const std::vector<Editor_Kind> kinds = [] {
    std::vector<Editor_Kind> v;
    v.push_back(kind_of<KV_line_edit>("line edit", "abcdef", 'x', true));
    v.push_back(kind_of<KV_number_edit>("number edit", "123456", '7', false));
    v.push_back(kind_of<KV_multi_edit>("multi edit", "abcdef", 'x', true, [](KV_multi_edit& m) {
      m.WantReturns = false;  // as a one-line field of a form: Enter moves on
    }));
    Editor_Kind combo = kind_of<KV_combo>("combo", "abcdef", 'x', true);
    combo.frame = false;  // the style draws its frame
    v.push_back(combo);
    v.push_back(kind_of<KV_combo_edit>("combo edit", "abcdef", 'x', true));
    Editor_Kind date = kind_of<KV_date_picker>("date picker", "15.12.2026", '1', false);
    date.frame = false;
    date.asks_insert = false;  // a date has no overwrite typing to switch to
    v.push_back(date);
    v.push_back(kind_of<KV_tree_combo>("tree combo", "abcdef", 'x', true));
    return v;
  }();
  return kinds;
}

// A shown form: another line edit first in the tab order, then the editor, focused.
struct Editor_Form {
  // Declared first because members are initialised in this order and both edits take the form as
  // their owner.
  TForm form{nullptr};
  KV_line_edit* other = new KV_line_edit(&form);
  TWinControl* editor;
  int other_enters = 0, other_exits = 0;

  explicit Editor_Form(const Editor_Kind& kind) : editor(kind.make(&form)) {
    form.SetBounds(0, 0, 300, 200);
    // Parented before the editor and so ahead of it in the tab order. The editor is then the last
    // stop, and Enter in it has to wrap round to this edit.
    other->SetParent(&form);
    other->SetBounds(10, 10, 120, 21);
    editor->SetParent(&form);
    editor->SetBounds(10, 50, 120, 40);
    // The flat frame in the editor's own colours (the forms' layouts switch the 3-D look off).
    if (auto* e = dynamic_cast<TCustomEdit*>(editor)) e->SetCtl3D(false);
    if (auto* m = dynamic_cast<TCustomMemo*>(editor)) m->SetCtl3D(false);
    form.Show();
    // Qt gives a widget the keyboard focus only while its window is active, so this comes before
    // the first SetFocus.
    form.widget()->activateWindow();
    // The focus passes through the other edit first, so that the editor is entered from a
    // neighbour, as when a user moves between fields.
    other->SetFocus();
    Application->ProcessMessages();
    editor->SetFocus();
    Application->ProcessMessages();
    // Attached only after the focus changes above, so both counters still stand at 0 when a case
    // receives the form.
    other->OnEnter = [this](TObject*) { ++other_enters; };
    other->OnExit = [this](TObject*, bool&) { ++other_exits; };
  }
  QWidget* w() const { return editor->widget(); }
  // Runs the pending messages, so that a check made afterwards sees what the previous step had
  // queued.
  void settle() { Application->ProcessMessages(); }
  // The focus goes to the other edit by a click's way (SetFocus).
  void leave() {
    other->SetFocus();
    settle();
  }
  // grab() renders the widget together with its children, so a button inside the editor is in the
  // picture too.
  QImage shot() const { return editor->widget()->grab().toImage(); }
};

struct Separator_Scope {
  // The initialiser reads the current separator before the constructor's body replaces it with a
  // comma. The setting is global, so the destructor has to put it back for the tests that follow.
  char before = kv_decimal_separator();
  Separator_Scope() { kv_set_decimal_separator(','); }
  ~Separator_Scope() { kv_set_decimal_separator(before); }
};

// GoogleTest makes a new fixture object for each test, so the comma is set before every case and
// the earlier separator returns after it.
class Editor_Pattern : public ::testing::Test {
protected:
  Separator_Scope separator;
};

// Colours go in pairs by index: 0 and 1 are text and background without the focus, 2 and 3 the
// same with it, 4 and 5 the frame without and with it. All six differ, so a wrong index shows up
// as a wrong pixel.
TEST_F(Editor_Pattern, ColourPairsAndTheFrameFollowTheFocus) {
  for (const Editor_Kind& kind : editor_kinds()) {
    SCOPED_TRACE(kind.name);
    Editor_Form f(kind);
    const TColor colors[6] = {clBlack, TColor(0xE0E0E0), clNavy, TColor(0xC0FFFF), clGray, clRed};
    for (int i = 0; i < 6; ++i) kind.set_color(f.editor, i, colors[i]);
    struct Step { const char* name; bool focused; };
    // The third step repeats the first, which catches an editor that changes its colours on the
    // first entry and exit but not on a later one.
    for (const Step& s : {Step{"entered", true}, Step{"left", false}, Step{"entered again", true}}) {
      SCOPED_TRACE(s.name);
      // In the first step the editor already has the focus from Editor_Form, and the colours were
      // set after it was entered. That step therefore checks that set_color itself takes effect on
      // a focused editor.
      if (s.focused) f.editor->SetFocus();
      else f.leave();
      f.settle();
      ASSERT_EQ(f.editor->Focused(), s.focused);
      const QImage shot = f.shot();
      const int mid = f.editor->Height() / 2;
      const QColor back = to_qcolor(s.focused ? colors[3] : colors[1]);
      if (kind.frame) {
        // The samples are the leftmost and the rightmost column, 0 and 119 at a width of 120, then
        // a point three pixels in, where the background has to begin.
        EXPECT_EQ(shot.pixelColor(0, mid), to_qcolor(s.focused ? colors[5] : colors[4])) << "frame";
        EXPECT_EQ(shot.pixelColor(f.editor->Width() - 1, 2), to_qcolor(s.focused ? colors[5] : colors[4])) << "frame";
        EXPECT_EQ(shot.pixelColor(3, 2), back) << "background at the frame";
      }
      // Past the text (the date picker always shows one), short of a button.
      EXPECT_EQ(shot.pixelColor(shot.width() - 30, mid), back) << "background";
      EXPECT_EQ(f.editor->Font()->Color, s.focused ? colors[2] : colors[0]) << "text colour";
    }
  }
}

// Pressing Insert changes no mode by itself. The editor sends kv_msg_insert_mode_request to the
// application, and only a handler that answers it switches the form. With the hook, the first
// Insert takes the editors from insert to overwrite and the second one back; without it they stay
// in insert mode.
TEST_F(Editor_Pattern, InsertAsksTheApplicationAndEveryEditorOfTheFormSwitches) {
  install_qt_ui();
  for (const Editor_Kind& kind : editor_kinds()) {
    for (bool hook : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (hook ? ", hook takes 5032" : ", no hook"));
      Editor_Form f(kind);
      std::vector<std::pair<intptr_t, intptr_t>> asked;
      if (hook)
        Application->OnMessage = [&](TMessage& m, bool& handled) {
          // Other messages return with handled untouched, so the application goes on treating them
          // as usual.
          if (m.Msg != kv_msg_insert_mode_request) return;
          asked.push_back({m.WParam, m.LParam});
          set_insert_mode_recursive(&f.form, m.WParam != 0);
          handled = true;
        };
      set_text_of(f.editor, kind.sample);
      // A kind that does not ask follows the switch another editor asked for.
      QWidget* asker = kind.asks_insert ? f.w() : f.other->widget();
      send_key(asker, Qt::Key_Insert);
      // With the hook the mode is now overwrite, so false is expected; without it nothing has
      // answered and insert mode stays on.
      EXPECT_EQ(kind.insert_mode(f.editor), !hook);
      EXPECT_EQ(f.other->InsertMode(), !hook) << "the other editor of the form follows";
      if (hook) {
        // An ASSERT, because asked[0] is read next and must exist.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::make_pair(intptr_t(0), intptr_t(0))) << "the requested mode in wParam and lParam";
        send_key(asker, Qt::Key_Insert);
        EXPECT_TRUE(kind.insert_mode(f.editor)) << "and back";
      }
      EXPECT_EQ(text_of(f.editor), kind.sample) << "Insert types nothing";
      // Shift+Insert is no request.
      send_key(asker, Qt::Key_Insert, {}, Qt::ShiftModifier);
      // With the hook the two plain Inserts were recorded, so a request from Shift+Insert would
      // make it 3. Without the hook nothing is recorded in any case.
      EXPECT_EQ(asked.size(), hook ? 2u : 0u);
      // The handler refers to f and asked, which end with this pass of the loop, while Application
      // lives on. It has to be cleared before they go.
      Application->OnMessage = nullptr;
    }
  }
}

// Traced for "abcdef" and 'x': typing at the end gives "abcdefx"; with "bcd" selected the key
// replaces all three, giving "axefx" with the caret at 2; at the start it overwrites the 'a',
// giving "xxefx". That is five characters, one less than the sample.
TEST_F(Editor_Pattern, OverwriteTypingAtTheEndAndOverASelection) {
  for (const Editor_Kind& kind : editor_kinds()) {
    // Kinds without a settable selection are left out, since their select does nothing and the
    // caret could not be placed.
    if (!kind.typing) continue;
    SCOPED_TRACE(kind.name);
    Editor_Form f(kind);
    // Set directly on the editor, without the Insert key and the request to the application.
    kind.set_insert_mode(f.editor, false);
    const std::string s = kind.sample;
    set_text_of(f.editor, s);
    kind.select(f.editor, int(s.size()), 0);
    type(f.w(), std::string(1, kind.typed));
    EXPECT_EQ(text_of(f.editor), s + kind.typed) << "at the end it inserts";
    kind.select(f.editor, 1, 3);
    type(f.w(), std::string(1, kind.typed));
    EXPECT_EQ(text_of(f.editor), s.substr(0, 1) + kind.typed + s.substr(4) + kind.typed) << "three selected become one";
    EXPECT_EQ(kind.caret(f.editor), 2);
    kind.select(f.editor, 0, 0);
    type(f.w(), std::string(1, kind.typed));
    EXPECT_EQ(text_of(f.editor)[0], kind.typed) << "one character overwritten";
    EXPECT_EQ(text_of(f.editor).size(), s.size() - 1);
  }
}

// A refused exit must not count as a new entry. The text to come back is the one present when the
// focus first arrived, so the keys typed before the refusal vanish as well as the one typed after
// it. Were the entry text taken again at the refusal, Escape would bring back the sample with two
// extra characters.
TEST_F(Editor_Pattern, EscapeBringsBackTheFirstEntrysTextAfterARefusedExit) {
  for (const Editor_Kind& kind : editor_kinds()) {
    SCOPED_TRACE(kind.name);
    Editor_Form f(kind);
    // The editor starts out focused, so it is left first. The sample is then in place before
    // SetFocus, which makes it the text of the entry.
    f.leave();
    set_text_of(f.editor, kind.sample);
    f.editor->SetFocus();
    f.settle();
    kind.select(f.editor, int(kind.sample.size()), 0);
    type(f.w(), std::string(2, kind.typed));
    // Leaving and entering above has already moved both counters, so they start again from 0 here.
    f.other_enters = f.other_exits = 0;
    int refusals = 0;
    if (kind.exit_event) {
      // Counts every call and refuses only the first: 1 > 1 is false, 2 > 1 is true. The second
      // leave() therefore succeeds, and refusals ends at 2 although only one exit was refused.
      kind.set_on_exit(f.editor, [&](TObject*, bool& can_exit) { can_exit = ++refusals > 1; });
      f.leave();
      EXPECT_EQ(refusals, 1);
      EXPECT_TRUE(f.editor->Focused()) << "the refused exit keeps the focus";
      EXPECT_EQ(f.other_enters, 0) << "the other control hears nothing";
      EXPECT_EQ(f.other_exits, 0);
    }
    type(f.w(), std::string(1, kind.typed));
    // Makes sure there is something to undo; otherwise Escape would pass without doing anything.
    ASSERT_NE(text_of(f.editor), kind.sample);
    send_key(f.w(), Qt::Key_Escape);
    EXPECT_EQ(text_of(f.editor), kind.sample) << "the text of the first entry";
    f.leave();
    EXPECT_EQ(refusals, kind.exit_event ? 2 : 0);
    EXPECT_FALSE(f.editor->Focused());
    EXPECT_EQ(f.other_enters, 1);
  }
}

TEST_F(Editor_Pattern, EnterMovesToTheNextTabStop) {
  // arrange runs on a form already shown, with the editor focused. moves tells whether the focus
  // must reach the other edit, clicked whether a button must have taken the key.
  struct Case { const char* name; std::function<void(Editor_Form&)> arrange; bool moves; bool clicked; };
  const Case cases[] = {
      {"round the end to the first", [](Editor_Form&) {}, true, false},
      {"no candidate: the focus stays", [](Editor_Form& f) { f.other->SetEnabled(false); }, false, false},
      {"a default button takes Enter first", [](Editor_Form& f) {
         auto* ok = new TButton(&f.form);
         ok->SetParent(&f.form);
         ok->SetTop(150);
         ok->Default = true;
         // Not a tab stop, so the button can get Enter only as the default button. The other edit
         // is still a candidate here, so a focus that stays shows that the key went no further
         // than the button.
         ok->SetTabStop(false);
       }, false, true},
  };
  for (const Editor_Kind& kind : editor_kinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      Editor_Form f(kind);
      c.arrange(f);
      int clicks = 0;
      // arrange keeps its button to itself, so it is looked up among the form's direct children. A
      // button inside an editor is not among them and is not counted.
      for (int i = 0; i < f.form.ControlCount(); ++i)
        if (auto* b = dynamic_cast<TButton*>(f.form.Controls(i))) b->OnClick = [&](TObject*) { ++clicks; };
      send_key(f.w(), Qt::Key_Return, "\r");
      f.settle();
      EXPECT_EQ(f.other->Focused(), c.moves);
      EXPECT_EQ(f.editor->Focused(), !c.moves);
      EXPECT_EQ(clicks, c.clicked ? 1 : 0);
    }
  }
}

// Sent straight to send_key, because type() would split these UTF-8 letters into single bytes.
// Each letter arrives as one key event and is compared with the text in the program's code page.
TEST_F(Editor_Pattern, PolishLettersArriveWhereTheRangeAllows) {
  for (const Editor_Kind& kind : editor_kinds()) {
    if (!kind.typing) continue;
    SCOPED_TRACE(kind.name);
    Editor_Form f(kind);
    set_text_of(f.editor, "");
    for (const char* letter : {"ą", "ł", "Ż"}) send_key(f.w(), Qt::Key_unknown, QString::fromUtf8(letter));
    const std::string expected = kind.takes_letters ? "ąłŻ"_cp : "";
    // The number edit shows its value again only on exit; while focused the refused keys are simply gone.
    EXPECT_EQ(text_of(f.editor), expected);
  }
}

// --- the number edit ---------------------------------------------------------------
struct Number_Form : Editor_Form {
  // Relies on the number edit being row 1 of editor_kinds(). number() casts without a check, so
  // moving that row would break every case built on this form.
  Number_Form() : Editor_Form(editor_kinds()[1]) {}
  KV_number_edit* number() const { return static_cast<KV_number_edit*>(editor); }
};

class Number_Edit : public ::testing::Test {
protected:
  Separator_Scope separator;
  // Records the dialogs in ui.dialogs for the cases to read. It is declared before ui_scope, which
  // refers to it, and so is destroyed after it.
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
};

TEST_F(Number_Edit, SeparatorKeysAsTheRangeSays) {
  // A null range keeps the edit's default. Whichever of ',' and '.' the range admits, it arrives
  // as the current separator, here a comma. In the last row "1,5.2," ends as "1,52": the point is
  // not in the range and the second comma finds a separator already there.
  struct Row { const char* name; const char* range; const char* keys; const char* text; };
  const Row rows[] = {
      {"default range refuses both", nullptr, "1,5.2", "152"},
      {"',' becomes the separator", "0123456789-,", "1,5", "1,5"},
      {"'.' becomes the separator", "0123456789-.", "1.5", "1,5"},
      {"the second separator is ignored", "0123456789-,", "1,5.2,", "1,52"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Number_Form f;
    if (r.range) f.number()->set_char_range(r.range);
    f.number()->SetText("");
    type(f.w(), r.keys);
    EXPECT_EQ(f.number()->Text(), r.text);
  }
}

// Entering and leaving is enough to lose the decimals, without a key being typed: 12.5 shows as
// "12,5", becomes "12" on entry, and that text is read as the value on exit.
TEST_F(Number_Edit, TheDefaultIsAnIntegerEditThatTruncates) {
  Number_Form f;
  f.leave();
  f.number()->set_value(12.5);
  EXPECT_EQ(f.number()->Text(), "12,5") << "shown with its decimals until entered";
  f.number()->SetFocus();
  f.settle();
  EXPECT_EQ(f.number()->Text(), "12") << "without them while focused";
  f.leave();
  EXPECT_EQ(f.number()->get_value(), 12);
  EXPECT_EQ(f.number()->Text(), "12");
}

TEST_F(Number_Edit, ModifiedCountsDecimalsModifiedValueOnlyTheValue) {
  Number_Form f;
  f.number()->set_char_range("0123456789-,");
  f.leave();
  f.number()->set_value(1.5);
  f.number()->SetFocus();
  f.settle();
  // 3 is the length of "1,5", so the zero is typed after the last digit and the value stays 1.5.
  f.number()->SetSelStart(3);
  type(f.w(), "0");
  EXPECT_EQ(f.number()->Text(), "1,50");
  f.leave();
  EXPECT_TRUE(f.number()->Modified()) << "1 decimal became 2";
  EXPECT_FALSE(f.number()->ModifiedValue());
  EXPECT_EQ(f.number()->Text(), "1,5");
}

TEST_F(Number_Edit, RangeCheckOnExit) {
  struct Row {
    const char* name;
    // Both at 0 mean no range at all, as the row typing 999 shows, while 0 to 100 is a real one.
    double min, max;
    const char* typed;
    // The first flag says whether the edit's own check still runs, the second is the handler's
    // answer. The answer counts only when the first flag is turned off: 999 then passes a maximum
    // of 100, and 5 is refused although it lies within the range.
    std::function<void(bool&, bool&)> perform;  // OnPerformCheck, when set
    bool leaves;
    // After a refusal this is "7", the text of the entry, not the number typed.
    const char* text_after;
    const char* message;  // expected dialog text, when one is shown
  };
  const Row rows[] = {
      {"within the range", 0, 100, "50", {}, true, "50", nullptr},
      {"beyond the tolerance: the message, the entry text, the focus", 0, 100, "101", {}, false, "7",
       "Zbyt duża wartość.\n\nMaksymalna wartość to 100.000000"_cp},
      {"below the minimum", 10, 100, "5", {}, false, "7",
       "Zbyt mała wartość.\n\nMinimalna wartość to 10.000000"_cp},
      {"no range whatever the check answers", 0, 0, "999", [](bool&, bool& result) { result = false; }, true, "999", nullptr},
      {"the check switched off answers itself", 0, 100, "999", [](bool& it, bool& result) { it = false; result = true; },
       true, "999", nullptr},
      {"the check switched off refuses", 0, 100, "5", [](bool& it, bool& result) { it = false; result = false; },
       false, "7", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The scripted ui belongs to the fixture and is shared by all rows, so the dialogs of the row
    // before are dropped to make the count below this row's own.
    ui.dialogs.clear();
    Number_Form f;
    f.leave();
    f.number()->Min = r.min;
    f.number()->Max = r.max;
    if (r.perform) f.number()->OnPerformCheck = [&r](TObject*, bool& it, bool& result) { r.perform(it, result); };
    // Set while the focus is elsewhere, so "7" is the text at entry. In the row from 10 to 100 it
    // lies outside the range itself and still comes back after the refusal.
    f.number()->set_value(7);
    f.number()->SetFocus();
    f.settle();
    f.number()->SetText("");
    type(f.w(), r.typed);
    // Reset so that only the leave() below counts: 1 when the exit succeeds, 0 when it is refused
    // and the other edit must hear nothing.
    f.other_enters = 0;
    f.leave();
    EXPECT_EQ(f.number()->Focused(), !r.leaves);
    EXPECT_EQ(f.other_enters, r.leaves ? 1 : 0);
    EXPECT_EQ(f.number()->Text(), r.text_after);
    // An ASSERT, since a row with a message goes on to read dialogs[0].
    ASSERT_EQ(ui.dialogs.size(), r.message ? 1u : 0u);
    if (r.message) {
      EXPECT_EQ(ui.dialogs[0].text, r.message);
      EXPECT_EQ(ui.dialogs[0].title, "Błąd"_cp);
    }
  }
}

TEST_F(Number_Edit, ValuesAtTheEdgesOfTheRange) {
  Number_Form f;
  f.number()->set_char_range("0123456789-,");
  f.number()->Max = 100;
  // Exceeds Max by 0.00000000000001. Without a tolerance the check would refuse it; with one it
  // passes and the text becomes a plain "100".
  f.number()->set_text("100,00000000000001");
  EXPECT_TRUE(f.number()->check_value()) << "within the tolerance";
  EXPECT_EQ(f.number()->Text(), "100");
  EXPECT_TRUE(ui.dialogs.empty());
  // Digits beyond a double read as Min.
  f.number()->Min = -5;
  // A double ends near 1.8e308, that is at 309 digits, so 400 nines overflow. The value read is
  // then Min, here -5, and not infinity.
  f.number()->SetText(std::string(400, '9'));
  EXPECT_EQ(f.number()->get_value(), -5);
  // Escape skips the check.
  f.number()->set_text("500");
  // 500 is above the Max of 100, so leaving without Escape would bring up the message and keep the
  // focus.
  send_key(f.w(), Qt::Key_Escape);
  f.leave();
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_FALSE(f.number()->Focused());
}

// Uses the real dialog instead of the scripted one, because opening a window takes the focus away
// from the edit while its exit is still being checked. That loss must not start a second check and
// a second message.
TEST(Number_Edit_Dialog, TheMessageTakesTheFocusWithoutASecondExit) {
  Separator_Scope separator;
  install_qt_ui();
  int shown = 0;
  // Closes each dialog as soon as it is shown, so nothing waits for a user. The hook that was set
  // before is kept, to be put back at the end.
  auto previous = TCustomForm::set_modal_hook([&](TCustomForm& dialog) {
    ++shown;
    dialog.Close();
  });
  Number_Form f;
  f.number()->Max = 100;
  int exits = 0;
  f.number()->OnExit = [&](TObject*, bool&) { ++exits; };
  f.number()->SetText("");
  type(f.w(), "101");
  f.other_enters = f.other_exits = 0;
  f.leave();
  // Several rounds, so that a focus change bouncing back through queued messages has time to raise
  // another dialog and be counted.
  for (int i = 0; i < 5; ++i) f.settle();
  EXPECT_EQ(shown, 1) << "one message, no ping-pong";
  // The form's own record of its active control holds even while no window is active, which is why
  // Focused() is asked only after the window has been activated again.
  EXPECT_EQ(f.form.ActiveControl(), f.number());
  // Offscreen no window is active once the message has gone; the form's own comes back.
  f.form.widget()->activateWindow();
  f.settle();
  EXPECT_TRUE(f.number()->Focused());
  EXPECT_EQ(exits, 0) << "no exit event for a refused number";
  EXPECT_EQ(f.other_enters, 0);
  EXPECT_EQ(f.number()->Text(), "0") << "the entry text is back";
  // The hook counts into the local variable shown, so it has to be replaced before this function
  // ends.
  TCustomForm::set_modal_hook(std::move(previous));
}

// --- the multi-line edit -----------------------------------------------------------
TEST(Multi_Edit, FlushReturnsReadsTheTextAsOneLine) {
  // A run of line breaks becomes a single space, not one for each break, and a break at the end
  // disappears together with the blank before it.
  EXPECT_EQ(flush_return("a\r\n\r\nb"), "a b");
  EXPECT_EQ(flush_return("a \r\n"), "a");
  TForm form(nullptr);
  auto* m = new KV_multi_edit(&form);
  m->SetParent(&form);
  // Set before the switch is turned on, so there is a text with breaks to rewrite. Text() is read
  // as well as get_text(), because the latter alone could hide breaks still present in the memo.
  m->set_text("a\r\n\r\nb");
  m->set_flush_ret(true);
  EXPECT_EQ(m->get_text(), "a b");
  EXPECT_EQ(m->Text(), "a b") << "switching it on rewrites the text";
}

// Bound to a grid, the memo loses its scroll bars; the grid counts as shown only while
// it and every parent up to its form are.
TEST(Multi_Edit, BoundToAGridItLosesItsScrollBars) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* grid = new KV_editors_grid(&form);
  grid->SetParent(panel);
  grid->SetColCount(3);
  auto* m = new KV_multi_edit(&form);
  m->SetScrollBars(TScrollStyle::ssVertical);
  // Confirms that the scroll bar was there, so that its absence below can only come from
  // set_editor.
  ASSERT_EQ(m->ScrollBars(), TScrollStyle::ssVertical);
  grid->set_editor(1, m);
  EXPECT_EQ(m->ScrollBars(), TScrollStyle::ssNone);

  form.Show();
  EXPECT_TRUE(grid->is_Visible());
  panel->Hide();
  // Visible() is the grid's own flag and stays true under a hidden panel; is_Visible() also takes
  // the parents into account.
  EXPECT_TRUE(grid->Visible());
  EXPECT_FALSE(grid->is_Visible()) << "its panel is hidden";
  // The panel is shown again so that the grid's own Hide is the only reason for the last answer.
  panel->Show();
  grid->Hide();
  EXPECT_FALSE(grid->is_Visible());
}

TEST(Multi_Edit, EnterBreaksTheLineWithWantReturnsElseMovesOn) {
  for (bool want : {true, false}) {
    SCOPED_TRACE(want ? "WantReturns" : "no WantReturns");
    // A row of its own, because the setup differs in each pass. The temporary row may end with
    // this line: Editor_Form calls make in its constructor and keeps only the control.
    Editor_Form f(kind_of<KV_multi_edit>("multi", "", 'x', true, [want](KV_multi_edit& m) { m.WantReturns = want; }));
    set_text_of(f.editor, "a");
    send_key(f.w(), Qt::Key_Return, "\r");
    f.settle();
    EXPECT_EQ(static_cast<KV_multi_edit*>(f.editor)->Text(), want ? "a\r\n" : "a");
    EXPECT_EQ(f.other->Focused(), !want);
  }
}

TEST(Edit_Button, F4CallsTheButtonsHandlerOnlyWhenShownAndSet) {
  Editor_Form f(editor_kinds()[0]);
  auto* edit = static_cast<KV_line_edit*>(f.editor);
  int clicks = 0;
  // The button is hidden and no handler is set, so the key must simply pass without effect.
  send_key(f.w(), Qt::Key_F4);
  edit->set_show_button(true);
  send_key(f.w(), Qt::Key_F4);  // no handler: nothing
  edit->Button()->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, edit->Button());
    ++clicks;
  };
  send_key(f.w(), Qt::Key_F4);
  EXPECT_EQ(clicks, 1);
  // The handler stays set and only the button is hidden, so an unchanged count shows that being
  // shown is a condition of its own.
  edit->set_show_button(false);
  send_key(f.w(), Qt::Key_F4);
  EXPECT_EQ(clicks, 1);
}

TEST(Edit_Button, ThemedAndClassicInFourStates) {
  Editor_Form f(editor_kinds()[0]);
  auto* edit = static_cast<KV_line_edit*>(f.editor);
  edit->set_show_button(true);
  f.settle();
  KV_edit_button* b = edit->Button();
  EXPECT_EQ(b->Width(), 18);
  // At a width of 120 the button ends before column 119, which is left to the frame.
  EXPECT_EQ(b->Left() + b->Width(), edit->Width() - 1) << "inside the frame at the right";
  EXPECT_EQ(edit->RightMargin(), 18) << "the text leaves room for it";
  EXPECT_EQ(b->theme_state(false), 1);
  EXPECT_EQ(b->theme_state(true), 3);
  b->SetEnabled(false);
  EXPECT_EQ(b->theme_state(false), 4);
  // Enabled again, so that the faces below are drawn for a working button and not a disabled one.
  b->SetEnabled(true);
  for (bool styles : {true, false}) {
    SCOPED_TRACE(styles ? "themed" : "classic");
    // A static switch that applies to every button of the class, hence the reset to true after the
    // loop.
    KV_edit_button::set_visual_styles_enabled(styles);
    for (bool pressed : {false, true}) {
      TBitmap face;
      face.SetSize(b->Width(), b->Height());
      b->drawThemedButton(*face.Canvas(), pressed);
      // The painter is released first, so that the drawing is finished when the image is read.
      face.Canvas()->release_painter();
      // An arrow darker than the face near the middle.
      int dark = 0;
      // Looks at 10 columns by 7 rows round the middle and counts pixels with a grey value under
      // 100. More than two are enough, since the themed and the classic arrow need not have the
      // same shape.
      for (int x = 4; x < 14; ++x)
        for (int y = b->Height() / 2 - 3; y < b->Height() / 2 + 4; ++y) dark += qGray(face.image().pixel(x, y)) < 100;
      EXPECT_GT(dark, 2);
    }
  }
  KV_edit_button::set_visual_styles_enabled(true);
}

TEST(Edit_Button, AFreedImageListIsForgotten) {
  Editor_Form f(editor_kinds()[0]);
  auto* edit = static_cast<KV_line_edit*>(f.editor);
  edit->set_show_button(true);
  KV_edit_button* b = edit->Button();
  b->set_type(EBT_IMAGE);
  // Owned by the form but deleted by hand below. A component takes itself off its owner's list
  // when it is destroyed, so the form does not free it again.
  auto* images = new TImageList(&f.form, 12, 12);
  TBitmap red;
  red.SetSize(12, 12);
  red.Canvas()->Brush.Color = clRed;
  red.Canvas()->FillRect(Rect(0, 0, 12, 12));
  red.Canvas()->release_painter();
  images->Add(red);
  b->set_images(images);
  // Grabs the edit anew on each call, which makes the button paint itself, and counts the pure red
  // pixels within the button's bounds.
  auto red_pixels = [&] {
    const QImage shot = edit->widget()->grab().toImage();
    int count = 0;
    for (int x = b->Left(); x < b->Left() + b->Width(); ++x)
      for (int y = b->Top(); y < b->Top() + b->Height(); ++y) count += shot.pixelColor(x, y) == QColor(Qt::red);
    return count;
  };
  // The picture has 12 by 12, or 144, red pixels; a threshold of 100 leaves room for some of them
  // being covered.
  EXPECT_GT(red_pixels(), 100) << "the picture is drawn";
  delete images;
  EXPECT_EQ(b->Images(), nullptr);
  EXPECT_EQ(red_pixels(), 0) << "and gone with its list, painted safely";
}

TEST(Edit_Look, TheLookUpdaterSetsTheFieldColoursOfTheEdits) {
  Kv_Text_Element elements[19];
  elements[te_basic_field].text_color = clNavy;
  elements[te_basic_field].back_color = TColor(0xF0F0F0);
  elements[te_edited_field].text_color = clMaroon;
  elements[te_edited_field].back_color = TColor(0xC0FFFF);
  Kv_Look_Params params;
  // The parameters refer to the local array and take its length separately. The array has to stay
  // alive through app_look_hook, and the count must match its size.
  params.screen_text_elements = elements;
  params.screen_text_element_count = 19;
  TForm form(nullptr);
  auto* line = new KV_number_edit(&form);
  line->SetParent(&form);
  auto* multi = new KV_multi_edit(&form);
  multi->SetParent(&form);
  // Turned off beforehand, so that finding it on at the end proves the updater set it.
  multi->AutoSelect = false;
  app_look_hook(&form, false, params);
  for (TWinControl* c : std::initializer_list<TWinControl*>{line, multi}) {
    auto get = [c](int i) {
      // The number edit is reached through KV_standard_edit; anything else is taken for a
      // KV_multi_edit without a check. A further type in the list above needs a branch of its own.
      if (auto* e = dynamic_cast<KV_standard_edit*>(c)) return e->get_color(i);
      return static_cast<KV_multi_edit*>(c)->get_color(i);
    };
    // Colours 0 and 1, for the state without the focus, come from the basic field element; 2 and
    // 3, for the focused state, from the edited field element.
    EXPECT_EQ(get(0), clNavy);
    EXPECT_EQ(get(1), TColor(0xF0F0F0));
    EXPECT_EQ(get(2), clMaroon);
    EXPECT_EQ(get(3), TColor(0xC0FFFF));
    EXPECT_EQ(c->Font()->Name, "Tahoma");
  }
  EXPECT_EQ(line->Height(), 24);
  EXPECT_TRUE(multi->AutoSelect);
}

TEST(Edit_Look, TheButtonKeepsItsFaceWhereSpeedButtonsTurnFlat) {
  kv_register_panel_look_rules();
  TForm form(nullptr);
  auto* edit = new KV_line_edit(&form);
  edit->SetParent(&form);
  edit->set_show_button(true);
  // A plain speed button for comparison. That it turns flat shows the rules really ran, so the
  // edit's button kept its face by exception and not because nothing happened.
  auto* speed = new TSpeedButton(&form);
  speed->SetParent(&form);
  app_look_hook(&form, false, Kv_Look_Params{});
  EXPECT_TRUE(speed->Flat());
  EXPECT_FALSE(edit->Button()->Flat()) << "the arrow stays drawn";
}

// --- in a grid -------------------------------------------------------------------------

struct Grid_Editors {
  // Comes before the form and the grid, so the scheme is in force while they are built and until
  // they are gone.
  Scheme_Scope scheme;
  TForm form{nullptr};
  KV_editors_grid* grid = new KV_editors_grid(&form);
  KV_line_edit* line = new KV_line_edit(&form);
  KV_number_edit* number = new KV_number_edit(&form);
  KV_multi_edit* multi = new KV_multi_edit(&form);
  // Column 0 and row 0 are fixed, so columns 1 to 7 hold one editor each and rows 1 to 4 can be
  // edited. The edits that cases address by name sit in columns 1 to 3; the others are reached
  // through editor(col).
  Grid_Editors() {
    form.SetBounds(0, 0, 700, 300);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 680, 280);
    grid->SetColCount(8);
    grid->SetRowCount(5);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    // goEditing is added to a copy of the current options and set back as a whole, which leaves
    // the other options as they were.
    TGridOptions options = grid->Options();
    options << goEditing;
    grid->SetOptions(options);
    grid->UseCells = true;
    grid->set_editor(1, line);
    grid->set_editor(2, number);
    grid->set_editor(3, multi);
    grid->set_editor(4, new KV_combo(&form));
    grid->set_editor(5, new KV_combo_edit(&form));
    grid->set_editor(6, new KV_date_picker(&form));
    grid->set_editor(7, new KV_tree_combo(&form));
    grid->UpdateView();
    form.Show();
    form.widget()->activateWindow();
    grid->SetFocus();
    Application->ProcessMessages();
  }
  TWinControl* editor(int col) const { return grid->get_editor(col); }
};

TEST(Edits_In_A_Grid, ExitKeysLeaveTheRealEditorsAndMoveTheCursor) {
  Separator_Scope separator;
  struct Key_Row { const char* name; int key; const char* text; };
  const Key_Row keys[] = {
      {"Enter: the next cell", Qt::Key_Return, "\r"},
      {"Tab: the next cell", Qt::Key_Tab, "\t"},
      {"Escape: the next cell", Qt::Key_Escape, "\x1b"},
      {"Down: the row below", Qt::Key_Down, ""},
  };
  // How each editor treats the keys that are not the same for all.
  struct Editor_Column {
    int col;
    const char* name;
    Qt::KeyboardModifiers down;  // with which the row below is reached
    bool down_stays;             // Down is the editor's own: editing goes on
    bool breaks_lines;           // Enter breaks the line: editing goes on
    const char* typed;
  };
  const Editor_Column columns[] = {
      {1, "line edit", Qt::NoModifier, false, false, "42"},
      {2, "number edit", Qt::NoModifier, false, false, "42"},
      {3, "multi edit: Ctrl+Down leaves, plain Down moves the caret", Qt::ControlModifier, false, true, "42"},
      {4, "combo: Down steps the items", Qt::NoModifier, true, false, "42"},
      {5, "combo edit", Qt::ControlModifier, false, false, "42"},
      {6, "date picker: Down steps the date", Qt::NoModifier, true, false, "1"},
      {7, "tree combo", Qt::NoModifier, true, false, "42"},
  };
  const int last_col = 7;
  for (const Editor_Column& c : columns) {
    for (const Key_Row& r : keys) {
      // A new grid for each pair of editor and key, because a key that ends editing stores the
      // cell and moves the cursor.
      Grid_Editors g;
      SCOPED_TRACE(std::string(r.name) + ", " + c.name);
      g.grid->SetCol(c.col);
      g.grid->SetRow(1);
      ASSERT_TRUE(g.grid->start_editing(Edit_Trigger::f2_key));
      Application->ProcessMessages();
      TWinControl* e = g.editor(c.col);
      ASSERT_TRUE(e->Visible());
      ASSERT_TRUE(e->Focused());
      // Kept to be compared after Escape. It need not be empty, since an editor may show something
      // of its own on entry.
      const std::string entry = text_of(e);
      type(e->widget(), c.typed);
      const std::string typed = text_of(e);
      ASSERT_NE(typed, entry);
      // Only Down and Enter can be the editor's own keys. The multi edit has down_stays false
      // because its Down is sent with Ctrl, which does leave the cell.
      const bool stays = (r.key == Qt::Key_Down && c.down_stays) || (r.key == Qt::Key_Return && c.breaks_lines);
      send_key(e->widget(), r.key, r.text, r.key == Qt::Key_Down ? c.down : Qt::NoModifier);
      Application->ProcessMessages();
      if (stays) {
        EXPECT_TRUE(g.grid->is_editing());
        EXPECT_TRUE(e->Focused());
        if (c.breaks_lines) {
          EXPECT_EQ(text_of(e), typed + "\r\n");
        }
        // The checks below are for a key that ended the editing.
        continue;
      }
      EXPECT_FALSE(e->Visible());
      EXPECT_FALSE(g.grid->is_editing());
      EXPECT_TRUE(g.grid->Focused());
      const bool down = r.key == Qt::Key_Down;
      // From column 1, row 1, Enter leads to column 2 of the same row and Down to row 2 of the
      // same column. From column 7, the last one, Enter wraps to column 1 of row 2, past the fixed
      // column.
      EXPECT_EQ(g.grid->Col(), down ? c.col : c.col == last_col ? 1 : c.col + 1);
      EXPECT_EQ(g.grid->Row(), down || c.col == last_col ? 2 : 1);
      EXPECT_EQ(g.grid->get_cells(c.col, 1), r.key == Qt::Key_Escape ? entry : typed)
          << "Escape stores the text of the entry";
    }
  }
}

TEST(Edits_In_A_Grid, AMultiEditGrowsItsRow) {
  Grid_Editors g;
  g.grid->SetCol(3);
  g.grid->SetRow(1);
  // Measured before editing starts, so growth caused by opening the editor or by its text both
  // count.
  const int before = g.grid->RowHeights(1);
  ASSERT_TRUE(g.grid->start_editing(Edit_Trigger::f2_key));
  Application->ProcessMessages();
  g.multi->WantReturns = true;
  // Four lines, set while the cell is being edited. Only a taller row is asked for, as the exact
  // height depends on the font.
  g.multi->set_text("jeden\r\ndwa\r\ntrzy\r\ncztery");
  Application->ProcessMessages();
  EXPECT_GT(g.grid->RowHeights(1), before);
}

// An editor's text keeps the cell text's margin: half the font's average character width
// on either side, for the one-line and the multi-line edits alike.
TEST(Edits_In_A_Grid, EditorsKeepTheCellTextsMargin) {
  Grid_Editors g;
  // An integer division, so an average width of 7 gives a margin of 3.
  const int half = g.grid->font_table()[g.grid->text_elem_table()[9].font_index].metrics.average_char_width / 2;
  // With a margin of 0 the comparisons below would also pass for an editor that ignores it.
  ASSERT_GT(half, 0);
  g.grid->SetRow(1);
  g.grid->SetCol(1);
  ASSERT_TRUE(g.grid->start_editing(Edit_Trigger::f2_key));
  EXPECT_EQ(g.line->LeftMargin(), half);
  // Ends the editing in column 1 before the cursor goes on to the multi-line edit.
  g.grid->editor_exit(0, 0);
  g.grid->SetCol(3);
  ASSERT_TRUE(g.grid->start_editing(Edit_Trigger::f2_key));
  Application->ProcessMessages();
  const TRect text = g.multi->FormatRect();
  EXPECT_EQ(text.left, 2 + half) << "the flat edit's own two pixels, then the margin";
  // With a margin of 3 the text rectangle starts at 5 and ends 7 pixels short of the client width:
  // the right side keeps four pixels of its own where the left keeps two.
  EXPECT_EQ(g.multi->ClientWidth() - text.right, 4 + half);
}

TEST(Edits_In_A_Grid, LeavingByTheMouseEndsEditingWhereItIs) {
  Grid_Editors g;
  auto* outside = new TEdit(&g.form);
  outside->SetParent(&g.form);
  // Below the grid, which ends at 280, so the two do not overlap.
  outside->SetTop(285);
  g.grid->SetCol(1);
  g.grid->SetRow(1);
  ASSERT_TRUE(g.grid->start_editing(Edit_Trigger::f2_key));
  Application->ProcessMessages();
  type(g.line->widget(), "abc");
  // Moves the focus as a click on the other field would. No exit key is involved, so the text must
  // be stored while the cursor stays in column 1 instead of going on to the next cell.
  outside->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(g.grid->is_editing());
  EXPECT_FALSE(g.line->Visible());
  EXPECT_EQ(g.grid->get_cells(1, 1), "abc");
  EXPECT_EQ(g.grid->Col(), 1);
}

}  // namespace
