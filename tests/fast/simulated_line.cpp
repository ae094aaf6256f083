/*
 * Puts written characters on a queue with the time each one arrives, and hands them over once that
 * time has passed. A write goes through the write fault if one is set, then its characters are
 * spaced out from `lineFreeAt_`, when the line has finished what it already carries. Bit flips,
 * bursts and slips are decided at the write, garbling by rate on arrival. All chance comes from
 * one seeded generator, so the same seed and the same calls repeat a run.
 */
#include "tests/fast/simulated_line.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr Duration kDeliveryTick = std::chrono::milliseconds(1);

Duration CharacterTime(int charactersPerSecond) { return std::chrono::nanoseconds(1'000'000'000) / charactersPerSecond; }

}  // namespace

SimulatedLine::SimulatedLine(int charactersPerSecond, Damage damage, std::uint64_t seed)
    : senderRate_(charactersPerSecond),
      receiverRate_(charactersPerSecond),
      characterTime_(CharacterTime(charactersPerSecond)),
      damage_(damage),
      random_(seed) {}

void SimulatedLine::SetSenderRate(int charactersPerSecond) {
  senderRate_ = charactersPerSecond;
  // Characters already queued keep their arrival times and the rate they were sent at.
  characterTime_ = CharacterTime(charactersPerSecond);
}

void SimulatedLine::Write(std::string_view bytes, Instant now) {
  if (!fault_) return Send(bytes, now);
  for (const std::string& piece : fault_(std::string(bytes))) Send(piece, now);
}

void SimulatedLine::Send(std::string_view bytes, Instant now) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  for (const char c : bytes) {
    Instant leaves = std::max(lineFreeAt_, now);
    for (const auto& [from, until] : pauses_)
      if (leaves >= from && leaves < until) leaves = until;
    lineFreeAt_ = leaves + characterTime_;
    const char arriving = Damaged(c);
    // A lost character has still taken its time on the line; both copies of a doubled one arrive
    // together.
    for (int copy = Copies(); copy > 0; --copy)
      inFlight_.push_back({.arrival = lineFreeAt_, .byte = arriving, .sentAt = senderRate_});
    // Added after the arrival was set, so the stall delays the next character and not this one.
    if (chance(random_) < damage_.stallRate) lineFreeAt_ += damage_.stall;
  }
}

// Only a kind of damage that is asked for draws on the random numbers, so a line without bursts and
// slips damages the same characters as before they were there.
char SimulatedLine::Damaged(char c) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (burstLeft_ == 0 && damage_.burstRate > 0 && chance(random_) < damage_.burstRate) burstLeft_ = damage_.burstLength;
  if (burstLeft_ > 0) {
    --burstLeft_;
    // The mask is 1 to 255, never 0, so a character in a burst always changes.
    return static_cast<char>(c ^ static_cast<char>(1 + random_() % 255));
  }
  std::uniform_int_distribution<int> bit(0, 7);
  if (chance(random_) < damage_.flippedBitRate) c = static_cast<char>(c ^ (1 << bit(random_)));
  return c;
}

int SimulatedLine::Copies() {
  if (damage_.slipRate <= 0) return 1;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  if (chance(random_) >= damage_.slipRate) return 1;
  return random_() % 2 == 0 ? 0 : 2;
}

std::size_t SimulatedLine::Unsent(Instant now) const {
  if (lineFreeAt_ <= now) return 0;
  // Rounded up, so a character partly sent counts whole: at 1 ms each, 2.5 ms left gives 3.
  const auto queued = static_cast<std::size_t>((lineFreeAt_ - now + characterTime_ - Duration(1)) / characterTime_);
  return queued > damage_.uncounted ? queued - damage_.uncounted : 0;
}

std::string SimulatedLine::TakeArrived(Instant now) {
  std::string arrived;
  while (!inFlight_.empty() && inFlight_.front().arrival <= now) {
    const Crossing& crossing = inFlight_.front();
    const bool garbled = (crossing.sentAt != receiverRate_ && !damage_.carriesEveryRate) ||
                         (damage_.cleanUpTo > 0 && crossing.sentAt > damage_.cleanUpTo);
    if (garbled) ++garbled_;
    arrived.push_back(garbled ? static_cast<char>(random_() & 0xFF) : crossing.byte);
    inFlight_.pop_front();
  }
  // A cut line still empties its queue, or `NextDelivery` would go on naming a time already past.
  return cut_ ? std::string() : arrived;
}

std::optional<Instant> SimulatedLine::NextDelivery() const {
  if (inFlight_.empty()) return std::nullopt;
  const Instant arrival = inFlight_.front().arrival;
  // Rounded up to the driver's tick: an arrival at 2.3 ms is handed over at 3 ms, one at exactly 3
  // ms stays there.
  return (arrival + kDeliveryTick - Duration(1)) / kDeliveryTick * kDeliveryTick;
}
