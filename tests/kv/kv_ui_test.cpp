/*
 * Exercises the replaceable user interface behind kv_ui(): which object is current, what a dialog
 * answers when nobody is there to click, what the scripted double records and what the headless
 * one prints. Kv_Ui_Scope installs an object for the length of a block and brings the former one
 * back, so scopes nest. The scripted double takes its answers from queues filled beforehand and
 * keeps the requests for checking afterwards.
 */
#include "kv/kvtxlib/kv_ui.h"

#include <gtest/gtest.h>
#include "platform/win/codepage.h"

TEST(KvUi, HeadlessIsCurrentUntilAnotherIsInstalledAndComesBackAfterTheScope) {
  Kv_Ui* before = &kv_ui();
  EXPECT_NE(dynamic_cast<Kv_Headless_Ui*>(before), nullptr);
  {
    Kv_Scripted_Ui scripted;
    Kv_Ui_Scope scope(scripted);
    EXPECT_EQ(&kv_ui(), &scripted);
    {
      Kv_Scripted_Ui inner;
      Kv_Ui_Scope inner_scope(inner);
      EXPECT_EQ(&kv_ui(), &inner);
    }
    EXPECT_EQ(&kv_ui(), &scripted);
  }
  EXPECT_EQ(&kv_ui(), before);
}

TEST(KvUi, DefaultAnswerIsTheDefaultButton) {
  struct Row { const char* name; unsigned flags; const char* extra; const char* captions; int answer; };
  // With no dollar sign the first button answers. "Tak|$Nie" relabels Yes and No and marks the
  // second, so the answer is kv_id_no. The second extra button of "Raz|$Dwa" answers -2, a
  // negative number that keeps it apart from the standard buttons.
  const Row rows[] = {
      {"OK alone", kv_mb_ok | kv_mb_icon_error, "", "", kv_id_ok},
      {"OK, Cancel: first", kv_mb_ok_cancel, "", "", kv_id_ok},
      {"Yes, No, Cancel: first", kv_mb_yes_no_cancel, "", "", kv_id_yes},
      {"dollar marks the default", kv_mb_yes_no, "", "Tak|$Nie", kv_id_no},
      {"dollar on an extra button", kv_mb_ok, "Raz|$Dwa", "", -2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Kv_Message_Request req;
    req.flags = r.flags;
    req.extra_captions = r.extra;
    req.captions = r.captions;
    EXPECT_EQ(kv_default_dialog_answer(req), r.answer);
    // Starts as true, so the check below proves that the headless dialog writes false.
    bool dont_show = true;
    Kv_Headless_Ui headless;
    EXPECT_EQ(headless.show_message_dialog(req, &dont_show), r.answer);
    EXPECT_FALSE(dont_show);
  }
}

TEST(KvUi, ScriptedUiAnswersFromItsQueueThenByDefaultAndRecordsEverything) {
  Kv_Scripted_Ui ui;
  ui.dialog_answers = {kv_id_no, kv_id_cancel};
  ui.dont_show_answers = {true};
  ui.box_answers = {kv_id_cancel};

  Kv_Message_Request req;
  req.text = "Pytanie?";
  req.flags = kv_mb_yes_no_cancel | kv_mb_icon_question;
  bool dont_show = false;
  EXPECT_EQ(ui.show_message_dialog(req, &dont_show), kv_id_no);
  EXPECT_TRUE(dont_show);
  // The only queued don't-show answer went to the first call, so this one sets the flag back to
  // false.
  EXPECT_EQ(ui.show_message_dialog(req, &dont_show), kv_id_cancel);
  EXPECT_FALSE(dont_show);
  EXPECT_EQ(ui.show_message_dialog(req, nullptr), kv_id_yes);  // queue empty: the default
  ASSERT_EQ(ui.dialogs.size(), 3u);
  EXPECT_EQ(ui.dialogs[0].text, "Pytanie?");

  EXPECT_EQ(ui.message_box(Kv_Box_Kind::question, "a"), kv_id_cancel);
  EXPECT_EQ(ui.message_box(Kv_Box_Kind::error, "b"), kv_id_ok);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].kind, Kv_Box_Kind::error);

  ui.fatal_box("koniec");
  EXPECT_EQ(ui.fatal_texts, std::vector<std::string>{"koniec"});

  EXPECT_TRUE(ui.insert_mode());
  // A refused request leaves the mode alone but is still recorded, hence two entries at the end.
  EXPECT_FALSE(ui.request_insert_mode(false));
  EXPECT_TRUE(ui.insert_mode());
  ui.accept_insert_requests = true;
  EXPECT_TRUE(ui.request_insert_mode(false));
  EXPECT_FALSE(ui.insert_mode());
  EXPECT_EQ(ui.insert_requests, (std::vector<bool>{false, false}));
}

TEST(KvUi, HeadlessWritesTheMessageAsUtf8ToStandardError) {
  Kv_Headless_Ui ui;
  Kv_Message_Request req;
  req.title = "Błąd"_cp;
  req.text = "Nie można"_cp;
  testing::internal::CaptureStderr();
  (void)ui.show_message_dialog(req, nullptr);
  ui.fatal_box("zle");
  const std::string err = testing::internal::GetCapturedStderr();
  // The literal is split after \x85 because a hex escape would swallow the "d" as one more digit.
  EXPECT_EQ(err, "B\xC5\x82\xC4\x85" "d: Nie mo\xC5\xBC" "na\nError Exit: zle\n");
}
