#pragma once
// printf-style formatting of message texts into growable storage, so no text is ever
// cut or written past a buffer, however long a file name it carries. The digits never
// depend on the C library's locale; a floating conversion takes the process decimal
// separator of texts shown to the user (kv_decimal_separator) when asked to.
//
// Conversions: d i u o x X c s f F e E g G a A p %, with flags "-+ #0" ("#" does not
// keep the trailing zeros of "%g"), width and
// precision (also "*"), and lengths hh h l ll L z j t. "%s" and "%hs" take an 8-bit
// Windows-1250 text (const char*), "%ls" a UTF-16 text (const char16_t*). "%n" is
// refused: its argument is skipped and nothing is written through it.
#include <cstdarg>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

enum class Kv_Decimal_Point { dot, local };

[[nodiscard]] std::string kv_vformat(Kv_Decimal_Point point, std::string_view format, va_list args);
[[nodiscard]] std::string kv_format(Kv_Decimal_Point point, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The same over typed arguments, for callers that want no varargs: a conversion that
// finds no argument left, or one of another kind, is written as if given 0 or "".
using Kv_Format_Arg = std::variant<long long, double, std::string>;
[[nodiscard]] std::string kv_format_args(Kv_Decimal_Point point, std::string_view format,
                                         std::span<const Kv_Format_Arg> args);
