/*
 * Checks the buttons and the geometry of the message dialog without opening a window. A button set
 * is built first, because the layout needs its width and panel height; the layout then places the
 * text lines above it. Text is measured by a function handed in with the metrics, so a fixed 6
 * pixels a character makes the expected positions exact. Changing a margin, a button size or the
 * measuring function shifts the numbers throughout these tables.
 */
#include "kv/kvtxlib/kv_message_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"

namespace {

// 6 pixels a character, 13 a line: what the headless ui measures.
Kv_Dialog_Metrics metrics(int virtual_width = 1920, bool icon = true) {
  Kv_Dialog_Metrics m;
  m.text_width = [](std::string_view s) { return static_cast<int>(s.size()) * 6; };
  m.line_height = 13;
  m.virtual_screen_width = virtual_width;
  m.has_icon = icon;
  return m;
}

struct Placed { int left, top; };

// Reduces the buttons to their positions, so that a whole arrangement can be compared in one
// assertion.
std::vector<Placed> places(const Kv_Dialog_Buttons& b) {
  std::vector<Placed> out;
  for (const Kv_Dialog_Button& button : b.buttons) out.push_back({button.left, button.top});
  return out;
}

// Comparing two vectors of Placed in EXPECT_EQ needs this operator; it stands in the same
// namespace as Placed so that the lookup from the library templates finds it.
bool operator==(const Placed& a, const Placed& b) { return a.left == b.left && a.top == b.top; }

}  // namespace

TEST(KvMessageLayout, ButtonSetsGiveCaptionsValuesDefaultAndCancel) {
  struct Row {
    const char* name; unsigned set; const char* extra; const char* captions;
    std::vector<std::string> shown; std::vector<int> values; int default_index; int close_answer;
  };
  // Captions are separated by bars and replace the built-in ones by position. In "#Tak|$Nie|" the
  // $ makes Nie the default, index 1, and the # makes Tak the answer on closing, value 6. Without
  // a marker, closing gives the value of the last button in the standard set; extra buttons do not
  // count, so OK with two extras still closes with 1.
  const Row rows[] = {
      {"OK", kv_mb_ok, "", "", {"OK"}, {1}, 0, 1},
      {"OK, Cancel", kv_mb_ok_cancel, "", "OK|Anuluj", {"OK", "Anuluj"}, {1, 2}, 0, 2},
      {"Yes, No: Escape presses No", kv_mb_yes_no, "", "", {"Tak", "Nie"}, {6, 7}, 0, 7},
      {"Yes, No, Cancel", kv_mb_yes_no_cancel, "", "", {"Tak", "Nie", "Anuluj"}, {6, 7, 2}, 0, 2},
      {"empty item keeps the built-in caption", kv_mb_yes_no, "", "|Nigdy", {"Tak", "Nigdy"}, {6, 7}, 0, 7},
      {"markers # and $ are removed and take effect", kv_mb_yes_no_cancel, "", "#Tak|$Nie|",
       {"Tak", "Nie", "Anuluj"}, {6, 7, 2}, 1, 6},
      {"extra buttons answer -1, -2", kv_mb_ok, "Raz|~Dwa", "", {"OK", "Raz", "Dwa"}, {1, -1, -2}, 0, 1},
      {"abort, retry, ignore", kv_mb_abort_retry_ignore, "", "", {"Porzuć"_cp, "Ponów"_cp, "Ignoruj"}, {3, 4, 5}, 0, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Kv_Dialog_Buttons b = kv_make_dialog_buttons(r.set, r.extra, r.captions);
    std::vector<std::string> shown;
    std::vector<int> values;
    for (const Kv_Dialog_Button& button : b.buttons) {
      shown.push_back(button.caption);
      values.push_back(button.value);
    }
    EXPECT_EQ(shown, r.shown);
    EXPECT_EQ(values, r.values);
    EXPECT_EQ(b.default_index, r.default_index);
    EXPECT_EQ(kv_dialog_close_answer(b), r.close_answer);
  }
  // The tilde is taken off the caption and sets the shield. OK and A hold indexes 0 and 1, so the
  // marked button is number 2.
  EXPECT_TRUE(kv_make_dialog_buttons(kv_mb_ok, "A|~B", "").buttons[2].shield);
  // Button names count from 1, so the button at index 1 is Btn2.
  EXPECT_EQ(kv_make_dialog_buttons(kv_mb_ok, "A", "").buttons[1].name, "Btn2");
}

TEST(KvMessageLayout, ButtonsLieInRowsOfThreeOrTwoWithAnIncompleteRowCentred) {
  struct Row { const char* name; unsigned set; const char* extra; std::vector<Placed> at; int width; int height; };
  // Columns are 108 pixels apart and rows 33, starting at 8. Three columns need 8 + 3 * 108 = 332
  // pixels, and two rows need 8 + 2 * 33 = 74. An incomplete row moves right by half a column for
  // each missing button: two of three start at 8 + 54 = 62, one of three at 8 + 108 = 116.
  const Row rows[] = {
      {"one", kv_mb_ok, "", {{8, 8}}, 116, 41},
      {"three in a row", kv_mb_yes_no_cancel, "", {{8, 8}, {116, 8}, {224, 8}}, 332, 41},
      {"four in two rows of two", kv_mb_yes_no, "A|B", {{8, 8}, {116, 8}, {8, 41}, {116, 41}}, 224, 74},
      {"five: second row of two centred", kv_mb_yes_no_cancel, "A|B",
       {{8, 8}, {116, 8}, {224, 8}, {62, 41}, {170, 41}}, 332, 74},
      {"seven: last one centred", kv_mb_yes_no_cancel, "A|B|C|D",
       {{8, 8}, {116, 8}, {224, 8}, {8, 41}, {116, 41}, {224, 41}, {116, 74}}, 332, 107},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Kv_Dialog_Buttons b = kv_make_dialog_buttons(r.set, r.extra, "");
    EXPECT_EQ(places(b), r.at);
    EXPECT_EQ(b.width, r.width);
    EXPECT_EQ(b.panel_height, r.height);
  }
}

TEST(KvMessageLayout, DialogWidthFollowsTheTextWithinItsLimits) {
  const Kv_Dialog_Buttons one = kv_make_dialog_buttons(kv_mb_ok, "", "");          // needs 116
  const Kv_Dialog_Buttons three = kv_make_dialog_buttons(kv_mb_yes_no_cancel, "", "");  // needs 332
  struct Row { const char* name; std::string text; const Kv_Dialog_Buttons* buttons; int virtual_width; int width; };
  // Fifty characters take 300 pixels, and with 44 for the icon and 24 for the borders the dialog
  // is 368 wide. Five hundred characters would take 3000, so the limit applies: 520, or half the
  // screen when that is less. On a screen of 600 the half is 300, too narrow for three buttons, so
  // their 332 wins.
  const Row rows[] = {
      {"short line: as wide as the buttons need", "Hej", &three, 1920, 332},
      {"medium line: text + icon + borders", std::string(50, 'a'), &one, 1920, 300 + 44 + 24},
      {"very long line: 520", std::string(500, 'a'), &one, 1920, 520},
      {"very long line on a small screen: half of it", std::string(500, 'a'), &one, 800, 400},
      {"half screen below the buttons: the buttons win", std::string(500, 'a'), &three, 600, 332},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Kv_Dialog_Layout layout = kv_layout_message_dialog(r.text, *r.buttons, metrics(r.virtual_width));
    EXPECT_EQ(layout.client_width, r.width);
    // The shift is the width the buttons leave over: 368 - 116 = 252 for the medium line, and 0
    // where the buttons set the width.
    EXPECT_EQ(layout.button_shift, r.width - r.buttons->width);
  }
}

TEST(KvMessageLayout, LinesAreStackedWrappedAndTrailingEmptyLinesDropped) {
  const Kv_Dialog_Buttons ok = kv_make_dialog_buttons(kv_mb_ok, "", "");
  const Kv_Dialog_Layout trailing = kv_layout_message_dialog("Raz\n\nDwa\n\n\n", ok, metrics());
  // The empty line between the words keeps a label of its own; the empty lines at the end get
  // none.
  ASSERT_EQ(trailing.labels.size(), 3u);
  EXPECT_EQ(trailing.labels[1].text, "");
  EXPECT_EQ(trailing.labels[2].name, "Txt3");
  // Neighbouring labels are one pixel apart.
  EXPECT_EQ(trailing.labels[1].top, trailing.labels[0].top + trailing.labels[0].height + 1);

  // A long line wraps at the width beside the icon; nothing of it is lost.
  std::string words;
  // The sixty words make 470 characters, or 2820 pixels, far beyond the widest dialog of 520.
  for (int i = 0; i < 60; ++i) words += "slowo" + std::to_string(i) + " ";
  const Kv_Dialog_Layout wrapped = kv_layout_message_dialog(words, ok, metrics());
  ASSERT_EQ(wrapped.labels.size(), 1u);
  const Kv_Dialog_Label& label = wrapped.labels[0];
  EXPECT_GT(label.wrapped.size(), 3u);
  std::string joined;
  for (const std::string& line : label.wrapped) {
    EXPECT_LE(static_cast<int>(line.size()) * 6, label.width);
    // The blank at a wrap point is not part of either line, so one is put back when joining.
    joined += line + " ";
  }
  // Finding the last word shows that the end of the text was not cut off.
  EXPECT_NE(joined.find("slowo59"), std::string::npos);
  // The text panel ends 12 pixels below the last label, and the button panel is added beneath it.
  EXPECT_EQ(wrapped.main_height, label.top + label.height + 12);
  EXPECT_EQ(wrapped.client_height, wrapped.main_height + ok.panel_height);
}

TEST(KvMessageLayout, AShortLineIsCentredBesideTheIcon) {
  const Kv_Dialog_Buttons ok = kv_make_dialog_buttons(kv_mb_ok, "", "");
  const Kv_Dialog_Layout layout = kv_layout_message_dialog("Gotowe.", ok, metrics());
  ASSERT_EQ(layout.labels.size(), 1u);
  const Kv_Dialog_Label& line = layout.labels[0];
  // The image sits at 12..44 of the panel; the line's middle is its middle.
  EXPECT_NEAR(line.top + line.height / 2.0, 12 + 16, 1.0);
  // The icon sets the height here: it ends at 44 and 12 pixels of margin follow, although the
  // single text line is much lower.
  EXPECT_EQ(layout.main_height, 56);
}

TEST(KvMessageLayout, WrapBreaksAWordWiderThanTheLine) {
  const auto width = [](std::string_view s) { return static_cast<int>(s.size()) * 6; };
  // A width of 24 holds four characters, so a ten-letter word breaks into 4, 4 and 2.
  EXPECT_EQ(kv_wrap_text_line("abcdefghij", 24, width), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  // A width of 30 holds five characters: "ab cd" fits exactly and the blank before "ef" is
  // dropped.
  EXPECT_EQ(kv_wrap_text_line("ab cd ef", 30, width), (std::vector<std::string>{"ab cd", "ef"}));
  // An empty text gives one empty line, not an empty list.
  EXPECT_EQ(kv_wrap_text_line("", 30, width), (std::vector<std::string>{""}));
}

TEST(KvMessageLayout, CheckBoxCaptionIsWindows1250) {
  EXPECT_EQ(kv_dlg_dont_show_caption(), "Nie pokazuj więcej"_cp);
  const Kv_Dialog_Buttons two_rows = kv_make_dialog_buttons(kv_mb_yes_no, "A|B", "");
  const Kv_Dialog_Layout layout = kv_layout_message_dialog("x", two_rows, metrics());
  // The check box is centred vertically in the button panel, here the 74 pixels of two button
  // rows.
  EXPECT_EQ(layout.check_top, (two_rows.panel_height - kv_dlg_check_height) / 2);
}
