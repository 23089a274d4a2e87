/*
 * Checks the numbered message catalogue and the path from a message number to the user's answer. A
 * number selects an entry with a key, a style and a default text; the text is formatted, the style
 * supplies flags and a title, and the dialog result is turned into an answer code. Kv_Scripted_Ui
 * stands in for the real dialog: it records what would be shown and replies from a prepared list.
 * The decimal separator and the translation hook are process-wide settings that affect the
 * formatted texts.
 */
#include "kv/kvtxlib/kv_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"

namespace {

// Turns ordinary arguments into the va_list that format_message expects, so texts can be checked
// without a dialog.
std::string formatted(int number, ...) {
  va_list args;
  va_start(args, number);
  std::string text = format_message(number, args);
  va_end(args);
  return text;
}

// Returns a text that carries its key, so a test can see that the hook was asked and with which
// key.
std::string translated_for_test(std::string_view key) { return "T:" + std::string(key); }

}  // namespace

TEST(KvMessages, CatalogueRowsTheSystemShows) {
  struct Row { int number; const char* key; int style; const char* text; };
  // A style of -1 or a null text means that the row leaves that column unchecked.
  const Row rows[] = {
      {16, "message.MSG_KV_FILE_FOREIGN_FILE", 1, "Plik \"%s\" pochodzi z innego programu."},
      {17, "message.CANNOT_READ_FILE", 1, "Nie można odczytać zbioru \"%s\"."_cp},
      {18, "message.CANNOT_READ_FILE_PDF_PASS", 1,
       "Nie można odczytać zbioru. Plik PDF jest zabezpieczony hasłem.\nSkontaktuj się z jego autorem."_cp},
      {0, "message.FILE_ALREADY_USED", 7, nullptr},
      {8, "message.FILE_DOESNT_EXIST", 2, nullptr},
      {10, "message.FILE_EXIST_OVERWRITE_YNC", 8, nullptr},
      {59, "message.WANT_TO_QUIT", 9, nullptr},
      {85, "message.BASE_CORRUPTED_MSG", 0, nullptr},
      {186, "message.AUTOSAVE_CONFIRM", 11, nullptr},
      {460, "message.TOO_NEW_WINDOWS", -1, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    const Kv_Message_Entry* e = kv_message_entry(r.number);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, r.key);
    if (r.style >= 0) {
      EXPECT_EQ(e->style, r.style);
    }
    if (r.text) {
      EXPECT_EQ(e->default_text, r.text);
    }
    // The lookup by key must return the same entry object, not merely an equal one.
    EXPECT_EQ(kv_message_entry_by_key(r.key), e);
  }
  EXPECT_EQ(kv_message_entry(461), nullptr);
  EXPECT_EQ(kv_message_entry(-1), nullptr);
  // A free number inside the range still has an entry, with an empty key; a null pointer is
  // returned for numbers outside the range.
  EXPECT_TRUE(kv_message_entry(140)->key.empty());  // a number the catalogue leaves free
  EXPECT_EQ(kv_message_entry_by_key("message.NOPE"), nullptr);
}

TEST(KvMessages, StyleTableGivesFlagsAndTitles) {
  struct Row { int style; unsigned flags; const char* title; };
  const Row rows[] = {
      {0, 0x10, "Błąd Fatalny"_cp}, {1, 0x10, "Błąd"_cp},      {2, 0x21, "Ostrzeżenie"_cp},
      {5, 0x40, "Wiadomość"_cp},        {9, 0x24, "Pytanie"},            {11, 0x40021, "Autozapis - Morvena"},
      {12, 0x11, "Błąd"_cp},         {13, 0x30, "Uwaga"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.style);
    EXPECT_EQ(kv_message_style(r.style).flags, r.flags);
    // A style holds its title as an index into the locale texts, not as the text itself.
    EXPECT_EQ(loc_text_by_index(kv_message_style(r.style).title), r.title);
  }
}

TEST(KvMessages, Message17WithAVeryLongPathIsFormattedWholeAndShownWhole) {
  // The path tests two things at once: its length goes beyond any small fixed buffer, and its
  // percent sign must not be read as a conversion.
  const std::string path = "/home/kosztorysant/" + std::string(3000, 'x') + "/100% pewny.pdf";
  const std::string expected = "Nie można odczytać zbioru \""_cp + path + "\".";
  EXPECT_EQ(formatted(msg_cannot_read_file, path.c_str()), expected);

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  EXPECT_EQ(warning(msg_cannot_read_file, path.c_str()), kv_answer_ok);
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0].text, expected);
  EXPECT_EQ(ui.dialogs[0].title, "Błąd"_cp);
  EXPECT_EQ(ui.dialogs[0].flags, 0x10u);
  EXPECT_EQ(ui.dialogs[0].captions, "OK");
  EXPECT_FALSE(ui.dialogs[0].with_dont_show);
}

TEST(KvMessages, WarningMapsDialogResultsToAnswerCodes) {
  struct Row { const char* name; int number; int dialog_result; int answer; const char* captions; };
  // OK and Yes share answer 13, while No gives 32 and Cancel 27. Extra buttons come back as
  // negative results and are answered by their position, so -2 becomes 2.
  const Row rows[] = {
      {"style 1 OK", msg_cannot_read_file, kv_id_ok, 13, "OK"},
      {"style 1 closed: the OK button is also the cancel button", msg_cannot_read_file, kv_id_ok, 13, "OK"},
      {"style 2 OK", msg_file_doesnt_exist, kv_id_ok, 13, "OK|Anuluj"},
      {"style 2 Cancel", msg_file_doesnt_exist, kv_id_cancel, 27, "OK|Anuluj"},
      {"style 9 Yes", msg_want_to_quit, kv_id_yes, 13, "Tak|Nie"},
      {"style 9 No", msg_want_to_quit, kv_id_no, 32, "Tak|Nie"},
      {"style 8 Cancel", msg_file_exist_overwrite_ync, kv_id_cancel, 27, "Tak|Nie|Anuluj"},
      {"second extra button", msg_want_to_quit, -2, 2, "Tak|Nie"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new scripted ui for each row keeps its dialog at index 0. The scope is declared after the
    // ui, so it ends while the ui still exists.
    Kv_Scripted_Ui ui;
    ui.dialog_answers = {r.dialog_result};
    Kv_Ui_Scope scope(ui);
    EXPECT_EQ(warning(r.number, "plik.pdf"), r.answer);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].captions, r.captions);
  }
}

TEST(KvMessages, WarningButtonsPassesCaptionsExtrasAndTheCheckBox) {
  Kv_Scripted_Ui ui;
  // The replies are used in order: the first dialog gets the extra button, the second gets No.
  ui.dialog_answers = {-1, kv_id_no};
  ui.dont_show_answers = {true};
  Kv_Ui_Scope scope(ui);
  EXPECT_EQ(warning_buttons(msg_want_to_quit, "|Nie teraz", "Pomoc"), 1);
  // The captions reach the ui as written, with the empty first item still in place for the dialog
  // code to fill.
  EXPECT_EQ(ui.dialogs[0].captions, "|Nie teraz");
  EXPECT_EQ(ui.dialogs[0].extra_captions, "Pomoc");

  const Kv_Format_Arg args[] = {std::string("a.xml")};
  bool dont_show = false;
  // The typed-argument call takes an optional flag pointer; passing one adds the check box and
  // receives its state.
  EXPECT_EQ(warning_args(msg_kv_file_foreign_file, args, &dont_show), kv_answer_no);
  EXPECT_TRUE(dont_show);
  EXPECT_TRUE(ui.dialogs[1].with_dont_show);
  EXPECT_EQ(ui.dialogs[1].text, "Plik \"a.xml\" pochodzi z innego programu.");
}

TEST(KvMessages, NumbersUseTheUsersDecimalSeparatorAndTheHookReplacesFormats) {
  kv_set_decimal_separator(',');
  EXPECT_EQ(formatted(5, 1.5, 10.25), "Wartość musi być liczbą z zakresu od 1,500000 do 10,250000."_cp);

  Kv_Translation_Hook previous = set_translation_hook(translated_for_test);
  // With a hook set, its result replaces the catalogue format. It has no %s, so the argument does
  // not appear.
  EXPECT_EQ(formatted(msg_cannot_read_file, "x"), "T:message.CANNOT_READ_FILE");
  // The same hook also serves the locale texts, not just the numbered messages.
  EXPECT_EQ(loc_text_by_index(loc_common_close), "T:common.close");
  // Puts the earlier hook back, since later tests expect the catalogue's own texts.
  set_translation_hook(previous);
}

TEST(KvMessages, AMessageWithoutTextNamesItself) {
  // An entry without a text is shown by its key and number; a number without an entry has no key,
  // so a general word takes its place.
  EXPECT_EQ(formatted(460), "message.TOO_NEW_WINDOWS (460)");
  EXPECT_EQ(formatted(9999), "message (9999)");
}
