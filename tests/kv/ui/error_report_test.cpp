/*
 * Checks the crash dialog, the sending of its report and what a dying process leaves behind. The
 * dialog tests answer the form through Answer_Report while show_crash_report runs, then look at
 * the outcome, the report's fields, the registry or the request that a local server received. The
 * death tests crash a child process, and the parent then reads the files the child wrote, so both
 * must agree on the folder. Stored contact data and the crash settings outlive a single test, so a
 * test that needs certain values sets them itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "kv/kvtxlib/ui/kv_error_report.h"
#include "kv/ui/local_server.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/win/registry.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "platform/win/codepage.h"

using namespace vcl;
using test_support::Local_Server;
using test_support::Temp_Dir;

namespace {

// The two fixed names make the sender's fallback text predictable: "anna@biuro".
// make_exception_ptr supplies an exception without throwing one.
crash::Crash_Report sample_report() {
  crash::Crash_Report r = crash::build_report(std::make_exception_ptr(std::runtime_error("błąd"_cp)), "test");
  r.set_field("user name", "anna");
  r.set_field("computer name", "biuro");
  return r;
}

// Answers each Tfrm_error_report shown during its lifetime and then restores the former hook.
// Other modal forms get no answer from it.
class Answer_Report {
public:
  explicit Answer_Report(std::function<void(Tfrm_error_report&)> action) {
    previous_ = TCustomForm::set_modal_hook([action](TCustomForm& form) {
      if (auto* f = dynamic_cast<Tfrm_error_report*>(&form)) action(*f);
    });
  }
  ~Answer_Report() { TCustomForm::set_modal_hook(std::move(previous_)); }

private:
  TCustomForm::Modal_Hook previous_;
};

// Overwrites all three values, so nothing from an earlier test remains; an empty argument is
// stored as an empty string. A failed ASSERT leaves only this function, and the calling test goes
// on.
void write_contact(const char* name, const char* mail, const char* phone) {
  win::Registry_Key key;
  ASSERT_TRUE(key.create(win::Registry_Root::current_user, "Software\\Tarkvel\\Common").ok());
  ASSERT_TRUE(key.write_string("ErrorReport.ContactName", name).ok());
  ASSERT_TRUE(key.write_string("ErrorReport.ContactMail", mail).ok());
  ASSERT_TRUE(key.write_string("ErrorReport.ContactPhone", phone).ok());
}

}  // namespace

TEST(Error_Report, ShowsTheTextsAndStartsInTheFirstEmptyContactField) {
  struct Row {
    const char* name;
    const char *contact_name, *mail, *phone;
    const char* focused;
  };
  // The focus goes to the first empty field in order, so with nothing stored the name wins over
  // the mail. With all of them filled it goes to the memo.
  const Row rows[] = {
      {"all filled: the details memo", "Anna", "a@b.pl", "123", "memo"},
      {"mail missing", "Anna", "", "123", "mail"},
      {"nothing stored", "", "", "", "name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_contact(row.contact_name, row.mail, row.phone);
    crash::Crash_Report report = sample_report();
    std::string focused, bold, title;
    Answer_Report answer([&](Tfrm_error_report& f) {
      // Lets pending events, focus changes among them, be handled before the fields are asked for
      // the focus.
      Application->ProcessMessages();
      if (f.memo_details->Focused()) focused = "memo";
      if (f.edit_mail->Focused()) focused = "mail";
      if (f.edit_name->Focused()) focused = "name";
      bold = f.lbl_error_bold->Caption();
      if (const char* dir = std::getenv("VESSARO_PNG_DIR")) f.widget()->grab().save(QString(dir) + "/error_report.png");
      title = f.Caption();
      f.btn_dont_send->Click();
    });
    // Starts as true, so the false expected below must have been written by the call.
    bool sent = true;
    (void)show_crash_report(report, "Vessaro", &sent);
    EXPECT_FALSE(sent);
    EXPECT_EQ(focused, row.focused);
    EXPECT_EQ(title, "Raportowanie błędów"_cp);
    EXPECT_NE(bold.find("w Vessaro."), std::string::npos);
  }
}

TEST(Error_Report, DontSendStillStoresEditedContactData) {
  // Cleared first, so the values read back at the end can only come from the dialog.
  write_contact("", "", "");
  crash::Crash_Report report = sample_report();
  Answer_Report answer([](Tfrm_error_report& f) {
    f.edit_name->SetText("Jan Kowalski");
    f.edit_phone->SetText("600");
    f.btn_dont_send->Click();
  });
  (void)show_crash_report(report, "Vessaro");
  win::Registry_Key key;
  ASSERT_TRUE(key.open(win::Registry_Root::current_user, "Software\\Tarkvel\\Common", win::Registry_Access::read));
  // A missing value reads as "?" and fails the comparison visibly, where using an empty optional
  // directly would be undefined.
  EXPECT_EQ(key.read_string("ErrorReport.ContactName").value_or("?"), "Jan Kowalski");
  EXPECT_EQ(key.read_string("ErrorReport.ContactPhone").value_or("?"), "600");
  EXPECT_EQ(report.field("contact name"), "");  // not sent, not added
}

TEST(Error_Report, SenderTextFromNameAndMail) {
  struct Row {
    const char *name, *mail, *expected;
  };
  // With neither name nor mail the sender is made of the report's user and computer names. One of
  // them alone is used as it is, and both together give the name followed by the mail in angle
  // brackets.
  const Row rows[] = {{"", "", "anna@biuro"}, {"Anna", "", "Anna"}, {"", "a@b.pl", "a@b.pl"}, {"Anna", "a@b.pl", "Anna <a@b.pl>"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    crash::Crash_Report report = sample_report();
    // The form is built but not shown, so no hook is needed. Setting both fields replaces whatever
    // the form started with.
    Tfrm_error_report form(report, "Vessaro");
    form.edit_name->SetText(row.name);
    form.edit_mail->SetText(row.mail);
    EXPECT_EQ(form.build_report(), row.expected);
  }
}

TEST(Error_Report, SendUploadsToTheConfiguredLocalAddressWithContactFields) {
  Temp_Dir dir;
  // The Content-Length of 2 matches the body "OK", so the client knows where the answer ends.
  Local_Server server({{"/report", {"HTTP/1.1 200 OK\r\nContent-Length: 2", "OK"}}});
  // The phone stays empty on purpose, for the check that empty values are not added.
  write_contact("Anna", "a@b.pl", "");
  // The mail address, the last setting, is empty, and the outcome must show that no mail was
  // offered.
  crash::set_settings({"Vessaro", dir.path().string(), server.url("/report"), ""});
  crash::Crash_Report report = sample_report();
  Answer_Report answer([](Tfrm_error_report& f) {
    f.memo_details->SetText("Kliknąłem Otwórz"_cp);
    // Clearing the box must show in two places: the report's attach_screenshot flag and the
    // request, which may not name the picture file.
    f.check_screenshot->SetChecked(false);
    f.btn_send->Click();
  });
  const Crash_Send_Outcome outcome = show_crash_report(report, "Vessaro");
  EXPECT_TRUE(outcome.uploaded);
  EXPECT_FALSE(outcome.mail_offered);
  EXPECT_FALSE(outcome.report_file.empty());
  // The dialog writes into the caller's report, so the added fields can be read here.
  EXPECT_EQ(report.field("contact name"), "Anna");
  EXPECT_EQ(report.field("contact phone"), "");  // empty values are left out
  EXPECT_FALSE(report.attach_screenshot);
  const std::string request = server.last_request();
  EXPECT_NE(request.find("contact email"), std::string::npos);
  EXPECT_NE(request.find("Kliknąłem"_cp), std::string::npos);
  EXPECT_EQ(request.find("screenshot.png"), std::string::npos);
  // The settings are shared and name a folder and a server that end with this test.
  crash::set_settings({});
}

TEST(Error_Report, PlainHttpToAnotherMachineIsRefusedAndMailIsOfferedInstead) {
  Temp_Dir dir;
  // The host lies in a range reserved for documentation, so no real machine stands behind it.
  crash::set_settings({"Vessaro", dir.path().string(), "http://192.0.2.1/report", "pomoc@example.com"});
  std::string opened;
  // Takes the place of opening the mail program: it records the address and reports success.
  auto previous = set_shell_open_hook([&](const std::string& url) {
    opened = url;
    return true;
  });
  crash::Crash_Report report = sample_report();
  // Checks the refusal in upload itself, before the dialog has to fall back to mail.
  EXPECT_FALSE(crash::upload(report).ok());
  Answer_Report answer([](Tfrm_error_report& f) { f.btn_send->Click(); });
  const Crash_Send_Outcome outcome = show_crash_report(report, "Vessaro");
  set_shell_open_hook(std::move(previous));
  EXPECT_FALSE(outcome.uploaded);
  EXPECT_TRUE(outcome.mail_offered);
  // rfind with position 0 can match only at the start, so this is a prefix test; whatever follows
  // the mail address is left open.
  EXPECT_EQ(opened.rfind("mailto:pomoc@example.com", 0), 0u);
  crash::set_settings({});
}

// An exception thrown in an event handler reaches the crash dialog, which the test
// answers; a report file is written and the process ends with exit code 1.
TEST(Error_Report_Death, ExceptionInEventHandlerEndsWithReportAndExitCodeOne) {
  // In this style the child is a newly started process that runs the test from the top, not a fork
  // of one where Qt is already running. Everything before EXPECT_EXIT therefore runs in both
  // processes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Static, so that the lambda below can use it without capturing it.
  static std::string folder;
  // The child has its own process number and would make up another folder name. The parent passes
  // its choice on through the environment, and the child takes this branch.
  if (const char* given = std::getenv("VESSARO_CRASH_TEST_DIR")) {
    folder = given;
  } else {
    folder = (std::filesystem::temp_directory_path() / ("vessaro-crash-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    setenv("VESSARO_CRASH_TEST_DIR", folder.c_str(), 1);
  }
  auto run = [] {
    install_crash_report_dialog("Vessaro", {"", folder, "", ""});
    TCustomForm::set_modal_hook([](TCustomForm& form) {
      if (auto* f = dynamic_cast<Tfrm_error_report*>(&form)) f->btn_dont_send->Click();
    });
    TForm form(nullptr);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->OnClick = [](TObject*) { throw std::runtime_error("handler failed"); };
    form.Show();
    // The click comes from the event loop, so the exception is thrown while an event is being
    // handled and not in a direct call from here.
    QTimer::singleShot(0, button->widget(), [button] { button->Click(); });
    for (int i = 0; i < 200; ++i) Application->ProcessMessages();
    std::exit(0);  // not reached when the reporter works
  };
  // The last argument is a pattern looked for in what the child wrote to standard error.
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "crash report: ");
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string text = test_support::read_file(entry.path());
    // Both texts must be in the same file: the message of the exception and the place where it was
    // caught.
    if (text.find("handler failed") != std::string::npos && text.find("event handler") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
  std::filesystem::remove_all(folder);
}

// Every fatal signal leaves the same short report, abort() (a failed assertion) too.
TEST(Error_Report_Death, FatalSignalEndsWithExitCodeOneAndAShortReport) {
  struct Row {
    const char* name;
    void (*end)();
  };
  const Row rows[] = {
      {"SIGSEGV", [] { std::raise(SIGSEGV); }},
      {"SIGABRT", [] { std::abort(); }},
      {"SIGBUS", [] { std::raise(SIGBUS); }},
      {"SIGFPE", [] { std::raise(SIGFPE); }},
      {"SIGILL", [] { std::raise(SIGILL); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A folder for each signal, so the count below covers that signal's report alone.
    Temp_Dir dir;
    const std::string folder = dir.path().string();
    auto run = [&] {
      // This handler would end the process with code 2. The expected code 1 shows that a fatal
      // signal does not end through it.
      crash::install([](crash::Crash_Report&) { crash::close_application(2); }, {"Vessaro", folder, "", ""});
      r.end();
      // Reached only if the signal did not end the process; code 0 then fails the expectation.
      std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), std::string("Fatal error: ") + r.name + "\ncrash report: ");
    int reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      ++reports;
      EXPECT_NE(test_support::read_file(entry.path()).find(std::string("Fatal signal: ") + r.name), std::string::npos);
    }
    EXPECT_EQ(reports, 1);
  }
}

// The short report of a fatal signal is made by a new file that only its user may
// read, never through a link someone put in its place, and never over another report.
TEST(Error_Report_Death, FatalSignalReportNeverFollowsALinkNorOverwrites) {
  Temp_Dir dir;
  const std::filesystem::path victim = dir.path() / "victim.txt";
  test_support::write_file(victim, "keep");
  const std::string folder = dir.path().string();
  auto run = [&] {
    crash::install([](crash::Crash_Report&) { crash::close_application(2); }, {"Vessaro", folder, "", ""});
    // Built inside the child because the report's name contains the number of the process that
    // crashes.
    const std::string first = folder + "/vessaro-crash-" + std::to_string(getpid());
    std::filesystem::create_symlink(victim, first + ".txt");  // planted where the report would go first
    // With the plain name taken by the link and "-2" by this file, the report has to move on to
    // "-3".
    test_support::write_file(first + "-2.txt", "an earlier report");
    std::raise(SIGSEGV);
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "Fatal error: SIGSEGV\ncrash report: .*/vessaro-crash-[0-9]+-3\\.txt");
  EXPECT_EQ(test_support::read_file(victim), "keep");
  int reports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // is_symlink() looks at the entry itself, whereas status() below follows links, so links are
    // skipped first.
    if (entry.is_symlink() || !entry.path().string().ends_with("-3.txt")) continue;
    ++reports;
    EXPECT_NE(test_support::read_file(entry.path()).find("Fatal signal: SIGSEGV"), std::string::npos);
    // The mask covers the permission bits of owner, group and others: only reading and writing by
    // the owner may be set, 0600 in octal.
    EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  EXPECT_EQ(reports, 1);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().string().ends_with("-2.txt")) {
      EXPECT_EQ(test_support::read_file(entry.path()), "an earlier report");
    }
  }
}

// With no report folder set, the report goes to a folder of its own in the temporary
// folder, made for it and closed to other users, not to a fixed name there.
TEST(Error_Report_Death, FatalSignalWithoutAFolderReportsIntoAPrivateFolder) {
  Temp_Dir tmp;
  const std::string tmp_folder = tmp.path().string();
  auto run = [&] {
    // Set in the child only, so the parent's own temporary folder stays as it was.
    setenv("TMPDIR", tmp_folder.c_str(), 1);
    crash::install([](crash::Crash_Report&) { crash::close_application(2); }, {});
    std::raise(SIGSEGV);
    std::exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "Fatal error: SIGSEGV");
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
    // is_directory() follows links, so a link to a folder has to be ruled out separately. A report
    // lying directly in the temporary folder fails here too.
    ASSERT_TRUE(entry.is_directory() && !entry.is_symlink()) << entry.path();
    ++folders;
    // The owner has full access and nobody else has any, 0700 in octal.
    EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    int reports = 0;
    for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
      ++reports;
      EXPECT_NE(test_support::read_file(file.path()).find("Fatal signal: SIGSEGV"), std::string::npos);
    }
    EXPECT_EQ(reports, 1);
  }
  EXPECT_EQ(folders, 1);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "vessaro-crash.txt"));
}
