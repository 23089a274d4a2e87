/*
 * Drives the message dialog the way a user would and checks its answer, buttons, layout and texts.
 * A test installs a modal hook through Answer_Dialogs and then makes a call that shows a dialog.
 * While that call is still running, the hook gets the form, copies what it needs into locals and
 * ends the dialog by a key, a click or closing. The checks on those locals follow once the call
 * has returned. The hook is shared static state, so the guard has to live across the call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <cstdlib>
#include <functional>

#include "kv/kvtxlib/kv_messages.h"
#include "kv/kvtxlib/ui/kv_dlg_message.h"
#include "kv/kvtxlib/ui/kv_qt_ui.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

// sendEvent handles each event before it returns and takes no ownership, so both events can live
// on the stack. The press may already have answered the dialog when the release goes out, so w
// must outlive the handling of the press.
void press(QWidget* w, int key, const QString& text) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &up);
}

// focusWidget() is null when no window of the application has the focus; the keys then go to the
// form itself.
QWidget* focus_or(TCustomForm& form) {
  QWidget* f = QApplication::focusWidget();
  return f ? f : form.widget();
}

// Answers every modal dialog with action for the life of the scope.
class Answer_Dialogs {
public:
  // The action is copied into the hook because the hook outlives this constructor's argument.
  explicit Answer_Dialogs(std::function<void(Tdlg_message&)> action) {
    install_qt_ui();  // the core's messages go to the dialog
    // Setting a hook hands back the former one, which is kept for the destructor. A modal form of
    // another type passes through without an answer.
    previous_ = TCustomForm::set_modal_hook([action](TCustomForm& form) {
      if (auto* dlg = dynamic_cast<Tdlg_message*>(&form)) action(*dlg);
    });
  }
  // Puts the former hook back, so nested guards must end in the reverse order of their creation,
  // as local variables do.
  ~Answer_Dialogs() { TCustomForm::set_modal_hook(std::move(previous_)); }

private:
  TCustomForm::Modal_Hook previous_;
};

void press_enter(Tdlg_message& d) { press(focus_or(d), Qt::Key_Return, "\r"); }
void press_escape(Tdlg_message& d) { press(focus_or(d), Qt::Key_Escape, "\x1b"); }
void close_window(Tdlg_message& d) { d.widget()->close(); }
void click_second(Tdlg_message& d) { d.buttons().at(1)->Click(); }

}  // namespace

TEST(Dlg_Message, CatalogueAnswersByEnterEscapeAndClosing) {
  install_qt_ui();
  struct Row {
    const char* name;
    int number;
    void (*act)(Tdlg_message&);
    int expected;
  };
  // With a single button the answer is 13 however the dialog ends. With more, Escape and the close
  // box count as the cancelling button: 27 in style 2, 32 in style 9. The last row checks that
  // Escape in style 8 gives 27 and not the 32 of a "no".
  const Row rows[] = {
      {"17 Enter", msg_cannot_read_file, press_enter, 13},
      {"17 Escape", msg_cannot_read_file, press_escape, 13},
      {"17 closed", msg_cannot_read_file, close_window, 13},
      {"style 2 OK", msg_file_doesnt_exist, press_enter, 13},
      {"style 2 Cancel", msg_file_doesnt_exist, click_second, 27},
      {"style 2 closed", msg_file_doesnt_exist, close_window, 27},
      {"style 9 Tak", msg_want_to_quit, press_enter, 13},
      {"style 9 Nie", msg_want_to_quit, click_second, 32},
      {"style 9 Escape", msg_want_to_quit, press_escape, 32},
      {"style 8 Escape is Anuluj", msg_file_exist_overwrite_ync, press_escape, 27},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new guard for each row; the previous row's hook is already gone when this one is set.
    Answer_Dialogs answer(row.act);
    EXPECT_EQ(warning(row.number, "plik.pdf"), row.expected);
  }
}

TEST(Dlg_Message, MessageSeventeenShowsErrorIconTitleTextAndOneOkButton) {
  std::string title, first_line;
  int buttons = 0;
  bool icon = false;
  Answer_Dialogs answer([&](Tdlg_message& d) {
    title = d.Caption();
    buttons = int(d.buttons().size());
    // The panel could be visible with nothing in it, so the picture must be loaded too.
    icon = d.pnl_icon->Visible() && !d.image->Picture()->Empty();
    first_line = d.labels().at(0)->Caption();
    // Saves a picture of the dialog for viewing by eye when the variable is set. It has to come
    // before press_enter, which ends the dialog.
    if (const char* dir = std::getenv("VESSARO_PNG_DIR")) d.widget()->grab().save(QString(dir) + "/message17.png");
    press_enter(d);
  });
  EXPECT_EQ(warning(msg_cannot_read_file, "C:\\dane\\100% kosztorys.pdf"), 13);
  EXPECT_EQ(title, "Błąd"_cp);
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(icon);
  // A "%" in the argument is shown as it is.
  EXPECT_NE(first_line.find("\"C:\\dane\\100% kosztorys.pdf\""), std::string::npos);
}

TEST(Dlg_Message, MarkersChooseCancelAndDefaultButtons) {
  struct Row {
    const char* name;
    const char* extra;
    void (*act)(Tdlg_message&);
    int expected;
  };
  // Extra buttons are separated by "|" and answer with negative numbers counted from the left:
  // "Jeden" gives -1 and "Dwa" gives -2. A marker belongs to the caption that follows it.
  const Row rows[] = {
      {"$ makes Enter press it", "Jeden|$Dwa", press_enter, -2},
      {"# makes Escape press it", "#Jeden|Dwa", press_escape, -1},
      {"# answers the close box", "#Jeden|Dwa", close_window, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> captions;
    Answer_Dialogs answer([&](Tdlg_message& d) {
      for (TButton* b : d.buttons()) captions.push_back(b->Caption());
      row.act(d);
    });
    EXPECT_EQ(show_message_dialog("Tekst", "Tytuł"_cp, kv_mb_ok_cancel, row.extra, "", nullptr), row.expected);
    // OK and Cancel come first, then the two extra ones, which makes 4. The fatal check keeps the
    // indexing below within the vector. The captions must come out without their "$" or "#".
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[2], "Jeden");
    EXPECT_EQ(captions[3], "Dwa");
  }
}

TEST(Dlg_Message, WidthsAndRowsFollowTheButtonCount) {
  struct Row {
    const char* name;
    unsigned set;
    const char* extra;
    int count;
    int rows;
  };
  const Row rows[] = {
      {"one", kv_mb_ok, "", 1, 1},     {"two", kv_mb_ok_cancel, "", 2, 1},
      {"three", kv_mb_yes_no_cancel, "", 3, 1}, {"four in two rows of 2", kv_mb_yes_no, "A|B", 4, 2},
      {"five in rows of 3 and 2", kv_mb_yes_no_cancel, "A|B", 5, 2}, {"six", kv_mb_yes_no_cancel, "A|B|C", 6, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int client_width = 0, buttons = 0, tops = 0, last_right = 0, first_left = 1 << 20;
    Answer_Dialogs answer([&](Tdlg_message& d) {
      client_width = d.ClientWidth();
      buttons = int(d.buttons().size());
      // Buttons in one row share the same Top, so the number of different Top values is the number
      // of rows.
      std::vector<int> distinct;
      for (TButton* b : d.buttons()) {
        if (std::find(distinct.begin(), distinct.end(), b->Top()) == distinct.end()) distinct.push_back(b->Top());
        EXPECT_EQ(b->Width(), 100);
        EXPECT_EQ(b->Height(), 25);
        last_right = std::max(last_right, b->Left() + b->Width());
        first_left = std::min(first_left, b->Left());
      }
      tops = int(distinct.size());
      press_escape(d);
    });
    (void)show_message_dialog("Krótko"_cp, "T", row.set, row.extra, "", nullptr);
    EXPECT_EQ(buttons, row.count);
    EXPECT_EQ(tops, row.rows);
    // Rows hold up to three buttons, except that four are split 2 and 2 instead of 3 and 1.
    const int per_row = row.count == 4 ? 2 : std::min(row.count, 3);
    // Each button takes 108 pixels, 100 of its own and 8 of spacing, with 8 more at the edge:
    // three in a row need 3 * 108 + 8 = 332.
    EXPECT_GE(client_width, per_row * 108 + 8);
    EXPECT_LE(last_right, client_width);  // buttons end inside the dialog
  }
}

TEST(Dlg_Message, LongLineStopsAtTheMaximumWidthAndWraps) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "słowo "_cp;
  int width = 0;
  size_t wrapped_lines = 0;
  Answer_Dialogs answer([&](Tdlg_message& d) {
    // The width expected below depends on the desktop: 800 pixels give 400, while 1920 give 520.
    // The lower bound of 116 is one button with its spacing, 108 + 8.
    width = d.ClientWidth();
    const std::string& caption = d.labels().at(0)->Caption();
    // Wrapping puts line breaks into the caption itself, so the number of lines is the breaks plus
    // one.
    wrapped_lines = size_t(std::count(caption.begin(), caption.end(), '\n')) + 1;
    press_enter(d);
  });
  (void)show_message_dialog(text + "\n\n", "T", kv_mb_ok | kv_mb_icon_information, "", "", nullptr);
  // Half the virtual screen or 520 pixels, whichever is less (never below the button).
  EXPECT_EQ(width, std::min(520, std::max(116, Screen->DesktopWidth() / 2)));
  EXPECT_GT(wrapped_lines, 1u);
}

TEST(Dlg_Message, CheckBoxStateReachesTheCallersFlag) {
  for (bool tick : {true, false}) {
    SCOPED_TRACE(tick ? "ticked" : "left clear");
    bool visible = false;
    Answer_Dialogs answer([&](Tdlg_message& d) {
      visible = d.check_dont_show->Visible();
      d.check_dont_show->SetChecked(tick);
      press_enter(d);
    });
    // Starts as the opposite of the expected value, so a dialog that never writes the flag fails
    // in both rounds.
    bool dont_show = !tick;
    (void)show_message_dialog("Tekst", "T", kv_mb_ok, "", "", &dont_show);
    EXPECT_TRUE(visible);
    EXPECT_EQ(dont_show, tick);
  }
  // Without a flag to write to, the box must be hidden. Starting from true makes the check fail if
  // the hook never runs.
  bool visible = true;
  Answer_Dialogs answer([&](Tdlg_message& d) {
    visible = d.check_dont_show->Visible();
    press_enter(d);
  });
  (void)show_message_dialog("Tekst", "T", kv_mb_ok, "", "", nullptr);
  EXPECT_FALSE(visible);
}

TEST(Dlg_Message, AccessibilityNamesTheMessage) {
  std::string name;
  int role = 0;
  unsigned state = 0;
  Answer_Dialogs answer([&](Tdlg_message& d) {
    KV::Accessible* a = KV::accessible_of(&d);
    // The dialog must be answered even without an accessible object; the empty name then fails the
    // checks below.
    if (!a) return press_enter(d);
    name = a->get_child_name(0);
    role = a->get_child_role(0);
    state = a->get_child_state(0);
    EXPECT_EQ(a->create_clone()->get_child_name(0), name);
    press_enter(d);
  });
  (void)show_message_dialog("Pierwsza\nDruga", "T", kv_mb_ok, "", "", nullptr);
  // The name carries the whole message with its line break, not just the first line.
  EXPECT_EQ(name, "Pierwsza\nDruga");
  EXPECT_EQ(role, 9);
  EXPECT_EQ(state, 0x100004u);
}

// A plain message of the program is titled with its name and shows a picture.
TEST(Dlg_Message, APlainMessageIsTitledWithTheProgramsNameAndHasAPicture) {
  // The title is shared by the whole program, so it is put back right after the call.
  const std::string previous = Application->Title;
  Application->Title = "Vessaro";
  std::string title;
  bool icon = false;
  Answer_Dialogs answer([&](Tdlg_message& d) {
    title = d.Caption();
    icon = d.pnl_icon->Visible() && !d.image->Picture()->Empty();
    press_enter(d);
  });
  // The guard above must exist before this call: its constructor installs the interface that shows
  // the message as a Tdlg_message.
  kv_ui().message_box(Kv_Box_Kind::plain, "Nie znaleziono żadnych wierszy tabeli."_cp);
  Application->Title = previous;
  EXPECT_EQ(title, "Vessaro");
  EXPECT_TRUE(icon);
}
