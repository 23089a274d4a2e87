/*
 * Holds one handler for the whole process and passes each failed assertion to it, or to standard
 * error while none is set.
 */
#include "kv/kvtxlib/kv_assert.h"

#include <cstdio>
#include <string>

#include "platform/win/codepage.h"

namespace {

Kv_Assert_Handler& assert_handler() {
  // Built on first use, so an assertion raised during static initialisation already finds it.
  static Kv_Assert_Handler handler;
  return handler;
}

void report_on_stderr(std::string_view message, std::string_view source) {
  const std::string line = win::cp1250_to_utf8(message) + " (" + win::cp1250_to_utf8(source) + ")";
  std::fprintf(stderr, "Assertion failed: %s\n", line.c_str());
}

}  // namespace

Kv_Assert_Handler kv_set_assert_handler(Kv_Assert_Handler handler) {
  Kv_Assert_Handler previous = std::move(assert_handler());
  assert_handler() = std::move(handler);
  return previous;
}

void kv_assert_failed(std::string_view message, std::string_view source) {
  if (const Kv_Assert_Handler& handler = assert_handler()) {
    handler(message, source);
    return;
  }
  report_on_stderr(message, source);
}
