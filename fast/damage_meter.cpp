#include "fast/damage_meter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "fast/parity_choice.h"

namespace {

constexpr double kQuickMemory = 5'000;
constexpr double kSteadyMemory = 20'000;
// At the start the line counts as clean over this many characters, so that the first damaged frame
// does not ask for the most parity. No more: before the first long frames the peer sends only a few
// hundred characters, and with more the first reports of a line that damages one character in 100
// asked for a fifth of the parity it needs.
constexpr double kCleanStart = 150;
// Below this share the line counts as clean: no parity pays for itself there.
constexpr double kCleanShare = 1e-6;
constexpr double kMarkedChange = 1.5;
constexpr Duration kLeastBetweenReports = std::chrono::milliseconds(250);
constexpr Duration kRepeatReportEvery = std::chrono::seconds(1);

std::size_t LeastDamaged(const DecodedFrame& frame) {
  // A slip shows in the frame's length. Putting it right may put right the characters it shifted
  // too: they count as the slip.
  if (frame.slipped) return 0;
  // Every codeword decoded but the CRC-32 refused what they gave: some codeword was damaged beyond
  // its parity, and what the decoder put right is not to be believed.
  const std::size_t beyond = frame.parity / 2 + 1;
  if (frame.parity > 0 && frame.uncorrectable == 0 && frame.status == DecodedFrame::Status::Damaged) return beyond;
  // A frame of the length it states whose every codeword fails is damaged all through, as a frame
  // with the least parity is on a line that damages one character in 100: each codeword counts.
  if (frame.parity > 0) return frame.corrected + frame.uncorrectable * beyond;
  const bool failed = frame.status == DecodedFrame::Status::Damaged || frame.status == DecodedFrame::Status::Unreadable;
  return failed ? 1 : 0;
}

// The middle, on a log scale, of the shares that ask the peer for the least parity.
double LeastParityShare(bool peerRepairs) {
  double low = 0;
  double high = 0;
  for (double share = 1e-7; share < 1e-2; share *= 1.05) {
    if (ParityFor(share, peerRepairs) != 2) continue;
    if (low == 0) low = share;
    high = share;
  }
  return std::sqrt(low * high);
}

}  // namespace

DamageMeter::DamageMeter(bool peerRepairs)
    : mostSlipShare_(LeastParityShare(peerRepairs)),
      quick_{.memory = kQuickMemory, .characters = kCleanStart}, steady_{.memory = kSteadyMemory, .characters = kCleanStart} {}

void DamageMeter::Heard(const DecodedFrame& frame) {
  const auto characters = static_cast<double>(frame.lineCharacters);
  const auto damaged = static_cast<double>(LeastDamaged(frame));
  const double slipped = frame.slipped ? 1 : 0;
  for (Fading* counts : {&quick_, &steady_}) {
    const double fade = std::exp(-characters / counts->memory);
    counts->characters = counts->characters * fade + characters;
    counts->damaged = counts->damaged * fade + damaged;
    counts->slipped = counts->slipped * fade + slipped;
  }
}

double DamageMeter::Fading::share(double mostSlipShare) const {
  // One slip or more in a memory's characters asks for the least parity in full.
  return damaged / characters + mostSlipShare * std::min(slipped, 1.0);
}

double DamageMeter::share() const { return std::max(quick_.share(mostSlipShare_), steady_.share(mostSlipShare_)); }

std::optional<double> DamageMeter::ReportDue(Instant now) const {
  const double measured = share() < kCleanShare ? 0 : share();
  if (!reported_) {
    if (measured == 0) return std::nullopt;
    return measured;
  }
  if (now - reportedAt_ < kLeastBetweenReports) return std::nullopt;
  if (measured == 0) {
    if (*reported_ == 0) return std::nullopt;
    return measured;
  }
  const bool changed = *reported_ == 0 || measured > kMarkedChange * *reported_ || measured * kMarkedChange < *reported_;
  if (changed || now - reportedAt_ >= kRepeatReportEvery) return measured;
  return std::nullopt;
}

void DamageMeter::Reported(double share, Instant now) {
  reported_ = share;
  reportedAt_ = now;
}
