/*
 * Keeps damaged frames in a queue, oldest first, and hands one out by its sequence number,
 * removing it.
 */
#include "fast/held_damaged.h"

#include <algorithm>

void HeldDamaged::Hold(std::uint8_t seq, Held frame) {
  // Taking out an earlier frame of the same number first keeps the numbers unique, and can spare
  // the oldest frame from being dropped.
  Take(seq);
  if (frames_.size() == kMostHeld) frames_.pop_front();
  frames_.emplace_back(seq, std::move(frame));
}

std::optional<HeldDamaged::Held> HeldDamaged::Take(std::uint8_t seq) {
  const auto held = std::ranges::find_if(frames_, [seq](const auto& frame) { return frame.first == seq; });
  if (held == frames_.end()) return std::nullopt;
  Held frame = std::move(held->second);
  frames_.erase(held);
  return frame;
}

std::size_t HeldDamaged::heldBytes() const {
  std::size_t bytes = 0;
  for (const auto& frame : frames_) bytes += frame.second.stuffed.size();
  return bytes;
}
