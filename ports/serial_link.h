#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "ports/result.h"

// The rates a Linux serial port can be set to: from the lowest termios has a name for (B50) to its
// highest (B4000000).
inline constexpr int kLowestPortBaud = 50;
inline constexpr int kHighestPortBaud = 4'000'000;
// The rate of a port, of the virtual cable and of the fast mode's highest, unless the user chose one.
inline constexpr int kDefaultPortBaud = 57600;

// The two notifications of a serial link, delivered on the event-loop thread one at a time.
class SerialLinkEvents {
 public:
  virtual void OnDataReceived() = 0;
  virtual void OnCtsChanged() = 0;

 protected:
  ~SerialLinkEvents() = default;
};

// The program's view of its serial port. Strings are wire strings: one byte per character.
class SerialLink {
 public:
  virtual ~SerialLink() = default;

  // Opens the port and raises RTS. The failure's `errorNumber` is EBUSY when another program holds
  // the port, EINVAL for a name the program refuses, EACCES for a place another user could enter.
  virtual Result<void> Open() = 0;
  // Queues one whole packet for sending and returns at once.
  virtual void Write(std::string_view packet) = 0;
  // Takes every byte that waits, or "" when none does; never waits.
  virtual std::string ReadAll() = 0;
  // True while the peer's port is open.
  virtual bool CtsHigh() const = 0;
  // How many written bytes have not yet left on the line; a link without a line of its own has none.
  virtual std::size_t Unsent() const { return 0; }
  // From now on the link may wait up to `span` after a byte has arrived before it tells, so that the
  // bytes of a burst come in one notification: for a protocol that does not answer each packet at
  // once, where waking for every character would cost more than the line. A link that is not a
  // line of its own ignores it.
  virtual void GatherReads(std::chrono::microseconds span) { static_cast<void>(span); }

  void SetEvents(SerialLinkEvents* events) { events_ = events; }

 protected:
  void NotifyDataReceived() {
    if (events_ != nullptr) events_->OnDataReceived();
  }
  void NotifyCtsChanged() {
    if (events_ != nullptr) events_->OnCtsChanged();
  }

 private:
  SerialLinkEvents* events_ = nullptr;
};
