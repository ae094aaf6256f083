#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// Why an operation below the session failed, in terms the layer that shows it can put into words:
// what went wrong, the system's errno where a call gave one, and what it went wrong on. Nothing here
// is a text for the user; each layer that shows failures words them in one place of its own.
struct Failure {
  enum class Kind {
    System,   // a system call failed: `errorNumber` says why
    Busy,     // another program holds it; `detail` names the holder when known
    Refused,  // the program's own rule refused it; `detail` says which rule
    Rate,     // a line cannot run at the rate asked: `errorNumber` is the driver's refusal, or 0
              // when the driver set the rate in `detail` instead, too far from the one asked
  };
  Kind kind = Kind::System;
  int errorNumber = 0;  // errno; 0 unless a system call gave one
  std::string subject;  // the device or file it failed on
  std::string detail;
};

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor): returned as is
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  T& operator*() { return value(); }
  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// Done, or the failure that kept it from being done.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};
