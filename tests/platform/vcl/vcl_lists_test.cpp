/*
 * Tests the list-like controls: combo box, list box, the drop-down window with its outside-press
 * rule, the combo history and the tree view. A test puts its controls on a form of its own,
 * attaches handlers that write into local containers, and then compares those with the expected
 * events or rows. Drawing handlers run only when something paints, so these tests show the form,
 * let pending events run and grab the widget. The drop-down tests share a fixture that opens the
 * window under an edit, and the press helper sends mouse events straight to a chosen widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMouseEvent>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/vcl_dropdown.h"
#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_lists.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_text.h"
#include "support/qt_app.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// Sends a left press and release directly, so both are handled before it returns. The release
// names the left button as the cause but none as still held, as a real one does. The position is
// relative to the widget.
void press(QWidget* w, QPoint at) {
  QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}

// --- combo box -------------------------------------------------------------------------------

TEST(Combo_Box, ItemsAreLiveAndTheTextFollowsTheChoice) {
  TForm form(nullptr);
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  combo->SetText("wpisany");
  combo->Items()->Add("Rozdział"_cp);
  combo->Items()->Add("Pozycja");
  // The strings go straight through to the Qt combo; no separate step copies them there.
  EXPECT_EQ(combo->qt_combo()->count(), 2);
  EXPECT_EQ(combo->ItemIndex(), -1) << "adding items chooses none";
  EXPECT_EQ(combo->Text(), "wpisany");
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "Pozycja");
  combo->SetText("Pozycja x");
  EXPECT_EQ(combo->ItemIndex(), -1) << "an edited text is no item";
  // A text equal to an item chooses that item, so typing and picking lead to the same index.
  combo->SetText("Rozdział"_cp);
  EXPECT_EQ(combo->ItemIndex(), 0);
  // IndexOf ignores case, unlike move_text_to_top further down, which treats another case as
  // another text.
  EXPECT_EQ(combo->Items()->IndexOf("POZYCJA"), 1);
  combo->Items()->Clear();
  EXPECT_EQ(combo->Text(), "Rozdział"_cp) << "clearing the list keeps the text";
  EXPECT_THROW(combo->Items()->Strings(0), std::out_of_range);
}

TEST(Combo_Box, DropDownAndCloseUpEvents) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  for (const char* t : {"a", "b", "c"}) combo->Items()->Add(t);
  std::vector<std::string> events;
  // Each entry holds the value of DroppedDown inside the handler, as 0 or 1, so the test sees the
  // order of the events and the state they run in.
  combo->OnDropDown = [&](TObject*) { events.push_back("drop " + std::to_string(combo->DroppedDown())); };
  combo->OnCloseUp = [&](TObject*) { events.push_back("close " + std::to_string(combo->DroppedDown())); };
  form.Show();
  Application->ProcessMessages();
  combo->SetDroppedDown(true);
  EXPECT_TRUE(combo->DroppedDown());
  combo->SetDroppedDown(false);
  // Both handlers see 0: the first runs before the list counts as open, the second when it no
  // longer does.
  EXPECT_EQ(events, (std::vector<std::string>{"drop 0", "close 0"})) << "DroppedDown changes after each event";
}

TEST(Combo_Box, OwnerDrawnItemsGoThroughDrawItem) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  combo->SetStyle(TComboBoxStyle::csOwnerDrawVariable);
  for (const char* t : {"a", "b", "c"}) combo->Items()->Add(t);
  std::set<int> drawn;
  // Each row gets its own height, 20, 30 and 40, so a draw call with another row's rectangle fails
  // the height check.
  combo->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 20 + index * 10; };
  combo->OnDrawItem = [&](TWinControl*, int index, const TRect& r, TOwnerDrawState) {
    drawn.insert(index);
    EXPECT_EQ(r.Height(), 20 + index * 10);
  };
  form.Show();
  Application->ProcessMessages();
  combo->SetDroppedDown(true);
  // Paints the list part of the combo now, so the handler has run for its rows before the
  // comparison.
  combo->qt_combo()->view()->grab();
  // A set, because a row may be painted more than once and only the fact that each was drawn
  // matters.
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
  combo->SetDroppedDown(false);
}

// --- list box --------------------------------------------------------------------------------

TEST(List_Box, AVirtualListAsksOnlyForWhatItShows) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(0, 0, 200, 200);
  list->SetStyle(TListBoxStyle::lbVirtual);
  std::set<int> asked;
  // Answers from the index alone, so any row can be checked without a stored text.
  list->OnData = [&](TWinControl*, int index, std::string& data) {
    asked.insert(index);
    data = "Wiersz " + std::to_string(index);
  };
  // Gives only the number of rows. If the list fetched them all, asked would grow to 100000
  // entries.
  list->SetCount(100000);
  form.Show();
  Application->ProcessMessages();
  list->widget()->grab();
  EXPECT_EQ(list->Count(), 100000);
  // The control is 200 pixels high and shows only a few rows; 100 leaves room for any usual row
  // height.
  EXPECT_LT(asked.size(), 100u);
  // A row far outside the view is fetched through OnData at the moment it is asked for.
  EXPECT_EQ(list->ItemText(77777), "Wiersz 77777");
  list->SetTopIndex(500);
  EXPECT_EQ(list->TopIndex(), 500);
  EXPECT_EQ(list->Items()->Count(), 0) << "nothing stored";
  list->SetItemIndex(12);
  EXPECT_EQ(list->ItemIndex(), 12);
  // ItemRect and ItemAtPos must agree: a point one pixel below the top of row 12 has to lead back
  // to row 12.
  EXPECT_EQ(list->ItemAtPos({5, list->ItemRect(12).top + 1}), 12);
  // Far below the 200-pixel control, so no row is there although the list has many more.
  EXPECT_EQ(list->ItemAtPos({5, 5000}), -1);
}

TEST(List_Box, OwnerDrawGetsTheSelectedState) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  list->SetItemHeight(24);
  for (const char* t : {"a", "b", "c"}) list->Items()->Add(t);
  list->SetItemIndex(1);
  std::vector<std::pair<int, bool>> drawn;
  list->OnDrawItem = [&](TWinControl*, int index, const TRect& r, TOwnerDrawState state) {
    drawn.push_back({index, state.Contains(odSelected)});
    EXPECT_EQ(r.Height(), 24);
  };
  form.Show();
  Application->ProcessMessages();
  // Showing the form has painted already. Only the next paint is to be counted, as the vector is
  // compared with its order and repeats.
  drawn.clear();
  list->qt_list()->viewport()->grab();
  EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}));
}

// --- drop-down window ------------------------------------------------------------------------

struct Cancel_Recorder : TEdit {
  explicit Cancel_Recorder(TComponent* owner) : TEdit(owner) {}
  std::vector<intptr_t> cancels;
  void WndProc(TMessage& m) override {
    // Keeps LParam, by which the tests tell which control was pressed. The message still goes on
    // to the edit.
    if (m.Msg == CM_CANCELMODE) cancels.push_back(m.LParam);
    TEdit::WndProc(m);
  }
};

// Members are built in the order written: the form first, as it owns the edit and the button, then
// the window, which takes the edit as its owner control. They go in the reverse order, so the
// window and its list are gone before the form deletes the edit.
struct Drop_Down_Form {
  TForm form{nullptr};
  Cancel_Recorder* edit = new Cancel_Recorder(&form);
  TButton* button = new TButton(&form);
  TDropDownWindow window{nullptr, edit};
  TListBox* list = new TListBox(&window);
  Drop_Down_Form() {
    form.SetBounds(50, 50, 300, 200);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 150, 22);
    button->SetParent(&form);
    button->SetBounds(10, 100, 75, 25);
    list->SetParent(&window);
    list->SetAlign(TAlign::alClient);
    form.Show();
    form.widget()->activateWindow();
    // The edit must hold the focus before the window appears, or the test could not tell whether
    // showing the window takes it away.
    edit->SetFocus();
    Application->ProcessMessages();
    // The window is a top-level one and so is placed in screen coordinates: the lower left corner
    // of the edit, turned into a screen point.
    const TPoint at = edit->ClientToScreen({0, edit->Height()});
    window.SetBounds(at.x, at.y, 150, 120);
    window.SetVisible(true);
    Application->ProcessMessages();
  }
};

TEST(Drop_Down_Window, ShowsWithoutTakingTheFocus) {
  Drop_Down_Form f;
  EXPECT_TRUE(f.window.widget()->isVisible());
  EXPECT_TRUE(f.window.widget()->isWindow());
  EXPECT_EQ(f.window.widget()->windowType(), Qt::Tool) << "no pop-up: it would grab the keys";
  // Keys must keep going to the edit while the list is open beneath it.
  EXPECT_EQ(QApplication::focusWidget(), f.edit->widget());
  EXPECT_EQ(f.form.ActiveControl(), f.edit);
  // The list is aligned to the client area, so it must take the full 150 pixels given to the
  // window.
  EXPECT_EQ(f.list->Width(), 150) << "the list fills it " << f.window.Width() << " " << f.window.widget()->width() << " " << f.window.widget()->geometry().x();
}

TEST(Drop_Down_Window, APressOutsideItAndItsOwnerCancels) {
  struct Row {
    const char* name;
    // A function and not a widget, because each row builds its own form and the target exists only
    // then.
    QWidget* (*target)(Drop_Down_Form&);
    bool closes;
  };
  const Row rows[] = {
      {"a button of the form", [](Drop_Down_Form& f) { return f.button->widget(); }, true},
      {"the form itself", [](Drop_Down_Form& f) { return f.form.widget(); }, true},
      {"the list inside", [](Drop_Down_Form& f) { return f.list->qt_list()->viewport(); }, false},
      {"the owner control", [](Drop_Down_Form& f) { return f.edit->widget(); }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Drop_Down_Form f;
    // Only the widget pressed decides: the button and the form lie outside, while the list's
    // viewport and the edit count as belonging to the window.
    press(r.target(f), QPoint(3, 3));
    EXPECT_EQ(f.window.widget()->isVisible(), !r.closes);
    EXPECT_EQ(f.edit->cancels.size(), r.closes ? 1u : 0u) << "the owner hears it once";
  }
  Drop_Down_Form f;
  press(f.button->widget(), QPoint(3, 3));
  ASSERT_EQ(f.edit->cancels.size(), 1u);
  // The button is turned into a TControl pointer before the number is taken, since the same object
  // seen as another base class may have another address.
  EXPECT_EQ(f.edit->cancels[0], intptr_t(static_cast<TControl*>(f.button))) << "the control pressed";
  press(f.button->widget(), QPoint(3, 3));
  // The count stays at 1 although the button is pressed again, because the first press has hidden
  // the window.
  EXPECT_EQ(f.edit->cancels.size(), 1u) << "a hidden window listens no more";
}

// --- combo history ---------------------------------------------------------------------------

TEST(Combo_History, TheTextMovesToTheTopOfItsList) {
  struct Row {
    const char* name;
    std::vector<std::string> items;
    const char* text;
    std::vector<std::string> after;
  };
  const Row rows[] = {
      {"a new text goes first", {"beton", "stal"}, "drewno", {"drewno", "beton", "stal"}},
      {"an entry further down moves up", {"beton", "stal", "drewno"}, "drewno", {"drewno", "beton", "stal"}},
      {"the first entry stays", {"beton", "stal"}, "beton", {"beton", "stal"}},
      {"an empty text only goes out of the list", {"beton", "", "stal"}, "", {"beton", "stal"}},
      {"another case is another text", {"Beton"}, "beton", {"beton", "Beton"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TForm form(nullptr);
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    for (const std::string& item : r.items) combo->Items()->Add(item);
    combo->SetText(r.text);
    // Takes the text that the combo shows at this moment, so it has to be set first. Its old
    // entry, if there is one, goes and the text enters at index 0, unless it is empty.
    move_text_to_top(*combo);
    std::vector<std::string> items;
    for (int i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Strings(i));
    EXPECT_EQ(items, r.after);
    // Removing and inserting entries could change the chosen item and with it the text, so the
    // text is checked separately.
    EXPECT_EQ(combo->Text(), r.text) << "the combo still shows the text";
  }
}

// --- tree view -------------------------------------------------------------------------------

TEST(Tree_View, NodesWithDataExpandSelectAndTell) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 300);
  auto* tree = new TTreeView(&form);
  tree->SetParent(&form);
  // Only the addresses matter: each node keeps one in Data, and the test looks for the same
  // address again.
  int a = 1, b = 2;
  TTreeNode* root = tree->Items()->AddObject(nullptr, "Kosztorys", &a);
  TTreeNode* chapter = tree->Items()->AddChildObject(root, "Rozdział"_cp, &b);
  TTreeNode* position = tree->Items()->AddChild(chapter, "Pozycja");
  // Add places the node beside root and not below it, so the tree has two top-level nodes: root
  // with chapter and position under it, and second.
  TTreeNode* second = tree->Items()->Add(root, "Drugi");
  std::vector<TTreeNode*> changes;
  tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node); };
  form.Show();
  Application->ProcessMessages();
  // Showing the tree may already report a change, so only those after this point count.
  changes.clear();
  EXPECT_EQ(tree->Items()->Count(), 4);
  // The nodes are numbered root 0, chapter 1, position 2, second 3.
  EXPECT_EQ(tree->Items()->Item(2), position) << "parents before their children";
  EXPECT_EQ(chapter->Data, &b);
  EXPECT_EQ(position->Level(), 2);
  EXPECT_EQ(second->Index(), 1);
  EXPECT_EQ(root->GetNextVisible(), second) << "closed: its children are not shown";
  // With true the nodes below open as well, which the next check on chapter shows.
  root->Expand(true);
  EXPECT_TRUE(chapter->Expanded());
  EXPECT_EQ(root->GetNextVisible(), chapter);
  // With everything open, position is the row just above second, though it lies two levels deeper.
  EXPECT_EQ(second->GetPrevVisible(), position);
  tree->SetSelected(position);
  EXPECT_TRUE(position->Selected());
  EXPECT_EQ(changes, std::vector<TTreeNode*>{position});
  tree->Items()->Delete(chapter);
  // Deleting chapter takes position along: 4 - 2 = 2. Both pointers are dead from here on.
  EXPECT_EQ(tree->Items()->Count(), 2) << "the node goes with its children";
  EXPECT_EQ(root->Count(), 0);
}

}  // namespace
