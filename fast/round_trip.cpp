#include "fast/round_trip.h"

#include <algorithm>
#include <chrono>

namespace {

// For this end's timer and reads, which wake a few milliseconds late.
constexpr Duration kTimerSlack = std::chrono::milliseconds(20);
// The time-out doubles at most this many times, and never beyond the longest.
constexpr int kMostBackoffs = 6;
constexpr Duration kLongestTimeout = std::chrono::seconds(30);

}  // namespace

Duration ResendTimeout::For(int frameTimeouts) const {
  const int doublings = std::min(std::max(backoffs, frameTimeouts), kMostBackoffs);
  return std::min(base * (1 << doublings), kLongestTimeout);
}

void RoundTrip::Measure(Duration sample) {
  backoffs_ = 0;
  Follow(sample);
}

void RoundTrip::MeasureAtMost(Duration sample) {
  if (!smoothed_ || sample > *smoothed_) Follow(sample);
}

// The weights of RFC 6298: the smoothed time moves an eighth of the way, the variation a quarter.
void RoundTrip::Follow(Duration sample) {
  sample = std::max(sample, Duration{});
  if (!smoothed_) {
    smoothed_ = sample;
    variation_ = sample / 2;
    return;
  }
  const Duration deviation = sample > *smoothed_ ? sample - *smoothed_ : *smoothed_ - sample;
  variation_ += (deviation - variation_) / 4;
  *smoothed_ += (sample - *smoothed_) / 8;
}

void RoundTrip::TimedOut() { backoffs_ = std::min(backoffs_ + 1, kMostBackoffs); }


ResendTimeout RoundTrip::Timeout(Duration floor) const {
  const Duration measured = smoothed_ ? *smoothed_ + 4 * variation_ : Duration{};
  return {.base = kTimerSlack + std::min(std::max(floor, measured), kLongestTimeout), .backoffs = backoffs_};
}
