#pragma once

#include <cstdint>
#include <optional>
#include <random>

// The random part of one direction: which characters lose a bit, which are followed by a pause.
// Drawn from a generator of its own, so the same seed damages the same characters again.
class LineDamage {
 public:
  LineDamage(double noise, double stallShare, std::uint64_t seed);

  // The bit (0 to 7) to flip in the next character, if it is damaged.
  std::optional<int> BitToFlip();
  // True when the line pauses after the next character.
  bool StallsAfter();
  // `byte` as a receiver out of step with the sender reads it: any other value.
  char Garbled(char byte);

 private:
  std::mt19937_64 random_;
  std::bernoulli_distribution damaged_;
  std::bernoulli_distribution stalled_;
  std::uniform_int_distribution<int> bit_{0, 7};
  std::uniform_int_distribution<int> garbage_{1, 255};
};
