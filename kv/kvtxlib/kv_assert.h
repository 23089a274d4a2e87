#pragma once
// Diagnostic assertions: a caller's error (a broken precondition) reported with its
// message and the name of the source that found it. They are active in builds with
// assertions (not under NDEBUG) and cost nothing otherwise. The caller survives either
// way: the code after the check gives its harmless answer (an empty text, null, a write
// ignored). The report goes to the handler, by default one line on standard error.
#include <functional>
#include <string_view>

#ifdef NDEBUG
inline constexpr bool kv_assertions_active = false;
#else
inline constexpr bool kv_assertions_active = true;
#endif

// message and source are Windows-1250 bytes.
using Kv_Assert_Handler = std::function<void(std::string_view message, std::string_view source)>;
// Installs the handler (null: the default) and returns the one it replaces.
Kv_Assert_Handler kv_set_assert_handler(Kv_Assert_Handler handler);
// Hands a failed assertion to the handler, whatever the build.
void kv_assert_failed(std::string_view message, std::string_view source);

// The condition; when it fails in a build with assertions, it is reported first.
inline bool kv_assert(bool condition, std::string_view message, std::string_view source) {
  if (kv_assertions_active && !condition) kv_assert_failed(message, source);
  return condition;
}
