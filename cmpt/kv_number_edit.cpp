/*
 * Keeps a number as the text of a line edit: reading the value parses the shown text again, and
 * writing it goes through the picture and OnFormat. Parsing also shows the cleaned text and
 * records last_value_ and last_decimals_. DoEnter stores the same pair as the entry state, and
 * DoExit checks the range, shows the value formatted and compares the two pairs to set the
 * modified flags.
 */
#include "cmpt/kv_number_edit.h"

#include "cmpt/kv_number_text.h"
#include "kv/kvtxlib/kv_locale.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "kv/kvtxlib/kv_ui.h"

using namespace vcl;

KV_number_edit::KV_number_edit(TComponent* owner) : KV_line_edit(owner) {
  set_char_range("0123456789-");
  SetAlignment(TAlignment::taRightJustify);
  set_value(0);
}

void KV_number_edit::set_format(std::string_view format) {
  format_ = format;
  set_value(get_value());
}

void KV_number_edit::show_text(const std::string& text) {
  if (text == Text()) return;
  const bool modified = Modified();
  SetText(text);
  SetModified(modified);
}

void KV_number_edit::set_value(double value) {
  std::string text = format_picture(value, format_, kv_decimal_separator());
  if (OnFormat) OnFormat(this, value, text);
  SetText(text);
}

void KV_number_edit::remove_empty_places(std::string& s) {
  s = ::remove_empty_places(s, CharRange, kv_decimal_separator());
  show_text(s);
}

double KV_number_edit::update_value(const std::string& text) {
  std::string cleaned = text;
  remove_empty_places(cleaned);
  if (cleaned.empty()) {
    // An emptied edit takes over the entry's decimals, so on exit only the value, now 0, can count
    // as a change.
    last_decimals_ = entry_decimals_;
    last_value_ = 0;
    return last_value_;
  }
  last_decimals_ = count_decimals(text.c_str());
  const std::optional<double> value = read_leading_number(cleaned, kv_decimal_separator());
  last_value_ = value ? *value : Min;
  return last_value_;
}

void KV_number_edit::set_char_range(std::string_view range) {
  CharRange = char_range_with_separator(range, kv_decimal_separator());
}

void KV_number_edit::check_char_range(char& key) {
  const char separator = kv_decimal_separator();
  // Both keys become the local separator before the base class filters them, so either one works
  // where the range has a separator.
  if (key == '.' || key == ',') key = separator;
  KV_line_edit::check_char_range(key);
  if (key == separator && Text().find(separator) != std::string::npos) key = 0;
}

void KV_number_edit::show_limit_message(bool too_high, double limit) {
  Kv_Message_Request request;
  request.text = format_limit_message(loc_text_by_index(too_high ? loc_editor_too_high_value : loc_editor_too_low_value), limit);
  request.title = loc_text_by_index(loc_warning_error);
  kv_ui().show_message_dialog(request, nullptr);
}

bool KV_number_edit::check_value() {
  bool check_it = true, check_result = true;
  if (OnPerformCheck) OnPerformCheck(this, check_it, check_result);
  if (!check_it) return check_result;
  if (Min == 0 && Max == 0) return true;
  // The tolerance is a factor, as the program always had it.
  const double v = get_value();
  if (v > Max) {
    // With Max 100 the bound is about 100.00000000001: 100.000000000001 is set back to 100, while
    // 100.1 is refused with the message.
    if (v > Max * 1.0000000000001) {
      show_limit_message(true, Max);
      return false;
    }
    set_value(Max);
  }
  if (v < Min) {
    if (v * 1.0000000000001 < Min) {
      show_limit_message(false, Min);
      return false;
    }
    set_value(Min);
  }
  return check_result;
}

void KV_number_edit::DoEnter() {
  const bool modified = Modified();
  std::string s = Text();
  // s comes back cleaned, so the decimals are counted on what the edit now shows: under the
  // default range "12.50" has become "12".
  remove_empty_places(s);
  KV_standard_edit::DoEnter();
  entry_decimals_ = count_decimals(s.c_str());
  entry_value_ = get_value();
  SetModified(modified);
}

void KV_number_edit::DoExit() {
  if (!Aborted() && !check_value()) {
    if (!Visible()) Show();
    SetFocus();
    return_contents();
    return;
  }
  // get_value records the typed number before set_value rounds it to the picture, so the
  // comparisons below go by what was typed.
  set_value(get_value());
  SetModified(last_value_ != entry_value_ || last_decimals_ != entry_decimals_);
  modified_value_ = last_value_ != entry_value_;
  KV_standard_edit::DoExit();
}
