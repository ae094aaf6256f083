#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

#include "tests/line_simulator/line_settings.h"

// What a slip does to a character: a flipped start bit loses it, a flipped stop bit makes the
// receiver see a second character in the line's idle time.
enum class Slip { None, Lost, Doubled };

// The random part of one direction: which characters lose a bit, which slip, which are followed by
// a pause or by a burst of damaged ones. Drawn from a generator of its own, so the same seed
// damages the same characters again; a kind of damage that is not asked for draws nothing, so
// adding one leaves the others' draws as they were.
class LineDamage {
 public:
  LineDamage(const LineSettings& settings, std::uint64_t seed);

  // The bit (0 to 7) to flip in the next character, if it is damaged, by noise or by a burst.
  std::optional<int> BitToFlip();
  // What happens to the next character's framing.
  Slip NextSlip();
  // True when the line pauses after the next character.
  bool StallsAfter();
  // `byte` as a receiver out of step with the sender reads it: any other value.
  char Garbled(char byte);

 private:
  // True while the next character falls in a burst; draws whether one begins after it.
  bool InBurst();

  std::mt19937_64 random_;
  double noise_;
  double stallShare_;
  double slip_;
  std::size_t burstLength_;
  double burstShare_;
  std::size_t burstLeft_ = 0;
  std::uniform_int_distribution<int> bit_{0, 7};
  std::uniform_int_distribution<int> garbage_{1, 255};
};
