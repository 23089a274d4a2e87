#pragma once
// The one status type of the product: a function that can fail says so in its result,
// with a kind the caller can act on and a text the user can be shown.
#include <string>
#include <utility>

enum class Kv_Status_Kind {
  ok,
  cancelled,        // the user stopped it; nothing is passed off as complete
  needs_password,   // the document is protected
  not_found,        // file or object missing
  io_error,         // a read, write, flush, close or rename failed
  format_error,     // the input is not what it claims to be
  internal_error,   // a broken precondition: a bug
};

class [[nodiscard]] Kv_Status {
public:
  Kv_Status() = default;  // ok
  Kv_Status(Kv_Status_Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  static Kv_Status success() { return {}; }
  static Kv_Status failure(Kv_Status_Kind kind, std::string message) { return {kind, std::move(message)}; }

  bool ok() const { return kind_ == Kv_Status_Kind::ok; }
  explicit operator bool() const { return ok(); }
  Kv_Status_Kind kind() const { return kind_; }
  // Windows-1250 text, in Polish where the user sees it.
  const std::string& message() const { return message_; }

private:
  Kv_Status_Kind kind_ = Kv_Status_Kind::ok;
  std::string message_;
};
