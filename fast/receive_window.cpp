/*
 * Marks arrivals by distance from the next expected number and slides that number past each
 * unbroken run, so bit 0 is clear between calls.
 */
#include "fast/receive_window.h"

bool ReceiveWindow::Accept(std::uint8_t seq) {
  const std::size_t distance = SeqDistance(expected_, seq);
  if (distance >= arrived_.size() || arrived_[distance]) return false;
  arrived_[distance] = true;
  while (arrived_[0]) {
    arrived_ >>= 1;
    expected_ = SeqAdd(expected_, 1);
  }
  return true;
}

bool ReceiveWindow::Awaits(std::uint8_t seq) const {
  const std::size_t distance = SeqDistance(expected_, seq);
  return distance < arrived_.size() && !arrived_[distance];
}

std::uint16_t ReceiveWindow::received() const {
  // The mask keeps the value within 16 bits, so to_ulong cannot throw.
  return static_cast<std::uint16_t>(((arrived_ >> 1) & std::bitset<kMaxFramesInFlight>(0xFFFF)).to_ulong());
}
