// Ok, or what went wrong, in words a user reads: the result of every operation that can fail.
#pragma once
#include <string>
#include <string_view>
#include <utility>

class [[nodiscard]] Status {
 public:
  static Status ok() { return Status(); }
  static Status error(std::string message) { return Status(std::move(message)); }

  bool isOk() const { return !failed_; }
  // Empty when ok.
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : message_(std::move(message)), failed_(true) {}

  std::string message_;
  bool failed_ = false;
};

// A failed system call as a user reads it: "<context>: <reason>", the reason being strerror's
// text for `errorNumber` ("cannot write out.fnt: No space left on device"). The one place an
// errno becomes words.
Status posixError(std::string_view context, int errorNumber);
