/*
 * Turns ready descriptors into ordered notifications: handlers fill the inbox and queue notices,
 * and Dispatch delivers these only once the handlers have returned.
 */
#include "serial/polled_link.h"

#include <utility>

#include "serial/serial_texts.h"

std::string PolledLink::ReadAll() {
  TakeArrived();
  return std::exchange(inbox_, {});
}

std::string PolledLink::RateFailureText(const Failure& failure, int baud) const {
  return LineRateFailureText(failure.subject, baud, failure);
}

void PolledLink::Dispatch() {
  for (const EventPoller::Ready& ready : poller_.TakeReady()) HandleReady(ready.fd, ready.events);
  while (!pending_.empty()) {
    // Copied and popped before delivery, so a nested Dispatch finds only the notices still due.
    const Notice next = pending_.front();
    pending_.pop_front();
    if (next == Notice::Data) {
      NotifyDataReceived();
    } else {
      NotifyCtsChanged();
    }
  }
}

void PolledLink::DispatchWithin(int timeoutMs) {
  poller_.WaitReady(timeoutMs);
  Dispatch();
}

void PolledLink::Receive(std::string_view bytes) {
  if (bytes.empty()) return;
  Keep(bytes);
  ReceiveKept();
}

// One notification covers everything that waits: ReadAll takes it all as one packet.
void PolledLink::ReceiveKept() {
  // Only the last notice counts: after Data, Cts, new bytes queue a second Data, which keeps them
  // behind the CTS change.
  if (!inbox_.empty() && (pending_.empty() || pending_.back() != Notice::Data)) Queue(Notice::Data);
}

void PolledLink::SetPresence(bool high) {
  if (high == cts_) return;
  cts_ = high;
  Queue(Notice::Cts);
}

void PolledLink::Queue(Notice notice) { pending_.push_back(notice); }
