/*
 * Checks how the save dialogs complete a typed name and how the "open afterwards" box travels
 * between the dialog object and the screen. Some tests answer through hooks that return a name
 * without showing anything; another drives the real Qt dialog from a timer, because Execute blocks
 * until it is closed. The hooks are global, so whoever sets one keeps the earlier one and puts it
 * back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/kv_save_dialog.h"
#include "platform/vcl/vcl_text.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

using namespace vcl;

namespace {

// Answers the next file dialog that opens on the screen, as a user would.
void when_dialog_opens(std::function<void(QFileDialog&)> answer) {
  // The timer is set up before Execute is called and fires in the dialog's event loop. It looks
  // again every 10 ms until a dialog is visible, then disposes of itself.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      // Stopped before answering, so that one call answers one dialog even if the answer lets
      // further events run.
      poll->stop();
      // Deletion has to wait for the event loop: deleting the timer at once would destroy this
      // running lambda and the answer it holds.
      poll->deleteLater();
      answer(*dialog);
      return;
    }
  });
  poll->start(10);
}

// The file dialog's answer through the hook: the name as the user typed it.
struct Hooked_Answer {
  explicit Hooked_Answer(std::string typed) {
    // The hook returns the name exactly as typed; adding an extension is left to the dialog, which
    // is what the test looks at.
    previous_ = set_file_dialog_hook([typed](File_Dialog_Kind, const TOpenDialog*) -> std::optional<std::string> {
      return typed;
    });
  }
  ~Hooked_Answer() { set_file_dialog_hook(std::move(previous_)); }
  File_Dialog_Hook previous_;
};

}  // namespace

TEST(Vcl_SaveDialog, ANameWithoutExtensionTakesTheChosenFilterOrTheDefault) {
  struct Row {
    const char* name;
    const char* typed;
    const char* filter;
    int filter_index;
    const char* default_ext;
    const char* expected;
  };
  // Filters come as pairs of label and pattern, and the index counts pairs from 1. Index 2
  // therefore means *.csv, which wins over the default xls; DefaultExt only counts when the filter
  // gives no extension of its own.
  const Row rows[] = {
      {"second filter", "/tmp/wynik", "Arkusz|*.xls|Pliki CSV|*.csv", 2, "xls", "/tmp/wynik.csv"},
      {"index 0 is the first filter", "/tmp/wynik", "Arkusz|*.xls|Pliki CSV|*.csv", 0, "", "/tmp/wynik.xls"},
      {"a wildcard filter leaves it to DefaultExt", "/tmp/wynik", "Wszystkie|*.*", 1, "xml", "/tmp/wynik.xml"},
      {"a typed extension stays", "/tmp/wynik.txt", "Arkusz|*.xls", 1, "xls", "/tmp/wynik.txt"},
      {"a dot in a folder is no extension", "/tmp/a.b/wynik", "", 1, "xml", "/tmp/a.b/wynik.xml"},
      {"nothing to add", "/tmp/wynik", "", 1, "", "/tmp/wynik"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Hooked_Answer answer(r.typed);
    TSaveDialog dialog(nullptr);
    dialog.Filter = r.filter;
    dialog.FilterIndex = r.filter_index;
    dialog.DefaultExt = r.default_ext;
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, r.expected);
  }
}

TEST(Vcl_SaveDialog, TheCheckBoxShowsAndKeepsTheOpenAfterwardsChoice) {
  test_support::Temp_Dir dir;
  KV_save_dialog dialog(nullptr);
  dialog.Filter = "Arkusz kalkulacyjny Excel|*.xls|Pliki CSV|*.csv";
  dialog.DefaultExt = "xls";
  dialog.FilterIndex = 2;
  dialog.InitialDir = dir.path().string();
  // The box starts ticked, so unticking it below is a real change.
  ASSERT_TRUE(dialog.OpenAfterwards);

  QString shown_filter, caption;
  bool box_checked = false;
  when_dialog_opens([&](QFileDialog& d) {
    shown_filter = d.selectedNameFilter();
    // The box is found by its object name, so renaming it in the dialog breaks this test.
    auto* box = d.findChild<QCheckBox*>(QStringLiteral("open_afterwards"));
    ASSERT_NE(box, nullptr);
    caption = box->text();
    box_checked = box->isChecked();
    box->setChecked(false);
    d.selectFile(QStringLiteral("wynik"));
    // QFileDialog::accept is protected, so it is invoked by name through Qt's meta-object system.
    QMetaObject::invokeMethod(&d, "accept");
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(shown_filter, QStringLiteral("Pliki CSV (*.csv)"));
  EXPECT_EQ(caption, QString::fromUtf8("Otwórz w domyślnym programie"));
  EXPECT_TRUE(box_checked);
  EXPECT_FALSE(dialog.OpenAfterwards);
  EXPECT_EQ(dialog.FilterIndex, 2);
  // The typed name had no extension; the second filter gives it csv although DefaultExt is xls.
  EXPECT_EQ(dialog.FileName, dir.path().string() + "/wynik.csv");

  // The next showing starts from the last choice; the user takes the first filter.
  when_dialog_opens([&](QFileDialog& d) {
    // It must come up unticked, as the first showing left it.
    box_checked = d.findChild<QCheckBox*>(QStringLiteral("open_afterwards"))->isChecked();
    d.selectNameFilter(QStringLiteral("Arkusz kalkulacyjny Excel (*.xls)"));
    // Typed over the name the dialog offers (the last one chosen).
    if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QStringLiteral("drugi"));
    else d.selectFile(QStringLiteral("drugi"));
    QMetaObject::invokeMethod(&d, "accept");
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_FALSE(box_checked);
  // The filter picked on the screen is written back as its number, and the extension follows it.
  EXPECT_EQ(dialog.FilterIndex, 1);
  EXPECT_EQ(dialog.FileName, dir.path().string() + "/drugi.xls");

  when_dialog_opens([](QFileDialog& d) { d.reject(); });
  EXPECT_FALSE(dialog.Execute()) << "cancel";
}

// A test that answers the dialog through the hooks answers its box too; a cancelled
// dialog leaves the box as it was, and without a box hook it stays as shown.
TEST(Vcl_SaveDialog, TheHooksAnswerTheCheckBox) {
  struct Row {
    const char* name;
    bool shown;
    std::optional<bool> answer;  // nullopt: no box hook
    bool chosen;                 // false: the dialog is cancelled
    bool expected;
  };
  const Row rows[] = {
      {"ticked by the user", false, true, true, true},
      {"unticked by the user", true, false, true, false},
      {"no box hook keeps it", true, std::nullopt, true, true},
      {"cancel keeps it", false, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Copied to a plain local so that the hook can capture it by value.
    const bool chosen = r.chosen;
    File_Dialog_Hook previous = set_file_dialog_hook([chosen](File_Dialog_Kind, const TOpenDialog*) {
      return chosen ? std::optional<std::string>("/tmp/wynik.xml") : std::nullopt;
    });
    // Collects the state handed to the box hook at each call, so both the number of calls and the
    // value can be checked.
    std::vector<bool> asked;
    Check_Box_Hook previous_box;
    if (r.answer) {
      const bool answer = *r.answer;
      previous_box = set_check_box_hook([&asked, answer](const TOpenDialog*, bool shown) {
        asked.push_back(shown);
        return answer;
      });
    }
    KV_save_dialog dialog(nullptr);
    dialog.OpenAfterwards = r.shown;
    EXPECT_EQ(dialog.Execute(), r.chosen);
    EXPECT_EQ(dialog.OpenAfterwards, r.expected);
    // How often the box is asked about is checked only for an accepted dialog; after a cancel,
    // only the unchanged choice counts.
    if (r.answer && r.chosen) {
      EXPECT_EQ(asked, std::vector<bool>{r.shown}) << "asked once, with the state shown";
    }
    set_file_dialog_hook(std::move(previous));
    // In the row without a box hook previous_box is empty, so this sets no hook.
    set_check_box_hook(std::move(previous_box));
  }
}
