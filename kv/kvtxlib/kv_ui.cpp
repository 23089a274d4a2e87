/*
 * Routes messages, questions and text measurements to the installed Kv_Ui and supplies two that
 * need no windows. kv_ui() hands out the installed pointer or, while it is null, a headless object
 * built on first use. The headless one prints to standard error and answers with defaults. The
 * scripted one records a request first, then takes the next queued answer, and falls back to the
 * default once the queue is empty.
 */
#include "kv/kvtxlib/kv_ui.h"

#include <cstdio>

#include "kv/kvtxlib/kv_message_layout.h"
#include "platform/win/codepage.h"

namespace {

Kv_Headless_Ui& headless_ui() {
  static Kv_Headless_Ui ui;
  return ui;
}

Kv_Ui* current_ui = nullptr;  // not owned; nullptr means the headless one

void write_to_stderr(std::string_view title, std::string_view text) {
  std::string line = win::cp1250_to_utf8(title);
  if (!line.empty()) line += ": ";
  line += win::cp1250_to_utf8(text);
  // The empty test must come first, since back() is undefined on an empty string; an empty message
  // still prints its newline.
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

const char* box_title(Kv_Box_Kind kind) {
  switch (kind) {
    case Kv_Box_Kind::error: return "Błąd"_cp;
    case Kv_Box_Kind::question: return "Uwaga";
    case Kv_Box_Kind::plain: return "";
  }
  return "";
}

}  // namespace

int kv_default_dialog_answer(const Kv_Message_Request& request) {
  const Kv_Dialog_Buttons buttons =
      kv_make_dialog_buttons(request.flags & kv_mb_button_mask, request.extra_captions, request.captions);
  // Also guards the indexing below: with no buttons there is no default to look up.
  if (buttons.buttons.empty()) return kv_id_cancel;
  return buttons.buttons[static_cast<size_t>(buttons.default_index)].value;
}

int Kv_Headless_Ui::show_message_dialog(const Kv_Message_Request& request, bool* dont_show) {
  write_to_stderr(request.title, request.text);
  if (dont_show) *dont_show = false;
  return kv_default_dialog_answer(request);
}

int Kv_Headless_Ui::message_box(Kv_Box_Kind kind, std::string_view text) {
  write_to_stderr(box_title(kind), text);
  return kv_id_ok;
}

void Kv_Headless_Ui::fatal_box(std::string_view text) { write_to_stderr("Error Exit", text); }

Kv_Font_Metrics Kv_Headless_Ui::font_metrics(const Kv_Font_Request& font) {
  // Without a screen: the usual proportions of a sans-serif face at 96 pixels per inch.
  const int pixels = (font.size_points * 96 + 36) / 72;
  // For 8 points: (768 + 36) / 72 = 11 pixels, the 36 rounding to nearest; height 11 + 2 + 1 = 14,
  // average width 12 / 2 = 6.
  return {pixels + pixels / 4 + 1, (pixels + 1) / 2};
}

int Kv_Headless_Ui::message_text_width(std::string_view line) {
  return static_cast<int>(line.size()) * 6;  // the message font's average width
}

int Kv_Scripted_Ui::show_message_dialog(const Kv_Message_Request& request, bool* dont_show) {
  dialogs.push_back(request);
  if (dont_show) {
    *dont_show = false;
    // A state is taken only when the caller passed dont_show, so dialogs without the check box use
    // up none.
    if (!dont_show_answers.empty()) {
      *dont_show = dont_show_answers.front();
      dont_show_answers.pop_front();
    }
  }
  if (dialog_answers.empty()) return kv_default_dialog_answer(request);
  const int answer = dialog_answers.front();
  dialog_answers.pop_front();
  return answer;
}

int Kv_Scripted_Ui::message_box(Kv_Box_Kind kind, std::string_view text) {
  boxes.push_back({kind, std::string(text)});
  if (box_answers.empty()) return kv_id_ok;
  const int answer = box_answers.front();
  box_answers.pop_front();
  return answer;
}

void Kv_Scripted_Ui::fatal_box(std::string_view text) { fatal_texts.emplace_back(text); }

bool Kv_Scripted_Ui::request_insert_mode(bool mode) {
  insert_requests.push_back(mode);
  if (accept_insert_requests) insert = mode;
  return accept_insert_requests;
}

Kv_Ui& kv_ui() { return current_ui ? *current_ui : headless_ui(); }

// Handing back the previous pointer lets nested scopes restore in reverse order.
Kv_Ui* set_kv_ui(Kv_Ui* ui) {
  Kv_Ui* previous = current_ui;
  current_ui = ui;
  return previous;
}
