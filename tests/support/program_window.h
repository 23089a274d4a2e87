#pragma once
// The program as it starts on first use: settings of its own (none stored yet), the main
// window shown, the user's answers scripted. Form is the main window's class, or a
// test's own subclass of it.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_form.h"
#include "app/program_startup.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"

// A file of the source tree (VESSARO_SOURCE_DIR, else two folders up from the tests).
inline std::filesystem::path source_path(const char* relative) {
  const char* root = std::getenv("VESSARO_SOURCE_DIR");
  return std::filesystem::path(root ? root : "../..") / relative;
}
inline std::u16string source_file(const char* relative) {
  return win::utf8_to_utf16(source_path(relative).string());
}
// The printout the program ships with: two pages, one ruled table.
inline constexpr const char* sample_pdf = "samples/kosztorys.pdf";
// The printout `make run` opens: a bill in the layout of the template a fresh program
// ticks, so it converts without a choice.
inline constexpr const char* bill_sample_pdf = "samples/przedmiar.pdf";

// A printout for the pictures the README shows: copied into ~/kosztorysy/ and opened
// from the home folder by its short name, so that the status bar shows no folder of
// the machine the pictures were taken on. The working folder comes back at the end.
class Neutral_Printout {
public:
  explicit Neutral_Printout(const char* relative) : previous_(std::filesystem::current_path()) {
    const std::filesystem::path home = std::getenv("HOME");
    const std::filesystem::path source = std::filesystem::absolute(source_path(relative));
    std::filesystem::create_directories(home / "kosztorysy");
    std::filesystem::copy_file(source, home / "kosztorysy" / source.filename(),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(home);
    path = win::utf8_to_utf16("kosztorysy/" + source.filename().string());
  }
  ~Neutral_Printout() { std::filesystem::current_path(previous_); }
  Neutral_Printout(const Neutral_Printout&) = delete;
  Neutral_Printout& operator=(const Neutral_Printout&) = delete;
  std::u16string path;

private:
  std::filesystem::path previous_;
};

template <class Form = TMainForm>
class Program_Window_Test : public ::testing::Test {
public:  // case tables reach the fixture through a reference
  void SetUp() override {
    std::filesystem::remove_all(std::filesystem::path(win::posix_path(program_data_folder())));
    start();
  }
  void TearDown() override { stop(); }
  void start() {
    ASSERT_TRUE(program_startup_windows());
    form = new Form(nullptr);
    shown_ = form;
    form->Show();
    vcl::Application->ProcessMessages();
  }
  void stop() {
    delete form;
    form = nullptr;
    shown_ = nullptr;
  }
  // The window of the running case, for the fixtures' static helpers and the case
  // tables' lambdas, which have no fixture at hand.
  static Form* main_window() { return shown_; }

  // Keys as the user presses them, to the control that has the focus.
  static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, k, mods);
    vcl::Application->ProcessMessages();
  }
  static void type(const char* utf8) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    for (const QChar c : QString::fromUtf8(utf8)) {
      if (c.unicode() < 128) {
        QTest::keyClick(w, char(c.unicode()));
      } else {  // a Polish letter: a key that only types
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
    vcl::Application->ProcessMessages();
  }

  Kv_Scripted_Ui ui;
  Kv_Ui_Scope ui_scope{ui};
  Form* form = nullptr;

private:
  static inline Form* shown_ = nullptr;
};
