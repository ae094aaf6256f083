#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

// The stuffed forms of the latest data frames that arrived damaged, as far as their parity put them
// right, until the peer's repair of one comes: a few, each at most one frame long.
class HeldDamaged {
 public:
  void Hold(std::uint8_t seq, std::string stuffed);
  // The one held for `seq`, which is held no longer.
  std::optional<std::string> Take(std::uint8_t seq);
  std::size_t heldBytes() const;

 private:
  static constexpr std::size_t kMostHeld = 8;
  std::deque<std::pair<std::uint8_t, std::string>> frames_;
};
