#pragma once
// The message catalogue: numbered messages with a key ("message.NAME"), a default text
// that is a printf format (kv_message_format.h), and a style that selects icon, buttons
// and title. `warning` formats a message and shows it through the current Kv_Ui,
// answering 13 (OK, Yes), 27 (Cancel) or 32 (No). Texts are Windows-1250.
#include <cstdarg>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kv/kvtxlib/kv_message_format.h"

inline constexpr int kv_message_count = 461;
inline constexpr int kv_message_style_count = 14;

// Numbers of the messages this system shows.
enum Kv_Message_Number : int {
  msg_file_already_used = 0,
  msg_unable_open_file = 1,
  msg_file_not_found = 2,
  msg_file_doesnt_exist = 8,
  msg_file_exist_overwrite_ync = 10,
  msg_kv_file_foreign_file = 16,
  msg_cannot_read_file = 17,
  msg_cannot_read_file_pdf_pass = 18,
  msg_want_to_quit = 59,
  msg_unable_create_file = 79,
  msg_file_corrupted = 83,
  msg_base_corrupted = 85,
  msg_autosave_confirm = 186,
  msg_nie_mozna_zapisac = 388,
};

struct Kv_Message_Style {
  unsigned flags;  // button set | icon (| kv_mb_topmost)
  int title;       // localisation index of the title
};

struct Kv_Message_Entry {
  int number;
  std::string_view name;          // "" for a number the catalogue leaves free
  std::string key;                // "message." + name
  std::string default_text;       // Windows-1250 printf format; may be empty
  int style;                      // index into the style table
};

// The style of index 0..13 (an index outside gives style 1, the plain error).
const Kv_Message_Style& kv_message_style(int style);
// The entry of a number, nullptr outside 0..460.
const Kv_Message_Entry* kv_message_entry(int number);
// The entry of a key ("message.CANNOT_READ_FILE").
const Kv_Message_Entry* kv_message_entry_by_key(std::string_view key);

// The text of message number formatted with the arguments; any length. The translation
// hook may replace the format (by the message's key). A message without a default text
// shows its key and number, so the user still sees which one it was. The decimal
// separator is that of texts shown to the user.
std::string format_message(int number, va_list args);
std::string format_message_args(int number, std::span<const Kv_Format_Arg> args);

// Shows message number with its style's icon, title and standard buttons.
signed char warning(int number, ...);
// The same with caller-given captions of the standard buttons ("|"-separated; an empty
// item keeps the built-in caption) and extra buttons; an extra button answers its
// 1-based position.
signed char warning_buttons(int number, const char* captions, const char* extra_captions, ...);
// The common core; dont_show, when given, asks for the check box and receives its state.
signed char warning_va(int number, const char* captions, const char* extra_captions, va_list args,
                       bool* dont_show);
// The typed form, for callers without varargs.
signed char warning_args(int number, std::span<const Kv_Format_Arg> args, bool* dont_show = nullptr);

// Message number's style (icon, title, buttons) over a text of the caller's: the
// message's own text with a cause added.
signed char warning_text(int number, std::string text);

// The answer of `warning` for a result of the message dialog: 1, 6 -> 13; 2 -> 27;
// 7 -> 32; any other r -> -r (the extra buttons answer 1, 2, ...).
signed char kv_warning_answer(int dialog_result);
