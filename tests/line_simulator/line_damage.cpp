/*
 * Turns chances into damage with one seeded generator, so the order of the calls decides the
 * result along with the seed.
 */
#include "tests/line_simulator/line_damage.h"

namespace {

// A draw with chance `share` that takes nothing from the generator when it cannot come true.
bool Chance(std::mt19937_64& random, double share) {
  return share > 0 && std::bernoulli_distribution(share)(random);
}

}  // namespace

LineDamage::LineDamage(const LineSettings& settings, std::uint64_t seed)
    : random_(seed),
      noise_(settings.noise),
      stallShare_(settings.stallShare),
      slip_(settings.slip),
      burstLength_(settings.damageBurst),
      burstShare_(settings.damageShare) {}

std::optional<int> LineDamage::BitToFlip() {
  if (!InBurst() && !Chance(random_, noise_)) return std::nullopt;
  return bit_(random_);
}

bool LineDamage::InBurst() {
  if (burstLeft_ > 0) {
    --burstLeft_;
    return true;
  }
  // The character that starts a burst is not damaged by it: with length 3 this call returns false
  // and the next three true, so two bursts never touch.
  if (burstLength_ > 0 && Chance(random_, burstShare_)) burstLeft_ = burstLength_;
  return false;
}

Slip LineDamage::NextSlip() {
  if (!Chance(random_, slip_)) return Slip::None;
  return Chance(random_, 0.5) ? Slip::Lost : Slip::Doubled;
}

bool LineDamage::StallsAfter() { return Chance(random_, stallShare_); }

// The mask is never 0, so the result always differs from `byte`.
char LineDamage::Garbled(char byte) { return static_cast<char>(byte ^ garbage_(random_)); }
