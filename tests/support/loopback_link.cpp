/*
 * Moves bytes between the two ends at once but holds back the news of them: Write fills the peer's
 * inbox and queues a notification, and Pump later hands that to the end's event handler. Opening
 * and closing notify the peer only if it is open.
 */
#include "tests/support/loopback_link.h"

#include <utility>

LoopbackCable::LoopbackCable() : a_(*this), b_(*this) {}

SteppedTimers& LoopbackEnd::timers() const { return cable_.timers_; }

LoopbackEnd& LoopbackEnd::peer() const { return this == &cable_.a_ ? cable_.b_ : cable_.a_; }

Result<void> LoopbackEnd::Open() {
  open_ = true;
  if (peer().open_) cable_.Queue(&peer(), false);
  return {};
}

void LoopbackEnd::Close() {
  if (!open_) return;
  open_ = false;
  if (peer().open_) cable_.Queue(&peer(), false);
}

void LoopbackEnd::Write(std::string_view packet) {
  ++writeCount_;
  if (recording_) written_.emplace_back(packet);
  if (!open_ || !peer().open_) return;  // no peer on the line: the bytes are lost
  std::string arriving(packet);
  if (damage_) damage_(arriving);
  peer().inbox_ += arriving;
  cable_.Queue(&peer(), true);
}

// Empties the inbox, so two writes before a pump are read together and the second notification
// finds nothing.
std::string LoopbackEnd::ReadAll() { return std::exchange(inbox_, {}); }

bool LoopbackEnd::CtsHigh() const { return peer().open_; }

void LoopbackEnd::Deliver(bool data) {
  if (!open_) return;
  if (data) {
    NotifyDataReceived();
  } else {
    NotifyCtsChanged();
  }
}

bool LoopbackCable::Pump() {
  if (queue_.empty()) return timers_.FireNext();
  // Copied and removed before delivery, because the handler may queue more.
  const Notification next = queue_.front();
  queue_.pop_front();
  next.to->Deliver(next.data);
  return true;
}

// Timer steps count towards `limit` too, which bounds a timer that keeps restarting itself.
std::size_t LoopbackCable::PumpAll(std::size_t limit) {
  std::size_t delivered = 0;
  while (delivered < limit && Pump()) ++delivered;
  return delivered;
}
