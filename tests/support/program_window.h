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
    form->Show();
    vcl::Application->ProcessMessages();
  }
  void stop() {
    delete form;
    form = nullptr;
  }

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
};
