#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "fast/fast_time.h"

// The stuffed forms of the latest data frames that arrived damaged, as far as their parity put them
// right, until the peer's repair of one comes: a few, each at most one frame long.
class HeldDamaged {
 public:
  struct Held {
    std::string stuffed;
    Instant arrived{};
  };

  void Hold(std::uint8_t seq, Held frame);
  // The one held for `seq`, which is held no longer.
  std::optional<Held> Take(std::uint8_t seq);
  std::size_t heldBytes() const;

 private:
  static constexpr std::size_t kMostHeld = 8;
  std::deque<std::pair<std::uint8_t, Held>> frames_;
};
