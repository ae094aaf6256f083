#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fast/sequence.h"

// Puts the payloads of one channel back in order: holds those that arrive after a missing one until
// it comes. Numbers count modulo 256 and lie at most kMaxFramesInFlight ahead.
class ReorderBuffer {
 public:
  // Takes the payload numbered `seq`. Returns the payloads now in order, its own and those it
  // released; nothing for a number already had or outside the window.
  std::vector<std::string> Accept(std::uint8_t seq, std::string payload);

  std::size_t heldBytes() const { return heldBytes_; }

 private:
  std::uint8_t expected_ = 0;
  std::array<std::optional<std::string>, kMaxFramesInFlight> held_;  // by distance from expected_
  std::size_t heldBytes_ = 0;
};
