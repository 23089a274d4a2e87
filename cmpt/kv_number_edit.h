#pragma once
// KV_number_edit: a line edit for one number. The text shows Value in the picture
// Format; typing is limited to CharRange, whose ',' or '.' is the local decimal
// separator; on exit the value is checked against Min..Max and shown formatted again.
// The default range has no separator: the default number edit is an integer edit that
// truncates on entry.
#include <functional>
#include <string>

#include "cmpt/kv_edit.h"

using TKVFormatEvent = std::function<void(vcl::TObject* sender, double value, std::string& text)>;
using TKVPerformCheckEvent = std::function<void(vcl::TObject* sender, bool& check_it, bool& check_result)>;

class KV_number_edit : public KV_line_edit {
public:
  static constexpr const char* default_format = "0.########";

  explicit KV_number_edit(vcl::TComponent* owner);

  const std::string& Format() const { return format_; }
  void set_format(std::string_view format);
  bool is_format_stored() const { return format_ != default_format; }
  // Reading parses the text; writing shows the value formatted.
  double get_value() { return update_value(Text()); }
  void set_value(double value);
  // Parses text (showing it cleaned); beyond the range of a double gives Min.
  double update_value(const std::string& text);
  std::string get_text() const { return Text(); }
  void set_text(std::string_view text) { set_value(update_value(std::string(text))); }
  void set_char_range(std::string_view range);
  void set_alignment(vcl::TAlignment alignment) { SetAlignment(alignment); }
  // The entry cleaning; the control's text becomes s (Modified unchanged).
  void remove_empty_places(std::string& s);
  // The range check of the exit; false after the message was shown.
  bool check_value();

  double Min = 0, Max = 0;  // both 0: no range
  bool ModifiedValue() const { return modified_value_; }
  TKVFormatEvent OnFormat;
  TKVPerformCheckEvent OnPerformCheck;

  void check_char_range(char& key) override;

protected:
  void DoEnter() override;
  void DoExit() override;
  void exit_refused() override { return_contents(); }

private:
  // Shows text as the program does, keeping Modified.
  void show_text(const std::string& text);
  void show_limit_message(bool too_high, double limit);
  std::string format_ = default_format;
  double entry_value_ = 0, last_value_ = 0;
  int entry_decimals_ = 0, last_decimals_ = 0;
  bool modified_value_ = false;
};
