// The edit, the memo and their lines; the tab order the focus walks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_strings.h"
#include "support/qt_app.h"
#include "support/widget_events.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Reads through Count and Strings rather than the joined text, so an empty last line is seen as a
// line of its own.
std::vector<std::string> lines_of(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Strings(i));
  return out;
}

using Lines = std::vector<std::string>;

// Every list of the layer goes through the same TStrings: each case runs on a
// TStringList and on a memo's Lines.
struct Lists {
  // Members are built in the order declared, so form has to stay above memo, whose constructor is
  // given its address.
  TForm form{nullptr};
  TMemo* memo = new TMemo(&form);
  TStringList list;
  Lists() { memo->SetParent(&form); }
  std::vector<TStrings*> all() { return {&list, memo->Lines()}; }
};

TEST(Vcl_Strings, ListAndMemoLinesAnswerAlike) {
  // act starts from an empty list. text is the expected joined text, compared for the TStringList
  // alone, and nullptr skips that check.
  struct Row { const char* name; void (*act)(TStrings&); Lines lines; const char* text; };
  // In the name=value row SetValue finds x=1 without regard to case and replaces the whole line,
  // giving X=2; y has no line yet, so y=3 is added.
  const Row rows[] = {
      {"adding", [](TStrings& s) { s.Add("a"); s.Add("b"); }, {"a", "b"}, "a\r\nb\r\n"},
      {"an empty line added last counts",
       [](TStrings& s) { s.Add("a"); s.Add(""); }, {"a", ""}, "a\r\n\r\n"},
      {"inserting in front", [](TStrings& s) { s.Add("b"); s.Insert(0, "a"); }, {"a", "b"}, "a\r\nb\r\n"},
      {"inserting past the end appends", [](TStrings& s) { s.Add("a"); s.Insert(9, "b"); }, {"a", "b"}, "a\r\nb\r\n"},
      {"replacing", [](TStrings& s) { s.SetText("a\r\nb"); s.SetString(1, "łóżko"_cp); }, {"a", "łóżko"_cp}, nullptr},
      {"deleting the middle", [](TStrings& s) { s.SetText("a\nb\nc"); s.Delete(1); }, {"a", "c"}, nullptr},
      {"deleting out of range does nothing", [](TStrings& s) { s.Add("a"); s.Delete(3); s.Delete(-1); }, {"a"}, nullptr},
      {"text split at CR LF, LF or CR", [](TStrings& s) { s.SetText("a\r\nb\nc\rd"); }, {"a", "b", "c", "d"}, nullptr},
      {"clearing", [](TStrings& s) { s.Add("a"); s.Clear(); }, {}, ""},
      {"name=value", [](TStrings& s) { s.Add("x=1"); s.SetValue("X", "2"); s.SetValue("y", "3"); }, {"X=2", "y=3"}, nullptr},
  };
  for (const Row& r : rows) {
    Lists lists;
    for (TStrings* s : lists.all()) {
      SCOPED_TRACE(std::string(r.name) + (s == &lists.list ? " (list)" : " (memo)"));
      r.act(*s);
      EXPECT_EQ(lines_of(*s), r.lines);
      if (r.text && s == &lists.list) {
        EXPECT_EQ(s->Text(), r.text);
      }
    }
  }
}

TEST(Vcl_Strings, MemoLinesAreLiveBothWays) {
  Lists l;
  l.memo->Lines()->Add("pierwsza");
  l.memo->Lines()->Add("druga");
  EXPECT_EQ(l.memo->Text(), "pierwsza\r\ndruga\r\n") << "each added line ends in a break, as the program reads it";
  // Typed into the widget: the lines show it at once.
  l.memo->qt_memo()->setPlainText("x\ny");
  EXPECT_EQ(lines_of(*l.memo->Lines()), (Lines{"x", "y"}));
  // The search ignores case, so Y finds y at index 1. The line x holds no = sign, so Values has
  // nothing to return but an empty string.
  EXPECT_EQ(l.memo->Lines()->IndexOf("Y"), 1);
  EXPECT_EQ(l.memo->Lines()->Values("x"), "");
  TStringList copy;
  copy.Assign(*l.memo->Lines());
  EXPECT_EQ(lines_of(copy), (Lines{"x", "y"}));
  l.memo->Lines()->Assign(l.list);
  EXPECT_EQ(l.memo->Text(), "");
}

TEST(Vcl_Strings, ListObjectsAndFiles) {
  TStringList list;
  TObject marker;
  // marker is declared after list and destroyed before it, so the list may hold the pointer but
  // must not own the object.
  list.Add("a", &marker);
  EXPECT_EQ(list.Objects(0), &marker);
  EXPECT_EQ(list.IndexOfObject(&marker), 0);
  EXPECT_EQ(list.Objects(7), nullptr);
  EXPECT_EQ(list.Strings(7), "");
  EXPECT_FALSE(list.LoadFromFile("/nonexistent/dir/file.txt").ok());
}

// A shown form with one edit that has the focus.
struct Edit_Form {
  TForm form{nullptr};
  TEdit* edit = new TEdit(&form);
  // The order matters: Qt gives a widget the focus only in the active window, so the form is shown
  // and activated before SetFocus, and pending events are run before a test sends keys.
  Edit_Form() {
    edit->SetParent(&form);
    form.Show();
    form.widget()->activateWindow();
    edit->SetFocus();
    Application->ProcessMessages();
  }
};

TEST(Vcl_Edit, SelectionCountsFromSelStart) {
  Edit_Form f;
  f.edit->SetText("abcdef");
  struct Row { const char* name; int start; int length; const char* selected; int caret; };
  const Row rows[] = {
      {"from the start", 0, 3, "abc", 3},
      {"from the middle, wherever the caret was", 2, 2, "cd", 4},
      {"past the end is cut", 4, 10, "ef", 6},
      {"zero selects nothing", 1, 0, "", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starting from caret 5 shows that the selection counts from the new start and not from the
    // old caret. Start 2 with length 2 selects cd and leaves the caret at 4, the end of the
    // selection; length 10 from 4 is cut to the two letters left.
    f.edit->SetSelStart(5);  // the caret elsewhere first
    f.edit->SetSelStart(r.start);
    f.edit->SetSelLength(r.length);
    EXPECT_EQ(f.edit->SelStart(), r.start);
    EXPECT_EQ(f.edit->SelText(), r.selected);
    EXPECT_EQ(f.edit->qt_edit()->cursorPosition(), r.caret);
  }
  f.edit->SetSelStart(1);
  f.edit->SetSelLength(2);
  f.edit->SetSelText("XYą"_cp);
  EXPECT_EQ(f.edit->Text(), "aXYądef"_cp);
}

TEST(Vcl_Edit, ModifiedIsTheUsersChange) {
  Edit_Form f;
  int changes = 0;
  // OnChange answers to text set by code as well as to typing, while Modified is raised by typing
  // and by SetTypedText but not by SetText. The three changes are the SetText, the typed 3 and the
  // SetTypedText; the End key changes nothing.
  f.edit->OnChange = [&](TObject*) { ++changes; };
  f.edit->SetText("12");
  EXPECT_FALSE(f.edit->Modified());
  EXPECT_EQ(changes, 1);
  send_key(f.edit->widget(), Qt::Key_End, "");
  send_key(f.edit->widget(), Qt::Key_3, "3");
  EXPECT_TRUE(f.edit->Modified());
  EXPECT_EQ(f.edit->Text(), "123");
  f.edit->SetTypedText("1X3", 2);
  EXPECT_TRUE(f.edit->Modified()) << "typed by a KeyPress of the control";
  EXPECT_EQ(f.edit->qt_edit()->cursorPosition(), 2);
  EXPECT_EQ(changes, 3);
  f.edit->SetModified(false);
  EXPECT_FALSE(f.edit->Modified());
}

TEST(Vcl_Edit, CharCaseAlignmentAndMargins) {
  Edit_Form f;
  f.edit->SetText("ąla"_cp);  // ąla
  // Setting the case converts the text already there, and the key sent later shows that typed
  // letters are converted on entry too.
  f.edit->SetCharCase(TEditCharCase::ecUpperCase);
  EXPECT_EQ(f.edit->Text(), "ĄLA"_cp);
  send_key(f.edit->widget(), Qt::Key_End, "");
  send_key(f.edit->widget(), Qt::Key_unknown, QString::fromUtf8("ż"));
  EXPECT_EQ(f.edit->Text(), "ĄLAŻ"_cp);
  f.edit->SetAlignment(TAlignment::taRightJustify);
  EXPECT_TRUE(f.edit->qt_edit()->alignment() & Qt::AlignRight);
  f.edit->SetMargins(2, 18);
  EXPECT_EQ(f.edit->qt_edit()->textMargins().right(), 18);
}

TEST(Vcl_Edit, FlatFrameInTheControlsColourOnlyWithoutThe3DLook) {
  Edit_Form f;
  f.edit->SetColor(clWhite);
  f.edit->SetBounds(0, 0, 80, 21);
  struct Row { const char* name; TBorderStyle border; bool ctl3d; bool flat; };
  // The flat frame needs a single border and no 3-D look, and the Qt frame must then be off or two
  // borders would show. Without a border neither of them is drawn.
  const Row rows[] = {
      {"single border, flat", TBorderStyle::bsSingle, false, true},
      {"single border, 3-D: the widget's own", TBorderStyle::bsSingle, true, false},
      {"no border", TBorderStyle::bsNone, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    f.edit->SetBorderStyle(r.border);
    f.edit->SetCtl3D(r.ctl3d);
    EXPECT_EQ(f.edit->FlatFrame(), r.flat);
    EXPECT_EQ(f.edit->qt_edit()->hasFrame(), r.border == TBorderStyle::bsSingle && r.ctl3d);
    const QImage shot = f.edit->widget()->grab().toImage();
    if (r.flat) {
      EXPECT_EQ(shot.pixelColor(0, 10), to_qcolor(cl3DDkShadow));
      EXPECT_EQ(shot.pixelColor(79, 0), to_qcolor(cl3DDkShadow));
      EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white)) << "the frame is one pixel";
    }
  }
}

TEST(Vcl_Memo, PositionsCountLineBreaksAsTwo) {
  TForm form(nullptr);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetText("ab\r\ncd");
  // With the break counted as two, ab takes 0 and 1, the break 2 and 3, and c starts at 4. Qt's
  // own document counts a break as one, so positions have to be converted both ways.
  memo->SetSelStart(4);
  memo->SetSelLength(2);
  EXPECT_EQ(memo->SelText(), "cd");
  EXPECT_EQ(memo->SelStart(), 4);
  memo->SetSelStart(1);
  memo->SetSelLength(4);
  EXPECT_EQ(memo->SelText(), "b\r\nc");
  EXPECT_EQ(memo->SelLength(), 4);
  memo->SetTypedText("ab\r\nXd", 5);
  EXPECT_TRUE(memo->Modified());
  EXPECT_EQ(memo->SelStart(), 5);
}

TEST(Vcl_Memo, FormatRectangleAndLineCount) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetCtl3D(false);
  memo->SetBounds(0, 0, 120, 80);
  memo->SetColor(clWhite);
  form.Show();
  Application->ProcessMessages();
  // The rectangle reaches one pixel below the memo's height of 80 and still comes back as it was
  // set.
  memo->SetFormatRect(Rect(4, 2, 100, 81));
  EXPECT_EQ(memo->FormatRect(), Rect(4, 2, 100, 81));
  EXPECT_EQ(memo->qt_memo()->viewport()->geometry().left(), 4);
  // QRect::right() is the last column inside, one less than the edge a TRect holds, hence the + 1.
  EXPECT_EQ(memo->qt_memo()->viewport()->geometry().right() + 1, 100);
  memo->SetText("jeden\r\ndwa");
  EXPECT_EQ(memo->LineCount(), 2);
  memo->SetWordWrap(true);
  memo->SetText(std::string(60, 'x') + " " + std::string(60, 'y'));
  Application->ProcessMessages();
  EXPECT_GE(memo->LineCount(), 2) << "wrapped lines count each";
  // Outside the rectangle the memo shows its background; the flat frame is on the edge.
  const QImage shot = memo->widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 40), to_qcolor(cl3DDkShadow));
  EXPECT_EQ(shot.pixelColor(110, 40), QColor(Qt::white));
}

TEST(Vcl_Memo, EnterBreaksTheLineOnlyWithWantReturns) {
  TForm form(nullptr);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  form.Show();
  form.widget()->activateWindow();
  memo->SetFocus();
  Application->ProcessMessages();
  for (bool want : {true, false}) {
    SCOPED_TRACE(want ? "WantReturns" : "no WantReturns");
    memo->WantReturns = want;
    memo->SetText("a");
    // The caret goes behind the a, so an accepted Enter adds the break after it; without
    // WantReturns the text must stay as it was.
    memo->SetSelStart(1);
    send_key(memo->widget(), Qt::Key_Return, "\r");
    EXPECT_EQ(memo->Text(), want ? "a\r\n" : "a");
  }
}

// A client point maps to the character boundary nearest to it, lines and breaks
// counted as SelStart counts them; a press sent by hand puts the caret there.
TEST(Vcl_Memo, APointMapsToTheNearestCaretPosition) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  memo->SetCtl3D(false);
  memo->SetBounds(0, 0, 160, 80);
  form.Show();
  Application->ProcessMessages();
  memo->SetFormatRect(Rect(4, 2, 150, 79));
  memo->SetText("ab\r\ncd");
  Application->ProcessMessages();
  const QFontMetricsF fm(memo->qt_memo()->font());
  // Test points are computed from the font's own measurements. The 4 and 2 are the left and top of
  // the format rectangle, and half a line further down hits the middle of the first line.
  auto x_after = [&](const char* prefix) { return 4 + int(fm.horizontalAdvance(QString::fromLatin1(prefix))); };
  const int line0 = 2 + int(fm.lineSpacing() / 2), line1 = 2 + int(fm.lineSpacing() * 1.5);
  struct Case {
    const char* name;
    int x, y;
    int position;
  };
  // A point past a letter's middle counts for the boundary after it: 0.8 of the way over b gives
  // 2. Position 5 is behind c: 4 for ab and its break, plus 1.
  const Case cases[] = {
      {"on the left edge of the first letter", 5, line0, 0},
      {"between the two letters", x_after("a"), line0, 1},
      {"over the right part of the second letter", x_after("a") + int(fm.horizontalAdvance('b') * 0.8), line0, 2},
      {"right of the line's end: before its break", 140, line0, 2},
      {"on the second line, after its first letter", x_after("c"), line1, 5},
      {"below the last line: on it", x_after("c"), 76, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(memo->CharFromPos(c.x, c.y), c.position);
  }
  // Everything is selected first, so the press has to clear a selection as well as place the
  // caret. MAKELPARAM packs x into the low word and y into the high one.
  memo->SelectAll();
  memo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x_after("c"), line1));
  EXPECT_EQ(memo->SelStart(), 5);
  EXPECT_EQ(memo->SelLength(), 0) << "the press leaves no selection";
}

// The tab order is the parent's list of windowed children, not the order of creation.
struct Tab_Form {
  TForm form{nullptr};
  TEdit* a = new TEdit(&form);
  TEdit* b = new TEdit(&form);
  TPanel* panel = new TPanel(&form);
  TEdit* in_panel = new TEdit(&form);
  TEdit* c = new TEdit(&form);
  Tab_Form() {
    // The list type is spelled out because TEdit* and TPanel* differ and a bare brace list could
    // not deduce a common type. The order of this loop sets the tab order.
    for (TWinControl* w : std::initializer_list<TWinControl*>{a, b, panel, c}) w->SetParent(&form);
    in_panel->SetParent(panel);
    form.Show();
    form.widget()->activateWindow();
    a->SetFocus();
    Application->ProcessMessages();
  }
  // The panel is left out, so a focus on it, or on none of these edits, gives nullptr.
  TWinControl* focused() const {
    for (TWinControl* w : std::initializer_list<TWinControl*>{a, b, in_panel, c})
      if (w->Focused()) return w;
    return nullptr;
  }
};

TEST(Vcl_TabOrder, NewChildrenComeLastAndSettingMovesThem) {
  Tab_Form f;
  EXPECT_EQ(f.a->TabOrder(), 0);
  EXPECT_EQ(f.c->TabOrder(), 3);
  EXPECT_EQ(f.in_panel->TabOrder(), 0);
  // Moving c to 0 gives c, a, b, panel. An order past the end is cut to the last place: a at 99
  // ends up at 3, after c, b and panel.
  f.c->SetTabOrder(0);
  EXPECT_EQ(f.c->TabOrder(), 0);
  EXPECT_EQ(f.a->TabOrder(), 1);
  f.a->SetTabOrder(99);
  EXPECT_EQ(f.a->TabOrder(), 3);
  std::vector<TWinControl*> list;
  f.form.GetTabOrderList(list);
  // The list goes down into a container right after naming it, so in_panel follows panel and
  // precedes a.
  EXPECT_EQ(list, (std::vector<TWinControl*>{f.c, f.b, f.panel, f.in_panel, f.a}));
  TEdit loose(nullptr);
  EXPECT_EQ(loose.TabOrder(), -1);
}

TEST(Vcl_TabOrder, TabFollowsTheOrderAndSkipsWhatCannotTakeTheFocus) {
  struct Row { const char* name; void (*arrange)(Tab_Form&); int shift_tab; std::vector<int> visits; };
  // Visits are indices into a, b, in_panel, c.
  const Row rows[] = {
      {"creation order", [](Tab_Form&) {}, 0, {1, 2, 3, 0}},
      {"c moved second", [](Tab_Form& f) { f.c->SetTabOrder(1); }, 0, {3, 1, 2, 0}},
      {"backwards", [](Tab_Form&) {}, 1, {3, 2, 1, 0}},
      {"disabled and invisible are passed", [](Tab_Form& f) { f.b->SetEnabled(false); f.c->Hide(); }, 0, {2, 0}},
      {"not a tab stop is passed", [](Tab_Form& f) { f.in_panel->SetTabStop(false); }, 0, {1, 3, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Tab_Form f;
    r.arrange(f);
    TWinControl* order[] = {f.a, f.b, f.in_panel, f.c};
    for (int expected : r.visits) {
      QWidget* w = f.focused() ? f.focused()->widget() : f.a->widget();
      // Qt reports Shift+Tab as a key of its own, Key_Backtab, still with the Shift modifier.
      send_key(w, r.shift_tab ? Qt::Key_Backtab : Qt::Key_Tab, "\t", r.shift_tab ? Qt::ShiftModifier : Qt::NoModifier);
      Application->ProcessMessages();
      EXPECT_EQ(f.focused(), order[expected]);
    }
  }
}

TEST(Vcl_TabOrder, NoOtherCandidateLeavesTheFocus) {
  Tab_Form f;
  for (TWinControl* w : std::initializer_list<TWinControl*>{f.b, f.in_panel, f.c}) w->SetEnabled(false);
  EXPECT_EQ(f.form.FindNextControl(f.a, true, true), f.a) << "the control itself is the last one tried";
  f.form.SelectNext(f.a, true, true);
  Application->ProcessMessages();
  EXPECT_EQ(f.focused(), f.a);
}

}  // namespace
