// Find and replace and the text extraction on the step-2 page, as the user works them:
// the find page docked under the grid with its buttons, tree and match editor, and the
// extraction dialog; each change one step of the main window's history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/find_replace_form.h"
#include "app/main_form.h"
#include "app/step2_form.h"
#include "app/text_form.h"
#include "app/undo_history.h"
#include "app/wizard_pages.h"
#include "cmpt/kv_tree_grid.h"
#include "platform/ribbon/ribbon_items.h"
#include "platform/win/codepage.h"
#include "recognition/col_type.h"
#include "recognition/view_table.h"
#include "support/qt_app.h"
#include "support/step2_window.h"

using namespace vcl;

namespace {

using win::cp;

// Kept unconverted, because messages() passes it through cp() before comparing. A text that
// already went through cp() would be converted twice and never match.
const char* const NOT_FOUND = "Przeszukiwanie zostało zakończone.\nSzukany element nie został znaleziony.";

// The program on step 2 with a small table of its own: the converted sample's rows
// give way to one row per text, the text in the "Opis" column (and "Podstawa" when
// given); every display position shows the column type of its number.
class Find_Replace : public Step2_Window_Test {
public:
  // Builds the rows, maps display position t to column type t, then checks that the table and the
  // grid really show the given texts. The ASSERT lines end only this helper, not the test that
  // called it, so a failed setup is reported here and the calling test still runs on.
  void show_texts(const std::vector<std::string>& texts, const std::vector<std::string>& podstawa = {}) {
    View_Table* v = view();
    ASSERT_NE(v, nullptr);
    form->step2_page()->Grid->set_root(nullptr);  // the grid lets go of the rows before they go
    // A deleted row is not touched again: the loop goes on with the row that delete_row returns,
    // and ends when that is null.
    for (View_Row* r = v->first_root(); r;) r = v->delete_row(r);
    // Rows go in from the last text to the first, because insert_row(nullptr) puts each new row at
    // the front. For {"a", "b"} the index runs 1, 0 and the table reads a, b. The test i-- > 0
    // keeps the unsigned index from wrapping, also for an empty list.
    for (size_t i = texts.size(); i-- > 0;) {
      View_Row* r = v->insert_row(nullptr);
      ASSERT_NE(r, nullptr);
      r->set_text(COL_OPIS, texts[i]);
      if (i < podstawa.size()) r->set_text(COL_PODSTAWA, podstawa[i]);
    }
    // Two grid columns stand before the display positions, so position t is grid column t + 2. The
    // last type therefore needs at least COL_TYPE_COUNT + 2 columns.
    ASSERT_GE(form->step2_page()->Grid->ColCount(), COL_TYPE_COUNT + 2);
    for (int t = 0; t < COL_TYPE_COUNT; ++t) {
      form->step2_page()->set_column_type(t + 2, t);
      form->step2_page()->columns().set_column_hidden(t + 2, false);
    }
    form->step2_page()->columns_changed();
    form->step2_page()->rows_changed();
    // The row numbers are not searched: "*" and digits stay in the texts under test.
    search_column_states.fill(SEARCH_ON);
    search_column_states[COL_NR] = SEARCH_OFF;
    // The tests count undo steps from here. After one cell is written, the history's current() is
    // 0, and a single UndoStep must bring back exactly the texts given to show_texts.
    form->undo_history().ClearAll();
    Application->ProcessMessages();
    ASSERT_EQ(v->row_count(), int(texts.size()));
    ASSERT_EQ(texts_now(), texts);
    ASSERT_EQ(form->step2_page()->Grid->RowCount(), FIRST_ROW + int(texts.size())) << "every row shown";
  }
  // The argument is a display position. It can be given as a column type only because show_texts
  // maps each type to the position of the same number; a column added later is read by its plain
  // position.
  std::vector<std::string> texts_now(int position = COL_OPIS) const {
    std::vector<std::string> out;
    for (View_Row* r = view()->first_root(); r; r = r->next_row()) out.push_back(r->get_text(position));
    return out;
  }
  TFormFindReplace* page() const { return form->step2_page()->find_page(); }
  // Sets every search field, also the ones left at their defaults, so nothing carries over from
  // the case before. The fields are filled after show_page, so the values given here hold whatever
  // opening the page puts into them.
  void open(bool replace, const std::string& find, bool match_case = false, const std::string& replacement = {}) {
    page()->show_page(replace, true);
    Application->ProcessMessages();
    page()->ComboFind->SetText(find);
    page()->ComboReplace->SetText(replacement);
    page()->CheckCaseSensitive->SetChecked(match_case);
  }
  static void click(TControl* button) {
    QTest::mouseClick(button->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(button->Width() / 2, button->Height() / 2));
    Application->ProcessMessages();
  }
  // The page keeps its match as a grid row, while the tests name rows of the view table. The
  // grid's node is taken as a View_Row and looked up there; -1 means that the grid has no node at
  // that row.
  int view_row_of_match() const {
    auto* r = static_cast<View_Row*>(form->step2_page()->Grid->get_node(page()->current_row()));
    return r ? view()->row_index(r) : -1;
  }
  // Counts the boxes whose whole text equals the given one; a box that merely contains it does not
  // count.
  int messages(const char* text) const {
    int n = 0;
    for (const Kv_Message_Request& d : ui.dialogs) n += d.text == cp(text);
    return n;
  }
};

}  // namespace

TEST_F(Find_Replace, NextFindsEachMatchInTurnAndGoesRound) {
  struct Match {
    int row;                // view row
    const char* selected;   // what the match editor shows selected
  };
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    const char* find;
    bool match_case;
    std::vector<Match> matches;  // after each "Następny"; {-1} for none
    std::function<void(Find_Replace&)> prepare = nullptr;
  };
  const Case cases[] = {
      {"\"*\" in the middle: the whole run is the match", {"Beton B20 zwykły"_cp, "stal"}, "Bet*B2", false,
       {{0, "Beton B2"}, {0, "Beton B2"}}},
      {"\"?\" in the middle: any one character, also a blank", {"ab c", "abxc", "abc"}, "ab?c", false,
       {{0, "ab c"}, {1, "abxc"}, {0, "ab c"}}},
      {"a blank matches any white space", {"KNR 2-01", "KNR\t2-01", "KNR2-01"}, "KNR 2", false,
       {{0, "KNR 2"}, {1, "KNR\t2"}, {0, "KNR 2"}}},
      {"case unticked: Polish letters in either case", {"zielona ŁĄKA"_cp}, "łąka"_cp, false,
       {{0, "ŁĄKA"_cp}}},
      {"case ticked: only the same letters", {"ŁĄKA"_cp, "łąka"_cp}, "łąka"_cp, true,
       {{1, "łąka"_cp}, {1, "łąka"_cp}}},
      {"two matches in one cell, one after the other, then round", {"aXbXc", "X"}, "X", false,
       {{0, "X"}, {0, "X"}, {1, "X"}, {0, "X"}}},
      {"nothing matches", {"abc"}, "zz", false, {{-1, ""}}},
      {"\"Wszystkie\" unticked: no column is searched", {"abc"}, "b", false, {{-1, ""}},
       [](Find_Replace& t) {
         QTreeWidget* tree = t.page()->Tree->qt_tree();
         // The root node stands above all the columns, so one click on it must switch every child
         // off. The click goes to the tree's viewport because visualItemRect gives viewport
         // coordinates.
         const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
         QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
         TTreeNode* root = t.page()->Tree->Items()->GetFirstNode();
         // The remainder by 2 is compared, not the image itself, so an image an even number away
         // from SEARCH_OFF passes as well. The check is about on or off, not about which picture
         // is drawn.
         for (int i = 0; i < root->Count(); ++i) EXPECT_EQ(root->Item(i)->ImageIndex() % 2, SEARCH_OFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show_texts(c.texts);
    open(false, c.find, c.match_case);
    if (c.prepare) c.prepare(*this);
    // Cleared after the page is open and prepared, so the count at the end of the case covers the
    // searches alone.
    ui.dialogs.clear();
    int step = 0;
    // One click for each listed match, with the page left open between them, so every search
    // starts from the match before it. In "aXbXc", "X" the clicks give row 0 twice, then row 1,
    // then row 0 again: the search has gone round.
    for (const Match& m : c.matches) {
      SCOPED_TRACE(step++);
      click(page()->ButtonNext);
      if (m.row < 0) {
        EXPECT_FALSE(page()->found());
        EXPECT_FALSE(page()->EditText->Visible());
        continue;
      }
      ASSERT_TRUE(page()->found());
      EXPECT_EQ(view_row_of_match(), m.row);
      EXPECT_EQ(page()->current_position(), COL_OPIS);
      EXPECT_TRUE(page()->EditText->Visible());
      EXPECT_EQ(page()->EditText->SelText(), m.selected);
    }
    // Only the first entry decides, so a case must list either matches alone or misses alone. Each
    // miss is expected to bring one message; going round past the last row brings none.
    const bool none = c.matches.front().row < 0;
    EXPECT_EQ(messages(NOT_FOUND), none ? int(c.matches.size()) : 0) << "the message only when nothing matches";
    // Closed while its rows still exist: the next case's show_texts deletes the rows in which this
    // match was found.
    page()->close_page();
  }
}

TEST_F(Find_Replace, ReplaceAllGoesOnAfterEachReplacementAndEnds) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    const char* find;
    const char* replacement;
    std::vector<std::string> after;
    int count;
  };
  // The search goes on behind the inserted text, or replacing "b" with "bb" would never end: "ab"
  // becomes "abb" with one replacement. A lone "*" matches an empty run before each character but
  // not at the end of the text, so "ab" becomes "-a-b" with a count of 2, and an empty cell stays
  // empty.
  const Case cases[] = {
      {"each character in turn", {"aaa"}, "a", "b", {"bbb"}, 3},
      {"a \"*\" match is replaced whole", {"Beton B20 zwykły"_cp}, "B*0", "C30", {"C30 zwykły"_cp}, 1},
      {"\"?\" and blanks: one character each", {"ab c", "abxc"}, "b?c", "-", {"a-", "a-"}, 2},
      {"a replacement that holds the find text", {"ab", "b"}, "b", "bb", {"abb", "bb"}, 2},
      {"\"*\" alone matches nothing at each place and ends", {"ab", ""}, "*", "-", {"-a-b", ""}, 2},
      {"no match: the count is 0", {"ab"}, "x", "y", {"ab"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show_texts(c.texts);
    open(true, c.find, false, c.replacement);
    ui.dialogs.clear();
    click(page()->ButtonReplaceAll);
    EXPECT_EQ(texts_now(), c.after);
    // Fatal on purpose, as the lines below read dialogs[0]. It also holds for a count of 0: the
    // closing message comes even when nothing was replaced.
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].text, "Przeszukiwanie zostało zakończone.\nLiczba wykonanych zamian: "_cp +
                                      std::to_string(c.count));
    EXPECT_EQ(ui.dialogs[0].title, "Vessaro");
    page()->close_page();
  }
}

TEST_F(Find_Replace, ReplaceOneAtATimeThenAllUndoneInOneStep) {
  show_texts({"aXa", "Xb", "a"});
  open(true, "a", false, "b");
  EXPECT_EQ(page()->Pager->ActivePage(), page()->PageReplace);
  EXPECT_FALSE(page()->ButtonReplace->Enabled()) << "no match shown yet";
  click(page()->ButtonNext);
  EXPECT_TRUE(page()->ButtonReplace->Enabled());
  click(page()->ButtonReplace);
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"bXa", "Xb", "a"}));
  EXPECT_EQ(page()->EditText->SelText(), "a") << "the next match is shown";
  // Positions count from 1: in "bXa" the remaining "a" is the third character. The replacement has
  // moved the search on within the same cell.
  EXPECT_EQ(page()->match_index(), 3);
  form->undo_history().UndoStep();
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"aXa", "Xb", "a"})) << "one replacement, one step";

  page()->close_page();
  // The replacement holds the find text, so "aXa" must become "aYXa" and not grow further. Two
  // cells change, which lets the next undo show that both belong to one step.
  open(true, "X", false, "YX");
  click(page()->ButtonReplaceAll);
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"aYXa", "YXb", "a"}));
  form->undo_history().UndoStep();
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"aXa", "Xb", "a"})) << "every cell back in one step";
  form->undo_history().RedoStep();
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"aYXa", "YXb", "a"}));
}

TEST_F(Find_Replace, ThePageAsTheUserOpensAndWorksIt) {
  show_texts({"Beton B20", "Stal zbrojeniowa", "Beton B25"}, {"KNR 2-02", "KNR 2-02", "KNR 2-03"});
  // Ctrl+R opens the replace page; a second Ctrl+R closes it.
  Application->MainForm = form;  // the page's key hook serves the main window
  form->step2_page()->Grid->SetFocus();
  QTest::keyClick(form->step2_page()->Grid->widget(), Qt::Key_R, Qt::ControlModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(form->step2_page()->PanelBottom->Visible());
  EXPECT_EQ(page()->Pager->ActivePage(), page()->PageReplace);
  EXPECT_TRUE(page()->ButtonReplaceAll->Visible());
  EXPECT_EQ(page()->ComboReplace->Parent(), page()->PageReplace);
  // The ribbon button must stay pressed exactly as long as the page is open, also when the
  // keyboard opens or closes the page.
  EXPECT_TRUE(form->item_as<TdxBarButton>("ButtonFindReplace")->Down());
  // The picture is for looking at only: without the variable nothing is written, and no check
  // depends on it.
  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    form->step2_page()->PanelBottom->widget()->grab().save(QString(dir) + "/find_replace_page_replace.png");
  ASSERT_TRUE(page()->ComboFind->Focused()) << "the find text is typed at once";
  // Sent to whatever widget holds the keyboard focus, as a real key press would be. This shows
  // that the shortcut also works from inside the page and not only from the grid.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_FALSE(form->step2_page()->PanelBottom->Visible());
  EXPECT_FALSE(form->item_as<TdxBarButton>("ButtonFindReplace")->Down());

  // The ribbon button opens the find page: the tree lists the shown typed columns.
  form->item("ButtonFindReplace")->Click();
  Application->ProcessMessages();
  ASSERT_TRUE(form->step2_page()->PanelBottom->Visible());
  EXPECT_EQ(page()->Pager->ActivePage(), page()->PageFind);
  EXPECT_FALSE(page()->ButtonReplace->Visible());
  EXPECT_EQ(page()->PanelTop->Parent(), page()->PageFind);
  TTreeNode* root = page()->Tree->Items()->GetFirstNode();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Text(), "Wszystkie");
  std::vector<std::string> listed;
  for (int i = 0; i < root->Count(); ++i) listed.push_back(root->Item(i)->Text());
  EXPECT_NE(std::find(listed.begin(), listed.end(), col_type_caption(COL_OPIS)), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), col_type_caption(COL_TYP)), listed.end()) << "never searched";

  // The tree: hovering lights a node, a click switches its column off, the root's
  // collapse is taken back.
  QTreeWidget* tree = page()->Tree->qt_tree();
  TTreeNode* opis = nullptr;
  for (int i = 0; i < root->Count(); ++i)
    if (root->Item(i)->Text() == col_type_caption(COL_OPIS)) opis = root->Item(i);
  ASSERT_NE(opis, nullptr);
  const QPoint at = tree->visualItemRect(opis->qt_item()).center();
  QTest::mouseMove(tree->viewport(), at);
  EXPECT_EQ(opis->ImageIndex(), SEARCH_ON_HOT);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(opis->ImageIndex(), SEARCH_OFF_HOT);
  // The shared array holds the hot variant too while the mouse is over the node, so code that asks
  // whether a column is off cannot compare with SEARCH_OFF alone.
  EXPECT_EQ(search_column_states[COL_OPIS], SEARCH_OFF_HOT);
  // A point near the bottom edge, below the nodes, so no node is under the mouse. The highlight
  // goes and the column stays off.
  QTest::mouseMove(tree->viewport(), QPoint(5, tree->viewport()->height() - 3));
  EXPECT_EQ(opis->ImageIndex(), SEARCH_OFF);
  root->Collapse(false);
  EXPECT_TRUE(root->Expanded());

  // Enter in the find combo searches (the text goes into the history first): "Opis"
  // is off, so the first match is in "Podstawa".
  page()->ComboFind->SetFocus();
  page()->ComboFind->SetText("2-0");
  QTest::keyClick(page()->ComboFind->widget(), Qt::Key_Return);
  Application->ProcessMessages();
  ASSERT_TRUE(page()->found());
  EXPECT_EQ(page()->current_position(), COL_PODSTAWA);
  EXPECT_EQ(page()->ComboFind->Items()->Strings(0), "2-0");
  // The match editor is read-only: typed keys change nothing; Enter searches on.
  ASSERT_TRUE(page()->EditText->Focused());
  QTest::keyClick(page()->EditText->widget(), Qt::Key_X);
  QTest::keyClick(page()->EditText->widget(), Qt::Key_Delete);
  EXPECT_EQ(page()->EditText->Text(), "KNR 2-02");
  EXPECT_EQ(view_row_of_match(), 0);
  // Each "KNR 2-0x" text holds "2-0" once, so the next match after row 0 has to be in row 1.
  QTest::keyClick(page()->EditText->widget(), Qt::Key_Return);
  Application->ProcessMessages();
  EXPECT_EQ(view_row_of_match(), 1);
  EXPECT_EQ(page()->EditText->SelText(), "2-0");
  // Reads the table itself: the keys typed into the match editor must not have reached the cells
  // either.
  EXPECT_EQ(texts_now(COL_PODSTAWA), (std::vector<std::string>{"KNR 2-02", "KNR 2-02", "KNR 2-03"}));

  if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
    form->widget()->grab().save(QString(dir) + "/find_replace.png");
  click(page()->ButtonClose);
  EXPECT_FALSE(form->step2_page()->PanelBottom->Visible());
}

// --- text extraction ----------------------------------------------------------------------------

TEST(Extracted_Text, ReadToTheEndOrTheFirstBlankLetterOrDigit) {
  struct Row {
    const char* name;
    const char* after;
    int read_to;
    const char* extracted;
  };
  const Row rows[] = {
      {"to the end", "C20 B25", READ_TO_END, "C20 B25"},
      {"to the first blank", "C20 B25", READ_TO_BLANK, "C20"},
      {"a tab is a blank", "C20\tB25", READ_TO_BLANK, "C20"},
      {"to the first letter", "12,5 m3", READ_TO_LETTER, "12,5 "},
      {"a Polish letter is a letter", "12 łata"_cp, READ_TO_LETTER, "12 "},
      {"a sign is no letter", "12° C"_cp, READ_TO_LETTER, "12° "_cp},
      {"to the first digit", "fi 12", READ_TO_DIGIT, "fi "},
      {"nothing to cut at", "abc", READ_TO_DIGIT, "abc"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The character that stops the reading is left out and everything before it is kept, blanks
    // included: "12,5 m3" read to a letter gives "12,5 " with its trailing blank. When no such
    // character is found, the whole text is returned.
    EXPECT_EQ(extracted_text(r.after, r.read_to), r.extracted);
  }
}

TEST_F(Find_Replace, ExtractionIntoANewColumnIsOneUndoStep) {
  show_texts({"Beton klasy C20 B25", "Stal fi 12", "Beton klasy C30 zwykły"_cp});
  Tfrm_text* dialog = &form->step2_page()->text_dialog();
  EXPECT_EQ(dialog->Caption(), "Zaawansowane wyodrębnianie tekstu"_cp);
  dialog->form_show();

  // No source column: a warning, and the dialog stays.
  ui.dialogs.clear();
  // Reset first, so that mrNone after the click shows that the handler refused to close the
  // dialog. The handlers are called directly; no modal loop runs.
  dialog->SetModalResult(mrNone);
  dialog->combo_src->SetItemIndex(-1);
  dialog->btn_ok_click();
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].text, "Wybierz kolumnę źródłową."_cp);
  // The flags carry more than the icon, so the mask takes out the icon bits before the comparison.
  EXPECT_EQ(ui.dialogs[0].flags & kv_mb_icon_mask, unsigned(kv_mb_icon_exclamation));
  EXPECT_EQ(dialog->ModalResult(), mrNone);

  const int columns = form->step2_page()->Grid->ColCount();
  dialog->combo_src->SetItemIndex(dialog->combo_src->Items()->IndexOf(col_type_caption(COL_OPIS)));
  dialog->combo_dst->SetItemIndex(0);  // the empty entry: a new column
  // The cells hold a plain blank after "klasy". The prefix is found in them only because the
  // dialog turns the no-break space into a blank first.
  dialog->edit_prefix->SetText("klasy\u00A0"_cp);
  dialog->combo_czytaj_do->SetItemIndex(READ_TO_BLANK);
  dialog->check_delete->SetChecked(true);
  dialog->btn_ok_click();
  EXPECT_EQ(dialog->ModalResult(), mrOk);
  EXPECT_EQ(dialog->edit_prefix->Text(), "klasy ") << "no-break spaces become blanks";
  // The new grid column gets the index columns, and its display position is 2 less. With 20
  // columns before, the new one is grid column 20 at position 18.
  const int added = columns - 2;
  EXPECT_EQ(dialog->target_position(), added);
  ASSERT_EQ(form->step2_page()->Grid->ColCount(), columns + 1) << "one new column at the end";
  // After the prefix "klasy " the first row goes on with "C20 B25", and reading to the blank gives
  // "C20". The second row lacks the prefix, so its new cell is empty and its source text stays
  // untouched.
  EXPECT_EQ(texts_now(added), (std::vector<std::string>{"C20", "", "C30"}));
  // Deleting takes out the prefix and the extracted text but not the blanks around them: "Beton "
  // and " B25" join with two blanks between.
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"Beton  B25", "Stal fi 12", "Beton  zwykły"_cp}));

  form->undo_history().UndoStep();
  EXPECT_EQ(form->step2_page()->Grid->ColCount(), columns) << "the column goes with its texts";
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"Beton klasy C20 B25", "Stal fi 12", "Beton klasy C30 zwykły"_cp}));
  form->undo_history().RedoStep();
  EXPECT_EQ(form->step2_page()->Grid->ColCount(), columns + 1);
  EXPECT_EQ(texts_now(added), (std::vector<std::string>{"C20", "", "C30"}));
}

TEST_F(Find_Replace, ExtractionOfOnlyTheCheckedRowsIntoAColumnThatIsThere) {
  show_texts({"Nr 12ab", "Nr 7x", "Nr 9"}, {"P", "Q", "R"});
  ctrl_click_row(FIRST_ROW + 1);
  // Makes sure that the click really checked the second row, as the extraction below is limited to
  // checked rows.
  ASSERT_TRUE(view()->row_at(1)->checked);
  Tfrm_text* dialog = &form->step2_page()->text_dialog();
  dialog->form_show();
  dialog->combo_src->SetItemIndex(dialog->combo_src->Items()->IndexOf(col_type_caption(COL_OPIS)));
  dialog->combo_dst->SetItemIndex(dialog->combo_dst->Items()->IndexOf(col_type_caption(COL_PODSTAWA)));
  dialog->edit_prefix->SetText("Nr ");
  dialog->combo_czytaj_do->SetItemIndex(READ_TO_LETTER);
  dialog->check_include_prefix->SetChecked(true);
  dialog->check_tylko_zaznaczone->SetChecked(true);
  const int columns = form->step2_page()->Grid->ColCount();
  dialog->btn_ok_click();
  EXPECT_EQ(form->step2_page()->Grid->ColCount(), columns);
  // The extracted text is added behind what the cell already holds, with no separator: "Q" and "Nr
  // 7" give "QNr 7". The other two rows also have the prefix, so "P" and "R" would change if
  // unchecked rows were taken.
  EXPECT_EQ(texts_now(COL_PODSTAWA), (std::vector<std::string>{"P", "QNr 7", "R"}));
  EXPECT_EQ(texts_now(), (std::vector<std::string>{"Nr 12ab", "Nr 7x", "Nr 9"})) << "the source kept";
  form->undo_history().UndoStep();
  EXPECT_EQ(texts_now(COL_PODSTAWA), (std::vector<std::string>{"P", "Q", "R"}));
}

TEST_F(Find_Replace, AMatchFarDownIsScrolledIntoViewUnderItsEditor) {
  std::vector<std::string> texts(80, "x");
  texts[70] = "cel";
  show_texts(texts);
  open(false, "cel");
  click(page()->ButtonNext);
  ASSERT_TRUE(page()->found());
  // Taken after the search, since scrolling to the match moves the cell's rectangle. The same
  // offsets apply as elsewhere: 2 columns before the positions and FIRST_ROW rows above the data.
  const TRect cell = form->step2_page()->Grid->CellRect(COL_OPIS + 2, FIRST_ROW + 70);
  EXPECT_GT(cell.Height(), 0) << "the row is in view; top " << form->step2_page()->Grid->TopRow() << " rows "
                              << form->step2_page()->Grid->RowCount() << " client "
                              << form->step2_page()->Grid->ClientHeight() << " current " << page()->current_row()
                              << " shown " << form->step2_page()->Grid->Showing();
  EXPECT_LE(cell.bottom, form->step2_page()->Grid->ClientHeight());
  // The editor must cover the cell after the scrolling; placed before it, the editor would stand
  // at the cell's old position.
  EXPECT_EQ(page()->EditText->Top(), cell.top);
  EXPECT_EQ(page()->EditText->Left(), cell.left);
  EXPECT_EQ(page()->EditText->SelText(), "cel");
}

// In a small window the open find page leaves table rows in view, its own field and
// buttons stay on the screen, and the grid gets its room back as the window grows.
TEST_F(Find_Replace, ASmallWindowKeepsRowsInViewUnderTheOpenPage) {
  // Only the vertical extent is checked. Screen coordinates are used because the controls have
  // different parents. In a client area 400 high, a control at 380 with a height of 25 ends at 405
  // and fails.
  const auto inside_window = [this](const TControl* c) {
    const TPoint at = c->ClientToScreen({0, 0}), origin = form->ClientToScreen({0, 0});
    return c->Showing() && at.y >= origin.y && at.y + c->Height() <= origin.y + form->ClientHeight();
  };
  KV_tree_grid* grid = form->step2_page()->Grid;
  // The small size comes first: the second pass then shows that the larger window works after the
  // page was squeezed in the small one.
  for (const auto& [width, height] : {std::pair{600, 400}, std::pair{1073, 655}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    form->SetBounds(0, 0, width, height);
    Application->ProcessMessages();
    form->item("ButtonFindReplace")->Click();
    Application->ProcessMessages();
    ASSERT_TRUE(page()->page_shown());
    // The first two table rows under the two header rows lie whole inside the grid.
    EXPECT_LE(grid->CellRect(2, FIRST_ROW + 1).bottom, grid->ClientHeight());
    // A row out of view has an empty rectangle and would pass the upper limit above, so this lower
    // limit is needed as well.
    EXPECT_GT(grid->CellRect(2, FIRST_ROW + 1).bottom, 0) << "the rows are in view";
    EXPECT_TRUE(inside_window(page()->ComboFind));
    EXPECT_TRUE(inside_window(page()->ButtonNext));
    EXPECT_TRUE(inside_window(page()->ButtonClose));
    if (const char* dir = std::getenv("VESSARO_PNG_DIR"))
      form->widget()->grab().save(QString(dir) + QString("/find_page_%1x%2.png").arg(width).arg(height));
    // The same button closes the page again, so each size starts with the page closed and the
    // click at the top of the loop opens it.
    form->item("ButtonFindReplace")->Click();
    Application->ProcessMessages();
    EXPECT_FALSE(page()->page_shown());
  }
}

// Ctrl+Z and Ctrl+Y typed in the page's text fields are the field's own: the table's
// history stays where it is, and Ctrl+Z takes back what was typed into the field.
TEST_F(Find_Replace, UndoKeysInItsFieldsBelongToTheField) {
  show_texts({"Beton B20", "Stal zbrojeniowa"});
  // Puts one real step into the history. If Ctrl+Z reached the table, the cell would go back to
  // "Beton B20" and current() would leave 0.
  ASSERT_TRUE(form->step2_page()->write_cell_text(*view()->first_root(), COL_OPIS, "Beton B30"));
  UndoRedoPdf& history = form->undo_history();
  ASSERT_EQ(history.current(), 0);
  // Opened as the replace page, because the second field, ComboReplace, belongs to that page.
  open(true, "");
  for (TComboBox* field : {page()->ComboFind, page()->ComboReplace}) {
    SCOPED_TRACE(field->Name);
    field->SetFocus();
    Application->ProcessMessages();
    ASSERT_TRUE(field->Focused());
    type("Stal");
    ASSERT_EQ(field->Text(), "Stal");
    for (auto [k, mods] : {std::pair{Qt::Key_Z, Qt::KeyboardModifiers(Qt::ControlModifier)},
                           std::pair{Qt::Key_Y, Qt::KeyboardModifiers(Qt::ControlModifier)},
                           std::pair{Qt::Key_Z, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}}) {
      key(k, mods);
      EXPECT_EQ(history.current(), 0) << "key " << k << " reached the table";
      EXPECT_EQ(texts_now()[0], "Beton B30");
    }
    // The keys above may have undone and redone the typing, so one more Ctrl+Z is sent before the
    // field is checked. The check asks only that the text changed, not how much a single undo
    // takes back.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(field->Text(), "Stal") << "the field took back its typing";
    field->SetText("");
  }
}
