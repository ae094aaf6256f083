#pragma once

#include <bitset>
#include <cstdint>

#include "fast/sequence.h"

// The receiving side of selective repeat: which frames have arrived, so that each is taken once,
// and what to acknowledge. Frames are handed on as they arrive; each channel puts its own in order.
class ReceiveWindow {
 public:
  // True when the frame `seq` is new and within the window: it is to be taken.
  bool Accept(std::uint8_t seq);
  // True when the frame `seq` is within the window and has not arrived.
  bool Awaits(std::uint8_t seq) const;

  // The next sequence number expected, and which of the 16 frames after it have arrived.
  std::uint8_t ack() const { return expected_; }
  std::uint16_t received() const;

 private:
  std::uint8_t expected_ = 0;
  std::bitset<kMaxFramesInFlight> arrived_;  // by distance from expected_
};
