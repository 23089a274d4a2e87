#pragma once
// The number edit's texts without a widget: the picture format of a shown value, the
// reading of a typed text, the cleaning on entry and the range messages. The decimal
// separator is passed in (the controls pass kv_decimal_separator()).
#include <optional>
#include <string>
#include <string_view>

// value as the picture shows it: '0' a digit always shown, '#' a digit shown only when
// significant, '.' the place of the decimal separator; rounded to the last place, no
// digit grouping, no sign when every shown digit is 0. Characters before the first and
// after the last placeholder are copied as they stand. "0.########": at least one
// integer digit, at most eight decimals, no trailing zeros, no separator for a whole
// number.
std::string format_picture(double value, std::string_view picture, char separator);

// The leading number of text as C reads it (blanks, a sign, digits, the first
// separator read as '.', digits, an exponent; reading stops at the first character
// that cannot continue it): 0 when nothing is a number; nullopt for a number beyond
// the range of a double.
std::optional<double> read_leading_number(std::string_view text, char separator);

// The entry cleaning of a number edit: when range lacks the separator, text is cut at
// its first ',' (else its first '.', else its first separator); then every character
// not in range is removed. An empty range allows every character, as in typing.
std::string remove_empty_places(std::string_view text, std::string_view range, char separator);

// A character range as the number edit keeps it: its first ',' (else its first '.')
// becomes the separator.
std::string char_range_with_separator(std::string_view range, char separator);

// message with its "%lf" replaced by limit as "%lf" prints it in the C locale
// ("100.000000"); a text without "%lf" stays as it is.
std::string format_limit_message(std::string_view message, double limit);
