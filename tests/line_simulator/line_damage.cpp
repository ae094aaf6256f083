#include "tests/line_simulator/line_damage.h"

LineDamage::LineDamage(double noise, double stallShare, std::uint64_t seed)
    : random_(seed), damaged_(noise), stalled_(stallShare) {}

std::optional<int> LineDamage::BitToFlip() {
  if (!damaged_(random_)) return std::nullopt;
  return bit_(random_);
}

bool LineDamage::StallsAfter() { return stalled_(random_); }

char LineDamage::Garbled(char byte) { return static_cast<char>(byte ^ garbage_(random_)); }
