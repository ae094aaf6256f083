#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fast/fast_time.h"

// What a fast-mode end writes to: the serial port, raw bytes with no character conversion.
class FastPort {
 public:
  // Queues the bytes for sending and returns at once.
  virtual void Write(std::string_view bytes) = 0;
  // How many written bytes have not yet left on the line (the transmit queue, TIOCOUTQ on a
  // serial port). The end writes only when this is down to a few dozen bytes.
  virtual std::size_t Unsent() const = 0;
  // Sets both directions of the open port to `baud`, for the characters written from now on: empty,
  // or why the port would not, naming the device and the rate, for the user.
  virtual std::string SetRate(int baud) = 0;

 protected:
  ~FastPort() = default;
};

// The one timer an end wants: OnTimer is to be called at `at` (or at once when `at` has passed).
// Each request replaces the one before.
class FastTimer {
 public:
  virtual void WakeAt(Instant at) = 0;

 protected:
  ~FastTimer() = default;
};
