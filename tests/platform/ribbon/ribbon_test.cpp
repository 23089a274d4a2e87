/*
 * Checks a ribbon from its items and layout to its shortcuts, drop-downs, tips and menus, partly
 * by calls on the objects and partly by mouse and key events sent through QTest. One fixture
 * builds a form with a bar manager, two picture lists, two tabs of one group each and a
 * quick-access toolbar. A test adds items to the bars and calls changed() where it needs the links
 * laid out, then finds an item's view through view_of. State sits in the items and views come and
 * go with it, so a view is usually asked for again after a change. The manager tracks the open
 * drop-down and decides which shortcuts are reachable.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "platform/ribbon/ribbon.h"
#include "platform/vcl/vcl_radio.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

QImage square(QColor color, int size) {
  QImage i(size, size, QImage::Format_ARGB32);
  i.fill(color);
  return i;
}

// A main window with a ribbon of two tabs, the way the program builds its own.
struct Ribbon_Window {
  // The form is declared first and so destroyed last, after the manager, picture lists and bars
  // that were given its address.
  TForm form{nullptr};
  TdxBarManager manager{&form};
  TcxImageList small{&form, 16, 16};
  TcxImageList large{&form, 32, 32};
  TdxRibbon* ribbon;
  TdxRibbonTab* tab1;
  TdxRibbonTab* tab2;
  TdxBar group1{&form, &manager};
  TdxBar group2{&form, &manager};
  TdxBar quick{&form, &manager};

  Ribbon_Window() {
    // Each list gets one picture, so index 0 is valid in both: red means the small picture was
    // used, blue the large one.
    small.Add(square(Qt::red, 16));
    large.Add(square(Qt::blue, 32));
    manager.Images = &small;
    manager.LargeImages = &large;
    form.SetBounds(50, 50, 700, 400);
    ribbon = new TdxRibbon(&form, &manager);
    ribbon->SetParent(&form);
    ribbon->SetAlign(TAlign::alTop);
    group1.Caption = "Nawigacja";
    group2.Caption = "Edycja";
    tab1 = ribbon->AddTab("Krok 1");
    tab2 = ribbon->AddTab("Krok 2");
    tab1->Groups = {&group1};
    tab2->Groups = {&group2};
    ribbon->QuickAccessToolbar = &quick;
    // The tabs have their groups and the ribbon its toolbar by now; changed() makes the ribbon
    // take them in.
    ribbon->changed();
    // Lets the manager see keys pressed in the form's controls; the tests that send real keys to
    // an edit depend on it.
    manager.watch_shortcuts_of(form.widget());
  }
  template <class Item>
  Item* item(const char* name, const char* caption, TdxBar* bar = nullptr) {
    // The new item is linked only when a bar is given; without one it is meant for a menu or a
    // later ItemLinks.Add. The layout is not refreshed here, so callers use changed() after
    // adding.
    auto* i = new Item(&form, &manager);
    i->Name = name;
    i->SetCaption(caption);
    if (bar) bar->ItemLinks.Add(i);
    return i;
  }
};

TEST(Ribbon_Shortcut, TextsAsMenusWriteThem) {
  struct Case {
    uint16_t key;
    TShiftState shift;
    const char* text;
  };
  // The modifiers come out in a fixed order, whatever order they are combined in: ssCtrl | ssShift
  // reads "Shift+Ctrl+Z".
  const Case cases[] = {
      {'O', ssCtrl, "Ctrl+O"}, {VK_F4, ssAlt, "Alt+F4"}, {VK_NEXT, 0, "PgDn"},
      {VK_HOME, 0, "Home"},    {VK_F1, 0, "F1"},        {'Z', ssCtrl | ssShift, "Shift+Ctrl+Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortCutToText(ShortCut(c.key, c.shift)), c.text);
  // Zero stands for no shortcut and gives an empty text.
  EXPECT_EQ(ShortCutToText(0), "");
}

TEST(Ribbon_Items, OneItemShowsItsStateInEveryLink) {
  Ribbon_Window w;
  auto* open = w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp, &w.group1);
  // A second link to the same item. The view found below is still the large one in the group, not
  // the toolbar's.
  w.quick.ItemLinks.Add(open);
  w.ribbon->changed();
  w.form.Show();
  Link_View* in_group = w.ribbon->view_of(open);
  ASSERT_NE(in_group, nullptr);
  EXPECT_EQ(in_group->style(), Link_View::Style::large);
  // Kept as a number, and the view is asked for again below, because a new caption may lay the
  // links out afresh.
  const int width = in_group->Width();
  open->SetCaption("Otwórz plik PDF z dysku"_cp);
  EXPECT_GT(w.ribbon->view_of(open)->Width(), width) << "a longer caption widens the link";
  open->SetEnabled(false);
  EXPECT_FALSE(w.ribbon->view_of(open)->widget()->isEnabled());
  // A disabled item keeps its view with the widget disabled; an invisible one has no view at all.
  open->SetVisible(false);
  EXPECT_EQ(w.ribbon->view_of(open), nullptr);
  // Names are matched without regard to case.
  EXPECT_EQ(w.manager.ItemByName("buttonopen"), open);
  EXPECT_EQ(open->DisplayCaption(), "Otwórz plik PDF z dysku"_cp);
  // Only the part before "::" is displayed; the rest can tell apart items that show the same
  // caption.
  auto* bulb = w.item<TdxBarLargeButton>("ButtonMorvena", "MORVENA::Żarówka"_cp);
  EXPECT_EQ(bulb->DisplayCaption(), "MORVENA");
}

TEST(Ribbon_Layout, SmallLinksStackInColumnsOfThree) {
  Ribbon_Window w;
  std::vector<TdxBarButton*> small;
  // Five small links and a large one should give the columns A B C, then D, then E, then the large
  // button alone.
  for (const char* name : {"A", "B", "C", "D", "E"}) small.push_back(w.item<TdxBarButton>(name, name, &w.group1));
  w.group1.ItemLinks[4]->BeginGroup = true;  // E starts a column of its own
  auto* big = w.item<TdxBarLargeButton>("Big", "Duży"_cp, &w.group1);
  w.ribbon->changed();
  // Both helpers look the view up at each call, so they hold no pointer across a layout.
  const auto left = [&](TdxBarItem* i) { return w.ribbon->view_of(i)->Left(); };
  const auto top = [&](TdxBarItem* i) { return w.ribbon->view_of(i)->Top(); };
  EXPECT_EQ(left(small[0]), left(small[1]));
  EXPECT_EQ(left(small[0]), left(small[2]));
  EXPECT_LT(top(small[0]), top(small[1]));
  EXPECT_LT(top(small[1]), top(small[2]));
  EXPECT_GT(left(small[3]), left(small[0])) << "the fourth small link opens a new column";
  EXPECT_EQ(top(small[3]), top(small[0]));
  EXPECT_GT(left(small[4]), left(small[3])) << "BeginGroup opens a new column";
  EXPECT_GT(left(big), left(small[4]));
  EXPECT_EQ(w.ribbon->view_of(big)->style(), Link_View::Style::large);
  // Links stacked in one column are equally wide, though each has its own caption.
  EXPECT_EQ(w.ribbon->view_of(small[0])->Width(), w.ribbon->view_of(small[2])->Width());
}

// A picture-only link with the link beside it in one row: the bulbs of the template
// groups, each before its drop-down.
TEST(Ribbon_Layout, ButtonGroupsShareARowAndAPictureOnlyLinkTakesItsPictureWidth) {
  Ribbon_Window w;
  // The links get indexes 0 to 4 in this order, and the index loops below rely on it: 0 and 2 are
  // the bulbs, 1 and 3 their drop-downs, 4 the lone button.
  auto* bulb1 = w.item<TdxBarLargeButton>("Bulb1", "Pierwsza::Zarowka", &w.group1);
  auto* menu1 = w.item<TdxBarSubItem>("Menu1", "Pierwsza", &w.group1);
  auto* bulb2 = w.item<TdxBarLargeButton>("Bulb2", "Druga::Zarowka", &w.group1);
  auto* menu2 = w.item<TdxBarSubItem>("Menu2", "Druga z dluga nazwa", &w.group1);
  auto* alone = w.item<TdxBarButton>("Alone", "X", &w.group1);
  for (TdxBarItem* b : {bulb1, bulb2}) b->SetImageIndex(0);
  for (int i : {0, 2}) {
    // These flags belong to the link, not to the item, so the same item could look different in
    // another bar.
    w.group1.ItemLinks[i]->SetLarge(false);
    w.group1.ItemLinks[i]->GlyphOnly = true;
  }
  // A member stays in the row of the link before it. That gives three rows in one column: bulb and
  // menu, bulb and menu, the lone button.
  for (int i : {1, 3}) w.group1.ItemLinks[i]->ButtonGroupMember = true;
  w.ribbon->changed();
  const auto view = [&](TdxBarItem* i) { return w.ribbon->view_of(i); };
  EXPECT_EQ(view(bulb1)->style(), Link_View::Style::glyph);
  // The small pictures are 16 pixels wide, which leaves 6 pixels for the space around them.
  EXPECT_EQ(view(bulb1)->Width(), 22);
  EXPECT_EQ(view(menu1)->Top(), view(bulb1)->Top());
  EXPECT_EQ(view(menu1)->Left(), view(bulb1)->Left() + view(bulb1)->Width());
  EXPECT_GT(view(bulb2)->Top(), view(bulb1)->Top()) << "the next group is the next row";
  EXPECT_EQ(view(bulb2)->Left(), view(bulb1)->Left());
  EXPECT_EQ(view(menu1)->Width(), view(menu1)->preferred_size().x) << "a member keeps its own width";
  EXPECT_EQ(view(alone)->Left(), view(bulb1)->Left());
  // The second row is the widest because of its long caption, so the column runs from the second
  // bulb's left edge to the second menu's right edge.
  EXPECT_EQ(view(alone)->Width(), view(menu2)->Left() + view(menu2)->Width() - view(bulb2)->Left())
      << "a link alone in its row stretches to the column";
}

TEST(Ribbon_Tabs, ChangingAsksFirstAndAHiddenTabCanBeActive) {
  Ribbon_Window w;
  auto* a = w.item<TdxBarButton>("A", "A", &w.group1);
  auto* b = w.item<TdxBarButton>("B", "B", &w.group2);
  std::vector<std::string> events;
  bool allow = false;
  // The handler's last argument is passed by reference, and its value after the call decides
  // whether the change goes ahead.
  w.ribbon->OnTabChanging = [&](TObject*, TdxRibbonTab* t, bool& ok) {
    events.push_back("changing " + t->Caption());
    ok = allow;
  };
  w.ribbon->OnTabChanged = [&](TObject*) { events.push_back("changed " + w.ribbon->ActiveTab()->Caption()); };
  // Refused, so only the "changing" event is recorded and the first tab's links keep their views.
  w.ribbon->SetActiveTab(w.tab2);
  EXPECT_EQ(w.ribbon->ActiveTab(), w.tab1) << "refused";
  EXPECT_NE(w.ribbon->view_of(a), nullptr);
  allow = true;
  w.tab2->SetVisible(false);
  EXPECT_EQ(w.ribbon->tab_rect(w.tab2).Width(), 0) << "a hidden tab has no caption";
  // Activating through the tab asks the same handler as SetActiveTab does, and works although the
  // tab is hidden.
  w.tab2->SetActive(true);
  EXPECT_EQ(w.ribbon->ActiveTab(), w.tab2);
  EXPECT_EQ(w.ribbon->view_of(a), nullptr);
  EXPECT_NE(w.ribbon->view_of(b), nullptr);
  // One entry for the refused change and two for the accepted one.
  EXPECT_EQ(events, (std::vector<std::string>{"changing Krok 2", "changing Krok 2", "changed Krok 2"}));
  // The height with groups shown is the measure for both checks below: hiding the groups must
  // shrink the ribbon, and moving the toolbar must leave the total unchanged.
  const int full = w.ribbon->Height();
  w.ribbon->SetShowTabGroups(false);
  EXPECT_LT(w.ribbon->Height(), full);
  EXPECT_EQ(w.ribbon->view_of(b), nullptr);
  w.ribbon->SetQuickAccessBelow(true);
  w.ribbon->SetShowTabGroups(true);
  EXPECT_EQ(w.ribbon->Height(), full) << "the toolbar's band moved below";
}

TEST(Ribbon_Shortcuts, ActOnlyWhereTheItemIsReachableAndBeforeTheFocusedControl) {
  Ribbon_Window w;
  int opened = 0, saved1 = 0, saved2 = 0, first_page = 0;
  auto* open = w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp, &w.group1);
  open->SetShortCut(ShortCut('O', ssCtrl));
  open->OnClick = [&](TObject*) { ++opened; };
  auto* first = w.item<TdxBarButton>("ButtonFirstPage", "Pierwsza strona", &w.group1);
  first->SetShortCut(ShortCut(VK_HOME, 0));
  first->OnClick = [&](TObject*) { ++first_page; };
  // Two saves share Ctrl+S: only the enabled one answers.
  auto* save_xls = w.item<TdxBarLargeButton>("ButtonSaveXls", "Zapisz jako xls", &w.group2);
  auto* save_xml = w.item<TdxBarLargeButton>("ButtonSaveXml", "Zapisz jako xml", &w.group2);
  save_xls->SetShortCut(ShortCut('S', ssCtrl));
  save_xml->SetShortCut(ShortCut('S', ssCtrl));
  // With the first save disabled, the search must pass over it and go on to the second item with
  // the same key.
  save_xls->SetEnabled(false);
  save_xls->OnClick = [&](TObject*) { ++saved1; };
  save_xml->OnClick = [&](TObject*) { ++saved2; };

  // The form has not been shown yet: what counts is whether the item is linked on the active tab,
  // not whether a window is visible.
  EXPECT_TRUE(w.manager.execute_shortcut(ShortCut('O', ssCtrl)));
  EXPECT_FALSE(w.manager.execute_shortcut(ShortCut('S', ssCtrl))) << "the saves sit on the inactive tab";
  w.ribbon->SetActiveTab(w.tab2);
  EXPECT_TRUE(w.manager.execute_shortcut(ShortCut('S', ssCtrl)));
  EXPECT_EQ(saved1, 0);
  EXPECT_EQ(saved2, 1);
  // The key's item is linked only in the first tab's group, and the second tab is active now.
  EXPECT_FALSE(w.manager.execute_shortcut(ShortCut(VK_HOME, 0))) << "Home belongs to the page on step 2";
  // The same item gains a link outside the tabs, so its shortcut works whichever tab is active.
  w.quick.ItemLinks.Add(open);
  w.ribbon->changed();
  EXPECT_TRUE(w.manager.execute_shortcut(ShortCut('O', ssCtrl))) << "the quick-access toolbar keeps it reachable";
  EXPECT_EQ(opened, 2);

  // A real key on a focused edit: a key the edit uses is the edit's; one it does not use
  // runs the item, and the edit never sees it.
  w.ribbon->SetActiveTab(w.tab1);
  auto* edit = new TEdit(&w.form);
  edit->SetParent(&w.form);
  edit->SetBounds(10, 200, 100, 22);
  int edit_keys = 0;
  edit->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) {
    // Leaving out the bare Ctrl press makes the counter show just the keys that matter: Home, and
    // later the letter A.
    if (k != VK_CONTROL) ++edit_keys;  // the test presses Ctrl on its own first
  };
  // The window has to be shown before the edit can take the focus, and the key events below depend
  // on that focus.
  w.form.Show();
  edit->SetFocus();
  QTest::keyClick(edit->widget(), Qt::Key_Home);
  EXPECT_EQ(first_page, 0) << "Home moves the caret";
  EXPECT_EQ(edit_keys, 1);
  QTest::keyClick(edit->widget(), Qt::Key_O, Qt::ControlModifier);
  // The third run of the item; the unchanged key count after it proves that the manager took the
  // key before the edit's handler.
  EXPECT_EQ(opened, 3);
  EXPECT_EQ(edit_keys, 1);
  // A plain letter still arrives, so running a shortcut did not cut the edit off from its keys.
  QTest::keyClick(edit->widget(), Qt::Key_A);
  EXPECT_EQ(edit_keys, 2);
}

// The undo key in a text field undoes the typing; in a grid's cell editor it is the
// window's (the command closes the editor and undoes in the table). A spin edit keeps
// its stepping keys.
TEST(Ribbon_Shortcuts, AKeyTheFocusedFieldUsesIsTheFields) {
  Ribbon_Window w;
  int undone = 0, next_page = 0;
  auto* undo = w.item<TdxBarLargeButton>("ButtonUndo", "Cofnij", &w.group1);
  undo->SetShortCut(ShortCut('Z', ssCtrl));
  undo->OnClick = [&](TObject*) { ++undone; };
  auto* next = w.item<TdxBarButton>("ButtonNextPage", "Następna strona"_cp, &w.group1);
  next->SetShortCut(ShortCut(VK_NEXT, 0));
  next->OnClick = [&](TObject*) { ++next_page; };
  auto* spin = w.item<TdxBarSpinEdit>("SpinPageFrom", "", &w.group1);
  // Starting at 5 within 1 to 12 leaves room to step either way, so a step cannot be hidden by a
  // limit.
  spin->SetRange(1, 12);
  spin->SetValue(5);
  w.ribbon->changed();
  auto* edit = new TEdit(&w.form);
  edit->SetParent(&w.form);
  edit->SetBounds(10, 200, 100, 22);
  w.form.Show();
  QApplication::processEvents();

  edit->SetFocus();
  // Typed as real keys, so that the edit has something of its own to undo; a text set by the
  // program would not test that.
  QTest::keyClicks(edit->widget(), "abc");
  QTest::keyClick(edit->widget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undone, 0);
  EXPECT_EQ(edit->Text(), "") << "the typing undone";
  QTest::keyClick(edit->widget(), Qt::Key_PageDown);
  EXPECT_EQ(next_page, 1) << "an edit has no use for Page Down";

  // The flag alone turns the decision round: with the same edit and the same key, Ctrl+Z now goes
  // to the ribbon's item.
  edit->CellEditor = true;
  QTest::keyClick(edit->widget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undone, 1);

  // The item is not a widget itself; the Qt spin box sits inside the widget of its view.
  auto* box = w.ribbon->view_of(spin)->widget()->findChild<QSpinBox*>();
  ASSERT_NE(box, nullptr);
  box->setFocus();
  QApplication::processEvents();
  // The key goes to whichever widget really has the focus, as a user's key would.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_PageDown);
  EXPECT_EQ(next_page, 1);
  // It is enough that the value has left 5; how far Page Down steps is not fixed here.
  EXPECT_NE(spin->Value(), 5) << "the spin stepped";
}

TEST(Ribbon_Buttons, CheckButtonsToggleAndGroupsAreExclusive) {
  Ribbon_Window w;
  auto* a = w.item<TdxBarButton>("A", "A", &w.group1);
  auto* b = w.item<TdxBarButton>("B", "B", &w.group1);
  for (TdxBarButton* x : {a, b}) {
    // The two buttons form one group through the shared index. AllowAllUp is false on both, so
    // once one is down, only pressing the other can raise it.
    x->ButtonStyle = TdxBarButtonStyle::bsChecked;
    x->GroupIndex = 1;
    x->AllowAllUp = false;
  }
  a->Click();
  EXPECT_TRUE(a->Down());
  b->Click();
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  b->Click();
  EXPECT_TRUE(b->Down()) << "the last down button of a group that may not be all up stays down";
  // This one is given no group index, so it toggles by itself: two clicks bring it back up.
  auto* c = w.item<TdxBarButton>("C", "C", &w.group1);
  c->ButtonStyle = TdxBarButtonStyle::bsChecked;
  c->Click();
  c->Click();
  EXPECT_FALSE(c->Down());
}

TEST(Ribbon_DropDowns, ContainerIsRebuiltAtEveryOpeningAndGivenBackOnClose) {
  Ribbon_Window w;
  auto* menu = w.item<TdxBarSubItem>("ButtonMorvenaTxt", "MORVENA", &w.group1);
  // Linked to no bar; it reaches the user only through the menu's own links.
  auto* container = w.item<TdxBarControlContainerItem>("ContainerMorvena", "");
  auto* panel = new TPanel(&w.form);
  panel->SetBounds(0, 0, 150, 40);
  // The item only lends the panel out: each opening makes the popup its parent, and closing sets
  // the parent back to null.
  container->Control = panel;
  menu->ItemLinks.Add(container);
  std::vector<std::string> events;
  menu->OnPopup = [&](TObject*) {
    events.push_back("popup");
    // The panel grows from 40 to 50 pixels on the first opening. A popup at least 50 high
    // therefore proves that it was measured after this handler ran.
    panel->SetHeight(panel->Height() + 10);  // the program refills the panel here
  };
  menu->OnCloseUp = [&](TObject*) { events.push_back("closeup"); };
  w.ribbon->changed();
  w.form.Show();
  menu->DropDown();
  Bar_Popup* popup = w.manager.open_popup_window();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(panel->Parent(), popup);
  EXPECT_TRUE(panel->Showing());
  EXPECT_GE(popup->Height(), 50) << "laid out after OnPopup";
  // The drop-down opens with its top-left corner at the button's bottom-left corner, compared in
  // screen coordinates.
  const TPoint below = w.ribbon->view_of(menu)->ClientToScreen({0, w.ribbon->view_of(menu)->Height()});
  EXPECT_EQ(popup->Left(), below.x);
  EXPECT_EQ(popup->Top(), below.y);
  w.manager.close_popups();
  EXPECT_EQ(panel->Parent(), nullptr);
  // Closing with nothing open must do nothing; a second "closeup" here would spoil the event list
  // checked at the end.
  w.manager.close_popups();
  menu->DropDown();
  // After having been given back, the panel can be hosted again by the next popup.
  EXPECT_EQ(panel->Parent(), w.manager.open_popup_window());
  w.manager.close_popups();
  QApplication::processEvents();
  EXPECT_EQ(events, (std::vector<std::string>{"popup", "closeup", "popup", "closeup"}));
}

// Escape closes a drop-down whose hosted control has the focus (the template groups').
TEST(Ribbon_DropDowns, EscapeInAHostedControlClosesTheDropDown) {
  Ribbon_Window w;
  auto* menu = w.item<TdxBarSubItem>("ButtonMorvenaTxt", "MORVENA", &w.group1);
  auto* container = w.item<TdxBarControlContainerItem>("ContainerMorvena", "");
  auto* panel = new TPanel(&w.form);
  panel->SetBounds(0, 0, 150, 40);
  auto* radio = new TRadioButton(panel);
  radio->SetParent(panel);
  radio->SetBounds(4, 4, 120, 20);
  radio->SetCaption("Szablon");
  container->Control = panel;
  menu->ItemLinks.Add(container);
  int closed = 0;
  menu->OnCloseUp = [&](TObject*) { ++closed; };
  w.ribbon->changed();
  w.form.Show();
  menu->DropDown();
  ASSERT_NE(w.manager.open_popup_window(), nullptr);
  // The focus is moved into the hosted control, so the key reaches the radio button first and not
  // the popup window.
  radio->SetFocus();
  QTest::keyClick(radio->widget(), Qt::Key_Escape);
  // Pending events run before the checks, so the closing need not be finished when keyClick
  // returns.
  QApplication::processEvents();
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  // Exactly one closing: the key must not be handled both by the control and by the popup.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(panel->Parent(), nullptr) << "the panel given back";
}

TEST(Ribbon_DropDowns, ItemInADropDownClosesItAndRuns) {
  Ribbon_Window w;
  auto* type = w.item<TdxBarLargeButton>("ButtonType", "Ustaw typ", &w.group1);
  TdxBarPopupMenu menu_type(&w.form, &w.manager);
  // The button needs both settings: the style makes it open something, DropDownMenu says what.
  type->ButtonStyle = TdxBarButtonStyle::bsDropDown;
  type->DropDownMenu = &menu_type;
  int chosen = 0;
  // Created without a bar, so its one link is the one added to the menu below.
  auto* chapter = w.item<TdxBarLargeButton>("ButtonChapter", "Rozdział"_cp);
  chapter->Tag = 1;
  // The handler gets the item as its sender and reads the Tag, so one handler could serve several
  // entries.
  chapter->OnClick = [&](TObject* s) { chosen = int(static_cast<TdxBarItem*>(s)->Tag); };
  menu_type.ItemLinks.Add(chapter);
  w.ribbon->changed();
  w.form.Show();
  type->DropDown();
  Bar_Popup* popup = w.manager.open_popup_window();
  ASSERT_NE(popup, nullptr);
  // The row is looked up in the popup; the item has no view on the ribbon.
  Link_View* row = popup->view_of(chapter);
  ASSERT_NE(row, nullptr);
  QTest::mouseClick(row->widget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(chosen, 1);
  // Checked before events are processed: the manager forgets the popup at once, even though the
  // window itself goes later.
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  QApplication::processEvents();  // the closed drop-down goes here, not under its own click
}

TEST(Ribbon_Layout, GroupsThatDoNotFitCollapseFromTheLastIntoAButtonWithTheirLinks) {
  Ribbon_Window w;
  TdxBar view(&w.form, &w.manager), progress(&w.form, &w.manager);
  // The spaces around the caption are deliberate input: the collapsed group's button must show it
  // trimmed.
  view.Caption = "  Widok  ";
  progress.Caption = "Postęp"_cp;
  // The progress group stays in place at any width, though it is the last one and would otherwise
  // go first.
  progress.Collapsible = false;
  w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp, &w.group1)->SetLargeImageIndex(0);
  w.item<TdxBarLargeButton>("ButtonNext1", "Następny krok"_cp, &w.group1);
  int zoomed = 0;
  auto* zoom_in = w.item<TdxBarLargeButton>("ButtonZoomIn", "Powiększ"_cp, &view);
  zoom_in->OnClick = [&](TObject*) { ++zoomed; };
  w.item<TdxBarLargeButton>("ButtonZoomOut", "Pomniejsz", &view);
  w.item<TdxBarStatic>("LabelWait", "Proszę czekać..."_cp, &progress);
  w.item<TdxBarProgressItem>("ProgressBar", "", &progress);
  w.tab1->Groups = {&w.group1, &view, &progress};
  w.ribbon->changed();
  w.form.Show();
  EXPECT_FALSE(w.ribbon->group_collapsed(&view));
  EXPECT_EQ(w.ribbon->collapsed_group_button(&view), nullptr);

  // Narrow enough for one group to go: the last collapsible one, not the progress.
  const auto right_edge = [&] {
    int right = 0;
    // Hidden controls are left out, since they may keep a position from an earlier layout.
    for (int i = 0; i < w.ribbon->ControlCount(); ++i)
      if (w.ribbon->Controls(i)->Visible()) right = std::max(right, w.ribbon->Controls(i)->Left() + w.ribbon->Controls(i)->Width());
    return right;
  };
  int whole = right_edge();
  // Twenty pixels less than the whole content needs, which folding a single group can win back.
  w.form.SetClientWidth(whole - 20);
  EXPECT_TRUE(w.ribbon->group_collapsed(&view));
  EXPECT_FALSE(w.ribbon->group_collapsed(&w.group1));
  EXPECT_FALSE(w.ribbon->group_collapsed(&progress));
  EXPECT_LE(right_edge(), w.ribbon->Width());
  // The group's links leave the ribbon when it collapses; they can be found only in the popup that
  // the button opens.
  EXPECT_EQ(w.ribbon->view_of(zoom_in), nullptr);
  TdxBarSubItem* button = w.ribbon->collapsed_group_button(&view);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Caption(), "Widok");
  ASSERT_NE(w.ribbon->view_of(button), nullptr);

  // The button opens the group's links; one chosen runs and closes the drop-down.
  QTest::mouseClick(w.ribbon->view_of(button)->widget(), Qt::LeftButton, {}, QPoint(10, 10));
  Bar_Popup* popup = w.manager.open_popup_window();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->view_of(zoom_in), nullptr);
  QTest::mouseClick(popup->view_of(zoom_in)->widget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(zoomed, 1);
  // Choosing a link closes the drop-down of a collapsed group just as it does in an ordinary menu.
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  QApplication::processEvents();

  // Narrower still: the first group goes too; wide again, everything is back whole.
  w.form.SetClientWidth(200);
  EXPECT_TRUE(w.ribbon->group_collapsed(&w.group1));
  // Even at a client width of 200 the group marked as not collapsible is left whole.
  EXPECT_FALSE(w.ribbon->group_collapsed(&progress));
  w.form.SetClientWidth(whole + 50);
  EXPECT_FALSE(w.ribbon->group_collapsed(&view));
  EXPECT_FALSE(w.ribbon->group_collapsed(&w.group1));
  // The links get ribbon views again, so collapsing has not taken them out of their bar.
  EXPECT_NE(w.ribbon->view_of(zoom_in), nullptr);
}

// A group of button groups, each a picture-only button beside a drop-down (as the
// template groups' bulbs stand beside their lists): collapsed, its drop-down lists each
// button group once, as the drop-down's row with the picture button as its picture. A
// click on the picture (or Space) presses that button, a command like any other (the
// drop-down closes); a click on the caption (or Enter) opens the row's own drop-down.
TEST(Ribbon_Layout, ACollapsedGroupFoldsAPictureButtonIntoTheRowBesideIt) {
  Ribbon_Window w;
  w.group1.Caption = "Szablony";
  struct Pair {
    TdxBarButton* bulb;
    TdxBarSubItem* menu;
    int presses = 0;
  };
  Pair pairs[2];
  const char* names[2] = {"Norma", "Rodos"};
  for (int i = 0; i < 2; ++i) {
    pairs[i].bulb = w.item<TdxBarButton>("Bulb", (std::string(names[i]) + "::bulb").c_str());
    pairs[i].bulb->SetImageIndex(0);
    // The index is captured by value, since the loop variable is gone when the click comes; the
    // array is captured by reference so that the counters checked below are the ones raised.
    pairs[i].bulb->OnClick = [&pairs, i](TObject*) { ++pairs[i].presses; };
    // Linked by hand instead of through item(), because the link itself is needed for the flags
    // that follow.
    TdxBarItemLink* bulb = w.group1.ItemLinks.Add(pairs[i].bulb);
    bulb->GlyphOnly = true;
    // Only the second pair begins a group, which should show up later as a gap between the two
    // rows.
    bulb->BeginGroup = i == 1;
    pairs[i].menu = w.item<TdxBarSubItem>("Menu", names[i], &w.group1);
    // The drop-down was just added, so its link is the last one; the flag ties it to the bulb
    // before it.
    w.group1.ItemLinks[w.group1.ItemLinks.Count() - 1]->ButtonGroupMember = true;
    pairs[i].menu->ItemLinks.Add(w.item<TdxBarButton>("Entry", (std::string(names[i]) + " 1").c_str()));
  }
  auto* show = w.item<TdxBarLargeButton>("Show", "Pokaż", &w.group1);
  w.ribbon->changed();
  w.form.Show();
  // Too narrow for the group to fit, so it has to collapse.
  w.form.SetClientWidth(60);
  ASSERT_TRUE(w.ribbon->group_collapsed(&w.group1));
  TdxBarSubItem* button = w.ribbon->collapsed_group_button(&w.group1);
  ASSERT_NE(button, nullptr);
  button->DropDown();
  Bar_Popup* popup = w.manager.open_popup_window();
  ASSERT_NE(popup, nullptr);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) popup->widget()->grab().save(QString(dir) + "/collapsed-folded.png");

  std::vector<std::string> rows;
  for (const Link_View* v : popup->views()) rows.push_back(v->item()->DisplayCaption());
  // Five links make three rows: each bulb folds into the drop-down beside it, and the large button
  // keeps a row of its own.
  EXPECT_EQ(rows, (std::vector<std::string>{"Norma", "Rodos", "Pokaż"}));
  for (const Pair& p : pairs) {
    Link_View* row = popup->view_of(p.menu);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->folded_glyph(), p.bulb);
    // Looking up the bulb leads to the row it was folded into, so code that asks for either item
    // finds the same view.
    EXPECT_EQ(popup->view_of(p.bulb), row) << "the bulb is shown as the row's picture";
    // The point lies within the row's picture at mid-height; red is the small list's picture, so
    // the bulb's image is really drawn there.
    EXPECT_EQ(row->widget()->grab().toImage().pixelColor(13, row->Height() / 2), QColor(Qt::red));
  }
  // A link with no picture button beside it has nothing folded in.
  EXPECT_EQ(popup->view_of(show)->folded_glyph(), nullptr);
  // The second pair's bulb began a column in the group: its row begins a section.
  EXPECT_GT(popup->view_of(pairs[1].menu)->Top(), popup->view_of(pairs[0].menu)->Top() + popup->view_of(pairs[0].menu)->Height());

  // At x = 10 the click falls on the picture, so it presses the bulb and does not open the list.
  QTest::mouseClick(popup->view_of(pairs[0].menu)->widget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(pairs[0].presses, 1);
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  QApplication::processEvents();

  // A pressed picture closes the popup, so each further step has to open a new one and look its
  // rows up again.
  const auto open = [&] {
    button->DropDown();
    return w.manager.open_popup_window();
  };
  popup = open();
  ASSERT_NE(popup, nullptr);
  // Makes the second pair's row the one that keys act on; the key itself is then sent to the
  // popup.
  popup->set_key_control(popup->view_of(pairs[1].menu));
  QTest::keyClick(popup->widget(), Qt::Key_Space);
  EXPECT_EQ(pairs[1].presses, 1);
  // The first pair's counter must not move: Space acts on the chosen row alone.
  EXPECT_EQ(pairs[0].presses, 1);
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  QApplication::processEvents();

  popup = open();
  ASSERT_NE(popup, nullptr);
  // At x = 60 the click is past the picture and on the caption, which opens the row's own list.
  QTest::mouseClick(popup->view_of(pairs[0].menu)->widget(), Qt::LeftButton, {}, QPoint(60, 10));
  Bar_Popup* list = w.manager.open_popup_window();
  ASSERT_NE(list, nullptr);
  // Compared by address: the open popup shows this very menu's links and is not the collapsed
  // group's popup any more.
  EXPECT_EQ(list->shown_links(), &pairs[0].menu->ItemLinks);
  w.manager.close_popups();
  QApplication::processEvents();
  popup = open();
  ASSERT_NE(popup, nullptr);
  popup->set_key_control(popup->view_of(pairs[1].menu));
  QTest::keyClick(popup->widget(), Qt::Key_Return);
  ASSERT_NE(w.manager.open_popup_window(), nullptr);
  EXPECT_EQ(w.manager.open_popup_window()->shown_links(), &pairs[1].menu->ItemLinks);
  // The two presses are the picture click on the first row and Space on the second.
  EXPECT_EQ(pairs[0].presses + pairs[1].presses, 2) << "the caption and Enter press no picture";
  w.manager.close_popups();
  QApplication::processEvents();
}

TEST(Ribbon_DropDowns, EscapeClosesTheDropDown) {
  Ribbon_Window w;
  auto* type = w.item<TdxBarLargeButton>("ButtonType", "Ustaw typ", &w.group1);
  TdxBarPopupMenu menu_type(&w.form, &w.manager);
  type->ButtonStyle = TdxBarButtonStyle::bsDropDown;
  type->DropDownMenu = &menu_type;
  bool closed = false;
  menu_type.OnCloseUp = [&](TObject*) { closed = true; };
  menu_type.ItemLinks.Add(w.item<TdxBarLargeButton>("ButtonChapter", "Rozdział"_cp));
  w.ribbon->changed();
  w.form.Show();
  type->DropDown();
  Bar_Popup* popup = w.manager.open_popup_window();
  ASSERT_NE(popup, nullptr);
  // The key goes to the popup window itself; no hosted control is involved here.
  QTest::keyClick(popup->widget(), Qt::Key_Escape);
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  // Escape must also run the menu's close handler, as closing in other ways does.
  EXPECT_TRUE(closed);
  QApplication::processEvents();
}

TEST(Ribbon_SpinEdit, OnlyTheUsersEditsRunOnChange) {
  Ribbon_Window w;
  auto* spin = w.item<TdxBarSpinEdit>("SpinPages", "", &w.group1);
  spin->SetRange(1, 12);
  spin->Width = 55;
  int changes = 0;
  spin->OnChange = [&](TObject*) { ++changes; };
  w.ribbon->changed();
  w.form.Show();
  // Values and suffixes set by the program reach the box on the ribbon but do not run OnChange, so
  // a handler that sets the value again would not call itself.
  spin->SetValue(5);
  spin->SetSuffix(" / 12");
  EXPECT_EQ(changes, 0);
  auto* box = w.ribbon->view_of(spin)->widget()->findChild<QSpinBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->value(), 5);
  // The suffix is part of the shown text only; the box's value remains the plain number 5.
  EXPECT_EQ(box->text(), "5 / 12");
  // A step made in the box stands for the user's edit: 5 becomes 6, the item takes it over and
  // OnChange runs once.
  box->stepUp();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(spin->Value(), 6);
  // 40 is beyond the range of 1 to 12 and ends as 12. The correction is still the program's doing,
  // so the count of changes stays at 1.
  spin->SetValue(40);
  EXPECT_EQ(spin->Value(), 12) << "clamped";
  EXPECT_EQ(changes, 1);
}

TEST(Ribbon_ScreenTips, OneWindowShowsAfterThePauseAndHidesOnLeave) {
  Ribbon_Window w;
  auto* open = w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp, &w.group1);
  auto* next = w.item<TdxBarLargeButton>("ButtonNext1", "Następny krok"_cp, &w.group1);
  TdxBarScreenTip tip_open(&w.form), tip_next(&w.form);
  tip_open.Header = "Otwórz"_cp;
  tip_open.Description = "Otwiera istniejący plik *.pdf"_cp;
  tip_next.Header = "Następny krok"_cp;
  open->ScreenTip = &tip_open;
  next->ScreenTip = &tip_next;
  // A short pause keeps the test quick; it is set before the pointer enters, when the wait begins.
  w.ribbon->tip_pause_ms = 30;
  w.ribbon->changed();
  w.form.Show();
  // The view is told directly that the pointer has entered, so the test does not depend on where
  // the real mouse is.
  w.ribbon->view_of(open)->entered();
  EXPECT_EQ(w.ribbon->tip_window(), nullptr) << "not before the pause";
  // The pause is a timer: on a loaded machine it may take longer than its 30 ms.
  const auto wait_for_tip = [&w] {
    // Polls every 20 ms and stops as soon as the tip shows; 250 rounds allow about 5 seconds
    // before the assertion after it fails.
    for (int i = 0; i < 250 && !w.ribbon->tip_window(); ++i) QTest::qWait(20);
  };
  wait_for_tip();
  ASSERT_NE(w.ribbon->tip_window(), nullptr);
  TdxScreenTipWindow* window = w.ribbon->tip_window();
  EXPECT_EQ(window->header(), tip_open.Header);
  EXPECT_EQ(window->description(), tip_open.Description);
  // The tip opens below the ribbon's bottom edge, so it covers none of the buttons.
  EXPECT_GE(window->Top(), w.ribbon->ClientToScreen({0, w.ribbon->Height()}).y);
  w.ribbon->view_of(open)->left();
  // Null here means that no tip is showing; the window object itself is kept, as the comparison
  // with the saved pointer shows later.
  EXPECT_EQ(w.ribbon->tip_window(), nullptr);
  w.ribbon->view_of(next)->entered();
  wait_for_tip();
  ASSERT_EQ(w.ribbon->tip_window(), window) << "the same window, reused";
  EXPECT_EQ(window->header(), tip_next.Header);
}

TEST(Ribbon_Menus, TheRibbonsOwnMenuSpeaksTheProgramsTextsAndEditsTheToolbar) {
  Ribbon_Window w;
  // The texts are set before the menu is built, because the captions are read from it right
  // afterwards.
  dx_set_resource_string("dxSBAR_ADDTOQAT", "Dod&aj do paska narzędzi Szybki dostęp"_cp);
  dx_set_resource_string("dxSBAR_MINIMIZERIBBON", "&Minimalizuj wstążkę"_cp);
  dx_set_resource_string("dxSBAR_SHOWBELOWRIBBON", "Umieść pod wstążką"_cp);
  auto* open = w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp, &w.group1);
  TPopupMenu* menu = w.ribbon->build_context_menu(open);
  std::vector<std::string> captions;
  for (int i = 0; i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Dod&aj do paska narzędzi Szybki dostęp"_cp, "-",
                                                "Umieść pod wstążką"_cp, "-",
                                                "&Minimalizuj wstążkę"_cp}));
  // The first entry acts on the item the menu was built for: it adds a link to the quick-access
  // toolbar.
  menu->Items()->Items(0)->Click();
  EXPECT_TRUE(w.quick.ItemLinks.Holds(open));
  // Built for no item this time. The entry is taken from the end of the list, so the test does not
  // depend on how many entries come before it.
  menu = w.ribbon->build_context_menu(nullptr);
  menu->Items()->Items(menu->Items()->Count() - 1)->Click();
  EXPECT_FALSE(w.ribbon->ShowTabGroups());
}

TEST(Ribbon_ApplicationMenu, RecentPaneAndBottomButtons) {
  Ribbon_Window w;
  TdxBarApplicationMenu app(&w.form, &w.manager);
  auto* open = w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp);
  auto* exit = w.item<TdxBarLargeButton>("ButtonExit", "Zakończ"_cp);
  // This item is in no bar and no tab; its shortcut can be found only through the application
  // menu's bottom buttons.
  exit->SetShortCut(ShortCut(VK_F4, ssAlt));
  int exits = 0;
  exit->OnClick = [&](TObject*) { ++exits; };
  app.ItemLinks.Add(open);
  app.Buttons.push_back(exit);
  app.ExtraPane.Header = "Ostatnio otwarte dokumenty";
  app.ExtraPane.WidthRatio = 2.2;
  // Each entry pairs a full path with the shorter name to show.
  app.ExtraPane.Items = {{"/tmp/a.pdf", "a.pdf"}, {"/tmp/b.pdf", "b.pdf"}};
  int picked = -1;
  app.ExtraPane.OnItemClick = [&](TObject*, int i) { picked = i; };
  w.ribbon->ApplicationMenu = &app;
  w.form.Show();
  // The menu is still closed: being assigned to the ribbon is enough for the shortcut to work.
  EXPECT_TRUE(w.manager.execute_shortcut(ShortCut(VK_F4, ssAlt))) << "bottom buttons are reachable";
  EXPECT_EQ(exits, 1);
  w.ribbon->open_application_menu();
  Bar_Popup* popup = w.manager.open_popup_window();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->pane_row_count(), 2);
  EXPECT_NE(popup->view_of(open), nullptr);
  // Links and bottom buttons are kept in separate lists, but both have their views in the same
  // popup.
  EXPECT_NE(popup->view_of(exit), nullptr);
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) popup->widget()->grab().save(QString(dir) + "/application-menu.png");
  popup->click_pane_row(1);
  // The handler gets the row's index, counted from 0, so 1 is the second document; choosing it
  // closes the menu as well.
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(w.manager.open_popup_window(), nullptr);
  QApplication::processEvents();
}

TEST(Ribbon_Picture, GroupsTabsAndToolbarAsAUserSeesThem) {
  Ribbon_Window w;
  auto* open = w.item<TdxBarLargeButton>("ButtonOpen", "Otwórz"_cp, &w.group1);
  // The group shows the large picture; the toolbar's link to the same item uses the small one,
  // which is why an index into each list is set.
  open->SetLargeImageIndex(0);
  w.item<TdxBarLargeButton>("ButtonNext1", "Następny krok"_cp, &w.group1)->SetLargeImageIndex(0);
  TdxBar pages(&w.form, &w.manager);
  pages.Caption = "Strony";
  for (const char* c : {"Pierwsza strona", "Poprzednia strona"}) w.item<TdxBarButton>(c, c, &pages)->SetImageIndex(0);
  auto* spin = w.item<TdxBarSpinEdit>("SpinPages", "", &pages);
  spin->SetRange(1, 12);
  spin->SetValue(3);
  spin->SetSuffix(" / 12");
  auto* progress = w.item<TdxBarProgressItem>("ProgressBar", "", &pages);
  progress->SetPosition(40);
  w.tab1->Groups = {&w.group1, &pages};
  w.quick.ItemLinks.Add(open);
  open->SetImageIndex(0);
  w.ribbon->changed();
  w.form.Show();
  const QImage shot = w.ribbon->widget()->grab().toImage();
  // Just the height is checked; the rest of the picture is there to be looked at when
  // VESSARO_PNG_DIR names a folder to keep it in.
  EXPECT_EQ(shot.height(), w.ribbon->Height());
  if (const char* dir = std::getenv("VESSARO_PNG_DIR")) shot.save(QString(dir) + "/ribbon.png");
}

}  // namespace
