#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "ports/line_rate_control.h"
#include "ports/serial_link.h"
#include "serial/event_poller.h"

// A link that the program's event loop drives without knowing how it works: the loop watches
// readyDescriptor() and calls Dispatch() whenever it is readable. Notifications are delivered from
// Dispatch, so they arrive on the loop's thread, in the order their causes were seen. Its rate can
// be set while it is open.
class PolledLink : public SerialLink, public LineRateControl {
 public:
  // Takes what the device holds now as well, so a reader that was told to wait gets every byte that
  // has arrived by the time it reads.
  std::string ReadAll() override;
  bool CtsHigh() const override { return cts_; }

  // Ends the line: the peer's CTS drops. Safe to call more than once; destructors call it too.
  virtual void Close() = 0;

  // Why the link could not be opened, naming the device or cable and the reason, for the user.
  virtual std::string FailureText(const Failure& failure) const = 0;
  std::string RateFailureText(const Failure& failure, int baud) const override;

  int readyDescriptor() const { return poller_.descriptor(); }
  // Handles whatever is ready, then delivers the notifications that follow, in the order their
  // causes were seen; never waits. A notification is never delivered from inside the link's own
  // handlers, whose state may be half changed. A nested call (a handler's nested event loop) goes on
  // with the same list, so the order holds; holding notifications until a turn has ended is the
  // session's business.
  void Dispatch();
  // For loops without a toolkit (tests, tools): waits up to `timeoutMs` for work, then dispatches.
  void DispatchWithin(int timeoutMs);

 protected:
  virtual void HandleReady(int fd, std::uint32_t events) = 0;
  // Moves whatever has arrived on the device into the bytes ReadAll takes, without a notification.
  virtual void TakeArrived() = 0;

  EventPoller& poller() { return poller_; }
  // Bytes that are ready for the exchange: one data notification, unless one already waits.
  void Receive(std::string_view bytes);
  // Bytes that ReadAll takes, with no notification of their own.
  void Keep(std::string_view bytes) { inbox_ += bytes; }
  // The bytes kept so far are ready: one data notification, unless one already waits or none is kept.
  void ReceiveKept();
  // The peer's presence found when the link opens: the opener reads it itself, so no notice.
  void SetInitialPresence(bool high) { cts_ = high; }
  // The peer's presence as now seen; a change is notified.
  void SetPresence(bool high);

 private:
  enum class Notice { Data, Cts };
  void Queue(Notice notice);

  EventPoller poller_;
  std::string inbox_;
  bool cts_ = false;
  std::deque<Notice> pending_;
};
