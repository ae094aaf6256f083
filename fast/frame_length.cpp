#include "fast/frame_length.h"

#include <algorithm>
#include <cmath>

namespace {

// Characters over which the measurement fades to 1/e: about 7 seconds of a 57600-baud line.
constexpr double kMemoryCharacters = 40'000;
// At the start the line counts as clean over this many characters, so that one early loss does not
// shrink the frames to the least length.
constexpr double kCleanStart = 4'000;
// What a data frame costs besides its file bytes: header, check, stuffing, delimiter, message header.
constexpr double kFrameOverhead = 17;

}  // namespace

FrameLengthTuner::FrameLengthTuner(std::size_t minPayload, std::size_t maxPayload)
    : minPayload_(minPayload), maxPayload_(std::max(minPayload, maxPayload)), characters_(kCleanStart) {}

void FrameLengthTuner::Sent(std::size_t characters) {
  const double fade = std::exp(-static_cast<double>(characters) / kMemoryCharacters);
  characters_ = characters_ * fade + static_cast<double>(characters);
  lost_ *= fade;
}

void FrameLengthTuner::Lost(std::size_t frames) { lost_ += static_cast<double>(frames); }

void FrameLengthTuner::Restart() {
  characters_ = kCleanStart;
  lost_ = 0;
}

double FrameLengthTuner::damageRate() const { return lost_ / characters_; }

std::size_t FrameLengthTuner::payload() const {
  const double rate = damageRate();
  if (rate <= 0) return maxPayload_;
  const double best = std::sqrt(kFrameOverhead / rate);
  return static_cast<std::size_t>(std::clamp(best, static_cast<double>(minPayload_), static_cast<double>(maxPayload_)));
}
