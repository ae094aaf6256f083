#include "fast/ack_slack.h"

#include <algorithm>
#include <chrono>

namespace {

// Slack for the peer's timer and this end's own, whatever the line does.
constexpr Duration kLeastSlack = std::chrono::milliseconds(20);
constexpr Duration kMostSlack = std::chrono::seconds(2);
// Each observation keeps this share of the worst one before it: about 64 frames to forget it.
constexpr int kFadeOutOf = 64;

}  // namespace

void AckSlack::Observe(Duration lateness) { latest_ = std::max(lateness, latest_ - latest_ / kFadeOutOf); }

// A quarter more than the latest seen, so that the next stall a little longer still fits.
Duration AckSlack::slack() const {
  const Duration late = std::max(latest_, Duration{});
  return std::min(kLeastSlack + late + late / 4, kMostSlack);
}
