/*
 * Drives combo boxes, a tree combo, a date picker and their lists with Qt key and mouse events,
 * alone on a form and as cell editors in a grid, and checks text, selection, focus and event
 * counts. A fixture builds and shows the form, activates its window and focuses the editor; the
 * events then go to a Qt widget, and ProcessMessages lets queued work finish before state is read.
 * The receiver differs: the combo edit keeps the focus and takes the keys itself while its list is
 * open, whereas KV_combo gets them through its popup view. List placement and overwrite typing are
 * also checked as plain functions on tables of values.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QListView>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmpt/kv_combo.h"
#include "cmpt/kv_combo_edit.h"
#include "cmpt/kv_date_picker.h"
#include "cmpt/kv_drop_down.h"
#include "cmpt/kv_edit_text.h"
#include "cmpt/kv_grid_statics.h"
#include "cmpt/kv_list_box.h"
#include "cmpt/kv_tree_combo.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_text.h"
#include "support/grid_scheme.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// --- where the list opens ------------------------------------------------------------------

TEST(Drop_Down_Place, OpensBelowWhenItFitsElseAbove) {
  const std::vector<int> thirty(30, 20), three(3, 20);
  struct Row {
    const char* name;
    TPoint below;
    const std::vector<int>* heights;
    int count;
    Drop_Down_Place expected;
  };
  // The height is that of the shown items plus 3 for the frame: 14 * 20 + 3 = 283, or 63 for three
  // items. The screen is 600 high. From 500 the list would end at 783, so it goes above the
  // 21-pixel editor, to 500 - 21 - 283 = 196. From 317 it ends at exactly 600, which still fits.
  const Row rows[] = {
      {"30 items show 14", {100, 200}, &thirty, 14, {100, 200, 14 * 20 + 3}},
      {"fewer items than the count show all", {100, 200}, &three, 14, {100, 200, 3 * 20 + 3}},
      {"near the screen bottom it opens above", {100, 500}, &thirty, 14, {100, 500 - 21 - 283, 283}},
      {"exactly to the bottom still fits", {0, 600 - 283}, &thirty, 14, {0, 600 - 283, 283}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(drop_down_place(r.below, 21, *r.heights, r.count, 600), r.expected);
  }
  const std::vector<int> none;
  // Fourteen items are asked for but there are no heights to add, so the sum must stop at the end
  // of the vector.
  EXPECT_EQ(drop_down_place({5, 5}, 21, none, 14, 600).height, 3) << "an empty list is its frame";
}

// --- the combo edit's drop-down ---------------------------------------------------------------

std::string item_name(int i) { return "Pozycja " + std::to_string(100 + i); }

// Typed text, Polish letters too (QTest's own typing knows ASCII only).
void type_text(QWidget* w, const char* utf8) {
  // Goes by UTF-16 unit, which makes one key event per letter; Polish letters each take a single
  // unit.
  for (QChar ch : QString::fromUtf8(utf8)) {
    if (ch.unicode() < 128) QTest::keyClick(w, char(ch.unicode()));
    else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// The mouse moves over a list without a button held.
void move_over(KV_list_box* list, QPoint at) {
  // Qt item views receive their mouse events on the viewport, so both the target and the
  // coordinates are the viewport's.
  QWidget* viewport = list->qt_list()->viewport();
  QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
}

// A shown form with a combo edit holding 30 items and a plain edit after it.
struct Combo_Edit_Form {
  TForm form{nullptr};
  KV_combo_edit* combo = new KV_combo_edit(&form);
  TEdit* other = new TEdit(&form);
  int exits = 0, drop_downs = 0, drop_ups = 0;

  // The top can be changed so that a form may start close to the bottom of the screen.
  explicit Combo_Edit_Form(int top = 100) {
    form.SetBounds(100, top, 400, 160);
    combo->SetParent(&form);
    combo->SetBounds(10, 10, 200, 22);
    other->SetParent(&form);
    other->SetBounds(10, 60, 200, 22);
    // The completion cases depend on these three: they share a prefix, differ in case, and the
    // shortest comes first.
    combo->list()->Items()->Add("Beton");
    combo->list()->Items()->Add("Betoniarka");
    combo->list()->Items()->Add("beton komórkowy"_cp);
    // Items 3 to 29 read "Pozycja 103" to "Pozycja 129", which makes 30 in all with the three
    // above.
    for (int i = 3; i < 30; ++i) combo->list()->Items()->Add(item_name(i));
    combo->OnExit = [this](TObject*, bool&) { ++exits; };
    combo->OnDropDown = [this](TObject*) { ++drop_downs; };
    combo->OnDropUp = [this](TObject*) { ++drop_ups; };
    form.Show();
    // A widget gets the focus only in an active window, and activation arrives through the event
    // loop, hence the ProcessMessages after SetFocus.
    form.widget()->activateWindow();
    combo->SetFocus();
    Application->ProcessMessages();
  }
  QWidget* edit_widget() const { return combo->widget(); }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit_widget(), k, m); }
  void type(const char* text) { type_text(edit_widget(), text); }
  QWidget* button() const { return combo->Button()->widget(); }
  // The exit count is needed besides the two focus checks: a focus that left and came back would
  // look unchanged to both of them.
  bool focus_kept() const {
    return QApplication::focusWidget() == edit_widget() && form.ActiveControl() == combo && exits == 0;
  }
};

TEST(Combo_Edit_Drop_Down, OpensByButtonF4AndAutoDropDownKeepingTheFocus) {
  struct Row {
    const char* name;
    void (*open)(Combo_Edit_Form&);
  };
  const Row rows[] = {
      {"button", [](Combo_Edit_Form& f) { QTest::mouseClick(f.button(), Qt::LeftButton); }},
      {"F4", [](Combo_Edit_Form& f) { f.key(Qt::Key_F4); }},
      {"AutoDropDown on entry",
       [](Combo_Edit_Form& f) {
         // The fixture has already entered the combo, so the focus must leave and return for an
         // entry to happen with AutoDropDown on. That detour raises an exit of its own, which is
         // why the count is set back to 0.
         f.other->SetFocus();
         f.exits = 0;
         f.combo->AutoDropDown = true;
         f.combo->SetFocus();
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Combo_Edit_Form f;
    r.open(f);
    Application->ProcessMessages();
    EXPECT_TRUE(f.combo->dropped_down());
    EXPECT_TRUE(f.combo->drop_down_window()->widget()->isVisible());
    EXPECT_EQ(f.drop_downs, 1);
    EXPECT_TRUE(f.focus_kept());
    const TRect below = f.combo->drop_down_window()->BoundsRect();
    // The list starts on the last pixel row of the edit, overlapping it by one.
    EXPECT_EQ(below.top, f.combo->ClientToScreen({0, f.combo->Height() - 1}).y);
    // The edit is only 200 wide, so the list has to be wider than its owner.
    EXPECT_GE(below.Width(), 250) << "MinDropWidth";
  }
}

TEST(Combo_Edit_Drop_Down, TheButtonClosesAnOpenList) {
  Combo_Edit_Form f;
  QTest::mouseClick(f.button(), Qt::LeftButton);
  // The second click meets an open list. If its press closed the list and its release opened it
  // again, the first check below would fail.
  QTest::mouseClick(f.button(), Qt::LeftButton);
  EXPECT_FALSE(f.combo->dropped_down());
  EXPECT_EQ(f.drop_ups, 1);
  EXPECT_TRUE(f.focus_kept());
}

TEST(Combo_Edit_Drop_Down, NavigationKeysMoveTheCurrentItemAndTheText) {
  struct Row {
    const char* name;
    std::vector<Qt::Key> keys;
    int expected;
  };
  // Nothing is current at first, so one Down gives item 0. A page is 13, one less than the 14
  // items shown: 0 goes to 13 and 29 goes back to 16. Moves past either end stop there.
  const Row rows[] = {
      {"Down from none", {Qt::Key_Down}, 0},
      {"Down twice", {Qt::Key_Down, Qt::Key_Down}, 1},
      {"Up stops at the first", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}, 0},
      {"End", {Qt::Key_End}, 29},
      {"Home after End", {Qt::Key_End, Qt::Key_Home}, 0},
      {"Page Down moves a page", {Qt::Key_Down, Qt::Key_PageDown}, 13},
      {"Page Down stops at the last", {Qt::Key_End, Qt::Key_PageDown}, 29},
      {"Page Up back", {Qt::Key_End, Qt::Key_PageUp}, 16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Combo_Edit_Form f;
    f.key(Qt::Key_F4);
    for (Qt::Key k : r.keys) f.key(k);
    EXPECT_EQ(f.combo->list()->ItemIndex(), r.expected);
    EXPECT_EQ(f.combo->Text(), f.combo->list()->Items()->Strings(r.expected));
    // With the whole text selected, the next typed character replaces it.
    EXPECT_EQ(f.combo->SelLength(), int(f.combo->Text().size())) << "all of it selected";
    EXPECT_TRUE(f.combo->dropped_down());
    EXPECT_TRUE(f.focus_kept());
  }
}

TEST(Combo_Edit_Drop_Down, EnterOrAClickChooses) {
  {
    SCOPED_TRACE("Enter");
    Combo_Edit_Form f;
    f.key(Qt::Key_F4);
    f.key(Qt::Key_End);
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.combo->dropped_down());
    EXPECT_EQ(f.combo->Text(), item_name(29));
    EXPECT_EQ(f.drop_ups, 1);
    EXPECT_TRUE(f.focus_kept()) << "Enter chose; it did not move on";
  }
  {
    SCOPED_TRACE("click");
    Combo_Edit_Form f;
    f.key(Qt::Key_F4);
    QListView* view = f.combo->list()->qt_list();
    // The list has just opened at its top, so item 4 is in view without scrolling. The small
    // offsets used below put the point inside the item, off its edge.
    const TRect item = f.combo->list()->ItemRect(4);
    move_over(f.combo->list(), QPoint(item.left + 5, item.top + 3));
    EXPECT_EQ(f.combo->list()->ItemIndex(), 4) << "the item under the mouse is current";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(item.left + 5, item.top + 3));
    EXPECT_FALSE(f.combo->dropped_down());
    EXPECT_EQ(f.combo->Text(), item_name(4));
    EXPECT_TRUE(f.focus_kept());
  }
}

TEST(Combo_Edit_Drop_Down, APressOutsideCloses) {
  Combo_Edit_Form f;
  f.key(Qt::Key_F4);
  // Only the press is sent before the checks, so the list must close on it and not wait for the
  // release. The point is clear of both edits, which end at x = 210.
  QTest::mousePress(f.form.widget(), Qt::LeftButton, {}, QPoint(300, 120));
  EXPECT_FALSE(f.combo->dropped_down());
  EXPECT_FALSE(f.combo->drop_down_window()->widget()->isVisible());
  EXPECT_EQ(f.drop_ups, 1);
  EXPECT_TRUE(f.focus_kept());
  // Completes the click, so no button is left held for the tests that follow.
  QTest::mouseRelease(f.form.widget(), Qt::LeftButton, {}, QPoint(300, 120));
}

TEST(Combo_Edit_Drop_Down, APressInTheEditKeepsTheListOpen) {
  Combo_Edit_Form f;
  f.key(Qt::Key_F4);
  // The text area is the viewport of the edit's memo, so a press there does not count as one
  // outside.
  QTest::mouseClick(f.combo->qt_memo()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(f.combo->dropped_down());
}

TEST(Combo_Edit_Drop_Down, NearTheScreenBottomItOpensAbove) {
  // Leaves 120 pixels below the form's top, too few for fourteen items under the edit.
  Combo_Edit_Form f(Screen->Height() - 120);
  f.key(Qt::Key_F4);
  const TRect r = f.combo->drop_down_window()->BoundsRect();
  EXPECT_EQ(r.bottom, f.combo->ClientToScreen({0, 0}).y - 1);
  EXPECT_EQ(r.Height(), 3 + 14 * f.combo->measure_item(0)) << "14 of the 30 one-line items";
}

TEST(Combo_Edit_Drop_Down, WithTheButtonHiddenNothingOpens) {
  Combo_Edit_Form f;
  // Hiding the button turns the drop-down off altogether: neither the key nor the property may
  // open it, and OnDropDown must not fire for the attempt.
  f.combo->SetShowButton(false);
  f.key(Qt::Key_F4);
  f.combo->set_dropped_down(true);
  EXPECT_FALSE(f.combo->dropped_down());
  EXPECT_EQ(f.drop_downs, 0);
}

TEST(Combo_Edit_Completion, CompletesTypedTextFromTheFirstMatch) {
  struct Row {
    const char* name;
    const char* typed;
    const char* text;
    int sel_start, sel_length;
  };
  // The selection starts after what was typed and covers the rest: "Betoni" is 6 and leaves
  // "arka", 4. "beton k" passes over the first two items because of their capital, and has 7 of 15
  // characters, leaving 8.
  const Row rows[] = {
      {"first match in list order", "Bet", "Beton", 3, 2},
      {"a longer prefix picks the next", "Betoni", "Betoniarka", 6, 4},
      {"case-sensitive", "beton k", "beton komórkowy", 7, 8},
      {"no match leaves the text", "Cegła", "Cegła", 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Combo_Edit_Form f;
    // Each key works on the result of the last. After "Bet" the text is "Beton" with "on"
    // selected, so a typed "o" replaces that tail and the completion runs again.
    f.type(r.typed);
    EXPECT_EQ(to_qstring(f.combo->Text()), QString::fromUtf8(r.text));
    EXPECT_EQ(f.combo->SelStart(), r.sel_start);
    EXPECT_EQ(f.combo->SelLength(), r.sel_length);
  }
}

TEST(Combo_Edit_Completion, DeletingTheCompletedTailDoesNotCompleteAgain) {
  // Either key removes the selected "on" and leaves "Bet", which matches "Beton" again. Completing
  // at that point would make the tail impossible to delete.
  for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete}) {
    SCOPED_TRACE(k == Qt::Key_Backspace ? "Backspace" : "Delete");
    Combo_Edit_Form f;
    f.type("Bet");
    ASSERT_EQ(f.combo->Text(), "Beton");
    f.key(k);
    EXPECT_EQ(f.combo->Text(), "Bet");
  }
  Combo_Edit_Form f;
  // Deleting the only character leaves an empty text. Every item begins with that, so completing
  // it would bring in the first item.
  f.combo->SetText("x");
  f.combo->SetSelStart(1);
  f.key(Qt::Key_Backspace);
  EXPECT_EQ(f.combo->Text(), "") << "an empty text never completes";
  f.combo->AutoComplete = false;
  f.type("Bet");
  EXPECT_EQ(f.combo->Text(), "Bet");
}

// --- each list keeps its own record ---------------------------------------------------------

TEST(List_Box, TheFirstItemInViewIsRecordedPerList) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  std::vector<std::pair<KV_list_box*, int>> events;
  auto make = [&](int left) {
    auto* list = new KV_list_box(&form);
    list->SetParent(&form);
    list->SetBounds(left, 0, 150, 200);
    // A virtual list stores no strings: it asks OnGetData for each text and takes its length from
    // set_count.
    list->set_virtual(true);
    list->OnGetData = [](TObject*, int index, int, std::string& data, TColor*) { data = "Wiersz " + std::to_string(index); };
    // The list pointer is captured by value because it is a local of make, gone by the time the
    // event fires.
    list->OnTopIndexChanged = [&events, list](TObject*, int, int) { events.push_back({list, list->TopIndex()}); };
    list->set_count(500);
    return list;
  };
  KV_list_box* first = make(0);
  KV_list_box* second = make(200);
  form.Show();
  Application->ProcessMessages();
  first->SetTopIndex(40);
  Application->ProcessMessages();
  // Stops the test here when nothing was recorded, since back() on an empty vector is undefined.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::make_pair(first, 40));
  events.clear();
  second->Repaint();  // its items are asked for again at the top
  // If the lists shared one record, it would still hold 40 from the first, and asking the second
  // for item 0 would look like a scroll.
  second->GetString(0, 0, nullptr);
  Application->ProcessMessages();
  for (const auto& e : events) EXPECT_NE(e.first, second) << "the second list never scrolled";
}

TEST(List_Box, ColumnWidthsOutsideTheColumnsReadZero) {
  TForm form(nullptr);
  KV_list_box* list = new KV_list_box(&form);
  list->set_col_count(3);
  list->set_col_widths(1, 80);
  // Three columns are numbered 0 to 2, so this write is out of range and must leave nothing that
  // the read of column 3 could find.
  list->set_col_widths(3, 99);
  // Column 0 was never given a width, so 50 is the default.
  EXPECT_EQ(list->get_col_widths(0), 50);
  EXPECT_EQ(list->get_col_widths(1), 80);
  EXPECT_EQ(list->get_col_widths(3), 0) << "the column count itself is outside";
  EXPECT_EQ(list->get_col_widths(-1), 0);
}

TEST(Combo_Edit_Drop_Down, EachEditFollowsTheMouseOnItsOwnList) {
  Combo_Edit_Form a, b;
  auto hover = [](Combo_Edit_Form& f, QPoint at) {
    f.combo->SetFocus();
    f.key(Qt::Key_F4);
    move_over(f.combo->list(), at);
    return f.combo->list()->ItemIndex();
  };
  const TRect second = a.combo->list()->ItemRect(1);
  // The same point is used on both lists. If the last mouse position were shared between edits,
  // the second move would look like no move and leave the item index unchanged.
  const QPoint at(second.left + 4, second.top + 3);
  EXPECT_EQ(hover(a, at), 1);
  EXPECT_EQ(hover(b, at), 1) << "the same position on another list is a move there";
}

// --- items of the combo edit's list ---------------------------------------------------------

TEST(Combo_Edit_Items, VirtualItemsAreOneLineStoredOnesWrap) {
  Combo_Edit_Form f;
  std::string long_text = "Bardzo długi opis pozycji:"_cp;
  for (int i = 0; i < 40; ++i) long_text += " kolejne słowo"_cp;
  f.combo->list()->Items()->Add(long_text);
  const int one_line = f.combo->measure_item(0);
  // The fixture added items 0 to 29, so the long text is item 30.
  EXPECT_GT(f.combo->measure_item(30), 3 * one_line) << "a stored long text wraps";
  // From here on the same long text comes from the callback, and it must measure as one line.
  f.combo->list()->set_virtual(true);
  f.combo->list()->OnGetData = [&](TObject*, int, int, std::string& data, TColor*) { data = long_text; };
  f.combo->list()->set_count(5);
  EXPECT_EQ(f.combo->measure_item(0), one_line);
}

// --- KV_combo ------------------------------------------------------------------------------

struct Combo_Form {
  TForm form{nullptr};
  KV_combo* combo = new KV_combo(&form);
  TEdit* other = new TEdit(&form);
  int exits = 0, close_ups = 0;
  Combo_Form() {
    form.SetBounds(100, 100, 400, 160);
    combo->SetParent(&form);
    combo->SetBounds(10, 10, 200, 22);
    other->SetParent(&form);
    other->SetBounds(10, 60, 200, 22);
    for (int i = 0; i < 30; ++i) combo->Items()->Add(item_name(i));
    combo->OnExit = [this](TObject*) { ++exits; };
    combo->OnCloseUp = [this](TObject*) { ++close_ups; };
    form.Show();
    form.widget()->activateWindow();
    combo->SetFocus();
    Application->ProcessMessages();
  }
  // Qt gives the focus to this view while the popup is open, so tests send the list's keys here
  // and not to the combo.
  QAbstractItemView* view() const { return combo->qt_combo()->view(); }
  // Leaves out Qt's own focus widget, unlike the combo edit's check, because the popup view may
  // hold it.
  bool kept() const { return form.ActiveControl() == combo && exits == 0; }
};

TEST(Combo_Drop_Down, OpensByButtonF4AndAutoDropDown) {
  struct Row {
    const char* name;
    void (*open)(Combo_Form&);
  };
  const Row rows[] = {
      {"button", [](Combo_Form& f) {
         QTest::mouseClick(f.combo->widget(), Qt::LeftButton, {}, QPoint(f.combo->Width() - 6, 8));
       }},
      {"F4", [](Combo_Form& f) { QTest::keyClick(f.combo->widget(), Qt::Key_F4); }},
      {"AutoDropDown with Down", [](Combo_Form& f) {
         // For this control AutoDropDown acts on a key, not on entry as in the combo edit.
         f.combo->AutoDropDown = true;
         QTest::keyClick(f.combo->widget(), Qt::Key_Down);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Combo_Form f;
    r.open(f);
    Application->ProcessMessages();
    EXPECT_TRUE(f.combo->DroppedDown());
    EXPECT_TRUE(f.view()->isVisible());
    EXPECT_TRUE(f.kept());
    // Closing through the property has to raise OnCloseUp as well, and only once.
    f.combo->SetDroppedDown(false);
    EXPECT_EQ(f.close_ups, 1);
  }
}

TEST(Combo_Drop_Down, KeysMoveTheItemAndTheTextEnterChooses) {
  struct Row {
    const char* name;
    std::vector<Qt::Key> keys;
    int expected;
  };
  // Each row starts from item 0, so two Downs reach 2; in the combo edit, which starts with no
  // item, they reach 1. A page is 7 here: 0 goes to 7 and 29 goes back to 22.
  const Row rows[] = {
      {"Down", {Qt::Key_Down, Qt::Key_Down}, 2},
      {"Up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, 1},
      {"End", {Qt::Key_End}, 29},
      {"Home", {Qt::Key_End, Qt::Key_Home}, 0},
      {"Page Down moves a page of 8 less one", {Qt::Key_PageDown}, 7},
      {"Page Up", {Qt::Key_End, Qt::Key_PageUp}, 22},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Combo_Form f;
    f.combo->SetItemIndex(0);
    QTest::keyClick(f.combo->widget(), Qt::Key_F4);
    for (Qt::Key k : r.keys) QTest::keyClick(f.view(), k);
    // Read before Enter: moving through the list already changes the text, and Enter then only
    // confirms the item and closes.
    EXPECT_EQ(f.view()->currentIndex().row(), r.expected);
    EXPECT_EQ(f.combo->Text(), item_name(r.expected)) << "the text follows the current item";
    QTest::keyClick(f.view(), Qt::Key_Return);
    Application->ProcessMessages();
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_EQ(f.combo->ItemIndex(), r.expected);
    EXPECT_EQ(f.close_ups, 1);
    EXPECT_TRUE(f.kept());
  }
}

TEST(Combo_Drop_Down, AClickChoosesAPressOutsideCloses) {
  {
    SCOPED_TRACE("click");
    Combo_Form f;
    QTest::keyClick(f.combo->widget(), Qt::Key_F4);
    const QRect r = f.view()->visualRect(f.view()->model()->index(3, 0));
    QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, r.center());
    Application->ProcessMessages();
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_EQ(f.combo->Text(), item_name(3));
    EXPECT_TRUE(f.kept());
  }
  {
    SCOPED_TRACE("press outside");
    Combo_Form f;
    QTest::keyClick(f.combo->widget(), Qt::Key_F4);
    QWidget* popup = f.view()->window();
    // While a popup is open Qt sends it the clicks made elsewhere, with coordinates outside its
    // own area. That is why the popup is clicked at a negative point.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    Application->ProcessMessages();
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_TRUE(f.kept());
  }
}

TEST(Combo, EscapeBringsBackTheTextOfTheEntry) {
  Combo_Form f;
  f.combo->SetText("Pozycja 105");
  // Leaving and coming back makes "Pozycja 105" the text of the entry. The fixture's first focus
  // came before SetText, so Escape would otherwise have an older text to return to.
  f.other->SetFocus();
  f.combo->SetFocus();
  Application->ProcessMessages();
  // Entering selected the old text, so the first typed letter replaces all of it.
  QTest::keyClicks(f.combo->widget(), "zmiana");
  ASSERT_EQ(f.combo->Text(), "zmiana");
  QTest::keyClick(f.combo->widget(), Qt::Key_Escape);
  EXPECT_EQ(f.combo->Text(), "Pozycja 105");
  EXPECT_EQ(f.combo->SelLength(), 11) << "AutoSelect";
}

TEST(Combo, OverwriteTyping) {
  struct Row {
    const char* name;
    std::string text;
    int caret, sel_length;
    char key;
    bool typed_over;
    std::string result;
    int new_caret;
  };
  // With the caret at 1 in "abcdef", X replaces "b", or "bcd" when three are selected, and the
  // caret moves to 2. The other rows give no value, which leaves the key to ordinary handling. In
  // the last one, the character after the caret is a tab, which must not be overwritten.
  const Row rows[] = {
      {"replaces the character under the caret", "abcdef", 1, 0, 'X', true, "aXcdef", 2},
      {"a three-character selection becomes the key", "abcdef", 1, 3, 'X', true, "aXef", 2},
      {"at the end it inserts", "abc", 3, 0, 'X', false, "abc", 3},
      {"a control key is no typing", "abc", 0, 0, '\b', false, "abc", 0},
      {"before a control character it inserts", "ab\tc", 2, 0, 'X', false, "ab\tc", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto typed = overwrite_typing(r.text, r.caret, r.sel_length, r.key);
    EXPECT_EQ(typed.has_value(), r.typed_over);
    // With no value, the row's own text and caret stand in, so the same two checks also cover the
    // case where nothing changes.
    EXPECT_EQ(typed ? typed->text : r.text, r.result);
    EXPECT_EQ(typed ? typed->caret : r.caret, r.new_caret);
  }
  // The same rule through the control itself: with the caret at 2, z replaces "c".
  Combo_Form f;
  f.combo->SetText("abcdef");
  f.combo->set_insert_mode(false);
  f.combo->SetSelStart(2);
  QTest::keyClick(f.combo->widget(), Qt::Key_Z);
  EXPECT_EQ(f.combo->Text(), "abzdef");
}

// --- colour pairs, Enter on -------------------------------------------------------------------

TColor background_at(TWinControl* c) {
  // The point is taken as a share of the grabbed image because a scaled screen makes that image
  // larger than the widget. At 180 by 22 without scaling it is (99, 11).
  const QImage image = c->widget()->grab().toImage();
  return from_qcolor(image.pixelColor(image.width() * 55 / 100, image.height() / 2));  // past the text, short of the button
}

// Each row carries two function pointers, made by the templates below, so one loop can run over
// control classes whose set_color is not in their common base.
struct Editor_Row {
  const char* name;
  TWinControl* (*make)(TForm&);
  void (*set_color)(TWinControl*, int, TColor);
};

template <class T> TWinControl* make_control(TForm& form) { return new T(&form); }
// The cast is unchecked: the control must come from the make function of the same row.
template <class T> void set_color_of(TWinControl* c, int index, TColor color) { static_cast<T*>(c)->set_color(index, color); }

const Editor_Row editor_rows[] = {
    {"combo", make_control<KV_combo>, set_color_of<KV_combo>},
    {"combo edit", make_control<KV_combo_edit>, set_color_of<KV_combo_edit>},
    {"date picker", make_control<KV_date_picker>, set_color_of<KV_date_picker>},
    {"tree combo", make_control<KV_tree_combo>, set_color_of<KV_tree_combo>},
};

TEST(Choice_Editors, ColourPairsOnEntryAndExit) {
  for (const Editor_Row& r : editor_rows) {
    SCOPED_TRACE(r.name);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    TWinControl* c = r.make(form);
    TEdit* other = new TEdit(&form);
    c->SetParent(&form);
    c->SetBounds(10, 10, 180, 22);
    other->SetParent(&form);
    other->SetBounds(10, 60, 180, 22);
    // As the checks below show, 1 is the background without focus, 3 the background with it, and 2
    // the text colour with it.
    r.set_color(c, 1, 0xE0F0FF);
    r.set_color(c, 3, 0xC0FFC0);
    r.set_color(c, 2, clNavy);
    form.Show();
    form.widget()->activateWindow();
    // The focus goes to the plain edit first, so the first reading is of an editor that does not
    // have it.
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(background_at(c), TColor(0xE0F0FF));
    c->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(background_at(c), TColor(0xC0FFC0));
    EXPECT_EQ(TColor(c->Font()->Color), clNavy);
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(background_at(c), TColor(0xE0F0FF));
  }
}

TEST(Choice_Editors, EnterMovesToTheNextTabStopWithWrap) {
  for (const Editor_Row& r : editor_rows) {
    SCOPED_TRACE(r.name);
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 160);
    TEdit* first = new TEdit(&form);
    TWinControl* c = r.make(form);
    TEdit* after = new TEdit(&form);
    int y = 10;
    // The tab order follows the order in which the parent is set: first, the editor, after. The
    // casts give the braced list the single element type it needs.
    for (TWinControl* w : {static_cast<TWinControl*>(first), c, static_cast<TWinControl*>(after)}) {
      w->SetParent(&form);
      w->SetBounds(10, y, 180, 22);
      y += 40;
    }
    form.Show();
    form.widget()->activateWindow();
    c->SetFocus();
    Application->ProcessMessages();
    QTest::keyClick(c->widget(), Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), after);
    // With the last control out of the tab order, the next stop from the editor lies past the end,
    // back at the first edit.
    after->SetTabStop(false);
    c->SetFocus();
    QTest::keyClick(c->widget(), Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), first) << "round the end, past what is no tab stop";
  }
}

// --- in a grid ---------------------------------------------------------------------------------

struct Grid_With_Editor {
  // Members are built in this order and destroyed in reverse, so the scheme exists before the grid
  // and outlives it.
  Scheme_Scope scheme;
  TForm form{nullptr};
  TPanel* holder = new TPanel(&form);
  KV_editors_grid* grid = new KV_editors_grid(&form);
  Grid_With_Editor() {
    form.SetBounds(0, 0, 600, 400);
    holder->SetParent(&form);
    holder->SetBounds(0, 0, 580, 380);
    grid->SetParent(holder);
    grid->SetBounds(20, 30, 500, 300);
    grid->SetColCount(4);
    grid->SetRowCount(6);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetOptions(TGridOptions{goVertLine, goHorzLine, goEditing});
    grid->UseCells = true;
  }
  // Separate from the constructor, so a test can attach its editor before the grid is shown. Cell
  // (1, 1) is the first one outside the fixed row and column.
  void show() {
    form.Show();
    form.widget()->activateWindow();
    grid->SetFocus();
    grid->SetCol(1);
    grid->SetRow(1);
    Application->ProcessMessages();
  }
};

TEST(Choice_Editors_In_Grid, AComboSitsOnTheGridsParentOverItsCell) {
  Grid_With_Editor g;
  auto* combo = new KV_combo(&g.form);
  g.grid->set_editor(1, combo);
  // Attaching alone changes the parent, before anything is shown. The combo becomes a sibling of
  // the grid and not its child.
  EXPECT_EQ(combo->Parent(), g.holder);
  g.show();
  g.grid->set_cells(1, 1, "Pozycja 101");
  QTest::keyClick(g.grid->widget(), Qt::Key_Return);
  ASSERT_TRUE(g.grid->is_editing());
  const TRect cell = g.grid->CellRect(1, 1);
  // Over the cell as the user sees it: the grid's place in the holder and its border.
  const int border = (g.grid->Width() - g.grid->ClientWidth()) / 2;
  // One pixel wider than the cell to cover its grid line; the height is the combo's own.
  EXPECT_EQ(combo->Left(), cell.left + 20 + border);
  // Cell coordinates are relative to the grid while the combo's are relative to the holder, so the
  // grid's own position there, 20 and 30, is added.
  EXPECT_EQ(combo->Top(), cell.top + 30 + border);
  EXPECT_EQ(combo->Width(), cell.Width() + 1);
  EXPECT_EQ(combo->ComboHeight(), cell.Height() - 6);
  EXPECT_EQ(combo->Text(), "Pozycja 101");
  EXPECT_TRUE(combo->Focused());
}

TEST(Choice_Editors_In_Grid, ExitAfterCloseUpEndsEditingWithTheChoice) {
  struct Row {
    const char* name;
    bool exit_after_close_up;
    bool by_click;
  };
  const Row rows[] = {
      {"Enter, ExitAfterCloseUp", true, false},
      {"click, ExitAfterCloseUp", true, true},
      {"Enter without it keeps editing", false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Grid_With_Editor g;
    auto* combo = new KV_combo_edit(&g.form);
    for (int i = 0; i < 10; ++i) combo->list()->Items()->Add(item_name(i));
    combo->ExitAfterCloseUp = r.exit_after_close_up;
    g.grid->set_editor(1, combo);
    g.grid->UpdateView();
    g.show();
    QTest::keyClick(g.grid->widget(), Qt::Key_Return);
    ASSERT_TRUE(g.grid->is_editing());
    QTest::keyClick(combo->widget(), Qt::Key_F4);
    ASSERT_TRUE(combo->dropped_down());
    // Two Downs from no item reach item 1, the same one the click row picks, so both ways expect
    // the same text.
    QTest::keyClick(combo->widget(), Qt::Key_Down);
    QTest::keyClick(combo->widget(), Qt::Key_Down);
    if (r.by_click) {
      const TRect item = combo->list()->ItemRect(1);
      QTest::mouseClick(combo->list()->qt_list()->viewport(), Qt::LeftButton, {}, QPoint(item.left + 4, item.top + 3));
    } else {
      QTest::keyClick(combo->widget(), Qt::Key_Return);
    }
    Application->ProcessMessages();
    EXPECT_FALSE(combo->dropped_down());
    EXPECT_EQ(g.grid->is_editing(), !r.exit_after_close_up);
    if (r.exit_after_close_up) {
      // The choice must have reached the cell itself, not just the editor, by the time editing
      // ends.
      EXPECT_EQ(g.grid->get_cells(1, 1), item_name(1));
      EXPECT_TRUE(g.grid->Focused());
      EXPECT_EQ(g.grid->Row(), r.by_click ? 1 : 2) << "Enter moves on to the next editable cell, a click stays";
    } else {
      // Editing goes on in this row, so the choice is looked for in the combo, which must keep the
      // focus.
      EXPECT_EQ(combo->Text(), item_name(1));
      EXPECT_TRUE(combo->Focused());
    }
  }
}

// --- tree combo and date picker ----------------------------------------------------------------

TEST(Tree_Combo, KeysMoveTheNodeEnterChooses) {
  TForm form(nullptr);
  form.SetBounds(100, 100, 300, 120);
  auto* combo = new KV_tree_combo(&form);
  combo->SetParent(&form);
  combo->SetBounds(10, 10, 200, 22);
  // Each node carries the address of its own element, so the chosen node can be identified without
  // comparing texts.
  int data[3] = {};
  TTreeNode* root = combo->tree()->Items()->AddObject(nullptr, "Kosztorys", &data[0]);
  TTreeNode* chapter = combo->tree()->Items()->AddChildObject(root, "Rozdział 1"_cp, &data[1]);
  combo->tree()->Items()->AddChildObject(chapter, "Pozycja 1.1", &data[2]);
  // Expands all levels. End then reaches the deepest node, and one Up from there lands on the
  // chapter.
  root->Expand(true);
  form.Show();
  form.widget()->activateWindow();
  combo->SetFocus();
  Application->ProcessMessages();
  QTest::keyClick(combo->widget(), Qt::Key_F4);
  ASSERT_TRUE(combo->dropped_down());
  QTest::keyClick(combo->widget(), Qt::Key_Down);
  QTest::keyClick(combo->widget(), Qt::Key_End);
  EXPECT_EQ(combo->Text(), "Pozycja 1.1");
  QTest::keyClick(combo->widget(), Qt::Key_Up);
  QTest::keyClick(combo->widget(), Qt::Key_Return);
  EXPECT_FALSE(combo->dropped_down());
  EXPECT_EQ(to_qstring(combo->Text()), QString::fromUtf8("Rozdział 1"));
  EXPECT_EQ(combo->tree()->Selected()->Data, &data[1]);
  EXPECT_EQ(QApplication::focusWidget(), combo->widget());
}

TEST(Date_Picker, TextsAreDatesOrToday) {
  TForm form(nullptr);
  auto* picker = new KV_date_picker(&form);
  // The fallback is computed through the same conversion functions, so the rows do not depend on a
  // date written into the test.
  const std::string today = date_to_text(date_from_text(""));
  struct Row {
    const char* name;
    const char* text;
    std::string shown;
  };
  // Only day.month.year is taken, with spaces around it allowed. 31.02.2026 has the right form but
  // no such day exists, and it falls back to today instead of rolling over into March.
  const Row rows[] = {
      {"a date", "15.12.2026", "15.12.2026"},
      {"spaces round it", " 01.02.2003 ", "01.02.2003"},
      {"no such day", "31.02.2026", today},
      {"no date at all", "abc", today},
      {"another format", "2026-12-15", today},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    picker->set_editor_text(r.text);
    EXPECT_EQ(picker->editor_text(), r.shown);
  }
}

// --- a look at it -----------------------------------------------------------------------------

TEST(Combo_Edit_Drop_Down, PictureWithTheListOpen) {
  Combo_Edit_Form f;
  f.combo->list()->set_col_count(2);
  f.combo->list()->set_col_widths(1, 60);
  f.key(Qt::Key_F4);
  f.key(Qt::Key_Down);
  f.key(Qt::Key_Down);
  Application->ProcessMessages();
  QWidget* window = f.combo->drop_down_window()->widget();
  const QPoint form_at = f.form.widget()->mapToGlobal(QPoint(0, 0));
  // The height runs from the top of the form to 10 pixels below the list, which reaches past the
  // form's own bottom.
  QImage shot(f.form.widget()->width(), window->geometry().bottom() - form_at.y() + 10, QImage::Format_RGB32);
  shot.fill(Qt::white);
  {
    // The painter has its own block so that it has finished with the image before the image is
    // saved.
    QPainter p(&shot);
    p.drawPixmap(0, 0, f.form.widget()->grab());
    // The list is a window of its own, so grabbing the form does not include it. It is drawn at
    // its offset from the form's corner.
    p.drawPixmap(window->geometry().topLeft() - form_at, window->grab());
  }
  // The picture is written only when the variable names a folder; the check below does not depend
  // on it.
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) shot.save(QString::fromLocal8Bit(dir) + "/combo_edit_open.png");
  // The second item is selected: its gradient is the highlight's.
  const TRect item = f.combo->list()->ItemRect(1);
  const QImage list = f.combo->list()->qt_list()->viewport()->grab().toImage();
  const TColor mid = from_qcolor(list.pixelColor(item.left + item.Width() / 2, item.top + item.Height() / 2));
  // clWindow is a system colour index and not an RGB value, so it is resolved before being
  // compared with a pixel.
  EXPECT_NE(mid, ColorToRGB(clWindow));
}

}  // namespace
