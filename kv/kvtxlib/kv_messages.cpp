/*
 * Turns a message number into a localised dialog and turns the dialog's result into an answer
 * code. The rows of the included table are converted on first use into a catalogue that lives as
 * long as the process, and the lookups return pointers into it. The warning functions first
 * produce the text, from a va_list, typed arguments or the caller, and then go through show(),
 * which adds the style's title, flags and captions and calls the current Kv_Ui. kv_warning_answer
 * maps what the dialog returns.
 */
#include "kv/kvtxlib/kv_messages.h"

#include <vector>

#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/codepage.h"

namespace {

struct Message_Row {
  int number;
  const char* name;
  const char* utf8_text;  // converted once to Windows-1250
  int style;
};

// Lookups go by position, so the row at index k has to carry number k. A free number has the name
// "", not null, because catalogue() dereferences the name.
constexpr Message_Row message_rows[kv_message_count] = {
#include "kv/kvtxlib/kv_messages_table.inc"
};

// The low four bits of flags choose the buttons and the next four the icon: 0x21 is button set 1
// (OK, Cancel) with icon 0x20 (question). Style 11 adds 0x40000, the topmost bit.
constexpr Kv_Message_Style message_style_table[kv_message_style_count] = {
    {0x10, loc_warning_fatal_error},  // 0 error, OK
    {0x10, loc_warning_error},        // 1 error, OK
    {0x21, loc_warning_warning},      // 2 question, OK Cancel
    {0x30, loc_warning_warning},      // 3 exclamation, OK
    {0x31, loc_warning_warning},      // 4 exclamation, OK Cancel
    {0x40, loc_warning_message},      // 5 information, OK
    {0x41, loc_warning_message},      // 6 information, OK Cancel
    {0x40, loc_warning_message},      // 7 information, OK
    {0x23, loc_warning_warning},      // 8 question, Yes No Cancel
    {0x24, loc_warning_question},     // 9 question, Yes No
    {0x23, loc_warning_question},     // 10 question, Yes No Cancel
    {0x40021, loc_warning_auto_safe}, // 11 question, OK Cancel
    {0x11, loc_warning_error},        // 12 error, OK Cancel
    {0x30, loc_warning_attention},    // 13 exclamation, OK
};

// Built once and not changed afterwards, so the entry pointers handed out stay valid.
const std::vector<Kv_Message_Entry>& catalogue() {
  static const std::vector<Kv_Message_Entry> entries = [] {
    std::vector<Kv_Message_Entry> out;
    out.reserve(kv_message_count);
    for (const Message_Row& row : message_rows) {
      Kv_Message_Entry e;
      e.number = row.number;
      e.name = row.name;
      // A free number keeps an empty key, which makes message_format skip the translation hook and
      // the search by key pass it over.
      if (*row.name) e.key = std::string("message.") + row.name;
      e.default_text = win::utf8_to_cp1250(row.utf8_text);
      e.style = row.style;
      out.push_back(std::move(e));
    }
    return out;
  }();
  return entries;
}

// The format of a message: the hook's (by key) or the default text.
std::string message_format(const Kv_Message_Entry& e) {
  std::string format = e.key.empty() ? e.default_text : loc_text(e.key, e.default_text);
  if (!format.empty()) return format;
  // No text to show: name the message, escaping nothing of the arguments.
  return (e.key.empty() ? std::string("message") : e.key) + " (" + std::to_string(e.number) + ")";
}

// The standard captions of a style's button set, from the localisation table.
std::string standard_captions(unsigned flags) {
  switch (flags & kv_mb_button_mask) {
    case kv_mb_ok: return loc_text_by_index(loc_warning_ok);
    case kv_mb_ok_cancel: return loc_text_by_index(loc_warning_ok_cancel);
    case kv_mb_abort_retry_ignore: return loc_text_by_index(loc_warning_abort_retry_ignore);
    case kv_mb_yes_no_cancel: return loc_text_by_index(loc_warning_yes_no_cancel);
    case kv_mb_yes_no: return loc_text_by_index(loc_warning_yes_no);
    case kv_mb_retry_cancel: return loc_text_by_index(loc_warning_retry_cancel);
    default: return {};
  }
}

signed char show(int number, std::string text, const char* captions, const char* extra_captions,
                 bool* dont_show) {
  const Kv_Message_Entry* e = kv_message_entry(number);
  // An unknown number is still shown, as a plain error with style 1.
  const Kv_Message_Style& style = kv_message_style(e ? e->style : 1);
  Kv_Message_Request request;
  request.text = std::move(text);
  request.title = loc_text_by_index(style.title);
  request.flags = style.flags;
  // Null asks for the localised captions. A non-null text, even "", goes to the dialog as it
  // stands.
  request.captions = captions ? std::string(captions) : standard_captions(style.flags);
  request.extra_captions = extra_captions ? extra_captions : "";
  // The check box appears just when the caller gave a place for its state.
  request.with_dont_show = dont_show != nullptr;
  return kv_warning_answer(kv_ui().show_message_dialog(request, dont_show));
}

}  // namespace

const Kv_Message_Style& kv_message_style(int style) {
  if (style < 0 || style >= kv_message_style_count) return message_style_table[1];
  return message_style_table[style];
}

const Kv_Message_Entry* kv_message_entry(int number) {
  if (number < 0 || number >= kv_message_count) return nullptr;
  return &catalogue()[static_cast<size_t>(number)];
}

// A linear scan. An empty key finds nothing, even though free numbers have one.
const Kv_Message_Entry* kv_message_entry_by_key(std::string_view key) {
  for (const Kv_Message_Entry& e : catalogue())
    if (!e.key.empty() && e.key == key) return &e;
  return nullptr;
}

std::string format_message(int number, va_list args) {
  const Kv_Message_Entry* e = kv_message_entry(number);
  // An unknown number has no format, so the arguments are left unread.
  if (!e) return "message (" + std::to_string(number) + ")";
  return kv_vformat(Kv_Decimal_Point::local, message_format(*e), args);
}

std::string format_message_args(int number, std::span<const Kv_Format_Arg> args) {
  const Kv_Message_Entry* e = kv_message_entry(number);
  if (!e) return "message (" + std::to_string(number) + ")";
  return kv_format_args(Kv_Decimal_Point::local, message_format(*e), args);
}

signed char kv_warning_answer(int dialog_result) {
  switch (dialog_result) {
    case kv_id_ok:
    case kv_id_yes: return kv_answer_ok;
    case kv_id_cancel: return kv_answer_cancel;
    case kv_id_no: return kv_answer_no;
    // The n-th extra button returns -n and so answers n: -2 becomes 2. Standard buttons without a
    // case come out negative: Retry, 4 in Win32, answers -4.
    default: return static_cast<signed char>(-dialog_result);
  }
}

signed char warning_va(int number, const char* captions, const char* extra_captions, va_list args,
                       bool* dont_show) {
  return show(number, format_message(number, args), captions, extra_captions, dont_show);
}

signed char warning(int number, ...) {
  va_list args;
  va_start(args, number);
  const signed char answer = warning_va(number, nullptr, nullptr, args, nullptr);
  va_end(args);
  return answer;
}

signed char warning_buttons(int number, const char* captions, const char* extra_captions, ...) {
  va_list args;
  va_start(args, extra_captions);
  // Null becomes "" here, because show() would take null as a request for the localised captions;
  // with "" the dialog keeps its built-in ones.
  const signed char answer = warning_va(number, captions ? captions : "", extra_captions, args, nullptr);
  va_end(args);
  return answer;
}

// The text bypasses the formatter, so a percent sign in it needs no doubling.
signed char warning_text(int number, std::string text) { return show(number, std::move(text), nullptr, nullptr, nullptr); }

signed char warning_args(int number, std::span<const Kv_Format_Arg> args, bool* dont_show) {
  return show(number, format_message_args(number, args), nullptr, nullptr, dont_show);
}
