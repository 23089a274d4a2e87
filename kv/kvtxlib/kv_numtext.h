#pragma once
// Numbers to text, rounding and the decimal separator of texts shown to the user.
//
// Every formatter returns a pointer into a ring of 20 static buffers of 51 bytes,
// handed out in the order 19, 18, ..., 0, 19, ...: a result stays valid for the next
// 19 formatter calls; callers copy what they keep. A result never exceeds 50
// characters, whatever the value (NaN, infinities and huge magnitudes included).
// The ring is not locked: only the GUI thread formats.
//
// All digits are produced without the C library's locale, so the process locale (Qt
// switches it to the user's) never changes them. Where a text is "local", its '.' is
// replaced by the one process-wide decimal separator below.
#include <cstdint>

#include "kv/kvtxlib/kv_date.h"

// --- Decimal separator of the user's regional settings --------------------------------
// One setting for the whole process, read once from the environment on first use:
//   1. VESSARO_DECIMAL_SEPARATOR, its first character, when set and not empty;
//   2. else the radix character of the locale named by LC_ALL, LC_NUMERIC or LANG (the
//      first one set), when that locale is installed and is not "C"/"POSIX";
//   3. else ',' (Polish regional settings).
// Tests set it explicitly with kv_set_decimal_separator. A zero byte, a digit, '-' or
// '+' is refused and leaves the setting unchanged.
char kv_decimal_separator();
void kv_set_decimal_separator(char separator);

// Runs printf-style formatting of this thread in the "C" locale while it lives, so
// "%f" writes a dot whatever setlocale() was told; restores the previous one after.
class Kv_C_Locale_Scope {
public:
  Kv_C_Locale_Scope();
  ~Kv_C_Locale_Scope();
  Kv_C_Locale_Scope(const Kv_C_Locale_Scope&) = delete;
  Kv_C_Locale_Scope& operator=(const Kv_C_Locale_Scope&) = delete;

private:
  void* previous_;  // the thread's locale_t before the scope
};

// --- The ring -------------------------------------------------------------------------
inline constexpr int kFmtRingSize = 20;
inline constexpr int kFmtBufferSize = 51;  // 50 characters and the terminator

// The next buffer of the ring (index 19 down to 0, then 19 again).
char* fmt_next_buffer();

// --- Formatters -----------------------------------------------------------------------
// Grouped: digits in threes with the no-break space 0xA0 (group_thousands, width 50).
// A decimals count outside its range is cut into it. Every formatter except
// fmt_amount_2 and fmt_number_n writes a text that would not fit its buffer (a huge
// magnitude with many decimals) in the "%.18e" form, which always fits.

// 2 decimals, grouped, local separator; "" when |x| < 0.001; "%.18e" form above 1e18.
char* fmt_amount_2(double x);
// n decimals (n = 0..6), grouped, local separator; "" for exactly 0; "%.18e" above 1e18.
char* fmt_number_n(double x, int n);
// n decimals (0..6), grouped only when asked, local separator; n = 7 is the "%.18e"
// form.
char* fmt_fixed(double x, int n, bool group);
// n decimals (0..6), grouped, local separator; "" for exactly 1.0.
char* fmt_factor(double x, int n);
// "%d".
char* fmt_int(int i);
// "%.2lf" with a dot, no grouping (never local: for files).
char* fmt_plain_2(double x);
// "%.15lg", local separator when asked.
char* fmt_g15(double x, bool local);
// "%.*lf" with precision p (a negative p counts as 0), local separator when asked.
char* fmt_prec(double x, int p, bool local);
// Upper-case hexadecimal without leading zeros ("0" for 0).
char* fmt_hex64(const uint64_t* v);
// "yyyy-mm-dd"; NULL for a date whose day is 0.
char* fmt_short_date(Kv_Short_Date d);

// --- Rounding -------------------------------------------------------------------------
// Rounds *x in place to a multiple of step, halves away from zero (values within 1e-7
// of a step below a half round up too); returns x. A step <= 0 leaves *x unchanged.
double* round_to_step(double* x, double step);
// Rounded to n decimals (n = 0..6; n outside is cut into that range).
double round_to_decimals(double x, int n);
// Rounded to 0.01.
double round_to_cents(double x);

// --- Texts and the separator ----------------------------------------------------------
// Every '.' of s, in place, becomes the decimal separator; no change when it is '.'.
// NULL is allowed; returns s.
char* dot_to_locale_sep(char* s);
// Digits right after the first decimal separator, else after the first '.', at most 6;
// 0 when there is none or s is NULL.
int count_decimals(const char* s);
// *out := 0; then the text (with '.' or the decimal separator as its decimal point,
// leading and trailing blanks allowed) is read as a number. True when the whole text is
// a number; otherwise false with *out 0.
bool str_to_double(const char* s, double* out);
