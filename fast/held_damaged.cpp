#include "fast/held_damaged.h"

#include <algorithm>

void HeldDamaged::Hold(std::uint8_t seq, std::string stuffed) {
  Take(seq);
  if (frames_.size() == kMostHeld) frames_.pop_front();
  frames_.emplace_back(seq, std::move(stuffed));
}

std::optional<std::string> HeldDamaged::Take(std::uint8_t seq) {
  const auto held = std::ranges::find_if(frames_, [seq](const auto& frame) { return frame.first == seq; });
  if (held == frames_.end()) return std::nullopt;
  std::string stuffed = std::move(held->second);
  frames_.erase(held);
  return stuffed;
}

std::size_t HeldDamaged::heldBytes() const {
  std::size_t bytes = 0;
  for (const auto& frame : frames_) bytes += frame.second.size();
  return bytes;
}
